#pragma once

#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/widgets.h"
#include "inventory/productkey.h"
#include "picklists/pick.h"

#include <QApplication>
#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace orvel {
class Connection;
} // namespace orvel

namespace orvel::purchasing {

// Controls the purchasing entry screens (orders and receipts) build alike.

// A list button beside a box: no focus, and leaving a box towards it runs no exit rule.
inline QToolButton* entryListButton(const char* name, QWidget* parent) {
    auto* b = withObjectName(new QToolButton(parent), name);
    b->setIcon(searchIcon());
    b->setFocusPolicy(Qt::NoFocus);
    setSkipsExitChecks(b);
    return b;
}

inline TVeltranaMaskEdit* entryEdit(const char* name, int length, int width, QWidget* parent) {
    auto* e = withObjectName(new TVeltranaMaskEdit(parent), name);
    e->setMaxLength(length);
    e->setFixedWidth(width);
    return e;
}

// A caption named Label1, Label2 ... in creation order (the language tables' names).
inline QLabel* entryLabel(QList<QLabel*>& labels, QWidget* parent, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QStringLiteral("Label%1").arg(labels.size() + 1));
    labels << l;
    return l;
}

// A button; tag 13 marks Cancel, Exit and Help, towards which the boxes' exit rules do not run.
inline QPushButton* entryButton(QWidget* parent, const char* name, const char* text, int tag = 0) {
    auto* b = withObjectName(new QPushButton(QString::fromUtf8(text), parent), name);
    setSkipsExitChecks(b, tag == 13);
    return b;
}

// Shows a cell of an entry grid, made when missing: its text, whether it may be edited, and
// numbers to the right.
inline void setEntryCell(QTableWidget* grid, int row, int column, const QString& text,
                         bool editable, bool number) {
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setText(text);
    item->setFlags(editable ? item->flags() | Qt::ItemIsEditable
                            : item->flags() & ~Qt::ItemIsEditable);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Whether focus is leaving a box towards a control (Cancel, Exit, Help, a list button) whose
// tag 13 says the box's exit rule does not run.
inline bool entryLeavingToSkipped() {
    return focusSkipsExitChecks();
}

// The product list on a line of an entry grid: the chosen product's line code goes into
// `lineColumn` quietly (`filling` set meanwhile), then its item code into `itemColumn`, which
// runs the line's product rule.
inline void pickProductIntoGrid(QWidget* owner, Connection& company, QTableWidget* grid, int row,
                                int lineColumn, int itemColumn, bool& filling) {
    const auto text = [&](int column) {
        QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text().trimmed() : QString();
    };
    const QString chosen =
        pickCode(PickKind::Product, {.company = &company,
                                     .owner = owner,
                                     .preset = text(lineColumn) + text(itemColumn),
                                     .presetMeansNone = true});
    if (chosen.isEmpty() || !grid->item(row, lineColumn) || !grid->item(row, itemColumn))
        return;
    const inventory::ProductCode code = inventory::splitProductKey(chosen);
    filling = true;
    grid->item(row, lineColumn)->setText(code.line.trimmed());
    filling = false;
    grid->item(row, itemColumn)->setText(code.item);
}

inline QString entryNumberText(double v) {
    return QString::number(v, 'g', 10);
}

} // namespace orvel::purchasing
