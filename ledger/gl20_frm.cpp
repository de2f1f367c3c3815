/*
 * Keeps a company's budgets: a main window opens one by name and edits it one account line at a
 * time, and two modal dialogs make a new one. Reads and writes of budgets go through Tgl20_dm,
 * which the main window owns and the batch dialog borrows. Opening looks the name up, runs the
 * creation dialog when nothing is found, then opens the lines and switches the controls over, with
 * m_open recording the state. A move between lines hands typed text to the dataset, writes the
 * line, moves, then shows the new line, so a failed write stops the move.
 */
#include "ledger/gl20_frm.h"

#include "forms/datasetbinding.h"
#include "foundation/money.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "shell/modal.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::ledger {

namespace {

// The parent owns the button, so callers keep a plain pointer. Without a hint the button gets no
// tooltip.
QPushButton* budgetButton(QWidget* parent, const char* name, const char* text,
                          const char* hint = nullptr) {
    auto* b = withObjectName(new QPushButton(QString::fromUtf8(text), parent), name);
    if (hint)
        b->setToolTip(QString::fromUtf8(hint));
    return b;
}

QToolButton* budgetSearchButton(QWidget* parent, const char* name, const char* hint) {
    auto* b = withObjectName(new QToolButton(parent), name);
    b->setIcon(searchIcon());
    b->setToolTip(QString::fromUtf8(hint));
    // A click must not take the focus. On the main window, leaving the budget name opens the
    // budget, so a focusable list button would set that off before the list appeared.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

TVeltranaMaskEdit* budgetBox(QWidget* parent, const char* name, int width) {
    auto* e = withObjectName(new TVeltranaMaskEdit(parent), name);
    e->setFixedWidth(width);
    return e;
}

// A box's text as a whole number; nothing when it is not one.
std::optional<int> wholeNumber(const TVeltranaMaskEdit* box) {
    // toInt refuses empty text, "1.5" and "12a", and these give nullopt. The optional keeps a
    // typed 0 apart from text that is no number.
    bool ok = false;
    const int n = box->Text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

// Both dialogs use the same "gl20" plus language key as the main window. An empty language leaves
// the built-in texts alone.
void translateBudgetDialog(QWidget* dialog) {
    if (MainLink.LangStr.isEmpty())
        return;
    try {
        TranslateForm(dialog, QStringLiteral("gl20") + MainLink.LangStr);
    } catch (const Error&) {
        // Without its rows the dialog keeps its own texts.
    }
}

} // namespace

// ---- Create Budget

Tgl20_frm1::Tgl20_frm1(std::function<bool(int)> accountExists, QString unknownAccount,
                       QWidget* parent)
    : TfrmSubVeltMain(parent), m_accountExists(std::move(accountExists)),
      m_unknownAccount(std::move(unknownAccount)) {
    setObjectName(QStringLiteral("Tgl20_frm1"));
    setWindowTitle(QStringLiteral("Create Budget"));
    auto* page = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    Label1 = namedLabel("Label1", "Create budget for :");
    NameLabel = withObjectName(new QLabel(this), "NameLabel");
    QFont bold = NameLabel->font();
    bold.setBold(true);
    NameLabel->setFont(bold);
    top->addWidget(Label1);
    top->addWidget(NameLabel, 1);
    page->addLayout(top);
    auto* grid = new QGridLayout;
    Label2 = namedLabel("Label2", "From account");
    Label3 = namedLabel("Label3", "To account");
    from_accnt = budgetBox(this, "from_accnt", 110);
    to_accnt = budgetBox(this, "to_accnt", 110);
    BitBtn1 = budgetSearchButton(this, "BitBtn1", "List of accounts");
    BitBtn2 = budgetSearchButton(this, "BitBtn2", "List of accounts");
    grid->addWidget(Label2, 0, 0);
    grid->addWidget(from_accnt, 0, 1);
    grid->addWidget(BitBtn1, 0, 2);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(to_accnt, 1, 1);
    grid->addWidget(BitBtn2, 1, 2);
    grid->setColumnStretch(3, 1);
    page->addLayout(grid);
    RadioGroup1 = withObjectName(new TRadioGroup(this), "RadioGroup1");
    // base() reads the choice by position, so the order of these items and the cases there must
    // change together.
    RadioGroup1->setTitle(QStringLiteral("Base calculations on"));
    RadioGroup1->setItems({QStringLiteral("Budget"), QStringLiteral("Current"),
                           QStringLiteral("Last year"), QStringLiteral("Batch"),
                           QStringLiteral("None")});
    RadioGroup1->setColumns(1);
    RadioGroup1->setItemIndex(0);
    page->addWidget(RadioGroup1);
    auto* percentRow = new QHBoxLayout;
    Label4 = namedLabel("Label4", "Percentage increase/decrease");
    VeltranaMaskEdit1 = budgetBox(this, "VeltranaMaskEdit1", 80);
    percentRow->addWidget(Label4);
    percentRow->addWidget(VeltranaMaskEdit1);
    percentRow->addStretch();
    page->addLayout(percentRow);
    auto* buttons = new QHBoxLayout;
    Button1 = budgetButton(this, "Button1", "Ok");
    Button2 = budgetButton(this, "Button2", "Cancel");
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    page->addLayout(buttons);
    // namedLabel is given no parent here. This ties the labels to the dialog, which then deletes
    // them with its other children.
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(Label3), static_cast<QWidget*>(Label4)})
        w->setParent(this);

