/*
 * Lays out one document behind an open item as a printable report, in memory and without printing
 * it. The constructor picks the layout by document kind: sales and receipts share a portrait page
 * of debit and credit lines, current and history invoices share a landscape page of item lines.
 * Each builder turns the header record into a one-row source for the report and the detail rows
 * into further sources for the sub-bands. The report only points at these sources, and m_sources
 * owns them. Invoice sums are worked out while the lines are copied, so total() answers right
 * after construction. translate() works on the finished controls and comes last.
 */
#include "receivables/inquiryprints.h"

#include "foundation/connection.h"
#include "foundation/money.h"
#include "platform/texts.h"
#include "report/masterlist.h"

#include <QSqlField>

namespace orvel::receivables {

using namespace orvel::report;

namespace {

// The leading "$" is also a marker: at its end buildInvoice looks for masks that start with it to
// find the controls whose currency symbol has to be adapted.
const QString AmountMask = QStringLiteral("$#,###,##0.00");
const QString PlainMask = QStringLiteral("#,###,##0.00");
const QString RatioMask = QStringLiteral("##0.00");

// One row: the record's columns and the computed values.
std::unique_ptr<ListRowSource> rowOf(const QSqlRecord& record,
                                     const QList<QPair<QString, QVariant>>& extra = {}) {
    // Names and values grow in step, since the row source matches them by position. The computed
    // values follow the record's columns and become fields like any other, so a band can name
    // "Cli_name" as freely as a database column.
    QStringList names;
    QVariantList values;
    for (int i = 0; i < record.count(); ++i) {
        names << record.fieldName(i);
        values << record.value(i);
    }
    for (const auto& [name, value] : extra) {
        names << name;
        values << value;
    }
    auto rows = std::make_unique<ListRowSource>(names);
    rows->addRow(values);
    return rows;
}

// A column the record lacks gives an invalid QVariant, which its callers then convert to 0 or
// empty text. This lets one builder read records whose columns differ.
QVariant valueOf(const QSqlRecord& r, const QString& name) {
    const int i = r.indexOf(name);
    return i < 0 ? QVariant() : r.value(i);
}

Currency moneyOf(const QSqlRecord& r, const QString& name) {
    return Currency::fromVariant(valueOf(r, name));
}

// A negative line number means there is no text. A number past the end of the list gives empty
// text too, because value() returns a default instead of failing.
QString lineOf(const InquiryPrintContext& c, int line) {
    return line < 0 ? QString() : c.messageLines.value(line);
}

QString yesNo(const InquiryPrintContext& c, const QVariant& flag) {
    return lineOf(c, flag.toInt() != 0 ? 8 : 9);
}

// Keeps the Currency type inside the variant, so the amount can be taken out again with
// value<Currency>(), as the payments of the invoice summary do.
QVariant moneyValue(Currency c) {
    return QVariant::fromValue(c);
}

// The bold font is a copy of the report's font as it stands at this moment. A builder therefore
// sets the report's font before it adds its first bold label; a later change would not reach
// labels already made.
ReportControl& boldLabel(Band& band, const QString& name, const QString& caption, QRectF rect,
                         Qt::Alignment align = Qt::AlignLeft) {
    ReportControl& l = band.addLabel(name, caption, rect, align);
    QFont f = band.report()->font;
    f.setBold(true);
    l.font = f;
    return l;
}

} // namespace

// Margin divides the profit by the sale, markup divides it by the cost. With a total of 200 and a
// cost of 150 the profit is 50, so the margin is 25.00 and the markup 33.33. A cost above the
// total gives a negative result: 100 against 120 is a margin of -20.00 and a markup of -16.67.
QString invoiceRatio(Currency total, Currency cost, bool markup, bool history) {
    const Currency divisor = markup ? cost : total;
    // Tested before the division, as a zero sale has no margin and a zero cost no markup.
    if (divisor.isZero())
        return history ? QStringLiteral("0") : QStringLiteral("0.00");
    const double ratio = (total - cost).toDouble() / divisor.toDouble() * 100.0;
    // The 'g' format with 15 digits drops trailing zeros and does not round to cents: the same
    // example gives "25" and "33.3333333333333" for a history invoice.
    if (history)
        return QString::number(ratio, 'g', 15);
    return QString::number(ratio, 'f', 2);
}

InquiryPrintout::InquiryPrintout(const ItemDocument& document, const InquiryPrintContext& context) {
    // Each case creates the report before it calls a builder, because the builders write straight
    // into *m_report. The report's name is the one translate() relies on to find its captions.
    switch (document.kind) {
    case ItemDocumentKind::Sale:
        m_report = std::make_unique<Report>(QStringLiteral("Tar04_qrfrm"));
        buildDistribution(document, context, false);
        break;
    case ItemDocumentKind::Receipt:
        m_report = std::make_unique<Report>(QStringLiteral("Tar04_qrfrm2"));
        buildDistribution(document, context, true);
        break;
    case ItemDocumentKind::CurrentInvoice:
        m_report = std::make_unique<Report>(QStringLiteral("Tar04_fa03_qrfrm"));
        buildInvoice(document, context, false);
        break;
    case ItemDocumentKind::HistoryInvoice:
        m_report = std::make_unique<Report>(QStringLiteral("Tar04_fa03_qrfrm2"));
        buildInvoice(document, context, true);
        break;
    // An empty report instead of none, so report() and translate() still have an object to work
    // on.
    case ItemDocumentKind::None:
        m_report = std::make_unique<Report>();
        break;
    }
}

InquiryPrintout::~InquiryPrintout() = default;

// An unknown name gives empty text, and so does every name on a sale or receipt, since only
// buildInvoice fills the totals.
QString InquiryPrintout::total(const QString& name) const {
    return m_totals.value(name);
}

void InquiryPrintout::translate(Connection& languages, const QString& langCode) {
    // The code becomes part of the table name, for example "ar04fr", so only these three are
    // looked up. With any other code the captions set by the builders stay.
    if (langCode == QLatin1String("en") || langCode == QLatin1String("fr") ||
        langCode == QLatin1String("enu"))
        translateListCaptions(*m_report, languages, QStringLiteral("ar04") + langCode);
    // Repeated after the translation, which may have put other captions on the two tax titles.
    applyTaxTitles();
}

void InquiryPrintout::applyTaxTitles() {
    // Empty for sales, receipts and invoices under tax system 0. The test matters for the first
    // two, whose own QRLabel14 and QRLabel15 are ordinary captions that must not be overwritten.
    if (m_taxTitles.isEmpty())
        return;
    // The first title goes to QRLabel14 and the second to QRLabel15, the two tax columns in the
    // invoice's page header. Renaming those labels means changing this loop too.
    for (int i = 0; i < 2; ++i)
        if (ReportControl* c = m_report->control(QStringLiteral("QRLabel%1").arg(14 + i)))
            c->caption = m_taxTitles[i];
}

void InquiryPrintout::buildDistribution(const ItemDocument& d, const InquiryPrintContext& c,
                                        bool receipt) {
    Report& r = *m_report;
    r.page.pageSize = QPageSize(QPageSize::Letter);
    r.page.orientation = QPageLayout::Portrait;
    r.font = QFont(QStringLiteral("Arial"), 9);
    const QSqlRecord& h = d.header;

    Band& header = r.addBand(BandType::PageHeader, QStringLiteral("PageHeaderBand1"), 48);
    header
        .addLabel(QStringLiteral("QRLabel1"),
                  receipt ? QStringLiteral("Cash receipts")
                          : QStringLiteral("Sales and adjustments"),
                  {180, 0, 360, 20}, Qt::AlignHCenter)
        .font = QFont(QStringLiteral("Arial"), 12, QFont::Bold);
    header.addLabel(QStringLiteral("QRLabel2"),
                    receipt ? QStringLiteral("Time entered:") : QStringLiteral("Time of entry:"),
                    {0, 26, 100, 16});
    header.addField(QStringLiteral("QRDBStamp"), QStringLiteral("Stamp"), {100, 26, 120, 16});
    header.addLabel(QStringLiteral("QRLabel3"), QStringLiteral("Entered by:"), {480, 26, 90, 16});
    header.addField(QStringLiteral("QRDBUser"), QStringLiteral("user"), {570, 26, 150, 16});

    // Values the header record does not hold itself. They travel in the same row, so the detail
    // band can show them through ordinary fields.
    QList<QPair<QString, QVariant>> extra{{QStringLiteral("Cli_name"), c.clientName},
                                          {QStringLiteral("Cli_adr1"), c.adr1},
                                          {QStringLiteral("Cli_adr2"), c.adr2},
                                          {QStringLiteral("Cli_city"), c.city},
                                          {QStringLiteral("Cli_prov"), c.province}};
    if (receipt) {
        extra << qMakePair(QStringLiteral("not_from_client"),
                           QVariant(yesNo(c, valueOf(h, QStringLiteral("Not_from_cli")))))
              << qMakePair(QStringLiteral("NSF"),
                           QVariant(yesNo(c, valueOf(h, QStringLiteral("Nsf_cheque")))));
    } else {
        // The type code is first turned into a line number of the screen's messages. A negative
        // number leaves the type blank on the printout.
        extra << qMakePair(QStringLiteral("dir_cash_sale"),
                           QVariant(yesNo(c, valueOf(h, QStringLiteral("Direct_cash_sale")))))
              << qMakePair(QStringLiteral("strType"),
                           QVariant(lineOf(
                               c, itemTypeLine(valueOf(h, QStringLiteral("Trx_type")).toString(),
                                               false))));
    }
    // The vector holds pointers, so the source stays at the same address when later sources are
    // added, and the raw pointer given to the report remains good as long as this object lives.
    m_sources.push_back(rowOf(h, extra));
    r.source = m_sources.back().get();

    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), receipt ? 176 : 176);
    int n = 1;
    // Adds a caption and, 132 units to its right, its field. Both names come from the running
    // number n: the first call makes QRLabel11 and QRDBText1, the second QRLabel12 and QRDBText2.
    // The order of the calls therefore fixes the names, and inserting a pair in the middle renames
    // all the controls after it.
    auto pair = [&](const char* caption, const char* field, double x, double y, double w = 160) {
        detail.addLabel(QStringLiteral("QRLabel%1").arg(10 + n), QString::fromUtf8(caption),
                        {x, y, 130, 16});
        detail.addField(QStringLiteral("QRDBText%1").arg(n), QString::fromLatin1(field),
                        {x + 132, y, w, 16});
        ++n;
    };
    pair("Client code", "Client", 0, 0, 90);
    detail.addField(QStringLiteral("QRDBName"), QStringLiteral("Cli_name"), {230, 0, 300, 16});
    if (receipt) {
        pair("Receipt not from a client", "not_from_client", 0, 20, 60);
        pair("Transaction date", "Date", 0, 40, 100);
        pair("Reference", "Reference", 0, 60, 100);
        pair("NSF cheque", "NSF", 360, 40, 60);
        pair("Deposit number", "DepositNumber", 360, 60, 100);
    } else {
        detail.addField(QStringLiteral("QRDBAdr1"), QStringLiteral("Cli_adr1"), {230, 16, 300, 16});
        detail.addField(QStringLiteral("QRDBAdr2"), QStringLiteral("Cli_adr2"), {230, 32, 300, 16});
        detail.addField(QStringLiteral("QRDBCity"), QStringLiteral("Cli_city"), {230, 48, 200, 16});
        detail.addField(QStringLiteral("QRDBProv"), QStringLiteral("Cli_prov"), {432, 48, 100, 16});
        pair("Direct cash sale", "dir_cash_sale", 540, 0, 40);
        pair("Transaction date", "Date", 0, 70, 90);
        pair("Due date", "Due_date", 0, 88, 90);
        pair("Transaction type", "strType", 360, 70, 120);
        pair("Invoice number", "Reference", 360, 88, 100);
        pair("Debit/Credit reference", "Dr_cr_reference", 360, 106, 100);
    }
    detail.addLabel(QStringLiteral("QRLabelComments"), QStringLiteral("Comments"),
                    {0, 110, 130, 16});
    ReportControl& memo = detail.addField(QStringLiteral("QRDBComments"),
                                          QStringLiteral("Comments"), {132, 110, 580, 40});
    // Long comments wrap inside the 40 units of this field, which ends at 150, just above the
    // column titles at 158.
    memo.wordWrap = true;
    // The titles of the distribution lines stand at the foot of the detail band, so they print
    // once above the lines. Their left edges of 0, 92, 400 and 560 are repeated by the fields of
    // SubDetailLines; move both together.
    boldLabel(detail, QStringLiteral("QRLabelAccount"),
              receipt ? QStringLiteral("Account") : QStringLiteral("Account #"), {0, 158, 90, 16});
    boldLabel(detail, QStringLiteral("QRLabelDescription"), QStringLiteral("Description"),
              {92, 158, 300, 16});
    boldLabel(detail, QStringLiteral("QRLabelDebit"), QStringLiteral("Debit"), {400, 158, 150, 16},
              Qt::AlignRight);
    boldLabel(detail, QStringLiteral("QRLabelCredit"), QStringLiteral("Credit"),
              {560, 158, 150, 16}, Qt::AlignRight);

    // Distribution lines with an amount, among the places of the printout.
    auto lines = std::make_unique<ListRowSource>(
        QStringList{QStringLiteral("Account"), QStringLiteral("desc"), QStringLiteral("Debit"),
                    QStringLiteral("Credit")});
    // The header record keeps its distribution in numbered columns, Account1, Debit1, Credit1 and
    // so on. This is the highest number read for each kind of document.
    const int places = receipt ? 20 : 11;
    for (int k = 1; k <= places; ++k) {
        const Currency debit = moneyOf(h, QStringLiteral("Debit%1").arg(k));
        const Currency credit = moneyOf(h, QStringLiteral("Credit%1").arg(k));
        // Unused places are left out and the rest close up: with amounts only in places 1 and 3,
        // two rows print one under the other.
        if (debit.isZero() && credit.isZero())
            continue;
        const int account = valueOf(h, QStringLiteral("Account%1").arg(k)).toInt();
        // The look-up is optional. Calling an empty std::function would throw, so without one the
        // description stays blank.
        lines->addRow({account, c.accountDescription ? c.accountDescription(account) : QString(),
                       moneyValue(debit), moneyValue(credit)});
    }
    Band& sub = r.addBand(BandType::SubDetail, QStringLiteral("SubDetailLines"), 16);
    sub.addField(QStringLiteral("QRDBAccount"), QStringLiteral("Account"), {0, 0, 90, 16});
    sub.addField(QStringLiteral("QRDBDesc"), QStringLiteral("desc"), {92, 0, 300, 16});
    sub.addField(QStringLiteral("QRDBDebit"), QStringLiteral("Debit"), {400, 0, 150, 16},
                 AmountMask, Qt::AlignRight);
    sub.addField(QStringLiteral("QRDBCredit"), QStringLiteral("Credit"), {560, 0, 150, 16},
                 AmountMask, Qt::AlignRight);
    m_sources.push_back(std::move(lines));
    sub.source = m_sources.back().get();

    QStringList masks{AmountMask, AmountMask, AmountMask, AmountMask};
    if (receipt) {
        // The invoices paid, under their titles (the first row of the band).
        auto paid = std::make_unique<ListRowSource>(
            QStringList{QStringLiteral("_title"), QStringLiteral("Invoice"),
                        QStringLiteral("Invoice_date"), QStringLiteral("Invoice_due_date"),
                        QStringLiteral("Invoice_amount"), QStringLiteral("Invoice_payment")});
        // This row carries only the _title flag. It is added before the invoices and without
        // looking at their number, so the titles appear even when the receipt paid none.
        paid->addRow({true});
        for (const QSqlRecord& l : d.lines)
            paid->addRow({false, valueOf(l, QStringLiteral("Invoice")),
                          valueOf(l, QStringLiteral("Invoice_date")),
                          valueOf(l, QStringLiteral("Invoice_due_date")),
                          moneyValue(moneyOf(l, QStringLiteral("Invoice_amount"))),
                          moneyValue(moneyOf(l, QStringLiteral("Invoice_payment")))});
        Band& inv = r.addBand(BandType::SubDetail, QStringLiteral("SubDetailInvoices"), 18);
        // One entry describes both the title and the field of a column, and both get the same
        // rectangle. They do not print over each other because beforePrint shows only one of the
        // two kinds for a row.
        const QList<std::tuple<const char*, const char*, const char*, QRectF, bool>> columns{
            {"QRLabelInvoice", "Invoice", "Invoice", {0, 1, 100, 16}, false},
            {"QRLabelInvDate", "Date", "Invoice_date", {110, 1, 100, 16}, false},
            {"QRLabelDueDate", "Due date", "Invoice_due_date", {220, 1, 100, 16}, false},
            {"QRLabelAmount", "Amount", "Invoice_amount", {400, 1, 150, 16}, true},
            {"QRLabelPayment", "Payment", "Invoice_payment", {560, 1, 150, 16}, true}};
        for (const auto& [label, caption, field, rect, money] : columns) {
            boldLabel(inv, QString::fromLatin1(label), QString::fromLatin1(caption), rect,
                      money ? Qt::AlignRight : Qt::AlignLeft);
            inv.addField(QStringLiteral("QRDB") + QString::fromLatin1(field),
                         QString::fromLatin1(field), rect, money ? AmountMask : QString(),
                         money ? Qt::AlignRight : Qt::AlignLeft);
        }
        // Runs for each row and sets every control both ways, since the same controls serve all
        // rows: on the title row the labels are on and the fields off, on an invoice row the
        // reverse.
        inv.beforePrint = [](Band& band, const EvalContext& ctx) {
            const bool title = ctx.field(QStringLiteral("_title")).toBool();
            for (const auto& control : band.controls)
                control->enabled = (control->kind == ControlKind::Label) == title;
            return true;
        };
        m_sources.push_back(std::move(paid));
        inv.source = m_sources.back().get();
        masks << AmountMask << AmountMask;
    }
    // The offset keeps 0 free: a client currency of 0 is passed as 1, while the invoices pass 0 to
    // print without a symbol. The adapted masks are read back from the same list below.
    ApplyCurrencyToReport(masks, c.clientCurrency + 1);
    const QStringList amountControls{"QRDBDebit", "QRDBCredit", "QRDBInvoice_amount",
                                     "QRDBInvoice_payment"};
    // Masks and controls are paired by position. A sale has no invoice columns, so the look-up of
    // the last two names finds nothing and they are skipped.
    for (int i = 0; i < amountControls.size(); ++i)
        if (ReportControl* control = r.control(amountControls[i]))
            control->mask = masks.value(i, AmountMask);
}

