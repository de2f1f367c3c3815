/*
 * Gathers the rows of the user and company lists and lays out the two reports that print them. The
 * row functions return a ListRowSource whose field names are the ones the detail bands bind to, so
 * a renamed field must change in both places. Each report class builds its layout in its
 * constructor; prepare() then fills the captions that differ from run to run, and setSource()
 * attaches the rows. The report gets only a raw pointer, so the caller has to keep the source
 * alive while it prints.
 */
#include "system/userlists.h"

#include "foundation/connection.h"
#include "report/listpage.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace orvel {

using namespace orvel::report;

// An empty toUser lists everyone, even when fromUser is filled. Otherwise both ends are included:
// from "A" to "B" takes "A", "AL" and "B", but not "BOB", which sorts after "B", nor "al", since
// capitals sort before small letters.
bool userInRange(const QString& code, const QString& fromUser, const QString& toUser) {
    if (toUser.isEmpty())
        return true;
    return QString::compare(code, fromUser.trimmed(), Qt::CaseSensitive) >= 0 &&
           QString::compare(code, toUser.trimmed(), Qt::CaseSensitive) <= 0;
}

std::unique_ptr<ListRowSource> userListRows(Connection& system, const QString& fromUser,
                                            const QString& toUser) {
    auto rows = std::make_unique<ListRowSource>(QStringList{
        "User_code", "User_name", "Language", "User_company", "Comp_Name", "User_store"});
    // The left join keeps users whose company has no row in comp. The range is applied below and
    // not in this query, so it compares character codes whatever collation the database sorts by.
    QSqlQuery q = system.exec(
        QStringLiteral("SELECT u.User_code, u.User_name, u.User_language, u.User_company, "
                       "c.Comp_Name, u.User_store FROM userdb u LEFT JOIN comp c ON "
                       "c.Comp_Code = u.User_company ORDER BY u.User_code"));
    while (q.next()) {
        const QString code = q.value(0).toString();
        if (!userInRange(code, fromUser, toUser))
            continue;
        const int language = q.value(2).toInt();
        // The values follow the order of the field names given above; a column added to one list
        // has to be added at the same place in the other.
        rows->addRow({code, q.value(1).toString(),
                      language == 1   ? QStringLiteral("English")
                      : language == 2 ? QString::fromUtf8("Français")
                                      : QString(),
                      q.value(3), q.value(4).toString(), q.value(5)});
    }
    return rows;
}

std::unique_ptr<ListRowSource> companyListRows(Connection& system) {
    QSqlQuery q = system.exec(QStringLiteral("SELECT * FROM comp ORDER BY Comp_code ASC"));
    // The field names are taken from the result itself, so they follow the table's columns and are
    // known even when comp has no row.
    const QSqlRecord record = q.record();
    QStringList fields;
    for (int i = 0; i < record.count(); ++i)
        fields << record.fieldName(i);
    auto rows = std::make_unique<ListRowSource>(fields);
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < record.count(); ++i)
            row << q.value(i);
        rows->addRow(row);
    }
    return rows;
}

namespace {

void setUpPage(Report& r) {
    r.page.pageSize = QPageSize(QPageSize::Letter);
    r.page.orientation = QPageLayout::Portrait;
    r.font = QFont(QStringLiteral("Arial"), 9);
    r.printIfEmpty = true;
}

} // namespace

Tut06_qrfrm::Tut06_qrfrm() {
    Report& r = m_report;
    setUpPage(r);
    Band& header = report::addPageHeader(r, report::PageHeaderStyle::CompanyList,
                                         QStringLiteral("List of Users"), 100);
    addTitles(r, header,
              {{"QRLabel5", "User", {0, 0, 90, 16}},
               {"QRLabel6", "Name", {100, 0, 230, 16}},
               {"QRLabel7", "Language", {340, 0, 100, 16}},
               {"QRLabel8", "Company", {450, 0, 270, 16}}});
    // The band holds two text lines: the first starts at 1, and the store stands on the second at
    // 18. The number and name of the company share the width of the one Company title, 450 to 720.
    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 36);
    detail.addField(QStringLiteral("QRDBText1"), QStringLiteral("User_code"), {0, 1, 90, 16});
    detail.addField(QStringLiteral("QRDBText2"), QStringLiteral("User_name"), {100, 1, 230, 16});
    detail.addField(QStringLiteral("QRDBText3"), QStringLiteral("Language"), {340, 1, 100, 16});
    detail.addField(QStringLiteral("QRDBText4"), QStringLiteral("User_company"), {450, 1, 40, 16});
    detail.addField(QStringLiteral("QRDBText5"), QStringLiteral("Comp_Name"), {495, 1, 225, 16});
    detail.addLabel(QStringLiteral("QRLabel9"), QStringLiteral("Store:"), {450, 18, 75, 16});
    detail.addField(QStringLiteral("QRDBText6"), QStringLiteral("User_store"), {530, 18, 60, 16});
    Band& summary = r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 24);
    summary.addLabel(QStringLiteral("QRLabel10"), QStringLiteral("Number of lines printed :"),
                     {0, 4, 200, 16});
    summary.addSystemData(QStringLiteral("QRSysData4"), SystemDataKind::DetailCount,
                          {205, 4, 80, 16});
}

