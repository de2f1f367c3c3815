// The invoice entry screen on a large company: its first activation and the filling of one
// product line (lookup, stock row, price, taxes) as the grid's cells are typed.
#include "bench/benchdatabases.h"
#include "forms/translate.h"
#include "foundation/companydata.h"
#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "foundation/linksection.h"
#include "foundation/locks.h"
#include "invoicing/fa02_frm.h"
#include "platform/messages.h"

#include <QComboBox>
#include <QLineEdit>
#include <benchmark/benchmark.h>
#include <memory>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

// These sizes are bound into the seeding statements and also used to choose products in the line
// benchmark, so a change here keeps the two in step.
constexpr int Products = 100000;
constexpr int Clients = 100000;
constexpr int Documents = 100000; // ten lines each: 1,000,000 document lines

// A company of 100,000 products (stocked in three stores) and 100,000 clients with 100,000
// saved invoices of ten lines and their open items, a Canadian tax setup, salesreps, terms
// and ship vias; the English texts of the screen in the languages database.
class InvoiceEntryCompany : public bench::BenchDatabases {
public:
    // False selects SQLite. The number 703 must agree with the company set in enterSession.
    InvoiceEntryCompany() : BenchDatabases(false, 703) {
        Connection db(company());
        Transaction t(db);
        // Guarantees a ctrl row for the UPDATE that follows, which would otherwise have nothing to
        // change.
        if (!db.scalar("SELECT COUNT(*) FROM ctrl").toInt())
            db.exec("INSERT INTO ctrl (Ctrl_fa_invoice) VALUES (0)");
        // The invoice number is set to the last one seeded below, so the settings agree with the
        // documents already saved.
        db.exec("UPDATE ctrl SET Ctrl_TaxSystem = 0, Ctrl_fed_rate = 5, Ctrl_HST_Rate_6 = 13, "
                "Ctrl_fa_invoice = ?, Ctrl_PeriodType = 1, Ctrl_UpdateType = 0",
                {Documents});
        for (int store : {1, 2, 3})
            db.exec("INSERT INTO ivmag (Ivmag_store_number, Ivmag_store_name, "
                    "Ivmag_inv_account) VALUES (?, ?, 1000)",
                    {store, QStringLiteral("Store %1").arg(store)});
        for (int n = 1; n <= 20; ++n)
            db.exec("INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_inactive, Slsm_taux1) VALUES "
                    "(?, 'Rep', 0, 2)",
                    {QStringLiteral("S%1").arg(n)});
        // Makes the codes 101 to 105 for 15 to 75 days; the clients below all refer to 101.
        for (int n = 1; n <= 5; ++n) {
            db.exec("INSERT INTO arterms (Arterms_code, Arterms_desc, Arterms_days) VALUES (?, "
                    "?, ?)",
                    {n + 100, QStringLiteral("Net %1").arg(n * 15), n * 15});
            db.exec("INSERT INTO ShipVias (Name) VALUES (?)", {QStringLiteral("Via %1").arg(n)});
        }
        // The counter starts at 0 and its bound is inclusive, hence Products - 1 for exactly
        // 100,000 rows. The line code depends on the product number: i = 7919 is item 107919 in
        // line L29. The typing benchmark repeats this formula to find its products.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                "Ivprod_sales_accnt, Ivprod_cost_accnt, Ivprod_kit, Ivprod_inactive, "
                "Ivprod_serial_no, Ivprod_std_cost, Ivprod_price1, Ivprod_tax1, Ivprod_tax2, "
                "Ivprod_core_price, Ivprod_price_unit) SELECT 'L' || CAST(i % 50 + 10 AS TEXT), "
                "CAST(100000 + i AS TEXT), 'Product', 4000, 5000, 0, 0, 0, 2.0, 9.95, 1, 1, 0, "
                "0 FROM n",
                {Products - 1});
        // Pairs each product with each store, 300,000 rows, so it has to come after both tables
        // are filled.
        db.exec("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, Ivinv_qty1, "
                "Ivinv_qty2, Ivinv_qty3, Ivinv_qty4, Ivinv_qty5, Ivinv_cost1, Ivinv_min) SELECT "
                "p.Ivprod_line_code, p.Ivprod_item_code, m.Ivmag_store_number, 100, 0, 0, 0, 0, "
                "2, 0 FROM ivprod p CROSS JOIN ivmag m");
        // Clients run from C100000 to C199999, and their salesreps go round S1 to S20, the codes
        // inserted above.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO cli (Cli_code, Cli_name, Cli_adr1, Cli_city, Cli_postal_code, "
                "Cli_current_bal, Cli_currency, Cli_tax_fed, Cli_tax_pro, Cli_du_days, "
                "Cli_credit_hold, Cli_copies, Cli_credit_limit, Cli_salesrep, Cli_terms, "
                "Cli_price_list, Cli_AphaKey) SELECT 'C' || CAST(100000 + i AS TEXT), "
                "'Client', '1 Main Street', 'Toronto', 'M5V 2T6', 150, 0, 1, 1, 30, 0, 1, 5000, "
                "'S' || CAST(i % 20 + 1 AS TEXT), 101, 1, 'A' || CAST(100000 + i AS TEXT) FROM n",
                {Clients - 1});
        // Counts from 1, so the bound is Documents itself. With as many clients as documents, each
        // client gets one invoice; number 23456 goes to C123456, the client used in the typing
        // benchmark.
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_date, "
                "Fahdr_total, Fahdr_g_total, Fahdr_store) SELECT '1', CAST(i AS TEXT), "
                "'C' || CAST(100000 + i % ? AS TEXT), '2026-01-15', 99.50, 114.43, 1 FROM n",
                {Documents, Clients});
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, "
                "Fadet_item_code, Fadet_desc, Fadet_qty_order, Fadet_qty_ship, Fadet_price, "
                "Fadet_total) SELECT '1', CAST(i / 10 + 1 AS TEXT), "
                "'L' || CAST(i % 50 + 10 AS TEXT), CAST(100000 + i % ? AS TEXT), 'Product', 1, "
                "1, 9.95, 9.95 FROM n",
                {Documents * 10 - 1, Products});
        // Copied from the headers, so each invoice has an open item with the same client and
        // total. It must follow the insert into fahdr.
        db.exec("INSERT INTO car (Car_client, Car_invoice, Car_ref, Car_date, Car_du_date, "
                "Car_amount) SELECT Fahdr_client, Fahdr_invoice, Fahdr_invoice, Fahdr_date, "
                "'2026-02-14', Fahdr_g_total FROM fahdr");
        t.commit();

        // The screen's English texts.
        Connection maker(system());
        createDatabaseFromScripts(maker, sqlFolder(), SchemaDatabase::Language);
        // Opened only once the scripts have created the language database that it connects to.
        Connection languages(languageConnectionString(system()));
        const QString langData = sqlFolder() + QStringLiteral("/../data/DefaultData/LangData/");
        bulkLoadTable(languages, sqlFolder(), QStringLiteral("fa02en"),
                      langData + QStringLiteral("fa02en"), QStringLiteral("Languages"));
    }
};

