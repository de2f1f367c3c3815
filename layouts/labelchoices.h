#pragma once

#include "layouts/partnerlabels.h"

#include <QList>
#include <QPoint>
#include <utility>

class QGridLayout;
class QKeyEvent;
class QLabel;
class QToolButton;

namespace orvel {
class TRadioGroup;
class TVeltranaMaskEdit;
} // namespace orvel

namespace orvel::layouts {

// The selection rows of the record label screens (clients, suppliers, receipts, shipping).

// A row of the choices grid: its caption, a code box of `length` characters and, when a
// button name is given, the box's list button (its hint translated with the screen).
struct CodeRow {
    QLabel* label = nullptr;
    TVeltranaMaskEdit* box = nullptr;
    QToolButton* button = nullptr;
};
CodeRow addCodeRow(QGridLayout* grid, int row, const char* labelName, const char* caption,
                   const char* boxName, int length, int width, const char* buttonName = nullptr,
                   const char* hint = nullptr);

// F2 in a box of `boxes` does what its list button does; true when the key was that.
bool listButtonOnF2(QKeyEvent* key,
                    const QList<std::pair<TVeltranaMaskEdit*, QToolButton*>>& boxes);

class LabelSheet;
class TLabelDesigner;

// A text element of a label screen: its name, its caption at design, its designed place and
// how the sheet aligns what it prints.
struct LabelText {
    const char* name;
    const char* caption;
    QPoint at;
    bool rightAligned = false;
};
// The elements in the label area and their texts on the sheets, each printing the record's
// field of the element's name.
void addLabelTexts(TLabelDesigner* designer, std::initializer_list<LabelSheet*> sheets,
                   std::initializer_list<LabelText> texts);

// "Accounts": "Active", "Inactive", "All" (cbx_Active), on "Active".
TRadioGroup* addAccountsChoice(QWidget* parent);
LabelAccounts accountsOf(const TRadioGroup* group);

// "Minimum balance to print" before a run: blank or an amount; otherwise said, the box
// focused, and false.
bool minimumBalanceAccepted(TVeltranaMaskEdit* box);

} // namespace orvel::layouts
