#include "receivables/ar01_frm.h"

#include "forms/contactgrid.h"
#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/masterscreen.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/countries.h"
#include "foundation/datamodules.h"
#include "foundation/money.h"
#include "picklists/pick.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "receivables/ar01_rules.h"
#include "shell/recordlockdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvel::receivables {

Tar01_frm::Tar01_frm(QWidget* parent)
    : Tar01_frm(openCompanyConnectionString(), SharedRecordLocks(), parent) {}

Tar01_frm::Tar01_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TMasterFile_frm(parent) {
    setObjectName(QStringLiteral("Tar01_frm"));
    setWindowTitle(QStringLiteral("Maintenance of clients"));
    m_dm = std::make_unique<Tar01_dm>(companyConnection, locks, ModuleLink.session_id,
                                      ModuleLink.user, MainLink.language);
    m_dm->setOnLocked([](const LockRow& holder) { showLockHolder(holder); });
    m_binding = new DatasetBinding(m_dm->cli(), this);
    attach(m_dm.get(), m_binding);
    m_parts.helpForm = QStringLiteral("ar01_frm");
    m_parts.unknownCodeLine = Ar01Line::UnknownClient;
    m_parts.hasItemsLine = Ar01Line::HasItems;
    build();
}

Tar01_frm::~Tar01_frm() = default;

