#include "system/mcomp_frm.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/skin.h"
#include "forms/translate.h"
#include "foundation/countries.h"
#include "foundation/dataset.h"
#include "foundation/linksection.h"
#include "picklists/picklists.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "system/firstrunsetup.h"
#include "system/mcomp_copy_frm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace orvel {

namespace {

enum MessageLine {
    NameRequired = 0,
    FirstCompanyKept = 1,
    ConfirmDelete = 2,
    ConfirmDeleteTitle = 3,
    NotDeleted = 4,
    BadNumber = 5,
    Creating = 6,
};

// While a company database is made: the hourglass, put back whatever happens.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

Tmcomp_frm::Tmcomp_frm(QWidget* parent)
    : TfrmVeltMain(parent),
      m_dm(std::make_unique<Tmcomp_dm>(ModuleLink.connection, ModuleLink.language)) {
    setObjectName(QStringLiteral("Tmcomp_frm"));
    setWindowTitle(QStringLiteral("Maintenance of companies"));
    m_comp = std::make_unique<Dataset>(m_dm->system());
    m_comp->setTableName(QStringLiteral("comp"));
    m_comp->setOrderBy(QStringLiteral("Comp_Code"));
    m_comp->setKeyFields({QStringLiteral("Comp_Code")});
    m_binding = new DatasetBinding(*m_comp, this);
    pickCompany = [this](QWidget*) {
        Tcomp_lookfrm list(m_dm->system());
        ModuleLink.field.clear();
        list.exec();
        return ModuleLink.fieldAsInt();
    };
    chooseData = [this](CompanyCreation& how) { askData(how); };
    build();
    connect(m_binding, &DataBinding::recordChanged, this, [this] {
        if (!editing())
            showCompany();
    });
}

Tmcomp_frm::~Tmcomp_frm() {
    // The edit controls leave with the window; nothing typed is ever posted by the cursor.
    if (m_comp && editing())
        m_comp->cancel();
}

void Tmcomp_frm::build() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);
    page->setSpacing(10);

    auto label = [&](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), central);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    auto edit = [&](const char* name, const char* field, int length) {
        auto* e = new TVeltranaDBEdit(central);
        e->setObjectName(QString::fromLatin1(name));
        e->SetDataSource(m_binding);
        e->SetDataField(QString::fromLatin1(field));
        e->setMaxLength(length);
        return e;
    };
    auto plain = [&](const char* name, int length) {
        auto* e = new TVeltranaMaskEdit(central);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(length);
        return e;
    };

    Label1 = label("Label1", "Company number");
    Label2 = label("Label2", "Name");
    Label3 = label("Label3", "Address");
    Label4 = label("Label4", "City");
    Label5 = label("Label5", "Country");
    Label6 = label("Label6", "Province/State");
    Label7 = label("Label7", "Postal code");
    Label8 = label("Label8", "Telephone");
    Label9 = label("Label9", "Contact");
    Label10 = label("Label10", "Password");

    DBEdit1 = plain("DBEdit1", 6);
    DBEdit1->setFixedWidth(90);
    DBEdit1->installEventFilter(this);
    btnList = new QPushButton(QStringLiteral("List of companies"), central);
    btnList->setObjectName(QStringLiteral("btnList"));
    btnList->setFocusPolicy(Qt::NoFocus);
    DBEdit2 = edit("DBEdit2", "Comp_Name", 60);
    DBEdit2->setMinimumWidth(420);
    DBEdit3 = edit("DBEdit3", "Comp_Adr1", 40);
    DBEdit4 = edit("DBEdit4", "Comp_adr2", 40);
    DBEdit5 = edit("DBEdit5", "Comp_city", 40);
    DBEdit6 = edit("DBEdit6", "Comp_Postal_code", 30);
    DBEdit7 = edit("DBEdit7", "Comp_telephone", 30);
    DBEdit8 = edit("DBEdit8", "Comp_Contact", 40);
    for (TVeltranaDBEdit* e : {DBEdit3, DBEdit4, DBEdit5, DBEdit8})
        e->setMinimumWidth(320);
    for (TVeltranaDBEdit* e : {DBEdit6, DBEdit7})
        e->setFixedWidth(200);

    cbCountry = new QComboBox(central);
    cbCountry->setObjectName(QStringLiteral("cbCountry"));
    cbCountry->addItems(countryNames());
    cbCountry->setMaxVisibleItems(20);
    cbCountry->setMinimumWidth(240);
    cbProvince = new QComboBox(central);
    cbProvince->setObjectName(QStringLiteral("cbProvince"));
    cbProvince->addItems(setupProvinces());
    cbState = new QComboBox(central);
    cbState->setObjectName(QStringLiteral("cbState"));
    cbState->addItems(usStates());
    cbState->setMaxVisibleItems(20);
    edProvince = plain("edProvince", 40);
    for (QWidget* w : std::initializer_list<QWidget*>{cbProvince, cbState, edProvince})
        w->setMinimumWidth(240);

    edPassword = plain("edPassword", 10);
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setFixedWidth(160);
    chkNoPassword = new QCheckBox(QStringLiteral("No password"), central);
    chkNoPassword->setObjectName(QStringLiteral("chkNoPassword"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    int row = 0;
    auto line = [&](QLabel* l, std::initializer_list<QWidget*> widgets) {
        auto* h = new QHBoxLayout;
        h->setSpacing(6);
        for (QWidget* w : widgets)
            h->addWidget(w);
        h->addStretch(1);
        grid->addWidget(l, row, 0);
        grid->addLayout(h, row, 1);
        ++row;
    };
    line(Label1, {DBEdit1, btnList});
    line(Label2, {DBEdit2});
    line(Label3, {DBEdit3});
    grid->addWidget(DBEdit4, row++, 1, Qt::AlignLeft);
    line(Label4, {DBEdit5});
    line(Label5, {cbCountry});
    line(Label6, {cbProvince, cbState, edProvince});
    line(Label7, {DBEdit6});
    line(Label8, {DBEdit7});
    line(Label9, {DBEdit8});
    line(Label10, {edPassword, chkNoPassword});
    grid->setColumnStretch(1, 1);
    page->addLayout(grid);
    page->addStretch(1);

    auto* progressRow = new QHBoxLayout;
    lblProgress = new QLabel(central);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblProgress->setMinimumWidth(200);
    ProgressBar1 = new QProgressBar(central);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    progressRow->addWidget(ProgressBar1, 1);
    progressRow->addWidget(lblProgress);
    page->addLayout(progressRow);
    ProgressBar1->hide();
    lblProgress->hide();

    DBNavigator1 = new TDBNavigator(central);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->SetDataSource(m_binding);
    DBNavigator1->SetVisibleButtons(
        {TDBNavigator::nbFirst, TDBNavigator::nbPrior, TDBNavigator::nbNext, TDBNavigator::nbLast});
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QString::fromLatin1(text), central);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumWidth(90);
        return b;
    };
    btnAdd = button("btnAdd", "Add");
    btnEdit = button("btnEdit", "Edit");
    btnDelete = button("btnDelete", "Delete");
    btnSave = button("btnSave", "Save");
    btnCancel = button("btnCancel", "Cancel");
    btnHelp = button("btnHelp", "Help");
    Exit_btn = button("Exit_btn", "Exit");
    auto* bar = new QHBoxLayout;
    bar->addWidget(DBNavigator1);
    bar->addSpacing(16);
    for (QPushButton* b : {btnAdd, btnEdit, btnDelete, btnSave, btnCancel})
        bar->addWidget(b);
    bar->addStretch(1);
    bar->addWidget(btnHelp);
    bar->addWidget(Exit_btn);
    page->addLayout(bar);

    IntlStrings1 = new QPlainTextEdit(central);
    IntlStrings1->setObjectName(QStringLiteral("IntlStrings1"));
    IntlStrings1->setPlainText(QStringLiteral(
        "You must enter a company name\n"
        "Company 1 cannot be deleted\n"
        "The files and the database of this company will be deleted. Do you want to continue?\n"
        "Delete a company\n"
        "The company was not deleted\n"
        "The company number must be a whole number above 0.\n"
        "Creating the company database (%1)"));
    IntlStrings1->hide();

    connect(btnAdd, &QPushButton::clicked, this, guardedHandler(this, &Tmcomp_frm::AddClick));
    connect(btnEdit, &QPushButton::clicked, this, guardedHandler(this, &Tmcomp_frm::EditClick));
    connect(btnDelete, &QPushButton::clicked, this, guardedHandler(this, &Tmcomp_frm::DeleteClick));
    connect(btnSave, &QPushButton::clicked, this, guardedHandler(this, &Tmcomp_frm::SaveClick));
    connect(btnCancel, &QPushButton::clicked, this, guardedHandler(this, &Tmcomp_frm::CancelClick));
    connect(btnList, &QPushButton::clicked, this, guardedHandler(this, &Tmcomp_frm::ListClick));
    connect(btnHelp, &QPushButton::clicked, this,
            [] { runGuarded([&] { showScreenHelp(QStringLiteral("mcomp_frm")); }); });
    connect(Exit_btn, &QPushButton::clicked, this, &QWidget::close);
    connect(DBEdit1, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tmcomp_frm::NumberExit));
    connect(cbCountry, &QComboBox::activated, this,
            guardedHandler(this, &Tmcomp_frm::CountryChange));
    // A typed password means the company has one; ticking the box forgets what was typed.
    connect(edPassword, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!text.isEmpty())
            chkNoPassword->setChecked(false);
    });
    connect(chkNoPassword, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            edPassword->SetText(QString());
    });
    DBNavigator1->OnClick = [this](TDBNavigator*, TDBNavigator::TNavigateBtn) { afterNavigate(); };
    using A = ScreenAction;
    ActionMap& keys = windowActions();
    registerMaintenanceKeys(keys);
    followEditing(keys, [this] { return editing(); });
    keys.connect(A::Help, [] { showScreenHelp(QStringLiteral("mcomp_frm")); });
    keys.connect(A::Prior, [this] { DBNavigator1->BtnClick(TDBNavigator::nbPrior); });
    keys.connect(A::Next, [this] { DBNavigator1->BtnClick(TDBNavigator::nbNext); });
    keys.connect(A::First, [this] { DBNavigator1->BtnClick(TDBNavigator::nbFirst); });
    keys.connect(A::Last, [this] { DBNavigator1->BtnClick(TDBNavigator::nbLast); });
    keys.connect(A::Add, [this] { AddClick(); });
    keys.connect(A::Delete, [this] { DeleteClick(); });
    keys.connect(A::List, [this] { ListClick(); });
    keys.connect(A::Edit, [this] { EditClick(); });
    keys.connect(A::Save, [this] { SaveClick(); });
    keys.connect(A::Cancel, [this] { CancelClick(); });
    setFieldsEnabled(false, false);
    setButtons();
    resize(840, 400);
}

