#include "forms/datasetmodel.h"

#include "platform/error.h"
#include "platform/messages.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>
#include <QTableView>

namespace orvel {

DatasetModel::DatasetModel(Dataset& dataset, QObject* parent)
    : QAbstractTableModel(parent), m_dataset(dataset) {
    rebuildColumns();
    connect(&m_dataset, &Dataset::resetBegun, this, [this] {
        m_syncing = true;
        beginResetModel();
    });
    connect(&m_dataset, &Dataset::resetEnded, this, [this] {
        rebuildColumns();
        endResetModel();
        m_syncing = false;
        applyColumnWidths();
        selectCurrent();
    });
    connect(&m_dataset, &Dataset::rowInsertBegun, this, [this](int row) {
        m_syncing = true;
        beginInsertRows(QModelIndex(), row, row);
    });
    connect(&m_dataset, &Dataset::rowInsertEnded, this, [this] {
        endInsertRows();
        m_syncing = false;
    });
    connect(&m_dataset, &Dataset::rowsFetchBegun, this, [this](int first, int last) {
        m_syncing = true;
        beginInsertRows(QModelIndex(), first, last);
    });
    connect(&m_dataset, &Dataset::rowsFetchEnded, this, [this] {
        endInsertRows();
        m_syncing = false;
    });
    connect(&m_dataset, &Dataset::rowRemoveBegun, this, [this](int row) {
        m_syncing = true;
        beginRemoveRows(QModelIndex(), row, row);
    });
    connect(&m_dataset, &Dataset::rowRemoveEnded, this, [this] {
        endRemoveRows();
        m_syncing = false;
    });
    connect(&m_dataset, &Dataset::rowChanged, this, [this](int row) {
        if (row >= 0 && !m_columns.empty())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    connect(&m_dataset, &Dataset::currentRowChanged, this, [this] { selectCurrent(); });
}

void DatasetModel::setColumns(const QStringList& fieldNames) {
    beginResetModel();
    m_names = fieldNames;
    rebuildColumns();
    endResetModel();
    applyColumnWidths();
}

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
    return parent.isValid() ? 0 : m_dataset.fetchedCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const {
    Field* f = fieldAt(index.column());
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

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const {
    Field* f = fieldAt(index.column());
    if (!f)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_dataset.canModify() && !f->readOnly() && !f->calculated())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    Field* f = fieldAt(index.column());
    if (!f || role != Qt::EditRole || index.row() >= m_dataset.fetchedCount())
        return false;
    try {
        m_dataset.setRecNo(index.row() + 1);
        m_dataset.edit();
        f->setAsString(value.toString());
        return true;
    } catch (const Error& e) {
        report(e.message());
    } catch (const Abort&) {
    }
    return false;
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_dataset.active() && m_dataset.canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid())
        return;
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
        const int width = qMax(cells.horizontalAdvance(QLatin1Char('0')) * f->displayWidth(),
                               titles.horizontalAdvance(f->displayLabel()));
        m_view->setColumnWidth(c, width + padding);
    }
}

void DatasetModel::selectCurrent() {
    if (!m_view || !m_view->selectionModel() || m_syncing)
        return;
    const int row = m_dataset.currentRow();
    m_syncing = true;
    if (row < 0 || columnCount() == 0) {
        m_view->selectionModel()->clearCurrentIndex();
    } else {
        const int column = qMax(0, m_view->currentIndex().column());
        const QModelIndex target = index(row, qMin(column, columnCount() - 1));
        m_view->selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
        m_view->scrollTo(target);
    }
    m_syncing = false;
}

void DatasetModel::viewRowChanged(int row) {
    if (m_syncing || row < 0 || row == m_dataset.currentRow())
        return;
    try {
        m_dataset.setRecNo(row + 1);
    } catch (const Error& e) {
        report(e.message());
        selectCurrent();
    } catch (const Abort&) {
        selectCurrent();
    }
}

} // namespace orvel
