#include "ledger/accountbox.h"

#include "forms/maskedit.h"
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

void AccountRangeBoxes::addAccountRange(QWidget* parent, QGridLayout* grid, int row) {
    const AccountBox from = addAccountBox(parent, grid, row, "Label1",
                                          QStringLiteral("From account"), "Edit1", "SearchBtn1");
    const AccountBox to = addAccountBox(parent, grid, row + 1, "Label2",
                                        QStringLiteral("To account"), "Edit2", "SearchBtn2");
    Label1 = from.label;
    Edit1 = from.edit;
    SearchBtn1 = from.button;
    Label2 = to.label;
    Edit2 = to.edit;
    SearchBtn2 = to.button;
}

} // namespace orvel::ledger
