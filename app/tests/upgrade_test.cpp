// Installations made by an earlier release: the databases kept in app/tests/earlier (made by
// scripts/make-earlier-databases.sh) are brought to this version and must then look like the
// databases this version makes, hold every row they held, and work.
#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "foundation/dialect.h"
#include "foundation/linksection.h"
#include "foundation/salestaxsetup.h"
#include "foundation/schemaupgrade.h"
#include "installer/installer.h"
#include "invoicing/documenttaxes.h"
#include "layouts/invoiceform.h"
#include "ledger/journalwriter.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/engine.h"
#include "shell/statisticsgraph.h"
#include "system/mcomp_dm.h"
#include "system/tests/sessions.h"
#include "system/ut02_dm.h"
#include "system/ut02_frm.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/schemadescription.h"
#include "testsupport/session.h"
#include "testsupport/testdb.h"
#include "testsupport/values.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <latch>
#include <thread>

using namespace orvel;
using orvel::test::money;
using namespace orvel::layouts;
using namespace orvel::ledger;

namespace {

// Runs xz with -dc, so the packed file stays as it is and the unpacked bytes come back on standard
// output. The wait is limited to two minutes; a timeout, an xz that cannot be started and a
// non-zero exit code all end in the same exception, which names the path.
QByteArray unpack(const QString& path) {
    QProcess p;
    p.start(QStringLiteral("xz"), {QStringLiteral("-dc"), path});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        throw std::runtime_error("cannot read " + path.toStdString());
    return p.readAllStandardOutput();
}

QString earlierFile(const QString& name) {
    return test::sourceDir() + QStringLiteral("/app/tests/earlier/") + name;
}

// Keeps the installer's status lines and drops headings and progress steps. upgrade() hands the
// lines to the first test, which counts those that name company 1.
struct Silent : installer::Progress {
    void heading(const QString&) override {}
    void status(const QString& text) override { lines << text; }
    void setRange(int) override {}
    void advance() override {}
    QStringList lines;
};

// An installation made by the earlier release: its databases as that release left them (with
// the rows of earlier/rows.sql in company 1), the program files of this version. On
// PostgreSQL its databases are loaded once per test process and copied for each test: their
// loading is not what these tests look at.
class EarlierInstallation {
public:
    // load goes to the server as a callback, and the connection string and folder are asked for
    // only once the server exists. The program files are laid out last because they need the
    // finished connection string.
    EarlierInstallation() : server(QStringLiteral("earlier release"), load) {
        system = server.connectionString(QStringLiteral("Torvanik"));
        root = server.folder() + QStringLiteral("/inst");
        test::layOutInstallation(root, system, 1);
    }
    // Static, and given its place as an argument, because it is passed on while the object is
    // still being built and its result may serve several installations: it must not depend on any
    // member.
    static void load(const test::TestServer& place) {
        const QString system = place.connectionString(QStringLiteral("Torvanik"));
        if (test::onPostgres()) {
            // A connection needs its catalog: made as the program makes one, then replaced by
            // the dump's.
            Connection::createCatalog(system);
            Connection c(system);
            // The drop and the dump go in one batch: the torvanik schema that createCatalog left
            // has to be gone, with all it contains, before the dump brings its own.
            c.executeBatch(QStringLiteral("DROP SCHEMA torvanik CASCADE; ") +
                           QString::fromUtf8(unpack(earlierFile(QStringLiteral("pg.sql.xz")))));
        } else {
            // On SQLite the data source is a folder holding one file per database, so loading
            // means unpacking three files into it: torvanik.db.xz becomes torvanik.db, and so on.
            const QString folder = ConnectionString::parse(system).dataSource();
            QDir().mkpath(folder);
            for (const char* name : {"torvanik", "languages", "vorn1"}) {
                QFile file(folder + QLatin1Char('/') + name + QStringLiteral(".db"));
                file.open(QIODevice::WriteOnly);
                file.write(unpack(earlierFile(QString::fromLatin1(name) + ".db.xz")));
            }
        }
    }
    QString settings() const { return root + QStringLiteral("/bin/Defaultinfo.txt"); }
    QString company() const { return companyConnectionString(system, 1); }
    QString languages() const { return languageConnectionString(system); }
    UpgradeSources sources() const { return installedUpgradeSources(root + "/bin", 1); }
    // Goes through the installer, which finds the installation by its settings file and brings the
    // system, language and company databases up together. Tests that need the outcome or the
    // exception of a single upgrade call upgradeSchema themselves.
    QStringList upgrade() {
        Silent progress;
        installer::Installer({settings(), false, true}, progress).run();
        return progress.lines;
    }

