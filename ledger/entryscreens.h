#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "ledger/journalwriter.h"

#include <QDate>
#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace orvel::ledger {

// What the two ledger entry screens (transaction journals, general journal) share: the rows
// of their lists of entries, the filter of those lists, the date warnings of a save and the
// month of the screen period.

// One row of a list of entries.
struct EntryListRow {
    EntryKey key;
    Currency debit;
    Currency credit;
};

// The filter panel of a list of entries. Every condition holds when it is set: the date from
// `from` to `to` (both included, dates only), the reference containing `referenceContains`
// (upper case), the header's debit total equal to `amount` (a text that is not a number
// counts as 0), and, for the transaction journals, the journal kind (1 sales, 2 receipts,
// 3 purchases, 4 disbursements; a foreign-currency journal is never of a kind).
struct EntryListFilter {
    QDate from;
    QDate to;
    QString referenceContains;
    QString amount;
    std::optional<int> journalKind;
};

// The rows of `headerTable` (tjlh, or jglh and its companions, whose columns are Jglh_...),
// in date and reference order; with a filter, only the rows it keeps. Typed texts are bound,
// never written into the statement.
std::vector<EntryListRow> readEntryList(Connection& company, const QString& headerTable,
                                        const std::optional<EntryListFilter>& filter = {});

// The accounts a module's document screen starts from (sales and adjustments, purchases): the
// control account of each currency (Ctrl_ar_accnt, Ctrl_ar_curr2..5 or Ctrl_ap_accnt,
// Ctrl_ap_curr2..5), the eight default rows (Ctrl_sales_accnt1..8 or Ctrl_ap_purch_accnt1..8) and
// the company's tax system.
struct DocumentAccounts {
    int taxSystem = 0;
    std::array<int, 5> control{};
    std::array<int, 8> defaults{};

    // Module::Receivables or Module::Payables.
    static DocumentAccounts read(Connection& company, Module module);
    // The control account of a currency (0 home, 1 to 4), 0 for another currency.
    int controlOf(int currency) const;
    // Whether an account is the control account of any currency.
    bool isControl(int account) const;
    // A fresh document's rows: the control account of the currency, the eight defaults, then
    // none.
    template <std::size_t N> std::array<int, N> defaultRows(int currency) const {
        std::array<int, N> rows{};
        rows[0] = controlOf(currency);
        for (std::size_t i = 0; i < defaults.size() && i + 1 < N; ++i)
            rows[i + 1] = defaults[i];
        return rows;
    }
};

// The journal of a module's document: the kind's journal (Journal::Sales, Journal::Purchases) in
// the currency; the home journal for a cash document.
int documentJournal(int kind, int currency, bool cash);

// The warning a save asks about before it writes, by the company's period type.
enum class DateWarning {
    None,
    OutsideFiscalYear, // refused (date-sensitive periods)
    NotCurrentMonth,   // asked (date-sensitive periods)
    NotCurrentYear,    // asked (period-sensitive)
    NotScreenMonth,    // asked (period-sensitive, the screen period has a month)
};
// The message lines a module posting screen gives its date warnings.
struct DateWarningLines {
    int outsideFiscalYear, notCurrentMonth, notCurrentYear, notScreenMonth;
};
// What a save does about a warning: tells the line and stops (refused), or asks it (Yes goes
// on); nothing without a warning.
struct DateQuestion {
    int line;
    bool refused;
};
std::optional<DateQuestion> dateQuestionOf(DateWarning warning, const DateWarningLines& lines);
// monthNumber: the month of the screen period, 99 for none.
DateWarning entryDateWarning(const PeriodSettings& settings, const QDate& date, int monthNumber,
                             const QDate& today = QDate::currentDate());
// The month number (MonthNum of Periods) of a screen period, 99 for period 0, for a company
// whose ledger period is 0, or for a period Periods does not name.
int monthOfScreenPeriod(Connection& company, const PeriodSettings& settings, int period);
// The texts of a posting-period caption: the start line, the part naming the period a company
// without a module period was moved to, the name of period 0 and what stands between "0" and
// that name; `noPeriodAtZero`: the no-period form names period 0 too.
struct PostingCaptionTexts {
    QString start, noPeriodPart, periodZero, zeroSeparator = QStringLiteral(" : ");
    bool noPeriodAtZero = false;
};
// The caption naming a module's posting period: the start line, then the period and its month
// name, or "0", the separator and the name of period 0; for a company whose module period is 0
// (`noModulePeriod`) and a period chosen since, "0", the no-period part and that period (when
// that part is given).
QString postingPeriodCaption(Connection& company, bool noModulePeriod, int period,
                             const PostingCaptionTexts& texts);
// The month name (Period_mth of Periods) of a period, as the session shows it.
QString monthNameOfPeriod(Connection& company, int period);
// The lines of an entry as the screens show them: a line without description shows its
// account's.
void fillLineDescriptions(Connection& company, std::vector<JournalLine>& lines);

// An account as the entry screens look it up: its description and whether it is inactive;
// nothing when the chart does not hold it.
struct AccountInfo {
    QString description;
    bool inactive = false;
};
std::optional<AccountInfo> lookUpAccount(Connection& company, int account);

// A refused save: the screen's message line (or -1 with the text of the journal writer) and
// the line of the grid at fault, if any.
struct EntryRefusal {
    int messageLine = -1;
    QString text;
};

// The screen's message line for each refusal of the journal writer.
struct RefusalLines {
    int unknownAccount, noReference, noDate, duplicate, unbalanced, amountWithoutAccount;
};
EntryRefusal refusalOf(const JournalError& error, const RefusalLines& lines);
// The journal writer's checks of an entry (inactive accounts refused), without writing.
std::optional<EntryRefusal> checkEntry(Connection& company, int language, const JournalEntry& entry,
                                       const RefusalLines& lines);

} // namespace orvel::ledger
