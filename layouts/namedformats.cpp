/*
 * Keeps the named formats of printed documents: a registry row gives a format its number, and the
 * number gives its tables and picture list their names. A FormatDocument describes one kind of
 * document, and createFormat and deleteFormat work from it. Numbers of 1 or less stand for the
 * default format, which lives in the base tables without a suffix. The order of the table list
 * matters, because sources, targets and scripts are paired by position and the first table is
 * copied differently.
 */
#include "layouts/namedformats.h"

#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "foundation/dialect.h"
#include "foundation/scriptrunner.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace orvel::layouts {

namespace {

FormatDocument document(LayoutFamily family, std::vector<FormatTable> tables, int invoiceType = 0) {
    FormatDocument d;
    d.family = std::move(family);
    d.tables = std::move(tables);
    d.invoiceType = invoiceType;
    return d;
}

// The copy scripts of the statements and cheques: the base name followed by "x".
std::vector<FormatTable> copyScripts(const QStringList& bases) {
    std::vector<FormatTable> tables;
    for (const QString& base : bases)
        tables.push_back({base, base + QStringLiteral("x.txt"), base + QLatin1Char('x')});
    return tables;
}

// Table names of a copy are built here alone: "arecfrm1" and 4 give "arecfrm1_4".
QString suffixed(const QString& base, int number) {
    return runtimeTableName(base + QLatin1Char('_'), number);
}

void requireSafeName(const QString& name) {
    if (!isSafeIdentifier(name))
        throw Error(msg("common.invalidTableName").arg(name));
}

} // namespace

FormatDocument statementFormats() {
    return document(statementLayouts(),
                    copyScripts({QStringLiteral("arecfrm"), QStringLiteral("arecfrm1"),
                                 QStringLiteral("arecfrm2")}));
}

FormatDocument chequeFormats() {
    return document(chequeLayouts(18),
                    copyScripts({QStringLiteral("apchqfrm"), QStringLiteral("apchqfrm1"),
                                 QStringLiteral("apchqfrm2"), QStringLiteral("apchqfrm4")}));
}

FormatDocument purchaseOrderFormats() {
    // The purchase-order copies are made by the scripts of the base tables themselves.
    std::vector<FormatTable> tables;
    // With no separate copy script, the word to replace is the base name itself.
    for (const char* base : {"cf1frm", "cf1frm1", "cf1frm2"}) {
        const QString b = QString::fromLatin1(base);
        tables.push_back({b, b + QStringLiteral(".txt"), b});
    }
    return document(purchaseOrderLayouts(53), std::move(tables));
}

// The four types differ in their base tables but share the fa1 scripts: a quote format numbered 7
// is created by fa1frmx.txt under the name fa3frm_7. For the tables and invoiceType the type is
// clamped, so 5 is handled as 4.
FormatDocument invoiceFormats(int documentType) {
    const LayoutFamily family = invoiceLayouts(documentType, 78);
    const QString k = QString::number(std::clamp(documentType, 1, 4));
    return document(family,
                    {{QStringLiteral("fa%1frm").arg(k), QStringLiteral("fa1frmx.txt"),
                      QStringLiteral("fa1frmx")},
                     {QStringLiteral("fa%1frm1").arg(k), QStringLiteral("Fa1frm1x.txt"),
                      QStringLiteral("fa1frm1x")},
                     {QStringLiteral("fa%1frm2").arg(k), QStringLiteral("fa1frm2x.txt"),
                      QStringLiteral("fa1frm2x")}},
                    std::clamp(documentType, 1, 4));
}

std::vector<NamedFormat> listFormats(Connection& company, const QString& registry) {
    requireSafeName(registry);
    std::vector<NamedFormat> formats;
    QSqlQuery q =
        company.exec(QStringLiteral("SELECT Number, Name FROM %1 ORDER BY Number").arg(registry));
    while (q.next())
        formats.push_back({q.value(0).toInt(), q.value(1).toString()});
    return formats;
}

// Counts and inserts in one transaction. The early return leaves without a commit, having written
// nothing. The insert names no number and leaves it to the registry.
bool ensureDefaultFormat(Connection& company, const QString& registry, int language) {
    requireSafeName(registry);
    Transaction tx(company);
    if (company.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(registry)).toInt() > 0)
        return false;
    company.exec(QStringLiteral("INSERT INTO %1 (Name) VALUES (?)").arg(registry),
                 {msg("layouts.defaultFormatName", language)});
    tx.commit();
    return true;
}

// Names come out in the order of document.tables, which createFormat relies on. For orders, number
// 3 gives fa2frm_3, fa2frm1_3 and fa2frm2_3; number 1 gives the plain names.
QStringList formatTableNames(const FormatDocument& document, int number) {
    QStringList names;
    const bool base = number <= 1 || document.invoiceType == 4;
    for (const FormatTable& t : document.tables)
        names << (base ? t.base : suffixed(t.base, number));
    return names;
}

QString formatPictureList(const FormatDocument& document, int number,
                          const QString& companyFolder) {
    const bool base = number <= 1 || document.invoiceType == 4;
    // The registry counts the default as 1, but pictureListPath knows the base list as 0, hence
    // the change of number.
    return existingFileIgnoringCase(
        pictureListPath(companyFolder, document.family, base ? 0 : number));
}

