#pragma once

#include "foundation/currency.h"
#include "ledger/journalwriter.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::receivables {

// What the receivable entry screens (sales and adjustments, cash receipts) share: the valid
// range of a transaction date and the tax dialog's work rows with their session work table.

// The valid range of a transaction date: from a year before the first period's start to the
// end of the last period; any valid date when the company has no periods.
struct EntryDateRange {
    explicit EntryDateRange(const ledger::PeriodSettings& settings);
    QDate first;
    QDate last;
    bool contains(const QDate& date) const;
};

// An amount typed in an entry grid ("1,234.5", blanks and thousands separators allowed):
// rounded to cents, or nothing when the text is not a number.
std::optional<Currency> parseTypedAmount(const QString& text);
// The same, 0 for empty text or text that is not a number.
Currency typedAmount(const QString& text);

// One row of the tax dialog (VatTmp<N>): the tax of one tax-rate account of a line.
struct TaxWorkRow {
    QString description;
    double rate = 0;
    Currency taxAmount;
    Currency taxTotal; // the net amount entered for the rate
    int type = 3;      // 3 or 5
};

// The tax work rows of a transaction with the net total the dialog expects.
struct TaxWork {
    std::vector<TaxWorkRow> rows;
    Currency expectedNet;
};

// The session's work table of the tax dialog, VatTmp<session>, made from the "VatTmp.txt"
// script of `sqlFolder` and dropped by `drop` (or never made: then it holds nothing).
class VatWorkTable {
public:
    void create(Connection& company, const QString& sqlFolder, int session,
                const QString& companyNumber);
    void drop(Connection& company);
    const QString& table() const { return m_table; }
    void write(Connection& company, const std::vector<TaxWorkRow>& rows);
    std::vector<TaxWorkRow> read(Connection& company);

private:
    QString m_table;
};

} // namespace orvel::receivables