void Tmcomp_frm::FormActivate() {
    if (!firstActivation())
        return;
    if (!MainLink.LangStr.isEmpty())
        TranslateForm(this, QStringLiteral("mcomp") + MainLink.LangStr);
    m_comp->open();
    m_comp->first();
    afterNavigate();
}

QString Tmcomp_frm::message(int line) const {
    return memoLines(IntlStrings1->toPlainText()).value(line);
}

bool Tmcomp_frm::editing() const {
    return m_comp->state() == Dataset::State::Edit || m_comp->state() == Dataset::State::Insert;
}

bool Tmcomp_frm::adding() const {
    return m_comp->state() == Dataset::State::Insert;
}

int Tmcomp_frm::shownCompany() const {
    if (!m_comp->active() || m_comp->isEmpty() || adding())
        return 0;
    return m_comp->field(QStringLiteral("Comp_Code")).asInteger();
}

void Tmcomp_frm::setFieldsEnabled(bool on, bool number) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBEdit8, cbCountry, cbProvince,
             cbState, edProvince, edPassword, chkNoPassword})
        w->setEnabled(on);
    DBEdit1->setEnabled(number);
    btnList->setEnabled(!on);
}

void Tmcomp_frm::setButtons() {
    const bool ed = m_comp->active() && editing();
    const bool rows = m_comp->active() && !m_comp->isEmpty();
    btnAdd->setEnabled(!ed);
    btnEdit->setEnabled(!ed && rows);
    btnDelete->setEnabled(!ed && rows);
    btnSave->setEnabled(ed);
    btnCancel->setEnabled(ed);
    DBNavigator1->setEnabled(!ed);
}

