/*
 * Selects, reads and titles the records of a printed master-file list. readListRows turns a query
 * into the row source the report prints from, while statusIncludes and codeInRange each judge one
 * record. The order of building matters: addListTitles has to run before translateListCaptions,
 * which finds labels by name, and the page header has to exist before prepare fills it in.
 */
#include "report/masterlist.h"

#include "foundation/connection.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QSqlQuery>
#include <QSqlRecord>

namespace orvel::report {

bool statusIncludes(AccountStatus status, bool inactive) {
    if (status == AccountStatus::Active)
        return !inactive;
    if (status == AccountStatus::Inactive)
        return inactive;
    return true;
}

// Each bound is a whole code, not a prefix: "B200" lies within "B100" to "B200", but an upper
// bound of "B" shuts out "B100". A lower bound above the upper one admits nothing.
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
    // Captures the pointer, not the function, so a callback assigned later still counts; the
    // pointed-to object must outlive the report. An unset function keeps the band from printing.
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

std::unique_ptr<ListRowSource>
readListRows(Connection& company, const QString& select, const QStringList& columns,
             const QString& inactiveColumn,
             const std::function<bool(const QVariantList&, bool)>& keep,
             std::initializer_list<int> dates, const std::function<void(QVariantList&)>& shape) {
    auto rows = std::make_unique<ListRowSource>(columns);
    QSqlQuery q = company.exec(select);
    const QSqlRecord rec = q.record();
    QList<int> at;
    for (const QString& c : columns)
        at << rec.indexOf(c);
    const int inactiveAt = rec.indexOf(inactiveColumn);
    while (q.next()) {
        QVariantList row;
        for (int i : at)
            row << q.value(i);
        // `keep` judges the values as the query returned them, before `shape` and the date
        // conversion.
        if (!keep(row, q.value(inactiveAt).toInt() != 0))
            continue;
        if (shape)
            shape(row);
        // The positions in `dates` refer to the row after `shape`, which must therefore leave
        // those columns in place. A null becomes an empty value instead of an invalid date.
        for (int d : dates)
            row[d] = row[d].isNull() ? QVariant() : QVariant(row[d].toDate());
        rows->addRow(row);
    }
    return rows;
}

MasterList::MasterList(const QString& name, bool summary) : m_report(name), m_summary(summary) {
    m_report.page.pageSize = QPageSize(QPageSize::Letter);
    m_report.page.orientation = QPageLayout::Portrait;
    m_report.font = QFont(QStringLiteral("Arial"), 8);
    m_report.printIfEmpty = true;
}

void MasterList::prepare(const QString& companyName, const QString& userName) {
    // The lookup result is used directly, so the header's labels must already be there.
    m_report.control(QStringLiteral("CompanyName"))->caption = companyName;
    m_report.control(QStringLiteral("UserName"))->caption = userName;
}

} // namespace orvel::report
