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