    // Declared first because the constructor's body takes the other two values from it. The
    // installation's files lie in its folder, so it has to live as long as they are used.
    test::TestServer server;
    QString system;
    QString root;
};

// The lines of one description missing from the other, for a readable failure.
QString difference(const QStringList& upgraded, const QStringList& fresh) {
    // Compared as sets, so the order of the lines and their repetition do not count. A column
    // described differently on the two sides gives two lines, one missing and one extra.
    const QSet<QString> a(upgraded.begin(), upgraded.end()), b(fresh.begin(), fresh.end());
    QStringList out;
    for (const QString& line : fresh)
        if (!a.contains(line))
            out << "missing: " + line;
    for (const QString& line : upgraded)
        if (!b.contains(line))
            out << "extra:   " + line;
    // No difference gives an empty string, which is what the callers compare with.
    return out.join('\n');
}

// Tables the steps may fill: the shipped layouts of a company whose layouts were empty.
bool filledByAStep(const QString& table) {
    // Built once, on the first call. Six kinds with three parts each give 18 names, such as
    // fa1frm, fa1frm1 and fa1frm2; the four apchqfrm tables bring the set to 22.
    static const QSet<QString> layouts = [] {
        QSet<QString> s;
        for (const char* kind : {"fa1", "fa2", "fa3", "fa4", "fa5", "cf1"})
            for (const char* part : {"frm", "frm1", "frm2"})
                s << QString::fromLatin1(kind) + part;
        for (const char* t : {"apchqfrm", "apchqfrm1", "apchqfrm2", "apchqfrm4"})
            s << QString::fromLatin1(t);
        return s;
    }();
    return layouts.contains(table);
}

TEST(EarlierInstallation, UpgradesToTheSchemaOfANewInstallationAndKeepsEveryRow) {
    // The rows are described before the upgrade, the schema is then compared with that of a new
    // installation, and the rows are compared last, table by table.
    EarlierInstallation earlier;
    QMap<QString, QMap<QString, QString>> before;
    const QStringList catalogs{"system", "languages", "company"};
    // Serves both installations: given either one's system connection string, it derives the
    // language and company databases from it, so the same catalog is always compared with its
    // counterpart.
    const auto connectionOf = [&](const QString& which, const QString& system) {
        return which == "system"      ? system
               : which == "languages" ? languageConnectionString(system)
                                      : companyConnectionString(system, 1);
    };
    for (const QString& which : catalogs) {
        Connection db(connectionOf(which, earlier.system));
        before[which] = test::describeRows(db);
    }
    const QStringList said = earlier.upgrade();
    // The upgrade of company 1, and on SQLite the copy of its file.
    EXPECT_EQ(said.filter("Vorn1").size(), test::onPostgres() ? 1 : 2)
        << said.join('\n').toStdString();

    test::Installation fresh;
    for (const QString& which : catalogs) {
        Connection upgraded(connectionOf(which, earlier.system));
        Connection made(connectionOf(which, fresh.systemConnection()));
        EXPECT_EQ(difference(test::describeSchema(upgraded), test::describeSchema(made)), "")
            << which.toStdString();
        const QMap<QString, QString> after = test::describeRows(upgraded);
        // Walks the tables that existed before, so a table added by the upgrade is accepted while
        // one that disappeared stops the test.
        for (auto it = before[which].cbegin(); it != before[which].cend(); ++it) {
            ASSERT_TRUE(after.contains(it.key())) << it.key().toStdString();
            // The text before the first semicolon, less its first six characters, is read as a row
            // count. Language tables and shipped layouts may gain rows but not lose them: 0
            // growing to 40 passes, 40 falling to 39 fails. Other tables, apart from tmpcom1, must
            // have an identical description.
            if (which == "languages" || filledByAStep(it.key()))
                EXPECT_GE(after[it.key()].section(';', 0, 0).mid(6).toInt(),
                          it.value().section(';', 0, 0).mid(6).toInt())
                    << it.key().toStdString();
            else if (it.key() == "tmpcom1") // made again by a step, with other columns
                EXPECT_EQ(after[it.key()].section(';', 0, 0), it.value().section(';', 0, 0));
            else
                EXPECT_EQ(after[it.key()], it.value())
                    << which.toStdString() << " " << it.key().toStdString();
        }
    }
    // The earlier rows are there.
    Connection company(earlier.company());
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM cli").toInt(), 2);
    EXPECT_EQ(company.scalar("SELECT Cli_name FROM cli WHERE Cli_code = 'C200'").toString(),
              QString("Client Deux"));
    // Opened again: up to date, nothing to do.
    EXPECT_FALSE(upgradeSchema(company, SchemaDatabase::Company, earlier.sources()).upgraded);
}

TEST(EarlierInstallation, TheProgramWorksOnTheUpgradedCompany) {
    // The blocks below share one upgraded company and run in order, so the ledger check at the end
    // also covers what the parameters screen saved before it.
    EarlierInstallation earlier;
    earlier.upgrade();
    Connection company(earlier.company());
    Connection system(earlier.system);
    test::Session session(
        test::Session::Place{earlier.root + "/bin", earlier.root + "/data", earlier.system}, 1);
    // Collects the messages the program would show, so the test can read them. An empty list after
    // opening and again after F7 means that the screen had nothing to complain about.
    ScriptedMessagesGuard messages;

    // The company parameters screen opens and saves with F7; a company of the earlier release
    // keeps the QST on the amount plus GST, ticked.
    {
        Tut02_frm screen(company, system, MainLink, earlier.settings());
        screen.show();
        ASSERT_NO_THROW(screen.FormActivate());
        EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('|').toStdString();
        // Found by its object name; a null result must stop the test here because the pointer is
        // used on the next lines.
        auto* onTax1 = screen.findChild<QCheckBox*>("Ctrl_PstOnTax1");
        ASSERT_NE(onTax1, nullptr);
        EXPECT_TRUE(onTax1->isChecked());
        QTest::keyClick(&screen, Qt::Key_F7);
        EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('|').toStdString();
        EXPECT_FALSE(screen.isVisible());
    }
    {
        // The same save without the screen, so that its result can be read directly: nullopt means
        // nothing was refused. The flag is then read back from the table, to see that saving did
        // not clear it.
        Tut02_dm dm(company, system, MainLink, earlier.settings());
        // Grants every request and has nothing to release, so the save does not depend on who else
        // holds the parameters.
        struct Free : ParametersLock {
            bool acquire(QString*) override { return true; }
            void release() override {}
        };
        dm.setLock(std::make_unique<Free>());
        ASSERT_NO_THROW(dm.open());
        EXPECT_EQ(dm.save(), std::nullopt);
        EXPECT_EQ(company.scalar("SELECT Ctrl_PstOnTax1 FROM ctrl").toInt(), 1);
    }
    // The statistics graph and its progress window find their texts.
    {
        // The graph gets its figures through a callback; empty ones are enough, since only the
        // construction of the two windows is tested. The pointer is declared outside the macro so
        // that the graph is still alive when the progress window is made.
        StatisticsGraphSetup setup;
        setup.rowFigures = [](int) { return MonthFigures{}; };
        std::unique_ptr<Tstatgraph_frm> graph;
        ASSERT_NO_THROW(graph = std::make_unique<Tstatgraph_frm>(std::move(setup)));
        ASSERT_NO_THROW(Tstatprogress_frm());
    }
    // The earlier invoice prints with the shipped layout.
    {
        QTemporaryDir folder;
        auto document = readInvoiceDocument(company, {"1", "1001"}, {}, "yyyy/MM/dd");
        // Checked before the document is moved out of the optional; without a document there would
        // be nothing to dereference.
        ASSERT_TRUE(document);
        InvoicePrintForm form(readInvoiceLayout(company, "1", 0, false, folder.path()),
                              std::move(*document));
        const report::RenderedDocument printed = report::ReportEngine().generate(form.report());
        QStringList texts;
        ASSERT_FALSE(printed.pages.empty());
        for (const report::PlacedItem& item : printed.pages[0].items)
            texts << item.text;
        // The invoice number must be the whole text of one printed item. The client's name may be
        // only a part of one, so it is looked for in the joined texts.
        EXPECT_TRUE(texts.contains("1001")) << texts.join('|').toStdString();
        EXPECT_TRUE(texts.join('|').contains("Client One")) << texts.join('|').toStdString();
    }
    // A posting goes through, and the books balance.
    {
        JournalWriter writer(company);
        JournalEntry entry;
        entry.period = 3;
        entry.journal = 1;
        entry.reference = "UPG-1";
        entry.date = QDate(2026, 3, 31);
        entry.type = "GL";
        entry.memo = "After the upgrade";
        entry.user = "ADMIN";
        // A balanced entry: 10.00 debited to account 1000 and 10.00 credited to 3100.
        entry.lines = {{1000, money("10.00"), Currency(), "Cash", std::nullopt, false},
                       {3100, Currency(), money("10.00"), "Capital", std::nullopt, false}};
        ASSERT_NO_THROW(writer.post(entry));
        EXPECT_TRUE(test::checkLedgerInvariants(company));
        // The sum takes in the earlier rows as well: 1250.75 already debited to account 1000 plus
        // the 10.00 just posted makes 1260.75. A lost or doubled earlier row would show here even
        // if the books still balanced.
        EXPECT_EQ(Currency::fromVariant(
                      company.scalar("SELECT SUM(Tjld_debit) FROM tjld WHERE Tjld_account = 1000")),
                  money("1260.75"));
    }
}

// Two workstations opening the earlier company at once: one upgrades, the other waits for it
// and finds the company done.
TEST(EarlierInstallation, TwoWorkstationsOpeningItAtOnceUpgradeItOnce) {
    EarlierInstallation earlier;
    const UpgradeSources sources = earlier.sources();
    // Each side opens its own connection first and then waits for the other, so the two upgrades
    // start together and connection time does not separate them.
    std::latch start(2);
    // Each thread writes only to the slot of its own number, and the slots are read after both
    // joins, so no lock is needed.
    std::array<UpgradeOutcome, 2> outcomes;
    std::array<QString, 2> errors;
    std::vector<std::thread> sides;
    for (int side = 0; side < 2; ++side)
        sides.emplace_back([&, side] {
            try {
                Connection db(earlier.company());
                db.open();
                start.arrive_and_wait();
                outcomes[side] = upgradeSchema(db, SchemaDatabase::Company, sources);
            } catch (const Error& e) {
                // An exception leaving a thread's function would end the whole process, so the
                // message is kept for the main thread to check.
                errors[side] = e.message();
            }
        });
    for (std::thread& t : sides)
        t.join();
    EXPECT_EQ(errors[0] + errors[1], QString());
    // The two flags add up to 1 only if exactly one side upgraded: 2 would mean both did the work,
    // 0 that neither did. The side that waited must still report the current version as the one
    // reached.
    EXPECT_EQ(int(outcomes[0].upgraded) + int(outcomes[1].upgraded), 1);
    const int current = programSchemaVersion(SchemaDatabase::Company);
    EXPECT_EQ(outcomes[0].to, current);
    EXPECT_EQ(outcomes[1].to, current);
    Connection company(earlier.company());
    EXPECT_EQ(databaseSchemaVersion(company), current);
    // fa5frm is among the layouts a step may fill; filling it a second time would leave it with
    // more rows than fa1frm.
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM fa5frm").toInt(),
              company.scalar("SELECT COUNT(*) FROM fa1frm").toInt());
    if (!test::onPostgres()) { // one copy of the file, by the one that upgraded
        EXPECT_EQ(QDir(ConnectionString::parse(earlier.system).dataSource())
                      .entryList({"vorn1.db.before-upgrade-*"})
                      .size(),
                  1);
    }
}

