#include "ledger/gl22_frm.h"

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

namespace {

RecordLocks& screenLocks() {
    if (!Co_DataModule)
        throw Error(QStringLiteral("The session's data module does not exist."));
    return Co_DataModule->recordLocks();
}

} // namespace

Tgl22_frm::Tgl22_frm(QWidget* parent)
    : Tgl22_frm(openCompanyConnectionString(), screenLocks(), parent) {}

Tgl22_frm::Tgl22_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TLedgerEntryForm(parent) {
    setObjectName(QStringLiteral("Tgl22_frm"));
    setWindowTitle(QStringLiteral("Transaction journals entries current period is  "));
    m_dm = std::make_unique<Tgl22_dm>(companyConnection, locks, ModuleLink.session_id,
                                      ModuleLink.user, MainLink.language);
    build();
    InitDatePickers(this);
}

Tgl22_frm::~Tgl22_frm() {
    try {
        m_dm->close();
    } catch (...) {
    }
}

void Tgl22_frm::build() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);
    Label3 = entryLabel(central, "Label3", "Journal");
    ComboBox1 = new QComboBox(central);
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

    EditBtn = entryButton(central, "EditBtn", "Edit");
    SaveBtn = entryButton(central, "SaveBtn", "Save");
    CancelBtn = entryButton(central, "CancelBtn", "Cancel");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {EditBtn, SaveBtn, CancelBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(HelpBtn);
    buttons->addWidget(ExitBtn);
    page->addLayout(buttons);

    connect(EditBtn, &QPushButton::clicked, this, guardedHandler(this, &Tgl22_frm::EditBtnClick));
    connect(SaveBtn, &QPushButton::clicked, this, guardedHandler(this, &Tgl22_frm::SaveBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl22_frm::CancelBtnClick));
    connect(ListBtn, &QToolButton::clicked, this, guardedHandler(this, &Tgl22_frm::ListBtnClick));
    connect(PeriodBtn, &QToolButton::clicked, this,
            guardedHandler(this, &Tgl22_frm::PeriodBtnClick));
    connect(MovePeriodBtn, &QToolButton::clicked, this,
            guardedHandler(this, &Tgl22_frm::MovePeriodBtnClick));
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { runGuarded([] { showScreenHelp(QStringLiteral("gl22_frm")); }); });
    connect(DateTimePicker1, &QDateEdit::dateChanged, this,
            guardedHandler(this, &Tgl22_frm::DateChange));
    connect(DBEdit1, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tgl22_frm::ReferenceExit));
    for (QWidget* w : {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(DBMemo1),
                       static_cast<QWidget*>(DBGrid1)})
        w->installEventFilter(this);
    connectEntryGrid(
        *DBGrid1, m_dm->connection(), [this] { return message(Gl22Line::UnknownAccount); },
        [this] { return m_state != State::Browse; }, this);
    setState(State::Browse);
}

QString Tgl22_frm::message(Gl22Line line) const {
    return memoLine(int(line));
}

void Tgl22_frm::FormActivate() {
    if (m_activated)
        return;
    m_activated = true;
    TranslateForm(this, QStringLiteral("gl22") + MainLink.LangStr);
    if (!MainLink.pgmName.isEmpty())
        setWindowTitle(MainLink.pgmName);
    m_dm->open();
    const QStringList kinds{ComboBox1->itemText(0), ComboBox1->itemText(1), ComboBox1->itemText(2),
                            ComboBox1->itemText(3)};
    ComboBox1->clear();
    for (const Tgl22_dm::JournalChoice& c : m_dm->journalChoices()) {
        if (c.currency == 0)
            ComboBox1->addItem(kinds.value(c.kind - 1));
        else
            ComboBox1->addItem(message(Gl22Line(int(Gl22Line::SalesOf) + c.kind - 1)) +
                               c.currencyName);
    }
    showPeriodControls(m_dm->settings().periodType != 1);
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
    const int n = m_dm->screenPeriod();
    m_monthNumber = m_dm->monthNumber();
    if (m_dm->settings().periodType == 1)
        return;
    setWindowTitle(
        screenPeriodCaption(m_dm->connection(), m_dm->settings(), n,
                            {message(Gl22Line::Caption), message(Gl22Line::CaptionNoPeriod),
                             message(Gl22Line::PeriodZero), QStringLiteral(": ")}));
    PeriodText->setText(QString::number(n));
}

