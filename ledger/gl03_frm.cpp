#include "ledger/gl03_frm.h"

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

Tgl03_frm::Tgl03_frm(QWidget* parent) : Tgl03_frm(openCompanyConnectionString(), parent) {}

Tgl03_frm::Tgl03_frm(const QString& companyConnection, QWidget* parent) : TLedgerEntryForm(parent) {
    setObjectName(QStringLiteral("Tgl03_frm"));
    setWindowTitle(QStringLiteral("General journal entries current period is "));
    m_dm = std::make_unique<Tgl03_dm>(companyConnection, ModuleLink.session_id, ModuleLink.user,
                                      ModuleLink.pgmdrive + QStringLiteral("/sql"), ModuleLink.comp,
                                      MainLink.language);
    build();
    InitDatePickers(this);
}

Tgl03_frm::~Tgl03_frm() {
    try {
        m_dm->close();
    } catch (...) {
    }
}

void Tgl03_frm::build() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* outer = new QVBoxLayout(central);
    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("General"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Recurring Entries"));
    PageControl1->setTabVisible(1, false);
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
    PostBtn = entryButton(p, "PostBtn", "Post");
    DeleteBtn = entryButton(p, "DeleteBtn", "Delete");
    CancelBtn = entryButton(p, "CancelBtn", "Cancel");
    RecurringBtn = entryButton(p, "RecurringBtn", "Recurring Entries");
    GeneralBtn = entryButton(p, "GeneralBtn", "General Journal");
    UpdateRecurringBtn = entryButton(p, "UpdateRecurringBtn", "Update Recurring Entries");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b :
         {PostBtn, DeleteBtn, CancelBtn, RecurringBtn, GeneralBtn, UpdateRecurringBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    page->addLayout(buttons);
    GeneralBtn->hide();

    auto* r = new QVBoxLayout(TabSheet2);
    auto* dateRow = new QHBoxLayout;
    RecurringDateLabel = entryLabel(TabSheet2, "RecurringDateLabel", "Date");
    DateTimePicker2 = new QDateEdit(TabSheet2);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    DateTimePicker2->setCalendarPopup(true);
    dateRow->addWidget(RecurringDateLabel);
    dateRow->addWidget(DateTimePicker2);
    dateRow->addStretch();
    r->addLayout(dateRow);
    DBGrid2 = new QTableWidget(0, 4, TabSheet2);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Reference"),
                                        QStringLiteral("Debit"), QStringLiteral("Credit")});
    DBGrid2->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    r->addWidget(DBGrid2, 1);
    auto* rb = new QHBoxLayout;
    CancelRecurringBtn = entryButton(TabSheet2, "CancelRecurringBtn", "Cancel");
    PostEntriesBtn = entryButton(TabSheet2, "PostEntriesBtn", "Post Entries");
    AddModelBtn = entryButton(TabSheet2, "AddModelBtn", "Add");
    DeleteModelBtn = entryButton(TabSheet2, "DeleteModelBtn", "Delete");
    ClearBtn = entryButton(TabSheet2, "ClearBtn", "Clear");
    for (QPushButton* b :
         {AddModelBtn, DeleteModelBtn, ClearBtn, PostEntriesBtn, CancelRecurringBtn})
        rb->addWidget(b);
    rb->addStretch();
    r->addLayout(rb);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(HelpBtn);
    bottom->addWidget(ExitBtn);
    outer->addLayout(bottom);

    connect(PostBtn, &QPushButton::clicked, this, guardedHandler(this, &Tgl03_frm::PostBtnClick));
    connect(DeleteBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl03_frm::DeleteBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl03_frm::CancelBtnClick));
    connect(RecurringBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl03_frm::RecurringBtnClick));
    connect(GeneralBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl03_frm::GeneralBtnClick));
    connect(UpdateRecurringBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl03_frm::UpdateRecurringBtnClick));
    connect(ListBtn, &QToolButton::clicked, this, guardedHandler(this, &Tgl03_frm::ListBtnClick));
    connect(PeriodBtn, &QToolButton::clicked, this,
            guardedHandler(this, &Tgl03_frm::PeriodBtnClick));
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
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { runGuarded([] { showScreenHelp(QStringLiteral("gl03_frm")); }); });
    connect(DateTimePicker1, &QDateEdit::dateChanged, this,
            guardedHandler(this, &Tgl03_frm::recomputePeriod));
    connect(PeriodZeroBox, &QCheckBox::toggled, this,
            guardedHandler(this, &Tgl03_frm::recomputePeriod));
    connect(DBEdit1, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tgl03_frm::ReferenceExit));
    connectEntryGrid(
        *DBGrid1, m_dm->connection(), [this] { return message(Gl03Line::UnknownAccount); },
        [] { return true; }, this);
}

QString Tgl03_frm::message(Gl03Line line) const {
    return memoLine(int(line));
}

