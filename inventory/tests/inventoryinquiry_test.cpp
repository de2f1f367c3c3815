/*
 * Tests the work behind the inventory screens without opening one: the stock list and its filter,
 * the value of cost layers, the transaction list, the change of a product code, and the listing
 * and purging of serial numbers. The tests that need a database build their own installation and
 * seed it through one connection, so they share no rows and can run in any order. Lists are
 * checked first as rows; the two printed ones then go through the report engine and are searched
 * as text. The changes of data are checked by reading the tables again.
 */
#include "foundation/connection.h"
#include "foundation/defaultinfo.h"
#include "foundation/locks.h"
#include "foundation/money.h"
#include "foundation/yearlists.h"
#include "inventory/iv04_dm.h"
#include "inventory/iv06_report.h"
#include "inventory/iv19_report.h"
#include "inventory/productcodechange.h"
#include "inventory/serialpurge.h"
#include "inventory/stockrow.h"
#include "inventory/tests/inventorytestdata.h"
#include "report/engine.h"
#include "report/rowsource.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/printedtexts.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::inventory;

namespace {

QString printedText(report::Report& r) {
    // The separator keeps neighbouring texts apart, so a search cannot match across two of them.
    return test::printedTexts(report::ReportEngine().generate(r)).join('|');
}

// Gives one "item/store" text per row in list order. A list that is not open gives "refused",
// which differs from an open list without rows. The cursor is left at the end, so a caller has to
// move it before reading a row.
QStringList listed(Tiv04_dm& dm) {
    QStringList out;
    Dataset& d = dm.list();
    if (!d.active())
        return {"refused"};
    for (d.first(); !d.eof(); d.next())
        out << d.field("Ivinv_item_code").asString() + "/" +
                   QString::number(d.field("Ivinv_store").asInteger());
    return out;
}

int fieldIndex(const char* column) {
    // The columns are C strings, compared by content and not by address. A column that is not
    // offered gives -1, which the caller checks before using it as an index.
    const QList<StockFilterField>& f = stockFilterFields();
    for (int i = 0; i < f.size(); ++i)
        if (QLatin1String(f[i].column) == QLatin1String(column))
            return i;
    return -1;
}

// Every stock row of the list's fixture: two stores for BOLT1, a product with an empty inactive
// flag, an inactive one, and a stock row whose product is gone.
void addInquiryFixture(Connection& db) {
    test::addProductRow(db, "AB ", "BOLT1");
    // The quote and the percent sign have a meaning in SQL text and in a LIKE pattern; the filter
    // must treat them as plain characters of a code.
    test::addProductRow(db, "AB ", "O'RING");
    test::addProductRow(db, "AB ", "50%OFF");
    test::addProductRow(db, "AB ", "OLD");
    db.exec("UPDATE ivprod SET Ivprod_desc_1 = 'Hex bolt 10mm' WHERE Ivprod_item_code = 'BOLT1'");
    // An empty flag has to count as active.
    db.exec("UPDATE ivprod SET Ivprod_inactive = NULL WHERE Ivprod_item_code = 'O''RING'");
    db.exec("UPDATE ivprod SET Ivprod_inactive = 1 WHERE Ivprod_item_code = 'OLD'");
    // The first element fixes the pair type for the braced ones. GONE has a stock row but no
    // product, so it must not turn up in the list, even with the status All.
    for (const auto& [item, store] : {std::pair{"BOLT1", 1},
                                      {"BOLT1", 2},
                                      {"O'RING", 1},
                                      {"50%OFF", 1},
                                      {"OLD", 1},
                                      {"GONE", 1}})
        test::addStockRow(db, "AB ", item, store);
    // The minimums 8 and 5 lie above and exactly on the limit used below: greater than 5 keeps
    // BOLT1 in store 2 and leaves O'RING out.
    db.exec("UPDATE ivinv SET Ivinv_min = 8 WHERE Ivinv_item_code = 'BOLT1' AND Ivinv_store = 2");
    db.exec("UPDATE ivinv SET Ivinv_min = 5 WHERE Ivinv_item_code = 'O''RING'");
}

} // namespace

