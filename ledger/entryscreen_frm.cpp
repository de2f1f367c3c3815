/*
 * Holds what the ledger entry screens share. The free functions connect a TEntryGrid to the
 * company's accounts, word the period caption and warn about unusual dates. TLedgerEntryForm makes
 * the common fields, keeps the total labels in step with the grid through totalsChanged, copies
 * the body into a JournalEntry, and turns the refusal of an entry into a text with the widget to
 * put right.
 */
#include "ledger/entryscreen_frm.h"

#include "forms/dateedit.h"
#include "forms/dateedit.h"
#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "ledger/entrygrid.h"
#include "platform/messages.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::ledger {

// The callbacks stay in the grid and hold a reference to the company connection and the bare owner
// pointer, so both must outlive the grid's use. unknownText is a function, so the text is fetched
// at each refusal rather than fixed when the grid is connected.
void connectEntryGrid(TEntryGrid& grid, Connection& company, std::function<QString()> unknownText,
                      std::function<bool()> mayPick, QWidget* owner) {
    grid.lookupAccount = [&company, unknownText](int account) {
        std::optional<AccountInfo> info = lookUpAccount(company, account);
        // For a refused account the second member carries the reason instead of a description; the
        // grid passes it to refuse.
        if (!info)
            return TEntryGrid::AccountLookup{false, unknownText()};
        if (info->inactive)
            return TEntryGrid::AccountLookup{false, msg("journalwriter.accountInactive")};
        return TEntryGrid::AccountLookup{true, info->description};
    };
    // When picking is not allowed the answer is 0, which the grid takes as no account, so F2 then
    // changes nothing.
    grid.pickAccount = [mayPick, owner] { return mayPick() ? orvel::pickAccount(owner) : 0; };
    grid.refuse = [owner](const QString& text) { showInformation(text, owner); };
}

QString screenPeriodCaption(Connection& company, const PeriodSettings& settings, int period,
                            const PeriodCaptionTexts& texts) {
    // Tested first, so a glPeriod of 0 decides the caption even when period is 0 as well.
    // Otherwise period 0 gets its own wording, and period 5 gives the start text, "5 : " and the
    // month name.
    if (settings.glPeriod == 0)
        return texts.start + QStringLiteral("0") + texts.noPeriodPart + QString::number(period);
    if (period == 0)
        return texts.start + QStringLiteral("0") + texts.zeroSeparator + texts.periodZero;
    return texts.start + QString::number(period) + QStringLiteral(" : ") +
           monthNameOfPeriod(company, period);
}

// Only informs; the caller goes on with the date. Both ends count as valid: if the first range
// starts on 1 January, the same day a year earlier passes and the day before it warns, as does the
// day after the last range ends. The ranges must be in date order, since just the front and back
// are looked at, and without ranges there is no warning.
void warnOutsideValidRange(const PeriodSettings& settings, const QDate& date, QWidget* owner) {
    const std::vector<PeriodRange>& ranges = settings.ranges;
    if (!ranges.empty() && (date < ranges.front().from.addYears(-1) || date > ranges.back().to))
        showInformation(msg("ledger.dateOutsideValidRange"), owner);
}

QLabel* entryLabel(QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

TLedgerEntryForm::TLedgerEntryForm(const QString& code, const EntryButtons& buttons,
                                   QWidget* parent)
    : TEntryScreen(code, buttons, parent) {
    Label1 = entryLabel(this, "Label1", "Date");
    Label2 = entryLabel(this, "Label2", "Reference");
    Label4 = entryLabel(this, "Label4", "Period");
    Label5 = entryLabel(this, "Label5", "Description of journal entry");
    Label6 = entryLabel(this, "Label6", "Totals");
    PeriodText = entryLabel(this, "PeriodText", "");
    TotalDebit = amountLabel("TotalDebit");
    TotalCredit = amountLabel("TotalCredit");
    DateTimePicker1 = new TDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setCalendarPopup(true);
    DBEdit1 = new QLineEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setMaxLength(30);
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setMaximumHeight(60);
    DBMemo1->setTabChangesFocus(true); // Enter makes a new line, Tab goes on to the grid
    DBGrid1 = new TEntryGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    ListBtn = entryToolButton(this, "ListBtn", "List of Journal Entries", "...");
    PeriodBtn = entryToolButton(this, "PeriodBtn", "Change period", "P");
    MovePeriodBtn =
        entryToolButton(this, "MovePeriodBtn", "Change period for current transaction", "T");
    PeriodBtn->setFocusPolicy(Qt::NoFocus);
    setAccountGrid(DBGrid1, -1); // the grid answers F2 itself
    // The button triggers the screen's Period action instead of doing the work here, and runs it
    // inside runGuarded.
    connect(PeriodBtn, &QToolButton::clicked, this,
            [this] { runGuarded([this] { actions().trigger(ScreenAction::Period); }); });
    // The grid emits this after a fill, an accepted edit or a deleted line, so the labels need no
    // other call to follow those changes.
    connect(DBGrid1, &TEntryGrid::totalsChanged, this, [this] { showTotals(); });
}

void TLedgerEntryForm::addEntryBody(QVBoxLayout* page) {
    page->addWidget(Label5);
    page->addWidget(DBMemo1);
    page->addWidget(DBGrid1, 1);
    page->addLayout(totalsRow(Label6, TotalDebit, TotalCredit));
}

// The sums are worked out from the grid's rows each time; no running total is kept that could
// drift from them.
void TLedgerEntryForm::showTotals() {
    const EntryTotals t = DBGrid1->totals();
    TotalDebit->setText(t.debit.toString(2));
    TotalCredit->setText(t.credit.toString(2));
}

void TLedgerEntryForm::showPeriodControls(bool byPeriod) {
    // The casts give the list one element type; a braced list of different pointer types would not
    // compile in this loop.
    for (QWidget* w : {static_cast<QWidget*>(PeriodBtn), static_cast<QWidget*>(MovePeriodBtn),
                       static_cast<QWidget*>(Label4), static_cast<QWidget*>(PeriodText)})
        w->setVisible(byPeriod);
}

QString TLedgerEntryForm::refusalText(const EntryRefusal& refusal) const {
    // A messageLine of 0 or more picks a line of the screen's memo texts; a negative one means
    // that the refusal brings its own text.
    return refusal.messageLine >= 0 ? memoLine(refusal.messageLine) : refusal.text;
}

Refusal TLedgerEntryForm::checkRefusal(const EntryRefusal& refusal, int noReference,
                                       int noDate) const {
    QWidget* focus = refusal.messageLine == noReference ? DBEdit1
                     : refusal.messageLine == noDate    ? static_cast<QWidget*>(DateTimePicker1)
                                                        : DBGrid1;
    return Refusal{refusalText(refusal), focus};
}

// Fills only the memo and the lines; the other fields of the entry keep what the caller put there.
void TLedgerEntryForm::takeBody(JournalEntry& entry) const {
    entry.memo = DBMemo1->toPlainText();
    entry.lines = DBGrid1->lines();
}

// No refusal in gives none out, which means that the entry passed the check.
std::optional<Refusal> TLedgerEntryForm::checkOutcome(const std::optional<EntryRefusal>& refusal,
                                                      int noReference, int noDate) const {
    if (!refusal)
        return std::nullopt;
    return checkRefusal(*refusal, noReference, noDate);
}

QToolButton* entryToolButton(QWidget* parent, const char* name, const char* hint,
                             const char* text) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(QString::fromUtf8(hint));
    b->setText(QString::fromUtf8(text));
    // A click leaves the keyboard focus in the field being edited, and Tab passes the button by.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace orvel::ledger
