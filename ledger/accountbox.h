#pragma once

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

} // namespace orvel::ledger
