#pragma once

#include "forms/maintenancescreen.h"
#include "forms/screenfwd.h"
#include "receivables/ar02_dm.h"

namespace orvel::receivables {

// "Maintenance of salesreps": one rep at a time, the code doubling as a search field, edits
// under the rep's lock row.
class Tar02_frm : public TMaintenanceScreen {
    Q_OBJECT
public:
    Tar02_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tar02_frm(QWidget* parent = nullptr);

    Tar02_dm& dm();
    QString message(int line) const;

    TVeltranaDBEdit *DBEdit1, *DBEdit2;
    QCheckBox* DBCheckBox1;
    QPlainTextEdit* IntlStrings1;

protected:
    void showRecord() override;
    void enableControls(State state) override;
    bool saveRecord() override;
    void deleteRecord() override;
    void pickRecord() override;
    void codeNotFound() override;

private:
    bool m_showing = false;
};

} // namespace orvel::receivables
