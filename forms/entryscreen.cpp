/*
 * Runs the part of an entry screen that does not depend on what is entered: the command buttons
 * and keys, the first activation, the partner list, and the sequence from check to save. Buttons
 * and keys lead to the same handlers, which call hooks that the derived screen fills in. Derived
 * screens also build their controls with the helpers here. Two of these, makePartnerBox and
 * setAccountGrid, record the controls that the list key and refusals use later, so those features
 * stay idle until they have been called.
 */
#include "forms/entryscreen.h"

#include "forms/dateedit.h"
#include "forms/exceptionlog.h"
#include "forms/perioddialogs.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/linksection.h"
#include "foundation/mailurl.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/engine.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvel {

TEntryScreen::TEntryScreen(const QString& code, const EntryButtons& buttons, QWidget* parent)
    : TfrmVeltMain(parent), m_code(code) {
    setObjectName(QStringLiteral("T%1_frm").arg(code));
    m_page = addWindowPage(this).column;
    QWidget* central = centralWidget();
    // A hidden box used as storage: memoLine splits its text into the numbered messages.
    IntlStrings1 = new QPlainTextEdit(this);
    IntlStrings1->setObjectName(QStringLiteral("IntlStrings1"));
    IntlStrings1->hide();
    SaveButton = namedButton(buttons.save, buttons.saveText);
    CancelButton = namedButton(buttons.cancel, "Cancel");
    HelpButton = namedButton(buttons.help, "Help");
    ExitButton = namedButton(buttons.exit, "Exit");
    for (QPushButton* b : {SaveButton, CancelButton, HelpButton, ExitButton})
        b->setParent(central);

    using A = ScreenAction;
    registerEntryKeys(m_actions);
    m_actions.connect(A::Help, [this] { showScreenHelp(helpPage()); });
    m_actions.connect(A::Save, [this] { SaveBtnClick(); });
    m_actions.connect(A::Cancel, [this] { CancelBtnClick(); });
    m_actions.connect(A::Period, [this] { changePeriod(); });
    connect(SaveButton, &QPushButton::clicked, this, guardedHandler(this, &TEntryScreen::SaveBtnClick));
    connect(CancelButton, &QPushButton::clicked, this,
            guardedHandler(this, &TEntryScreen::CancelBtnClick));
    connect(HelpButton, &QPushButton::clicked, this,
            [this] { runGuarded([this] { m_actions.trigger(ScreenAction::Help); }); });
    // Exit only closes the window, so it passes through closeEvent and closeData like any other
    // way of closing.
    connect(ExitButton, &QPushButton::clicked, this, &QWidget::close);
}

TEntryScreen::~TEntryScreen() = default;

QWidget* TEntryScreen::central() const {
    return centralWidget();
}

// Everything after the test runs once, so returning to the window does not clear a half-typed
// entry. The new entry comes last because it starts from the page that translation and activated()
// have set up. Called from the constructor, newEntry would not reach a derived screen's override.
void TEntryScreen::FormActivate() {
    if (!firstActivation())
        return;
    TranslateForm(this, m_code + MainLink.LangStr);
    activated();
    newEntry();
}

void TEntryScreen::InitDateFields(const QString& format) {
    InitDatePickers(this, format);
}

// A line outside the stored text gives an empty string, for which refuse shows no message.
QString TEntryScreen::memoLine(int line) const {
    return memoLines(IntlStrings1->toPlainText()).value(line);
}

QString TEntryScreen::helpPage() const {
    return m_code + QStringLiteral("_frm");
}

QHBoxLayout* TEntryScreen::buttonRow(std::initializer_list<QPushButton*> own) {
    auto* row = new QHBoxLayout;
    row->addWidget(SaveButton);
    row->addWidget(CancelButton);
    for (QPushButton* b : own)
        row->addWidget(b);
    row->addStretch();
    row->addWidget(HelpButton);
    row->addWidget(ExitButton);
    return row;
}

