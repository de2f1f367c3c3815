/*
 * Runs the general journal entry screen, where one tab takes an entry or a recurring model and the
 * other gathers models to post on a date. The constructor only builds the controls; activated()
 * opens the data module, whose period settings the period and date logic depends on. m_editedKey
 * tells a stored entry from a new one, and the data module's mode selects the journal or the
 * models. Saving passes m_entry from check() through confirm() to save(), and afterSave() then
 * clears the screen. Posting works on the session's update list and returns to the first tab in
 * general mode.
 */
#include "ledger/gl03_frm.h"

#include "forms/dateedit.h"
#include "forms/exceptionlog.h"
#include "forms/perioddialogs.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/dates.h"
#include "foundation/periods.h"
#include "ledger/entrygrid.h"
#include "ledger/entrylist_frm.h"
#include "ledger/entryscreen_frm.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::ledger {

namespace {
// A page of the two modes shown or hidden; a hidden page is also off, so Ctrl+Tab never
// turns to it.
void showPage(QTabWidget* pages, int index, bool shown) {
    pages->setTabVisible(index, shown);
    pages->setTabEnabled(index, shown);
}
} // namespace

Tgl03_frm::Tgl03_frm(QWidget* parent) : Tgl03_frm(openCompanyConnectionString(), parent) {}

// The data module gets the session's values here, but its connection is opened only in
// activated(). InitDatePickers() comes after build(), once both date pickers exist.
Tgl03_frm::Tgl03_frm(const QString& companyConnection, QWidget* parent)
    : TEntryScreenOf(QStringLiteral("gl03"),
                     std::make_unique<Tgl03_dm>(companyConnection, ModuleLink.session_id,
                                                ModuleLink.user,
                                                ModuleLink.pgmdrive + QStringLiteral("/sql"),
                                                ModuleLink.comp, MainLink.language),
                     {.save = "PostBtn", .saveText = "Post"}, parent) {
    setWindowTitle(QStringLiteral("General journal entries current period is "));
    build();
    InitDatePickers(this);
}

