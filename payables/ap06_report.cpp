/*
 * Lays out the printed aging at fixed coordinates, as a detailed or a summary report depending on
 * one flag. The constructor creates the bands and controls under fixed names, and prepare() finds
 * them again by those names to fill in what changes with a run, so a renamed control must be
 * renamed in both places. Line amounts and supplier sums are fields read from the row source,
 * whereas the grand totals are plain labels whose captions prepare() writes. The same object
 * serves many runs, so prepare() sets each of these texts anew.
 */
#include "payables/ap06_report.h"

#include "foundation/money.h"
#include "foundation/numbermask.h"
#include "report/masterlist.h"
#include "report/pageheader.h"
#include "report/reportlayout.h"

namespace orvel::payables {

using namespace orvel::report;

namespace {

constexpr double Width = 960; // letter landscape within half-inch margins
constexpr double AmountLeft = 392;
constexpr double AmountWidth = 88;
// The amount column ends at 392 + 88 = 480, and two units of gap give 482.
constexpr double ColumnLeft = 482;
constexpr double ColumnWidth = 82;

// Columns count from 1: column 1 starts at 482 and column 5 at 810. Column 6, at 892, is the place
// after the last one, used for the days and as the right end of the sum line.
double columnLeft(int column) {
    return ColumnLeft + (column - 1) * ColumnWidth;
}

// Each name must equal a prefix and a suffix as addSums() joins them. Amounts under a new prefix
// have to be listed here too, or prepare() will not pass them on for the currency. The summary has
// no QRDB controls, though the list still names them.
const QStringList& amountControls() {
    static const QStringList names{
        "QRDBAmount",  "QRDBCol1",  "QRDBCol2",  "QRDBCol3",  "QRDBCol4",  "QRDBCol5",
        "QRSupAmount", "QRSupCol1", "QRSupCol2", "QRSupCol3", "QRSupCol4", "QRSupCol5",
        "QRTotAmount", "QRTotCol1", "QRTotCol2", "QRTotCol3", "QRTotCol4", "QRTotCol5"};
    return names;
}

bool hasLine(const EvalContext& c) {
    return c.field(QStringLiteral("HasLine")).toBool();
}

// The amount and the five columns of a band from row fields (or, with no field, labels the
// run fills in).
void addSums(Band& band, const QString& prefix, const QStringList& fields, double top) {
    const QStringList suffixes{"Amount", "Col1", "Col2", "Col3", "Col4", "Col5"};
    for (int i = 0; i < 6; ++i) {
        // Index 0 is the wider amount column and 1 to 5 are the aging columns; taking 2 off their
        // width keeps neighbouring figures apart.
        const QRectF at(i == 0 ? AmountLeft : columnLeft(i), top,
                        i == 0 ? AmountWidth : ColumnWidth - 2, 14);
        if (fields.isEmpty())
            band.addLabel(prefix + suffixes[i], QString(), at, Qt::AlignRight);
        else
            band.addField(prefix + suffixes[i], fields[i], at, ledger::AmountMask, Qt::AlignRight);
    }
}

} // namespace

Tap06_qrfrm::Tap06_qrfrm(bool summary)
    : m_report(summary ? QStringLiteral("Tap06_qrfrm2") : QStringLiteral("Tap06_qrfrm")),
      m_summary(summary) {
    Report& r = m_report;
    r.page.orientation = QPageLayout::Landscape; // on letter paper
    r.font = QFont(QStringLiteral("Arial"), 8);
    // A selection that finds no supplier still gives a page with the heading and the totals.
    r.printIfEmpty = true;

    Band& h = r.addBand(BandType::PageHeader, QStringLiteral("PageHeaderBand1"), 96);
    h.addLabel(QStringLiteral("CompanyName"), QString(), {200, 0, 560, 20}, Qt::AlignHCenter).font =
        QFont(QStringLiteral("Arial"), 11, QFont::Bold);
    ledger::addBoldLabel(h, QStringLiteral("QRLabel1"),
                         QStringLiteral("Aging of Supplier Accounts"), {200, 20, 560, 16},
                         Qt::AlignHCenter);
    ledger::addBoldLabel(h, QStringLiteral("QRLabel2"),
                         summary ? QStringLiteral("Summary Listing")
                                 : QStringLiteral("Detail Listing"),
                         {200, 36, 560, 16}, Qt::AlignHCenter);
    h.addLabel(QStringLiteral("AgingDate"), QString(), {200, 52, 560, 16}, Qt::AlignHCenter);
    report::addHeaderStamp(h, report::HeaderWord::Date, QStringLiteral("QRLabelDate"),
                           {0, 0, 50, 16}, QStringLiteral("QRSysData1"), {50, 0, 120, 16});
    report::addHeaderStamp(h, report::HeaderWord::Time, QStringLiteral("QRLabelTime"),
                           {0, 18, 50, 16}, QStringLiteral("QRSysData2"), {50, 18, 120, 16});
    report::addHeaderStamp(h, report::HeaderWord::Page, QStringLiteral("QRLabelPage"),
                           {800, 0, 50, 16}, QStringLiteral("QRSysData3"), {850, 0, 110, 16});
    h.addLabel(QStringLiteral("UserName"), QString(), {800, 18, 160, 16});

    QList<ListTitle> titles;
    if (summary)
        titles = {{"QRLabelSupplier", "Supplier", 0, 80}, {"QRLabelName", "Name", 82, 300}};
    else
        titles = {{"QRLabelInvoice", "Invoice #", 0, 70}, {"QRLabelDate2", "Date", 72, 66},
                  {"QRLabelDue", "Due date", 140, 66},    {"QRLabelRef", "Reference", 208, 74},
                  {"QRLabelType", "Type", 284, 40},       {"QRLabelPO", "P.O. #", 326, 64}};
    // From here on both layouts share the same columns, which is why the differing text columns
    // must end before 392.
    titles << ListTitle{"QRLabelAmount", "Amount", AmountLeft, AmountWidth};
    static const char* const columnNames[] = {"QRLabelCol1", "QRLabelCol2", "QRLabelCol3",
                                              "QRLabelCol4", "QRLabelCol5"};
    // The captions stay empty because the titles are company settings, known only when prepare()
    // runs.
    for (int c = 1; c <= 5; ++c)
        titles << ListTitle{columnNames[c - 1], "", columnLeft(c), ColumnWidth - 2};
    if (!summary)
        titles << ListTitle{"QRLabelDays", "Days", columnLeft(6), Width - columnLeft(6)};
    // The address is passed, not the function, because the screen assigns spreadsheetExport after
    // construction. The object must therefore stay where it was built; a moved or copied one would
    // leave the report asking the old member.
    addListTitles(r, h, titles, 74, &spreadsheetExport);
    // Titles over figures are aligned like the figures. Each may exist twice, the second under the
    // same name with an "x" added, and a name that is not found is skipped.
    for (const ListTitle& t : titles)
        if (t.left >= AmountLeft)
            for (const QString& n :
                 {QString::fromLatin1(t.name), QString::fromLatin1(t.name) + QLatin1Char('x')})
                if (ReportControl* c = r.control(n))
                    c->alignment = Qt::AlignRight;
    h.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {0, 90, Width, 4});

