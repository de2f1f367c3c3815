/*
 * Shows one journal entry at a time and takes it through browsing, editing and inserting, with
 * m_state deciding which controls and key actions are live. activated() opens the data module,
 * fills the journal list and reads the rows. From then on current() tells the entry shown:
 * m_shownKey if set, for an entry outside the list, or else the row at m_index. A save passes
 * through check(), confirm(), save() and afterSave(), which share the entry that check() gathers
 * in m_entry. Locks and writing are left to Tgl22_dm.
 */
#include "ledger/gl22_frm.h"

#include "forms/dateedit.h"
#include "forms/exceptionlog.h"
#include "forms/perioddialogs.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/periods.h"
#include "ledger/entrygrid.h"
#include "ledger/entrylist_frm.h"
#include "ledger/entryscreen_frm.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"
#include "shell/recordlockdlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::ledger {

Tgl22_frm::Tgl22_frm(QWidget* parent)
    : Tgl22_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

Tgl22_frm::Tgl22_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TEntryScreenOf(QStringLiteral("gl22"),
                     std::make_unique<Tgl22_dm>(companyConnection, locks, ModuleLink.session_id,
                                                ModuleLink.user, MainLink.language),
                     {.save = "SaveBtn", .saveText = "Save"}, parent) {
    setWindowTitle(QStringLiteral("Transaction journals entries current period is  "));
    build();
    InitDatePickers(this);
}

void Tgl22_frm::build() {
    QVBoxLayout* page = this->page();
    Label3 = entryLabel(central(), "Label3", "Journal");
    ComboBox1 = new QComboBox(central());
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(220);

    auto* top = new QGridLayout;
    top->addWidget(Label1, 0, 0);
    top->addWidget(DateTimePicker1, 0, 1);
    top->addWidget(Label2, 0, 2);
    top->addWidget(DBEdit1, 0, 3);
    top->addWidget(ListBtn, 0, 4);
    top->addWidget(Label3, 1, 0);
    top->addWidget(ComboBox1, 1, 1);
    top->addWidget(Label4, 1, 2);
    top->addWidget(PeriodText, 1, 3);
    auto* periodButtons = new QHBoxLayout;
    periodButtons->addWidget(PeriodBtn);
    periodButtons->addWidget(MovePeriodBtn);
    top->addLayout(periodButtons, 1, 4);
    top->setColumnStretch(3, 1);
    page->addLayout(top);
    addEntryBody(page);

    EditBtn = namedButton("EditBtn", "Edit");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {EditBtn, SaveBtn, CancelBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(HelpBtn);
    buttons->addWidget(ExitBtn);
    page->addLayout(buttons);

    connect(EditBtn, &QPushButton::clicked, this, guardedHandler(this, &Tgl22_frm::EditBtnClick));
    connect(ListBtn, &QToolButton::clicked, this, guardedHandler(this, &Tgl22_frm::ListBtnClick));
    connect(MovePeriodBtn, &QToolButton::clicked, this,
            guardedHandler(this, &Tgl22_frm::MovePeriodBtnClick));
    // Browsing, the keys of a record bar move through the entries, add and delete.
    using A = ScreenAction;
    // Wraps a bare key as a combination without modifiers, the form setKeys is given.
    const auto key = [](Qt::Key k) { return QKeyCombination(k); };
    actions().setKeys(A::Prior, {key(Qt::Key_Up), key(Qt::Key_PageUp)});
    actions().setKeys(A::Next, {key(Qt::Key_Down), key(Qt::Key_PageDown)});
    actions().setKeys(A::First, {key(Qt::Key_Home)});
    actions().setKeys(A::Last, {key(Qt::Key_End)});
    actions().setKeys(A::Add, {key(Qt::Key_Insert)});
    actions().setKeys(A::Delete, {key(Qt::Key_Delete)});
    actions().connect(A::Prior, [this] { goTo(m_index - 1); });
    actions().connect(A::Next, [this] { goTo(m_index + 1); });
    actions().connect(A::First, [this] { goTo(0); });
    actions().connect(A::Last, [this] { goTo(int(m_rows.size()) - 1); });
    actions().connect(A::Add, [this] { AddEntry(); });
    actions().connect(A::Delete, [this] { DeleteEntry(); });
    connect(DateTimePicker1, &QDateEdit::dateChanged, this,
            guardedHandler(this, &Tgl22_frm::DateChange));
    // The date's check once the user has typed or picked it (not when leaving for Cancel or
    // Exit), never while typing.
    connect(DateTimePicker1, &TDateEdit::dateAccepted, this, [this](const QDate& date) {
        runGuarded([&] {
            if (QApplication::focusWidget() != CancelBtn && QApplication::focusWidget() != ExitBtn)
                warnOutsideValidRange(dm().settings(), date, this);
        });
    });
    connect(DBEdit1, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tgl22_frm::ReferenceExit));
    // These three are the widgets whose focus events make eventFilter test a new entry's key. The
    // casts give the list a single element type.
    for (QWidget* w : {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(DBMemo1),
                       static_cast<QWidget*>(DBGrid1)})
        w->installEventFilter(this);
    // The connection is handed over before activated() opens it. The message and the editing state
    // are passed as functions, so the grid gets their value at the time it asks.
    connectEntryGrid(
        *DBGrid1, dm().connection(), [this] { return message(Gl22Line::UnknownAccount); },
        [this] { return m_state != State::Browse; }, this);
    // Comes last, because it enables or disables buttons and actions that must exist by then.
    setState(State::Browse);
}

