/*
 * Times a cheque run from its plan to its posting, with the printing and the posting measured
 * apart. The set-up fills suppliers, invoices and a cheque layout, and the cheque list the run
 * works from is created before the loop. Inside it, one plan drives both halves: the pages are
 * laid out from it and written to PDF, then the same plan is checked, numbered and posted. The
 * counters give each half in seconds, beside the statements and round trips of the posting.
 */
#include "bench/benchbooks.h"
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "layouts/layoutreader.h"
#include "payables/chequelist.h"
#include "payables/chequereport.h"
#include "payables/chequerun.h"
#include "report/engine.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <ctime>

using namespace orvel;
using namespace orvel::payables;
using orvel::bench::withoutServer;

namespace {

// Supplier codes are padded to four digits and the same constants set the expected totals below,
// so the set-up and the checks change together.
constexpr int RunCheques = 1000;
constexpr int RunInvoices = 5;

// 1,000 suppliers of bank account 1010, each with five purchases due by the run, and a cheque
// layout of three sections of 3.5 inches (the cheque on top, a stub of invoices).
void fillChequeRunBooks(Connection& db) {
    // The control row comes with the three accounts it names, 2100, 1010 and 5900, which are added
    // to the ledger right after it.
    Transaction t(db);
    db.exec("INSERT INTO ctrl (Ctrl_record_no, Ctrl_TaxSystem, Ctrl_ap_accnt, Ctrl_bank_accnt1, "
            "Ctrl_ap_disb_accnt2, Ctrl_ap_chqno1, Ctrl_dollars1, Ctrl_cents1, Ctrl_periods, "
            "Ctrl_PeriodType) VALUES (1, 0, 2100, 1010, 5900, 1, 'DOLLARS', 'CENTS', 12, 0)");
    bench::addAccounts(db, {2100, 1010, 5900});
    for (int s = 0; s < RunCheques; ++s) {
        const QString code = QStringLiteral("S%1").arg(s, 4, 10, QLatin1Char('0'));
        db.execPrepared("INSERT INTO sup (Sup_code, Sup_name, Sup_currency, Sup_bank_account, "
                        "Sup_pmt_discount, Sup_current_bal) VALUES (?, ?, 0, 1010, 0, ?)",
                        {code, QStringLiteral("Supplier %1").arg(s),
                         QVariant::fromValue(Currency::fromUnits(100 * RunInvoices))});
        // Five purchases of 100 add up to the balance of 500 given to the supplier above. The
        // invoice numbers I0 to I4 repeat for each supplier, so an invoice is identified by
        // supplier and number together.
        for (int n = 0; n < RunInvoices; ++n)
            db.execPrepared(
                "INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_date, Cap_du_date, "
                "Cap_type, Cap_amount) VALUES (?, ?, ?, ?, '1', 100)",
                {code, QStringLiteral("I%1").arg(n), QDate(2026, 3, 1), QDate(2026, 3, 20)});
    }
    // Three sections of 3.5 inches take 10.5 of the 11 inches of the page.
    db.exec("INSERT INTO apchqfrm1 (Apchqfrm1_page_len, Apchqfrm1_page_width, "
            "Apchqfrm1_header_len, Apchqfrm1_detail_len, Apchqfrm1_footer_len) "
            "VALUES (11, 8.5, 3.5, 3.5, 3.5)");
    db.exec("INSERT INTO apchqfrm4 (ApchqFrm4Band1, ApchqFrm4Band2, ApchqFrm4Band3, "
            "ApchqFrm4Lines, ApchqFrm4WhichLine) VALUES (0, 1, 1, 2, 1)");
    // Each entry is a field, its section, its line and its position. The first one spells out
    // std::tuple because the type of the list is deduced from it; the bare braces after it could
    // not give one. A field may be placed more than once, as the cheque number is in sections 1
    // and 2.
    for (auto [text, band, line, pos] : {std::tuple{"02- Supplier name", "1", 1.0, 0.5},
                                         {"15- Cheque number", "1", 0.3, 7.0},
                                         {"16- Print date", "1", 0.6, 6.0},
                                         {"17- Cheque amount", "1", 1.0, 7.0},
                                         {"18- Descriptive amount", "1", 1.4, 0.5},
                                         {"03- Supplier address 1", "1", 2.0, 0.5},
                                         {"09- Invoice number", "2", 0.0, 0.5},
                                         {"10- Invoice date", "2", 0.0, 2.0},
                                         {"12- Invoice amount", "2", 0.0, 4.0},
                                         {"13- Discount", "2", 0.0, 5.5},
                                         {"14- Net amount", "2", 0.0, 7.0},
                                         {"15- Cheque number", "2", 0.0, 6.0},
                                         {"09- Invoice number", "3", 0.0, 0.5},
                                         {"14- Net amount", "3", 0.0, 7.0}})
        db.exec("INSERT INTO apchqfrm (Apchqfrm_field, Apchqfrm_band, Apchqfrm_line, "
                "Apchqfrm_pos) VALUES (?, ?, ?, ?)",
                {QString::fromLatin1(text), QString::fromLatin1(band), line, pos});
    t.commit();
}

// A run of 1,000 cheques of five invoices each: the pages laid out and written to PDF, then the
// run checked, numbered and posted in one transaction.
void PrintAndPostChequeRun(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    bench::BenchDatabases databases(postgres, 1);
    Connection db(databases.company());
    Connection system(databases.system());
    RecordLocks locks(system, [](int) { return true; });
    fillChequeRunBooks(db);
    ChequeListOptions options;
    options.bankAccount = 1010;
    options.chequeDate = QDate(2026, 3, 12);
    options.dueBefore = QDate(2026, 4, 30);
    // Creating the list is set-up here and stays outside the timing. An error raised before the
    // loop keeps the loop from running.
    if (createChequeList(db, options, 1) != RunCheques)
        state.SkipWithError("not every supplier got a cheque");
    // Holds the PDF and is removed with its contents when the function ends.
    QTemporaryDir folder;
    double layoutSeconds = 0, postingSeconds = 0, postingCpuSeconds = 0;
    int pages = 0;
    bench::StatementMeter meter;
    for (auto _ : state) {
        ChequeRun run(db, locks, QStringLiteral("ADMIN"), 1);
        const layouts::LayoutTables tables = layouts::chequeLayouts(ChequeCatalogueSize).base;
        const ChequePageLayout sections =
            ChequePageLayout::read(db, tables.page, QStringLiteral("apchqfrm4"));
        // Planned before either timer starts, so its cost is in the benchmark's total time but in
        // neither layout_s nor posting_s.
        const ChequeRunPlan plan = run.plan(0, QStringLiteral("1"), sections);

        QElapsedTimer layoutTimer;
        layoutTimer.start();
        // Reading the stored layout counts as part of the layout time, as does writing the PDF.
        const layouts::Layout layout = layouts::readLayout(db, tables, ChequeCatalogueSize);
        Tap10_qrfrm1 qr(layout, sections, plan, {});
        const report::RenderedDocument doc = report::ReportEngine().generate(qr.report());
        report::writePdf(doc, folder.filePath(QStringLiteral("cheques.pdf")));
        // elapsed() gives whole milliseconds, so 1250 becomes 1.25 seconds.
        layoutSeconds = layoutTimer.elapsed() / 1000.0;
        pages = doc.pageCount();

        QElapsedTimer postingTimer;
        postingTimer.start();
        // std::clock() counts the CPU time of this process, while the timer counts elapsed time.
        // On PostgreSQL the gap between the two includes the waiting for the server.
        const std::clock_t postingCpu = std::clock();
        meter.start();
        // A true result means a cheque was refused. The check comes before numbering and posting,
        // which change the books, and the meter spans all three steps.
        if (run.check(plan))
            state.SkipWithError("a cheque was refused");
        run.number(plan);
        run.post(plan);
        meter.stop();
        postingSeconds = postingTimer.elapsed() / 1000.0;
        postingCpuSeconds = double(std::clock() - postingCpu) / CLOCKS_PER_SEC;
    }
    // Looks for one row per invoice paid, 1,000 * 5 = 5,000, over the whole table, so it fits a
    // single iteration.
    if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM cdoridet")).toInt() !=
        RunCheques * RunInvoices)
        state.SkipWithError("the run did not post every invoice");
    meter.report(state, state.iterations());
    state.counters["pages"] = pages;
    state.counters["layout_s"] = layoutSeconds;
    state.counters["posting_s"] = postingSeconds;
    // The program's own CPU time of the posting (the server's is not in it).
    state.counters["posting_cpu_s"] = postingCpuSeconds;
    // The rate reported is in cheques per second, over the whole iteration with printing included.
    state.SetItemsProcessed(RunCheques);
}

} // namespace

// One iteration, because the list is created once before the loop and the time counters keep the
// last pass only. Real time brings the server's share into the PostgreSQL figure.
BENCHMARK(PrintAndPostChequeRun)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
