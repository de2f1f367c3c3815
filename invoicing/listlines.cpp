#include "invoicing/listlines.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace orvel::invoicing {

QLabel* addPickLine(QGridLayout* grid, QWidget* parent, int row, const char* labelName,
                    const char* text, TVeltranaMaskEdit*& box, const char* boxName, int length,
                    int width, QToolButton*& button, const char* buttonName, const char* hint) {
    auto* label = withObjectName(new QLabel(QString::fromUtf8(text), parent), labelName);
    box = withObjectName(new TVeltranaMaskEdit(parent), boxName);
    box->setMaxLength(length);
    box->setFixedWidth(width);
    button = withObjectName(new QToolButton(parent), buttonName);
    button->setIcon(searchIcon());
    button->setToolTip(QString::fromUtf8(hint));
    button->setFocusPolicy(Qt::NoFocus);
    label->setBuddy(box);
    // The list button right after its box, whatever the width of the other boxes.
    auto* line = new QHBoxLayout;
    line->setSpacing(4);
    line->addWidget(box);
    line->addWidget(button);
    line->addStretch();
    grid->addWidget(label, row, 0);
    grid->addLayout(line, row, 1, 1, 2);
    return label;
}

bool handleListScreenKey(QKeyEvent* key, QWidget* focus, const ListScreenKeys& keys) {
    bool handled = true;
    runGuarded([&] {
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        auto* box = qobject_cast<TVeltranaMaskEdit*>(focus);
        if (key->key() == Qt::Key_F1)
            showScreenHelp(keys.helpPage);
        else if (key->key() == Qt::Key_F2 && box)
            keys.pick(box);
        else if (ctrl && key->key() == Qt::Key_E)
            keys.exportReport();
        else if (ctrl && key->key() == Qt::Key_P)
            keys.print();
        else if (ctrl && key->key() == Qt::Key_R)
            keys.preview();
        else
            handled = false;
    });
    if (handled)
        key->accept();
    return handled;
}

} // namespace orvel::invoicing
