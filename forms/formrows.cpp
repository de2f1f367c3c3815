/*
 * Lays out form pages as rows, a caption in the first grid column and controls in the second.
 * FormRows::edit makes a data-bound box but does not place it; line puts such boxes on the next
 * row and moves the row counter on. The free functions make list buttons, unbound boxes and nested
 * rows that can be passed to line as well.
 */
#include "forms/formrows.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace orvel {

// The grid installs itself as the layout of page, which must not have one already.
FormRows::FormRows(QWidget* page, DatasetBinding* binding, QList<QLabel*>& labels)
    : m_page(page), m_binding(binding), m_labels(labels), m_grid(new QGridLayout(page)) {
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(4);
}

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
    // Numbered by position in the list: with three labels present the next is Label4, so the name
    // must be set before the label is appended.
    l->setObjectName(QStringLiteral("Label%1").arg(m_labels.size() + 1));
    m_labels << l;
    auto* h = new QHBoxLayout;
    h->setSpacing(4);
    for (QWidget* w : widgets)
        h->addWidget(w);
    // The stretch takes the spare width and keeps the controls at the left.
    h->addStretch();
    m_grid->addWidget(l, m_row, 0);
    m_grid->addLayout(h, m_row, 1);
    ++m_row;
}

QToolButton* listButton(const char* name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(searchIcon());
    // A click leaves the focus in the box being edited.
    b->setFocusPolicy(Qt::NoFocus);
    setSkipsExitChecks(b);
    return b;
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

} // namespace orvel
