/*
 * Moves one master record at a time between browsing and editing, with the data module holding the
 * state and the window following it. A derived screen calls attach first, then the builders, which
 * hand the binding to each edit and collect the edits, flags and buttons that the shared steps
 * work on. The record steps change the data module, then open or close the fields, show the record
 * with its contacts and place the focus. While a record is being shown m_showing is true, which
 * keeps check boxes and province lists from writing back what was just read.
 */
#include "forms/masterfileform.h"

#include "forms/contactgrid.h"
#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/masterscreen.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "foundation/mailurl.h"
#include "platform/messages.h"
#include "platform/texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvel {

TMasterFile_frm::TMasterFile_frm(QWidget* parent) : TfrmVeltMain(parent) {}

// Must run before fieldEdit, which gives each edit the binding held here at that moment. A
// recordChanged signal leads to showRecord, so a value written from one control can come back as a
// fresh showing of the whole record.
void TMasterFile_frm::attach(TMasterFile_dm* dm, DatasetBinding* binding) {
    m_parts.dm = dm;
    m_parts.binding = binding;
    connect(binding, &DataBinding::recordChanged, this, [this] { showRecord(); });
}

QVBoxLayout* TMasterFile_frm::addPages() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);
    m_parts.pages = new QTabWidget(central);
    m_parts.pages->setObjectName(QStringLiteral("PageControl1"));
    page->addWidget(m_parts.pages);
    return page;
}

// Needs addPages first, as the tab widget is created there. The page starts without a parent;
// addTab gives it one and with it an owner.
QWidget* TMasterFile_frm::addPage(const char* name, const char* title) {
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    m_parts.pages->addTab(w, QString::fromUtf8(title));
    return w;
}

// A line outside the list, such as the default -1 of unknownCodeLine, gives an empty string, as
// does a screen that has no message list.
QString TMasterFile_frm::message(int line) const {
    return m_parts.messages ? memoLines(m_parts.messages->toPlainText()).value(line) : QString();
}

TVeltranaDBEdit* TMasterFile_frm::fieldEdit(const char* name, const char* field, int width,
                                            QWidget* parent) {
    auto* e = new TVeltranaDBEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->SetDataSource(m_parts.binding);
    e->SetDataField(QString::fromLatin1(field));
    // A width of 0 or less leaves the edit its natural size.
    if (width > 0)
        e->setFixedWidth(width);
    // showRefusalAt searches this list by column to find the box to focus.
    m_fieldEdits << e;
    return e;
}

QLabel* TMasterFile_frm::caption(const char* name, const char* text, QWidget* parent) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QToolButton* TMasterFile_frm::listButton(const char* name, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(searchIcon());
    // A click leaves the focus where it is, so opening a list does not in itself count as leaving
    // the box being typed in.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The handler keeps the field pointer, not a copy of the text, so field must outlive the check
// box; a string literal does. The pair in m_flags lets beginShowing set the box from the same
// column.
QCheckBox* TMasterFile_frm::flag(const char* name, const char* text, const char* field,
                                 QWidget* parent) {
    auto* c = new QCheckBox(QString::fromUtf8(text), parent);
    c->setObjectName(QString::fromLatin1(name));
    m_flags << qMakePair(c, QString::fromLatin1(field));
    connect(c, &QCheckBox::toggled, this, [this, field](bool checked) {
        // setChecked emits toggled as well, so without the m_showing test, showing a record that
        // is being edited would write its flags back.
        if (!m_showing && editing())
            runGuarded([&] {
                // The binding updates the record before the flag is written, because that write
                // can show the record again and replace text that is still only in an edit.
                m_parts.binding->updateRecord();
                m_parts.dm->records().setValue(QString::fromLatin1(field), checked);
            });
    });
    return c;
}

// Takes two grid columns from column on: the label in the first, the control in the next. With
// extra, both controls share that second cell in a nested row whose stretch keeps them together at
// the left.
void TMasterFile_frm::addRow(QGridLayout* grid, int row, int column, QLabel* label,
                             QWidget* control, QWidget* extra) {
    grid->addWidget(label, row, column);
    if (!extra) {
        grid->addWidget(control, row, column + 1, Qt::AlignLeft);
        return;
    }
    auto* h = new QHBoxLayout;
    h->setSpacing(4);
    h->addWidget(control);
    h->addWidget(extra);
    h->addStretch();
    grid->addLayout(h, row, column + 1);
}

// Only Help and Exit are returned, since the six others stay reachable through m_parts. No click
// is connected here. setButtons needs this to have run, as it uses the buttons without a null
// test.
QPair<QPushButton*, QPushButton*>
TMasterFile_frm::addRecordButtons(QWidget* parent, QBoxLayout* page, const RecordButtonNames& n) {
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumWidth(86);
        return b;
    };
    m_parts.add = button(n.add, "Add");
    m_parts.edit = button(n.edit, "Edit");
    m_parts.remove = button(n.remove, "Delete");
    m_parts.save = button(n.save, "Save");
    m_parts.cancel = button(n.cancel, "Cancel");
    m_parts.copy = button(n.copy, "Copy current record");
    QPushButton* help = button(n.help, "Help");
    QPushButton* exit = button(n.exit, "Exit");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b :
         {m_parts.add, m_parts.edit, m_parts.remove, m_parts.save, m_parts.cancel, m_parts.copy})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addWidget(exit);
    page->addLayout(buttons);
    return {help, exit};
}

