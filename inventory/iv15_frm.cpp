#include "inventory/iv15_frm.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/countries.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "inventory/formrows.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/recordlockdlg.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::inventory {

Tiv15_frm::Tiv15_frm(QWidget* parent)
    : Tiv15_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

Tiv15_frm::Tiv15_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TfrmVeltMain(parent) {
    setObjectName(QStringLiteral("Tiv15_frm"));
    setWindowTitle(QStringLiteral("Maintenance of stores"));
    m_dm = std::make_unique<Tiv15_dm>(companyConnection, locks, ModuleLink.session_id,
                                      ModuleLink.user);
    m_dm->OnLocked = [&locks](const LockRow& holder) { showLockHolder(locks, holder); };
    m_binding = new DatasetBinding(m_dm->Table1(), this);
    build();
    connect(m_binding, &DataBinding::recordChanged, this, [this] { showStore(); });
}

Tiv15_frm::~Tiv15_frm() {
    try {
        m_dm->close();
    } catch (...) {
    }
}

void Tiv15_frm::build() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);
    page->setSpacing(10);
    auto* fields = new QWidget(central);
    FormRows rows(fields, m_binding, Labels);
    auto edit = [&](const char* name, const char* field, int length, int width) {
        return rows.edit(name, field, length, width);
    };
    auto line = [&](const QString& caption, std::initializer_list<QWidget*> widgets) {
        rows.line(caption, widgets);
    };
    DBEdit1 = edit("DBEdit1", "Ivmag_store_number", 6, 80);
    SearchBtn = listButton("SearchBtn", fields);
    DBEdit2 = edit("DBEdit2", "Ivmag_store_name", 40, 320);
    DBEdit3 = edit("DBEdit3", "Ivmag_address1", 30, 260);
    DBEdit4 = edit("DBEdit4", "Ivmag_address2", 30, 260);
    DBEdit5 = edit("DBEdit5", "Ivmag_city", 30, 260);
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
    edProvince = new TVeltranaMaskEdit(central);
    edProvince->setObjectName(QStringLiteral("edProvince"));
    edProvince->setMaxLength(20);
    edProvince->setFixedWidth(200);
    DBEdit6 = edit("DBEdit6", "Ivmag_postal_code", 7, 90);
    DBEdit7 = edit("DBEdit7", "Ivmag_phone", 15, 140);
    DBEdit8 = edit("DBEdit8", "Ivmag_fax", 15, 140);
    DBEdit9 = edit("DBEdit9", "Ivmag_email", 30, 260);
    DBEdit10 = edit("DBEdit10", "Ivmag_manager", 40, 320);
    DBEdit11 = edit("DBEdit11", "Ivmag_manager_phone", 15, 140);
    DBEdit12 = edit("DBEdit12", "Ivmag_inv_account", 10, 110);
    AccountBtn = listButton("AccountBtn", fields);
    line(QStringLiteral("Store number"), {DBEdit1, SearchBtn});
    line(QStringLiteral("Store name"), {DBEdit2});
    line(QStringLiteral("Address"), {DBEdit3});
    line(QString(), {DBEdit4});
    line(QStringLiteral("City"), {DBEdit5});
    line(QStringLiteral("Country"), {cbCountry});
    line(QStringLiteral("Province/State"), {cbProvince, cbState, edProvince});
    line(QStringLiteral("Postal code"), {DBEdit6});
    line(QStringLiteral("Telephone"), {DBEdit7});
    line(QStringLiteral("Fax"), {DBEdit8});
    line(QStringLiteral("E-mail"), {DBEdit9});
    line(QStringLiteral("Manager"), {DBEdit10});
    line(QStringLiteral("Manager's telephone"), {DBEdit11});
    line(QStringLiteral("Inventory account"), {DBEdit12, AccountBtn});
    rows.grid()->setColumnStretch(1, 1);
    page->addWidget(fields);
    page->addStretch();

    const MaintenanceBar bar = addMaintenanceBar(central, page, m_binding, {});
    DBNavigator1 = bar.navigator;
    AddBtn = bar.add;
    EditBtn = bar.edit;
    DeleteBtn = bar.remove;
    SaveBtn = bar.save;
    CancelBtn = bar.cancel;
    HelpBtn = bar.help;
    ExitBtn = bar.exit;

    IntlStrings1 = new QPlainTextEdit(central);
    IntlStrings1->setObjectName(QStringLiteral("IntlStrings1"));
    IntlStrings1->setPlainText(
        QStringLiteral("This inventory account is not in the chart of accounts.\n"
                       "\n"
                       "This store cannot be deleted: stock rows refer to it.\n"
                       "This store number already exists."));
    IntlStrings1->hide();

    connect(AddBtn, &QPushButton::clicked, this, guardedHandler(this, &Tiv15_frm::AddBtnClick));
    connect(EditBtn, &QPushButton::clicked, this, guardedHandler(this, &Tiv15_frm::EditBtnClick));
    connect(DeleteBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tiv15_frm::DeleteBtnClick));
    connect(SaveBtn, &QPushButton::clicked, this, guardedHandler(this, &Tiv15_frm::SaveBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tiv15_frm::CancelBtnClick));
    connect(SearchBtn, &QToolButton::clicked, this,
            guardedHandler(this, &Tiv15_frm::SearchBtnClick));
    connect(AccountBtn, &QToolButton::clicked, this,
            guardedHandler(this, &Tiv15_frm::AccountBtnClick));
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { runGuarded([&] { showScreenHelp(QStringLiteral("iv15_frm")); }); });
    connect(DBEdit1, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tiv15_frm::NumberExit));
    connect(DBEdit2, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tiv15_frm::NumberExit));
    connect(DBEdit12, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tiv15_frm::AccountExit));
    connect(cbCountry, &QComboBox::activated, this,
            guardedHandler(this, &Tiv15_frm::CountryChange));
    DBNavigator1->OnClick = [this](TDBNavigator*, TDBNavigator::TNavigateBtn) { afterNavigate(); };
    setFieldsEnabled(false, false);
    resize(640, 560);
}

