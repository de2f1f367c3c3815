/*
 * Measures printing one very long purchase order, split into reading, layout and PDF writing.
 * fillLongOrder stores the order together with the layout it is printed from, and commits before
 * the timed loop. Each pass reads the document first, then the layout with the help of the
 * document, moves the document into the print form, renders it and writes the file. The stage
 * times add up across passes and are published as counters after the loop.
 */
#include "bench/benchdatabases.h"
#include "bench/layoutrows.h"
#include "foundation/connection.h"
#include "layouts/invoiceform.h"
#include "report/engine.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orvel;
using orvel::bench::withoutServer;

namespace {

constexpr int OrderLines = 2000;

// One purchase order of 2,000 lines over 200 products of a supplier who reads the second
// descriptions, and a purchase-order layout of 40 elements (header, detail line, footer).
void fillLongOrder(Connection& db) {
    // More than 2,000 rows are inserted one by one; a single transaction spares SQLite a commit
    // for each of them.
    Transaction t(db);
    db.exec("INSERT INTO ctrl (Ctrl_record_no) VALUES (1)");
    db.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_adr1, Sup_city, Sup_language, Sup_currency) "
            "VALUES ('S1', 'Paper Mill', '1 Mill Rd', 'Hull', '2', 0)");
    db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_fax) VALUES ('C1', 'Dock 4', '555-0101')");
    for (int p = 0; p < 200; ++p)
        db.execPrepared("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                        "Ivprod_desc_2, Ivprod_um) VALUES ('AAA', ?, ?, ?, 'EA')",
                        {QStringLiteral("P%1").arg(p), QStringLiteral("Product %1").arg(p),
                         QStringLiteral("Produit %1").arg(p)});
    // The total is written out as 50000 = 2,000 lines of 25, each 2 at 12.5. It does not follow
    // OrderLines by itself.
    db.exec("INSERT INTO cfhdr (Cfhdr_doc, Cfhdr_order_number, Cfhdr_supplier, Cfhdr_date, "
            "Cfhdr_shp_to, Cfhdr_shp_nom, Cfhdr_total) VALUES ('2', '1001', 'S1', '2026-03-02', "
            "'C1', 'Dock 4', 50000)");
    // The modulo keeps the item codes within P0 to P199, the products inserted above, so each of
    // them appears on ten lines.
    for (int l = 0; l < OrderLines; ++l)
        db.execPrepared(
            "INSERT INTO cfdet (Cfdet_doc, Cfdet_order_number, Cfdet_line_code, "
            "Cfdet_item_code, Cfdet_desc, Cfdet_qty_order, Cfdet_qty_received, "
            "Cfdet_price, Cfdet_discount, Cfdet_total, Cfdet_ant_del_date) VALUES "
            "('2', '1001', 'AAA', ?, ?, 2, 0, 12.5, 0, 25, '2026-04-01')",
            {QStringLiteral("P%1").arg(l % 200), QStringLiteral("Product %1").arg(l % 200)});
    db.exec("INSERT INTO cf1frm1 (Cffrm1_page_len, Cffrm1_page_width, Cffrm1_header_len, "
            "Cffrm1_detail_len, Cffrm1_footer_len) VALUES (11, 8.5, 3.5, 6, 1)");
    // 40 elements: 24 in the header, 10 on the detail line, 6 in the footer.
    QStringList header, detail, footer;
    // The number is padded to two digits, so 1 becomes "01- entry". 13 is left out here because it
    // is placed in the footer; the detail numbers below already have two digits and need no
    // padding.
    for (int n :
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19, 20, 21, 27, 28, 29, 49})
        header << QStringLiteral("%1- entry").arg(n, 2, 10, QLatin1Char('0'));
    for (int n : {22, 23, 24, 25, 26, 43, 44, 48, 51, 52})
        detail << QStringLiteral("%1- entry").arg(n);
    for (const char* text :
         {"13- Order total", "45- Page", "33- Text 1", "Total", "Page", "Thanks"})
        footer << QString::fromLatin1(text);
    // The bands share one table and the same placing values; only the texts and the band letter
    // differ.
    auto place = [&](const QStringList& texts, const char* band) {
        bench::placeLayoutRows(db, QStringLiteral("cf1frm"), QStringLiteral("Cffrm_"),
                               QStringLiteral("cf1frm2"), texts, band, 0.8, 9, 76);
    };
    place(header, "H");
    place(detail, "D");
    place(footer, "F");
    t.commit();
}

// The order read, built from the layout, laid out and written to PDF.
void PrintLongPurchaseOrderToPdf(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    bench::BenchDatabases databases(postgres, 1);
    Connection db(databases.company());
    fillLongOrder(db);
    QTemporaryDir folder;
    // Sums over all passes, not averages: with three passes of 0.4 s of reading each, read_s shows
    // 1.2, while the benchmark's own time is per pass.
    qint64 reading = 0, layingOut = 0, writing = 0; // nanoseconds
    int pages = 0;
    QElapsedTimer step;
    for (auto _ : state) {
        step.start();
        std::optional<layouts::FormDocument> doc = layouts::readPurchaseOrderDocument(
            db, QStringLiteral("1001"), {}, QStringLiteral("yyyy/MM/dd"));
        if (!doc) {
            state.SkipWithError("the order was not found");
            return;
        }
        // Reads through a pointer into doc, so it has to come before the move below, after which
        // the contents of doc must not be used.
        const layouts::Layout layout =
            layouts::readPurchaseOrderLayout(db, QString(), folder.path(), &doc->layout);
        reading += step.nsecsElapsed();
        step.start();
        layouts::PurchaseOrderPrintForm form(layout, std::move(*doc));
        const report::RenderedDocument rendered = report::ReportEngine().generate(form.report());
        layingOut += step.nsecsElapsed();
        pages = rendered.pageCount();
        // start() resets the timer, so each stage is measured from its own beginning.
        step.start();
        report::writePdf(rendered, folder.filePath(QStringLiteral("cf1001.pdf")));
        writing += step.nsecsElapsed();
    }
    state.counters["pages"] = pages;
    state.counters["read_s"] = reading / 1e9;
    state.counters["layout_s"] = layingOut / 1e9;
    state.counters["pdf_s"] = writing / 1e9;
}

} // namespace

// Argument 0 runs on SQLite, 1 on PostgreSQL.
BENCHMARK(PrintLongPurchaseOrderToPdf)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
