/*
 * Declares a from/to pair of account boxes with a pick list behind their buttons, and gives
 * screens direct pointers to the controls built from that declaration.
 */
#include "ledger/accountbox.h"

#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/widgets.h"

#include <QLabel>
#include <QToolButton>
#include <QWidget>

namespace orvel::ledger {

ChoicePick accountList() {
    return [](TVeltranaCustomMaskEdit* box, QWidget* owner, Connection&) {
        // An account of 0 means nothing was chosen: the box keeps its text, and the focus returns
        // to it either way.
        if (const int account = pickAccount(owner))
            box->SetText(QString::number(account));
        box->setFocus();
    };
}

ChoiceSpec accountRangeChoice() {
    return {.kind = ChoiceKind::CodeRange,
            .name = "Edit1",
            .captionName = "Label1",
            .caption = "From account",
            .length = 10,
            .width = 110,
            .pick = accountList(),
            .button = "SearchBtn1",
            .hint = "List of accounts",
            .toName = "Edit2",
            .toCaptionName = "Label2",
            .toCaption = "To account",
            .toButton = "SearchBtn2",
            .buttonColumn = true};
}

// The pointers are null until this runs, so a screen calls it once the range's controls exist.
void AccountRangeBoxes::takeAccountRange(const CodeRange& range) {
    m_accounts = range;
    Label1 = range.fromBox().label();
    Edit1 = range.fromBox().box();
    SearchBtn1 = range.fromBox().button();
    Label2 = range.toBox().label();
    Edit2 = range.toBox().box();
    SearchBtn2 = range.toBox().button();
}

} // namespace orvel::ledger
