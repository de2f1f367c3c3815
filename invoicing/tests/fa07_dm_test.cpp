/*
 * Exercises the purge of orders and quotes in Tfa07_dm against a test company. Documents are first
 * saved through DocumentPosting, so the tests can compare client-order quantities, product keys,
 * serial reservations, headers and lines with what the saves really took. The refusal, lock and
 * failure tests take a snapshot with state(), attempt the purge and expect the same snapshot
 * afterwards. Locks are shared between the fixture and the module, which lets a test play another
 * user who holds a record.
 */
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "inventory/tests/inventorytestdata.h"
#include "invoicing/documentposting.h"
#include "invoicing/fa07_dm.h"
#include "invoicing/tests/invoicecompany.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

// Company 1: client C1; products AB/100 and AB/200 with stock rows in store 1, serial product
// SR/1 with units S1 and S2 in store 1, AB/300 without stock row. The documents are saved by the
// order save itself (saveDocuments), so the purge is checked against what the save took.
class OrderPurge : public test::InvoicingCompany {
protected:
    void SetUp() override {
        // With Ctrl_fa_order and Ctrl_fa_quote at 0, saveDocuments() can expect the first order
        // and the first quote both to get number 1.
        company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 0, Ctrl_UpdateType = 0, Ctrl_fa_invoice = "
                     "0, Ctrl_fa_order = 0, Ctrl_fa_quote = 0, Ctrl_fa_backorder = 0");
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_adr1, Cli_city, Cli_currency, "
                     "Cli_current_bal) VALUES ('C1', 'Client One', '1 rue A', 'Laval', 0, 0)");
        for (const char* item : {"100", "200"}) {
            test::addProductRow(company, "AB ", item, false, 5, 10);
            test::addStockRow(company, "AB ", item, 1);
        }
        // AB/300 is a product without a stock row, so order 1 holds a line for which the purge has
        // no quantity to give back.
        test::addProductRow(company, "AB ", "300", false, 5, 10);
        test::addProductRow(company, "SR ", "1", false, 5, 10, true);
        test::addStockRow(company, "SR ", "1", 1);
        // There is no WHERE clause: every stock row starts with nothing on client order, so a
        // later Ivinv_cli_order is exactly the sum of the saved order quantities.
        company.exec("UPDATE ivinv SET Ivinv_qty1 = 10, Ivinv_cli_order = 0");
        // Both units start free, so a reservation seen later can only come from a saved order.
        for (const char* serial : {"S1", "S2"})
            company.exec("INSERT INTO ivserin (Ivserin_line_code, Ivserin_item_code, "
                         "Ivserin_serial, Ivserin_store, Ivserin_qty, Ivserin_Reserved) VALUES "
                         "('SR ', '1', ?, 1, 1, 0)",
                         {serial});
    }

    // The line total follows from the fixed price of 10, so a quantity of 3 gives 30.00. Without a
    // serial argument the line names no unit.
    static PostingLine line(const QString& lineCode, const QString& item, double qty,
                            const QString& serial = {}) {
        PostingLine l;
        l.lineCode = lineCode;
        l.itemCode = item;
        l.desc = "Part " + item;
        l.qtyOrder = qty;
        l.price = 10;
        l.total = Currency::fromDouble(10 * qty);
        l.serial = serial;
        return l;
    }
    // Returns the number the save assigned. A refused save is reported with its reason but does
    // not stop the test, so callers compare the returned number as well.
    QString save(DocType type, std::vector<PostingLine> lines) {
        PostingDocument d;
        d.type = type;
        d.setValue("Fahdr_client", "C1");
        d.setValue("Fahdr_date", day);
        d.setValue("Fahdr_store", 1);
        d.setValue("Fahdr_shp_nom", "Client One");
        // The header totals are summed here because the lines are moved into the document
        // afterwards. Order 2, with 4 and 1 units at 10, gets 50.00.
        Currency total;
        for (const PostingLine& l : lines)
            total += l.total;
        d.setValue("Fahdr_total", QVariant::fromValue(total));
        d.setValue("Fahdr_g_total", QVariant::fromValue(total));
        d.lines = std::move(lines);
        DocumentPosting posting(company, locks, "ADMIN", 1);
        const SaveResult r = posting.SaveDocument(std::move(d), {});
        EXPECT_TRUE(r.saved) << r.refusal.toStdString();
        return r.number;
    }
    // Order 1: 3 of AB/100, 2 of AB/200, 1 of SR/1 (unit S1), 1 of AB/300 (no stock row) and a
    // comment; order 2: 4 of AB/100 and SR/1 unit S2; quote 1: 5 of AB/100.
    void saveDocuments() {
        PostingLine comment;
        comment.desc = "Deliver by the back door";
        // Orders and quotes are numbered separately: order 1 and quote 1 exist side by side, so a
        // purge that looked at the number alone would hit both.
        EXPECT_EQ(save(DocType::Order, {line("AB ", "100", 3), line("AB ", "200", 2),
                                        line("SR ", "1", 1, "S1"), line("AB ", "300", 1), comment}),
                  "1");
        EXPECT_EQ(save(DocType::Order, {line("AB ", "100", 4), line("SR ", "1", 1, "S2")}), "2");
        EXPECT_EQ(save(DocType::Quote, {line("AB ", "100", 5)}), "1");
    }

    // Turns each record into one string with its cells joined by spaces, which makes whole results
    // comparable in one step. A NULL cell becomes empty text and can't be told from an empty
    // string.
    QStringList rows(const QString& sql) {
        QStringList out;
        for (QSqlQuery q = company.exec(sql); q.next();) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString();
            out << cells.join(' ');
        }
        return out;
    }
    // Filtering on the item code alone is enough, because no two stock rows of this company share
    // an item code.
    double clientOrders(const QString& item) {
        return company.scalar("SELECT Ivinv_cli_order FROM ivinv WHERE Ivinv_item_code = ?", {item})
            .toDouble();
    }
    // Everything a purge may touch, to compare before and after.
    QStringList state() {
        // The five results go into one flat list, each query with its own ORDER BY, so that two
        // snapshots differ only when data differs and not because rows came back in another order.
        QStringList s;
        for (const char* sql :
             {"SELECT Fahdr_doc, Fahdr_invoice FROM fahdr ORDER BY Fahdr_doc, Fahdr_invoice",
              "SELECT Fadet_doc, Fadet_invoice, Fadet_item_code, Fadet_qty_order FROM fadet "
              "ORDER BY Fadet_line",
              "SELECT Ivinv_item_code, Ivinv_cli_order FROM ivinv ORDER BY Ivinv_item_code",
              "SELECT Fapkey_invoice, Fapkey_item_code, Fapkey_qty FROM fapkey ORDER BY "
              "Fapkey_invoice, Fapkey_item_code",
              "SELECT Ivserin_serial, Ivserin_Reserved, Ivserin_ReservedOrder FROM ivserin "
              "ORDER BY Ivserin_serial"})
            s << rows(sql);
        return s;
    }
    // The last argument is the message language, 1 for English; the refusal test passes 2 for
    // French. Call open() on the returned module before using it.
    Tfa07_dm module() { return Tfa07_dm(installation.companyConnection(1), locks, 7, "ADMIN", 1); }
};

} // namespace

