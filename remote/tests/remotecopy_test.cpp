/*
 * Runs the mobile copy of company 1 against a live MariaDB server and compares what arrives with
 * the local books. Fixture tests write local rows with client() and openItem(), add changes with
 * queue(), run pass() and then look at the remote tables of customer 42 and at what is left in the
 * queue. SetUp has created those tables before a test body starts, so a replay needs no upload
 * first. The catalogue, value and settings tests need no server. The certificate tests put a fake
 * TLS server, and in one case a relay, between a client and its server, to see which checks come
 * before the login.
 */
#include "foundation/connection.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/remotequeue.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "remote/remotecopythread.h"
#include "remote/tests/remotetest.h"
#include "testsupport/installation.h"
#include "testsupport/testdb.h"
#include "testsupport/masterfiles.h"
#include "testsupport/twosessions.h"

#include <QDate>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <future>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace orvel::remote {
namespace {

// The computer name most rows are queued under. A replay is built for one name and leaves the rows
// of other names in the queue.
const QString ThisPc = QStringLiteral("TESTPC");

// The expected counts and keys are written out here, so a column added to the catalogue fails this
// test until its count is raised too. The keys are compared as joined text, so the order of the
// key columns counts as well.
TEST(RemoteTables, CatalogueGivesTheTenTablesWithTheirColumnsAndKeys) {
    const struct {
        const char* table;
        int columns;
        const char* key;
    } cases[] = {
        {"cli", 74, "Cli_code"},
        {"car", 18, "Car_client,Car_invoice,Car_ref,Car_date,Car_type,Car_seq"},
        {"sup", 40, "Sup_code"},
        {"cap", 14, "Cap_supplier,Cap_invoice,Cap_ref,Cap_date,Cap_type,Cap_seq"},
        {"ivprod", 83, "Ivprod_line_code,Ivprod_item_code"},
        {"ivinv", 74, "Ivinv_Line_Code,Ivinv_item_code,Ivinv_store"},
        {"svstatm", 160, "Svstatm_store"},
        {"fahdr", 70, "Fahdr_doc,Fahdr_invoice"},
        {"fadet", 86, "Fadet_doc,Fadet_invoice,Fadet_line"},
        {"slsm", 13, "Slsm_code"},
    };
    // The cases below look up ten different names, so a size of 10 leaves no room for a further
    // table that has no case here.
    EXPECT_EQ(remoteTables().size(), 10u);
    for (const auto& c : cases) {
        const RemoteTable& t = remoteTable(QString::fromLatin1(c.table));
        EXPECT_EQ(int(t.columns.size()), c.columns) << c.table;
        EXPECT_EQ(t.key.join(QLatin1Char(',')), QString::fromLatin1(c.key)) << c.table;
        for (const QString& k : t.key) // every key column is written
            EXPECT_TRUE(t.written.contains(k)) << c.table << " " << k.toStdString();
    }
    EXPECT_EQ(remoteTable("fadet").column("Fadet_tax12_code").type, RemoteType::Bit);
    EXPECT_EQ(remoteTable("ivprod").column("Ivprod_image").size, 128);
}

// A missing local value never goes out as NULL in these cases: text becomes an empty string, a
// number 0 and a date the zero date. Numbers and ISO dates held locally as text are converted to
// the column's type.
TEST(RemoteTables, LocalValuesBecomeRemoteValuesByColumnType) {
    const RemoteTable& cli = remoteTable("cli");
    EXPECT_EQ(remoteValue(cli.column("Cli_name"), QVariant()), QVariant(QString()));
    // QString compares null and empty as equal, so the line above would pass with either. This one
    // insists on the empty string that is not null.
    EXPECT_FALSE(remoteValue(cli.column("Cli_name"), QVariant()).toString().isNull());
    EXPECT_EQ(remoteValue(cli.column("Cli_credit_limit"), QVariant()), QVariant(0));
    EXPECT_EQ(remoteValue(cli.column("Cli_sales_mth"), QVariant("12.5")), QVariant(12.5));
    EXPECT_EQ(remoteValue(cli.column("Cli_stamp"), QVariant()), QVariant(QDate(1899, 12, 30)));
    EXPECT_EQ(remoteValue(cli.column("Cli_stamp"), QVariant("2024-03-05")),
              QVariant(QDate(2024, 3, 5)));
}

TEST(RemoteServerSettings, AServerElsewhereNeedsTlsAndThePasswordIsKeptPrivately) {
    QTemporaryDir dir;
    RemoteServer s;
    s.host = QStringLiteral("mobile.example.org");
    EXPECT_FALSE(s.local());
    for (const char* h : {"127.0.0.1", "localhost", "::1"}) {
        s.host = QString::fromLatin1(h);
        EXPECT_TRUE(s.local()) << h;
    }
    // The loop left the host at ::1, which counts as local, so the distant name is put back before
    // the connection is tried.
    s.host = QStringLiteral("mobile.example.org");
    RemoteConnection c(s, QStringLiteral("mobile"));
    try {
        c.open();
        // FAIL returns from the test body, so the password checks below do not run when open()
        // gets through.
        FAIL() << "opened without TLS";
    } catch (const Error& e) {
        // The refusal has to name the setting that supplies the authority's certificate, so that
        // the user knows what to fill in.
        EXPECT_TRUE(e.message().contains("remoteca")) << e.message().toStdString();
    }
    saveMobilePassword(QStringLiteral("s3cret"), QStringLiteral("joe"), dir.path());
    EXPECT_EQ(mobilePassword(QStringLiteral("joe"), dir.path()), QStringLiteral("s3cret"));
    // A user without a stored password gets an empty string, although the file already holds one
    // for another user.
    EXPECT_EQ(mobilePassword(QStringLiteral("ann"), dir.path()), QString());
    const QFileInfo file(dir.filePath(QStringLiteral("mobile-password")));
    // The mask keeps the read bits of group and others: mode 0600 gives 0 and passes, while 0640
    // or 0644 would fail.
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

// Company 1 of a fresh installation (SQLite or PostgreSQL) and its remote copy.
class RemoteCopyTest : public ::testing::Test {
protected:
    // GTEST_SKIP leaves SetUp at once and the test body is not run, so no test meets a null
    // remote.
    void SetUp() override {
        if (!test::haveTestServer())
            GTEST_SKIP() << "ORVEL_MARIADB_CONN is not set (scripts/mariadb-server.sh)";
        remote = std::make_unique<test::RemoteDatabases>();
        // Creates the empty remote tables only; no rows are copied. Customer number 42 is what
        // gives the tables their suffix, as in cli_42.
        MobileUpload(company, *remote->mobile, 42).createTables();
    }

    // The year-to-date sales are fixed at 100, and the columns not named here keep what the local
    // database gives them.
    void client(const QString& code, const QString& name, const QVariant& salesMonth = 0) {
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_sales_mth, Cli_sales_ytd) "
                     "VALUES (?, ?, ?, ?)",
                     {code, name, salesMonth, 100});
    }
    // Car_seq is not given, so two calls with the same arguments make two rows that differ in that
    // column alone. Several tests rely on such pairs to show that rows are neither merged nor
    // doubled.
    void openItem(const QString& client, const QString& invoice, const QString& ref,
                  const QDate& date, double amount) {
        company.exec("INSERT INTO car (Car_client, Car_invoice, Car_ref, Car_date, Car_type, "
                     "Car_amount) VALUES (?, ?, ?, ?, '1', ?)",
                     {client, invoice, ref, date, amount});
    }
    // Writes the queue row directly, so a test can also queue a malformed key or an unknown table.
    // The key's form depends on the table: a plain code for cli, line and item run together for
    // ivprod, and client, invoice, reference and yyyymmdd date parted by commas for car.
    void queue(const QString& table, int action, const QString& key, const QString& pc = ThisPc) {
        system.exec("INSERT INTO RemoteUpd (TableName, pc, Action, keyvalue) VALUES (?, ?, ?, ?)",
                    {table, pc, action, key});
    }
    int queued(const QString& pc = ThisPc) {
        return system.scalar("SELECT COUNT(*) FROM RemoteUpd WHERE pc = ?", {pc}).toInt();
    }
    // Asks the installation for connections instead of using the fixture's own, so that two
    // threads can each build a replay.
    RemoteReplay replay() {
        return RemoteReplay(remote->server, installation.systemConnection(),
                            installation.companyConnection(1), ThisPc);
    }
    // Runs one pass on the shared busy flag and checks that the flag is back at 0 afterwards. A
    // test that runs passes in parallel needs a flag for each, or this check could see the other
    // pass.
    ReplayResult pass() {
        RemoteReplay r = replay();
        const ReplayResult result = r.pass(busy);
        EXPECT_EQ(busy.load(), 0);
        return result;
    }

