/*
 * Builds the recurring parts of maintenance pages: captioned rows of bound edits, the record bar
 * with its button states, search buttons and small header boxes, and it reads a typed store
 * number. A page makes its boxes with FormRows::edit and places them with line, which keeps the
 * row count and the caption numbering. The free functions keep no state of their own.
 */
#include "inventory/formrows.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/widgets.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::inventory {

// The label list is held by reference and must outlive this object. Constructing the grid with the
// page also installs it as the page's layout, so the page must not have one yet.
FormRows::FormRows(QWidget* page, DatasetBinding* binding, QList<QLabel*>& labels)
    : m_page(page), m_binding(binding), m_labels(labels), m_grid(new QGridLayout(page)) {
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(4);
}

// Makes the box but does not place it; it joins the grid when it is handed to line().
TVeltranaDBEdit* FormRows::edit(const char* name, const char* field, int length, int width) {
    auto* e = new TVeltranaDBEdit(m_page);
    e->setObjectName(QString::fromLatin1(name));
    e->SetDataSource(m_binding);
    e->SetDataField(QString::fromLatin1(field));
    e->setMaxLength(length);
    e->setFixedWidth(width);
    return e;
}

void FormRows::line(const QString& caption, std::initializer_list<QWidget*> widgets) {
    auto* l = new QLabel(caption, m_page);
    // The number is taken before the caption joins the list: with 4 labels there already, this one
    // is Label5. Several FormRows sharing one list therefore go on counting instead of starting
    // again at Label1.
    l->setObjectName(QStringLiteral("Label%1").arg(m_labels.size() + 1));
    m_labels << l;
    auto* h = new QHBoxLayout;
    h->setSpacing(4);
    for (QWidget* w : widgets)
        h->addWidget(w);
    h->addStretch();
    m_grid->addWidget(l, m_row, 0);
    m_grid->addLayout(h, m_row, 1);
    ++m_row;
}

QToolButton* listButton(const char* name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(searchIcon());
    b->setFocusPolicy(Qt::NoFocus);
    b->setProperty("tag", 13);
    return b;
}

// While editing, just the third group is enabled; otherwise the first is, and the second too if
// there are rows. The groups are set in turn, so a widget listed in two keeps the state from the
// later one.
void setMaintenanceButtons(const QList<QWidget*>& browsing, const QList<QWidget*>& onRecord,
                           const QList<QWidget*>& whileEditing, bool editing, bool rows) {
    for (QWidget* w : browsing)
        w->setEnabled(!editing);
    for (QWidget* w : onRecord)
        w->setEnabled(!editing && rows);
    for (QWidget* w : whileEditing)
        w->setEnabled(editing);
}

// The navigator works through the binding, but the buttons get no handlers here; the caller
// connects them through the returned bar.
MaintenanceBar addMaintenanceBar(QWidget* parent, QBoxLayout* page, DatasetBinding* binding,
                                 std::initializer_list<QPushButton*> extras) {
    MaintenanceBar bar;
    bar.navigator = new TDBNavigator(parent);
    bar.navigator->setObjectName(QStringLiteral("DBNavigator1"));
    bar.navigator->SetDataSource(binding);
    bar.navigator->SetVisibleButtons(
        {TDBNavigator::nbFirst, TDBNavigator::nbPrior, TDBNavigator::nbNext, TDBNavigator::nbLast});
    bar.add = barButton(parent, "AddBtn", "Add", 1);
    bar.edit = barButton(parent, "EditBtn", "Edit", 2);
    bar.remove = barButton(parent, "DeleteBtn", "Delete", 3);
    bar.save = barButton(parent, "SaveBtn", "Save", 4);
    bar.cancel = barButton(parent, "CancelBtn", "Cancel", 13);
    bar.help = barButton(parent, "HelpBtn", "Help", 0);
    bar.exit = barButton(parent, "ExitBtn", "Exit", 13);
    auto* row = new QHBoxLayout;
    row->addWidget(bar.navigator);
    row->addSpacing(12);
    for (QPushButton* b : {bar.add, bar.edit, bar.remove, bar.save, bar.cancel})
        row->addWidget(b);
    for (QPushButton* b : extras)
        row->addWidget(b);
    row->addStretch(1);
    row->addWidget(bar.help);
    row->addWidget(bar.exit);
    page->addLayout(row);
    return bar;
}

TVeltranaMaskEdit* headerEdit(const char* name, int length, int width, QWidget* parent) {
    auto* e = withObjectName(new TVeltranaMaskEdit(parent), name);
    e->setMaxLength(length);
    e->setFixedWidth(width);
    return e;
}

QWidget* boxRow(QWidget* parent, std::initializer_list<QWidget*> widgets) {
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    for (QWidget* widget : widgets)
        l->addWidget(widget);
    l->addStretch();
    return w;
}

std::optional<int> typedStore(const QString& text) {
    // Blanks alone count as empty and blanks around a number are dropped, so " 12 " gives 12,
    // while "12a" or a number too large for an int throws.
    const QString s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int n = s.toInt(&ok);
    if (!ok)
        throw Error(msg("inventory.storeNotANumber").arg(s));
    return n;
}

} // namespace orvel::inventory