TEST(InventoryInquiry, ListsStockRowsByStatusAndOneBoundCondition) {
    test::Installation installation;
    Connection db{installation.companyConnection(1)};
    addInquiryFixture(db);
    // The data module has a connection of its own, while db goes on writing rows for it to read.
    Tiv04_dm dm(installation.companyConnection(1));
    dm.open();
    using S = StockFilter::Status;
    // One filter and the rows it must give. An expected "refused" also means that refresh()
    // returns false.
    struct Case {
        S status;
        const char* column;
        FilterOperator op;
        const char* value;
        QStringList expected;
    };
    const int item = fieldIndex("p.Ivprod_item_code");
    // An empty value with Containing filters nothing, so the first three cases test the status
    // alone. A quote or percent sign is matched as a character, and the text with OR in it is
    // compared as one code and finds nothing. Letters for a numeric column and Containing on a
    // date column are refused.
    for (const Case& c : {
             Case{S::Active,
                  "p.Ivprod_item_code",
                  FilterOperator::Containing,
                  "",
                  {"50%OFF/1", "BOLT1/1", "BOLT1/2", "O'RING/1"}},
             Case{S::Inactive, "p.Ivprod_item_code", FilterOperator::Containing, "", {"OLD/1"}},
             Case{S::All,
                  "p.Ivprod_item_code",
                  FilterOperator::Containing,
                  "",
                  {"50%OFF/1", "BOLT1/1", "BOLT1/2", "O'RING/1", "OLD/1"}},
             Case{S::Active, "i.Ivinv_min", FilterOperator::Greater, "5", {"BOLT1/2"}},
             Case{S::Active,
                  "p.Ivprod_desc_1",
                  FilterOperator::Containing,
                  "bolt",
                  {"BOLT1/1", "BOLT1/2"}},
             Case{S::Active, "p.Ivprod_item_code", FilterOperator::Containing, "'", {"O'RING/1"}},
             Case{S::Active, "p.Ivprod_item_code", FilterOperator::Equal, "O'RING", {"O'RING/1"}},
             Case{S::Active, "p.Ivprod_item_code", FilterOperator::Containing, "%", {"50%OFF/1"}},
             Case{S::Active, "p.Ivprod_item_code", FilterOperator::Equal, "x' OR '1'='1", {}},
             Case{S::Active, "i.Ivinv_min", FilterOperator::Greater, "abc", {"refused"}},
             Case{S::Active,
                  "p.Ivprod_date_created",
                  FilterOperator::Containing,
                  "2026",
                  {"refused"}},
         }) {
        // Names the column and value in a failure, which otherwise would not tell the cases apart.
        SCOPED_TRACE(std::string(c.column) + " " + c.value);
        StockFilter f;
        f.status = c.status;
        f.field = fieldIndex(c.column);
        ASSERT_GE(f.field, 0);
        f.op = c.op;
        f.value = c.value;
        // For an empty expected list value(0) is an empty text, so such a case counts as accepted
        // with no rows.
        EXPECT_EQ(dm.refresh(f, "yyyy/MM/dd"), QString(c.expected.value(0)) != "refused");
        EXPECT_EQ(listed(dm), c.expected);
    }
    // Each page follows the store of the row under the cursor; the search finds by line + item.
    StockFilter all;
    all.field = item;
    // The loop ended on a refused filter, so this also shows that the list opens again after one.
    ASSERT_TRUE(dm.refresh(all, "yyyy/MM/dd"));
    db.exec("INSERT INTO ivserin (Ivserin_line_code, Ivserin_item_code, Ivserin_serial, "
            "Ivserin_store) VALUES ('AB ', 'BOLT1', 'S-2', 2)");
    // "AB BOLT" is the line code in three places and the beginning of BOLT1. The search stops at
    // the first match, the row of store 1.
    ASSERT_TRUE(dm.search("AB BOLT"));
    EXPECT_EQ(dm.list().field("Ivinv_store").asInteger(), 1);
    dm.readCurrent();
    // The serial just inserted is in store 2, so the page for store 1 must be empty although the
    // product is the same.
    EXPECT_TRUE(dm.serialsIn().isEmpty());
    dm.list().next();
    // The pages are read for the row under the cursor, so they are read again after the move.
    dm.readCurrent();
    EXPECT_EQ(dm.serialsIn().field("Ivserin_serial").asString(), "S-2");
    EXPECT_FALSE(dm.salesStatistics(true)); // no previous-year row: message line 5
}