void Tgl22_frm::reread(const std::optional<EntryKey>& keep) {
    m_rows = m_dm->entries();
    m_index = m_rows.empty() ? -1 : 0;
    if (keep)
        for (size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i].key.journal == keep->journal &&
                m_rows[i].key.reference == keep->reference && m_rows[i].key.date == keep->date)
                m_index = int(i);
    showEntry();
}

void Tgl22_frm::goTo(int index) {
    if (m_state != State::Browse || m_rows.empty())
        return;
    m_shownKey.reset();
    m_index = std::clamp(index, 0, int(m_rows.size()) - 1);
    showEntry();
}

void Tgl22_frm::showEntry() {
    const std::optional<EntryKey> key = current();
    const QSignalBlocker block(DateTimePicker1);
    if (!key) {
        DBEdit1->clear();
        DBMemo1->clear();
        DBGrid1->setLines({});
        showTotals();
        setState(m_state);
        return;
    }
    const JournalEntry e = m_dm->load(*key);
    DateTimePicker1->setDate(e.date);
    DBEdit1->setText(e.reference);
    if (std::optional<int> position = m_dm->positionOfJournal(e.journal))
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
    DateTimePicker1->setEnabled(inserting);
    DBEdit1->setEnabled(inserting);
    ComboBox1->setEnabled(inserting);
    DBMemo1->setReadOnly(!editing);
    DBGrid1->setEditing(editing);
    EditBtn->setEnabled(!editing && current().has_value());
    SaveBtn->setEnabled(editing);
    CancelBtn->setEnabled(editing);
    ListBtn->setEnabled(true);
    PeriodBtn->setEnabled(!editing);
    MovePeriodBtn->setEnabled(!editing && current().has_value());
}

void Tgl22_frm::EditBtnClick() {
    const std::optional<EntryKey> key = current();
    if (m_state != State::Browse || !key)
        return;
    if (std::optional<QString> holder = m_dm->startEdit(*key)) {
        Q_UNUSED(holder);
        showRecordLocked();
        return;
    }
    m_keptJournal = key->journal;
    showEntry();
    setState(State::Edit);
    DBMemo1->setFocus();
}

void Tgl22_frm::editChosen(const EntryKey& key) {
    if (m_state != State::Browse)
        CancelBtnClick();
    // The chosen entry is the one edited, also when it belongs to another period.
    m_rows = m_dm->entries();
    m_index = -1;
    m_shownKey.reset();
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key.period == key.period && m_rows[i].key.journal == key.journal &&
            m_rows[i].key.reference == key.reference && m_rows[i].key.date == key.date)
            m_index = int(i);
    if (m_index < 0)
        m_shownKey = key;
    EditBtnClick();
}

void Tgl22_frm::AddEntry() {
    if (m_state != State::Browse)
        return;
    m_keptJournal = 0;
    m_shownKey.reset();
    {
        const QSignalBlocker block(DateTimePicker1);
        DateTimePicker1->setDate(m_defaultDate);
    }
    const int period = m_dm->periodOfNewEntry(m_defaultDate);
    PeriodText->setText(QString::number(period));
    DBEdit1->clear();
    DBMemo1->clear();
    ComboBox1->setCurrentIndex(std::min(m_lastPosition, ComboBox1->count() - 1));
    DBGrid1->setLines({});
    m_state = State::Insert;
    setState(State::Insert);
    showTotals();
    DateTimePicker1->setFocus();
}

