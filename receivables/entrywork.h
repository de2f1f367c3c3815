#pragma once

#include "foundation/currency.h"
#include "ledger/journalwriter.h"

#include <QDate>
#include <QSet>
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

// A tax-rate account of the company (taxrates), in code order.
struct TaxRateAccount {
    int account = 0;
    QString description;
    double rate = 0;
    int code = 0;
};
std::vector<TaxRateAccount> readTaxRates(Connection& company);

// A line of an entry as the tax work reads it.
struct EntryAmountLine {
    int account = 0;
    Currency debit;
    Currency credit;
};

// The tax work rows of an entry's lines: a line on a tax-rate account with an amount gives a
// row of type 5 when debited, else 3; one without amount on a zero rate a row of zero amounts
// (type 5 on the debit side for a credit note, else type 3). The net total the dialog expects
// is the debits of the other lines when the last row is on the debit side, else their
// credits.
TaxWork taxWorkOf(const std::vector<TaxRateAccount>& rates,
                  const std::vector<EntryAmountLine>& lines, bool creditNote);

// The accounts of `accounts` (0 left out) that the chart holds, read in one statement.
QSet<int> accountsInChart(Connection& company, const std::vector<int>& accounts);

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