    // Items 0 to 2 (Budget, Current, Last year) copy amounts that a percentage can raise. Batch,
    // None and no selection (-1) turn the box off, but text already typed stays in it.
    connect(RadioGroup1, &TRadioGroup::itemIndexChanged, this,
            [this](int item) { VeltranaMaskEdit1->setEnabled(item >= 0 && item <= 2); });
    // The slots run inside runGuarded because an exception must not travel out through Qt's signal
    // delivery.
    connect(Button1, &QPushButton::clicked, this,
            [this] { runGuarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtn1, &QToolButton::clicked, this,
            [this] { runGuarded([this] { pickInto(from_accnt); }); });
    connect(BitBtn2, &QToolButton::clicked, this,
            [this] { runGuarded([this] { pickInto(to_accnt); }); });
    // F2 in an account box lists the accounts.
    using A = ScreenAction;
    windowActions().setKeys(A::List, {QKeyCombination(Qt::Key_F2)});
    // The rule below enables the action only while one of the two boxes has the focus, so "not
    // from_accnt" means to_accnt here.
    windowActions().connect(A::List,
                            [this] { pickInto(from_accnt->hasFocus() ? from_accnt : to_accnt); });
    windowActions().setEnabledWhen(
        A::List, [this] { return from_accnt->hasFocus() || to_accnt->hasFocus(); });
    from_accnt->setFocus();
}

// pickAccount gives 0 when no account was chosen, and the box then keeps its text. The focus
// returns to the box either way.
void Tgl20_frm1::pickInto(TVeltranaMaskEdit* box) {
    if (const int account = pickAccount(this))
        box->SetText(QString::number(account));
    box->setFocus();
}

// An empty box passes, since either end of the range may be left out. Text that is no whole number
// gets the same message as an account missing from the chart, and it is selected so that typing
// replaces it.
bool Tgl20_frm1::accountAccepted(TVeltranaMaskEdit* box) {
    if (box->Text().trimmed().isEmpty())
        return true;
    const std::optional<int> account = wholeNumber(box);
    if (account && m_accountExists(*account))
        return true;
    showInformation(m_unknownAccount, this);
    box->setFocus();
    box->selectAll();
    return false;
}

// The first box that fails stops the check, so the user sees one message at a time. The dialog
// stays open until both pass.
void Tgl20_frm1::Button1Click() {
    if (accountAccepted(from_accnt) && accountAccepted(to_accnt))
        accept();
}

AccountRange Tgl20_frm1::range() const {
    return AccountRange::fromTexts(from_accnt->Text(), to_accnt->Text());
}

// The default case covers item 0 and also -1, when nothing is selected, so a base is returned in
// each case.
BudgetBase Tgl20_frm1::base() const {
    switch (RadioGroup1->itemIndex()) {
    case 1:
        return BudgetBase::Current;
    case 2:
        return BudgetBase::LastYear;
    case 3:
        return BudgetBase::Batch;
    case 4:
        return BudgetBase::None;
    default:
        return BudgetBase::Budget;
    }
}

// "10,5" makes a base amount of 100.00 into 110.50, and a negative number lowers it.
double Tgl20_frm1::percent() const {
    bool ok = false;
    // "10,5" as a French user types it is ten and a half.
    const double p = withDecimalPoint(VeltranaMaskEdit1->Text().trimmed()).toDouble(&ok);
    // Empty or unreadable text counts as 0, which copies the base amounts unchanged.
    return ok ? p : 0.0;
}

// ---- Batch calculation

Tbatch_frm::Tbatch_frm(Tgl20_dm& dm, QString budget, QList<int> accounts, QString badAmount,
                       QString badPeriods, QWidget* parent)
    : TfrmSubVeltMain(parent), m_dm(dm), m_budget(std::move(budget)),
      m_accounts(std::move(accounts)), m_badAmount(std::move(badAmount)),
      m_badPeriods(std::move(badPeriods)) {
    setObjectName(QStringLiteral("Tbatch_frm"));
    setWindowTitle(QStringLiteral("Batch calculation"));
    auto* page = new QVBoxLayout(this);
    auto* head = new QGridLayout;
    Label1 = namedLabel("Label1", "Account #:");
    Label2 = namedLabel("Label2", "Description:");
    AccountText = withObjectName(new QLabel(this), "AccountText");
    DescText = withObjectName(new QLabel(this), "DescText");
    head->addWidget(Label1, 0, 0);
    head->addWidget(AccountText, 0, 1);
    head->addWidget(Label2, 1, 0);
    head->addWidget(DescText, 1, 1);
    head->setColumnStretch(1, 1);
    page->addLayout(head);
    auto* entry = new QGridLayout;
    Label3 = namedLabel("Label3", "Starting period");
    Label4 = namedLabel("Label4", "Ending period");
    Label5 = namedLabel("Label5", "Amount");
    from_period = budgetBox(this, "from_period", 50);
    to_period = budgetBox(this, "to_period", 50);
    amount = budgetBox(this, "amount", 120);
    entry->addWidget(Label3, 0, 0);
    entry->addWidget(from_period, 0, 1);
    entry->addWidget(Label4, 0, 2);
    entry->addWidget(to_period, 0, 3);
    entry->addWidget(Label5, 1, 0);
    entry->addWidget(amount, 1, 1, 1, 3, Qt::AlignLeft);
    entry->setColumnStretch(4, 1);
    page->addLayout(entry);
    auto* grid = new QGridLayout;
    // Thirteen boxes are made whatever the company's year, so showAccount can fill indexes 0 to 12
    // without asking. They show stored amounts and take no typing or focus.
    for (int p = 1; p <= 13; ++p) {
        auto* label = new QLabel(QStringLiteral("Period %1").arg(p), this);
        label->setObjectName(QStringLiteral("LabelP%1").arg(p));
        auto* box = new TVeltranaMaskEdit(this);
        box->setObjectName(QStringLiteral("Period%1").arg(p));
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
        box->setAlignment(Qt::AlignRight);
        box->setFixedWidth(110);
        // Seven periods to a column, each column being a label and its box: period 7 lands in row
        // 6, column 0, period 8 in row 0, column 2, and period 13 in row 5, column 2.
        const int row = (p - 1) % 7, column = (p - 1) / 7 * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(box, row, column + 1);
        periodLabels << label;
        periods << box;
    }
    grid->setColumnStretch(4, 1);
    page->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    Button1 = budgetButton(this, "Button1", "Allocate");
    Button3 = budgetButton(this, "Button3", "Next");
    Button2 = budgetButton(this, "Button2", "Close");
    buttons->addWidget(Button1);
    buttons->addWidget(Button3);
    buttons->addStretch();
    buttons->addWidget(Button2);
    page->addLayout(buttons);
    for (QLabel* l : {Label1, Label2, Label3, Label4, Label5})
        l->setParent(this);

    // A company with twelve periods does not see the thirteenth box, though it still exists in the
    // list.
    const bool thirteen = m_dm.periods() == 13;
    periodLabels.last()->setVisible(thirteen);
    periods.last()->setVisible(thirteen);
    from_period->SetText(QStringLiteral("1"));
    // The proposed range is the whole year, 1 to 12 or 1 to 13.
    to_period->SetText(QString::number(m_dm.periods()));
    amount->SetText(QStringLiteral("0.00"));
    // Next stays off until the current account has been allocated.
    Button3->setEnabled(false);
    connect(Button1, &QPushButton::clicked, this,
            [this] { runGuarded([this] { Button1Click(); }); });
    connect(Button3, &QPushButton::clicked, this,
            [this] { runGuarded([this] { Button3Click(); }); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    // Must come after the loop above, because it writes into the period boxes.
    showAccount();
    amount->setFocus();
}

// Reads the stored line back instead of working the amounts out, so the boxes show what was really
// written. With no accounts, currentAccount() is 0 and the number is left blank.
void Tbatch_frm::showAccount() {
    const int account = currentAccount();
    AccountText->setText(m_accounts.isEmpty() ? QString() : QString::number(account));
    const auto info = m_dm.account(account);
    DescText->setText(info ? info->description : QString());
    const auto line = m_dm.line(m_budget, account);
    // Index p holds period p + 1. An account without a line yet shows blanks, not zeros, which is
    // how each account of a new batch budget starts. The fourteenth amount has no box.
    for (int p = 0; p < 13; ++p)
        periods[p]->SetText(line ? formatAmount(line->periods[p]) : QString());
}

// The typed values are checked before allocate() is called, so a bad amount or period writes
// nothing.
void Tbatch_frm::Button1Click() {
    if (m_accounts.isEmpty())
        return;
    TVeltranaCurrencyField money;
    try {
        // SetAsString throws Error on text it can't read as money. It is caught here to show this
        // dialog's own message and return to the amount.
        money.SetAsString(amount->Text().trimmed());
    } catch (const Error&) {
        showInformation(m_badAmount, this);
        amount->setFocus();
        return;
    }
    const std::optional<int> from = wholeNumber(from_period);
    const std::optional<int> to = wholeNumber(to_period);
    // The focus goes to the starting period if that one is unreadable, otherwise to the ending
    // period.
    if (!from || !to) {
        showInformation(m_badPeriods, this);
        (from ? to_period : from_period)->setFocus();
        return;
    }
    // This writes the line at once, and Close does not take it back. For example, 1000.00 over
    // periods 1 to 12 gives 83.33 eleven times and 83.37 in the last, negated when the account is
    // not debit-natured.
    const auto outcome = m_dm.allocate(m_budget, currentAccount(), money.AsCurrency(), *from, *to);
    // The numbers were readable but make no valid range, such as 3 to 2, or an ending period of 13
    // in a twelve-period year.
    if (outcome == Tgl20_dm::AllocateOutcome::BadRange) {
        showInformation(m_badPeriods, this);
        from_period->setFocus();
        return;
    }
    // On the last account Next stays off: with three accounts and index 2, 3 < 3 is false. The
    // same account can be allocated again, which replaces its amounts.
    Button3->setEnabled(m_index + 1 < m_accounts.size());
    showAccount();
    amount->setFocus();
}

// The button's state is tested again because the method is public and can be called without a
// click. The typed amount and periods are kept, so the same spread can be repeated for the next
// account.
void Tbatch_frm::Button3Click() {
    if (!Button3->isEnabled() || m_index + 1 >= m_accounts.size())
        return;
    ++m_index;
    Button3->setEnabled(false);
    showAccount();
    amount->setFocus();
}

// ---- Maintenance of budgets

Tgl20_frm::Tgl20_frm(QWidget* parent) : Tgl20_frm(openCompanyConnectionString(), parent) {}

Tgl20_frm::Tgl20_frm(const QString& companyConnection, QWidget* parent)
    : TfrmVeltMain(parent), m_connection(companyConnection),
      m_dm(std::make_unique<Tgl20_dm>(companyConnection)) {
    setObjectName(QStringLiteral("Tgl20_frm"));
    setWindowTitle(QStringLiteral("Maintenance of budgets"));
    const auto [central, page] = addWindowPage(this);

    auto* nameRow = new QHBoxLayout;
    Label1 = namedLabel("Label1", "Budget name");
    Budget_name = budgetBox(central, "Budget_name", 280);
    Budget_name->setMaxLength(60);
    BitBtn3 = budgetSearchButton(central, "BitBtn3", "List of budgets");
    Load_budget = budgetButton(central, "Load_budget", "Open");
    Delete_budget = budgetButton(central, "Delete_budget", "Delete");
    save_budget = budgetButton(central, "save_budget", "Change");
    Button1 = budgetButton(central, "Button1", "Save");
    nameRow->addWidget(Label1);
    nameRow->addWidget(Budget_name);
    nameRow->addWidget(BitBtn3);
    nameRow->addSpacing(12);
    for (QPushButton* b : {Load_budget, Delete_budget, save_budget, Button1})
        nameRow->addWidget(b);
    nameRow->addStretch();
    page->addLayout(nameRow);

    // The binding links the edits to the data module's own Dataset, so the screen and writeLine()
    // work on the same current record.
    m_binding = new DatasetBinding(m_dm->lines(), this);
    auto* accountRow = new QHBoxLayout;
    Label2 = namedLabel("Label2", "Account number");
    Edit_account = withObjectName(new TVeltranaDBEdit(central), "Edit_account");
    Edit_account->SetDataSource(m_binding);
    Edit_account->SetDataField(QStringLiteral("Budgetd_account"));
    Edit_account->setFixedWidth(110);
    Label3 = namedLabel("Label3", "Description:");
    DBText1 = withObjectName(new QLabel(central), "DBText1");
    accountRow->addWidget(Label2);
    accountRow->addWidget(Edit_account);
    accountRow->addSpacing(12);
    accountRow->addWidget(Label3);
    accountRow->addWidget(DBText1, 1);
    accountRow->addStretch();
    page->addLayout(accountRow);

    auto* grid = new QGridLayout;
    // One bound edit for each of periods 1 to 13. The fourteenth has no edit here, but
    // updateTotal() counts it.
    for (int p = 1; p <= 13; ++p) {
        auto* label = new QLabel(QStringLiteral("Period %1").arg(p), central);
        label->setObjectName(QStringLiteral("LabelP%1").arg(p));
        auto* edit = new TVeltranaDBEdit(central);
        // The first box keeps the name the language tables have always used.
        edit->setObjectName(p == 1 ? QStringLiteral("Edit_bduget1")
                                   : QStringLiteral("Edit_budget%1").arg(p));
        edit->SetDataSource(m_binding);
        edit->SetDataField(QStringLiteral("Budgetd_period%1").arg(p));
        edit->setFixedWidth(130);
        label->setBuddy(edit);
        const int row = (p - 1) % 7, column = (p - 1) / 7 * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(edit, row, column + 1);
        periodLabels << label;
        periodEdits << edit;
    }
    Label4 = namedLabel("Label4", "Amount");
    amount = budgetBox(central, "amount", 130);
    // The total is computed by updateTotal() and is not a field, so it can't be typed over.
    amount->setReadOnly(true);
    amount->setFocusPolicy(Qt::NoFocus);
    amount->setAlignment(Qt::AlignRight);
    // Row 6 of the second column is free, because period 13 ends in row 5.
    grid->addWidget(Label4, 6, 2);
    grid->addWidget(amount, 6, 3);
    grid->setColumnMinimumWidth(2, 90);
    grid->setColumnStretch(4, 1);
    page->addLayout(grid);

    auto* lineButtons = new QHBoxLayout;
    Previous = budgetButton(central, "Previous", "Previous", "Previous account");
    Next = budgetButton(central, "Next", "Next", "Next account");
    Add_accnt = budgetButton(central, "Add_accnt", "Add");
    delete_accnt = budgetButton(central, "delete_accnt", "Delete");
    for (QPushButton* b : {Previous, Next, Add_accnt, delete_accnt})
        lineButtons->addWidget(b);
    lineButtons->addStretch();
    page->addLayout(lineButtons);
    page->addStretch();
    auto* bottom = new QHBoxLayout;
    Exit_btn = budgetButton(central, "Exit_btn", "Exit");
    Help_btn = budgetButton(central, "Help_btn", "Help");
    bottom->addStretch();
    bottom->addWidget(Help_btn);
    bottom->addWidget(Exit_btn);
    page->addLayout(bottom);
    for (QLabel* l : {Label1, Label2, Label3, Label4})
        l->setParent(central);
    // The lines must stay in the order of the Line enum, which messageLine() uses as an index. The
    // last message is split over two literals but is a single line.
    IntlStrings1 = messageMemo(
        central,
        QStringLiteral(
            "Delete this budget and all its lines?\nThis account does not exist.\n"
            "The amount is not valid.\n"
            "The periods are not valid: the ending period must not be before the starting period, "
            "and both must be periods of the year."));

    connect(Load_budget, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl20_frm::Load_budgetClick));
    connect(Delete_budget, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl20_frm::Delete_budgetClick));
    connect(save_budget, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl20_frm::save_budgetClick));
    connect(Button1, &QPushButton::clicked, this, guardedHandler(this, &Tgl20_frm::Button1Click));
    connect(Previous, &QPushButton::clicked, this, guardedHandler(this, &Tgl20_frm::PreviousClick));
    connect(Next, &QPushButton::clicked, this, guardedHandler(this, &Tgl20_frm::NextClick));
    connect(Add_accnt, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl20_frm::Add_accntClick));
    connect(delete_accnt, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl20_frm::delete_accntClick));
    connect(BitBtn3, &QToolButton::clicked, this, guardedHandler(this, &Tgl20_frm::BitBtn3Click));
    // Exit goes through closeEvent(), so the current line is written before the window goes.
    connect(Exit_btn, &QPushButton::clicked, this, &QWidget::close);
    registerReportKeys(windowActions());
    windowActions().connect(ScreenAction::Help, [this] { showScreenHelp(objectName()); });
    // F2 lists the budgets while the name is typed, before a budget is open.
    windowActions().connect(ScreenAction::List, [this] { BitBtn3Click(); });
    windowActions().setEnabledWhen(ScreenAction::List,
                                   [this] { return Budget_name->hasFocus() && !m_open; });
    connect(Help_btn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { windowActions().trigger(ScreenAction::Help); }); });
    // The open state matters as well as the text: with a budget open the button stays off whatever
    // the name box holds.
    connect(Budget_name, &QLineEdit::textChanged, this, [this] {
        Load_budget->setEnabled(!m_open && !Budget_name->Text().trimmed().isEmpty());
    });
    // Leaving the name for anything but Exit opens the budget.
    connect(Budget_name, &QLineEdit::editingFinished, this, [this] {
        runGuarded([this] {
            QWidget* next = QApplication::focusWidget();
            // No focus widget, or one in another window, means the user has not moved on within
            // this screen. Enter leaves the focus on the name itself and opens nothing here.
            // Load_budget is left out because its own click does the opening, which would
            // otherwise run twice.
            if (!next || next->window() != window() || m_open || next == Exit_btn ||
                next == Budget_name || next == Load_budget)
                return;
            Load_budgetClick();
        });
    });
    // An edited amount changes the record, so the total follows without waiting for the line to be
    // saved.
    connect(m_binding, &DataBinding::recordChanged, this, [this] { updateTotal(); });
}

