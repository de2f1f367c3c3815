/*
 * Turns the aged clients into report rows and lays out the detailed and the summary listing.
 * AgingRowSource flattens clients and items into one list of rows and answers the fields by name;
 * the controls that Tar07_qrfrm creates in its constructor name the same fields. The layout is
 * built once for each form, and prepare() then sets the captions and the money masks by control
 * name, so it has to be called before a run. Whether a band or an amount shows is decided row by
 * row in the beforePrint functions, which read the form's print flags and the current row.
 */
#include "receivables/ar07_report.h"

#include "foundation/connection.h"
#include "foundation/money.h"
#include "report/masterlist.h"
#include "report/pageheader.h"

#include <QHash>

namespace orvel::receivables {

using namespace orvel::report;

namespace {

// Positions in agingFields(), so both lists must change together. FCol0 to FCol5 have to stay side
// by side, because the column number is worked out as f - FCol0.
enum Field {
    FCode,
    FName,
    FAdr1,
    FAdr2,
    FCity,
    FPostal,
    FCountry,
    FTel,
    FComments,
    FInvoice,
    FDate,
    FDue,
    FRef,
    FPO,
    FType,
    FAbrev,
    FDays,
    FCol0,
    FCol1,
    FCol2,
    FCol3,
    FCol4,
    FCol5,
    FItem,
    FieldCount
};

// The 24 names stand in the order of Field: "car_days", for example, is at position 16, which is
// FDays. The mixed capitals matter for the exact lookup, which is tried first.
const QStringList& agingFields() {
    static const QStringList fields{
        "Cli_code",    "Cli_name", "Cli_adr1",     "Cli_adr2",    "Cli_city", "Cli_postal_code",
        "Cli_country", "Cli_tel",  "Cli_comments", "Car_invoice", "Car_date", "Car_du_date",
        "Car_ref",     "Car_PO",   "Car_type",     "abrev",       "car_days", "car_col0",
        "Car_col1",    "car_col2", "car_col3",     "car_col4",    "car_col5", "_item"};
    return fields;
}

// Names as the report's controls spell them are found at once; any other spelling without
// regard to case.
int fieldIndex(const QString& name) {
    // Built on the first call and kept, since a name is looked up for every field of every row.
    static const auto indexes = [] {
        std::pair<QHash<QString, int>, QHash<QString, int>> h;
        for (int i = 0; i < agingFields().size(); ++i) {
            h.first.insert(agingFields()[i], i);
            h.second.insert(agingFields()[i].toLower(), i);
        }
        return h;
    }();
    const auto exact = indexes.first.constFind(name);
    if (exact != indexes.first.constEnd())
        return *exact;
    // An unknown name gives -1, for which value() returns an empty variant.
    return indexes.second.value(name.toLower(), -1);
}

// An undated item gives an empty variant instead of a variant holding an invalid date.
QVariant dateValue(const QDate& d) {
    return d.isValid() ? QVariant(d) : QVariant();
}

// The mask each amount starts from; prepare() lets ApplyCurrencyToReport() adapt a copy of it for
// the currency of the run.
const QString SumMask = QStringLiteral("$#,###,##0.00");

} // namespace

QString agingTypeAbbreviation(const QStringList& lines, const QString& type) {
    bool ok = false;
    const int code = type.trimmed().toInt(&ok);
    return ok && code >= 1 && code <= 6 ? lines.value(code - 1) : QString();
}

// Each row is a pair of indexes into m_clients, which must therefore not change afterwards. In the
// detailed form a client with three items followed by one without gives the rows {0, 0}, {0, 1},
// {0, 2} and {1, -1}; the summary gives {0, -1} and {1, -1}.
AgingRowSource::AgingRowSource(std::vector<AgingClient> clients, bool summary,
                               QStringList abbreviations)
    : m_clients(std::move(clients)), m_summary(summary), m_abbreviations(std::move(abbreviations)) {
    for (int c = 0; c < int(m_clients.size()); ++c) {
        if (m_summary || m_clients[c].items.empty()) {
            // The item -1 stands for the client alone. In the detailed form it lets the heading of
            // a client without items appear.
            m_rows.push_back({c, -1});
            continue;
        }
        for (int i = 0; i < int(m_clients[c].items.size()); ++i)
            m_rows.push_back({c, i});
    }
}

QStringList AgingRowSource::fieldNames() const {
    return agingFields();
}

// Client fields are answered on every row, so headings and group changes work even where there is
// no item. Past the last row, for an unknown field, or for an item field on a row without an item,
// the value is an empty variant.
QVariant AgingRowSource::value(const QString& field) const {
    if (eof())
        return {};
    const Row& row = m_rows[m_pos];
    const AgingClient& c = m_clients[row.client];
    const int f = fieldIndex(field);
    switch (f) {
    case FCode:
        return c.code;
    case FName:
        return c.name;
    case FAdr1:
        return c.adr1;
    case FAdr2:
        return c.adr2;
    case FCity:
        return c.city;
    case FPostal:
        return c.postalCode;
    case FCountry:
        return c.country;
    case FTel:
        return c.telephone;
    case FComments:
        // Empty comments are given as one blank, never as an empty text.
        return c.comments.isEmpty() ? QStringLiteral(" ") : c.comments;
    // Lets the detail band tell an item row from a row that only stands for its client.
    case FItem:
        return row.item >= 0;
    default:
        break;
    }
    if (f < 0)
        return {};
    // In the summary the six amounts are the client's totals, with index 0 for the amount and 1 to
    // 5 for the columns. The item fields stay empty.
    if (m_summary) {
        if (f >= FCol0 && f <= FCol5)
            return QVariant::fromValue(c.totals[f - FCol0]);
        return {};
    }
    if (row.item < 0)
        return {};
    const AgingItem& i = c.items[row.item];
    switch (f) {
    case FInvoice:
        return i.invoice;
    case FDate:
        return dateValue(i.date);
    case FDue:
        return dateValue(i.dueDate);
    case FRef:
        return i.ref;
    case FPO:
        return i.po;
    case FType:
        return i.type;
    case FAbrev:
        return agingTypeAbbreviation(m_abbreviations, i.type);
    case FDays:
        return i.days;
    case FCol0:
        return QVariant::fromValue(i.amount);
    default:
        // Only FCol1 to FCol5 get here. An item in column 3 gives its amount for "car_col3" and an
        // empty variant for the other four, so each column's sum takes in its own items alone.
        return f - FCol0 == i.column ? QVariant::fromValue(i.amount) : QVariant();
    }
}

// Builds all bands for one of the two layouts. Control names are the link to prepare(), to
// translate() and to the beforePrint functions, which find the controls by them.
Tar07_qrfrm::Tar07_qrfrm(bool summary)
    : m_report(summary ? QStringLiteral("Tar07_qrfrm2") : QStringLiteral("Tar07_qrfrm")),
      m_summary(summary) {
    Report& r = m_report;
    r.page.orientation = QPageLayout::Landscape; // on letter paper
    r.font = QFont(QStringLiteral("Arial"), 8);
    r.printIfEmpty = true;
    QFont bold = r.font;
    bold.setBold(true);

    Band& header = r.addBand(BandType::PageHeader, QStringLiteral("PageHeaderBand1"), 96);
    report::addHeaderWord(header, report::HeaderWord::Date, QStringLiteral("QRLabel1"),
                          {0, 0, 50, 14});
    // Created without text, as are CompanyName and UserName; prepare() fills them in for each run.
    header.addLabel(QStringLiteral("ReportDate"), QString(), {50, 0, 110, 14});
    report::addHeaderStamp(header, report::HeaderWord::Time, QStringLiteral("QRLabel2"),
                           {0, 16, 50, 14}, QStringLiteral("QRSysData2"), {50, 16, 110, 14});
    header.addLabel(QStringLiteral("CompanyName"), QString(), {240, 0, 480, 20}, Qt::AlignHCenter)
        .font = QFont(QStringLiteral("Arial"), 12, QFont::Bold);
    header
        .addLabel(QStringLiteral("QRLabel3"), QStringLiteral("Aging of Client Accounts"),
                  {240, 22, 480, 18}, Qt::AlignHCenter)
        .font = QFont(QStringLiteral("Arial"), 11, QFont::Bold);
    header
        .addLabel(QStringLiteral("QRLabel5"),
                  summary ? QStringLiteral("Summary Listing") : QStringLiteral("Detail Listing"),
                  {240, 40, 480, 16}, Qt::AlignHCenter)
        .font = bold;
    header.addLabel(QStringLiteral("UserName"), QString(), {240, 56, 480, 14}, Qt::AlignHCenter);
    report::addHeaderStamp(header, report::HeaderWord::Page, QStringLiteral("QRLabel4"),
                           {840, 0, 50, 14}, QStringLiteral("QRSysData3"), {890, 0, 70, 14});

    // Amount columns: amount, then the five aging columns.
    std::array<double, 6> left{};
    // The left edges and the width are shared by the lines and the sums, so the amounts stand
    // under each other. The title lists below repeat the same edges as numbers and have to be
    // changed with them.
    double width = 0;
    if (summary) {
        addListTitles(r, header,
                      {{"QRLabel10", "Client Code", 0, 80},
                       {"QRLabel11", "Name", 82, 240},
                       {"QRLabel12", "Phone", 324, 90},
                       {"QRLabel16", "Amount", 416, 88},
                       {"ColName1", "", 506, 88},
                       {"ColName2", "", 596, 88},
                       {"ColName3", "", 686, 88},
                       {"ColName4", "", 776, 88},
                       {"ColName5", "", 866, 88}},
                      76, &spreadsheetExport);
        left = {416, 506, 596, 686, 776, 866};
        width = 88;
    } else {
        addListTitles(r, header,
                      {{"QRLabel10", "Invoice #", 0, 66},
                       {"QRLabel11", "Date", 68, 62},
                       {"QRLabel12", "Due date", 132, 62},
                       {"QRLabel13", "Reference", 196, 66},
                       {"QRLabel14", "P.O. #", 264, 66},
                       {"QRLabel15", "Type", 332, 36},
                       {"QRLabel16", "Amount", 370, 88},
                       {"ColName1", "", 460, 84},
                       {"ColName2", "", 546, 84},
                       {"ColName3", "", 632, 84},
                       {"ColName4", "", 718, 84},
                       {"ColName5", "", 804, 84},
                       {"QRLabel17", "Day", 892, 60}},
                      76, &spreadsheetExport);
        left = {370, 460, 546, 632, 718, 804};
        width = 84;
    }
    // The amounts are aligned to the right, so their titles are too. A title that is not found is
    // passed over.
    for (int k = 0; k < 6; ++k)
        if (ReportControl* c = r.control(k == 0 ? QStringLiteral("QRLabel16")
                                                : QStringLiteral("ColName%1").arg(k)))
            c->alignment = Qt::AlignRight;
    header.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {0, 92, 960, 4});

