/*
 * Ties the choice boxes of a list screen to their pick lists. Registering the boxes connects their
 * search buttons, and a button click and F2 then end in the same lookup, which finds the box's
 * entry, works out the list's starting text and opens it.
 */
#include "invoicing/listlines.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "inventory/productkey.h"

#include <QKeyEvent>
#include <QToolButton>

namespace orvel::invoicing {

ChoiceLists::ChoiceLists(QWidget* screen, Connection& company, std::function<void()> beforeList)
    : m_screen(screen), m_company(company), m_beforeList(std::move(beforeList)) {}

void ChoiceLists::add(const QList<Box>& boxes) {
    for (const Box& b : boxes) {
        m_boxes << b;
        QObject::connect(b.button, &QToolButton::clicked, m_screen,
                         [this, box = b.box] { runGuarded([&] { pick(box); }); });
    }
}

void ChoiceLists::pick(TVeltranaMaskEdit* box) const {
    for (const Box& b : m_boxes) {
        if (b.box != box)
            continue;
        if (m_beforeList)
            m_beforeList();
        PickOptions options{.company = &m_company};
        // The text is built at the moment of opening, so the list follows the line code as it
        // stands now; a box with a line box ignores its `preset`.
        if (b.lineBox)
            options.preset = inventory::padLineCode(b.lineBox->Text().trimmed()) + box->Text();
        else if (b.preset)
            options.preset = b.preset();
        pickIntoBox(box, b.kind, options);
        return;
    }
}

bool ChoiceLists::pickOnKey(QKeyEvent* key, QWidget* focus) const {
    auto* box = qobject_cast<TVeltranaMaskEdit*>(focus);
    if (key->key() != Qt::Key_F2 || !box)
        return false;
    pick(box);
    return true;
}

} // namespace orvel::invoicing