TEST(InventoryInquiry, LayersGiveAverageCostAndValue) {
    // Puts the given pairs of quantity and cost into layers 1, 2 and so on of an otherwise empty
    // stock row.
    const auto value = [](std::initializer_list<std::pair<double, double>> layers) {
        StockRow r;
        int layer = 1;
        for (const auto& [q, cost] : layers) {
            r.qty(layer) = q;
            // The layer number is raised here, after the quantity has used it, so both values go
            // to the same layer.
            r.cost(layer++) = Currency::fromDouble(cost);
        }
        return valueLayers(r);
    };
    const LayerValuation empty = value({});
    // With no quantity there is nothing to divide by, so the average is absent and not zero.
    EXPECT_FALSE(empty.averageCost);
    EXPECT_EQ(empty.value, Currency());
    const LayerValuation two = value({{10, 2.0}, {5, 3.0}});
    // 10 at 2.00 and 5 at 3.00 make 35, divided by 15 pieces about 2.333. The value is the same
    // 35.
    EXPECT_NEAR(*two.averageCost, 35.0 / 15, 1e-9);
    EXPECT_EQ(two.value, Currency::fromDouble(35));
    const LayerValuation negative = value({{-2, 4.0}});
    // -2 at 4.00 gives -8 / -2 = 4, so the average still exists, while the value is held at zero
    // and does not become -8.
    EXPECT_NEAR(*negative.averageCost, 4.0, 1e-9);
    EXPECT_EQ(negative.value, Currency());
}

