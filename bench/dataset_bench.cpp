// Datasets on SQLite: opening a 100,000-row table and showing its first 50 rows in a grid,
// opening and walking it, and posting 10,000 new rows in one transaction.
// Run: build/bench/orvel_bench --benchmark_filter=Dataset
#include "forms/datasetmodel.h"
#include "foundation/connection.h"
#include "foundation/dataset.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace orvel;

namespace {

// A throwaway SQLite database with one product table, shared by the dataset benchmarks. Each
// benchmark makes its own, so rows posted by one are not seen by another.
class Place {
public:
    Place() {
        const QString folder = QDir(m_dir.path()).filePath(QStringLiteral("db"));
        QDir().mkpath(folder);
        m_string =
            QStringLiteral("Provider=SQLite;Data Source=%1;Initial Catalog=Bench").arg(folder);
        // The folder has to exist before the catalog is created in it, and the catalog before the
        // connection runs its first batch.
        Connection::createCatalog(m_string);
        db.setConnectionString(m_string);
        // The double-brace markers are not SQL; they are left for executeBatch to turn into column
        // types. The unique index covers the two columns the reading benchmarks sort by, and it
        // obliges every writer to make distinct line and item pairs.
        db.executeBatch("CREATE TABLE ivprod (Ivprod_id {{IDENTITY}}, Ivprod_line_code "
                        "{{TEXT 3}} NOT NULL, Ivprod_item_code {{TEXT 20}} NOT NULL, "
                        "Ivprod_desc {{TEXT 40}}, Ivprod_price {{MONEY}}, Ivprod_onhand {{FLOAT}}, "
                        "Ivprod_inactive {{BIT}}, Ivprod_date {{DATE}});"
                        "CREATE UNIQUE INDEX ivprod_code ON ivprod (Ivprod_line_code, "
                        "Ivprod_item_code)");
    }
    // Item codes come from the row number alone, so one call makes no duplicate, but a second call
    // on the same Place would repeat them and break the unique index. Row 12 becomes L2, ITEM12,
    // with 6.0 on hand, inactive, dated January 13, 2024.
    void fill(int rows) {
        Transaction t(db);
        for (int i = 0; i < rows; ++i)
            db.exec("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc, "
                    "Ivprod_price, Ivprod_onhand, Ivprod_inactive, Ivprod_date) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)",
                    {QStringLiteral("L%1").arg(i % 10), QStringLiteral("ITEM%1").arg(i),
                     QStringLiteral("Product number %1").arg(i),
                     QVariant::fromValue(Currency::fromRaw(i * 125)), i * 0.5, i % 2 == 0,
                     QDate(2024, 1, 1).addDays(i % 365)});
        t.commit();
    }

    // Declared before the connection so that it is destroyed after it: the database is closed
    // before its folder is removed.
    QTemporaryDir m_dir;
    QString m_string;
    Connection db;
};

// What a list screen does when it opens: the dataset, the grid's model, the text of every cell
// of the first 50 rows.
void DatasetOpenAndShowFirst50Of100k(benchmark::State& state) {
    Place place;
    place.fill(100000);
    for (auto _ : state) {
        // Made anew in each iteration, so no rows fetched by the previous one are reused.
        Dataset ds(place.db);
        ds.setTableName(QStringLiteral("ivprod"));
        ds.setOrderBy(QStringLiteral("Ivprod_line_code, Ivprod_item_code"));
        // SQLite has no date or boolean storage type of its own, so the dataset is told these
        // types, and before it opens.
        ds.declareField(QStringLiteral("Ivprod_date"), FieldType::Date);
        ds.declareField(QStringLiteral("Ivprod_inactive"), FieldType::Bool);
        ds.open();
        DatasetModel model(ds);
        qsizetype characters = 0;
        for (int row = 0; row < 50; ++row)
            for (int column = 0; column < model.columnCount(); ++column)
                characters += model.data(model.index(row, column)).toString().size();
        // The character count proves that cells really gave text; a model with rows but empty
        // cells would otherwise pass as a fast run.
        if (model.rowCount() < 50 || characters == 0)
            state.SkipWithError("the first rows are missing");
        benchmark::DoNotOptimize(characters);
    }
}
BENCHMARK(DatasetOpenAndShowFirst50Of100k)->Unit(benchmark::kMillisecond)->Iterations(10);

void DatasetOpenAndWalk100k(benchmark::State& state) {
    Place place;
    place.fill(100000);
    // Summed over the iterations and divided at the end, so open_ms is an average, and the walk's
    // share is the reported time less this figure.
    double openMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        Dataset ds(place.db);
        ds.setTableName(QStringLiteral("ivprod"));
        ds.setOrderBy(QStringLiteral("Ivprod_line_code, Ivprod_item_code"));
        ds.declareField(QStringLiteral("Ivprod_date"), FieldType::Date);
        ds.open();
        openMs += timer.nsecsElapsed() / 1e6;
        Currency total;
        qint64 items = 0;
        // Looked up once, outside the loop: the reference follows the dataset's current row, so
        // the walk does not pay for a search by name on each row.
        Field& price = ds.field(QStringLiteral("Ivprod_price"));
        for (ds.first(); !ds.eof(); ds.next()) {
            total += price.asCurrency();
            ++items;
        }
        if (items != 100000)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(total);
    }
    state.counters["open_ms"] = openMs / static_cast<double>(state.iterations());
}
BENCHMARK(DatasetOpenAndWalk100k)->Unit(benchmark::kMillisecond)->Iterations(3);

void DatasetPost10kInOneTransaction(benchmark::State& state) {
    Place place;
    // Lives outside the loop because the iterations share one table. The line codes B0, B1 and B2
    // keep N0 to N9999 unique in each round; a counter reset inside the loop would collide in the
    // second one.
    int batch = 0;
    for (auto _ : state) {
        Dataset ds(place.db);
        ds.setTableName(QStringLiteral("ivprod"));
        // A condition that no row meets opens the dataset empty, so rows from earlier rounds are
        // not read and only the appending is measured.
        ds.setWhere(QStringLiteral("1 = 0"));
        ds.open();
        Transaction t(place.db);
        for (int i = 0; i < 10000; ++i) {
            ds.append();
            ds.field(QStringLiteral("Ivprod_line_code")).setValue(QStringLiteral("B%1").arg(batch));
            ds.field(QStringLiteral("Ivprod_item_code")).setValue(QStringLiteral("N%1").arg(i));
            ds.field(QStringLiteral("Ivprod_desc")).setValue(QStringLiteral("New product"));
            ds.field(QStringLiteral("Ivprod_price")).setAsCurrency(Currency::fromRaw(i));
            ds.field(QStringLiteral("Ivprod_date")).setAsDate(QDate(2024, 6, 30));
            ds.post();
        }
        // Inside the timed loop, so the cost of the commit is part of the result.
        t.commit();
        ++batch;
    }
}
BENCHMARK(DatasetPost10kInOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
