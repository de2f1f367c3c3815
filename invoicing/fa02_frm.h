#pragma once

#include "forms/screenfwd.h"
#include "invoicing/documentposting.h"
#include "invoicing/documentscreen.h"
#include "invoicing/fa02_client.h"
#include "invoicing/fa02_dm.h"
#include "invoicing/recurringinvoices.h"

#include <QDate>
#include <memory>

class QBoxLayout;
class QFrame;

namespace orvel::invoicing {

class DocumentOutput;
class Fa02SerialDialogs;
class SavedDocumentOutput;
class TfrmFormat;
class Tfa02_doc_frm;
class Tfa020payment_frm;
class Tfa020_frm2;
class Tfa02_recall;
class Fa02LineGrid;
class Fa02RecurringSchedule;

// "Invoice/order/quote entry - current period is ": quotes, orders and invoices of product
// lines for one client. The start panel chooses the kind of document; a client accepted opens
// the header and the line grid (the session's work table of the document model); Accept asks
// the payments of an invoice and saves the document (and posts an invoice) in one
// transaction. Cancel and Exit write nothing. Keys: F1 help, F7 Accept and F8 Cancel while a
// document is being entered (the entry base); on the start panel I, O and Q start an invoice,
// order or quote, P reprints and R opens the recurring documents.
class Tfa02_frm : public TEntryScreenOf<Tfa02_dm, TDocumentScreen> {
    Q_OBJECT
public:
    Tfa02_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tfa02_frm(QWidget* parent = nullptr);
    ~Tfa02_frm() override;

    bool documentOpen() const { return m_open; }

    // The start buttons: Invoice, Order, Quote (Reprint shows the not-available notice).
    void startDocument(DocType type);
    // "Recurring": a recurring template to enter or recall, or the recurring invoices made.
    void SpeedButton2Click();
    void Client_codeExit();
    // The typed client (code or alphabetic key) taken with its checks; false when refused.
    bool ApplyTypedClient(const QString& typed);
    void Search_btnClick();
    // The ship-to client: its list button (F2 in the field) and the typed code.
    void BitBtn2Click();
    void ship_toExit();
    // A purchase-order number required by the client is missing: the message and the focus
    // to the P.O. field; true when so.
    bool purchaseOrderMissing();
    void ComboBox3Change();   // the store of the next document
    void SpeedButton6Click(); // "E-Mail to"
    void Date_fieldChange();
    void Date_fieldExit();
    void appendLine() override;
    void deleteLine() override;
    void ResetEntryScreen();
    void SetEntryPanelsEnabled(bool enabled);
    // The freight typed in either totals panel; a text that is not an amount is refused
    // (false, after the message).
    bool freightExit(QLineEdit* field);
    void btnVATDetailsClick(); // "Taxes"

    // The controls the language tables name.
    QFrame* Start_Panel;
    QPushButton *SpeedButton1, *SpeedButton3, *SpeedButton4, *SpeedButton5, *SpeedButton2;
    QLabel *Label1, *Label3, *Label4, *Label5, *Label6, *Doc_type;
    QComboBox* DBLookupComboBox2; // salesrep
    QLineEdit *Client_code, *Fahdr_po;
    QToolButton* Search_btn;
    QLabel *DBText1, *DBText2, *DBText3, *DBText4, *DBText5;
    QCheckBox* display_doc;
    QDateEdit *Date_field, *Du_date_Field;
    TVeltranaDBGrid* DBGrid3;
    QLabel *Label8, *Label9, *Label10, *Label11;
    QLabel *SubTotal, *Gst, *Pst, *Total;
    // The totals: the Canadian panel (Panel5) or the VAT panel (pnlVat), each with its freight.
    QFrame *Panel5, *pnlVat;
    QLabel *Label12, *Label13, *Label14, *VatSubTotal, *VatTaxes, *VatTotal;
    QLabel *Freight_label, *VatFreight_label;
    QLineEdit *Freight_field, *VatFreight_field;
    QPushButton* btnVATDetails;
    QCheckBox* Print_document_check;
    QLabel* Label15;
    QSpinBox* SpinEdit1;
    QPushButton* SpeedButton6; // "E-Mail to"
    // The store, the ship-to client and the rest of the header.
    QLabel* Store_label;
    QComboBox* ComboBox3;
    QLabel *ShipTo_label, *Credit_label, *Credit_amount;
    QLineEdit* ship_to;
    QToolButton* BitBtn2;
    QGroupBox* ShipInfo_box;
    QLineEdit *Shp_nom, *Shp_adr1, *Shp_adr2, *Shp_city, *Shp_cp, *Shp_tel, *Shp_prov, *Shp_country;
    QLabel *Terms_label, *Comm_label, *ShipVia_label;
    QComboBox *Terms_combo, *ShipVia_combo;
    QLineEdit* Comm_edit;
    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2; // the lines, "Comments"
    QLabel *Memo_label, *CliComments_label, *DateShp_label;
    QPlainTextEdit *Memo_edit, *CliComments_memo;
    QDateEdit* DateShp_field;

