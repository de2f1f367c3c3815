#include "ledger/accountbox.h"

#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QWidget>

namespace orvel::ledger {

AccountBox addAccountBox(QWidget* parent, QGridLayout* grid, int row, const char* labelName,
                         const QString& caption, const char* editName, const char* buttonName) {
    AccountBox box;
    box.label = new QLabel(caption, parent);
    box.label->setObjectName(QString::fromLatin1(labelName));
    box.edit = new TVeltranaMaskEdit(parent);
    box.edit->setObjectName(QString::fromLatin1(editName));
    box.edit->setMaxLength(10);
    box.edit->setFixedWidth(110);
    box.button = new QToolButton(parent);
    box.button->setObjectName(QString::fromLatin1(buttonName));
    box.button->setIcon(searchIcon());
    box.button->setToolTip(QStringLiteral("List of accounts"));
    box.button->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(box.label, row, 0);
    grid->addWidget(box.edit, row, 1);
    grid->addWidget(box.button, row, 2, Qt::AlignLeft);
    return box;
}

ChoiceSpec accountRangeChoice() {
    const ChoicePick pick = [](TVeltranaCustomMaskEdit* box, QWidget* owner, Connection&) {
        if (const int account = pickAccount(owner))
            box->SetText(QString::number(account));
        box->setFocus();
    };
    return {.kind = ChoiceKind::CodeRange,
            .name = "Edit1",
            .captionName = "Label1",
            .caption = "From account",
            .length = 10,
            .width = 110,
            .pick = pick,
            .button = "SearchBtn1",
            .hint = "List of accounts",
            .toName = "Edit2",
            .toCaptionName = "Label2",
            .toCaption = "To account",
            .toButton = "SearchBtn2",
            .buttonColumn = true};
}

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
