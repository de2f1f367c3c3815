/*
 * Gives data-aware controls access to several in-memory rows as if they were one record. Reads and
 * writes go to the row that rowOf finds; while inactive, reads give empty values and writes throw.
 */
#include "system/rowbinding.h"

#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "system/rowbuffer.h"

namespace orvel {

void RowBufferBinding::setActive(bool active) {
    m_active = active;
    emit recordChanged();
}

RowBuffer* RowBufferBinding::rowOf(const QString& field) const {
    // The order of addRow decides: when two loaded rows share a column name, the later one is
    // never reached.
    for (RowBuffer* row : m_rows)
        if (row->loaded() && row->hasColumn(field))
            return row;
    return nullptr;
}

QVariant RowBufferBinding::value(const QString& field) const {
    const RowBuffer* row = m_active ? rowOf(field) : nullptr;
    return row ? row->value(field) : QVariant();
}

QString RowBufferBinding::displayText(const QString& field) const {
    const RowBuffer* row = m_active ? rowOf(field) : nullptr;
    return row ? row->text(field) : QString();
}

void RowBufferBinding::setText(const QString& field, const QString& text) {
    RowBuffer* row = m_active ? rowOf(field) : nullptr;
    if (!row)
        throw Error(QStringLiteral("The field %1 is not open.").arg(field));
    try {
        row->setText(field, text);
    } catch (const Error&) {
        showError(msg("rowbinding.notANumber", language).arg(text));
        throw Abort();
    }
    if (OnFieldChange)
        OnFieldChange(field);
}

void RowBufferBinding::cancel() {
    if (OnCancel)
        OnCancel();
}

void RowBufferBinding::doPost() {
    if (OnPost)
        OnPost();
}

} // namespace orvel
