/*
 * Times an aging report in two stages, reading with aging and then layout, on either database.
 * AgingBooks first writes the control row with the aging limits, then suppliers and their items,
 * and finally moves part of the items to other dates. The benchmark reads those settings back
 * through its own connection, ages the items at a fixed date and hands the rows and the grand
 * total to the form. Fixed dates keep the result independent of the day it runs.
 */
#include "bench/benchdatabases.h"
#include "foundation/connection.h"
#include "payables/ap06_dm.h"
#include "payables/ap06_report.h"
#include "report/engine.h"

#include <QElapsedTimer>
#include <benchmark/benchmark.h>

using namespace orvel;
using namespace orvel::payables;

namespace {

// 2,000 suppliers with 50 open items each (100,000): 25 invoices of 100.00 spread over the
// past year, each followed by a payment of 40.00 a few days later.
struct AgingBooks {
    explicit AgingBooks(bool postgres) : databases(postgres, 1) {
        Connection db(databases.company());
        Transaction t(db);
        db.exec("INSERT INTO ctrl (Ctrl_record_no, Ctrl_ap_days1, Ctrl_ap_days2, Ctrl_ap_days3, "
                "Ctrl_ap_days4, Ctrl_ap_days5, Ctrl_ap_dname1, Ctrl_ap_dname2, Ctrl_ap_dname3, "
                "Ctrl_ap_dname4, Ctrl_ap_dname5) VALUES (1, 30, 60, 90, 120, 150, 'Current', "
                "'31-60', '61-90', '91-120', 'Over 120')");
        const QString numbers = QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
            "SELECT i FROM n");
        // A template inside a template: its %1 is filled with the expression for the supplier's
        // index, "i" for the suppliers and "i / 50" for the items. Item 101 thus belongs to
        // S100002 and, being odd, is the payment of -40 on invoice 100050, the invoice that item
        // 100 opened.
        const QString code = QStringLiteral("'S' || CAST(100000 + %1 AS text)");
        // The stored balance of 1500 equals the sum of the items created below: 25 * 100 - 25 *
        // 40. Change the amounts or the item count and this figure has to follow.
        db.exec(QStringLiteral("INSERT INTO sup (Sup_code, Sup_name, Sup_current_bal, "
                               "Sup_currency, Sup_inactive) "
                               "SELECT %1, 'Supplier', 1500, 0, 0 FROM (%2) AS c")
                    .arg(code.arg(QStringLiteral("i")), numbers.arg(1999)));
        // Item i: supplier i / 50, invoice (i / 2); even items are invoices, odd ones payments.
        db.exec(QStringLiteral("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_ref, Cap_date, "
                               "Cap_type, Cap_du_date, Cap_amount, Cap_PO) "
                               "SELECT %1, CAST(100000 + i / 2 AS text), 'R', ?, "
                               "CASE WHEN i %% 2 = 0 THEN '1' ELSE '2' END, ?, "
                               "CASE WHEN i %% 2 = 0 THEN 100 ELSE -40 END, '' FROM (%2) AS c")
                    .arg(code.arg(QStringLiteral("i / 50")), numbers.arg(99999))
                    .replace(QStringLiteral("%%"), QStringLiteral("%")),
                {QDate(2026, 1, 15), QDate(2026, 2, 14)});
        // Spread the dates over the year so every column gets rows.
        db.exec("UPDATE cap SET Cap_date = ? WHERE Cap_seq % 5 = 1", {QDate(2026, 4, 20)});
        db.exec("UPDATE cap SET Cap_date = ? WHERE Cap_seq % 5 = 2", {QDate(2026, 5, 25)});
        // Remainders 0 and 4 are not updated and keep 15 January. Counted to the aging date of 30
        // June, the four entry dates lie 166, 71, 36 and 10 days back.
        db.exec("UPDATE cap SET Cap_date = ? WHERE Cap_seq % 5 = 3", {QDate(2026, 6, 20)});
        t.commit();
    }
    bench::BenchDatabases databases;
};

// The detailed aging of every supplier at a date: the rows read and aged, then laid out.
void PayableAgingDetailed(benchmark::State& state, bool postgres) {
    if (bench::withoutServer(state, postgres))
        return;
    AgingBooks books(postgres);
    Connection db(books.databases.company());
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        PayableAgingSelection s;
        s.agingDate = QDate(2026, 6, 30);
        s.today = QDate(2026, 7, 15);
        const PayableAging aging = payableAging(db, PayableAgingSettings::read(db), s,
                                                {"Pur", "Pay", "Adj", "Deb", "Cre", "Dis"});
        auto rows = payableAgingRows(aging);
        // The first figure covers reading the settings, aging the items and building the report
        // rows; the timer then starts again for the form and its layout.
        const qint64 read = timer.restart();
        Tap06_qrfrm form(false);
        form.setSource(rows.get());
        form.prepare("Company", "ADMIN", "2026-06-30", {"1", "2", "3", "4", "5"}, 0, false,
                     aging.total);
        const report::RenderedDocument doc = report::ReportEngine().generate(form.report());
        state.counters["aging_ms"] = double(read);
        state.counters["layout_ms"] = double(timer.elapsed());
        state.counters["pages"] = double(doc.pageCount());
        // 2,000 suppliers times 50 items; a run that ages fewer or more rows is reported as an
        // error instead of a time.
        if (aging.suppliers.size() != 2000 || rows->rowCount() != 100000)
            state.SkipWithError("unexpected number of suppliers or rows");
    }
}

} // namespace

BENCHMARK_CAPTURE(PayableAgingDetailed, SQLite, false)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(PayableAgingDetailed, PostgreSQL, true)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