TEST(TransactionList, QuantitiesByTypeStoresAndConversion) {
    struct Case {
        int type;
        double qty;
        std::optional<double> debit, credit;
    };
    // Types 1 and 3 go to the debit column and type 2 to the credit column. Types 4 and 6 go by
    // their sign: -4 is a credit of 4 and 4 a debit of 4. Type 8 fills neither column, which is
    // not the same as zero.
    for (const Case& c :
         {Case{1, 3, 3.0, 0.0}, Case{3, 2, 2.0, 0.0}, Case{2, 5, 0.0, 5.0}, Case{4, -4, 0.0, 4.0},
          Case{4, 4, 4.0, 0.0}, Case{6, -5, 0.0, 5.0}, Case{8, 7, std::nullopt, std::nullopt}}) {
        const LineQuantities q = transactionQuantities(c.type, c.qty);
        EXPECT_EQ(q.debit, c.debit) << c.type << " " << c.qty;
        EXPECT_EQ(q.credit, c.credit) << c.type << " " << c.qty;
    }

    test::Installation installation;
    Connection db{installation.companyConnection(1)};
    test::addProductRow(db, "AB ", "X");
    test::addProductRow(db, "CD ", "X");
    const QDate day(2026, 3, 10);
    // An empty toStore is stored as NULL, for transactions that go to no second store.
    const auto header = [&](const char* ref, int type, int store, QVariant toStore) {
        db.exec("INSERT INTO ivtrxhh (Ivtrxh_reference, Ivtrxh_date, Ivtrxh_store, Ivtrxh_type, "
                "Ivtrxh_to_store, Ivtrxh_TypeCode) VALUES (?, ?, ?, 'T', ?, ?)",
                {ref, day, store, toStore, type});
    };
    // The item is X on all lines, so the line code alone tells the two products apart.
    const auto line = [&](const char* ref, const char* lineCode, int store, double qty,
                          double cost) {
        db.exec("INSERT INTO ivtrxdh (Ivtrxd_reference, Ivtrxd_date, Ivtrxd_line_code, "
                "Ivtrxd_item_code, Ivtrxd_qty, Ivtrxd_cost, Ivtrxd_balance, Ivtrxd_store) VALUES "
                "(?, ?, ?, 'X', ?, ?, 0, ?)",
                {ref, day, lineCode, qty, cost, store});
    };
    header("ADJ", 4, 1, QVariant());
    line("ADJ", "AB ", 1, -4, 10.0);
    // One transfer has two lines, -5 in store 1 and 5 in store 2, under a header that names store
    // 1.
    header("TRF", 6, 1, 2);
    line("TRF", "AB ", 1, -5, 10.0);
    line("TRF", "AB ", 2, 5, 10.0);
    header("REC", 1, 1, QVariant());
    line("REC", "CD ", 1, 2, 10.0);
    const CurrencyRates rates = CurrencyRates::fromCompany(1.25, 1, 1, 1);
    // Gives the rows of the one day as text. No store means all stores, and conversion 0 leaves
    // the costs as they are.
    const auto rows = [&](std::optional<int> store, int conversion) {
        TransactionListChoice c;
        c.from = c.to = day;
        c.store = store;
        c.conversion = conversion;
        QStringList out;
        auto source = transactionListRows(db, c, rates);
        for (source->first(); !source->eof(); source->next())
            out << QString("%1 %2 %3 dt%4 ct%5 %6")
                       .arg(source->value("Ivtrxd_line_code").toString(),
                            source->value("Ivtrxh_reference").toString(),
                            source->value("Ivtrxd_store").toString(),
                            source->value("qty_dt").toString(), source->value("qty_ct").toString(),
                            source->value("cost").toString());
        return out;
    };
    // The line of store 2 is found although its header belongs to store 1, so the store is
    // selected by the line.
    EXPECT_EQ(rows(2, 0), QStringList({"AB TRF 2 dt5 ct0 10"}));
    // Conversion 2 applies the rate of 1.25: 10 / 1.25 = 8. Quantities are not converted. Rows
    // come by line code and then by reference.
    EXPECT_EQ(rows(1, 2),
              QStringList({"AB ADJ 1 dt0 ct4 8", "AB TRF 1 dt0 ct5 8", "CD REC 1 dt2 ct0 8"}));
    EXPECT_EQ(rows(std::nullopt, 0).size(), 4);

    // Two products sharing an item code print in groups of their own, with their own totals.
    TransactionListChoice all;
    all.from = all.to = day;
    auto source = transactionListRows(db, all, rates);
    Tiv06_qrfrm printed;
    // The report gets a plain pointer, so the source has to live until the printing is done.
    printed.setSource(source.get());
    printed.prepare("Demo", "ADMIN", "All");
    const QString text = printedText(printed.report());
    // One total each for AB X and CD X; grouping by item code alone would print one.
    EXPECT_EQ(text.count("Totals:"), 2) << text.toStdString();
}

