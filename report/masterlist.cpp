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