void Tmcomp_frm::showProvinceBox(ProvinceBox box) {
    m_provinceBox = box;
    cbProvince->setVisible(box == ProvinceBox::Provinces);
    cbState->setVisible(box == ProvinceBox::States);
    edProvince->setVisible(box == ProvinceBox::Free);
}

void Tmcomp_frm::selectProvince(const QString& province) {
    cbProvince->setCurrentIndex(m_provinceBox == ProvinceBox::Provinces
                                    ? cbProvince->findText(province, Qt::MatchFixedString)
                                    : -1);
    cbState->setCurrentIndex(m_provinceBox == ProvinceBox::States
                                 ? cbState->findText(province, Qt::MatchFixedString)
                                 : -1);
    edProvince->SetText(m_provinceBox == ProvinceBox::Free ? province : QString());
}

void Tmcomp_frm::showCompany() {
    if (m_showing || !m_comp->active())
        return;
    m_showing = true;
    const bool any = !m_comp->isEmpty() || adding();
    auto value = [&](const char* field) {
        return any ? m_comp->field(QString::fromLatin1(field)).asString() : QString();
    };
    const int number = shownCompany();
    DBEdit1->SetText(number ? QString::number(number) : QString());
    const QString country = value("Comp_Country");
    const int at = cbCountry->findText(country, Qt::MatchFixedString);
    cbCountry->setCurrentIndex(at);
    // A country the list does not hold keeps its province as typed, so a save writes back
    // both as they were.
    showProvinceBox(at == 0   ? ProvinceBox::Provinces
                    : at == 1 ? ProvinceBox::States
                              : ProvinceBox::Free);
    selectProvince(value("Comp_Prov"));
    edPassword->SetText(QString());
    chkNoPassword->setChecked(any && value("Comp_Passwd").isEmpty());
    m_showing = false;
    setButtons();
}

