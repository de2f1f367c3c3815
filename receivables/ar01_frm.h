#pragma once

#include "forms/veltmain.h"
#include "receivables/ar01_dm.h"

#include <QList>
#include <QPair>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace orvel {
class DatasetBinding;
class TVeltranaDBEdit;
} // namespace orvel

namespace orvel::receivables {

// "Maintenance of clients": one client at a time on four pages. While nothing is edited only
// the code is open, as a search field: typing in it starts an edit of the client shown and
// leaving it goes to the typed client. Edits hold the client's lock row; a save writes the
// client with its contacts in one transaction.
class Tar01_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    Tar01_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tar01_frm(QWidget* parent = nullptr);
    ~Tar01_frm() override;

    Tar01_dm& dm() { return *m_dm; }
    DatasetBinding& binding() { return *m_binding; }

    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;

    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void SaveBtnClick();
    void CancelBtnClick();
    void CopyBtnClick();
    void CodeBtnClick();
    void EmailBtnClick();
    void CodeExit();
    void CountryChange();

    QString message(int line) const;
    // The province as the province control shows it.
    QString provinceShown() const;

    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4;
    TVeltranaDBEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4, *DBEdit5, *DBEdit6, *DBEdit7, *DBEdit8,
        *DBEdit9, *DBEdit10, *DBEdit11, *DBEdit12, *DBEdit13, *DBEdit14;
    QComboBox *cbCountry, *cbProvince, *cbState;
    TVeltranaDBEdit* edProvince;
    QToolButton *CodeBtn, *SalesrepBtn, *TerrBtn, *TermsBtn, *BillToBtn, *EmailBtn;
    QToolButton *AccntBtn1, *AccntBtn2, *AccntBtn3;
    QCheckBox *DBCheckBox1, *DBCheckBox2, *DBCheckBox3, *DBCheckBox4, *DBCheckBox5;
    QListWidget* CheckListBox1;
    // Control information.
    TVeltranaDBEdit *DBEdit20, *DBEdit21, *DBEdit22, *DBEdit23, *DBEdit24, *DBEdit25, *DBEdit26,
        *DBEdit27, *DBEdit28, *DBEdit29, *DBEdit30, *DBEdit31, *DBEdit32, *DBEdit33, *DBEdit34,
        *DBEdit35, *DBEdit36, *DBEdit37;
    QCheckBox *DBCheckBox6, *DBCheckBox7, *DBCheckBox8;
    QComboBox *PriceListCombo, *CurrencyCombo, *PaymentCombo;
    QComboBox *FormatCombo1, *FormatCombo2, *FormatCombo3, *FormatCombo4;
    // Comments.
    TVeltranaDBEdit *DBEdit40, *DBEdit41;
    QComboBox* ShipViaCombo;
    QPlainTextEdit* DBMemo1;
    // Contacts.
    QTableWidget* ContactGrid;
    QPushButton *AddContactBtn, *DeleteContactBtn;
    QPushButton *AddBtn, *EditBtn, *DeleteBtn, *SaveBtn, *CancelBtn, *CopyBtn, *HelpBtn, *ExitBtn;
    QPlainTextEdit* IntlStrings1;

protected:
    void closeEvent(QCloseEvent* event) override;
    // A double click in the code field opens the client list (not while editing).
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Each time the window becomes active the client shown is read again, so changes saved
    // by other users show (not while editing).
    void changeEvent(QEvent* event) override;

private:
    void build();
    void setButtons();
    void setFieldsEnabled(bool editing, bool inserting);
    void showRecord();
    void showContacts();
    void takeContacts();
    void beginEdit();
    // A new record (added or copied) open for entry, its code first.
    void showNewRecord();
    void afterNavigate();
    void showRefusal(const Ar01Refusal& r);
    void showProvinceControl(const QString& country, const QString& province);
    void pickInto(TVeltranaDBEdit* edit, int kind, bool clearOnEmpty);
    void pickAccountInto(TVeltranaDBEdit* box);
    bool editing() const;

    std::unique_ptr<Tar01_dm> m_dm;
    DatasetBinding* m_binding = nullptr;
    QList<QPair<QCheckBox*, QString>> m_flags;
    QList<QPair<QComboBox*, QString>> m_formatFields;
    QList<NumberedChoice> m_currencies;
    QList<TVeltranaDBEdit*> m_fieldEdits;
    bool m_activated = false;
    bool m_showing = false;
};

} // namespace orvel::receivables
