#pragma once

#include "forms/screenfwd.h"
#include "invoicing/documentscreen.h"
#include "invoicing/fa020_dm.h"

#include <QDate>
#include <memory>

class QFrame;

namespace orvel::invoicing {

class DocumentOutput;
class SavedDocumentOutput;
class Tfa020_doc_frm;
class Tfa020payment_frm;
class Tfa020_frm2;
class Tfa020Change_account;

// "Service invoice entry - current period is ": invoices of description and amount lines for
// one client. The lines live in the session's work table and the header in memory; Accept
// checks the date, reconciles the taxes (Canadian system), asks the payments and saves and
// posts the invoice in one transaction. Cancel and Exit write nothing. Keys (the entry base):
// F1 help, F7 Accept and F8 Cancel while an invoice is being entered.
class Tfa020_frm : public TEntryScreenOf<Tfa020_dm, TDocumentScreen> {
    Q_OBJECT
public:
    Tfa020_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tfa020_frm(QWidget* parent = nullptr);
    ~Tfa020_frm() override;

    QString message(Fa020Line line) const;

    void SpeedButton1Click(); // "Invoice"
    void SpeedButton4Click(); // "Reprint": one saved invoice printed or mailed again
    void Client_codeExit();
    void Search_btnClick();
    void Date_fieldExit();
    void DBGrid3Enter();
    void appendLine() override;
    void deleteLine() override;
    void Changecost1Click();
    void Settaxcode1Click();
    void btnVATDetailsClick();
    void SpeedButton2Click();

    void SetEntryAreaEnabled(bool enabled);
    void SetButtonsEnabled(bool enabled);
    void StartNewInvoice();
    void ResetToStartPanel();
    // The invoice just saved, printed on the invoices' printer ("# Copies") or mailed to a
    // client who takes invoices by mail; nothing when "Print document" is off for a client
    // who does not.
    void PrintOrEmailSavedInvoice();

    // The controls the language tables name.
    QFrame* Start_Panel;
    QPushButton *SpeedButton1, *SpeedButton4;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
    QLineEdit* Client_code;
    QToolButton* Search_btn;
    QLabel *DBText1, *DBText2, *DBText3, *DBText4, *DBText5;
    QCheckBox* show_num;
    QPlainTextEdit* DBMemo1;
    QDateEdit *Date_field, *Du_date_Field;
    QComboBox *DBLookupComboBox2, *DBLookupComboBox3;
    QWidget* Panel3;
    TVeltranaDBGrid* DBGrid3;
    QMenu* PopupMenu1;
    QAction *Changecost1, *Settaxcode1;
    QFrame *Panel6, *pnlVat;
    QLabel *Label8, *Label9, *Label10, *Label11, *Label12, *Label13, *Label14;
    QLabel *SubTotal, *Gst, *Pst, *Total, *VatSubTotal, *VatTaxes, *VatTotal;
    QPushButton* btnVATDetails;
    QPushButton* SpeedButton2;
    QCheckBox* Print_document_check;
    QLabel* Label15;
    QSpinBox* SpinEdit1;

    Tfa020payment_frm* PaymentForm;
    Tfa020_frm2* WrongTotalForm;
    Tfa020Change_account* ChangeAccountForm;
    Tfa020_doc_frm* ReprintForm;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The entry base's hooks: the data opened and the lists filled once; the start panel for
    // each new invoice; Accept's date checks, the payments and number questions (the buttons
    // off meanwhile), the save and its output.
    void activated() override;
    void newEntry() override;
    void cancelEntry() override;
    bool readyToSave() override { return m_invoiceOpen; }
    std::optional<Refusal> check() override;
    bool confirm() override;
    std::optional<Refusal> save() override;
    void afterSave() override;

private:
    Tfa020_frm(const DocumentConnection& company, RecordLocks& locks, QWidget* parent);
    void build();
    void setCaption();
    void showClient(const std::optional<ServiceClient>& client);
    void showHeader();
    void showTotals();
    void showTaxNames();
    // The client checks: inactive, credit hold, e-mail sender; false after the refusal.
    bool clientAccepted(const ServiceClient& client, bool checkCreditHold);
    bool emailSenderSet();
    // The number of a manually numbered invoice; empty when the prompt is cancelled.
    std::optional<QString> askNumber();
    SavedDocumentOutput& documentOutput();

    std::unique_ptr<DocumentOutput> m_printing;
    std::unique_ptr<SavedDocumentOutput> m_output;
    RecordLocks& m_locks;
    DatasetBinding* m_binding = nullptr;
    QString m_typedNumber; // the number of a manually numbered invoice being accepted
    bool m_invoiceOpen = false;
    int m_companyProvince = 12; // UnknownProvince until the screen is activated
    bool m_filling = false;
};

} // namespace orvel::invoicing
