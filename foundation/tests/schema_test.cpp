/*
 * Builds databases from the scripts in the sql directory and compares what the engine reports with
 * a manifest kept as text. Manifest turns script names into the tables and columns to expect, and
 * checkDatabase holds these against the catalog of PostgreSQL or SQLite. The system, language and
 * first two company databases are made once for the suite, so what one test leaves in them the
 * next one finds. The later tests cover simultaneous creation, a failing script, work tables,
 * unique keys and how text is compared and sorted.
 */
#include "foundation/connection.h"
#include "foundation/schemascripts.h"
#include "foundation/scriptrunner.h"
#include "platform/error.h"
#include "testsupport/testdb.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

struct Column {
    QString name;
    QString type; // text, ansitext, int, money, ... as the manifest writes them, size apart
    // Stays 0 for a type written without a length, such as int or money.
    int size = 0;
};

// The schema the program relies on, kept as data beside the tests (schema_manifest.txt).
struct Manifest {
    QHash<QString, QList<Column>> tables; // by lower-case name
    QHash<QString, QString> created;      // script (lower case) -> table it makes, "-" for none
    // Filled only by a "creates" line with a fourth word, for a table whose columns are listed
    // under another name. Without an entry tablesOf uses the name of the table itself.
    QHash<QString, QString> columnsOf;    // script (lower case) -> manifest table of its columns
    // A script that makes numbered copies of a table. The word is handed to createWorkTable with
    // the script, and columnsOf serves both as the base of the copy's name and as the manifest
    // table of its columns.
    struct Template {
        QString script, word, columnsOf;
    };
    QList<Template> templates;
    // Tables that may be in a database without being expected; checkDatabase takes them out before
    // it compares.
    QStringList internal;

    static const Manifest& get() {
        // Read once, at the first call, even if several threads ask together. If load throws,
        // nothing is kept and the next call tries again.
        static const Manifest m = load();
        return m;
    }
    // Each line is one record, and its first word says which kind. Blank lines and those starting
    // with # are skipped, and a line with an unknown first word is passed over.
    static Manifest load() {
        Manifest m;
        QFile f(test::sourceDir() + "/foundation/tests/schema_manifest.txt");
        // An empty manifest would give the checks nothing to compare with, so a file that can't be
        // opened stops the test.
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("schema_manifest.txt is missing");
        // Matches only types with a length. "code ansi text(20)" gives the name code, the type
        // "ansi text" and the size 20. Splitting that at its spaces would take "ansi" for the
        // whole type.
        static const QRegularExpression typed(R"(^(\S+) (ansi text|text|bytes)\((\d+)\)$)");
        for (const QString& raw : QString::fromUtf8(f.readAll()).split('\n')) {
            const QString line = raw.trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            const QStringList words = line.split(' ');
            if (words[0] == "table") {
                // mid(6) drops the word "table" and its space; the name ends at the colon and the
                // columns follow it, parted by commas.
                const QString name = line.section(':', 0, 0).mid(6);
                QList<Column> cols;
                for (const QString& c : line.section(':', 1).split(',')) {
                    const auto tm = typed.match(c.trimmed());
                    // Removing the space turns "ansi text" into ansitext, the key expectedType
                    // knows. A column without a length, such as "total money", takes the other
                    // branch and is split at its space.
                    if (tm.hasMatch())
                        cols.append({tm.captured(1), QString(tm.captured(2)).remove(' '),
                                     tm.captured(3).toInt()});
                    else
                        cols.append(
                            {c.trimmed().section(' ', 0, 0), c.trimmed().section(' ', 1, 1), 0});
                }
                m.tables.insert(name.toLower(), cols);
            } else if (words[0] == "creates") {
                m.created.insert(words[1].toLower(), words[2]);
                if (words.size() > 3)
                    m.columnsOf.insert(words[1].toLower(), words[3]);
            } else if (words[0] == "template") {
                m.templates.append({words[1], words[2], words[3]});
            } else if (words[0] == "internal") {
                m.internal << words[1].toLower();
            }
        }
        return m;
    }

