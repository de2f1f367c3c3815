/*
 * Lays out five kinds of printed journal from one class, choosing titles, fields and captions by
 * kind. The constructor builds the bands once, and setRows supplies the data, whose group key
 * opens and closes groups. Then prepare sets header texts, currency and the visibility of optional
 * parts, while setSummaryBlock hangs the account summary under the totals. Controls are found
 * again by name, so a name changed in the constructor has to be changed in the later methods as
 * well. The title and summary bands are reached through pointers into the report.
 */
#include "ledger/journalreport.h"

#include "report/reportlayout.h"

namespace orvel::ledger {

using namespace orvel::report;

namespace {
// The amounts of the detail line, the group total and the journal total. Since prepare hands this
// list to the currency step, an amount control added to the constructor belongs here too.
const QStringList JournalAmountControls{"QRDBTextDebit",     "QRDBTextCredit", "QRExprGroupDebit",
                                        "QRExprGroupCredit", "QRExprDebit",    "QRExprCredit"};

// Entries leaves the switch and takes the name at the end, which also gives every path a return
// value.
QString journalReportName(JournalReportKind kind) {
    switch (kind) {
    case JournalReportKind::GeneralByEntry:
        return QStringLiteral("Tgl04_qrfrm");
    case JournalReportKind::GeneralByDate:
        return QStringLiteral("TqrfrmDate");
    case JournalReportKind::Lines:
        return QStringLiteral("Tgl23_qrfrm");
    case JournalReportKind::Accounts:
        return QStringLiteral("Tgl23_qrfrm2");
    case JournalReportKind::Entries:
        break;
    }
    return QStringLiteral("Tgl23_qrfrm3");
}

// False marks a row that carries group data but no journal line, such as one that only opens its
// group.
bool isLine(const EvalContext& c) {
    return c.field(QStringLiteral("Line")).toBool();
}
} // namespace

// The three transaction journal kinds, Lines, Accounts and Entries, share one style.
SummaryStyle summaryStyleOf(JournalReportKind kind) {
    if (kind == JournalReportKind::GeneralByEntry)
        return SummaryStyle::GeneralByEntry;
    if (kind == JournalReportKind::GeneralByDate)
        return SummaryStyle::GeneralByDate;
    return SummaryStyle::Transaction;
}

JournalReport::JournalReport(JournalReportKind kind)
    : m_kind(kind), m_report(journalReportName(kind)) {
    Report& r = m_report;
    r.font = QFont(QStringLiteral("Arial"), 8);
    r.printIfEmpty = true;
    r.page.margins = kind == JournalReportKind::Entries ? QMarginsF(0.5, 0.5, 0.5, 0.5)
                                                        : QMarginsF(0.39, 0.39, 0.39, 0.39);
    const bool byAccount = kind == JournalReportKind::Accounts;
    Band& header = report::addPageHeader(r, report::PageHeaderStyle::Ledger, QString(), 96);
    header.addLabel(QStringLiteral("QRLabelPeriod"), QStringLiteral("Period :"), {0, 36, 50, 16});
    header.addLabel(QStringLiteral("PeriodShow"), QString(), {50, 36, 80, 16});
    header.addLabel(QStringLiteral("JournalLine"), QString(), {150, 56, 420, 16}, Qt::AlignHCenter);
    // The suffix goes into each control name and the top into each position, so the same titles
    // can be laid out in another band under different names. By account there is no second column,
    // and the other numbers keep their meaning.
    auto titles = [&](Band& band, const QString& suffix, double top) {
        if (byAccount) {
            addBoldLabel(band, "QRLabelCol1" + suffix, "Account", {0, top, 90, 16});
            addBoldLabel(band, "QRLabelCol3" + suffix, "Description", {200, top, 300, 16});
        } else {
            addBoldLabel(band, "QRLabelCol1" + suffix, "Date", {0, top, 90, 16});
            addBoldLabel(band, "QRLabelCol2" + suffix, "Reference", {95, top, 100, 16});
            addBoldLabel(band, "QRLabelCol3" + suffix, "Description", {200, top, 300, 16});
        }
        addBoldLabel(band, "QRLabelCol4" + suffix, "Debit", {510, top, 100, 16}, Qt::AlignRight);
        addBoldLabel(band, "QRLabelCol5" + suffix, "Credit", {620, top, 100, 16}, Qt::AlignRight);
    };
    // Kept because prepare shows this band only when its excel argument is true. The pointer is
    // held while more bands are added below, so the report has to keep existing bands in place.
    m_titles = addColumnTitles(r, header, 76, titles);

    Band& group = r.addGroup(QStringLiteral("GroupHeader"), QStringLiteral("Group"), 30, 22);
    // The two layouts mirror each other: by account, the group names the account and its lines
    // show date and reference; otherwise the group shows date and reference and its lines name the
    // accounts.
    if (byAccount) {
        group.addField("QRDBTextGroupAccount", "Account", {0, 2, 90, 14}).font =
            QFont(QStringLiteral("Arial"), 8, QFont::Bold);
        group.addField("QRDBTextGroupDesc", "Description", {95, 2, 400, 14});
        addBoldLabel(group, "QRLabelLineCol1", "Date", {20, 16, 80, 13});
        addBoldLabel(group, "QRLabelLineCol2", "Reference", {105, 16, 100, 13});
        addBoldLabel(group, "QRLabelLineCol3", "Description", {210, 16, 290, 13});
    } else {
        group.addField("QRDBTextGroupDate", "Date", {0, 2, 90, 14}).font =
            QFont(QStringLiteral("Arial"), 8, QFont::Bold);
        group.addField("QRDBTextGroupRef", "Reference", {95, 2, 100, 14});
        group.addField("QRDBTextGroupMemo", "Memo", {200, 2, 520, 14});
        addBoldLabel(group, "QRLabelLineCol1", "Account", {20, 16, 80, 13});
        addBoldLabel(group, "QRLabelLineCol3", "Description", {105, 16, 300, 13});
    }
    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 14);
    // Rows without a journal line still open their group, but print no detail line.
    detail.beforePrint = [](Band&, const EvalContext& c) { return isLine(c); };
    if (byAccount) {
        detail.addField("QRDBTextDate", "Date", {20, 0, 80, 13});
        detail.addField("QRDBTextReference", "Reference", {105, 0, 100, 13});
        detail.addField("QRDBTextMemo", "Memo", {210, 0, 290, 13});
    } else {
        detail.addField("QRDBTextAccount", "Account", {20, 0, 80, 13});
        detail.addField("QRDBTextDescription", "Description", {105, 0, 400, 13});
    }
    detail.addField("QRDBTextDebit", "Debit", {510, 0, 100, 13}, AmountMask, Qt::AlignRight);
    detail.addField("QRDBTextCredit", "Credit", {620, 0, 100, 13}, AmountMask, Qt::AlignRight);

