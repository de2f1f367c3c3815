/*
 * Keeps the bank reconciliation rows of concil: receipts and cheques add them, and undoing a
 * posting removes them again. Receipts with the same deposit number, date and bank account add up
 * in one row, while other entries get a row of their own. insert runs at once because it returns
 * the new row's number; writes whose result is not needed go through execWrite with m_writes,
 * which may defer them. Removal first finds the row and refuses one that is already tagged.
 */
#include "ledger/concil.h"

#include "foundation/connection.h"
#include "foundation/rowcolumns.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QSqlQuery>

namespace orvel::ledger {

namespace {
// Names are cut to this many characters before they are written, both in rowValues and in
// addPrintedCheques.
constexpr int NameLength = 40;
// The transaction-lock class of deposit rows ("ORVD"); the object is the bank account.
constexpr int DepositLockClass = 0x4F525644;

// The insert of one untagged row, and its values.
QString rowInsert() {
    // The seven placeholders take the values of rowValues in the same order, so a change to one
    // needs the same change in the other. The tag is the literal 0.
    return QStringLiteral("INSERT INTO concil (Concil_account, Concil_type, Concil_reference, "
                          "Concil_fou_cli_emp, Concil_nom, Concil_date, Concil_montant, "
                          "Concil_tag) VALUES (?, ?, ?, ?, ?, ?, ?, 0)");
}

QVariantList rowValues(int account, ConcilType type, const QString& reference, const QString& code,
                       const QString& name, const QDate& date, Currency amount) {
    return {account,
            int(type),
            reference,
            code,
            name.left(NameLength),
            date,
            QVariant::fromValue(amount)};
}
} // namespace

// Returns the Concil_seq of the new row, which RETURNING delivers with the insert itself.
int BankReconciliationItems::insert(int account, ConcilType type, const QString& reference,
                                    const QString& code, const QString& name, const QDate& date,
                                    Currency amount) {
    // Kept prepared: every receipt, disbursement and printed cheque runs it.
    return m_company
        .scalarPrepared(rowInsert() + QStringLiteral(" RETURNING Concil_seq"),
                        rowValues(account, type, reference, code, name, date, amount))
        .toInt();
}

int BankReconciliationItems::addReceipt(int bankAccount, const QString& depositNumber,
                                        const QString& receiptReference, const QDate& date,
                                        Currency amount, const QString& clientCode,
                                        const QString& clientName, const QString& memo) {
    const bool fromClient = !clientCode.isEmpty();
    // The lock, the update and the insert share one transaction, since a transaction lock holds
    // only until its transaction ends.
    Transaction t(m_company);
    int seq = 0;
    if (!depositNumber.isEmpty()) {
        // Receipts deposited together collect into one row, and only on their own bank
        // account: a cheque or another bank's deposit of the same number stays apart. Two
        // sessions depositing on one bank account take turns, so the second finds the row the
        // first made.
        const QString serialize = m_company.dialect().transactionLock();
        // An empty statement means the database dialect has no such lock, and the step is left
        // out.
        if (!serialize.isEmpty())
            m_company.execWrite(m_writes, serialize, {DepositLockClass, bankAccount});
        // The first deposit row of the number takes the amount; the row it returns is the
        // check that there was one (one statement, kept prepared, where a look-up and an update
        // took two).
        const QVariant found = m_company.scalarPrepared(
            QStringLiteral("UPDATE concil SET Concil_montant = "
                           "ROUND(COALESCE(Concil_montant, 0) + ?, 4) WHERE Concil_seq = "
                           "(SELECT MIN(Concil_seq) FROM concil WHERE Concil_reference = ? AND "
                           "Concil_date = ? AND Concil_account = ? AND Concil_type = ?) "
                           "RETURNING Concil_seq"),
            {QVariant::fromValue(amount), depositNumber, date, bankAccount,
             int(ConcilType::Deposit)});
        // An invalid value means that no row was updated, so this receipt is the first of its
        // deposit and makes the row.
        if (found.isValid()) {
            seq = found.toInt();
        } else {
            // The row can come to hold receipts of several clients, so it carries no client code,
            // and for a client's receipt its name is the deposit number.
            seq = insert(bankAccount, ConcilType::Deposit, depositNumber, QString(),
                         fromClient ? depositNumber : memo, date, amount);
        }
    } else {
        // Without a deposit number the receipt gets its own row under its own reference, with the
        // client's code and name, or the memo when there is no client.
        seq = insert(bankAccount, ConcilType::Deposit, receiptReference,
                     fromClient ? clientCode : QString(), fromClient ? clientName : memo, date,
                     amount);
    }
    t.commit();
    return seq;
}

// The amount is stored with the sign it is given, unlike the printed cheques below, which are
// negated here. Without a supplier code the memo takes the place of the name.
int BankReconciliationItems::addDisbursement(int bankAccount, const QString& reference,
                                             const QDate& date, Currency amount,
                                             const QString& supplierCode,
                                             const QString& supplierName, const QString& memo) {
    const bool fromSupplier = !supplierCode.isEmpty();
    const QString code = fromSupplier ? supplierCode : QString();
    const QString name = fromSupplier ? supplierName : memo;
    if (m_writes == Writes::Defer) {
        // Its number unread, the row goes with the posting's other writes (an insert of values
        // writes its row or fails the transaction).
        m_company.execWrite(
            m_writes, rowInsert(),
            rowValues(bankAccount, ConcilType::Cheque, reference, code, name, date, amount));
        // 0 stands for "number not known" and must not be used as a Concil_seq.
        return 0;
    }
    return insert(bankAccount, ConcilType::Cheque, reference, code, name, date, amount);
}

// Writes a cheque as money leaving the account: 250.00 is stored as -250.00. A negative amount
// writes nothing and returns no number, while a zero amount still gets its row.
std::optional<int>
BankReconciliationItems::addPrintedCheque(int bankAccount, const QString& chequeNumber,
                                          const QDate& printingDate, Currency chequeAmount,
                                          const QString& supplierCode, const QString& payeeName) {
    if (chequeAmount < Currency())
        return std::nullopt;
    return insert(bankAccount, ConcilType::Cheque, chequeNumber, supplierCode, payeeName,
                  printingDate, -chequeAmount);
}

// Applies the rules of addPrintedCheque to many cheques in one insert: negative amounts are
// skipped, the others are negated. The values are listed here rather than through rowValues
// because insertRows needs the tag as an eighth value.
void BankReconciliationItems::addPrintedCheques(const std::vector<PrintedCheque>& cheques) {
    QList<QVariantList> rows;
    for (const PrintedCheque& c : cheques)
        if (c.chequeAmount >= Currency())
            rows << QVariantList{c.bankAccount,
                                 int(ConcilType::Cheque),
                                 c.chequeNumber,
                                 c.supplierCode,
                                 c.payeeName.left(NameLength),
                                 c.printingDate,
                                 QVariant::fromValue(-c.chequeAmount),
                                 0};
    // The count is compared with the rows collected, not with the cheques passed in, so skipped
    // cheques do not count as a failure.
    if (m_company.insertRows(QStringLiteral("INSERT INTO concil (Concil_account, Concil_type, "
                                            "Concil_reference, Concil_fou_cli_emp, Concil_nom, "
                                            "Concil_date, Concil_montant, Concil_tag)"),
                             rows) != rows.size())
        throw Error(msg("common.databaseErrorStatement")
                        .arg(QStringLiteral("bank items not written"), QStringLiteral("concil")));
}

// Runs the read of findRead by itself and waits for its result.
std::optional<ConcilItem> BankReconciliationItems::find(ConcilType type, const QString& reference,
                                                        const QString& code, const QDate& date) {
    std::optional<ConcilItem> found;
    m_company.readTogether({findRead(type, reference, code, date, found)});
    return found;
}

// Describes the read without running it, so a caller can hand it to readTogether along with
// others. The reader writes into `found` by reference, so that variable must live until the read
// is done. When several rows match, the lowest Concil_seq wins; a NULL code in the table matches
// an empty one.
KeptRead BankReconciliationItems::findRead(ConcilType type, const QString& reference,
                                           const QString& code, const QDate& date,
                                           std::optional<ConcilItem>& found) {
    return {QStringLiteral("SELECT Concil_seq, Concil_account, Concil_type, Concil_reference, "
                           "Concil_fou_cli_emp, Concil_nom, Concil_date, Concil_montant, Concil_tag "
                           "FROM concil WHERE Concil_type = ? AND Concil_reference = ? AND "
                           "COALESCE(Concil_fou_cli_emp, '') = ? AND Concil_date = ? "
                           "ORDER BY Concil_seq"),
            {int(type), reference, code, date}, [&found](QSqlQuery& q) {
                // Cleared first, so a reused variable does not keep an earlier row when nothing
                // matches.
                found.reset();
                if (!q.next())
                    return;
                ConcilItem item;
                item.seq = q.value(0).toInt();
                item.account = q.value(1).toInt();
                item.type = ConcilType(q.value(2).toInt());
                // Fills four values from consecutive columns, 3 to 6, which is why the amount
                // follows at 7 and the tag at 8. Changing the SELECT list shifts these positions.
                readColumns(q, 3, item.reference, item.code, item.name, item.date);
                item.amount = Currency::fromVariant(q.value(7));
                item.tagged = q.value(8).toInt() != 0;
                found = item;
            }};
}

// Finds and deletes in one transaction. A missing row still commits and returns false; a tagged
// one throws before the commit.
bool BankReconciliationItems::removeForUndo(ConcilType type, const QString& reference,
                                            const QString& code, const QDate& date, int language) {
    Transaction t(m_company);
    const bool removed = removeForUndo(find(type, reference, code, date), reference, language);
    t.commit();
    return removed;
}

// For callers that have already read the item, for instance through findRead; the reference is
// needed only for the error text.
bool BankReconciliationItems::removeForUndo(const std::optional<ConcilItem>& item,
                                            const QString& reference, int language) {
    // Nothing to remove is not a failure: the caller's transaction goes on.
    if (!item)
        return false;
    // Tested before the delete, so a reconciled row stays in place and the exception stops the
    // caller's undo.
    if (item->tagged)
        throw Error(msg("concil.alreadyReconciled", language).arg(reference));
    // Deleting by Concil_seq removes just the row that was found, even when others share its
    // reference and date.
    m_company.execWrite(m_writes, QStringLiteral("DELETE FROM concil WHERE Concil_seq = ?"),
                        {item->seq});
    return true;
}

} // namespace orvel::ledger