    // The tables a list of scripts makes: table name -> manifest table of its columns.
    QMap<QString, QString> tablesOf(const QStringList& scripts) const {
        QMap<QString, QString> out;
        for (const QString& script : scripts) {
            const QString key = script.toLower();
            // A script with no "creates" line is taken to make a table named like its file, so
            // glm.txt makes glm.
            const QString table = created.value(key, QFileInfo(script).completeBaseName());
            if (table == "-")
                continue;
            // Two scripts that make the same table leave one entry, since the key is the table
            // name in lower case.
            out.insert(table.toLower(), columnsOf.value(key, table));
        }
        return out;
    }
};

struct ActualColumn {
    QString name;
    QString type;
    bool identity = false;
};

QStringList actualTables(Connection& c) {
    // Names come back in lower case, as tablesOf keys them. On SQLite the engine's own tables,
    // whose names begin with sqlite_, are left out.
    QStringList names;
    QSqlQuery q = test::onPostgres() ? c.exec("SELECT table_name FROM information_schema.tables "
                                              "WHERE table_schema = current_schema()")
                                     : c.exec("SELECT name FROM sqlite_master WHERE type = 'table' "
                                              "AND name NOT LIKE 'sqlite_%'");
    while (q.next())
        names << q.value(0).toString().toLower();
    return names;
}

// The columns of every table of the database (PostgreSQL), by table name in lower case, in
// order: read in one statement, not one a table (the information schema costs the server a
// scan of every column of the database each time).
QHash<QString, QList<ActualColumn>> actualColumnsOfEveryTable(Connection& c,
                                                              const QString& table = {}) {
    QHash<QString, QList<ActualColumn>> all;
    const QString sql = "SELECT table_name, column_name, udt_name, numeric_precision, "
                        "numeric_scale, is_identity FROM information_schema.columns WHERE "
                        "table_schema = current_schema() %1 ORDER BY table_name, "
                        "ordinal_position";
    // An empty name reads all tables; otherwise the filter takes the place of %1. The name is
    // bound in lower case because PostgreSQL stores unquoted names that way.
    QSqlQuery q = table.isEmpty() ? c.exec(sql.arg(""))
                                  : c.exec(sql.arg("AND table_name = ?"), {table.toLower()});
    while (q.next()) {
        QString type = q.value(2).toString();
        // udt_name says just "numeric", so precision and scale are added from their own columns to
        // give numeric(19,4), the form expectedType uses.
        if (type == "numeric")
            type += QString("(%1,%2)").arg(q.value(3).toInt()).arg(q.value(4).toInt());
        all[q.value(0).toString().toLower()].append(
            {q.value(1).toString(), type, q.value(5).toString() == "YES"});
    }
    return all;
}

QList<ActualColumn> actualColumns(Connection& c, const QString& table) {
    QList<ActualColumn> cols;
    if (test::onPostgres()) {
        cols = actualColumnsOfEveryTable(c, table).value(table.toLower());
    } else {
        QSqlQuery q = c.exec(QString("PRAGMA table_info(%1)").arg(table));
        while (q.next())
            cols.append(
                {q.value(1).toString(), q.value(2).toString().toUpper(), q.value(5).toInt() == 1});
    }
    return cols;
}

// The column type each engine reports for a logical type of the manifest.
QString expectedType(const QString& logical) {
    // The first of each pair is the type as declared on SQLite, in upper case as actualColumns
    // returns it; the second is PostgreSQL's internal name. Several logical types share one engine
    // type: text, ansitext and memo are all citext on PostgreSQL.
    static const QHash<QString, QPair<QString, QString>> types = {
        {"text", {"TEXT", "citext"}},       {"ansitext", {"TEXT", "citext"}},
        {"memo", {"TEXT", "citext"}},       {"money", {"NUMERIC(19,4)", "numeric(19,4)"}},
        {"bit", {"SMALLINT", "int2"}},      {"identity", {"INTEGER", "int4"}},
        {"date", {"TEXT", "date"}},         {"datetime", {"TEXT", "timestamp"}},
        {"float", {"REAL", "float8"}},      {"blob", {"BLOB", "bytea"}},
        {"bytes", {"BLOB", "bytea"}},       {"int", {"INT", "int4"}},
        {"smallint", {"SMALLINT", "int2"}}, {"bigint", {"BIGINT", "int8"}},
    };
    const auto it = types.find(logical);
    // The text returned equals no engine type, so the comparison of that column fails and shows
    // the unknown word.
    if (it == types.end())
        return "unknown logical type " + logical;
    return test::onPostgres() ? it->second : it->first;
}

