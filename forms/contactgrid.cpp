/*
 * Shows a list of contacts as table rows and reads the rows back as a list. A row carries its
 * contact's stored number as the text of its vertical header, so the number stays with the row
 * while its cells are edited. `setContacts` replaces the rows, `setEditable` opens or closes them
 * to the user, and `contacts` collects the result without changing the grid.
 */
#include "forms/contactgrid.h"

#include "forms/widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvel {

TContactGrid::TContactGrid(QWidget* parent) : QWidget(parent) {
    auto* k = new QVBoxLayout(this);
    k->setContentsMargins(0, 0, 0, 0);
    ContactGrid = withObjectName(new QTableWidget(0, 5, this), "ContactGrid");
    ContactGrid->setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Telephone"),
                                            QStringLiteral("E-mail"), QStringLiteral("Extension"),
                                            QStringLiteral("Fax")});
    ContactGrid->horizontalHeader()->setStretchLastSection(true);
    k->addWidget(ContactGrid);
    auto* kb = new QHBoxLayout;
    AddContactBtn =
        withObjectName(new QPushButton(QStringLiteral("Add a contact"), this), "AddContactBtn");
    DeleteContactBtn = withObjectName(new QPushButton(QStringLiteral("Delete the contact"), this),
                                      "DeleteContactBtn");
    kb->addWidget(AddContactBtn);
    kb->addWidget(DeleteContactBtn);
    kb->addStretch();
    k->addLayout(kb);
    connect(AddContactBtn, &QPushButton::clicked, this, [this] {
        if (!m_editable)
            return;
        ContactGrid->insertRow(ContactGrid->rowCount());
        // Without a header item Qt would show the row's position, which looks like a stored
        // number. The empty text shows nothing and reads back as 0, the mark of a new contact.
        ContactGrid->setVerticalHeaderItem(ContactGrid->rowCount() - 1, new QTableWidgetItem);
        ContactGrid->setCurrentCell(ContactGrid->rowCount() - 1, 0);
    });
    connect(DeleteContactBtn, &QPushButton::clicked, this, [this] {
        // `currentRow` is -1 when no cell is current. A deleted contact leaves no trace but its
        // number missing from `contacts`.
        if (m_editable && ContactGrid->currentRow() >= 0)
            ContactGrid->removeRow(ContactGrid->currentRow());
    });
    setEditable(false);
}

void TContactGrid::setEditable(bool editable) {
    m_editable = editable;
    for (QWidget* w : std::initializer_list<QWidget*>{ContactGrid, AddContactBtn, DeleteContactBtn})
        w->setEnabled(editable);
    ContactGrid->setEditTriggers(editable ? QAbstractItemView::AllEditTriggers
                                          : QAbstractItemView::NoEditTriggers);
}

void TContactGrid::setContacts(const QList<Contact>& contacts) {
    ContactGrid->setRowCount(0);
    for (const Contact& c : contacts) {
        const int row = ContactGrid->rowCount();
        ContactGrid->insertRow(row);
        // The order must match the header labels and the column numbers read in `contacts`.
        const QStringList cells{c.name, c.tel, c.email, c.extension, c.fax};
        for (int col = 0; col < 5; ++col)
            ContactGrid->setItem(row, col, new QTableWidgetItem(cells[col]));
        ContactGrid->setVerticalHeaderItem(row, new QTableWidgetItem(QString::number(c.inc)));
    }
}

QList<Contact> TContactGrid::contacts() const {
    QList<Contact> out;
    for (int row = 0; row < ContactGrid->rowCount(); ++row) {
        auto cell = [&](int col) {
            // A cell of an added row has no item until something is entered in it; it counts as
            // empty.
            const QTableWidgetItem* item = ContactGrid->item(row, col);
            return item ? item->text().trimmed() : QString();
        };
        Contact c;
        const QTableWidgetItem* header = ContactGrid->verticalHeaderItem(row);
        c.inc = header ? header->text().toInt() : 0;
        c.name = cell(0);
        c.tel = cell(1);
        c.email = cell(2);
        c.extension = cell(3);
        c.fax = cell(4);
        // A stored contact is kept even when emptied: number 7 with blank cells is returned, while
        // an added row holding only spaces is dropped.
        if (c.inc == 0 && c.blank())
            continue;
        out << c;
    }
    return out;
}

} // namespace orvel
