/*
 * Lays out the worksheet and the two VAT reports and fills them with figures worked out
 * beforehand. Each class builds its bands once in its constructor; prepare() then sets the
 * captions of the run, copies the figures into an in-memory row source and points the report at
 * it. The class owns that source through m_rows, while the report holds a plain pointer. Controls
 * and columns are tied together by name only, so a name must be changed wherever it is used. For a
 * summary of tax only, showTaxOnly() has to run before prepare(), which copies the captions it
 * sets.
 */
#include "ledger/gl16_report.h"

#include "report/pageheader.h"
#include "report/reportlayout.h"

namespace orvel::ledger {

using namespace orvel::report;

namespace {

// The worksheet's amount fields, in the order of the worksheet lines 1 to 9.
const QStringList WorksheetAmounts{"Curr_1", "Curr_2", "Curr_3", "Curr_4", "Curr_5",
                                   "Curr_6", "Curr_7", "Curr_8", "Curr_9"};
// The order is that of the captions in Run::dateCaptions and of the columns Period1 to Period4.
const QStringList PeriodLabels{"QRLabelFromGst", "QRLabelToGst", "QRLabelFromQst", "QRLabelToQst"};
// The amounts of the VAT reports' lines print as plain numbers with two decimals.
const QString PlainAmount = QStringLiteral("0.00");
const QString RateMask = QStringLiteral("##0.00");

// An expression printing a value worked out before the run.
ReportControl& addWorkedOutValue(Band& band, const QString& name, QRectF geometry,
                                 const QString& mask, std::function<QVariant()> value) {
    // The control has no field and no aggregate; its value comes from the callback alone. The
    // callback is kept with the control, so whatever it captures must live as long as the report.
    ReportControl& c = band.addExpression(name, geometry, Aggregate::None, QString(), mask);
    c.function = [value = std::move(value)](const EvalContext&) { return value(); };
    return c;
}

QVariant amountOrEmpty(const std::optional<Currency>& c) {
    // A missing amount becomes an invalid QVariant, which keeps "no figure" apart from a real
    // amount of zero.
    return c ? QVariant::fromValue(*c) : QVariant();
}

// "Date :" and "Time :" with their values at the top left of a page header.
void addDateAndTime(Band& h) {
    addHeaderStamp(h, HeaderWord::Date, QStringLiteral("QRLabelDate"), {0, 0, 50, 16},
                   QStringLiteral("QRSysData1"), {50, 0, 100, 16});
    addHeaderStamp(h, HeaderWord::Time, QStringLiteral("QRLabelTime"), {0, 18, 50, 16},
                   QStringLiteral("QRSysData2"), {50, 18, 100, 16});
}

// Company, title, date, time and page of a VAT report, with the dates of the run and the
// first three column titles; landscape.
Band& addVatHeader(Report& r, const QString& title) {
    r.font = QFont(QStringLiteral("Arial"), 8);
    r.printIfEmpty = true;
    r.page.orientation = QPageLayout::Landscape;
    Band& h = r.addBand(BandType::PageHeader, QStringLiteral("PageHeaderBand1"), 118);
    // The company and the two dates are created empty, because they are known only for a run;
    // setVatHeader() fills them by these names.
    ReportControl& company =
        h.addLabel(QStringLiteral("CompanyName"), QString(), {240, 20, 520, 18}, Qt::AlignHCenter);
    company.font = QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    ReportControl& t =
        h.addLabel(QStringLiteral("QRTitle"), title, {240, 0, 520, 20}, Qt::AlignHCenter);
    t.font = QFont(QStringLiteral("Arial"), 12, QFont::Bold);
    addDateAndTime(h);
    addHeaderStamp(h, HeaderWord::Page, QStringLiteral("QRLabelPage"),
                           {850, 0, 50, 16}, QStringLiteral("QRSysData3"), {900, 0, 60, 16});
    h.addLabel(QStringLiteral("QRLabelParameters"),
               QStringLiteral("The Following Parameters were used in Printing this Report: "),
               {0, 46, 400, 16});
    h.addLabel(QStringLiteral("QRLabelFromDate"), QStringLiteral("From date : "), {20, 64, 80, 16});
    h.addLabel(QStringLiteral("FromDate"), QString(), {100, 64, 120, 16});
    h.addLabel(QStringLiteral("QRLabelToDate"), QStringLiteral("To date : "), {240, 64, 80, 16});
    h.addLabel(QStringLiteral("ToDate"), QString(), {320, 64, 120, 16});
    // The callers add their column titles at 92 with a height of 16, so they end at 108, just
    // above this line at 112.
    h.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {0, 112, 960, 4});
    return h;
}

void setVatHeader(Report& r, const VatRun& run) {
    // The results of control() are used directly, so the names must be exactly those given in
    // addVatHeader().
    r.control(QStringLiteral("CompanyName"))->caption = run.company;
    r.control(QStringLiteral("FromDate"))->caption = run.from;
    r.control(QStringLiteral("ToDate"))->caption = run.to;
}

// The column titles of the summary: code, rate, description, then the amount columns.
struct VatColumn {
    const char* label;
    const char* caption;
    double left, width;
};
// The rows are added to the header at these positions, but the detail fields and the summary
// amounts repeat the same numbers by hand. Moving a column, say the VAT amount from 620, means
// changing them as well.
const VatColumn SummaryColumns[] = {{"QRLabelCode", "Code", 0, 60},
                                    {"QRLabelRate", "Rate %", 70, 60},
                                    {"QRLabelDescription", "Description", 140, 300},
                                    {"QRLabelGross", "Gross amount", 460, 150},
                                    {"QRLabelVAT", "VAT amount", 620, 150},
                                    {"QRLabelNet", "Net amount", 780, 150}};

// The amount lines of the summary band, from the top.
struct TotalLine {
    const char* name; // the label; its amounts are <name>Gross, <name>VAT, <name>Net
    const char* caption;
    // A pointer to member names the total without needing a summary, so this table can be constant
    // and each line looks up its figures in the report's own m_summary later.
    VatTotal VatSummary::*total;
};
// Two lines share the caption "Total:", so they can be told apart only by name. The amount
// controls derived from these names are also found by their endings in showTaxOnly().
const TotalLine TotalLines[] = {{"QRLabelSales", "VAT on Sales:", &VatSummary::sales},
                                {"QRLabelCredit", "Less Credit Notes:", &VatSummary::creditNotes},
                                {"QRLabelSalesTotal", "Total:", &VatSummary::salesTotal},
                                {"QRLabelPurchases", "VAT on Purchases:", &VatSummary::purchases},
                                {"QRLabelDebit", "Less Debit Notes:", &VatSummary::debitNotes},
                                {"QRLabelPurchasesTotal", "Total:", &VatSummary::purchasesTotal}};

} // namespace

