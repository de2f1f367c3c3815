#pragma once

#include "forms/masterfileform.h"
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
class TContactGrid;
class TVeltranaDBEdit;
} // namespace orvel

namespace orvel::receivables {

// "Maintenance of clients": one client at a time on four pages. While nothing is edited only
// the code is open, as a search field: typing in it starts an edit of the client shown and
// leaving it goes to the typed client. Edits hold the client's lock row; a save writes the
// client with its contacts in one transaction.
class Tar01_frm : public TMasterFile_frm {
    Q_OBJECT
public:
    Tar01_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tar01_frm(QWidget* parent = nullptr);
    ~Tar01_frm() override;

    Tar01_dm& dm() { return *m_dm; }
    DatasetBinding& binding() { return *m_binding; }

    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;

    void AddBtnClick() { addRecord(); }
    void EditBtnClick() { editRecord(); }
    void DeleteBtnClick() { deleteRecord(); }
    void SaveBtnClick();
    void CancelBtnClick() { cancelRecord(); }
    void CopyBtnClick() { copyCurrentRecord(); }
    void CodeBtnClick();
    void EmailBtnClick();
    void CodeExit() { codeExit(); }
    void CountryChange();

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
    TContactGrid* Contacts;
    QTableWidget* ContactGrid;
    QPushButton *AddContactBtn, *DeleteContactBtn;
    QPushButton *AddBtn, *EditBtn, *DeleteBtn, *SaveBtn, *CancelBtn, *CopyBtn, *HelpBtn, *ExitBtn;
    QPlainTextEdit* IntlStrings1;

protected:
    // A double click in the code field opens the client list (not while editing).
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showRecord() override;
    void setFieldsEnabled(bool editing, bool inserting) override;
    void startNewRecord() override { m_dm->startInsert(); }
    void copyRecord() override { m_dm->copyCurrent(); }
    bool newCodeEntered(const QString& code) override { return m_dm->newCodeEntered(code); }
    void pickRecord() override { CodeBtnClick(); }
    void saveRecord() override { SaveBtnClick(); }

private:
    void build();
    void showRefusal(const Ar01Refusal& r);
    void showProvinceControl(const QString& country, const QString& province);
    void pickInto(TVeltranaDBEdit* edit, int kind, bool clearOnEmpty);

    std::unique_ptr<Tar01_dm> m_dm;
    DatasetBinding* m_binding = nullptr;
    QList<QPair<QComboBox*, QString>> m_formatFields;
    QList<NumberedChoice> m_currencies;
};

} // namespace orvel::receivables
