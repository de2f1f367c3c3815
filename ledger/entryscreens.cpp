/*
 * Gathers the steps of entry and document screens that need no widget: reading and filtering a
 * list of entries, grading a date before a save, reading starting accounts from ctrl, wording
 * period captions and checking an entry without writing it. The functions keep no state between
 * calls and work on the connection handed to them. The month from monthOfScreenPeriod is what
 * entryDateWarning expects, and dateQuestionOf turns the warning into a message line. checkEntry
 * lets JournalWriter throw and has refusalOf turn the fault into a message line or a text.
 */
#include "ledger/entryscreens.h"

#include "foundation/periods.h"

#include <QSqlQuery>
#include <QStringList>
#include <algorithm>

namespace orvel::ledger {

namespace {

// A row without a valid date fails as soon as a filter is given, even one with no condition set.
// An invalid from or to leaves that side open.
bool keeps(const EntryListFilter& f, const EntryListRow& row) {
    if (!row.key.date.isValid() || (f.from.isValid() && row.key.date < f.from) ||
        (f.to.isValid() && row.key.date > f.to))
        return false;
    const QString text = f.referenceContains.trimmed();
    if (!text.isEmpty() && !row.key.reference.toUpper().contains(text.toUpper()))
        return false;
    if (!f.amount.trimmed().isEmpty()) {
        // Text that does not parse becomes zero instead of dropping the condition: typing abc
        // keeps rows whose debit total is zero. The credit total plays no part.
        const Currency amount = Currency::parse(f.amount.trimmed()).value_or(Currency());
        if (row.debit != amount)
            return false;
    }
    return !f.journalKind || row.key.journal == *f.journalKind;
}

} // namespace

std::vector<EntryListRow> readEntryList(Connection& company, const QString& headerTable,
                                        const std::optional<EntryListFilter>& filter) {
    // Chooses the column prefix and the journal column. Tables other than tjlh give a literal 0
    // there, so the value positions read below are the same for both. The filter is applied in
    // memory after the read, which keeps the statement identical with and without one.
    const bool transaction = headerTable.compare(QLatin1String("tjlh"), Qt::CaseInsensitive) == 0;
    const QString p = transaction ? QStringLiteral("Tjlh") : QStringLiteral("Jglh");
    const QString sql =
        QStringLiteral("SELECT %1_period, %2, %1_reference, %1_date, %1_tot_debit, "
                       "%1_tot_credit FROM %3 ORDER BY %1_date, %1_reference, %1_period")
            .arg(p, transaction ? QStringLiteral("Tjlh_journal") : QStringLiteral("0"),
                 headerTable);
    std::vector<EntryListRow> rows;
    QSqlQuery q = company.exec(sql);
    while (q.next()) {
        EntryListRow row;
        row.key = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString(),
                   q.value(3).toDate()};
        row.debit = Currency::fromVariant(q.value(4));
        row.credit = Currency::fromVariant(q.value(5));
        if (!filter || keeps(*filter, row))
            rows.push_back(row);
    }
    return rows;
}

DateWarning entryDateWarning(const PeriodSettings& settings, const QDate& date, int monthNumber,
                             const QDate& today) {
    if (settings.periodType == 1) {
        if (!IsDateInFiscalRange(1, settings.ranges, date, today))
            return DateWarning::OutsideFiscalYear;
        if (!IsCurrentPeriodDate(1, date, today))
            return DateWarning::NotCurrentMonth;
        return DateWarning::None;
    }
    // The year decides first: with today in March 2024 and screen month 3, a date in March 2023
    // gives NotCurrentYear. A monthNumber of 99 turns the month test off.
    if (date.year() != today.year())
        return DateWarning::NotCurrentYear;
    if (monthNumber != 99 && date.month() != monthNumber)
        return DateWarning::NotScreenMonth;
    return DateWarning::None;
}

DocumentAccounts DocumentAccounts::read(Connection& company, Module module) {
    const bool sales = module == Module::Receivables;
    const QString control = sales ? QStringLiteral("ar") : QStringLiteral("ap");
    const QString lines =
        sales ? QStringLiteral("Ctrl_sales_accnt") : QStringLiteral("Ctrl_ap_purch_accnt");
    // The order of this list fixes the indexes read below: 0 is the tax system, 1 to 5 the control
    // accounts, 6 to 13 the default rows. A column added in the middle shifts them.
    QStringList columns{QStringLiteral("Ctrl_TaxSystem"),
                        QStringLiteral("Ctrl_%1_accnt").arg(control)};
    for (int i = 2; i <= 5; ++i)
        columns << QStringLiteral("Ctrl_%1_curr%2").arg(control).arg(i);
    for (int i = 1; i <= 8; ++i)
        columns << lines + QString::number(i);
    QSqlQuery q = company.exec(QStringLiteral("SELECT %1 FROM ctrl ORDER BY Ctrl_record_no")
                                   .arg(columns.join(QLatin1String(", "))));
    DocumentAccounts accounts;
    if (q.next()) {
        accounts.taxSystem = q.value(0).toInt();
        for (int i = 0; i < 5; ++i)
            accounts.control[size_t(i)] = q.value(1 + i).toInt();
        for (int i = 0; i < 8; ++i)
            accounts.defaults[size_t(i)] = q.value(6 + i).toInt();
    }
    return accounts;
}

