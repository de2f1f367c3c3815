#pragma once

// The product file the inventory benchmarks run on.

#include "bench/benchdatabases.h"

namespace orvel::bench {

// An installation of its own with a product file of `products` products spread over `lines`
// line codes (L10, L11, ...), three stock rows each (BenchDatabases: a temporary folder on
// SQLite, schemas of the ORVEL_BENCH_PG database on PostgreSQL).
class ProductFile : public BenchDatabases {
public:
    ProductFile(bool postgres, int products, int lines = 50) : BenchDatabases(postgres, 700) {
        Connection db(company());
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
};

} // namespace orvel::bench