// Code tables of an earlier company that hold a code on two rows keep every row; the others
// get their unique key.
TEST(EarlierInstallation, ACodeTableHoldingACodeTwiceKeepsItsRowsAndTheOthersGetUniqueKeys) {
    EarlierInstallation earlier;
    Connection company(earlier.company());
    const int terms = company.scalar("SELECT COUNT(*) FROM arterms").toInt();
    // Inserted before the upgrade, while the table still accepts a code twice. The two rows differ
    // in description and days, so neither could be dropped without losing something.
    company.exec("INSERT INTO arterms (Arterms_code, Arterms_desc, Arterms_days) VALUES "
                 "(97, 'Net 30', 30), (97, 'Net 45', 45)");
    const UpgradeOutcome outcome =
        upgradeSchema(company, SchemaDatabase::Company, earlier.sources());
    EXPECT_TRUE(outcome.upgraded);
    // Exactly one note, so no other table was reported. The size is asserted because the next
    // lines index the list.
    ASSERT_EQ(outcome.notes.size(), 1) << outcome.notes.join('\n').toStdString();
    EXPECT_TRUE(outcome.notes[0].contains("arterms")) << outcome.notes[0].toStdString();
    EXPECT_TRUE(outcome.notes[0].contains("97")) << outcome.notes[0].toStdString();
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM arterms").toInt(), terms + 2);
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM arterms WHERE Arterms_code = 97").toInt(), 2);
    // Another code table refuses a second row of a code.
    company.exec("INSERT INTO arterr (Arterr_code, Arterr_desc) VALUES ('ZZ', 'One')");
    // Differs from the first row only in case, so the key must treat ZZ and zz as the same code.
    EXPECT_THROW(company.exec("INSERT INTO arterr (Arterr_code, Arterr_desc) VALUES ('zz', 'Two')"),
                 Error);
    EXPECT_THROW(company.exec("INSERT INTO ShipVias (Name) VALUES ('A'), ('A')"), Error);
}