void Tiv15_frm::FormActivate() {
    if (m_activated)
        return;
    m_activated = true;
    TranslateForm(this, QStringLiteral("iv15") + MainLink.LangStr);
    m_dm->open();
    afterNavigate();
}

QString Tiv15_frm::message(Iv15Line line) const {
    return memoLines(IntlStrings1->toPlainText()).value(static_cast<int>(line));
}

bool Tiv15_frm::editing() const {
    const Dataset& t = m_dm->Table1();
    return t.state() == Dataset::State::Edit || t.state() == Dataset::State::Insert;
}

void Tiv15_frm::setButtons() {
    const bool ed = editing();
    const bool rows = m_dm->Table1().active() && !m_dm->Table1().isEmpty();
    setMaintenanceButtons({AddBtn, DBNavigator1}, {EditBtn, DeleteBtn}, {SaveBtn, CancelBtn}, ed,
                          rows);
}

void Tiv15_frm::setFieldsEnabled(bool editing, bool inserting) {
    for (QWidget* w : std::initializer_list<QWidget*>{
             DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBEdit8, DBEdit9, DBEdit10,
             DBEdit11, DBEdit12, cbCountry, cbProvince, cbState, edProvince, AccountBtn})
        w->setEnabled(editing);
    DBEdit1->setEnabled(inserting);
    SearchBtn->setEnabled(!inserting);
}

void Tiv15_frm::showProvinceBox(ProvinceBox box) {
    m_provinceBox = box;
    cbProvince->setVisible(box == ProvinceBox::Provinces);
    cbState->setVisible(box == ProvinceBox::States);
    edProvince->setVisible(box == ProvinceBox::Free);
}

