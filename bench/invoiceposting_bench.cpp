/*
 * Times the saving of invoices through DocumentPosting, on either backend. fiveLineInvoice builds
 * a complete document from a round number while the timer is paused, and the loop hands it to
 * SaveDocument, so the building does not count. The invoices of a run go into one company, so
 * later rounds meet the rows left by earlier ones. The statement meter spans the whole loop and is
 * given the number of invoices when it reports.
 */
#include "bench/benchdatabases.h"
#include "bench/postingcompany.h"
#include "foundation/connection.h"
#include "foundation/locks.h"
#include "invoicing/documentposting.h"

#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::invoicing;
using orvel::bench::PostingCompany;
using orvel::bench::withoutServer;

namespace {

// A five-line invoice of client `round` % 100: products spread over the 20,000, 1 to 3 units at
// 9.95, GST and PST, all on account.
PostingDocument fiveLineInvoice(int round) {
    PostingDocument d;
    d.type = DocType::Invoice;
    Currency total, tax1, tax2;
    for (int k = 0; k < 5; ++k) {
        // 7919 shares no factor with 20000, so 20,000 consecutive values of round * 5 + k reach
        // 20,000 different products before one repeats. Round 0 with k 1 gives n = 7919, hence
        // line L29 and item 107919. The product fits an int for the 10,000 rounds registered: the
        // largest is 49999 * 7919, about 396 million.
        const int n = ((round * 5 + k) * 7919) % 20000;
        PostingLine l;
        l.lineCode = QStringLiteral("L%1").arg(n % 50 + 10);
        l.itemCode = QString::number(100000 + n);
        l.desc = QStringLiteral("Product");
        l.qtyShip = l.qtyOrder = 1 + (round + k) % 3;
        l.price = 9.95;
        l.total = lineAmount(l.price, l.qtyShip, 0, 1);
        l.taxFlags[0] = l.taxFlags[1] = true;
        // Tax is rounded on the line and the header adds up the rounded values, so the two agree
        // to the cent. One unit at 9.95 gives 0.4975, kept as 0.50, and 0.6965, kept as 0.70.
        l.taxes[0] = l.total.multipliedBy(0.05).roundedToCents();
        l.taxes[1] = l.total.multipliedBy(0.07).roundedToCents();
        l.salesAccount = 4000;
        l.costAccount = 5000;
        total += l.total;
        tax1 += l.taxes[0];
        tax2 += l.taxes[1];
        d.lines.push_back(l);
    }
    const QDate day(2026, 1, 15);
    d.setValue(QStringLiteral("Fahdr_client"), QStringLiteral("C%1").arg(round % 100));
    d.setValue(QStringLiteral("Fahdr_slsm"), QStringLiteral("S1"));
    d.setValue(QStringLiteral("Fahdr_date"), day);
    d.setValue(QStringLiteral("Fahdr_du_date"), day.addDays(30));
    d.setValue(QStringLiteral("Fahdr_store"), 1);
    d.setValue(QStringLiteral("Fahdr_shp_cp"), QStringLiteral("H2X 1Y4"));
    d.setValue(QStringLiteral("Fahdr_total"), QVariant::fromValue(total));
    d.setValue(QStringLiteral("Fahdr_tax1"), QVariant::fromValue(tax1));
    d.setValue(QStringLiteral("Fahdr_tax2"), QVariant::fromValue(tax2));
    d.setValue(QStringLiteral("Fahdr_g_total"), QVariant::fromValue(total + tax1 + tax2));
    d.setValue(QStringLiteral("Fahdr_Freight"), QVariant::fromValue(Currency()));
    d.setValue(QStringLiteral("Fahdr_pmt1"), QVariant::fromValue(total + tax1 + tax2));
    return d;
}

// Posting of five-line invoices, one transaction each: numbering, header and lines, stock
// relief, sold counters and history, the nine statistics tables, salesrep and client totals,
// open items and the sales journal entry.
void PostFiveLineInvoices(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    PostingCompany company(postgres);
    Connection db(company.company());
    Connection system(company.system());
    RecordLocks locks(system, [](int) { return true; });
    DocumentPosting posting(db, locks, QStringLiteral("ADMIN"), 1);
    int round = 0;
    bench::StatementMeter meter;
    meter.start();
    for (auto _ : state) {
        state.PauseTiming();
        PostingDocument d = fiveLineInvoice(round++);
        state.ResumeTiming();
        // The document is moved into SaveDocument, so a round cannot reuse the previous one.
        // SkipWithError only marks the run as failed; the break is what leaves the loop.
        if (const SaveResult r = posting.SaveDocument(std::move(d), {}); !r.saved) {
            state.SkipWithError(("the invoice was refused: " + r.refusal.toStdString()).c_str());
            break;
        }
    }
    meter.stop();
    meter.report(state, state.iterations());
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(PostFiveLineInvoices)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10000);
