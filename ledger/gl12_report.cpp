/*
 * Lays out the printed reconciliation: a block of captions and amounts, then the items in
 * circulation grouped by type with a sum for each group and a closing total of cheques. The
 * constructor builds the bands once, with empty texts where values belong. prepare() fills those
 * texts by control name and supplies the rows, so it has to run before each generation. Names tie
 * the two together: an amount's name in Block is the one prepare() looks up.
 */
#include "ledger/gl12_report.h"

#include "foundation/dates.h"
#include "foundation/money.h"
#include "report/reportlayout.h"

namespace orvel::ledger {

using namespace orvel::report;

namespace {

// The lines of the reconciliation block: the caption's control, its text and the amount's
// control ("" for a heading without amount).
struct BlockLine {
    const char* caption;
    const char* text;
    const char* amount;
    // Left offset of the caption; 0 also marks a main line, which is set in bold.
    double indent;
};

// Printed from top to bottom in this order. Each name in the third column needs an entry in
// prepare(), or its amount stays blank.
const BlockLine Block[] = {
    {"QRLabel10", "Balance as per bank statement", "Statement", 0},
    {"QRLabel11", "Items on bank statement but not in G/L", "", 0},
    {"QRLabel12", "Plus", "", 20},
    {"QRLabel13", "Interest income", "Plus1", 40},
    {"QRLabel14", "Other income", "Plus2", 40},
    {"QRLabel15", "Other income", "Plus3", 40},
    {"QRLabel16", "Less", "", 20},
    {"QRLabel17", "Bank charges", "Less1", 40},
    {"QRLabel18", "Interest on line of credit", "Less2", 40},
    {"QRLabel19", "Interest on loans", "Less3", 40},
    {"QRLabel20", "Other charges 1", "Less4", 40},
    {"QRLabel21", "Other charges 2", "Less5", 40},
    {"QRLabel22", "Other charges 3", "Less6", 40},
    {"QRLabel23", "Sub-total", "SubTotal", 20},
    {"QRLabel24", "Total items on bank statement but not in G/L", "TotalItems", 0},
    {"QRLabel25", "Items on G/L but not on bank statement", "", 0},
    {"QRLabel26", "Plus", "", 20},
    {"QRLabel27", "Deposits in circulation", "Deposits", 40},
    {"QRLabel28", "Less", "", 20},
    {"QRLabel29", "Cheques in circulation", "Cheques", 40},
    {"QRLabel30", "Adjusted bank balance", "Adjusted", 0},
    {"QRLabel31", "Balance of G/L account", "BookBalance", 0},
    {"QRLabel32", "Difference", "Difference", 0},
};
// One more than the height of 16 given to the labels, so that successive lines do not touch.
constexpr double LineHeight = 17;

} // namespace

Tgl12_qrfrm::Tgl12_qrfrm() {
    Report& r = m_report;
    r.font = QFont(QStringLiteral("Arial"), 9);
    // The reconciliation block has to print even when no item is in circulation and the detail has
    // no rows.
    r.printIfEmpty = true;

    Band& header = report::addPageHeader(r, report::PageHeaderStyle::Ledger,
                                         QStringLiteral("Bank Reconciliation"), 96);
    header.addLabel(QStringLiteral("QRLabel5"), QStringLiteral("Period :"), {0, 40, 60, 16});
    header.addLabel(QStringLiteral("PeriodText"), QString(), {60, 40, 80, 16});
    header.addLabel(QStringLiteral("QRLabel6"), QStringLiteral("Bank account:"), {0, 58, 100, 16});
    header.addLabel(QStringLiteral("BankText"), QString(), {100, 58, 360, 16});
    header.addLabel(QStringLiteral("QRLabel7"), QStringLiteral("Date:"), {480, 58, 50, 16});
    header.addLabel(QStringLiteral("DateText"), QString(), {530, 58, 190, 16});
    header.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {0, 80, 720, 4});

    const int lines = int(std::size(Block));
    // The 23 lines take 391, and the extra 40 makes room for the heading below them, which starts
    // at 403 and ends at 421 of 431.
    Band& title = r.addBand(BandType::Title, QStringLiteral("TitleBand1"), lines * LineHeight + 40);
    double top = 0;
    for (const BlockLine& l : Block) {
        // Bold goes to lines without an amount and to those at the margin: "Plus" and "Difference"
        // are bold, while "Sub-total", indented by 20 and with an amount, is not.
        const bool heading = *l.amount == 0 || l.indent == 0;
        ReportControl& c =
            heading ? addBoldLabel(title, QString::fromLatin1(l.caption),
                                   QString::fromLatin1(l.text), {l.indent, top, 440 - l.indent, 16})
                    : title.addLabel(QString::fromLatin1(l.caption), QString::fromLatin1(l.text),
                                     {l.indent, top, 440 - l.indent, 16});
        Q_UNUSED(c);
        // Created empty under the name from Block; prepare() finds it by that name. The captions
        // end at 440, which leaves a gap of 20 before the amounts.
        if (*l.amount)
            title.addLabel(QString::fromLatin1(l.amount), QString(), {460, top, 140, 16},
                           Qt::AlignRight);
        top += LineHeight;
    }
    addBoldLabel(title, QStringLiteral("QRLabel33"), QStringLiteral("Transactions in circulation"),
                 {0, top + 12, 440, 18});

