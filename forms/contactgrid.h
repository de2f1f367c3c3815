#pragma once

#include "foundation/contacttable.h"

#include <QList>
#include <QWidget>

class QPushButton;
class QTableWidget;

namespace orvel {

// The contacts page of a master file: a grid of name, telephone, e-mail, extension and fax
// (`ContactGrid`) with the buttons `AddContactBtn` and `DeleteContactBtn`. The rows are
// edited only while the owner is being added or edited; each row keeps the stored number of
// its contact.
class TContactGrid : public QWidget {
    Q_OBJECT
public:
    explicit TContactGrid(QWidget* parent = nullptr);

    void setContacts(const QList<Contact>& contacts);
    // The rows of the grid; a new row left blank is dropped.
    QList<Contact> contacts() const;
    void setEditable(bool editable);
    bool editable() const { return m_editable; }

    QTableWidget* ContactGrid;
    QPushButton *AddContactBtn, *DeleteContactBtn;

private:
    bool m_editable = false;
};

} // namespace orvel
