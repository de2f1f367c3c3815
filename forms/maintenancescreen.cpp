/*
 * Runs the cycle of a record screen: browse, insert or edit, then save or cancel. Construction
 * makes one bound box per field description, the record bar and the keys; the data is opened only
 * at the first activation. Buttons and keys lead to the same handlers, which change the data first
 * and then call afterNavigate to bring boxes, own controls and buttons into line with it. Edits,
 * m_fields and m_pickButtons share one index, so they must grow together and in the same order.
 * Leaving the first box can itself change the state, by moving to an existing record or starting
 * an edit.
 */
#include "forms/maintenancescreen.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "foundation/dataset.h"
#include "foundation/linksection.h"
#include "platform/messages.h"
#include "platform/texts.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel {

TMaintenanceScreen::TMaintenanceScreen(const QString& code, std::unique_ptr<MaintenanceData> data,
                                       QList<FieldSpec> fields, RecordBar bar, QWidget* parent)
    : TfrmVeltMain(parent), m_code(code), m_textTable(code), m_data(std::move(data)),
      m_fields(std::move(fields)) {
    auto* central = new QWidget(this);
    m_binding = new DatasetBinding(m_data->records(), this);
    m_page = new QVBoxLayout(central);
    m_grid = new QGridLayout;
    layOutFields(central, m_grid, m_fields);
    m_page->addLayout(m_grid);
    // Takes the spare height, so the fields stay together at the top and the record bar, added
    // later by construct, sits at the foot.
    m_page->addStretch();
    construct(central, bar);
}

TMaintenanceScreen::TMaintenanceScreen(const QString& code, std::unique_ptr<MaintenanceData> data,
                                       QList<FieldPage> pages, RecordBar bar, QWidget* parent)
    : TfrmVeltMain(parent), m_code(code), m_textTable(code), m_data(std::move(data)) {
    auto* central = new QWidget(this);
    m_binding = new DatasetBinding(m_data->records(), this);
    m_page = new QVBoxLayout(central);
    Pages = new QTabWidget(central);
    Pages->setObjectName(QStringLiteral("PageControl1"));
    m_page->addWidget(Pages);
    // m_fields grows page by page in the order layOutFields appends to Edits, so the index runs on
    // across pages: after a first page of five fields, the second page begins at index 5.
    for (const FieldPage& p : pages) {
        auto* tab = new QWidget;
        tab->setObjectName(QString::fromLatin1(p.name));
        Pages->addTab(tab, QString::fromUtf8(p.title));
        auto* grid = new QGridLayout(tab);
        grid->setVerticalSpacing(4);
        layOutFields(tab, grid, p.fields);
        m_fields << p.fields;
        m_pageGrids << grid;
    }
    construct(central, bar);
}

// The common end of both constructors. It must come after the fields are laid out, since it looks
// at the first field and sets the enabled state of each box.
void TMaintenanceScreen::construct(QWidget* central, RecordBar bar) {
    setObjectName(QStringLiteral("T%1_frm").arg(m_code));
    setCentralWidget(central);
    m_page->setContentsMargins(12, 12, 12, 8);
    // The bar comes before the keys because registerKeys binds the buttons made here to their
    // actions.
    addRecordBar(central, bar);
    registerKeys();
    connect(m_binding, &DataBinding::recordChanged, this, [this] {
        // While a save takes what the controls hold, the screen's own controls are not shown
        // again from a record they have not been read into yet.
        if (!m_taking)
            showRecord();
        setButtons();
    });
    // Only a first field that serves as a code, open while adding or as a search field, is watched
    // for being left. The test is made once, so a first field that arrives later through addFields
    // gets no exit handler.
    if (!Edits.isEmpty() && (m_fields.first().opens == FieldSpec::Opens::WhileAdding ||
                             m_fields.first().opens == FieldSpec::Opens::ExceptEditing))
        connect(Edits.first(), &TVeltranaCustomMaskEdit::exited, this,
                guardedHandler(this, &TMaintenanceScreen::CodeExit));
    setFieldsEnabled();
}