// The whole worksheet is one tall detail band fed by a single row. The lambdas below share y,
// which moves down with each line, so the order of the calls is the order on paper.
Tgl16_qrfrm::Tgl16_qrfrm() : m_report(QStringLiteral("Tgl16_qrfrm")) {
    Report& r = m_report;
    r.font = QFont(QStringLiteral("Arial"), 9);
    r.page.orientation = QPageLayout::Portrait;
    Band& h = r.addBand(BandType::PageHeader, QStringLiteral("PageHeaderBand1"), 96);
    ReportControl& company =
        h.addLabel(QStringLiteral("CompanyName"), QString(), {150, 0, 420, 20}, Qt::AlignHCenter);
    company.font = QFont(QStringLiteral("Arial"), 11, QFont::Bold);
    addDateAndTime(h);
    addBoldLabel(h, QStringLiteral("QRTitle"), QStringLiteral("Detailed Calculations"),
                 {150, 26, 420, 18}, Qt::AlignHCenter);
    addBoldLabel(h, QStringLiteral("QRLabelGst"), QStringLiteral("Goods and Services Tax"),
                 {400, 70, 150, 16}, Qt::AlignRight);
    addBoldLabel(h, QStringLiteral("QRLabelQst"), QStringLiteral("Québec Sales Tax"),
                 {560, 70, 150, 16}, Qt::AlignRight);
    h.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {0, 90, 720, 4});

    Band& d = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 330);
    double y = 6;
    auto text = [&](const char* label, const char* caption, const char* field) {
        d.addLabel(QString::fromLatin1(label), QString::fromUtf8(caption), {0, y, 330, 16});
        // The field's name serves both as the control's name and as its column, so it must match a
        // column name of the row source built in prepare().
        d.addField(QString::fromLatin1(field), QString::fromLatin1(field), {400, y, 150, 16},
                   QString(), Qt::AlignRight);
        y += 22;
    };
    text("QRLabelFederalNo", "GST/HST account number", "Ctrl_fed_tax_no");
    text("QRLabelProvincialNo", "Identification number", "Ctrl_pro_tax_no");
    text("QRLabelFromGst", "From GST/HST accounting period ", "Period1");
    text("QRLabelToGst", "To GST/HST accounting period", "Period2");
    text("QRLabelFromQst", "From QST accounting period", "Period3");
    text("QRLabelToQst", "To QST accounting period", "Period4");
    y += 10;
    // A line's captions and its amounts in the GST/HST (left) and QST (right) columns.
    auto amounts = [&](const char* label, const char* caption, const char* gst, const char* qst,
                       double height = 16) {
        d.addLabel(QString::fromLatin1(label), QString::fromUtf8(caption), {0, y, 390, height})
            .wordWrap = true;
        // A null name leaves that column empty, for lines that exist for one of the taxes only.
        if (gst)
            d.addField(QString::fromLatin1(gst), QString::fromLatin1(gst), {400, y, 150, 16},
                       AmountMask, Qt::AlignRight);
        if (qst)
            d.addField(QString::fromLatin1(qst), QString::fromLatin1(qst), {560, y, 150, 16},
                       AmountMask, Qt::AlignRight);
        y += height + 8;
    };
    // The Curr_ numbers follow the order in which prepare() adds the amounts, not the printed
    // order: the supplies print first but are Curr_6.
    amounts("QRLabelSupplies", "Total supplies", "Curr_6", nullptr);
    amounts("QRLabelCollectible", "GST/HST collectible; QST collectible", "Curr_1", "Curr_2");
    amounts("QRLabelItc", "Input tax credits (ITCs)", "Curr_3", nullptr);
    amounts("QRLabelItr", "Input tax refund (ITRs)", nullptr, "Curr_4");
    amounts("QRLabelInstalments", "GST/HST paid in instalments", "Curr_5", nullptr);
    amounts("QRLabelGstNet", "GST/HST payable or refund", "Curr_7", nullptr);
    amounts("QRLabelQstNet", "QST payable or refund", nullptr, "Curr_8");
    // y already stands at the total line, so y - 4 puts the rule in the gap of 8 left under the
    // QST line.
    d.addShape(QStringLiteral("QRShape2"), ShapeKind::HorizontalLine, {400, y - 4, 310, 3});
    // This amount covers both taxes, although it stands in the GST/HST column.
    amounts("QRLabelTotal", "Total GST/HST; QST refundable/payable", "Curr_9", nullptr);
}

