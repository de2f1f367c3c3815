#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "system/ut03_dm.h"

#include <QStringList>
#include <array>
#include <memory>

class QStackedWidget;

namespace orvel {

class TRadioGroup;

// "Maintenance of users": each user's code, name, password (typed twice, stored only as a
// hash, never shown), start-up company, language, printer, store, pick-list permission and
// the rights per company and module.
class Tut03_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Tut03_frm(QWidget* parent = nullptr);
    ~Tut03_frm() override;

    Tut03_dm& dm() { return *m_dm; }
    bool editing() const { return m_state != State::Browse; }
    QString shownUser() const;

    // Handlers (the buttons and keys call them).
    void FormActivate();
    void AddClick();
    void EditClick();
    void DeleteClick();
    void SaveClick();
    void CancelClick();
    void ShowPage(int tag);
    void GoTo(int index);
    // Leaving the user code while adding: an existing code opens that user for editing.
    void UserCodeExit();
    void SelectAll(bool ticked);

    QLineEdit* DBEdit1;     // user code
    QLineEdit* DBEdit2;     // name
    QLineEdit* edPassword;  // masked
    QLineEdit* edConfirm;   // masked
    QLineEdit* DBEdit3;     // start-up company
    QComboBox* cbCompanies; // start-up company chooser
    QComboBox* ComboBox1;   // working language
    QComboBox* DBComboBox1; // default printer
    TRadioGroup* RadioGroup1;
    QLabel* lblStore;
    QComboBox* cbStore;
    QComboBox* ComboBox2; // company whose rights are edited
    QComboBox* cbUsers;   // list of users
    std::array<QPushButton*, RightsModuleCount> moduleButtons{};
    std::array<QListWidget*, RightsModuleCount> CheckListBoxes{};
    QStackedWidget* pages;
    QPushButton *btnAdd, *btnEdit, *btnDelete, *btnSave, *btnCancel;
    QPushButton *btnFirst, *btnPrior, *btnNext, *btnLast, *Exit_btn;

private:
    enum class State { Browse, Adding, Editing };
    void buildScreen();
    void reloadUsers();
    void showUser();
    void loadStores(int company);
    void setTicks(const RightsTicks& ticks);
    RightsTicks ticks() const;
    void setState(State state);
    void updateButtons();

    std::unique_ptr<Tut03_dm> m_dm;
    QStringList m_users;
    int m_index = -1;
    State m_state = State::Browse;
    QList<QPair<int, QString>> m_companies;
};

} // namespace orvel
