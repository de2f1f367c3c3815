#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// Kinds of bank reconciliation items (Concil_type).
enum class ConcilType { Deposit = 1, Cheque = 2, PayrollCheque = 3 };

// One row of concil: a deposit or cheque waiting for the bank reconciliation. Amounts carry
// the sign of the bank line: deposits positive, cheques negative.
struct ConcilItem {
    int seq = 0;
    int account = 0;
    ConcilType type = ConcilType::Deposit;
    QString reference;
    QString code; // client, supplier or employee code; blank when there is none
    QString name;
    QDate date;
    Currency amount;
    bool tagged = false;
};

// The writers' side of the bank reconciliation items: the receipts, disbursements and
// cheque printing add rows, the undos of posted transactions find and remove them. Every
// call runs on the caller's connection and inside the caller's transaction when one is open,
// so the item commits or rolls back with the posting that wrote it. Only the bank
// reconciliation itself tags rows and deletes tagged ones.
class BankReconciliationItems {
public:
    explicit BankReconciliationItems(Connection& company) : m_company(company) {}
    // How addReceipt takes the lock of a deposit and addDisbursement writes its row
    // (Writes::Wait unless said): deferred, the lock goes in the round trip of the deposit
    // row's update, ahead of it, and the disbursement's row with the posting's next wait.
    void setWrites(Writes how) { m_writes = how; }

    // A receipt's bank line of amount `amount` (its debit minus its credit) on bank account
    // `bankAccount`. With a deposit number, the deposit row of that number, date and bank
    // account collects the amount (a new one named after the memo when the receipt is not
    // from a client, else after the deposit number); without one the receipt gets a row of
    // its own under its reference, with the client's code and name (blank code and the memo
    // when not from a client). Returns the row's Concil_seq.
    int addReceipt(int bankAccount, const QString& depositNumber, const QString& receiptReference,
                   const QDate& date, Currency amount, const QString& clientCode,
                   const QString& clientName, const QString& memo);
    // A cash disbursement's bank line: a cheque row under the disbursement reference with the
    // supplier's code and name (blank code and the memo without a supplier); `amount` is the
    // bank line's debit minus its credit (negative for money paid out). Returns the row's
    // Concil_seq; 0 when the writes go without waiting (setWrites), the number then unread.
    int addDisbursement(int bankAccount, const QString& reference, const QDate& date,
                        Currency amount, const QString& supplierCode, const QString& supplierName,
                        const QString& memo);
    // A printed cheque of `chequeAmount` (positive as printed): stored as minus the amount.
    // A cheque with a negative amount writes nothing (returns nullopt).
    std::optional<int> addPrintedCheque(int bankAccount, const QString& chequeNumber,
                                        const QDate& printingDate, Currency chequeAmount,
                                        const QString& supplierCode, const QString& payeeName);
    // Several printed cheques written as addPrintedCheque writes each, in their order, several
    // rows a statement (a run of cheques).
    struct PrintedCheque {
        int bankAccount = 0;
        QString chequeNumber;
        QDate printingDate;
        Currency chequeAmount;
        QString supplierCode, payeeName;
    };
    void addPrintedCheques(const std::vector<PrintedCheque>& cheques);

    // The row of a posted transaction, as the undos look it up: by type, reference, code and
    // date (the first in insertion order).
    std::optional<ConcilItem> find(ConcilType type, const QString& reference, const QString& code,
                                   const QDate& date);
    // The statement of find, to run with other reads (Connection::readTogether): `found` gets
    // the row, or none.
    static KeptRead findRead(ConcilType type, const QString& reference, const QString& code,
                             const QDate& date, std::optional<ConcilItem>& found);
    // Removes the row of an undone transaction. Throws orvel::Error (in the language, 1
    // English, other French) when the row is tagged: it is on a bank statement already.
    // Returns false when there is no such row.
    bool removeForUndo(ConcilType type, const QString& reference, const QString& code,
                       const QDate& date, int language);
    // removeForUndo of the row `item` find read for it in the caller's transaction.
    bool removeForUndo(const std::optional<ConcilItem>& item, const QString& reference,
                       int language);

private:
    int insert(int account, ConcilType type, const QString& reference, const QString& code,
               const QString& name, const QDate& date, Currency amount);

    Connection& m_company;
    Writes m_writes = Writes::Wait;
};

} // namespace orvel::ledger