// Left to Qt, the binding would be deleted as a child by the base class destructor, after m_dm and
// the Dataset it refers to were already gone.
Tgl20_frm::~Tgl20_frm() {
    // The edits outlive the data module (they go with the window): unbind them first.
    delete m_binding;
}

// value() gives an empty text for a line the memo does not have, where indexing would be out of
// range.
QString Tgl20_frm::messageLine(int line) const {
    return memoLines(IntlStrings1->toPlainText()).value(line);
}

// Does the one-time setup. Load_budgetClick() calls it too, so a budget opened from code finds the
// screen ready, and the guard keeps a later call from resetting an open budget.
void Tgl20_frm::FormActivate() {
    if (!firstActivation())
        return;
    if (!MainLink.LangStr.isEmpty())
        TranslateForm(this, QStringLiteral("gl20") + MainLink.LangStr);
    const bool thirteen = m_dm->periods() == 13;
    periodLabels.last()->setVisible(thirteen);
    periodEdits.last()->setVisible(thirteen);
    DBText1->hide();
    setBudgetOpen(false);
    Budget_name->setFocus();
}

// Switches the controls between typing a name and editing lines. It does not open or close the
// Dataset: callers do that first, so an error there leaves the controls and m_open as they were.
void Tgl20_frm::setBudgetOpen(bool open) {
    m_open = open;
    Budget_name->setEnabled(!open);
    BitBtn3->setEnabled(!open);
    Load_budget->setEnabled(!open && !Budget_name->Text().trimmed().isEmpty());
    for (QWidget* w : {static_cast<QWidget*>(Delete_budget), static_cast<QWidget*>(save_budget),
                       static_cast<QWidget*>(Button1), static_cast<QWidget*>(Previous),
                       static_cast<QWidget*>(Next), static_cast<QWidget*>(Add_accnt),
                       static_cast<QWidget*>(delete_accnt)})
        w->setEnabled(open);
    for (TVeltranaDBEdit* e : periodEdits)
        e->setEnabled(open);
    // The account stays locked even with a budget open, since typing over it would turn the line
    // into another account's. Add is the way to reach an account.
    Edit_account->setEnabled(false);
    Label3->setVisible(open);
    DBText1->setVisible(open);
}

