#pragma once

#include "forms/maintenancescreen.h"
#include "forms/screenfwd.h"
#include "ledger/gl01_dm.h"

#include <QList>

namespace orvel::ledger {

// "Maintenance of accounts": the chart of accounts, one account at a time. While nothing is
// edited only the account number is open: typing in it starts an edit of the shown account
// and leaving it goes to the typed account. Edits hold the account's lock row.
class Tgl01_frm : public TMaintenanceScreen {
    Q_OBJECT
public:
    // The screen's data module works on `companyConnection`, with locks taken in `locks`
    // for the session of ModuleLink.
    Tgl01_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    // On the session's company and shared record locks (Co_DataModule).
    explicit Tgl01_frm(QWidget* parent = nullptr);

    Tgl01_dm& dm();
    // Leaving the account number: goes to the typed account.
    void AccountExit() { CodeExit(); }

    // The lines of the hidden message memo (IntlStrings1, translated with the screen).
    enum Line : int {
        HasLines = 0,
        HasOpeningBalance = 1,
        DescriptionRequired = 2,
        AccountExists = 3,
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
    QPlainTextEdit* IntlStrings1;

protected:
    void dataOpened() override;
    void showRecord() override;
    void enableControls(State state) override;
    void startNewRecord() override;
    void takeControls() override;
    bool saveRecord() override;
    void deleteRecord() override;
    void pickRecord() override;
    void codeNotFound() override;
    void codeFoundWhileAdding() override;

private:
    QStringList m_types;
    QString m_storedType; // the shown account's type as stored
    int m_typeShownAt = -1;
    QList<Tgl01_dm::CurrencyChoice> m_currencies;
    // The lists as a save begins, read before the typed texts redraw them from the record.
    QString m_typeToSave;
    int m_currencyToSave = 0;
    bool m_showing = false;
};

} // namespace orvel::ledger
