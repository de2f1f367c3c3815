/*
 * Decides which rows of a pick list are shown. The controls (text, column item, active item)
 * change freely, and a read copies them into m_applied, the copy that accepts() tests each row
 * against. open() and apply() install accepts() as the dataset's predicate, which takes effect
 * only while both attached and filtering are true.
 */
#include "picklists/pickfilter.h"

#include "foundation/dataset.h"

namespace orvel {

PickFilter::PickFilter(Kind kind, QList<QStringList> columns, QString inactiveColumn)
    : m_kind(kind), m_columns(std::move(columns)), m_inactive(std::move(inactiveColumn)) {}

void PickFilter::apply() {
    // Taken before the dataset reads, since the predicate sees only this copy.
    m_applied = {text, columnItem, activeItem};
    if (!m_dataset)
        return;
    // Setting the predicate reads the rows again through it (when filtering is on).
    m_dataset->setFilter([this](Dataset& d) { return accepts(d); });
    m_dataset->setFiltered(attached && filtering);
}

void PickFilter::open() {
    m_applied = {text, columnItem, activeItem};
    if (!m_dataset)
        return;
    // The predicate holds this object's address, so the filter must stay in place once installed.
    // It goes in before open() so that the first read already passes through it.
    m_dataset->setFilter([this](Dataset& d) { return accepts(d); });
    m_dataset->setFiltered(attached && filtering);
    m_dataset->open();
}

void PickFilter::setFiltering(bool on) {
    if (on == filtering)
        return;
    // While the dataset is closed only the switch is kept, and open() applies it later.
    filtering = on;
    if (m_dataset && m_dataset->active())
        apply();
}

void PickFilter::reread() {
    if (m_dataset && m_dataset->active())
        apply();
    else
        m_applied = {text, columnItem, activeItem};
}

void PickFilter::refreshAll() {
    attached = false;
    filtering = false;
    if (m_dataset && m_dataset->active()) {
        // Detached as well as off, so a later setFiltering(true) alone does not bring the
        // condition back.
        m_dataset->setFiltered(false);
        m_dataset->refresh();
    }
}

bool PickFilter::accepts(const Dataset& row) const {
    const Applied& a = m_applied;
    // Items count from 1: item 2 looks at m_columns[1], while 0 and -1 choose nothing.
    const bool chosen = a.columnItem > 0 && a.columnItem <= m_columns.size();
    auto textPart = [&]() {
        for (const QString& column : m_columns[a.columnItem - 1])
            if (const Field* f = row.findField(column); f && textMatches(f->asString(), a.text))
                return true;
        return false;
    };
    if (m_kind == Kind::Simple)
        return chosen && !a.text.isEmpty() && textPart();

    if (chosen && !a.text.isEmpty() && !textPart())
        return false;
    if (a.activeItem == All || m_inactive.isEmpty())
        return true;
    const Field* flag = row.findField(m_inactive);
    // A missing or null flag counts as active.
    const bool inactive = flag && !flag->isNull() && flag->asBool();
    return a.activeItem == Inactive ? inactive : !inactive;
}

} // namespace orvel