void Tgl22_frm::DateChange() {
    const QDate date = DateTimePicker1->date();
    if (m_state == State::Insert && m_dm->settings().periodType == 1) {
        try {
            PeriodText->setText(QString::number(m_dm->periodOfNewEntry(date)));
        } catch (const JournalError&) {
            // Reported when the entry is saved.
        }
    }
    if (QApplication::focusWidget() != CancelBtn && QApplication::focusWidget() != ExitBtn)
        warnOutsideValidRange(m_dm->settings(), date, this);
}

bool Tgl22_frm::eventFilter(QObject* watched, QEvent* event) {
    const bool leavingList = watched == ComboBox1 && event->type() == QEvent::FocusOut;
    const bool entering = watched != ComboBox1 && event->type() == QEvent::FocusIn;
    if (m_state == State::Insert && (leavingList || entering)) {
        bool taken = false;
        runGuarded([&] { taken = NewKeyTaken(); });
        if (!taken && watched == DBGrid1 && DBEdit1->text().trimmed().isEmpty())
            DBEdit1->setFocus();
    }
    return TfrmVeltMain::eventFilter(watched, event);
}

bool Tgl22_frm::NewKeyTaken() {
    if (m_state != State::Insert || DBEdit1->text().trimmed().isEmpty())
        return false;
    EntryKey key;
    key.date = DateTimePicker1->date();
    key.reference = DBEdit1->text().trimmed();
    key.journal = m_dm->journalAt(ComboBox1->currentIndex()).value_or(0);
    try {
        key.period = m_dm->periodOfNewEntry(key.date);
    } catch (const JournalError&) {
        return false; // the save reports the date
    }
    if (!m_dm->keyTaken(key))
        return false;
    showInformation(message(Gl22Line::DuplicateEntry), this);
    m_state = State::Browse;
    showEntry();
    return true;
}

void Tgl22_frm::ReferenceExit() {
    if (m_state != State::Insert || !DBEdit1->text().trimmed().isEmpty())
        return;
    const QWidget* to = QApplication::focusWidget();
    if (to == HelpBtn || to == ExitBtn || to == CancelBtn || to == DateTimePicker1 || to == ListBtn)
        return;
    showInformation(message(Gl22Line::NoReference), this);
    DBEdit1->setFocus();
}

void Tgl22_frm::SaveBtnClick() {
    if (m_state == State::Browse)
        return;
    const bool isNew = m_state == State::Insert;
    JournalEntry e;
    if (isNew) {
        e.date = DateTimePicker1->date();
        e.reference = DBEdit1->text().trimmed();
        e.journal = m_dm->journalAt(ComboBox1->currentIndex()).value_or(0);
        try {
            e.period = m_dm->periodOfNewEntry(e.date);
        } catch (const JournalError& err) {
            showInformation(err.message(), this);
            DateTimePicker1->setFocus();
            return;
        }
    } else {
        const EntryKey key = *current();
        e.period = key.period;
        e.journal = m_keptJournal;
        e.reference = key.reference;
        e.date = key.date;
    }
    e.memo = DBMemo1->toPlainText();
    e.lines = DBGrid1->lines();
    if (std::optional<EntryRefusal> refusal = m_dm->check(e, isNew)) {
        showInformation(refusal->messageLine >= 0 ? message(Gl22Line(refusal->messageLine))
                                                  : refusal->text,
                        this);
        if (refusal->messageLine == int(Gl22Line::NoReference))
            DBEdit1->setFocus();
        else if (refusal->messageLine == int(Gl22Line::NoDate))
            DateTimePicker1->setFocus();
        else
            DBGrid1->setFocus();
        return;
    }
    switch (entryDateWarning(m_dm->settings(), e.date, m_monthNumber)) {
    case DateWarning::OutsideFiscalYear:
        showInformation(message(Gl22Line::OutsideFiscalYear), this);
        DateTimePicker1->setEnabled(true);
        DateTimePicker1->setFocus();
        return;
    case DateWarning::NotCurrentMonth:
        if (!askYesNo(message(Gl22Line::NotCurrentMonth), this))
            return;
        break;
    case DateWarning::NotCurrentYear:
        if (!askYesNo(message(Gl22Line::NotCurrentYear), this))
            return;
        break;
    case DateWarning::NotScreenMonth:
        if (!askYesNo(message(Gl22Line::NotScreenMonth), this))
            return;
        break;
    case DateWarning::None:
        break;
    }
    if (std::optional<EntryRefusal> refusal = m_dm->save(e, isNew)) {
        showInformation(refusal->messageLine >= 0 ? message(Gl22Line(refusal->messageLine))
                                                  : refusal->text,
                        this);
        return;
    }
    if (isNew) {
        m_lastPosition = ComboBox1->currentIndex();
        m_defaultDate = e.date;
    }
    m_state = State::Browse;
    m_shownKey.reset();
    reread(e.key());
    if (!current() || current()->reference != e.reference)
        m_shownKey = e.key();
    showEntry();
}