// Returns false only when the user cancels. A refused name or a failed write leaves as an
// exception from create(), so the caller never goes on to open the budget.
bool Tgl20_frm::createBudget(const QString& name) {
    Tgl20_frm1 dialog([this](int account) { return m_dm->account(account).has_value(); },
                      messageLine(UnknownAccount), this);
    translateBudgetDialog(&dialog);
    dialog.NameLabel->setText(name);
    if (execModal(dialog) != QDialog::Accepted)
        return false;
    // The dialog is a local object that still exists after it closes, so its boxes can be read
    // here and again for the batch.
    m_dm->create(name, dialog.range(), dialog.base(), dialog.percent());
    // The budget is already stored at this point, without lines. Closing the batch early therefore
    // keeps the budget, holding just the accounts allocated so far.
    if (dialog.base() == BudgetBase::Batch) {
        Tbatch_frm batch(*m_dm, name, m_dm->accounts(dialog.range()), messageLine(BadAmount),
                         messageLine(BadPeriods), this);
        translateBudgetDialog(&batch);
        execModal(batch);
    }
    return true;
}

void Tgl20_frm::Load_budgetClick() {
    FormActivate();
    const QString typed = Budget_name->Text().trimmed();
    if (typed.isEmpty() || m_open)
        return;
    // The lookup ignores case, so typing "SALES" opens a budget stored as "Sales". The stored
    // spelling is the one used from here on.
    std::optional<QString> stored = m_dm->find(typed);
    if (!stored) {
        if (!createBudget(typed)) {
            Budget_name->setFocus();
            return;
        }
        stored = typed;
    }
    // The order matters: showLine() needs the open lines, and its total stays blank unless m_open
    // is already set. If opening the lines fails, the screen remains at the name.
    m_dm->openLines(*stored);
    setBudgetOpen(true);
    showLine();
    periodEdits.first()->setFocus();
}

