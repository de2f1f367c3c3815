/*
 * Reads the stores of a typed range into memory and lays them out as a portrait list with one band
 * per store. storeRows loads the table and lets storeInRange decide on each row; the layout built
 * by the constructor then picks the values up by column name. The names in the column list and in
 * the detail fields therefore have to agree.
 */
#include "inventory/iv16_report.h"

#include "foundation/connection.h"
#include "report/listpage.h"
#include "report/rowsource.h"

#include <QSqlQuery>

namespace orvel::inventory {

using namespace orvel::report;

// Both bounds are inclusive and independent. With from "2" and to "10", store 5 passes because 5
// is neither below 2 nor above 10, while store 11 fails the second test.
bool storeInRange(const StoreRange& range, int store) {
    auto bound = [](const QString& text, bool* given) {
        const QString t = text.trimmed();
        *given = !t.isEmpty();
        // The two results are kept apart: given says that something was typed, the optional says
        // that it was a number. Blank text is no bound, but "abc", or digits too large for 64
        // bits, is given without a value and so rejects every store.
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    };
    bool given = false;
    if (auto from = bound(range.from, &given); given && (!from || store < *from))
        return false;
    if (auto to = bound(range.to, &given); given && (!to || store > *to))
        return false;
    return true;
}

std::unique_ptr<ListRowSource> storeRows(Connection& company, const StoreRange& range) {
    const QStringList columns{"Ivmag_store_number", "Ivmag_store_name", "Ivmag_manager",
                              "Ivmag_address1",     "Ivmag_address2",   "Ivmag_city",
                              "Ivmag_province",     "Ivmag_country",    "Ivmag_postal_code",
                              "Ivmag_phone",        "Ivmag_fax",        "Ivmag_inv_account"};
    // The same list names the row source's columns and the SELECT's, so value(i) belongs to column
    // i. The store number must stay first, as the range test below reads value(0).
    auto rows = std::make_unique<ListRowSource>(columns);
    // The range is not part of the SQL: the whole table is read in store order and filtered here,
    // so the bounds follow the rules of storeInRange.
    QSqlQuery q = company.exec(QStringLiteral("SELECT %1 FROM ivmag ORDER BY Ivmag_store_number")
                                   .arg(columns.join(QStringLiteral(", "))));
    while (q.next()) {
        if (!storeInRange(range, q.value(0).toInt()))
            continue;
        QVariantList row;
        for (int i = 0; i < columns.size(); ++i)
            row << q.value(i);
        rows->addRow(row);
    }
    return rows;
}

Tiv16_qrfrm::Tiv16_qrfrm() {
    Report& r = m_report;
    Band& header =
        addCompanyListPage(r, QStringLiteral("List of stores"), QPageLayout::Portrait, 8, 100);
    addTitles(r, header,
              {{"QRLabel5", "Store number     Store name", {0, 0, 200, 16}},
               {"QRLabel6", "Manager", {205, 0, 120, 16}},
               {"QRLabel7", "Address", {330, 0, 190, 16}},
               {"QRLabel8", "Telephone", {525, 0, 70, 16}},
               {"QRLabel9", "Fax", {600, 0, 70, 16}},
               {"QRLabel10", "Inventory account", {675, 0, 45, 16}}});
    // Kept so that prepare can switch the band without looking it up by name on each run.
    m_titlesGroup = r.band(QStringLiteral("ExcelTitles"));

    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 52);
    detail.addField(QStringLiteral("QRDBText1"), QStringLiteral("Ivmag_store_number"),
                    {0, 1, 45, 16});
    detail.addField(QStringLiteral("QRDBText2"), QStringLiteral("Ivmag_store_name"),
                    {50, 1, 150, 16});
    detail.addField(QStringLiteral("QRDBText3"), QStringLiteral("Ivmag_manager"),
                    {205, 1, 120, 16});
    detail.addField(QStringLiteral("QRDBText4"), QStringLiteral("Ivmag_address1"),
                    {330, 1, 190, 16});
    detail.addField(QStringLiteral("QRDBText5"), QStringLiteral("Ivmag_address2"),
                    {330, 17, 190, 16});
    detail
        .addExpression(QStringLiteral("QRExpr1"), {330, 33, 190, 16}, Aggregate::None, QString(),
                       QString(), Qt::AlignLeft)
        .function = [](const EvalContext& c) {
        // Blank parts are left out before joining, so no stray commas appear: a city "Laval", no
        // province and the country "Canada" give "Laval, Canada".
        QStringList parts;
        for (const char* f : {"Ivmag_city", "Ivmag_province", "Ivmag_country", "Ivmag_postal_code"})
            if (const QString v = c.field(QString::fromLatin1(f)).toString().trimmed();
                !v.isEmpty())
                parts << v;
        return QVariant(parts.join(QStringLiteral(", ")));
    };
    detail.addField(QStringLiteral("QRDBText6"), QStringLiteral("Ivmag_phone"), {525, 1, 70, 16});
    detail.addField(QStringLiteral("QRDBText7"), QStringLiteral("Ivmag_fax"), {600, 1, 70, 16});
    detail.addField(QStringLiteral("QRDBText8"), QStringLiteral("Ivmag_inv_account"),
                    {675, 1, 45, 16});
    r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 10);
}

void Tiv16_qrfrm::prepare(const QString& companyName, const QString& userName, bool excel) {
    m_report.control(QStringLiteral("CompanyName"))->caption = companyName;
    m_report.control(QStringLiteral("UserName"))->caption = userName;
    // Set on every run in both directions, so a print that follows an export does not keep the
    // export's titles.
    m_titlesGroup->enabled = excel;
}

void Tiv16_qrfrm::translate(Connection& languages, const QString& langCode) {
    translateReport(m_report, languages, QStringLiteral("iv16"), langCode);
}

} // namespace orvel::inventory