void Tgl22_frm::CancelBtnClick() {
    if (m_state == State::Browse)
        return;
    m_dm->cancelEdit();
    m_state = State::Browse;
    showEntry();
}

void Tgl22_frm::DeleteEntry() {
    const std::optional<EntryKey> key = current();
    if (m_state != State::Browse || !key)
        return;
    if (MessageService::instance().show(
            MessageKind::Question, QString(), msg("common.deleteRecord"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, this) != QMessageBox::Ok)
        return;
    if (m_dm->remove(*key) == Tgl22_dm::Outcome::Locked) {
        showRecordLocked();
        return;
    }
    m_shownKey.reset();
    reread();
}

void Tgl22_frm::ListBtnClick() {
    TTj_lookfrm list(m_dm->connection(), this);
    execModal(list);
    if (list.chosen())
        editChosen(*list.chosen());
}

void Tgl22_frm::PeriodBtnClick() {
    if (m_state != State::Browse)
        return;
    const int period = askScreenPeriod(this, m_dm->screenPeriod(), m_dm->settings().periods);
    if (period < 0)
        return;
    m_dm->setScreenPeriod(period);
    m_shownKey.reset();
    setCaption();
    reread();
}

void Tgl22_frm::MovePeriodBtnClick() {
    const std::optional<EntryKey> key = current();
    if (m_state != State::Browse || !key)
        return;
    const int period = askScreenPeriod(this, key->period, m_dm->settings().periods);
    if (period < 0 || period == key->period)
        return;
    switch (m_dm->move(*key, period)) {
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
    if (!current() || current()->period != period)
        m_shownKey = moved;
    showEntry();
}

void Tgl22_frm::FormKeyDown(QKeyEvent* key) {
    MaintenanceKeys keys;
    keys.help = [] { showScreenHelp(QStringLiteral("gl22_frm")); };
    keys.prior = [this] { goTo(m_index - 1); };
    keys.next = [this] { goTo(m_index + 1); };
    keys.first = [this] { goTo(0); };
    keys.last = [this] { goTo(int(m_rows.size()) - 1); };
    keys.add = [this] { AddEntry(); };
    keys.remove = [this] { DeleteEntry(); };
    keys.save = [this] { SaveBtnClick(); };
    keys.cancel = [this] { CancelBtnClick(); };
    if (!DBGrid1->hasFocus() && runMaintenanceKey(key, m_state != State::Browse, keys)) {
        key->accept();
        return;
    }
    TfrmVeltMain::FormKeyDown(key);
}

void Tgl22_frm::closeEvent(QCloseEvent* event) {
    runGuarded([this] { m_dm->close(); });
    TfrmVeltMain::closeEvent(event);
}

} // namespace orvel::ledger
