/*
 * Fills a company's tables from default-data files, with one run of the bulk-import script for
 * each table. loadDefaultCompanyData joins the shortened list and the extra list and hands each
 * name to bulkLoadTable, along with the file of the same name in the language's folder. The first
 * table with a failed batch ends the loop by throwing, and nothing here undoes the tables loaded
 * before it.
 */
#include "foundation/companydata.h"

#include "foundation/connection.h"
#include "foundation/scriptrunner.h"
#include "platform/error.h"

#include <QDir>

namespace orvel {

const QStringList& companyDataTables() {
    // In loadDefaultCompanyData these names are file names too, so their mixed case (Cflabs,
    // FA4frm2) matters where the file system tells case apart.
    static const QStringList list = {
        "apfrm",    "apchqfrm",      "apchqfrm1",     "apchqfrm2",     "apchqfrm4",
        "aplabs",   "aplabelformat", "apterr",        "arfrm",         "arecfrm",
        "arecfrm1", "arecfrm2",      "arlabs",        "arlabelformat", "arterms",
        "arterr",   "cffrm",         "cf1frm",        "cf1frm1",       "cf1frm2",
        "Cflabs",   "cflabelformat", "ctrl",          "EMailMessages", "fa1frm",
        "Fa1frm1",  "Fa1frm2",       "fa2frm",        "Fa2frm2",       "Fa2frm1",
        "fa3frm",   "Fa3frm1",       "Fa3frm2",       "fa4frm",        "Fa4frm1",
        "FA4frm2",  "fafrm1",        "fafrm2",        "fafrm3",        "fafrm4",
        "falabs",   "falabelformat", "glfs",          "glfstag",       "glm",
        "ivctrl",   "ivlabs",        "ivlabelformat", "ivmag",         "Menus",
        "pensoft",  "PeriodRanges",  "Periods",       "slsm",          "ShipVias",
    };
    return list;
}

const QStringList& addedCompanyDataTables() {
    // Built once, on the first call: 55 names less 8 formats leave 47, in the order of the full
    // list.
    static const QStringList list = [] {
        const QStringList formats = {"apfrm", "aplabelformat", "arfrm",         "arlabelformat",
                                     "cffrm", "cflabelformat", "falabelformat", "ivlabelformat"};
        QStringList tables;
        for (const QString& t : companyDataTables())
            if (!formats.contains(t, Qt::CaseInsensitive))
                tables << t;
        return tables;
    }();
    return list;
}

const QStringList& extraCompanyDataTables() {
    static const QStringList list = {QStringLiteral("Fiscal_year")};
    return list;
}

QString defaultDataFolder(const QString& programFolder, int language) {
    // The closing slash is required, because the subfolder here and the table name in
    // loadDefaultCompanyData are simply appended: glm gives DefaultData/glm for language 1 and
    // DefaultData/frdata/glm for any other number.
    const QString folder = QDir(programFolder).filePath(QStringLiteral("DefaultData/"));
    return language == 1 ? folder : folder + QStringLiteral("frdata/");
}

void bulkLoadTable(Connection& connection, const QString& sqlFolder, const QString& table,
                   const QString& file, const QString& catalog) {
    QList<ScriptSubstitution> subs;
    if (!catalog.isEmpty())
        subs << catalogSubstitution(catalog);
    // One script serves every table: its words atable and filename, in any case, stand for the
    // table and its file.
    subs << ScriptSubstitution{QStringLiteral("atable"), table, Qt::CaseInsensitive}
         << ScriptSubstitution{QStringLiteral("filename"), file, Qt::CaseInsensitive};
    const QStringList failures =
        ScriptRunner(connection)
            .runBulk(QDir(sqlFolder).filePath(QStringLiteral("BulkImport.txt")), subs);
    if (!failures.isEmpty())
        throw Error(failures.join(QLatin1Char('\n')));
}

void loadDefaultCompanyData(Connection& company, const QString& programFolder, int language,
                            int companyNumber,
                            const std::function<void(const QString& table)>& progress) {
    const QString sql = QDir(programFolder).filePath(QStringLiteral("sql"));
    const QString data = defaultDataFolder(programFolder, language);
    // Company 7 gives the catalog Vorn7.
    const QString catalog = QStringLiteral("Vorn") + QString::number(companyNumber);
    for (const QString& table : addedCompanyDataTables() + extraCompanyDataTables()) {
        // Calling an empty std::function throws, and the default argument is an empty one.
        if (progress)
            progress(table);
        bulkLoadTable(company, sql, table, data + table, catalog);
    }
}

} // namespace orvel
