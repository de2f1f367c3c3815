/*
 * Selects the counted stock rows for the analysis, turns them into a flat row list, and lays out
 * the two printed forms that read it. countAnalysisRows() filters what countReportRows() delivers
 * with the test for the chosen order, so a row refused there is neither printed nor counted. The
 * layout is built once in the constructor and finds its data by field name, so the names must
 * agree with those of the row list. prepare() then sets what varies between runs, and has to come
 * before printing because the footer captions are empty until then.
 */
#include "inventory/iv09_report.h"

#include "foundation/connection.h"
#include "inventory/iv16_report.h"
#include "inventory/productkey.h"
#include "platform/texts.h"
#include "report/listpage.h"
#include "report/rowsource.h"

#include <cmath>

namespace orvel::inventory {

using namespace orvel::report;

namespace {

// The counters count rows by a column every row fills.
const QString CountedField = QStringLiteral("Ivinv_store");

// Quantities are doubles, so equality allows for rounding noise: 10 and 10.0000004 are the same,
// 10 and 10.000001 are a difference.
bool sameQuantity(double a, double b) {
    return std::fabs(a - b) < 5e-7;
}

// Turns the word for an open bound into an empty bound, ignoring case and outer blanks: " start "
// becomes empty. Another bound is returned as typed, blanks included, since the trimmed copy
// serves only for the comparison.
QString openBound(const QString& bound, const char* english, const char* french) {
    const QString b = bound.trimmed();
    return b.compare(QLatin1String(english), Qt::CaseInsensitive) == 0 ||
                   b.compare(QLatin1String(french), Qt::CaseInsensitive) == 0
               ? QString()
               : bound;
}

} // namespace

bool analysisByItemIncludes(const CountAnalysisChoice& c, const CountReportRow& row) {
    if (row.kit || !storeInRange({c.fromStore, c.toStore}, row.store))
        return false;
    // An empty line code lets every line pass. A typed one is padded first, because it is compared
    // for equality with the code in the row.
    if (!c.line.isEmpty() && padLineCode(c.line) != row.line)
        return false;
    if (!codeInRange(row.item, c.fromItem, c.toItem) || !codeInRange(row.bin, c.fromBin, c.toBin))
        return false;
    return !(c.differencesOnly && sameQuantity(row.counted, row.onHand));
}

// Line code and item bounds are not looked at here. A row with 7 on hand and a count of 0 is
// dropped in this order, while by item it can appear with a difference of -7.
bool analysisByBinIncludes(const CountAnalysisChoice& c, const CountReportRow& row) {
    if (row.kit || !storeInRange({c.fromStore, c.toStore}, row.store))
        return false;
    if (!codeInRange(row.bin, openBound(c.fromBin, "START", "DEBUT"),
                     openBound(c.toBin, "END", "FIN")))
        return false;
    return row.counted != 0;
}

std::unique_ptr<ListRowSource> countAnalysisRows(Connection& company,
                                                 const CountAnalysisChoice& c) {
    auto rows = std::make_unique<ListRowSource>(
        QStringList{"Ivinv_Line_Code", "Ivinv_item_code", "Ivprod_desc_1", "Ivinv_store",
                    "Ivinv_bin", "OnHand", "Ivinv_physical1", "Difference"});
    for (const CountReportRow& r : countReportRows(company, c.status, c.byBin)) {
        if (!(c.byBin ? analysisByBinIncludes(c, r) : analysisByItemIncludes(c, r)))
            continue;
        // The values must follow the order of the column names above. The difference is count
        // minus book, so 8 counted against 10 on hand gives -2, a shortage.
        rows->addRow({r.line.trimmed(), r.item, r.description, r.store, r.bin, r.onHand, r.counted,
                      r.counted - r.onHand});
    }
    return rows;
}

Tiv09_qrfrm::Tiv09_qrfrm(bool byBin)
    : m_report(byBin ? QStringLiteral("Tiv09_qrfrm2") : QStringLiteral("Tiv09_qrfrm")),
      m_byBin(byBin) {
    Report& r = m_report;
    addCompanyListPage(r, QStringLiteral("Physical count analysis report"), QPageLayout::Portrait,
                       8, 80);
    QFont bold = r.font;
    bold.setBold(true);
    Band& title = r.addBand(BandType::Title, QStringLiteral("TitleBand1"), 20);
    title
        .addLabel(QStringLiteral("QRLabelGroupTitle"),
                  byBin ? QStringLiteral("Bin location") : QStringLiteral("Line code"),
                  {0, 2, 200, 16})
        .font = bold;
    const QString key = byBin ? QStringLiteral("Ivinv_bin") : QStringLiteral("Ivinv_Line_Code");
    Band& group = r.addGroup(QStringLiteral("QRGroup2"), key, 40, 22);
    group.addField(QStringLiteral("QRDBGroupKey"), key, {0, 2, 120, 16}).font = bold;
    struct Column {
        const char* title;
        const char* caption;
        const char* field;
        double left, width;
        bool number;
    };
    // Both layouts end at 720 (625 + 95 and 645 + 75) and leave 5 between columns; a changed width
    // means moving the columns to its right. The number flag selects right alignment and the
    // two-decimal mask.
    const QList<Column> columns =
        byBin ? QList<Column>{{"QRLabel11", "Line", "Ivinv_Line_Code", 0, 40, false},
                              {"QRLabel12", "Item code", "Ivinv_item_code", 45, 130, false},
                              {"QRLabel13", "Description", "Ivprod_desc_1", 180, 240, false},
                              {"QRLabel14", "On hand", "OnHand", 425, 95, true},
                              {"QRLabel15", "First count", "Ivinv_physical1", 525, 95, true},
                              {"QRLabel16", "Difference", "Difference", 625, 95, true}}
              : QList<Column>{{"QRLabel11", "Item code", "Ivinv_item_code", 0, 120, false},
                              {"QRLabel12", "Description", "Ivprod_desc_1", 125, 200, false},
                              {"QRLabel13", "Store number", "Ivinv_store", 330, 60, false},
                              {"QRLabel14", "Location", "Ivinv_bin", 395, 80, false},
                              {"QRLabel15", "On hand", "OnHand", 480, 75, true},
                              {"QRLabel16", "Physical count", "Ivinv_physical1", 560, 80, true},
                              {"QRLabel17", "Difference", "Difference", 645, 75, true}};
    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 18);
    // One counter serves both kinds of control, so the numbers run on across them: by item
    // QRDBText1 to QRDBText4 are followed by QRExpr5 to QRExpr7, by bin QRDBText1 to QRDBText3 by
    // QRExpr4 to QRExpr6.
    int n = 1;
    for (const Column& c : columns) {
        const Qt::Alignment align = c.number ? Qt::AlignRight : Qt::AlignLeft;
        group
            .addLabel(QString::fromLatin1(c.title), QString::fromLatin1(c.caption),
                      {c.left, 20, c.width, 16})
            .font = bold;
        group.control(QString::fromLatin1(c.title))->alignment = align;
        if (c.number)
            detail.addExpression(QStringLiteral("QRExpr%1").arg(n), {c.left, 1, c.width, 16},
                                 Aggregate::None, QString::fromLatin1(c.field),
                                 QStringLiteral("#,##0.00"), align);
        else
            detail.addField(QStringLiteral("QRDBText%1").arg(n), QString::fromLatin1(c.field),
                            {c.left, 1, c.width, 16});
        ++n;
    }
    // Returning false keeps the line off the page. The flag is read while printing, so the value
    // set by the latest prepare() counts. The lambda holds this object's address, so the object
    // must stay where it was constructed.
    detail.beforePrint = [this](Band&, const EvalContext& c) {
        return !(m_byBin && m_differencesOnly &&
                 sameQuantity(c.field(QStringLiteral("Ivinv_physical1")).toDouble(),
                              c.field(QStringLiteral("OnHand")).toDouble()));
    };
    Band& footer = *group.groupFooter;
    footer.addLabel(QStringLiteral("QRLabelGroupCount"), QString(), {0, 2, 300, 16});
    ReportControl& groupCount =
        footer.addExpression(QStringLiteral("QRExprGroupCount"), {305, 2, 60, 16}, Aggregate::Count,
                             CountedField, QString(), Qt::AlignLeft);
    // Starts the next group's count from zero. The total in the summary band has no such reset and
    // runs through the whole report.
    groupCount.resetAfterPrint = true;
    Band& summary = r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 24);
    summary.addLabel(QStringLiteral("QRLabelTotal"), QString(), {0, 4, 300, 16}).font = bold;
    summary
        .addExpression(QStringLiteral("QRExprTotal"), {305, 4, 60, 16}, Aggregate::Count,
                       CountedField, QString(), Qt::AlignLeft)
        .font = bold;
}