void Tgl16_qrfrm::prepare(const Run& run) {
    // The first run keeps the period captions as they then stand, including any translation made
    // before it, because the loop below overwrites them. A run by period after one by date gets
    // its own wording back from this copy.
    if (m_periodCaptions.isEmpty())
        for (const QString& name : PeriodLabels)
            m_periodCaptions << m_report.control(name)->caption;
    for (int i = 0; i < PeriodLabels.size(); ++i)
        m_report.control(PeriodLabels[i])->caption =
            run.dateCaptions.size() > i ? run.dateCaptions[i] : m_periodCaptions[i];
    m_report.control(QStringLiteral("CompanyName"))->caption = run.company;
    const TaxWorksheet& w = run.sheet;
    // Replacing m_rows destroys the rows of the previous run while the report still points at
    // them, so nothing may use the report until its source is set again below.
    m_rows =
        std::make_unique<ListRowSource>(QStringList{"Ctrl_fed_tax_no", "Ctrl_pro_tax_no", "Period1",
                                                    "Period2", "Period3", "Period4"} +
                                        WorksheetAmounts);
    QVariantList row{run.federalNumber, run.provincialNumber};
    // value(i) gives an empty string for a missing period, so there are four cells in any case.
    // With fewer, each amount behind them would slide into the wrong column.
    for (int i = 0; i < 4; ++i)
        row << run.periods.value(i);
    // This sequence defines Curr_1 to Curr_9. Credits are already negative, so the nets are plain
    // sums: collectible 500.00, credits -120.00 and instalments -100.00 give 280.00 in Curr_7; QST
    // 900.00 and refunds -200.00 give 700.00 in Curr_8; Curr_9 is 980.00.
    for (const Currency& c : {w.gstCollectible, w.qstCollectible, w.gstCredits, w.qstRefunds,
                              w.gstInstalments, w.supplies, w.gstNet(), w.qstNet(), w.total()})
        row << QVariant::fromValue(c);
    m_rows->addRow(row);
    m_report.source = m_rows.get();
    // The amounts are already converted at this point; the number only tells which currency the
    // nine fields are shown in.
    applyReportCurrency(m_report, WorksheetAmounts, run.conversion);
}