TMaintenanceScreen::~TMaintenanceScreen() {
    // An exception leaving a destructor would end the program, so it stops here. The data may
    // already have been closed by closeEvent, so close can be called twice.
    try {
        m_data->close();
    } catch (...) {
    }
}

// Each field column takes two grid columns, the caption in 2c and the box in 2c + 1: column 1 uses
// grid columns 2 and 3. Boxes are appended to Edits, so repeated calls continue the numbering.
void TMaintenanceScreen::layOutFields(QWidget* parent, QGridLayout* grid,
                                      const QList<FieldSpec>& fields) {
    int lastColumn = 0;
    for (const FieldSpec& f : fields) {
        auto* edit = new TVeltranaDBEdit(parent);
        edit->setObjectName(QString::fromLatin1(f.name));
        edit->SetDataSource(m_binding);
        edit->SetDataField(QString::fromLatin1(f.field));
        if (f.width > 0)
            edit->setFixedWidth(f.width);
        if (f.length > 0)
            edit->setMaxLength(f.length);
        if (f.alignment)
            edit->setAlignment(f.alignment);
        // Labels gets an entry only for a field with a caption name, so its positions can differ
        // from those in Edits.
        if (f.captionName) {
            auto* caption = new QLabel(QString::fromUtf8(f.caption), parent);
            caption->setObjectName(QString::fromLatin1(f.captionName));
            grid->addWidget(caption, f.row, 2 * f.column);
            Labels << caption;
        }
        QWidget* control = edit;
        QToolButton* search = nullptr;
        if (f.pickButton) {
            search = new QToolButton(parent);
            search->setObjectName(QString::fromLatin1(f.pickButton));
            search->setIcon(searchIcon());
            // The cursor stays in the box when the button is clicked, so the click does not count
            // as leaving the box.
            search->setFocusPolicy(Qt::NoFocus);
            // The box is appended at the end of this pass, so the present size is the index it
            // will get. The button keeps that number, and reordering Edits later would make it
            // fill the wrong field.
            const qsizetype index = Edits.size();
            connect(search, &QToolButton::clicked, this,
                    [this, index] { runGuarded([this, index] { pickInto(index); }); });
            control = new QWidget(parent);
            auto* row = new QHBoxLayout(control);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(4);
            row->addWidget(edit);
            row->addWidget(search);
        }
        grid->addWidget(control, f.row, 2 * f.column + 1, Qt::AlignLeft);
        lastColumn = std::max(lastColumn, 2 * f.column + 1);
        Edits << edit;
        // A null is stored for a field without a list button, which keeps this list in step with
        // Edits.
        m_pickButtons << search;
    }
    // The first column after the last box takes the spare width and holds the boxes to the left;
    // with boxes up to column 3 it is column 4.
    grid->setColumnStretch(lastColumn + 1, 1);
}

void TMaintenanceScreen::addFields(QWidget* parent, QGridLayout* grid,
                                   const QList<FieldSpec>& fields) {
    layOutFields(parent, grid, fields);
    // Both lists must have grown before setFieldsEnabled runs, because it looks up m_fields by the
    // position in Edits.
    m_fields << fields;
    setFieldsEnabled();
}

// Null on a screen without tabs, and for an index that has no tab.
QWidget* TMaintenanceScreen::pageWidget(int index) const {
    return Pages ? Pages->widget(index) : nullptr;
}

