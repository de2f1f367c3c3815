/*
 * Exercises Dataset, a cursor over the rows of a table or query, against a real test database.
 * Each test starts from the same few rows, changes them through a dataset, and then confirms the
 * result with plain SQL on the connection, so a dataset that only looks right in memory is caught.
 * The main cycle is open, move, edit or insert, then post or cancel, with event handlers able to
 * refuse a step. A second fixture adds a table too large to be read at opening, to check that rows
 * fetched later behave like the first ones.
 */
#include "foundation/dataset.h"
#include "platform/error.h"
#include "testsupport/testdb.h"
#include "testsupport/values.h"

#include <QSet>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::money;

namespace {

// Gives each test a fresh catalog with clients, users and the users' company rights. Many
// expectations rely on the exact contents: three clients in code order ABC, MID, ZED, and three
// rights rows.
class DatasetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The catalog has to exist before the connection is used to create tables in it.
        Connection::createCatalog(server.connectionString());
        db.setConnectionString(server.connectionString());
        db.executeBatch(
            "CREATE TABLE cli (Cli_code {{TEXT 10}} NOT NULL PRIMARY KEY, Cli_name {{TEXT 40}} "
            "NOT NULL, Cli_balance {{MONEY}}, Cli_inactive {{BIT}} DEFAULT 0, Cli_since "
            "{{DATE}});"
            "CREATE TABLE userdb (User_code {{TEXT 10}} NOT NULL PRIMARY KEY, User_name "
            "{{TEXT 40}});"
            "CREATE TABLE usercomp (Uc_id {{IDENTITY}}, User_code {{TEXT 10}} NOT NULL, "
            "User_companyIdx INT NOT NULL, User_security {{TEXT 10}});");
        // The balances are positive, negative and zero, so a filter on the sign excludes exactly
        // one client, MID.
        for (const auto& [code, name, balance] :
             {std::tuple{"ABC", "Abbott", "10.00"}, std::tuple{"MID", "Midway", "-2.50"},
              std::tuple{"ZED", "Zedd", "0"}})
            db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_balance, Cli_since) "
                    "VALUES (?, ?, ?, ?)",
                    {code, name, QVariant::fromValue(money(balance)), QDate(2024, 1, 31)});
        // CAT gets no rights rows below, which provides a master without details.
        for (const char* user : {"ANN", "BOB", "CAT"})
            db.exec("INSERT INTO userdb (User_code, User_name) VALUES (?, ?)",
                    {user, QString(user).toLower()});
        for (const auto& [user, company] :
             {std::pair{"ANN", 1}, std::pair{"ANN", 2}, std::pair{"BOB", 1}})
            db.exec("INSERT INTO usercomp (User_code, User_companyIdx, User_security) "
                    "VALUES (?, ?, 'S')",
                    {user, company});
    }

    // The client table as screens open it: dates declared, since SQLite keeps them as text.
    std::unique_ptr<Dataset> clients() {
        // Fields are declared before opening, so the rows are read with these types from the
        // start.
        auto ds = std::make_unique<Dataset>(db);
        ds->setTableName("cli");
        ds->setOrderBy("Cli_code");
        ds->declareField("Cli_since", FieldType::Date);
        ds->declareField("Cli_inactive", FieldType::Bool);
        ds->open();
        return ds;
    }
    int count(const QString& sql, const QVariantList& params = {}) {
        return db.scalar(sql, params).toInt();
    }

    // Declared before the connection because members are destroyed in reverse order: the
    // connection goes first, while the server it uses still exists.
    test::TestServer server;
    Connection db;
};

TEST_F(DatasetTest, OpensATableWithTypedFieldsAndWalksIt) {
    auto ds = clients();
    EXPECT_EQ(ds->state(), Dataset::State::Browse);
    EXPECT_EQ(ds->recordCount(), 3);
    // The key was not set by the test; the dataset finds it from the table's primary key.
    EXPECT_EQ(ds->keyFields().join(";").toLower(), "cli_code");
    EXPECT_EQ(ds->field("CLI_BALANCE").type(), FieldType::Money);
    EXPECT_EQ(ds->field("cli_code").type(), FieldType::String);
    EXPECT_TRUE(ds->field("Cli_name").required());
    EXPECT_FALSE(ds->field("Cli_inactive").required()); // it has a default
    EXPECT_THROW(ds->field("Cli_nothing"), Error);

    QStringList codes;
    // The loop ends when next fails to move past the last row. Eof is a flag raised by that
    // attempt, so the cursor remains on row 3 and prior goes to row 2, MID.
    for (ds->first(); !ds->eof(); ds->next())
        codes << ds->field("Cli_code").asString();
    EXPECT_EQ(codes, QStringList({"ABC", "MID", "ZED"}));
    EXPECT_EQ(ds->recNo(), 3);
    ds->prior();
    EXPECT_EQ(ds->field("Cli_code").asString(), "MID");
    EXPECT_FALSE(ds->bof());
    // moveBy returns the distance really moved. From row 2 a request for -5 reaches row 1, giving
    // -1, and sets Bof because it was cut short.
    EXPECT_EQ(ds->moveBy(-5), -1);
    EXPECT_TRUE(ds->bof());
    EXPECT_EQ(ds->recNo(), 1);
    ds->last();
    // Last raises Eof at once, without a further next.
    EXPECT_TRUE(ds->eof());
    ds->setRecNo(2);
    EXPECT_EQ(ds->field("Cli_balance").asCurrency(), money("-2.5"));
    EXPECT_EQ(ds->field("Cli_since").asDate(), QDate(2024, 1, 31));
    EXPECT_EQ(ds->field("Cli_since").value().typeId(), QMetaType::QDate);
    EXPECT_FALSE(ds->field("Cli_inactive").asBool());

    // With no rows both end flags are set, the record number is 0 and fields read as null. Reading
    // is therefore harmless, while removing a row is an error.
    Dataset empty(db);
    empty.setTableName("cli");
    empty.setWhere("Cli_code = ?", {"nobody"});
    empty.open();
    EXPECT_TRUE(empty.eof() && empty.bof() && empty.isEmpty());
    EXPECT_EQ(empty.recNo(), 0);
    EXPECT_TRUE(empty.field("Cli_name").isNull());
    EXPECT_THROW(empty.remove(), Error);
}