TEST_F(OrderPurge, AnOrderGivesBackWhatItsSaveTookAndNothingOfTheOtherDocuments) {
    saveDocuments();
    // 3 from order 1 and 4 from order 2 make 7. The 5 on quote 1 are not counted, since a quote
    // takes nothing from stock.
    ASSERT_EQ(clientOrders("100"), 7);
    ASSERT_EQ(clientOrders("200"), 2);
    ASSERT_EQ(rows("SELECT Ivserin_serial FROM ivserin WHERE Ivserin_Reserved = 1 AND "
                   "Ivserin_ReservedOrder = '1'"),
              QStringList{"S1"});
    // Opened after the documents are saved, so that the queue read at the end shows the changes of
    // the purge and not those of the saves.
    test::RemoteCopySession remote(installation.systemConnection());

    Tfa07_dm dm(installation.companyConnection(1), locks, 7, "ADMIN", 1);
    dm.open();
    ASSERT_EQ(dm.documents(DocType::Order).size(), 2u);
    EXPECT_EQ(dm.details(DocType::Order, "1")->name, "Client One");
    // The blanks around the number are deliberate: the purge has to find order 1 all the same.
    EXPECT_EQ(dm.purge(DocType::Order, " 1 "), Tfa07_dm::Outcome::Purged)
        << dm.message().toStdString();

    // Only order 1's share goes back: 7 - 3 leaves order 2's 4 of AB/100, and 2 - 2 leaves none of
    // AB/200.
    EXPECT_EQ(clientOrders("100"), 4);
    EXPECT_EQ(clientOrders("200"), 0);
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM fapkey WHERE Fapkey_invoice = '1'").toInt(), 0);
    // Order 2 keeps one key for each of its two product lines.
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM fapkey WHERE Fapkey_invoice = '2'").toInt(), 2);
    EXPECT_EQ(rows("SELECT Ivserin_serial, Ivserin_Reserved FROM ivserin ORDER BY Ivserin_serial"),
              QStringList({"S1 0", "S2 1"}));
    // In Fahdr_doc, 2 is an order and 3 a quote. Quote 1 survives although it has the same number
    // as the purged order.
    EXPECT_EQ(rows("SELECT Fahdr_doc, Fahdr_invoice FROM fahdr ORDER BY Fahdr_doc"),
              QStringList({"2 2", "3 1"}));
    // All five lines must go, including the comment and AB/300, which have no stock row to lead
    // the purge to them.
    EXPECT_EQ(company
                  .scalar("SELECT COUNT(*) FROM fadet WHERE Fadet_doc = '2' AND "
                          "Fadet_invoice = '1'")
                  .toInt(),
              0);
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM fadet WHERE Fadet_doc = '3'").toInt(), 1);
    // The stock rows that changed are queued with the purge, nothing else.
    const QStringList queued = remote.queuedChanges();
    // Each key ends in the store padded to three digits, the line code padded to three characters
    // and the item. AB/300 is absent because it has no stock row.
    EXPECT_EQ(queued, QStringList({"ivinv 1 001AB 100", "ivinv 1 001AB 200", "ivinv 1 001SR 1"}))
        << queued.join(" | ").toStdString();
}