    // Has to stay the first member: system and company are initialised from it, and since members
    // are destroyed in reverse order, the connections go before the installation they belong to.
    orvel::test::Installation installation;
    Connection system{installation.systemConnection()};
    Connection company{installation.companyConnection(1)};
    std::unique_ptr<test::RemoteDatabases> remote;
    // Handed to the passes run here; it must read 0 once a pass has returned, also when the server
    // could not be reached.
    std::atomic<int> busy{0};
};

TEST_F(RemoteCopyTest, UploadCreatesTheTablesAndWritesEveryValueVerbatim) {
    // The company may already hold clients, so the remote count is later compared with this number
    // plus the three added here.
    const int before = company.scalar("SELECT COUNT(*) FROM cli").toInt();
    // Quotes, backslashes, a comment sign and a four-byte emoji would break or change if values
    // were pasted into the SQL text or the remote text held only three-byte UTF-8.
    client("ONEIL", "O'Neil");
    client("SLASH", "Ends in a backslash\\");
    client("QUOTE", "Say \"hi\" \\' -- é 😀");
    company.exec(
        "UPDATE cli SET Cli_sales_mth = 12.5, Cli_credit_limit = NULL WHERE Cli_code = 'ONEIL'");
    // A client with no city and one with an empty city: both '' in the remote copy.
    company.exec("UPDATE cli SET Cli_city = NULL WHERE Cli_code = 'ONEIL'");
    company.exec("UPDATE cli SET Cli_city = '' WHERE Cli_code = 'SLASH'");
    openItem("ONEIL", "INV1", "R1", QDate(2024, 5, 1), 10);
    openItem("ONEIL", "INV1", "R1", QDate(2024, 5, 1), 20); // same key but for Car_seq
    // An invoice with two lines, a quote of the same number, an invoice without lines.
    company.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client) VALUES "
                 "('1', 'INV1', 'ONEIL'), ('2', 'INV1', 'ONEIL'), ('1', 'EMPTY', 'ONEIL')");
    company.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_desc, Fadet_price) "
                 "VALUES ('1', 'INV1', 'a', 1.5), ('1', 'INV1', 'b', 2), ('2', 'INV1', 'q', 3)");

    std::vector<QString> steps;
    MobileUpload upload(company, *remote->mobile, 42);
    // The callback can come many times for one step, so only a change of step is recorded, and a
    // run of equal names takes one entry.
    upload.progress = [&](const QString& step, int, int) {
        if (steps.empty() || steps.back() != step)
            steps.push_back(step);
    };
    const UploadResult result = upload.upload();
    EXPECT_EQ(result.failed, 0) << result.failures.join("\n").toStdString();
    EXPECT_EQ(steps.front(), QStringLiteral("remote.creatingStorage"));
    EXPECT_EQ(steps.back(), QStringLiteral("remote.uploadSalesAnalysis"));

    // A table that was not created gives a count of 0 here, so this checks both that the ten
    // tables exist and that they have their full set of columns.
    for (const RemoteTable& t : remoteTables())
        EXPECT_EQ(remote
                      ->scalar("SELECT COUNT(*) FROM information_schema.columns WHERE "
                               "table_schema = ? AND table_name = ?",
                               {remote->server.mobileDatabase, t.remoteName(42)})
                      .toInt(),
                  int(t.columns.size()))
            << t.name.toStdString();
    EXPECT_EQ(remote->count("cli"), before + 3);
    // The names are compared with the local rows and not with literals, which shows that they came
    // through unchanged.
    for (const char* code : {"ONEIL", "SLASH", "QUOTE"})
        EXPECT_EQ(remote->scalar("SELECT Cli_name FROM cli_42 WHERE Cli_code = ?", {code}),
                  company.scalar("SELECT Cli_name FROM cli WHERE Cli_code = ?", {code}))
            << code;
    EXPECT_EQ(
        remote->scalar("SELECT Cli_sales_mth FROM cli_42 WHERE Cli_code = 'ONEIL'").toDouble(),
        12.5);
    EXPECT_EQ(
        remote->scalar("SELECT Cli_credit_limit FROM cli_42 WHERE Cli_code = 'ONEIL'").toInt(), 0);
    EXPECT_EQ(remote->count("cli", "Cli_code IN ('ONEIL', 'SLASH') AND Cli_city = ''"), 2);
    EXPECT_EQ(remote->count("cli", "Cli_city IS NULL"), 0);
    // openItem() never sets Car_du_date, so both rows carry the zero date. The next line shows
    // that a date which is set goes over as it is.
    EXPECT_EQ(remote->scalar("SELECT MIN(Car_du_date) FROM car_42").toDate(), QDate(1899, 12, 30));
    EXPECT_EQ(remote->scalar("SELECT MIN(Car_date) FROM car_42").toDate(), QDate(2024, 5, 1));
    EXPECT_EQ(remote->count("car", "Car_client = 'ONEIL'"), 2);
    // 10 + 20 = 30: both items are there. Had the second replaced the first because the rest of
    // their key is equal, the sum would be 20.
    EXPECT_EQ(remote->scalar("SELECT SUM(Car_amount) FROM car_42").toDouble(), 30.0);
    // Of the three headers only invoice INV1 of type '1' arrives. The quote of type '2' with the
    // same number and the invoice without lines stay behind.
    EXPECT_EQ(remote->count("fahdr"), 1);
    EXPECT_EQ(remote->count("fadet"), 2);
    // Lines a and b give 1.5 + 2 = 3.5. The quote's line of 3 would bring the sum to 6.5.
    EXPECT_EQ(remote->scalar("SELECT SUM(Fadet_price) FROM fadet_42").toDouble(), 3.5);
}