// A step that fails leaves the database as it was and is named.
TEST(EarlierInstallation, AFailedStepLeavesTheDatabaseAsItWasAndIsNamed) {
    EarlierInstallation earlier;
    Connection company(earlier.company());
    // Set up before the descriptions are taken and still in place when they are compared, so
    // anything it adds to the database appears on both sides and does not count as a change.
    test::InjectedUpdateFailure failure(company, "ctrl", "Ctrl_record_no", "1");
    const QStringList schema = test::describeSchema(company);
    const QMap<QString, QString> rows = test::describeRows(company);
    try {
        upgradeSchema(company, SchemaDatabase::Company, earlier.sources());
        ADD_FAILURE() << "the upgrade went through";
    } catch (const Error& e) {
        // The message must name both the column being added and the number of the step, so that a
        // user's report tells where the upgrade stopped.
        EXPECT_TRUE(e.message().contains("Ctrl_PstOnTax1")) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains("step 5")) << e.message().toStdString();
    }
    EXPECT_EQ(difference(test::describeSchema(company), schema), "");
    EXPECT_EQ(test::describeRows(company), rows);
    // The version is still the earlier one, so the steps that went through before the failing one
    // were undone with it and the next opening starts again from the beginning.
    EXPECT_EQ(databaseSchemaVersion(company), 1);
}