void Tgl03_frm::FormActivate() {
    if (m_activated)
        return;
    m_activated = true;
    TranslateForm(this, QStringLiteral("gl03") + MainLink.LangStr);
    if (!MainLink.pgmName.isEmpty())
        setWindowTitle(MainLink.pgmName);
    m_dm->open();
    const bool byDate = m_dm->settings().periodType == 1;
    showPeriodControls(!byDate);
    PeriodZeroBox->setVisible(byDate);
    Label7->setVisible(byDate);
    DateTimePicker2->setDate(QDate::currentDate());
    setCaption();
    newEntry();
}

void Tgl03_frm::setCaption() {
    const int n = m_dm->screenPeriod();
    m_monthNumber = m_dm->monthNumber();
    PeriodText->setText(QString::number(n));
    if (m_dm->settings().periodType == 1)
        return;
    setWindowTitle(
        screenPeriodCaption(m_dm->connection(), m_dm->settings(), n,
                            {message(Gl03Line::Caption), message(Gl03Line::CaptionNoPeriod),
                             message(Gl03Line::PeriodZero), QStringLiteral(" : ")}));
}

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
    recomputePeriod();
    showTotals();
    DateTimePicker1->setFocus();
}

void Tgl03_frm::recomputePeriod() {
    if (!m_activated)
        return;
    if (m_editedKey) {
        PeriodText->setText(QString::number(m_editedKey->period));
        return;
    }
    try {
        m_period = m_dm->periodOfNewEntry(DateTimePicker1->date(), PeriodZeroBox->isChecked());
    } catch (const JournalError&) {
        m_period = m_dm->screenPeriod(); // refused when the entry is posted
    }
    PeriodText->setText(QString::number(m_period));
    if (m_dm->mode() == Tgl03_dm::Mode::General && QApplication::focusWidget() == DateTimePicker1)
        warnOutsideValidRange(m_dm->settings(), DateTimePicker1->date(), this);
}

void Tgl03_frm::ReferenceExit() {
    if (!isNew())
        return;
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
    if (m_dm->keyTaken({m_period, Journal::General, reference, DateTimePicker1->date()})) {
        showInformation(message(Gl03Line::DuplicateEntry), this);
        newEntry();
    }
}

