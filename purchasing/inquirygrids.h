#pragma once

// The read-only lists of the purchasing inquiries (cf03, cf11).

#include "forms/widgets.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>

namespace orvel::purchasing {

// A list: whole rows selected, no edit.
inline QTableWidget* inquiryGrid(const char* name, const QStringList& titles, QWidget* parent) {
    auto* grid = withObjectName(new QTableWidget(0, int(titles.size()), parent), name);
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

// A quantity as the inquiries show it.
inline QString inquiryQuantity(double v) {
    return QString::number(v, 'f', 2);
}

} // namespace orvel::purchasing
