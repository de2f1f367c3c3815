/*
 * Times a statistics report from database rows to laid-out pages. The report definition is built
 * as text, and the fields it prints decide what the statistics source is asked to read. With the
 * timer paused, each iteration fills new databases; the timed part opens the source, builds the
 * report and generates the document. Paused again, it walks a second source to find the cost of
 * reading alone and writes the document as a PDF, adding both times to totals that are averaged at
 * the end.
 */
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "report/engine.h"
#include "reportwriter/reportbuilder.h"
#include "reportwriter/statisticssources.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::reportwriter;

namespace {

// A client/product statistics report of 10 columns and 4 totals over 100,000 rows of this
// year and 100,000 of the year before (2,000 clients, 20,000 products, a fifth of the clients
// in currency 2): the source read with every calculated field and the report laid out (the
// time); the read alone ("read_ms") and the PDF ("pdf_ms") are measured apart. Arg 0 SQLite, 1 PostgreSQL (ORVEL_BENCH_PG).
void fillStatistics(Connection& db) {
    Transaction t(db);
    db.exec("UPDATE ctrl SET Ctrl_curr2_name = 'Euro', Ctrl_curr2_rate = 1.25");
    for (int c = 0; c < 2000; ++c)
        db.execPrepared("INSERT INTO cli (Cli_code, Cli_name, Cli_currency) VALUES (?, ?, ?)",
                        {QStringLiteral("C%1").arg(c, 4, 10, QLatin1Char('0')),
                         QStringLiteral("Client %1").arg(c), c % 5 == 0 ? 2 : 0});
    for (int p = 0; p < 20000; ++p)
        db.execPrepared("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                        "Ivprod_desc_2) VALUES (?, ?, ?, ?)",
                        {QStringLiteral("L%1").arg(p % 20, 2, 10, QLatin1Char('0')),
                         QStringLiteral("I%1").arg(p, 5, 10, QLatin1Char('0')),
                         QStringLiteral("Product %1").arg(p), QStringLiteral("Produit %1").arg(p)});
    // Both tables use the same Svstatcp_ column names, so one column list fits either. It has 3
    // keys and 3 * 12 monthly columns, and the values below must be appended in that order: sales,
    // cost, quantity.
    for (const char* table : {"svstatcp", "psvstatcp"}) {
        QStringList columns{"Svstatcp_client", "Svstatcp_line_code", "Svstatcp_item_code"};
        for (const char* stem : {"dols", "cost", "Qty"})
            for (int i = 1; i <= 12; ++i)
                columns << QStringLiteral("Svstatcp_%1%2").arg(QLatin1String(stem)).arg(i);
        QList<QVariantList> rows;
        for (int r = 0; r < 100000; ++r) {
            // Fifty consecutive rows share a client and have different products: row 20,057 is
            // client C0401 with product 57, code L17 and item I00057. The line code uses the same
            // formula as in ivprod, or the row would not match its product.
            const int p = r % 20000;
            QVariantList v{QStringLiteral("C%1").arg(r / 50, 4, 10, QLatin1Char('0')),
                           QStringLiteral("L%1").arg(p % 20, 2, 10, QLatin1Char('0')),
                           QStringLiteral("I%1").arg(p, 5, 10, QLatin1Char('0'))};
            // Month 1 has sales of 100.25, cost of 60.50 and quantity 1; month 12 has 111.25,
            // 71.50 and 12. The amounts are passed as text, which keeps their decimals exact up to
            // the database.
            for (int i = 0; i < 12; ++i)
                v << QStringLiteral("%1.25").arg(100 + i);
            for (int i = 0; i < 12; ++i)
                v << QStringLiteral("%1.50").arg(60 + i);
            for (int i = 0; i < 12; ++i)
                v << double(i + 1);
            rows << v;
        }
        db.insertRows(QStringLiteral("INSERT INTO %1 (%2)").arg(QLatin1String(table), columns.join(", ")),
                      rows);
    }
    t.commit();
}

