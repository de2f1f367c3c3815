/*
 * Turns a stored report definition into a banded report that reads its rows from a ReportSource.
 * The definition's three memos are cut into non-blank lines: headings and details pair up by
 * position to make the columns, and totals become sums in the summary and, for grouped types, in
 * the group footer. Names in the memos go through one prefixing rule, both when printedFields
 * tells which fields are wanted and when buildReport binds them, so the two agree. A malformed
 * line ends the build with a DefinitionLineError carrying that line. The report keeps pointers
 * into the source, which must therefore outlive it.
 */
#include "reportwriter/reportbuilder.h"

#include "foundation/dataset.h"
#include "foundation/money.h"
#include "platform/texts.h"
#include "report/pageheader.h"
#include "reportwriter/reportlines.h"
#include "reportwriter/reportsources.h"

#include <QSet>

namespace orvel::reportwriter {

using report::Aggregate;
using report::Band;
using report::BandType;
using report::ControlKind;
using report::EvalContext;
using report::HeaderWord;
using report::headerWord;
using report::PixelsPerInch;
using report::ReportControl;
using report::ShapeKind;
using report::SystemDataKind;

namespace {

// The heights and tops depend on one another: the fourth title ends at 88 + 16 = 104, above
// HeadingTop, and the headings end at 120 + 17 = 137, inside HeaderHeight. A total at 6 ends at 23
// in the footer's 26, and the record count at 56 ends at 73 in the summary's 80.
constexpr double HeaderHeight = 145;
constexpr double HeadingTop = 120;
constexpr double DetailHeight = 20;
constexpr double FooterHeight = 26;
constexpr double SummaryHeight = 80;
constexpr double ItemHeight = 17;
// The "$" is also a marker: buildReport looks for it to choose which totals go through
// ApplyCurrencyToReport, so a total given PlainMask keeps its mask as it is.
const QString AmountMask = QStringLiteral("$###,###,##0.00");
const QString PlainMask = QStringLiteral("###,###,##0.00");

// The table prefix of each sales type.
QString salesPrefix(const QString& type) {
    // The keys are the nine sales codes reportTypeCode can return, and a code added there needs
    // its entry here. An unknown type yields an empty prefix, which leaves names bare instead of
    // failing.
    static const QHash<QString, QString> prefixes{
        {QStringLiteral("svc"), QStringLiteral("Svstatc_")},
        {QStringLiteral("svcp"), QStringLiteral("Svstatcp_")},
        {QStringLiteral("svp"), QStringLiteral("Svstatp_")},
        {QStringLiteral("svs"), QStringLiteral("Svstats_")},
        {QStringLiteral("svl"), QStringLiteral("Svstatl_")},
        {QStringLiteral("svsl"), QStringLiteral("Svstatsl_")},
        {QStringLiteral("svm"), QStringLiteral("Svstatm_")},
        {QStringLiteral("svmp"), QStringLiteral("Svstatmp_")},
        {QStringLiteral("svml"), QStringLiteral("Svstatml_")}};
    return prefixes.value(type);
}

bool isSalesType(const QString& type) {
    return type.startsWith(QLatin1String("sv"));
}
bool isPurchaseType(const QString& type) {
    return type.startsWith(QLatin1String("sa"));
}

// The statistics names a sales column gets its table's prefix for; in a total the key names
// are not summed, so only the amounts and quantities are.
bool isPrefixedName(const QString& name, bool total) {
    // Matching is case-sensitive in all these sets: "client" and "Line_code" are keys, "Client"
    // and "line_code" are not.
    static const QSet<QString> keys{QStringLiteral("client"), QStringLiteral("salesrep"),
                                    QStringLiteral("Line_code"), QStringLiteral("Item_code"),
                                    QStringLiteral("Store")};
    static const QSet<QString> years{QStringLiteral("dolsytd"), QStringLiteral("costytd"),
                                     QStringLiteral("Qtyytd"), QStringLiteral("profitytd")};
    if (!total && keys.contains(name))
        return true;
    if (years.contains(name))
        return true;
    // Accepts the stem followed by a plain number from 1 to 12. The comparison with
    // QString::number rejects other spellings that toInt takes: "Qty7" passes, while "Qty07"
    // parses as 7 but "7" differs from "07". "dols1" has neither stem and keeps its bare name.
    for (const char* stem : {"Qty", "profit"})
        if (name.startsWith(QLatin1String(stem))) {
            bool ok = false;
            const int n = name.mid(int(qstrlen(stem))).toInt(&ok);
            if (ok && n >= 1 && n <= 12 && QString::number(n) == name.mid(int(qstrlen(stem))))
                return true;
        }
    return false;
}

// For type "svc", "client" becomes "Svstatc_client" as a column but stays "client" in a total,
// while "Qty3" becomes "Svstatc_Qty3" in both. Types outside the sales statistics get the name
// back unchanged.
QString prefixedName(const QString& type, const QString& name, bool total) {
    return isSalesType(type) && isPrefixedName(name, total) ? salesPrefix(type) + name : name;
}

// Takes null, so the result of findField can be passed straight in; a field the source lacks
// counts as not decimal.
bool isDecimal(const Field* f) {
    return f && (f->type() == FieldType::Float || f->type() == FieldType::Money);
}
bool isNumeric(const Field* f) {
    return f && (f->type() == FieldType::Integer || isDecimal(f));
}

// Whether a column prints right-aligned (outside spreadsheet output).
bool rightAligned(const QString& type, const QString& name, const ReportSource& source) {
    // The ledger works by exclusion: a column other than these three is right-aligned, even one
    // the source does not know. Its names are compared in lower case, those of the client and
    // supplier sets exactly as written.
    static const QSet<QString> ledgerText{QStringLiteral("glm_account"), QStringLiteral("glm_type"),
                                          QStringLiteral("glm_description")};
    static const QSet<QString> clientAmounts{
        QStringLiteral("credit_limit"), QStringLiteral("discount"), QStringLiteral("current_bal"),
        QStringLiteral("sales_mth"), QStringLiteral("last_sale"), QStringLiteral("sales_ytd")};
    static const QSet<QString> supplierAmounts{
        QStringLiteral("credit_limit"), QStringLiteral("pmt_discount"),
        QStringLiteral("purch_discount"), QStringLiteral("current_bal"),
        QStringLiteral("purch_mth"), QStringLiteral("last_purch"), QStringLiteral("purch_ytd")};
    if (type == QLatin1String("gl"))
        return !ledgerText.contains(name.toLower());
    // A listed name is right-aligned whatever its field type; other columns must be decimal, so an
    // unlisted integer column stays on the left. Inventory below differs in that integers go right
    // too.
    if (type == QLatin1String("ar"))
        return clientAmounts.contains(name) || isDecimal(source.findField(name));
    if (type == QLatin1String("ap"))
        return supplierAmounts.contains(name) || isDecimal(source.findField(name));
    if (type == QLatin1String("iv"))
        return isNumeric(source.findField(name));
    // The prefixed name is tried first, then the bare one, because isPrefixedName leaves some
    // sales columns without a prefix.
    if (isSalesType(type))
        return isDecimal(source.findField(salesPrefix(type) + name)) ||
               isDecimal(source.findField(name));
    if (isPurchaseType(type))
        return isDecimal(source.findField(name));
    return false;
}

// The field a grouped type groups on: the line of the statistics, the inventory's sort key.
QString groupFieldOf(const QString& type, int inventorySort) {
    if (type == QLatin1String("iv")) {
        // Indexed by the inventory sort choice; a value outside 0 to 2 falls back to the line
        // code.
        static const char* const keys[] = {"Ivprod_line_code", "Ivprod_alt_key1",
                                           "Ivprod_alt_key2"};
        return QLatin1String(keys[inventorySort >= 0 && inventorySort < 3 ? inventorySort : 0]);
    }
    if (isSalesType(type))
        return salesPrefix(type) + QStringLiteral("line_code");
    return QStringLiteral("line_code");
}

// The field a totals line sums: its first item without "total" ("dols1total" sums dols1).
QString totalledName(QString f) {
    // Blanks take the place of the first "total" and the loop then strips them from the end:
    // "dols1total" becomes "dols1" plus five blanks, then "dols1". Text after "total" would keep
    // the blanks in the middle of the name. The search is case-sensitive.
    const int at = f.indexOf(QLatin1String("total"));
    if (at >= 0)
        f.replace(at, 5, QStringLiteral("     "));
    while (f.endsWith(QLatin1Char(' ')))
        f.chop(1);
    return f;
}

QFont builtFont(bool bold = false, bool underline = false) {
    QFont f(QStringLiteral("Arial"), 8);
    f.setBold(bold);
    f.setUnderline(underline);
    return f;
}

// Sized in pixels, unlike builtFont, which is sized in points. The page header's texts use this
// one; the column headings and the count label use the other.
QFont fixedFont(bool bold = false) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    f.setBold(bold);
    return f;
}

// The left and width of a line: the two items after the name, trimmed whole numbers.
std::pair<int, int> placeOf(const QStringList& items, int first, const QString& line) {
    // `first` is the index of the left: 2 for a heading line, where the caption comes in between,
    // and 1 for detail and total lines. Items after the width are ignored. With `first` 1,
    // "dols1total,400,80" gives left 400 and width 80; a fraction such as "12.5" is not a whole
    // number and throws.
    if (items.size() < first + 2)
        throw DefinitionLineError{line};
    bool leftOk = false, widthOk = false;
    const int left = items.at(first).trimmed().toInt(&leftOk);
    const int width = items.at(first + 1).trimmed().toInt(&widthOk);
    if (!leftOk || !widthOk)
        throw DefinitionLineError{line};
    return {left, width};
}

// Blank lines are dropped so that they cannot shift the pairing of headings with details, which
// goes by index. Kept lines are not trimmed, apart from the carriage return of a CR LF ending, so
// an error shows the line as it was stored.
QStringList linesOf(const QString& memo) {
    QStringList lines;
    for (const QString& l : memo.split(QLatin1Char('\n'))) {
        QString line = l;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    return lines;
}

void addPageHeaderTexts(Band& header, const ReportDefinition& d,
                        const BuildOptions& o, double width) {
    // The words in the report's language, each with its value in one control.
    auto stamp = [&](HeaderWord word) { return headerWord(word, o.language) + QLatin1Char(' '); };
    auto& date = header.addSystemData(QStringLiteral("QRSysDate"), SystemDataKind::Date,
                                      {0, 8, 250, 16}, stamp(HeaderWord::Date));
    date.font = fixedFont();
    auto& time = header.addSystemData(QStringLiteral("QRSysTime"), SystemDataKind::Time,
                                      {0, 28, 250, 16}, stamp(HeaderWord::Time));
    time.font = fixedFont();
    auto& company = header.addLabel(QStringLiteral("CompanyName"), o.companyName,
                                    {200, 8, width - 400, 16}, Qt::AlignHCenter);
    company.font = fixedFont(true);
    // The titles have fixed tops of 28, 48, 68 and 88. An empty one is disabled and leaves its
    // gap, so the others do not move up.
    for (int i = 0; i < 4; ++i) {
        auto& title = header.addLabel(QStringLiteral("Title") + QString::number(i + 1),
                                      d.titles[size_t(i)], {150, 28.0 + 20 * i, width - 300, 16},
                                      Qt::AlignHCenter);
        title.font = fixedFont(true);
        title.enabled = !d.titles[size_t(i)].isEmpty();
    }
    auto& page = header.addSystemData(QStringLiteral("QRSysPage"), SystemDataKind::PageNumber,
                                      {width - 200, 8, 200, 16}, stamp(HeaderWord::Page),
                                      Qt::AlignRight);
    page.font = fixedFont();
    auto& user = header.addLabel(QStringLiteral("UserName"), o.userName,
                                 {width - 250, 28, 250, 16}, Qt::AlignRight);
    user.font = fixedFont();
}

// What spreadsheet output changes: the controls and their alignment elsewhere, the rules, the
// band of heading copies.
struct SpreadsheetParts {
    // Holds each control with the alignment it has outside spreadsheet output, so that apply can
    // switch back and forth any number of times without losing it. The pointers are borrowed from
    // the report's bands.
    QList<std::pair<ReportControl*, Qt::Alignment>> aligned;
    QList<ReportControl*> rules;
    Band* header = nullptr;
    bool on = false;
    // Needs `header` to be set, and reaches just the controls registered before the call.
    void apply(bool spreadsheet) {
        on = spreadsheet;
        for (auto& [control, align] : aligned)
            control->alignment = spreadsheet ? Qt::Alignment(Qt::AlignLeft) : align;
        for (ReportControl* rule : rules)
            rule->enabled = !spreadsheet;
        header->enabled = spreadsheet;
    }
};

} // namespace

ReportDefinition ReportDefinition::fromRow(const Dataset& d) {
    ReportDefinition def;
    for (int i = 0; i < 4; ++i)
        def.titles[size_t(i)] =
            d.field(QStringLiteral("Glmrpt_title") + QString::number(i + 1)).asString();
    def.landscape = d.field(QStringLiteral("Glmrpt_orientation")).asBool();
    def.legal = d.field(QStringLiteral("Glmrpt_size")).asBool();
    def.headings = d.field(QStringLiteral("Glmrpt_objects")).asString();
    def.details = d.field(QStringLiteral("Glmrpt_objects2")).asString();
    def.totals = d.field(QStringLiteral("Glmrpt_objects3")).asString();
    return def;
}

// The first two letters of the family decide, in any case, and the group picks the variant: family
// "SV" with sales group 4 gives "svcp". A group out of range takes the first code of its list, and
// an unrecognised family becomes the ledger.
QString reportTypeCode(const QString& family, int salesGroup, int purchaseGroup) {
    static const char* const sales[] = {"svc",  "svp",  "svl", "svs", "svcp",
                                        "svsl", "svm", "svmp", "svml"};
    static const char* const purchases[] = {"sas", "sap", "sasp", "samp"};
    const QString code = family.left(2).toLower();
    if (code == QLatin1String("sv"))
        return QLatin1String(sales[salesGroup >= 0 && salesGroup < 9 ? salesGroup : 0]);
    if (code == QLatin1String("sa"))
        return QLatin1String(purchases[purchaseGroup >= 0 && purchaseGroup < 4 ? purchaseGroup : 0]);
    if (code == QLatin1String("ar") || code == QLatin1String("ap") || code == QLatin1String("iv"))
        return code;
    return QStringLiteral("gl");
}

// Decides whether buildReport adds a group band and, through its footer, subtotals. Such a type
// also needs a group field from groupFieldOf.
bool isGroupedType(const QString& type) {
    static const QSet<QString> grouped{QStringLiteral("svp"),  QStringLiteral("svcp"),
                                       QStringLiteral("svmp"), QStringLiteral("iv"),
                                       QStringLiteral("sap"),  QStringLiteral("sasp"),
                                       QStringLiteral("samp")};
    return grouped.contains(type);
}

// Gives other code the column name buildReport binds for a heading, key names included, since
// `total` is passed as false.
QString sourceFieldName(const QString& type, const QString& name) {
    return prefixedName(type, name, false);
}

// The names come back in lower case, so look them up in lower case. Lines are not checked here:
// one with too few items still contributes its name, and buildReport is where it throws.
QSet<QString> printedFields(const ReportDefinition& d, const QString& type) {
    QSet<QString> fields;
    for (const QString& line : linesOf(d.headings))
        if (const QStringList items = splitCommaList(line); !items.isEmpty())
            fields << prefixedName(type, items.at(0), false).toLower();
    // Totals may sum a field that no column prints, so they add their own: for "svp", "Qty1total"
    // adds "svstatp_qty1".
    for (const QString& line : linesOf(d.totals))
        if (const QStringList items = splitCommaList(line); !items.isEmpty())
            fields << prefixedName(type, totalledName(items.at(0)), true).toLower();
    if (isGroupedType(type))
        fields << groupFieldOf(type, 0).toLower();
    return fields;
}

std::unique_ptr<report::Report> buildReport(const ReportDefinition& d, ReportSource& source,
                                    const BuildOptions& o) {
    const QString& type = o.type;
    auto r = std::make_unique<report::Report>(QStringLiteral("gl19_qrfrm"));
    const double width = pageWidth(d.landscape, d.legal);
    r->page.pageSize = QPageSize(d.legal ? QPageSize::Legal : QPageSize::Letter);
    r->page.orientation = d.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The margin is 20 pixels on each side, converted to inches for the page setup. The page
    // header is given the same amount less, 40 pixels off the page width, so its right-aligned
    // texts end at the printable edge.
    const double marginPixels = 20.0;
    const double margin = marginPixels / PixelsPerInch;
    r->page.margins = QMarginsF(margin, margin, margin, margin);
    r->font = builtFont();
    r->printIfEmpty = true;
    // Borrowed, not owned, and the column closures below refer to the source as well. Tgl19_frm
    // declares m_source before m_report, so the report is destroyed first; keep that order.
    r->source = &source;

    Band& header = r->addBand(BandType::PageHeader, QStringLiteral("PageHeaderBand1"), HeaderHeight);
    // The page header spans the printable width: the paper's less its two margins.
    addPageHeaderTexts(header, d, o, width - 2 * marginPixels);
    // Spreadsheet output: the heading copies once at the top, everything left-aligned, no
    // rules. Decided now, or as each layout starts when the export's product is chosen after
    // the report is built.
    auto sheet = std::make_shared<SpreadsheetParts>();
    sheet->header = &r->addBand(BandType::Title, QStringLiteral("QRGroup2"), 40);
    Band* sheetHeader = sheet->header;

    const bool grouped = isGroupedType(type);
    Band* footer = nullptr;
    if (grouped) {
        const QString groupField = groupFieldOf(type, o.inventorySort);
        Band& group = r->addGroup(QStringLiteral("QRGroup1"), groupField, 0, FooterHeight);
        // The field is looked up once and its value read at each call. If the source lacks it, the
        // key is the same empty value for all rows, so the groups never break.
        group.groupKey = [key = source.findField(groupField)](const report::RowSource&) {
            return key ? key->value() : QVariant();
        };
        group.forceNewPage = type == QLatin1String("iv") && o.newPagePerGroup;
        footer = group.groupFooter;
    }
    // The detail band is kept with no height instead of being left out, because the columns below
    // are still added to it.
    const bool summaryOnly = type == QLatin1String("iv") && o.summaryOnly;
    Band& detail = r->addBand(BandType::Detail, QStringLiteral("DetailBand1"),
                              summaryOnly ? 0 : DetailHeight);
    Band& summary = r->addBand(BandType::Summary, QStringLiteral("SummaryBand1"), SummaryHeight);

    const QStringList headings = linesOf(d.headings);
    const QStringList details = linesOf(d.details);
    // Each heading needs a detail line at the same index. With three headings and two details, the
    // error names the third heading; surplus detail lines are ignored.
    if (details.size() < headings.size())
        throw DefinitionLineError{headings.at(details.size())};
    double lineCodeLeft = 0;
    for (int i = 0; i < headings.size(); ++i) {
        const QStringList items = splitCommaList(headings.at(i));
        if (items.size() < 4)
            throw DefinitionLineError{headings.at(i)};
        const QString name = items.at(0);
        const auto [left, w] = placeOf(items, 2, headings.at(i));
        // The detail line supplies just a position, in its second and third items. Its name is not
        // read: the column is bound by the heading's name.
        const auto [detailLeft, detailWidth] = placeOf(splitCommaList(details.at(i)), 1, details.at(i));
        const Qt::Alignment align =
            rightAligned(type, name, source) ? Qt::AlignRight : Qt::AlignLeft;
        auto& heading = header.addLabel(name, items.at(1), {double(left), HeadingTop,
                                                            double(w), ItemHeight}, align);
        heading.font = builtFont(true, true);
        // The copy sits at the same left but at the top of its own band. It is not registered in
        // `aligned` because its band is enabled for spreadsheet output alone, where left is what
        // it needs.
        auto& copy = sheetHeader->addLabel(name + QLatin1Char('x'), items.at(1),
                                           {double(left), 0, double(w), ItemHeight});
        copy.font = builtFont(true);
        sheet->aligned << std::pair{&heading, align};
        const QString bound = prefixedName(type, name, false);
        auto& field = detail.addField(name + QLatin1Char('f'), bound,
                                      {double(detailLeft), 0, double(detailWidth), ItemHeight},
                                      {}, align);
        // The column is resolved once here, then its text is fetched for the current row at each
        // evaluation. The closure holds the source by reference.
        field.function = [&source, column = source.column(bound)](const EvalContext&) {
            return QVariant(source.text(column));
        };
        sheet->aligned << std::pair{&field, align};
        // Remembered so that the line code in a summary-only footer stands under its own column;
        // it stays 0 when the definition has no such column.
        if (name == QLatin1String("ivprod_line_code"))
            lineCodeLeft = detailLeft;
    }
    if (summaryOnly && footer) {
        footer->addField(QStringLiteral("qrdbtLineCode"), QStringLiteral("Ivprod_line_code"),
                         {lineCodeLeft, 6, 60, ItemHeight});
    }

    QStringList signedTotals;
    QList<ReportControl*> signedControls;
    for (const QString& line : linesOf(d.totals)) {
        const QStringList items = splitCommaList(line);
        if (items.isEmpty())
            throw DefinitionLineError{line};
        const auto [left, w] = placeOf(items, 1, line);
        const QString f = totalledName(items.at(0));
        const QString summed = prefixedName(type, f, true);
        const Qt::Alignment align = Qt::AlignRight;
        QString mask = AmountMask;
        // Numeric inventory fields print without a currency sign. Other types, and an inventory
        // name the source does not know, keep the amount mask.
        if (type == QLatin1String("iv") && isNumeric(source.findField(f)))
            mask = PlainMask;
        // A quantity is no amount: no currency sign on its totals of the grouped types.
        const bool quantity = f.startsWith(QLatin1Char('Q'), Qt::CaseSensitive);
        const QString totalName = items.at(0);
        auto& total = summary.addExpression(totalName, {double(left), 6, double(w), ItemHeight},
                                            Aggregate::Sum, summed, mask, align);
        // Summed on every row: the field is found once.
        const auto sumOf = [summedField = source.findField(summed)](const EvalContext&) {
            return summedField ? summedField->value() : QVariant();
        };
        total.function = sumOf;
        // Must come before the test for "$" below, or a quantity would be given the currency. In
        // "svp", "Qty3total" sums "Svstatp_Qty3" and prints plain in both summary and footer.
        if (grouped && quantity)
            total.mask = PlainMask;
        if (total.mask.contains(QLatin1Char('$')))
            signedControls << &total;
        sheet->aligned << std::pair{&total, align};
        sheet->rules << &summary.addShape(totalName + QStringLiteral("Rule"),
                                          ShapeKind::HorizontalLine, {double(left), 2, double(w), 5});
        if (footer) {
            auto& sub = footer->addExpression(totalName + QStringLiteral("Group"),
                                              {double(left), 6, double(w), ItemHeight},
                                              Aggregate::Sum, summed,
                                              quantity ? PlainMask : mask, align);
            sub.function = sumOf;
            // Makes the subtotal start again for the next group, while the summary's total,
            // without this flag, runs through the whole report.
            sub.resetAfterPrint = true;
            if (sub.mask.contains(QLatin1Char('$')))
                signedControls << &sub;
            sheet->aligned << std::pair{&sub, align};
            sheet->rules << &footer->addShape(totalName + QStringLiteral("GroupRule"),
                                              ShapeKind::HorizontalLine,
                                              {double(left), 2, double(w), 5});
        }
    }
    auto& countLabel = summary.addLabel(
        QStringLiteral("QRLabelCount"),
        o.language == 1 ? QStringLiteral("Number of records printed")
                        : QStringLiteral("Nombre de fiches imprimés"),
        {8, 56, 185, ItemHeight}, Qt::AlignRight);
    countLabel.font = builtFont();
    summary.addSystemData(QStringLiteral("QRSysCount"), SystemDataKind::DetailCount,
                          {200, 56, 120, ItemHeight});

    // Comes after all columns and totals are registered, as later ones would be missed. It runs
    // even when the choice is made at layout, so the report has a definite state until then.
    sheet->apply(o.spreadsheet);
    if (o.spreadsheetAtLayout) {
        // The question is put again while the page number is at most 1, so a new layout can get a
        // new answer, and later pages keep it. Both bands ask, so the answer does not depend on
        // which is laid out first. The closures share ownership of `sheet`, which keeps it alive
        // after this function returns.
        const auto decide = [sheet, ask = o.spreadsheetAtLayout](const EvalContext& c) {
            if (c.pageNumber <= 1)
                sheet->apply(ask());
        };
        header.beforePrint = [decide](Band&, const EvalContext& c) {
            decide(c);
            return true;
        };
        sheet->header->beforePrint = [decide, sheet](Band&, const EvalContext& c) {
            decide(c);
            return sheet->on;
        };
    }

    // The masks are changed as a list and written back by index, so the list must keep its order
    // and length. This step comes last because a mask is tested for "$" while the totals are being
    // built.
    QStringList masks;
    for (ReportControl* c : signedControls)
        masks << c->mask;
    ApplyCurrencyToReport(masks, o.currency);
    for (int i = 0; i < signedControls.size(); ++i)
        signedControls[i]->mask = masks[i];
    return r;
}

} // namespace orvel::reportwriter
