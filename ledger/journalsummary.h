#pragma once

#include "foundation/currency.h"

#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

namespace orvel {
class Connection;
}
namespace orvel::report {
class Band;
}

namespace orvel::ledger {

// The account summary that ends every journal report: one line per account with the
// debits and credits of the printed lines, then a rule and the totals.

struct AccountSummaryRow {
    int account = 0;
    QString description;
    Currency debit;
    Currency credit;
};

// How each report heads and closes the block.
enum class SummaryStyle {
    GeneralByEntry, // no header; closing rule of 70 blanks, 12 "_", 3 blanks, 12 "_"
    GeneralByDate,  // captions to 11, 66, 14, 16; 98 "_" under them and as closing rule
    Transaction,    // captions to 11, 66, 14, 14; 97 "-" under them; closing as by entry
};

// One account line: the number padded to 11 when it has 9 digits or fewer, the description
// padded to 56 when it has 54 characters or fewer (longer ones are written whole), then each
// amount in the current currency format right-aligned in 15.
QString accountSummaryLine(const AccountSummaryRow& row);

// The whole block: header (captions: account, description, debit, credit), the account
// lines in the given order, the closing rule, and the totals line (67 blanks, two amounts).
struct AccountSummaryBlock {
    QStringList lines;
    Currency debit, credit;
};
AccountSummaryBlock accountSummaryBlock(SummaryStyle style, const QStringList& captions,
                                        const std::vector<AccountSummaryRow>& rows);

// The work table gltmp<session> the printed lines of a journal report add into, one row per
// account. Every run starts from an empty table, so a run that stopped before its summary
// leaves nothing to the next one.
class JournalWorkTable {
public:
    JournalWorkTable(Connection& company, QString table)
        : m_company(company), m_table(std::move(table)) {}
    // Makes the table from gltmp.txt of `sqlFolder` unless the session has it already (first
    // activation of a screen).
    static QString create(Connection& company, const QString& sqlFolder, int session,
                          const QString& companyNumber);
    const QString& table() const { return m_table; }
    void start();
    // A printed line with its amounts as printed; the account's description is looked up
    // in glm when the account gets its row.
    void add(int account, Currency debit, Currency credit);
    // The rows in account order; the table is empty afterwards.
    std::vector<AccountSummaryRow> take();

private:
    Connection& m_company;
    QString m_table;
};

// Lays the block out under a report band as a chain of one-line child bands (bold, fixed
// pitch, `points` high), so a long block runs over to the next pages. Bands made for an
// earlier, longer block are switched off.
void setSummaryBlockBands(report::Band& band, const QStringList& lines, double points,
                          double width);

} // namespace orvel::ledger