TEST(ProductCodeChange, RenamesEveryTableButInvoicedLinesInOneTransaction) {
    test::Installation installation;
    Connection db{installation.companyConnection(1)};
    // The folder is where the list of archived years is kept; changeProductCode() takes it in
    // place of the years.
    const QString folder = companyFolder(installation.dataFolder(), "1");
    test::addProductRow(db, "A1 ", "X");
    test::addProductRow(db, "K  ", "KIT", true);
    test::addProductRow(db, "Z  ", "TAKEN");
    test::addStockRow(db, "A1 ", "X", 1);
    // The three lines differ in Fadet_doc and share invoice number 55, so it is the document kind
    // that decides which of them take the new code.
    for (const char* doc : {"1", "2", "3"})
        db.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, Fadet_item_code) "
                "VALUES (?, '55', 'A1 ', 'X')",
                {doc});
    // In this row the product is a component of another kit, and in the next it is the kit itself.
    // Both pairs of columns have to change.
    db.exec("INSERT INTO ivkit (Ivkit_line_code, Ivkit_item_code, Ivkit_kit_line_code, "
            "Ivkit_kit_item_code, Ivkit_kit_qty) VALUES ('K  ', 'KIT', 'A1 ', 'X', 2)");
    db.exec("INSERT INTO ivkit (Ivkit_line_code, Ivkit_item_code, Ivkit_kit_line_code, "
            "Ivkit_kit_item_code, Ivkit_kit_qty) VALUES ('A1 ', 'X', 'Z  ', 'TAKEN', 1)");
    db.exec("INSERT INTO svstatp (Svstatp_line_code, Svstatp_item_code) VALUES ('A1 ', 'X')");
    db.exec("INSERT INTO svstatl (Svstatl_line_code) VALUES ('A1 ')");
    const QString sql = installation.programFolder() + "/sql";
    // Each year needs its tables and its entry in the folder's list: the tables to be changed, the
    // entry to be found.
    for (int year : {2021, 2022}) {
        for (const char* t : {"svstatp", "svstatmp", "svstatcp"})
            ledger::createYearArchive(db, sql, t, year);
        ledger::appendYear(folder, ledger::YearList::Svstat, year);
    }
    db.exec(
        "INSERT INTO svstatmp2022 (Svstatmp_line_code, Svstatmp_item_code) VALUES ('A1 ', 'X')");
    const QStringList steps = productCodeSteps(db, {2021, 2022}, {});
    const int current = int(steps.indexOf("svstatcp.svstatcp_line_code.svstatcp_item_code"));
    // The archived years begin four places after the step of the current svstatcp table and run
    // year by year, with the three tables of one year together.
    EXPECT_EQ(steps.mid(current + 4, 6),
              QStringList({"svstatp2021.svstatp_line_code.svstatp_item_code",
                           "svstatmp2021.svstatmp_line_code.svstatmp_item_code",
                           "svstatcp2021.svstatcp_line_code.svstatcp_item_code",
                           "svstatp2022.svstatp_line_code.svstatp_item_code",
                           "svstatmp2022.svstatmp_line_code.svstatmp_item_code",
                           "svstatcp2022.svstatcp_line_code.svstatcp_item_code"}));

    // Table and column names are put into the text because they cannot be bound; the codes are
    // bound. The line code has to be given with its padding.
    const auto count = [&](const char* table, const char* line, const char* item, const char* l,
                           const char* i) {
        return db
            .scalar(
                QString("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 = ?").arg(table, line, item),
                {l, i})
            .toInt();
    };
    // The codes are given without padding, as typed, while the tables hold "A1 " and "B2 ".
    const ProductCodeChange change{"A1", "X", "B2", "Y"};
    // Checks: the new code taken, the old one missing, an empty box, the product held.
    EXPECT_EQ(checkProductCodeChange(db, nullptr, {"A1", "X", "Z", "TAKEN"}).refusal,
              CodeChangeRefusal::NewExists);
    // With null for the locks, these checks deal with the codes alone.
    EXPECT_EQ(checkProductCodeChange(db, nullptr, {"A1", "NOPE", "B2", "Y"}).refusal,
              CodeChangeRefusal::OldMissing);
    EXPECT_EQ(checkProductCodeChange(db, nullptr, {"A1", "X", "B2", ""}).refusal,
              CodeChangeRefusal::EmptyCode);
    {
        Connection system{installation.systemConnection()};
        RecordLocks locks{system, [](int) { return true; }};
        // Session 9 holds the product from another screen under the user name CLERK, so the check
        // made for the change has to find it taken.
        ASSERT_TRUE(locks.LockRecord("ivprod", productKey("A1", "X"), "iv01", 9, "CLERK"));
        const CodeChangeCheck held = checkProductCodeChange(db, &locks, change);
        EXPECT_EQ(held.refusal, CodeChangeRefusal::Locked);
        // The check also returns who holds the record, so that a caller can name the user.
        ASSERT_TRUE(held.holder);
        EXPECT_EQ(held.holder->user, "CLERK");
        locks.UnlockRecord("ivprod", productKey("A1", "X"), 9);
        // With the lock gone the same change is accepted, so nothing else was in its way.
        EXPECT_EQ(checkProductCodeChange(db, &locks, change).refusal, CodeChangeRefusal::None);
    }
    // A failure midway (the current year's statistics) leaves every table on the old code.
    {
        // The failure lasts as long as this block, which lets the same change run to its end
        // below.
        test::InjectedUpdateFailure failure(db, "svstatp", "Svstatp_item_code", "Y");
        EXPECT_THROW(changeProductCode(db, folder, change), Error);
    }
    // The product, its stock, the document lines and the kit row are all back under the old code,
    // whichever of them had been changed before the failure.
    EXPECT_EQ(count("ivprod", "Ivprod_line_code", "Ivprod_item_code", "A1 ", "X"), 1);
    EXPECT_EQ(count("ivinv", "Ivinv_line_code", "Ivinv_item_code", "A1 ", "X"), 1);
    EXPECT_EQ(count("fadet", "Fadet_line_code", "Fadet_item_code", "A1 ", "X"), 3);
    EXPECT_EQ(count("ivkit", "Ivkit_line_code", "Ivkit_item_code", "A1 ", "X"), 1);

    int lastStep = 0;
    changeProductCode(db, folder, change, [&](int done, int total) {
        // The total equals the steps worked out above for 2021 and 2022, so the years read from
        // the folder are the same two.
        EXPECT_EQ(total, steps.size());
        lastStep = done;
    });
    // The last report must count all steps as done.
    EXPECT_EQ(lastStep, steps.size());
    EXPECT_EQ(count("ivprod", "Ivprod_line_code", "Ivprod_item_code", "B2 ", "Y"), 1);
    EXPECT_EQ(count("ivprod", "Ivprod_line_code", "Ivprod_item_code", "A1 ", "X"), 0);
    EXPECT_EQ(count("ivinv", "Ivinv_line_code", "Ivinv_item_code", "B2 ", "Y"), 1);
    // The invoice keeps its code; the order and the quote take the new one.
    EXPECT_EQ(db.scalar("SELECT Fadet_doc FROM fadet WHERE Fadet_item_code = 'X'").toString(), "1");
    // Documents 2 and 3 were moved; document 1 is the invoice.
    EXPECT_EQ(count("fadet", "Fadet_line_code", "Fadet_item_code", "B2 ", "Y"), 2);
    // The kit's own rows and the row naming it as a component.
    EXPECT_EQ(count("ivkit", "Ivkit_line_code", "Ivkit_item_code", "B2 ", "Y"), 1);
    EXPECT_EQ(count("ivkit", "Ivkit_kit_line_code", "Ivkit_kit_item_code", "B2 ", "Y"), 1);
    EXPECT_EQ(count("svstatp", "Svstatp_line_code", "Svstatp_item_code", "B2 ", "Y"), 1);
    // The archive of 2022 was reached through the folder's list of years.
    EXPECT_EQ(count("svstatmp2022", "Svstatmp_line_code", "Svstatmp_item_code", "B2 ", "Y"), 1);
    // Statistics by line code alone stay under the old line code.
    EXPECT_EQ(db.scalar("SELECT Svstatl_line_code FROM svstatl").toString(), "A1 ");
}