void Tgl03_frm::showEntry(const EntryKey& key) {
    const JournalEntry e = m_dm->load(key);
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

void Tgl03_frm::editChosen(const EntryKey& key) {
    newEntry();
    m_editedKey = key;
    showEntry(key);
    DateTimePicker1->setEnabled(false);
    DBEdit1->setEnabled(false);
    DeleteBtn->setEnabled(true);
    DBMemo1->setFocus();
}

void Tgl03_frm::PostBtnClick() {
    const bool isNew = !m_editedKey;
    JournalEntry e;
    if (isNew) {
        e.date = DateTimePicker1->date();
        e.reference = DBEdit1->text().trimmed();
        e.period = m_period;
        e.type = TypeCombo->itemText(0);
    } else {
        const JournalEntry stored = m_dm->load(*m_editedKey);
        e = stored;
    }
    e.memo = DBMemo1->toPlainText();
    e.lines = DBGrid1->lines();
    if (std::optional<EntryRefusal> refusal = m_dm->check(e, isNew)) {
        showInformation(refusal->messageLine >= 0 ? message(Gl03Line(refusal->messageLine))
                                                  : refusal->text,
                        this);
        if (refusal->messageLine == int(Gl03Line::NoReference))
            DBEdit1->setFocus();
        else if (refusal->messageLine == int(Gl03Line::NoDate))
            DateTimePicker1->setFocus();
        else
            DBGrid1->setFocus();
        return;
    }
    if (m_dm->mode() == Tgl03_dm::Mode::General &&
        !(m_dm->settings().periodType == 1 && PeriodZeroBox->isChecked())) {
        const DateWarning w = entryDateWarning(m_dm->settings(), e.date, m_monthNumber);
        const Gl03Line line = w == DateWarning::OutsideFiscalYear ? Gl03Line::OutsideFiscalYear
                              : w == DateWarning::NotCurrentMonth ? Gl03Line::NotCurrentMonth
                              : w == DateWarning::NotCurrentYear  ? Gl03Line::NotCurrentYear
                                                                  : Gl03Line::NotScreenMonth;
        if (w == DateWarning::OutsideFiscalYear) {
            showInformation(message(line), this);
            DateTimePicker1->setEnabled(true);
            DateTimePicker1->setFocus();
            return;
        }
        if (w != DateWarning::None && !askYesNo(message(line), this)) {
            DateTimePicker1->setEnabled(true);
            DateTimePicker1->setFocus();
            return;
        }
    }
    const bool reversing = m_dm->mode() == Tgl03_dm::Mode::General && ReversingBox->isChecked();
    if (std::optional<EntryRefusal> refusal = m_dm->save(e, isNew, reversing)) {
        showInformation(refusal->messageLine >= 0 ? message(Gl03Line(refusal->messageLine))
                                                  : refusal->text,
                        this);
        return;
    }
    m_defaultDate = e.date;
    newEntry();
}

void Tgl03_frm::DeleteBtnClick() {
    if (!m_editedKey)
        return;
    if (MessageService::instance().show(
            MessageKind::Question, QString(), msg("common.deleteRecord"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, this) != QMessageBox::Ok)
        return;
    m_dm->remove(*m_editedKey);
    newEntry();
}

void Tgl03_frm::CancelBtnClick() {
    m_defaultDate = QDate::currentDate();
    newEntry();
}

void Tgl03_frm::RecurringBtnClick() {
    m_dm->setMode(Tgl03_dm::Mode::Recurring);
    ReversingBox->hide();
    RecurringBtn->hide();
    GeneralBtn->show();
    m_defaultDate = QDate::currentDate();
    newEntry();
}

void Tgl03_frm::GeneralBtnClick() {
    m_dm->setMode(Tgl03_dm::Mode::General);
    ReversingBox->show();
    RecurringBtn->show();
    GeneralBtn->hide();
    m_defaultDate = QDate::currentDate();
    newEntry();
}

void Tgl03_frm::UpdateRecurringBtnClick() {
    DBGrid1->setLines({});
    m_dm->clearUpdateList();
    DateTimePicker2->setDate(QDate::currentDate());
    PageControl1->setTabVisible(1, true);
    PageControl1->setCurrentIndex(1);
    PageControl1->setTabVisible(0, false);
    showUpdateList();
}

void Tgl03_frm::showUpdateList() {
    const std::vector<Tgl03_dm::UpdateRow> rows = m_dm->updateList();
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

void Tgl03_frm::addModel(const EntryKey& model) {
    if (!m_dm->addModel(model, DateTimePicker2->date()))
        showInformation(msg("ledger.recurringAlreadyPosted"), this);
    showUpdateList();
}

void Tgl03_frm::AddModelBtnClick() {
    TGj_lookfrm list(m_dm->connection(), QStringLiteral("jglhr"), this);
    execModal(list);
    if (list.chosen())
        addModel(*list.chosen());
}

void Tgl03_frm::DeleteModelBtnClick() {
    const int row = DBGrid2->currentRow();
    if (row < 0 || !DBGrid2->item(row, 0))
        return;
    m_dm->removeUpdateRow(DBGrid2->item(row, 0)->data(Qt::UserRole).toInt());
    showUpdateList();
}

void Tgl03_frm::ClearBtnClick() {
    m_dm->clearUpdateList();
    showUpdateList();
}

void Tgl03_frm::PostEntriesBtnClick() {
    ExitBtn->setEnabled(false);
    try {
        m_dm->postRecurring();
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

void Tgl03_frm::backToGeneral() {
    PageControl1->setTabVisible(0, true);
    PageControl1->setCurrentIndex(0);
    PageControl1->setTabVisible(1, false);
    GeneralBtnClick();
}

void Tgl03_frm::ListBtnClick() {
    TGj_lookfrm list(m_dm->connection(), m_dm->headerTable(), this);
    execModal(list);
    if (list.chosen())
        editChosen(*list.chosen());
}

void Tgl03_frm::PeriodBtnClick() {
    if (m_editedKey)
        return;
    const int period = askScreenPeriod(this, m_dm->screenPeriod(), m_dm->settings().periods);
    if (period < 0)
        return;
    m_dm->setScreenPeriod(period);
    setCaption();
    newEntry();
}

void Tgl03_frm::MovePeriodBtnClick() {
    if (!m_editedKey)
        return;
    const int period = askScreenPeriod(this, m_editedKey->period, m_dm->settings().periods);
    if (period < 0 || period == m_editedKey->period)
        return;
    if (!m_dm->move(*m_editedKey, period)) {
        showInformation(message(Gl03Line::MoveTaken), this);
        return;
    }
    EntryKey moved = *m_editedKey;
    moved.period = period;
    editChosen(moved);
}

void Tgl03_frm::FormKeyDown(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_F1:
        showScreenHelp(QStringLiteral("gl03_frm"));
        key->accept();
        return;
    case Qt::Key_F3:
        runGuarded([this] { PeriodBtnClick(); });
        key->accept();
        return;
    case Qt::Key_F7:
        runGuarded([this] { PostBtnClick(); });
        key->accept();
        return;
    case Qt::Key_F8:
        runGuarded([this] { CancelBtnClick(); });
        key->accept();
        return;
    default:
        break;
    }
    TfrmVeltMain::FormKeyDown(key);
}

void Tgl03_frm::closeEvent(QCloseEvent* event) {
    runGuarded([this] { m_dm->close(); });
    TfrmVeltMain::closeEvent(event);
}

} // namespace orvel::ledger
