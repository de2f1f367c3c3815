#pragma once

#include <QString>

class QWidget;

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// The budget pick list "List of budgets" over `owner`, translated in the session's language;
// returns the budget chosen (empty: none). With `hideAdd` its Add/Edit button stays hidden
// (the session's detail flag is 0 while it is shown).
QString pickBudget(QWidget* owner, Connection& company, bool hideAdd);

} // namespace orvel::ledger