void Tmcomp_frm::afterNavigate() {
    setFieldsEnabled(false, false);
    showCompany();
    setButtons();
    DBNavigator1->setFocus();
}

void Tmcomp_frm::CountryChange() {
    if (m_showing || !editing())
        return;
    const int at = cbCountry->currentIndex();
    showProvinceBox(at == 0   ? ProvinceBox::Provinces
                    : at == 1 ? ProvinceBox::States
                              : ProvinceBox::Free);
    cbProvince->setCurrentIndex(m_provinceBox == ProvinceBox::Provinces ? 0 : -1);
    cbState->setCurrentIndex(m_provinceBox == ProvinceBox::States ? 0 : -1);
    if (m_provinceBox == ProvinceBox::Free)
        edProvince->SetText(QString());
}

void Tmcomp_frm::AddClick() {
    if (editing())
        return;
    m_comp->insert();
    setFieldsEnabled(true, true);
    showCompany();
    cbCountry->setCurrentIndex(-1);
    showProvinceBox(ProvinceBox::Free);
    selectProvince(QString());
    chkNoPassword->setChecked(true);
    setButtons();
    DBEdit1->setFocus();
}

std::optional<int> Tmcomp_frm::typedNumber() {
    const std::optional<int> n = Tmcomp_dm::companyNumber(DBEdit1->Text());
    // A company's number names its folder and database: a negative one is no number.
    if (n && *n > 0)
        return n;
    showWarning(message(BadNumber), this);
    DBEdit1->setFocus();
    return std::nullopt;
}

