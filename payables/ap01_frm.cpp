#include "payables/ap01_frm.h"

#include "forms/contactgrid.h"
#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/countries.h"
#include "foundation/datamodules.h"
#include "foundation/money.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/recordlockdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::payables {

namespace {

constexpr int HomeCurrencyLine = 6;

// The record's column takes the value only when it differs, so that a save writes only what
// the user changed.
void setIfChanged(Dataset& record, const QString& column, const QVariant& value) {
    const Field& f = record.field(column);
    if (f.value() != value || f.isNull() != value.isNull())
        record.setValue(column, value);
}

} // namespace

Tap01_frm::Tap01_frm(QWidget* parent)
    : Tap01_frm(openCompanyConnectionString(), SharedRecordLocks(), parent) {}

Tap01_frm::Tap01_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TMasterFile_frm(parent) {
    setObjectName(QStringLiteral("Tap01_frm"));
    setWindowTitle(QStringLiteral("Maintenance of suppliers"));
    m_dm = std::make_unique<Tap01_dm>(companyConnection, locks, ModuleLink.session_id,
                                      ModuleLink.user, MainLink.language);
    m_dm->setOnLocked([](const LockRow& holder) { showLockHolder(holder); });
    m_binding = new DatasetBinding(m_dm->sup(), this);
    attach(m_dm.get(), m_binding);
    m_parts.helpForm = QStringLiteral("ap01_frm");
    m_parts.unknownCodeLine = Ap01Line::UnknownSupplier;
    m_parts.hasItemsLine = Ap01Line::HasItems;
    m_parts.cancelAlwaysEnabled = true;
    build();
}

Tap01_frm::~Tap01_frm() = default;