void TMaintenanceScreen::addRecordBar(QWidget* central, RecordBar bar) {
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), central);
        b->setObjectName(QString::fromLatin1(name));
        if (bar.buttonWidth > 0)
            b->setMinimumWidth(bar.buttonWidth);
        return b;
    };
    auto* row = new QHBoxLayout;
    if (bar.navigator) {
        Navigator = new TDBNavigator(central);
        Navigator->setObjectName(QStringLiteral("DBNavigator1"));
        Navigator->SetDataSource(m_binding);
        Navigator->SetVisibleButtons({TDBNavigator::nbFirst, TDBNavigator::nbPrior,
                                      TDBNavigator::nbNext, TDBNavigator::nbLast});
        row->addWidget(Navigator);
        row->addSpacing(bar.navigatorGap);
    }
    const RecordBar::Names& n = bar.names;
    AddBtn = button(n.add, "Add");
    EditBtn = button(n.edit, "Edit");
    DeleteBtn = button(n.remove, "Delete");
    SaveBtn = button(n.save, "Save");
    CancelBtn = button(n.cancel, "Cancel");
    for (QPushButton* b : {AddBtn, EditBtn, DeleteBtn, SaveBtn, CancelBtn})
        row->addWidget(b);
    // The copy button exists only when the bar asks for it, so setButtons and FormKeyDown test the
    // pointer before using it.
    if (bar.copyButton) {
        CopyBtn = button(n.copy, "Copy current record");
        row->addWidget(CopyBtn);
        connect(CopyBtn, &QPushButton::clicked, this,
                guardedHandler(this, &TMaintenanceScreen::CopyBtnClick));
    }
    row->addStretch();
    if (bar.printButton) {
        PrintBtn = button("PrintBtn", "Print");
        row->addWidget(PrintBtn);
        connect(PrintBtn, &QPushButton::clicked, this,
                [this] { runGuarded([this] { PrintForm(); }); });
    }
    HelpBtn = button(n.help, "Help");
    ExitBtn = button(n.exit, "Exit");
    row->addWidget(HelpBtn);
    row->addWidget(ExitBtn);
    m_page->addLayout(row);

    connect(AddBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TMaintenanceScreen::AddBtnClick));
    connect(EditBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TMaintenanceScreen::EditBtnClick));
    connect(DeleteBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TMaintenanceScreen::DeleteBtnClick));
    connect(SaveBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TMaintenanceScreen::SaveBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TMaintenanceScreen::CancelBtnClick));
    connect(HelpBtn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { m_actions.trigger(ScreenAction::Help); }); });
    // Exit takes the ordinary way of closing a window, so the data is closed in closeEvent.
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
}

void TMaintenanceScreen::registerKeys() {
    using A = ScreenAction;
    registerMaintenanceKeys(m_actions);

    m_actions.connect(A::Help, [this] { showScreenHelp(helpPage()); });
    m_actions.connect(A::Prior, [this] { move(&DatasetBinding::prior); });
    m_actions.connect(A::Next, [this] { move(&DatasetBinding::next); });
    m_actions.connect(A::First, [this] { move(&DatasetBinding::first); });
    m_actions.connect(A::Last, [this] { move(&DatasetBinding::last); });
    m_actions.connect(A::Add, [this] { AddBtnClick(); });
    m_actions.connect(A::Edit, [this] { EditBtnClick(); });
    m_actions.connect(A::Delete, [this] { DeleteBtnClick(); });
    m_actions.connect(A::Save, [this] { SaveBtnClick(); });
    m_actions.connect(A::Cancel, [this] { CancelBtnClick(); });
    m_actions.connect(A::List, [this] { listKey(); });

    // Bound buttons follow their actions: setButtons sets only the actions for these. The copy
    // button is not bound and is therefore enabled separately there.
    m_actions.bindButton(A::Add, AddBtn);
    m_actions.bindButton(A::Edit, EditBtn);
    m_actions.bindButton(A::Delete, DeleteBtn);
    m_actions.bindButton(A::Save, SaveBtn);
    m_actions.bindButton(A::Cancel, CancelBtn);
    m_actions.bindButton(A::Help, HelpBtn);
}

TMaintenanceScreen::State TMaintenanceScreen::state() const {
    // Inserting is tested first because editing() must hold for a new record too: SaveBtnClick
    // refuses to save without it. The other way round, an insert would be reported as an edit.
    if (m_data->inserting())
        return State::Insert;
    return m_data->editing() ? State::Edit : State::Browse;
}