// Places the controls inherited from the base form, such as DateTimePicker1, DBEdit1 and DBGrid1,
// among those created here. Clicks of PostBtn, CancelBtn and PeriodBtn are not connected in this
// method; the class supplies its part of them by overriding check(), save(), cancelEntry() and
// changePeriod().
void Tgl03_frm::build() {
    QVBoxLayout* outer = page();
    PageControl1 = new QTabWidget(central());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("General"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Recurring Entries"));
    // The second tab stays hidden until UpdateRecurringBtnClick() swaps the two pages.
    showPage(PageControl1, 1, false);
    outer->addWidget(PageControl1);

    QWidget* p = TabSheet1;
    auto* page = new QVBoxLayout(p);
    Label7 = entryLabel(p, "Label7", "Opening balance (period 0)");
    PeriodZeroBox = new QCheckBox(p);
    PeriodZeroBox->setObjectName(QStringLiteral("PeriodZeroBox"));
    ReversingBox = new QCheckBox(QStringLiteral("Reversing entry"), p);
    ReversingBox->setObjectName(QStringLiteral("ReversingBox"));
    TypeCombo = new QComboBox(p);
    TypeCombo->setObjectName(QStringLiteral("TypeCombo"));
    // The first item is more than a label: check() writes its text as the type of a new entry, so
    // changing the wording or the order changes what is stored.
    TypeCombo->addItems({QStringLiteral("0- Regular"), QStringLiteral("1- Recurring"),
                         QStringLiteral("2- Reversing")});
    TypeCombo->hide();
    auto* top = new QGridLayout;
    top->addWidget(Label1, 0, 0);
    top->addWidget(DateTimePicker1, 0, 1);
    top->addWidget(Label2, 0, 2);
    top->addWidget(DBEdit1, 0, 3);
    top->addWidget(ListBtn, 0, 4);
    top->addWidget(Label4, 1, 0);
    top->addWidget(PeriodText, 1, 1);
    auto* periodButtons = new QHBoxLayout;
    periodButtons->addWidget(PeriodBtn);
    periodButtons->addWidget(MovePeriodBtn);
    top->addLayout(periodButtons, 1, 4);
    top->addWidget(PeriodZeroBox, 2, 0, Qt::AlignRight);
    top->addWidget(Label7, 2, 1);
    top->addWidget(ReversingBox, 2, 3);
    top->setColumnStretch(3, 1);
    page->addLayout(top);
    addEntryBody(page);
    DeleteBtn = namedButton("DeleteBtn", "Delete");
    RecurringBtn = namedButton("RecurringBtn", "Recurring Entries");
    GeneralBtn = namedButton("GeneralBtn", "General Journal");
    UpdateRecurringBtn = namedButton("UpdateRecurringBtn", "Update Recurring Entries");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b :
         {PostBtn, DeleteBtn, CancelBtn, RecurringBtn, GeneralBtn, UpdateRecurringBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    page->addLayout(buttons);
    // The data module starts in general mode, so only the button leading to the other mode is
    // shown. The two mode handlers keep exactly one of the pair visible.
    GeneralBtn->hide();

    auto* r = new QVBoxLayout(TabSheet2);
    auto* dateRow = new QHBoxLayout;
    RecurringDateLabel = entryLabel(TabSheet2, "RecurringDateLabel", "Date");
    DateTimePicker2 = new TDateEdit(TabSheet2);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker2->setCalendarPopup(true);
    dateRow->addWidget(RecurringDateLabel);
    dateRow->addWidget(DateTimePicker2);
    dateRow->addStretch();
    r->addLayout(dateRow);
    // The four columns must keep the order of the cells that showUpdateList() fills.
    DBGrid2 = new QTableWidget(0, 4, TabSheet2);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Reference"),
                                        QStringLiteral("Debit"), QStringLiteral("Credit")});
    DBGrid2->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    r->addWidget(DBGrid2, 1);
    auto* rb = new QHBoxLayout;
    CancelRecurringBtn = namedButton("CancelRecurringBtn", "Cancel");
    PostEntriesBtn = namedButton("PostEntriesBtn", "Post Entries");
    AddModelBtn = namedButton("AddModelBtn", "Add");
    DeleteModelBtn = namedButton("DeleteModelBtn", "Delete");
    ClearBtn = namedButton("ClearBtn", "Clear");
    for (QPushButton* b :
         {AddModelBtn, DeleteModelBtn, ClearBtn, PostEntriesBtn, CancelRecurringBtn})
        rb->addWidget(b);
    rb->addStretch();
    r->addLayout(rb);

    // Help and Exit go below the tab widget, outside both pages, so they stay on screen whichever
    // page is shown.
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(HelpBtn);
    bottom->addWidget(ExitBtn);
    outer->addLayout(bottom);

    connect(DeleteBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl03_frm::DeleteBtnClick));
    connect(RecurringBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl03_frm::RecurringBtnClick));
    connect(GeneralBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl03_frm::GeneralBtnClick));
    connect(UpdateRecurringBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl03_frm::UpdateRecurringBtnClick));
    connect(ListBtn, &QToolButton::clicked, this, guardedHandler(this, &Tgl03_frm::ListBtnClick));
    connect(MovePeriodBtn, &QToolButton::clicked, this,
            guardedHandler(this, &Tgl03_frm::MovePeriodBtnClick));
    connect(AddModelBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl03_frm::AddModelBtnClick));
    connect(DeleteModelBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl03_frm::DeleteModelBtnClick));
    connect(ClearBtn, &QPushButton::clicked, this, guardedHandler(this, &Tgl03_frm::ClearBtnClick));
    connect(PostEntriesBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl03_frm::PostEntriesBtnClick));
    connect(CancelRecurringBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl03_frm::CancelRecurringBtnClick));
    // newEntry() and showEntry() block this signal while they set the date, so filling the screen
    // does not start a period computation halfway through.
    connect(DateTimePicker1, &QDateEdit::dateChanged, this,
            guardedHandler(this, &Tgl03_frm::recomputePeriod));
    // The date's check once the user has typed or picked it, never while typing.
    connect(DateTimePicker1, &TDateEdit::dateAccepted, this, [this](const QDate& date) {
        // A stored entry cannot change its date and models get no date warning, so only a new
        // journal entry is checked here.
        runGuarded([&] {
            if (isActivated() && !m_editedKey && dm().mode() == Tgl03_dm::Mode::General)
                warnOutsideValidRange(dm().settings(), date, this);
        });
    });
    // Ticking the box can change the period while the date stays the same, so it needs its own
    // recomputation.
    connect(PeriodZeroBox, &QCheckBox::toggled, this,
            guardedHandler(this, &Tgl03_frm::recomputePeriod));
    connect(DBEdit1, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tgl03_frm::ReferenceExit));
    // The message is passed as a function, so its text is read when the grid asks for it and not
    // while the screen is being built.
    connectEntryGrid(
        *DBGrid1, dm().connection(), [this] { return message(Gl03Line::UnknownAccount); },
        [] { return true; }, this);
}