TqrfrmVAT::TqrfrmVAT() : m_report(QStringLiteral("TqrfrmVAT")) {
    Report& r = m_report;
    Band& h = addVatHeader(r, QStringLiteral("Summary VAT report"));
    h.control(QStringLiteral("QRTitle"))->caption = QStringLiteral("Summary VAT report");
    Band& titles = r.addBand(BandType::ColumnHeader, QStringLiteral("ExcelTitles"), 18);
    // The band starts disabled because the page header above already carries the same titles in
    // print.
    titles.enabled = false;
    for (const VatColumn& c : SummaryColumns) {
        // The amount columns are those from 460 on. Their titles are aligned right, like the
        // figures below them, while code, rate and description stay on the left.
        const bool amount = c.left >= 460;
        const Qt::Alignment align = amount ? Qt::AlignRight : Qt::AlignLeft;
        addBoldLabel(h, QString::fromLatin1(c.label), QString::fromLatin1(c.caption),
                     {c.left, 92, c.width, 16}, align);
        // The added x keeps the two sets of titles apart by name, so that control() can find
        // either one.
        addBoldLabel(titles, QString::fromLatin1(c.label) + QLatin1Char('x'),
                     QString::fromLatin1(c.caption), {c.left, 1, c.width, 16}, align);
    }
    Band& d = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 16);
    d.addField(QStringLiteral("QRDBTextCode"), QStringLiteral("TaxRep_Code"), {0, 0, 60, 14});
    d.addField(QStringLiteral("QRDBTextRate"), QStringLiteral("TaxRates_Rate"), {70, 0, 60, 14},
               RateMask);
    d.addField(QStringLiteral("QRDBTextDescription"), QStringLiteral("TaxRates_Description"),
               {140, 0, 300, 14});
    d.addField(QStringLiteral("QRDBTextGross"), QStringLiteral("GrossAmount"), {460, 0, 150, 14},
               PlainAmount, Qt::AlignRight);
    d.addField(QStringLiteral("QRDBTextVAT"), QStringLiteral("VATAmount"), {620, 0, 150, 14},
               PlainAmount, Qt::AlignRight);
    d.addField(QStringLiteral("QRDBTextNet"), QStringLiteral("NetAmount"), {780, 0, 150, 14},
               PlainAmount, Qt::AlignRight);

    Band& s = r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 210);
    s.addShape(QStringLiteral("QRShape2"), ShapeKind::HorizontalLine, {0, 0, 960, 3});
    addBoldLabel(s, QStringLiteral("QRLabelTotals"), QStringLiteral("TOTALS"), {140, 8, 200, 16});
    addBoldLabel(s, QStringLiteral("QRLabelTotalGross"), QStringLiteral("Gross"), {460, 8, 150, 16},
                 Qt::AlignRight);
    addBoldLabel(s, QStringLiteral("QRLabelTotalVAT"), QStringLiteral("VAT"), {620, 8, 150, 16},
                 Qt::AlignRight);
    addBoldLabel(s, QStringLiteral("QRLabelTotalNet"), QStringLiteral("Net"), {780, 8, 150, 16},
                 Qt::AlignRight);
    double y = 30;
    for (const TotalLine& line : TotalLines) {
        const QString name = QString::fromLatin1(line.name);
        s.addLabel(name, QString::fromLatin1(line.caption), {140, y, 300, 16});
        // Only the pointer to member is captured, with this. The figures are read from m_summary
        // when a value is asked for, which lets the layout exist before prepare() supplies them,
        // but it also ties the callbacks to this object's address.
        const auto total = line.total;
        addWorkedOutValue(s, name + QStringLiteral("Gross"), {460, y, 150, 16}, PlainAmount,
                          [this, total] {
                              const VatTotal& t = m_summary.*total;
                              // An empty total gives no value here, where gross() alone would
                              // still give an amount.
                              return t.isEmpty() ? QVariant() : QVariant::fromValue(t.gross());
                          });
        // VAT and net are optional independently of each other, so each is tested by itself.
        addWorkedOutValue(s, name + QStringLiteral("VAT"), {620, y, 150, 16}, PlainAmount,
                          [this, total] { return amountOrEmpty((m_summary.*total).vat); });
        addWorkedOutValue(s, name + QStringLiteral("Net"), {780, y, 150, 16}, PlainAmount,
                          [this, total] { return amountOrEmpty((m_summary.*total).net); });
        // The larger step separates sales from purchases: the lines fall at 30, 50 and 70, then at
        // 100, 120 and 140. The loop ends with y at 160, which puts the tax due at 164.
        y += line.total == &VatSummary::salesTotal ? 30 : 20;
    }
    addBoldLabel(s, QStringLiteral("QRLabelDue"), QStringLiteral("Total VAT Due:"),
                 {140, y + 4, 300, 16});
    // The tax due stands in the VAT column and has a value in every run, unlike the optional
    // totals above it.
    addWorkedOutValue(s, QStringLiteral("QRExprDue"), {620, y + 4, 150, 16},
                      QStringLiteral("###,###,##0.00"),
                      [this] { return QVariant::fromValue(m_summary.vatDue()); })
        .font = QFont(QStringLiteral("Arial"), 8, QFont::Bold);
}