TEntryScreen::PartnerBox TEntryScreen::makePartnerBox(
    const char* boxName, const char* listName, const char* listHint,
    std::function<QString(const QString& preset)> pick) {
    PartnerBox box;
    box.code = withObjectName(new QLineEdit(central()), boxName);
    box.code->setMaxLength(10);
    box.code->setMinimumWidth(110);
    box.list = listButton(listName, listHint);
    // Replaces the NoFocus set by listButton: the button can be reached with Tab, while a click
    // still leaves the focus where it was.
    box.list->setFocusPolicy(Qt::TabFocus);
    m_partner = box.code;
    // The function is kept for later clicks and F2, so whatever it captures by reference has to
    // live as long as the screen.
    m_pickPartner = std::move(pick);
    connect(box.list, &QToolButton::clicked, this,
            guardedHandler(this, &TEntryScreen::PartnerListClick));
    return box;
}

QToolButton* TEntryScreen::makePeriodButton(const char* name) {
    auto* b = withObjectName(new QToolButton(central()), name);
    b->setText(QStringLiteral("P"));
    b->setToolTip(QStringLiteral("Change period"));
    // Without focus on click, the field being edited keeps it and its leave handling is not set
    // off.
    b->setFocusPolicy(Qt::NoFocus);
    connect(b, &QToolButton::clicked, this, [this] {
        runGuarded([this] { m_actions.trigger(ScreenAction::Period); });
    });
    return b;
}

// A negative accountColumn turns off the account list on F2, and refuse then selects column 0.
void TEntryScreen::setAccountGrid(QTableWidget* grid, int accountColumn) {
    m_grid = grid;
    m_accountColumn = accountColumn;
}

QDateEdit* TEntryScreen::dateBox(const char* name) const {
    auto* box = withObjectName(new TDateEdit(central()), name);
    box->setCalendarPopup(true);
    return box;
}

QLineEdit* TEntryScreen::textBox(const char* name, int maxLength) const {
    auto* box = withObjectName(new QLineEdit(central()), name);
    box->setMaxLength(maxLength);
    return box;
}

QPlainTextEdit* TEntryScreen::memoBox(const char* name, int height) const {
    auto* memo = withObjectName(new QPlainTextEdit(central()), name);
    memo->setMaximumHeight(height);
    return memo;
}

QToolButton* TEntryScreen::listButton(const char* name, const char* hint) const {
    auto* b = withObjectName(new QToolButton(central()), name);
    b->setToolTip(QString::fromLatin1(hint));
    b->setIcon(searchIcon());
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel* TEntryScreen::amountLabel(const char* name, int minimumWidth) {
    QLabel* l = namedLabel(name, "");
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(minimumWidth);
    l->setFrameShape(QFrame::StyledPanel);
    return l;
}

QHBoxLayout* TEntryScreen::totalsRow(QLabel* caption, QLabel* debit, QLabel* credit) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(caption);
    row->addWidget(debit);
    row->addWidget(credit);
    return row;
}

void TEntryScreen::addRows(QGridLayout* grid, int row, int column,
                           std::initializer_list<std::pair<QWidget*, QWidget*>> rows) {
    for (const auto& [caption, control] : rows) {
        grid->addWidget(caption, row, column);
        // The row moves on only here, after the caption has been placed, so both halves of a pair
        // share a row: three pairs from row 2 fill rows 2 to 4.
        grid->addWidget(control, row++, column + 1);
    }
}

void TEntryScreen::PartnerListClick() {
    if (!m_partner || !m_pickPartner)
        return;
    const QString code = m_pickPartner(m_partner->text());
    // An empty choice keeps the code already in the box and only returns the focus to it.
    if (code.trimmed().isEmpty()) {
        m_partner->setFocus();
        return;
    }
    // The box is filled before partnerChosen so that the hook can read the new code there. Setting
    // the text by program does not emit editingFinished, hence the direct call.
    m_partner->setText(code);
    partnerChosen();
}

// Returns the period chosen, or -1 when the dialog is not accepted; callers have to test for that
// before using the result.
int TEntryScreen::askPeriod(int period, int maxPeriod) {
    Tperiod_frm dialog(MainLink.language, this);
    dialog.setObjectName(QStringLiteral("Tperiod_frm"));
    // The limit is narrowed to one byte, so maxPeriod has to lie between 0 and 255.
    dialog.MaxPeriod = quint8(maxPeriod);
    dialog.MaskEdit1->setText(QString::number(period));
    // Shown as the report engine shows its dialogs, so a test answers it as any modal dialog.
    if (report::runModal(dialog) != QDialog::Accepted)
        return -1;
    return dialog.period();
}

