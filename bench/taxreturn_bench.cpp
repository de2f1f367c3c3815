/*
 * Times two tax reports, the return by date and the VAT summary, over books that SQL fills. Each
 * benchmark opens a company, seeds it in one transaction that is committed before the timed loop,
 * then runs its report once per iteration. Recursive counters generate the rows, and their
 * arithmetic fixes every account, date and amount, so each run starts from the same figures.
 */
#include "bench/ledgercompany.h"
#include "ledger/gl16_dm.h"
#include "ledger/vatreport.h"

#include <QDate>
#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

// The sales-tax return by date over a ledger of `lines` gla lines dated through 2026 on 50
// accounts (ten of them revenue accounts), one line in 40 marked as a tax payment; the GST/HST
// return covers the whole year, the QST return its first quarter.
void TaxReturnByDate(benchmark::State& state) {
    const int lines = int(state.range(0));
    bench::LedgerCompany company(false, 818);
    {
        Transaction t(company.db);
        company.db.exec("UPDATE glm SET Glm_type = CASE WHEN Glm_account >= 1040 THEN 'Revenue' "
                        "ELSE 'Liability' END");
        company.db.exec(
            "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
            "INSERT INTO gla (Gla_accnt, Gla_period, Gla_jrnl, Gla_date, Gla_reference, "
            "Gla_amount, Gla_type, Gla_Sort, Gla_TaxPayment) "
            "SELECT 1000 + (i / 2 + (i % 2) * 7) % 50, 1 + (i / 2) % 12, 1 + (i / 2) % 4, "
            "date('2026-01-01', '+' || ((i / 2) % 365) || ' days'), 'B', "
            "(1 - 2 * (i % 2)) * ((i / 2) % 997 + 1) * 1.25, 'T', CAST(i AS TEXT), "
            "CASE WHEN (i / 2) % 40 = 0 THEN 1 ELSE 0 END FROM n",
            {lines - 1});
        t.commit();
    }
    const ledger::TaxReturnAccounts accounts{1010, 1013, 1011, 1014, 1012};
    const ledger::TaxReturnDates dates{QDate(2026, 1, 1), QDate(2026, 12, 31), QDate(2026, 1, 1),
                                       QDate(2026, 3, 31)};
    for (auto _ : state) {
        const ledger::TaxWorksheet w = ledger::worksheetByDate(company.db, accounts, dates, {});
        benchmark::DoNotOptimize(w.total());
    }
}

// The VAT summary over `rows` tax-report rows dated through 2026, three quarters of them on
// sales, on ten tax codes.
void VatSummary(benchmark::State& state) {
    const int rows = int(state.range(0));
    bench::LedgerCompany company(false, 819);
    {
        Transaction t(company.db);
        for (const char* rates : {"taxrates", "taxratesP"})
            company.db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT "
                                           "i + 1 FROM n WHERE i < 10) INSERT INTO %1 "
                                           "(TaxRates_Code, TaxRates_Description, TaxRates_Rate) "
                                           "SELECT i, 'Code ' || i, i * 2.5 FROM n")
                                .arg(QLatin1String(rates)));
        const int sales = rows * 3 / 4;
        // Of 200,000 rows, 150,000 go to TaxRep and 50,000 to TaxRepP. Codes 1 to 10 take turns,
        // and one row in nine is negative in both gross and VAT. VAT is 5% of gross (0.0625 /
        // 1.25) whatever rate the code carries.
        for (const auto& [table, count] : {std::pair{"TaxRep", sales}, {"TaxRepP", rows - sales}})
            company.db.exec(
                QStringLiteral(
                    "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                    "INSERT INTO %1 (TaxRep_Code, TaxRep_Reference, TaxRep_Date, TaxRep_Gross, "
                    "TaxRep_VAT, TaxRep_TypeCode, TaxRep_Purchase) SELECT 1 + i % 10, 'D' || i, "
                    "date('2026-01-01', '+' || (i % 365) || ' days'), "
                    "CASE WHEN i % 9 = 0 THEN -1 ELSE 1 END * (i % 997 + 1) * 1.25, "
                    "CASE WHEN i % 9 = 0 THEN -1 ELSE 1 END * (i % 997 + 1) * 0.0625, 3, 0 FROM n")
                    .arg(QLatin1String(table)),
                {count - 1});
        t.commit();
    }
    for (auto _ : state) {
        const ledger::VatSummary s =
            ledger::vatSummary(company.db, QDate(2026, 1, 1), QDate(2026, 12, 31));
        // Ten codes on two sides make 20 lines. A code shows up on a side only if its table has a
        // row for it, so each table needs at least ten rows.
        if (s.rows.size() != 20)
            state.SkipWithError("not one line per code and side");
        benchmark::DoNotOptimize(s.vatDue());
    }
}

} // namespace

BENCHMARK(TaxReturnByDate)
    ->ArgNames({"gla"})
    ->Arg(1000000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(VatSummary)
    ->ArgNames({"rows"})
    ->Arg(200000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
