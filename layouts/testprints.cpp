/*
 * Builds the test prints of invoice, statement and cheque layouts as report objects that are
 * generated later. Each constructor does the whole job: it reads the layout from the company
 * database, collects sample texts or rows, creates the bands and places the layout's elements on
 * them. The invoice hands its placed elements to a DocumentForm; the statement and the cheque
 * build their bands here. In those two, the bands' beforePrint functions move a shared State while
 * the report runs, and the field functions read it at that moment, so their output depends on the
 * order in which the bands print.
 */
#include "layouts/testprints.h"

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/periods.h"
#include "layouts/invoiceform.h"

#include <QHash>
#include <QImage>
#include <QSqlQuery>
#include <algorithm>
#include <array>
#include <cmath>

namespace orvel::layouts {

namespace {

constexpr int kStubLine = 23;          // pixels of a stub line
// Taken off the last line of a stub and no other, see chequeStubLineHeight.
constexpr int kStubReserve = 18;       // pixels a stub keeps free below its last line
constexpr double kTestDetailLine = 16; // pixels of a statement or invoice detail line

// A value that Currency refuses with a MoneyError prints as its stored text, so one bad amount
// does not stop the whole test print. Other exceptions pass through.
QString moneyOrEmpty(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return {};
    try {
        return formatAmount(Currency::fromVariant(v));
    } catch (const MoneyError&) {
        return v.toString();
    }
}

// Null gives an empty text, while a value that does not read as a date prints as it is stored, so
// the reader still sees what the column holds.
QString dateOrEmpty(const QVariant& v, const QString& format) {
    if (!v.isValid() || v.isNull())
        return {};
    const QDate date = dateOf(v);
    return date.isValid() ? formatDate(date, format) : v.toString();
}

// Loads the image just to learn whether it can be read, then returns the path, because the layout
// keeps a file name and not an image. An unreadable picture gives the same empty path as a missing
// list.
QString pictureFileOf(const QString& pictureListFile) {
    const QString path = pictureOfList(pictureListFile);
    return path.isEmpty() || QImage(path).isNull() ? QString() : path;
}

} // namespace

void setTestPrintPage(report::PageSetup& setup, const LayoutPage& page) {
    // A width or length of 0 or less falls back to letter size, 8.5 by 11 inches.
    const double w = page.width > 0 ? page.width : 8.5;
    const double l = page.length > 0 ? page.length : 11;
    // Tests the layout's own width, not the fallback. A layout 11 wide and 8.5 long becomes a
    // sheet of 8.5 by 11 turned to landscape: the short side goes in first because the orientation
    // does the turning.
    if (page.width > 8.5) {
        setup.orientation = QPageLayout::Landscape;
        setup.pageSize = QPageSize(QSizeF(std::min(w, l), std::max(w, l)), QPageSize::Inch,
                                   QString(), QPageSize::ExactMatch);
    } else {
        setup.orientation = QPageLayout::Portrait;
        // ExactMatch keeps an unusual size as given; a fuzzy match could replace it by a standard
        // size close to it.
        setup.pageSize = QPageSize(QSizeF(w, l), QPageSize::Inch, QString(), QPageSize::ExactMatch);
    }
    setup.margins = QMarginsF(0, 0, 0, 0); // elements are placed from the paper's edges
}

// Both failures, no path in the list and a file that does not load, come back as a null image, so
// callers need a single isNull test before they place it.
QImage testPrintPicture(const QString& pictureListFile) {
    const QString path = pictureOfList(pictureListFile);
    return path.isEmpty() ? QImage() : QImage(path);
}

bool placedInTestPrint(const LayoutElement& e) {
    if (e.section == Section::Detail)
        return e.left > 0;
    return e.top > 0 && e.left > 0;
}

// The position in the list is the entry number, counted from 1. Adding or removing a text in the
// middle shifts the later entries and breaks the ranges of invoiceTestPrintRightAligned, so new
// texts belong at the end.
QStringList invoiceTestPrintTexts() {
    QStringList t = {"Fahdr_invoice",
                     "Fahdr_client",
                     "Fahdr_order",
                     "Fahdr_date",
                     "Fahdr_du_date",
                     "Fahdr_slsm",
                     "Cli_name",
                     "Cli_adr1",
                     "Cli_adr2",
                     "Cli_city",
                     "Cli_prov",
                     "Cli_postal_code",
                     "Cli_tel",
                     "Fahdr_shp_nom",
                     "Fahdr_shp_adr1",
                     "Fahdr_shp_adr2",
                     "Fahdr_shp_city",
                     "Fahdr_shp_prov",
                     "Fahdr_shp_cp",
                     "Fahdr_shp_tel",
                     "Fahdr_terms1",
                     "Fahdr_po",
                     "Fahdr_date_shp",
                     "Fahdr_ship_via",
                     "400",
                     "0",
                     "0",
                     "400",
                     "Fahdr_comments"};
    // The 29 texts above are entries 1 to 29, so Fahdr_pmt1 becomes entry 30 and Fahdr_pmt10 entry
    // 39, and the list below starts at 40.
    for (int i = 1; i <= 10; ++i)
        t << QStringLiteral("Fahdr_pmt%1").arg(i);
    t << QStringList{"Cli_fax",
                     "Cli_contact",
                     "Cli_terr",
                     "Cli_current_bal",
                     "Cli_sales_mth",
                     "Cli_sales_ytd",
                     "Slsm_nom",
                     "Fadet_line_code",
                     "Fadet_item_code",
                     "Fadet_desc",
                     "10",
                     "10",
                     "Fadet_tax1_code",
                     "Fadet_tax2_code",
                     "20.00",
                     "0",
                     "200",
                     "0",
                     "0",
                     "Ctrl_fed_tax_no",
                     "Ctrl_pro_tax_no",
                     "Comp_Name",
                     "Comp_Adr1",
                     "Comp_Adr2",
                     "Comp_City",
                     "Comp_Prov",
                     "Comp_Postal_Code",
                     "Ivprod_um",
                     "Fahdr_start_date",
                     "Fahdr_end_date",
                     "curr_1",
                     "qty_bo",
                     "cli_country",
                     "Fahdr_shp_country",
                     "list_price",
                     "Fadet_serial",
                     "Cli_fax",
                     "Fadet_bin_loc",
                     "applies"};
    return t;
}

bool invoiceTestPrintRightAligned(int n) {
    return (n >= 25 && n <= 28) || (n >= 30 && n <= 39) || (n >= 43 && n <= 45) ||
           (n >= 50 && n <= 56);
}

// ---- Invoices ------------------------------------------------------------------------------

Tut11_qrfrm1::Tut11_qrfrm1(const TestPrintSource& source) {
    // The layout must be filtered and completed before the form is built at the end, since the
    // form is made from m_layout as it stands then.
    Connection& db = *source.company;
    m_layout = readLayout(db, source.tables, InvoiceCatalogueSize);
    m_layout.page.landscapeColumn.reset(); // the width alone turns a test print
    // Texts and fields follow placedInTestPrint, which does not look at the line of a detail
    // element. Pictures are left for the next step, which has a stricter rule.
    std::erase_if(m_layout.elements, [](const LayoutElement& e) {
        return e.kind != ElementKind::Picture && !placedInTestPrint(e);
    });
    // A picture needs both its line and its position above 0, in the detail section as well.
    std::erase_if(m_layout.elements, [](const LayoutElement& e) {
        return e.kind == ElementKind::Picture && (e.top <= 0 || e.left <= 0);
    });
    m_layout.picturePath = pictureFileOf(source.pictureListFile);

    const QStringList texts = invoiceTestPrintTexts();
    FormDocument doc;
    // Each text is stored as a header value under a made-up column name, _name1 for the first, and
    // the catalogue below leads entry n to _name followed by n.
    for (int n = 1; n <= texts.size(); ++n)
        doc.header.insert(QStringLiteral("_name%1").arg(n), texts.at(n - 1));
    // The first document's lines fill the detail section.
    QSqlQuery first = db.exec(QStringLiteral(
        "SELECT Fahdr_doc, Fahdr_invoice FROM fahdr ORDER BY Fahdr_doc, Fahdr_invoice LIMIT 1"));
    // An empty fahdr leaves doc.lines empty. Otherwise the lowest document and invoice numbers
    // decide how many detail lines the test print shows.
    if (first.next()) {
        const int lines = db.scalar(QStringLiteral("SELECT COUNT(*) FROM fadet "
                                                   "WHERE Fadet_doc = ? AND Fadet_invoice = ?"),
                                    {first.value(0), first.value(1)})
                              .toInt();
        // The lines stay blank: what counts is their number, because the catalogue reads its texts
        // from the header record.
        doc.lines.resize(std::size_t(lines));
    }
    const int size = int(texts.size());
    // Every entry points to the header record, so a field placed in the detail section repeats the
    // same sample text on each line. Numbers outside 1 to 78 have no entry. The size is captured
    // by value, so the function does not depend on the local list of texts.
    const FormCatalogue catalogue = [size](int n) -> std::optional<FormEntry> {
        if (n < 1 || n > size)
            return std::nullopt;
        FormEntry e;
        e.record = FormRecord::Header;
        e.column = QStringLiteral("_name%1").arg(n);
        e.rightAligned = invoiceTestPrintRightAligned(n);
        return e;
    };
    m_form = std::make_unique<DocumentForm>(m_layout, catalogue, std::move(doc),
                                            QStringLiteral("Tut11_qrfrm1"));
    // The height is set after the form has built its bands and replaces the one it chose. The test
    // covers a form without that band.
    if (report::Band* detail = m_form->report().band(QStringLiteral("Detail_band")))
        detail->height = kTestDetailLine;
}

// ---- Statements ----------------------------------------------------------------------------

struct Tut09_qrfrm1::State {
    int page = 0; // the page counter of the client's statement
};

Tut09_qrfrm1::~Tut09_qrfrm1() = default;

Tut09_qrfrm1::Tut09_qrfrm1(const TestPrintSource& source)
    : m_state(std::make_shared<State>()), m_rows(std::make_unique<report::ListRowSource>()),
      m_report(std::make_unique<report::Report>(QStringLiteral("Tut09_qrfrm1"))) {
    using namespace report;
    // The order of work matters here: the rows are collected first, then the report is pointed at
    // them, then the bands and their elements are added.
    Connection& db = *source.company;
    const Layout layout = readLayout(db, source.tables, 35);

    // Columns are matched by position, so the lambda that adds rows must fill them in this order:
    // the client to group by, the item flag, then entries 1 to 35.
    QStringList fields{QStringLiteral("_client"), QStringLiteral("_item")};
    for (int n = 1; n <= 35; ++n)
        fields << QStringLiteral("f%1").arg(n);
    // Replaces the empty row source made in the initializer list. This must happen before the
    // report takes its raw pointer below.
    m_rows = std::make_unique<ListRowSource>(fields);

    // What every page prints the same: the company, today's date, the zero totals.
    std::array<QString, 35> fixed;
    const char* companyColumns[] = {"comp_name", "comp_adr1",        "comp_adr2",     "comp_city",
                                    "comp_prov", "comp_postal_code", "comp_telephone"};
    // Array index i holds entry i + 1, so the company's seven columns are entries 1 to 7.
    for (int i = 0; i < 7; ++i)
        fixed[std::size_t(i)] =
            source.companyRow.value(QString::fromLatin1(companyColumns[i])).toString();
    // Entry 16. A session without a valid date falls back to the system's date.
    fixed[15] =
        formatDate(source.today.isValid() ? source.today : QDate::currentDate(), source.dateFormat);
    // These are entry numbers, hence the n - 1. Entry 32 is left out and stays empty.
    for (int n : {26, 27, 28, 29, 30, 31, 33})
        fixed[std::size_t(n - 1)] = QStringLiteral("0");

    // Open items by client code, read in a single query instead of one for each client. Each
    // vector keeps the order of the query, which is the order the lines print in.
    QHash<QString, std::vector<std::array<QVariant, 3>>> items;
    {
        QSqlQuery q = db.exec(QStringLiteral("SELECT Car_client, Car_date, Car_invoice, Car_amount "
                                             "FROM car ORDER BY Car_client, Car_InvSort, "
                                             "Car_invoice, Car_seq"));
        while (q.next())
            items[q.value(0).toString()].push_back({q.value(1), q.value(2), q.value(3)});
    }
    QSqlQuery q = db.exec(QStringLiteral("SELECT Cli_code, Cli_name, Cli_adr1, Cli_adr2, Cli_city, "
                                         "Cli_prov, Cli_postal_code, Cli_fax, Cli_country "
                                         "FROM cli ORDER BY Cli_code"));
    while (q.next()) {
        // Starts from the company's values and adds the client's. The copy is made anew for each
        // client, so nothing of the client before is left in it.
        std::array<QString, 35> f = fixed;
        for (int i = 0; i < 7; ++i) // entries 8-14: code, name and address
            f[std::size_t(7 + i)] = q.value(i).toString();
        // Entry 17 is the fax number and, on the next line, entry 35 the country. They stand apart
        // from the address block of entries 8 to 14.
        f[16] = q.value(7).toString();
        f[34] = q.value(8).toString();
        const QString client = q.value(0).toString();
        const auto add = [&](bool item, const std::array<QString, 35>& values) {
            QVariantList row{client, item};
            for (const QString& v : values)
                row << v;
            m_rows->addRow(std::move(row));
        };
        const auto it = items.constFind(client);
        // A client without open items still needs a row, or its group and so its header would
        // never appear. The false flag makes the detail band skip that row.
        if (it == items.constEnd() || it->empty()) {
            add(false, f); // the header section alone
            continue;
        }
        for (const auto& item : *it) {
            std::array<QString, 35> line = f;
            // The item's date, invoice and amount are entries 18, 19 and 22. The rest of the line
            // repeats the client's values, so header fields read from any of the client's rows
            // give the same text.
            line[17] = dateOrEmpty(item[0], source.dateFormat);
            line[18] = item[1].toString();
            line[21] = moneyOrEmpty(item[2]);
            add(true, line);
        }
    }

    Report& r = *m_report;
    r.source = m_rows.get();
    // Lets a company without clients still produce a test print.
    r.printIfEmpty = true;
    setTestPrintPage(r.page, layout.page);
    // The band functions capture the shared pointer and not this, so they keep the counter alive
    // by themselves.
    std::shared_ptr<State> state = m_state;
    state->page = 0;
    // A page header of height 0 that prints nothing: it is there for its beforePrint, which counts
    // pages.
    Band& counter = r.addBand(BandType::PageHeader, QStringLiteral("PageCounter"), 0);
    counter.beforePrint = [state](Band&, const EvalContext&) {
        ++state->page;
        return true;
    };
    Band& header = r.addGroup(QStringLiteral("Header_band"), QStringLiteral("_client"),
                              layout.page.header * PixelsPerInch);
    // The header of a client puts the count back to 1, overriding what the page header added for
    // that page. The next page header then makes it 2.
    header.beforePrint = [state](Band&, const EvalContext&) {
        state->page = 1;
        return true;
    };
    Band& detail = r.addBand(BandType::Detail, QStringLiteral("Detail_band"), kTestDetailLine);
    // Drops the placeholder row of a client without items, so no blank line follows its header.
    detail.beforePrint = [](Band&, const EvalContext& ctx) {
        return ctx.field(QStringLiteral("_item")).toBool();
    };
    Band& footer = r.addBand(BandType::PageFooter, QStringLiteral("Footer_band"),
                             layout.page.footer * PixelsPerInch);

    const QImage picture = testPrintPicture(source.pictureListFile);
    int count = 0;
    for (const LayoutElement& e : layout.elements) {
        // Counted before a picture may be skipped, so the names follow the layout's order even
        // when the picture cannot be read.
        const QString name = QStringLiteral("Element%1").arg(++count);
        const double left = e.left * PixelsPerInch;
        // A picture goes to the header band whatever section it is stored in, at its own size in
        // pixels.
        if (e.kind == ElementKind::Picture) {
            if (!picture.isNull())
                header.addPicture(
                    name, picture,
                    QRectF(left, e.top * PixelsPerInch, picture.width(), picture.height()));
            continue;
        }
        Band& band = e.section == Section::Header   ? header
                     : e.section == Section::Detail ? detail
                                                    : footer;
        // A detail line is one row high, so the stored line of a detail element is ignored.
        const double top = e.section == Section::Detail ? 0 : e.top * PixelsPerInch;
        const bool field = e.kind == ElementKind::Field;
        const bool right = field && e.field >= 20 && e.field <= 25;
        const auto [font, height, width] = elementBox(r.font, e, field, right, 30);
        const QRectF geometry(left, top, width, height);
        ReportControl* c = nullptr;
        if (!field) {
            c = &band.addLabel(name, e.text, geometry);
        } else {
            const int n = e.field;
            // The field is bound to no column; the function set below supplies its value when the
            // band prints.
            c = &band.addField(name, QString(), geometry, QString(),
                               right ? Qt::AlignRight : Qt::AlignLeft);
            // Entry numbers must lie between 1 and 35 here, as they index the array directly.
            const QString same = fixed[std::size_t(n - 1)];
            // Entries 1 to 7, 16, 26 to 31 and 33: the ones filled before the client loop, the
            // same for every client.
            const bool constant = n <= 7 || n == 16 || (n >= 26 && n <= 33 && n != 32);
            c->function = [state, n, same, constant](const EvalContext& ctx) -> QVariant {
                // The page number is read from the state at print time, as it is not known when
                // the rows are built.
                if (n == 34)
                    return QString::number(state->page);
                if (constant) // the page footer prints them after the last row too
                    return same;
                return ctx.field(QStringLiteral("f%1").arg(n));
            };
        }
        c->font = font;
    }
}

// ---- Cheques -------------------------------------------------------------------------------

int chequeStubLineHeight(int sectionPixels, int usedPixels, bool lastLine) {
    if (!lastLine)
        return kStubLine;
    // In a section of 336 pixels with three lines, the first two take 23 each and the last gets
    // 336 - 46 - 18 = 272, which pushes whatever follows to the end of the section. When the lines
    // already overflow the section, the last one keeps the normal 23.
    return std::max(kStubLine, sectionPixels - usedPixels - kStubReserve);
}

namespace {

// Entries 1, 2, 15, 16 and 17 print the details line's copies in a stub.
bool isStubCopy(int n) {
    return n == 1 || n == 2 || n == 15 || n == 16 || n == 17;
}
// These entries are read from the detail row, the others from the cheque or from the copies.
bool isChequeDetailEntry(int n) {
    return n >= 9 && n <= 14;
}
bool isChequeRightEntry(int n) {
    return (n >= 11 && n <= 15) || n == 17;
}

// Both arrays are indexed by entry number, so index 0 is unused and 19 places hold entries 1 to
// 18.
struct ChequeLine {
    std::array<QString, 19> fields; // by entry number (9-14 set)
    std::array<QString, 19> copies; // the details line: entries 1, 2, 15, 16, 17
};
// Entries 9 to 14 stay empty in fields, because they belong to the lines.
struct SampleCheque {
    std::array<QString, 19> fields; // by entry number
    std::vector<ChequeLine> lines;
};

} // namespace

struct Tut10_qrfrm1::State {
    // Filled completely by the constructor. The pointers returned below lead into this vector, so
    // it must not grow while the report runs.
    std::vector<SampleCheque> cheques;
    int cheque = 0;
    // -1 from the start of a cheque until its first stub line prints.
    int line = -1;
    // For each stub, the pixels its lines have taken so far on this cheque, and below it the full
    // height of its section.
    std::array<int, 2> used{0, 0};
    std::array<int, 2> stubPixels{0, 0};
    // Null when there are no sample cheques, so the field functions must test it.
    const SampleCheque* current() const {
        return cheque >= 0 && cheque < int(cheques.size()) ? &cheques[std::size_t(cheque)]
                                                           : nullptr;
    }
    const ChequeLine* currentLine() const {
        const SampleCheque* c = current();
        if (!c || c->lines.empty())
            return nullptr;
        return &c->lines[std::size_t(std::clamp(line, 0, int(c->lines.size()) - 1))];
    }
};

namespace {

// The lines of the cheque being printed, rewound for every cheque.
class ChequeLineRows : public report::RowSource {
public:
    // Takes a function and not a number, because the number of lines changes with each cheque
    // while this object stays the same.
    explicit ChequeLineRows(std::function<int()> count) : m_count(std::move(count)) {}
    void first() override { m_pos = 0; }
    void next() override { ++m_pos; }
    // Asks for the count on each call. A cheque without lines is at its end right after first().
    bool eof() const override { return m_pos >= m_count(); }
    // The position is all a row holds. The stub band stores it in the state, and the fields find
    // their texts from there.
    QVariant value(const QString& field) const override {
        return field == QLatin1String("_line") ? QVariant(m_pos) : QVariant();
    }
    QStringList fieldNames() const override { return {QStringLiteral("_line")}; }

private:
    std::function<int()> m_count;
    int m_pos = 0;
};

} // namespace

Tut10_qrfrm1::~Tut10_qrfrm1() = default;

Tut10_qrfrm1::Tut10_qrfrm1(const TestPrintSource& source)
    : m_state(std::make_shared<State>()),
      m_cheques(std::make_unique<report::ListRowSource>(QStringList{QStringLiteral("_cheque")})),
      m_report(std::make_unique<report::Report>(QStringLiteral("Tut10_qrfrm1"))) {
    using namespace report;
    Connection& db = *source.company;
    std::shared_ptr<State> state = m_state;
    const ChequeOptions& options = source.options;

    // The sample cheques and their lines.
    QHash<int, int> chequeOfSeq;
    // Without a sample table there are no cheques, but the bands are still built. The table name
    // is put into the text of the query because SQL cannot bind a name as a parameter.
    if (!source.sample.header.isEmpty()) {
        QSqlQuery h = db.exec(
            QStringLiteral("SELECT Apchqh_seq, Apchqh_fou, Apchqh_nom, Apchqh_adr1, Apchqh_adr2, "
                           "Apchqh_city, Apchqh_prov, Apchqh_country, Apchqh_code_postal, "
                           "Apchqh_cheque, Apchqh_date_imp, Apchqh_Montant, Apchqh_desc FROM %1 "
                           "ORDER BY Apchqh_seq")
                .arg(source.sample.header));
        while (h.next()) {
            SampleCheque c;
            // Columns 1 to 8 of the query line up with entries 1 to 8, supplier code to postal
            // code. Changing the order of the SELECT moves the entries.
            for (int n = 1; n <= 8; ++n)
                c.fields[std::size_t(n)] = h.value(n).toString();
            c.fields[15] = h.value(9).toString();
            c.fields[16] = dateOrEmpty(h.value(10), source.dateFormat);
            c.fields[17] = moneyOrEmpty(h.value(11));
            c.fields[18] = h.value(12).toString();
            // Notes the index the cheque will have, so it must be taken before the push_back.
            chequeOfSeq.insert(h.value(0).toInt(), int(state->cheques.size()));
            state->cheques.push_back(std::move(c));
        }
        QSqlQuery d = db.exec(
            QStringLiteral("SELECT Apchqd_seq, Apchqd_invoice, Apchqd_date, Apchqd_du_date, "
                           "Apchqd_montant, Apchqd_esc, Apchqd_payment FROM %1 "
                           "ORDER BY Apchqd_inc")
                .arg(source.sample.detail));
        while (d.next()) {
            const auto it = chequeOfSeq.constFind(d.value(0).toInt());
            // A detail row whose cheque was not read above is left out.
            if (it == chequeOfSeq.constEnd())
                continue;
            SampleCheque& c = state->cheques[std::size_t(*it)];
            ChequeLine line;
            line.fields[9] = d.value(1).toString();
            line.fields[10] = dateOrEmpty(d.value(2), source.dateFormat);
            line.fields[11] = dateOrEmpty(d.value(3), source.dateFormat);
            // Columns 4, 5 and 6 are entries 12, 13 and 14: the amount, the discount column and
            // the payment.
            for (int n = 12; n <= 14; ++n)
                line.fields[std::size_t(n)] = moneyOrEmpty(d.value(n - 8));
            // The blank line chosen for the cheque's details carries them.
            const int number = int(c.lines.size()) + 1;
            // The number counts from 1. With whichLine 3, the third detail row of the cheque gets
            // the copies; a cheque with two rows shows them nowhere. A chosen line beyond
            // options.lines is ignored as well.
            if (options.lines >= 1 && number == options.whichLine && number <= options.lines)
                for (int n : {1, 2, 15, 16, 17})
                    line.copies[std::size_t(n)] = c.fields[std::size_t(n)];
            c.lines.push_back(std::move(line));
        }
    }
    // The report's rows are just indexes into the state's cheques, so the band below can select
    // the cheque by number.
    for (std::size_t i = 0; i < state->cheques.size(); ++i)
        m_cheques->addRow({int(i)});

    Report& r = *m_report;
    r.source = m_cheques.get();
    // Takes the page handed over by the designer; the elements further down are read from the
    // stored rows.
    setTestPrintPage(r.page, source.page);

    // The master band of each cheque. It stays 2 pixels high unless the cheque is the first
    // section, in which case it takes that section's height below.
    Band& chequeBand = r.addBand(BandType::Detail, QStringLiteral("ChequeBand"), 2);
    chequeBand.forceNewPage = true;
    // Must run before the stubs of the same cheque: their row sources count the lines of
    // state->cheque, and the heights start from used = 0.
    chequeBand.beforePrint = [state](Band&, const EvalContext& ctx) {
        state->cheque = ctx.field(QStringLiteral("_cheque")).toInt();
        state->line = -1;
        state->used = {0, 0};
        return true;
    };
    const auto lineCount = [state] {
        const SampleCheque* c = state->current();
        return c ? int(c->lines.size()) : 0;
    };
    Band* stubs[2] = {nullptr, nullptr};
    Band* children[2] = {nullptr, nullptr};
    for (int s = 0; s < 2; ++s) {
        // Each stub needs its own position, as both run through the same lines one after the
        // other. m_lines owns the sources, and the bands keep plain pointers to them.
        m_lines.push_back(std::make_unique<ChequeLineRows>(lineCount));
        Band& stub =
            r.addBand(BandType::SubDetail, QStringLiteral("Stub%1Band").arg(s + 1), kStubLine);
        stub.source = m_lines.back().get();
        // Sets the current line before the fields of the band are read, and the height before the
        // band is laid out. After the last line the used height returns to 0.
        stub.beforePrint = [state, s, lineCount](Band& band, const EvalContext& ctx) {
            state->line = ctx.field(QStringLiteral("_line")).toInt();
            const bool last = state->line == lineCount() - 1;
            const int h = chequeStubLineHeight(state->stubPixels[std::size_t(s)],
                                               state->used[std::size_t(s)], last);
            band.height = h;
            state->used[std::size_t(s)] = last ? 0 : state->used[std::size_t(s)] + h;
            return true;
        };
        // Sits below the stub and can hold the cheque section. It prints after the last line
        // alone, so the cheque appears once under the whole stub and not under each line.
        Band& child = stub.addChild(QStringLiteral("ChildBand%1").arg(s + 1), 0);
        child.beforePrint = [state, lineCount](Band&, const EvalContext&) {
            return state->line == lineCount() - 1;
        };
        // Off until the section loop below finds that the cheque belongs in it.
        child.enabled = false;
        stubs[s] = &stub;
        children[s] = &child;
    }

    // Which band prints each section: the first section that is the cheque decides.
    const int kinds[3] = {options.band1, options.band2, options.band3};
    const double lengths[3] = {source.page.header, source.page.detail, source.page.footer};
    // Kind 0 is the cheque. If two sections have it, the first one wins and the other is treated
    // as a stub.
    int cheque = -1;
    for (int i = 0; i < 3 && cheque < 0; ++i)
        if (kinds[i] == 0)
            cheque = i;
    Band* bandOf[3] = {nullptr, nullptr, nullptr};
    // Cuts to whole pixels, since the stub heights are worked out in integers.
    const auto stubPixels = [&](int stub, double inches) {
        state->stubPixels[std::size_t(stub)] = int(std::trunc(inches * PixelsPerInch));
    };
    if (cheque < 0) {
        stubs[0]->enabled = stubs[1]->enabled = false; // no cheque: nothing is placed
        return;
    }
    // The cheque prints in the cheque band when it is the first section, else in the child of
    // the stub above it; the other two sections are the stubs, in order.
    int stub = 0;
    // With the cheque in the middle, section 0 is the first stub, section 1 the child of that stub
    // and section 2 the second stub, so the bands print in the order of the paper.
    for (int i = 0; i < 3; ++i) {
        if (i == cheque) {
            Band* band = cheque == 0 ? &chequeBand : children[cheque - 1];
            band->enabled = true;
            band->height = lengths[i] * PixelsPerInch;
            bandOf[i] = band;
        } else {
            stubPixels(stub, lengths[i]);
            bandOf[i] = stubs[stub++];
        }
    }
    // A layout of two sections with the cheque on top has no second stub; left enabled, it would
    // print its lines again.
    if (cheque == 0 && lengths[2] <= 0)
        stubs[1]->enabled = false;

    const QImage picture = testPrintPicture(source.pictureListFile);
    int count = 0;
    for (const StoredRow& row : readStoredRows(db, source.tables)) {
        // Rows whose band belongs to no section are passed over without using up an element
        // number.
        const std::optional<int> section = designSectionOfBand(row.band, true);
        if (!section)
            continue;
        const QString name = QStringLiteral("Element%1").arg(++count);
        Band* band = bandOf[*section];
        const bool inCheque = *section == cheque;
        const double left = row.pos * PixelsPerInch;
        // A stub is one line repeated, so its elements sit at the top of the band whatever their
        // stored line is.
        const double top = inCheque ? row.line * PixelsPerInch : 0;
        // A leading ~ marks the picture. It is placed in the cheque section alone, as in a stub it
        // would repeat with each line.
        if (row.field.startsWith(QLatin1Char('~'))) {
            if (inCheque && !picture.isNull())
                band->addPicture(name, picture,
                                 QRectF(left, top, picture.width(), picture.height()));
            continue;
        }
        LayoutElement e;
        e.text = row.field;
        const ElementText what = readElementText(row.field, 18);
        e.kind = what.kind;
        e.field = what.field;
        // A row without a stored style keeps the defaults of LayoutElement.
        if (row.style) {
            e.style = row.style->style;
            e.size = row.style->size;
            e.width = row.style->width / 96.0;
        }
        const bool field = e.kind == ElementKind::Field;
        const bool right = field && isChequeRightEntry(e.field);
        auto [font, height, width] = elementBox(r.font, e, field, right, 30);
        // Replaces the width measured by elementBox for data fields; labels keep theirs.
        if (field)
            width = ChequeTestFieldWidth;
        ReportControl* c = nullptr;
        if (!field) {
            c = &band->addLabel(name, e.text, QRectF(left, top, width, height));
        } else {
            const int n = e.field;
            const bool stub = !inCheque;
            c = &band->addField(name, QString(), QRectF(left, top, width, height), QString(),
                                right ? Qt::AlignRight : Qt::AlignLeft);
            // Runs while the report prints, so it must go through the state and keep no pointer to
            // a cheque or line from the time of building.
            c->function = [state, n, stub](const EvalContext&) -> QVariant {
                const ChequeLine* line = state->currentLine();
                // In a stub these entries come from the copies, which are empty except on the
                // chosen line, so the supplier, number, date and amount show once instead of on
                // every line.
                if (stub && isStubCopy(n))
                    return line && state->line >= 0 ? line->copies[std::size_t(n)] : QString();
                if (isChequeDetailEntry(n))
                    return line ? line->fields[std::size_t(n)] : QString();
                // What is left reads from the cheque itself. Placed in a stub, such an entry, the
                // address for example, repeats on each line.
                const SampleCheque* cheque = state->current();
                return cheque ? cheque->fields[std::size_t(n)] : QString();
            };
        }
        c->font = font;
    }
}

} // namespace orvel::layouts
