#pragma once

#include "forms/veltmain.h"
#include "invoicing/documentposting.h"
#include "invoicing/fa02_dm.h"

#include <QDate>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace orvel {
class DatasetBinding;
class TVeltranaDBGrid;
} // namespace orvel

namespace orvel::invoicing {

class Tfa020payment_frm;
class Tfa020_frm2;

// "Invoice/order/quote entry - current period is ": quotes, orders and invoices of product
// lines for one client. The start panel chooses the kind of document; a client accepted opens
// the header and the line grid (the session's work table of the document model); Accept asks
// the payments of an invoice and saves the document (and posts an invoice) in one
// transaction. Cancel and Exit write nothing.
class Tfa02_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    Tfa02_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tfa02_frm(QWidget* parent = nullptr);
    ~Tfa02_frm() override;

    Tfa02_dm& dm() { return *m_dm; }
    bool documentOpen() const { return m_open; }

    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;
    Q_INVOKABLE void InitDateFields(const QString& format);

    // The start buttons: Invoice, Order, Quote (Reprint shows the not-available notice).
    void startDocument(DocType type);
    void Client_codeExit();
    void Search_btnClick();
    void Date_fieldExit();
    void Accept_btnClick();
    void Cancel_btnClick();
    // A new line after the last one (the grid's Down on its last row, or Insert).
    void appendLine();
    void deleteLine();
    void ResetEntryScreen();
    void SetEntryPanelsEnabled(bool enabled);

    // The controls the language tables name.
    QFrame* Start_Panel;
    QPushButton *SpeedButton1, *SpeedButton3, *SpeedButton4, *SpeedButton5;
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
    QCheckBox* Print_document_check;
    QLabel* Label15;
    QSpinBox* SpinEdit1;
    QPushButton* SpeedButton6; // "E-Mail to"
    QPushButton *Accept_btn, *Cancel_btn, *Exit_btn, *Help_btn;

    Tfa020payment_frm* PaymentForm;
    Tfa020_frm2* WrongTotalForm;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void hookLineFields();
    void showTotals();
    void showLineOutcome(const Tfa02_dm::LineOutcome& outcome);
    // Takes the client typed or chosen; false (after the message) when refused.
    bool takeClient(const QString& code);

    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<Tfa02_dm> m_dm;
    std::unique_ptr<DocumentPosting> m_posting;
    RecordLocks& m_locks;
    DatasetBinding* m_binding = nullptr;
    QString m_clientPaymentMode;
    int m_receivablesAccount = 0;
    int m_store = 1; // the document store: the first store until the store choice comes
    bool m_activated = false;
    bool m_open = false;       // a document is being entered (client or entry state)
    bool m_inLineRule = false; // a rule of the document model is writing the line
};

} // namespace orvel::invoicing
