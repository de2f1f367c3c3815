/*
 * Reads the client rows for the list and lays out its two forms: a summary with one line per
 * client and a detailed form with seven. clientListRows reads the table in the chosen order, keeps
 * the clients that clientListIncludes accepts and turns the tax flags into marks. Tar03_qrfrm
 * builds titles and fields at fixed positions in its constructor; translate afterwards replaces
 * captions by control name. The column names tie the rows to the fields, and the control names tie
 * the layout to the translation, so both have to agree.
 */
#include "receivables/ar03_report.h"

#include "foundation/connection.h"
#include "platform/texts.h"
#include "report/masterlist.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace orvel::receivables {

using namespace orvel::report;

namespace {

// The order matters: clientListRows addresses these columns by number. 0 is the code, 10 and 11
// the tax flags, 12 the territory, 13 the salesrep and 14 to 16 the three dates. A column added
// before the end shifts those numbers.
const QStringList& listColumns() {
    static const QStringList columns{
        "Cli_code",         "Cli_name",         "Cli_adr1",           "Cli_adr2",
        "Cli_city",         "Cli_prov",         "Cli_country",        "Cli_postal_code",
        "Cli_tel",          "Cli_ship_via",     "Cli_tax_pro",        "Cli_tax_fed",
        "Cli_terr",         "Cli_salesrep",     "Cli_date_last_sale", "Cli_date_last_pmt",
        "Cli_date_created", "Cli_credit_limit", "Cli_discount",       "Cli_charge_to"};
    return columns;
}

} // namespace

// A client must pass every test. The territory is compared exactly and counts when one is given;
// client and salesrep codes are each tested against their own range.
bool clientListIncludes(const ClientListSelection& s, const QString& code, bool inactive,
                        const QString& territory, const QString& salesrep) {
    if (!statusIncludes(s.accounts, inactive))
        return false;
    if (!s.territory.isEmpty() && territory != s.territory)
        return false;
    return codeInRange(code, s.fromClient, s.toClient) &&
           codeInRange(salesrep, s.fromSalesrep, s.toSalesrep);
}

std::unique_ptr<ListRowSource> clientListRows(Connection& company,
                                              const ClientListSelection& selection) {
    // The SQL sets the order and the filter is applied here, row by row. In salesrep order the
    // client code decides between clients of the same rep. The filter refers to the caller's
    // `selection`, so it may be used only while that object lives.
    return readListRows(
        company,
        selection.bySalesrep
            ? QStringLiteral("SELECT * FROM cli ORDER BY cli_salesrep ASC, cli_code ASC")
            : QStringLiteral("SELECT * FROM cli ORDER BY cli_code ASC"),
        listColumns(), QStringLiteral("Cli_Inactive"),
        [&](const QVariantList& row, bool inactive) {
            return clientListIncludes(selection, row[0].toString(), inactive, row[12].toString(),
                                      row[13].toString());
        },
        {14, 15, 16},
        // Flags print as a mark.
        [](QVariantList& row) {
            // Any value other than zero prints as "X" and zero as a blank; the numbers are
            // Cli_tax_pro and Cli_tax_fed in listColumns.
            for (int flag : {10, 11})
                row[flag] = row[flag].toInt() != 0 ? QStringLiteral("X") : QString();
        });
}