    // Written exactly as in agingFields(), including the capital of "Car_col1", so the exact
    // lookup finds them.
    const QStringList amountFields{"car_col0", "Car_col1", "car_col2",
                                   "car_col3", "car_col4", "car_col5"};
    // Adds six sums named by prefix and number, 0 for the amount and 1 to 5 for the columns. With
    // reset, a sum starts again after printing: clients of 100 and 50 show 100 and 50 in their
    // footers, while the total without reset shows 150. It uses left and width by reference, so it
    // must be called after they are set.
    auto sums = [&](Band& band, const char* prefix, double top, bool reset) {
        for (int k = 0; k < 6; ++k) {
            ReportControl& s = band.addExpression(
                QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(k), {left[k], top, width, 14},
                Aggregate::Sum, amountFields[k], SumMask);
            s.resetAfterPrint = reset;
        }
    };

    if (summary) {
        Band& d = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 15);
        d.addField(QStringLiteral("QRDBText1"), QStringLiteral("Cli_code"), {0, 0, 80, 14});
        d.addField(QStringLiteral("QRDBText2"), QStringLiteral("Cli_name"), {82, 0, 240, 14});
        d.addField(QStringLiteral("QRDBText3"), QStringLiteral("Cli_tel"), {324, 0, 90, 14});
        // These are plain fields, as each row already holds the client's totals. The name
        // ClientSum is shared with the footer sums of the detailed form, so prepare() finds both
        // by one prefix.
        for (int k = 0; k < 6; ++k)
            d.addField(QStringLiteral("ClientSum%1").arg(k), amountFields[k],
                       {left[k], 0, width, 14}, SumMask, Qt::AlignRight);
    } else {
        // A new group starts when the client code changes. This needs the rows of a client to be
        // next to each other, as AgingRowSource lays them out.
        Band& g =
            r.addGroup(QStringLiteral("GroupHeaderBand1"), QStringLiteral("Cli_code"), 34, 22);
        g.addField(QStringLiteral("QRDBText1"), QStringLiteral("Cli_code"), {0, 2, 80, 14}).font =
            bold;
        g.addField(QStringLiteral("QRDBText2"), QStringLiteral("Cli_name"), {82, 2, 260, 14}).font =
            bold;
        g.addLabel(QStringLiteral("QRLabel18"), QStringLiteral("Telephone:"), {350, 2, 70, 14});
        g.addField(QStringLiteral("QRDBText3"), QStringLiteral("Cli_tel"), {422, 2, 110, 14});
        const QList<std::pair<const char*, QRectF>> address{{"Cli_adr1", {82, 18, 170, 14}},
                                                            {"Cli_adr2", {254, 18, 170, 14}},
                                                            {"Cli_city", {426, 18, 140, 14}},
                                                            {"Cli_postal_code", {568, 18, 80, 14}},
                                                            {"Cli_country", {650, 18, 140, 14}}};
        // The five address fields become QRDBText4 to QRDBText8, the same numbers the loop in
        // beforePrint switches on and off.
        int n = 4;
        for (const auto& [field, rect] : address)
            g.addField(QStringLiteral("QRDBText%1").arg(n++), QString::fromLatin1(field), rect);
        // The function keeps a pointer to this form, so the form must not be copied or moved once
        // it is built. Without the address the band shrinks from 34 to 18, just above the address
        // line, which begins at 18.
        g.beforePrint = [this](Band& band, const EvalContext&) {
            band.height = printAddress ? 34 : 18;
            for (int k = 4; k <= 8; ++k)
                band.control(QStringLiteral("QRDBText%1").arg(k))->enabled = printAddress;
            return true;
        };
        // A band of its own below the client heading, so that comments can be left out as a whole
        // and long ones can wrap over several lines.
        Band& comments = g.addChild(QStringLiteral("ChildComments"), 16);
        ReportControl& memo = comments.addField(QStringLiteral("QRDBComments"),
                                                QStringLiteral("Cli_comments"), {82, 0, 700, 14});
        memo.wordWrap = true;
        comments.beforePrint = [this](Band&, const EvalContext&) { return printComments; };

        Band& d = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 15);
        const QList<std::pair<const char*, QRectF>> fields{
            {"Car_invoice", {0, 0, 66, 14}},   {"Car_date", {68, 0, 62, 14}},
            {"Car_du_date", {132, 0, 62, 14}}, {"Car_ref", {196, 0, 66, 14}},
            {"Car_PO", {264, 0, 66, 14}},      {"abrev", {332, 0, 36, 14}}};
        // These fields become QRDBText10 to QRDBText15, clear of the numbers used in the client
        // heading, because control() looks names up in the whole report.
        n = 10;
        for (const auto& [field, rect] : fields)
            d.addField(QStringLiteral("QRDBText%1").arg(n++), QString::fromLatin1(field), rect);
        for (int k = 0; k < 6; ++k)
            d.addField(QStringLiteral("ItemAmount%1").arg(k), amountFields[k],
                       {left[k], 0, width, 14}, SumMask, Qt::AlignRight);
        d.addField(QStringLiteral("QRDBDays"), QStringLiteral("car_days"), {892, 0, 60, 14}, {},
                   Qt::AlignRight);
        // A client without an item prints no item line; an item leaves the four aging columns
        // that are not its own out of the page.
        d.beforePrint = [](Band& band, const EvalContext& ctx) {
            if (!ctx.field(QStringLiteral("_item")).toBool())
                return false;
            // Set both ways on each row, since the same controls serve every line. ItemAmount0,
            // the amount itself, is not touched and shows for each item.
            for (int k = 1; k <= 5; ++k)
                band.control(QStringLiteral("ItemAmount%1").arg(k))->enabled =
                    ctx.field(agingFields()[FCol0 + k]).isValid();
            return true;
        };

        // The footer was created together with the group by addGroup(). Its line runs from the
        // amount column to the day column: from 370, with a width of 960 - 370 - 68 = 522, to 892.
        Band& footer = *g.groupFooter;
        footer.addShape(QStringLiteral("QRShape2"), ShapeKind::HorizontalLine,
                        {left[0], 0, 960 - left[0] - 68, 4});
        // Reset after each client, so that the next client's sums start from zero.
        sums(footer, "ClientSum", 4, true);
    }

    Band& total = r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 26);
    total.addShape(QStringLiteral("QRShape3"), ShapeKind::HorizontalLine, {0, 2, 960, 4});
    total.addLabel(QStringLiteral("QRLabel19"), QStringLiteral(" TOTAL "), {0, 8, 100, 14}).font =
        bold;
    // Not reset, so these sums run over all rows of the report.
    sums(total, "TotalSum", 8, false);
    // sums() does not hand back the controls it makes, so they are fetched by name to be set in
    // bold.
    for (int k = 0; k < 6; ++k)
        r.control(QStringLiteral("TotalSum%1").arg(k))->font = bold;
}