int DocumentAccounts::controlOf(int currency) const {
    return currency >= 0 && currency <= 4 ? control[size_t(currency)] : 0;
}

bool DocumentAccounts::isControl(int account) const {
    // 0 marks an unset control account, so without the first test an empty account would match an
    // unused currency.
    return account != 0 && std::find(control.begin(), control.end(), account) != control.end();
}

int documentJournal(int kind, int currency, bool cash) {
    if (cash || currency == 0)
        return kind;
    return journalNumber(kind, currency);
}

std::optional<DateQuestion> dateQuestionOf(DateWarning warning, const DateWarningLines& lines) {
    switch (warning) {
    case DateWarning::OutsideFiscalYear:
        return DateQuestion{lines.outsideFiscalYear, true};
    case DateWarning::NotCurrentMonth:
        return DateQuestion{lines.notCurrentMonth, false};
    case DateWarning::NotCurrentYear:
        return DateQuestion{lines.notCurrentYear, false};
    case DateWarning::NotScreenMonth:
        return DateQuestion{lines.notScreenMonth, false};
    case DateWarning::None:
        break;
    }
    return std::nullopt;
}

int monthOfScreenPeriod(Connection& company, const PeriodSettings& settings, int period) {
    // 99 is the value entryDateWarning reads as no month to compare. A null MonthNum gives it too.
    if (settings.glPeriod == 0 || period == 0)
        return 99;
    const QVariant month = company.scalar(
        QStringLiteral("SELECT MonthNum FROM Periods WHERE Period_no = ?"), {period});
    return month.isValid() && !month.isNull() ? month.toInt() : 99;
}

QString postingPeriodCaption(Connection& company, bool noModulePeriod, int period,
                             const PostingCaptionTexts& texts) {
    // Tested before period 0 because it can cover that period as well. With start "Period ", part
    // " moved to " and period 4 the result is "Period 0 moved to 4"; without noModulePeriod it is
    // "Period 4 : " and the month name.
    if (noModulePeriod && (period != 0 || texts.noPeriodAtZero) && !texts.noPeriodPart.isEmpty())
        return texts.start + QStringLiteral("0") + texts.noPeriodPart + QString::number(period);
    if (period == 0)
        return texts.start + QStringLiteral("0") + texts.zeroSeparator + texts.periodZero;
    return texts.start + QString::number(period) + QStringLiteral(" : ") +
           monthNameOfPeriod(company, period);
}

QString monthNameOfPeriod(Connection& company, int period) {
    return periodMonthName(company, period);
}

std::optional<AccountInfo> lookUpAccount(Connection& company, int account) {
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Glm_description, Glm_inactive FROM glm WHERE Glm_account = ?"),
        {account});
    if (!q.next())
        return std::nullopt;
    return AccountInfo{q.value(0).toString(), q.value(1).toInt() != 0};
}

void fillLineDescriptions(Connection& company, std::vector<JournalLine>& lines) {
    // Changes the lines in place, with one query per line that lacks a text. Lines with account 0
    // stay as they are.
    for (JournalLine& line : lines)
        if (line.description.trimmed().isEmpty() && line.account != 0)
            line.description =
                company
                    .scalar(QStringLiteral("SELECT Glm_description FROM glm WHERE Glm_account = ?"),
                            {line.account})
                    .toString();
}

EntryRefusal refusalOf(const JournalError& e, const RefusalLines& lines) {
    using F = JournalError::Fault;
    switch (e.fault()) {
    case F::EmptyReference:
        return {lines.noReference, QString()};
    case F::InvalidDate:
        return {lines.noDate, QString()};
    case F::DuplicateKey:
        return {lines.duplicate, QString()};
    case F::Unbalanced:
        return {lines.unbalanced, QString()};
    case F::UnknownAccount:
        return {lines.unknownAccount, QString()};
    case F::AmountWithoutAccount:
        return {lines.amountWithoutAccount, QString()};
    // -1 tells the screen to show the text. The cases above leave the text empty, so one of the
    // two carries the message.
    default:
        return {-1, e.message()};
    }
}

std::optional<EntryRefusal> checkEntry(Connection& company, int language, const JournalEntry& entry,
                                       const RefusalLines& lines) {
    JournalWriter writer(company, language);
    // Set before the check so that the rule is in force when the entry is examined. Exceptions
    // other than JournalError pass to the caller.
    writer.setRefuseInactiveAccounts(true);
    try {
        writer.check(entry);
    } catch (const JournalError& e) {
        return refusalOf(e, lines);
    }
    return std::nullopt;
}

} // namespace orvel::ledger