// Every expected table exists with the manifest's columns, in order, with their types; no
// other table exists.
void checkDatabase(Connection& c, const QMap<QString, QString>& expected) {
    const Manifest& m = Manifest::get();
    QStringList actual = actualTables(c);
    for (const QString& internal : m.internal)
        actual.removeAll(internal);
    QStringList wanted = expected.keys();
    // The engines list tables in an order of their own, so both lists are sorted. Comparing them
    // as one string catches a missing and a surplus table alike and prints both lists in full.
    actual.sort();
    wanted.sort();
    EXPECT_EQ(actual.join(' ').toStdString(), wanted.join(' ').toStdString());
    // On PostgreSQL all columns are read once, before the loop; on SQLite the loop asks for one
    // table at a time.
    const QHash<QString, QList<ActualColumn>> columns =
        test::onPostgres() ? actualColumnsOfEveryTable(c) : QHash<QString, QList<ActualColumn>>();
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        SCOPED_TRACE(("table " + it.key()).toStdString());
        // A failed ASSERT leaves this function only; the calling test goes on after it.
        ASSERT_TRUE(m.tables.contains(it.value().toLower())) << it.value().toStdString();
        const QList<Column>& want = m.tables[it.value().toLower()];
        const QList<ActualColumn> got =
            test::onPostgres() ? columns.value(it.key().toLower()) : actualColumns(c, it.key());
        // The counts must agree before the loop below, which uses one index for both lists.
        ASSERT_EQ(got.size(), want.size());
        int texts = 0;
        for (int i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].name.toLower().toStdString(), want[i].name.toLower().toStdString());
            EXPECT_EQ(got[i].type.toStdString(), expectedType(want[i].type).toStdString())
                << want[i].name.toStdString();
            EXPECT_EQ(got[i].identity, want[i].type == "identity") << want[i].name.toStdString();
            // These three types hold text; their number is needed for the collation check after
            // the loop.
            if (want[i].type == "text" || want[i].type == "ansitext" || want[i].type == "memo")
                ++texts;
        }
        if (!test::onPostgres()) {
            // Every text column compares without regard to case.
            const QString sql = c.scalar("SELECT sql FROM sqlite_master WHERE type = 'table' "
                                         "AND name = ? COLLATE NOCASE",
                                         {it.key()})
                                    .toString();
            // SQLite keeps the text of the CREATE statement, so the collations can be counted in
            // it. A table with three text columns and only two of them marked NOCASE gives 2
            // against 3 and fails.
            EXPECT_EQ(sql.count("COLLATE NOCASE", Qt::CaseInsensitive), texts);
        }
    }
}

class SchemaTest : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite, because building the databases for each test
    // would repeat hundreds of scripts. The last argument is the company number: 1 makes Vorn1, 2
    // makes Vorn2. All four calls go through the one connection to Torvanik.
    static void SetUpTestSuite() {
        server = std::make_unique<test::TestServer>();
        system = std::make_unique<Connection>(server->connectionString("Torvanik"));
        const QString sql = test::sourceDir() + "/sql";
        createDatabaseFromScripts(*system, sql, SchemaDatabase::System);
        createDatabaseFromScripts(*system, sql, SchemaDatabase::Language);
        createDatabaseFromScripts(*system, sql, SchemaDatabase::Company, 1);
        createDatabaseFromScripts(*system, sql, SchemaDatabase::AddedCompany, 2);
    }
    static void TearDownTestSuite() {
        // The connection is closed before the server it belongs to is taken away.
        system.reset();
        server.reset();
    }
    // Static because SetUpTestSuite runs without a fixture object. As pointers they stay empty
    // until the suite starts.
    static std::unique_ptr<test::TestServer> server;
    static std::unique_ptr<Connection> system;
};
std::unique_ptr<test::TestServer> SchemaTest::server;
std::unique_ptr<Connection> SchemaTest::system;

} // namespace

TEST_F(SchemaTest, SystemDatabaseHasEveryTableAndColumn) {
    checkDatabase(*system, Manifest::get().tablesOf(schemaScripts(SchemaDatabase::System)));
}

