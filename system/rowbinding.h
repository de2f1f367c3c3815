#pragma once

#include "forms/databinding.h"

#include <QList>
#include <functional>

namespace orvel {

class RowBuffer;

// Binds the data-aware controls to rows held in memory (RowBuffer) that a screen edits as one
// record: a field is found in the first row that has a column of its name. The record is in
// edit mode while the screen's data is open; Post and Cancel are the screen's own sequences.
class RowBufferBinding : public DataBinding {
    Q_OBJECT
public:
    explicit RowBufferBinding(QObject* parent = nullptr) : DataBinding(parent) {}

    void addRow(RowBuffer* row) { m_rows.append(row); }
    // The rows are being edited (true) or not open (false); the controls show them again.
    void setActive(bool active);
    RowBuffer* rowOf(const QString& field) const;

    State state() const override { return m_active ? State::Edit : State::Inactive; }
    bool bof() const override { return true; }
    bool eof() const override { return true; }
    QVariant value(const QString& field) const override;
    QString displayText(const QString& field) const override;
    // Converts through the row's column type, then runs OnFieldChange. Text that is no
    // number for a numeric column is refused with a message (in `language`) and
    // orvel::Abort.
    void setText(const QString& field, const QString& text) override;

    void first() override {}
    void prior() override {}
    void next() override {}
    void last() override {}
    void insert() override {}
    void remove() override {}
    void edit() override {}
    void cancel() override;
    // The controls show the rows' values again.
    void refresh() override { emit recordChanged(); }

    // A field's value was set through a control.
    std::function<void(const QString& field)> OnFieldChange;
    // The save sequence; throws to refuse (orvel::Abort when the refusal was shown).
    std::function<void()> OnPost;
    std::function<void()> OnCancel;
    int language = 1; // of the messages: 1 English, 2 French

protected:
    void doPost() override;

private:
    QList<RowBuffer*> m_rows;
    bool m_active = false;
};

} // namespace orvel