QString Tgl03_frm::message(Gl03Line line) const {
    return memoLine(int(line));
}

// open() must come first, because the period type that decides the visible controls is read there.
// With period type 1 the period follows the date, so the opening balance box replaces the controls
// for choosing a period; with other types it is the reverse.
void Tgl03_frm::activated() {
    if (!MainLink.pgmName.isEmpty())
        setWindowTitle(MainLink.pgmName);
    dm().open();
    const bool byDate = dm().settings().periodType == 1;
    showPeriodControls(!byDate);
    PeriodZeroBox->setVisible(byDate);
    Label7->setVisible(byDate);
    DateTimePicker2->setDate(QDate::currentDate());
    setCaption();
}

// Refreshes m_monthNumber along with the texts. confirm() compares the entry's date with that
// number, so a change of screen period made by the user has to pass through here. With period type
// 1 the window title is left alone.
void Tgl03_frm::setCaption() {
    const int n = dm().screenPeriod();
    m_monthNumber = dm().monthNumber();
    PeriodText->setText(QString::number(n));
    if (dm().settings().periodType == 1)
        return;
    setWindowTitle(
        screenPeriodCaption(dm().connection(), dm().settings(), n,
                            {message(Gl03Line::Caption), message(Gl03Line::CaptionNoPeriod),
                             message(Gl03Line::PeriodZero), QStringLiteral(" : ")}));
}

// Clears the screen for a new entry. m_editedKey is reset before recomputePeriod() runs, since
// otherwise the old entry's period would be shown and m_period would not be updated. The date
// comes from m_defaultDate: the saved entry's date after a save, today after a cancel or a change
// of mode. PeriodZeroBox keeps its state from one entry to the next.
void Tgl03_frm::newEntry() {
    m_editedKey.reset();
    {
        const QSignalBlocker block(DateTimePicker1);
        DateTimePicker1->setDate(m_defaultDate);
    }
    ReversingBox->setChecked(false);
    DBEdit1->clear();
    DBMemo1->clear();
    DBGrid1->setLines({});
    DBGrid1->setEditing(true);
    DateTimePicker1->setEnabled(true);
    DBEdit1->setEnabled(true);
    DeleteBtn->setEnabled(false);
    // The date was set with its signals blocked, so the period has to be computed explicitly.
    recomputePeriod();
    showTotals();
    DateTimePicker1->setFocus();
}