// A database of a newer version is refused, in the user's language, and left untouched.
TEST(SchemaVersions, ADatabaseOfANewerVersionIsRefusedAndNotWritten) {
    test::Installation installation;
    Connection company(installation.companyConnection(1));
    const int current = programSchemaVersion(SchemaDatabase::Company);
    // Marks the company as one version ahead of the program. The descriptions are taken after
    // this, so they include the mark and any later write would show.
    company.exec("UPDATE SchemaVersion SET Schema_version = ?", {current + 1});
    const QStringList schema = test::describeSchema(company);
    const QMap<QString, QString> rows = test::describeRows(company);
    for (const int language : {1, 2}) {
        const UpgradeSources sources =
            installedUpgradeSources(installation.programFolder(), language);
        try {
            upgradeSchema(company, SchemaDatabase::Company, sources);
            ADD_FAILURE() << "a newer database was opened";
        } catch (const Error& e) {
            const QString expected = msg("schemaupgrade.newerDatabase", language)
                                         .arg("Vorn1")
                                         .arg(current + 1)
                                         .arg(current);
            EXPECT_EQ(e.message(), expected);
            // The expected text comes from the same message table as the program's, so these
            // literal words are what proves that the two languages really differ.
            EXPECT_TRUE(e.message().contains(language == 1 ? "newer version" : "plus récente"));
        }
    }
    EXPECT_EQ(test::describeSchema(company), schema);
    EXPECT_EQ(test::describeRows(company), rows);
}