// The free box shows only when both flags are false. A province missing from its list gives
// indexOf -1, which clears the selection instead of leaving the previous record's province on
// screen.
void TMasterFile_frm::showProvince(bool canada, bool states, const QString& province,
                                   const QStringList& provinces, const QStringList& stateList) {
    m_province.canada->setVisible(canada);
    m_province.states->setVisible(states);
    m_province.other->setVisible(!canada && !states);
    if (canada)
        m_province.canada->setCurrentIndex(provinces.indexOf(province));
    if (states)
        m_province.states->setCurrentIndex(stateList.indexOf(province));
}

void TMasterFile_frm::keepChosenProvince(const QString& field) {
    // activated comes from a choice by the user, not from setCurrentIndex, so showProvince does
    // not set this off.
    for (QComboBox* list : {m_province.canada, m_province.states})
        connect(list, &QComboBox::activated, this, [this, list, field] {
            runGuarded([&] {
                Dataset& records = m_parts.dm->records();
                if (m_showing || !records.active() || records.state() == Dataset::State::Browse)
                    return;
                // The free box is bound to the same column, so it gets the text too; otherwise a
                // later update from that box could put the old province back.
                m_province.other->setText(list->currentText());
                records.setValue(field, list->currentText());
            });
        });
}

// isVisibleTo asks whether the control would show if the page did, so the answer holds even while
// another tab hides the page. isVisible would then be false for both lists and the free box would
// be read instead.
QString TMasterFile_frm::provinceOnScreen() const {
    if (m_province.canada->isVisibleTo(m_province.page))
        return m_province.canada->currentText();
    if (m_province.states->isVisibleTo(m_province.page))
        return m_province.states->currentText();
    return m_province.other->text();
}

// A true result leaves m_showing set, and the caller must finish with endShowing. After false it
// must not call endShowing, as that would end a showing still under way further up the call.
bool TMasterFile_frm::beginShowing() {
    const Dataset& records = m_parts.dm->records();
    if (!records.active() || m_showing)
        return false;
    m_showing = true;
    for (const auto& f : m_flags)
        f.first->setChecked(shownValue(f.second.toLatin1().constData()).toBool());
    return true;
}

QVariant TMasterFile_frm::shownValue(const char* column) const {
    const Dataset& records = m_parts.dm->records();
    // While inserting, the values belong to the new record even if the table has no rows yet.
    // Otherwise an empty table gives a null value, which toBool turns into an unchecked flag.
    const bool any = !records.isEmpty() || records.state() == Dataset::State::Insert;
    return any ? records.field(QString::fromLatin1(column)).value() : QVariant();
}

void TMasterFile_frm::endShowing() {
    m_showing = false;
    setButtons();
}

void TMasterFile_frm::pickAccountInto(TVeltranaDBEdit* box) {
    if (!editing())
        return;
    // A result of 0 stands for no choice and leaves the record as it was.
    if (const int account = pickAccount(this); account != 0) {
        m_parts.binding->updateRecord();
        m_parts.dm->records().setValue(box->DataField(), account);
    }
}

bool TMasterFile_frm::editing() const {
    return m_parts.dm->editing();
}

