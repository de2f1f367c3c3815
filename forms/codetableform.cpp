/*
 * Builds and runs the maintenance window of a code table. The constructor lays out a caption and a
 * bound edit for each field description and wires the buttons; the first activation then
 * translates the window and opens the data module. The module holds the state (browsing, editing,
 * inserting): the add, edit, delete, save and cancel handlers change it, then call
 * `afterNavigate`, which sets the fields and buttons from it. Typed text reaches the record
 * through the binding. The territory variant opens its code box only during an add and can turn
 * that add into an edit of an existing row.
 */
#include "forms/codetableform.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/masterscreen.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "foundation/datamodules.h"
#include "platform/messages.h"
#include "platform/texts.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvel {

TCodeTable_frm::TCodeTable_frm(std::unique_ptr<TCodeTable_dm> dm, const QString& code,
                               QList<FieldSpec> fields, QWidget* parent)
    : TfrmVeltMain(parent), m_dm(std::move(dm)), m_code(code), m_textTable(code) {
    setObjectName(QStringLiteral("T%1_frm").arg(code));
    m_binding = new DatasetBinding(m_dm->table(), this);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);
    auto* g = new QGridLayout;
    // Object names count from 1 and grid rows from 0: the first field is Label1 and DBEdit1 on row
    // 0.
    int n = 1;
    for (const FieldSpec& f : fields) {
        auto* l = new QLabel(QString::fromUtf8(f.label), central);
        l->setObjectName(QStringLiteral("Label%1").arg(n));
        auto* e = new TVeltranaDBEdit(central);
        e->setObjectName(QStringLiteral("DBEdit%1").arg(n));
        e->SetDataSource(m_binding);
        e->SetDataField(QString::fromLatin1(f.field));
        e->setFixedWidth(f.width);
        g->addWidget(l, n - 1, 0);
        g->addWidget(e, n - 1, 1, Qt::AlignLeft);
        Labels << l;
        Edits << e;
        ++n;
    }
    // The empty third column takes the spare width, so the edits stay next to their captions.
    g->setColumnStretch(2, 1);
    page->addLayout(g);
    page->addStretch();
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), central);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    AddBtn = button("AddBtn", "Add");
    EditBtn = button("EditBtn", "Edit");
    DeleteBtn = button("DeleteBtn", "Delete");
    SaveBtn = button("SaveBtn", "Save");
    CancelBtn = button("CancelBtn", "Cancel");
    PrintBtn = button("PrintBtn", "Print");
    HelpBtn = button("HelpBtn", "Help");
    ExitBtn = button("ExitBtn", "Exit");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {AddBtn, EditBtn, DeleteBtn, SaveBtn, CancelBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton* b : {PrintBtn, HelpBtn, ExitBtn})
        buttons->addWidget(b);
    page->addLayout(buttons);
    connect(AddBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TCodeTable_frm::AddBtnClick));
    connect(EditBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TCodeTable_frm::EditBtnClick));
    connect(DeleteBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TCodeTable_frm::DeleteBtnClick));
    connect(SaveBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TCodeTable_frm::SaveBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TCodeTable_frm::CancelBtnClick));
    connect(PrintBtn, &QPushButton::clicked, this, [this] { runGuarded([this] { PrintForm(); }); });
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(HelpBtn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { showScreenHelp(m_code + QStringLiteral("_frm")); }); });
    // The binding signals a change of record, value or state alike, so the buttons also follow
    // changes that no click handler made.
    connect(m_binding, &DataBinding::recordChanged, this, [this] { setButtons(); });
}

// An exception leaving a destructor would end the program, so whatever `close` throws is dropped.
// This also covers a window destroyed without a close event.
TCodeTable_frm::~TCodeTable_frm() {
    try {
        m_dm->close();
    } catch (...) {
    }
}

void TCodeTable_frm::FormActivate() {
    if (m_activated)
        return;
    // Set before the work, so an activation arriving while the table opens returns at once. An
    // `open` that throws is therefore not tried again by a later activation.
    m_activated = true;
    TranslateForm(this, m_textTable + MainLink.LangStr);
    m_dm->open();
    afterNavigate();
}

void TCodeTable_frm::setButtons() {
    const bool ed = m_dm->editing();
    // `active` is tested first, so `isEmpty` is asked only of an open table. With an open table of
    // no rows and no edit under way, Add is enabled while Edit and Delete are not.
    const bool rows = m_dm->table().active() && !m_dm->table().isEmpty();
    AddBtn->setEnabled(!ed);
    EditBtn->setEnabled(!ed && rows);
    DeleteBtn->setEnabled(!ed && rows);
    SaveBtn->setEnabled(ed);
    CancelBtn->setEnabled(ed);
}