// Works in three stages: settle the name and the source tables, create the registry row and fill
// the tables in one transaction, then copy the picture list. The checks for service formats and
// empty names come before anything is written.
int createFormat(Connection& company, const FormatDocument& document, const QString& typedName,
                 int copyFrom, const FormatPlace& place) {
    if (document.invoiceType == 4)
        throw Error(msg("layouts.serviceFormatsFixed"));
    // A format is chosen by its name: it has one.
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        throw Error(msg("layouts.formatNameEmpty"));
    const QString registry = document.family.registry;
    requireSafeName(registry);
    // The tables copied: the default's (for every invoice type the Invoices default's) or
    // those of the named format copied.
    QStringList sources;
    if (copyFrom <= 1)
        sources = document.invoiceType > 0 ? formatTableNames(invoiceFormats(1), 1)
                                           : formatTableNames(document, 1);
    else
        sources = formatTableNames(document, copyFrom);
    // Declared outside the block because the picture list's name needs it after the transaction
    // has ended.
    int number = 0;
    {
        Transaction tx(company);
        // Checked inside the transaction and before the insert, so a refused name leaves no
        // registry row behind.
        if (company
                .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Name = ?").arg(registry),
                        {name})
                .toInt() > 0)
            throw Error(msg("layouts.formatNameExists"));
        // The row goes in before the tables because its number forms their names: 5 makes
        // arecfrm_5, arecfrm1_5 and arecfrm2_5. The stored name is cut to 40 characters.
        number = company
                     .scalar(QStringLiteral("INSERT INTO %1 (Name) VALUES (?) RETURNING Number")
                                 .arg(registry),
                             {name.left(40)})
                     .toInt();
        const QStringList targets = formatTableNames(document, number);
        ScriptRunner runner(company);
        const QString e = document.family.base.elementPrefix;
        for (std::size_t i = 0; i < document.tables.size(); ++i) {
            const FormatTable& t = document.tables[i];
            const QString& target = targets.at(int(i));
            requireSafeName(sources.at(int(i)));
            // Two replacements turn the script into one for this copy: the catalog substitution
            // directs it to the company database, and the table word becomes the target's name,
            // whatever its case in the script.
            runner.run(QDir(place.sqlFolder).filePath(t.script),
                       {catalogSubstitution(QStringLiteral("Vorn") + place.companyNumber),
                        {t.word, target, Qt::CaseInsensitive}});
            // The element table is copied column by column with its index included. New numbers
            // would part the elements from their style rows, which are copied unchanged and refer
            // to the old index.
            if (i == 0) {
                company.exec(QStringLiteral("INSERT INTO %2 (%1index, %1field, %1band, %1line, "
                                            "%1pos) SELECT %1index, %1field, %1band, %1line, "
                                            "%1pos FROM %3")
                                 .arg(e, target, sources.at(0)));
                // Elements the designer adds later are numbered after the copied ones.
                company.dialect().followIdentity(company, target);
            } else {
                // SELECT * matches columns by position, so the table a script creates needs the
                // same columns in the same order as its source.
                company.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2")
                                 .arg(target, sources.at(int(i))));
            }
        }
        tx.commit();
    }
    // Only file names are passed on, since copyFormatFile looks both up in the company folder. For
    // copyFrom 1 or less this is the base list.
    const QString source =
        QFileInfo(formatPictureList(document, copyFrom, place.companyFolder)).fileName();
    const QString target =
        QFileInfo(pictureListPath(place.companyFolder, document.family, number)).fileName();
    copyFormatFile(place.companyFolder, source, target);
    return number;
}

// Number 1 or less is refused first, because formatTableNames would answer with the base tables
// and the loop below would drop them.
void deleteFormat(Connection& company, const FormatDocument& document, int number) {
    if (number <= 1)
        throw Error(msg("layouts.defaultFormatKept"));
    const QString registry = document.family.registry;
    requireSafeName(registry);
    Transaction tx(company);
    // A table that is already gone is passed over, so a format with only some of its tables can
    // still be removed from the registry.
    for (const QString& table : formatTableNames(document, number))
        if (company.tableExists(table))
            company.exec(QStringLiteral("DROP TABLE ") + table);
    company.exec(QStringLiteral("DELETE FROM %1 WHERE Number = ?").arg(registry), {number});
    tx.commit();
}

void copyFormatFile(const QString& companyFolder, const QString& source, const QString& target) {
    const QDir folder(companyFolder);
    // When no file matches in any case, the lookup returns the path it was given, so the exists
    // tests below hold for every spelling of the name.
    const QString to = existingFileIgnoringCase(folder.filePath(target));
    const QString from = existingFileIgnoringCase(folder.filePath(source));
    // An existing target wins over the source and is not overwritten. A missing source is no
    // error: the format simply starts without a list of its own.
    if (QFileInfo::exists(to) || !QFileInfo::exists(from))
        return;
    QFile::copy(from, to);
}

} // namespace orvel::layouts
