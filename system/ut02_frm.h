#pragma once

#include "forms/screenfwd.h"
#include "forms/translate.h"
#include "forms/veltmain.h"
#include "report/mail.h"
#include "system/ut02_dm.h"

#include <functional>
#include <memory>
#include <optional>

namespace orvel {

class RowBufferBinding;
class TDBNavigator;
class TRadioGroup;
class TVeltranaDBEdit;
class TVeltranaMaskEdit;

// The warning listing the records that use a foreign currency whose name changes.
class TfrmCurrency : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit TfrmCurrency(QWidget* parent = nullptr);
    QPlainTextEdit* memList;
    QPushButton* btnOK;
};

// The company parameters screen (command ut02): general settings, receivables, payables,
// invoicing, inventory, currencies and banks, tax rates, e-mail texts and the cash accounts
// of the open company. The data and every check are in Tut02_dm; the screen holds the
// controls, shows the data module's rows and hands the user's changes to it. Its data-aware
// edits are bound to those rows through DataSource1; the hidden navigator DBNavigator1
// performs Save (its post) and Cancel.
// The SMTP sender of the company's mail settings: the server ("host" or "host:port"; port
// 465 speaks TLS from the start, any other upgrades with STARTTLS), the sender as login and
// the reply address as the configured sender (the login when there is none).
std::unique_ptr<report::SmtpMailSender> smtpSenderFor(const QString& server, const QString& user,
                                                      const QString& replyAddress,
                                                      const QString& password);

// Gives the program's SMTP sender the saved mail settings (settings file keys emailhost,
// emailuser, emailreturn) and the stored password. Another kind of sender (the desktop's mail
// program, a test's recorder) is left as it is.
void installSmtpSender(const QString& settingsPath, const report::SmtpPasswordStore& passwords);

class Tut02_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    Tut02_frm(Connection& company, Connection& system, const TLinkSection& link,
              const QString& settingsPath, QWidget* parent = nullptr);
    // On the session: the company and system connections of Co_DataModule, the session
    // record ModuleLink and the settings file of its program folder.
    explicit Tut02_frm(QWidget* parent = nullptr);
    ~Tut02_frm() override;

    Tut02_dm& dm() { return *m_dm; }

    // The ledger account pick list: the chosen account, none when closed without a choice.
    std::function<std::optional<int>(QWidget* parent)> pickAccount;

    // First activation: translates the screen and its warning dialog, remembers the help
    // page, opens the data (throws orvel::Error when another session edits the parameters)
    // and fills the controls.
    void FormActivate();
    // Save (F7): true when saved; a refusal brings its page forward and focuses its field.
    bool btnSaveClick();
    // Cancel (F8) and Quit: nothing is written.
    void btnCancelClick();
    void btnQuitClick();
    // The pick button of an account field (the field's column).
    void pickButtonClick(const QString& column);
    // F2 in an account field: the chosen account, or 0 without a choice.
    void accountF2(const QString& column);
    void currencyNameChanged(int n);
    // Help (F1): the screen's help page in the session's language.
    void btnHelpClick();
    // "Test e-mail": the statement subject and message, from the sender to the sender, with
    // the settings shown. False when it was not sent (the failure has been reported).
    bool btnTestEmailClick();

    QWidget* pageOf(Ut02Page page) const;
    // The edit of a column (account and text fields).
    TVeltranaDBEdit* editOf(const QString& column) const;

    // Where the SMTP password is kept (the user's configuration folder unless replaced).
    report::SmtpPasswordStore smtpPasswords;

    QLabel* lblHeader;
    QTabWidget* PageControl1;
    QWidget* tsGeneral;
    QWidget* tsReceivables;
    QWidget* tsPayables;
    QWidget* tsInvoicing;
    QWidget* tsInventory;
    QWidget* tsCurrencies;
    QWidget* tsTaxRates;
    QWidget* tsEMail;
    QWidget* tsCash;
    QTabWidget* pcTaxes;
    QTableWidget* grdPeriods;
    QTableWidget* grdSalesVat;
    QTableWidget* grdSalesOther;
    QTableWidget* grdPurchVat;
    QTableWidget* grdPurchOther;
    QListWidget* lbTaxes;
    QGroupBox* grpFreight;
    TRadioGroup* rgpTaxSystem;
    TRadioGroup* rgpInventory;
    QComboBox* cbxDateFormat;
    QComboBox* cbxCurrSymbol;
    QComboBox* cbxAlignment;
    QCheckBox* chkUSEnglish;
    QCheckBox* chkDisplayPW;
    TVeltranaDBEdit* edtFiscalYear;
    QSpinBox* speArCopies;
    QSpinBox* speApCopies;
    QPlainTextEdit* IntlStrings1;
    QPlainTextEdit* IntlStrings2;
    QPushButton* btnSave;
    QPushButton* btnCancel;
    QPushButton* btnHelp;
    QPushButton* btnQuit;
    QPushButton* btnTestEmail;
    TVeltranaMaskEdit* edtSmtpPassword;
    RowBufferBinding* DataSource1;
    TDBNavigator* DBNavigator1;
    TfrmCurrency* frmCurrency;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TVeltranaDBEdit* dbEdit(const QString& column, int maxLength = 0);
    QWidget* accountField(const QString& column);
    // Puts a value into a field as if typed: pending edits first, then the controls show it.
    void setField(const QString& column, const QString& text);
    void fieldChanged(const QString& column);
    void postClick();
    // Shows a refusal of the data module (its line of the message lists, its kind).
    void showRefusal(const Ut02Refusal& refusal);
    QCheckBox* bindCheck(const QString& column, const QString& caption);
    QLabel* label(const QString& name, const QString& text);
    void buildGeneral();
    QGroupBox* agingGroup(const QString& side);
    void buildReceivables();
    void buildPayables();
    void buildInvoicing();
    void buildInventory();
    void buildCurrencies();
    void buildTaxRates();
    void buildEMail();
    void buildCash();
    void fillControls();
    void fillPeriodGrid();
    void fillTaxGrid(QTableWidget* grid, bool sales);
    QTableWidget* taxGrid(const QString& name, bool sales);
    void periodCellChanged(int row, int column);
    void taxCellChanged(QTableWidget* grid, bool sales, int row, int column);
    void closeScreen();

    std::unique_ptr<Tut02_dm> m_dm;
    TLinkSection m_link;
    QString m_settingsPath;
    QStringList m_accountColumns;
    std::optional<Ut02Refusal> m_refusal;
    HelpPages m_helpPages;
    QString m_helpSite;
    bool m_filling = false;
};

// The symbols offered for a currency (a typed one is accepted too).
const QStringList& currencySymbolList();

} // namespace orvel
