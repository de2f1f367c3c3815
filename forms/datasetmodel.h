#pragma once

#include "foundation/dataset.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>

class QTableView;

namespace orvel {

// The rows of a dataset for a grid bound to it: one
// column per field, titled and sized by the field, shown in the field's display text and
// edited through the dataset, so every event and check of the dataset applies to a cell
// typed in the grid. A failed edit or post is shown through the message service.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DatasetModel(Dataset& dataset, QObject* parent = nullptr);

    Dataset& dataset() const { return m_dataset; }
    // The fields shown, in this order; empty: every visible field of the dataset.
    void setColumns(const QStringList& fieldNames);
    Field* fieldAt(int column) const;
    // A column shown but not typed in, while the dataset's own rules still write its field.
    void setColumnReadOnly(const QString& fieldName) { m_readOnlyColumns << fieldName.toLower(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // A column's title given by a view becomes the field's label where the field has none of
    // its own, so that the messages about the field name it as the view does.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The rows the dataset has read; the view asks for more as it scrolls to the end.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // True while a cell typed in a view is being written: the rules of the dataset it runs may
    // move the cursor, add rows or re-read the dataset while the view's editor is still open.
    bool committing() const { return m_committing; }

    // Shows the model in a view: whole-row selection, column widths from the fields, and
    // the view's current row and the dataset's cursor following each other.
    void attach(QTableView* view);
    void applyColumnWidths();

private:
    void rebuildColumns();
    void selectCurrent();
    void viewRowChanged(int row);
    void report(const QString& message) const;
    void endCommit();

    Dataset& m_dataset;
    QStringList m_names;
    QStringList m_readOnlyColumns;
    QSet<QString> m_titledFields; // labelled from a view's title, which a later title replaces
    std::vector<Field*> m_columns;
    QPointer<QTableView> m_view;
    bool m_syncing = false;
    bool m_committing = false;
    // A re-read of the dataset during a commit: the views keep the rows they had (and their
    // open editor) until the commit ends, then learn the rows added or removed and the values.
    bool m_heldReset = false;
    int m_heldRows = 0;
    bool m_heldColumns = false;
    bool m_currentPending = false;
};

} // namespace orvel