TVeltranaDBEdit* TMaintenanceScreen::fieldEdit(const char* name) const {
    for (TVeltranaDBEdit* e : Edits)
        if (e->objectName() == QLatin1String(name))
            return e;
    return nullptr;
}

// Hands out boxes and captions by position, so the pointers must be listed in the order of the
// field descriptions. Captions count only the fields that have one: if the second of three fields
// has none, the third field's label is the second caption. Shorter lists are allowed, longer ones
// are not.
void TMaintenanceScreen::nameFields(std::initializer_list<TVeltranaDBEdit**> edits,
                                    std::initializer_list<QLabel**> captions) {
    Q_ASSERT(qsizetype(edits.size()) <= Edits.size() &&
             qsizetype(captions.size()) <= Labels.size());
    qsizetype n = 0;
    for (TVeltranaDBEdit** edit : edits)
        *edit = Edits.at(n++);
    n = 0;
    for (QLabel** caption : captions)
        *caption = Labels.at(n++);
}

QString TMaintenanceScreen::helpPage() const {
    return m_code + QStringLiteral("_frm");
}

void TMaintenanceScreen::FormActivate() {
    if (!firstActivation())
        return;
    TranslateForm(this, m_textTable + MainLink.LangStr);
    // The data must be open before afterNavigate shows a record. The dataOpened hook runs between
    // the two, ahead of the first display, and activated comes last, when boxes and buttons are
    // already set.
    m_data->open();
    dataOpened();
    afterNavigate();
    activated();
}

// Opens each box by the state of the record. Apart from Always, browsing opens only ExceptEditing,
// an edit only WhileEditing, and an insert both of these and WhileAdding. Boxes marked Always are
// not touched, so a screen may close one itself. A button that picks a record works only while
// browsing; other list buttons need an edit or insert and an open box.
void TMaintenanceScreen::setFieldsEnabled() {
    const State s = state();
    for (qsizetype i = 0; i < Edits.size(); ++i) {
        switch (m_fields[i].opens) {
        case FieldSpec::Opens::Always:
            break;
        case FieldSpec::Opens::WhileEditing:
            Edits[i]->setEnabled(s != State::Browse);
            break;
        case FieldSpec::Opens::WhileAdding:
            Edits[i]->setEnabled(s == State::Insert);
            break;
        case FieldSpec::Opens::Never:
            Edits[i]->setEnabled(false);
            break;
        case FieldSpec::Opens::ExceptEditing:
            Edits[i]->setEnabled(s != State::Edit);
            break;
        }
        // A list button is open while its list can be used.
        if (QToolButton* search = m_pickButtons.value(i))
            search->setEnabled(m_fields[i].pick == FieldSpec::Pick::Record
                                   ? s == State::Browse
                                   : s != State::Browse && Edits[i]->isEnabled());
    }
    // Called after the loop, so what the screen sets here is not overwritten by the rules above.
    enableControls(s);
}

// Moving, Add, Edit and Delete belong to browsing, Save and Cancel to an open edit or insert.
// Edit, Delete and Copy also need a record, so they stay off on an empty file, where Add is still
// possible.
void TMaintenanceScreen::setButtons() {
    const bool browsing = !m_data->editing();
    const Dataset& records = m_data->records();
    const bool rows = records.active() && !records.isEmpty();
    using A = ScreenAction;
    for (A a : {A::Add, A::First, A::Prior, A::Next, A::Last})
        m_actions.setEnabled(a, browsing);
    m_actions.setEnabled(A::Edit, browsing && rows);
    m_actions.setEnabled(A::Delete, browsing && rows);
    m_actions.setEnabled(A::Save, !browsing);
    m_actions.setEnabled(A::Cancel, !browsing);
    if (CopyBtn)
        CopyBtn->setEnabled(browsing && rows);
}