TEST_F(DatasetTest, InsertFiresItsEventsInOrderAndFillsTheIdentity) {
    Dataset ds(db);
    ds.setTableName("usercomp");
    ds.open();
    QStringList events;
    ds.BeforeInsert = [&](Dataset&) { events << "BeforeInsert"; };
    // The handler runs after the new row exists, so it can fill in starting values that are posted
    // with what the user enters.
    ds.OnNewRecord = [&](Dataset& d) {
        events << "OnNewRecord";
        d.field("User_security").setValue("NEW");
    };
    ds.BeforePost = [&](Dataset&) { events << "BeforePost"; };
    ds.AfterPost = [&](Dataset&) { events << "AfterPost"; };
    ds.append();
    EXPECT_EQ(ds.state(), Dataset::State::Insert);
    EXPECT_TRUE(ds.field("Uc_id").autoIncrement());
    ds.field("User_code").setValue("CAT");
    ds.field("User_companyIdx").setValue(5);
    ds.post();
    EXPECT_EQ(events, QStringList({"BeforeInsert", "OnNewRecord", "BeforePost", "AfterPost"}));
    EXPECT_EQ(ds.state(), Dataset::State::Browse);
    // The database assigns the identity during the post, and the dataset has to bring it back into
    // the current row for this read to work.
    const int id = ds.field("Uc_id").asInteger();
    // The fixture's three rows have already used up the first identities.
    EXPECT_GT(id, 3);
    EXPECT_EQ(count("SELECT User_companyIdx FROM usercomp WHERE Uc_id = ? AND User_security = "
                    "'NEW'",
                    {id}),
              5);
    EXPECT_EQ(ds.recordCount(), 4);
}

TEST_F(DatasetTest, ARefusedPostLeavesTheDatabaseAndTheDatasetInInsert) {
    auto ds = clients();
    int refusals = 0;
    // Either exception thrown here stops the post before anything is written. The row stays in
    // Insert with its values, so the test can correct one field and post again.
    ds->BeforePost = [&](Dataset& d) {
        if (d.field("Cli_name").asString() == "refuse") {
            ++refusals;
            throw Abort();
        }
        if (d.field("Cli_balance").asCurrency() < Currency())
            throw Error("negative");
    };
    ds->insert();
    ds->field("Cli_code").setValue("NEW");
    ds->field("Cli_name").setValue("refuse");
    EXPECT_THROW(ds->post(), Abort);
    ds->field("Cli_name").setValue("New client");
    ds->field("Cli_balance").setValue(QVariant::fromValue(money("-1")));
    EXPECT_THROW(ds->post(), Error);
    // The second refusal came from the negative balance, after the name had been changed, so the
    // Abort branch ran once.
    EXPECT_EQ(refusals, 1);
    EXPECT_EQ(ds->state(), Dataset::State::Insert);
    EXPECT_EQ(ds->field("Cli_code").asString(), "NEW");
    EXPECT_EQ(count("SELECT COUNT(*) FROM cli"), 3);

    // A required column left empty and a duplicate key are refused the same way.
    ds->field("Cli_balance").clear();
    ds->field("Cli_name").clear();
    EXPECT_THROW(ds->post(), Error);
    ds->field("Cli_name").setValue("New client");
    ds->field("Cli_code").setValue("abc"); // the key compares without case
    EXPECT_THROW(ds->post(), Error);
    EXPECT_EQ(ds->state(), Dataset::State::Insert);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cli"), 3);

    // The same pending row finally goes in after four refusals, which shows that none of them
    // damaged or discarded it.
    ds->field("Cli_code").setValue("NEW");
    ds->post();
    EXPECT_EQ(count("SELECT COUNT(*) FROM cli"), 4);
    EXPECT_EQ(count("SELECT Cli_inactive FROM cli WHERE Cli_code = 'NEW'"), 0); // default kept
}