void Tap01_frm::build() {
    QVBoxLayout* page = addPages();
    QWidget* central = centralWidget();
    PageControl1 = m_parts.pages;

    auto edit = [this](const char* name, const char* field, int width, QWidget* parent) {
        return fieldEdit(name, field, width, parent);
    };

    // General.
    TabSheet1 = addPage("TabSheet1", "General");
    auto* g = new QGridLayout(TabSheet1);
    g->setVerticalSpacing(4);
    DBEdit1 = edit("DBEdit1", "Sup_code", 110, TabSheet1);
    DBEdit1->setMaxLength(10);
    Search_btn = listButton("Search_btn", TabSheet1);
    DBEdit2 = edit("DBEdit2", "Sup_name", 360, TabSheet1);
    DBEdit2->setMaxLength(60);
    DBEdit3 = edit("DBEdit3", "Sup_adr1", 300, TabSheet1);
    DBEdit4 = edit("DBEdit4", "Sup_adr2", 300, TabSheet1);
    DBEdit5 = edit("DBEdit5", "Sup_city", 220, TabSheet1);
    DBComboBox1 = withObjectName(new QComboBox(TabSheet1), "DBComboBox1");
    DBComboBox1->addItems(supplierCountries());
    DBComboBox1->setMaxVisibleItems(20);
    DBComboBox2 = withObjectName(new QComboBox(TabSheet1), "DBComboBox2");
    DBComboBox2->addItems(setupProvinces());
    DBComboBox3 = withObjectName(new QComboBox(TabSheet1), "DBComboBox3");
    DBComboBox3->addItems(usStates());
    DBEdit6 = edit("DBEdit6", "Sup_prov", 220, TabSheet1);
    m_fieldEdits.removeAll(DBEdit6);
    m_province = {DBComboBox2, DBComboBox3, DBEdit6, TabSheet1};
    keepChosenProvince(QStringLiteral("Sup_prov"));
    DBEdit8 = edit("DBEdit8", "Sup_postal_code", 110, TabSheet1);
    DBEdit9 = edit("DBEdit9", "Sup_tel", 160, TabSheet1);
    DBEdit10 = edit("DBEdit10", "Sup_fax", 160, TabSheet1);
    DBEdit23 = edit("DBEdit23", "Sup_contact", 220, TabSheet1);
    DBEdit24 = edit("DBEdit24", "Sup_contact_tel", 160, TabSheet1);
    DBEdit25 = edit("DBEdit25", "Sup_email", 300, TabSheet1);
    DBEdit25->setMaxLength(60);
    for (auto* e : {DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit23})
        e->setMaxLength(40);
    for (auto* e : {DBEdit8, DBEdit9, DBEdit10, DBEdit24})
        e->setMaxLength(30);
    SpeedButton2 = withObjectName(new QToolButton(TabSheet1), "SpeedButton2");
    SpeedButton2->setText(QStringLiteral("@"));
    SpeedButton2->setToolTip(QStringLiteral("Send an e-mail"));
    DBEdit12 = edit("DBEdit12", "Sup_terr", 60, TabSheet1);
    DBEdit12->setMaxLength(4);
    BitBtn2 = listButton("BitBtn2", TabSheet1);
    DBEdit11 = edit("DBEdit11", "Sup_language", 40, TabSheet1);
    DBEdit11->setMaxLength(1);
    DBEdit13 = edit("DBEdit13", "Sup_date_created", 110, TabSheet1);
    DBEdit14 = edit("DBEdit14", "Sup_date_last_purch", 110, TabSheet1);
    DBEdit15 = edit("DBEdit15", "Sup_date_last_pmt", 110, TabSheet1);
    DBEdit17 = edit("DBEdit17", "Sup_du_days", 70, TabSheet1);
    DBEdit16 = edit("DBEdit16", "Sup_credit_limit", 110, TabSheet1);
    DBEdit19 = edit("DBEdit19", "Sup_pmt_discount", 70, TabSheet1);
    DBEdit18 = edit("DBEdit18", "Sup_purch_discount", 70, TabSheet1);
    DBEdit21 = edit("DBEdit21", "Sup_purch_mth", 120, TabSheet1);
    DBEdit21->hide();
    DBEdit22 = edit("DBEdit22", "Sup_purch_ytd", 120, TabSheet1);
    for (auto* e : {DBEdit16, DBEdit17, DBEdit18, DBEdit19, DBEdit21, DBEdit22})
        e->setAlignment(Qt::AlignRight);
    VeltranaDBEdit1 = edit("VeltranaDBEdit1", "Sup_accnt1", 110, TabSheet1);
    VeltranaDBEdit2 = edit("VeltranaDBEdit2", "Sup_accnt2", 110, TabSheet1);
    VeltranaDBEdit3 = edit("VeltranaDBEdit3", "Sup_accnt3", 110, TabSheet1);
    BitBtn1 = listButton("BitBtn1", TabSheet1);
    BitBtn3 = listButton("BitBtn3", TabSheet1);
    BitBtn4 = listButton("BitBtn4", TabSheet1);
    ComboBox1 = withObjectName(new QComboBox(TabSheet1), "ComboBox1");
    ComboBox2 = withObjectName(new QComboBox(TabSheet1), "ComboBox2");
    cbxPOFormat = withObjectName(new QComboBox(TabSheet1), "cbxPOFormat");
    for (QComboBox* box : {ComboBox1, ComboBox2, cbxPOFormat})
        box->setMinimumWidth(200);
    SpinEdit1 = withObjectName(new QSpinBox(TabSheet1), "SpinEdit1");
    SpinEdit1->setRange(1, 10);
    DBCheckBox1 = flag("DBCheckBox1", "P.O. required", "Sup_po_req", TabSheet1);
    DBCheckBox2 = flag("DBCheckBox2", "E-mail purchase orders", "Sup_email_po", TabSheet1);
    ch_Inactive = flag("ch_Inactive", "Inactive", "Sup_inactive", TabSheet1);
    auto* province = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{DBComboBox2, DBComboBox3, DBEdit6})
        province->addWidget(w);
    province->addStretch();
    int r = 0;
    addRow(g, r++, 0, caption("Label1", "Supplier code", TabSheet1), DBEdit1, Search_btn);
    addRow(g, r++, 0, caption("Label2", "Name", TabSheet1), DBEdit2);
    addRow(g, r++, 0, caption("Label3", "Address", TabSheet1), DBEdit3);
    addRow(g, r++, 0, caption("Label4", "", TabSheet1), DBEdit4);
    addRow(g, r++, 0, caption("Label5", "City", TabSheet1), DBEdit5);
    addRow(g, r++, 0, caption("Label6", "Country", TabSheet1), DBComboBox1);
    g->addWidget(caption("Label7", "Province/State", TabSheet1), r, 0);
    g->addLayout(province, r++, 1);
    addRow(g, r++, 0, caption("Label8", "Postal code", TabSheet1), DBEdit8);
    addRow(g, r++, 0, caption("Label9", "Telephone", TabSheet1), DBEdit9);
    addRow(g, r++, 0, caption("Label10", "Fax", TabSheet1), DBEdit10);
    addRow(g, r++, 0, caption("Label11", "Contact", TabSheet1), DBEdit23);
    addRow(g, r++, 0, caption("Label12", "Contact's telephone", TabSheet1), DBEdit24);
    addRow(g, r++, 0, caption("Label13", "E-mail", TabSheet1), DBEdit25, SpeedButton2);
    addRow(g, r++, 0, caption("Label14", "Territory", TabSheet1), DBEdit12, BitBtn2);
    addRow(g, r++, 0, caption("Label15", "Language", TabSheet1), DBEdit11);
    g->addWidget(DBCheckBox1, r++, 1);
    g->addWidget(DBCheckBox2, r++, 1);
    g->addWidget(ch_Inactive, r++, 1);
    r = 0;
    addRow(g, r++, 2, caption("Label20", "Date created", TabSheet1), DBEdit13);
    addRow(g, r++, 2, caption("Label21", "Date of last purchase", TabSheet1), DBEdit14);
    addRow(g, r++, 2, caption("Label22", "Date of last payment", TabSheet1), DBEdit15);
    addRow(g, r++, 2, caption("Label23", "Number of due days", TabSheet1), DBEdit17);
    addRow(g, r++, 2, caption("Label24", "Credit limit", TabSheet1), DBEdit16);
    addRow(g, r++, 2, caption("Label25", "Payment discount %", TabSheet1), DBEdit19);
    addRow(g, r++, 2, caption("Label26", "Purchase discount %", TabSheet1), DBEdit18);
    addRow(g, r++, 2, caption("Label27", "Purchases of the year", TabSheet1), DBEdit22, DBEdit21);
    addRow(g, r++, 2, caption("Label28", "Currency", TabSheet1), ComboBox1);
    addRow(g, r++, 2, caption("Label29", "Bank account", TabSheet1), ComboBox2);
    addRow(g, r++, 2, caption("Label30", "Purchase account 1", TabSheet1), VeltranaDBEdit1,
           BitBtn1);
    addRow(g, r++, 2, caption("Label31", "Purchase account 2", TabSheet1), VeltranaDBEdit2,
           BitBtn3);
    addRow(g, r++, 2, caption("Label32", "Purchase account 3", TabSheet1), VeltranaDBEdit3,
           BitBtn4);
    addRow(g, r++, 2, caption("Label33", "# Copies of purchase orders", TabSheet1), SpinEdit1);
    addRow(g, r++, 2, caption("Label34", "Purchase order format", TabSheet1), cbxPOFormat);
    g->setColumnStretch(4, 1);
    g->setRowStretch(18, 1);

    // Comments.
    TabSheet3 = addPage("TabSheet3", "Comments");
    auto* m = new QVBoxLayout(TabSheet3);
    DBMemo1 = withObjectName(new QPlainTextEdit(TabSheet3), "DBMemo1");
    m->addWidget(DBMemo1);

    // Contacts.
    TabSheet4 = addPage("TabSheet4", "Contacts");
    auto* k = new QVBoxLayout(TabSheet4);
    Contacts = new TContactGrid(TabSheet4);
    ContactGrid = Contacts->ContactGrid;
    AddContactBtn = Contacts->AddContactBtn;
    DeleteContactBtn = Contacts->DeleteContactBtn;
    k->addWidget(Contacts);

    const auto [help, exit] =
        addRecordButtons(central, page,
                         {"Buttonadd", "Buttonedit", "Buttondelete", "Buttonsave", "Buttoncancel",
                          "btnCopy", "Button2", "Button1"});
    Buttonadd = m_parts.add;
    Buttonedit = m_parts.edit;
    Buttondelete = m_parts.remove;
    Buttonsave = m_parts.save;
    Buttoncancel = m_parts.cancel;
    btnCopy = m_parts.copy;
    Button2 = help;
    Button1 = exit;

    IntlStrings1 = withObjectName(new QPlainTextEdit(central), "IntlStrings1");
    IntlStrings1->setPlainText(QStringLiteral(
        "This account does not exist.\nPlease enter a valid bank account.\nThere are "
        "transactions for this supplier.  The record cannot be deleted.\nList of suppliers\n"
        "Please enter an e-mail address.\nThe supplier code does not exist.\nDefault"));
    IntlStrings1->hide();
    m_parts.code = DBEdit1;
    m_parts.name = DBEdit2;
    m_parts.search = Search_btn;
    m_parts.contacts = Contacts;
    m_parts.messages = IntlStrings1;

    connect(Buttonadd, &QPushButton::clicked, this,
            guardedHandler(this, &Tap01_frm::ButtonaddClick));
    connect(Buttonedit, &QPushButton::clicked, this,
            guardedHandler(this, &Tap01_frm::ButtoneditClick));
    connect(Buttondelete, &QPushButton::clicked, this,
            guardedHandler(this, &Tap01_frm::ButtondeleteClick));
    connect(Buttonsave, &QPushButton::clicked, this,
            guardedHandler(this, &Tap01_frm::ButtonsaveClick));
    connect(Buttoncancel, &QPushButton::clicked, this,
            guardedHandler(this, &Tap01_frm::ButtoncancelClick));
    connect(btnCopy, &QPushButton::clicked, this, guardedHandler(this, &Tap01_frm::btnCopyClick));
    connect(Search_btn, &QToolButton::clicked, this,
            guardedHandler(this, &Tap01_frm::Search_btnClick));
    connect(SpeedButton2, &QToolButton::clicked, this,
            guardedHandler(this, &Tap01_frm::SpeedButton2Click));
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    connect(Button2, &QPushButton::clicked, this,
            [] { runGuarded([] { showScreenHelp(QStringLiteral("ap01_frm")); }); });
    connect(DBEdit1, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tap01_frm::DBEdit1Exit));
    connect(DBComboBox1, &QComboBox::activated, this,
            guardedHandler(this, &Tap01_frm::DBComboBox1Change));
    connect(BitBtn2, &QToolButton::clicked, this, guardedHandler(this, &Tap01_frm::pickTerritory));
    const QList<QPair<QToolButton*, TVeltranaDBEdit*>> accounts{
        {BitBtn1, VeltranaDBEdit1}, {BitBtn3, VeltranaDBEdit2}, {BitBtn4, VeltranaDBEdit3}};
    for (int n = 1; n <= 3; ++n) {
        const auto [btn, box] = accounts[n - 1];
        connect(btn, &QToolButton::clicked, this,
                [this, box = box] { runGuarded([&] { pickAccountInto(box); }); });
        // Leaving a purchase account box checks it, unless the user goes to a list button,
        // Cancel, Exit or Help.
        connect(box, &TVeltranaCustomMaskEdit::exited, this, [this, n, box = box] {
            runGuarded([&] {
                if (!editing() || !box->isEnabled())
                    return;
                QWidget* to = QApplication::focusWidget();
                for (QWidget* w : std::initializer_list<QWidget*>{BitBtn1, BitBtn3, BitBtn4,
                                                                  Button1, Button2, Buttoncancel})
                    if (w == to)
                        return;
                box->UpdateRecord();
                if (std::optional<Ap01Refusal> r = m_dm->checkAccount(n, box->text()))
                    showRefusal(*r);
            });
        });
    }
    for (QComboBox* box : {DBComboBox2, DBComboBox3})
        connect(box, &QComboBox::activated, this, [this, box] {
            if (!m_showing && editing())
                runGuarded([&] {
                    m_binding->updateRecord();
                    m_dm->sup().setValue(QStringLiteral("Sup_prov"), box->currentText());
                });
        });
    connect(ComboBox1, &QComboBox::activated, this, [this](int index) {
        if (!m_showing && editing())
            SelectCurrencySymbol(m_currencies.value(index).number);
    });
    setFieldsEnabled(false, false);
}

