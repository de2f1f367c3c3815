#pragma once

#include "forms/maintenancescreen.h"
#include "forms/screenfwd.h"
#include "inventory/iv01_dm.h"

#include <QDialog>
#include <QList>
#include <memory>

namespace orvel::inventory {

class Tiv01_frm;

// "Delete range of products": deletes the products whose keys lie between two keys, one by
// one with the rules of a single delete, and stops at the first one that cannot go.
class Tiv01Del_frm : public QDialog {
    Q_OBJECT
public:
    explicit Tiv01Del_frm(Tiv01_frm& screen);
    void BitBtn1Click();

    QLabel *Label1, *Label2;
    TVeltranaMaskEdit *Edit1, *Edit2;
    QToolButton *SearchBtn1, *SearchBtn2;
    QProgressBar* ProgressBar1;
    QPushButton *BitBtn1, *BitBtn2;

private:
    Tiv01_frm& m_screen;
};

// "Maintenance of products": the product file with prices, taxes, store rows, kit components
// and comments, on the maintenance base: the General page's fields are declared; the other
// pages are the screen's own. An edit holds the product's lock row and is kept in memory until
// Save.
class Tiv01_frm : public TMaintenanceScreen {
    Q_OBJECT
public:
    Tiv01_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    // On the session's company and shared record locks (Co_DataModule).
    explicit Tiv01_frm(QWidget* parent = nullptr);
    ~Tiv01_frm() override;

    Tiv01_dm& dm();

    void CopyBtnClick();
    void RangeBtnClick();
    void ProductBtnClick();
    void SupplierBtnClick();
    void SalesBtnClick();
    void CostBtnClick();
    void EquivBtnClick();
    void StoreAddBtnClick();
    void StoreDelBtnClick();
    void KitAddBtnClick();
    void KitDelBtnClick();
    // Leaving the item code: finds a product by its key, or checks the key of a new one.
    void ItemCodeExit();
    void LineCodeExit();
    // Leaving a box of a code: warns at once when the code is unknown or inactive.
    void CodeBoxExit(TVeltranaDBEdit* box);
    void ImageBtnClick();
    void PageControl1Change(int page);

    QString message(Iv01Line line) const;
    // Shows a refusal of the data module and puts the cursor where it says.
    void showRefusal(const Iv01Refusal& refusal);

    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4, *TabSheet5, *TabSheet6, *TabSheet7;
    TVeltranaDBEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4, *DBEdit5, *DBEdit6, *DBEdit7, *DBEdit8,
        *DBEdit9, *DBEdit10, *DBEdit11, *DBEdit12, *DBEdit13;
    QToolButton *ProductBtn, *SupplierBtn, *SalesBtn, *CostBtn, *EquivBtn, *ImageBtn;
    QLabel* Image1;
    QCheckBox *DBCheckBox1, *DBCheckBox2, *DBCheckBox3,
        *DBCheckBox4;                     // serial, kit, critical, inactive
    QGroupBox* GroupBox1;                 // Taxes
    QCheckBox *DBCheckBox5, *DBCheckBox6; // GST, PST applicable
    QLabel* RateLabel;
    QComboBox* RateCombo;
    QWidget* ProvincePanel;
    QListWidget *CheckListBox1, *CheckListBox2, *CheckListBox3; // GST, HST, VAT taxes
    QList<QLabel*> PriceLabels;
    QList<TVeltranaDBEdit*> PriceEdits, VolumeEdits;
    TVeltranaDBEdit *DBEdit20, *DBEdit21, *DBEdit22, *DBEdit23, *DBEdit24;
    QComboBox* TypeCombo;
    QTableWidget *StoreGrid, *KitGrid;
    QPushButton *StoreAddBtn, *StoreDelBtn, *KitAddBtn, *KitDelBtn;
    class Tiv01PriceChange_page* PriceChangePage;
    class Tiv01MinMax_page* MinMaxPage;
    QPlainTextEdit* Memo1;
    QCheckBox *DBCheckBox7, *DBCheckBox8, *DBCheckBox9; // comments on invoices, orders, quotes
    // The base's navigator under the name the screen's tests and texts use.
    TDBNavigator* DBNavigator1;
    QPushButton *CopyBtn, *RangeBtn;
    QPlainTextEdit* IntlStrings1;

protected:
    void activated() override;
    void showRecord() override;
    bool saveRecord() override;
    void deleteRecord() override;
    void pickField(const FieldSpec& field) override;
    void pickRecord() override;
    bool screenKey(QKeyEvent* key) override;
    void navigated() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    QWidget* buildGeneral();
    QWidget* buildPricing();
    QWidget* buildInventory();
    QWidget* buildKit();
    QWidget* buildComments();
    bool editing() const;
    void setFieldsEnabled(bool editing, bool adding);
    // The record keys of the action map: off while the min/max or price-change page shows
    // (F1 stays), on elsewhere.
    void setRecordKeys(bool on);
    void showTaxes();
    void showPicture();
    void showStores();
    void showComponents();
    void openProduct(const QString& key);
    void flagToggled(QCheckBox* box, const QString& field, bool checked);
    void provinceTicked(bool gst, int row);
    void storeCellChanged(int row, int column);
    void kitCellChanged(int row, int column);
    QWidget* boxOf(Iv01Box box) const;

    Tiv01_dm* m_dm;
    QList<QPair<QCheckBox*, QString>> m_flags;
    bool m_showing = false;
    bool m_recordKeys = true;
    int m_page = 0;
};

} // namespace orvel::inventory