// The names looked up here must exist in the layout the constructor built, because the results are
// used without a test for null.
void Tut06_qrfrm::prepare(const QString& companyName, const QString& userName, bool excel) {
    m_report.control(QStringLiteral("CompanyName"))->caption = companyName;
    m_report.control(QStringLiteral("UserName"))->caption = userName;
    m_report.band(QStringLiteral("ExcelTitles"))->enabled = excel;
}

Tut07_qrfrm::Tut07_qrfrm() {
    Report& r = m_report;
    setUpPage(r);
    // The list of companies has no company line: its title stands in the company's place.
    Band& header = report::addPageHeader(r, report::PageHeaderStyle::CompanyList,
                                         QStringLiteral("List of Companies"), 100);
    r.control(QStringLiteral("QRLabelTitle"))->geometry = QRectF(0, 0, 450, 22);
    r.control(QStringLiteral("QRLabelTitle"))->font =
        QFont(QStringLiteral("Arial"), 14, QFont::Bold);
    addTitles(r, header,
              {{"QRLabel5", "Company", {0, 0, 80, 16}},
               {"QRLabel6", "Name/Address", {90, 0, 400, 16}},
               {"QRLabel7", "Telephone", {500, 0, 220, 16}}});
    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 92);
    detail.addField(QStringLiteral("QRDBText1"), QStringLiteral("Comp_Code"), {0, 1, 80, 16});
    const char* lines[] = {"Comp_Name", "Comp_Adr1", "Comp_adr2", "Comp_city"};
    for (int i = 0; i < 4; ++i)
        detail.addField(QStringLiteral("QRDBText%1").arg(i + 2), QString::fromLatin1(lines[i]),
                        {90, 1.0 + 18 * i, 400, 16});
    detail.addField(QStringLiteral("QRDBText6"), QStringLiteral("Comp_Prov"), {90, 73, 140, 16});
    detail.addField(QStringLiteral("QRDBText7"), QStringLiteral("Comp_Country"),
                    {235, 73, 150, 16});
    detail.addField(QStringLiteral("QRDBText8"), QStringLiteral("Comp_Postal_code"),
                    {390, 73, 100, 16});
    detail.addField(QStringLiteral("QRDBText9"), QStringLiteral("Comp_telephone"),
                    {500, 1, 220, 16});
    detail.addLabel(QStringLiteral("QRLabel8"), QStringLiteral("Contact: "), {500, 19, 60, 16});
    detail.addField(QStringLiteral("QRDBText10"), QStringLiteral("Comp_Contact"),
                    {560, 19, 160, 16});
    Band& summary = r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 24);
    summary.addLabel(QStringLiteral("QRLabel9"),
                     QStringLiteral("The total number of entries printed : "), {0, 4, 260, 16});
    // Left blank here; prepare() writes the count its caller passes, while the list of users has
    // the report count its detail lines.
    summary.addLabel(QStringLiteral("CompanyCount"), QString(), {265, 4, 80, 16});
}

void Tut07_qrfrm::prepare(const QString& userLabel, int companyCount, bool excel) {
    m_report.control(QStringLiteral("UserName"))->caption = userLabel;
    m_report.control(QStringLiteral("CompanyCount"))->caption = QString::number(companyCount);
    m_report.band(QStringLiteral("ExcelTitles"))->enabled = excel;
}

} // namespace orvel