// Cancel has two meanings depending on the state: in Edit the old field values come back, in
// Insert the whole new row disappears and the cursor returns to where it was.
TEST_F(DatasetTest, CancelRestoresTheRowAndDropsANewOne) {
    auto ds = clients();
    int afterCancel = 0;
    ds->AfterCancel = [&](Dataset&) { ++afterCancel; };
    ds->locate("Cli_code", "MID");
    ds->edit();
    ds->field("Cli_name").setValue("Changed");
    ds->field("Cli_balance").setAsString("99.99");
    ds->field("Cli_since").clear();
    EXPECT_TRUE(ds->modified());
    ds->cancel();
    EXPECT_EQ(ds->state(), Dataset::State::Browse);
    EXPECT_EQ(ds->field("Cli_name").asString(), "Midway");
    EXPECT_EQ(ds->field("Cli_balance").asCurrency(), money("-2.5"));
    EXPECT_EQ(ds->field("Cli_since").asDate(), QDate(2024, 1, 31));

    ds->insert();
    // The pending row is counted before it is posted, so a list on screen can show it.
    EXPECT_EQ(ds->recordCount(), 4);
    ds->field("Cli_code").setValue("TMP");
    ds->cancel();
    EXPECT_EQ(ds->recordCount(), 3);
    EXPECT_EQ(ds->field("Cli_code").asString(), "MID");
    EXPECT_EQ(afterCancel, 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cli WHERE Cli_name = 'Midway'"), 1);

    // Leaving a new row nobody typed into drops it; leaving an edited row posts it.
    ds->insert();
    ds->next();
    EXPECT_EQ(ds->recordCount(), 3);
    ds->edit();
    ds->field("Cli_name").setValue("Midway Inc");
    // The move itself writes the edited row; there is no call to post, and the SQL count confirms
    // the update.
    ds->first();
    EXPECT_EQ(count("SELECT COUNT(*) FROM cli WHERE Cli_name = 'Midway Inc'"), 1);
}

// A grid told of a removal may move its selection, and so the cursor, before the row is gone:
// the row removed is still the one that was current, and the rows shown stay those left.
TEST_F(DatasetTest, ARemovalStaysOnItsRowWhenAListenerMovesTheCursor) {
    auto ds = clients();
    // The listener jumps to row 1, ABC, in the middle of removing row 3. If the removal used the
    // cursor position at that moment, it would take away the wrong client.
    QObject::connect(ds.get(), &Dataset::rowRemoveBegun, [&](int) { ds->setRecNo(1); });
    QStringList seen;
    // By the time this signal arrives the cursor must be on a row that still exists. ZED was last,
    // so the cursor settles on the new last row, MID.
    QObject::connect(ds.get(), &Dataset::rowRemoveEnded,
                     [&] { seen << ds->field("Cli_code").asString(); });
    ds->locate("Cli_code", "ZED");
    ds->remove();
    EXPECT_EQ(count("SELECT COUNT(*) FROM cli WHERE Cli_code = 'ZED'"), 0);
    EXPECT_EQ(ds->recordCount(), 2);
    EXPECT_EQ(seen, QStringList({"MID"}));
    QStringList left;
    for (ds->first(); !ds->eof(); ds->next())
        left << ds->field("Cli_code").asString();
    EXPECT_EQ(left, QStringList({"ABC", "MID"}));
}

TEST_F(DatasetTest, QuotesSemicolonsAndExactMoneyRoundTrip) {
    // The quote, semicolon and comment marks would break or split a statement if the name were
    // pasted into the SQL text.
    const QString nasty = "O'Brien; DROP TABLE cli; --";
    {
        auto ds = clients();
        ds->append();
        ds->field("Cli_code").setValue("Q'1;");
        ds->field("Cli_name").setValue(nasty);
        ds->field("Cli_balance").setAsCurrency(money("0.10") + money("0.20"));
        ds->post();
        EXPECT_EQ(ds->field("Cli_balance").asCurrency(), money("0.30"));
        // A second post of the same row checks the update path as well as the insert, and needs
        // the row's key, which itself contains a quote and a semicolon.
        ds->edit();
        ds->field("Cli_name").setValue(nasty + "'");
        ds->post();
    }
    // A new dataset reads the row back from the database, so the checks do not depend on values
    // kept in memory by the first one.
    auto ds = clients();
    ASSERT_TRUE(ds->locate("Cli_code", "q'1;"));
    EXPECT_EQ(ds->field("Cli_name").asString(), nasty + "'");
    EXPECT_EQ(ds->field("Cli_balance").asCurrency(), money("0.30"));
    EXPECT_EQ(ds->field("Cli_balance").asCurrency(), money("0.1") + money("0.2"));
    EXPECT_EQ(ds->field("Cli_balance").displayText(), "0.30");
    EXPECT_EQ(count("SELECT COUNT(*) FROM cli WHERE Cli_balance = ?",
                    {QVariant::fromValue(money("0.3"))}),
              1);

    // Money typed as text stays exact to four decimals.
    ds->edit();
    ds->field("Cli_balance").setAsString("1234567.1234");
    // Text that is not an amount is refused by the assignment and leaves the earlier value in
    // place: the following post writes 1234567.1234.
    EXPECT_THROW(ds->field("Cli_balance").setAsString("12,x"), Error);
    ds->post();
    ds->refresh();
    EXPECT_EQ(ds->field("Cli_code").asString(), "Q'1;");
    EXPECT_EQ(ds->field("Cli_balance").asCurrency(), money("1234567.1234"));
    EXPECT_EQ(ds->field("Cli_balance").asString(), "1234567.1234");
}

TEST_F(DatasetTest, LocateComparesTextWithoutCaseOnSeveralFields) {
    auto ds = clients();
    ASSERT_TRUE(ds->locate("Cli_code", "abc"));
    EXPECT_EQ(ds->field("Cli_code").asString(), "ABC");
    // The same text that matched above fails once case counts, and the failed search leaves the
    // cursor alone.
    EXPECT_FALSE(ds->locate("Cli_code", "abc", LocateOption::CaseSensitive));
    EXPECT_EQ(ds->recNo(), 1); // not found: the cursor stays
    // PartialKey matches the start of the value, still without case, so zE finds Zedd.
    ASSERT_TRUE(ds->locate("Cli_name", "zE", LocateOption::PartialKey));
    EXPECT_EQ(ds->field("Cli_code").asString(), "ZED");
    // Field names are separated by semicolons and values are given in the same order. The text
    // -2.5 is compared as an amount, so it matches the stored -2.50.
    EXPECT_TRUE(ds->locate("cli_balance;CLI_SINCE", {"-2.5", QDate(2024, 1, 31)}));
    EXPECT_EQ(ds->field("Cli_code").asString(), "MID");
    // A value that cannot be converted to the field's type matches nothing; it is not an error.
    EXPECT_FALSE(ds->locate("Cli_balance", "not money"));
    // Lookup returns a value from another row without moving there, so the cursor is still on MID
    // below.
    EXPECT_EQ(ds->lookup("Cli_code", {"zed"}, "Cli_name").toString(), "Zedd");
    EXPECT_EQ(ds->field("Cli_code").asString(), "MID");

    Dataset rights(db);
    rights.setTableName("usercomp");
    rights.setOrderBy("Uc_id");
    rights.open();
    EXPECT_TRUE(rights.locate("User_code;User_companyIdx", {"ann", 2}));
    EXPECT_EQ(rights.recNo(), 2);
    EXPECT_FALSE(rights.locate("User_code;User_companyIdx", {"bob", 2}));
    // Two fields need two values. A short list raises an error instead of matching on the first
    // field alone.
    EXPECT_THROW(rights.locate("User_code;User_companyIdx", {"bob"}), Error);
}

// The detail datasets hold the rows whose User_code equals that of the master's current row, and
// reload as the master moves. The users are walked in order: ANN has companies 1 and 2, BOB has 1,
// CAT has none.
TEST_F(DatasetTest, MasterDetailShowsOnlyTheCurrentMastersRows) {
    Dataset users(db);
    users.setTableName("userdb");
    users.setOrderBy("User_code");
    Dataset rights(db);
    rights.setTableName("usercomp");
    rights.setOrderBy("User_companyIdx");
    rights.setMasterSource(&users, "User_code", "User_code");
    users.open();
    rights.open();
    // Walks the detail rows and joins user and company into one text, so that a row belonging to
    // another user would show up in the comparison.
    auto companies = [&] {
        QStringList out;
        for (rights.first(); !rights.eof(); rights.next())
            out << rights.field("User_code").asString() +
                       rights.field("User_companyIdx").asString();
        return out;
    };
    EXPECT_EQ(companies(), QStringList({"ANN1", "ANN2"}));
    // A query follows its master the same way.
    Dataset scaled(db);
    scaled.setQuery("SELECT User_code, User_companyIdx * 10 AS Scaled FROM usercomp");
    scaled.setOrderBy("Scaled DESC");
    scaled.setMasterSource(&users, "User_code", "User_code");
    scaled.open();
    EXPECT_EQ(scaled.recordCount(), 2);
    // For ANN the scaled values are 10 and 20, and descending order puts 20 first.
    EXPECT_EQ(scaled.field("Scaled").asInteger(), 20);
    users.next();
    EXPECT_EQ(companies(), QStringList({"BOB1"}));
    EXPECT_EQ(scaled.field("Scaled").asInteger(), 10);
    users.next();
    EXPECT_TRUE(rights.isEmpty());

    // A new detail row takes the master's value; leaving the master posts it first.
    rights.insert();
    EXPECT_EQ(rights.field("User_code").asString(), "CAT");
    rights.field("User_companyIdx").setValue(7);
    // Moving the master must post the pending detail row before the details are reloaded,
    // otherwise the row for CAT would be lost or would end up under ANN.
    users.first();
    EXPECT_EQ(count("SELECT COUNT(*) FROM usercomp WHERE User_code = 'CAT' AND "
                    "User_companyIdx = 7"),
              1);
    EXPECT_EQ(companies(), QStringList({"ANN1", "ANN2"}));
    EXPECT_TRUE(users.locate("User_code", "cat"));
    EXPECT_EQ(companies(), QStringList({"CAT7"}));

    // A master being inserted has no rows yet.
    users.insert();
    EXPECT_TRUE(rights.isEmpty());
    users.field("User_code").setValue("DAN");
    users.post();
    // Posting gives DAN a key, but no rights rows carry it yet. The details stay empty here and
    // also after the master is closed.
    EXPECT_TRUE(rights.isEmpty());
    users.close();
    EXPECT_TRUE(rights.isEmpty());
}

TEST_F(DatasetTest, FilterAndRefresh) {
    auto ds = clients();
    // The filter keeps balances of zero or more: ABC with 10 and ZED with 0 pass, MID with -2.50
    // does not.
    ds->setFilter([](Dataset& d) { return d.field("Cli_balance").asCurrency() >= Currency(); });
    ds->last();
    ds->setFiltered(true);
    EXPECT_EQ(ds->recordCount(), 2);
    // Turning the filter on puts the cursor on the first row that passes, although it was on the
    // last row before.
    EXPECT_EQ(ds->recNo(), 1);
    // A hidden row cannot be found by locate, even though it is still in the table.
    EXPECT_FALSE(ds->locate("Cli_code", "MID"));
    ds->setFiltered(false);
    EXPECT_EQ(ds->recordCount(), 3);

    // Refresh sees other sessions' rows and keeps the current row by its key.
    ASSERT_TRUE(ds->locate("Cli_code", "MID"));
    // AAA sorts before ABC, so MID moves from position 2 to 3. A refresh that kept the row number
    // instead of the key would land on ABC.
    db.exec("INSERT INTO cli (Cli_code, Cli_name) VALUES ('AAA', 'First')");
    db.exec("UPDATE cli SET Cli_name = 'Moved' WHERE Cli_code = 'MID'");
    ds->refresh();
    EXPECT_EQ(ds->recordCount(), 4);
    EXPECT_EQ(ds->recNo(), 3);
    EXPECT_EQ(ds->field("Cli_name").asString(), "Moved");
}

TEST_F(DatasetTest, RowsChangedElsewhereAreNotOverwrittenOrDeletedBlindly) {
    auto ds = clients();
    int beforeDelete = 0;
    // Throws on the first call only: the first removal must leave everything in place, and the
    // second must go through on the same row.
    ds->BeforeDelete = [&](Dataset&) {
        if (++beforeDelete == 1)
            throw Abort();
    };
    EXPECT_THROW(ds->remove(), Abort);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cli"), 3);
    ds->remove();
    EXPECT_EQ(count("SELECT COUNT(*) FROM cli WHERE Cli_code = 'ABC'"), 0);
    EXPECT_EQ(ds->recordCount(), 2);
    // After a removal the cursor is on the row that followed, so MID takes the place of ABC.
    EXPECT_EQ(ds->field("Cli_code").asString(), "MID");

    // Deleted behind the dataset's back. The dataset still shows MID, but the update and the later
    // delete find no row in the table, and both must report it instead of passing silently.
    db.exec("DELETE FROM cli WHERE Cli_code = 'MID'");
    ds->edit();
    ds->field("Cli_name").setValue("Lost");
    EXPECT_THROW(ds->post(), Error);
    // A failed post keeps the dataset in Edit with the entered values, so cancel is needed before
    // trying the removal.
    EXPECT_EQ(ds->state(), Dataset::State::Edit);
    ds->cancel();
    EXPECT_THROW(ds->remove(), Error);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cli"), 1);

    // Editing a key column writes by the key the row had.
    ds->next();
    ds->edit();
    // The row has to be found by ZED, its key when editing began; searching by the new value ZZZ
    // would match nothing.
    ds->field("Cli_code").setValue("ZZZ");
    ds->post();
    EXPECT_EQ(count("SELECT COUNT(*) FROM cli WHERE Cli_code = 'ZZZ' AND Cli_name = 'Zedd'"), 1);
}

TEST_F(DatasetTest, PostsJoinTheOpenTransaction) {
    auto ds = clients();
    {
        // The dataset's own writes have to run inside this transaction. If post or remove
        // committed for itself, the rollback at the closing brace would not bring ABC back or take
        // T1 away.
        Transaction t(db);
        ds->append();
        ds->field("Cli_code").setValue("T1");
        ds->field("Cli_name").setValue("In transaction");
        ds->post();
        ds->first();
        ds->remove();
    } // rolled back
    EXPECT_EQ(count("SELECT COUNT(*) FROM cli"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cli WHERE Cli_code IN ('T1')"), 0);
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(DatasetTest, FieldEventsValidateChangeAndCalculate) {
    auto ds = clients();
    ds->addCalculatedField("Doubled", FieldType::Money);
    QStringList changes;
    // While this handler runs, the field already reads as the proposed value. Throwing puts the
    // old one back, which is why the balance is still 10 after 5000 is refused.
    ds->field("Cli_balance").OnValidate = [](Field& f) {
        if (f.asCurrency() > money("1000"))
            throw Error("too much");
    };
    ds->field("Cli_balance").OnChange = [&](Field& f) { changes << f.asString(); };
    ds->OnCalcFields = [](Dataset& d) {
        d.field("Doubled").setAsCurrency(d.field("Cli_balance").asCurrency() * 2);
    };
    // Reopening loads the rows again with the calculated field and its handler in place. Handlers
    // set on fields survive the close.
    ds->close();
    ds->open();
    EXPECT_EQ(ds->field("Doubled").asCurrency(), money("20"));
    // Rows count from 0 here, so 1 is MID: -2.50 doubled is -5.00. The text is obtained without
    // moving the cursor, and the edit below still changes ABC.
    EXPECT_EQ(ds->displayTextAt(1, ds->field("Doubled").index()), "-5.00");
    ds->edit();
    EXPECT_THROW(ds->field("Cli_balance").setValue(5000), Error);
    EXPECT_EQ(ds->field("Cli_balance").asCurrency(), money("10"));
    ds->field("Cli_balance").setAsString("12.5");
    // One entry for two assignments: OnChange runs after a value is accepted, so the refused 5000
    // left no trace.
    EXPECT_EQ(changes, QStringList({"12.5"}));
    // The calculated field follows the change at once, before the post: 12.5 doubled is 25.
    EXPECT_EQ(ds->field("Doubled").asCurrency(), money("25"));
    // OnCalcFields may assign this field; the same assignment from outside is an error, even while
    // the row is being edited.
    EXPECT_THROW(ds->field("Doubled").setValue(1), Error);
    ds->post();
    EXPECT_EQ(ds->field("Doubled").asCurrency(), money("25"));
    EXPECT_THROW(ds->field("Cli_name").setValue("not editing"), Error);
}

TEST_F(DatasetTest, TextFormsOfFields) {
    auto ds = clients();
    ds->field("Cli_since").setDisplayFormat("dd/mm/yyyy");
    // The text before the semicolon is shown for true, the text after it for false.
    ds->field("Cli_inactive").setDisplayFormat("Yes;No");
    ds->locate("Cli_code", "MID");
    EXPECT_EQ(ds->field("Cli_balance").displayText(), "-2.50");
    // The display text pads to two decimals, while asString gives the shortest exact form.
    EXPECT_EQ(ds->field("Cli_balance").asString(), "-2.5");
    EXPECT_EQ(ds->field("Cli_since").displayText(), "31/01/2024");
    EXPECT_EQ(ds->field("Cli_inactive").displayText(), "No");
    EXPECT_EQ(ds->field("Cli_inactive").asString(), "False");

    ds->edit();
    // Typed dates are read by the field's display format, day first here, so this is 2 March and
    // not 3 February.
    ds->field("Cli_since").setAsString("02/03/2025");
    EXPECT_EQ(ds->field("Cli_since").asDate(), QDate(2025, 3, 2));
    EXPECT_THROW(ds->field("Cli_since").setAsString("31/02/2025"), Error);
    ds->field("Cli_inactive").setAsString("True");
    // The flag tells whether the text is for showing or for editing. Changing only the shown form
    // keeps the upper case from being written back when the field is edited.
    ds->field("Cli_name").OnGetText = [](const Field& f, bool display) {
        return display ? f.asString().toUpper() : f.asString();
    };
    ds->post();
    EXPECT_EQ(ds->field("Cli_name").displayText(), "MIDWAY");
    EXPECT_EQ(ds->field("Cli_name").editText(), "Midway");
    EXPECT_EQ(count("SELECT Cli_inactive FROM cli WHERE Cli_code = 'MID'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM cli WHERE Cli_since = ?", {QDate(2025, 3, 2)}), 1);
    EXPECT_THROW(ds->field("Cli_since").clear(), Error); // not editing
    ds->edit();
    ds->field("Cli_since").clear();
    EXPECT_EQ(ds->field("Cli_since").displayText(), "");

    // nn stands for minutes, because m is the month. A single letter is not padded while a double
    // one is: July gives 7 and nine o'clock gives 09.
    EXPECT_EQ(formatDateLetters(QDateTime(QDate(2024, 7, 5), QTime(9, 4, 3)), "yyyy/m/d hh:nn"),
              "2024/7/5 09:04");
    // Reading is looser than writing: 5 and 7 are accepted for dd and mm, and the two-digit year
    // 24 becomes 2024.
    EXPECT_EQ(parseDateLetters("5/7/24", "dd/mm/yy"), QDateTime(QDate(2024, 7, 5), QTime()));
    EXPECT_FALSE(parseDateLetters("2024/07", "yyyy/mm/dd").isValid());
}

// The same joined query is opened twice. Without an update table it cannot be edited; with one,
// changes go to that table alone.
TEST_F(DatasetTest, QueriesAreReadOnlyUnlessGivenATableAndKeys) {
    const QString select = "SELECT c.Cli_code, c.Cli_name, c.Cli_balance, u.User_name "
                           "FROM cli c LEFT JOIN userdb u ON u.User_code = 'ANN' "
                           "WHERE c.Cli_balance >= ? ORDER BY c.Cli_code";
    Dataset q(db);
    q.setQuery(select, {QVariant::fromValue(Currency())});
    q.open();
    EXPECT_EQ(q.recordCount(), 2);
    EXPECT_EQ(q.field("cli_balance").type(), FieldType::Money);
    EXPECT_FALSE(q.canModify());
    EXPECT_THROW(q.edit(), Error);
    EXPECT_THROW(q.insert(), Error);

    Dataset w(db);
    w.setQuery(select, {QVariant::fromValue(Currency())});
    w.setUpdateTable("cli");
    w.open();
    EXPECT_TRUE(w.canModify());
    // The last row is ZED, since the condition on the balance leaves out MID.
    w.last();
    w.edit();
    w.field("Cli_name").setValue("Zedd Ltd");
    // The assignment is accepted, but User_name belongs to the joined table, so the post leaves it
    // out of the update and userdb keeps its value.
    w.field("User_name").setValue("not a column of cli");
    w.post();
    EXPECT_EQ(count("SELECT COUNT(*) FROM cli WHERE Cli_name = 'Zedd Ltd'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM userdb WHERE User_name = 'ann'"), 1);
}

TEST_F(DatasetTest, DisabledControlsHoldBackGridsAndDetails) {
    Dataset users(db);
    users.setTableName("userdb");
    users.setOrderBy("User_code");
    Dataset rights(db);
    rights.setTableName("usercomp");
    rights.setMasterSource(&users, "User_code", "User_code");
    users.open();
    rights.open();
    QSignalSpy moves(&users, &Dataset::currentRowChanged);
    int scrolls = 0;
    users.AfterScroll = [&](Dataset&) { ++scrolls; };
    // While controls are disabled the cursor really moves, but the signal to grids and the
    // reloading of details are held back. That is why rights still shows the two rows of ANN with
    // the master already on CAT.
    users.disableControls();
    users.next();
    users.next();
    EXPECT_EQ(moves.count(), 0);
    EXPECT_EQ(scrolls, 2); // events still run
    EXPECT_EQ(rights.recordCount(), 2);
    // Enabling makes up for the skipped notices: the grid signal is sent and the details are read
    // for the row the master is on now.
    users.enableControls();
    EXPECT_GE(moves.count(), 1);
    EXPECT_TRUE(rights.isEmpty());
}

// A table larger than what a dataset reads when it opens: Big_id 1 .. rows, amounts id / 100.
class LargeDatasetTest : public DatasetTest {
protected:
    // Large enough that the first fetch cannot cover it. Changing it affects the moves below,
    // which name fixed rows up to 2222.
    static constexpr int Rows = 2500;
    void SetUp() override {
        DatasetTest::SetUp();
        db.executeBatch("CREATE TABLE big (Big_id INT NOT NULL PRIMARY KEY, Big_code {{TEXT 10}} "
                        "NOT NULL, Big_amount {{MONEY}})");
        // One transaction covers the whole fill and has to be committed explicitly, as an
        // uncommitted Transaction rolls back when it goes out of scope.
        Transaction t(db);
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO big (Big_id, Big_code, Big_amount) "
                "SELECT i, 'C' || CAST(i AS TEXT), i / 100.0 FROM n",
                {Rows});
        t.commit();
    }
    std::unique_ptr<Dataset> big() {
        // Ordering by Big_id makes the record number equal to the id while nothing is filtered or
        // changed, and the tests below lean on that.
        auto ds = std::make_unique<Dataset>(db);
        ds->setTableName("big");
        ds->setOrderBy("Big_id");
        ds->open();
        return ds;
    }
    static int id(Dataset& ds) { return ds.field("Big_id").asInteger(); }
};

TEST_F(LargeDatasetTest, ShowsItsFirstRowsAndReadsTheRestAsTheCursorNeedsThem) {
    auto ds = big();
    EXPECT_LT(ds->fetchedCount(), Rows);
    // The first fetch must be more than a token one, enough to fill a screen.
    EXPECT_GT(ds->fetchedCount(), 50);
    EXPECT_TRUE(ds->canFetchMore());
    EXPECT_EQ(id(*ds), 1);

    // A walk meets every row once, in order, and stops at the last.
    int expected = 1;
    Currency total;
    for (ds->first(); !ds->eof(); ds->next()) {
        // Comparing with a running number catches a row skipped or repeated where one fetch ends
        // and the next begins.
        ASSERT_EQ(id(*ds), expected++);
        total += ds->field("Big_amount").asCurrency();
    }
    EXPECT_EQ(expected, Rows + 1);
    EXPECT_EQ(ds->recNo(), Rows);
    // An amount of id / 100 is id * 100 raw units, so the sum is 2500 * 2501 / 2 * 100 = 312625000
    // raw, or 31262.50.
    EXPECT_EQ(total, Currency::fromRaw(std::int64_t(Rows) * (Rows + 1) / 2 * 100));
    EXPECT_FALSE(ds->canFetchMore());

    // Each move that needs rows not read yet reads on, and no further than it must.
    struct Move {
        const char* name;
        std::function<void(Dataset&)> apply;
        int id;
    } moves[] = {
        {"locate", [](Dataset& d) { ASSERT_TRUE(d.locate("Big_code", "c1700")); }, 1700},
        {"record number", [](Dataset& d) { d.setRecNo(1234); }, 1234},
        {"move by", [](Dataset& d) { d.moveBy(2000); }, 2001},
        {"last", [](Dataset& d) { d.last(); }, Rows},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        // Reopening drops the rows read by the previous move, so each one starts again with just
        // the first fetch.
        ds->close();
        ds->open();
        m.apply(*ds);
        EXPECT_EQ(id(*ds), m.id);
        EXPECT_EQ(ds->recNo(), m.id);
        EXPECT_EQ(ds->eof(), m.id == Rows); // Last sets Eof, as it always has
        if (m.id < Rows) {
            // Reaching a row before the end must not read the whole table; each target leaves
            // unread rows behind it.
            EXPECT_LT(ds->fetchedCount(), Rows);
        }
    }
    ds->close();
    ds->open();
    // To be sure that the code is absent the search has to read to the end, and still the cursor
    // must come back to row 1.
    EXPECT_FALSE(ds->locate("Big_code", "C9999"));
    EXPECT_EQ(ds->recNo(), 1);
    EXPECT_EQ(ds->lookup("Big_id", {2222}, "Big_code").toString(), "C2222");
    EXPECT_EQ(ds->recNo(), 1);
    EXPECT_EQ(ds->recordCount(), Rows);
}

TEST_F(LargeDatasetTest, AOneWayWalkLetsPassedRowsGoAndReadsAgainFromTheStart) {
    auto ds = std::make_unique<Dataset>(db);
    ds->setQuery("SELECT Big_id, Big_code, Big_amount FROM big ORDER BY Big_id");
    ds->setReadOnly(true);
    // A one-way dataset may drop rows the cursor has passed, which keeps memory small on long
    // walks. The price is that first has to run the query again.
    ds->setUnidirectional(true);
    ds->addCalculatedField("doubled", FieldType::Money);
    ds->OnCalcFields = [](Dataset& d) {
        d.field("doubled").setValue(QVariant::fromValue(d.field("Big_amount").asCurrency() * 2));
    };
    ds->setFilter([](Dataset& d) { return d.field("Big_id").asInteger() % 3 != 0; });
    ds->setFiltered(true);
    ds->open();

    // Twice over: the second walk reads the rows again and meets the same ones.
    for (int walk = 0; walk < 2; ++walk) {
        SCOPED_TRACE(walk);
        int count = 0;
        int expected = 1;
        for (ds->first(); !ds->eof(); ds->next()) {
            // The filter hides multiples of 3, so after id 2 the next one expected is 4.
            if (expected % 3 == 0)
                ++expected;
            ASSERT_EQ(id(*ds), expected);
            ASSERT_EQ(ds->field("doubled").asCurrency(), ds->field("Big_amount").asCurrency() * 2);
            // The row as one list: every field in field order, calculated ones included.
            const QVariantList row = ds->currentValues();
            ASSERT_EQ(row.size(), ds->fieldCount());
            ASSERT_EQ(row.at(0).toInt(), expected);
            // The calculated field comes after the three columns of the query, at index 3.
            ASSERT_EQ(row.at(3).value<Currency>(), ds->field("doubled").asCurrency());
            ++expected;
            ++count;
        }
        // 2500 rows less the 833 multiples of 3 leaves 1667.
        EXPECT_EQ(count, Rows - Rows / 3);
    }
    // A move back to a row let go stops at the first row still kept, never at an empty one.
    ds->first();
    for (int i = 0; i < 1500; ++i)
        ds->next();
    const int at = id(*ds);
    // From position 1501, going back 1400 would stop well short of the start if the rows were all
    // still held. Bof is therefore set because the move ran into the first row kept, whose id is
    // above 1.
    ds->moveBy(-1400);
    EXPECT_TRUE(ds->bof());
    EXPECT_GT(id(*ds), 1);
    EXPECT_LE(id(*ds), at);
    EXPECT_FALSE(ds->field("Big_code").asString().isEmpty());
}

TEST_F(LargeDatasetTest, FiltersRefreshAndEditsKeepEveryRowOnce) {
    auto ds = big();
    ds->setFilter([](Dataset& d) { return d.field("Big_id").asInteger() % 1000 == 0; });
    ds->setFiltered(true);
    // The first match lies far beyond the first fetch, so turning the filter on has to keep
    // reading until a row passes.
    EXPECT_EQ(id(*ds), 1000);
    ds->next();
    EXPECT_EQ(id(*ds), 2000);
    ds->next();
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(ds->recordCount(), 2);
    ds->setFiltered(false);

    // Refresh comes back to a row far past the first ones read.
    ds->setRecNo(1800);
    ds->refresh();
    EXPECT_EQ(id(*ds), 1800);
    EXPECT_EQ(ds->recNo(), 1800);

    // A row inserted and one deleted among the first rows while the rest is still unread.
    ds->close();
    ds->open();
    // The new row takes position 10 and pushes the old row 10 to 11. Position 20 then holds id 19,
    // which is the row removed below and the one checked as missing at the end.
    ds->setRecNo(10);
    ds->insert();
    ds->field("Big_id").setValue(Rows + 1);
    ds->field("Big_code").setValue("NEW");
    ds->post();
    ds->setRecNo(20);
    ds->remove();
    QSet<int> seen;
    int rows = 0;
    for (ds->first(); !ds->eof(); ds->next()) {
        seen.insert(id(*ds));
        ++rows;
    }
    // One row added and one removed leave 2500. Comparing with the number of distinct ids shows
    // that the new row, 2501, was not met a second time when the rest of the table was read.
    EXPECT_EQ(rows, Rows);
    EXPECT_EQ(seen.size(), Rows);
    EXPECT_TRUE(seen.contains(Rows + 1));
    EXPECT_FALSE(seen.contains(19));

    // Appending goes after the last row of the table.
    ds->close();
    ds->open();
    // Append has to read all remaining rows first. The table holds 2500 by now, so the new row
    // becomes number 2501.
    ds->append();
    ds->field("Big_id").setValue(Rows + 2);
    ds->field("Big_code").setValue("LAST");
    ds->post();
    EXPECT_EQ(ds->recNo(), Rows + 1);
    ds->next();
    EXPECT_TRUE(ds->eof());
    EXPECT_EQ(count("SELECT COUNT(*) FROM big"), Rows + 1);
}

// The unread rows never hold the connection back: its other reads see what other sessions
// committed, its writes go through, and the dataset reads on to the rows it opened on.
TEST_F(LargeDatasetTest, APartlyReadDatasetLeavesItsConnectionFreeAndCurrent) {
    auto ds = big();
    ASSERT_TRUE(ds->canFetchMore());
    Connection other(server.connectionString());
    other.exec("INSERT INTO big (Big_id, Big_code) VALUES (?, 'OTHER')", {Rows + 1});
    // The count runs on the dataset's own connection. An unfinished read left open there could
    // keep it on an older view of the data, without the row just committed.
    EXPECT_EQ(count("SELECT COUNT(*) FROM big"), Rows + 1);
    {
        Transaction t(db);
        db.exec("UPDATE big SET Big_code = 'MINE' WHERE Big_id = ?", {Rows + 1});
        t.commit();
    }
    EXPECT_EQ(other.scalar("SELECT Big_code FROM big WHERE Big_id = ?", {Rows + 1}).toString(),
              "MINE");
    int rows = 0;
    for (ds->first(); !ds->eof(); ds->next())
        ++rows;
    // The walk ends at 2500 and leaves out row 2501, which was added after the dataset opened.
    EXPECT_EQ(rows, Rows);

    // Opened inside a transaction, a dataset reads the transaction's own rows.
    Transaction t(db);
    db.exec("INSERT INTO big (Big_id, Big_code) VALUES (?, 'UNCOMMITTED')", {Rows + 2});
    auto inside = big();
    inside->last();
    // Row 2502 is not committed yet, so seeing it proves that the rest was read through this same
    // connection and transaction.
    EXPECT_EQ(id(*inside), Rows + 2);
    db.exec("DELETE FROM big WHERE Big_id > ?", {Rows});
    t.commit();
}

TEST_F(LargeDatasetTest, AValueBeyondTheRangeOfMoneyIsAnErrorWhereverItIsRead) {
    // NUMERIC(19,4) holds 15 whole digits; money holds a little over 922 thousand billion.
    db.exec("UPDATE big SET Big_amount = 999999999999999.9999 WHERE Big_id = ?", {Rows - 5});
    EXPECT_THROW(
        Currency::fromVariant(db.scalar("SELECT Big_amount FROM big WHERE Big_id = ?", {Rows - 5})),
        MoneyError);
    auto ds = big(); // the first rows are sound
    EXPECT_THROW(ds->recordCount(), MoneyError);
    // The rows after the bad one are never shown as if there were none.
    EXPECT_THROW(ds->recordCount(), MoneyError);
    EXPECT_THROW(ds->last(), MoneyError);
    ds->close();
    ds->open();
    // The row sought, 2500, comes after the bad one, so the search cannot reach it and must raise
    // the error instead of reporting that it was not found.
    EXPECT_THROW(ds->locate("Big_id", Rows), MoneyError);
    db.exec("UPDATE big SET Big_amount = 0 WHERE Big_id = ?", {Rows - 5});
    // With the amount corrected, reopening clears the failure and the whole table can be counted
    // again.
    ds->close();
    ds->open();
    EXPECT_EQ(ds->recordCount(), Rows);
}

} // namespace