// While browsing an empty table, Add is the only one of Add, Edit, Delete, Copy and Save left
// enabled; while editing, only Save is. Cancel follows editing unless the screen keeps it enabled.
void TMasterFile_frm::setButtons() {
    const bool ed = editing();
    const Dataset& records = m_parts.dm->records();
    const bool rows = records.active() && !records.isEmpty();
    m_parts.add->setEnabled(!ed);
    m_parts.edit->setEnabled(!ed && rows);
    m_parts.remove->setEnabled(!ed && rows);
    m_parts.copy->setEnabled(!ed && rows);
    m_parts.save->setEnabled(ed);
    if (!m_parts.cancelAlwaysEnabled)
        m_parts.cancel->setEnabled(ed);
}

// The common end of moving, cancelling, deleting and saving. Page 0 must hold the code box, which
// takes the focus once the fields are back in their browse state; selecting its text lets the next
// typed character replace the code.
void TMasterFile_frm::afterNavigate() {
    setFieldsEnabled(false, false);
    showRecord();
    m_parts.contacts->setContacts(m_parts.dm->contacts());
    setButtons();
    m_parts.pages->setCurrentIndex(0);
    m_parts.code->setFocus();
    m_parts.code->selectAll();
}

// True from startEdit sends the window back to browsing with the fields closed; false goes on to
// open them. That second path does not set the buttons, so callers run setButtons afterwards.
void TMasterFile_frm::beginEdit() {
    if (m_parts.dm->startEdit()) {
        afterNavigate();
        return;
    }
    setFieldsEnabled(true, false);
    showRecord();
    m_parts.contacts->setContacts(m_parts.dm->contacts());
    m_parts.pages->setCurrentIndex(0);
    m_parts.name->setFocus();
}

void TMasterFile_frm::showNewRecord() {
    setFieldsEnabled(true, true);
    showRecord();
    m_parts.contacts->setContacts(m_parts.dm->contacts());
    m_parts.pages->setCurrentIndex(0);
    m_parts.code->setFocus();
}

// A line of 0 or more wins over text; with -1 and an empty text no message appears and the user is
// only taken to the place. The page is changed before the focus is set, because a box on a hidden
// tab cannot take the keyboard. When no edit has the column, the page alone is shown.
void TMasterFile_frm::showRefusalAt(int line, const QString& text, int page, const QString& field) {
    if (line >= 0)
        showInformation(message(line), this);
    else if (!text.isEmpty())
        MessageService::instance().show(MessageKind::Information, QString(), text, QMessageBox::Yes,
                                        QMessageBox::Yes, this);
    m_parts.pages->setCurrentIndex(page);
    for (TVeltranaDBEdit* e : m_fieldEdits)
        if (e->DataField() == field) {
            e->setFocus();
            return;
        }
}

void TMasterFile_frm::addRecord() {
    if (editing())
        return;
    startNewRecord();
    showNewRecord();
}

void TMasterFile_frm::editRecord() {
    if (editing() || m_parts.dm->records().isEmpty())
        return;
    beginEdit();
    setButtons();
}

void TMasterFile_frm::copyCurrentRecord() {
    if (editing() || m_parts.dm->records().isEmpty())
        return;
    copyRecord();
    showNewRecord();
}

