#include "ledger/gl01_frm.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/skin.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/recordlockdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::ledger {

namespace {

// The account types by position, as stored in English and in French.
int accountTypeIndex(const QString& type) {
    static const char* const names[][5] = {{"Asset", "Liability", "Capital", "Expense", "Revenue"},
                                           {"Actif", "Passif", "Capital", "Dépense", "Revenu"}};
    for (const auto& language : names)
        for (int i = 0; i < 5; ++i)
            if (type.trimmed().compare(QString::fromUtf8(language[i]), Qt::CaseInsensitive) == 0)
                return i;
    return -1;
}

RecordLocks& sharedLocks() {
    if (!Co_DataModule)
        throw Error(QStringLiteral("The session's data module does not exist."));
    return Co_DataModule->recordLocks();
}

} // namespace

Tgl01_frm::Tgl01_frm(QWidget* parent)
    : Tgl01_frm(openCompanyConnectionString(), sharedLocks(), parent) {}

Tgl01_frm::Tgl01_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TfrmVeltMain(parent) {
    setObjectName(QStringLiteral("Tgl01_frm"));
    setWindowTitle(QStringLiteral("Maintenance of accounts"));
    m_dm = std::make_unique<Tgl01_dm>(companyConnection, locks, ModuleLink.session_id,
                                      ModuleLink.user);
    m_dm->OnLocked = [&locks](const LockRow& holder) { showLockHolder(locks, holder); };
    m_binding = new DatasetBinding(m_dm->glm(), this);
    build();
    connect(m_binding, &DataBinding::recordChanged, this, [this] { showRecord(); });
}

Tgl01_frm::~Tgl01_frm() {
    try {
        m_dm->close();
    } catch (...) {
    }
}

