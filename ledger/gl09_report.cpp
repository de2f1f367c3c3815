/*
 * Lays out the general ledger report and feeds it with rows, as a listing of lines or as a summary
 * per period and journal. The constructor builds the bands once; setListing or setSummary then
 * turns a work table into rows of one common shape, with the account's total and closing balance
 * repeated on every row. prepare comes after them, since the report totals wait in m_pendingTotals
 * until it writes them into the labels. Rows, fields and labels are tied together by names and
 * positions, which have to change together.
 */
#include "ledger/gl09_report.h"

#include "foundation/connection.h"
#include "foundation/numbermask.h"
#include "foundation/periods.h"
#include "report/reportlayout.h"

#include <QHash>
#include <QSqlQuery>

namespace orvel::ledger {

using namespace orvel::report;

namespace {
// The controls that show money, handed to applyReportCurrency. TransDebit and TransCredit exist in
// the listing alone.
const QStringList LedgerAmountControls{"QRDBTextOpening", "QRDBTextAmount", "QRExprTotal",
                                       "QRExprClosing",   "TransDebit",     "TransCredit",
                                       "AccountsDebit",   "AccountsCredit"};
// The order is binding: both setters build their rows by position, and setListing fills in 9
// (AccountTotal) and 10 (Closing) by index.
const QStringList LedgerRowFields{"Account", "Description",  "Opening",   "Period",
                                  "Journal", "Date",         "Reference", "TransDesc",
                                  "Amount",  "AccountTotal", "Closing",   "HasLine"};

// Shared by the line titles, the detail band and the group footer, so that an account without
// lines shows just its heading with the opening balance.
bool rowHasLine(const EvalContext& c) {
    return c.field(QStringLiteral("HasLine")).toBool();
}
} // namespace

Tgl09_qrfrm::Tgl09_qrfrm(bool summary)
    : m_summary(summary),
      m_report(summary ? QStringLiteral("Tgl09_qrfrm_sum") : QStringLiteral("Tgl09_qrfrm2")) {
    Report& r = m_report;
    r.font = QFont(QStringLiteral("Arial"), 8);
    r.printIfEmpty = true;
    Band& header = report::addPageHeader(
        r, report::PageHeaderStyle::Ledger,
        summary ? QStringLiteral("General ledger") : QStringLiteral("General Ledger"), 84);
    // The suffix and the top are parameters so that the same titles can be placed in more than one
    // band under distinct control names.
    auto titles = [&](Band& band, const QString& suffix, double top) {
        addBoldLabel(band, "QRLabelAccount" + suffix, "Account #", {0, top, 70, 16});
        addBoldLabel(band, "QRLabelDesc" + suffix, "Description", {75, top, 300, 16});
        addBoldLabel(band, "QRLabelAmount" + suffix, "Amount", {600, top, 120, 16}, Qt::AlignRight);
    };
    // Kept because prepare switches this band on or off by its excel argument.
    m_titles = addColumnTitles(r, header, 62, titles);

    // A group lasts while Account stays the same, so the rows must arrive with each account's
    // lines together; otherwise one account would print several headings and footers.
    Band& group = r.addGroup(QStringLiteral("GroupAccount"), QStringLiteral("Account"), 18, 20);
    group.addField(QStringLiteral("QRDBTextAccount"), QStringLiteral("Account"), {0, 2, 70, 14})
        .font = QFont(QStringLiteral("Arial"), 8, QFont::Bold);
    group.addField(QStringLiteral("QRDBTextDescription"), QStringLiteral("Description"),
                   {75, 2, 400, 14});
    group.addField(QStringLiteral("QRDBTextOpening"), QStringLiteral("Opening"), {600, 2, 120, 14},
                   AmountMask, Qt::AlignRight);
    // The column titles under an account with lines.
    Band& lineTitles = group.addChild(QStringLiteral("ChildTitles"), 16);
    lineTitles.beforePrint = [](Band&, const EvalContext& c) { return rowHasLine(c); };
    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 14);
    detail.beforePrint = [](Band&, const EvalContext& c) { return rowHasLine(c); };
    // Both layouts use the names QRLabelPeriod and QRDBTextPeriod for the period column, which
    // lets prepare hide it without asking which layout it has.
    if (summary) {
        addBoldLabel(lineTitles, "QRLabelPeriod", "Period", {20, 0, 60, 14});
        addBoldLabel(lineTitles, "QRLabelJournal", "Journal", {85, 0, 60, 14});
        addBoldLabel(lineTitles, "QRLabelJournalDesc", "Description", {150, 0, 300, 14});
        addBoldLabel(lineTitles, "QRLabelLineAmount", "Amount", {600, 0, 120, 14}, Qt::AlignRight);
        detail.addField("QRDBTextPeriod", "Period", {20, 0, 60, 13});
        detail.addField("QRDBTextJournal", "Journal", {85, 0, 60, 13});
        detail.addField("QRDBTextTransDesc", "TransDesc", {150, 0, 440, 13});
    } else {
        addBoldLabel(lineTitles, "QRLabelDate", "Date", {20, 0, 70, 14});
        addBoldLabel(lineTitles, "QRLabelReference", "Reference", {95, 0, 90, 14});
        addBoldLabel(lineTitles, "QRLabelLineDesc", "Description", {190, 0, 280, 14});
        addBoldLabel(lineTitles, "QRLabelJournal", "Journal", {475, 0, 50, 14});
        addBoldLabel(lineTitles, "QRLabelPeriod", "Period", {530, 0, 40, 14});
        addBoldLabel(lineTitles, "QRLabelLineAmount", "Amount", {600, 0, 120, 14}, Qt::AlignRight);
        detail.addField("QRDBTextDate", "Date", {20, 0, 70, 13});
        detail.addField("QRDBTextReference", "Reference", {95, 0, 90, 13});
        detail.addField("QRDBTextTransDesc", "TransDesc", {190, 0, 280, 13});
        detail.addField("QRDBTextJournal", "Journal", {475, 0, 50, 13});
        detail.addField("QRDBTextPeriod", "Period", {530, 0, 40, 13});
    }
    detail.addField("QRDBTextAmount", "Amount", {600, 0, 120, 13}, AmountMask, Qt::AlignRight);
    Band& footer = *group.groupFooter;
    footer.beforePrint = [](Band&, const EvalContext& c) { return rowHasLine(c); };
    footer.addShape(QStringLiteral("QRShapeFooter"), ShapeKind::HorizontalLine, {480, 0, 240, 3});
    // These fields sum nothing themselves; they print AccountTotal and Closing, which the setters
    // have already worked out for the row.
    footer.addField("QRExprTotal", "AccountTotal", {480, 3, 110, 14}, AmountMask, Qt::AlignRight);
    footer.addField("QRExprClosing", "Closing", {600, 3, 120, 14}, AmountMask, Qt::AlignRight);

