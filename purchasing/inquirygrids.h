#pragma once

// The search row and the read-only lists of the purchasing inquiries (cf03, cf11).

#include "forms/widgets.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTableWidget>

namespace orvel::purchasing {

// The search row: "Select a field:" with the field list `ComboBox1`, "Operator:" with the five
// operators `ComboBox2`, "Enter parameter:" with the screen's parameter box, and its refresh
// button, added to `into`.
struct InquirySearchRow {
    QLabel *Label1, *Label2, *Label3;
    QComboBox *ComboBox1, *ComboBox2;
};
inline InquirySearchRow addInquirySearchRow(QBoxLayout* into, QWidget* parent, QWidget* parameter,
                                            QPushButton* refresh) {
    InquirySearchRow r;
    r.Label1 = withObjectName(new QLabel(QStringLiteral("Select a field:"), parent), "Label1");
    r.ComboBox1 = withObjectName(new QComboBox(parent), "ComboBox1");
    r.Label2 = withObjectName(new QLabel(QStringLiteral("Operator:"), parent), "Label2");
    r.ComboBox2 = withObjectName(new QComboBox(parent), "ComboBox2");
    r.ComboBox2->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"),
                           QStringLiteral("<>"), QStringLiteral("CONTAINING")});
    r.Label3 = withObjectName(new QLabel(QStringLiteral("Enter parameter:"), parent), "Label3");
    auto* row = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{r.Label1, r.ComboBox1, r.Label2, r.ComboBox2,
                                                      r.Label3, parameter, refresh})
        row->addWidget(w);
    into->addLayout(row);
    return r;
}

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