void Tiv15_frm::showStore() {
    Dataset& t = m_dm->Table1();
    if (m_showing || !t.active())
        return;
    m_showing = true;
    const bool any = !t.isEmpty() || t.state() == Dataset::State::Insert;
    const QString country = any ? t.field(QStringLiteral("Ivmag_country")).asString() : QString();
    const QString province = any ? t.field(QStringLiteral("Ivmag_province")).asString() : QString();
    const int at = cbCountry->findText(country, Qt::MatchFixedString);
    cbCountry->setCurrentIndex(at);
    showProvinceBox(at == 0   ? ProvinceBox::Provinces
                    : at == 1 ? ProvinceBox::States
                              : ProvinceBox::Free);
    cbProvince->setCurrentIndex(at == 0 ? cbProvince->findText(province, Qt::MatchFixedString)
                                        : -1);
    cbState->setCurrentIndex(at == 1 ? cbState->findText(province, Qt::MatchFixedString) : -1);
    edProvince->SetText(at == 0 || at == 1 ? QString() : province);
    m_showing = false;
    setButtons();
}

void Tiv15_frm::writePlace() {
    Dataset& t = m_dm->Table1();
    if (cbCountry->currentIndex() < 0)
        return; // a country the list does not hold stays as stored
    // Both texts are read first: writing the country redraws the boxes from the row.
    const QString country = cbCountry->currentText();
    const QString province = m_provinceBox == ProvinceBox::Provinces ? cbProvince->currentText()
                             : m_provinceBox == ProvinceBox::States  ? cbState->currentText()
                                                                     : edProvince->Text();
    t.setValue(QStringLiteral("Ivmag_country"), country);
    t.setValue(QStringLiteral("Ivmag_province"), province);
}

void Tiv15_frm::afterNavigate() {
    setFieldsEnabled(false, false);
    showStore();
    setButtons();
}

void Tiv15_frm::CountryChange() {
    if (m_showing || !editing())
        return;
    const int at = cbCountry->currentIndex();
    showProvinceBox(at == 0   ? ProvinceBox::Provinces
                    : at == 1 ? ProvinceBox::States
                              : ProvinceBox::Free);
    cbProvince->setCurrentIndex(at == 0 ? 0 : -1);
    cbState->setCurrentIndex(at == 1 ? 0 : -1);
    if (m_provinceBox == ProvinceBox::Free)
        edProvince->SetText(QString());
}

void Tiv15_frm::AddBtnClick() {
    if (editing())
        return;
    m_dm->startInsert();
    setFieldsEnabled(true, true);
    showStore();
    DBEdit1->setFocus();
}

void Tiv15_frm::EditBtnClick() {
    if (editing() || m_dm->Table1().isEmpty())
        return;
    if (m_dm->startEdit()) {
        afterNavigate();
        return;
    }
    setFieldsEnabled(true, false);
    showStore();
    DBEdit2->setFocus();
}

void Tiv15_frm::DeleteBtnClick() {
    if (editing() || m_dm->Table1().isEmpty())
        return;
    if (MessageService::instance().show(
            MessageKind::Question, QString(), msg("common.deleteRecord"),
            QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, this) != QMessageBox::Ok)
        return;
    if (m_dm->deleteCurrent() == Tiv15_dm::DeleteOutcome::HasStock)
        showInformation(message(Iv15Line::StoreHasStock), this);
    afterNavigate();
}

void Tiv15_frm::SaveBtnClick() {
    if (!editing())
        return;
    m_binding->updateRecord();
    writePlace();
    switch (m_dm->save()) {
    case Tiv15_dm::SaveOutcome::AccountNotFound:
        DBEdit12->setFocus();
        showError(message(Iv15Line::AccountNotFound), this);
        return;
    case Tiv15_dm::SaveOutcome::NoNumber:
        DBEdit1->setFocus();
        return;
    case Tiv15_dm::SaveOutcome::Duplicate:
        showInformation(memoLines(IntlStrings1->toPlainText()).value(3), this);
        DBEdit1->setFocus();
        return;
    case Tiv15_dm::SaveOutcome::Saved:
        break;
    }
    afterNavigate();
}

