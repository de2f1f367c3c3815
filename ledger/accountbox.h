#pragma once

#include "forms/choicespec.h"

class QLabel;
class QToolButton;
class QWidget;

namespace orvel {
class TVeltranaMaskEdit;
}

namespace orvel::ledger {

// The chart of accounts as the list of a declared account box: the number chosen goes into
// the box, which keeps the focus.
ChoicePick accountList();

// The range of accounts of a report's choices, declared: "From account" (Label1, Edit1,
// SearchBtn1) and "To account" (Label2, Edit2, SearchBtn2), each with the chart of accounts as
// its list, the list buttons in a column of their own.
ChoiceSpec accountRangeChoice();

// The range's controls under the names its screens and their tests know.
class AccountRangeBoxes {
public:
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    TVeltranaMaskEdit *Edit1 = nullptr, *Edit2 = nullptr;
    QToolButton *SearchBtn1 = nullptr, *SearchBtn2 = nullptr;

protected:
    void takeAccountRange(const CodeRange& range);
    CodeRange m_accounts;
};

} // namespace orvel::ledger