void Tmcomp_frm::NumberExit() {
    if (!adding() || m_showing || QApplication::focusWidget() == btnCancel)
        return;
    const std::optional<int> n = typedNumber();
    if (!n)
        return;
    if (m_dm->companyExists(*n)) {
        // That company is opened for editing instead of a second row of its number.
        m_comp->cancel();
        locate(*n);
        afterNavigate();
        EditClick();
        return;
    }
    if (cbCountry->currentIndex() < 0) {
        // The installation's country and province: those of its first company.
        QSqlQuery q = m_dm->system().exec(
            QStringLiteral("SELECT Comp_Country, Comp_Prov FROM comp WHERE Comp_Code = 1"));
        if (q.next()) {
            const int at = cbCountry->findText(q.value(0).toString(), Qt::MatchFixedString);
            cbCountry->setCurrentIndex(at);
            showProvinceBox(at == 0   ? ProvinceBox::Provinces
                            : at == 1 ? ProvinceBox::States
                                      : ProvinceBox::Free);
            selectProvince(at < 0 ? QString() : q.value(1).toString());
        }
    }
    DBEdit2->setFocus();
}

void Tmcomp_frm::EditClick() {
    if (editing() || !m_comp->active() || m_comp->isEmpty())
        return;
    m_comp->edit();
    setFieldsEnabled(true, false);
    setButtons();
    DBEdit2->setFocus();
}

CompanyEntry Tmcomp_frm::entry() {
    CompanyEntry e;
    auto value = [&](const char* field) {
        return m_comp->field(QString::fromLatin1(field)).asString();
    };
    e.name = value("Comp_Name");
    e.adr1 = value("Comp_Adr1");
    e.adr2 = value("Comp_adr2");
    e.city = value("Comp_city");
    e.postalCode = value("Comp_Postal_code");
    e.telephone = value("Comp_telephone");
    e.contact = value("Comp_Contact");
    // Lists that select nothing (a value from elsewhere that they do not hold) keep it.
    e.country = cbCountry->currentIndex() >= 0 ? cbCountry->currentText() : value("Comp_Country");
    switch (m_provinceBox) {
    case ProvinceBox::Provinces:
        e.province =
            cbProvince->currentIndex() >= 0 ? cbProvince->currentText() : value("Comp_Prov");
        break;
    case ProvinceBox::States:
        e.province = cbState->currentIndex() >= 0 ? cbState->currentText() : value("Comp_Prov");
        break;
    case ProvinceBox::Free:
        e.province = edProvince->Text().trimmed();
        break;
    }
    if (chkNoPassword->isChecked())
        e.password = QString();
    else if (!edPassword->Text().isEmpty())
        e.password = edPassword->Text();
    return e;
}

void Tmcomp_frm::SaveClick() {
    if (!editing())
        return;
    const bool isNew = adding();
    std::optional<int> number;
    if (isNew) {
        number = typedNumber();
        if (!number)
            return;
    }
    m_binding->updateRecord();
    CompanyEntry e = entry();
    e.code = isNew ? *number : shownCompany();
    if (e.name.trimmed().isEmpty()) {
        showWarning(message(NameRequired), this);
        DBEdit2->setFocus();
        return;
    }
    try {
        if (isNew) {
            CompanyCreation how;
            how.programFolder = ModuleLink.pgmdrive;
            how.dataFolder = ModuleLink.drive;
            how.creator = ModuleLink.user;
            how.openCompany = ModuleLink.comp.toInt();
            how.language = ModuleLink.language;
            how.progress = [this](int done, int total, const QString& script) {
                progress(done, total, script);
            };
            // A number taken meanwhile is refused before the user chooses the data.
            if (m_dm->companyExists(e.code))
                throw Error(msg("mcomp.companyAlreadyExists").arg(e.code));
            if (chooseData)
                chooseData(how);
            ProgressBar1->setValue(0);
            ProgressBar1->show();
            lblProgress->show();
            WaitCursor wait;
            m_dm->addCompany(e, how);
        } else {
            m_dm->updateCompany(e);
        }
    } catch (const Error& err) {
        ProgressBar1->hide();
        lblProgress->hide();
        showWarning(err.message(), this);
        return;
    }
    ProgressBar1->hide();
    lblProgress->hide();
    m_comp->cancel();
    reopen(e.code);
}