void Tiv15_frm::CancelBtnClick() {
    if (editing())
        m_dm->cancelEdit();
    afterNavigate();
}

void Tiv15_frm::SearchBtnClick() {
    if (editing())
        return;
    const QString store =
        pickCode(PickKind::Store, {.company = &m_dm->connection(), .presetMeansNone = true});
    if (!store.isEmpty()) {
        m_dm->Table1().refresh();
        m_dm->locateStore(store.toInt());
    }
    afterNavigate();
    DBEdit1->setFocus();
}

void Tiv15_frm::AccountBtnClick() {
    if (!editing())
        return;
    if (const int account = pickAccount(this)) {
        m_binding->updateRecord();
        m_dm->Table1().setValue(QStringLiteral("Ivmag_inv_account"), account);
    }
    DBEdit12->setFocus();
}

void Tiv15_frm::NumberExit() {
    Dataset& t = m_dm->Table1();
    if (t.state() != Dataset::State::Insert || m_showing)
        return;
    if (QWidget* to = QApplication::focusWidget(); to && to->property("tag").toInt() == 13)
        return;
    m_binding->updateRecord();
    const Field& number = t.field(QStringLiteral("Ivmag_store_number"));
    if (number.isNull())
        return;
    QString country, province;
    if (Co_DataModule) {
        QSqlQuery q = Co_DataModule->Database2.exec(
            QStringLiteral("SELECT Comp_Country, Comp_Prov FROM comp WHERE Comp_Code = ?"),
            {ModuleLink.comp.toInt()});
        if (q.next()) {
            country = q.value(0).toString();
            province = q.value(1).toString();
        }
    }
    if (m_dm->newStoreNumberEntered(number.asInteger(), country, province)) {
        const bool edit = t.state() == Dataset::State::Edit;
        setFieldsEnabled(edit, false);
        showStore();
        if (edit)
            DBEdit2->setFocus();
        return;
    }
    showStore();
}

void Tiv15_frm::AccountExit() {
    if (!editing() || m_showing)
        return;
    if (QWidget* to = QApplication::focusWidget(); to && to->property("tag").toInt() == 13)
        return;
    const QString text = DBEdit12->Text().trimmed();
    if (text.isEmpty() || m_dm->accountExists(text.toInt()))
        return;
    showError(message(Iv15Line::AccountNotFound), this);
    DBEdit12->setFocus();
}

void Tiv15_frm::FormKeyDown(QKeyEvent* key) {
    MaintenanceKeys keys;
    keys.help = [] { showScreenHelp(QStringLiteral("iv15_frm")); };
    keys.prior = [this] { DBNavigator1->BtnClick(TDBNavigator::nbPrior); };
    keys.next = [this] { DBNavigator1->BtnClick(TDBNavigator::nbNext); };
    keys.first = [this] { DBNavigator1->BtnClick(TDBNavigator::nbFirst); };
    keys.last = [this] { DBNavigator1->BtnClick(TDBNavigator::nbLast); };
    keys.add = [this] { AddBtnClick(); };
    keys.remove = [this] { DeleteBtnClick(); };
    keys.list = [this] {
        if (DBEdit12->hasFocus())
            AccountBtnClick();
        else
            SearchBtnClick();
    };
    keys.edit = [this] { EditBtnClick(); };
    keys.save = [this] { SaveBtnClick(); };
    keys.cancel = [this] { CancelBtnClick(); };
    if (runMaintenanceKey(key, editing(), keys)) {
        key->accept();
        return;
    }
    TfrmVeltMain::FormKeyDown(key);
}

void Tiv15_frm::closeEvent(QCloseEvent* event) {
    runGuarded([this] { m_dm->close(); });
    TfrmVeltMain::closeEvent(event);
}

} // namespace orvel::inventory