TEST_F(SchemaTest, LanguageDatabaseHasEveryScreenTextTableAndHelp) {
    Connection languages(server->connectionString("Languages"));
    // All the screen text tables have the same columns, so one manifest entry, ap01en, serves for
    // each. The tables help and messages have entries of their own.
    QMap<QString, QString> expected;
    for (const QString& table : languageTables())
        expected.insert(table.toLower(), "ap01en");
    expected.insert("help", "help");
    expected.insert("messages", "messages");
    // The expected names come from languageTables() itself, so the fixed count guards that list
    // against losing or gaining a name.
    EXPECT_EQ(languageTables().size(), 442);
    checkDatabase(languages, expected);
}

TEST_F(SchemaTest, CompanyDatabasesHaveEveryTableAndColumn) {
    // The counts guard the script lists, from which the expected tables are worked out. An added
    // company runs two scripts fewer than the first one, and userdb is not among its tables.
    EXPECT_EQ(schemaScripts(SchemaDatabase::Company).size(), 292);
    EXPECT_EQ(schemaScripts(SchemaDatabase::AddedCompany).size(), 290);
    Connection vorn1(server->connectionString("Vorn1"));
    checkDatabase(vorn1, Manifest::get().tablesOf(schemaScripts(SchemaDatabase::Company)));
    Connection vorn2(server->connectionString("Vorn2"));
    const auto added = Manifest::get().tablesOf(schemaScripts(SchemaDatabase::AddedCompany));
    EXPECT_FALSE(added.contains("userdb"));
    checkDatabase(vorn2, added);
}

TEST_F(SchemaTest, TwoCompaniesMadeAtOnceEachGetEveryTable) {
    // Two workstations adding a company each at the same moment (on a server each company's
    // tables are made by several sessions of its own).
    const QString sql = test::sourceDir() + "/sql";
    // One slot a thread, made before the threads start, so they write without a lock.
    std::vector<std::exception_ptr> failures(2);
    std::vector<std::thread> makers;
    for (int i = 0; i < 2; ++i)
        makers.emplace_back([&, i] {
            // An exception that leaves a thread's function ends the whole program, so it is caught
            // here, stored and looked at after the join.
            try {
                // Each thread opens its own connection, since Qt allows a database connection to
                // be used only in the thread that created it.
                Connection own(server->connectionString("Torvanik"));
                // i is captured by value, so the threads get companies 3 and 4 whatever the loop
                // has done meanwhile.
                createDatabaseFromScripts(own, sql, SchemaDatabase::AddedCompany, 3 + i);
            } catch (...) {
                failures[i] = std::current_exception();
            }
        });
    // Both threads must be joined before the first ASSERT: leaving the test with a running one
    // would end the program when the vector is destroyed.
    for (std::thread& maker : makers)
        maker.join();
    for (const std::exception_ptr& failure : failures)
        ASSERT_FALSE(failure);
    const auto added = Manifest::get().tablesOf(schemaScripts(SchemaDatabase::AddedCompany));
    for (const char* name : {"Vorn3", "Vorn4"}) {
        Connection company(server->connectionString(name));
        checkDatabase(company, added);
        // The ledger lines' triggers, made after the tables, work.
        EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM jgld").toInt(), 0);
    }
}

TEST_F(SchemaTest, AFailingScriptIsNamedWithItsBatchAndLeavesNoTable) {
    // A copy of the scripts where a table script in the middle of the list fails at its end.
    QTemporaryDir copy;
    ASSERT_TRUE(copy.isValid());
    const QDir source(test::sourceDir() + "/sql");
    for (const QString& name : source.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(source.filePath(name), copy.filePath(name)));
    QFile glm(copy.filePath("glm.txt"));
    ASSERT_TRUE(glm.open(QIODevice::ReadOnly));
    // The batches are counted before the script is changed. With 4 in the file, the one added
    // below is number 5, and the error must name it.
    const int batches = int(splitScript(QString::fromUtf8(glm.readAll()), {},
                                        ScriptSeparator::CarriageReturn)
                                .size());
    glm.close();
    ASSERT_TRUE(glm.open(QIODevice::Append));
    // The comma before the bracket is a syntax error on both engines. The leading line break keeps
    // the added text off the last line of the file.
    glm.write("\nCREATE TABLE broken (x int,)\nGO\n");
    glm.close();

    try {
        createDatabaseFromScripts(*system, copy.path(), SchemaDatabase::AddedCompany, 5);
        // ADD_FAILURE lets the test go on, so the catalog is still dropped at the end.
        ADD_FAILURE() << "the broken script ran";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(QString("Script glm.txt, batch %1: ").arg(batches + 1)))
            << e.message().toStdString();
    }
    // The catalog made by the call is left to its caller, without any table of the scripts,
    // those of the scripts before and after the failing one included.
    Connection vorn5(server->connectionString("Vorn5"));
    for (const char* table : {"apchqd", "glm", "cap", "virmem"})
        EXPECT_FALSE(vorn5.tableExists(table)) << table;
    // The failed call leaves the catalog behind, so the test removes it itself.
    Connection::dropCatalog(server->connectionString("Vorn5"));
}