void Tgl01_frm::build() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);
    page->setSpacing(10);

    auto label = [&](const char* name, const QString& text, QWidget* parent) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [&](const QString& name, const QString& field, QWidget* parent) {
        auto* e = new TVeltranaDBEdit(parent);
        e->setObjectName(name);
        e->SetDataSource(m_binding);
        e->SetDataField(field);
        return e;
    };

    auto* top = new QGridLayout;
    top->setHorizontalSpacing(8);
    Label1 = label("Label1", QStringLiteral("Account number"), central);
    Label2 = label("Label2", QStringLiteral("Description"), central);
    Label3 = label("Label3", QStringLiteral("Type"), central);
    Label4 = label("Label4", QStringLiteral("Currency"), central);
    DBEdit1 = edit(QStringLiteral("DBEdit1"), QStringLiteral("Glm_account"), central);
    DBEdit1->setMaxLength(10);
    DBEdit1->setFixedWidth(110);
    DBEdit2 = edit(QStringLiteral("DBEdit2"), QStringLiteral("Glm_description"), central);
    DBEdit2->setMaxLength(60);
    DBEdit2->setMinimumWidth(380);
    SearchBtn = new QToolButton(central);
    SearchBtn->setObjectName(QStringLiteral("SearchBtn"));
    SearchBtn->setIcon(searchIcon());
    SearchBtn->setToolTip(QStringLiteral("List of accounts"));
    SearchBtn->setFocusPolicy(Qt::NoFocus);
    TypeCombo = new QComboBox(central);
    TypeCombo->setObjectName(QStringLiteral("TypeCombo"));
    TypeCombo->addItems({QStringLiteral("Asset"), QStringLiteral("Liability"),
                         QStringLiteral("Capital"), QStringLiteral("Expense"),
                         QStringLiteral("Revenue"), QStringLiteral("Actif"),
                         QStringLiteral("Passif"), QStringLiteral("Capital"),
                         QStringLiteral("Dépense"), QStringLiteral("Revenu")});
    TypeCombo->setMinimumWidth(160);
    CurrencyCombo = new QComboBox(central);
    CurrencyCombo->setObjectName(QStringLiteral("CurrencyCombo"));
    CurrencyCombo->setMinimumWidth(160);
    DBCheckBox1 = new QCheckBox(QStringLiteral("Inactive"), central);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));

    auto* numberRow = new QHBoxLayout;
    numberRow->setSpacing(4);
    numberRow->addWidget(DBEdit1);
    numberRow->addWidget(SearchBtn);
    numberRow->addStretch();
    top->addWidget(Label1, 0, 0);
    top->addLayout(numberRow, 0, 1);
    top->addWidget(Label2, 1, 0);
    top->addWidget(DBEdit2, 1, 1, 1, 3);
    top->addWidget(Label3, 2, 0);
    top->addWidget(TypeCombo, 2, 1, Qt::AlignLeft);
    top->addWidget(Label4, 3, 0);
    top->addWidget(CurrencyCombo, 3, 1, Qt::AlignLeft);
    top->addWidget(DBCheckBox1, 3, 2, Qt::AlignLeft);
    top->setColumnStretch(3, 1);
    page->addLayout(top);

    auto group = [&](const char* name, const QString& title, const QString& labelBase,
                     const QString& fieldBase, QList<QLabel*>& labels,
                     QList<TVeltranaDBEdit*>& edits) {
        auto* box = new QGroupBox(title, central);
        box->setObjectName(QString::fromLatin1(name));
        auto* grid = new QGridLayout(box);
        grid->setVerticalSpacing(3);
        grid->setHorizontalSpacing(8);
        for (int i = 1; i <= 14; ++i) {
            auto* l = new QLabel(i == 14 ? QStringLiteral("Opening balance")
                                         : QStringLiteral("Period %1").arg(i),
                                 box);
            l->setObjectName(labelBase + QString::number(i));
            auto* e = edit(QStringLiteral("DBEdit") + labelBase.right(1) + QString::number(i),
                           fieldBase + QString::number(i), box);
            e->setAlignment(Qt::AlignRight);
            e->setFixedWidth(130);
            grid->addWidget(l, i - 1, 0);
            grid->addWidget(e, i - 1, 1);
            labels << l;
            edits << e;
        }
        grid->setColumnStretch(2, 1);
        return box;
    };
    auto* groups = new QHBoxLayout;
    GroupBox1 = group("GroupBox1", QStringLiteral("Budget "), QStringLiteral("LabelB"),
                      QStringLiteral("Glm_budget"), LabelB, DBEditB);
    GroupBox2 = group("GroupBox2", QStringLiteral("Previous year"), QStringLiteral("LabelL"),
                      QStringLiteral("Glm_ly"), LabelL, DBEditL);
    groups->addWidget(GroupBox1);
    groups->addWidget(GroupBox2);
    page->addLayout(groups);

    auto button = [&](const char* name, const QString& text, int tag) {
        auto* b = new QPushButton(text, central);
        b->setObjectName(QString::fromLatin1(name));
        b->setProperty("tag", tag);
        b->setMinimumWidth(86);
        return b;
    };
    AddBtn = button("AddBtn", QStringLiteral("Add"), 1);
    EditBtn = button("EditBtn", QStringLiteral("Edit"), 2);
    DeleteBtn = button("DeleteBtn", QStringLiteral("Delete"), 3);
    SaveBtn = button("SaveBtn", QStringLiteral("Save"), 4);
    CancelBtn = button("CancelBtn", QStringLiteral("Cancel"), 5);
    HelpBtn = button("HelpBtn", QStringLiteral("Help"), 0);
    ExitBtn = button("ExitBtn", QStringLiteral("Exit"), 0);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {AddBtn, EditBtn, DeleteBtn, SaveBtn, CancelBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(HelpBtn);
    buttons->addWidget(ExitBtn);
    page->addLayout(buttons);

    IntlStrings1 = new QPlainTextEdit(central);
    IntlStrings1->setObjectName(QStringLiteral("IntlStrings1"));
    IntlStrings1->setPlainText(QStringLiteral(
        "This account cannot be deleted: it has ledger or journal lines.\n"
        "This account cannot be deleted: its opening balance is not 0.\n"
        "A description is required.\nThis account number already exists: the existing account "
        "is shown to be changed.\nThis account number does not exist.\n\nHome currency"));
    IntlStrings1->hide();

    connect(AddBtn, &QPushButton::clicked, this, guardedHandler(this, &Tgl01_frm::AddBtnClick));
    connect(EditBtn, &QPushButton::clicked, this, guardedHandler(this, &Tgl01_frm::EditBtnClick));
    connect(DeleteBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl01_frm::DeleteBtnClick));
    connect(SaveBtn, &QPushButton::clicked, this, guardedHandler(this, &Tgl01_frm::SaveBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl01_frm::CancelBtnClick));
    connect(SearchBtn, &QToolButton::clicked, this,
            guardedHandler(this, &Tgl01_frm::SearchBtnClick));
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { runGuarded([] { showScreenHelp(QStringLiteral("gl01_frm")); }); });
    connect(DBEdit1, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tgl01_frm::AccountExit));
    connect(DBCheckBox1, &QCheckBox::toggled, this, [this](bool checked) {
        if (!m_showing && editing())
            runGuarded([&] {
                // What is typed elsewhere goes in first: the change redraws the record.
                m_binding->updateRecord();
                m_dm->glm().setValue(QStringLiteral("Glm_inactive"), checked);
            });
    });
    connect(TypeCombo, &QComboBox::activated, this, [this] {
        if (!m_showing && editing())
            runGuarded([&] {
                const QString type = TypeCombo->currentText();
                m_binding->updateRecord();
                m_dm->glm().setValue(QStringLiteral("Glm_type"), type);
            });
    });
    setFieldsEnabled(false, false);
}