// Called after each move, write or deletion to bring the screen in line with the current record.
void Tgl20_frm::showLine() {
    Dataset& lines = m_dm->lines();
    // Writing or moving leaves the record in Browse, so it is put back in edit for typing. The new
    // line shown for a budget without lines is not in Browse and is left as it is.
    if (lines.state() == Dataset::State::Browse && !lines.isEmpty())
        lines.edit();
    const QVariant account = lines.value(QStringLiteral("Budgetd_account"));
    // A line whose account left the chart keeps the description shown before.
    if (account.isValid())
        if (const auto info = m_dm->account(account.toInt()))
            DBText1->setText(info->description);
    if (!account.isValid())
        DBText1->clear();
    updateTotal();
}

// Sums fourteen periods although at most thirteen are visible: twelve periods of 100.00 and a
// fourteenth of 50.00 show 1250.00. With no budget open the box is cleared, which is why closing a
// budget also ends with this call.
void Tgl20_frm::updateTotal() {
    const Dataset& lines = m_dm->lines();
    if (!m_open || !lines.active()) {
        amount->SetText(QString());
        return;
    }
    Currency total;
    for (int p = 1; p <= 14; ++p)
        total += lines.fieldByName(QStringLiteral("Budgetd_period%1").arg(p)).asCurrency();
    amount->SetText(formatAmount(total));
}