    Band& end = r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 44);
    end.addShape(QStringLiteral("QRShapeSummary"), ShapeKind::HorizontalLine, {0, 0, 720, 3});
    // The summary has no totals of single lines, so it gets no such labels and setSummary supplies
    // no amounts for them.
    if (!summary) {
        addBoldLabel(end, "QRLabelTransactions", "Transactions", {240, 6, 150, 14});
        end.addLabel("TransDebit", QString(), {400, 6, 150, 14}, Qt::AlignRight);
        end.addLabel("TransCredit", QString(), {570, 6, 150, 14}, Qt::AlignRight);
    }
    addBoldLabel(end, "QRLabelAccounts", summary ? "G/L accounts" : "G/L Accounts",
                 {240, 24, 150, 14});
    // The total labels start empty. Their names are the keys of m_pendingTotals, and a key that
    // matches no control is skipped without a message.
    end.addLabel("AccountsDebit", QString(), {400, 24, 150, 14}, Qt::AlignRight);
    end.addLabel("AccountsCredit", QString(), {570, 24, 150, 14}, Qt::AlignRight);
}

namespace {
// Closing balances of the accounts by sign, written in the summary band's labels.
void setLedgerTotals(Report& r, const QHash<QString, Currency>& totals) {
    // The amount becomes fixed text here, so a label's mask has to be set beforehand; a label
    // without one falls back to AmountMask.
    for (auto it = totals.begin(); it != totals.end(); ++it)
        if (ReportControl* c = r.control(it.key()))
            c->caption = formatNumberMask(c->mask.isEmpty() ? AmountMask : c->mask, it.value());
}
} // namespace