void Tgl01_frm::FormActivate() {
    if (m_activated)
        return;
    m_activated = true;
    TranslateForm(this, QStringLiteral("gl01") + MainLink.LangStr);
    for (int i = 0; i < TypeCombo->count(); ++i)
        m_types << TypeCombo->itemText(i);
    m_dm->open();
    // A refusal names a field as the screen labels it, in the user's language.
    Dataset& glm = m_dm->glm();
    glm.field(QStringLiteral("Glm_account")).setDisplayLabel(Label1->text());
    glm.field(QStringLiteral("Glm_description")).setDisplayLabel(Label2->text());
    for (int i = 0; i < 14; ++i) {
        const QString n = QString::number(i + 1);
        glm.field(QStringLiteral("Glm_budget") + n)
            .setDisplayLabel(GroupBox1->title().trimmed() + QString::fromUtf8(" — ") +
                             LabelB[i]->text());
        glm.field(QStringLiteral("Glm_ly") + n)
            .setDisplayLabel(GroupBox2->title().trimmed() + QString::fromUtf8(" — ") +
                             LabelL[i]->text());
    }
    m_currencies = m_dm->currencyChoices(message(6));
    CurrencyCombo->clear();
    for (const auto& c : m_currencies)
        CurrencyCombo->addItem(c.text);
    const bool thirteen = m_dm->periods() == 13;
    for (QWidget* w : {static_cast<QWidget*>(LabelB[12]), static_cast<QWidget*>(DBEditB[12]),
                       static_cast<QWidget*>(LabelL[12]), static_cast<QWidget*>(DBEditL[12])})
        w->setVisible(thirteen);
    afterNavigate();
}

QString Tgl01_frm::message(int line) const {
    return memoLines(IntlStrings1->toPlainText()).value(line);
}

bool Tgl01_frm::editing() const {
    return m_dm->glm().state() == Dataset::State::Edit ||
           m_dm->glm().state() == Dataset::State::Insert;
}

