#pragma once

// What the tests of the chart of accounts share: accounts that may not be deleted.
#include "foundation/connection.h"
#include "ledger/journalwriter.h"

namespace orvel::test {

// Puts 1020 and 1040 in use by a posted entry, 1040's ledger line removed (a journal line
// whose ledger line is gone, as after a purge, still keeps its account), and gives 1200 an
// opening balance; 1000 stays free to delete.
inline void putAccountsInUse(Connection& company) {
    ledger::JournalEntry e;
    e.journal = ledger::Journal::General;
    e.period = 3;
    e.reference = "J1";
    e.date = QDate(2026, 3, 3);
    e.lines = {{1020, *Currency::parse("5"), Currency(), "", std::nullopt, false},
               {1040, Currency(), *Currency::parse("5"), "", std::nullopt, false}};
    ledger::JournalWriter(company).post(e);
    company.exec("DELETE FROM gla WHERE Gla_accnt = 1040");
    company.exec("UPDATE glm SET Glm_current14 = 0.01 WHERE Glm_account = 1200");
}

} // namespace orvel::test