TCopy_data& Tmcomp_frm::copyDialog() {
    if (!m_copyDialog)
        m_copyDialog = new TCopy_data(this);
    return *m_copyDialog;
}

void Tmcomp_frm::askData(CompanyCreation& how) {
    // Every company of the table, those added in this window included.
    QStringList names;
    QList<int> numbers;
    QSqlQuery q = m_dm->system().exec(
        QStringLiteral("SELECT Comp_Name, Comp_Code FROM comp ORDER BY Comp_Code"));
    while (q.next()) {
        names << q.value(0).toString();
        numbers << q.value(1).toInt();
    }
    TCopy_data& dialog = copyDialog();
    dialog.setCompanies(names, numbers);
    dialog.exec();
    how.defaultData = dialog.fill() == TCopy_data::Fill::Default;
    if (dialog.fill() == TCopy_data::Fill::Copy)
        how.copy = dialog.copy();
}

void Tmcomp_frm::progress(int done, int total, const QString& script) {
    ProgressBar1->setMaximum(total);
    ProgressBar1->setValue(done + 1);
    lblProgress->setText(message(Creating).arg(script));
    // Only the bar is drawn: nothing typed or clicked is served in the middle of a creation.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void Tmcomp_frm::CancelClick() {
    if (editing())
        m_comp->cancel();
    afterNavigate();
}

void Tmcomp_frm::locate(int company) {
    if (!m_comp->locate(QStringLiteral("Comp_Code"), company))
        m_comp->first();
}

void Tmcomp_frm::reopen(int company) {
    m_comp->refresh();
    locate(company);
    afterNavigate();
}

void Tmcomp_frm::DeleteClick() {
    if (editing() || !m_comp->active() || m_comp->isEmpty())
        return;
    if (MessageService::instance().show(
            MessageKind::Question, QString(), msg("common.deleteRecord"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, this) != QMessageBox::Ok)
        return;
    const int company = shownCompany();
    if (company == 1) {
        showWarning(message(FirstCompanyKept), this);
        return;
    }
    if (MessageService::instance().show(
            MessageKind::Question, message(ConfirmDeleteTitle), message(ConfirmDelete),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, this) != QMessageBox::Ok) {
        showWarning(message(NotDeleted), this);
        return;
    }
    const int row = m_comp->recNo();
    try {
        m_dm->deleteCompany(company, ModuleLink.drive, ModuleLink.comp.toInt(),
                            ModuleLink.session_id);
    } catch (const Error& err) {
        showWarning(err.message(), this);
        // The row may be gone although some files stayed: show what the table holds.
    }
    m_comp->refresh();
    // The company kept after a refusal is shown again; after a delete, its neighbour.
    if (!m_comp->isEmpty() && !m_comp->locate(QStringLiteral("Comp_Code"), company))
        m_comp->setRecNo(qMin(row, m_comp->recordCount()));
    afterNavigate();
}

void Tmcomp_frm::ListClick() {
    if (editing())
        return;
    const int company = pickCompany ? pickCompany(this) : 0;
    if (company != 0) {
        m_comp->refresh();
        locate(company);
    }
    afterNavigate();
}

bool Tmcomp_frm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBEdit1 && event->type() == QEvent::MouseButtonDblClick && !editing()) {
        runGuarded([this] { ListClick(); });
        return true;
    }
    return TfrmVeltMain::eventFilter(watched, event);
}

void Tmcomp_frm::closeEvent(QCloseEvent* event) {
    if (editing())
        m_comp->cancel();
    m_comp->close();
    TfrmVeltMain::closeEvent(event);
}

} // namespace orvel
