/*
 * Sets up an installation's databases, joins a workstation to existing ones, or upgrades them.
 * run() first calls readSettings, which fills the language, base folder and connection that the
 * other steps use, then takes one of the three paths. A new installation passes check(), which may
 * ask for confirmation, before createDatabases drops or builds anything. createDatabases notes its
 * databases in m_created, and run() drops those again when it fails. The connection is written to
 * the settings file as the last step of both joining and creating.
 */
#include "installer/installer.h"

#include "foundation/companydata.h"
#include "foundation/connection.h"
#include "foundation/dataload.h"
#include "foundation/defaultinfo.h"
#include "foundation/schemascripts.h"
#include "foundation/schemaupgrade.h"
#include "foundation/scriptrunner.h"
#include "installer/worklists.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "platform/texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryFile>

namespace orvel::installer {

Installer::Installer(Options options, Progress& progress)
    : m_options(std::move(options)), m_progress(progress) {}

// Must run before any other step. Its own errors are in both languages because the language is not
// known until the setting has been read.
void Installer::readSettings() {
    const QFileInfo info(m_options.settingsPath);
    if (!info.isFile() || !info.isReadable())
        throw Error(QStringLiteral("The settings file %1 cannot be read. / Le fichier de "
                                   "paramètres %1 ne peut pas être lu.")
                        .arg(info.absoluteFilePath()));
    const IniFile ini(m_options.settingsPath);
    const QString language =
        ini.value(QStringLiteral("language"), QStringLiteral("str"), QStringLiteral("1"));
    // Surrounding blanks are accepted, so " 2 " reads as 2, while "en" or an empty value is an
    // error. The number itself is not limited here.
    bool ok = false;
    m_language = language.trimmed().toInt(&ok);
    if (!ok)
        throw Error(QStringLiteral("The setting \"language\" of %1 is \"%2\", which is not a whole "
                                   "number. / Le paramètre « language » de %1 vaut « %2 », qui "
                                   "n'est pas un nombre entier.")
                        .arg(info.absoluteFilePath(), language));
    const DefaultInfo settings(m_options.settingsPath);
    // cleanPath drops a trailing slash and turns doubled ones into one, so that "/bin/sql" and
    // "/data1" can simply be appended to the base.
    m_base = QDir::cleanPath(
        ini.value(QStringLiteral("datadrive"), QStringLiteral("str"), settings.defaultRoot()));
    // An installation configured for a database server keeps its connection; otherwise the
    // databases are SQLite files of the installation.
    m_connection = ini.value(QStringLiteral("connection"), QStringLiteral("str"));
    if (m_connection.isEmpty())
        m_connection = DefaultInfo::defaultConnectionString(m_base);
}

// Looks for what would make the later steps fail while the databases are still untouched: the
// scripts, the driver, a writable folder, then the catalog. The folder may be created on the way.
void Installer::check() {
    const QString sql = m_base + QStringLiteral("/bin/sql");
    if (!QFileInfo(sql + QStringLiteral("/Torvanik.Database.txt")).isFile())
        throw Error(msg("installer.scriptFolderDoesNotHold", m_language).arg(sql));
    const ConnectionString cs = ConnectionString::parse(m_connection);
    const SqlDialect& dialect = SqlDialect::forEngine(cs.engine());
    if (!QSqlDatabase::isDriverAvailable(dialect.driverName()))
        throw Error(
            msg("installer.databaseDriverNotInstalled", m_language).arg(dialect.driverName()));
    // An empty folder name means that the dialect keeps no local files, and the folder tests are
    // left out.
    if (const QString folder = dialect.localFolder(cs); !folder.isEmpty()) {
        if (!QDir().mkpath(folder))
            throw Error(msg("installer.cannotCreateDatabaseFolder", m_language).arg(folder));
        // Creating a real file shows whether the folder can be written to. The X's become a unique
        // name, and the file is removed when probe goes out of scope.
        QTemporaryFile probe(folder + QStringLiteral("/probe-XXXXXX"));
        if (!probe.open())
            throw Error(msg("installer.databaseFolderNotWritable", m_language).arg(folder));
    }
    // Reaches the server (PostgreSQL) within its connect time-out; throws with the provider
    // and data source named.
    const bool exists = dialect.catalogExists(cs);
    // A workstation needs an existing installation; a new installation needs that there is none,
    // unless startOver is set.
    if (m_options.workstation) {
        if (!exists)
            throw Error(msg("installer.noInstallationToJoin", m_language).arg(cs.dataSource()));
        return;
    }
    if (exists && !m_options.startOver)
        throw Error(
            msg("installer.installationAlreadyExistsHereNothing", m_language).arg(cs.dataSource()));
    // With startOver set but no database found there is nothing to lose, so no question is asked.
    if (exists)
        confirmStartOver();
}

namespace {
// The companies of the installation whose system database `system` names (none when it has no
// comp table yet).
QList<QPair<int, QString>> companiesOf(Connection& db) {
    QList<QPair<int, QString>> companies;
    if (!db.tableExists(QStringLiteral("comp")))
        return companies;
    // The order matters to confirmStartOver, which takes the first company's name as the one to
    // type.
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT Comp_Code, Comp_Name FROM comp ORDER BY Comp_Code"));
    while (q.next())
        companies.append({q.value(0).toInt(), q.value(1).toString()});
    return companies;
}

// Company 1, which an installation is made with before its first start registers it, then
// every company of comp, in number order.
QList<int> companyNumbers(Connection& db) {
    // Seeding the list with 1 and skipping numbers already in it keeps company 1 from appearing
    // twice: comp rows 1 and 3 give 1, 3, and a missing comp table gives just 1.
    QList<int> numbers{1};
    for (const auto& company : companiesOf(db))
        if (!numbers.contains(company.first))
            numbers << company.first;
    return numbers;
}
} // namespace

void Installer::confirmStartOver() {
    // Starting over destroys the books of every company: only when the user types the name
    // of company 1 back.
    Connection system(m_connection);
    const QList<QPair<int, QString>> companies = companiesOf(system);
    // A system database without companies holds no books, so starting over needs no confirmation.
    if (companies.isEmpty())
        return;
    QStringList listed;
    for (const auto& [number, name] : companies)
        listed << QStringLiteral("%1 %2").arg(number).arg(name);
    // The three texts are filled in by one arg() call, so a company name that contains "%1" is not
    // itself replaced.
    const QString question = msg("installer.startOverDestroysCompanies", m_language)
                                 .arg(ConnectionString::parse(m_connection).dataSource(),
                                      listed.join(QStringLiteral(", ")), companies.first().second);
    // Without a confirmDestroy callback the answer counts as empty, and starting over is refused.
    const QString typed =
        m_options.confirmDestroy ? m_options.confirmDestroy(question).trimmed() : QString();
    // Blanks around either name are ignored, but upper and lower case must agree. The test for an
    // empty answer also refuses when the company's own name is blank, where the two would
    // otherwise be equal.
    if (typed.isEmpty() || typed != companies.first().second.trimmed())
        throw Error(msg("installer.startOverNotConfirmed", m_language));
}

void Installer::joinInstallation() {
    // The desktop configuration this workstation had is kept; a folder for every company, and
    // for company 1 which the first start's setup registers.
    if (!QFileInfo::exists(m_base + QStringLiteral("/data/config_pp.ini")))
        copyDesktopFile();
    Connection system(m_connection);
    // mkpath also succeeds for a folder that exists, so joining again does no harm to the company
    // folders.
    for (int company : companyNumbers(system)) {
        const QString folder = m_base + QStringLiteral("/data%1").arg(company);
        if (!QDir().mkpath(folder))
            throw Error(msg("common.cannotCreateFolder", m_language).arg(folder));
    }
    // Written after the folders: an error above leaves the setting as it was.
    DefaultInfo(m_options.settingsPath).writePlain(QStringLiteral("Connection"), m_connection);
}

void Installer::copyDesktopFile() {
    const QString data = m_base + QStringLiteral("/data/");
    // The desktop file of the installation's language.
    // The desktop file of the installation's language.
    const QString source = data + (m_language == 1 ? QStringLiteral("config_pp_en.ini")
                                                   : QStringLiteral("config_pp_fr.ini"));
    // Tested before the removal below, so a missing source leaves the present config_pp.ini in
    // place.
    if (!QFileInfo::exists(source))
        return;
    const QString target = data + QStringLiteral("config_pp.ini");
    // QFile::copy does not overwrite an existing file, so the old one has to go first.
    QFile::remove(target);
    QFile::copy(source, target);
}

// Builds the system database first, since its connection is used to create the other two, then the
// language database and company 1. Each is filled with its delivered data after its tables exist.
void Installer::createDatabases() {
    const QString sql = m_base + QStringLiteral("/bin/sql/");
    const QString defaultData = m_base + QStringLiteral("/bin/DefaultData/");
    const QString dataFolder = defaultDataFolder(m_base + QStringLiteral("/bin"), m_language);
    const QString system = m_connection;
    const QString languages = languageConnectionString(system);
    const QString company = companyConnectionString(system, 1);

    // Done before this method opens its connections. check() has already obtained the confirmation
    // when there were companies to lose.
    if (m_options.startOver)
        for (const QString& cs : {company, languages, system})
            Connection::dropCatalog(cs);

    auto bulkLoad = [&](Connection& c, const QString& table, const QString& file,
                        const QString& catalog) { bulkLoadTable(c, sql, table, file, catalog); };

    const QStringList companyScripts = schemaScripts(SchemaDatabase::Company);
    const QStringList languageTables = orvel::languageTables();
    // Makes a callback for createDatabaseFromScripts that shows the script's name under the given
    // message and moves the progress one step; the two numbers passed to it are not used.
    auto report = [this](const char* key) {
        return [this, key](int, int, const QString& script) {
            m_progress.status(msg(key, m_language) + script);
            m_progress.advance();
        };
    };
    Connection systemDb(system);

    m_progress.setRange(int(companyScripts.size()));
    m_progress.status(msg("installer.creatingDatabase", m_language));
    ScriptRunner(systemDb).run(sql + QStringLiteral("Torvanik.Database.txt"));
    m_created << system;
    m_progress.status(msg("installer.creatingLanguagesDatabase", m_language));
    // Noted before the creation starts, so that a failure halfway through the scripts still has
    // this database dropped by run().
    m_created << languages;
    createDatabaseFromScripts(systemDb, sql, SchemaDatabase::Language, 0,
                              report("installer.creatingLanguagesTable"));

    Connection languageDb(languages);
    m_progress.setRange(int(languageTables.size()));
    const QString langData = defaultData + QStringLiteral("LangData/");
    for (const QString& table : languageTables) {
        m_progress.status(msg("installer.importingLanguagesTable", m_language) + table);
        m_progress.advance();
        // Screens whose texts are not shipped keep an empty table: they show their own texts.
        if (QFileInfo::exists(langData + table))
            bulkLoad(languageDb, table, langData + table, QStringLiteral("Languages"));
    }
    // Loaded outside the loop and without its existence test. This is the table loadProgramTexts
    // reads.
    bulkLoad(languageDb, QStringLiteral("Messages"), langData + QStringLiteral("Messages"),
             QStringLiteral("Languages"));

    const QStringList systemScripts = schemaScripts(SchemaDatabase::System);
    m_progress.setRange(int(systemScripts.size()));
    {
        // The system tables and the schema version are committed together, so the version is not
        // recorded without the tables it stands for.
        Transaction transaction(systemDb);
        ScriptRunner runner(systemDb);
        for (const QString& script : systemScripts) {
            m_progress.status(msg("installer.creatingTable", m_language) + script);
            m_progress.advance();
            runner.run(sql + script);
        }
        stampSchemaVersion(systemDb, SchemaDatabase::System, sql);
        transaction.commit();
    }
    m_progress.setRange(int(systemDataTables().size()));
    for (const QString& table : systemDataTables() + extraSystemDataTables()) {
        m_progress.status(msg("installer.importingTorvanikTable", m_language) + table);
        m_progress.advance();
        bulkLoad(systemDb, table, dataFolder + table, QString());
    }
    // There is no condition, so each user gets the installation's language. It follows the imports
    // so that the rows they bring are covered too.
    systemDb.exec(QStringLiteral("UPDATE userdb SET User_language = ?"), {m_language});

    m_progress.setRange(int(companyScripts.size()));
    m_progress.status(msg("installer.creatingDatabaseCompany1", m_language));
    // As with the language database, noted before it is created so that a partial one is dropped
    // on failure.
    m_created << company;
    createDatabaseFromScripts(systemDb, sql, SchemaDatabase::Company, 1,
                              report("installer.creatingCompanyTable"));
    Connection companyDb(company);
    m_progress.setRange(int(companyDataTables().size()));
    for (const QString& table : companyDataTables() + extraCompanyDataTables()) {
        m_progress.status(msg("installer.importingCompany1Table", m_language) + table);
        m_progress.advance();
        bulkLoad(companyDb, table, dataFolder + table, QStringLiteral("Vorn1"));
    }
    addRecurringLayouts(companyDb, sql);
}

void Installer::prepareCompanyFolder() {
    QDir folder(m_base + QStringLiteral("/data1"));
    if (folder.exists()) {
        // Hidden and system files are listed only when asked for. Subfolders and their content are
        // left alone.
        for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
            if (!QFile::remove(f.absoluteFilePath()))
                throw Error(msg("installer.cannotEmptyFolder", m_language).arg(folder.path()));
    } else if (!QDir().mkpath(folder.path())) {
        throw Error(msg("common.cannotCreateFolder", m_language).arg(folder.path()));
    }
}

// Upgrades the system database, then the languages, then each company, on connections of their
// own. Unlike the creating path, an error here drops no database.
void Installer::upgradeDatabases() {
    m_progress.heading(msg("installer.upgrading", m_language));
    const ConnectionString cs = ConnectionString::parse(m_connection);
    // Tested before a connection is opened, so that a missing installation is reported as such.
    if (!SqlDialect::forEngine(cs.engine()).catalogExists(cs))
        throw Error(msg("installer.noInstallationToUpgrade", m_language).arg(cs.dataSource()));
    const UpgradeSources sources =
        installedUpgradeSources(m_base + QStringLiteral("/bin"), m_language);
    // Reports one database: the versions it moved between or the one it already had, then the
    // backup file if one was made, then the notes.
    const auto report = [this](const QString& name, const UpgradeOutcome& o) {
        m_progress.status(
            o.upgraded ? msg("installer.upgradeDone", m_language).arg(name).arg(o.from).arg(o.to)
                       : msg("installer.upgradeUpToDate", m_language).arg(name).arg(o.to));
        if (!o.backupFile.isEmpty())
            m_progress.status(msg("installer.upgradeCopy", m_language).arg(name, o.backupFile));
        for (const QString& note : o.notes)
            m_progress.status(name + QStringLiteral(": ") + note);
        m_progress.advance();
    };
    Connection system(m_connection);
    const QList<int> companies = companyNumbers(system);
    // The two extra steps are the system and language databases: companies 1 and 3 give a range of
    // 4.
    m_progress.setRange(int(companies.size()) + 2);
    report(QStringLiteral("Torvanik"), upgradeSchema(system, SchemaDatabase::System, sources));
    {
        // The inner block closes the language connection before the companies' turn.
        Connection languages(languageConnectionString(m_connection));
        report(QStringLiteral("Languages"),
               upgradeSchema(languages, SchemaDatabase::Language, sources));
    }
    for (const int company : companies) {
        const QString string = companyConnectionString(m_connection, company);
        // A number in the list does not prove a database: company 1 is in it even when comp does
        // not name it. Those without a catalog are passed over.
        if (!Connection::catalogExists(string))
            continue;
        Connection db(string);
        report(QStringLiteral("Vorn%1").arg(company),
               upgradeSchema(db, SchemaDatabase::Company, sources));
    }
}

void Installer::run() {
    readSettings();
    // Comes before check(), which would refuse an existing installation unless startOver or
    // workstation is set.
    if (m_options.upgrade) {
        upgradeDatabases();
        return;
    }
    m_progress.heading(msg("installer.creatingDatabasesTables", m_language));
    check();
    if (m_options.workstation) {
        joinInstallation();
        return;
    }
    try {
        createDatabases();
    } catch (...) {
        // Leave nothing half made, so that the next run starts clean.
        for (auto it = m_created.crbegin(); it != m_created.crend(); ++it) {
            try {
                // An Error from one drop is swallowed so that the remaining databases still get
                // their turn.
                Connection::dropCatalog(*it);
            } catch (const Error&) {
            }
        }
        // Passes on the error that stopped the creation, not one from the clean-up.
        throw;
    }
    // A new installation replaces config_pp.ini, whereas joinInstallation keeps the one it finds.
    copyDesktopFile();
    prepareCompanyFolder();
    // Last, so that orvel never finds a connection to databases that are not complete.
    DefaultInfo(m_options.settingsPath).writePlain(QStringLiteral("Connection"), m_connection);
}

} // namespace orvel::installer
