/*
 * Lets the user choose a budget, a period and an account range, and prints the budget report from
 * them. The constructor declares the budget box with its pick list and adds the zero-accounts
 * option; settingsRead later puts the first budget in the box. The name is looked up when the box
 * is left, and a blank name is refused again when a run starts. prepare then passes the choices to
 * budgetReportRows and hands the rows to m_report, which lives as long as the screen.
 */
#include "ledger/gl25_frm.h"

#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "foundation/connectionstring.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "picklists/pick.h"
#include "platform/messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace orvel::ledger {

Tgl25_frm::Tgl25_frm(QWidget* parent) : Tgl25_frm(openCompanyConnectionString(), parent) {}

// The base class needs its Parts while it is being constructed, so the lambda builds them inside
// the initialiser list: the defaults, with just these two members changed.
Tgl25_frm::Tgl25_frm(const QString& companyConnection, QWidget* parent)
    : TLedgerReport_frm(
          QStringLiteral("gl25"), companyConnection,
          [] {
              Parts parts;
              parts.accounts = false;
              parts.periodOnly = true;
              return parts;
          }(),
          parent) {
    setObjectName(QStringLiteral("Tgl25_frm"));
    setWindowTitle(QStringLiteral("Budgets"));
    QWidget* central = centralWidget();
    // The budgets' list, with its Add button, starts at its first budget.
    const ChoicePick budgets = [](TVeltranaCustomMaskEdit* box, QWidget* owner,
                                  Connection& company) {
        // An empty result leaves the current name in the box. The focus returns to the box either
        // way.
        if (const QString chosen =
                pickCode(PickKind::Budget, {.company = &company, .owner = owner, .hideAdd = false});
            !chosen.isEmpty())
            box->SetText(chosen);
        box->setFocus();
    };
    const CodeBox budget = declare({.kind = ChoiceKind::Code,
                                    .name = "which_budget",
                                    .captionName = "which_budgetLabel",
                                    .caption = "Which budget",
                                    .length = 60,
                                    .width = 260,
                                    .pick = budgets,
                                    .button = "BitBtn2",
                                    .hint = "List of budgets",
                                    .columns = 2,
                                    .buttonColumn = true},
                                   topGrid(), 0);
    // declare creates the label, box and button together; the public pointers are set from its
    // result before anything below uses them.
    which_budgetLabel = budget.label(), which_budget = budget.box(), BitBtn2 = budget.button();

    // The check box carries no text of its own: Zero_accounts0 is the box and Zero_accounts the
    // label beside it.
    Zero_accounts0 = new QCheckBox(central);
    Zero_accounts0->setObjectName(QStringLiteral("Zero_accounts0"));
    Zero_accounts = new QLabel(QStringLiteral("Print the accounts whose budget is zero"), central);
    Zero_accounts->setObjectName(QStringLiteral("Zero_accounts"));
    Zero_accounts->setBuddy(Zero_accounts0);
    extraGrid()->addWidget(Zero_accounts0, 0, 0);
    extraGrid()->addWidget(Zero_accounts, 0, 1);
    extraGrid()->setColumnStretch(1, 1);
    // The three lines are addressed by the Line enum, counted from 0: NoBudget, BadPeriod and
    // CurrentYear.
    IntlStrings1->setPlainText(QStringLiteral("There is no budget of that name.\n"
                                              "The period number is not valid.\nCurrent year"));
    setTabOrder(which_budget, Edit1);

    // editingFinished comes on Return as well as on loss of focus, so the widget that now has the
    // focus decides whether to check. The name is left alone when the focus is in another window
    // or nowhere, still in the box, or on Exit, Help or the list button. Otherwise the user could
    // not close the screen or open the list while the name is wrong.
    connect(which_budget, &QLineEdit::editingFinished, this, [this] {
        runGuarded([this] {
            QWidget* next = QApplication::focusWidget();
            if (!next || next->window() != window() || next == ExitBtn || next == HelpBtn ||
                next == BitBtn2 || next == which_budget)
                return;
            if (!which_budgetExit())
                which_budget->setFocus();
        });
    });
}

Tgl25_frm::~Tgl25_frm() = default;

void Tgl25_frm::settingsRead() {
    translateReport(m_report.report());
    // value(0) gives an empty name when the company has no budgets, so the box then starts blank.
    which_budget->SetText(budgetNames(company()).value(0));
}

BudgetReportOptions Tgl25_frm::options() const {
    BudgetReportOptions o;
    o.budget = which_budget->Text().trimmed();
    o.range = AccountRange::fromTexts(m_accounts.from(), m_accounts.to());
    // Blank or non-numeric text becomes 0, for which budgetReportRows uses the amount that stands
    // before period 1.
    o.period = Period->Text().trimmed().toInt();
    o.zeroAccounts = Zero_accounts0->isChecked();
    o.convertTo = conversion();
    return o;
}

bool Tgl25_frm::which_budgetExit() {
    const QString name = which_budget->Text().trimmed();
    // The blank test comes first, so an empty box gets the message without a lookup.
    if (!name.isEmpty() && findBudget(company(), name))
        return true;
    showInformation(messageLine(NoBudget), this);
    return false;
}

bool Tgl25_frm::choicesAccepted(Use use) {
    // Stops a run with a blank box, which the check on leaving misses if the user never enters the
    // box. The base class's own checks follow only when there is a name.
    if (which_budget->Text().trimmed().isEmpty()) {
        showInformation(messageLine(NoBudget), this);
        which_budget->setFocus();
        return false;
    }
    return TLedgerReport_frm::choicesAccepted(use);
}

report::Report& Tgl25_frm::prepare(Use) {
    // The spreadsheet titles of an Excel export are the screen base's.
    const bool excel = false;
    // The choices are read afresh for each run, so rows from an earlier run are replaced.
    m_report.setRows(budgetReportRows(company(), options(), currentCurrencyRates()));
    m_report.prepare(ModuleLink.comp_name, ModuleLink.username, rangeText(), excel);
    return m_report.report();
}

} // namespace orvel::ledger
