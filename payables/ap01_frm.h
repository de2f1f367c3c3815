#pragma once

#include "forms/masterfilescreen.h"
#include "forms/screenfwd.h"
#include "payables/ap01_dm.h"

namespace orvel::payables {

// "Maintenance of suppliers": one supplier at a time on the pages General, Comments and
// Contacts. While nothing is edited only the code is open, as a search field: typing in it
// starts an edit of the supplier shown and leaving it goes to the typed supplier. Edits hold
// the supplier's lock row; a save writes the supplier with its contacts in one transaction.
class Tap01_frm : public TMasterFileScreenOf<Tap01_dm> {
    Q_OBJECT
public:
    Tap01_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tap01_frm(QWidget* parent = nullptr);

    // The buttons as this screen's text table names them.
    void ButtonaddClick() { AddBtnClick(); }
    void ButtoneditClick() { EditBtnClick(); }
    void ButtondeleteClick() { DeleteBtnClick(); }
    void ButtonsaveClick() { SaveBtnClick(); }
    void ButtoncancelClick() { CancelBtnClick(); }
    void DBEdit1Exit() { CodeExit(); }

    TVeltranaMaskEdit* DBEdit6; // a province typed for another country
    TVeltranaDBEdit* DBEdit22;
    QComboBox *DBComboBox1, *DBComboBox3, *ComboBox1, *cbxPOFormat;
    QSpinBox* SpinEdit1;
    QPushButton* Buttonsave;

protected:
    void dataOpened() override;
    void showControls() override;
    void takeControls() override;
    bool saveRecord() override;
    void pickRecord() override;
    void pickField(const FieldSpec& field) override;

private:
    QComboBox* m_banks;
    QList<NumberedChoice> m_currencies;
};

} // namespace orvel::payables
