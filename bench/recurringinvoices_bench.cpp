/*
 * Times one run of recurring invoicing over a company that already holds many documents. Each
 * iteration builds a fresh company, fills it through addDocuments and wires the data module,
 * posting and recall objects into the run, all with the timer paused. The request's January range
 * then has to select exactly the templates that addDocuments dated in January, and the number of
 * invoices made is checked against that count. A statement meter covers the run alone.
 */
#include "bench/benchdatabases.h"
#include "bench/postingcompany.h"
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "invoicing/documentposting.h"
#include "invoicing/fa02_dm.h"
#include "invoicing/fa02_recall.h"
#include "invoicing/recurringinvoices.h"

#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::invoicing;
using orvel::bench::PostingCompany;
using orvel::bench::withoutServer;

namespace {

constexpr int Invoices = 195000, LaterTemplates = 4000, DueTemplates = 1000;

// The posting company with 200,000 documents: 195,000 invoices, 4,000 monthly templates due in
// February and 1,000 due in January, each of five lines (1 to 3 units at 9.95 of products
// spread over the 20,000), for the 100 clients in turn, who pay by "Charge".
void addDocuments(Connection& db) {
    Transaction t(db);
    // The invoice counter is set to the highest number inserted below.
    db.exec("UPDATE ctrl SET Ctrl_fa_invoice = ?", {Invoices});
    // The templates carry no payments: each invoice is charged by the client's mode.
    db.exec("UPDATE cli SET Cli_PaymentMode = 'Charge'");
    db.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_store, "
                "Fahdr_total, Fahdr_g_total, Fahdr_Sort) SELECT '1', CAST(i AS TEXT), 'C' || "
                "CAST(i % 100 AS TEXT), 1, 10, 10, CAST(i AS TEXT) FROM n")
                .arg(Invoices));
    // Templates are numbered 1 to 5,000, numbers that invoices also bear, so Fahdr_doc ('5' here,
    // '1' above) is what tells them apart. The later updates and the detail lines rely on it.
    db.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_slsm, "
                "Fahdr_comm, Fahdr_store, Fahdr_shp_cp, Fahdr_Freight, Fahdr_Sort, "
                "Fahdr_duration, Fahdr_dys_mths_yrs, Fahdr_pmt1, Fahdr_pmt2) SELECT '5', "
                "CAST(i AS TEXT), 'C' || CAST(i % 100 AS TEXT), 'S1', 0, 1, 'H2X 1Y4', 0, "
                "CAST(i AS TEXT), 1, 1, 0, 0 FROM n")
                .arg(LaterTemplates + DueTemplates));
    // Dates are bound to plain updates, where each engine types them by their column.
    db.exec("UPDATE fahdr SET Fahdr_date = ?", {QDate(2025, 12, 1)});
    // All templates get the February date first, and the next update moves every fifth one to
    // January: 5,000 / 5 = 1,000, which must equal DueTemplates. In the other order this update
    // would overwrite the January dates.
    db.exec("UPDATE fahdr SET Fahdr_start_date = ?, Fahdr_next_invoice_date = ? WHERE "
            "Fahdr_doc = '5'",
            {QDate(2025, 12, 1), QDate(2026, 2, 10)});
    db.exec("UPDATE fahdr SET Fahdr_next_invoice_date = ? WHERE Fahdr_doc = '5' AND "
            "CAST(Fahdr_invoice AS INTEGER) % 5 = 0",
            {QDate(2026, 1, 10)});
    // Integer division puts five consecutive i on one template: 0 to 4 give template 1, and the
    // last, 24,999, gives 5,000. As 7919 shares no factor with 20,000, the products do not repeat
    // within 20,000 lines. For i = 4 the product is 31,676 % 20,000 = 11,676, so item 111676 in
    // line L36, with quantity 2 and total 19.90.
    db.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, Fadet_item_code, "
                "Fadet_desc, Fadet_kit, Fadet_core, Fadet_qty_order, Fadet_qty_ship, Fadet_bo, "
                "Fadet_tax1_code, Fadet_tax2_code, Fadet_price, Fadet_discount, "
                "Fadet_sales_accnt, Fadet_cost_accnt, Fadet_cost, Fadet_total, Fadet_tax1, "
                "Fadet_tax2) SELECT '5', CAST(i / 5 + 1 AS TEXT), 'L' || CAST((i * 7919 % "
                "20000) % 50 + 10 AS TEXT), CAST(100000 + i * 7919 % 20000 AS TEXT), "
                "'Product', 0, 0, 1 + i % 3, 1 + i % 3, 0, 1, 1, 9.95, 0, 4000, 5000, 2 * (1 + "
                "i % 3), 9.95 * (1 + i % 3), 0, 0 FROM n")
                .arg((LaterTemplates + DueTemplates) * 5 - 1));
    t.commit();
}

// One run of "Invoice recurring transactions" over January: the 1,000 due templates become
// five-line invoices (recall, taxes, core bank, save and posting, the template's dates),
// printing off.
void InvoiceDueRecurringTemplates(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        // New books for each iteration, since a run uses up the due templates by moving their
        // dates on.
        PostingCompany company(postgres);
        Connection db(company.company());
        Connection system(company.system());
        addDocuments(db);
        RecordLocks locks(system, [](int) { return true; });
        Tfa02_dm::Options o;
        o.session = 9;
        o.sqlFolder = company.sqlFolder();
        o.user = QStringLiteral("ADMIN");
        Tfa02_dm dm(db, o);
        dm.open();
        DocumentPosting posting(db, locks, QStringLiteral("ADMIN"), 1);
        DocumentRecall recall(db, locks, 9, QStringLiteral("ADMIN"), 1);
        RecurringInvoicing run(db, dm, posting, recall, 1);
        RecurringRunRequest request;
        // 10 January lies within this range and 10 February outside it.
        request.fromDate = QDate(2026, 1, 1);
        request.toDate = QDate(2026, 1, 31);
        request.invoiceDate = QDate(2026, 1, 15);
        bench::StatementMeter meter;
        state.ResumeTiming();
        meter.start();
        const RecurringRunResult r = run.run(request);
        meter.stop();
        state.PauseTiming();
        meter.report(state, DueTemplates);
        dm.close();
        // A run that stops early would give a flattering time, so a wrong count fails the
        // benchmark, with the run's own reason in the message.
        if (r.invoices.size() != DueTemplates) {
            const std::string why =
                ("invoices made: " + QString::number(r.invoices.size()) + " " + r.stopped)
                    .toStdString();
            state.SkipWithError(why.c_str());
            break;
        }
        // The library pauses the timer itself when the loop ends, so it must be running again
        // here. After SkipWithError it must not be resumed, hence the break above.
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(InvoiceDueRecurringTemplates)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