// Changes the layout for good: nothing in this class puts the gross and net columns back. The
// captions come in the order title, tax column, sales, purchases, due.
void TqrfrmVAT::showTaxOnly(const QStringList& captions) {
    Report& r = m_report;
    const char* captioned[] = {"QRTitle", "QRLabelVAT", "QRLabelSales", "QRLabelPurchases",
                               "QRLabelDue"};
    // A caption that is missing or empty leaves the present one in place.
    for (int i = 0; i < 5; ++i)
        if (!captions.value(i).isEmpty())
            r.control(QString::fromLatin1(captioned[i]))->caption = captions[i];
    // The tax takes the place of the gross amount; gross and net are not printed.
    for (ReportControl* c : r.controls()) {
        const QString& n = c->name;
        // The endings catch the titles, fields and totals in one test, such as QRLabelNet,
        // QRDBTextNet and QRLabelSalesNet. The spreadsheet titles end in x and so have to be named
        // in full.
        if (n.endsWith(QLatin1String("Net")) || n.endsWith(QLatin1String("Gross")) ||
            n == QLatin1String("QRLabelNetx") || n == QLatin1String("QRLabelGrossx")) {
            // The controls are disabled, not removed, because prepare() still looks up the gross
            // and net titles by name.
            c->enabled = false;
        } else if (n.endsWith(QLatin1String("VAT")) || n == QLatin1String("QRLabelVATx") ||
                   n == QLatin1String("QRExprDue")) {
            // moveLeft() keeps the width, so the column goes from 620-770 to 460-610. The position
            // is absolute, and a second call therefore changes nothing more.
            c->geometry.moveLeft(460);
        }
    }
}

