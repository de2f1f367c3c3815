#pragma once

#include "forms/veltmain.h"
#include "ledger/gl01_dm.h"

#include <QList>
#include <memory>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orvel {
class DatasetBinding;
class TVeltranaDBEdit;
} // namespace orvel

namespace orvel::ledger {

// "Maintenance of accounts": the chart of accounts, one account at a time. While nothing is
// edited only the account number is open: typing in it starts an edit of the shown account
// and leaving it goes to the typed account. Edits hold the account's lock row.
class Tgl01_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    // The screen's data module works on `companyConnection`, with locks taken in `locks`
    // for the session of ModuleLink.
    Tgl01_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    // On the session's company and shared record locks (Co_DataModule).
    explicit Tgl01_frm(QWidget* parent = nullptr);
    ~Tgl01_frm() override;

    Tgl01_dm& dm() { return *m_dm; }
    DatasetBinding& binding() { return *m_binding; }

    // First activation: translation, connection, tables, currency list, first account.
    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;

    void AddBtnClick();
    void EditBtnClick();
    void DeleteBtnClick();
    void SaveBtnClick();
    void CancelBtnClick();
    void SearchBtnClick();
    // Leaving the account number: goes to the typed account.
    void AccountExit();

    // The lines of the hidden message memo (IntlStrings1, translated with the screen).
    enum Line : int {
        HasLines = 0,
        HasOpeningBalance = 1,
        DescriptionRequired = 2,
        AccountDoesNotExist = 4,
        HomeCurrency = 6,
    };
    QString message(int line) const;

    QLabel *Label1, *Label2, *Label3, *Label4;
    TVeltranaDBEdit* DBEdit1; // Glm_account
    TVeltranaDBEdit* DBEdit2; // Glm_description
    QToolButton* SearchBtn;
    QComboBox* TypeCombo;
    QComboBox* CurrencyCombo;
    QCheckBox* DBCheckBox1;
    QGroupBox* GroupBox1;
    QGroupBox* GroupBox2;
    QList<QLabel*> LabelB, LabelL;            // 14 each: periods 1..13, opening balance
    QList<TVeltranaDBEdit*> DBEditB, DBEditL; // Glm_budget1..14, Glm_ly1..14
    QPushButton *AddBtn, *EditBtn, *DeleteBtn, *SaveBtn, *CancelBtn, *ExitBtn, *HelpBtn;
    QPlainTextEdit* IntlStrings1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void setButtons();
    // The fields open (editing) or closed (browsing), the account number the other way.
    void setFieldsEnabled(bool editing, bool inserting);
    void showRecord();
    void beginEdit();
    void afterNavigate();
    bool editing() const;

    std::unique_ptr<Tgl01_dm> m_dm;
    DatasetBinding* m_binding = nullptr;
    QStringList m_types;
    QString m_storedType; // the shown account's type as stored
    int m_typeShownAt = -1;
    QList<Tgl01_dm::CurrencyChoice> m_currencies;
    bool m_activated = false;
    bool m_showing = false;
};

} // namespace orvel::ledger