    // "Reprint" (SpeedButton5, key P): one saved document printed again.
    void SpeedButton5Click();
    // What goes out once a document is saved: the document printed or mailed, and the back
    // order an invoice made printed when the user asks for it.
    void outputSaved(const QString& kind, const SaveResult& saved, const QString& client,
                     int invoiceFormat);
    // The output service of this screen (made at its first use).
    SavedDocumentOutput& documentOutput();

    Tfa020payment_frm* PaymentForm;
    TfrmFormat* FormatForm;     // "Which format?"
    Tfa02_doc_frm* ReprintForm; // "Reprint"
    Tfa020_frm2* WrongTotalForm;
    // The recall of a saved order, quote or recurring document (Order_no, BitBtn1).
    Tfa02_recall* Recall;
    // "Serial Number", "Enter serial number", "Enter serial numbers" and "Enter range".
    Fa02SerialDialogs* SerialDialogs;
    // The line grid's keys, exit rules, department, stock status, pop-up menu and dialogs.
    Fa02LineGrid* LineGrid = nullptr;
    // The schedule of a recurring template.
    Fa02RecurringSchedule* Schedule = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The entry base's hooks: the data opened and the lists filled once; the start panel for
    // each new document; Accept's checks, the payments question, the save and its output.
    void activated() override;
    void newEntry() override;
    void cancelEntry() override;
    bool readyToSave() override { return m_open; }
    std::optional<Refusal> check() override;
    bool confirm() override;
    std::optional<Refusal> save() override;
    void afterSave() override;
    bool screenKey(QKeyEvent* key) override;

private:
    Tfa02_frm(const DocumentConnection& company, RecordLocks& locks, QWidget* parent);
    void build();
    void hookLineFields();
    void showTotals();
    // The totals panels (fa02_totals.cpp).
    void buildTotals(QBoxLayout* page, QWidget* central);
    void prepareTotals();
    // The captions of tax 1 and tax 2 by the document's province, else the company's.
    void showTaxNames();
    int m_companyProvince = 12;
    void showTotalsPanels();
    void setTotalsShown(bool shown);
    void clearTotals();
    void showLineOutcome(const Tfa02_dm::LineOutcome& outcome);
    // Takes the client typed or chosen; false (after the message) when refused.
    bool takeClient(const QString& code);

    std::unique_ptr<DocumentPosting> m_posting;
    std::unique_ptr<RecurringInvoicing> m_recurring;
    std::unique_ptr<DocumentClientChoice> m_clients;
    std::unique_ptr<DocumentOutput> m_printing;
    std::unique_ptr<SavedDocumentOutput> m_output;
    // The header's controls show the header (the handlers that write it stay still meanwhile).
    void showHeader();
    void buildHeaderSide(QGridLayout* header, QWidget* central, int clientRows);
    QTabWidget* buildPages(QWidget* central, QWidget* lines);
    void prepareHeaderSide();
    void clearHeaderSide();
    void startHeaderSide();
    void takeClientShown(const DocumentClient& billed);
    void showCaption();
    bool showClientRefusal(const DocumentClientChoice::Outcome& outcome);
    void showCredit(const std::optional<Currency>& credit);
    QList<int> m_stores; // the store of each item of ComboBox3
    bool m_filling = false;
    bool m_clientChanged = false;
    RecordLocks& m_locks;
    DatasetBinding* m_binding = nullptr;
    QString m_clientPaymentMode;
    int m_receivablesAccount = 0;
    int m_store = 0; // the document store: the user's store, or the one chosen in ComboBox3
    // The document being accepted: its kind, client and print format, and what the save gave.
    QString m_acceptKind, m_acceptClient;
    int m_acceptFormat = 0;
    SaveResult m_saved;
    bool m_open = false;       // a document is being entered (client or entry state)
    bool m_inLineRule = false; // a rule of the document model is writing the line
};

} // namespace orvel::invoicing