void Tap01_frm::FormActivate() {
    if (m_activated)
        return;
    m_activated = true;
    TranslateForm(this, QStringLiteral("ap01") + MainLink.LangStr);
    m_dm->open(Co_DataModule ? &Co_DataModule->Database2 : nullptr, ModuleLink.comp.toInt());
    ComboBox2->clear();
    for (const NumberedChoice& b : m_dm->banks())
        ComboBox2->addItem(b.text);
    m_currencies = m_dm->currencies(message(HomeCurrencyLine));
    ComboBox1->clear();
    for (const NumberedChoice& c : m_currencies)
        ComboBox1->addItem(c.text);
    cbxPOFormat->clear();
    cbxPOFormat->addItems(m_dm->poFormats());
    afterNavigate();
}

void Tap01_frm::setFieldsEnabled(bool editing, bool inserting) {
    for (TVeltranaDBEdit* e : m_fieldEdits)
        e->setEnabled(editing);
    for (const auto& f : m_flags)
        f.first->setEnabled(editing);
    for (QWidget* w : std::initializer_list<QWidget*>{
             DBComboBox1, DBComboBox2, DBComboBox3, DBEdit6, ComboBox1, ComboBox2, cbxPOFormat,
             SpinEdit1, DBMemo1, BitBtn1, BitBtn2, BitBtn3, BitBtn4})
        w->setEnabled(editing);
    Contacts->setEditable(editing);
    // The dates and totals the postings keep are typed only for a new supplier.
    for (TVeltranaDBEdit* e : {DBEdit14, DBEdit15, DBEdit21, DBEdit22})
        e->setEnabled(inserting);
    DBEdit1->setEnabled(!editing || inserting);
    Search_btn->setEnabled(!editing);
}

