#pragma once

#include "forms/distributiongrid.h"
#include "forms/entryscreen.h"

#include <QDate>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;

namespace orvel {

// What a document entry screen (sales and adjustments, purchases) is made of besides its own
// controls: the object names of its controls (its text table's names) with their English
// texts, the four document types, the grid's rows and the message lines its checks tell.
struct DocumentEntryParts {
    struct Caption {
        const char* name = nullptr;
        const char* text = nullptr;
    };
    // The texts of the partner's ("Label1"), the due date's ("Label4") and the reference's
    // ("Label6") captions; the type's "Label2", the date's "Label3", the invoice's "Label5",
    // the totals' "Label8" and the period's "Label9" are the base's.
    const char* partnerCaption = nullptr;
    const char* dueDateCaption = nullptr;
    const char* referenceCaption = nullptr;
    // The memo's caption: its object name and text.
    Caption memoCaption{};
    // The object names of the partner box and its list, the due date, the memo, the debit and
    // credit totals and the e-mail button.
    struct Names {
        const char* partnerBox = nullptr;
        const char* partnerList = nullptr;
        const char* dueDate = nullptr;
        const char* memo = nullptr;
        const char* totalDebit = nullptr;
        const char* totalCredit = nullptr;
        const char* mail = nullptr;
    } names{};
    // The partner list's hint and the cash box's text.
    const char* partnerListHint = nullptr;
    const char* cashText = nullptr;
    // Per type: the text in the type list and the code posted.
    std::array<const char*, 4> typeTexts{};
    std::array<const char*, 4> typeCodes{};
    // The partner's name and address lines, each a row of one or more labels.
    std::vector<std::vector<const char*>> addressRows{};
    // The grid's rows and those shown.
    int rows = 0;
    int shownRows = 0;
    // The period caption's column on the top grid (0: under the partner, from the left edge).
    int periodColumn = 0;
    // The type (an index) refusing an amount on the ledger's own account in the debit or the
    // credit column, and the message line telling it.
    struct Refused {
        int type = -1;
        int line = -1;
    };
    Refused debitRefused{};
    Refused creditRefused{};
    // The message lines of an account the chart does not know and of a missing reference.
    int unknownAccountLine = -1;
    int noReferenceLine = -1;
    const char* inactiveAccountText = nullptr; // a text id of the messages
};

// The partner of a document as the screen shows and starts it.
struct DocumentPartner {
    QString code;
    QStringList address; // a text per address label
    int currency = 0;
    int dueDays = 0;
    std::array<int, 3> accounts{}; // the partner's own accounts for rows 2 to 4 (0: none)
    QString email;
};

// The layer of the document entry screens on the entry base: one document of one of four
// types for one partner (client or supplier) or a cash document, over a distribution grid. It
// makes and lays out the shared controls, accepts a partner (the address shown, the dates and
// the rows started from it), fills the invoice list for a type other than the first, tells a
// missing reference, keeps the dates in the valid range, refuses an amount on the ledger's own
// account against the type, keeps the focus in the partner box until a partner or a cash
// document is chosen, asks the period and e-mails the partner. The screen gives its data
// through the hooks below.
class TDocumentEntry : public TEntryScreen {
    Q_OBJECT
public:
    const DocumentPartner* partner() const { return m_partner ? &*m_partner : nullptr; }
    // The code of the type chosen.
    QString typeCode() const;
    QString message(int line) const { return memoLine(line); }

    // Handlers of the shared controls.
    void CashClick();
    void TypeExit();
    void ReferenceExit();
    void DateExit();
    void MailClick();
    // Leaving the invoice number: the screen checks the invoice typed.
    virtual void InvoiceNumExit() {}
    void CheckBox1Click() { CashClick(); }
    // Save: the document checked, asked about and posted.
    void PostBtnClick() { SaveBtnClick(); }
    // Types a row as the user would: account, debit and credit (text), each with its rules.
    void typeRow(int row, int account, const QString& debit, const QString& credit) {
        lines->typeRow(row, account, debit, credit);
    }