void TqrfrmVAT::prepare(const VatRun& run, const VatSummary& summary) {
    setVatHeader(m_report, run);
    // The spreadsheet's titles are the page header's, as they stand.
    for (const VatColumn& c : SummaryColumns)
        m_report.control(QString::fromLatin1(c.label) + QLatin1Char('x'))->caption =
            m_report.control(QString::fromLatin1(c.label))->caption;
    // The callbacks of the summary band read this copy, so the caller's summary need not outlive
    // the call.
    m_summary = summary;
    m_rows = std::make_unique<ListRowSource>(QStringList{"TaxRep_Code", "TaxRates_Rate",
                                                         "TaxRates_Description", "GrossAmount",
                                                         "VATAmount", "NetAmount", "Purchase"});
    for (const VatSummaryRow& row : m_summary.rows)
        m_rows->addRow({row.code, row.rate ? QVariant(*row.rate) : QVariant(), row.description,
                        QVariant::fromValue(row.gross()), QVariant::fromValue(row.vat),
                        QVariant::fromValue(row.net), row.purchase});
    m_report.source = m_rows.get();
}

TqrfrmVATDet::TqrfrmVATDet() : m_report(QStringLiteral("TqrfrmVATDet")) {
    Report& r = m_report;
    Band& h = addVatHeader(r, QStringLiteral("Detailed VAT report"));
    addBoldLabel(h, QStringLiteral("QRLabelCode"), QStringLiteral("Code"), {0, 92, 60, 16});
    addBoldLabel(h, QStringLiteral("QRLabelRate"), QStringLiteral("Rate %"), {70, 92, 60, 16});
    addBoldLabel(h, QStringLiteral("QRLabelDescription"), QStringLiteral("Description"),
                 {140, 92, 300, 16});

    // Lines of one tax code form a group. prepare() adds the rows in the order it receives them
    // and does not sort, so the caller has to deliver the lines of a code together.
    Band& g = r.addGroup(QStringLiteral("QRGroupCode"), QStringLiteral("TaxRep_Code"), 40, 26);
    g.addField(QStringLiteral("QRDBTextCode"), QStringLiteral("TaxRep_Code"), {0, 2, 60, 14}).font =
        QFont(QStringLiteral("Arial"), 8, QFont::Bold);
    g.addField(QStringLiteral("QRDBTextRate"), QStringLiteral("TaxRates_Rate"), {70, 2, 60, 14},
               RateMask);
    g.addField(QStringLiteral("QRDBTextDescription"), QStringLiteral("TaxRates_Description"),
               {140, 2, 300, 14});
    // The titles repeat with each group. Their left edges and widths are the same numbers as in
    // the detail fields below, and the two must be moved together.
    const VatColumn lineTitles[] = {
        {"QRLabelTransCode", "Trans code", 40, 70},   {"QRLabelKind", "Description", 120, 200},
        {"QRLabelTransDate", "Date", 330, 90},        {"QRLabelReference", "Reference", 430, 110},
        {"QRLabelNetAmount", "Net amount", 560, 150}, {"QRLabelVATAmount", "VAT amount", 720, 150}};
    for (const VatColumn& c : lineTitles)
        addBoldLabel(g, QString::fromLatin1(c.label), QString::fromLatin1(c.caption),
                     {c.left, 22, c.width, 16}, c.left >= 560 ? Qt::AlignRight : Qt::AlignLeft);

    Band& d = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 15);
    d.addField(QStringLiteral("QRDBTextType"), QStringLiteral("TaxRep_TypeCode"), {40, 0, 70, 14});
    d.addField(QStringLiteral("QRDBTextKind"), QStringLiteral("Description"), {120, 0, 200, 14});
    d.addField(QStringLiteral("QRDBTextDate"), QStringLiteral("TaxRep_Date"), {330, 0, 90, 14});
    d.addField(QStringLiteral("QRDBTextReference"), QStringLiteral("TaxRep_Reference"),
               {430, 0, 110, 14});
    // Despite its name, the column TaxRep_Gross holds the net amount: prepare() fills it from
    // row.net, and it prints under "Net amount".
    d.addField(QStringLiteral("QRDBTextNet"), QStringLiteral("TaxRep_Gross"), {560, 0, 150, 14},
               PlainAmount, Qt::AlignRight);
    d.addField(QStringLiteral("QRDBTextVAT"), QStringLiteral("TaxRep_VAT"), {720, 0, 150, 14},
               PlainAmount, Qt::AlignRight);

    Band& f = *g.groupFooter;
    f.addShape(QStringLiteral("QRShape2"), ShapeKind::HorizontalLine, {560, 0, 310, 3});
    addBoldLabel(f, QStringLiteral("QRLabelTotals"), QStringLiteral("Totals:"), {430, 5, 110, 16});
    for (const auto& [name, field, left] :
         {std::tuple{"QRExprNet", "TaxRep_Gross", 560.0}, {"QRExprVAT", "TaxRep_VAT", 720.0}}) {
        ReportControl& sum =
            f.addExpression(QString::fromLatin1(name), {left, 5, 150, 16}, Aggregate::Sum,
                            QString::fromLatin1(field), AmountMask);
        // Without the reset the sums would run on from code to code. If a first code has 100.00
        // and 50.00 and the next has 30.00, the footers show 150.00 and 30.00, not 150.00 and
        // 180.00.
        sum.resetAfterPrint = true;
    }
}