    QFont bold = r.font;
    bold.setBold(true);
    // Rows are grouped by supplier code, so the source must deliver a supplier's rows together; a
    // code that came back later would start a second group.
    Band& group = r.addGroup(QStringLiteral("QRGroupSupplier"), QStringLiteral("Sup_code"),
                             summary ? 0 : 18, summary ? 16 : 22);
    Band& footer = *group.groupFooter;
    if (summary) {
        // The summary has no detail band and no group heading; its one line per supplier is the
        // group footer.
        group.enabled = false;
        footer.addField(QStringLiteral("QRDBSupCode"), QStringLiteral("Sup_code"), {0, 1, 80, 14});
        footer.addField(QStringLiteral("QRDBSupName"), QStringLiteral("Sup_name"),
                        {82, 1, 300, 14});
        // The sums are not added up by the report: each row of a supplier carries the same
        // finished sums, so it does not matter which row the footer reads.
        addSums(footer, QStringLiteral("QRSup"),
                {"SupAmount", "SupCol1", "SupCol2", "SupCol3", "SupCol4", "SupCol5"}, 1);
    } else {
        group.addField(QStringLiteral("QRDBSupCode"), QStringLiteral("Sup_code"), {0, 2, 80, 14})
            .font = bold;
        group.addField(QStringLiteral("QRDBSupName"), QStringLiteral("Sup_name"), {82, 2, 400, 14})
            .font = bold;
        Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 15);
        // A supplier without kept items still has one row, there only to bring up its heading and
        // sums; returning false leaves out the empty item line.
        detail.beforePrint = [](Band&, const EvalContext& c) { return hasLine(c); };
        detail.addField("QRDBInvoice", "Cap_invoice", {0, 0, 70, 14});
        detail.addField("QRDBDate", "Cap_date", {72, 0, 66, 14});
        detail.addField("QRDBDue", "Cap_du_date", {140, 0, 66, 14});
        detail.addField("QRDBRef", "Cap_ref", {208, 0, 74, 14});
        detail.addField("QRDBType", "abrev", {284, 0, 40, 14});
        detail.addField("QRDBPO", "Cap_PO", {326, 0, 64, 14});
        addSums(detail, QStringLiteral("QRDB"),
                {"cap_col0", "cap_col1", "cap_col2", "cap_col3", "cap_col4", "cap_col5"}, 0);
        detail.addField("QRDBDays", "cap_days", {columnLeft(6), 0, Width - columnLeft(6), 14},
                        QString(), Qt::AlignRight);
        // The line runs from 392 to 892, over the amount and the five aging columns but not over
        // the days.
        footer.addShape(QStringLiteral("QRShapeSup"), ShapeKind::HorizontalLine,
                        {AmountLeft, 0, columnLeft(6) - AmountLeft, 3});
        addSums(footer, QStringLiteral("QRSup"),
                {"SupAmount", "SupCol1", "SupCol2", "SupCol3", "SupCol4", "SupCol5"}, 4);
    }
    // The supplier's comments: under its name in the detailed report, under its line of sums
    // in the summary.
    Band& comments = (summary ? footer : group).addChild(QStringLiteral("ChildBand1"), 30);
    ReportControl& memo = comments.addField(QStringLiteral("QRDBComments"),
                                            QStringLiteral("Sup_comments"), {82, 0, 600, 30});
    memo.wordWrap = true;

    Band& end = r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 24);
    end.addShape(QStringLiteral("QRShapeTotal"), ShapeKind::HorizontalLine, {0, 0, Width, 3});
    ledger::addBoldLabel(end, QStringLiteral("QRLabelTotal"), QStringLiteral(" TOTAL "),
                         {0, 5, 200, 14});
    // The empty field list makes addSums() create labels, which wait for their text from
    // prepare().
    addSums(end, QStringLiteral("QRTot"), {}, 5);
}

