/*
 * Supplies the rows of the supplier list and draws its two layouts. supplierListRows reads the
 * suppliers in code order and keeps those that supplierListIncludes accepts; the Tap02_qrfrm
 * constructor places the titles and one field for each printed value. The two halves meet only
 * through column names: a field placed in the detail band has to be listed in supplierListColumns.
 * translate replaces the captions afterwards and leaves the layout alone.
 */
#include "payables/ap02_report.h"

#include "foundation/connection.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace orvel::payables {

using namespace orvel::report;

namespace {

// The order matters, because supplierListRows addresses the values by position: 0 is the code, 14
// the territory, and 10, 11 and 12 are the three dates. A new column goes at the end. Sup_terr is
// not printed; it is read for the selection.
const QStringList& supplierListColumns() {
    static const QStringList columns{"Sup_code",
                                     "Sup_name",
                                     "Sup_adr1",
                                     "Sup_adr2",
                                     "Sup_city",
                                     "Sup_prov",
                                     "Sup_postal_code",
                                     "Sup_country",
                                     "Sup_tel",
                                     "Sup_contact",
                                     "Sup_date_last_purch",
                                     "Sup_date_last_pmt",
                                     "Sup_date_created",
                                     "Sup_credit_limit",
                                     "Sup_terr"};
    return columns;
}

} // namespace

bool supplierListIncludes(const SupplierListSelection& s, const QString& code, bool inactive,
                          const QString& territory) {
    if (!statusIncludes(s.accounts, inactive))
        return false;
    // The territory must be equal, capitals included: "qc" does not find "QC".
    if (!s.territory.isEmpty() && territory != s.territory)
        return false;
    return codeInRange(code, s.fromSupplier, s.toSupplier);
}

std::unique_ptr<ListRowSource> supplierListRows(Connection& company,
                                                const SupplierListSelection& selection) {
    // The query only sorts. The conditions are applied row by row in the function below it, so the
    // code range follows codeInRange and not the collation of the database.
    return readListRows(company, QStringLiteral("SELECT * FROM sup ORDER BY sup_code ASC"),
                        supplierListColumns(), QStringLiteral("Sup_inactive"),
                        [&](const QVariantList& row, bool inactive) {
                            return supplierListIncludes(selection, row[0].toString(), inactive,
                                                        row[14].toString());
                        },
                        {10, 11, 12});
}

Tap02_qrfrm::Tap02_qrfrm(bool summary)
    : MasterList(summary ? QStringLiteral("Tap02_qrfrm2") : QStringLiteral("Tap02_qrfrm"),
                 summary) {
    Report& r = m_report;
    Band& header = report::addPageHeader(r, report::PageHeaderStyle::MasterList,
                                         QStringLiteral("List of suppliers"), summary ? 90 : 118);
    // Titles use the same left edge and width as the cells further down, with a gap of 2 between
    // columns: in the summary, 72 + 250 = 322 and the next column starts at 324. Moving a title
    // means moving its cell too.
    const QList<ListTitle> titles =
        summary ? QList<ListTitle>{{"QRLabel10", "Supplier", 0, 70},
                                   {"QRLabel11", "Name/Address", 72, 250},
                                   {"QRLabel12", "Telephone", 324, 110},
                                   {"QRLabel13", "Contact", 436, 180},
                                   {"QRLabel14", "Purchase", 618, 80}}
                : QList<ListTitle>{
                      {"QRLabel10", "Supplier", 0, 70},     {"QRLabel11", "Name/Address", 72, 220},
                      {"QRLabel12", "Telephone", 294, 100}, {"QRLabel13", "Contact", 396, 150},
                      {"QRLabel14", "Purchase", 548, 80},   {"QRLabel17", "Credit", 630, 80}};
    addListTitles(r, header, titles, 66, &spreadsheetExport);
    if (!summary) {
        // The three dates are titled one above the other.
        QFont bold = r.font;
        bold.setBold(true);
        // The first date title stands at 66, so steps of 14 put these at 80 and 94. The last one
        // ends at 108, above the line at 112.
        header.addLabel(QStringLiteral("QRLabel15"), QStringLiteral("Payment"), {548, 80, 80, 14})
            .font = bold;
        header.addLabel(QStringLiteral("QRLabel16"), QStringLiteral("Creation"), {548, 94, 80, 14})
            .font = bold;
        // QRLabel14x is found by name, so this must come after addListTitles has set up the titles
        // for the spreadsheet. One cell there names the three dates.
        r.control(QStringLiteral("QRLabel14x"))->caption =
            QStringLiteral("Purchase Payment Creation");
    }
    // The line is 4 high and ends just inside the header band: 84 + 4 = 88 of 90 in the summary,
    // 112 + 4 = 116 of 118 in the detailed list.
    header.addShape(QStringLiteral("QRShape2"), ShapeKind::HorizontalLine,
                    {0, summary ? 84.0 : 112.0, 720, 4});

    struct Cell {
        const char* field;
        QRectF at;
    };
    const QList<Cell> cells = summary ? QList<Cell>{{"Sup_code", {0, 0, 70, 14}},
                                                    {"Sup_name", {72, 0, 250, 14}},
                                                    {"Sup_tel", {324, 0, 110, 14}},
                                                    {"Sup_contact", {436, 0, 180, 14}},
                                                    {"Sup_date_last_purch", {618, 0, 80, 14}}}
                                      : QList<Cell>{{"Sup_code", {0, 0, 70, 14}},
                                                    {"Sup_name", {72, 0, 220, 14}},
                                                    {"Sup_adr1", {72, 15, 220, 14}},
                                                    {"Sup_adr2", {72, 30, 220, 14}},
                                                    {"Sup_city", {72, 45, 220, 14}},
                                                    {"Sup_prov", {72, 60, 220, 14}},
                                                    {"Sup_postal_code", {72, 75, 220, 14}},
                                                    {"Sup_country", {72, 90, 220, 14}},
                                                    {"Sup_tel", {294, 0, 100, 14}},
                                                    {"Sup_contact", {396, 0, 150, 14}},
                                                    {"Sup_date_last_purch", {548, 0, 80, 14}},
                                                    {"Sup_date_last_pmt", {548, 15, 80, 14}},
                                                    {"Sup_date_created", {548, 30, 80, 14}},
                                                    {"Sup_credit_limit", {630, 0, 80, 14}}};
    // The height follows from the cells. The country, the lowest line of the detailed list, ends
    // at 90 + 14 = 104, within 106; the summary has a single line of 14 within 15. Another address
    // line needs a taller band.
    Band& d = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), summary ? 15 : 106);
    int n = 1;
    for (const Cell& c : cells)
        d.addField(QStringLiteral("QRDBText%1").arg(n++), QString::fromLatin1(c.field), c.at);
    r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 10);
}

void Tap02_qrfrm::translate(Connection& languages, const QString& table) {
    translateListCaptions(m_report, languages, table);
    // The summary has no payment or creation title to join.
    if (m_summary)
        return;
    // Done after the captions are translated, since it joins the three new texts with blanks.
    m_report.control(QStringLiteral("QRLabel14x"))->caption =
        QStringList{caption("QRLabel14"), caption("QRLabel15"), caption("QRLabel16")}.join(
            QLatin1Char(' '));
}

} // namespace orvel::payables
