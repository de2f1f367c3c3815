#include "layouts/labelchoices.h"

#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/widgets.h"
#include "layouts/labeldesigner.h"
#include "layouts/labelsheet.h"
#include "platform/messages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace orvel::layouts {

CodeRow addCodeRow(QGridLayout* grid, int row, const char* labelName, const char* caption,
                   const char* boxName, int length, int width, const char* buttonName,
                   const char* hint) {
    QWidget* parent = grid->parentWidget();
    CodeRow r;
    r.label = namedLabel(labelName, caption);
    r.box = withObjectName(new TVeltranaMaskEdit(parent), boxName);
    r.box->setMaxLength(length);
    r.box->setFixedWidth(width);
    r.label->setBuddy(r.box);
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    line->addWidget(r.box);
    if (buttonName) {
        r.button = withObjectName(new QToolButton(parent), buttonName);
        r.button->setIcon(searchIcon());
        r.button->setFocusPolicy(Qt::NoFocus);
        if (hint)
            r.button->setToolTip(QString::fromUtf8(hint));
        line->addWidget(r.button);
    }
    line->addStretch();
    grid->addWidget(r.label, row, 0);
    grid->addLayout(line, row, 1);
    return r;
}

bool listButtonOnF2(QKeyEvent* key,
                    const QList<std::pair<TVeltranaMaskEdit*, QToolButton*>>& boxes) {
    if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier)
        return false;
    for (const auto& [box, button] : boxes)
        if (box->hasFocus() && button) {
            button->click();
            return true;
        }
    return false;
}

void addLabelTexts(TLabelDesigner* designer, std::initializer_list<LabelSheet*> sheets,
                   std::initializer_list<LabelText> texts) {
    for (const LabelText& t : texts) {
        const QString name = QLatin1String(t.name);
        designer->addText(name, QString::fromUtf8(t.caption), t.at);
        for (LabelSheet* sheet : sheets)
            sheet->addText(name, name, {}, t.rightAligned ? Qt::AlignRight : Qt::AlignLeft);
    }
}

TRadioGroup* addAccountsChoice(QWidget* parent) {
    auto* group = withObjectName(new TRadioGroup(parent), "cbx_Active");
    group->setTitle(QStringLiteral("Accounts"));
    group->setItems({QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
    group->setItemIndex(0);
    return group;
}

LabelAccounts accountsOf(const TRadioGroup* group) {
    switch (group->itemIndex()) {
    case 1:
        return LabelAccounts::Inactive;
    case 2:
        return LabelAccounts::All;
    default:
        return LabelAccounts::Active;
    }
}

bool minimumBalanceAccepted(TVeltranaMaskEdit* box) {
    const std::optional<PartnerLabelRefusal> refusal = refusalOf(box->text());
    if (!refusal)
        return true;
    showInformation(refusalText(*refusal), box->window());
    box->setFocus();
    return false;
}

} // namespace orvel::layouts