void TMasterFile_frm::deleteRecord() {
    if (editing() || m_parts.dm->records().isEmpty())
        return;
    // Cancel is the default button, so Enter alone does not delete.
    if (MessageService::instance().show(
            MessageKind::Question, QString(), msg("common.deleteRecord"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, this) != QMessageBox::Ok)
        return;
    // Whatever the outcome, afterNavigate follows, so a refused delete ends in browsing too.
    switch (m_parts.dm->deleteCurrent()) {
    case TMasterFile_dm::DeleteOutcome::HasItems:
        showInformation(message(m_parts.hasItemsLine), this);
        break;
    case TMasterFile_dm::DeleteOutcome::Locked:
        if (m_parts.dm->onLocked())
            m_parts.dm->onLocked()(m_parts.dm->recordLocks().current());
        break;
    default:
        break;
    }
    afterNavigate();
}

void TMasterFile_frm::cancelRecord() {
    if (editing())
        m_parts.dm->cancelEdit();
    afterNavigate();
}

// Outside an insert the typed code is a search. Say A1 is shown and the user types B2: the code is
// read, the edit is cancelled so that A1 does not take the code B2, and B2 is located and opened
// for editing if it exists. An unknown or empty code gives a message and returns to browsing.
void TMasterFile_frm::codeExit() {
    TVeltranaDBEdit* code = m_parts.code;
    // On the way to Cancel the typed code is left alone, so no search or message comes before the
    // cancel.
    if (!editing() || !code->isEnabled() || QApplication::focusWidget() == m_parts.cancel)
        return;
    code->UpdateRecord();
    // Read before any cancelEdit, which drops the typed code from the record.
    const QString typed = m_parts.dm->records().field(code->DataField()).asString();
    auto goTo = [&] {
        m_parts.dm->locate(typed);
        beginEdit();
        setButtons();
    };
    if (m_parts.dm->inserting()) {
        if (typed.isEmpty())
            return;
        // A code already in use turns the insert into an edit of the existing record. An empty
        // code, handled above, leaves the insert open.
        if (!newCodeEntered(typed)) {
            m_parts.dm->cancelEdit();
            goTo();
            return;
        }
        showRecord();
        m_parts.name->setFocus();
        return;
    }
    m_parts.dm->cancelEdit();
    if (!typed.isEmpty() && m_parts.dm->exists(typed)) {
        goTo();
        return;
    }
    showInformation(message(m_parts.unknownCodeLine), this);
    afterNavigate();
}

// A refusal or a taken code returns before afterNavigate, so the fields stay open and the user can
// correct them and save again.
void TMasterFile_frm::afterSave(TMasterFile_dm::SaveOutcome outcome,
                                const std::function<void()>& showRefused,
                                const char* codeTakenKey) {
    switch (outcome) {
    case TMasterFile_dm::SaveOutcome::Refused:
        showRefused();
        return;
    case TMasterFile_dm::SaveOutcome::CodeTaken:
        showInformation(msg(codeTakenKey), this);
        m_parts.code->setFocus();
        return;
    case TMasterFile_dm::SaveOutcome::Saved:
        break;
    }
    afterNavigate();
}

// An empty code means nothing was picked; the current record is then shown again.
void TMasterFile_frm::goToPicked(const QString& code) {
    if (!code.isEmpty())
        m_parts.dm->locate(code);
    afterNavigate();
}

void TMasterFile_frm::mailTo(const QString& address) const {
    if (address.trimmed().isEmpty())
        return;
    QDesktopServices::openUrl(mailtoUrl(address));
}

bool TMasterFile_frm::masterFileKey(QKeyEvent* key) {
    // The modifiers must be exactly Ctrl, so Ctrl+Shift+C does not copy the record. While editing,
    // Ctrl+C skips this branch and goes on to the maintenance keys.
    if (!editing() && key->key() == Qt::Key_C && key->modifiers() == Qt::ControlModifier) {
        runGuarded([this] { copyCurrentRecord(); });
        return true;
    }
    MasterFileActions actions;
    actions.helpForm = m_parts.helpForm;
    // After a move the record is read again first, so that afterNavigate shows its current values
    // and contacts.
    actions.afterMove = [this] {
        m_parts.dm->rereadCurrent();
        afterNavigate();
    };
    actions.add = [this] { addRecord(); };
    actions.remove = [this] { deleteRecord(); };
    actions.list = [this] { pickRecord(); };
    actions.edit = [this] { editRecord(); };
    actions.save = [this] { saveRecord(); };
    actions.cancel = [this] { cancelRecord(); };
    return runMaintenanceKey(key, editing(), masterFileKeys(*m_parts.binding, actions));
}

void TMasterFile_frm::changeEvent(QEvent* event) {
    TfrmVeltMain::changeEvent(event);
    // Each time the window becomes active the record shown is read again, so changes saved
    // by other users show (not while editing).
    if (event->type() != QEvent::ActivationChange || !isActiveWindow() || !m_activated || editing())
        return;
    // The reread comes first, as the steps after it take values, contacts and button states from
    // the data module.
    runGuarded([this] {
        m_parts.dm->rereadCurrent();
        showRecord();
        m_parts.contacts->setContacts(m_parts.dm->contacts());
        setButtons();
    });
}

void TMasterFile_frm::closeEvent(QCloseEvent* event) {
    runGuarded([this] { m_parts.dm->close(); });
    TfrmVeltMain::closeEvent(event);
}

} // namespace orvel