void Tap06_qrfrm::translate(Connection& languages, const QString& table) {
    translateListCaptions(m_report, languages, table);
}

void Tap06_qrfrm::prepare(const QString& companyName, const QString& userName,
                          const QString& agingDate, const std::array<QString, 5>& titles,
                          int currency, bool comments, const AgingTotals& total) {
    ledger::setHeaderTexts(m_report, companyName, userName, QString());
    m_report.control(QStringLiteral("AgingDate"))->caption = agingDate;
    // Title c is at index c - 1, so "QRLabelCol1" shows titles[0]. The "x" copy gets the same
    // text, to keep the spreadsheet's headings equal to the printed ones.
    for (int c = 1; c <= 5; ++c)
        for (const QString& n :
             {QStringLiteral("QRLabelCol%1").arg(c), QStringLiteral("QRLabelCol%1x").arg(c)})
            if (ReportControl* label = m_report.control(n))
                label->caption = titles[std::size_t(c - 1)];
    // Must come before the totals are formatted below, since they are written with the mask each
    // control holds at that moment.
    ledger::applyReportCurrency(m_report, amountControls(), currency);
    // Set on each run, on or off, because the band would otherwise keep the state of the previous
    // run.
    m_report.band(QStringLiteral("ChildBand1"))->enabled = comments;
    const QStringList names{"QRTotAmount", "QRTotCol1", "QRTotCol2",
                            "QRTotCol3",   "QRTotCol4", "QRTotCol5"};
    for (int i = 0; i < 6; ++i) {
        ReportControl* c = m_report.control(names[i]);
        // The total's columns count from 0 while index 0 here is the amount, so "QRTotCol1" at
        // index 1 takes columns[0].
        c->caption =
            formatNumberMask(c->mask, i == 0 ? total.amount : total.columns[std::size_t(i - 1)]);
    }
}

} // namespace orvel::payables