void Tap01_frm::showProvinceControl(int countryEntry, const QString& province) {
    showProvince(countryEntry == CanadaEntry, countryEntry == UnitedStatesEntry, province,
                 setupProvinces(), usStates());
}

QString Tap01_frm::provinceShown() const {
    return provinceOnScreen();
}

void Tap01_frm::showRecord() {
    if (!beginShowing())
        return;
    auto value = [this](const char* column) { return shownValue(column); };
    ComboBox2->setCurrentIndex(choiceIndex(m_dm->banks(), value("Sup_bank_account").toInt()));
    const int currency = value("Sup_currency").toInt();
    ComboBox1->setCurrentIndex(choiceIndex(m_currencies, currency, 0));
    if (value("Sup_code").isValid() || m_dm->inserting())
        SelectCurrencySymbol(currency);
    cbxPOFormat->setCurrentIndex(cbxPOFormat->findText(value("Sup_POFormat").toString().trimmed()));
    SpinEdit1->setValue(std::max(1, value("Sup_copies").toInt()));
    DBMemo1->setPlainText(value("Sup_comments").toString());
    const int country = supplierCountries().indexOf(value("Sup_country").toString());
    DBComboBox1->setCurrentIndex(country);
    showProvinceControl(country, value("Sup_prov").toString());
    endShowing();
}