// Does nothing without an open budget, so closeEvent() can call it in either state. A failure is
// thrown to the caller, which then skips its remaining steps.
void Tgl20_frm::writeLine() {
    if (!m_open)
        return;
    m_binding->updateRecord();
    m_dm->writeLine();
}

// The line is written before the move. If that throws, the move is skipped and the user stays on
// the line with the typed amounts.
void Tgl20_frm::PreviousClick() {
    writeLine();
    m_dm->lines().prior();
    showLine();
}

void Tgl20_frm::NextClick() {
    writeLine();
    m_dm->lines().next();
    showLine();
}

// Saving keeps the budget open. showLine() puts the same line back in edit.
void Tgl20_frm::Button1Click() {
    writeLine();
    showLine();
}

// Cancelling the list gives 0 and leaves the current line as it was.
void Tgl20_frm::Add_accntClick() {
    const int account = pickAccount(this);
    if (account == 0)
        return;
    // Only the typed text is handed over here, because showAccount() writes the current line
    // itself. An account the budget already has becomes current instead of getting a second line.
    m_binding->updateRecord();
    m_dm->showAccount(account);
    showLine();
}

// The line is not written first, since it is about to go. The record that becomes current is then
// shown in its place.
void Tgl20_frm::delete_accntClick() {
    m_dm->deleteCurrentLine();
    showLine();
}