TEST_F(SchemaTest, EveryTemplateMakesItsCopyWithTheColumnsOfItsTable) {
    Connection vorn1(server->connectionString("Vorn1"));
    ScriptRunner runner(vorn1);
    const Manifest& m = Manifest::get();
    // With an empty list the loop would check nothing and still pass.
    ASSERT_FALSE(m.templates.isEmpty());
    for (const auto& t : m.templates) {
        SCOPED_TRACE(t.script.toStdString());
        // 7 is the session number, which is put after the base name to make the table name.
        const QString table = runner.createWorkTable(test::sourceDir() + "/sql/" + t.script, t.word,
                                                     t.columnsOf, 7, "1");
        EXPECT_EQ(table, t.columnsOf + "7");
        const QList<Column>& want = m.tables[t.columnsOf.toLower()];
        const QList<ActualColumn> got = actualColumns(vorn1, table);
        ASSERT_EQ(got.size(), want.size());
        for (int i = 0; i < want.size(); ++i)
            EXPECT_EQ(got[i].name.toLower().toStdString(), want[i].name.toLower().toStdString());
        // The copy is dropped because Vorn1 is shared by the tests that follow.
        vorn1.exec("DROP TABLE " + table);
    }
}

TEST_F(SchemaTest, SessionWorkTableIsMadeAgainOverALeftOverTable) {
    Connection vorn1(server->connectionString("Vorn1"));
    ScriptRunner runner(vorn1);
    const QString script = test::sourceDir() + "/sql/captmp.txt";
    EXPECT_EQ(runner.createWorkTable(script, "Cxptmp", "Captmp", 7, "1"), "Captmp7");
    // This row stands for what an earlier session with the same number left. The second call must
    // return the same name with an empty table, so the count after it is 0.
    vorn1.exec("INSERT INTO Captmp7 (Captmp_supplier, Captmp_balance) VALUES (?, ?)",
               {"ACME", QVariant::fromValue(Currency::fromUnits(5))});
    EXPECT_EQ(runner.createWorkTable(script, "Cxptmp", "Captmp", 7, "1"), "Captmp7");
    EXPECT_EQ(vorn1.scalar("SELECT COUNT(*) FROM captmp7").toInt(), 0);
    const QList<ActualColumn> got = actualColumns(vorn1, "Captmp7");
    ASSERT_FALSE(got.isEmpty());
    EXPECT_EQ(got[0].name.toLower(), "captmp_supplier");

    // Only a fixed base and a session number make a table name.
    EXPECT_THROW(runner.createWorkTable(script, "Cxptmp", "Captmp; DROP TABLE glm", 7, "1"), Error);
    // A negative number would bring a minus sign into the table name, so it is refused as well.
    EXPECT_THROW(runner.createWorkTable(script, "Cxptmp", "Captmp", -7, "1"), Error);
    // Had the base name been run as SQL, glm would be gone.
    EXPECT_TRUE(vorn1.tableExists("glm"));
}