void Tap01_frm::showRefusal(const Ap01Refusal& r) {
    showRefusalAt(r.line, r.text, int(r.page), r.field);
}

void Tap01_frm::takeControls() {
    Dataset& sup = m_dm->sup();
    const int bank = ComboBox2->currentIndex();
    setIfChanged(sup, QStringLiteral("Sup_bank_account"),
                 bank < 0 ? 0 : m_dm->banks().value(bank).number);
    setIfChanged(sup, QStringLiteral("Sup_copies"), SpinEdit1->value());
    setIfChanged(sup, QStringLiteral("Sup_POFormat"),
                 cbxPOFormat->currentIndex() < 0 ? QString() : cbxPOFormat->currentText());
    setIfChanged(sup, QStringLiteral("Sup_currency"),
                 m_currencies.value(ComboBox1->currentIndex()).number);
    if (DBMemo1->toPlainText() != sup.field(QStringLiteral("Sup_comments")).asString())
        sup.setValue(QStringLiteral("Sup_comments"), DBMemo1->toPlainText());
}

void Tap01_frm::ButtonsaveClick() {
    if (!editing())
        return;
    const bool codeStillTyped = m_dm->sup().state() == Dataset::State::Edit && DBEdit1->isEnabled();
    const QList<Contact> contacts = Contacts->contacts();
    m_binding->updateRecord();
    takeControls();
    m_dm->contacts() = contacts;
    Ap01Refusal refusal;
    afterSave(
        m_dm->save(codeStillTyped, &refusal), [&] { showRefusal(refusal); },
        "ap01.codeTakenMeanwhile");
}