void Tiv09_qrfrm::prepare(const QString& companyName, const QString& userName, bool differencesOnly,
                          int language) {
    m_differencesOnly = differencesOnly;
    m_report.control(QStringLiteral("CompanyName"))->caption = companyName;
    m_report.control(QStringLiteral("UserName"))->caption = userName;
    // By item the caption precedes the number; by bin it follows it.
    ReportControl* groupLabel = m_report.control(QStringLiteral("QRLabelGroupCount"));
    ReportControl* groupCount = m_report.control(QStringLiteral("QRExprGroupCount"));
    ReportControl* totalLabel = m_report.control(QStringLiteral("QRLabelTotal"));
    ReportControl* totalCount = m_report.control(QStringLiteral("QRExprTotal"));
    if (m_byBin) {
        // These are absolute positions, so preparing the same report again does not shift the
        // controls further. By item the places given in the constructor stay: label at 0, number
        // at 305.
        groupCount->geometry.moveLeft(0);
        groupLabel->geometry.moveLeft(40);
        totalCount->geometry.moveLeft(0);
        totalLabel->geometry.moveLeft(40);
        groupLabel->caption = msg("inventory.countGroupAfter", language);
        totalLabel->caption = msg("inventory.countTotalAfter", language);
    } else {
        groupLabel->caption = msg("inventory.countGroupBefore", language);
        totalLabel->caption = msg("inventory.countTotalBefore", language);
    }
}

} // namespace orvel::inventory