void Tar01_frm::build() {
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
    DBEdit1 = edit("DBEdit1", "Cli_code", 110, TabSheet1);
    DBEdit1->installEventFilter(this);
    DBEdit1->setMaxLength(10);
    CodeBtn = listButton("CodeBtn", TabSheet1);
    DBEdit2 = edit("DBEdit2", "Cli_name", 360, TabSheet1);
    DBEdit2->setMaxLength(60);
    DBEdit3 = edit("DBEdit3", "Cli_adr1", 300, TabSheet1);
    DBEdit4 = edit("DBEdit4", "Cli_adr2", 300, TabSheet1);
    DBEdit5 = edit("DBEdit5", "Cli_city", 220, TabSheet1);
    for (auto* e : {DBEdit3, DBEdit4, DBEdit5})
        e->setMaxLength(40);
    cbCountry = withObjectName(new QComboBox(TabSheet1), "cbCountry");
    cbCountry->addItems(clientCountries());
    cbCountry->setMaxVisibleItems(20);
    cbProvince = withObjectName(new QComboBox(TabSheet1), "cbProvince");
    cbProvince->addItems(canadianProvinces());
    cbState = withObjectName(new QComboBox(TabSheet1), "cbState");
    cbState->addItems(usStates());
    edProvince = edit("edProvince", "Cli_prov", 220, TabSheet1);
    m_fieldEdits.removeAll(edProvince);
    m_province = {cbProvince, cbState, edProvince, TabSheet1};
    keepChosenProvince(QStringLiteral("Cli_prov"));
    DBEdit6 = edit("DBEdit6", "Cli_postal_code", 110, TabSheet1);
    DBEdit7 = edit("DBEdit7", "Cli_tel", 160, TabSheet1);
    DBEdit8 = edit("DBEdit8", "Cli_fax", 160, TabSheet1);
    DBEdit9 = edit("DBEdit9", "Cli_email", 300, TabSheet1);
    DBEdit9->setMaxLength(60);
    EmailBtn = new QToolButton(TabSheet1);
    EmailBtn->setObjectName(QStringLiteral("EmailBtn"));
    EmailBtn->setText(QStringLiteral("@"));
    EmailBtn->setToolTip(QStringLiteral("Send an e-mail"));
    DBEdit10 = edit("DBEdit10", "Cli_contact", 220, TabSheet1);
    DBEdit11 = edit("DBEdit11", "Cli_contact_tel", 160, TabSheet1);
    DBEdit12 = edit("DBEdit12", "Cli_salesrep", 110, TabSheet1);
    SalesrepBtn = listButton("SalesrepBtn", TabSheet1);
    DBEdit13 = edit("DBEdit13", "Cli_terr", 70, TabSheet1);
    TerrBtn = listButton("TerrBtn", TabSheet1);
    DBEdit14 = edit("DBEdit14", "Cli_terms", 70, TabSheet1);
    TermsBtn = listButton("TermsBtn", TabSheet1);
    DBCheckBox1 = flag("DBCheckBox1", "Charge G.S.T. / H.S.T.", "Cli_tax_fed", TabSheet1);
    DBCheckBox2 = flag("DBCheckBox2", "Charge P.S.T.", "Cli_tax_pro", TabSheet1);
    CheckListBox1 = withObjectName(new QListWidget(TabSheet1), "CheckListBox1");
    CheckListBox1->setFixedHeight(110);
    CheckListBox1->hide();
    DBCheckBox3 =
        flag("DBCheckBox3", "Send statements by e-mail", "Cli_email_statement", TabSheet1);
    DBCheckBox4 = flag("DBCheckBox4", "Send invoices by e-mail", "Cli_email_invoice", TabSheet1);
    DBCheckBox5 = flag("DBCheckBox5", "Inactive", "Cli_Inactive", TabSheet1);
    auto* province = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{cbProvince, cbState, edProvince})
        province->addWidget(w);
    province->addStretch();
    int r = 0;
    addRow(g, r++, 0, caption("Label1", "Client code", TabSheet1), DBEdit1, CodeBtn);
    addRow(g, r++, 0, caption("Label2", "Name", TabSheet1), DBEdit2);
    addRow(g, r++, 0, caption("Label3", "Address", TabSheet1), DBEdit3);
    addRow(g, r++, 0, caption("Label4", "", TabSheet1), DBEdit4);
    addRow(g, r++, 0, caption("Label5", "City", TabSheet1), DBEdit5);
    addRow(g, r++, 0, caption("Label6", "Country", TabSheet1), cbCountry);
    g->addWidget(caption("Label7", "Province/State", TabSheet1), r, 0);
    g->addLayout(province, r++, 1);
    addRow(g, r++, 0, caption("Label8", "Postal code", TabSheet1), DBEdit6);
    addRow(g, r++, 0, caption("Label9", "Telephone", TabSheet1), DBEdit7);
    addRow(g, r++, 0, caption("Label10", "Fax", TabSheet1), DBEdit8);
    addRow(g, r++, 0, caption("Label11", "E-mail", TabSheet1), DBEdit9, EmailBtn);
    addRow(g, r++, 0, caption("Label12", "Contact", TabSheet1), DBEdit10);
    addRow(g, r++, 0, caption("Label13", "Contact's telephone", TabSheet1), DBEdit11);
    r = 0;
    addRow(g, r++, 2, caption("Label14", "Salesrep", TabSheet1), DBEdit12, SalesrepBtn);
    addRow(g, r++, 2, caption("Label15", "Territory", TabSheet1), DBEdit13, TerrBtn);
    addRow(g, r++, 2, caption("Label16", "Terms code", TabSheet1), DBEdit14, TermsBtn);
    g->addWidget(DBCheckBox1, r++, 3);
    g->addWidget(DBCheckBox2, r++, 3);
    g->addWidget(CheckListBox1, r - 2, 3, 3, 1);
    r += 1;
    g->addWidget(DBCheckBox3, r++, 3);
    g->addWidget(DBCheckBox4, r++, 3);
    g->addWidget(DBCheckBox5, r++, 3);
    g->setColumnStretch(4, 1);
    g->setRowStretch(14, 1);

    // Control information.
    TabSheet2 = addPage("TabSheet2", "Control information");
    auto* c = new QGridLayout(TabSheet2);
    c->setVerticalSpacing(4);
    DBEdit20 = edit("DBEdit20", "Cli_date_created", 110, TabSheet2);
    DBEdit21 = edit("DBEdit21", "Cli_language", 40, TabSheet2);
    DBEdit21->setMaxLength(1);
    DBEdit22 = edit("DBEdit22", "Cli_credit_limit", 110, TabSheet2);
    DBEdit23 = edit("DBEdit23", "Cli_du_days", 70, TabSheet2);
    DBEdit24 = edit("DBEdit24", "Cli_discount", 70, TabSheet2);
    DBEdit25 = edit("DBEdit25", "Cli_accnt1", 110, TabSheet2);
    DBEdit26 = edit("DBEdit26", "Cli_accnt2", 110, TabSheet2);
    DBEdit27 = edit("DBEdit27", "Cli_accnt3", 110, TabSheet2);
    AccntBtn1 = listButton("AccntBtn1", TabSheet2);
    AccntBtn2 = listButton("AccntBtn2", TabSheet2);
    AccntBtn3 = listButton("AccntBtn3", TabSheet2);
    DBEdit28 = edit("DBEdit28", "Cli_charge_to", 110, TabSheet2);
    BillToBtn = listButton("BillToBtn", TabSheet2);
    DBEdit29 = edit("DBEdit29", "Cli_AphaKey", 110, TabSheet2);
    DBEdit30 = edit("DBEdit30", "Cli_copies", 50, TabSheet2);
    DBEdit31 = edit("DBEdit31", "Cli_date_last_sale", 110, TabSheet2);
    DBEdit32 = edit("DBEdit32", "Cli_date_last_pmt", 110, TabSheet2);
    DBEdit33 = edit("DBEdit33", "Cli_nsf_date", 110, TabSheet2);
    DBEdit34 = edit("DBEdit34", "Cli_last_sale", 120, TabSheet2);
    DBEdit35 = edit("DBEdit35", "Cli_sales_ytd", 120, TabSheet2);
    DBEdit36 = edit("DBEdit36", "Cli_MaxCredit", 120, TabSheet2);
    DBEdit37 = edit("DBEdit37", "Cli_DateMaxCredit", 110, TabSheet2);
    for (auto* e : {DBEdit22, DBEdit23, DBEdit24, DBEdit34, DBEdit35, DBEdit36})
        e->setAlignment(Qt::AlignRight);
    DBCheckBox6 = flag("DBCheckBox6", "Purchase order required", "Cli_po_req", TabSheet2);
    DBCheckBox7 = flag("DBCheckBox7", "Hold on invoices", "Cli_credit_hold", TabSheet2);
    DBCheckBox8 = flag("DBCheckBox8", "Hold on orders", "Cli_block_orders", TabSheet2);
    PriceListCombo = withObjectName(new QComboBox(TabSheet2), "PriceListCombo");
    CurrencyCombo = withObjectName(new QComboBox(TabSheet2), "CurrencyCombo");
    PaymentCombo = withObjectName(new QComboBox(TabSheet2), "PaymentCombo");
    FormatCombo1 = withObjectName(new QComboBox(TabSheet2), "FormatCombo1");
    FormatCombo2 = withObjectName(new QComboBox(TabSheet2), "FormatCombo2");
    FormatCombo3 = withObjectName(new QComboBox(TabSheet2), "FormatCombo3");
    FormatCombo4 = withObjectName(new QComboBox(TabSheet2), "FormatCombo4");
    m_formatFields = {{FormatCombo1, QStringLiteral("Cli_format1")},
                      {FormatCombo2, QStringLiteral("Cli_format2")},
                      {FormatCombo3, QStringLiteral("Cli_format3")},
                      {FormatCombo4, QStringLiteral("Cli_StatementFormat")}};
    for (QComboBox* box : {PriceListCombo, CurrencyCombo, PaymentCombo, FormatCombo1, FormatCombo2,
                           FormatCombo3, FormatCombo4})
        box->setMinimumWidth(170);
    r = 0;
    addRow(c, r++, 0, caption("Label20", "Date created", TabSheet2), DBEdit20);
    addRow(c, r++, 0, caption("Label21", "Product description (1/2)", TabSheet2), DBEdit21);
    addRow(c, r++, 0, caption("Label22", "Credit limit", TabSheet2), DBEdit22);
    addRow(c, r++, 0, caption("Label23", "Number of due days", TabSheet2), DBEdit23);
    addRow(c, r++, 0, caption("Label24", "Discount %", TabSheet2), DBEdit24);
    addRow(c, r++, 0, caption("Label25", "Sales account 1", TabSheet2), DBEdit25, AccntBtn1);
    addRow(c, r++, 0, caption("Label26", "Sales account 2", TabSheet2), DBEdit26, AccntBtn2);
    addRow(c, r++, 0, caption("Label27", "Sales account 3", TabSheet2), DBEdit27, AccntBtn3);
    addRow(c, r++, 0, caption("Label28", "Bill to", TabSheet2), DBEdit28, BillToBtn);
    c->addWidget(DBCheckBox6, r++, 1);
    c->addWidget(DBCheckBox7, r++, 1);
    c->addWidget(DBCheckBox8, r++, 1);
    addRow(c, r++, 0, caption("Label29", "Alpha key", TabSheet2), DBEdit29);
    r = 0;
    addRow(c, r++, 2, caption("Label30", "Price list", TabSheet2), PriceListCombo);
    addRow(c, r++, 2, caption("Label31", "Currency", TabSheet2), CurrencyCombo);
    addRow(c, r++, 2, caption("Label32", "Number of invoice copies", TabSheet2), DBEdit30);
    addRow(c, r++, 2, caption("Label33", "Invoice format", TabSheet2), FormatCombo1);
    addRow(c, r++, 2, caption("Label34", "Order format", TabSheet2), FormatCombo2);
    addRow(c, r++, 2, caption("Label35", "Quote format", TabSheet2), FormatCombo3);
    addRow(c, r++, 2, caption("Label36", "Statement format", TabSheet2), FormatCombo4);
    addRow(c, r++, 2, caption("Label37", "Payment mode", TabSheet2), PaymentCombo);
    addRow(c, r++, 2, caption("Label38", "Date of last sale", TabSheet2), DBEdit31);
    addRow(c, r++, 2, caption("Label39", "Date of last payment", TabSheet2), DBEdit32);
    addRow(c, r++, 2, caption("Label40", "Date of last NSF cheque", TabSheet2), DBEdit33);
    addRow(c, r++, 2, caption("Label41", "Last invoice amount", TabSheet2), DBEdit34);
    addRow(c, r++, 2, caption("Label42", "Sales of the year", TabSheet2), DBEdit35);
    addRow(c, r++, 2, caption("Label43", "Maximum credit", TabSheet2), DBEdit36, DBEdit37);
    c->setColumnStretch(4, 1);
    c->setRowStretch(14, 1);

    // Comments.
    TabSheet3 = addPage("TabSheet3", "Comments");
    auto* m = new QGridLayout(TabSheet3);
    DBEdit40 = edit("DBEdit40", "Cli_bank", 300, TabSheet3);
    DBEdit41 = edit("DBEdit41", "Cli_bank_tel", 160, TabSheet3);
    ShipViaCombo = withObjectName(new QComboBox(TabSheet3), "ShipViaCombo");
    ShipViaCombo->setEditable(true);
    ShipViaCombo->setMinimumWidth(300);
    DBMemo1 = withObjectName(new QPlainTextEdit(TabSheet3), "DBMemo1");
    addRow(m, 0, 0, caption("Label50", "Bank", TabSheet3), DBEdit40);
    addRow(m, 1, 0, caption("Label51", "Bank telephone", TabSheet3), DBEdit41);
    addRow(m, 2, 0, caption("Label52", "Ship via", TabSheet3), ShipViaCombo);
    m->addWidget(caption("Label53", "Comments", TabSheet3), 3, 0, Qt::AlignTop);
    m->addWidget(DBMemo1, 3, 1);
    m->setColumnStretch(1, 1);

    // Contacts.
    TabSheet4 = addPage("TabSheet4", "Contacts");
    auto* k = new QVBoxLayout(TabSheet4);
    Contacts = new TContactGrid(TabSheet4);
    ContactGrid = Contacts->ContactGrid;
    AddContactBtn = Contacts->AddContactBtn;
    DeleteContactBtn = Contacts->DeleteContactBtn;
    k->addWidget(Contacts);

    const auto [help, exit] = addRecordButtons(central, page,
                                               {"AddBtn", "EditBtn", "DeleteBtn", "SaveBtn",
                                                "CancelBtn", "CopyBtn", "HelpBtn", "ExitBtn"});
    AddBtn = m_parts.add;
    EditBtn = m_parts.edit;
    DeleteBtn = m_parts.remove;
    SaveBtn = m_parts.save;
    CancelBtn = m_parts.cancel;
    CopyBtn = m_parts.copy;
    HelpBtn = help;
    ExitBtn = exit;

    IntlStrings1 = withObjectName(new QPlainTextEdit(central), "IntlStrings1");
    IntlStrings1->setPlainText(QStringLiteral(
        "A salesrep is required.\nA postal code is required for a client in Canada.\nA terms code "
        "is required.\nThis client cannot be deleted: it has open or history items.\nThis "
        "territory does not exist.\nThese terms do not exist.\nThis salesrep does not exist.\n"
        "This client does not exist.\nThis account does not exist.\n\nAn e-mail address is "
        "required to send invoices or statements by e-mail.\nThis client does not exist.\n\n\n\n"
        "\n\nThe e-mail address must hold \"@\" and \".\".\nHome currency"));
    IntlStrings1->hide();
    m_parts.code = DBEdit1;
    m_parts.name = DBEdit2;
    m_parts.search = CodeBtn;
    m_parts.contacts = Contacts;
    m_parts.messages = IntlStrings1;

    connect(AddBtn, &QPushButton::clicked, this, guardedHandler(this, &Tar01_frm::AddBtnClick));
    connect(EditBtn, &QPushButton::clicked, this, guardedHandler(this, &Tar01_frm::EditBtnClick));
    connect(DeleteBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tar01_frm::DeleteBtnClick));
    connect(SaveBtn, &QPushButton::clicked, this, guardedHandler(this, &Tar01_frm::SaveBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tar01_frm::CancelBtnClick));
    connect(CopyBtn, &QPushButton::clicked, this, guardedHandler(this, &Tar01_frm::CopyBtnClick));
    connect(CodeBtn, &QToolButton::clicked, this, guardedHandler(this, &Tar01_frm::CodeBtnClick));
    connect(EmailBtn, &QToolButton::clicked, this, guardedHandler(this, &Tar01_frm::EmailBtnClick));
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { runGuarded([] { showScreenHelp(QStringLiteral("ar01_frm")); }); });
    connect(DBEdit1, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tar01_frm::CodeExit));
    connect(cbCountry, &QComboBox::activated, this,
            guardedHandler(this, &Tar01_frm::CountryChange));
    connect(SalesrepBtn, &QToolButton::clicked, this,
            [this] { runGuarded([&] { pickInto(DBEdit12, int(PickKind::Salesrep), false); }); });
    connect(TerrBtn, &QToolButton::clicked, this, [this] {
        runGuarded([&] { pickInto(DBEdit13, int(PickKind::ClientTerritory), true); });
    });
    connect(TermsBtn, &QToolButton::clicked, this,
            [this] { runGuarded([&] { pickInto(DBEdit14, int(PickKind::Terms), false); }); });
    connect(BillToBtn, &QToolButton::clicked, this,
            [this] { runGuarded([&] { pickInto(DBEdit28, int(PickKind::Client), false); }); });
    const QList<QPair<QToolButton*, TVeltranaDBEdit*>> accounts{
        {AccntBtn1, DBEdit25}, {AccntBtn2, DBEdit26}, {AccntBtn3, DBEdit27}};
    for (const auto& [btn, box] : accounts)
        connect(btn, &QToolButton::clicked, this,
                [this, box = box] { runGuarded([&] { pickAccountInto(box); }); });
    // The checks of a field as it is left.
    auto checkOnExit = [this](TVeltranaDBEdit* box,
                              std::function<std::optional<Ar01Refusal>()> check,
                              std::initializer_list<QWidget*> skipTowards) {
        const QList<QWidget*> skip(skipTowards);
        connect(box, &TVeltranaCustomMaskEdit::exited, this, [this, box, check, skip] {
            runGuarded([&] {
                if (!editing() || !box->isEnabled())
                    return;
                QWidget* to = QApplication::focusWidget();
                if (skip.contains(to) || to == ExitBtn || to == CancelBtn || to == HelpBtn)
                    return;
                box->UpdateRecord();
                if (std::optional<Ar01Refusal> r = check())
                    showRefusal(*r);
            });
        });
    };
    auto text = [this](const char* field) {
        return m_dm->cli().field(QString::fromLatin1(field)).asString();
    };
    checkOnExit(DBEdit12, [this, text] { return m_dm->checkSalesrep(text("Cli_salesrep")); },
                {SalesrepBtn});
    checkOnExit(DBEdit13, [this, text] { return m_dm->checkTerritory(text("Cli_terr")); },
                {TerrBtn});
    checkOnExit(DBEdit28, [this, text] { return m_dm->checkBillTo(text("Cli_charge_to")); },
                {BillToBtn, AccntBtn1, AccntBtn2, AccntBtn3});
    for (int n = 1; n <= 3; ++n) {
        TVeltranaDBEdit* box = accounts[n - 1].second;
        checkOnExit(box, [this, n, box] { return m_dm->checkSalesAccount(n, box->text()); },
                    {BillToBtn, AccntBtn1, AccntBtn2, AccntBtn3});
    }
    checkOnExit(DBEdit14,
                [this]() -> std::optional<Ar01Refusal> {
                    const Field& terms = m_dm->cli().field(QStringLiteral("Cli_terms"));
                    if (m_dm->setTerms(terms.isNull() ? 0 : terms.asInteger()))
                        return std::nullopt;
                    return Ar01Refusal{
                        Ar01Line::UnknownTerms, {}, Ar01Page::General, QStringLiteral("Cli_terms")};
                },
                {TermsBtn});
    checkOnExit(DBEdit21,
                [this, text]() -> std::optional<Ar01Refusal> {
                    const QString v = text("Cli_language");
                    if (v == QLatin1String("1") || v == QLatin1String("2"))
                        return std::nullopt;
                    return Ar01Refusal{-1, {}, Ar01Page::Control, QStringLiteral("Cli_language")};
                },
                {});
    connect(PriceListCombo, &QComboBox::activated, this, [this](int index) {
        if (!m_showing && editing())
            runGuarded([&] {
                m_binding->updateRecord();
                m_dm->cli().setValue(QStringLiteral("Cli_price_list"),
                                     m_dm->priceLists().value(index).number);
            });
    });
    connect(CurrencyCombo, &QComboBox::activated, this, [this](int index) {
        if (!m_showing && editing())
            runGuarded([&] {
                m_binding->updateRecord();
                const int currency = m_currencies.value(index).number;
                m_dm->cli().setValue(QStringLiteral("Cli_currency"), currency);
                SelectCurrencySymbol(currency);
            });
    });
    connect(PaymentCombo, &QComboBox::activated, this, [this] {
        if (!m_showing && editing())
            runGuarded([&] {
                m_binding->updateRecord();
                m_dm->cli().setValue(QStringLiteral("Cli_PaymentMode"),
                                     PaymentCombo->currentText());
            });
    });
    setFieldsEnabled(false, false);
}