TEST_F(RemoteCopyTest, UploadReportsTheRowsThatFailedAndGoesOn) {
    // The code has 12 characters, two more than the remote column takes, while the local database
    // accepts it.
    client("TOOLONGCODE1", "The remote code holds 10 characters"); // refused remotely
    client("FITS", "Fits");
    const UploadResult result = MobileUpload(company, *remote->mobile, 42).upload();
    EXPECT_EQ(result.failed, 1);
    // Stops the test unless there is exactly one failure, because the next line reads the first
    // element.
    ASSERT_EQ(result.failures.size(), 1);
    EXPECT_TRUE(result.failures[0].startsWith("cli TOOLONGCODE1"))
        << result.failures[0].toStdString();
    EXPECT_EQ(remote->count("cli", "Cli_code = 'FITS'"), 1);
}

// The queued action is only a hint: what is done follows from whether the row now exists in the
// books and in the remote copy. Each change below is queued with an action that does not fit the
// state, or with a key that has to be taken apart.
TEST_F(RemoteCopyTest, ReplayAppliesTheEffectiveActionOfEachChange) {
    client("NEWCLI", "Not yet remote");
    company.exec("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                 "Ivprod_price1) VALUES ('ABC', 'WIDGET', 'Widget', 12.5)");
    company.exec("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, Ivinv_on_hand, "
                 "Ivinv_mth_sold) VALUES ('ABC', 'WIDGET', 7, 5, 3)");
    remote->mobile->exec("INSERT INTO ivprod_42 (Ivprod_line_code, Ivprod_item_code, "
                         "Ivprod_desc_1) VALUES ('ABC', 'WIDGET', 'Old')");
    // This client exists only in the remote copy, which is the state left behind when it has been
    // deleted from the books.
    remote->mobile->exec("INSERT INTO cli_42 (Cli_code, Cli_name) VALUES ('GONE', 'Deleted here')");
    queue("cli", RemoteChanged, "NEWCLI");     // update of a client not held: inserted
    queue("ivprod", RemoteNew, "ABCWIDGET");   // insert of a product held: updated
    queue("slsm", RemoteDeleted, "NOBODY");    // delete of a salesrep not held: nothing
    queue("ivinv", RemoteNew, "007ABCWIDGET"); // store 7, line ABC, item WIDGET
    queue("cli", RemoteChanged, "GONE");       // gone from the books: deleted remotely
    // The same client queued by another computer. This row must survive the pass, even though its
    // change has in effect been made.
    queue("cli", RemoteNew, "NEWCLI", "OTHERPC");

    const ReplayResult r = pass();
    // The delete of NOBODY counts as applied although there was nothing to delete. Otherwise it
    // would stay in the queue and be tried again on each pass.
    EXPECT_EQ(r.applied, 5);
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(queued("OTHERPC"), 1);
    EXPECT_EQ(remote->scalar("SELECT Cli_name FROM cli_42 WHERE Cli_code = 'NEWCLI'").toString(),
              QStringLiteral("Not yet remote"));
    EXPECT_EQ(remote->scalar("SELECT Ivprod_desc_1 FROM ivprod_42").toString(),
              QStringLiteral("Widget"));
    EXPECT_EQ(remote->scalar("SELECT Ivprod_price1 FROM ivprod_42").toDouble(), 12.5);
    EXPECT_EQ(remote->count("ivinv", "Ivinv_store = 7 AND Ivinv_Line_Code = 'ABC' AND "
                                     "Ivinv_item_code = 'WIDGET' AND Ivinv_on_hand = 5"),
              1);
    EXPECT_EQ(remote->count("cli", "Cli_code = 'GONE'"), 0);
    EXPECT_EQ(remote->count("slsm"), 0);
}

// A marker stands in the queue where a key would and sets its columns to 0 in the whole remote
// table, without reading the local rows. The local books here hold none of these rows, so zeroes
// can only come from the markers.
TEST_F(RemoteCopyTest, PeriodEndMarkersZeroTheirColumnsInEveryRemoteRow) {
    remote->mobile->exec("INSERT INTO cli_42 (Cli_code, Cli_sales_mth, Cli_sales_ytd) VALUES "
                         "('A', 5, 50), ('B', 6, 60)");
    remote->mobile->exec("INSERT INTO slsm_42 (Slsm_code, Slsm_vente_mois, Slsm_vente_cumul) "
                         "VALUES ('S', 7, 70)");
    remote->mobile->exec("INSERT INTO ivinv_42 (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, "
                         "Ivinv_mth_sold, Ivinv_ytd_sold) VALUES ('ABC', 'W', 1, 3, 30)");
    queue("cli", RemoteNew, "ar11eom");
    // The spaces around the marker must not keep it from being recognised.
    queue("slsm", RemoteNew, " gl14eoy ");
    queue("ivinv", RemoteNew, "iv12eom");
    // Counts queue rows, not remote rows: the cli marker changes two clients and still adds 1.
    EXPECT_EQ(pass().applied, 3);
    EXPECT_EQ(remote->scalar("SELECT SUM(Cli_sales_mth) FROM cli_42").toDouble(), 0);
    // The month-end marker leaves the year alone: 50 + 60 = 110.
    EXPECT_EQ(remote->scalar("SELECT SUM(Cli_sales_ytd) FROM cli_42").toDouble(), 110);
    // The year-end marker clears both columns, so 7 + 70 becomes 0. With the month column alone
    // cleared, 70 would be left.
    EXPECT_EQ(remote->scalar("SELECT Slsm_vente_mois + Slsm_vente_cumul FROM slsm_42").toDouble(),
              0);
    EXPECT_EQ(remote->scalar("SELECT Ivinv_mth_sold FROM ivinv_42").toDouble(), 0);
    EXPECT_EQ(remote->scalar("SELECT Ivinv_ytd_sold FROM ivinv_42").toDouble(), 30);
}