    // A new group starts when Concil_type changes, so the rows must arrive sorted by type, as
    // itemsInCirculation() returns them.
    Band& group =
        r.addGroup(QStringLiteral("GroupHeaderBand1"), QStringLiteral("Concil_type"), 40, 24);
    ReportControl& caption =
        group.addExpression(QStringLiteral("GroupCaption"), {0, 2, 300, 16}, Aggregate::None,
                            QString(), QString(), Qt::AlignLeft);
    caption.font = QFont(QStringLiteral("Arial"), 9, QFont::Bold);
    // Evaluated while the report runs, so it uses the captions of the latest prepare(). Types
    // count from 1 and the list from 0: type 2 takes the second caption, and a type outside the
    // list gives an empty one.
    caption.function = [this](const EvalContext& c) -> QVariant {
        return m_groupCaptions.value(c.field(QStringLiteral("Concil_type")).toInt() - 1);
    };
    addBoldLabel(group, QStringLiteral("QRLabel40"), QStringLiteral("Date"), {20, 22, 90, 16});
    addBoldLabel(group, QStringLiteral("QRLabel41"), QStringLiteral("Reference"),
                 {120, 22, 100, 16});
    addBoldLabel(group, QStringLiteral("QRLabel42"), QStringLiteral("Name"), {230, 22, 300, 16});
    addBoldLabel(group, QStringLiteral("QRLabel43"), QStringLiteral("Amount"), {560, 22, 140, 16},
                 Qt::AlignRight);

    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 18);
    detail.addField(QStringLiteral("QRDBText1"), QStringLiteral("Concil_date"), {20, 1, 90, 16});
    detail.addField(QStringLiteral("QRDBText2"), QStringLiteral("Concil_reference"),
                    {120, 1, 100, 16});
    detail.addField(QStringLiteral("QRDBText3"), QStringLiteral("Concil_nom"), {230, 1, 300, 16});
    detail.addField(QStringLiteral("QRDBText4"), QStringLiteral("Concil_montant"),
                    {560, 1, 140, 16}, AmountMask, Qt::AlignRight);

    Band& footer = *group.groupFooter;
    footer.addShape(QStringLiteral("QRShape2"), ShapeKind::HorizontalLine, {560, 0, 140, 4});
    ReportControl& sum =
        footer.addExpression(QStringLiteral("QRExpr1"), {560, 4, 140, 16}, Aggregate::Sum,
                             QStringLiteral("Concil_montant"), AmountMask);
    // Restarts the sum for the next group. After deposits of 300, cheques of 120 would otherwise
    // show as 420.
    sum.resetAfterPrint = true;

    Band& summary = r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 30);
    addBoldLabel(summary, QStringLiteral("QRLabel44"),
                 QStringLiteral("Total cheques in circulation:"), {230, 8, 320, 16});
    // Covers cheques and payroll cheques together, which the group footers only show separately;
    // deposits are not in it.
    summary.addLabel(QStringLiteral("TotalCheques"), QString(), {560, 8, 140, 16}, Qt::AlignRight);
}

// Can be called again with other choices: it replaces the texts, masks and rows and leaves the
// bands alone.
void Tgl12_qrfrm::prepare(const ReconciliationHeader& h, const ReconciliationAmounts& a,
                          const QList<ConcilItem>& items) {
    setHeaderTexts(m_report, h.company, h.user, QString());
    m_report.control(QStringLiteral("PeriodText"))->caption = h.period;
    m_report.control(QStringLiteral("BankText"))->caption = h.bankAccount;
    m_report.control(QStringLiteral("DateText"))->caption = formatDate(h.date);
    m_groupCaptions = h.groupCaptions;
    // Each name must belong to a control made in the constructor, because the loop below
    // dereferences the result at once. a.cheques appears twice, for the block and for the summary.
    const std::pair<const char*, Currency> amounts[] = {
        {"Statement", a.statement},     {"Plus1", a.plus[0]},         {"Plus2", a.plus[1]},
        {"Plus3", a.plus[2]},           {"Less1", a.less[0]},         {"Less2", a.less[1]},
        {"Less3", a.less[2]},           {"Less4", a.less[3]},         {"Less5", a.less[4]},
        {"Less6", a.less[5]},           {"SubTotal", a.subTotal},     {"TotalItems", a.totalItems},
        {"Deposits", a.deposits},       {"Cheques", a.cheques},       {"Adjusted", a.adjusted},
        {"BookBalance", a.bookBalance}, {"Difference", a.difference}, {"TotalCheques", a.cheques},
    };
    for (const auto& [name, value] : amounts)
        m_report.control(QString::fromLatin1(name))->caption = formatCurrency(value);
    // One mask for the item amounts and one for the group sums; both are changed in place and then
    // assigned.
    QStringList masks{AmountMask, AmountMask};
    // The item amounts take the symbol of the bank account's currency.
    ApplyCurrencyToReport(masks, h.currency + 1);
    m_report.control(QStringLiteral("QRDBText4"))->mask = masks[0];
    m_report.control(QStringLiteral("QRExpr1"))->mask = masks[1];

    // The column names are those the detail fields and the group refer to, and addRow() below must
    // give its values in the same order.
    m_rows = std::make_unique<ListRowSource>(QStringList{
        "Concil_type", "Concil_date", "Concil_reference", "Concil_nom", "Concil_montant"});
    for (const ConcilItem& i : items)
        m_rows->addRow({int(i.type), i.date, i.reference, i.name, QVariant::fromValue(i.amount)});
    // The report holds a plain pointer while m_rows keeps ownership. Replacing m_rows destroys the
    // earlier rows, so the source has to be set again each time.
    m_report.source = m_rows.get();
}

void Tgl12_qrfrm::translate(Connection& languages, const QString& langCode) {
    // Other codes keep the captions built in the constructor. The code completes the table name,
    // so "fr" reads from "gl12fr".
    if (langCode == QLatin1String("en") || langCode == QLatin1String("fr") ||
        langCode == QLatin1String("enu"))
        translateReportCaptions(m_report, languages, QStringLiteral("gl12") + langCode);
}

} // namespace orvel::ledger
