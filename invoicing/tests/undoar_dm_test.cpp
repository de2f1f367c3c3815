/*
 * Tests taking back an invoice or a receipt of a client together with what it wrote in stock,
 * ledger, receivables, documents and statistics. Helpers post real invoices and receipts, row()
 * finds the item on the client's statement, and the undo runs on that item. Checks compare table
 * rows as text: a successful undo must bring the books back to a snapshot, and a refused or failed
 * one must leave the audit tables unchanged too. The snapshot is therefore taken after the
 * postings that have to remain and before the one to be taken back.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "inventory/tests/inventorytestdata.h"
#include "invoicing/documentposting.h"
#include "invoicing/invoicereversal.h"
#include "invoicing/tests/invoicecompany.h"
#include "invoicing/undoar_dm.h"
#include "ledger/tests/undocases.h"
#include "receivables/openitems.h"
#include "receivables/receipts.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/masterfiles.h"
#include "testsupport/receivablebooks.h"
#include "testsupport/tablerows.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;
using ledger::UndoItem;
using ledger::UndoRefusal;
using ledger::UndoResult;
using test::money;

namespace {

// Both days lie in March, so invoices and receipts fall into period 3, and the dols3, cost3 and
// Qty3 columns summed in Books are the ones the invoices move.
const QDate InvoiceDay(2026, 3, 10);
const QDate ReceiptDay(2026, 3, 20);
constexpr int Bank = 1020;
constexpr int Receivable = 1200;

// The stock row figures an invoice moves.
const QString Stock =
    "SELECT Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, Ivinv_qty1, Ivinv_qty2, Ivinv_cost1, "
    "Ivinv_mth_sold, Ivinv_ytd_sold, Ivinv_qty_hist0, Ivinv_mth_dols_sold, Ivinv_ytd_dols_sold, "
    "Ivinv_mth_dols_cost, Ivinv_ytd_dols_cost FROM ivinv";

// What an invoice and a receipt write and the undo takes back. The statistics rows an invoice
// creates stay (at 0): they are compared by their sums.
const QStringList Books{
    "car",
    "SELECT Cli_code, Cli_current_bal, Cli_sales_mth, Cli_sales_ytd FROM cli",
    "SELECT Slsm_code, Slsm_vente_cumul, Slsm_vente_mois FROM slsm",
    "tjlh",
    "tjld",
    "gla",
    "glm",
    "concil",
    "arori",
    "crorihdr",
    "croridet",
    "fahdr",
    "fadet",
    "ivtrxhh",
    "ivtrxdh",
    "ivserin",
    "ivserout",
    Stock,
    "SELECT SUM(Svstatc_dols3), SUM(Svstatc_cost3), SUM(Svstatc_Qty3) FROM svstatc",
    "SELECT SUM(Svstatcp_dols3), SUM(Svstatcp_cost3), SUM(Svstatcp_Qty3) FROM svstatcp",
    "SELECT SUM(Svstats_dols3), SUM(Svstats_cost3), SUM(Svstats_Qty3) FROM svstats",
    "SELECT SUM(Svstatsl_dols3), SUM(Svstatsl_cost3), SUM(Svstatsl_Qty3) FROM svstatsl",
    "SELECT SUM(Svstatp_dols3), SUM(Svstatp_cost3), SUM(Svstatp_Qty3) FROM svstatp",
    "SELECT SUM(Svstatl_dols3), SUM(Svstatl_cost3), SUM(Svstatl_Qty3) FROM svstatl",
    "SELECT SUM(Svstatm_dols3), SUM(Svstatm_cost3), SUM(Svstatm_Qty3) FROM svstatm",
    "SELECT SUM(Svstatml_dols3), SUM(Svstatml_cost3), SUM(Svstatml_Qty3) FROM svstatml",
    "SELECT SUM(Svstatmp_dols3), SUM(Svstatmp_cost3), SUM(Svstatmp_Qty3) FROM svstatmp",
};
// Kept apart from Books because a successful undo adds rows here, while a refused or failed one
// must leave these tables alone as well.
const QStringList Audit{"CarUndo", "aroriDel", "CroriHdrDel", "croridetDel", "glundo"};

// Company 1 on the Canadian system with client C1 of salesrep S1, products AB/100 and AB/200
// with 10 on hand in store 1 (average costing), receivables 1200 and bank 1020.
class ReceivableUndo : public test::ReceivableBooks {
protected:
    void SetUp() override {
        // The rates of 5 % and 7 % add 12 % to a sale: 100 comes to 112 and 50 to 56, which
        // explains the payments in the tests.
        db.exec("UPDATE ctrl SET Ctrl_TaxSystem = 0, Ctrl_UpdateType = 0, Ctrl_fa_invoice = 0, "
                "Ctrl_pmt_name1 = 'Cash', Ctrl_pmt_accnt1 = 1000, Ctrl_pmt_name2 = 'Charge', "
                "Ctrl_pmt_accnt2 = 1200, Ctrl_pmt_accnt3 = 0, Ctrl_pmt_accnt4 = 0, "
                "Ctrl_pmt_accnt5 = 0, Ctrl_pmt_accnt6 = 0, Ctrl_fed_rate = 5, Ctrl_pro_rate1 = 7, "
                "Ctrl_fa_period = 3");
        test::addPostingBooks(db);
        for (const char* item : {"100", "200"}) {
            test::addProductRow(db, "AB ", item, false, 60, 100);
            db.exec("UPDATE ivprod SET Ivprod_sales_accnt = 4000, Ivprod_cost_accnt = 5000 WHERE "
                    "Ivprod_item_code = ?",
                    {QString::fromLatin1(item)});
            test::addStockRow(db, "AB ", item, 1);
        }
        db.exec("UPDATE ivinv SET Ivinv_qty1 = 10, Ivinv_cost1 = 60, Ivinv_qty2 = 0, "
                "Ivinv_qty3 = 0, Ivinv_qty4 = 0, Ivinv_qty5 = 0, Ivinv_cost2 = 0, "
                "Ivinv_cost3 = 0, Ivinv_cost4 = 0, Ivinv_cost5 = 0, Ivinv_mth_sold = 0, "
                "Ivinv_ytd_sold = 0, Ivinv_mth_dols_sold = 0, Ivinv_mth_dols_cost = 0, "
                "Ivinv_ytd_dols_sold = 0, Ivinv_ytd_dols_cost = 0, Ivinv_qty_hist0 = 0, "
                "Ivinv_backorder = 0, Ivinv_cli_order = 0");
        // receipts is a member and was built before SetUp changed the settings, so it has to load
        // them again.
        receipts.reload();
    }

    static PostingLine line(const QString& item, double ship, double price) {
        return test::postingLine(item, ship, price);
    }
    // Posts an invoice charged to the account of C1 by S1 in store 1; returns its number.
    QString invoice(std::vector<PostingLine> lines) {
        // EXPECT_TRUE is used because ASSERT_TRUE works only in functions returning void, so a
        // refused invoice marks the test as failed but does not stop it here.
        PostingDocument d = test::clientDocument(std::move(lines), InvoiceDay);
        test::chargeToAccount(d);
        DocumentPosting posting(company, locks, "ADMIN", 1);
        const SaveResult saved = posting.SaveDocument(std::move(d), {});
        EXPECT_TRUE(saved.saved) << saved.refusal.toStdString();
        return saved.number;
    }
    // A receipt of C1 paying the invoices (number, payment).
    void receipt(const char* reference, std::vector<std::pair<QString, const char*>> paid) {
        receivables::Receipt r;
        r.client = "C1";
        r.reference = QString::fromLatin1(reference);
        r.date = ReceiptDay;
        r.memo = "Cheque";
        Currency total;
        for (const auto& [number, payment] : paid) {
            r.invoices.push_back({number, "1", InvoiceDay, InvoiceDay.addDays(30), money(payment),
                                  money(payment), "S1", QString()});
            total += money(payment);
        }
        // One receipt may pay several invoices, in part or in full. Its lines balance on the sum
        // of the payments: for 100 and 56, receivables are credited and the bank is debited with
        // 156.
        r.lines = {{Receivable, QString(), Currency(), total},
                   {Bank, QString(), total, Currency()}};
        ASSERT_FALSE(receipts.post(r, 3));
    }
    // Reads the statement at each call, so it finds what is posted at that moment. Type 1 is an
    // invoice, 2 a payment and 3 an adjustment; a payment row carries the number of the invoice it
    // paid. If no row matches, the test is marked as failed and an empty item returned.
    UndoItem row(const QString& invoice, const char* type) {
        for (const UndoItem& item : undo.statement("C1"))
            if (item.invoice == invoice && item.type == QLatin1String(type))
                return item;
        ADD_FAILURE() << "no row " << invoice.toStdString() << " " << type;
        return {};
    }
    QStringList books() { return test::tablesRows(db, Books); }
    QStringList everything() { return test::tablesRows(db, Books + Audit); }
    int count(const QString& table) {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }

    // Declared ahead of receipts and undo, whose initialisers use it: members are built in the
    // order of their declaration.
    Connection company{installation.companyConnection(1)};
    receivables::ReceiptPosting receipts{company, locks, "ADMIN", 1};
    Tundoar_dm undo{company, "CLERK", 1};
};

} // namespace

TEST_F(ReceivableUndo, AnInvoiceTakesBackItsStockStatisticsDocumentAndReceipt) {
    // The snapshot holds this other invoice still open. The receipt pays both, 100 on one and 56
    // on the other, so undoing the later invoice has to withdraw the whole receipt and leave this
    // one unpaid again.
    const QString other = invoice({line("200", 1, 50)});
    const QStringList before = books();
    const QString number = invoice({line("100", 2, 100), line("200", 3, 10)});
    receipt("R1", {{number, "100"}, {other, "56"}});
    shared.module.RemoteCopyOn = true;

    const UndoResult result = test::undoneAll(undo.undo(row(number, "1"), &locks));
    EXPECT_EQ(result.items, 3); // the invoice and both payments of the receipt
    EXPECT_EQ(undo.period(), 3);
    EXPECT_EQ(test::changedRows(before, books()), QStringList{});
    expectBooksSound();
    EXPECT_EQ(count("CarUndo"), 3);
    EXPECT_EQ(count("CroriHdrDel"), 1);
    EXPECT_EQ(count("croridetDel"), 2);
    EXPECT_GE(count("glundo"), 4);
    // The figure after the table name tells the change: 2 for the deleted document and open item,
    // 1 for rows that stay with new figures. The store's statistics row is one of these, since the
    // undo subtracts from it and does not delete it.
    const QStringList queued = test::queuedRemoteChanges(shared);
    for (const QString& q : {QStringLiteral("fahdr 2 ") + number, QStringLiteral("cli 1 C1"),
                             QStringLiteral("slsm 1 S1"), QStringLiteral("svstatm 1 1"),
                             QStringLiteral("car 2 C1,%1,,20260310").arg(number)})
        EXPECT_TRUE(queued.contains(q))
            << q.toStdString() << " in " << queued.join("; ").toStdString();
}

TEST_F(ReceivableUndo, AReceiptTakesBackEveryInvoiceItPaid) {
    const QString first = invoice({line("100", 1, 100)});
    const QString second = invoice({line("200", 1, 50)});
    // Taken with both invoices open, because undoing a receipt leaves them standing. The undo
    // starts from the payment of the first invoice, 112, and takes back the 56 of the second with
    // it.
    const QStringList before = books();
    receipt("R1", {{first, "112"}, {second, "56"}});
    const UndoResult result = test::undoneAll(undo.undo(row(first, "2")));
    EXPECT_EQ(result.items, 2);
    EXPECT_EQ(test::changedRows(before, books()), QStringList{});
    expectBooksSound();
}

TEST_F(ReceivableUndo, AnArchivedInvoiceIsReversedAndItsDocumentDeleted) {
    const QStringList stockBefore = test::tableRows(db, Stock);
    const QString number = invoice({line("100", 2, 100)});
    // The invoicing month-end moved it to the archive.
    for (const auto& [from, to] : {std::pair{"fahdr", "fahdra"}, {"fadet", "fadeta"}}) {
        // The archive's own columns drive the copy. Autoincrement columns are left out, so the
        // database numbers the archived rows itself.
        QStringList columns;
        for (const TableColumn& c : db.dialect().tableColumns(db, to))
            if (!c.autoIncrement)
                columns << c.name;
        QStringList source = columns;
        // The column names differ in their prefix: Fahdra_invoice, for example, is read from
        // Fahdr_invoice.
        for (QString& c : source)
            c = c.replace(QStringLiteral("a_"), QStringLiteral("_"), Qt::CaseSensitive);
        db.exec(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                    .arg(to, columns.join(", "), source.join(", "), from));
        db.exec(QStringLiteral("DELETE FROM %1").arg(from));
    }
    ASSERT_EQ(count("fahdra"), 1);
    test::undoneAll(undo.undo(row(number, "1")));
    EXPECT_EQ(count("fahdra"), 0);
    EXPECT_EQ(count("fadeta"), 0);
    EXPECT_EQ(test::tableRows(db, Stock), stockBefore);
    expectBooksSound();
}

TEST_F(ReceivableUndo, RefusalsChangeNothing) {
    const QString paid = invoice({line("100", 1, 100)});
    const QString open = invoice({line("200", 1, 50)});
    receipt("R1", {{paid, "112"}});
    {
        // A sale entered in receivables: no document.
        receivables::OpenItem item;
        // S77 gets an open item and, further down, a balanced journal entry of 40, so that the
        // document is what it lacks.
        item.client = "C1";
        item.invoice = "S77";
        item.date = InvoiceDay;
        item.amount = money("40");
        receivables::OpenItemWriter writer(db, locks, "ADMIN", 1);
        writer.prepare("C1");
        writer.post({item});
        ledger::JournalEntry entry;
        entry.period = 3;
        entry.journal = ledger::Journal::Sales;
        entry.reference = "S77";
        entry.date = InvoiceDay;
        entry.type = "1";
        entry.lines = {{Receivable, money("40"), Currency(), "Sale"},
                       {4000, Currency(), money("40"), "Sale"}};
        ledger::JournalWriter(db).post(entry);
        // The item is reused for an adjustment of -5 on the open invoice. It cannot be undone by
        // itself, but it goes when that invoice is undone, which is why the last undo counts 2
        // items.
        item.invoice = open;
        item.type = "3";
        item.ref = "ADJ1";
        item.amount = money("-5");
        writer.post({item});
    }
    auto nothing = [] {};
    // A case gives the change that provokes a refusal, the row to undo, the refusal expected and
    // the change back. The cases work on the same books, so one that did not restore them would
    // spoil the next. A reconciled receipt gives NotReconcilable when undone itself and
    // PaymentReconciled when its invoice is.
    const test::UndoRefusalCase cases[] = {
        {"receipt reconciled", [&] { db.exec("UPDATE concil SET Concil_tag = 1"); },
         [&] { return row(paid, "2"); }, UndoRefusal::NotReconcilable,
         [&] { db.exec("UPDATE concil SET Concil_tag = 0"); }},
        {"invoice with a reconciled receipt", [&] { db.exec("UPDATE concil SET Concil_tag = 1"); },
         [&] { return row(paid, "1"); }, UndoRefusal::PaymentReconciled,
         [&] { db.exec("UPDATE concil SET Concil_tag = 0"); }},
        {"invoice whose receipt went to history",
         [&] {
             // The history row shares client, reference, date and type with receipt R1 but names
             // another invoice, X: one part of a receipt in history is enough for a refusal.
             db.exec("INSERT INTO carh (Car_client, Car_invoice, Car_ref, Car_date, Car_type, "
                     "Car_amount) VALUES ('C1', 'X', 'R1', ?, '2', 0)",
                     {ReceiptDay});
         },
         [&] { return row(paid, "1"); }, UndoRefusal::InHistory,
         [&] { db.exec("DELETE FROM carh"); }},
        {"invoice of a product without stock row",
         [&] {
             db.exec("UPDATE ivinv SET Ivinv_item_code = 'GONE' WHERE Ivinv_item_code = '200'");
         },
         [&] { return row(open, "1"); }, UndoRefusal::ProductMissing,
         [&] {
             db.exec("UPDATE ivinv SET Ivinv_item_code = '200' WHERE Ivinv_item_code = 'GONE'");
         }},
        {"invoice whose journal entry is gone",
         [&] {
             // The entry still exists, but under another day, which is enough to lose it: it is
             // matched on its date as well as its reference.
             db.exec("UPDATE tjlh SET Tjlh_date = ? WHERE Tjlh_reference = ?", {ReceiptDay, open});
         },
         [&] { return row(open, "1"); }, UndoRefusal::JournalMissing,
         [&] {
             db.exec("UPDATE tjlh SET Tjlh_date = ? WHERE Tjlh_reference = ?", {InvoiceDay, open});
         }},
        {"sale without a document", nothing, [&] { return row("S77", "1"); },
         UndoRefusal::DocumentMissing, nothing},
        {"adjustment on its own", nothing, [&] { return row(open, "3"); }, UndoRefusal::NotOnItsOwn,
         nothing},
    };
    test::expectRefusals(
        undo, cases, [this] { return everything(); }, test::changedRows);
    // The adjustment goes with its invoice.
    EXPECT_EQ(test::undoneAll(undo.undo(row(open, "1"))).items, 2);
    expectBooksSound();
}

TEST_F(ReceivableUndo, AFailureInTheMiddleLeavesEverythingAsItWas) {
    const QString number = invoice({line("100", 2, 100), line("200", 3, 10)});
    receipt("R1", {{number, "100"}});
    shared.module.RemoteCopyOn = true;
    const QStringList before = everything();
    // The queue is compared as well, because a change queued for the remote copy must not outlive
    // the rollback.
    const QStringList queuedBefore = test::queuedRemoteChanges(shared);
    {
        // The payment's audit copy fails after the whole invoice was reversed.
        test::InjectedInsertFailure failure(db, "CarUndo", "Car_type", "2");
        EXPECT_THROW(undo.undo(row(number, "1")), std::exception);
    }
    EXPECT_EQ(test::changedRows(before, everything()), QStringList{});
    EXPECT_EQ(test::queuedRemoteChanges(shared), queuedBefore);
    {
        // The store's statistics row already exists and is updated by the undo, so this second
        // failure is set on an update rather than an insert.
        test::InjectedUpdateFailure failure(db, "svstatm", "Svstatm_store", "1");
        EXPECT_THROW(undo.undo(row(number, "1")), std::exception);
    }
    EXPECT_EQ(test::changedRows(before, everything()), QStringList{});
    expectBooksSound();
}

TEST_F(ReceivableUndo, ReturnedStockGoesBackIntoItsCostLayers) {
    // An invoice of 5 units at an extended cost of 60.00, its document only.
    db.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_date, Fahdr_store, "
            "Fahdr_total) VALUES ('1', 'X1', 'C1', ?, 1, 100)",
            {InvoiceDay});
    db.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, Fadet_item_code, "
            "Fadet_kit, Fadet_core, Fadet_qty_ship, Fadet_price, Fadet_discount, Fadet_cost, "
            "Fadet_total) VALUES ('1', 'X1', 'AB ', '100', 0, 0, 5, 20, 0, 60, 100)");
    const char* layers = "UPDATE ivinv SET Ivinv_qty1 = ?, Ivinv_qty2 = 3, Ivinv_qty3 = 4, "
                         "Ivinv_qty4 = 1, Ivinv_qty5 = 6, Ivinv_cost1 = 10, Ivinv_cost2 = 11, "
                         "Ivinv_cost3 = 12, Ivinv_cost4 = 13, Ivinv_cost5 = 14 WHERE "
                         "Ivinv_item_code = '100'";
    auto layersNow = [&] {
        return test::tableRows(db, "SELECT Ivinv_qty1, Ivinv_cost1, Ivinv_qty2, Ivinv_cost2, "
                                   "Ivinv_qty3, Ivinv_cost3, Ivinv_qty4, Ivinv_cost4, Ivinv_qty5, "
                                   "Ivinv_cost5 FROM ivinv WHERE Ivinv_item_code = '100'");
    };
    struct Case {
        int method;
        double layer1;
        const char* expected;
    };
    // With method 1 the 5 units become a new first layer at 60 / 5 = 12 and the others move down;
    // the last two merge, 1 at 13 and 6 at 14 into 7 at 97 / 7 = 13.86. The case of method 2
    // starts at -2, so 5 - 2 leaves 3 in the first layer and 0 in the second, which keeps its cost
    // of 10. Method 0 only adds to the first layer, 2 + 5 = 7, at the old cost of 10.
    const Case cases[] = {
        {1, 2, "5.0000|12.0000|2.0000|10.0000|3.0000|11.0000|4.0000|12.0000|7.0000|13.8600"},
        {2, -2, "3.0000|12.0000|0.0000|10.0000|3.0000|11.0000|4.0000|12.0000|7.0000|13.8600"},
        {0, 2, "7.0000|10.0000|3.0000|11.0000|4.0000|12.0000|1.0000|13.0000|6.0000|14.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        db.exec("UPDATE ivctrl SET Ivctrl_fifo = ?", {c.method});
        db.exec(layers, {c.layer1});
        Transaction t(db); // rolled back: the document stays for the next case
        // Called directly rather than through the undo, because X1 was given a document but no
        // open item or journal entry.
        ASSERT_TRUE(ReverseInvoice(db, "X1", 3));
        EXPECT_EQ(layersNow(), QStringList{c.expected});
    }
}