// The key of a car change has no Car_seq, so it stands for a group of rows. The replay removes the
// group remotely and writes it again from the local rows, which makes repeating a change harmless.
TEST_F(RemoteCopyTest, OpenItemsAreReplacedByKeyFromTheirLocalState) {
    openItem("C1", "INV1", "R", QDate(2024, 5, 1), 10);
    openItem("C1", "INV1", "R", QDate(2024, 5, 1), 20);
    openItem("C1", "INV2", "", QDate(2024, 5, 2), 5);
    queue("car", RemoteNew, "C1,INV1,R,20240501");
    queue("car", RemoteNew, "C1,INV1,R,20240501"); // queued twice: still two rows
    queue("car", RemoteNew, "C1,INV2,,20240502");  // an empty reference
    // Three queue rows were applied although the first two carry the same key; the remote row
    // counts are checked separately below.
    EXPECT_EQ(pass().applied, 3);
    EXPECT_EQ(remote->count("car", "Car_invoice = 'INV1'"), 2);
    EXPECT_EQ(remote->count("car", "Car_invoice = 'INV2' AND Car_ref = ''"), 1);

    // Only the amount changes, from 10 to 15, so the invoice should total 15 + 20 = 35. If the old
    // rows had stayed beside the new ones, the sum would be 65.
    company.exec("UPDATE car SET Car_amount = 15 WHERE Car_amount = 10");
    queue("car", RemoteChanged, "C1,INV1,R,20240501");
    pass();
    EXPECT_EQ(
        remote->scalar("SELECT SUM(Car_amount) FROM car_42 WHERE Car_invoice = 'INV1'").toDouble(),
        35);

    // The month end removes the paid invoice and queues its client and invoice.
    company.exec("DELETE FROM car WHERE Car_invoice = 'INV1'");
    // A key of two parts, without reference and date, covers the whole invoice: both INV1 rows go
    // and INV2 of the same client stays.
    queue("car", RemoteDeleted, "C1,INV1");
    pass();
    EXPECT_EQ(remote->count("car", "Car_invoice = 'INV1'"), 0);
    EXPECT_EQ(remote->count("car", "Car_invoice = 'INV2'"), 1);
    EXPECT_EQ(queued(), 0);
}

// The key of a fahdr change is the invoice number alone, without the document type. One change
// carries the header and its lines together, so the lines need no queue rows of their own.
TEST_F(RemoteCopyTest, InvoicesAreReplacedWithTheirLinesAndDeletedWhateverTheirType) {
    company.exec(
        "INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client) VALUES ('1', 'F1', 'C')");
    company.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_qty_ship) VALUES "
                 "('1', 'F1', 2), ('1', 'F1', 3)");
    queue("fahdr", RemoteNew, "F1");
    // The second change replaces what the first one wrote: one header and two lines, not two
    // headers and four lines.
    queue("fahdr", RemoteNew, "F1");
    EXPECT_EQ(pass().applied, 2);
    EXPECT_EQ(remote->count("fahdr"), 1);
    EXPECT_EQ(remote->count("fadet"), 2);
    company.exec("DELETE FROM fadet");
    company.exec("DELETE FROM fahdr");
    // A line of type '2' with no header in the remote copy. The delete must take it along by its
    // invoice number, beside the two lines of type '1' copied earlier.
    remote->mobile->exec(
        "INSERT INTO fadet_42 (Fadet_doc, Fadet_invoice, Fadet_line) VALUES ('2', 'F1', 9)");
    queue("fahdr", RemoteDeleted, "F1");
    pass();
    EXPECT_EQ(remote->count("fahdr"), 0);
    EXPECT_EQ(remote->count("fadet"), 0);
}

// A failed change stays queued and holds back only what depends on it. The clients queued after
// the failures must still get through in the same pass.
TEST_F(RemoteCopyTest, AFailingRowHoldsBackItsKeyOnlyAndStaysQueued) {
    client("A", "First");
    client("B", "Second");
    queue("car", RemoteNew, "bad key"); // always fails
    queue("nosuch", RemoteNew, "x");    // a table no routine knows
    queue("cli", RemoteNew, "A");
    remote->mobile->exec("DROP TABLE slsm_42"); // every slsm change fails
    queue("slsm", RemoteNew, "S1");
    // A marker touches all rows of its table, so it may not overtake an earlier change of slsm
    // that is still waiting.
    queue("slsm", RemoteNew, "ar11eom"); // waits behind the failed change of slsm
    queue("cli", RemoteChanged, "B");
    const ReplayResult r = pass();
    EXPECT_EQ(r.applied, 2);
    // The four kept rows are the bad car key, the unknown table, salesrep S1 and the marker behind
    // it. Clients A and B are the two applied.
    EXPECT_EQ(r.kept, 4);
    EXPECT_EQ(queued(), 4);
    EXPECT_EQ(remote->count("cli", "Cli_code IN ('A', 'B')"), 2);
    // A later pass tries them again and still ends.
    EXPECT_EQ(pass().kept, 4);
}

// When the server cannot be reached the pass says so in its result instead of throwing, and the
// queue row stays for a later pass.
TEST_F(RemoteCopyTest, AnUnreachableServerKeepsTheQueueAndClearsTheBusyFlag) {
    client("A", "First");
    queue("cli", RemoteNew, "A");
    RemoteServer down = remote->server;
    down.host = QStringLiteral("127.0.0.1");
    // With the socket path left in place the connection could still go through it, past the port
    // set below.
    down.socket.clear();
    down.port = 1; // nothing listens there
    RemoteReplay r(down, installation.systemConnection(), installation.companyConnection(1),
                   ThisPc);
    EXPECT_FALSE(r.pass(busy).reached);
    EXPECT_EQ(busy.load(), 0);
    EXPECT_EQ(queued(), 1);
    // Another company than company 1 is not copied at all.
    RemoteReplay other(remote->server, installation.systemConnection(),
                       installation.companyConnection(2), ThisPc);
    // The server can be reached this time, so it is the company number that makes the pass
    // decline.
    EXPECT_FALSE(other.pass(busy).reached);
    EXPECT_EQ(queued(), 1);
}