    Band& footer = *group.groupFooter;
    const QString footerCaption = kind == JournalReportKind::GeneralByDate ? "Total"
                                  : byAccount                              ? "Account total"
                                                                           : "Transaction total";
    footer.addShape("QRShapeGroup", ShapeKind::HorizontalLine, {510, 0, 210, 3});
    addBoldLabel(footer, "QRLabelGroupTotal", footerCaption, {300, 4, 200, 14});
    ReportControl& gd = footer.addExpression("QRExprGroupDebit", {510, 4, 100, 14}, Aggregate::Sum,
                                             "Debit", AmountMask);
    // Starts the sum again for the next group. The journal totals in the summary band lack this,
    // so groups with debits of 100 and 50 print 100, then 50, and 150 at the end.
    gd.resetAfterPrint = true;
    ReportControl& gc = footer.addExpression("QRExprGroupCredit", {620, 4, 100, 14}, Aggregate::Sum,
                                             "Credit", AmountMask);
    gc.resetAfterPrint = true;

    m_summary = &r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 44);
    m_summary->addShape("QRShapeTotal", ShapeKind::HorizontalLine, {510, 0, 210, 3});
    addBoldLabel(*m_summary, "QRLabelJournalTotal",
                 kind == JournalReportKind::GeneralByEntry ||
                         kind == JournalReportKind::GeneralByDate ||
                         kind == JournalReportKind::Lines
                     ? "Total for the journal"
                     : "Journal total",
                 {300, 4, 200, 14});
    m_summary->addExpression("QRExprDebit", {510, 4, 100, 14}, Aggregate::Sum, "Debit", AmountMask);
    m_summary->addExpression("QRExprCredit", {620, 4, 100, 14}, Aggregate::Sum, "Credit",
                             AmountMask);
    // The summary text of this style comes without a header line of its own, so its column titles
    // are printed here, below the totals. The other styles bring their titles as text.
    if (kind == JournalReportKind::GeneralByEntry) {
        addBoldLabel(*m_summary, "QRLabelSumAccount", "Account", {0, 26, 80, 14});
        addBoldLabel(*m_summary, "QRLabelSumDesc", "Description", {85, 26, 300, 14});
        addBoldLabel(*m_summary, "QRLabelSumDebit", "Debit", {510, 26, 100, 14}, Qt::AlignRight);
        addBoldLabel(*m_summary, "QRLabelSumCredit", "Credit", {620, 26, 100, 14}, Qt::AlignRight);
    }
}