// The rows are copied into the report's own source, so the caller may pass a temporary list. The
// kinds are needed only during the call.
void TqrfrmVATDet::prepare(const VatRun& run, const std::vector<VatDetailRow>& rows,
                           const QStringList& kinds) {
    setVatHeader(m_report, run);
    // The group totals carry the home currency's symbol.
    applyReportCurrency(m_report, {QStringLiteral("QRExprNet"), QStringLiteral("QRExprVAT")}, 1);
    // The type codes do not run in the order of the captions: 3 and 5 are the sales invoice and
    // credit note, 4 and 6 those of purchases. Type 5 therefore takes the second caption, not the
    // third. An unknown type leaves the description empty, but its line and amounts stay in the
    // report.
    auto kind = [&](int type) {
        switch (type) {
        case 3:
            return kinds.value(0);
        case 5:
            return kinds.value(1);
        case 4:
            return kinds.value(2);
        case 6:
            return kinds.value(3);
        default:
            return QString();
        }
    };
    m_rows = std::make_unique<ListRowSource>(QStringList{
        "TaxRep_Code", "TaxRates_Rate", "TaxRates_Description", "TaxRep_TypeCode", "Description",
        "TaxRep_Date", "TaxRep_Reference", "TaxRep_Gross", "TaxRep_VAT"});
    for (const VatDetailRow& row : rows)
        m_rows->addRow({row.code, row.rate ? QVariant(*row.rate) : QVariant(), row.description,
                        row.typeCode, kind(row.typeCode), row.date, row.reference,
                        QVariant::fromValue(row.net), QVariant::fromValue(row.vat)});
    m_report.source = m_rows.get();
}

} // namespace orvel::ledger
