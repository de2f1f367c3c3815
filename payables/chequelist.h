#pragma once

#include "payables/amountwords.h"
#include "payables/cheques.h"
#include "report/reportmodel.h"
#include "report/rowsource.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

namespace orvel {
class Connection;
}

namespace orvel::payables {

// The message lines of the cheque-list creation (the first message list of the cheque screen).
enum class Ap08Line {
    ListNotEmpty = 0,
    DueBeforeCaption = 1,
};

// What a cheque list is made of: the bank account, the cheque date (which also decides the
// payment discounts) and the last due date, and which suppliers.
struct ChequeListOptions {
    int bankAccount = 0;
    QDate chequeDate;
    QDate dueBefore;
    QString fromSupplier;  // empty: from the first
    QString toSupplier;    // empty: to the last
    QStringList suppliers; // empty: every supplier of the range
    bool french = false;
    NumberWords english; // the list creation's English words
};

// Whether a supplier of the bank account takes part: its code within the range (compared by
// character code) and in the list when there is one (without regard to case).
bool chequeListIncludes(const ChequeListOptions& options, const QString& code);

// The discount a supplier's percent gives on an open-item amount: to cents, halves away from
// zero, of either sign.
Currency paymentDiscount(Currency amount, double percent);

// Builds the cheque list of a bank account in one transaction: the bank account's cheques are
// replaced (with their lines and tax lines) by one cheque per supplier of that bank account
// paying its open items due up to the last due date. Items of one invoice form one line; a
// line earns the supplier's discount when it falls due between the cheque date and the last
// due date, and takes it when the discount account exists and the discount is a credit.
// Lines at 0 are left out; at the end every cheque of the list whose amount is not above 0 is
// removed with its lines and tax lines. Sequence numbers are the number of cheques plus one
// plus the bank account, moved to the next free number when taken. Returns the number of
// cheques written for the bank account. Throws orvel::Error (nothing written) for an amount
// that cannot be written in words.
int createChequeList(Connection& company, const ChequeListOptions& options, int language);

// The rows of the list report of a bank account: one per invoice line, the cheque's columns on
// each (a cheque without lines has one row with empty line columns), by sequence number.
std::unique_ptr<report::ListRowSource> chequeListRows(Connection& company, int bankAccount);

// The list report "List of cheques to be issued": per cheque its payee, amount and amount in
// words, then its invoices with their sums; the cheques' total and number at the end.
class Tap08_qrfrm {
public:
    Tap08_qrfrm();
    report::Report& report() { return m_report; }
    // Header texts; `dueCaption` is the text printed before the last due date.
    void prepare(const QString& companyName, const QString& userName, const QDate& chequeDate,
                 const QString& dueCaption, const QDate& dueBefore);
    // The money masks carry the symbol of the currency (1 home, 2 to 5 the foreign ones).
    void applyCurrency(int target);
    void translate(Connection& languages, const QString& table);
    void setSource(report::ListRowSource* source);

private:
    report::Report m_report;
    report::ListRowSource* m_source = nullptr;
};

} // namespace orvel::payables