void TMaintenanceScreen::afterNavigate() {
    // Comes first because a disabled box cannot take the cursor, and the code box may have been
    // closed by the edit that has just ended.
    setFieldsEnabled();
    showRecord();
    setButtons();
    navigated();
    // A code that is a search field takes the typing while nothing is edited.
    if (!Edits.isEmpty() && m_fields.first().opens == FieldSpec::Opens::ExceptEditing &&
        !m_data->editing()) {
        Edits.first()->setFocus();
        // With the whole code selected, the next typing replaces it instead of adding to it.
        Edits.first()->selectAll();
    }
}

void TMaintenanceScreen::mousePressEvent(QMouseEvent* event) {
    // A click no control took (a closed box, the page) while a record is only shown takes
    // the cursor out of the box that had it: typing next changes nothing, rather than going
    // into the code box, and the keys of browsing still move through the records.
    TfrmVeltMain::mousePressEvent(event);
    if (m_data->editing())
        return;
    // If leaving the box runs CodeExit, that returns without effect, since nothing is being
    // edited.
    if (QWidget* focus = focusWidget(); focus && qobject_cast<TVeltranaDBEdit*>(focus))
        setFocus(Qt::MouseFocusReason);
}

// Takes one step through the records, rereads the row reached and only then shows it. It does not
// test for an open edit itself; setButtons switches the move actions off during one.
void TMaintenanceScreen::move(void (DatasetBinding::*step)()) {
    (m_binding->*step)();
    m_data->rereadCurrent();
    afterNavigate();
}

void TMaintenanceScreen::startNewRecord() {
    m_data->startInsert();
}

// True while a changed code stands in the open search box with the cursor still in it. Typing
// there starts an edit and not an insert, so an insert is excluded.
bool TMaintenanceScreen::typingSearchCode() const {
    return !m_data->inserting() && !Edits.isEmpty() &&
           m_fields.first().opens == FieldSpec::Opens::ExceptEditing && Edits.first()->hasFocus() &&
           Edits.first()->isEnabled() && Edits.first()->Modified();
}

void TMaintenanceScreen::AddBtnClick() {
    // A code typed into the search field and Insert pressed (the button was not clicked, so
    // the code was not left): the code typed is the new record's, or the record it names
    // is edited.
    QString typedCode;
    // Typing " A12 " gives A12. If that code exists, its record is located and edited; if not, a
    // new record is started with A12 in it and the cursor goes to the second box. A code of blanks
    // only leads to an ordinary new record.
    if (typingSearchCode()) {
        typedCode = Edits.first()->Text().trimmed();
        // The edit that typing began belongs to the record shown before. It is dropped so that
        // record does not take the typed code, and because startNewRecord is reached only when
        // nothing is edited.
        if (m_data->editing())
            m_data->cancelEdit();
        if (!typedCode.isEmpty() && m_data->codeExists(typedCode)) {
            m_data->locateCode(typedCode);
            EditBtnClick();
            return;
        }
    }
    if (m_data->editing())
        return;
    startNewRecord();
    afterNavigate();
    if (!typedCode.isEmpty()) {
        TVeltranaDBEdit* code = Edits.first();
        // The code goes in after afterNavigate, which has just shown the new record. Both the
        // record and the box are given it, so they agree.
        m_data->records().field(code->DataField()).setValue(typedCode);
        code->SetText(typedCode);
        // The second box, or the code box itself on a screen with a single field.
        Edits.value(1, code)->setFocus();
        return;
    }
    if (QWidget* field = addFocus())
        field->setFocus();
}

void TMaintenanceScreen::EditBtnClick() {
    if (m_data->editing() || m_data->records().isEmpty())
        return;
    // The screen is refreshed even when no edit began, so it matches the actual state; the cursor
    // moves only when one did.
    const bool began = m_data->startEdit();
    afterNavigate();
    if (QWidget* field = began ? editFocus() : nullptr)
        field->setFocus();
}