// Shows the period of the entry on screen. A stored entry keeps the period of its key and leaves
// m_period untouched; a new one asks the data module, which may also move the screen period to
// that of the date. For example, with period type 1 and the opening balance box ticked, the period
// is 0 whatever the date.
void Tgl03_frm::recomputePeriod() {
    if (!isActivated())
        return;
    if (m_editedKey) {
        PeriodText->setText(QString::number(m_editedKey->period));
        return;
    }
    try {
        m_period = dm().periodOfNewEntry(DateTimePicker1->date(), PeriodZeroBox->isChecked());
    } catch (const JournalError&) {
        m_period = dm().screenPeriod(); // refused when the entry is posted
    }
    PeriodText->setText(QString::number(m_period));
}

// Checks the reference of a new entry as soon as the field is left, ahead of the full check at
// posting. Pressing Enter also triggers it, with the focus still in the field.
void Tgl03_frm::ReferenceExit() {
    if (!isNew())
        return;
    // The focus has already moved when the signal arrives, so this is the control the user went
    // to. Going to one that leaves or drops the entry must not raise a message about an empty
    // reference. The date is exempt too, being part of the key still to be completed.
    const QWidget* to = QApplication::focusWidget();
    if (to == HelpBtn || to == ExitBtn || to == CancelBtn || to == RecurringBtn ||
        to == UpdateRecurringBtn || to == GeneralBtn || to == DateTimePicker1)
        return;
    const QString reference = DBEdit1->text().trimmed();
    if (reference.isEmpty()) {
        showInformation(message(Gl03Line::ReferenceRequired), this);
        DBEdit1->setFocus();
        return;
    }
    // The key is period, journal, reference and date together, so the same reference on another
    // date is not a duplicate. When the key is taken, newEntry() discards everything typed so far.
    if (dm().keyTaken({m_period, Journal::General, reference, DateTimePicker1->date()})) {
        showInformation(message(Gl03Line::DuplicateEntry), this);
        newEntry();
    }
}

// Fills the controls from the stored entry but does not set m_editedKey, which editChosen() does
// beforehand.
void Tgl03_frm::showEntry(const EntryKey& key) {
    const JournalEntry e = dm().load(key);
    {
        const QSignalBlocker block(DateTimePicker1);
        DateTimePicker1->setDate(e.date);
    }
    DBEdit1->setText(e.reference);
    DBMemo1->setPlainText(e.memo);
    PeriodText->setText(QString::number(e.period));
    DBGrid1->setLines(e.lines);
    DBGrid1->setEditing(true);
    showTotals();
}

// Opens a stored entry for editing. newEntry() comes first because it resets m_editedKey and
// enables the key fields. For the same reason `key` must not refer to m_editedKey itself: it would
// be emptied before being read, which is why MovePeriodBtnClick() passes its own copy. Date and
// reference are then locked, as they identify the entry; its period changes only through a move.
void Tgl03_frm::editChosen(const EntryKey& key) {
    newEntry();
    m_editedKey = key;
    showEntry(key);
    DateTimePicker1->setEnabled(false);
    DBEdit1->setEnabled(false);
    DeleteBtn->setEnabled(true);
    DBMemo1->setFocus();
}

// Builds m_entry, which confirm() and save() then use, so it has to run before them. A new entry
// takes its key from the screen and the computed m_period. A stored one is loaded again, which
// keeps its key and the header values not edited here, before takeBody() applies the screen's
// content.
std::optional<Refusal> Tgl03_frm::check() {
    const bool isNew = !m_editedKey;
    if (isNew) {
        m_entry = JournalEntry();
        m_entry.date = DateTimePicker1->date();
        m_entry.reference = DBEdit1->text().trimmed();
        m_entry.period = m_period;
        m_entry.type = TypeCombo->itemText(0);
    } else {
        m_entry = dm().load(*m_editedKey);
    }
    takeBody(m_entry);
    return checkOutcome(dm().check(m_entry, isNew), int(Gl03Line::NoReference),
                        int(Gl03Line::NoDate));
}