TEST(SerialNumbers, ListCountsAndPurges) {
    test::Installation installation;
    Connection db{installation.companyConnection(1)};
    test::addStore(db, 2, "Annex");
    test::addProductRow(db, "A1 ", "SER", false, 0, 0, true);
    test::addProductRow(db, "A1 ", "EMPTY", false, 0, 0, true);
    test::addStockRow(db, "A1 ", "SER", 1);
    test::addStockRow(db, "A1 ", "SER", 2);
    test::addStockRow(db, "A1 ", "EMPTY", 1);
    // 5 on hand against the three serials entered next leaves a difference of 2 for the footer.
    db.exec("UPDATE ivinv SET Ivinv_qty1 = 5 WHERE Ivinv_item_code = 'SER' AND Ivinv_store = 1");
    db.exec("INSERT INTO sup (Sup_code, Sup_name) VALUES ('S1', 'Parts Ltd')");
    for (const char* serial : {"001", "002", "003"})
        db.exec("INSERT INTO ivserin (Ivserin_line_code, Ivserin_item_code, Ivserin_serial, "
                "Ivserin_store, Ivserin_supplier) VALUES ('A1 ', 'SER', ?, 1, 'S1')",
                {serial});
    // Sold serials are written for store 2, so each store prints one kind: stock in store 1 and
    // sales in store 2.
    const auto sold = [&](const char* serial, const char* item, QDate date) {
        db.exec("INSERT INTO ivserout (Ivserout_line_code, Ivserout_item_code, Ivserout_serial, "
                "Ivserout_store, Ivserout_date_out) VALUES ('A1 ', ?, ?, 2, ?)",
                {item, serial, date});
    };
    sold("900", "SER", QDate(2026, 1, 10));
    sold("901", "SER", QDate(2026, 3, 10));

    // A choice left at its defaults takes all products and stores.
    SerialListChoice choice;
    auto rows = serialListRows(db, choice);
    QStringList kinds;
    for (rows->first(); !rows->eof(); rows->next()) {
        // Each row carries its kind as a number, since one source delivers headings, serials and
        // footers in printing order.
        const auto kind = SerialListLine(rows->value("Kind").toInt());
        kinds << QString::number(int(kind));
        if (kind == SerialListLine::InFooter) {
            EXPECT_EQ(rows->value("Count").toInt(), 3);
            // 5 on hand less 3 serials.
            EXPECT_EQ(rows->value("Difference").toDouble(), 2.0);
        }
        if (kind == SerialListLine::In) {
            // The row holds the supplier's name, looked up from the code S1 stored with the
            // serial.
            EXPECT_EQ(rows->value("Name").toString(), "Parts Ltd");
        }
    }
    using L = SerialListLine;
    // EMPTY (no serial, nothing on hand) is not printed; SER's heading once, then each store.
    EXPECT_EQ(kinds,
              QStringList({QString::number(int(L::Product)), QString::number(int(L::Store)),
                           QString::number(int(L::InHeading)), QString::number(int(L::In)),
                           QString::number(int(L::In)), QString::number(int(L::In)),
                           QString::number(int(L::InFooter)), QString::number(int(L::Store)),
                           QString::number(int(L::OutHeading)), QString::number(int(L::Out)),
                           QString::number(int(L::Out)), QString::number(int(L::OutFooter))}));
    Tiv19_qrfrm printed;
    // The same source was already read to its end above; the report starts again from the first
    // row. It holds a plain pointer, so rows must outlive it.
    printed.setSource(rows.get());
    printed.prepare("Demo", "ADMIN");
    const QString text = printedText(printed.report());
    EXPECT_TRUE(text.contains("Total number of serial numbers available:")) << text.toStdString();
    EXPECT_TRUE(text.contains("Parts Ltd"));
    EXPECT_FALSE(text.contains("EMPTY"));

    // Purges: an item without its line code, a serial not found, one serial in stock, then by
    // date every sold serial of line A1 up to the date.
    EXPECT_EQ(purgeSerialNumber(db, nullptr, 1, "", "SER", "001").outcome,
              SerialPurgeOutcome::ProductMissing);
    // The product is found here, so the outcome names the serial and not the product.
    EXPECT_EQ(purgeSerialNumber(db, nullptr, 1, "A1", "SER", "777").outcome,
              SerialPurgeOutcome::SerialMissing);
    EXPECT_EQ(purgeSerialNumber(db, nullptr, 1, "A1", "SER", "001").deleted, 1);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM ivserin").toInt(), 2);
    sold("902", "EMPTY", QDate(2026, 2, 1));
    // EMPTY has a sold serial, but from a later day, so the purge finds nothing up to this date
    // and deletes none.
    EXPECT_EQ(purgeSoldSerials(db, nullptr, 1, "A1", "EMPTY", QDate(2025, 1, 1)).deleted, 0);
    // An item without sold serials gets an outcome of its own, whatever the date.
    EXPECT_EQ(purgeSoldSerials(db, nullptr, 1, "A1", "NONE", QDate(2026, 12, 1)).outcome,
              SerialPurgeOutcome::NoSoldSerials);
    // An empty item code takes the whole line, so both SER and EMPTY are purged. The date itself
    // counts: 900 of 10 January and 902 of 1 February go, and 901 of 10 March stays.
    const SerialPurgeResult byDate = purgeSoldSerials(db, nullptr, 1, "A1", "", QDate(2026, 2, 1));
    EXPECT_EQ(byDate.deleted, 2);
    EXPECT_EQ(db.scalar("SELECT Ivserout_serial FROM ivserout").toString(), "901");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM ivserin").toInt(), 2); // stock never by date
}