TEST_F(OrderPurge, AQuoteTakesOnlyItsOwnRows) {
    saveDocuments();
    const QStringList before = state();
    Tfa07_dm dm = module();
    dm.open();
    EXPECT_EQ(dm.purge(DocType::Quote, "1"), Tfa07_dm::Outcome::Purged);
    // The expected state is the old one less the quote's header "3 1" and its single line "3 1 100
    // 5". Stock, keys and serial units must stay equal, as the quote never took any.
    QStringList expected = before;
    expected.removeAll("3 1");
    expected.removeAll("3 1 100 5");
    EXPECT_EQ(state(), expected);
    EXPECT_EQ(dm.documents(DocType::Quote).size(), 0u);
}

TEST_F(OrderPurge, RefusalsSayWhyAndDeleteNothing) {
    saveDocuments();
    // Invoice 7 and quote 8 are inserted directly, giving numbers that exist under one kind only.
    // Number 1 would not do for a wrong-kind case, because it is both an order and a quote.
    company.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client) VALUES ('1', '7', "
                 "'C1')");
    company.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client) VALUES ('3', '8', "
                 "'C1')");
    const QStringList before = state();
    // The last field is a fragment the message must contain: the missing number, or the kind the
    // number really belongs to.
    struct Case {
        DocType kind;
        const char* number;
        Tfa07_dm::Outcome outcome;
        const char* says;
    } cases[] = {
        {DocType::Order, "  ", Tfa07_dm::Outcome::NoNumber, "number"},
        {DocType::Order, "999", Tfa07_dm::Outcome::NotFound, "999"},
        {DocType::Order, "7", Tfa07_dm::Outcome::WrongKind, "invoice"},
        {DocType::Order, "8", Tfa07_dm::Outcome::WrongKind, "quote"},
        {DocType::Quote, "2", Tfa07_dm::Outcome::WrongKind, "order"},
    };
    // One module serves all the cases, so each refusal must also replace the message of the
    // previous one.
    Tfa07_dm dm = module();
    dm.open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(dm.purge(c.kind, c.number), c.outcome);
        EXPECT_TRUE(dm.message().contains(c.says)) << dm.message().toStdString();
    }
    // In French.
    Tfa07_dm french(installation.companyConnection(1), locks, 7, "ADMIN", 2);
    french.open();
    EXPECT_EQ(french.purge(DocType::Order, "7"), Tfa07_dm::Outcome::WrongKind);
    EXPECT_TRUE(french.message().contains("facture")) << french.message().toStdString();
    // A single comparison at the end covers the five English refusals and the French one.
    EXPECT_EQ(state(), before);
}

