#include "receivables/ar02_frm.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/masterscreen.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/recordlockdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::receivables {

Tar02_frm::Tar02_frm(QWidget* parent)
    : Tar02_frm(openCompanyConnectionString(), SharedRecordLocks(), parent) {}

Tar02_frm::Tar02_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TfrmVeltMain(parent) {
    setObjectName(QStringLiteral("Tar02_frm"));
    setWindowTitle(QStringLiteral("Maintenance of salesreps"));
    m_dm = std::make_unique<Tar02_dm>(companyConnection, locks, ModuleLink.session_id,
                                      ModuleLink.user);
    m_dm->editLock().OnLocked = [](const LockRow& holder) { showLockHolder(holder); };
    m_binding = new DatasetBinding(m_dm->slsm(), this);
    build();
    connect(m_binding, &DataBinding::recordChanged, this, [this] { showRecord(); });
}

Tar02_frm::~Tar02_frm() {
    try {
        m_dm->close();
    } catch (...) {
    }
}

void Tar02_frm::build() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);
    auto edit = [&](const char* name, const char* field, int width) {
        auto* e = new TVeltranaDBEdit(central);
        e->setObjectName(QString::fromLatin1(name));
        e->SetDataSource(m_binding);
        e->SetDataField(QString::fromLatin1(field));
        e->setFixedWidth(width);
        return e;
    };
    auto label = [&](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), central);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    Label1 = label("Label1", "Salesrep code");
    Label2 = label("Label2", "Name");
    Label3 = label("Label3", "Commission rate");
    Label4 = label("Label4", "Annual sales");
    Label5 = label("Label5", "Last sale");
    DBEdit1 = edit("DBEdit1", "Slsm_code", 110);
    DBEdit1->setMaxLength(10);
    DBEdit2 = edit("DBEdit2", "Slsm_nom", 300);
    DBEdit2->setMaxLength(40);
    DBEdit3 = edit("DBEdit3", "Slsm_taux1", 80);
    DBEdit4 = edit("DBEdit4", "Slsm_vente_cumul", 130);
    DBEdit5 = edit("DBEdit5", "Slsm_dern_vente", 130);
    for (auto* e : {DBEdit3, DBEdit4, DBEdit5})
        e->setAlignment(Qt::AlignRight);
    CodeBtn = new QToolButton(central);
    CodeBtn->setObjectName(QStringLiteral("CodeBtn"));
    CodeBtn->setIcon(searchIcon());
    CodeBtn->setFocusPolicy(Qt::NoFocus);
    DBCheckBox1 = withObjectName(new QCheckBox(QStringLiteral("Inactive"), central), "DBCheckBox1");
    auto* g = new QGridLayout;
    auto* code = new QHBoxLayout;
    code->addWidget(DBEdit1);
    code->addWidget(CodeBtn);
    code->addStretch();
    g->addWidget(Label1, 0, 0);
    g->addLayout(code, 0, 1);
    int r = 1;
    for (auto [l, e] : {std::pair<QLabel*, TVeltranaDBEdit*>{Label2, DBEdit2},
                        {Label3, DBEdit3},
                        {Label4, DBEdit4},
                        {Label5, DBEdit5}}) {
        g->addWidget(l, r, 0);
        g->addWidget(e, r++, 1, Qt::AlignLeft);
    }
    g->addWidget(DBCheckBox1, r, 1);
    g->setColumnStretch(2, 1);
    page->addLayout(g);
    page->addStretch();
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromUtf8(text), central);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumWidth(86);
        return b;
    };
    AddBtn = button("AddBtn", "Add");
    EditBtn = button("EditBtn", "Edit");
    DeleteBtn = button("DeleteBtn", "Delete");
    SaveBtn = button("SaveBtn", "Save");
    CancelBtn = button("CancelBtn", "Cancel");
    HelpBtn = button("HelpBtn", "Help");
    ExitBtn = button("ExitBtn", "Exit");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {AddBtn, EditBtn, DeleteBtn, SaveBtn, CancelBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(HelpBtn);
    buttons->addWidget(ExitBtn);
    page->addLayout(buttons);
    IntlStrings1 = withObjectName(new QPlainTextEdit(central), "IntlStrings1");
    IntlStrings1->setPlainText(QStringLiteral(
        "\nThis salesrep does not exist.\nThis salesrep cannot be deleted: clients use it."));
    IntlStrings1->hide();

    connect(AddBtn, &QPushButton::clicked, this, guardedHandler(this, &Tar02_frm::AddBtnClick));
    connect(EditBtn, &QPushButton::clicked, this, guardedHandler(this, &Tar02_frm::EditBtnClick));
    connect(DeleteBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tar02_frm::DeleteBtnClick));
    connect(SaveBtn, &QPushButton::clicked, this, guardedHandler(this, &Tar02_frm::SaveBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tar02_frm::CancelBtnClick));
    connect(CodeBtn, &QToolButton::clicked, this, guardedHandler(this, &Tar02_frm::CodeBtnClick));
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { runGuarded([] { showScreenHelp(QStringLiteral("ar02_frm")); }); });
    connect(DBEdit1, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tar02_frm::CodeExit));
    connect(DBCheckBox1, &QCheckBox::toggled, this, [this](bool checked) {
        if (!m_showing && m_dm->editing())
            runGuarded([&] {
                m_binding->updateRecord();
                m_dm->slsm().setValue(QStringLiteral("Slsm_inactive"), checked);
            });
    });
    setFieldsEnabled(false, false);
}

