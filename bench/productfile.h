#pragma once

// The product file the inventory benchmarks run on.

#include "foundation/connection.h"
#include "foundation/schemascripts.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace orvel::bench {

// An installation of its own with a product file of `products` products spread over `lines`
// line codes (L10, L11, ...), three stock rows each: in a temporary folder (SQLite) or in
// schemas of the PostgreSQL database named by ORVEL_BENCH_PG (dropped again afterwards).
class ProductFile {
public:
    ProductFile(bool postgres, int products, int lines = 50) {
        ConnectionString cs;
        if (postgres) {
            cs = ConnectionString::parse(qEnvironmentVariable("ORVEL_BENCH_PG"));
        } else {
            cs.set(QStringLiteral("Provider"), QStringLiteral("SQLite"));
            cs.set(QStringLiteral("Data Source"), m_dir.path());
        }
        cs.set(QStringLiteral("Initial Catalog"), QStringLiteral("Torvanik"));
        m_system = cs.toString();
        m_company = companyConnectionString(m_system, 700);
        const QString sql =
            qEnvironmentVariable("ORVEL_SOURCE_DIR", QStringLiteral(ORVEL_SOURCE_DIR_DEFAULT)) +
            QStringLiteral("/sql");
        for (const QString& c : {m_company, m_system})
            if (Connection::catalogExists(c))
                Connection::dropCatalog(c);
        Connection maker(m_system);
        createDatabaseFromScripts(maker, sql, SchemaDatabase::System);
        createDatabaseFromScripts(maker, sql, SchemaDatabase::Company, 700);
        Connection db(m_company);
        Transaction t(db);
        db.exec("INSERT INTO glm (Glm_account, Glm_description) VALUES (1000, 'Sales')");
        for (int store : {1, 2, 3})
            db.exec("INSERT INTO ivmag (Ivmag_store_number, Ivmag_inv_account) VALUES (?, 1000)",
                    {store});
        db.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                "Ivprod_sales_accnt, Ivprod_cost_accnt, Ivprod_kit, Ivprod_inactive, "
                "Ivprod_price1) SELECT 'L' || CAST(i % ? + 10 AS TEXT), "
                "CAST(100000 + i AS TEXT), 'Product', 1000, 1000, 0, 0, 9.95 FROM n",
                {products - 1, lines});
        db.exec(
            "INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, Ivinv_min, "
            "Ivinv_ytd_sold) SELECT p.Ivprod_line_code, p.Ivprod_item_code, m.Ivmag_store_number, "
            "0, 0 FROM ivprod p CROSS JOIN ivmag m");
        t.commit();
    }
    ~ProductFile() {
        for (const QString& c : {m_company, m_system})
            Connection::dropCatalog(c);
    }
    const QString& system() const { return m_system; }
    const QString& company() const { return m_company; }

private:
    QTemporaryDir m_dir;
    QString m_system, m_company;
};

inline bool withoutServer(benchmark::State& state, bool postgres) {
    if (postgres && qEnvironmentVariableIsEmpty("ORVEL_BENCH_PG")) {
        state.SkipWithError("ORVEL_BENCH_PG is not set");
        return true;
    }
    return false;
}

} // namespace orvel::bench
