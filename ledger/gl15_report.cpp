/*
 * Selects the accounts of the chart, turns them into report rows and lays out the page that prints
 * them. chartRows reads the currency names and the glm table and keeps the accounts that
 * chartIncludes accepts. The Tgl15_qrfrm constructor builds the bands once, with detail fields
 * bound to the column names of those rows; translate and prepare later change captions by control
 * name, so these names tie the parts together.
 */
#include "ledger/gl15_report.h"

#include "foundation/connection.h"
#include "report/pageheader.h"
#include "report/reportlayout.h"

#include <QSqlQuery>

namespace orvel::ledger {

using namespace orvel::report;

// Both bounds are inclusive: from "1000" to "1999" keeps 1000 and 1999 and drops 2000. The typed
// bounds are parsed as 64-bit numbers, so one too large for an int, such as 5000000000, still
// compares correctly with the account.
bool chartIncludes(const ChartSelection& s, int account, bool inactive) {
    if (s.accounts == ChartAccounts::Active && inactive)
        return false;
    if (s.accounts == ChartAccounts::Inactive && !inactive)
        return false;
    bool ok = false;
    const qint64 from = s.fromAccount.trimmed().toLongLong(&ok);
    if (account < (ok ? from : 0))
        return false;
    if (!s.toAccount.trimmed().isEmpty()) {
        const qint64 to = s.toAccount.trimmed().toLongLong(&ok);
        if (account > (ok ? to : 999999999))
            return false;
    }
    return true;
}

std::unique_ptr<ListRowSource> chartRows(Connection& company, const ChartSelection& selection,
                                         const QString& homeText) {
    // The list is indexed by the currency number: 0 is the home text and 1 to 4 are the names from
    // ctrl. Without a ctrl row the four names are added empty, so the indexes stay valid.
    QStringList names{homeText};
    QSqlQuery c = company.exec(QStringLiteral("SELECT Ctrl_curr1_name, Ctrl_curr2_name, "
                                              "Ctrl_curr3_name, Ctrl_curr4_name FROM ctrl "
                                              "ORDER BY Ctrl_record_no"));
    const bool hasCtrl = c.next();
    for (int i = 0; i < 4; ++i)
        names << (hasCtrl ? c.value(i).toString() : QString());
    auto rows = std::make_unique<ListRowSource>(
        QStringList{"Glm_account", "Glm_description", "Glm_type", "Currency"});
    QSqlQuery q = company.exec(QStringLiteral("SELECT Glm_account, Glm_description, Glm_type, "
                                              "Glm_currency, Glm_inactive FROM glm "
                                              "ORDER BY Glm_account ASC"));
    while (q.next()) {
        const int account = q.value(0).toInt();
        if (!chartIncludes(selection, account, q.value(4).toInt() != 0))
            continue;
        const int currency = q.value(3).toInt();
        // The values follow the column order given to ListRowSource. A currency number outside 0
        // to 4 prints as an empty text instead of indexing past the names.
        rows->addRow({account, q.value(1).toString(), q.value(2).toString(),
                      currency >= 0 && currency <= 4 ? names[currency] : QString()});
    }
    return rows;
}

Tgl15_qrfrm::Tgl15_qrfrm() {
    Report& r = m_report;
    r.font = QFont(QStringLiteral("Arial"), 9);
    r.printIfEmpty = true;
    QFont bold = r.font;
    bold.setBold(true);
    QFont titleFont(QStringLiteral("Arial"), 14, QFont::Bold);

    Band& header = r.addBand(BandType::PageHeader, QStringLiteral("PageHeaderBand1"), 110);
    header.addLabel(QStringLiteral("CompanyName"), QString(), {0, 0, 450, 22}).font = titleFont;
    header
        .addLabel(QStringLiteral("QRLabel1"), QStringLiteral("Chart of accounts"), {0, 26, 450, 20})
        .font = bold;
    addHeaderStampColumn(header, {520, 0}, 60, 140, 16, 18,
                         {.date = QStringLiteral("QRLabel2"), .time = QStringLiteral("QRLabel3"),
                          .page = QStringLiteral("QRLabel4")});
    header.addLabel(QStringLiteral("UserName"), QString(), {0, 50, 300, 16});
    header.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {0, 70, 720, 4});
    // Builds one set of the four column titles. The suffix keeps control names distinct between
    // the sets, and the left edges and widths match the detail fields below, so both must be
    // changed together.
    auto titles = [&](Band& band, const QString& suffix, double top) {
        band.addLabel(QStringLiteral("QRLabel5") + suffix, QStringLiteral("Account"),
                      {0, top, 90, 16})
            .font = bold;
        band.addLabel(QStringLiteral("QRLabel6") + suffix, QStringLiteral("Description"),
                      {100, top, 360, 16})
            .font = bold;
        band.addLabel(QStringLiteral("QRLabel7") + suffix, QStringLiteral("Type"),
                      {470, top, 110, 16})
            .font = bold;
        band.addLabel(QStringLiteral("QRLabel8") + suffix, QStringLiteral("Currency"),
                      {590, top, 130, 16})
            .font = bold;
    };
    // The report owns this band; the pointer is kept so that prepare can switch it on or off.
    m_titlesGroup = addColumnTitles(r, header, 76, titles, 20, 2);
    header.addShape(QStringLiteral("QRShape2"), ShapeKind::HorizontalLine, {0, 94, 720, 4});

    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 18);
    detail.addField(QStringLiteral("QRDBText1"), QStringLiteral("Glm_account"), {0, 1, 90, 16});
    detail.addField(QStringLiteral("QRDBText2"), QStringLiteral("Glm_description"),
                    {100, 1, 360, 16});
    detail.addField(QStringLiteral("QRDBText3"), QStringLiteral("Glm_type"), {470, 1, 110, 16});
    detail.addField(QStringLiteral("QRDBText4"), QStringLiteral("Currency"), {590, 1, 130, 16});
    r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 10);
}

void Tgl15_qrfrm::prepare(const QString& companyName, const QString& userName, bool excel) {
    // Both names must match the labels created in the constructor, because the returned pointers
    // are used without a test.
    m_report.control(QStringLiteral("CompanyName"))->caption = companyName;
    m_report.control(QStringLiteral("UserName"))->caption = userName;
    m_titlesGroup->enabled = excel;
}

void Tgl15_qrfrm::translate(Connection& languages, const QString& langCode) {
    // A table name cannot be a bound parameter, so the code is put into the SQL text and only
    // these three values get that far. For another code the captions stay as they are.
    if (langCode != QLatin1String("en") && langCode != QLatin1String("fr") &&
        langCode != QLatin1String("enu"))
        return;
    QSqlQuery q = languages.exec(
        QStringLiteral("SELECT ControlName, Caption FROM gl15%1 WHERE FormName = ?").arg(langCode),
        {QStringLiteral("Tgl15_qrfrm")});
    while (q.next()) {
        // A row whose name matches no control is skipped. One row can set two captions: "QRLabel5"
        // also sets "QRLabel5x".
        const QString name = q.value(0).toString();
        if (ReportControl* c = m_report.control(name); c && c->kind == ControlKind::Label)
            c->caption = q.value(1).toString();
        // The column titles repeated for a spreadsheet take the same texts.
        if (ReportControl* c = m_report.control(name + QLatin1Char('x')))
            c->caption = q.value(1).toString();
    }
}

} // namespace orvel::ledger