void Tar02_frm::FormActivate() {
    if (m_activated)
        return;
    m_activated = true;
    TranslateForm(this, QStringLiteral("ar02") + MainLink.LangStr);
    m_dm->open();
    afterNavigate();
}

QString Tar02_frm::message(int line) const {
    return memoLines(IntlStrings1->toPlainText()).value(line);
}

void Tar02_frm::setButtons() {
    const bool ed = m_dm->editing();
    const bool rows = m_dm->slsm().active() && !m_dm->slsm().isEmpty();
    AddBtn->setEnabled(!ed);
    EditBtn->setEnabled(!ed && rows);
    DeleteBtn->setEnabled(!ed && rows);
    SaveBtn->setEnabled(ed);
    CancelBtn->setEnabled(ed);
}

void Tar02_frm::setFieldsEnabled(bool editing, bool inserting) {
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit2, DBEdit3, DBCheckBox1})
        w->setEnabled(editing);
    // Kept by the invoice postings.
    DBEdit4->setEnabled(false);
    DBEdit5->setEnabled(false);
    DBEdit1->setEnabled(!editing || inserting);
    CodeBtn->setEnabled(!editing);
}

void Tar02_frm::showRecord() {
    Dataset& slsm = m_dm->slsm();
    if (!slsm.active() || m_showing)
        return;
    m_showing = true;
    const bool any = !slsm.isEmpty() || slsm.state() == Dataset::State::Insert;
    DBCheckBox1->setChecked(any && slsm.field(QStringLiteral("Slsm_inactive")).asBool());
    m_showing = false;
    setButtons();
}

void Tar02_frm::afterNavigate() {
    setFieldsEnabled(false, false);
    showRecord();
    setButtons();
    DBEdit1->setFocus();
}

void Tar02_frm::beginEdit() {
    if (m_dm->startEdit()) {
        afterNavigate();
        return;
    }
    setFieldsEnabled(true, false);
    showRecord();
    DBEdit2->setFocus();
}

void Tar02_frm::AddBtnClick() {
    if (m_dm->editing())
        return;
    m_dm->startInsert();
    setFieldsEnabled(true, true);
    showRecord();
    DBEdit1->setFocus();
}

void Tar02_frm::EditBtnClick() {
    if (m_dm->editing() || m_dm->slsm().isEmpty())
        return;
    beginEdit();
    setButtons();
}