// The server's connections to the mobile database are killed mid-pass, as when the server
// goes down: nothing is lost or doubled, and the next pass finishes the queue.
TEST_F(RemoteCopyTest, ConnectionKilledMidPassLosesAndDuplicatesNothing) {
    const int n = 40;
    // Each round adds one client with two open items and queues two changes: 80 queue rows in all,
    // for 40 clients and 80 items.
    for (int i = 0; i < n; ++i) {
        // Padded to three digits, from K000 to K039.
        const QString code = QStringLiteral("K%1").arg(i, 3, 10, QLatin1Char('0'));
        client(code, code);
        openItem(code, "INV", "R", QDate(2024, 1, 1), 1);
        openItem(code, "INV", "R", QDate(2024, 1, 1), 2);
        queue("cli", RemoteNew, code);
        queue("car", RemoteNew, code + ",INV,R,20240101");
    }
    RemoteReplay r = replay();
    int rows = 0;
    // Runs inside the pass, between two rows. The count equals 20 just once, so the connections
    // are killed a single time and the later calls return at once.
    r.afterRow = [&](const QueuedChange&) {
        if (++rows != n / 2)
            return;
        // Opened without a database, so the select on the mobile database does not list this
        // connection and it does not kill itself.
        RemoteConnection admin(remote->server, QString());
        RemoteRows q = admin.select("SELECT id FROM information_schema.processlist WHERE db = ?",
                                   {remote->server.mobileDatabase});
        QList<qlonglong> ids;
        // The ids are all read before the first KILL, so the result is finished with when the
        // connection is used for other statements.
        while (q.next())
            ids << q.value(0).toLongLong();
        for (qlonglong id : ids)
            admin.exec(QStringLiteral("KILL CONNECTION %1").arg(id));
    };
    const ReplayResult first = r.pass(busy);
    EXPECT_EQ(busy.load(), 0);
    // The connection is gone after row 20, so no more than 20 changes can count as applied; the
    // others must still be in the queue.
    EXPECT_LE(first.applied, n / 2);
    EXPECT_GT(queued(), 0);
    // The fixture's own connection was on the mobile database and was killed with the rest. The
    // counts below need a new one.
    remote->mobile =
        std::make_unique<RemoteConnection>(remote->server, remote->server.mobileDatabase);
    pass();
    EXPECT_EQ(queued(), 0);
    // Exact numbers catch both errors: a lost change would leave fewer than 40 clients or 80
    // items, and open items written twice would give more than 80.
    EXPECT_EQ(remote->count("cli", "Cli_code LIKE 'K%'"), n);
    EXPECT_EQ(remote->count("car"), 2 * n);
}

// The replay as the program installs it in its remote-copy thread: the session's company 1
// with remote copy on, the server of the settings file, the password from its store. The
// thread replays until stopped, and a stop asked in the middle of a long pass ends it
// between two rows, well within the limit.
TEST_F(RemoteCopyTest, TheProgramsThreadReplaysUntilStoppedAndStopsWithinItsLimit) {
    // The replay function made below is given no computer name, so the rows are queued under the
    // name of this machine instead of ThisPc.
    const QString pc = GetComputerNameString();
    for (int i = 0; i < 300; ++i) {
        const QString code = QStringLiteral("T%1").arg(i);
        client(code, code);
        queue("cli", RemoteNew, code, pc);
    }
    const DefaultInfo settings(installation.settingsPath());
    const RemoteServer& s = remote->server;
    settings.writeSetting("remotehost", s.host);
    settings.writeSetting("remoteport", QString::number(s.port));
    settings.writeSetting("remotedb", s.mobileDatabase);
    settings.writeSetting("remoteuser", s.user);
    settings.writeSetting("customerid", "42");
    QTemporaryDir passwords;
    // The password does not go into the settings file. It is stored under the host's name in a
    // directory of its own, which the replay function is given as well.
    saveRemotePassword(s.password, s.host, passwords.path());
    orvel::test::CompanyModule session(installation);
    session.module.RemoteCopyOn = true;

    // Declared before the thread, which keeps a reference to it, so that it is destroyed after the
    // thread.
    std::atomic<int> flag{0};
    TRemoteUpd thread(flag, remoteCopyPush(installation.settingsPath(), passwords.path()),
                      std::chrono::milliseconds(20));
    // At the normal priority: the program's idle priority gets no time at all while other
    // work fills the machine's cores, and this test is about the stop, not the priority.
    thread.start();
    QElapsedTimer waited;
    waited.start();
    // Waits until more than 50 of the 300 rows are gone, for 30 seconds at most, so that the stop
    // falls into a pass that has begun. Events are processed meanwhile, so this thread's event
    // loop is not blocked.
    while (queued(pc) >= 250 && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QElapsedTimer stopping;
    stopping.start();
    EXPECT_TRUE(thread.stop(std::chrono::seconds(5)));
    EXPECT_LT(stopping.elapsed(), 5000);
    EXPECT_EQ(flag.load(), 0);
    // Read after the thread has stopped, so the number no longer changes while it is compared.
    const int left = queued(pc);
    // Shows that the wait ended because rows were replayed and not because its 30 seconds ran out.
    EXPECT_LT(left, 250);
    // A row is either copied or still queued: with 60 clients remote, 240 must be left. A stop in
    // the middle of a row would show here as a sum other than 300.
    EXPECT_EQ(remote->count("cli", "Cli_code LIKE 'T%'") + left, 300);
}

// A login name may belong to one customer only. Saving one's own name again, as when just the
// password changes, must not count as taken.
TEST_F(RemoteCopyTest, AMobileLoginOfAnotherCustomerIsRefusedAndTheOwnOneAccepted) {
    RemoteConnection customers(remote->server, remote->server.customerDatabase);
    customers.exec("CREATE TABLE Customer (custid1 INT PRIMARY KEY, MobileLogin VARCHAR(40), "
                   "MobilePwd VARCHAR(40))");
    customers.exec("INSERT INTO Customer VALUES (7, 'taken', 'theirs'), (42, 'mine', 'old')");
    EXPECT_EQ(setMobileLogin(customers, 42, "taken", "anything"), MobileLoginOutcome::LoginTaken);
    // The quote and the backslash in the password must be stored as they are, which is read back
    // below.
    EXPECT_EQ(setMobileLogin(customers, 42, "mine", "new'pwd\\"), MobileLoginOutcome::Saved);
    RemoteRows q =
        customers.select("SELECT MobileLogin, MobilePwd FROM Customer WHERE custid1 = 42");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("mine"));
    EXPECT_EQ(q.value(1).toString(), QStringLiteral("new'pwd\\"));
    // The login is free, but customer 99 has no row to hold it, and the caller is told so.
    EXPECT_EQ(setMobileLogin(customers, 99, "free", "x"), MobileLoginOutcome::NoCustomerRow);
}

