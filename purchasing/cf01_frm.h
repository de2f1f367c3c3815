#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "purchasing/cf01_dm.h"
#include "purchasing/purchaseentryscreen.h"

#include <memory>
#include <optional>

namespace orvel::purchasing {

class PurchaseOrderOutput;

// "Select products needed": fills an order that has no lines yet with the products of its
// supplier that are short in the order's store.
class TSelect_frm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit TSelect_frm(QWidget* parent = nullptr);
    // The entry's data module the dialog fills; set by the entry before it shows the dialog.
    void setDataModule(Tcf01_dm* dm, Connection* company);

    void FormActivate();
    void LineCodeExit();
    void BitBtn1Click(); // product list
    void OKBtnClick();
    void CancelBtnClick();
    bool ValidateLineCode();
    int appended() const { return m_appended; }

    QLabel* Label1;
    TVeltranaMaskEdit* LineCode;
    QToolButton* BitBtn1;
    TRadioGroup *RadioGroup1, *RadioGroup2;
    QProgressBar* ProgressBar1;
    QPushButton *OKBtn, *CancelBtn;
    QPlainTextEdit* Memo1;

private:
    Tcf01_dm* m_dm = nullptr;
    Connection* m_company = nullptr;
    int m_appended = 0;
};

// "Purchase order entry": the supplier, the ship-to, the store and the lines of an order;
// Accept posts it (a new number, or the recalled order replaced), tells its number and prints
// or mails it.
class Tcf01_frm : public TEntryScreenOf<Tcf01_dm, TPurchaseEntryScreen> {
    Q_OBJECT
public:
    Tcf01_frm(const QString& companyConnection, Connection& system, RecordLocks& locks,
              QWidget* parent = nullptr);
    // On the session's company, system connection and shared record locks (Co_DataModule).
    explicit Tcf01_frm(QWidget* parent = nullptr);
    ~Tcf01_frm() override;

    void Client_codeExit() override;
    void Order_noExit() override;
    void charge_toExit();
    void BitBtn2Click(); // client list
    void ComboBox1Change();
    void SelectProductsClick();
    void Email_btnClick();   // "E-Mail to": a new message to the supplier in the mail program
    void Reprint_btnClick(); // a stored order printed or mailed again
    // The order just posted printed, or mailed to a supplier who takes orders by mail.
    void PrintPurchaseOrder(const QString& number, int copies);
    PurchaseOrderOutput& output();
    void Set_Fields_State(bool enabled);

    void cellTyped(int row, int column) override;
    void deleteCurrentLine() override;
    void ShowLineStockStatus(int row);

    QString message(Cf01Line line) const;

    QToolButton *Search_btn, *BitBtn1, *BitBtn2;
    TVeltranaMaskEdit* charge_to;
    QCheckBox* chkDisplayPO;
    QGroupBox *GroupBox1, *GroupBox2;
    QLineEdit *shpName, *shpAdr1, *shpAdr2, *shpCity, *shpProv, *shpPostal, *shpCountry, *shpTel;
    QLabel *supName, *supAdr1, *supAdr2, *supCity;
    QDateEdit *DateTimePicker1, *DateTimePicker2, *DateTimePicker3;
    QComboBox *ComboBox2, *ComboBox1; // ship via, store
    QLabel* lblTotal;
    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    QPlainTextEdit* DBMemo1;
    QAction* SelectProducts;
    QPushButton *Email_btn, *Reprint_btn;
    QCheckBox* Print_document_check;
    QSpinBox* SpinEdit1; // "# Copies"
    TStatusBar* StatusBar2;
    TSelect_frm* Select_frm;

protected:
    void activated() override;
    void newEntry() override;
    bool readyToSave() override { return dm().hasLines(); }
    std::optional<Refusal> check() override { return std::nullopt; }
    std::optional<Refusal> save() override;
    void afterSave() override;
    void showLine(int row) override;
    bool supplierMayChange() const override { return !dm().hasLines(); }
    bool orderMayChange() const override { return !dm().changing(); }
    bool mayPickProduct(int) const override { return !dm().order().supplier.isEmpty(); }

private:
    Tcf01_frm(const std::shared_ptr<Connection>& company, Connection& system, RecordLocks& locks,
              QWidget* parent);
    void build();
    void showOrder();
    void showHeader();
    void showLines();
    void readHeader();
    void showTotal();
    void acceptSupplier();
    void enableButtons(bool enabled);

    Connection& m_system;
    std::unique_ptr<PurchaseOrderOutput> m_output;
    QString m_posted; // the number of the order Accept posted
    int m_copies = 1; // the copies asked for it
};

} // namespace orvel::purchasing
