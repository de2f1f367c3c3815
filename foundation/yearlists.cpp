/*
 * Keeps the closed years of a company folder in small text files and builds the year's archive
 * tables in the company database. appendYear writes the lines that readYearList reads back, and
 * yearChoices orders them for display. yearTable checks base and year before they become SQL text,
 * and createYearArchive goes through it before it touches the database. createYearArchive does not
 * write the year lists; a caller that wants the year listed calls appendYear as well.
 */
#include "foundation/yearlists.h"

#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "foundation/scriptrunner.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>

namespace orvel::ledger {

namespace {

// Keeps the year at exactly four digits: 999 and 10000 are both refused.
bool isYear(int year) {
    return year >= 1000 && year <= 9999;
}

QString pathOf(const QString& folder, YearList list) {
    return QDir(folder).filePath(yearListFileName(list));
}

} // namespace

QString yearListFileName(YearList list) {
    switch (list) {
    case YearList::Glm:
        return QStringLiteral("GlmYears");
    case YearList::Svstat:
        return QStringLiteral("SvstatYears");
    case YearList::Sastat:
        return QStringLiteral("SastatYears");
    }
    // Reached only by a value outside the enumeration.
    return QString();
}

QList<int> readYearList(const QString& companyFolder, YearList list, int language) {
    const QString path = pathOf(companyFolder, list);
    QFile file(path);
    if (!file.exists()) {
        // Opening for writing creates the file. It would also empty an existing one, so this
        // happens only after the existence test.
        if (!file.open(QIODevice::WriteOnly))
            throw Error(msg("yearlists.cannotCreateFile", language).arg(path, file.errorString()));
        return {};
    }
    if (!file.open(QIODevice::ReadOnly))
        throw Error(msg("common.cannotReadFile", language).arg(path, file.errorString()));
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    QList<int> years;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        // Splitting at the line feed leaves the carriage return of a CR LF line in place;
        // trimmed() removes it before the match.
        const QString line = QString::fromLatin1(raw).trimmed();
        if (fourDigits.match(line).hasMatch())
            years << line.toInt();
    }
    return years;
}

QStringList yearChoices(const QString& currentYearText, const QList<int>& years) {
    QStringList choices{currentYearText};
    // Each year goes in right behind the current one and pushes the earlier ones down, which
    // reverses the list: 2021, 2022 gives current, 2022, 2021.
    for (int year : years)
        choices.insert(1, QString::number(year));
    return choices;
}

void appendYear(const QString& companyFolder, YearList list, int year, int language) {
    if (!isYear(year))
        throw Error(msg("yearlists.notFiscalYear", language).arg(year));
    const QString path = pathOf(companyFolder, list);
    QFile file(path);
    // ReadWrite creates a missing file and keeps the content of an existing one, where WriteOnly
    // alone would empty it.
    if (!file.open(QIODevice::ReadWrite))
        throw Error(msg("common.cannotWriteFileBecause", language).arg(path, file.errorString()));
    QByteArray text;
    // Only the last byte is looked at. A file holding "2021" without a line end gets CR LF first,
    // so adding 2022 gives two lines and not "20212022".
    if (file.size() > 0) {
        file.seek(file.size() - 1);
        char last = 0;
        file.getChar(&last);
        if (last != '\n')
            text = "\r\n";
    }
    text += QByteArray::number(year) + "\r\n";
    file.seek(file.size());
    // Writes are buffered, so a full disk may show only at the flush; both results are tested.
    if (file.write(text) != text.size() || !file.flush())
        throw Error(msg("common.cannotWriteFileBecause", language).arg(path, file.errorString()));
}

QString yearTable(const QString& base, std::optional<int> year) {
    // The name is joined into SQL as plain text and cannot be bound as a parameter, hence the
    // check even when no year is given.
    if (!isSafeIdentifier(base))
        throw Error(QStringLiteral("Invalid table name \"%1\".").arg(base));
    if (!year)
        return base;
    if (!isYear(*year))
        throw Error(QStringLiteral("%1 is not a fiscal year.").arg(*year));
    return runtimeTableName(base, *year);
}

QString createYearArchive(Connection& company, const QString& sqlFolder, const QString& source,
                          int year) {
    // Throws on a bad source or year before the transaction starts; the SQL below can then join
    // both names as text.
    const QString archive = yearTable(source, year);
    const QDir folder(sqlFolder);
    QString script;
    ScriptSubstitution name;
    bool withoutIdentity = false;
    if (source.compare(QLatin1String("glm"), Qt::CaseInsensitive) == 0) {
        script = folder.filePath(QStringLiteral("glmcopy.txt"));
        name = {QStringLiteral("glmcopy"), archive, Qt::CaseInsensitive};
    } else if (source.compare(QLatin1String("gla"), Qt::CaseInsensitive) == 0) {
        script = folder.filePath(QStringLiteral("glacopy.txt"));
        name = {QStringLiteral("glacopy"), archive, Qt::CaseInsensitive};
        withoutIdentity = true;
    } else if (source.compare(QLatin1String("PeriodRanges"), Qt::CaseInsensitive) == 0) {
        script = folder.filePath(QStringLiteral("PeriodRanges.txt"));
        // Only the table's own name: "PeriodRanges" followed by "(" or "_k1".
        name = {QStringLiteral("PeriodRanges "), archive + QLatin1Char(' '), Qt::CaseInsensitive};
    } else {
        // The statistics scripts write their table name in brackets, so that the name
        // alone is replaced and the columns keep theirs.
        script = folder.filePath(source + QStringLiteral(".txt"));
        name = {QLatin1Char('[') + source + QLatin1Char(']'), archive, Qt::CaseInsensitive};
    }
    Transaction t(company);
    // An archive left from an earlier run for the same year is replaced, not added to.
    if (company.tableExists(archive))
        company.exec(QStringLiteral("DROP TABLE ") + archive);
    // The pattern with the trailing blank does not match "PeriodRanges_k1", so the index name
    // needs a substitution of its own.
    QList<ScriptSubstitution> subs{name, catalogSubstitution(company.catalog())};
    if (source.compare(QLatin1String("PeriodRanges"), Qt::CaseInsensitive) == 0)
        subs << ScriptSubstitution{QStringLiteral("PeriodRanges_k1"),
                                   archive + QStringLiteral("_k1"), Qt::CaseInsensitive};
    // The rows go in before the archive's indexes are made: built once over a year's ledger
    // lines, an index costs a fraction of what it costs kept up line by line.
    ScriptRunner(company).runFillingBeforeIndexes(script, subs, [&] {
        QStringList columns;
        // The condition is never true, so no row is read, but the result still describes the
        // source's columns.
        const QSqlRecord record =
            company.exec(QStringLiteral("SELECT * FROM %1 WHERE 1 = 0").arg(source)).record();
        for (int i = 0; i < record.count(); ++i) {
            const QString column = record.fieldName(i);
            if (withoutIdentity &&
                column.compare(QLatin1String("Gla_seq"), Qt::CaseInsensitive) == 0)
                continue;
            columns << column;
        }
        const QString list = columns.join(QStringLiteral(", "));
        // The same column list serves both sides, so values are matched by name even if the script
        // declares the columns in another order.
        company.exec(
            QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(archive, list, source));
    });
    t.commit();
    return archive;
}

} // namespace orvel::ledger
