#pragma once

#include "ledger/gl23_dm.h"

namespace orvel::ledger {

// The general journal report: by entry (period mode) or by date.
struct GeneralJournalOptions {
    bool recurring = false; // the recurring models jglhr/jgldr
    QString period;         // by entry: the period box's text (0 when not a number)
    QDate from, to;         // by date (not for recurring entries)
    int conversion = 0;
    YearSpan year; // lines of the chosen year only (not for recurring entries)
    bool archivedYear = false;
};
// By entry: the entries of the period (ordered by reference and date), each with its lines
// in line order (a line without description shows its account's); printed lines go into
// `work`.
std::vector<JournalReportRow> generalJournalByEntry(Connection& company,
                                                    const GeneralJournalOptions& options,
                                                    const CurrencyRates& rates,
                                                    JournalWorkTable& work);
// By date: the lines between the dates with their entry (joined on period, reference and
// date), ordered by reference, date and line order; `totals` receives the per-account sums
// in account order, converted from each account's currency.
std::vector<JournalReportRow> generalJournalByDate(Connection& company,
                                                   const GeneralJournalOptions& options,
                                                   const CurrencyRates& rates,
                                                   std::vector<AccountSummaryRow>& totals);

} // namespace orvel::ledger
