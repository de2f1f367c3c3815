/*
 * Measures printing saved invoices through a stored layout, one PDF file for each, on SQLite or
 * PostgreSQL. The setup stores clients, products, invoices and layout rows in one transaction, and
 * the loop reads them back over the same connection. An invoice is read, built into a form, laid
 * out and written, in that order, and each step adds its nanoseconds to a total of its own, so the
 * counters show where the time goes.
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

// Shared by the filling, the printing loop and the item count, which have to agree: the loop asks
// for invoice numbers 1 to 1000 and stops at one it cannot find.
constexpr int FormInvoices = 1000;
constexpr int FormLines = 5;

// 1,000 saved invoices of five lines for 100 clients and 50 products, and an invoice layout of
// 60 elements (header, detail line and footer).
void fillSavedInvoices(Connection& db) {
    Transaction t(db);
    db.exec("INSERT INTO ctrl (Ctrl_record_no, Ctrl_Decimal, Ctrl_PrInvKit) VALUES (1, 2, 1)");
    db.exec("INSERT INTO arterms (Arterms_code, Arterms_desc) VALUES (1, 'Net 30 days')");
    db.exec("INSERT INTO slsm (Slsm_code, Slsm_nom) VALUES ('S1', 'Mary Smith')");
    for (int c = 0; c < 100; ++c)
        db.execPrepared("INSERT INTO cli (Cli_code, Cli_name, Cli_adr1, Cli_city, Cli_prov, "
                        "Cli_postal_code, Cli_language, Cli_currency) VALUES (?, ?, '12 Main St', "
                        "'Ottawa', 'ON', 'K1A 0B1', '1', 0)",
                        {QStringLiteral("C%1").arg(c), QStringLiteral("Client number %1").arg(c)});
    for (int p = 0; p < 50; ++p)
        db.execPrepared("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                        "Ivprod_price1, Ivprod_um) VALUES ('AAA', ?, ?, 12.5, 'EA')",
                        {QStringLiteral("P%1").arg(p), QStringLiteral("Product %1").arg(p)});
    // Client and product numbers wrap round the rows made above: invoice 1000 belongs to C0, and
    // invoice 48 holds P48, P49, P0, P1 and P2.
    for (int i = 1; i <= FormInvoices; ++i) {
        const QString number = QString::number(i);
        // The header total matches five lines of 2 at 12.5, 5 * 25 = 125, and the grand total is
        // 125 + 6.25 + 12.47 = 143.72.
        db.execPrepared(
            "INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_date, Fahdr_slsm, "
            "Fahdr_terms, Fahdr_shp_nom, Fahdr_total, Fahdr_tax1, Fahdr_tax2, Fahdr_g_total) "
            "VALUES ('1', ?, ?, ?, 'S1', 1, 'Dock 4', 125, 6.25, 12.47, 143.72)",
            {number, QStringLiteral("C%1").arg(i % 100), QDate(2026, 3, 2)});
        for (int l = 0; l < FormLines; ++l)
            db.execPrepared("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, "
                            "Fadet_item_code, Fadet_desc, Fadet_qty_order, Fadet_qty_ship, "
                            "Fadet_price, Fadet_total, Fadet_tax1, Fadet_tax2) VALUES ('1', ?, "
                            "'AAA', ?, ?, 2, 2, 12.5, 25, 1.25, 2.49)",
                            {number, QStringLiteral("P%1").arg((i + l) % 50),
                             QStringLiteral("Product %1").arg((i + l) % 50)});
    }
    // The three band heights fill the page length exactly: 3.5 + 6 + 1.5 = 11.
    db.exec("INSERT INTO Fa1frm1 (Fafrm1_page_len, Fafrm1_page_width, Fafrm1_header_len, "
            "Fafrm1_detail_len, Fafrm1_footer_len) VALUES (11, 8.5, 3.5, 6, 1.5)");
    // 60 elements: 30 in the header, 12 on the detail line, 18 in the footer.
    QStringList header, detail, footer;
    // Header numbers start at 1, so they are padded to two digits, 1 becoming "01- entry"; the
    // other two lists hold only two-digit numbers and need no padding.
    for (int n : {1,  2,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                  17, 18, 19, 21, 22, 23, 24, 46, 59, 60, 61, 62, 63, 64, 70})
        header << QStringLiteral("%1- entry").arg(n, 2, 10, QLatin1Char('0'));
    for (int n : {47, 48, 49, 50, 51, 52, 53, 54, 55, 56, 67, 74})
        detail << QStringLiteral("%1- entry").arg(n);
    for (int n : {25, 26, 27, 28, 29, 30, 31, 32, 33, 40, 41, 42, 43, 44, 45, 72, 73, 94})
        footer << QStringLiteral("%1- entry").arg(n);
    // The bands share one set of placement arguments and differ only in their texts and band
    // letter.
    auto place = [&](const QStringList& texts, const char* band) {
        bench::placeLayoutRows(db, QStringLiteral("fa1frm"), QStringLiteral("Fafrm_"),
                               QStringLiteral("fa1frm2"), texts, band, 1.1, 9, 96);
    };
    place(header, "H");
    place(detail, "D");
    place(footer, "F");
    t.commit();
}

// Each invoice read, built from the layout and written to a PDF file of its own.
void PrintSavedInvoicesToPdf(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    bench::BenchDatabases databases(postgres, 1);
    Connection db(databases.company());
    fillSavedInvoices(db);
    // QTemporaryDir deletes the folder with its PDF files when the function ends, the early return
    // included.
    QTemporaryDir folder;
    qint64 bytes = 0;
    qint64 reading = 0, building = 0, layingOut = 0, writing = 0; // nanoseconds
    QElapsedTimer step;
    for (auto _ : state) {
        for (int i = 1; i <= FormInvoices; ++i) {
            step.start();
            const layouts::DocumentSelection selection{QStringLiteral("1"), QString::number(i)};
            std::optional<layouts::FormDocument> doc =
                layouts::readInvoiceDocument(db, selection, {}, QStringLiteral("yyyy/MM/dd"));
            // An empty result ends the run here, before the optional is dereferenced below.
            if (!doc) {
                state.SkipWithError("an invoice was not found");
                return;
            }
            // The layout is read again for each invoice, so its cost counts in read_s.
            const layouts::Layout layout =
                layouts::readInvoiceLayout(db, selection.kind, 0, false, folder.path());
            reading += step.nsecsElapsed();
            step.start();
            // The document is moved into the form, so doc must not be used after this line.
            layouts::InvoicePrintForm form(layout, std::move(*doc));
            building += step.nsecsElapsed();
            step.start();
            const report::RenderedDocument pages = report::ReportEngine().generate(form.report());
            layingOut += step.nsecsElapsed();
            step.start();
            const QString file = folder.filePath(QStringLiteral("fa%1.pdf").arg(i));
            report::writePdf(pages, file);
            writing += step.nsecsElapsed();
            // The size is looked up after the writing time has been added, which keeps it out of
            // pdf_s.
            bytes += QFileInfo(file).size();
        }
    }
    state.counters["pdf_kb"] = double(bytes) / 1024.0;
    state.counters["read_s"] = reading / 1e9;
    state.counters["build_s"] = building / 1e9;
    state.counters["layout_s"] = layingOut / 1e9;
    state.counters["pdf_s"] = writing / 1e9;
    // Counts a single pass, in line with the one iteration registered below; with more, this
    // figure and the summed counters would have to allow for the number of passes.
    state.SetItemsProcessed(FormInvoices);
}

} // namespace

BENCHMARK(PrintSavedInvoicesToPdf)
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