// An up-to-date database is read, never written, and its check costs next to nothing.
TEST(SchemaVersions, AnUpToDateDatabaseIsOnlyRead) {
    test::Installation installation;
    const UpgradeSources sources = installedUpgradeSources(installation.programFolder(), 1);
    for (const SchemaDatabase kind :
         {SchemaDatabase::System, SchemaDatabase::Language, SchemaDatabase::Company}) {
        Connection db(kind == SchemaDatabase::System     ? installation.systemConnection()
                      : kind == SchemaDatabase::Language ? installation.languageConnection()
                                                         : installation.companyConnection(1));
        EXPECT_EQ(databaseSchemaVersion(db), programSchemaVersion(kind));
        // The first check is made before counting starts, so that statements belonging to the
        // opening of the connection are left out of the tally and the timing.
        upgradeSchema(db, kind, sources); // the connection opened
        Connection::setTallyStatements(true);
        Connection::clearStatementTally();
        QElapsedTimer timer;
        timer.start();
        constexpr int Openings = 50;
        for (int i = 0; i < Openings; ++i)
            EXPECT_FALSE(upgradeSchema(db, kind, sources).upgraded);
        // Nanoseconds to microseconds, then the average over the 50 turns: 50,000,000 ns in all
        // gives 1,000 us each. The limit below therefore allows one second for all the turns, and
        // a single slow one does not fail the test.
        const qint64 micros = timer.nsecsElapsed() / 1000 / Openings;
        for (const auto& [sql, counts] : Connection::statementTally())
            EXPECT_TRUE(sql.trimmed().startsWith("SELECT", Qt::CaseInsensitive))
                << sql.toStdString();
        // The tally belongs to the class and not to one connection, so it is switched off before
        // anything else runs.
        Connection::setTallyStatements(false);
        std::printf("[ info ] an up-to-date %s database checked in %lld us\n",
                    kind == SchemaDatabase::System     ? "system"
                    : kind == SchemaDatabase::Language ? "language"
                                                       : "company",
                    static_cast<long long>(micros));
        EXPECT_LT(micros, 20000);
    }
}

// A company made from company maintenance gets the current rule: QST on the price alone.
TEST(NewCompanies, AQuebecCompanyMadeByCompanyMaintenanceChargesQstOnThePriceAlone) {
    test::Installation installation;
    Tmcomp_dm maintenance(installation.systemConnection(), 1);
    CompanyEntry entry;
    entry.code = 2;
    entry.name = "Québec Co";
    entry.province = "QC";
    entry.country = "Canada";
    maintenance.addCompany(entry, test::companyCreation(installation));
    Connection company(installation.companyConnection(2));
    // Kept as a variant because a null would also convert to 0: the flag must be stored as
    // unticked, not merely left unset.
    const QVariant onTax1 = company.scalar("SELECT Ctrl_PstOnTax1 FROM ctrl");
    EXPECT_FALSE(onTax1.isNull());
    EXPECT_EQ(onTax1.toInt(), 0);
    EXPECT_EQ(databaseSchemaVersion(company), programSchemaVersion(SchemaDatabase::Company));
    const invoicing::TaxSetup setup = invoicing::readTaxSetup(company);
    const int quebec = ProvinceFromPostalCode("H2X 1Y4");
    invoicing::LineTaxBasis line;
    line.total = money("100.00");
    // Both taxes apply to the line. GST at 5% of 100.00 is 5.00; QST at 9.975% of the price alone
    // is 9.975, rounded to 9.98. Charged on 105.00 it would come to 10.47, so the expected amount
    // tells the two rules apart.
    line.flags[0] = line.flags[1] = true;
    const invoicing::RecomputedTaxes taxes =
        invoicing::recomputeDocumentTaxes(setup, quebec, {line});
    EXPECT_EQ(taxes.tax1, money("5.00"));
    EXPECT_EQ(taxes.tax2, money("9.98"));
}

} // namespace
