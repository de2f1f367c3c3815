#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

class QAbstractItemModel;

namespace orvel {

// What the data-aware controls need of a dataset: its state, the current record's fields,
// the record moves and changes, and an item model for grids. The dataset layer provides it
// through an adapter; the controls know nothing else of the dataset.
class DataBinding : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    using QObject::QObject;

    virtual State state() const = 0;
    bool isActive() const { return state() != State::Inactive; }
    bool isEditing() const { return state() == State::Edit || state() == State::Insert; }
    virtual bool canModify() const { return true; }
    virtual bool bof() const = 0;
    virtual bool eof() const = 0;

    virtual QVariant value(const QString& field) const = 0;
    // The field's text when shown and when edited (the currency field formats them).
    virtual QString displayText(const QString& field) const { return value(field).toString(); }
    virtual QString editText(const QString& field) const { return displayText(field); }
    virtual QString editMask(const QString&) const { return {}; }
    virtual Qt::Alignment alignment(const QString&) const { return Qt::AlignLeft; }
    // The characters an unmasked edit of the field accepts as they are typed or pasted, as a
    // regular-expression character class ("[0-9.-]"); empty: any.
    virtual QString inputCharacters(const QString&) const { return {}; }
    // The field's name as the screen labels it (messages name fields this way).
    virtual QString fieldCaption(const QString& field) const { return field; }
    // Writes a text into a field through the field's own conversion; throws orvel::Error.
    virtual void setText(const QString& field, const QString& text) = 0;

    virtual void first() = 0;
    virtual void prior() = 0;
    virtual void next() = 0;
    virtual void last() = 0;
    virtual void insert() = 0;
    virtual void remove() = 0;
    virtual void edit() = 0;
    virtual void cancel() = 0;
    virtual void refresh() = 0;
    // Writes what the bound controls hold, then posts the record.
    void post();

    virtual QAbstractItemModel* model() { return nullptr; }
    virtual int currentRow() const { return -1; }
    virtual void setCurrentRow(int) {}

    // A bound control registers the writing of its pending text, run before a post.
    void addEditor(QObject* control, std::function<void()> updateRecord);
    void removeEditor(QObject* control);
    void updateRecord();

signals:
    // The current record, its values or the state changed.
    void recordChanged();

protected:
    virtual void doPost() = 0;

private:
    QList<QPair<QObject*, std::function<void()>>> m_editors;
};

} // namespace orvel