// The enum values are the line numbers of the message text, so renumbering them would show the
// wrong messages.
QString Tgl22_frm::message(Gl22Line line) const {
    return memoLine(int(line));
}

void Tgl22_frm::activated() {
    if (!MainLink.pgmName.isEmpty())
        setWindowTitle(MainLink.pgmName);
    dm().open();
    // Kept before clear(), as the home journals take their names from the first four items. On a
    // later activation these are the home journals again, since the module lists them first.
    const QStringList kinds{ComboBox1->itemText(0), ComboBox1->itemText(1), ComboBox1->itemText(2),
                            ComboBox1->itemText(3)};
    ComboBox1->clear();
    // Items are added in the order of the module's list, so an index of ComboBox1 is also a
    // position for journalAt and positionOfJournal. Sorting or skipping items here would save
    // entries to the wrong journal.
    for (const Tgl22_dm::JournalChoice& c : dm().journalChoices()) {
        // A currency's journal is named by a message line and the currency: kind 3 gives SalesOf +
        // 2 = 8, which is PurchasesOf.
        if (c.currency == 0)
            ComboBox1->addItem(kinds.value(c.kind - 1));
        else
            ComboBox1->addItem(message(Gl22Line(int(Gl22Line::SalesOf) + c.kind - 1)) +
                               c.currencyName);
    }
    showPeriodControls(dm().settings().periodType != 1);
    m_defaultDate = QDate::currentDate();
    setCaption();
    reread();
}

std::optional<EntryKey> Tgl22_frm::current() const {
    if (m_shownKey)
        return m_shownKey;
    if (m_index < 0 || m_index >= int(m_rows.size()))
        return std::nullopt;
    return m_rows[size_t(m_index)].key;
}

void Tgl22_frm::setCaption() {
    const int n = dm().screenPeriod();
    // Set before the return below, because confirm() needs the month with either kind of periods.
    m_monthNumber = dm().monthNumber();
    if (dm().settings().periodType == 1)
        return;
    setWindowTitle(
        screenPeriodCaption(dm().connection(), dm().settings(), n,
                            {message(Gl22Line::Caption), message(Gl22Line::CaptionNoPeriod),
                             message(Gl22Line::PeriodZero), QStringLiteral(": ")}));
    PeriodText->setText(QString::number(n));
}

void Tgl22_frm::reread(const std::optional<EntryKey>& keep) {
    m_rows = dm().entries();
    // Falls back to the first row when the key to keep is not found. The period is not compared,
    // so afterSave and MovePeriodBtnClick look at the result and set m_shownKey where the row is
    // not the one they want.
    m_index = m_rows.empty() ? -1 : 0;
    if (keep)
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].key.journal == keep->journal &&
                m_rows[i].key.reference == keep->reference && m_rows[i].key.date == keep->date)
                m_index = int(i);
    showEntry();
}

void Tgl22_frm::goTo(int index) {
    // The empty list must be turned away here: std::clamp below needs an upper bound that is not
    // under the lower one, and no rows would give -1.
    if (m_state != State::Browse || m_rows.empty())
        return;
    m_shownKey.reset();
    // Stepping past an end stays on the last entry there: with 5 rows, index 5 becomes 4 and -1
    // becomes 0.
    m_index = std::clamp(index, 0, int(m_rows.size()) - 1);
    showEntry();
}