// Two programs sharing one computer name replay at once: each queued row is applied by one of
// them only, and a pass that finds the name taken leaves the rows alone.
TEST_F(RemoteCopyTest, PassesOfOneComputerNameTakeTurns) {
    for (int i = 0; i < 30; ++i) {
        client(QStringLiteral("K%1").arg(i), QStringLiteral("Client %1").arg(i));
        queue("cli", RemoteNew, QStringLiteral("K%1").arg(i));
    }
    {
        // Takes the lock of this computer name as a second program would. It is released at the
        // end of the block, before the two real passes start.
        const std::unique_ptr<ProcessLock> other = system.dialect().tryProcessLock(
            system, RemotePassLockKind, remotePassNumber(ThisPc));
        // Without the lock in hand the pass below would simply run, and its result would prove
        // nothing.
        ASSERT_TRUE(other);
        const ReplayResult held = pass();
        EXPECT_EQ(held.applied, 0);
        EXPECT_EQ(queued(), 30);
    }
    // One slot for each side, so the two threads never write to the same element.
    std::array<int, 2> applied{};
    orvel::test::TwoSessions::run(
        1, [](int) {},
        [&](int side) -> orvel::test::TwoSessions::Step {
            return [&, side](int) {
                // Each side has its own flag. The fixture's pass() expects the shared one to be 0
                // at its end, which the other side could spoil.
                std::atomic<int> ownBusy{0};
                applied[size_t(side)] = replay().pass(ownBusy).applied;
            };
        },
        [&](int, const orvel::test::RoundOutcome&) {
            // Any split will do, also 30 and 0 when one pass finds the name taken. A row applied
            // by both would push the sum above 30.
            EXPECT_EQ(applied[0] + applied[1], 30);
            EXPECT_EQ(queued(), 0);
            EXPECT_EQ(remote->count("cli", "Cli_code LIKE 'K%'"), 30);
        });
}

// A server that answers as MySQL does up to the TLS request, then shows the certificate of
// `name` (signed by the test authority of remote/tests/tls, or the files given), for
// `connections` connections one after the other, and counts the bytes a client sends once the
// TLS handshake is done (a login, which must never come to an impostor).
class FakeTlsServer {
public:
    // Without a certificate path, the .pem and .key files called `name` are taken from the test
    // directory. With one, `name` is not used and the key path has to be given too.
    explicit FakeTlsServer(const QString& name, int connections = 1,
                           const QString& certificate = {}, const QString& key = {})
        : m_certificate(certificate), m_key(key) {
        const QString dir = orvel::test::sourceDir() + QStringLiteral("/remote/tests/tls/");
        if (m_certificate.isEmpty()) {
            m_certificate = dir + name + QStringLiteral(".pem");
            m_key = dir + name + QStringLiteral(".key");
        }
        // The thread lets the system pick a free port and passes it back through the promise. The
        // constructor waits for it, so port() is valid and the server is listening once the object
        // exists.
        std::promise<int> port;
        std::future<int> bound = port.get_future();
        m_thread = std::thread([this, connections, &port] {
            // Made inside the thread, since a Qt socket has to be used in the thread it belongs
            // to.
            QTcpServer server;
            server.listen(QHostAddress::LocalHost);
            port.set_value(server.serverPort());
            for (int i = 0; i < connections; ++i) {
                // Ten seconds without a client end the thread, so the join in the destructor comes
                // back even if fewer connections arrive than announced.
                if (!server.waitForNewConnection(10000))
                    return;
                serve(server.nextPendingConnection());
            }
        });
        m_port = bound.get();
    }
    // Waits for the thread, which ends after the last announced connection or when a client fails
    // to come in time.
    ~FakeTlsServer() { m_thread.join(); }
    int port() const { return m_port; }
    int handshakes() const { return m_handshakes; }
    qint64 bytesAfterHandshake() const { return m_bytesAfter; }

private:
    // Plays the server's side of one connection: greeting, TLS request, handshake, then counting.
    // It blocks until the client is done or a time limit passes, so the next client waits
    // meanwhile.
    void serve(QTcpSocket* plain) {
        QSslSocket socket;
        // The TLS socket works on the descriptor of the accepted connection. That connection is
        // taken from the server's ownership, so it lives until the delete at the end of this
        // method.
        socket.setSocketDescriptor(plain->socketDescriptor());
        plain->setParent(nullptr);
        // Greeting: protocol 10, version, thread id, scramble, filler, capabilities with SSL.
        QByteArray payload;
        payload.append(char(10)).append("10.11.0-fake").append('\0');
        payload.append(QByteArray(4, '\1')).append(QByteArray(8, 'a')).append('\0');
        // The low byte goes first: 0x00 and 0x8a make 0x8a00, which is 0x8000 + 0x0800 + 0x0200.
        // Without the 0x0800 bit for SSL a client would not ask for TLS.
        payload.append(char(0x00)).append(char(0x8a)); // 0x8a00: SSL, protocol 41, secure
        payload.append(char(45)).append(QByteArray(2, '\0')).append(QByteArray(2, '\0'));
        // 21 is the length of the whole scramble: the 8 bytes sent above and the 13 at the end
        // here, with 10 reserved bytes between.
        payload.append(char(21)).append(QByteArray(10, '\0')).append(QByteArray(13, 'b'));
        QByteArray packet;
        // The packet header is a length of three bytes, low byte first, and a sequence number of
        // 0. The payload has 58 bytes, so the first length byte is enough.
        packet.append(char(payload.size())).append('\0').append('\0').append('\0');
        socket.write(packet + payload);
        socket.waitForBytesWritten(5000);
        // Exactly the TLS request: the client's TLS hello behind it is the handshake's.
        socket.setReadBufferSize(36);
        QByteArray request;
        // The request may arrive in pieces, so it is read until all 36 bytes are there: the 4-byte
        // packet header and the 32-byte body. The loop also ends when nothing comes for 5 seconds.
        while (request.size() < 36 && (socket.bytesAvailable() > 0 || socket.waitForReadyRead(5000)))
            request += socket.read(36 - request.size());
        // Lifts the limit again, as 0 means unlimited; the handshake needs to read more than 36
        // bytes at a time.
        socket.setReadBufferSize(0);
        QFile key(m_key);
        key.open(QIODevice::ReadOnly);
        socket.setPrivateKey(QSslKey(&key, QSsl::Rsa));
        socket.setLocalCertificate(m_certificate);
        socket.startServerEncryption();
        if (socket.waitForEncrypted(5000)) {
            // Counts handshakes completed on the server's side. The bytes added below are
            // decrypted application data, so the TLS protocol's own messages are not among them.
            ++m_handshakes;
            // A client that goes on sends its login now.
            while (socket.state() == QAbstractSocket::ConnectedState &&
                   (socket.bytesAvailable() > 0 || socket.waitForReadyRead(2000)))
                m_bytesAfter += socket.readAll().size();
        }
        if (socket.state() != QAbstractSocket::UnconnectedState)
            socket.waitForDisconnected(2000);
        delete plain;
    }