void Tgl09_qrfrm::setListing(Connection& company, const LedgerListing& listing) {
    m_rows = std::make_unique<ListRowSource>(LedgerRowFields);
    // AutoInc keeps the order in which buildLedgerListing inserted the lines, which is by date
    // within the account.
    QSqlQuery q = company.exec(QStringLiteral("SELECT Account, Description, Opening, Period, "
                                              "Journal, Date, Reference, TransDesc, Amount "
                                              "FROM %1 ORDER BY Account, AutoInc")
                                   .arg(listing.table));
    std::vector<QVariantList> rows;
    QHash<int, Currency> totals;
    // The first pass collects the rows and the total per account, leaving two fields empty,
    // because a total is not known until the account's last line has been read. HasLine is derived
    // from the amount, and a placeholder row carries zero.
    while (q.next()) {
        const Currency amount = Currency::fromVariant(q.value(8));
        totals[q.value(0).toInt()] += amount;
        rows.push_back({q.value(0).toInt(), q.value(1).toString(),
                        QVariant::fromValue(Currency::fromVariant(q.value(2))), q.value(3).toInt(),
                        q.value(4).toInt(), dateOf(q.value(5)), q.value(6).toString(),
                        q.value(7).toString(), QVariant::fromValue(amount), QVariant(), QVariant(),
                        !amount.isZero()});
    }
    // The second pass completes the rows. With an opening of 100 and lines of 50 and -20, both
    // rows get a total of 30 and a closing balance of 130.
    for (QVariantList& row : rows) {
        const Currency total = totals.value(row[0].toInt());
        row[9] = QVariant::fromValue(total);
        row[10] = QVariant::fromValue(row[2].value<Currency>() + total);
        m_rows->addRow(row);
    }
    // The report is given a plain pointer while m_rows owns the source, so it must be set again
    // after each refill, which destroys the former source.
    m_report.source = m_rows.get();
    m_pendingTotals = {{"TransDebit", listing.totals.transactionsDebit},
                       {"TransCredit", listing.totals.transactionsCredit},
                       {"AccountsDebit", listing.totals.accountsDebit},
                       {"AccountsCredit", listing.totals.accountsCredit}};
}

void Tgl09_qrfrm::setSummary(Connection& company, const std::vector<LedgerAccount>& accounts,
                             const QString& workTable,
                             const std::function<QString(int)>& journalCaption) {
    m_rows = std::make_unique<ListRowSource>(LedgerRowFields);
    // Two parallel lists per account: entry i of keys belongs to entry i of amounts, since both
    // are appended for the same table row.
    QHash<int, std::vector<std::pair<int, int>>> keys;
    QHash<int, std::vector<Currency>> amounts;
    QSqlQuery q = company.exec(QStringLiteral("SELECT Glatmp_accnt, Glatmp_period, "
                                              "Glatmp_journal, Glatmp_amount FROM %1 "
                                              "ORDER BY Glatmp_accnt, Glatmp_period, "
                                              "Glatmp_journal")
                                   .arg(workTable));
    while (q.next()) {
        keys[q.value(0).toInt()].push_back({q.value(1).toInt(), q.value(2).toInt()});
        amounts[q.value(0).toInt()].push_back(Currency::fromDouble(q.value(3).toDouble()));
    }
    Currency debit, credit;
    // The account list leads, not the table. Accounts without sums still get a row, and sums of
    // accounts outside the list are left out of rows and totals alike.
    for (const LedgerAccount& a : accounts) {
        Currency total;
        for (const Currency& c : amounts.value(a.account))
            total += c;
        const Currency closing = a.opening + total;
        (closing > Currency() ? debit : credit) += closing;
        const auto k = keys.value(a.account);
        const auto v = amounts.value(a.account);
        // Builds a row in the order of LedgerRowFields; date and reference stay empty because a
        // sum has neither. The flag for HasLine is passed in, so a sum that comes to zero still
        // prints as a line.
        auto row = [&](int period, int journal, const QString& caption, Currency amount,
                       bool line) -> QVariantList {
            return {a.account,
                    a.description,
                    QVariant::fromValue(a.opening),
                    period,
                    journal,
                    QVariant(),
                    QString(),
                    caption,
                    QVariant::fromValue(amount),
                    QVariant::fromValue(total),
                    QVariant::fromValue(closing),
                    line};
        };
        // Without keys the loop below adds nothing, so this is the account's one row and carries
        // its opening into the heading.
        if (k.empty())
            m_rows->addRow(row(0, 0, QString(), Currency(), false));
        for (std::size_t i = 0; i < k.size(); ++i)
            m_rows->addRow(row(k[i].first, k[i].second, journalCaption(k[i].second), v[i], true));
    }
    m_report.source = m_rows.get();
    m_pendingTotals = {{"AccountsDebit", debit}, {"AccountsCredit", credit}};
}

void Tgl09_qrfrm::prepare(const QString& company, const QString& user, const QString& range,
                          int conversion, bool showPeriod, bool excel) {
    setHeaderTexts(m_report, company, user, range);
    // Goes before setLedgerTotals, which reads each label's mask when it formats the amount.
    applyReportCurrency(m_report, LedgerAmountControls, conversion);
    setLedgerTotals(m_report, m_pendingTotals);
    // Set in both directions, because the same report object serves later runs: a period run after
    // a date run needs the column back.
    for (const char* name : {"QRLabelPeriod", "QRDBTextPeriod"})
        if (ReportControl* c = m_report.control(QString::fromLatin1(name)))
            c->enabled = showPeriod;
    m_titles->enabled = excel;
}

} // namespace orvel::ledger