// The static local is built on the first call and kept until the program ends, so the benchmarks
// share one seeded company. Each of them calls this before its loop to keep the seeding out of the
// timings.
InvoiceEntryCompany& company() {
    static InvoiceEntryCompany c;
    return c;
}

// The session the screen runs in: user BENCH in company 703, English.
void enterSession() {
    TLinkSection link;
    link.user = QStringLiteral("BENCH");
    link.username = QStringLiteral("Bench");
    link.comp = QStringLiteral("703");
    link.language = 1;
    link.LangStr = QStringLiteral("en");
    link.pgmdrive = company().sqlFolder() + QStringLiteral("/..");
    link.connection = company().system();
    link.session_id = 9;
    // Both globals receive the same session. They are set before a screen is made, so that it
    // starts with this user, company and language.
    MainLink = link;
    ModuleLink = link;
    // Texts cached under an earlier session must not be served in this one.
    clearTranslationCache();
}

// The first activation: the screen made and activated (work tables, stores, salesreps, terms,
// ship vias, translation, payment modes) on the large company.
void InvoiceEntryFirstActivation(benchmark::State& state) {
    company();
    enterSession();
    Connection system(company().system());
    RecordLocks locks(system);
    ScriptedMessagesGuard messages;
    for (auto _ : state) {
        state.PauseTiming();
        // Emptied for each round, so every activation pays for loading its texts and not just the
        // first.
        clearTranslationCache();
        state.ResumeTiming();
        auto frm = std::make_unique<Tfa02_frm>(company().company(), locks);
        // Construction is timed together with the activation, since a user waits for both.
        frm->FormActivate();
        benchmark::DoNotOptimize(frm->documentOpen());
        state.PauseTiming(); // the screen's closing is not its activation
        frm.reset();
        state.ResumeTiming();
    }
}

// One product line typed on an invoice: line code and item code (lookup, stock row in the
// document's store, price, taxes), then the quantities.
void InvoiceEntryProductLine(benchmark::State& state) {
    company();
    enterSession();
    Connection system(company().system());
    RecordLocks locks(system);
    ScriptedMessagesGuard messages; // the client's overdue warning is answered
    Tfa02_frm frm(company().company(), locks);
    frm.FormActivate();
    frm.ComboBox3->setCurrentIndex(0); // store 1
    // The change handler is called directly after the index is set, and before the document
    // starts, so the store is settled when the lines look for their stock rows.
    frm.ComboBox3Change();
    frm.startDocument(DocType::Invoice);
    frm.Client_code->setText(QStringLiteral("C123456"));
    // Setting the text only fills the box; the exit handler is called to do what leaving the field
    // does.
    frm.Client_codeExit();
    Dataset& lines = frm.dm().lines();
    // Forgets what was said while the client was entered, so the counter at the end covers only
    // the typing of lines.
    messages->clear();
    int n = 0;
    for (auto _ : state) {
        // Spreads the lookups over the whole product table: the first lines take products 0, 7919
        // and 15838. As 7919 shares no factor with 100,000, no product is repeated in the run.
        const int product = (n++ * 7919) % Products;
        frm.appendLine();
        // The line code goes in before the item code, and the quantities come last, in the order a
        // user fills the grid.
        lines.field(QStringLiteral("Fadet_line_code"))
            .setAsString(QStringLiteral("L%1").arg(product % 50 + 10));
        lines.field(QStringLiteral("Fadet_item_code"))
            .setAsString(QString::number(100000 + product));
        lines.field(QStringLiteral("Fadet_qty_order")).setAsString(QStringLiteral("2"));
        lines.field(QStringLiteral("Fadet_qty_ship")).setAsString(QStringLiteral("2"));
        lines.checkBrowseMode();
    }
    // All iterations add to the same invoice, so the reported time is an average over a document
    // that grows line by line. This count and the messages show whether the typing went as
    // expected.
    state.counters["lines"] = double(lines.fetchedCount());
    state.counters["messages"] = double(messages->texts().size());
}

} // namespace

BENCHMARK(InvoiceEntryFirstActivation)->Unit(benchmark::kMillisecond)->Iterations(5);
// The iteration count is also the number of lines typed on the invoice, so changing it changes the
// size of the document measured.
BENCHMARK(InvoiceEntryProductLine)->Unit(benchmark::kMillisecond)->Iterations(100);
