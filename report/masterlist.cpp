#include "report/masterlist.h"

#include "foundation/connection.h"

#include <QSqlQuery>

namespace orvel::report {

bool statusIncludes(AccountStatus status, bool inactive) {
    if (status == AccountStatus::Active)
        return !inactive;
    if (status == AccountStatus::Inactive)
        return inactive;
    return true;
}

bool codeInRange(const QString& code, const QString& from, const QString& to) {
    if (!from.isEmpty() && QString::compare(code, from, Qt::CaseSensitive) < 0)
        return false;
    if (!to.isEmpty() && QString::compare(to, code, Qt::CaseSensitive) < 0)
        return false;
    return true;
}

Band& addListPageHeader(Report& r, const QString& title, double height) {
    Band& header = r.addBand(BandType::PageHeader, QStringLiteral("PageHeaderBand1"), height);
    header.addLabel(QStringLiteral("QRLabel1"), QStringLiteral("Date :"), {0, 0, 50, 14});
    header.addSystemData(QStringLiteral("QRSysData1"), SystemDataKind::Date, {50, 0, 110, 14});
    header.addLabel(QStringLiteral("QRLabel2"), QStringLiteral("Time :"), {0, 16, 50, 14});
    header.addSystemData(QStringLiteral("QRSysData2"), SystemDataKind::Time, {50, 16, 110, 14});
    header.addLabel(QStringLiteral("CompanyName"), QString(), {180, 0, 360, 20}, Qt::AlignHCenter)
        .font = QFont(QStringLiteral("Arial"), 12, QFont::Bold);
    header.addLabel(QStringLiteral("QRLabel3"), title, {180, 22, 360, 18}, Qt::AlignHCenter).font =
        QFont(QStringLiteral("Arial"), 11, QFont::Bold);
    header.addLabel(QStringLiteral("UserName"), QString(), {180, 42, 360, 14}, Qt::AlignHCenter);
    header.addLabel(QStringLiteral("QRLabel4"), QStringLiteral("Page :"), {600, 0, 50, 14});
    header.addSystemData(QStringLiteral("QRSysData3"), SystemDataKind::PageNumber,
                         {650, 0, 70, 14});
    header.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {0, 60, 720, 4});
    return header;
}

void addListTitles(Report& r, Band& header, const QList<ListTitle>& titles, double top,
                   std::function<bool()>* spreadsheet) {
    QFont bold = r.font;
    bold.setBold(true);
    for (const ListTitle& t : titles)
        header
            .addLabel(QString::fromLatin1(t.name), QString::fromUtf8(t.caption),
                      {t.left, top, t.width, 14})
            .font = bold;
    Band& excel = r.addBand(BandType::ColumnHeader, QStringLiteral("ExcelTitles"), 16);
    for (const ListTitle& t : titles)
        excel
            .addLabel(QString::fromLatin1(t.name) + QLatin1Char('x'), QString::fromUtf8(t.caption),
                      {t.left, 1, t.width, 14})
            .font = bold;
    excel.beforePrint = [spreadsheet](Band&, const EvalContext&) {
        return *spreadsheet && (*spreadsheet)();
    };
}

void translateListCaptions(Report& r, Connection& languages, const QString& table) {
    QSqlQuery q = languages.exec(
        QStringLiteral("SELECT ControlName, Caption FROM %1 WHERE FormName = ?").arg(table),
        {r.name});
    while (q.next()) {
        const QString name = q.value(0).toString();
        if (ReportControl* c = r.control(name); c && c->kind == ControlKind::Label)
            c->caption = q.value(1).toString();
        if (ReportControl* c = r.control(name + QLatin1Char('x')))
            c->caption = q.value(1).toString();
    }
}

} // namespace orvel::report
