/*
 * Posts batches of stock movements against a test company's database and compares the tables
 * afterwards: layers and counters in ivinv, lines in ivtrxdh, serial units in ivserin and
 * ivserout, and rows queued for the remote copy. Two plain tests check the movement texts and the
 * serial rules without a database; the others share a fixture whose helpers build batches and read
 * figures back. An empty result from post() means the batch was posted, a filled one says why it
 * was refused, and an Error is thrown when posting breaks off. The last three tests post from two
 * connections at once and accept either order of arrival.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "inventory/adjustments.h"
#include "inventory/movements.h"
#include "inventory/productkey.h"
#include "inventory/tests/inventorytestdata.h"
#include "inventory/tests/stockcompany.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/twosessions.h"
#include "testsupport/workstation.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace orvel;
using namespace orvel::inventory;

namespace {

// Company 1 with stores 1 and 2, the remote copy on, and a posting on a connection of its own.
class AdjustmentPostingTest : public test::StockCompany {
protected:
    // The session's data module: tests read the remote-copy queue through its Database2 and switch
    // RemoteCopyOn off before posting from other connections.
    TCo_DataModule& module = session.module;
    AdjustmentPosting posting{company, locks, 1};
    const QDate day{2026, 3, 12};

    void SetUp() override {
        // ivmag is emptied first so that the stores are known exactly: the refusal test counts on
        // 9 not being one.
        company.exec("DELETE FROM ivmag");
        for (int store : {1, 2})
            test::addStore(company, store);
        // The client that the captured outgoing serial numbers name.
        company.exec("INSERT INTO cli (Cli_code, Cli_name) VALUES ('C1', 'Client')");
    }

    // A product with a stock row in a store holding qty at cost (layer 1).
    void stock(const QString& item, int store, double qty, double cost = 2.5, bool serial = false) {
        // The product is inserted once, so a test may call this again for the same item in another
        // store; the price and serial flag of the first call then stand, and `serial` has no
        // effect.
        if (company.scalar("SELECT COUNT(*) FROM ivprod WHERE Ivprod_item_code = ?", {item})
                .toInt() == 0)
            test::addProductRow(company, "ABC", item, false, 1.0, 9.0, serial);
        test::addStockRow(company, "ABC", item, store);
        // Sets layer 1 alone; the other layers stay as addStockRow left them.
        company.exec("UPDATE ivinv SET Ivinv_qty1 = ?, Ivinv_cost1 = ? WHERE Ivinv_item_code = ? "
                     "AND Ivinv_store = ?",
                     {qty, cost, item, store});
    }
    // A batch without lines. A transfer must still be given its toStore, and the type text is in
    // language 1.
    AdjustmentBatch batch(MovementType type, const QString& reference, int store = 1) {
        AdjustmentBatch b;
        b.reference = reference;
        b.date = day;
        b.type = type;
        b.typeText = movementTypeText(type, 1);
        b.store = store;
        return b;
    }
    // `seq` is the number by which captured serials name their line; it need not match the line's
    // position in the batch. The line code is fixed to ABC, the one stock() uses.
    static AdjustmentLine line(int seq, const QString& item, double qty, double cost = 0) {
        AdjustmentLine l;
        l.seq = seq;
        l.lineCode = "ABC";
        l.itemCode = item;
        l.qty = qty;
        l.cost = Currency::fromDouble(cost);
        l.description = "Part " + item;
        return l;
    }
    double total(const QString& item, int store) {
        // Each layer is coalesced by itself: in SQL one null layer would make the whole sum null
        // and hide the quantities of the others.
        return company
            .scalar("SELECT COALESCE(Ivinv_qty1, 0) + COALESCE(Ivinv_qty2, 0) + "
                    "COALESCE(Ivinv_qty3, 0) + COALESCE(Ivinv_qty4, 0) + COALESCE(Ivinv_qty5, 0) "
                    "FROM ivinv WHERE Ivinv_item_code = ? AND Ivinv_store = ?",
                    {item, store})
            .toDouble();
    }
    // The column name is joined into the statement because a placeholder can stand for a value but
    // not for a name; pass literals from the test.
    double column(const QString& col, const QString& item, int store) {
        return company
            .scalar("SELECT " + col + " FROM ivinv WHERE Ivinv_item_code = ? AND Ivinv_store = ?",
                    {item, store})
            .toDouble();
    }
    // The history lines of a product: "store qty balance", in order.
    QStringList history(const QString& item) {
        QStringList out;
        // Lines of all references and stores come back together in sequence order, which lets a
        // test check the running balance across several batches.
        QSqlQuery q = company.exec("SELECT Ivtrxd_store, Ivtrxd_qty, Ivtrxd_balance FROM ivtrxdh "
                                   "WHERE Ivtrxd_item_code = ? ORDER BY Ivtrxd_seq",
                                   {item});
        // QString::arg writes a whole double without decimals, so a quantity of 5.0 reads "5" in
        // the expected texts.
        while (q.next())
            out << QStringLiteral("%1 %2 %3")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toDouble())
                       .arg(q.value(2).toDouble());
        return out;
    }
    int count(const QString& sql) { return company.scalar(sql).toInt(); }
    int queuedRows() { return session.queuedRows(); }
};

} // namespace

TEST(MovementTypes, TextsInBothLanguagesAndSigns) {
    EXPECT_EQ(movementTypeText(MovementType::Reception, 1), "Reception");
    EXPECT_EQ(movementTypeText(MovementType::Reception, 2), QString::fromUtf8("Réception"));
    EXPECT_EQ(movementTypeText(MovementType::Sale, 2), "Vente");
    EXPECT_EQ(movementTypeText(MovementType::Credit, 2), QString::fromUtf8("Crédit"));
    EXPECT_EQ(movementTypeText(MovementType::CylinderVolume, 1), "Cylinder/Volume");
    EXPECT_EQ(movementTypeText(MovementType::CylinderVolume, 2), "Cylindre/Volume");
    EXPECT_EQ(movementTypeTexts(1).size(), 8);
    // Each text must lead back to its own type in either language, so two types can't share a
    // text.
    for (MovementType t : movementTypes())
        for (int language : {1, 2})
            EXPECT_EQ(movementTypeOfText(movementTypeText(t, language)), t);
    EXPECT_FALSE(movementTypeOfText("Nothing"));
    // A transfer is entered as a positive quantity but leaves the source store, so its sign is
    // turned for the history: 5 becomes -5. The adjustment and the sale keep the sign they were
    // entered with.
    EXPECT_EQ(historyQuantity(MovementType::StockTransfer, 5), -5);
    EXPECT_EQ(historyQuantity(MovementType::Adjustment, -2), -2);
    EXPECT_EQ(historyQuantity(MovementType::Sale, 3), 3);
}

TEST(SerialNumbers, SortKeyAndAdmissionRules) {
    // Short serials are filled with zeros on the left to ten characters, so numbers sort by value
    // when compared as text: 9 would come before 123. A longer one, here twelve characters, is
    // kept whole and not cut.
    EXPECT_EQ(serialSortKey("123"), "0000000123");
    EXPECT_EQ(serialSortKey("ABCDEFGHIJKL"), "ABCDEFGHIJKL");
    // A unit is described by the stores that have it in stock and by whether it went out. No store
    // and not out means it was never seen.
    const SerialUnit unknown;
    const SerialUnit inStore1{{1}, false};
    const SerialUnit out{{}, true};
    struct Case {
        SerialMove move;
        MovementType type;
        SerialUnit unit;
        std::optional<SerialRefusal> refusal;
    };
    using R = SerialRefusal;
    using T = MovementType;
    // A reception takes in an unknown unit alone: one already in stock is refused even when it is
    // in the batch's own store 1. A credit is the reverse and needs a unit that went out. A sale
    // needs the unit in the batch store, a transfer needs it in the source store and absent from
    // the destination.
    for (const Case& c : {
             Case{SerialMove::In, T::Reception, unknown, std::nullopt},
             Case{SerialMove::In, T::Reception, out, R::AlreadyKnown},
             Case{SerialMove::In, T::Reception, inStore1, R::NotInBatchStore},
             Case{SerialMove::In, T::Credit, out, std::nullopt},
             Case{SerialMove::In, T::Credit, unknown, R::Unknown},
             Case{SerialMove::In, T::Credit, inStore1, R::StillInStock},
             Case{SerialMove::Out, T::Sale, inStore1, std::nullopt},
             Case{SerialMove::Out, T::Sale, SerialUnit{{2}, false}, R::NotInBatchStore},
             Case{SerialMove::Out, T::Sale, out, R::AlreadyOut},
             Case{SerialMove::Out, T::Sale, unknown, R::Unknown},
             Case{SerialMove::Transfer, T::StockTransfer, inStore1, std::nullopt},
             Case{SerialMove::Transfer, T::StockTransfer, SerialUnit{{1, 2}, false},
                  R::InDestination},
             Case{SerialMove::Transfer, T::StockTransfer, unknown, R::NotInSourceStore},
         }) {
        // The batch store is 1 and the destination 2 for all cases, which is why a unit found in
        // stores 1 and 2 is refused as InDestination.
        EXPECT_EQ(admitSerial(c.move, c.type, c.unit, 1, 2), c.refusal)
            << static_cast<int>(c.type) << " " << static_cast<int>(c.move);
    }
    // An adjustment takes its direction from its sign. For -1 the last argument decides whether
    // serials are taken out at all; for 2 they come in even when it is false.
    EXPECT_EQ(serialMoveOf(MovementType::Adjustment, -1, false), SerialMove::None);
    EXPECT_EQ(serialMoveOf(MovementType::Adjustment, -1, true), SerialMove::Out);
    EXPECT_EQ(serialMoveOf(MovementType::Adjustment, 2, false), SerialMove::In);
}

// One transfer line moves two stock rows: 8 - 5 leaves 3 in store 1, and store 2, which had no
// row, gets one holding 5.
TEST_F(AdjustmentPostingTest, ATransferMakesTheDestinationRowAtTheSourceCost) {
    stock("T1", 1, 8, 2.5);
    AdjustmentBatch b = batch(MovementType::StockTransfer, "TR-1");
    b.toStore = 2;
    b.lines << line(1, "T1", 5);
    ASSERT_FALSE(posting.post(b));
    EXPECT_EQ(total("T1", 1), 3);
    EXPECT_EQ(total("T1", 2), 5);
    // The line was given a cost of 0, so the 2.5 can only come from the source layer.
    EXPECT_EQ(column("Ivinv_cost1", "T1", 2), 2.5);
    EXPECT_EQ(column("Ivinv_mth_trans", "T1", 2), 5);
    EXPECT_EQ(column("Ivinv_ytd_trans", "T1", 2), 5);
    EXPECT_EQ(column("Ivinv_mth_trans", "T1", 1), -5);
    EXPECT_EQ(column("Ivinv_ytd_trans", "T1", 1), -5);
    EXPECT_EQ(column("Ivinv_on_order", "T1", 2), 0); // a new row starts at 0
    // The one line gives two history lines, the source first with its sign turned, each with the
    // balance of its own store.
    EXPECT_EQ(history("T1"), (QStringList{"1 -5 3", "2 5 5"}));
    EXPECT_EQ(count("SELECT Ivtrxh_TypeCode FROM ivtrxhh WHERE Ivtrxh_reference = 'TR-1'"), 6);
    EXPECT_EQ(count("SELECT Ivtrxh_to_store FROM ivtrxhh"), 2);
    // Both stock rows are queued for the remote copy.
    QStringList keys;
    QSqlQuery q = module.Database2.exec(
        "SELECT TableName, Action, keyvalue FROM RemoteUpd ORDER BY keyvalue");
    while (q.next())
        keys << q.value(0).toString() + " " + q.value(1).toString() + " " + q.value(2).toString();
    // A queued key is the store in three digits, then the line code and the item code: 001, ABC,
    // T1.
    EXPECT_EQ(keys, (QStringList{"ivinv 1 001ABCT1", "ivinv 1 002ABCT1"}));
}

TEST_F(AdjustmentPostingTest, EachHistoryBalanceIsTheStoreStockAfterTheLine) {
    stock("N1", 1, 0);
    AdjustmentBatch sale = batch(MovementType::Sale, "S-1");
    // Selling 4 from an empty row is accepted and leaves the stock at -4.
    sale.lines << line(1, "N1", 4);
    ASSERT_FALSE(posting.post(sale));
    AdjustmentBatch core = batch(MovementType::Core, "K-1");
    core.lines << line(1, "N1", 2, 7.0);
    ASSERT_FALSE(posting.post(core));
    // The core line moves Ivinv_core and not the layers, so its balance repeats the -4 left by the
    // sale.
    EXPECT_EQ(history("N1"), (QStringList{"1 4 -4", "1 2 -4"}));
    EXPECT_EQ(total("N1", 1), -4);
    EXPECT_EQ(column("Ivinv_core", "N1", 1), 2);
    EXPECT_EQ(column("Ivinv_mth_sold", "N1", 1), 4);
    EXPECT_EQ(column("Ivinv_qty_hist0", "N1", 1), 4);
    EXPECT_EQ(
        company.scalar("SELECT Ivtrxd_cost FROM ivtrxdh WHERE Ivtrxd_reference = 'K-1'").toDouble(),
        7.0); // a core line keeps its cost

    // After an end of month purged the history, the balance still follows the stock.
    stock("P1", 1, 10);
    AdjustmentBatch first = batch(MovementType::Sale, "S-2");
    first.lines << line(1, "P1", 1);
    ASSERT_FALSE(posting.post(first));
    // With the earlier line gone, a balance worked out from the history would start from nothing.
    // It is taken from the stock row instead: 10 - 1 = 9, then 9 - 2 = 7.
    company.exec("DELETE FROM ivtrxdh WHERE Ivtrxd_item_code = 'P1'");
    AdjustmentBatch second = batch(MovementType::Sale, "S-3");
    second.lines << line(1, "P1", 2);
    ASSERT_FALSE(posting.post(second));
    EXPECT_EQ(history("P1"), (QStringList{"1 2 7"}));
}

TEST_F(AdjustmentPostingTest, TwoLinesNamingOneProductInOtherCasesBothMoveItsRow) {
    // The database compares codes without case: "mx1" and "MX1" are one product and one row.
    stock("MX1", 1, 10);
    AdjustmentBatch sale = batch(MovementType::Sale, "S-9");
    // Both spellings must work on one copy of the row. Were each to change its own copy read at
    // 10, the second write would undo the first and leave 8 or 9 instead of 7.
    sale.lines << line(1, "mx1", 1) << line(2, "MX1", 2);
    ASSERT_FALSE(posting.post(sale));
    EXPECT_EQ(total("MX1", 1), 7);
    EXPECT_EQ(history("MX1"), (QStringList{"1 1 9", "1 2 7"}));
}

TEST_F(AdjustmentPostingTest, SerialUnitsComeInGoOutAndComeBack) {
    stock("S1", 1, 0, 3.0, true);
    AdjustmentBatch in = batch(MovementType::Reception, "R-1");
    in.lines << line(7, "S1", 2, 3.0);
    in.serialsIn << CapturedSerialIn{7, 1, "123", {}, {}, day, {}}
                 << CapturedSerialIn{7, 2, "ABCDEFGHIJKL", {}, {}, day, {}};
    ASSERT_FALSE(posting.post(in));
    EXPECT_EQ(company.scalar("SELECT Ivserin_SerSort FROM ivserin WHERE Ivserin_serial = '123'")
                  .toString(),
              "0000000123");
    EXPECT_EQ(company
                  .scalar("SELECT Ivserin_SerSort FROM ivserin WHERE Ivserin_serial = "
                          "'ABCDEFGHIJKL'")
                  .toString(),
              "ABCDEFGHIJKL");

    AdjustmentBatch sale = batch(MovementType::Sale, "S-9");
    sale.lines << line(3, "S1", 1);
    sale.serialsOut << CapturedSerialOut{3, "123", "C1"};
    ASSERT_FALSE(posting.post(sale));
    QSqlQuery q = company.exec("SELECT Ivserout_invoice, Ivserout_client, Ivserout_qty, "
                               "Ivserout_SerSort, Ivserout_store FROM ivserout");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "S-9");
    EXPECT_EQ(q.value(1).toString(), "C1");
    EXPECT_EQ(q.value(2).toDouble(), 1);
    EXPECT_EQ(q.value(3).toString(), "0000000123");
    // The sold unit moved from ivserin to ivserout, so of the two received one is left in stock.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivserin"), 1);

    // The sold unit is credited in store 2 on another day.
    stock("S1", 2, 0, 3.0, true);
    // A credit need not come back to the store that sold the unit: its ivserout row goes, and it
    // is in stock again under the credit's store and date.
    AdjustmentBatch credit = batch(MovementType::Credit, "C-1", 2);
    credit.date = day.addDays(5);
    credit.lines << line(1, "S1", 1, 3.0);
    credit.serialsIn << CapturedSerialIn{1, 1, "123", {}, {}, credit.date, {}};
    ASSERT_FALSE(posting.post(credit));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivserout"), 0);
    q = company.exec(
        "SELECT Ivserin_store, Ivserin_date FROM ivserin WHERE Ivserin_serial = '123'");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 2);
    EXPECT_EQ(q.value(1).toDate(), day.addDays(5));
}

TEST_F(AdjustmentPostingTest, RefusedBatchesWriteNothing) {
    // A1 carries serial numbers and A2 does not; NOROW is a product without a stock row.
    stock("A1", 1, 10, 1.0, true);
    stock("A2", 1, 10);
    test::addProductRow(company, "ABC", "NOROW");
    // X1 is put in stock directly, without a posting. It is the one ivserin row that must still be
    // there after the refusals.
    company.exec("INSERT INTO ivserin (Ivserin_line_code, Ivserin_item_code, Ivserin_serial, "
                 "Ivserin_store) VALUES ('ABC', 'A1', 'X1', 1)");
    struct Case {
        const char* name;
        AdjustmentBatch batch;
        Iv02Line line;
        // The position in `lines`, counted from 0, not the line's seq; -1 when the refusal
        // concerns the batch itself.
        int index;
    };
    AdjustmentBatch twice = batch(MovementType::Reception, "R-2");
    twice.lines << line(1, "A1", 1) << line(2, "A1", 1);
    twice.serialsIn << CapturedSerialIn{1, 1, "77", {}, {}, day, {}}
                    << CapturedSerialIn{2, 1, "77", {}, {}, day, {}};
    AdjustmentBatch negative = batch(MovementType::StockTransfer, "T-2");
    negative.toStore = 2;
    negative.lines << line(1, "A2", -3);
    AdjustmentBatch noRow = batch(MovementType::Sale, "S-4");
    // The first line could be posted and the second can't. A2 staying at 10 below shows that a
    // batch is refused as a whole.
    noRow.lines << line(1, "A2", 1) << line(2, "NOROW", 1);
    AdjustmentBatch creditInStock = batch(MovementType::Credit, "C-2");
    creditInStock.lines << line(1, "A1", 1);
    creditInStock.serialsIn << CapturedSerialIn{1, 1, "X1", {}, {}, day, {}};
    AdjustmentBatch saleUnknown = batch(MovementType::Sale, "S-5");
    saleUnknown.lines << line(1, "A1", 1);
    saleUnknown.serialsOut << CapturedSerialOut{1, "NOPE", "C1"};
    AdjustmentBatch missingSerial = batch(MovementType::Sale, "S-6");
    missingSerial.lines << line(1, "A1", 1);
    // A reference of blanks alone counts as empty.
    AdjustmentBatch noReference = batch(MovementType::Adjustment, " ");
    // Store 0 stands for no store typed and is told apart from 9, a number that is not a store.
    // Neither batch has lines, so these refusals don't depend on any.
    AdjustmentBatch noStore = batch(MovementType::Adjustment, "J-1", 0);
    AdjustmentBatch badStore = batch(MovementType::Adjustment, "J-2", 9);
    for (const Case& c : {
             Case{"serial twice", twice, Iv02Line::SerialTypedTwice, 1},
             Case{"negative transfer", negative, Iv02Line::NegativeQuantity, 0},
             Case{"no stock row", noRow, Iv02Line::NoStockRow, 1},
             Case{"credit of a unit in stock", creditInStock, Iv02Line::SerialStillInStock, 0},
             Case{"sale of an unknown unit", saleUnknown, Iv02Line::SerialUnknown, 0},
             Case{"sale without its serial", missingSerial, Iv02Line::SerialBlank, 0},
             Case{"no reference", noReference, Iv02Line::ReferenceEmpty, -1},
             Case{"no store", noStore, Iv02Line::StoreEmpty, -1},
             Case{"not a store", badStore, Iv02Line::NotAStore, -1},
         }) {
        SCOPED_TRACE(c.name);
        const std::optional<AdjustmentRefusal> r = posting.post(c.batch);
        // Ends the test here when the batch was posted after all, before the empty result is read.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->line, c.line);
        EXPECT_EQ(r->lineIndex, c.index);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivtrxhh"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivtrxdh"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivserin"), 1);
    EXPECT_EQ(total("A2", 1), 10);
    EXPECT_EQ(queuedRows(), 0);

    // A reference saved today is refused a second time.
    AdjustmentBatch once = batch(MovementType::Adjustment, "J-3");
    once.lines << line(1, "A2", 1);
    ASSERT_FALSE(posting.post(once));
    // The very same batch is posted again: the stock must stay at 11 and not reach 12.
    const std::optional<AdjustmentRefusal> again = posting.post(once);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->line, Iv02Line::ReferenceUsedToday);
    EXPECT_EQ(total("A2", 1), 11);

    // A product held by its maintenance screen: the wait gives up naming the holder.
    ASSERT_TRUE(locks.LockRecord("ivprod", productKey("ABC", "A2"), "iv01", 77, "CLERK"));
    AdjustmentBatch held = batch(MovementType::Adjustment, "J-4");
    held.lines << line(1, "A2", 1);
    try {
        // The short wait keeps the test quick. A lock that isn't released ends in an Error
        // carrying the holder's name, not in a returned refusal.
        posting.post(held, std::chrono::milliseconds(300));
        FAIL() << "the wait did not give up";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("CLERK")) << e.message().toStdString();
    }
    EXPECT_EQ(total("A2", 1), 11);
}

TEST_F(AdjustmentPostingTest, AFailureAfterTheSecondLineLeavesNothing) {
    // F1 is a product without a stock row, so the reception has to make one, which the rollback
    // must take away again.
    test::addProductRow(company, "ABC", "F1", false, 1.0, 2.0, true);
    stock("F2", 1, 4);
    stock("F3", 1, 4);
    AdjustmentBatch b = batch(MovementType::Reception, "R-9");
    b.lines << line(1, "F1", 1, 2.0) << line(2, "F2", 2, 2.0) << line(3, "F3", 3, 2.0);
    b.serialsIn << CapturedSerialIn{1, 1, "SN1", {}, {}, day, {}};
    const int stockRows = count("SELECT COUNT(*) FROM ivinv");
    {
        test::InjectedInsertFailure failure(company, "ivtrxdh", "Ivtrxd_item_code", "F3");
        EXPECT_THROW(posting.post(b), Error);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivinv"), stockRows); // F1's new row is gone too
    EXPECT_EQ(total("F2", 1), 4);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivtrxhh"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivtrxdh"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivserin"), 0);
    EXPECT_EQ(queuedRows(), 0);
    // The same batch posts once the failure is gone.
    ASSERT_FALSE(posting.post(b));
    EXPECT_EQ(total("F1", 1), 1);
    EXPECT_EQ(total("F3", 1), 7);
}

// A batch of more lines than one statement takes keys for: every stock row of both stores is
// read, moved and written with its history line, in the lines' order.
TEST_F(AdjustmentPostingTest, ATransferOfTwelveHundredLinesMovesEveryRow) {
    constexpr int Lines = 1200;
    // Makes products B10000 to B11199. The codes all have five digits, so their order as text is
    // also their order as numbers.
    company.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 1199) "
                 "INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                 "Ivprod_sales_accnt, Ivprod_cost_accnt, Ivprod_kit, Ivprod_inactive, "
                 "Ivprod_serial_no, Ivprod_std_cost, Ivprod_price1) SELECT 'ABC', 'B' || "
                 "CAST(10000 + i AS TEXT), 'Part', 1000, 0, 0, 0, 0, 1.0, 9.0 FROM n");
    // Rows are made in store 1 alone, 10 pieces at 2.5 each; the transfer has to insert all 1200
    // rows of store 2.
    company.exec("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, Ivinv_qty1, "
                 "Ivinv_cost1, Ivinv_qty2, Ivinv_qty3, Ivinv_qty4, Ivinv_qty5, Ivinv_ytd_sold, "
                 "Ivinv_ytd_rec, Ivinv_ytd_purch, Ivinv_ytd_dols_sold, Ivinv_ytd_dols_cost, "
                 "Ivinv_min) SELECT Ivprod_line_code, Ivprod_item_code, 1, 10, 2.5, 0, 0, 0, 0, 0, "
                 "0, 0, 0, 0, 0 FROM ivprod WHERE Ivprod_item_code LIKE 'B%'");
    AdjustmentBatch b = batch(MovementType::StockTransfer, "TR-BIG");
    b.toStore = 2;
    for (int i = 0; i < Lines; ++i) // the last products first: the rows are taken in key order
        b.lines << line(i + 1, "B" + QString::number(10000 + Lines - 1 - i), 1 + i % 3);
    ASSERT_FALSE(posting.post(b));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivinv WHERE Ivinv_store = 2"), Lines);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivtrxdh WHERE Ivtrxd_reference = 'TR-BIG'"), 2 * Lines);
    // Each product's stock moved by its line: what left store 1 is in store 2.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivinv a JOIN ivinv b ON b.Ivinv_item_code = "
                    "a.Ivinv_item_code AND b.Ivinv_store = 2 WHERE a.Ivinv_store = 1 AND "
                    "a.Ivinv_item_code LIKE 'B%' AND (a.Ivinv_qty1 + a.Ivinv_qty2 + a.Ivinv_qty3 "
                    "+ a.Ivinv_qty4 + a.Ivinv_qty5 + b.Ivinv_qty1 + b.Ivinv_qty2 + b.Ivinv_qty3 + "
                    "b.Ivinv_qty4 + b.Ivinv_qty5 <> 10 OR b.Ivinv_cost1 <> 2.5)"),
              0);
    EXPECT_EQ(total("B11199", 1), 9);
    // B10000 is on the last line, i = 1199, and 1199 % 3 is 2, so 3 pieces arrived.
    EXPECT_EQ(total("B10000", 2), 1 + (Lines - 1) % 3);
    // The history in the lines' order, each line's source store then its destination.
    EXPECT_EQ(history("B11199"), (QStringList{"1 -1 9", "2 1 1"}));
    QSqlQuery first = company.exec("SELECT Ivtrxd_item_code, Ivtrxd_store FROM ivtrxdh WHERE "
                                   "Ivtrxd_reference = 'TR-BIG' ORDER BY Ivtrxd_seq");
    QStringList order;
    while (order.size() < 4 && first.next())
        order << first.value(0).toString() + " " + first.value(1).toString();
    // Rows are taken in key order, yet the history must follow the order of the lines, here the
    // highest code first.
    EXPECT_EQ(order, (QStringList{"B11199 1", "B11199 2", "B11198 1", "B11198 2"}));
}

TEST_F(AdjustmentPostingTest, TwoSessionsSellingTheSameProductAtOnceBothCount) {
    stock("C9", 1, 10);
    module.RemoteCopyOn = false; // the posters' connections are not the session's
    // Each thread opens its own connections, since a Qt database connection belongs to the thread
    // that made it. The result goes out through a pointer and is checked after the joins.
    auto poster = [&](const char* reference, double qty, std::optional<AdjustmentRefusal>* out) {
        Connection own(installation.companyConnection(1));
        Connection ownSystem(installation.systemConnection());
        RecordLocks ownLocks(ownSystem, [](int) { return true; });
        AdjustmentPosting p(own, ownLocks, 1);
        AdjustmentBatch b = batch(MovementType::Sale, reference);
        b.lines << line(1, "C9", qty);
        *out = p.post(b);
    };
    std::optional<AdjustmentRefusal> ra, rb;
    std::thread a(poster, "S-A", 3.0, &ra);
    std::thread b(poster, "S-B", 4.0, &rb);
    a.join();
    b.join();
    EXPECT_FALSE(ra);
    EXPECT_FALSE(rb);
    // 10 - 3 - 4. A lost change would leave 7 or 6.
    EXPECT_EQ(total("C9", 1), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ivtrxdh WHERE Ivtrxd_item_code = 'C9'"), 2);
    const QStringList h = history("C9");
    // Either sale may come first: 3 then 4 gives balances 7 and 3, 4 then 3 gives 6 and 3. The
    // second must start from what the first left.
    EXPECT_TRUE(h == (QStringList{"1 3 7", "1 4 3"}) || h == (QStringList{"1 4 6", "1 3 3"}))
        << h.join(", ").toStdString();
}

// Two sessions sell the same two products at once, naming them in opposite orders: the rows are
// taken in one order, so neither waits on the other for ever (no deadlock refused by the
// database) and every sale counts.
TEST_F(AdjustmentPostingTest, TwoBatchesNamingProductsInOppositeOrdersBothPost) {
    stock("D1", 1, 1000);
    stock("D2", 1, 1000);
    module.RemoteCopyOn = false; // the posters' connections are not the session's
    test::TwoSessions::run(
        test::concurrencyRounds(100), [](int) {},
        [&](int side) -> test::TwoSessions::Step {
            // Each side has a workstation of its own, kept by the step it returns and so used
            // again in all rounds.
            auto w = std::make_shared<test::Workstation>(installation);
            return [w, side, this](int round) {
                // Side and round are both in the reference, so no sale is refused for a reference
                // already used that day.
                AdjustmentBatch b =
                    batch(MovementType::Sale, QStringLiteral("S%1-%2").arg(side).arg(round));
                const QStringList items =
                    side == 0 ? QStringList{"D1", "D2"} : QStringList{"D2", "D1"};
                for (int i = 0; i < items.size(); ++i)
                    b.lines << line(i + 1, items[i], 1);
                // A refusal is returned, not thrown; throwing it here makes the round fail instead
                // of passing unnoticed.
                if (AdjustmentPosting(w->company, w->locks, 1).post(b))
                    throw Error("the sale was refused");
            };
        },
        [&](int round, const test::RoundOutcome& outcome) {
            SCOPED_TRACE(round);
            EXPECT_EQ(test::refusals(outcome), "");
            // Both sides sell one piece of each product a round: 998 after round 0, 996 after
            // round 1.
            EXPECT_EQ(total("D1", 1), 1000 - 2 * (round + 1));
            EXPECT_EQ(total("D2", 1), 1000 - 2 * (round + 1));
        });
}

// Two sessions bring the same new serial number in at once, one into a store that has the
// product's stock row, the other into a store that has none yet: the unit is held before it is
// checked, so one posts it and the other is refused as a unit in another store, never both and
// never a database error.
TEST_F(AdjustmentPostingTest, TwoBatchesBringingOneNewSerialNumberAdmitItOnce) {
    stock("SN", 1, 0, 2.5, true);
    module.RemoteCopyOn = false; // the posters' connections are not the session's
    std::array<std::optional<AdjustmentRefusal>, 2> refused;
    test::TwoSessions::run(
        test::concurrencyRounds(20), [&](int) { refused = {}; },
        [&](int side) -> test::TwoSessions::Step {
            auto w = std::make_shared<test::Workstation>(installation);
            return [w, side, this, &refused](int round) {
                // Side 0 posts into store 1 and side 1 into store 2, with references of their own;
                // the serial number depends on the round alone, so the two sides clash on it.
                AdjustmentBatch b = batch(MovementType::Reception,
                                          QStringLiteral("N%1-%2").arg(side).arg(round), side + 1);
                b.lines << line(1, "SN", 1, 3);
                b.serialsIn << CapturedSerialIn{1, 1, QStringLiteral("U%1").arg(round), {}, {},
                                                day, {}};
                refused[size_t(side)] = AdjustmentPosting(w->company, w->locks, 1).post(b);
            };
        },
        [&](int round, const test::RoundOutcome& outcome) {
            SCOPED_TRACE(round);
            EXPECT_EQ(test::refusals(outcome), "");
            // Exactly one side is refused, whichever came second.
            EXPECT_EQ(int(bool(refused[0])) + int(bool(refused[1])), 1);
            for (const auto& r : refused)
                EXPECT_TRUE(!r || r->line == Iv02Line::SerialNotInBatchStore);
            EXPECT_EQ(company
                          .scalar("SELECT COUNT(*) FROM ivserin WHERE Ivserin_serial = ?",
                                  {QStringLiteral("U%1").arg(round)})
                          .toInt(),
                      1);
        });
    // The units counted once: the stock of both stores is the number of units admitted.
    EXPECT_DOUBLE_EQ(total("SN", 1) + total("SN", 2), test::concurrencyRounds(20));
}