void Tgl01_frm::setButtons() {
    const bool ed = editing();
    const bool rows = m_dm->glm().active() && !m_dm->glm().isEmpty();
    AddBtn->setEnabled(!ed);
    EditBtn->setEnabled(!ed && rows);
    DeleteBtn->setEnabled(!ed && rows);
    SaveBtn->setEnabled(ed);
}

void Tgl01_frm::setFieldsEnabled(bool editing, bool inserting) {
    QList<QWidget*> fields{DBEdit2, TypeCombo, CurrencyCombo, DBCheckBox1};
    for (auto* e : DBEditB)
        fields << e;
    for (auto* e : DBEditL)
        fields << e;
    for (QWidget* w : fields)
        w->setEnabled(editing);
    DBEdit1->setEnabled(!editing || inserting);
    SearchBtn->setEnabled(!editing);
}

void Tgl01_frm::showRecord() {
    Dataset& glm = m_dm->glm();
    if (!glm.active() || m_showing)
        return;
    m_showing = true;
    const bool any = !glm.isEmpty() || glm.state() == Dataset::State::Insert;
    DBCheckBox1->setChecked(any && glm.field(QStringLiteral("Glm_inactive")).asBool());
    // A type named in the other language (or typed elsewhere) is shown as it is stored.
    const QString type = any ? glm.field(QStringLiteral("Glm_type")).asString() : QString();
    while (TypeCombo->count() > m_types.size())
        TypeCombo->removeItem(TypeCombo->count() - 1);
    int at = m_types.indexOf(type);
    if (at < 0) {
        // A type stored under its name in the other language shows as the list names it.
        const int kind = accountTypeIndex(type);
        if (kind >= 0 && kind < m_types.size())
            at = kind;
    }
    if (at < 0 && !type.isEmpty()) {
        TypeCombo->addItem(type);
        at = TypeCombo->count() - 1;
    }
    TypeCombo->setCurrentIndex(at);
    m_storedType = type;
    m_typeShownAt = at;
    const int currency = any ? glm.field(QStringLiteral("Glm_currency")).asInteger() : 0;
    int ci = 0;
    for (int i = 0; i < m_currencies.size(); ++i)
        if (m_currencies[i].currency == currency)
            ci = i;
    CurrencyCombo->setCurrentIndex(ci);
    m_showing = false;
    setButtons();
}

void Tgl01_frm::afterNavigate() {
    setFieldsEnabled(false, false);
    showRecord();
    setButtons();
    DBEdit1->setFocus();
}

void Tgl01_frm::beginEdit() {
    if (m_dm->startEdit()) {
        // Someone else holds the account: the notice was shown and nothing is edited.
        afterNavigate();
        return;
    }
    setFieldsEnabled(true, false);
    showRecord();
    DBEdit2->setFocus();
}

void Tgl01_frm::AddBtnClick() {
    if (editing())
        return;
    m_dm->startInsert(m_types.value(0, QStringLiteral("Asset")));
    setFieldsEnabled(true, true);
    showRecord();
    TypeCombo->setCurrentIndex(0);
    CurrencyCombo->setCurrentIndex(0);
    DBEdit1->setFocus();
}

void Tgl01_frm::EditBtnClick() {
    if (editing() || m_dm->glm().isEmpty())
        return;
    beginEdit();
    setButtons();
}