void InquiryPrintout::buildInvoice(const ItemDocument& d, const InquiryPrintContext& c,
                                   bool history) {
    Report& r = *m_report;
    r.page.pageSize = QPageSize(QPageSize::Letter);
    r.page.orientation = QPageLayout::Landscape;
    r.font = QFont(QStringLiteral("Arial"), 8);
    // Current and history invoices have the same columns under different prefixes, such as
    // Fahdr_stamp and Fahdra_stamp. Building each name from hp or lp lets one layout serve both.
    const QString hp = history ? QStringLiteral("Fahdra_") : QStringLiteral("Fahdr_");
    const QString lp = history ? QStringLiteral("Fadeta_") : QStringLiteral("Fadet_");
    const QSqlRecord& h = d.header;

    Band& header = r.addBand(BandType::PageHeader, QStringLiteral("PageHeaderBand1"), 44);
    header.addLabel(QStringLiteral("QRLabel1"),
                    history ? QStringLiteral("Time of entry:") : QStringLiteral("Time entered:"),
                    {0, 0, 90, 14});
    header.addField(QStringLiteral("QRDBStamp"), hp + QStringLiteral("stamp"), {92, 0, 120, 14});
    header.addLabel(QStringLiteral("QRLabel2"), QStringLiteral("Entered by:"), {700, 0, 90, 14});
    header.addField(QStringLiteral("QRDBUser"), hp + QStringLiteral("user"), {792, 0, 160, 14});
    const bool numberedTaxes = c.taxSystem != 0;
    // Left edge and width of each title match those of the field below it in SubDetailLines, and
    // the sums in the summary band use the same edges again. A column that moves has to move in
    // all three places.
    const QList<std::tuple<const char*, const char*, double, double, bool>> titles{
        {"QRLabel10", "Description", 150, 200, false}, {"QRLabel11", "Quantity", 352, 70, true},
        {"QRLabel12", "Unit Price", 424, 70, true},    {"QRLabel13", "Discount", 496, 50, true},
        {"QRLabel14", "GST", 548, 60, true},           {"QRLabel15", "PST", 610, 60, true},
        {"QRLabel16", "Line Total", 672, 80, true},    {"QRLabel17", "Cost", 754, 70, true},
        {"QRLabel18", "Margin %", 826, 60, true},      {"QRLabel19", "Markup %", 888, 60, true}};
    for (const auto& [name, caption, left, width, right] : titles)
        boldLabel(header, QString::fromLatin1(name), QString::fromLatin1(caption),
                  {left, 26, width, 14}, right ? Qt::AlignRight : Qt::AlignLeft);
    boldLabel(header, QStringLiteral("QRLabel20"), QStringLiteral("Invoice"), {0, 16, 70, 14});
    boldLabel(header, QStringLiteral("QRLabel21"), QStringLiteral("Date"), {72, 16, 70, 14});
    boldLabel(header, QStringLiteral("QRLabel22"), QStringLiteral("Client"), {150, 16, 200, 14});
    // Under tax system 0 the list stays empty, and the columns keep the captions GST and PST. The
    // labels must already exist when applyTaxTitles() runs, as it finds them by name.
    if (numberedTaxes)
        m_taxTitles = {msg("ar03.tax1", c.language), msg("ar03.tax2", c.language)};
    applyTaxTitles();

    QList<QPair<QString, QVariant>> extra{
        {QStringLiteral("Cli_code"), c.clientCode},
        {QStringLiteral("Cli_name"), c.clientName},
        {QStringLiteral("terms"),
         c.termsDescription ? c.termsDescription(valueOf(h, hp + "terms").toInt()) : QString()}};
    m_sources.push_back(rowOf(h, extra));
    r.source = m_sources.back().get();

    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 20);
    detail.addField(QStringLiteral("QRDBInvoice"), hp + QStringLiteral("invoice"), {0, 0, 70, 14});
    detail.addField(QStringLiteral("QRDBDate"), hp + QStringLiteral("date"), {72, 0, 70, 14});
    detail.addField(QStringLiteral("QRDBClient"), QStringLiteral("Cli_code"), {150, 0, 80, 14});
    detail.addField(QStringLiteral("QRDBName"), QStringLiteral("Cli_name"), {232, 0, 240, 14});
    detail.addLabel(QStringLiteral("QRLabel23"), QStringLiteral("Sales rep:"), {480, 0, 70, 14});
    detail.addField(QStringLiteral("QRDBSlsm"), hp + QStringLiteral("slsm"), {552, 0, 80, 14});
    detail.addLabel(QStringLiteral("QRLabel24"), QStringLiteral("Store:"), {640, 0, 50, 14});
    detail.addField(QStringLiteral("QRDBStore"), hp + QStringLiteral("store"), {692, 0, 60, 14});

    // The lines, with their margin and markup, and the running sums of the printout.
    const QStringList names{
        QStringLiteral("line_code"), QStringLiteral("item_code"), QStringLiteral("desc"),
        QStringLiteral("qty_ship"),  QStringLiteral("price"),     QStringLiteral("discount"),
        QStringLiteral("tax1"),      QStringLiteral("tax2"),      QStringLiteral("total"),
        QStringLiteral("cost"),      QStringLiteral("Margin"),    QStringLiteral("Markup"),
        QStringLiteral("Serial"),    QStringLiteral("_comment")};
    auto lines = std::make_unique<ListRowSource>(names);
    Currency sumTax1, sumTax2, sumTotal, sumCost;
    for (const QSqlRecord& l : d.lines) {
        const Currency total = moneyOf(l, lp + "total");
        const Currency cost = Currency::fromVariant(valueOf(l, lp + "cost"));
        const Currency tax1 = moneyOf(l, lp + "tax1");
        const Currency tax2 = moneyOf(l, lp + "tax2");
        sumTax1 += tax1;
        sumTax2 += tax2;
        sumTotal += total;
        sumCost += cost;
        // A line without a code and without an ordered quantity is taken as free text. A null
        // quantity converts to 0 and counts as none.
        const bool comment = valueOf(l, lp + "line_code").toString().trimmed().isEmpty() &&
                             valueOf(l, lp + "qty_order").toDouble() == 0;
        // The same formula as invoiceRatio, but a zero divisor leaves the cell blank here, where
        // the totals print a zero.
        auto ratio = [&](bool markup) -> QVariant {
            const Currency divisor = markup ? cost : total;
            if (divisor.isZero())
                return {};
            return QString::number((total - cost).toDouble() / divisor.toDouble() * 100.0, 'f', 2);
        };
        // The values follow the order of names above, one for each. A new column has to be put at
        // the same place in both lists.
        lines->addRow({valueOf(l, lp + "line_code"), valueOf(l, lp + "item_code"),
                       valueOf(l, lp + "desc"), valueOf(l, lp + "qty_ship").toDouble(),
                       valueOf(l, lp + "price").toDouble(), valueOf(l, lp + "discount").toDouble(),
                       moneyValue(tax1), moneyValue(tax2), moneyValue(total), moneyValue(cost),
                       ratio(false), ratio(true), valueOf(l, lp + "Serial").toString().trimmed(),
                       comment});
    }
    Band& sub = r.addBand(BandType::SubDetail, QStringLiteral("SubDetailLines"), 15);
    // An empty mask marks a text column, and the loop below uses that to choose the alignment:
    // text to the left, numbers to the right. Only the history invoice gives its total and cost
    // the mask with a symbol.
    const QList<std::tuple<const char*, double, double, QString>> fields{
        {"line_code", 0, 40, QString()},
        {"item_code", 42, 106, QString()},
        {"desc", 150, 200, QString()},
        {"qty_ship", 352, 70, PlainMask},
        {"price", 424, 70, PlainMask},
        {"discount", 496, 50, RatioMask},
        {"tax1", 548, 60, PlainMask},
        {"tax2", 610, 60, PlainMask},
        {"total", 672, 80, history ? AmountMask : PlainMask},
        {"cost", 754, 70, history ? AmountMask : PlainMask},
        {"Margin", 826, 60, RatioMask},
        {"Markup", 888, 60, RatioMask}};
    for (const auto& [field, left, width, mask] : fields)
        sub.addField(QStringLiteral("QRDB_") + QString::fromLatin1(field),
                     QString::fromLatin1(field), {left, 0, width, 14}, mask,
                     mask.isEmpty() ? Qt::AlignLeft : Qt::AlignRight);
    // A free-text line shows its description alone; without this its zero quantity and amounts
    // would print beside it. The controls are switched back on for the next ordinary line.
    sub.beforePrint = [](Band& band, const EvalContext& ctx) {
        const bool comment = ctx.field(QStringLiteral("_comment")).toBool();
        for (const auto& control : band.controls)
            control->enabled = !comment || control->field == QLatin1String("desc");
        return true;
    };
    Band& serial = sub.addChild(QStringLiteral("ChildSerial"), 15);
    serial.addLabel(QStringLiteral("QRLabel25"), QStringLiteral("Serial number:"),
                    {150, 0, 100, 14});
    serial.addField(QStringLiteral("QRDBSerial"), QStringLiteral("Serial"), {252, 0, 200, 14});
    // The serial number was trimmed when the row was built, so one made of spaces counts as empty
    // here and its line is not wanted.
    serial.beforePrint = [](Band&, const EvalContext& ctx) {
        return !ctx.field(QStringLiteral("Serial")).toString().isEmpty();
    };
    m_sources.push_back(std::move(lines));
    sub.source = m_sources.back().get();

    // The totals of the lines printed, then the payments.
    const Currency sales = sumTotal + sumTax1 + sumTax2;
    // Sales include both taxes, while margin and markup below use the sum before tax. With lines
    // of 200, taxes of 10 and 20 and a cost of 150, the total sales are 230.00 but a current
    // invoice's margin is still 25.00.
    m_totals.insert(QStringLiteral("TotalSales"), formatAmount(sales));
    m_totals.insert(QStringLiteral("TotalCost"), formatAmount(sumCost));
    m_totals.insert(QStringLiteral("Margin"), invoiceRatio(sumTotal, sumCost, false, history));
    m_totals.insert(QStringLiteral("Markup"), invoiceRatio(sumTotal, sumCost, true, history));
    QStringList payNames;
    QVariantList payValues;
    // Names are counted from 0 and the amount columns from 1, so name k belongs to pmt k+1.
    // Methods without a name are skipped in both lists at once, which keeps them aligned: with
    // only the first and third named, PaymentName2 stands beside the amount of pmt3.
    for (int k = 0; k < 10; ++k)
        if (!c.paymentNames[k].trimmed().isEmpty()) {
            payNames << c.paymentNames[k];
            payValues << moneyValue(moneyOf(h, hp + QStringLiteral("pmt%1").arg(k + 1)));
        }
    // The height grows with the payments, which start at 60 and take 15 each. Three of them end at
    // 104 in a band of 123.
    Band& totals =
        r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 78 + 15 * payNames.size());
    totals.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {548, 0, 400, 4});
    const std::tuple<const char*, Currency, double, double> sums[] = {
        {"SumTax1", sumTax1, 548, 60},
        {"SumTax2", sumTax2, 610, 60},
        {"SumTotal", sumTotal, 672, 80},
        {"SumCost", sumCost, 754, 70}};
    for (const auto& [name, value, left, width] : sums)
        totals.addLabel(QString::fromLatin1(name), formatAmount(value), {left, 4, width, 14},
                        Qt::AlignRight);
    totals.addLabel(QStringLiteral("QRLabel26"),
                    history ? QStringLiteral("Total sales") : QStringLiteral("Total sales:"),
                    {548, 24, 120, 14});
    totals.addLabel(QStringLiteral("TotalSales"), formatAmount(sales), {672, 24, 80, 14},
                    Qt::AlignRight);
    totals.addLabel(QStringLiteral("QRLabel27"),
                    history ? QStringLiteral("Total cost") : QStringLiteral("Total cost:"),
                    {548, 40, 120, 14});
    totals.addLabel(QStringLiteral("TotalCost"), formatAmount(sumCost), {672, 40, 80, 14},
                    Qt::AlignRight);
    totals.addLabel(QStringLiteral("QRLabel28"), QStringLiteral("Margin %"), {760, 24, 70, 14});
    // Taken from m_totals rather than computed again, so the paper and total() show the same text.
    totals.addLabel(QStringLiteral("Margin"), m_totals.value("Margin"), {832, 24, 116, 14},
                    Qt::AlignRight);
    totals.addLabel(QStringLiteral("QRLabel29"), QStringLiteral("Markup %"), {760, 40, 70, 14});
    totals.addLabel(QStringLiteral("Markup"), m_totals.value("Markup"), {832, 40, 116, 14},
                    Qt::AlignRight);
    for (int i = 0; i < payNames.size(); ++i) {
        totals.addLabel(QStringLiteral("PaymentName%1").arg(i + 1), payNames[i],
                        {0, 60.0 + 15 * i, 150, 14});
        // Payments are formatted here as fixed label text, so the change of masks below does not
        // touch them.
        totals.addLabel(QStringLiteral("Payment%1").arg(i + 1),
                        formatAmount(payValues[i].value<Currency>()), {152, 60.0 + 15 * i, 100, 14},
                        Qt::AlignRight);
    }
    // The invoices print their amounts without a symbol.
    QStringList masks;
    QStringList controls;
    // Names and masks are collected side by side, because the currency call works on a plain list
    // of masks. The loop after it puts each mask back on the control it came from.
    for (ReportControl* control : r.controls())
        if (control->mask.startsWith(QLatin1Char('$')))
            controls << control->name, masks << control->mask;
    ApplyCurrencyToReport(masks, 0);
    for (int i = 0; i < controls.size(); ++i)
        r.control(controls[i])->mask = masks[i];
}

} // namespace orvel::receivables
