#pragma once

#include "forms/masterfilescreen.h"
#include "forms/screenfwd.h"
#include "picklists/pick.h"
#include "receivables/ar01_dm.h"

namespace orvel::receivables {

// "Maintenance of clients": one client at a time on four pages. While nothing is edited only
// the code is open, as a search field: typing in it starts an edit of the client shown and
// leaving it goes to the typed client. Edits hold the client's lock row; a save writes the
// client with its contacts in one transaction.
class Tar01_frm : public TMasterFileScreenOf<Tar01_dm> {
    Q_OBJECT
public:
    Tar01_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tar01_frm(QWidget* parent = nullptr);

    TVeltranaDBEdit *DBEdit6, *DBEdit7;
    QComboBox *cbCountry, *cbProvince;
    QCheckBox *DBCheckBox1, *DBCheckBox2;

protected:
    void dataOpened() override;
    void showControls() override;
    void takeControls() override;
    bool saveRecord() override;
    void pickRecord() override;
    void pickField(const FieldSpec& field) override;

private:
    void checkFieldsOnLeaving();
    // A code picked into the client's column of `box` (none: cleared when `clears`).
    void pickInto(TVeltranaDBEdit* box, PickKind kind, bool clears);

    QListWidget* m_taxes;
    QComboBox *m_priceLists, *m_currencyBox, *m_payments, *m_shipVia;
    QList<QPair<QComboBox*, QString>> m_formats;
    QList<NumberedChoice> m_currencies;
};

} // namespace orvel::receivables