// True only when the user answers yes. With `refused` set there is no question, just the message,
// and the result is false. A null dateBox is allowed and leaves the focus alone.
bool TEntryScreen::confirmDate(const QString& text, bool refused, QWidget* dateBox) {
    if (refused)
        showInformation(text, this);
    else if (askYesNo(text, this))
        return true;
    if (dateBox) {
        // A disabled widget cannot take the focus, so the box is enabled first.
        dateBox->setEnabled(true);
        dateBox->setFocus();
    }
    return false;
}

void TEntryScreen::refuse(const Refusal& refusal) {
    if (!refusal.text.isEmpty())
        showInformation(refusal.text, this);
    if (!refusal.focus)
        return;
    refusal.focus->setFocus();
    // The cast gives null for a focus widget that is not a table, and the refusal's row is then
    // ignored. In the account grid the account column is selected, in another table the first.
    auto* grid = qobject_cast<QTableWidget*>(refusal.focus);
    if (grid && refusal.row >= 0 && refusal.row < grid->rowCount())
        grid->setCurrentCell(refusal.row, grid == m_grid ? std::max(0, m_accountColumn) : 0);
}

// Each step can stop the save and leave the entry on the page: readyToSave and confirm without a
// message from here, check and save with a refusal. Keep afterSave last, since a screen may start
// a new document there and a refused one would be lost.
void TEntryScreen::SaveBtnClick() {
    if (!readyToSave())
        return;
    if (std::optional<Refusal> refusal = check()) {
        refuse(*refusal);
        return;
    }
    if (!confirm())
        return;
    if (std::optional<Refusal> refusal = save()) {
        refuse(*refusal);
        return;
    }
    afterSave();
}

void TEntryScreen::CancelBtnClick() {
    cancelEntry();
}

// Handles plain F2 only and returns true when the key has been used. The partner box is tried
// first, then the grid, where the current cell has to be in the account column.
bool TEntryScreen::listKey(QKeyEvent* key) {
    if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier)
        return false;
    if (m_partner && m_partner->hasFocus()) {
        PartnerListClick();
        return true;
    }
    if (m_grid && m_accountColumn >= 0 && m_grid->hasFocus() &&
        m_grid->currentColumn() == m_accountColumn) {
        pickAccount(std::max(0, m_grid->currentRow()));
        return true;
    }
    return false;
}

bool TEntryScreen::gridKeepsKey(const QKeyEvent* key) const {
    const QWidget* focus = QApplication::focusWidget();
    // The focus may be on a cell's editor instead of the grid itself, so descendants count as
    // well.
    if (!m_grid || !focus || (focus != m_grid && !m_grid->isAncestorOf(focus)))
        return false;
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        // These keys move through the grid or may edit its rows, so FormKeyDown keeps them from
        // the screen's actions and passes them to the base class.
        return true;
    default:
        return false;
    }
}

void TEntryScreen::FormKeyDown(QKeyEvent* key) {
    // The grid test comes first, so a key it keeps never reaches the actions. In the callback
    // listKey precedes screenKey, so a screen sees F2 there only when neither the partner box nor
    // the account column took it.
    if (!gridKeepsKey(key) && m_actions.runScreenKey(key, [this](QKeyEvent* k) {
            return listKey(k) || screenKey(k);
        }))
        return;
    TfrmVeltMain::FormKeyDown(key);
}

void TEntryScreen::closeEvent(QCloseEvent* event) {
    // This runs before the base class handles the event. Should the base ignore the close,
    // closeData has already run and runs again at the next attempt.
    runGuarded([this] { closeData(); });
    TfrmVeltMain::closeEvent(event);
}

// Hands the address to the desktop's mail program and sends nothing itself; a blank address does
// nothing.
void mailTo(const QString& address) {
    if (!address.trimmed().isEmpty())
        QDesktopServices::openUrl(mailtoUrl(address));
}

} // namespace orvel
