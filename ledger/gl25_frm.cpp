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
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace orvel::ledger {

Tgl25_frm::Tgl25_frm(QWidget* parent) : Tgl25_frm(openCompanyConnectionString(), parent) {}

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
    which_budgetLabel = new QLabel(QStringLiteral("Which budget"), central);
    which_budgetLabel->setObjectName(QStringLiteral("which_budgetLabel"));
    which_budget = new TVeltranaMaskEdit(central);
    which_budget->setObjectName(QStringLiteral("which_budget"));
    which_budget->setMaxLength(60);
    which_budget->setMinimumWidth(260);
    BitBtn2 = new QToolButton(central);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setIcon(searchIcon());
    BitBtn2->setToolTip(QStringLiteral("List of budgets"));
    BitBtn2->setFocusPolicy(Qt::NoFocus);
    topGrid()->addWidget(which_budgetLabel, 0, 0);
    topGrid()->addWidget(which_budget, 0, 1, 1, 2);
    topGrid()->addWidget(BitBtn2, 0, 3, Qt::AlignLeft);

    Zero_accounts0 = new QCheckBox(central);
    Zero_accounts0->setObjectName(QStringLiteral("Zero_accounts0"));
    Zero_accounts = new QLabel(QStringLiteral("Print the accounts whose budget is zero"), central);
    Zero_accounts->setObjectName(QStringLiteral("Zero_accounts"));
    Zero_accounts->setBuddy(Zero_accounts0);
    extraGrid()->addWidget(Zero_accounts0, 0, 0);
    extraGrid()->addWidget(Zero_accounts, 0, 1);
    extraGrid()->setColumnStretch(1, 1);
    IntlStrings1->setPlainText(QStringLiteral("There is no budget of that name.\n"
                                              "The period number is not valid.\nCurrent year"));
    setTabOrder(which_budget, Edit1);

    connect(BitBtn2, &QToolButton::clicked, this, guardedHandler(this, &Tgl25_frm::BitBtn2Click));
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

Tgl25_frm::~Tgl25_frm() {
    // Leaving the budget box while the window goes checks nothing.
    disconnect(which_budget, nullptr, this, nullptr);
}

void Tgl25_frm::settingsRead() {
    translateReport(m_report.report());
    which_budget->SetText(budgetNames(company()).value(0));
}

BudgetReportOptions Tgl25_frm::options() const {
    BudgetReportOptions o;
    o.budget = which_budget->Text().trimmed();
    o.range = AccountRange::fromTexts(m_accounts.from(), m_accounts.to());
    o.period = Period->Text().trimmed().toInt();
    o.zeroAccounts = Zero_accounts0->isChecked();
    o.convertTo = conversion();
    return o;
}

bool Tgl25_frm::which_budgetExit() {
    const QString name = which_budget->Text().trimmed();
    if (!name.isEmpty() && findBudget(company(), name))
        return true;
    showInformation(messageLine(NoBudget), this);
    return false;
}

bool Tgl25_frm::choicesAccepted(Use use) {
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
    m_report.setRows(budgetReportRows(company(), options(), currentCurrencyRates()));
    m_report.prepare(ModuleLink.comp_name, ModuleLink.username, rangeText(), excel);
    return m_report.report();
}

void Tgl25_frm::BitBtn2Click() {
    const QString chosen =
        pickCode(PickKind::Budget, {.company = &company(), .owner = this, .hideAdd = false});
    if (!chosen.isEmpty())
        which_budget->SetText(chosen);
    which_budget->setFocus();
}

bool Tgl25_frm::screenKey(QKeyEvent* key) {
    if (key->key() == Qt::Key_F2 && which_budget->hasFocus()) {
        BitBtn2Click();
        return true;
    }
    return false;
}

} // namespace orvel::ledger