// Asks the user about an unusual date. Models are exempt, and so are opening balances with period
// type 1. The box counts only with that type, because it is hidden with the others. Returns true
// when there is nothing to ask or the user accepts.
bool Tgl03_frm::confirm() {
    if (dm().mode() != Tgl03_dm::Mode::General ||
        (dm().settings().periodType == 1 && PeriodZeroBox->isChecked()))
        return true;
    const DateWarning w = entryDateWarning(dm().settings(), m_entry.date, m_monthNumber);
    const std::optional<DateQuestion> q =
        dateQuestionOf(w, {int(Gl03Line::OutsideFiscalYear), int(Gl03Line::NotCurrentMonth),
                           int(Gl03Line::NotCurrentYear), int(Gl03Line::NotScreenMonth)});
    // The question carries one of the four line numbers passed above, which is why it can be
    // turned back into a Gl03Line.
    return !q || confirmDate(message(Gl03Line(q->line)), q->refused, DateTimePicker1);
}

// An empty result means the entry was saved. The mode is tested as well as the box, so a recurring
// model is not given a reversing entry.
std::optional<Refusal> Tgl03_frm::save() {
    const bool reversing = dm().mode() == Tgl03_dm::Mode::General && ReversingBox->isChecked();
    if (std::optional<EntryRefusal> refusal = dm().save(m_entry, !m_editedKey, reversing))
        return Refusal{refusalText(*refusal)};
    return std::nullopt;
}

// The next entry starts on the date of the one just saved: after an entry of 12 May the screen
// proposes 12 May again.
void Tgl03_frm::afterSave() {
    m_defaultDate = m_entry.date;
    newEntry();
}

void Tgl03_frm::DeleteBtnClick() {
    if (!m_editedKey)
        return;
    if (!askOkCancel(msg("common.deleteRecord"), this))
        return;
    dm().remove(*m_editedKey);
    newEntry();
}

void Tgl03_frm::cancelEntry() {
    m_defaultDate = QDate::currentDate();
    newEntry();
}

// Switches to the recurring models. newEntry() also drops the key of an open journal entry, which
// would otherwise be looked up among the models. The reversing box is hidden because it applies to
// journal entries only.
void Tgl03_frm::RecurringBtnClick() {
    dm().setMode(Tgl03_dm::Mode::Recurring);
    ReversingBox->hide();
    RecurringBtn->hide();
    GeneralBtn->show();
    m_defaultDate = QDate::currentDate();
    newEntry();
}

void Tgl03_frm::GeneralBtnClick() {
    dm().setMode(Tgl03_dm::Mode::General);
    ReversingBox->show();
    RecurringBtn->show();
    GeneralBtn->hide();
    m_defaultDate = QDate::currentDate();
    newEntry();
}

// Turns to the posting page with an empty list, so models left from an earlier round are not
// posted again. The second page is shown and made current before the first is hidden, so the tab
// widget always has a visible page to stand on.
void Tgl03_frm::UpdateRecurringBtnClick() {
    DBGrid1->setLines({});
    dm().clearUpdateList();
    DateTimePicker2->setDate(QDate::currentDate());
    showPage(PageControl1, 1, true);
    PageControl1->setCurrentIndex(1);
    showPage(PageControl1, 0, false);
    showUpdateList();
}

// Redraws the grid from the work table after each change. Each cell carries the row's seq, which
// leads DeleteModelBtnClick() back to the table row without relying on the grid position.
void Tgl03_frm::showUpdateList() {
    const std::vector<Tgl03_dm::UpdateRow> rows = dm().updateList();
    DBGrid2->setRowCount(0);
    for (const Tgl03_dm::UpdateRow& r : rows) {
        const int row = DBGrid2->rowCount();
        DBGrid2->insertRow(row);
        const QStringList cells{r.date.toString(toQtDateTimeFormat(shortDateFormat())),
                                r.model.reference, r.debit.toString(2), r.credit.toString(2)};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setData(Qt::UserRole, r.seq);
            DBGrid2->setItem(row, c, item);
        }
    }
}

