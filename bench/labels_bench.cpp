/*
 * Times the making of product labels in two stages: Tiv11_dm fills its work table and reads the
 * labels back, then Tiv11_qrfrm lays them out and the report is written to a PDF. Databases,
 * products, work table and label format are prepared while the benchmark's timer is paused. A
 * separate elapsed timer splits the two stages, restarted between them, so that database time and
 * layout time can be read apart.
 */
#include "bench/benchdatabases.h"
#include "bench/benchlabels.h"
#include "foundation/connection.h"
#include "layouts/iv11_dm.h"
#include "report/engine.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::layouts;

namespace {

// Product labels of 10,000 products with a stock row each and a UPC code: the work table
// filled, the labels read, the sheet of 3 x 10 laid out with a barcode per label and written to
// PDF (334 sheets). Arg 0 SQLite, 1 PostgreSQL (ORVEL_BENCH_PG).
void fillLabelProducts(Connection& db, int products) {
    Transaction t(db);
    db.exec("UPDATE ctrl SET Ctrl_pl_name1 = 'Retail'");
    QList<QVariantList> prods, stock;
    // Zero padding gives codes of one length: product 42 is ITEM000042 with UPC 400638100042,
    // twelve digits. Five digits are enough for the index up to 99,999 products.
    for (int i = 0; i < products; ++i) {
        const QString item = QStringLiteral("ITEM%1").arg(i, 6, 10, QLatin1Char('0'));
        prods.push_back({QStringLiteral("ABC"), item, QStringLiteral("Product %1").arg(i),
                         QStringLiteral("Produit %1").arg(i), QStringLiteral("EA"),
                         QStringLiteral("SUP%1").arg(i % 50),
                         QStringLiteral("4006381%1").arg(i, 5, 10, QLatin1Char('0')), 0,
                         10.0 + i % 100});
        stock.push_back({QStringLiteral("ABC"), item, 1, QStringLiteral("B%1").arg(i % 300), 5.0});
    }
    // The values carry no names, so the order inside each row built above must match the column
    // list here. A column added to one has to be added to the other at the same place.
    db.insertRows("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                  "Ivprod_desc_2, Ivprod_um, Ivprod_sup1, Ivprod_upc, Ivprod_inactive, "
                  "Ivprod_price1)",
                  prods);
    db.insertRows("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, Ivinv_bin, "
                  "Ivinv_qty1)",
                  stock);
    t.commit();
}

void ProductLabelSheets(benchmark::State& state) {
    const bool postgres = state.range(0) == 1;
    if (bench::withoutServer(state, postgres))
        return;
    constexpr int Products = 10000;
    double fillMs = 0;
    bench::LabelSheetTimes times;
    for (auto _ : state) {
        state.PauseTiming();
        bench::BenchDatabases databases(postgres, 1);
        Connection company(databases.company());
        company.open();
        fillLabelProducts(company, Products);
        Tiv11_dm dm(company);
        // The work table has to exist before fillLabelTable can fill it, and its creation is left
        // out of the time.
        dm.createWorkTable(databases.sqlFolder(), 1, "1");
        ProductLabelChoice c;
        c.priceList = 1;
        c.activity = 0;
        const LabelFormat format =
            bench::benchLabelFormat({"Label1", "Label2", "Label3", "Label4", "Label5", "Label6"});
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        dm.fillLabelTable(c);
        auto rows = dm.labelRows(c);
        // Nanoseconds to milliseconds, added up over the iterations and divided by their number
        // after the loop. The figure covers both the filling and the reading back.
        fillMs += timer.nsecsElapsed() / 1e6;
        timer.restart();
        Tiv11_qrfrm sheet;
        sheet.setPriceMask(Tiv11_dm::priceMask(c.decimals));
        // 10,000 labels at 30 a sheet fill 333 sheets with 9,990 and leave 10 for the last.
        sheet.sheet().prepare(format, *rows, 1);
        times.layOutAndWrite(state, sheet.report(), pdf, timer);
        // The size can be read only once the PDF is written, and before dir goes out of scope,
        // since QTemporaryDir deletes its folder then.
        state.counters["pdf_kb"] = QFileInfo(pdf).size() / 1024.0;
        company.close();
        state.ResumeTiming();
    }
    state.counters["fill_ms"] = fillMs / double(state.iterations());
    times.count(state);
    state.SetItemsProcessed(state.iterations() * Products);
}

} // namespace

BENCHMARK(ProductLabelSheets)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
