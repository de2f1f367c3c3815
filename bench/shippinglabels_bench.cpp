/*
 * Measures printing shipping labels, from reading the invoices to the finished PDF. Each iteration
 * makes new databases, fills them and sets up the label sheet with the clock paused. It then reads
 * the label records and hands them to the sheet, which is laid out and written out. One
 * QElapsedTimer splits the work into a reading phase and a layout phase, and both are reported as
 * counters beside the benchmark's own time.
 */
#include "bench/benchdatabases.h"
#include "bench/benchlabels.h"
#include "foundation/connection.h"
#include "layouts/labelrecords.h"
#include "layouts/labelsheet.h"
#include "layouts/shippinglabels.h"
#include "report/engine.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::layouts;

namespace {

// Shipping labels of 1,000 invoices of 10 lines, one label a line (the per-document count 1):
// the lines and their products read, 10,000 labels of 3 x 10 laid out with a barcode each and
// written to PDF (334 sheets). Arg 0 SQLite, 1 PostgreSQL (ORVEL_BENCH_PG).
void fillInvoices(Connection& db, int invoices, int lines) {
    // A single transaction covers all the rows, which spares a commit per insert during the setup.
    Transaction t(db);
    QList<QVariantList> prods, headers, details;
    for (int p = 0; p < lines; ++p)
        prods.push_back({QStringLiteral("ABC"), QStringLiteral("ITEM%1").arg(p),
                         QStringLiteral("Product %1").arg(p),
                         QStringLiteral("4006381%1").arg(p, 5, 10, QLatin1Char('0'))});
    for (int i = 0; i < invoices; ++i) {
        const QString number = QStringLiteral("%1").arg(i + 1, 6, 10, QLatin1Char('0'));
        headers.push_back({QStringLiteral("1"), number, QStringLiteral("Client %1").arg(i),
                           QStringLiteral("%1 Main Street").arg(i), QStringLiteral("Laval"),
                           QStringLiteral("QC"), QStringLiteral("H7T 1A1")});
        for (int l = 0; l < lines; ++l)
            details.push_back({QStringLiteral("1"), number, QStringLiteral("ABC"),
                               QStringLiteral("ITEM%1").arg(l), 0, 0, 2.0, 19.99, 30.0});
    }
    // The values in each row follow the order of the columns named here, so a column added to a
    // statement needs its value at the same place in the lists above.
    db.insertRows("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                  "Ivprod_upc)",
                  prods);
    db.insertRows("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_shp_nom, Fahdr_shp_adr1, "
                  "Fahdr_shp_city, Fahdr_shp_prov, Fahdr_shp_cp)",
                  headers);
    db.insertRows("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, "
                  "Fadet_item_code, Fadet_kit, Fadet_core, Fadet_qty_ship, Fadet_price, "
                  "Fadet_cost)",
                  details);
    t.commit();
}

void ShippingLineLabelSheets(benchmark::State& state) {
    const bool postgres = state.range(0) == 1;
    if (bench::withoutServer(state, postgres))
        return;
    constexpr int Invoices = 1000, Lines = 10;
    double readMs = 0;
    bench::LabelSheetTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        // Declared before the connection, and therefore destroyed after it, at the end of each
        // iteration.
        bench::BenchDatabases databases(postgres, 1);
        Connection company(databases.company());
        company.open();
        fillInvoices(company, Invoices, Lines);
        ShippingLabelChoice c;
        // The item count at the end relies on this choice giving one label a line: 1,000 invoices
        // of 10 lines make 10,000.
        c.perDocument = QStringLiteral("1");
        const LabelFormat format = bench::benchLabelFormat(
            {"Label99", "Label15", "Label16", "Label10", "Label13", "Label5"});
        LabelSheet sheet(QStringLiteral("Tfa04_qrfrm2"));
        // Each text element is registered under its own name, taken from the format; the barcode
        // image gets its value from the callback below.
        for (const LabelElement& e : format.elements)
            if (e.kind == LabelElement::Kind::Text)
                sheet.addText(e.name, e.name);
        sheet.setBarcode(QStringLiteral("Image1"), [](const report::RowSource& r) {
            return r.value(QStringLiteral("upc")).toString();
        });
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("shipping.pdf"));
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        LabelRecordRows rows(shippingLineLabels(company, c));
        // Nanoseconds become milliseconds and add up over the iterations; the average is taken
        // after the loop.
        readMs += timer.nsecsElapsed() / 1e6;
        // Restarted so that reading is not counted twice. The timer handed to layOutAndWrite has
        // thus been running since before prepare.
        timer.restart();
        sheet.prepare(format, rows, 1, labelRecordCount);
        times.layOutAndWrite(state, sheet.report(), pdf, timer);
        company.close();
        state.ResumeTiming();
    }
    state.counters["read_ms"] = readMs / double(state.iterations());
    times.count(state);
    state.SetItemsProcessed(state.iterations() * Invoices * Lines);
}

} // namespace

BENCHMARK(ShippingLineLabelSheets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