// The second box, because a code in the first is closed during an edit. A screen with one field
// falls back to that field, and one without fields gives null, which callers test.
QWidget* TMaintenanceScreen::editFocus() {
    return Edits.isEmpty() ? nullptr : Edits.value(1, Edits.first());
}

QWidget* TMaintenanceScreen::addFocus() {
    return Edits.isEmpty() ? nullptr : Edits.first();
}

void TMaintenanceScreen::CopyBtnClick() {
    if (m_data->editing() || m_data->records().isEmpty())
        return;
    // What follows treats the copy like a new record: the cursor goes where Add would put it.
    copyRecord();
    afterNavigate();
    if (QWidget* field = addFocus())
        field->setFocus();
}

void TMaintenanceScreen::deleteRecord() {
    m_data->deleteCurrent();
}

void TMaintenanceScreen::DeleteBtnClick() {
    if (m_data->editing() || m_data->records().isEmpty())
        return;
    // Asked before the question, so nobody confirms a deletion that is then refused.
    if (const QString refusal = refusalOfDelete(); !refusal.isEmpty()) {
        showInformation(refusal, this);
        return;
    }
    // Cancel is the default button, so pressing Enter at once deletes nothing. Closing the
    // question any other way than with OK also keeps the record.
    if (MessageService::instance().show(
            MessageKind::Question, QString(), msg("common.deleteRecord"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, this) != QMessageBox::Ok)
        return;
    deleteRecord();
    afterNavigate();
}

// Returns false when the data refuses the save. The edit then stays open, and SaveBtnClick skips
// afterNavigate, so the typed values remain for correction.
bool TMaintenanceScreen::saveRecord() {
    if (const QString refusal = m_data->refusalOfSave(); !refusal.isEmpty()) {
        showWarning(refusal, this);
        if (!Edits.isEmpty())
            Edits.first()->setFocus();
        return false;
    }
    m_data->save();
    return true;
}

void TMaintenanceScreen::SaveBtnClick() {
    if (!m_data->editing())
        return;
    // The text of the box that has the cursor goes into the record first: the screen's own
    // controls written next refresh every bound box from the record.
    {
        // While this is set, the recordChanged handler leaves out showRecord, which would
        // overwrite own controls that takeControls has not read yet. The rollback also clears the
        // flag when an exception is thrown, and it is clear again before saveRecord, so changes
        // made by the save are shown.
        const QScopedValueRollback taking(m_taking, true);
        m_binding->updateRecord();
        takeControls();
        m_binding->updateRecord();
    }
    if (saveRecord())
        afterNavigate();
}

void TMaintenanceScreen::CancelBtnClick() {
    if (m_data->editing())
        m_data->cancelEdit();
    // Runs even when nothing was being edited; the current record is then simply shown again.
    afterNavigate();
}

void TMaintenanceScreen::CodeExit() {
    // On the way to the Cancel button the code is not examined, so giving up an insert does not
    // first jump to another record or raise a message.
    if (Edits.isEmpty() || QApplication::focusWidget() == CancelBtn)
        return;
    TVeltranaDBEdit* code = Edits.first();
    const FieldSpec::Opens opens = m_fields.first().opens;
    if (opens == FieldSpec::Opens::ExceptEditing) {
        searchCodeExit();
        return;
    }
    if (opens != FieldSpec::Opens::WhileAdding || !m_data->inserting())
        return;
    // The text in the box must reach the record first, since the code is read from there. If it
    // belongs to an existing record, the insert turns into that record and the cursor moves past
    // the code.
    code->UpdateRecord();
    if (m_data->switchToExisting(m_data->records().field(code->DataField()).asString())) {
        afterNavigate();
        Edits.value(1, code)->setFocus();
    }
}

// Decides what a typed search code means once its box is left. An open code box during an edit
// means a new record or an edit begun by typing, because an edit begun by EditBtnClick has closed
// the box. This relies on the recordChanged handler not calling setFieldsEnabled, which would
// close the box at the first character.
void TMaintenanceScreen::searchCodeExit() {
    TVeltranaDBEdit* code = Edits.first();
    if (!m_data->editing() || !code->isEnabled())
        return;
    code->UpdateRecord();
    // Kept in a local because cancelEdit, called on several paths below, discards what was written
    // into the record.
    const QString typed = m_data->records().field(code->DataField()).asString();
    // EditBtnClick does nothing while an edit is open, so cancelEdit must come before each call of
    // this.
    auto editTyped = [&] {
        m_data->locateCode(typed);
        EditBtnClick();
    };
    if (m_data->inserting()) {
        // A new record cannot go on without a code, so the cursor is sent back to the box.
        if (typed.isEmpty()) {
            code->setFocus();
            return;
        }
        // A false answer means the code cannot start a new record: the insert is dropped and the
        // record with that code is edited instead. Otherwise the insert continues in the next box.
        if (!m_data->newCodeEntered(typed)) {
            m_data->cancelEdit();
            codeFoundWhileAdding();
            editTyped();
            return;
        }
        showRecord();
        Edits.value(1, code)->setFocus();
        return;
    }
    // The edit served only to let the code be typed. With A1 shown and B2 typed, cancelling leaves
    // A1 as stored; then B2 is edited if it exists, and otherwise codeNotFound is called. An empty
    // code takes that last path too.
    m_data->cancelEdit();
    if (!typed.isEmpty() && m_data->codeExists(typed)) {
        editTyped();
        return;
    }
    codeNotFound();
    afterNavigate();
}

// While browsing, the list key picks a record. During an edit it serves the box with the cursor,
// and does nothing when no field box has it.
void TMaintenanceScreen::listKey() {
    if (!m_data->editing()) {
        pickRecord();
        return;
    }
    for (qsizetype i = 0; i < Edits.size(); ++i)
        if (Edits[i]->hasFocus()) {
            pickInto(i);
            return;
        }
}

void TMaintenanceScreen::pickInto(qsizetype index) {
    const FieldSpec& f = m_fields[index];
    if (f.pick == FieldSpec::Pick::Record) {
        if (!m_data->editing())
            pickRecord();
        return;
    }
    // The same condition that enables the button, repeated because the list key arrives here
    // without going through it.
    if (!m_data->editing() || !Edits[index]->isEnabled())
        return;
    if (f.pick == FieldSpec::Pick::Screen) {
        pickField(f);
    } else if (f.pick == FieldSpec::Pick::Account) {
        // Zero means no account was chosen, and the field keeps its value.
        if (const int account = pickAccount(this); account != 0) {
            // Text still being typed goes into the record first; otherwise setting the account
            // would refresh the boxes and lose it.
            m_binding->updateRecord();
            m_data->records().setValue(QString::fromLatin1(f.field), account);
        }
    }
}

void TMaintenanceScreen::FormKeyDown(QKeyEvent* key) {
    // Keys the screen handles ahead of the base class. Ctrl+C copies the record only while
    // browsing, so during an edit it keeps its usual meaning of copying text.
    const auto ownKey = [this](QKeyEvent* k) {
        if (CopyBtn && k->key() == Qt::Key_C && k->modifiers() == Qt::ControlModifier &&
            !m_data->editing()) {
            CopyBtnClick();
            return true;
        }
        // Insert after a code typed into the search field: that code is added (the typing
        // began an edit, so Add is off until the code is left).
        if (k->key() == Qt::Key_Insert && k->modifiers() == Qt::NoModifier && typingSearchCode()) {
            AddBtnClick();
            return true;
        }
        // The screen's own keys come last, so they cannot replace the two above while those apply.
        return screenKey(k);
    };
    if (!m_actions.runScreenKey(key, ownKey))
        TfrmVeltMain::FormKeyDown(key);
}

void TMaintenanceScreen::closeEvent(QCloseEvent* event) {
    // The guard keeps a failure in closing the data from stopping the window from closing.
    runGuarded([this] { m_data->close(); });
    TfrmVeltMain::closeEvent(event);
}

} // namespace orvel