void Tar02_frm::DeleteBtnClick() {
    if (m_dm->editing() || m_dm->slsm().isEmpty())
        return;
    if (MessageService::instance().show(
            MessageKind::Question, QString(), msg("common.deleteRecord"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, this) != QMessageBox::Ok)
        return;
    switch (m_dm->deleteCurrent()) {
    case Tar02_dm::DeleteOutcome::UsedByClients:
        showInformation(message(Ar02Line::UsedByClients), this);
        break;
    case Tar02_dm::DeleteOutcome::Locked:
        if (m_dm->editLock().OnLocked)
            m_dm->editLock().OnLocked(m_dm->recordLocks().current());
        break;
    default:
        break;
    }
    afterNavigate();
}

void Tar02_frm::SaveBtnClick() {
    if (!m_dm->editing())
        return;
    const bool codeStillTyped =
        m_dm->slsm().state() == Dataset::State::Edit && DBEdit1->isEnabled();
    m_binding->updateRecord();
    switch (m_dm->save(codeStillTyped)) {
    case Tar02_dm::SaveOutcome::CodeStillTyped:
        showInformation(message(Ar02Line::UnknownSalesrep), this);
        DBEdit1->setFocus();
        return;
    case Tar02_dm::SaveOutcome::NoCode:
        DBEdit1->setFocus();
        return;
    case Tar02_dm::SaveOutcome::CodeTaken:
        showInformation(msg("ar02.codeTakenMeanwhile"), this);
        DBEdit1->setFocus();
        return;
    case Tar02_dm::SaveOutcome::Saved:
        break;
    }
    afterNavigate();
}

void Tar02_frm::CancelBtnClick() {
    if (m_dm->editing())
        m_dm->cancelEdit();
    afterNavigate();
}

void Tar02_frm::CodeBtnClick() {
    if (m_dm->editing())
        return;
    const QString code = pickCode(PickKind::Salesrep, {.owner = this, .preset = DBEdit1->text()});
    if (!code.isEmpty())
        m_dm->locateSalesrep(code);
    afterNavigate();
}

void Tar02_frm::CodeExit() {
    if (!m_dm->editing() || !DBEdit1->isEnabled() || QApplication::focusWidget() == CancelBtn)
        return;
    DBEdit1->UpdateRecord();
    const QString typed = m_dm->slsm().field(QStringLiteral("Slsm_code")).asString();
    auto goTo = [&] {
        m_dm->locateSalesrep(typed);
        beginEdit();
        setButtons();
    };
    if (m_dm->inserting()) {
        if (typed.isEmpty()) {
            DBEdit1->setFocus();
            return;
        }
        if (m_dm->salesrepExists(typed)) {
            m_dm->cancelEdit();
            goTo();
            return;
        }
        DBEdit2->setFocus();
        return;
    }
    m_dm->cancelEdit();
    if (!typed.isEmpty() && m_dm->salesrepExists(typed)) {
        goTo();
        return;
    }
    showInformation(message(Ar02Line::UnknownSalesrep), this);
    afterNavigate();
}

void Tar02_frm::FormKeyDown(QKeyEvent* key) {
    MasterFileActions actions;
    actions.helpForm = QStringLiteral("ar02_frm");
    actions.afterMove = [this] {
        m_dm->rereadCurrent();
        afterNavigate();
    };
    actions.add = [this] { AddBtnClick(); };
    actions.remove = [this] { DeleteBtnClick(); };
    actions.list = [this] { CodeBtnClick(); };
    actions.edit = [this] { EditBtnClick(); };
    actions.save = [this] { SaveBtnClick(); };
    actions.cancel = [this] { CancelBtnClick(); };
    const MaintenanceKeys keys = masterFileKeys(*m_binding, actions);
    if (runMaintenanceKey(key, m_dm->editing(), keys)) {
        key->accept();
        return;
    }
    TfrmVeltMain::FormKeyDown(key);
}

void Tar02_frm::closeEvent(QCloseEvent* event) {
    runGuarded([this] { m_dm->close(); });
    TfrmVeltMain::closeEvent(event);
}

} // namespace orvel::receivables