void Tgl22_frm::showEntry() {
    const std::optional<EntryKey> key = current();
    // Without the block, setDate would run DateChange as if the user had changed the date.
    const QSignalBlocker block(DateTimePicker1);
    if (!key) {
        DBEdit1->clear();
        DBMemo1->clear();
        DBGrid1->setLines({});
        showTotals();
        // Called even when the state stays the same, since Edit and Move depend on whether an
        // entry is shown.
        setState(m_state);
        return;
    }
    const JournalEntry e = dm().load(*key);
    DateTimePicker1->setDate(e.date);
    DBEdit1->setText(e.reference);
    // A journal missing from the list leaves the box as it was, which is why an edit takes its
    // journal from m_keptJournal and not from here.
    if (std::optional<int> position = dm().positionOfJournal(e.journal))
        ComboBox1->setCurrentIndex(*position);
    DBMemo1->setPlainText(e.memo);
    PeriodText->setText(QString::number(e.period));
    DBGrid1->setLines(e.lines);
    showTotals();
    setState(m_state);
}

void Tgl22_frm::setState(State state) {
    m_state = state;
    const bool editing = state != State::Browse;
    const bool inserting = state == State::Insert;
    // Date, reference and journal form the key together with the period, so they open only for a
    // new entry; an edited one keeps the key it is locked under.
    DateTimePicker1->setEnabled(inserting);
    DBEdit1->setEnabled(inserting);
    ComboBox1->setEnabled(inserting);
    DBMemo1->setReadOnly(!editing);
    DBGrid1->setEditing(editing);
    EditBtn->setEnabled(!editing && current().has_value());
    SaveBtn->setEnabled(editing);
    CancelBtn->setEnabled(editing);
    for (ScreenAction a : {ScreenAction::Save, ScreenAction::Cancel})
        actions().setEnabled(a, editing);
    for (ScreenAction a : {ScreenAction::Prior, ScreenAction::Next, ScreenAction::First,
                           ScreenAction::Last, ScreenAction::Add, ScreenAction::Delete})
        actions().setEnabled(a, !editing);
    // Stays enabled while editing too, as choosing an entry there first cancels the edit in
    // progress.
    ListBtn->setEnabled(true);
    PeriodBtn->setEnabled(!editing);
    MovePeriodBtn->setEnabled(!editing && current().has_value());
}

void Tgl22_frm::EditBtnClick() {
    const std::optional<EntryKey> key = current();
    if (m_state != State::Browse || !key)
        return;
    // The lock comes before any change of state, so a refusal leaves the screen browsing.
    if (std::optional<QString> holder = dm().startEdit(*key)) {
        Q_UNUSED(holder);
        showRecordLocked();
        return;
    }
    m_keptJournal = key->journal;
    // Loaded again now that the lock is held, since another user may have changed the entry after
    // it was first shown.
    showEntry();
    setState(State::Edit);
    DBMemo1->setFocus();
}

void Tgl22_frm::editChosen(const EntryKey& key) {
    if (m_state != State::Browse)
        CancelBtnClick();
    // The chosen entry is the one edited, also when it belongs to another period.
    m_rows = dm().entries();
    m_index = -1;
    m_shownKey.reset();
    // The period is compared as well, unlike in reread, because the same journal, reference and
    // date can exist in two periods.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key.period == key.period && m_rows[i].key.journal == key.journal &&
            m_rows[i].key.reference == key.reference && m_rows[i].key.date == key.date)
            m_index = int(i);
    // An entry of another period has no row, so its key alone makes it the current one.
    if (m_index < 0)
        m_shownKey = key;
    EditBtnClick();
}

void Tgl22_frm::AddEntry() {
    if (m_state != State::Browse)
        return;
    m_keptJournal = 0;
    // m_index is left alone, so cancelling the new entry brings back the row of the list.
    m_shownKey.reset();
    {
        const QSignalBlocker block(DateTimePicker1);
        DateTimePicker1->setDate(m_defaultDate);
    }
    const int period = dm().periodOfNewEntry(m_defaultDate);
    PeriodText->setText(QString::number(period));
    DBEdit1->clear();
    DBMemo1->clear();
    // Starts on the journal of the last new entry saved. The list may have become shorter since:
    // position 6 with 4 items left gives 3.
    ComboBox1->setCurrentIndex(std::min(m_lastPosition, ComboBox1->count() - 1));
    DBGrid1->setLines({});
    m_state = State::Insert;
    setState(State::Insert);
    showTotals();
    DateTimePicker1->setFocus();
}