TEST_F(SchemaTest, TextComparesWithoutCaseAndUniqueKeysHold) {
    Connection vorn1(server->connectionString("Vorn1"));
    // Stored in lower case and looked up in capitals. The query itself converts nothing, so the
    // match comes from the column's own comparison.
    vorn1.exec("INSERT INTO cli (Cli_code, Cli_name) VALUES (?, ?)", {"ab10", "Client"});
    EXPECT_EQ(vorn1.scalar("SELECT Cli_name FROM cli WHERE Cli_code = ?", {"AB10"}).toString(),
              "Client");
    // A client code, a document number per type, a lock row and a user code are unique, in
    // any case.
    EXPECT_THROW(vorn1.exec("INSERT INTO cli (Cli_code) VALUES (?)", {"AB10"}), Error);
    vorn1.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice) VALUES ('I', '100')");
    vorn1.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice) VALUES ('O', '100')");
    EXPECT_THROW(vorn1.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice) VALUES ('i', '100')"),
                 Error);
    // The databases are shared, so the rows are removed again, here and in the system database
    // below.
    vorn1.exec("DELETE FROM cli");
    vorn1.exec("DELETE FROM fahdr");

    system->exec("INSERT INTO Locks (Lck_table, Lck_key) VALUES ('cli', 'AB10')");
    EXPECT_THROW(system->exec("INSERT INTO Locks (Lck_table, Lck_key) VALUES ('CLI', 'ab10')"),
                 Error);
    system->exec("INSERT INTO userdb (User_code) VALUES ('admin')");
    EXPECT_THROW(system->exec("INSERT INTO userdb (User_code) VALUES ('ADMIN')"), Error);
    system->exec("DELETE FROM Locks");
    system->exec("DELETE FROM userdb");
}