void Tar01_frm::FormActivate() {
    if (m_activated)
        return;
    m_activated = true;
    TranslateForm(this, QStringLiteral("ar01") + MainLink.LangStr);
    m_dm->open(Co_DataModule ? &Co_DataModule->Database2 : nullptr, ModuleLink.comp.toInt());
    const bool taxList = m_dm->taxSystem() != 0;
    DBCheckBox1->setVisible(!taxList);
    DBCheckBox2->setVisible(!taxList);
    CheckListBox1->setVisible(taxList);
    // The two taxes named as the company's invoices name them (QST in Québec, HST where
    // harmonized).
    if (const std::optional<TaxNames>& names = m_dm->companyTaxNames()) {
        DBCheckBox1->setText(msg("ar01.chargeTax").arg(names->tax1));
        DBCheckBox2->setText(msg("ar01.chargeTax").arg(names->tax2));
    }
    CheckListBox1->clear();
    for (const QString& name : m_dm->taxNames()) {
        auto* item = new QListWidgetItem(name, CheckListBox1);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    PriceListCombo->clear();
    for (const NumberedChoice& p : m_dm->priceLists())
        PriceListCombo->addItem(p.text);
    m_currencies = m_dm->currencies(message(18));
    CurrencyCombo->clear();
    for (const NumberedChoice& p : m_currencies)
        CurrencyCombo->addItem(p.text);
    PaymentCombo->clear();
    PaymentCombo->addItem(QString());
    PaymentCombo->addItems(m_dm->paymentModes());
    ShipViaCombo->clear();
    ShipViaCombo->addItems(m_dm->shipVias());
    for (int i = 0; i < 4; ++i) {
        m_formatFields[i].first->clear();
        m_formatFields[i].first->addItem(QString());
        m_formatFields[i].first->addItems(m_dm->formats(i));
    }
    afterNavigate();
}

void Tar01_frm::setFieldsEnabled(bool editing, bool inserting) {
    for (TVeltranaDBEdit* e : m_fieldEdits)
        e->setEnabled(editing);
    for (const auto& f : m_flags)
        f.first->setEnabled(editing);
    for (QWidget* w : std::initializer_list<QWidget*>{
             cbCountry,     cbProvince,   cbState,      edProvince,   CheckListBox1, PriceListCombo,
             CurrencyCombo, PaymentCombo, FormatCombo1, FormatCombo2, FormatCombo3,  FormatCombo4,
             ShipViaCombo,  DBMemo1,      SalesrepBtn,  TerrBtn,      TermsBtn,      BillToBtn,
             AccntBtn1,     AccntBtn2,    AccntBtn3})
        w->setEnabled(editing);
    // Kept by the postings only.
    DBEdit34->setEnabled(false);
    DBEdit35->setEnabled(false);
    DBEdit1->setEnabled(!editing || inserting);
    CodeBtn->setEnabled(!editing);
    Contacts->setEditable(editing);
}

void Tar01_frm::showProvinceControl(const QString& country, const QString& province) {
    showProvince(country == QLatin1String(Canada), country == QLatin1String(UnitedStates), province,
                 canadianProvinces(), usStates());
}

QString Tar01_frm::provinceShown() const {
    return provinceOnScreen();
}

void Tar01_frm::showRecord() {
    if (!beginShowing())
        return;
    Dataset& cli = m_dm->cli();
    const bool any = !cli.isEmpty() || cli.state() == Dataset::State::Insert;
    auto value = [this](const char* column) { return shownValue(column); };
    PriceListCombo->setCurrentIndex(
        choiceIndex(m_dm->priceLists(), value("Cli_price_list").toInt()));
    const int currency = value("Cli_currency").toInt();
    CurrencyCombo->setCurrentIndex(choiceIndex(m_currencies, currency, 0));
    if (any)
        SelectCurrencySymbol(currency);
    PaymentCombo->setCurrentIndex(
        std::max(0, PaymentCombo->findText(value("Cli_PaymentMode").toString())));
    ShipViaCombo->setCurrentText(value("Cli_ship_via").toString());
    DBMemo1->setPlainText(value("Cli_comments").toString());
    for (const auto& f : m_formatFields)
        f.first->setCurrentIndex(
            std::max(0, f.first->findText(value(f.second.toLatin1().constData()).toString())));
    const int flags = std::min<int>(CheckListBox1->count(), 12);
    for (int i = 0; i < flags; ++i) {
        const QString field = i == 0   ? QStringLiteral("Cli_tax_fed")
                              : i == 1 ? QStringLiteral("Cli_tax_pro")
                                       : QStringLiteral("Cli_tax%1").arg(i + 1);
        CheckListBox1->item(i)->setCheckState(any && cli.field(field).asBool() ? Qt::Checked
                                                                               : Qt::Unchecked);
    }
    const QString country = value("Cli_country").toString();
    cbCountry->setCurrentIndex(clientCountries().indexOf(country));
    showProvinceControl(country, value("Cli_prov").toString());
    endShowing();
}

void Tar01_frm::showRefusal(const Ar01Refusal& r) {
    showRefusalAt(r.line, r.line >= 0 ? QString() : r.text, int(r.page), r.field);
}

void Tar01_frm::SaveBtnClick() {
    if (!editing())
        return;
    Dataset& cli = m_dm->cli();
    const bool codeStillTyped = cli.state() == Dataset::State::Edit && DBEdit1->isEnabled();
    const QString country = cbCountry->currentText();
    const QString province = provinceShown();
    const QString shipVia = ShipViaCombo->currentText();
    const QString comments = DBMemo1->toPlainText();
    QList<QPair<QString, QString>> formats;
    for (const auto& f : m_formatFields)
        formats << qMakePair(f.second, f.first->currentText());
    QList<bool> taxes;
    for (int i = 0; i < std::min<int>(CheckListBox1->count(), 12); ++i)
        taxes << (CheckListBox1->item(i)->checkState() == Qt::Checked);
    m_binding->updateRecord();
    m_dm->contacts() = Contacts->contacts();
    cli.setValue(QStringLiteral("Cli_ship_via"), shipVia);
    cli.setValue(QStringLiteral("Cli_comments"), comments);
    for (const auto& [field, text] : formats)
        cli.setValue(field, text);
    if (m_dm->taxSystem() != 0)
        for (int i = 0; i < taxes.size(); ++i)
            cli.setValue(i == 0   ? QStringLiteral("Cli_tax_fed")
                         : i == 1 ? QStringLiteral("Cli_tax_pro")
                                  : QStringLiteral("Cli_tax%1").arg(i + 1),
                         taxes[i]);
    Ar01Refusal refusal;
    afterSave(
        m_dm->save(codeStillTyped, country, province, &refusal), [&] { showRefusal(refusal); },
        "ar01.codeTakenMeanwhile");
}

void Tar01_frm::CodeBtnClick() {
    if (editing())
        return;
    goToPicked(pickCode(PickKind::Client, {.owner = this, .preset = DBEdit1->text()}));
}

void Tar01_frm::pickInto(TVeltranaDBEdit* box, int kind, bool clearOnEmpty) {
    if (!editing())
        return;
    const PickKind k = static_cast<PickKind>(kind);
    const QString code =
        pickCode(k, {.owner = this, .preset = box->text(), .hideAdd = k == PickKind::Client});
    const bool none = code.isEmpty();
    if (none && !clearOnEmpty)
        return;
    m_binding->updateRecord();
    if (k == PickKind::Terms) {
        if (!m_dm->setTerms(code.toInt()))
            showRefusal(
                {Ar01Line::UnknownTerms, {}, Ar01Page::General, QStringLiteral("Cli_terms")});
        return;
    }
    m_dm->cli().setValue(box->DataField(), none ? QString() : code);
}

void Tar01_frm::EmailBtnClick() {
    if (!m_dm->cli().isEmpty() || editing())
        mailTo(DBEdit9->text());
}

void Tar01_frm::CountryChange() {
    if (m_showing || !editing())
        return;
    const QString country = cbCountry->currentText();
    m_binding->updateRecord();
    m_dm->cli().setValue(QStringLiteral("Cli_country"), country);
    const bool canada = country == QLatin1String(Canada);
    const bool states = country == QLatin1String(UnitedStates);
    const QString province = canada   ? canadianProvinces().value(0)
                             : states ? usStates().value(0)
                                      : QString();
    m_dm->cli().setValue(QStringLiteral("Cli_prov"), province);
}

void Tar01_frm::FormKeyDown(QKeyEvent* key) {
    // F2 in a field with a list opens it.
    if (editing() && key->key() == Qt::Key_F2) {
        const QList<std::tuple<TVeltranaDBEdit*, PickKind, bool>> lists{
            {DBEdit12, PickKind::Salesrep, false},
            {DBEdit13, PickKind::ClientTerritory, true},
            {DBEdit14, PickKind::Terms, false},
            {DBEdit28, PickKind::Client, false},
            {DBEdit29, PickKind::Client, false}};
        for (const auto& [box, kind, clears] : lists)
            if (box->hasFocus()) {
                runGuarded([&] { pickInto(box == DBEdit29 ? DBEdit28 : box, int(kind), clears); });
                key->accept();
                return;
            }
        for (TVeltranaDBEdit* box : {DBEdit25, DBEdit26, DBEdit27})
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

bool Tar01_frm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBEdit1 && event->type() == QEvent::MouseButtonDblClick && !editing()) {
        runGuarded([this] { CodeBtnClick(); });
        return true;
    }
    return TMasterFile_frm::eventFilter(watched, event);
}

} // namespace orvel::receivables
