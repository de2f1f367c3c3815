/*
 * Computes the lines of the budget report and lays out the page that prints them. budgetReportRows
 * joins one budget's lines with the chart of accounts, works out the period and year-to-date
 * amounts and converts them if asked. Tgl25_qrfrm builds its bands once in the constructor;
 * setRows and prepare then supply the data and the header texts for a run. The column names in
 * setRows tie the two halves together, as fields and sums find their values by them.
 */
#include "ledger/gl25_report.h"

#include "foundation/connection.h"
#include "report/reportlayout.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace orvel::ledger {

QList<BudgetReportRow> budgetReportRows(Connection& company, const BudgetReportOptions& options,
                                        const CurrencyRates& rates) {
    QList<BudgetReportRow> rows;
    const std::optional<QString> name = findBudget(company, options.budget);
    // An unknown budget gives no rows rather than an error; the report still prints, because
    // printIfEmpty is set.
    if (!name)
        return rows;

    struct Account {
        QString description;
        int currency = 0;
    };
    // The chart is read once into a hash, which saves a query for each budget line.
    QHash<int, Account> chart;
    QSqlQuery q =
        company.exec(QStringLiteral("SELECT Glm_account, Glm_description, Glm_currency FROM glm"));
    while (q.next())
        chart.insert(q.value(0).toInt(), {q.value(1).toString(), q.value(2).toInt()});

    // periods counts from 0, so period p is at p - 1 and index 13 is period 14. The clamp to 13
    // keeps both lookups below inside the array.
    const int period = std::clamp(options.period, 0, 13);
    for (const BudgetLine& line : budgetLines(company, *name)) {
        if (!options.range.holds(line.account))
            continue;
        BudgetReportRow row;
        row.account = line.account;
        // Starts from period 14 and adds periods 1 to the chosen one. With 100 in period 14 and
        // 10, 20 and 30 in periods 1 to 3, period 3 gives 160 to date and 30 current; period 0
        // gives 100 for both.
        row.yearToDate = line.periods[13];
        for (int p = 1; p <= period; ++p)
            row.yearToDate += line.periods[p - 1];
        row.current = period == 0 ? line.periods[13] : line.periods[period - 1];
        // Tested before conversion, so a small amount that converts to zero does not remove its
        // line. An account with either amount non-zero still prints.
        if (!options.zeroAccounts && row.current.isZero() && row.yearToDate.isZero())
            continue;
        const auto account = chart.constFind(line.account);
        // An account missing from the chart keeps its line, with currency 0 and a blank
        // description.
        const int currency = account == chart.cend() ? 0 : account->currency;
        if (account != chart.cend())
            row.description = account->description;
        if (options.convertTo != 0) {
            row.current = ConvertCurrency(rates, options.convertTo, currency, row.current);
            // The year to date is converted as one total, so it can differ by a cent or so from
            // the sum of separately converted periods.
            row.yearToDate = ConvertCurrency(rates, options.convertTo, currency, row.yearToDate);
        }
        rows << row;
    }
    return rows;
}

using namespace orvel::report;

Tgl25_qrfrm::Tgl25_qrfrm() : m_report(QStringLiteral("Tgl25_qrfrm")) {
    Report& r = m_report;
    r.font = QFont(QStringLiteral("Arial"), 8);
    r.printIfEmpty = true;
    Band& header =
        report::addPageHeader(r, report::PageHeaderStyle::Ledger, QStringLiteral("Budgets"), 100);
    // Takes the suffix and top as arguments so that the same titles can be placed in more than one
    // band without their names clashing.
    auto titles = [&](Band& band, const QString& suffix, double top) {
        addBoldLabel(band, "QRLabelAccount" + suffix, "Account #", {0, top, 70, 16});
        addBoldLabel(band, "QRLabelDesc" + suffix, "Description", {75, top, 300, 16});
        addBoldLabel(band, "QRLabelCurrent" + suffix, "Current Period", {420, top, 140, 16},
                     Qt::AlignRight);
        addBoldLabel(band, "QRLabelYtd" + suffix, "Year to Date", {580, top, 140, 16},
                     Qt::AlignRight);
    };
    m_titles = addColumnTitles(r, header, 60, titles);
    header.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {0, 80, 720, 4});

    // The second argument of each field is a column name from setRows. The left edges repeat those
    // of the titles, and the description ends at 415, just short of the amounts at 420.
    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 15);
    detail.addField(QStringLiteral("QRDBText1"), QStringLiteral("Account"), {0, 0, 70, 14});
    detail.addField(QStringLiteral("QRDBText2"), QStringLiteral("Description"), {75, 0, 340, 14});
    detail.addField(QStringLiteral("Current_debit"), QStringLiteral("Current_debit"),
                    {420, 0, 140, 14}, AmountMask, Qt::AlignRight);
    detail.addField(QStringLiteral("ytd_debit"), QStringLiteral("ytd_debit"), {580, 0, 140, 14},
                    AmountMask, Qt::AlignRight);
    // The rule runs from 420 to 720, over the two amount columns alone, and each sum sits under
    // the column it adds up.
    Band& summary = r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 24);
    summary.addShape(QStringLiteral("QRShape2"), ShapeKind::HorizontalLine, {420, 0, 300, 4});
    summary.addExpression(QStringLiteral("SumCurrent"), {420, 6, 140, 14}, Aggregate::Sum,
                          QStringLiteral("Current_debit"), AmountMask);
    summary.addExpression(QStringLiteral("SumYtd"), {580, 6, 140, 14}, Aggregate::Sum,
                          QStringLiteral("ytd_debit"), AmountMask);
}

void Tgl25_qrfrm::setRows(const QList<BudgetReportRow>& rows) {
    // The values added below must follow the order of these column names.
    m_rows = std::make_unique<ListRowSource>(
        QStringList{"Account", "Description", "Current_debit", "ytd_debit"});
    for (const BudgetReportRow& row : rows)
        m_rows->addRow({row.account, row.description, QVariant::fromValue(row.current),
                        QVariant::fromValue(row.yearToDate)});
    // The report only borrows the source, which m_rows owns, so this pointer must be set again
    // whenever m_rows is replaced.
    m_report.source = m_rows.get();
}

void Tgl25_qrfrm::prepare(const QString& company, const QString& user, const QString& range,
                          bool excel) {
    setHeaderTexts(m_report, company, user, range);
    // Lists the two sums along with the detail fields, so that totals and lines print in the same
    // format.
    applyReportCurrency(m_report, {"Current_debit", "ytd_debit", "SumCurrent", "SumYtd"}, 0);
    // Set on every call, so the choice of one run does not carry over to the next.
    m_titles->enabled = excel;
}

} // namespace orvel::ledger
