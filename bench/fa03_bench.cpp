/*
 * Times a yearly invoice register from database read to laid-out pages, on SQLite or PostgreSQL.
 * The fixture fills a company inside one transaction, and the benchmark then opens its own
 * connection, so the rows must be committed before the data module reads them. Each pass hands the
 * register from the module to the report form, which the report engine turns into pages. Filling
 * the company stays outside the timed loop.
 */
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "invoicing/fa03_dm.h"
#include "invoicing/fa03_report.h"
#include "report/engine.h"

#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::invoicing;
using orvel::bench::withoutServer;

namespace {

// A company with 200 clients (one in ten billed in a foreign currency) and `documents`
// invoices of five lines each in 2026, spread over two stores and the service invoices.
class RegisterCompany : public bench::BenchDatabases {
public:
    RegisterCompany(bool postgres, int documents) : BenchDatabases(postgres, 704) {
        Connection db(company());
        Transaction t(db);
        // The UPDATE below changes only rows that exist, so an empty ctrl table first gets one to
        // carry the currency rate and payment names.
        if (!db.scalar("SELECT COUNT(*) FROM ctrl").toInt())
            db.exec("INSERT INTO ctrl (Ctrl_fa_invoice) VALUES (0)");
        db.exec("UPDATE ctrl SET Ctrl_curr1_name = 'USD', Ctrl_curr1_rate = 1.25, "
                "Ctrl_pmt_name1 = 'Cash', Ctrl_pmt_name2 = 'Visa'");
        db.exec("INSERT INTO ivmag (Ivmag_store_number, Ivmag_store_name) VALUES (1, 'Main'), "
                "(2, 'North')");
        for (int c = 0; c < 200; ++c)
            db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_currency, Cli_Inactive) VALUES (?, "
                    "'Client', ?, 0)",
                    {QStringLiteral("C%1").arg(c, 4, 10, QLatin1Char('0')), c % 10 == 0 ? 1 : 0});
        for (int d = 0; d < documents; ++d) {
            const QString number = QStringLiteral("%1").arg(d + 1, 7, 10, QLatin1Char('0'));
            // Stores rotate by invoice: d = 0 gives store 1, d = 1 store 2 and d = 2 a null store.
            const QVariant store = d % 3 == 2 ? QVariant() : QVariant(d % 3 + 1);
            // The day never passes 28, so the date is valid in each month: d = 59 gives month 12
            // and day 4.
            db.execPrepared("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, "
                            "Fahdr_date, Fahdr_store, Fahdr_slsm, Fahdr_pmt1, Fahdr_pmt2) VALUES "
                            "('1', ?, ?, ?, ?, 'R1', 50, 25.5)",
                            {number, QStringLiteral("C%1").arg(d % 200, 4, 10, QLatin1Char('0')),
                             QDate(2026, d % 12 + 1, d % 28 + 1), store});
            for (int l = 0; l < 5; ++l)
                db.execPrepared("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, "
                                "Fadet_item_code, Fadet_desc, Fadet_qty_ship, Fadet_price, "
                                "Fadet_discount, Fadet_tax1, Fadet_tax2, Fadet_total, Fadet_cost) "
                                "VALUES ('1', ?, 'AB ', ?, 'Product', 2, 10.5, 0, 1.05, 2.1, 21, "
                                "12.25)",
                                {number, QString::number(l)});
        }
        t.commit();
    }
};

// The whole year's invoices of every store, converted to the home currency: read, computed,
// loaded into the report and laid out into pages.
void DocumentRegister(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (withoutServer(state, postgres))
        return;
    const int documents = static_cast<int>(state.range(1));
    RegisterCompany company(postgres, documents);
    Connection db(company.company());
    Tfa03_dm dm(db);
    dm.open();
    RegisterSelection s;
    s.fromDate = QDate(2026, 1, 1);
    s.toDate = QDate(2026, 12, 31);
    s.conversion = 1;
    RegisterPrint p;
    p.lines = QStringList(26, QStringLiteral("x"));
    p.paymentNames = dm.settings().paymentNames;
    Tfa03_qrfrm form;
    int pages = 0;
    for (auto _ : state) {
        const Register reg = dm.read(s);
        // The selection spans the whole of 2026 and names no store, so each invoice created must
        // come back; with fewer, the time would describe less work.
        if (int(reg.documents.size()) != documents) {
            state.SkipWithError("documents missing");
            return;
        }
        form.load(reg, p);
        pages = report::ReportEngine().generate(form.report()).pageCount();
    }
    state.counters["pages"] = pages;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * documents);
}

} // namespace

// The first argument selects PostgreSQL when it is not 0, the second is the invoice count.
// Wall-clock time matters because a PostgreSQL server works in another process, whose effort this
// process's CPU time leaves out.
BENCHMARK(DocumentRegister)
    ->Args({0, 10000})
    ->Args({1, 10000})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
