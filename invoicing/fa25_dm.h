#pragma once

#include "foundation/codetable.h"

namespace orvel::invoicing {

// The couriers (ShipVias): one name a row, read by the ship-via lists of the client, invoice
// and purchase-order screens. A name is saved only when it is not empty and no other row
// holds it (the table has no other key: two equal names could not be told apart).
class Tfa25_dm : public TCodeTable_dm {
    Q_OBJECT
public:
    // `language` 0: the session's.
    explicit Tfa25_dm(const QString& companyConnection, int language = 0,
                      QObject* parent = nullptr);

    enum class Check { Fine, EmptyName, Duplicate };
    Check checkRow();
    QString refusalOfSave() override;

private:
    int m_language;
    QString m_editedName; // the name of the row being edited, as it was read
};

} // namespace orvel::invoicing