TEST_F(OrderPurge, AnOrderHeldByTheInvoiceEntryIsNotPurged) {
    saveDocuments();
    const QStringList before = state();
    // The key is the document kind followed by the number, so "21" is order 1. The lock belongs to
    // another user, whom holder() must name.
    ASSERT_TRUE(locks.LockRecord("fahdr", "21", "fa02", 3, "CLERK"));
    Tfa07_dm dm = module();
    dm.open();
    EXPECT_EQ(dm.purge(DocType::Order, "1"), Tfa07_dm::Outcome::Held);
    EXPECT_EQ(dm.holder().user, "CLERK");
    EXPECT_EQ(state(), before);
    // A product being edited holds the purge back until it gives up.
    locks.UnlockRecord("fahdr", "21", 3);
    // The product key pads the line code to three characters before the item. AB/200 is on order
    // 1, so the purge needs this product.
    ASSERT_TRUE(locks.LockRecord("ivprod", "AB 200", "iv01", 3, "CLERK"));
    // The purge waits at most 300 ms for the product and then gives up. The snapshot below proves
    // that AB/100, which is free, was not given back either.
    EXPECT_EQ(dm.purge(DocType::Order, "1", std::chrono::milliseconds(300)),
              Tfa07_dm::Outcome::ProductLocked);
    EXPECT_FALSE(dm.message().isEmpty());
    EXPECT_EQ(state(), before);
}

TEST_F(OrderPurge, AFailureInTheMiddleLeavesEverythingAsItWas) {
    saveDocuments();
    const QStringList before = state();
    Tfa07_dm dm = module();
    dm.open();
    {
        // The serial units are released after the stock rows and keys are given back.
        test::InjectedUpdateFailure failure(company, "ivserin", "Ivserin_serial", "S1");
        // A database failure reaches the caller as an exception, not as an Outcome. Stock and keys
        // have already been given back at this point, so the unchanged state below shows that
        // those steps were undone.
        EXPECT_ANY_THROW(dm.purge(DocType::Order, "1"));
    }
    EXPECT_EQ(state(), before);
    // The same module succeeds once the injected failure is out of scope, so the failed attempt
    // left nothing behind that blocks a retry.
    EXPECT_EQ(dm.purge(DocType::Order, "1"), Tfa07_dm::Outcome::Purged);
    EXPECT_EQ(clientOrders("100"), 4);
    // Neither the failed attempt nor the successful one may leave a lock row.
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM Locks").toInt(), 0);
}
