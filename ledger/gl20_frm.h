#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "ledger/gl20_dm.h"

#include <QList>
#include <functional>
#include <memory>

namespace orvel::ledger {

// "Create Budget": the account range of a new budget and what its lines start from.
class Tgl20_frm1 : public TfrmSubVeltMain {
    Q_OBJECT
public:
    // `accountExists` checks a typed account; `unknownAccount` is the message for one that is
    // not in the chart.
    Tgl20_frm1(std::function<bool(int)> accountExists, QString unknownAccount,
               QWidget* parent = nullptr);
    void Button1Click(); // Ok: both accounts, when given, are in the chart
    AccountRange range() const;
    BudgetBase base() const;
    double percent() const;

    QLabel *Label1, *NameLabel, *Label2, *Label3, *Label4;
    TVeltranaMaskEdit *from_accnt, *to_accnt, *VeltranaMaskEdit1;
    QToolButton *BitBtn1, *BitBtn2;
    TRadioGroup* RadioGroup1;
    QPushButton *Button1, *Button2;

private:
    void pickInto(TVeltranaMaskEdit* box);
    bool accountAccepted(TVeltranaMaskEdit* box);
    std::function<bool(int)> m_accountExists;
    QString m_unknownAccount;
};

// "Batch calculation": one amount per account of the new budget's range, spread over a
// range of periods, account after account.
class Tbatch_frm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    Tbatch_frm(Tgl20_dm& dm, QString budget, QList<int> accounts, QString badAmount,
               QString badPeriods, QWidget* parent = nullptr);
    void Button1Click(); // Allocate
    void Button3Click(); // Next
    int currentAccount() const { return m_accounts.value(m_index); }

    QLabel *Label1, *AccountText, *Label2, *DescText, *Label3, *Label4, *Label5;
    TVeltranaMaskEdit *from_period, *to_period, *amount;
    QList<QLabel*> periodLabels;
    QList<TVeltranaMaskEdit*> periods;
    QPushButton *Button1, *Button3, *Button2;

private:
    void showAccount();
    Tgl20_dm& m_dm;
    QString m_budget;
    QList<int> m_accounts;
    int m_index = 0;
    QString m_badAmount, m_badPeriods;
};

// "Maintenance of budgets": opens a budget by name (creating it through "Create Budget"
// when it does not exist), edits its lines account by account, adds and deletes lines and
// deletes the budget. A changed line is written when the line is left, on Save and Change,
// and when the window closes.
class Tgl20_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Tgl20_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company.
    explicit Tgl20_frm(QWidget* parent = nullptr);
    ~Tgl20_frm() override;

    Tgl20_dm& dataModule() { return *m_dm; }
    void FormActivate();
    void Load_budgetClick();
    void Delete_budgetClick();
    void save_budgetClick(); // Change
    void Button1Click();     // Save
    void PreviousClick();
    void NextClick();
    void Add_accntClick();
    void delete_accntClick();
    void BitBtn3Click();
    bool budgetOpen() const { return m_open; }

    enum Line { DeleteBudget = 0, UnknownAccount = 1, BadAmount = 2, BadPeriods = 3 };

    QLabel *Label1, *Label2, *Label3, *Label4, *DBText1;
    TVeltranaMaskEdit *Budget_name, *amount;
    QToolButton* BitBtn3;
    QPushButton *Load_budget, *Delete_budget, *save_budget, *Button1;
    TVeltranaDBEdit* Edit_account;
    QList<QLabel*> periodLabels;
    QList<TVeltranaDBEdit*> periodEdits; // Edit_bduget1, Edit_budget2 ... Edit_budget13
    QPushButton *Previous, *Next, *Add_accnt, *delete_accnt, *Exit_btn, *Help_btn;
    QPlainTextEdit* IntlStrings1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString messageLine(int line) const;
    bool createBudget(const QString& name);
    void setBudgetOpen(bool open);
    void showLine();
    void updateTotal();
    // The typed text of the focused box goes into its field, then the line is written.
    void writeLine();
    QString m_connection;
    std::unique_ptr<Tgl20_dm> m_dm;
    DatasetBinding* m_binding = nullptr;
    bool m_open = false;
};

} // namespace orvel::ledger