    QLineEdit* partnerCode;
    QToolButton *partnerListButton, *periodButton;
    QCheckBox* cashDocument;
    QComboBox *documentType, *invoiceNumber;
    QDateEdit *documentDate, *documentDueDate;
    QLineEdit* reference;
    QPlainTextEdit* comments;
    DistributionGrid* lines;
    QLabel *partnerCaption, *typeCaption, *dateCaption, *dueDateCaption, *invoiceCaption,
        *referenceCaption, *totalsCaption, *periodCaption, *memoCaption;
    QLabel *debitTotal, *creditTotal;
    std::vector<QLabel*> addressLabels;
    QPushButton* mailButton;
    // The controls the tests of every document screen reach under their text-table names.
    QCheckBox*& CheckBox1 = cashDocument;
    QComboBox *&TransType = documentType, *&InvoiceNum = invoiceNumber;
    QDateEdit*& TransDate = documentDate;
    DistributionGrid*& DBGrid1 = lines;

protected:
    TDocumentEntry(const QString& code, const DocumentEntryParts& parts,
                   const EntryButtons& buttons, QWidget* parent);

    // Lays the page out: the screen's `ownRows` (caption and control) under the reference,
    // `beforeGrid` (if any) above the grid.
    void layOut(std::initializer_list<std::pair<QWidget*, QWidget*>> ownRows = {},
                QLayout* beforeGrid = nullptr);
    // The shared part of the first activation: the period shown only for a period type 0, the
    // dates the entry takes, the number of periods the period question offers, the caption.
    void showPeriodChoice(bool shown, const QDate& firstDate, const QDate& lastDate, int periods);
    // A clear page for a new document (no partner); the screen's own controls through
    // `clearOwn`.
    void resetDocument();
    // Accepts `partner`: a clear page with its code and address, dated `documentDay`, its rows.
    void startPartner(const DocumentPartner& partner);
    void dropPartner();
    // The rows started from `accounts`.
    void fillRows(const std::vector<int>& accounts);
    // A refusal with the message `line` (or `text` when below 0), the focus on `focus` (on the
    // grid, on `row`).
    Refusal refusal(int line, const QString& text, QWidget* focus, int row);
    // A cash document without a memo asks first; true (the focus in the memo) stops the save.
    bool cashWithoutMemo(int line);
    // Whether the focus is moving to what decides nothing (the partner box or Exit).
    virtual bool leaving() const;
    // The invoice number typed, in capitals, put back in its box; empty when nothing is typed
    // or the focus is leaving.
    QString typedInvoice();
    // True while the page is filled by the screen (no handler runs).
    bool m_filling = false;

    // Hooks: the chart's account; whether an account is the ledger's own; the rows a fresh
    // document starts from; the invoices of the partner; the due date from a date (with the
    // partner's terms); whether the entry takes a date; the date a partner's or cash document
    // starts on (`resetDay`: a new page's); the posting period, the caption of the period (the
    // window's title too); what the screen clears of its own;
    // whether the focus may leave the partner box.
    virtual std::optional<DistributionGrid::Account> account(int number) = 0;
    virtual bool isLedgerAccount(int account) = 0;
    virtual std::vector<int> defaultAccounts(int currency) = 0;
    virtual QStringList invoicesOf(const QString& partner) = 0;
    virtual QDate dueDateFrom(const QDate& base) const = 0;
    virtual bool takesDate(const QDate& date) = 0;
    virtual QDate documentDay() const = 0;
    virtual QDate resetDay() const { return QDate::currentDate(); }
    virtual int postingPeriod() = 0;
    virtual void setPostingPeriod(int period) = 0;
    virtual QString periodCaptionText() = 0;
    virtual void clearOwn() {}
    virtual bool mayLeavePartner() const { return m_partner.has_value(); }

    // The period's caption shown on the window and beside the period button.
    void setCaption();
    // A new document: no partner, a clear page, the focus in the partner box.
    void newEntry() override;
    // After a posting: the caption again (the period may have moved), then a new document.
    void afterSave() override;
    void changePeriod() override;
    void pickAccount(int row) override { lines->pickAccountFor(row); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showAddress(const QStringList& texts);

    DocumentEntryParts m_parts;
    std::optional<DocumentPartner> m_partner;
    int m_periods = 0;
};

} // namespace orvel
