#pragma once

#include "forms/maintenancescreen.h"
#include "forms/screenfwd.h"
#include "system/mcomp_dm.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace orvel {

class TCopy_data;
class TPlaceField;
class TVeltranaMaskEdit;

// "Maintenance of companies": the companies of the installation (table comp). Adding a
// company makes its folder and its database with the default data, and gives the user who
// adds it the rights he has in the open company. Nothing is written before Save.
class Tmcomp_frm : public TMaintenanceScreen {
    Q_OBJECT
public:
    // On the session's system database and folders (ModuleLink), as the launcher makes it.
    explicit Tmcomp_frm(QWidget* parent = nullptr);
    ~Tmcomp_frm() override;

    Tmcomp_dm& dm();
    Dataset& companies();
    bool editing() const { return state() != State::Browse; }
    bool adding() const { return state() == State::Insert; }
    // The number of the company shown (0: none).
    int shownCompany() const;
    // Line n of the hidden message memo.
    QString message(int line) const;

    // Handlers (the buttons and keys call them).
    void AddClick() { AddBtnClick(); }
    void EditClick() { EditBtnClick(); }
    void DeleteClick() { DeleteBtnClick(); }
    void SaveClick() { SaveBtnClick(); }
    void CancelClick() { CancelBtnClick(); }
    void ListClick();
    // Leaving the number while adding: checks it; an existing company is opened for editing.
    void NumberExit();

    // The company pick list: returns the number chosen, 0 for none. Tests replace it.
    std::function<int(QWidget* owner)> pickCompany;
    // How a new company is filled (default data, another company's data or nothing): the
    // default-data dialog, asked when Save adds a company. Tests replace it.
    std::function<void(CompanyCreation& how)> chooseData;
    // The default-data dialog (made when first asked; it keeps the source company chosen).
    TCopy_data& copyDialog();

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9,
        *Label10;
    TVeltranaMaskEdit* DBEdit1; // the company number, typed only while adding
    TVeltranaDBEdit* DBEdit2;   // Comp_Name
    TVeltranaDBEdit* DBEdit3;   // Comp_Adr1
    TVeltranaDBEdit* DBEdit4;   // Comp_adr2
    TVeltranaDBEdit* DBEdit5;   // Comp_city
    TVeltranaDBEdit* DBEdit6;   // Comp_Postal_code
    TVeltranaDBEdit* DBEdit7;   // Comp_telephone
    TVeltranaDBEdit* DBEdit8;   // Comp_Contact
    QComboBox* cbCountry;
    QComboBox* cbProvince;         // Canada
    QComboBox* cbState;            // United States
    TVeltranaMaskEdit* edProvince; // any other country
    TVeltranaMaskEdit* edPassword; // masked; left empty it keeps the stored password
    QCheckBox* chkNoPassword;
    QPushButton* btnList;
    // The base's record bar under the text table's names.
    TDBNavigator*& DBNavigator1 = Navigator;
    QPushButton *&btnAdd = AddBtn, *&btnEdit = EditBtn, *&btnDelete = DeleteBtn;
    QPushButton *&btnSave = SaveBtn, *&btnCancel = CancelBtn, *&btnHelp = HelpBtn;
    QPushButton*& Exit_btn = ExitBtn;
    QProgressBar* ProgressBar1;
    QLabel* lblProgress;
    QPlainTextEdit* IntlStrings1;

protected:
    void showRecord() override;
    void enableControls(State state) override;
    void startNewRecord() override;
    bool saveRecord() override;
    void deleteRecord() override;
    void pickRecord() override { ListClick(); }
    void navigated() override;
    QWidget* editFocus() override;
    QWidget* addFocus() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The number typed while adding, checked; shows why when it is refused.
    std::optional<int> typedNumber();
    CompanyEntry entry();
    void locate(int company);
    void progress(int done, int total, const QString& script);
    void showProgress(bool on);

    void askData(CompanyCreation& how);

    TCopy_data* m_copyDialog = nullptr;
    TPlaceField* m_place;
    bool m_showing = false;
};

} // namespace orvel