void Tap01_frm::Search_btnClick() {
    if (editing())
        return;
    goToPicked(pickCode(PickKind::Supplier, {.owner = this, .preset = DBEdit1->text()}));
}

void Tap01_frm::pickTerritory() {
    if (!editing())
        return;
    const QString code = pickCode(PickKind::SupplierTerritory,
                                  {.owner = this, .preset = DBEdit12->text(), .hideAdd = false});
    if (code.isEmpty())
        return;
    m_binding->updateRecord();
    m_dm->sup().setValue(QStringLiteral("Sup_terr"), code);
}

void Tap01_frm::SpeedButton2Click() {
    if (!m_dm->sup().isEmpty() || editing())
        mailTo(DBEdit25->text());
}

void Tap01_frm::DBComboBox1Change() {
    if (m_showing || !editing())
        return;
    const int entry = DBComboBox1->currentIndex();
    m_binding->updateRecord();
    m_dm->sup().setValue(QStringLiteral("Sup_country"), DBComboBox1->currentText());
    // Canada and the United States show their list on its first entry, which is what a save
    // stores unless the user picks another; any other country keeps the province typed.
    const QString first = entry == CanadaEntry ? setupProvinces().value(0)
                          : entry == UnitedStatesEntry
                              ? usStates().value(0)
                              : m_dm->sup().field(QStringLiteral("Sup_prov")).asString();
    m_dm->sup().setValue(QStringLiteral("Sup_prov"), first);
    showProvinceControl(entry, first);
}

void Tap01_frm::FormKeyDown(QKeyEvent* key) {
    if (editing() && key->key() == Qt::Key_F2) {
        if (DBEdit12->hasFocus()) {
            runGuarded([&] { pickTerritory(); });
            key->accept();
            return;
        }
        for (TVeltranaDBEdit* box : {VeltranaDBEdit1, VeltranaDBEdit2, VeltranaDBEdit3})
            if (box->hasFocus()) {
                runGuarded([&] { pickAccountInto(box); });
                key->accept();
                return;
            }
    }
    if (masterFileKey(key)) {
        key->accept();
        return;
    }
    TfrmVeltMain::FormKeyDown(key);
}

} // namespace orvel::payables