TEST_F(SchemaTest, HistoryLookUpsFindAndSortNamesAsTheirColumnsCompare) {
    // The payables and invoice histories, the general journal's lines and the ledger lines'
    // link to them are keyed for look-ups by one column (a hash on PostgreSQL): a code is
    // found and names sort as the text columns compare them.
    Connection vorn1(server->connectionString("Vorn1"));
    // This transaction is never committed, so the rows added here vanish when the test ends.
    Transaction t(vorn1);
    for (const char* supplier : {"Zèbre", "École", "ecole", "abc"})
        vorn1.exec("INSERT INTO caph (Cap_supplier, Cap_invoice, Cap_date) VALUES (?, ?, ?)",
                   {QString::fromUtf8(supplier), "Inv-A", QDate(2026, 3, 1)});
    for (const char* item : {"Zèbre", "École", "ecole"})
        vorn1.exec("INSERT INTO fadeta (Fadeta_doc, Fadeta_invoice, Fadeta_line_code, "
                   "Fadeta_item_code) VALUES ('1', 'Inv-A', 'AB', ?)",
                   {QString::fromUtf8(item)});
    // Joins the first field of the rows found with spaces, so one string shows both which rows
    // matched and in what order. No match gives an empty string.
    const auto found = [&](const char* sql, const char* value) {
        QStringList out;
        QSqlQuery q = vorn1.exec(QString::fromLatin1(sql), {QString::fromUtf8(value)});
        while (q.next())
            out << q.value(0).toString();
        return out.join(QLatin1Char(' ')).toStdString();
    };
    if (test::onPostgres()) {
        // The look-ups below go through the indexes, as they do in a large history.
        vorn1.exec("SET LOCAL enable_seqscan = off");
        for (const auto& [index, sql] :
             {std::pair{"caph_k1", "SELECT 1 FROM caph WHERE Cap_invoice = 'x'"},
              {"caph_k3", "SELECT 1 FROM caph WHERE Cap_supplier = 'x'"},
              {"fadeta_k1", "SELECT 1 FROM fadeta WHERE Fadeta_doc = '1' AND Fadeta_invoice = 'x'"},
              {"fadeta_k2", "SELECT 1 FROM fadeta WHERE Fadeta_line_code = 'AB' AND "
                            "Fadeta_item_code = 'x'"},
              // An entry's journal lines, and a journal line's ledger line as its triggers
              // find it.
              {"jgld_k1", "SELECT 1 FROM jgld WHERE Jgld_period = 1 AND Jgld_reference = 'x' "
                          "AND Jgld_date = '2026-03-01'"},
              {"gla_k2", "SELECT 1 FROM gla WHERE Gla_type = 'J' AND Gla_Sort = '12'"},
              // An order's open-order keys, a product's in its store.
              {"cfpkey_k1", "SELECT 1 FROM cfpkey WHERE Cfpkey_order = 'x'"},
              {"cfdet_k2",
               "SELECT 1 FROM cfdet WHERE Cfdet_doc = '2' AND Cfdet_order_number = 'x'"},
              {"cfpkey_k2", "SELECT 1 FROM cfpkey WHERE Cfpkey_line_code = 'AB' AND "
                            "Cfpkey_item_code = 'x' AND Cfpkey_store = 1"},
              // Whether an invoice is in the cheque list.
              {"apchqd_k2",
               "SELECT 1 FROM apchqd WHERE Apchqd_fou = 'x' AND Apchqd_invoice = 'x'"},
              // A movement's stock history lines, as an invoice's undo reads them.
              {"ivtrxdh_k1", "SELECT 1 FROM ivtrxdh WHERE Ivtrxd_reference = 'x' AND "
                             "Ivtrxd_date = '2026-03-01'"}}) {
            // EXPLAIN returns the plan without running the query, so the values needn't exist. The
            // plan's lines are joined, and the index name must occur in them.
            QSqlQuery plan = vorn1.exec(QStringLiteral("EXPLAIN ") + QLatin1String(sql));
            QString steps;
            while (plan.next())
                steps += plan.value(0).toString();
            EXPECT_TRUE(steps.contains(QLatin1String(index))) << steps.toStdString();
        }
    }
    const char* bySupplier = "SELECT Cap_supplier FROM caph WHERE Cap_supplier = ?";
    const char* byItem = "SELECT Fadeta_item_code FROM fadeta WHERE Fadeta_line_code = 'ab' AND "
                         "Fadeta_item_code = ?";
    EXPECT_EQ(found(bySupplier, "ABC"), "abc");
    // Case is ignored but accents are not: ECOLE finds ecole and not École.
    EXPECT_EQ(found(bySupplier, "ECOLE"), "ecole");
    // The è stays as stored and only the plain letters change case, so both engines find the row.
    EXPECT_EQ(found(byItem, "ZèBRE"), "Zèbre");
    for (const char* item : {"Zèbre", "École", "ecole"})
        vorn1.exec("INSERT INTO cfpkey (Cfpkey_line_code, Cfpkey_item_code, Cfpkey_store, "
                   "Cfpkey_order) VALUES ('AB', ?, 1, ?)",
                   {QString::fromUtf8(item), QString::fromUtf8(item) + "-o"});
    EXPECT_EQ(found("SELECT Cfpkey_item_code FROM cfpkey WHERE Cfpkey_line_code = 'ab' AND "
                    "Cfpkey_item_code = ? AND Cfpkey_store = 1",
                    "ZèBRE"),
              "Zèbre");
    // The orders are named after their items, so ECOLE-O finds the order ecole-o and leaves
    // École-o alone.
    EXPECT_EQ(found("SELECT Cfpkey_item_code FROM cfpkey WHERE Cfpkey_order = ?", "ECOLE-O"),
              "ecole");
    vorn1.exec("INSERT INTO cfdet (Cfdet_doc, Cfdet_order_number, Cfdet_item_code) VALUES "
               "('2', ?, 'A'), ('2', ?, 'B')",
               {QString::fromUtf8("École-1"), QString::fromUtf8("ecole-1")});
    // Order École-1 holds item A and ecole-1 holds item B, so only B may come back, although the
    // hashed key covers both.
    EXPECT_EQ(found("SELECT Cfdet_item_code FROM cfdet WHERE Cfdet_doc = '2' AND "
                    "Cfdet_order_number = ? ORDER BY Cfdet_item_code",
                    "ECOLE-1"),
              "B");
    // The four suppliers above were all entered with invoice Inv-A.
    EXPECT_EQ(found("SELECT COUNT(*) FROM caph WHERE Cap_invoice = ?", "INV-a"), "4");
    // An entry's lines by its key, and each line's ledger line by the line's identity.
    vorn1.exec("INSERT INTO glm (Glm_account, Glm_description) VALUES (1000, 'Cash')");
    // One entry of two lines, a debit and a credit of 5. The test adds no rows to gla itself; the
    // triggers on jgld make them.
    vorn1.exec("INSERT INTO jgld (Jgld_period, Jgld_reference, Jgld_date, Jgld_account, "
               "Jgld_debit, Jgld_credit) VALUES (1, ?, ?, 1000, 5, 0), (1, ?, ?, 1000, 0, 5)",
               {QString::fromUtf8("École-a"), QDate(2026, 3, 1), QString::fromUtf8("École-a"),
                QDate(2026, 3, 1)});
    // Gla_Sort keeps the journal line's identity as text, hence the cast. The count is 2 when each
    // of the two lines has one ledger line.
    const char* entryLines = "SELECT COUNT(*) FROM jgld l JOIN gla g ON g.Gla_type = 'J' AND "
                             "g.Gla_Sort = CAST(l.Jgld_autoinc AS TEXT) WHERE l.Jgld_period = 1 "
                             "AND l.Jgld_reference = ? AND l.Jgld_date = '2026-03-01'";
    EXPECT_EQ(found(entryLines, "École-A"), "2");
    // Here the accented letter itself changes case, from É to é, which only PostgreSQL treats as
    // equal.
    EXPECT_EQ(found(entryLines, "école-a"), test::onPostgres() ? "2" : "0");
    // A movement's stock history lines by its reference and day.
    vorn1.exec("INSERT INTO ivtrxdh (Ivtrxd_reference, Ivtrxd_date, Ivtrxd_line_code, "
               "Ivtrxd_item_code) VALUES (?, ?, 'AB', 'X1'), (?, ?, 'AB', 'X2'), (?, ?, 'AB', "
               "'X3')",
               {QString::fromUtf8("École-r"), QDate(2026, 3, 1), QString::fromUtf8("École-r"),
                QDate(2026, 3, 1), QString::fromUtf8("École-r"), QDate(2026, 3, 2)});
    const char* movementLines = "SELECT COUNT(*) FROM ivtrxdh WHERE Ivtrxd_reference = ? AND "
                                "Ivtrxd_date = '2026-03-01'";
    EXPECT_EQ(found(movementLines, "ÉCOLE-R"), "2");
    EXPECT_EQ(found(movementLines, "école-r"), test::onPostgres() ? "2" : "0");
    // The three items were entered on the same invoice, and its code is matched without regard to
    // case.
    EXPECT_EQ(
        found("SELECT COUNT(*) FROM fadeta WHERE Fadeta_doc = '1' AND Fadeta_invoice = ?", "inv-A"),
        "3");
    // An accented capital is folded by PostgreSQL's text, not by SQLite's (ASCII letters only).
    EXPECT_EQ(found(bySupplier, "école"), test::onPostgres() ? "École" : "");
    EXPECT_EQ(found(byItem, "éCOLE"), test::onPostgres() ? "École" : "");
    // Names sort without regard to case, an accented letter after the unaccented ones.
    EXPECT_EQ(
        found("SELECT Cap_supplier FROM caph WHERE Cap_invoice = ? ORDER BY Cap_supplier", "Inv-A"),
        "abc ecole Zèbre École");
}