// The two forms share title names but not positions, and the summary has no tax titles at all,
// which translate has to allow for.
Tar03_qrfrm::Tar03_qrfrm(bool summary)
    : MasterList(summary ? QStringLiteral("Tar03_qrfrm_2") : QStringLiteral("Tar03_qrfrm"),
                 summary) {
    Report& r = m_report;
    QFont bold = r.font;
    bold.setBold(true);
    Band& header = report::addPageHeader(r, report::PageHeaderStyle::MasterList,
                                         QStringLiteral("List of Clients"), 104);

    // Column titles: name, caption, left, width (the spreadsheet band's own in one row).
    using Title = ListTitle;
    // Left and width are repeated by the fields of the detail band below, so a column is moved or
    // resized in both places. Neighbours stand 2 apart: Client ends at 60 and Name/Address starts
    // at 62. The last column ends at 720 in both forms (672 + 48 and 665 + 55), the width of the
    // line under the titles.
    const QList<Title> titles =
        summary ? QList<Title>{{"QRLabel10", "Client", 0, 60},
                               {"QRLabel11", "Name/Address", 62, 170},
                               {"QRLabel12", "Telephone", 234, 80},
                               {"QRLabel13", "Ship via", 316, 80},
                               {"QRLabel14", "Ter", 398, 30},
                               {"QRLabel15", "Salesrep", 430, 55},
                               {"QRLabel16", "Bill to", 487, 55},
                               {"QRLabel17", "Creation", 544, 62},
                               {"QRLabel18", "Credit", 608, 62},
                               {"QRLabel19", "Dis", 672, 48}}
                : QList<Title>{
                      {"QRLabel10", "Client", 0, 60},      {"QRLabel11", "Name/Address", 62, 170},
                      {"QRLabel12", "Telephone", 234, 80}, {"QRLabel13", "Ship via", 316, 80},
                      {"QRLabel20", "Tax", 398, 50},       {"QRLabel14", "Ter", 450, 28},
                      {"QRLabel15", "Salesrep", 480, 55},  {"QRLabel16", "Lst sale", 537, 62},
                      {"QRLabel18", "Credit", 601, 62},    {"QRLabel19", "Dis", 665, 55}};
    addListTitles(r, header, titles, 66, &spreadsheetExport);
    // Second line of the tax title: it shares the left edge of "Tax", 398, and sits 14 below that
    // title's 66.
    if (!summary)
        header
            .addLabel(QStringLiteral("QRLabel21"), QStringLiteral("Provincial"), {398, 80, 60, 14})
            .font = bold;
    header.addShape(QStringLiteral("QRShape2"), ShapeKind::HorizontalLine, {0, 98, 720, 4});

    if (summary) {
        Band& d = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 15);
        const QList<QPair<const char*, QRectF>> fields{
            {"Cli_code", {0, 0, 60, 14}},           {"Cli_name", {62, 0, 170, 14}},
            {"Cli_tel", {234, 0, 80, 14}},          {"Cli_ship_via", {316, 0, 80, 14}},
            {"Cli_terr", {398, 0, 30, 14}},         {"Cli_salesrep", {430, 0, 55, 14}},
            {"Cli_charge_to", {487, 0, 55, 14}},    {"Cli_date_created", {544, 0, 62, 14}},
            {"Cli_credit_limit", {608, 0, 62, 14}}, {"Cli_discount", {672, 0, 48, 14}}};
        // Names are numbered in list order, so a field inserted in the middle renames those after
        // it. The same name can mean different fields in the two forms: QRDBText5 is Cli_terr here
        // and Cli_tax_pro in the detailed form.
        int n = 1;
        for (const auto& [field, rect] : fields)
            d.addField(QStringLiteral("QRDBText%1").arg(n++), QString::fromLatin1(field), rect);
    } else {
        Band& d = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 106);
        const QList<QPair<const char*, QRectF>> fields{{"Cli_code", {0, 0, 60, 14}},
                                                       {"Cli_name", {62, 0, 170, 14}},
                                                       {"Cli_tel", {234, 0, 80, 14}},
                                                       {"Cli_ship_via", {316, 0, 80, 14}},
                                                       {"Cli_tax_pro", {410, 0, 30, 14}},
                                                       {"Cli_terr", {450, 0, 28, 14}},
                                                       {"Cli_salesrep", {480, 0, 55, 14}},
                                                       {"Cli_date_last_sale", {537, 0, 62, 14}},
                                                       {"Cli_credit_limit", {601, 0, 62, 14}},
                                                       {"Cli_discount", {665, 0, 55, 14}},
                                                       {"Cli_adr1", {62, 15, 170, 14}},
                                                       {"Cli_adr2", {62, 30, 170, 14}},
                                                       {"Cli_city", {62, 45, 170, 14}},
                                                       {"Cli_prov", {62, 60, 170, 14}},
                                                       {"Cli_country", {62, 75, 170, 14}},
                                                       {"Cli_postal_code", {62, 90, 170, 14}},
                                                       {"Cli_date_last_pmt", {537, 15, 62, 14}},
                                                       {"Cli_date_created", {537, 30, 62, 14}},
                                                       {"Cli_tax_fed", {410, 45, 30, 14}},
                                                       {"Cli_charge_to", {480, 45, 55, 14}}};
        int n = 1;
        for (const auto& [field, rect] : fields)
            d.addField(QStringLiteral("QRDBText%1").arg(n++), QString::fromLatin1(field), rect);
        // These titles belong to the detail band, so they print again with each client: "Federal"
        // and "Tax" stand above the federal mark at 45, and "Bill to" above its code.
        d.addLabel(QStringLiteral("QRLabel22"), QStringLiteral("Federal"), {398, 15, 60, 14});
        d.addLabel(QStringLiteral("QRLabel23"), QStringLiteral("Tax"), {398, 30, 60, 14});
        d.addLabel(QStringLiteral("QRLabel24"), QStringLiteral("Bill to"), {480, 30, 55, 14});
    }
    // The band type is unrelated to the `summary` flag: both forms get this closing band.
    r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 10);
}

void Tar03_qrfrm::translate(Connection& languages, const QString& langCode, int taxSystem,
                            int language) {
    // For any other language code the captions stay as they are, while the tax and spreadsheet
    // titles below are still set.
    if (langCode == QLatin1String("en") || langCode == QLatin1String("fr") ||
        langCode == QLatin1String("enu")) {
        translateListCaptions(m_report, languages, QStringLiteral("ar03") + langCode);
    }
    // The summary has none of the controls QRLabel20 to QRLabel23 that the rest of the method
    // changes.
    if (m_summary) {
        return;
    }
    // The spreadsheet row joins the two-line titles.
    if (taxSystem != 0) {
        // In this case each tax has a one-line title: the words "Provincial" and "Federal" are
        // blanked, and the "Tax" captions beside the two marks take the texts tax2 and tax1.
        m_report.control(QStringLiteral("QRLabel21"))->caption.clear();
        m_report.control(QStringLiteral("QRLabel22"))->caption.clear();
        m_report.control(QStringLiteral("QRLabel20"))->caption = msg("ar03.tax2", language);
        m_report.control(QStringLiteral("QRLabel23"))->caption = msg("ar03.tax1", language);
    }
    // Has to follow the changes above, since it joins their result. The built-in captions give
    // "Provincial Tax"; with the first part blanked, the trim removes the leading space and leaves
    // the tax name alone.
    m_report.control(QStringLiteral("QRLabel20x"))->caption =
        (caption("QRLabel21") + QLatin1Char(' ') + caption("QRLabel20")).trimmed();
    // The printed column stacks three dates under this title, so the spreadsheet title adds the
    // words for last payment and creation.
    m_report.control(QStringLiteral("QRLabel16x"))->caption =
        caption("QRLabel16") + QLatin1Char(' ') + msg("ar03.lastPaymentCreation", language);
}

} // namespace orvel::receivables