// Sets what changes from run to run on the layout built once. CompanyName, UserName and ReportDate
// are used without a test, so both layouts must contain them.
void Tar07_qrfrm::prepare(const QString& companyName, const QString& userName,
                          const QString& reportDate, const std::array<QString, 5>& columnNames,
                          int currencyTarget) {
    m_report.control(QStringLiteral("CompanyName"))->caption = companyName;
    m_report.control(QStringLiteral("UserName"))->caption = userName;
    m_report.control(QStringLiteral("ReportDate"))->caption = reportDate;
    for (int k = 0; k < 5; ++k) {
        const QString name = QStringLiteral("ColName%1").arg(k + 1);
        // A column title may also exist a second time with an x after its name. Each one that is
        // found gets the same text, so the two cannot differ.
        for (const QString& n : {name, name + QLatin1Char('x')})
            if (ReportControl* c = m_report.control(n))
                c->caption = columnNames[k];
    }
    // Collects the amount controls by the start of their names; an amount added under another
    // prefix would keep the plain mask. ItemAmount occurs only in the detailed form.
    QStringList names;
    for (ReportControl* c : m_report.controls())
        if (c->kind == ControlKind::DataField || c->kind == ControlKind::Expression)
            if (c->name.startsWith(QLatin1String("ClientSum")) ||
                c->name.startsWith(QLatin1String("TotalSum")) ||
                c->name.startsWith(QLatin1String("ItemAmount")))
                names << c->name;
    // Every run starts again from the plain mask, so the currency symbol of an earlier run is not
    // carried over.
    QStringList masks(names.size(), SumMask);
    ApplyCurrencyToReport(masks, currencyTarget);
    // masks was made with one entry for each name, so the same index belongs to both lists.
    for (int i = 0; i < names.size(); ++i)
        m_report.control(names[i])->mask = masks[i];
}

// Texts are looked up for these three codes only, "fr" for instance in the table ar07fr. With
// another code the captions stay as they are, at first the English ones set in the constructor.
void Tar07_qrfrm::translate(Connection& languages, const QString& langCode) {
    if (langCode == QLatin1String("en") || langCode == QLatin1String("fr") ||
        langCode == QLatin1String("enu"))
        translateListCaptions(m_report, languages, QStringLiteral("ar07") + langCode);
}

} // namespace orvel::receivables