void Tgl22_frm::DateChange() {
    const QDate date = DateTimePicker1->date();
    // With period-sensitive periods a new entry belongs to the screen period whatever its date, so
    // nothing follows the date.
    if (m_state == State::Insert && dm().settings().periodType == 1) {
        // A date outside every period leaves the last valid period on display.
        try {
            PeriodText->setText(QString::number(dm().periodOfNewEntry(date)));
        } catch (const JournalError&) {
            // Reported when the entry is saved.
        }
    }
}

bool Tgl22_frm::eventFilter(QObject* watched, QEvent* event) {
    const bool leavingList = watched == ComboBox1 && event->type() == QEvent::FocusOut;
    const bool entering = watched != ComboBox1 && event->type() == QEvent::FocusIn;
    // Going from the journal list to the grid sends both events. If the first finds the key taken,
    // the state is Browse by the second, so the message is not shown twice.
    if (m_state == State::Insert && (leavingList || entering)) {
        bool taken = false;
        runGuarded([&] { taken = NewKeyTaken(); });
        // Lines cannot be started without a reference, so the focus goes back to it; the memo may
        // be entered without one.
        if (!taken && watched == DBGrid1 && DBEdit1->text().trimmed().isEmpty())
            DBEdit1->setFocus();
    }
    return TfrmVeltMain::eventFilter(watched, event);
}

bool Tgl22_frm::NewKeyTaken() {
    // An empty reference makes no key to look for; ReferenceExit and the checks of the save deal
    // with it.
    if (m_state != State::Insert || DBEdit1->text().trimmed().isEmpty())
        return false;
    EntryKey key;
    key.date = DateTimePicker1->date();
    key.reference = DBEdit1->text().trimmed();
    // No journal chosen gives index -1, for which journalAt has no answer, and the key then
    // carries journal 0.
    key.journal = dm().journalAt(ComboBox1->currentIndex()).value_or(0);
    try {
        key.period = dm().periodOfNewEntry(key.date);
    } catch (const JournalError&) {
        return false; // the save reports the date
    }
    if (!dm().keyTaken(key))
        return false;
    showInformation(message(Gl22Line::DuplicateEntry), this);
    // Changed before showEntry, which ends by applying m_state to the controls. There is no lock
    // to drop, because a new entry takes none.
    m_state = State::Browse;
    showEntry();
    return true;
}

void Tgl22_frm::ReferenceExit() {
    if (m_state != State::Insert || !DBEdit1->text().trimmed().isEmpty())
        return;
    const QWidget* to = QApplication::focusWidget();
    // Leaving for help, the exit, Cancel, the date or the list is allowed with the reference still
    // empty; otherwise the message would stand in the way of giving up the entry.
    if (to == HelpBtn || to == ExitBtn || to == CancelBtn || to == DateTimePicker1 || to == ListBtn)
        return;
    showInformation(message(Gl22Line::NoReference), this);
    DBEdit1->setFocus();
}

std::optional<Refusal> Tgl22_frm::check() {
    const bool isNew = m_state == State::Insert;
    // Begun afresh on each save, so nothing from an earlier attempt stays in it.
    m_entry = JournalEntry();
    if (isNew) {
        m_entry.date = DateTimePicker1->date();
        m_entry.reference = DBEdit1->text().trimmed();
        m_entry.journal = dm().journalAt(ComboBox1->currentIndex()).value_or(0);
        try {
            m_entry.period = dm().periodOfNewEntry(m_entry.date);
        } catch (const JournalError& err) {
            return Refusal{err.message(), DateTimePicker1};
        }
    } else {
        // A value is there: editing starts only from an entry shown, and the actions that change
        // the row are off until it ends.
        const EntryKey key = *current();
        m_entry.period = key.period;
        m_entry.journal = m_keptJournal;
        m_entry.reference = key.reference;
        m_entry.date = key.date;
    }
    takeBody(m_entry);
    return checkOutcome(dm().check(m_entry, isNew), int(Gl22Line::NoReference),
                        int(Gl22Line::NoDate));
}

