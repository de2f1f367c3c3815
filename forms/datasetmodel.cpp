/*
 * Presents a dataset's fetched rows as a Qt table model and keeps the dataset's cursor and the
 * current row of the attached view in step. The dataset's begin and end signals become the
 * matching model calls, and a row chosen in the view goes back through `setRecNo`. `m_syncing`
 * marks changes the model itself is passing to the view, so they are not taken for the user's
 * moves; `m_committing` marks a cell being written by `setData`. A re-read during such a write is
 * held back, and `endCommit` then tells the views the difference.
 */
#include "forms/datasetmodel.h"

#include "platform/error.h"
#include "platform/messages.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>
#include <QTableView>

#include <utility>

namespace orvel {

DatasetModel::DatasetModel(Dataset& dataset, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset) {
    rebuildColumns();
    // A re-read while a typed cell is written is held back: a model reset would close the
    // view's editor before the view could move on to the next cell.
    connect(&m_dataset, &Dataset::resetBegun, this, [this] {
        if (m_committing) {
            // Only the first held re-read records the count: it is the number of rows the views
            // know, and a later one would replace it with a number they were never told.
            if (!m_heldReset)
                m_heldRows = m_dataset.fetchedCount();
            m_heldReset = true;
            return;
        }
        m_syncing = true;
        beginResetModel();
    });
    connect(&m_dataset, &Dataset::resetEnded, this, [this] {
        if (m_heldReset) {
            // The same fields need only a row difference at the end of the commit; changed ones
            // need a full reset. Once a change is seen, later re-reads do not clear the mark.
            const std::vector<Field*> before = m_columns;
            rebuildColumns();
            m_heldColumns = m_heldColumns || before != m_columns;
            return;
        }
        rebuildColumns();
        endResetModel();
        // Must be cleared before `selectCurrent`, which does nothing while it is set.
        m_syncing = false;
        applyColumnWidths();
        selectCurrent();
    });
    connect(&m_dataset, &Dataset::rowInsertBegun, this, [this](int row) {
        // Single row signals are dropped while a reset is held, here and below: `endCommit` works
        // from the final row count, which already includes them.
        if (m_heldReset)
            return;
        m_syncing = true;
        beginInsertRows(QModelIndex(), row, row);
    });
    connect(&m_dataset, &Dataset::rowInsertEnded, this, [this] {
        if (m_heldReset)
            return;
        endInsertRows();
        m_syncing = false;
    });
    connect(&m_dataset, &Dataset::rowsFetchBegun, this, [this](int first, int last) {
        if (m_heldReset)
            return;
        m_syncing = true;
        beginInsertRows(QModelIndex(), first, last);
    });
    connect(&m_dataset, &Dataset::rowsFetchEnded, this, [this] {
        if (m_heldReset)
            return;
        endInsertRows();
        m_syncing = false;
    });
    connect(&m_dataset, &Dataset::rowRemoveBegun, this, [this](int row) {
        if (m_heldReset)
            return;
        m_syncing = true;
        beginRemoveRows(QModelIndex(), row, row);
    });
    connect(&m_dataset, &Dataset::rowRemoveEnded, this, [this] {
        if (m_heldReset)
            return;
        endRemoveRows();
        m_syncing = false;
    });
    connect(&m_dataset, &Dataset::rowChanged, this, [this](int row) {
        // Without columns the last index would be column -1, which is not a valid cell.
        if (!m_heldReset && row >= 0 && row < rowCount() && !m_columns.empty())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(&m_dataset, &Dataset::currentRowChanged, this, [this] {
        if (m_committing)
            m_currentPending = true;
        else
            selectCurrent();
    });
}

void DatasetModel::setColumns(const QStringList& fieldNames) {
    beginResetModel();
    m_names = fieldNames;
    rebuildColumns();
    endResetModel();
    applyColumnWidths();
}

// Takes named fields in the order given, hidden ones too, and leaves out names the dataset does
// not have. Without names it takes the visible fields in dataset order. The columns point at the
// dataset's own fields, so they are rebuilt after each re-read.
void DatasetModel::rebuildColumns() {
    m_columns.clear();
    if (!m_names.isEmpty()) {
        for (const QString& n : m_names)
            if (Field* f = m_dataset.findField(n))
                m_columns.push_back(f);
        return;
    }
    for (int i = 0; i < m_dataset.fieldCount(); ++i)
        if (m_dataset.field(i).visible())
            m_columns.push_back(&m_dataset.field(i));
}

Field* DatasetModel::fieldAt(int column) const {
    return column >= 0 && column < columnCount() ? m_columns[static_cast<size_t>(column)] : nullptr;
}

int DatasetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    // Qt expects the count to change only between a begin and an end call, so the views get the
    // old count until `endCommit` announces the new one.
    return m_heldReset ? m_heldRows : m_dataset.fetchedCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    Field* f = fieldAt(index.column());
    // During a held reset the views may ask for rows that are gone: with 10 rows held and 8 now
    // fetched, rows 8 and 9 give nothing.
    if (!f || index.row() >= m_dataset.fetchedCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_dataset.displayTextAt(index.row(), f->index());
    case Qt::EditRole:
        return m_dataset.editTextAt(index.row(), f->index());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(f->alignment());
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        Field* f = fieldAt(section);
        if (!f)
            return {};
        if (role == Qt::DisplayRole)
            return f->displayLabel();
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        return {};
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool DatasetModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                 int role) {
    Field* f = orientation == Qt::Horizontal ? fieldAt(section) : nullptr;
    if (!f || (role != Qt::DisplayRole && role != Qt::EditRole) || value.toString().isEmpty())
        return false;
    // A title from the screen only fills a gap: it replaces a label that is just the field's name,
    // or one set here before. A label the dataset gave stays, and the call still returns true.
    if (f->displayLabel() == f->name() || m_titledFields.contains(f->name())) {
        f->setDisplayLabel(value.toString());
        m_titledFields.insert(f->name());
    }
    return true;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    Field* f = fieldAt(index.column());
    if (!f)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_dataset.canModify() && !f->readOnly() && !f->calculated() &&
        !m_readOnlyColumns.contains(f->name().toLower()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Field* f = fieldAt(index.column());
    if (!f || role != Qt::EditRole || index.row() >= m_dataset.fetchedCount())
        return false;
    // The view's current cell and open editor stay put while the write and its rules run.
    const bool outer = !m_committing;
    // If a rule writes through this model again, the inner call finds the flag set and leaves the
    // end of the commit to the outermost one.
    m_committing = true;
    bool written = false;
    try {
        // The cursor moves first, because the edit and the field write act on the current record.
        // Model row 0 is record 1.
        m_dataset.setRecNo(index.row() + 1);
        m_dataset.edit();
        f->setAsString(value.toString());
        written = true;
    } catch (const Error& e) {
        report(e.message());
    } catch (const Abort&) {
    }
    // Also reached after a refused write, since a re-read held in the meantime must be released
    // either way.
    if (outer)
        endCommit();
    return written;
}

// The rows re-read during the commit reach the views as rows added or removed and changed
// values, which keeps the open editor; the cursor moved by the rules is shown once the view
// has finished with its editor.
void DatasetModel::endCommit() {
    m_committing = false;
    if (m_heldReset) {
        if (m_heldColumns) {
            beginResetModel();
            // Lowered between the begin and end calls, so `rowCount` gives the old count before
            // the change and the new one after it. The row branches below do the same.
            m_heldReset = false;
            m_heldColumns = false;
            endResetModel();
            applyColumnWidths();
        } else {
            // With 10 rows known to the views, 12 fetched rows announce rows 10 to 11 as inserted,
            // and 7 announce rows 7 to 9 as removed.
            const int rows = m_dataset.fetchedCount();
            if (rows > m_heldRows) {
                beginInsertRows(QModelIndex(), m_heldRows, rows - 1);
                m_heldReset = false;
                endInsertRows();
            } else if (rows < m_heldRows) {
                beginRemoveRows(QModelIndex(), rows, m_heldRows - 1);
                m_heldReset = false;
                endRemoveRows();
            }
            m_heldReset = false;
            // The re-read may have changed any remaining row, so the whole table is announced as
            // changed.
            if (rows > 0 && columnCount() > 0)
                emit dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
        }
    }
    if (std::exchange(m_currentPending, false))
        QMetaObject::invokeMethod(
            this, [this] { selectCurrent(); }, Qt::QueuedConnection);
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_dataset.active() && m_dataset.canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid())
        return;
    // Views call this from inside Qt's own event handling, so an `Error` is shown here and does
    // not travel up through it.
    try {
        m_dataset.fetchMore();
    } catch (const Error& e) {
        report(e.message());
    }
}

void DatasetModel::report(const QString& message) const {
    showError(message, m_view);
}

void DatasetModel::attach(QTableView* view) {
    m_view = view;
    // Must come before the connection below: `setModel` gives the view a new selection model, and
    // the old one would no longer signal.
    view->setModel(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { viewRowChanged(current.row()); });
    applyColumnWidths();
    selectCurrent();
}

void DatasetModel::applyColumnWidths() {
    if (!m_view)
        return;
    const QFontMetrics cells(m_view->font());
    const QFontMetrics titles(m_view->horizontalHeader()->font());
    const int padding = 2 * m_view->style()->pixelMetric(QStyle::PM_HeaderMargin) + 4;
    // Only the dataset's own columns: a model built on this one may show more.
    const int own = qMin(columnCount(), static_cast<int>(m_columns.size()));
    for (int c = 0; c < own; ++c) {
        const Field* f = m_columns[static_cast<size_t>(c)];
        // The wider of the field's width in digits and its title. With digits 7 pixels wide, a
        // display width of 10 and a title of 50 pixels, the result is 70; a header margin of 4
        // adds 12, giving 82.
        const int width = qMax(cells.horizontalAdvance(QLatin1Char('0')) * f->displayWidth(),
                               titles.horizontalAdvance(f->displayLabel()));
        m_view->setColumnWidth(c, width + padding);
    }
}

void DatasetModel::selectCurrent() {
    if (!m_view || !m_view->selectionModel() || m_syncing)
        return;
    const int row = m_dataset.currentRow();
    // Setting the current index signals `viewRowChanged`, which returns at once while this is set,
    // so the move does not come back to the dataset.
    m_syncing = true;
    if (row < 0 || columnCount() == 0) {
        m_view->selectionModel()->clearCurrentIndex();
    } else {
        // Keeps the column the user is in. With no current cell the column is -1 and becomes 0;
        // one past the end becomes the last column.
        const int column = qMax(0, m_view->currentIndex().column());
        const QModelIndex target = index(row, qMin(column, columnCount() - 1));
        m_view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
        m_view->scrollTo(target);
    }
    m_syncing = false;
}

void DatasetModel::viewRowChanged(int row) {
    // Ignores moves made by the model itself, a cleared selection (row -1), and a row the dataset
    // is already on.
    if (m_syncing || row < 0 || row == m_dataset.currentRow())
        return;
    try {
        m_dataset.setRecNo(row + 1);
    } catch (const Error& e) {
        report(e.message());
        // The view has already moved while the dataset has refused, so the view is put back on the
        // dataset's row.
        selectCurrent();
    } catch (const Abort&) {
        selectCurrent();
    }
}

} // namespace orvel
