/*
 * Lays out the register as a banded report and fills it with the documents of one run. build()
 * runs once, from the constructor, and gives every band and control a name; load() runs before
 * each print, finds them by those names and sets captions, visibility and positions. The document
 * and line bands read flat rows, one for each document line, which repeat the document's own
 * values and sums. The summary does not use the rows: its functions read the shared m_register,
 * which load() overwrites. A control renamed in build() has to be renamed in load() too.
 */
#include "invoicing/fa03_report.h"

#include "platform/texts.h"
#include "report/reportlayout.h"

namespace orvel::invoicing {

using namespace orvel::report;

namespace {

// The columns of the register, in pixels from the left margin.
struct RegisterColumn {
    const char* name;    // the caption label ("ColQty"), its field's control ("QRDBQty")
    const char* caption; // before translation
    double left, width;
    bool right;
};
// The columns touch: each left is the previous left plus the previous width, from 0 up to 905 + 70
// = 975. Widening one means moving all that follow, and also the fields that build() places with
// plain numbers instead of at(), such as the ship-to address from 425 on.
constexpr RegisterColumn RegisterColumns[] = {
    {"Kind", "Invoice", 0, 70, false},       {"Date", "Date", 70, 70, false},
    {"Client", "Client", 140, 80, false},    {"Desc", "Description", 220, 150, false},
    {"Qty", "Quantity", 370, 55, true},      {"Price", "Unit price", 425, 65, true},
    {"Discount", "Discount", 490, 50, true}, {"Tax1", "GST", 540, 70, true},
    {"Tax2", "PST", 610, 70, true},          {"Total", "Line total", 680, 85, true},
    {"Cost", "Cost", 765, 75, true},         {"Margin", "Margin %", 840, 65, true},
    {"Markup", "Markup %", 905, 70, true},
};

// Compares the text, not the pointers. An unknown name gives the first column, so a misspelt one
// shows up as a field printed at the left edge and not as an error.
const RegisterColumn& columnOf(const char* name) {
    for (const RegisterColumn& c : RegisterColumns)
        if (qstrcmp(c.name, name) == 0)
            return c;
    return RegisterColumns[0];
}

// Places a control in a column by name: at("Tax1", 5) is left 540, top 5, width 70, height 15. The
// rules above the sums pass a height of 2.
QRectF at(const char* column, double top, double height = 15) {
    const RegisterColumn& c = columnOf(column);
    return {c.left, top, c.width, height};
}

const QString MoneyMask = QStringLiteral("$#,###,##0.00");
// Costs print with three decimals and without a currency sign, because they stay in the home
// currency while the amounts beside them may be converted. Only the summary's TotalCost uses the
// money mask, and load() gives it the home currency.
const QString CostMask = QStringLiteral("#,###,##0.000");
const QString PercentMask = QStringLiteral("##0.00");

// Keeps the Currency type inside the variant instead of turning the amount into a double.
QVariant money(Currency c) {
    return QVariant::fromValue(c);
}

// A missing percentage becomes an empty variant, which stays distinct from a real 0.
QVariant percent(const std::optional<double>& v) {
    return v ? QVariant(*v) : QVariant();
}

QString memoLine(const RegisterPrint& p, int line) {
    return p.lines.value(line);
}

// Has to equal the size of the payment arrays in Register and RegisterSettings, since the rows
// index them without a test.
constexpr int PaymentRows = 10;

} // namespace

// The order is a contract with load(), which fills rows by position: 15 document values (_doc to
// Fahdr_shp_cp), 12 line values (Fadet_line_code to Markup) and 6 document sums, 33 in all. A
// field added here needs its value at the same place in every kind of row that load() builds.
QStringList Tfa03_qrfrm::rowFields() {
    return {QStringLiteral("_doc"),
            QStringLiteral("_line"),
            QStringLiteral("Fahdr_invoice"),
            QStringLiteral("Fahdr_date"),
            QStringLiteral("Cli_code"),
            QStringLiteral("Cli_name"),
            QStringLiteral("Fahdr_slsm"),
            QStringLiteral("Fahdr_store"),
            QStringLiteral("Fahdr_order"),
            QStringLiteral("Fahdr_shp_adr1"),
            QStringLiteral("Fahdr_shp_adr2"),
            QStringLiteral("Fahdr_shp_city"),
            QStringLiteral("Fahdr_shp_prov"),
            QStringLiteral("Fahdr_shp_country"),
            QStringLiteral("Fahdr_shp_cp"),
            QStringLiteral("Fadet_line_code"),
            QStringLiteral("Fadet_item_code"),
            QStringLiteral("Fadet_desc"),
            QStringLiteral("Fadet_qty_ship"),
            QStringLiteral("price"),
            QStringLiteral("discount"),
            QStringLiteral("tax1"),
            QStringLiteral("tax2"),
            QStringLiteral("total"),
            QStringLiteral("cost"),
            QStringLiteral("Margin"),
            QStringLiteral("Markup"),
            QStringLiteral("GroupTax1"),
            QStringLiteral("GroupTax2"),
            QStringLiteral("GroupTotal"),
            QStringLiteral("GroupCost"),
            QStringLiteral("GroupMargin"),
            QStringLiteral("GroupMarkup")};
}

Tfa03_qrfrm::Tfa03_qrfrm(bool history)
    : m_history(history),
      m_report(std::make_unique<Report>(history ? QStringLiteral("Tfa03_qrfrm2")
                                                : QStringLiteral("Tfa03_qrfrm"))),
      m_rows(std::make_unique<ListRowSource>(rowFields())),
      m_register(std::make_shared<Register>()) {
    // Runs last because it uses the members above: it takes the row source's address and gives the
    // shared register to the summary's functions.
    build();
}

Tfa03_qrfrm::~Tfa03_qrfrm() = default;

void Tfa03_qrfrm::build() {
    Report& r = *m_report;
    r.page.pageSize = QPageSize(QPageSize::Letter);
    r.page.orientation = QPageLayout::Landscape;
    // Converts 9.906 mm to inches, which gives 0.39.
    const double margin = 9.906 / 25.4;
    r.page.margins = QMarginsF(margin, margin, margin, margin);
    r.font = QFont(QStringLiteral("Arial"), 8);
    r.printIfEmpty = true;
    // The report gets a plain pointer while m_rows stays the owner, so whoever replaces m_rows has
    // to set the source again, as load() does.
    r.source = m_rows.get();

    // Page header: company, title, date, time, page, user, the ranges and the column captions.
    Band& header = report::addPageHeader(r, report::PageHeaderStyle::Ledger, QString(), 100);
    header.name = QStringLiteral("QRBand1");
    // The controls looked up here come from addPageHeader() and not from this class, so each
    // lookup is tested before it is used.
    if (ReportControl* c = r.control(QStringLiteral("QRLabelTime")))
        c->caption =
            m_history ? report::headerWord(report::HeaderWord::Time) : QStringLiteral("Time:");
    if (ReportControl* c = r.control(QStringLiteral("UserName")))
        c->geometry = {780, 18, 195, 16};
    for (const char* name : {"QRLabelPage", "QRSysData3"})
        if (ReportControl* c = r.control(QLatin1String(name)))
            c->geometry.translate(250, 0);
    // Company, title and ranges share one box from 200 to 780, ending where the user name begins.
    for (const char* name : {"CompanyName", "QRTitle", "RangeText"})
        if (ReportControl* c = r.control(QLatin1String(name)))
            c->geometry = {200, c->geometry.y(), 580, c->geometry.height()};
    // This row holds the kind, the number range and the client range. The labels without a text
    // are filled by load(); the two client captions are fixed here.
    header.addLabel(QStringLiteral("KindName"), QString(), {0, 58, 110, 15});
    header.addLabel(QStringLiteral("FirstNumberCaption"), QString(), {110, 58, 85, 15});
    header.addLabel(QStringLiteral("FirstNumber"), QString(), {195, 58, 80, 15});
    header.addLabel(QStringLiteral("LastNumberCaption"), QString(), {280, 58, 85, 15});
    header.addLabel(QStringLiteral("LastNumber"), QString(), {365, 58, 80, 15});
    header.addLabel(QStringLiteral("FromClientCaption"), QStringLiteral("From client :"),
                    {460, 58, 80, 15});
    header.addLabel(QStringLiteral("FirstClient"), QString(), {540, 58, 110, 15});
    header.addLabel(QStringLiteral("ToClientCaption"), QStringLiteral("To client :"),
                    {660, 58, 70, 15});
    header.addLabel(QStringLiteral("LastClient"), QString(), {730, 58, 110, 15});

    // The column captions, underlined; the spreadsheet's caption band repeats them.
    Band& captions = r.addGroup(QStringLiteral("QRGroup1"), QString(), 18);
    // The key is the same for every row, so this group never breaks between documents and its
    // captions are not repeated for each of them.
    captions.groupKey = [](const RowSource&) { return QVariant(1); };
    // Returning false leaves the band out. The question is put while printing, so columnCaptions
    // can be set after build().
    captions.beforePrint = [this](Band&, const EvalContext&) { return columnCaptions(); };
    QFont underlined = r.font;
    underlined.setUnderline(true);
    // Each column gets two labels: "Col" plus its name in the page header, and the same name with
    // an "x" at the end in the caption band. load() relies on this pairing when it copies captions
    // from the first to the second.
    for (const RegisterColumn& c : RegisterColumns) {
        const Qt::Alignment align = c.right ? Qt::AlignRight : Qt::AlignLeft;
        QString caption = QString::fromUtf8(c.caption);
        if (m_history && qstrcmp(c.name, "Price") == 0)
            caption = QStringLiteral("Unit Price");
        if (m_history && qstrcmp(c.name, "Total") == 0)
            caption = QStringLiteral("Line Total");
        ReportControl& l = header.addLabel(QStringLiteral("Col") + QLatin1String(c.name), caption,
                                           {c.left, 80, c.width, 15}, align);
        l.font = underlined;
        captions.addLabel(QStringLiteral("Col") + QLatin1String(c.name) + QLatin1Char('x'), caption,
                          {c.left, 0, c.width, 15}, align);
    }

    // The document band.
    Band& document = r.addGroup(QStringLiteral("Detail_Band"), QStringLiteral("_doc"), 34);
    // The group breaks on _doc, the document's position in the register, and not on its number, so
    // two neighbouring documents with the same number still print apart.
    document.addField(QStringLiteral("QRDBInvoice"), QStringLiteral("Fahdr_invoice"),
                      at("Kind", 0));
    document.addField(QStringLiteral("QRDBDate"), QStringLiteral("Fahdr_date"), at("Date", 0));
    document.addField(QStringLiteral("QRDBClient"), QStringLiteral("Cli_code"), at("Client", 0));
    document.addField(QStringLiteral("QRDBName"), QStringLiteral("Cli_name"), {220, 0, 200, 15});
    const char* const shipFields[] = {"Fahdr_shp_adr1", "Fahdr_shp_adr2",    "Fahdr_shp_city",
                                      "Fahdr_shp_prov", "Fahdr_shp_country", "Fahdr_shp_cp"};
    // Six address fields at steps of 92 pixels: the last begins at 425 + 5 * 92 = 885 and ends at
    // 975, the right edge of the columns. Their names count from 1, as in load().
    for (int i = 0; i < 6; ++i)
        document.addField(QStringLiteral("QRDBShipTo%1").arg(i + 1), QLatin1String(shipFields[i]),
                          {425.0 + i * 92, 0, 90, 15});
    document.addLabel(QStringLiteral("SalesrepCaption"),
                      m_history ? QStringLiteral("Salesrep:") : QStringLiteral("Sales rep:"),
                      {0, 16, 60, 15});
    document.addField(QStringLiteral("QRDBSalesrep"), QStringLiteral("Fahdr_slsm"),
                      {60, 16, 80, 15});
    document.addLabel(QStringLiteral("StoreCaption"), QStringLiteral("Store:"), {150, 16, 40, 15});
    document.addField(QStringLiteral("QRDBStore"), QStringLiteral("Fahdr_store"),
                      {190, 16, 50, 15});
    document.addLabel(QStringLiteral("OrderCaption"), QStringLiteral("Order number"),
                      {250, 16, 80, 15});
    document.addField(QStringLiteral("QRDBOrder"), QStringLiteral("Fahdr_order"),
                      {330, 16, 60, 15});

    // The line band: a row without a line prints nothing.
    Band& line = r.addBand(BandType::Detail, QStringLiteral("QRSubDetail1"), 15);
    // load() marks a document without lines with -1 in _line; real lines count from 0.
    line.beforePrint = [](Band&, const EvalContext& ctx) {
        return ctx.field(QStringLiteral("_line")).toInt() >= 0;
    };
    line.addField(QStringLiteral("QRDBLineCode"), QStringLiteral("Fadet_line_code"),
                  {70, 0, 30, 15});
    line.addField(QStringLiteral("QRDBItemCode"), QStringLiteral("Fadet_item_code"),
                  {100, 0, 120, 15});
    line.addField(QStringLiteral("QRDBDesc"), QStringLiteral("Fadet_desc"), at("Desc", 0));
    const struct {
        const char* control;
        const char* field;
        const char* column;
        QString mask;
    } lineNumbers[] = {
        {"QRDBQty", "Fadet_qty_ship", "Qty", QStringLiteral("#,###,##0.00")},
        {"QRDBPrice", "price", "Price", QStringLiteral("###,##0.000")},
        {"QRDBDiscount", "discount", "Discount", PercentMask},
        {"QRDBTax1", "tax1", "Tax1", MoneyMask},
        {"QRDBTax2", "tax2", "Tax2", MoneyMask},
        {"QRDBTotal", "total", "Total", MoneyMask},
        {"QRDBCost", "cost", "Cost", CostMask},
        {"QRDBMargin", "Margin", "Margin", PercentMask},
        {"QRDBMarkup", "Markup", "Markup", PercentMask},
    };
    for (const auto& n : lineNumbers)
        line.addField(QLatin1String(n.control), QLatin1String(n.field), at(n.column, 0), n.mask,
                      Qt::AlignRight);

    // The document footer: the document's sums (and, one line a document, the document).
    Band& footer = r.addBand(BandType::GroupFooter, QStringLiteral("Group_footer"), 24);
    // Ties the footer to the document group, so it prints when _doc changes.
    document.groupFooter = &footer;
    // The sums are not added up by the report. They stand ready in every row of the document, so
    // the footer can read them from whichever row is current, and the margin is that of the sums
    // and not an average of the lines.
    const struct {
        const char* control;
        const char* field;
        const char* column;
        QString mask;
    } sums[] = {
        {"GroupTax1Sum", "GroupTax1", "Tax1", MoneyMask},
        {"GroupTax2Sum", "GroupTax2", "Tax2", MoneyMask},
        {"GroupTotalSum", "GroupTotal", "Total", MoneyMask},
        {"GroupCostSum", "GroupCost", "Cost", CostMask},
        {"GroupMargin", "GroupMargin", "Margin", PercentMask},
        {"GroupMarkup", "GroupMarkup", "Markup", PercentMask},
    };
    // Each sum has a thin rule at top 1 and its figure at top 5. The rules are the footer's only
    // shapes, which is how load() finds them to hide them.
    for (const auto& s : sums) {
        footer.addShape(QStringLiteral("Line") + QLatin1String(s.control),
                        ShapeKind::HorizontalLine, at(s.column, 1, 2));
        footer.addField(QLatin1String(s.control), QLatin1String(s.field), at(s.column, 5), s.mask,
                        Qt::AlignRight);
    }
    // These fields name the document when the document band is off. load() recognises them by the
    // prefix "Footer", so no other control of this band may start with it.
    footer.addField(QStringLiteral("FooterInvoice"), QStringLiteral("Fahdr_invoice"),
                    at("Kind", 5));
    footer.addField(QStringLiteral("FooterDate"), QStringLiteral("Fahdr_date"), at("Date", 5));
    footer.addField(QStringLiteral("FooterClient"), QStringLiteral("Cli_code"), at("Client", 5));
    footer.addField(QStringLiteral("FooterName"), QStringLiteral("Cli_name"), {220, 5, 200, 15});
    footer.addField(QStringLiteral("FooterSalesrep"), QStringLiteral("Fahdr_slsm"),
                    {425, 5, 80, 15});

    // The summary: report totals, total sales, cost, the payment methods and the count.
    Band& summary = r.addBand(BandType::Summary, QStringLiteral("QRBand2"), 60);
    // The functions below hold their own reference to the register object. They see new data only
    // because load() assigns into that object; pointing m_register at another one would leave them
    // printing the old figures.
    std::shared_ptr<Register> reg = m_register;
    // Makes a value function for one sum, chosen by a pointer to member, so the table below can
    // list control, sum and column together. The amount is read when the field prints.
    auto total = [reg](Currency RegisterSums::*member) {
        return [reg, member](const EvalContext&) -> QVariant { return money(reg->totals.*member); };
    };
    ledger::addBoldLabel(summary, QStringLiteral("ReportTotalCaption"),
                         m_history ? QStringLiteral("TOTAL FOR REPORT")
                                   : QStringLiteral("REPORT TOTAL"),
                         {400, 5, 135, 15}, Qt::AlignRight);
    const struct {
        const char* control;
        Currency RegisterSums::*member;
        const char* column;
        QString mask;
    } reportSums[] = {
        {"ReportTax1", &RegisterSums::tax1, "Tax1", MoneyMask},
        {"ReportTax2", &RegisterSums::tax2, "Tax2", MoneyMask},
        {"ReportTotal", &RegisterSums::total, "Total", MoneyMask},
        {"ReportCost", &RegisterSums::cost, "Cost", CostMask},
    };
    for (const auto& s : reportSums) {
        summary.addShape(QStringLiteral("Line") + QLatin1String(s.control),
                         ShapeKind::HorizontalLine, at(s.column, 1, 2));
        // The field name is empty because the value comes from the function set below and not from
        // a row.
        ReportControl& c = summary.addField(QLatin1String(s.control), QString(), at(s.column, 5),
                                            s.mask, Qt::AlignRight);
        c.function = total(s.member);
    }
    // Worked out from the report's home-currency sales and its cost, so a conversion of the
    // printed amounts does not change it.
    summary
        .addField(QStringLiteral("ReportMargin"), QString(), at("Margin", 5), PercentMask,
                  Qt::AlignRight)
        .function = [reg](const EvalContext&) -> QVariant { return reg->totals.margin(); };
    summary
        .addField(QStringLiteral("ReportMarkup"), QString(), at("Markup", 5), PercentMask,
                  Qt::AlignRight)
        .function = [reg](const EvalContext&) -> QVariant { return reg->totals.markup(); };
    // The history holds invoices only: its captions are fixed (and translated).
    summary.addLabel(QStringLiteral("TotalSalesCaption"),
                     m_history ? QStringLiteral("Total sales") : QString(), {0, 24, 150, 15});
    // Includes both taxes: line totals of 100 with taxes of 5 and 7 print as 112.
    summary
        .addField(QStringLiteral("TotalSales"), QString(), {150, 24, 110, 15}, MoneyMask,
                  Qt::AlignRight)
        .function = [reg](const EvalContext&) -> QVariant { return money(reg->totalSales()); };
    summary.addLabel(QStringLiteral("CostCaption"),
                     m_history ? QStringLiteral("Total Costs") : QStringLiteral("Cost"),
                     {0, 40, 150, 15});
    summary
        .addField(QStringLiteral("TotalCost"), QString(), {150, 40, 110, 15}, MoneyMask,
                  Qt::AlignRight)
        .function = [reg](const EvalContext&) -> QVariant { return money(reg->totals.cost); };
    // All ten rows are created at provisional places; load() hides the methods without a name and
    // moves the rest together. The function copies n, because the loop variable is gone by the
    // time it runs.
    for (int n = 0; n < PaymentRows; ++n) {
        summary.addLabel(QStringLiteral("PaymentName%1").arg(n + 1), QString(),
                         {0, 56.0 + n * 16, 150, 15});
        summary
            .addField(QStringLiteral("PaymentSum%1").arg(n + 1), QString(),
                      {150, 56.0 + n * 16, 110, 15}, MoneyMask, Qt::AlignRight)
            .function = [reg, n](const EvalContext&) -> QVariant {
            return money(reg->payments[n]);
        };
    }
    // Starts at the same top as the first payment row; load() moves it below the last row in use.
    summary.addLabel(QStringLiteral("CountCaption"),
                     m_history ? QStringLiteral("Total number of entries printed : ")
                               : QStringLiteral("Total number of entries printed:"),
                     {0, 56, 200, 15});
    summary
        .addField(QStringLiteral("EntryCount"), QString(), {200, 56, 60, 15}, QString(),
                  Qt::AlignRight)
        .function = [reg](const EvalContext&) -> QVariant { return int(reg->documents.size()); };
}

// Can be called again for each run: rows, register and visibility are set anew. The order matters
// near the end, where the spreadsheet's captions are copied only after the page header's captions
// and visibility are final.
void Tfa03_qrfrm::load(const Register& reg, const RegisterPrint& p) {
    *m_register = reg;
    Report& r = *m_report;
    // Turns the document type 1 to 3 into an offset 0 to 2 for the memo lines; a value outside
    // that range goes to the nearest end.
    const int type = std::clamp(p.docType, 1, 3) - 1;
    // The history report has two modes: detailed, or one total line a document.
    const bool totalsOnly = m_history ? !p.detailed : p.totalsOnly;
    // The current report has three modes: with lines, document heading and sums without lines, or
    // one line a document. Totals only wins over detailed. In the history, not detailed already
    // means one line a document.
    const bool detailed = p.detailed && !totalsOnly;

    // The rows.
    m_rows = std::make_unique<ListRowSource>(rowFields());
    // The assignment above destroyed the previous source, so the report has to be given the new
    // one before anything reads from it.
    r.source = m_rows.get();
    for (std::size_t d = 0; d < reg.documents.size(); ++d) {
        const RegisterDocument& doc = reg.documents[d];
        // The -1 is the line index of a document without lines; rows with a line overwrite it. A
        // document without a store gets an empty value and not 0.
        QVariantList head{int(d),       -1,
                          doc.number,   doc.date,
                          doc.client,   doc.clientName,
                          doc.salesrep, doc.store ? QVariant(*doc.store) : QVariant(),
                          doc.order};
        for (const QString& s : doc.shipTo)
            head << s;
        const QVariantList group{money(doc.sums.tax1), money(doc.sums.tax2), money(doc.sums.total),
                                 money(doc.sums.cost), doc.sums.margin(),    doc.sums.markup()};
        // A document without lines still needs one row, or neither its heading nor its sums would
        // print. The 12 empty values fill the places from Fadet_line_code to Markup, so the sums
        // land in their own fields.
        if (doc.lines.empty()) {
            QVariantList row = head;
            for (int i = 0; i < 12; ++i)
                row << QVariant();
            m_rows->addRow(row + group);
        }
        for (std::size_t i = 0; i < doc.lines.size(); ++i) {
            const RegisterLine& l = doc.lines[i];
            QVariantList row = head;
            row[1] = int(i);
            // Only the description is filled: 2 empty values, the text and 9 more empty ones make
            // up the same 12 places. Left to the branch below, the line would print zeros in its
            // number columns.
            if (l.comment()) {
                row << QVariant() << QVariant() << l.description;
                for (int k = 0; k < 9; ++k)
                    row << QVariant();
            } else {
                row << l.lineCode << l.itemCode << l.description << l.quantityShipped << l.price
                    << l.discount << money(l.tax1) << money(l.tax2) << money(l.total)
                    << money(l.cost) << percent(l.margin) << percent(l.markup);
            }
            m_rows->addRow(row + group);
        }
    }

    // Header texts.
    ledger::setHeaderTexts(r, p.company, p.user, QString());
    if (ReportControl* c = r.control(QStringLiteral("QRTitle")))
        c->caption = memoLine(p, int(detailed ? Fa03Line::DetailedTitle : Fa03Line::TotalsTitle));
    // The memo keeps each kind and its two range captions on three lines in a row, so kind + 1 and
    // kind + 2 are the "from" and "to" captions.
    const int kind = type == 0   ? int(Fa03Line::InvoiceKind)
                     : type == 1 ? int(Fa03Line::OrderKind)
                                 : int(Fa03Line::QuoteKind);
    // A name that the report does not have is passed over without an error.
    const auto set = [&](const char* name, const QString& text) {
        if (ReportControl* c = r.control(QLatin1String(name)))
            c->caption = text;
    };
    set("KindName", memoLine(p, kind));
    set("FirstNumberCaption", memoLine(p, kind + 1));
    set("LastNumberCaption", memoLine(p, kind + 2));
    // The words for first and last stand only when both ends are empty. With one end typed, both
    // ends print as given and the other stays blank. The number range below follows the same rule.
    const bool clientRange = !p.fromClient.isEmpty() || !p.toClient.isEmpty();
    set("FirstClient", clientRange ? p.fromClient : memoLine(p, int(Fa03Line::RangeFirst)));
    set("LastClient", clientRange ? p.toClient : memoLine(p, int(Fa03Line::RangeLast)));
    const bool numberRange = !p.fromNumber.isEmpty() || !p.toNumber.isEmpty();
    set("FirstNumber", numberRange ? p.fromNumber : memoLine(p, int(Fa03Line::RangeFirst)));
    set("LastNumber", numberRange ? p.toNumber : memoLine(p, int(Fa03Line::RangeLast)));
    // The caption of the first column and of the total follow the document type, each taken from
    // three memo lines in a row. The history keeps the fixed captions from build().
    if (!m_history) {
        set("ColKind", memoLine(p, int(Fa03Line::FirstColumn) + type));
        set("TotalSalesCaption", memoLine(p, int(Fa03Line::TotalSales) + type));
    }
    // Replaces the GST and PST captions when the company uses another tax system.
    if (p.taxSystem != 0) {
        set("ColTax1", msg("fa03.tax1"));
        set("ColTax2", msg("fa03.tax2"));
    }

    // Modes.
    for (const char* name : {"ColQty", "ColPrice", "ColDiscount"})
        if (ReportControl* c = r.control(QLatin1String(name)))
            c->enabled = detailed;
    // Lines print only in the detailed mode. In the totals mode the document band goes too, and
    // the footer takes over naming the document.
    r.band(QStringLiteral("QRSubDetail1"))->enabled = detailed;
    r.band(QStringLiteral("Detail_Band"))->enabled = !totalsOnly;
    // Rules and "Footer" fields swap: the rules show under a document's lines or heading, the
    // fields when the document is a single line. The sums match neither test and stay on in every
    // mode.
    for (const auto& control : r.band(QStringLiteral("Group_footer"))->controls) {
        ReportControl* c = control.get();
        if (c->kind == ControlKind::Shape)
            c->enabled = !totalsOnly;
        else if (c->name.startsWith(QLatin1String("Footer")))
            c->enabled = totalsOnly;
    }
    // These lookups are used without a test, because build() creates the names QRDBShipTo1 to
    // QRDBShipTo6.
    for (int i = 1; i <= 6; ++i)
        r.control(QStringLiteral("QRDBShipTo%1").arg(i))->enabled = p.shipTo;

    // The payment methods the company uses, one row each, then the count.
    double y = 56;
    // Only a method with a name moves y on, so unused ones leave no gap. With methods 1 and 3
    // named, their rows stand at 56 and 72, the count at 88, and the band is 108 high.
    for (int n = 0; n < PaymentRows; ++n) {
        const bool used = !p.paymentNames[n].isEmpty();
        ReportControl* name = r.control(QStringLiteral("PaymentName%1").arg(n + 1));
        ReportControl* sum = r.control(QStringLiteral("PaymentSum%1").arg(n + 1));
        name->enabled = sum->enabled = used;
        name->caption = p.paymentNames[n];
        if (used) {
            name->geometry.moveTop(y);
            sum->geometry.moveTop(y);
            y += 16;
        }
    }
    r.control(QStringLiteral("CountCaption"))->geometry.moveTop(y);
    r.control(QStringLiteral("EntryCount"))->geometry.moveTop(y);
    r.band(QStringLiteral("QRBand2"))->height = y + 20;

    // The spreadsheet's captions are those of the page header.
    for (const RegisterColumn& c : RegisterColumns) {
        // Visibility is copied along with the caption, so the quantity, price and discount columns
        // that are hidden without lines are hidden in the spreadsheet's captions as well.
        const QString name = QStringLiteral("Col") + QLatin1String(c.name);
        ReportControl* source = r.control(name);
        ReportControl* copy = r.control(name + QLatin1Char('x'));
        copy->caption = source->caption;
        copy->enabled = source->enabled;
    }

    // The amounts carry the symbol of the conversion.
    ledger::applyReportCurrency(r, {QStringLiteral("QRDBTax1"),     QStringLiteral("QRDBTax2"),
                                    QStringLiteral("QRDBTotal"),    QStringLiteral("GroupTax1Sum"),
                                    QStringLiteral("GroupTax2Sum"), QStringLiteral("GroupTotalSum"),
                                    QStringLiteral("ReportTax1"),   QStringLiteral("ReportTax2"),
                                    QStringLiteral("ReportTotal"),  QStringLiteral("TotalSales"),
                                    QStringLiteral("PaymentSum1"),  QStringLiteral("PaymentSum2"),
                                    QStringLiteral("PaymentSum3"),  QStringLiteral("PaymentSum4"),
                                    QStringLiteral("PaymentSum5"),  QStringLiteral("PaymentSum6"),
                                    QStringLiteral("PaymentSum7"),  QStringLiteral("PaymentSum8"),
                                    QStringLiteral("PaymentSum9"),  QStringLiteral("PaymentSum10")},
                                p.conversion);
    // The cost is in the home currency whatever the conversion.
    ledger::applyReportCurrency(r, {QStringLiteral("TotalCost")}, 1);
}

} // namespace orvel::invoicing