ReportDefinition clientProductDefinition() {
    ReportDefinition d;
    d.titles = {"Sales by client and product", "", "", ""};
    d.landscape = true;
    const char* const columns[][3] = {
        {"client", "Client", "60"},     {"cli_name", "Name", "120"},
        {"Line_code", "Line", "40"},    {"Item_code", "Item", "70"},
        {"desc", "Description", "150"}, {"dols1", "Sales 1", "80"},
        {"cost1", "Cost 1", "80"},      {"profit1", "Profit 1", "80"},
        {"dolsytd", "Sales YTD", "90"}, {"dolsytd_ly", "Last year", "90"}};
    // Each list holds one line per printed item: name, quoted caption, left and width for
    // headings, and name, left and width for the other two. A detail's name takes the suffix f and
    // a total's the suffix total.
    QStringList headings, details, totals;
    int left = 0;
    for (const auto& c : columns) {
        const int width = QString::fromLatin1(c[2]).toInt();
        headings << QStringLiteral("%1,\"%2\",%3,%4").arg(c[0], c[1]).arg(left).arg(width);
        details << QStringLiteral("%1f,%2,%3").arg(c[0]).arg(left).arg(width);
        // Picks dols1, cost1, dolsytd and dolsytd_ly; profit1 has no total.
        if (QLatin1String(c[0]).startsWith(QLatin1String("dols")) ||
            QLatin1String(c[0]) == QLatin1String("cost1"))
            totals << QStringLiteral("%1total,%2,%3").arg(c[0]).arg(left).arg(width);
        // A gap of 5 separates the columns. Sales 1 therefore starts at 465, the five widths
        // before it (440) plus five gaps, and its total line reads dols1total,465,80.
        left += width + 5;
    }
    d.headings = headings.join('\n');
    d.details = details.join('\n');
    d.totals = totals.join('\n');
    return d;
}

void ReportWriterClientProduct(benchmark::State& state) {
    const bool postgres = state.range(0) == 1;
    if (bench::withoutServer(state, postgres))
        return;
    double pdfMs = 0, readMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench::BenchDatabases databases(postgres, 1);
        Connection company(databases.company());
        company.open();
        fillStatistics(company);
        ReportCurrency currency;
        currency.rates = CurrencyRates::fromCompany(1, 1.25, 1, 1);
        currency.conversion = 1;
        BuildOptions options;
        options.type = QStringLiteral("svcp");
        options.currency = 1;
        StatisticsSelection selection;
        // Taken from the same definition as the report, so the source is asked for the fields that
        // are printed.
        selection.fields = printedFields(clientProductDefinition(), options.type);
        state.ResumeTiming();
        auto source = openStatisticsSource(company, options.type, std::nullopt, selection,
                                           currency, QStringLiteral("Non-stock"));
        auto report = buildReport(clientProductDefinition(), *source, options);
        const auto doc = report::ReportEngine().generate(*report);
        state.PauseTiming();
        state.counters["pages"] = doc.pageCount();
        QElapsedTimer read;
        read.start();
        // A second source, since the first was already read for the report. The loop body is empty
        // because moving through the rows is the work being measured.
        auto walk = openStatisticsSource(company, options.type, std::nullopt, selection, currency,
                                         QStringLiteral("Non-stock"));
        for (walk->first(); !walk->eof(); walk->next()) {
        }
        readMs += read.nsecsElapsed() / 1e6;
        QTemporaryDir dir;
        QElapsedTimer timer;
        timer.start();
        report::writePdf(doc, dir.filePath("report.pdf"));
        pdfMs += timer.nsecsElapsed() / 1e6;
        company.close();
        // The timer must be running when the loop ends, because the library then pauses it itself.
        state.ResumeTiming();
    }
    state.counters["pdf_ms"] = pdfMs / double(state.iterations());
    state.counters["read_ms"] = readMs / double(state.iterations());
    // Counts the 100,000 rows of this year's table for each iteration; the previous year's rows
    // are not added.
    state.SetItemsProcessed(state.iterations() * 100000);
}

} // namespace

BENCHMARK(ReportWriterClientProduct)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
