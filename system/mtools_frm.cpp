#include "system/mtools_frm.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/translate.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "platform/error.h"
#include "platform/messages.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvel {

namespace {

const QString TitleField = QStringLiteral("Application_name");
const QString ProgramField = QStringLiteral("Application_pgm");
const QString SecurityField = QStringLiteral("Application_security");
const QString TypeField = QStringLiteral("Application_type");

} // namespace

Tmtools_frm::Tmtools_frm(QWidget* parent) : Tmtools_frm(sessionSystemConnectionString(), parent) {}

Tmtools_frm::Tmtools_frm(const QString& systemConnection, QWidget* parent)
    : TfrmVeltMain(parent), m_dm(std::make_unique<Tmtools_dm>(systemConnection)) {
    setObjectName(QStringLiteral("Tmtools_frm"));
    setWindowTitle(QStringLiteral("Maintenance of Tools menu"));
    m_binding = new DatasetBinding(m_dm->apps(), this);
    build();
    connect(m_binding, &DataBinding::recordChanged, this, [this] { showRecord(); });
}

Tmtools_frm::~Tmtools_frm() {
    // The bound controls go before the dataset they show.
    delete takeCentralWidget();
}

void Tmtools_frm::build() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);
    page->setSpacing(10);

    auto label = [&](const char* name, const QString& text) {
        auto* l = new QLabel(text, central);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [&](const char* name, const QString& field, int length) {
        auto* e = new TVeltranaDBEdit(central);
        e->setObjectName(QString::fromLatin1(name));
        e->SetDataSource(m_binding);
        e->SetDataField(field);
        e->setMaxLength(length);
        return e;
    };
    Label1 = label("Label1", QStringLiteral("Application title"));
    Label2 = label("Label2", QStringLiteral("French application title"));
    Label3 = label("Label3", QStringLiteral("Program name"));
    Label4 = label("Label4", QStringLiteral("Directory path"));
    Label5 = label("Label5", QStringLiteral("About text"));
    Label6 = label("Label6", QStringLiteral("French about text"));
    Label7 = label("Label7", QStringLiteral("Security"));
    DBEdit1 = edit("DBEdit1", TitleField, 60);
    DBEdit2 = edit("DBEdit2", QStringLiteral("Application_name_fr"), 60);
    DBEdit3 = edit("DBEdit3", ProgramField, 60);
    DBEdit4 = edit("DBEdit4", QStringLiteral("Application_directory"), 240);
    DBEdit5 = edit("DBEdit5", QStringLiteral("Application_about"), 200);
    DBEdit6 = edit("DBEdit6", QStringLiteral("Application_about_fr"), 200);
    ComboBox1 = new QComboBox(central);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(300);
    ComboBox1->setMaxVisibleItems(20);
    DBCheckBox1 = new QCheckBox(QStringLiteral("External/Internal DLL option"), central);
    DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
    for (TVeltranaDBEdit* e : {DBEdit1, DBEdit2, DBEdit4, DBEdit5, DBEdit6})
        e->setMinimumWidth(420);
    DBEdit3->setFixedWidth(200);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    const QList<std::pair<QLabel*, QWidget*>> rows{
        {Label1, DBEdit1}, {Label2, DBEdit2}, {Label3, DBEdit3},  {Label4, DBEdit4},
        {Label5, DBEdit5}, {Label6, DBEdit6}, {Label7, ComboBox1}};
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(rows[i].first, i, 0);
        grid->addWidget(rows[i].second, i, 1,
                        rows[i].second == DBEdit3 || rows[i].second == ComboBox1 ? Qt::AlignLeft
                                                                                 : Qt::Alignment());
    }
    grid->addWidget(DBCheckBox1, int(rows.size()), 1);
    grid->setColumnStretch(1, 1);
    page->addLayout(grid);

    auto* notes = new QVBoxLayout;
    notes->setSpacing(0);
    Label8 = label("Label8", QStringLiteral("The program name can not contain the extension (.exe "
                                            "or .dll) nor can it contain any"));
    Label9 = label("Label9", QStringLiteral("characters other than letters and/or numbers."));
    Label10 = label("Label10", QStringLiteral("The changes which you make in this option will not "
                                              "take effect until you"));
    Label11 = label("Label11", QStringLiteral("exit the software."));
    for (QLabel* l : {Label8, Label9})
        notes->addWidget(l);
    notes->addSpacing(8);
    for (QLabel* l : {Label10, Label11})
        notes->addWidget(l);
    page->addLayout(notes);
    page->addStretch();

    DBNavigator1 = new TDBNavigator(central);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->SetDataSource(m_binding);
    DBNavigator1->SetVisibleButtons(
        {TDBNavigator::nbFirst, TDBNavigator::nbPrior, TDBNavigator::nbNext, TDBNavigator::nbLast});
    DBNavigator1->setFocusPolicy(Qt::StrongFocus);

    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, central);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumWidth(96);
        return b;
    };
    AddBtn = button("AddBtn", QStringLiteral("Add"));
    EditBtn = button("EditBtn", QStringLiteral("Edit"));
    DeleteBtn = button("DeleteBtn", QStringLiteral("Delete"));
    SaveBtn = button("SaveBtn", QStringLiteral("Save"));
    CancelBtn = button("CancelBtn", QStringLiteral("Cancel"));
    ExitBtn = button("ExitBtn", QStringLiteral("Exit"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(DBNavigator1);
    buttons->addSpacing(12);
    for (QPushButton* b : {AddBtn, EditBtn, DeleteBtn, SaveBtn, CancelBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(ExitBtn);
    page->addLayout(buttons);

    IntlStrings1 = new QPlainTextEdit(central);
    IntlStrings1->setObjectName(QStringLiteral("IntlStrings1"));
    IntlStrings1->setPlainText(
        QStringLiteral("The application title is required and may not begin with a blank.\n"
                       "This entry opens the maintenance of the Tools menu: it cannot be "
                       "deleted.\n"
                       "Choose the security option of the entry.\n"
                       "The program name may hold only letters, digits and \"_\", and may not "
                       "begin with a digit."));
    IntlStrings1->hide();

    connect(AddBtn, &QPushButton::clicked, this, guardedHandler(this, &Tmtools_frm::AddBtnClick));
    connect(EditBtn, &QPushButton::clicked, this, guardedHandler(this, &Tmtools_frm::EditBtnClick));
    connect(DeleteBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tmtools_frm::DeleteBtnClick));
    connect(SaveBtn, &QPushButton::clicked, this, guardedHandler(this, &Tmtools_frm::SaveBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tmtools_frm::CancelBtnClick));
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(DBCheckBox1, &QCheckBox::toggled, this, [this](bool checked) {
        if (!m_showing && editing())
            runGuarded([&] {
                // What is typed elsewhere goes in first: the change redraws the record.
                m_binding->updateRecord();
                m_dm->apps().setValue(TypeField, checked);
            });
    });
    // The record moves, Insert and Delete while browsing; the rest is the buttons'.
    using A = ScreenAction;
    ActionMap& keys = windowActions();
    registerMaintenanceKeys(keys);
    followEditing(keys, [this] { return editing(); });
    keys.connect(A::Prior, [this] { DBNavigator1->BtnClick(TDBNavigator::nbPrior); });
    keys.connect(A::Next, [this] { DBNavigator1->BtnClick(TDBNavigator::nbNext); });
    keys.connect(A::First, [this] { DBNavigator1->BtnClick(TDBNavigator::nbFirst); });
    keys.connect(A::Last, [this] { DBNavigator1->BtnClick(TDBNavigator::nbLast); });
    keys.connect(A::Add, [this] { AddBtnClick(); });
    keys.connect(A::Delete, [this] { DeleteBtnClick(); });
    setFieldsEnabled(false);
    resize(740, 420);
}

void Tmtools_frm::setSecurityChoices(const QStringList& captions, const QStringList& codes) {
    m_showing = true;
    ComboBox1->clear();
    ComboBox1->addItems(captions);
    m_showing = false;
    SecurityCodes = codes;
    showRecord();
}

void Tmtools_frm::closeEvent(QCloseEvent* event) {
    runGuarded([this] {
        Dataset& apps = m_dm->apps();
        if (editing())
            apps.cancel();
        apps.close();
        m_dm->connection().close();
    });
    TfrmVeltMain::closeEvent(event);
}

void Tmtools_frm::FormActivate() {
    if (!firstActivation())
        return;
    m_dm->open();
    m_dm->apps().first();
    afterChange();
}

QString Tmtools_frm::message(int line) const {
    return memoLines(IntlStrings1->toPlainText()).value(line);
}

bool Tmtools_frm::editing() const {
    const Dataset& apps = m_dm->apps();
    return apps.state() == Dataset::State::Edit || apps.state() == Dataset::State::Insert;
}

void Tmtools_frm::setButtons() {
    const bool ed = editing();
    const bool rows = m_dm->apps().active() && !m_dm->apps().isEmpty();
    AddBtn->setEnabled(!ed);
    EditBtn->setEnabled(!ed && rows);
    DeleteBtn->setEnabled(!ed && rows);
    SaveBtn->setEnabled(ed);
    CancelBtn->setEnabled(ed);
}

void Tmtools_frm::setFieldsEnabled(bool enabled) {
    for (QWidget* w : std::initializer_list<QWidget*>{DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5,
                                                      DBEdit6, ComboBox1, DBCheckBox1})
        w->setEnabled(enabled);
}

void Tmtools_frm::showRecord() {
    const Dataset& apps = m_dm->apps();
    if (!apps.active() || m_showing)
        return;
    m_showing = true;
    const bool any = !apps.isEmpty() || apps.state() == Dataset::State::Insert;
    DBCheckBox1->setChecked(any && apps.field(TypeField).asBool());
    // While an entry is edited the list keeps the user's choice.
    if (!editing())
        ComboBox1->setCurrentIndex(any ? SecurityCodes.indexOf(apps.field(SecurityField).asString())
                                       : -1);
    m_showing = false;
    setButtons();
}

void Tmtools_frm::afterChange() {
    setFieldsEnabled(false);
    showRecord();
    setButtons();
    DBNavigator1->setFocus();
}

void Tmtools_frm::AddBtnClick() {
    if (editing())
        return;
    m_dm->apps().append();
    setFieldsEnabled(true);
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);
    showRecord();
    DBEdit1->setFocus();
}

void Tmtools_frm::EditBtnClick() {
    if (editing() || m_dm->apps().isEmpty())
        return;
    m_dm->apps().edit();
    setFieldsEnabled(true);
    showRecord();
    DBEdit1->setFocus();
}

void Tmtools_frm::DeleteBtnClick() {
    Dataset& apps = m_dm->apps();
    if (editing() || apps.isEmpty())
        return;
    // Refused before the question: the entry is what opens this screen.
    if (!Tmtools_dm::deletable(apps.field(ProgramField).asString())) {
        showInformation(message(OwnEntryKept), this);
        DBNavigator1->setFocus();
        return;
    }
    DBNavigator1->BtnClick(TDBNavigator::nbDelete);
    afterChange();
}

void Tmtools_frm::SaveBtnClick() {
    if (!editing())
        return;
    Dataset& apps = m_dm->apps();
    m_binding->updateRecord();
    if (!Tmtools_dm::titleAccepted(apps.field(TitleField).asString())) {
        showInformation(message(TitleRequired), this);
        DBEdit1->setFocus();
        return;
    }
    if (!Tmtools_dm::programAccepted(apps.field(ProgramField).asString())) {
        showInformation(message(InvalidProgramName), this);
        DBEdit3->setFocus();
        return;
    }
    const int choice = ComboBox1->currentIndex();
    if (choice < 0 || choice >= SecurityCodes.size()) {
        showInformation(message(SecurityRequired), this);
        ComboBox1->setFocus();
        return;
    }
    apps.setValue(SecurityField, SecurityCodes[choice]);
    m_binding->post();
    afterChange();
}

void Tmtools_frm::CancelBtnClick() {
    if (!editing())
        return;
    m_dm->apps().cancel();
    afterChange();
}

} // namespace orvel