bool Tgl22_frm::confirm() {
    // Uses the month stored by setCaption, so that must have run since the screen period was last
    // chosen. No question for the date lets the save go on at once.
    const DateWarning w = entryDateWarning(dm().settings(), m_entry.date, m_monthNumber);
    const std::optional<DateQuestion> q =
        dateQuestionOf(w, {int(Gl22Line::OutsideFiscalYear), int(Gl22Line::NotCurrentMonth),
                           int(Gl22Line::NotCurrentYear), int(Gl22Line::NotScreenMonth)});
    // A refused date goes back to the date; an answer No leaves the focus where it is.
    return !q || confirmDate(message(Gl22Line(q->line)), q->refused,
                             q->refused ? DateTimePicker1 : nullptr);
}

std::optional<Refusal> Tgl22_frm::save() {
    // A refusal leaves m_state alone and the module keeps its lock, so the user can correct the
    // entry and save again.
    if (std::optional<EntryRefusal> refusal = dm().save(m_entry, m_state == State::Insert))
        return Refusal{refusalText(*refusal)};
    return std::nullopt;
}

void Tgl22_frm::afterSave() {
    // Only a new entry sets the start values of the next one; correcting an old entry does not
    // move them.
    if (m_state == State::Insert) {
        m_lastPosition = ComboBox1->currentIndex();
        m_defaultDate = m_entry.date;
    }
    m_state = State::Browse;
    // Must go before reread, as current() would otherwise return the old key in place of the row
    // just found.
    m_shownKey.reset();
    reread(m_entry.key());
    // When the row found has another reference, the saved entry is shown by its key. The showEntry
    // below then replaces what reread put on the screen.
    if (!current() || current()->reference != m_entry.reference)
        m_shownKey = m_entry.key();
    showEntry();
}

void Tgl22_frm::cancelEntry() {
    if (m_state == State::Browse)
        return;
    // Serves a new entry as well, for which no lock is held and nothing is released. showEntry
    // then loads the stored entry over whatever was typed.
    dm().cancelEdit();
    m_state = State::Browse;
    showEntry();
}

void Tgl22_frm::DeleteEntry() {
    const std::optional<EntryKey> key = current();
    if (m_state != State::Browse || !key)
        return;
    if (!askOkCancel(msg("common.deleteRecord"), this))
        return;
    // Only Locked needs a branch, since remove returns either that or Done.
    if (dm().remove(*key) == Tgl22_dm::Outcome::Locked) {
        showRecordLocked();
        return;
    }
    m_shownKey.reset();
    // The deleted key cannot be kept, so the screen goes to the first row, or to empty fields when
    // none is left.
    reread();
}

void Tgl22_frm::ListBtnClick() {
    TTj_lookfrm list(dm().connection(), this);
    execModal(list);
    // Closing the list without a choice changes nothing, and an edit in progress goes on.
    if (list.chosen())
        editChosen(*list.chosen());
}

void Tgl22_frm::PeriodBtnClick() {
    if (m_state != State::Browse)
        return;
    const int period = askPeriod(dm().screenPeriod(), dm().settings().periods);
    // A negative answer means no period was chosen, while 0 is taken as a period.
    if (period < 0)
        return;
    dm().setScreenPeriod(period);
    m_shownKey.reset();
    setCaption();
    reread();
}

void Tgl22_frm::MovePeriodBtnClick() {
    const std::optional<EntryKey> key = current();
    if (m_state != State::Browse || !key)
        return;
    // The question starts from the entry's own period, which can differ from the screen's when the
    // entry was chosen from the list.
    const int period = askPeriod(key->period, dm().settings().periods);
    if (period < 0 || period == key->period)
        return;
    switch (dm().move(*key, period)) {
    case Tgl22_dm::Outcome::Taken:
        showInformation(message(Gl22Line::MoveTaken), this);
        return;
    case Tgl22_dm::Outcome::Locked:
        showRecordLocked();
        return;
    case Tgl22_dm::Outcome::Done:
        break;
    }
    EntryKey moved = *key;
    moved.period = period;
    m_shownKey.reset();
    reread(moved);
    // An entry moved from period 3 to 5 while the screen stays on 3 is no longer among the rows,
    // so its new key keeps it on display.
    if (!current() || current()->period != period)
        m_shownKey = moved;
    showEntry();
}

} // namespace orvel::ledger