// The picker's date is read at the moment of adding. Changing it later affects only models added
// afterwards, so one list can hold several posting dates.
void Tgl03_frm::addModel(const EntryKey& model) {
    if (!dm().addModel(model, DateTimePicker2->date()))
        showInformation(msg("ledger.recurringAlreadyPosted"), this);
    showUpdateList();
}

void Tgl03_frm::AddModelBtnClick() {
    TGj_lookfrm list(dm().connection(), QStringLiteral("jglhr"), this);
    execModal(list);
    if (list.chosen())
        addModel(*list.chosen());
}

// The current row is -1 when none is selected, for instance on an empty list.
void Tgl03_frm::DeleteModelBtnClick() {
    const int row = DBGrid2->currentRow();
    if (row < 0 || !DBGrid2->item(row, 0))
        return;
    dm().removeUpdateRow(DBGrid2->item(row, 0)->data(Qt::UserRole).toInt());
    showUpdateList();
}

void Tgl03_frm::ClearBtnClick() {
    dm().clearUpdateList();
    showUpdateList();
}

// Exit is disabled during the posting and enabled again on each way out, including a rethrown
// exception. A JournalError is shown and leaves the user on this page with the list, and since the
// posting is one transaction, no part of it remains. Success returns to the general journal.
void Tgl03_frm::PostEntriesBtnClick() {
    ExitBtn->setEnabled(false);
    try {
        dm().postRecurring();
    } catch (const JournalError& e) {
        ExitBtn->setEnabled(true);
        showInformation(e.message(), this);
        return;
    } catch (...) {
        ExitBtn->setEnabled(true);
        throw;
    }
    ExitBtn->setEnabled(true);
    showInformation(msg("ledger.recurringPosted"), this);
    backToGeneral();
}

void Tgl03_frm::CancelRecurringBtnClick() {
    backToGeneral();
}

// Reverses the page swap in the same order, showing the target before hiding the other. It ends in
// general mode even when the posting page was opened from the recurring models.
void Tgl03_frm::backToGeneral() {
    showPage(PageControl1, 0, true);
    PageControl1->setCurrentIndex(0);
    showPage(PageControl1, 1, false);
    GeneralBtnClick();
}

// Lists the table of the current mode, so the chosen key belongs to the same table that load()
// reads.
void Tgl03_frm::ListBtnClick() {
    TGj_lookfrm list(dm().connection(), dm().headerTable(), this);
    execModal(list);
    if (list.chosen())
        editChosen(*list.chosen());
}

// Does nothing while a stored entry is open, whose period is changed by a move instead. A negative
// answer means no choice was made; 0 is a valid period. newEntry() runs after the screen period is
// set, so the entry takes the new one.
void Tgl03_frm::PeriodBtnClick() {
    if (m_editedKey)
        return;
    const int period = askPeriod(dm().screenPeriod(), dm().settings().periods);
    if (period < 0)
        return;
    dm().setScreenPeriod(period);
    setCaption();
    newEntry();
}

// Moves the open entry to another period and reopens it under its new key. Moving from period 4 to
// 6 keeps reference and date and changes only the key's period. If the target key is taken, the
// entry stays open where it was.
void Tgl03_frm::MovePeriodBtnClick() {
    if (!m_editedKey)
        return;
    const int period = askPeriod(m_editedKey->period, dm().settings().periods);
    if (period < 0 || period == m_editedKey->period)
        return;
    if (!dm().move(*m_editedKey, period)) {
        showInformation(message(Gl03Line::MoveTaken), this);
        return;
    }
    EntryKey moved = *m_editedKey;
    moved.period = period;
    editChosen(moved);
}

} // namespace orvel::ledger
