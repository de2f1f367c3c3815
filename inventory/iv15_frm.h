#pragma once

#include "forms/maintenancescreen.h"
#include "forms/screenfwd.h"
#include "inventory/iv15_dm.h"

#include <memory>

namespace orvel::inventory {

// "Maintenance of stores": the store file, one store at a time. Edits hold the store's lock
// row; the store number is open only while a store is added. On the maintenance base: the
// fields are declared, with the address's country and province field.
class Tiv15_frm : public TMaintenanceScreen {
    Q_OBJECT
public:
    Tiv15_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    // On the session's company and shared record locks (Co_DataModule).
    explicit Tiv15_frm(QWidget* parent = nullptr);
    ~Tiv15_frm() override;

    Tiv15_dm& dm() { return *m_dm; }

    void SearchBtnClick();
    void AccountBtnClick();
    // Leaving the store number or name of a new store.
    void NumberExit();
    void AccountExit();

    QString message(Iv15Line line) const;

    TVeltranaDBEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4, *DBEdit5, *DBEdit6, *DBEdit7, *DBEdit8,
        *DBEdit9, *DBEdit10, *DBEdit11, *DBEdit12;
    QComboBox *cbCountry, *cbProvince, *cbState;
    TVeltranaMaskEdit* edProvince;
    QToolButton *SearchBtn, *AccountBtn;
    // The base's navigator under the name of the screen's texts.
    TDBNavigator* DBNavigator1;
    QPlainTextEdit* IntlStrings1;

protected:
    void showRecord() override;
    bool saveRecord() override;
    void deleteRecord() override;
    void pickField(const FieldSpec& field) override;
    void pickRecord() override;
    void navigated() override;

private:
    void build();
    bool editing() const;
    void setFieldsEnabled(bool editing, bool inserting);
    // The country and province shown, written into the row before a save.
    void writePlace();

    Tiv15_dm* m_dm;
    TPlaceField* m_place;
    bool m_showing = false;
};

} // namespace orvel::inventory