    QString m_certificate;
    QString m_key;
    std::thread m_thread;
    int m_port = 0;
    // The two counters are atomic because the test may read them while the server thread is still
    // running.
    std::atomic<int> m_handshakes{0};
    std::atomic<qint64> m_bytesAfter{0};
};

// A relay on loopback: its first connection goes to `first`, every later one to `later`
// (an attacker between the workstation and the server, or a name that resolves otherwise the
// second time).
class SwitchingRelay {
public:
    // The port in the zeroed address is 0, so the system picks a free one, and getsockname reads
    // it back. The socket is already listening when the thread starts, so a client may connect at
    // once.
    SwitchingRelay(int first, int later) {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(m_listener, 8);
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this, first, later] {
            for (int n = 0;; ++n) {
                const int client = ::accept(m_listener, nullptr, nullptr);
                // accept fails once the destructor has shut the listener down, and that is how
                // this thread ends.
                if (client < 0)
                    return;
                // Each connection gets a thread of its own, so one that stays open does not hold
                // up the next. The target is fixed when the connection is accepted: `first` for
                // number 0 and `later` from number 1 on.
                m_pumps.emplace_back([client, target = n == 0 ? first : later] {
                    pump(client, target);
                });
            }
        });
    }
    ~SwitchingRelay() {
        ::shutdown(m_listener, SHUT_RDWR);
        ::close(m_listener);
        // The accepting thread adds to m_pumps, so it has to be finished before the list is
        // walked. The pumps end by themselves when a side closes or after 15 seconds of silence.
        m_thread.join();
        for (std::thread& t : m_pumps)
            t.join();
    }
    int port() const { return m_port; }

private:
    // Copies bytes both ways without looking at them, so the TLS session runs between the client
    // and the target. It owns both sockets and closes them in every case, also when the target
    // cannot be reached.
    static void pump(int client, int port) {
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(quint16(port));
        if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            // The two ends sit at index 0 and 1, so 1 - i is the other side of the one that has
            // data.
            pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            char buffer[16384];
            for (bool open = true; open;) {
                if (::poll(ends, 2, 15000) <= 0)
                    break;
                for (int i = 0; i < 2 && open; ++i)
                    if (ends[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                        // A read of 0 bytes means that side has closed. This, an error or a write
                        // that takes only part of the data ends the relay, so no bytes go missing
                        // in the middle of a stream.
                        const ssize_t n = ::read(ends[i].fd, buffer, sizeof buffer);
                        open = n > 0 && ::write(ends[1 - i].fd, buffer, size_t(n)) == n;
                    }
            }
        }
        ::close(server);
        ::close(client);
    }

    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    std::vector<std::thread> m_pumps;
};

// A throw-away MariaDB server of scripts/mariadb-server.sh started with the extra options
// given, stopped with the object; conn is empty when it could not start.
class OwnMariaDb {
public:
    // Starts the server through the script and waits up to two minutes. On failure dir and conn
    // stay empty and failure holds what the script wrote to its error output.
    explicit OwnMariaDb(const QString& options) {
        QProcess bash;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("ORVEL_MARIADB_PORT"));
        env.insert(QStringLiteral("ORVEL_MARIADB_ARGS"), options);
        bash.setProcessEnvironment(env);
        bash.start(QStringLiteral("bash"),
                   {QStringLiteral("-c"),
                    QStringLiteral("source \"%1/scripts/mariadb-server.sh\" && mariadb_server_start "
                                   "&& echo \"$ORVEL_MARIADB_DIR\" && echo \"$ORVEL_MARIADB_CONN\"")
                        .arg(orvel::test::sourceDir())});
        bash.waitForFinished(120000);
        // Trimmed first, because the line break at the end would otherwise make the last element
        // an empty one.
        const QStringList lines =
            QString::fromUtf8(bash.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
        if (bash.exitCode() == 0 && lines.size() >= 2) {
            // The two echo commands come last, so the directory and the connection text are the
            // last two lines, whatever the script printed before them.
            dir = lines[lines.size() - 2];
            conn = lines.last();
        } else {
            failure = QString::fromUtf8(bash.readAllStandardError());
        }
    }
    ~OwnMariaDb() {
        // dir is set only after a successful start, so otherwise there is nothing to stop.
        if (dir.isEmpty())
            return;
        QProcess bash;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The variables of the shell that started the server are gone with it, so the directory is
        // handed to the new shell through the environment.
        env.insert(QStringLiteral("ORVEL_MARIADB_DIR"), dir);
        bash.setProcessEnvironment(env);
        bash.start(QStringLiteral("bash"),
                   {QStringLiteral("-c"),
                    QStringLiteral("source \"%1/scripts/mariadb-server.sh\" && mariadb_server_stop")
                        .arg(orvel::test::sourceDir())});
        bash.waitForFinished(60000);
    }
    QString dir, conn, failure;
};

