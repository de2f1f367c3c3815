#pragma once

#include "layouts/partnerlabels.h"

#include <QList>
#include <QPoint>
#include <utility>

namespace orvel {
class TRadioGroup;
class TVeltranaMaskEdit;
} // namespace orvel

namespace orvel::layouts {

// What the record label screens (clients, suppliers, receipts, shipping) share beside their
// declared choices.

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
