/*
 * Helpers that turn one list of texts into matching designer and sheet elements, map the accounts
 * radio to its filter, and check the minimum balance before a run.
 */
#include "layouts/labelchoices.h"

#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "layouts/labeldesigner.h"
#include "layouts/labelsheet.h"
#include "platform/messages.h"


namespace orvel::layouts {

void addLabelTexts(TLabelDesigner* designer, std::initializer_list<LabelSheet*> sheets,
                   std::initializer_list<LabelText> texts) {
    for (const LabelText& t : texts) {
        const QString name = QLatin1String(t.name);
        designer->addText(name, QString::fromUtf8(t.caption), t.at);
        // The empty braces leave the sheet's text without a place of its own here; only the
        // designer gets t.at.
        for (LabelSheet* sheet : sheets)
            sheet->addText(name, name, {}, t.rightAligned ? Qt::AlignRight : Qt::AlignLeft);
    }
}

TRadioGroup* addAccountsChoice(QWidget* parent) {
    return accountsGroup(parent, "cbx_Active");
}

LabelAccounts accountsOf(const TRadioGroup* group) {
    switch (group->itemIndex()) {
    case 1:
        return LabelAccounts::Inactive;
    case 2:
        return LabelAccounts::All;
    // No selection (-1) counts as active, like position 0.
    default:
        return LabelAccounts::Active;
    }
}

bool minimumBalanceAccepted(TVeltranaMaskEdit* box) {
    const std::optional<PartnerLabelRefusal> refusal = refusalOf(box->text());
    if (!refusal)
        return true;
    // The message comes first, so the focus goes to the box once it is closed.
    showInformation(refusalText(*refusal), box->window());
    box->setFocus();
    return false;
}

} // namespace orvel::layouts
