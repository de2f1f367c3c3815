#pragma once

#include "foundation/connection.h"
#include "foundation/dialect.h"

#include <optional>

namespace orvel {

// Reads that join tables filled just before (a company's first days, a benchmark's books),
// whose statistics the server may not have yet, planned without them: a transaction that only
// reads, begun with SqlDialect::planWithoutStatistics (joins hashed whatever the counts), ended
// by commit(). Nothing changes inside a caller's transaction (the settings would outlive the
// reads) nor where the engine plans without statistics anyway (SQLite). A driver query read in
// it must be read to its end before commit().
class ReadsWithoutStatistics {
public:
    explicit ReadsWithoutStatistics(Connection& c) {
        const QString plan = c.dialect().planWithoutStatistics();
        if (plan.isEmpty() || c.inTransaction())
            return;
        m_transaction.emplace(c);
        c.exec(plan);
    }
    void commit() {
        if (m_transaction)
            m_transaction->commit();
        m_transaction.reset();
    }

private:
    std::optional<Transaction> m_transaction;
};

} // namespace orvel
