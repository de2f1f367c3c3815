/*
 * Serves the invoicing list screens with three free functions: one lays out a label, box and
 * search button, one opens the lookup that suits a box, and one turns key presses into screen
 * actions. They share no state. The key handler knows nothing of the lists: it calls back into the
 * functions the screen supplies, passing the focused box for F2. An empty choice leaves the box's
 * text as it was.
 */
#include "invoicing/listpicks.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/widgets.h"
#include "foundation/linksection.h"
#include "inventory/productkey.h"
#include "picklists/picklists.h"
#include "shell/listchoice.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace orvel::invoicing {

void pickIntoListBox(Connection& company, TVeltranaCustomMaskEdit* box, ListPick kind,
                     const QString& lineCode, const QString& docType) {
    switch (kind) {
    case ListPick::Client:
        if (const QString c = listChoice<Tclient_lookfrm>(company, box->Text()).trimmed();
            !c.isEmpty())
            box->SetText(c);
        break;
    case ListPick::Line:
        // The product list answers with the line code in the first three characters and the item
        // code after them: from "AB 1234" this case keeps "AB", and the item case below keeps
        // "1234".
        if (const QString c = listChoice<TLineCode_lookfrm>(company, box->Text()); !c.isEmpty())
            box->SetText(c.left(3).trimmed());
        break;
    case ListPick::Item:
        // The line code is padded so that the typed item text starts at its fixed position in the
        // search text.
        if (const QString c = listChoice<TLineCode_lookfrm>(
                company, inventory::padLineCode(lineCode) + box->Text());
            !c.isEmpty())
            box->SetText(c.mid(3));
        break;
    case ListPick::Store:
        if (const QString c = listChoice<Tivstore_lookfrm>(company, QString()).trimmed();
            !c.isEmpty() && c != QLatin1String("0"))
            box->SetText(c);
        break;
    case ListPick::Document: {
        const QString c = listChoice<TFaDoc_lookfrm>(company, docType, [](TFaDoc_lookfrm& l) {
                              l.FromCurrent = true;
                          }).trimmed();
        // An answer that is only the document type carries no number: with `docType` "1", a
        // returned "1" leaves the box alone.
        if (!c.isEmpty() && c != docType)
            box->SetText(c);
        break;
    }
    case ListPick::Salesrep:
        if (const QString c = listChoice<TSalesMan_lookfrm>(company, box->Text()).trimmed();
            !c.isEmpty())
            box->SetText(c);
        break;
    }
    // Reached from every case, so the focus comes back even when nothing was chosen.
    box->setFocus();
}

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
    // Without a focus policy the button is skipped by Tab, and a click on it does not take the
    // focus from the box.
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
    // Only the last branch clears this, so F2 outside a mask edit, like a key not listed here, is
    // reported as unhandled and stays unaccepted for the caller to pass on.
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