void Tgl20_frm::Delete_budgetClick() {
    // The name box is locked while a budget is open, so its text still names that budget.
    const std::optional<QString> stored = m_dm->find(Budget_name->Text());
    if (!stored || !askYesNo(messageLine(DeleteBudget), this))
        return;
    // Closing first drops the line in edit, so no pending change to a deleted budget is left
    // behind.
    m_dm->closeLines();
    m_dm->remove(*stored);
    Budget_name->SetText(QString());
    setBudgetOpen(false);
    updateTotal();
    DBText1->hide();
    Label3->hide();
    Budget_name->setFocus();
}

// Finishes with this budget and frees the name box for another. If the write fails, the steps
// below are skipped and the budget stays open.
void Tgl20_frm::save_budgetClick() {
    writeLine();
    m_dm->closeLines();
    Budget_name->SetText(QString());
    setBudgetOpen(false);
    updateTotal();
    Budget_name->setFocus();
}

// The chosen name is only filled in. The budget opens afterwards, on Open or when the focus leaves
// the name. Cancelling keeps what was typed.
void Tgl20_frm::BitBtn3Click() {
    const QString chosen =
        pickCode(PickKind::Budget, {.company = &m_dm->connection(), .owner = this});
    if (!chosen.isEmpty())
        Budget_name->SetText(chosen);
    Budget_name->setFocus();
}

void Tgl20_frm::closeEvent(QCloseEvent* event) {
    // runGuarded handles the exception itself, so this flag is how the code below learns that the
    // write did not finish. With no budget open it becomes true at once and the window closes.
    bool written = false;
    runGuarded([this, &written] {
        writeLine();
        written = true;
    });
    if (!written) {
        // The line could not be written: the window stays open with the typed amounts.
        event->ignore();
        return;
    }
    m_dm->closeLines();
    TfrmVeltMain::closeEvent(event);
}

} // namespace orvel::ledger
