#pragma once

#include "forms/widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>

namespace orvel {

// The list of a purge screen: read-only rows chosen whole, the columns' titles, the last column
// stretched, no row numbers.
inline QTableWidget* documentList(QWidget* parent, const char* name, const QStringList& titles) {
    auto* grid = withObjectName(new QTableWidget(0, static_cast<int>(titles.size()), parent), name);
    grid->setHorizontalHeaderLabels(titles);
    grid->horizontalHeader()->setSectionResizeMode(static_cast<int>(titles.size()) - 1,
                                                   QHeaderView::Stretch);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    return grid;
}

// The foot of such a screen: Help and Exit on the right (Help_btn, Exit_btn).
inline QHBoxLayout* helpExitBar(QWidget* parent, QPushButton*& help, QPushButton*& exit) {
    auto* bar = new QHBoxLayout;
    help = withObjectName(new QPushButton(QStringLiteral("Help"), parent), "Help_btn");
    exit = withObjectName(new QPushButton(QStringLiteral("Exit"), parent), "Exit_btn");
    bar->addStretch();
    bar->addWidget(help);
    bar->addWidget(exit);
    return bar;
}

} // namespace orvel