void JournalReport::setRows(const std::vector<JournalReportRow>& rows) {
    // Assigning the new list destroys the old one, while the report's source still points to the
    // old until the end of this method. Nothing may read the report in between.
    m_rows = std::make_unique<ListRowSource>(QStringList{
        "Group", "Date", "Reference", "Memo", "Account", "Description", "Debit", "Credit", "Line"});
    const bool byAccount = m_kind == JournalReportKind::Accounts;
    QString group;
    QString groupDescription;
    for (const JournalReportRow& r : rows) {
        // The account group shows the description of its first line.
        if (r.group != group)
            groupDescription = r.description;
        // Only neighbouring rows are compared, so rows of one group have to stand together; a key
        // that returns after another takes its description afresh. By account, rows of group 1000
        // described "Cash" and then "Deposit" both carry "Cash".
        group = r.group;
        // Values follow the order of the column names above. A row without a journal line gets
        // zero amounts, so it adds nothing to the sums, and an empty account.
        m_rows->addRow(
            {r.group, r.date, r.reference, r.memo.isEmpty() ? QStringLiteral(" ") : r.memo,
             r.line ? QVariant(r.account) : QVariant(),
             byAccount ? groupDescription : r.description,
             r.line ? QVariant::fromValue(r.debit) : QVariant::fromValue(Currency()),
             r.line ? QVariant::fromValue(r.credit) : QVariant::fromValue(Currency()), r.line});
    }
    m_report.source = m_rows.get();
}

// The width of 720 ends the summary lines at the right edge of the credit column, 620 + 100.
void JournalReport::setSummaryBlock(const QStringList& lines) {
    setSummaryBlockBands(*m_summary, lines, 7, 720);
}

// Can be called again for another run: the switches below are set both on and off, so nothing
// stays hidden from the run before. Only an empty title leaves the earlier caption standing.
void JournalReport::prepare(const QString& company, const QString& user, const QString& title,
                            const QString& period, const QString& range, int currencyTarget,
                            bool groupTotals, bool excel, bool dateGroupOnly) {
    setHeaderTexts(m_report, company, user, range);
    if (!title.isEmpty())
        m_report.control(QStringLiteral("QRTitle"))->caption = title;
    m_report.control(QStringLiteral("PeriodShow"))->caption = period;
    // The value and its "Period :" label go on and off together, so no label stands alone.
    m_report.control(QStringLiteral("PeriodShow"))->enabled = !period.isEmpty();
    m_report.control(QStringLiteral("QRLabelPeriod"))->enabled = !period.isEmpty();
    applyReportCurrency(m_report, JournalAmountControls, currencyTarget);
    m_report.band(QStringLiteral("GroupHeader"))->groupFooter->enabled = groupTotals;
    // The account layout has no group reference or memo control, hence the null check. With
    // dateGroupOnly, the line layout's group header keeps just its date.
    for (const char* name :
         {"QRDBTextGroupRef", "QRDBTextGroupMemo", "QRLabelLineCol1", "QRLabelLineCol3"})
        if (ReportControl* c = m_report.control(QString::fromLatin1(name)))
            c->enabled = !dateGroupOnly;
    m_titles->enabled = excel;
}

void JournalReport::setJournalLine(const QString& text) {
    // The label is created empty, so the header shows no journal line until this is called.
    m_report.control(QStringLiteral("JournalLine"))->caption = text;
}

} // namespace orvel::ledger
