/*
 * Times a financial statement from its run to laid-out pages, with amounts merged from two
 * companies. The setup writes a chart of accounts to each company and the statement definition to
 * the first alone, as tag rows plus an RTF text that carries the same tag numbers. The loop then
 * runs the statement module, passes its pages to the form and generates the report. The second
 * database is created here, so it is also dropped here.
 */
#include "bench/benchdatabases.h"
#include "foundation/connectionstring.h"
#include "ledger/tagutils.h"
#include "report/engine.h"
#include "report/rtf.h"
#include "statements/gl10_dm.h"
#include "statements/gl10_report.h"

#include <QTextCursor>
#include <QTextDocument>
#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

// A chart of `accounts` accounts (1000 upward) with every period column filled.
void fillChart(Connection& db, int accounts, int seed) {
    QStringList columns, values;
    for (const char* family : {"Glm_current", "Glm_budget", "Glm_ly"})
        for (int p = 1; p <= 14; ++p) {
            columns << QString::fromLatin1(family) + QString::number(p);
            // The seed makes the companies differ: for i = 10 and period 6, seed 1 gives 76 * 1.25
            // = 95 and seed 2 gives 86 * 1.25 = 107.5. The space after the percent sign keeps
            // QString::arg from taking the modulo for a placeholder.
            values << QStringLiteral("((i * %1 + %2) % 997) * 1.25").arg(p + seed).arg(p);
        }
    Transaction t(db);
    db.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE "
                           "i < ?) INSERT INTO glm (Glm_account, Glm_description, Glm_type, "
                           "Glm_currency, %1) SELECT 1000 + i, 'Account', 'Asset', 0, %2 FROM n")
                .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", "))),
            {accounts - 1});
    t.commit();
}

// A statement of `fields` fields whose ranges together cover the chart: detail fields of four
// types each over its slice of the chart, a level-1 total after every ten and a page break
// after every fifty.
void addStatement(Connection& db, int fields, int accounts) {
    QTextDocument doc;
    QTextCursor c(&doc);
    const char* types[] = {"03 Current month", "04 Year to Date", "17 Current vs. last year MTD",
                           "16 Current vs. budget YTD"};
    const char* totals[] = {"09 Total Current month", "10 Total Year to Date",
                            "21 Total current vs. last year MTD",
                            "20 Total current vs. budget YTD"};
    Transaction t(db);
    // Accounts should divide evenly by fields, as 5,000 by 200 does for a slice of 25; a remainder
    // would leave the end of the chart outside the ranges.
    const int slice = accounts / fields;
    for (int n = 1; n <= fields; ++n) {
        const bool total = n % 10 == 0;
        const int kind = (n / 10) % 4;
        // A range spans two slices because each tenth field is a total without accounts. Field 9
        // runs from 1200 to 1249 and so takes in the slice of field 10, and field 199 ends at
        // 5999, the last account.
        const QString list = total ? QString()
                                   : QStringLiteral("-%1\n@%2")
                                         .arg(1000 + (n - 1) * slice)
                                         .arg(1000 + (n - 1) * slice + slice - 1 + slice);
        db.exec(QStringLiteral("INSERT INTO glfstag (Glfstag_name, Glfstag_tag, "
                               "Glfstag_field_type, Glfstag_dbcr, Glfstag_total_level, "
                               "Glfstag_account_list) VALUES ('BENCH', ?, ?, 1, 1, ?)"),
                {n, QString::fromUtf8(total ? totals[kind] : types[kind]), list});
        c.insertText(QStringLiteral("Line %1 ").arg(n));
        // The tag in the text carries the same number n as the glfstag row above, which ties this
        // place in the text to its field definition.
        ledger::tags::InsertFieldTag(n, c);
        c.insertBlock();
        if (n % 50 == 0)
            ledger::tags::InsertPageBreak(c);
    }
    db.exec(QStringLiteral("INSERT INTO glfs (Glfs_name, Glfs_text) VALUES ('BENCH', ?)"),
            {report::writeRtf(doc)});
    t.commit();
}

// From the run to the laid-out pages of a statement of 200 fields over a 5,000-account chart,
// two companies merged.
void FinancialStatementTwoCompanies(benchmark::State& state) {
    const bool postgres = state.range(0) != 0;
    if (bench::withoutServer(state, postgres))
        return;
    constexpr int Accounts = 5000;
    constexpr int Fields = 200;
    bench::BenchDatabases databases(postgres, 971);
    {
        Connection maker(databases.system());
        createDatabaseFromScripts(maker, databases.sqlFolder(), SchemaDatabase::Company, 972);
    }
    const QString second = companyConnectionString(databases.system(), 972);
    {
        // Scoped so that both filling connections are gone before the statement runs.
        Connection first(databases.company());
        fillChart(first, Accounts, 1);
        addStatement(first, Fields, Accounts);
        Connection other(second);
        fillChart(other, Accounts, 2);
    }
    statements::Tgl10_dm dm(databases.system(), 971);
    dm.open();
    statements::StatementChoices choices;
    choices.report = QStringLiteral("BENCH");
    choices.period = 6;
    choices.companies = {971, 972};
    choices.text.fractions = true;
    choices.text.percentages = true;
    statements::Tgl10_qrfrm_bs form;
    for (auto _ : state) {
        const statements::ComputedStatement s = dm.run(choices);
        form.setPages(s.pages(), false);
        const report::RenderedDocument doc = report::ReportEngine().generate(form.report());
        benchmark::DoNotOptimize(doc);
    }
    // PostgreSQL refuses to drop a database that still has sessions, so the module is closed
    // before the second company goes.
    dm.close();
    Connection::dropCatalog(second);
}

} // namespace

BENCHMARK(FinancialStatementTwoCompanies)
    ->ArgName("postgres")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