void Tgl01_frm::DeleteBtnClick() {
    if (editing() || m_dm->glm().isEmpty())
        return;
    if (MessageService::instance().show(
            MessageKind::Question, QString(), msg("common.deleteRecord"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, this) != QMessageBox::Ok)
        return;
    switch (m_dm->deleteCurrent()) {
    case Tgl01_dm::DeleteOutcome::HasLines:
        showInformation(message(HasLines), this);
        break;
    case Tgl01_dm::DeleteOutcome::HasOpeningBalance:
        showInformation(message(HasOpeningBalance), this);
        break;
    case Tgl01_dm::DeleteOutcome::Locked:
        m_dm->OnLocked(m_dm->recordLocks().current());
        break;
    default:
        break;
    }
    afterNavigate();
}

void Tgl01_frm::SaveBtnClick() {
    if (!editing())
        return;
    Dataset& glm = m_dm->glm();
    // The number of an account being edited was overwritten to go elsewhere: not a save.
    if (glm.state() == Dataset::State::Edit && DBEdit1->isEnabled())
        return;
    // Read the lists first: writing the typed texts redraws them from the record. A type left
    // as shown keeps the name it is stored under.
    const QString type = TypeCombo->currentIndex() == m_typeShownAt && !m_storedType.isEmpty()
                             ? m_storedType
                             : TypeCombo->currentText();
    const int currency = m_currencies.value(CurrencyCombo->currentIndex()).currency;
    m_binding->updateRecord();
    glm.setValue(QStringLiteral("Glm_type"), type);
    switch (m_dm->save(currency)) {
    case Tgl01_dm::SaveOutcome::NoNumber:
        DBEdit1->setFocus();
        return;
    case Tgl01_dm::SaveOutcome::NoDescription:
        showInformation(message(DescriptionRequired), this);
        DBEdit2->setFocus();
        return;
    case Tgl01_dm::SaveOutcome::Saved:
        break;
    }
    afterNavigate();
}

void Tgl01_frm::CancelBtnClick() {
    if (editing())
        m_dm->cancelEdit();
    afterNavigate();
}

void Tgl01_frm::SearchBtnClick() {
    if (editing())
        return;
    const int account = pickAccount(this);
    if (account != 0) {
        m_dm->glm().refresh();
        m_dm->locateAccount(account);
    }
    afterNavigate();
}

void Tgl01_frm::AccountExit() {
    if (!editing() || !DBEdit1->isEnabled() || QApplication::focusWidget() == CancelBtn)
        return;
    Dataset& glm = m_dm->glm();
    const Field& number = glm.field(QStringLiteral("Glm_account"));
    const int typed = number.isNull() ? 0 : number.asInteger();
    auto goTo = [&] {
        if (!m_dm->locateAccount(typed)) {
            glm.refresh();
            m_dm->locateAccount(typed);
        }
        beginEdit();
        setButtons();
    };
    if (glm.state() == Dataset::State::Insert) {
        if (typed != 0 && m_dm->accountExists(typed)) {
            // Not a new account: the user is told before the existing one is opened.
            m_dm->cancelEdit();
            showInformation(message(3), this);
            goTo();
        }
        return;
    }
    m_dm->cancelEdit();
    if (typed != 0 && m_dm->accountExists(typed)) {
        goTo();
        return;
    }
    showInformation(message(AccountDoesNotExist), this);
    afterNavigate();
}

void Tgl01_frm::FormKeyDown(QKeyEvent* key) {
    MaintenanceKeys keys;
    keys.help = [] { showScreenHelp(QStringLiteral("gl01_frm")); };
    keys.prior = [this] { m_binding->prior(); };
    keys.next = [this] { m_binding->next(); };
    keys.first = [this] { m_binding->first(); };
    keys.last = [this] { m_binding->last(); };
    keys.add = [this] { AddBtnClick(); };
    keys.remove = [this] { DeleteBtnClick(); };
    keys.list = [this] { SearchBtnClick(); };
    keys.edit = [this] { EditBtnClick(); };
    keys.save = [this] { SaveBtnClick(); };
    keys.cancel = [this] { CancelBtnClick(); };
    if (runMaintenanceKey(key, editing(), keys)) {
        key->accept();
        return;
    }
    TfrmVeltMain::FormKeyDown(key);
}

void Tgl01_frm::closeEvent(QCloseEvent* event) {
    runGuarded([this] { m_dm->close(); });
    TfrmVeltMain::closeEvent(event);
}

} // namespace orvel::ledger