// The handlers call this before they set the focus, because a disabled edit cannot take it.
void TCodeTable_frm::afterNavigate() {
    setFieldsEnabled();
    setButtons();
}

// The state is checked here although the button is disabled while editing: `FormKeyDown` calls the
// same handler, and a disabled button does not stop a key.
void TCodeTable_frm::AddBtnClick() {
    if (m_dm->editing())
        return;
    m_dm->startInsert();
    afterNavigate();
    Edits.first()->setFocus();
}

void TCodeTable_frm::EditBtnClick() {
    if (m_dm->editing() || m_dm->table().isEmpty())
        return;
    m_dm->table().edit();
    afterNavigate();
    // The code comes first, so an edit starts in the second box; a table of one field falls back
    // to its only box.
    Edits.value(1, Edits.first())->setFocus();
}

void TCodeTable_frm::DeleteBtnClick() {
    if (m_dm->editing() || m_dm->table().isEmpty())
        return;
    if (MessageService::instance().show(
            MessageKind::Question, QString(), msg("common.deleteRecord"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, this) != QMessageBox::Ok)
        return;
    m_dm->deleteCurrent();
    afterNavigate();
}

void TCodeTable_frm::SaveBtnClick() {
    if (!m_dm->editing())
        return;
    // Must come before the check and the save: with the save key the focus may still be in an edit
    // whose text has not reached the record.
    m_binding->updateRecord();
    // A refusal returns without saving or cancelling, so the user can correct the entry and save
    // again.
    if (const QString refusal = m_dm->refusalOfSave(); !refusal.isEmpty()) {
        showWarning(refusal, this);
        Edits.first()->setFocus();
        return;
    }
    m_dm->save();
    afterNavigate();
}

void TCodeTable_frm::CancelBtnClick() {
    if (m_dm->editing())
        m_dm->cancelEdit();
    afterNavigate();
}

void TCodeTable_frm::FormKeyDown(QKeyEvent* key) {
    MasterFileActions actions;
    actions.helpForm = m_code + QStringLiteral("_frm");
    actions.afterMove = [this] { setButtons(); };
    actions.add = [this] { AddBtnClick(); };
    actions.remove = [this] { DeleteBtnClick(); };
    actions.edit = [this] { EditBtnClick(); };
    actions.save = [this] { SaveBtnClick(); };
    actions.cancel = [this] { CancelBtnClick(); };
    const MaintenanceKeys keys = masterFileKeys(*m_binding, actions);
    // A key that ran an action is accepted and goes no further; the others are left to the base
    // window.
    if (runMaintenanceKey(key, m_dm->editing(), keys)) {
        key->accept();
        return;
    }
    TfrmVeltMain::FormKeyDown(key);
}

void TCodeTable_frm::closeEvent(QCloseEvent* event) {
    runGuarded([this] { m_dm->close(); });
    TfrmVeltMain::closeEvent(event);
}

TTerritoryTable_frm::TTerritoryTable_frm(std::unique_ptr<TCodeTable_dm> dm, const QString& code,
                                         QList<FieldSpec> fields, int codeLength, QWidget* parent)
    : TCodeTable_frm(std::move(dm), code, std::move(fields), parent) {
    Edits.first()->setMaxLength(codeLength);
    connect(Edits.first(), &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &TTerritoryTable_frm::CodeExit));
    // The base constructor could not reach this override. With no add or edit under way, both
    // boxes start disabled.
    setFieldsEnabled();
}

void TTerritoryTable_frm::setFieldsEnabled() {
    // An add opens both boxes, an edit only the second, so the code of a stored row cannot be
    // retyped. The indexes need at least two fields.
    const bool adding = m_dm->inserting();
    Edits[0]->setEnabled(adding);
    Edits[1]->setEnabled(m_dm->editing());
}

void TTerritoryTable_frm::CodeExit() {
    // Leaving the box for Cancel skips the lookup; otherwise an add about to be dropped could
    // first turn into an edit of another row.
    if (!m_dm->inserting() || QApplication::focusWidget() == CancelBtn)
        return;
    // Writes the typed text into the record, where the next line reads it.
    Edits[0]->UpdateRecord();
    const QString code = m_dm->table().field(m_dm->codeField()).asString();
    if (m_dm->switchToExisting(code)) {
        // The window is now editing the existing row: this closes the code box and leaves the
        // description open, ready for the focus.
        afterNavigate();
        Edits[1]->setFocus();
    }
}

} // namespace orvel