TEST_F(SchemaTest, KeywordColumnsAndBracketedNamesWorkOnBothEngines) {
    // Columns named by a keyword are written double-quoted in lower case on both engines.
    Connection vorn1(server->connectionString("Vorn1"));
    // The raw string lets the double quotes around the keyword stand without escapes.
    vorn1.exec(
        R"(INSERT INTO arecfrm2 ("index", Style, Size, Width, Fontname) VALUES (2, 0, 8, 1, 'Arial'))");
    vorn1.exec(R"(INSERT INTO arLabelFormat (Name, "left", "right") VALUES ('A', 1.5, 2.5))");
    vorn1.exec(R"(INSERT INTO aroriDel (Reference, "user") VALUES ('R1', 'me'))");
    EXPECT_EQ(vorn1.scalar(R"(SELECT "right" FROM arLabelFormat WHERE Name = 'a')").toDouble(),
              2.5);
    EXPECT_EQ(vorn1.scalar(R"(SELECT "user" FROM aroriDel)").toString(), "me");

    // The year end makes a statistics archive from the table script by renaming the
    // bracketed table name.
    ScriptRunner(vorn1).run(test::sourceDir() + "/sql/svstatcp.txt",
                            {catalogSubstitution("vorn1"), {"[svstatcp]", "[svstatcp2023]"}});
    // Without a column list the copy works by position, so the archive must have the same columns
    // in the same order as the table it was made from.
    vorn1.exec("INSERT INTO svstatcp2023 SELECT * FROM svstatcp");
    EXPECT_EQ(actualColumns(vorn1, "svstatcp2023").size(), actualColumns(vorn1, "svstatcp").size());
    // The archive and the rows in the three tables are removed, as Vorn1 is shared.
    vorn1.exec("DROP TABLE svstatcp2023");
    for (const char* table : {"arecfrm2", "arLabelFormat", "aroriDel"})
        vorn1.exec(QString("DELETE FROM ") + table);
}