// A certificate authority and two certificates it signed, made with openssl in `dir`: "real"
// for this machine (localhost, 127.0.0.1), "impostor" for otherhost.example. False when openssl
// failed.
bool makeCertificates(const QString& dir) {
    // True only when the command ended by itself within a minute with exit code 0; a crash or a
    // missing openssl counts as failure.
    auto openssl = [&](const QStringList& args) {
        QProcess p;
        p.setWorkingDirectory(dir);
        p.start(QStringLiteral("openssl"), args);
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    };
    // The authority signs itself. No key here gets a passphrase, so neither the signing below nor
    // the server has to ask for one.
    if (!openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out",
                  "ca.pem", "-days", "2", "-subj", "/CN=Orvel test authority"}))
        return false;
    // Both certificates are signed by the same authority, so only the host names in them can tell
    // the real server from the other one.
    const QList<std::pair<QString, QString>> certificates = {
        {"real", "subjectAltName=DNS:localhost,IP:127.0.0.1"},
        {"impostor", "subjectAltName=DNS:otherhost.example"}};
    for (const auto& [name, names] : certificates) {
        QFile ext(dir + "/" + name + ".ext");
        if (!ext.open(QIODevice::WriteOnly) || ext.write(names.toUtf8() + "\n") < 0)
            return false;
        // Closing writes the buffered text to disk before openssl reads the file.
        ext.close();
        const QString cn = name == "real" ? "/CN=localhost" : "/CN=otherhost.example";
        // Makes the key and the request, then has the authority sign it. The host names are added
        // at the signing through the extension file.
        if (!openssl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out",
                      name + ".csr", "-subj", cn}) ||
            !openssl({"x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
                      "-CAcreateserial", "-out", name + ".pem", "-days", "2", "-extfile",
                      name + ".ext"}))
            return false;
    }
    // The server runs as another user (mysql, under root): it reads the files.
    for (const QFileInfo& f : QDir(dir).entryInfoList(QDir::Files))
        QFile::setPermissions(f.filePath(), QFile::ReadOwner | QFile::WriteOwner |
                                                QFile::ReadGroup | QFile::ReadOther);
    // QTemporaryDir makes its directory accessible to the owner alone, so readable files are not
    // enough: another user also needs the execute bit to enter it.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                   QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                   QFile::ExeOther);
    return true;
}

// The connection that carries the login and the data checks the server's certificate and
// name itself: behind a relay that sends the first connection to the real server and the
// later ones to an impostor holding a certificate of the same authority for another name, the
// real server works and the impostor is refused, in the user's language, before any login.
TEST(RemoteServerCertificate, TheConnectionThatCarriesTheDataRefusesAnImpostorBehindARelay) {
    if (!test::haveTestServer())
        GTEST_SKIP() << "ORVEL_MARIADB_CONN is not set (scripts/mariadb-server.sh)";
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    QTemporaryDir dir;
    ASSERT_TRUE(makeCertificates(dir.path()));
    const QString tls = QStringLiteral("--ssl-ca=%1/ca.pem --ssl-cert=%1/real.pem "
                                       "--ssl-key=%1/real.key")
                            .arg(dir.path());
    OwnMariaDb real(tls);
    ASSERT_FALSE(real.conn.isEmpty()) << real.failure.toStdString();
    // Four connections: for each of the two languages the refused one and the one that fetches the
    // explanation.
    FakeTlsServer impostor(QStringLiteral("otherhost.example"), 4,
                           dir.filePath(QStringLiteral("impostor.pem")),
                           dir.filePath(QStringLiteral("impostor.key")));
    SwitchingRelay relay(RemoteServer::parse(real.conn).port, impostor.port());

    RemoteServer s = RemoteServer::parse(real.conn);
    // Host, user and password are still those of the real server; only the port leads to the
    // relay.
    s.port = relay.port();
    s.caFile = dir.filePath(QStringLiteral("ca.pem"));
    // What is checked is the refusal, not how fast it comes: on a loaded machine the fake
    // server's first TLS set-up can hold back its greeting past the usual five seconds, and
    // each connection waits behind the one before it.
    s.timeoutSeconds = 60;
    // The rest of the test means something only if these settings ask for TLS.
    ASSERT_TRUE(s.tls());
    {
        RemoteConnection first(s, QString());
        // The relay lets a single connection through to the real server. So open() can succeed
        // only if the certificate is checked on the connection that then logs in; a separate trial
        // connection would use up the real server and leave the login to the other one.
        first.open();
        RemoteRows cipher = first.select(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher'"));
        ASSERT_TRUE(cipher.next());
        // The server reports an empty cipher for a connection without TLS.
        EXPECT_FALSE(cipher.value(1).toString().isEmpty());
        RemoteRows sum = first.select(QStringLiteral("SELECT ? + 1"), {41});
        ASSERT_TRUE(sum.next());
        EXPECT_EQ(sum.value(0).toInt(), 42);
    }
    // The language is global to the process, so it is put back after the loop for the tests that
    // follow.
    const int sessionLanguage = MainLink.language;
    for (const int language : {1, 2}) {
        MainLink.language = language;
        RemoteConnection later(s, QString());
        try {
            later.open();
            // Records the failure without leaving the test, so the language is still restored
            // below.
            ADD_FAILURE() << "the impostor was accepted";
        } catch (const Error& e) {
            // Keeps the message text up to its first placeholder. That part is fixed in the
            // language now set, so the comparison fails if the message comes in the other one.
            const QString refused = msg("remote.certificateRefused").section(QLatin1Char('%'), 0, 0);
            EXPECT_TRUE(e.message().startsWith(refused)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QStringLiteral("otherhost.example")))
                << e.message().toStdString();
            EXPECT_FALSE(later.isOpen());
        }
    }
    MainLink.language = sessionLanguage;
    // Both refused connections and both explanations reached the impostor's TLS; not one byte
    // came after it.
    EXPECT_GT(impostor.handshakes(), 0);
    // The handshake count above gives this 0 its meaning: without a completed handshake there
    // could have been no bytes in any case.
    EXPECT_EQ(impostor.bytesAfterHandshake(), 0);
}

// The same rule for verifyServerCertificate alone. The two halves use the same authority and ask
// for the same host, so the name in the certificate is what decides between refusal and
// acceptance.
TEST(RemoteServerCertificate, ACertificateNamingAnotherHostIsRefusedBeforeThePasswordGoes) {
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    const QString ca = orvel::test::sourceDir() + QStringLiteral("/remote/tests/tls/ca.pem");
    {
        FakeTlsServer server(QStringLiteral("otherhost.example"));
        try {
            verifyServerCertificate(QStringLiteral("localhost"), server.port(), ca, 5);
            ADD_FAILURE() << "a certificate of otherhost.example was accepted for localhost";
        } catch (const Error& e) {
            // The message has to give the name found in the certificate as well as the reason, so
            // that a wrong host setting can be recognised.
            EXPECT_TRUE(e.message().contains("otherhost.example")) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("names another host")) << e.message().toStdString();
        }
    }
    {
        // The counterpart: a certificate for localhost passes, which shows that the refusal above
        // did not come from the authority or the handshake.
        FakeTlsServer server(QStringLiteral("localhost"));
        EXPECT_NO_THROW(verifyServerCertificate(QStringLiteral("localhost"), server.port(), ca, 5));
    }
}

} // namespace
} // namespace orvel::remote
