#pragma once

#include "forms/masterfileform.h"
#include "payables/ap01_dm.h"

#include <QList>
#include <QPair>
#include <memory>

class QCheckBox;
class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace orvel {
class DatasetBinding;
class TContactGrid;
class TVeltranaDBEdit;
} // namespace orvel

namespace orvel::payables {

// "Maintenance of suppliers": one supplier at a time on the pages General, Comments and
// Contacts. While nothing is edited only the code is open, as a search field: typing in it
// starts an edit of the supplier shown and leaving it goes to the typed supplier. Edits hold
// the supplier's lock row; a save writes the supplier with its contacts in one transaction.
class Tap01_frm : public TMasterFile_frm {
    Q_OBJECT
public:
    Tap01_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tap01_frm(QWidget* parent = nullptr);
    ~Tap01_frm() override;

    Tap01_dm& dm() { return *m_dm; }
    DatasetBinding& binding() { return *m_binding; }

    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;

    void ButtonaddClick() { addRecord(); }
    void ButtoneditClick() { editRecord(); }
    void ButtondeleteClick() { deleteRecord(); }
    void ButtonsaveClick();
    void ButtoncancelClick() { cancelRecord(); }
    void btnCopyClick() { copyCurrentRecord(); }
    void Search_btnClick();
    void SpeedButton2Click();
    void DBEdit1Exit() { codeExit(); }
    void DBComboBox1Change();

    // The province as the province control shows it.
    QString provinceShown() const;

    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet3, *TabSheet4;
    TVeltranaDBEdit *DBEdit1, *DBEdit2, *DBEdit3, *DBEdit4, *DBEdit5, *DBEdit6, *DBEdit8, *DBEdit9,
        *DBEdit10, *DBEdit11, *DBEdit12, *DBEdit13, *DBEdit14, *DBEdit15, *DBEdit16, *DBEdit17,
        *DBEdit18, *DBEdit19, *DBEdit21, *DBEdit22, *DBEdit23, *DBEdit24, *DBEdit25;
    TVeltranaDBEdit *VeltranaDBEdit1, *VeltranaDBEdit2, *VeltranaDBEdit3;
    QComboBox *DBComboBox1, *DBComboBox2, *DBComboBox3;
    QComboBox *ComboBox1, *ComboBox2, *cbxPOFormat;
    QSpinBox* SpinEdit1;
    QCheckBox *DBCheckBox1, *DBCheckBox2, *ch_Inactive;
    QToolButton *Search_btn, *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4, *SpeedButton2;
    QPlainTextEdit* DBMemo1;
    TContactGrid* Contacts;
    QTableWidget* ContactGrid;
    QPushButton *AddContactBtn, *DeleteContactBtn;
    QPushButton *Buttonadd, *Buttonedit, *Buttondelete, *Buttonsave, *Buttoncancel, *btnCopy,
        *Button1, *Button2;
    QPlainTextEdit* IntlStrings1;

protected:
    void showRecord() override;
    void setFieldsEnabled(bool editing, bool inserting) override;
    void startNewRecord() override { m_dm->startInsert(); }
    void copyRecord() override { m_dm->copyCurrent(); }
    bool newCodeEntered(const QString& code) override { return m_dm->newCodeEntered(code); }
    void pickRecord() override { Search_btnClick(); }
    void saveRecord() override { ButtonsaveClick(); }

private:
    void build();
    void showRefusal(const Ap01Refusal& r);
    void showProvinceControl(int countryEntry, const QString& province);
    // The screen's own controls into the record (each column only when it changed).
    void takeControls();
    void pickTerritory();

    std::unique_ptr<Tap01_dm> m_dm;
    DatasetBinding* m_binding = nullptr;
    QList<NumberedChoice> m_currencies;
};

} // namespace orvel::payables
