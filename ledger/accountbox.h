#pragma once

#include "forms/choicespec.h"

class QGridLayout;
class QString;
class QLabel;
class QToolButton;
class QWidget;

namespace orvel {
class TVeltranaMaskEdit;
}

namespace orvel::ledger {

// An account bound on a row of a grid: its label, its box (ten digits) and the button that
// opens the account list, named as given.
struct AccountBox {
    QLabel* label;
    TVeltranaMaskEdit* edit;
    QToolButton* button;
};
AccountBox addAccountBox(QWidget* parent, QGridLayout* grid, int row, const char* labelName,
                         const QString& caption, const char* editName, const char* buttonName);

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
