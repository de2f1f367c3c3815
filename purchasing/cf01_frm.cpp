#include "purchasing/cf01_frm.h"

#include "purchasing/entrywidgets.h"
#include "purchasing/purchaseorderoutput.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/mailurl.h"
#include "inventory/productkey.h"
#include "picklists/pick.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"
#include "shell/recordlockdlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::purchasing {

namespace {

// The texts of the entry's message lines, in line order (the language tables translate them).
const char* const Cf01Messages =
    "A kit cannot be ordered: order its components.\n"
    "This purchase order does not exist.\n"
    "\n"
    "This product is not stocked in the store of the order.\n"
    "\n"
    "The store cannot be changed once the order has lines.\n"
    "\n"
    "This ship-to code is neither a client nor the company.\n"
    "\n\n\n\n"
    "This supplier receives its orders by e-mail, and no e-mail sender is set up.\n"
    "\n\n"
    "The quantity is below the minimum order quantity of the product.\n"
    "Purchase order number: ";

// Columns of the lines grid.
enum Cf01Column { ColLine, ColItem, ColDesc, ColQty, ColPrice, ColDisc, ColTotal, ColDate };

} // namespace

// ---- "Select products needed"

TSelect_frm::TSelect_frm(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("TSelect_frm"));
    setWindowTitle(QStringLiteral("Select products needed"));
    auto* page = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    Label1 = withObjectName(new QLabel(QStringLiteral("For which line code:"), this), "Label1");
    LineCode = entryEdit("LineCode", 3, 60, this);
    BitBtn1 = entryListButton("BitBtn1", this);
    BitBtn1->setToolTip(QStringLiteral("List of products"));
    row->addWidget(Label1);
    row->addWidget(LineCode);
    row->addWidget(BitBtn1);
    row->addStretch();
    page->addLayout(row);
    auto* choices = new QHBoxLayout;
    RadioGroup1 = withObjectName(new TRadioGroup(this), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Which quantity"));
    RadioGroup1->setItems({QStringLiteral("Use minimum"), QStringLiteral("Use maximum")});
    RadioGroup1->setItemIndex(0);
    RadioGroup2 = withObjectName(new TRadioGroup(this), "RadioGroup2");
    RadioGroup2->setTitle(QStringLiteral("Which cost"));
    RadioGroup2->setItems({QStringLiteral("Standard cost"), QStringLiteral("Last cost")});
    RadioGroup2->setItemIndex(0);
    choices->addWidget(RadioGroup1);
    choices->addWidget(RadioGroup2);
    page->addLayout(choices);
    ProgressBar1 = withObjectName(new QProgressBar(this), "ProgressBar1");
    page->addWidget(ProgressBar1);
    auto* bar = new QHBoxLayout;
    OKBtn = withObjectName(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    CancelBtn = withObjectName(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");
    CancelBtn->setProperty("tag", 13);
    bar->addStretch();
    bar->addWidget(OKBtn);
    bar->addWidget(CancelBtn);
    page->addLayout(bar);
    Memo1 = withObjectName(new QPlainTextEdit(this), "Memo1");
    Memo1->setPlainText(QStringLiteral("Please enter a valid line code"));
    Memo1->hide();
    connect(LineCode, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &TSelect_frm::LineCodeExit));
    connect(BitBtn1, &QToolButton::clicked, this, guardedHandler(this, &TSelect_frm::BitBtn1Click));
    connect(OKBtn, &QPushButton::clicked, this, guardedHandler(this, &TSelect_frm::OKBtnClick));
    connect(CancelBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TSelect_frm::CancelBtnClick));
    resize(460, 230);
}

void TSelect_frm::setDataModule(Tcf01_dm* dm, Connection* company) {
    m_dm = dm;
    m_company = company;
}

void TSelect_frm::FormActivate() {
    ProgressBar1->setValue(0);
    m_appended = 0;
}

bool TSelect_frm::ValidateLineCode() {
    if (!m_company || purchasing::ValidateLineCode(*m_company, LineCode->text()))
        return true;
    showInformation(memoLines(Memo1->toPlainText()).value(0), this);
    LineCode->setFocus();
    return false;
}

void TSelect_frm::LineCodeExit() {
    if (!entryLeavingToSkipped())
        ValidateLineCode();
}

void TSelect_frm::BitBtn1Click() {
    if (!m_company)
        return;
    const QString chosen = pickCode(
        PickKind::ProductLine,
        {.company = m_company, .owner = this, .preset = LineCode->text(), .presetMeansNone = true});
    if (!chosen.isEmpty())
        LineCode->setText(chosen);
}

void TSelect_frm::OKBtnClick() {
    if (!ValidateLineCode())
        return;
    OKBtn->setEnabled(false);
    CancelBtn->setEnabled(false);
    struct Enable {
        TSelect_frm* f;
        ~Enable() {
            f->OKBtn->setEnabled(true);
            f->CancelBtn->setEnabled(true);
        }
    } enable{this};
    if (m_dm)
        m_appended = m_dm->appendProductsNeeded(
            LineCode->text(),
            RadioGroup1->itemIndex() == 1 ? NeedQuantity::Maximum : NeedQuantity::Minimum,
            RadioGroup2->itemIndex() == 1 ? NeedCost::Last : NeedCost::Standard,
            [this](int done, int total) {
                ProgressBar1->setMaximum(total);
                ProgressBar1->setValue(done);
            });
    LineCode->clear();
    accept();
}

void TSelect_frm::CancelBtnClick() {
    LineCode->clear();
    reject();
}

// ---- "Purchase order entry"

Tcf01_frm::Tcf01_frm(QWidget* parent)
    : Tcf01_frm(openCompanyConnectionString(), Co_DataModule->Database2,
                Co_DataModule->recordLocks(), parent) {}

Tcf01_frm::Tcf01_frm(const QString& companyConnection, Connection& system, RecordLocks& locks,
                     QWidget* parent)
    : TfrmVeltMain(parent), m_system(system) {
    setObjectName(QStringLiteral("Tcf01_frm"));
    setWindowTitle(QStringLiteral("Purchase order entry"));
    m_company = std::make_unique<Connection>(companyConnection);
    m_dm = std::make_unique<Tcf01_dm>(*m_company, system, locks,
                                      Tcf01_dm::Session{ModuleLink.session_id, ModuleLink.user,
                                                        ModuleLink.username, ModuleLink.comp,
                                                        MainLink.language});
    build();
    Select_frm = new TSelect_frm(this);
    Select_frm->setDataModule(m_dm.get(), m_company.get());
}

Tcf01_frm::~Tcf01_frm() = default;

void Tcf01_frm::build() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);

    auto* top = new QGridLayout;
    Client_code = entryEdit("Client_code", 10, 110, central);
    Search_btn = entryListButton("Search_btn", central);
    Search_btn->setToolTip(QStringLiteral("List of suppliers"));
    Order_no = entryEdit("Order_no", 10, 110, central);
    BitBtn1 = entryListButton("BitBtn1", central);
    BitBtn1->setToolTip(QStringLiteral("List of purchase orders"));
    chkDisplayPO = withObjectName(new QCheckBox(QStringLiteral("Display purchase order"), central),
                                  "chkDisplayPO");
    chkDisplayPO->setChecked(true);
    charge_to = entryEdit("charge_to", 10, 110, central);
    BitBtn2 = entryListButton("BitBtn2", central);
    BitBtn2->setToolTip(QStringLiteral("List of clients"));
    auto pair = [&](QWidget* a, QWidget* b, QWidget* c = nullptr) {
        auto* w = new QWidget(central);
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(a);
        l->addWidget(b);
        if (c)
            l->addWidget(c);
        l->addStretch();
        return w;
    };
    top->addWidget(entryLabel(Labels, central, "Supplier"), 0, 0);
    top->addWidget(pair(Client_code, Search_btn), 0, 1);
    top->addWidget(entryLabel(Labels, central, "Order #"), 1, 0);
    top->addWidget(pair(Order_no, BitBtn1, chkDisplayPO), 1, 1);
    top->addWidget(entryLabel(Labels, central, "Ship to"), 2, 0);
    top->addWidget(pair(charge_to, BitBtn2), 2, 1);

    GroupBox2 = withObjectName(new QGroupBox(QStringLiteral("Supplier"), central), "GroupBox2");
    auto* supLayout = new QVBoxLayout(GroupBox2);
    supName = new QLabel(GroupBox2);
    supAdr1 = new QLabel(GroupBox2);
    supAdr2 = new QLabel(GroupBox2);
    supCity = new QLabel(GroupBox2);
    for (QLabel* l : {supName, supAdr1, supAdr2, supCity})
        supLayout->addWidget(l);
    supLayout->addStretch();
    top->addWidget(GroupBox2, 0, 2, 3, 1);
    top->setColumnStretch(2, 1);
    page->addLayout(top);

    auto* middle = new QHBoxLayout;
    GroupBox1 =
        withObjectName(new QGroupBox(QStringLiteral("Ship to information"), central), "GroupBox1");
    auto* ship = new QGridLayout(GroupBox1);
    auto shipEdit = [&](int length) {
        auto* e = new QLineEdit(GroupBox1);
        e->setMaxLength(length);
        return e;
    };
    shpName = shipEdit(40);
    shpAdr1 = shipEdit(40);
    shpAdr2 = shipEdit(40);
    shpCity = shipEdit(40);
    shpProv = shipEdit(40);
    shpPostal = shipEdit(12);
    shpCountry = shipEdit(40);
    shpTel = shipEdit(20);
    ship->addWidget(entryLabel(Labels, GroupBox1, "Name"), 0, 0);
    ship->addWidget(shpName, 0, 1, 1, 3);
    ship->addWidget(entryLabel(Labels, GroupBox1, "Address"), 1, 0);
    ship->addWidget(shpAdr1, 1, 1, 1, 3);
    ship->addWidget(shpAdr2, 2, 1, 1, 3);
    ship->addWidget(entryLabel(Labels, GroupBox1, "City"), 3, 0);
    ship->addWidget(shpCity, 3, 1);
    ship->addWidget(entryLabel(Labels, GroupBox1, "Province"), 3, 2);
    ship->addWidget(shpProv, 3, 3);
    ship->addWidget(entryLabel(Labels, GroupBox1, "Postal code"), 4, 0);
    ship->addWidget(shpPostal, 4, 1);
    ship->addWidget(entryLabel(Labels, GroupBox1, "Country"), 4, 2);
    ship->addWidget(shpCountry, 4, 3);
    ship->addWidget(entryLabel(Labels, GroupBox1, "Telephone"), 5, 0);
    ship->addWidget(shpTel, 5, 1);
    middle->addWidget(GroupBox1, 3);

    auto* dates = new QGridLayout;
    auto picker = [&](const char* name) {
        auto* d = withObjectName(new QDateEdit(central), name);
        d->setCalendarPopup(true);
        return d;
    };
    DateTimePicker1 = picker("DateTimePicker1");
    DateTimePicker2 = picker("DateTimePicker2");
    DateTimePicker3 = picker("DateTimePicker3");
    ComboBox2 = withObjectName(new QComboBox(central), "ComboBox2");
    ComboBox2->setEditable(true);
    ComboBox2->setMinimumWidth(160);
    ComboBox1 = withObjectName(new QComboBox(central), "ComboBox1");
    ComboBox1->setMinimumWidth(160);
    lblTotal = new QLabel(central);
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = lblTotal->font();
    bold.setBold(true);
    lblTotal->setFont(bold);
    dates->addWidget(entryLabel(Labels, central, "Date"), 0, 0);
    dates->addWidget(DateTimePicker1, 0, 1);
    dates->addWidget(entryLabel(Labels, central, "Date required"), 1, 0);
    dates->addWidget(DateTimePicker2, 1, 1);
    dates->addWidget(entryLabel(Labels, central, "Date promised"), 2, 0);
    dates->addWidget(DateTimePicker3, 2, 1);
    dates->addWidget(entryLabel(Labels, central, "Ship via"), 3, 0);
    dates->addWidget(ComboBox2, 3, 1);
    dates->addWidget(entryLabel(Labels, central, "Which store"), 4, 0);
    dates->addWidget(ComboBox1, 4, 1);
    dates->addWidget(entryLabel(Labels, central, "Total:"), 5, 0);
    dates->addWidget(lblTotal, 5, 1);
    middle->addLayout(dates, 2);
    page->addLayout(middle);

    PageControl1 = withObjectName(new QTabWidget(central), "PageControl1");
    TabSheet1 = withObjectName(new QWidget, "TabSheet1");
    TabSheet2 = withObjectName(new QWidget, "TabSheet2");
    PageControl1->addTab(TabSheet1, QStringLiteral("Order"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Comments"));
    auto* lines = new QVBoxLayout(TabSheet1);
    lines->setContentsMargins(4, 4, 4, 4);
    DBGrid3 = withObjectName(new QTableWidget(1, 8, TabSheet1), "DBGrid3");
    DBGrid3->setHorizontalHeaderLabels(
        {"Cat", "Item", "Description", "Qty ordered", "Cost price", "Disc.", "Total", "Date ant."});
    DBGrid3->horizontalHeader()->setSectionResizeMode(ColDesc, QHeaderView::Stretch);
    DBGrid3->setColumnWidth(ColLine, 50);
    DBGrid3->setColumnWidth(ColItem, 120);
    DBGrid3->setColumnWidth(ColQty, 115);
    DBGrid3->setColumnWidth(ColPrice, 95);
    DBGrid3->setColumnWidth(ColDisc, 60);
    DBGrid3->setColumnWidth(ColTotal, 95);
    DBGrid3->setColumnWidth(ColDate, 100);
    DBGrid3->setContextMenuPolicy(Qt::ActionsContextMenu);
    SelectProducts = withObjectName(new QAction(QStringLiteral("Select products needed"), this),
                                    "SelectProducts");
    DBGrid3->addAction(SelectProducts);
    lines->addWidget(DBGrid3);
    auto* comments = new QVBoxLayout(TabSheet2);
    DBMemo1 = withObjectName(new QPlainTextEdit(TabSheet2), "DBMemo1");
    comments->addWidget(DBMemo1);
    page->addWidget(PageControl1, 1);

    auto* bar = new QHBoxLayout;
    auto button = [&](const char* name, const char* text, int tag) {
        return entryButton(central, name, text, tag);
    };
    Accept_btn = button("Accept_btn", "Accept", 0);
    Cancel_btn = button("Cancel_btn", "Cancel", 13);
    Help_btn = button("Help_btn", "Help", 13);
    Exit_btn = button("Exit_btn", "Exit", 13);
    Email_btn = button("Email_btn", "E-Mail to", 13);
    Reprint_btn = button("Reprint_btn", "Reprint", 13);
    Print_document_check = withObjectName(new QCheckBox(QStringLiteral("Print document"), central),
                                          "Print_document_check");
    Print_document_check->setChecked(true);
    QLabel* copiesCaption = entryLabel(Labels, central, "# Copies");
    SpinEdit1 = withObjectName(new QSpinBox(central), "SpinEdit1");
    SpinEdit1->setRange(1, 10);
    copiesCaption->setBuddy(SpinEdit1);
    bar->addWidget(Accept_btn);
    bar->addWidget(Cancel_btn);
    bar->addWidget(Reprint_btn);
    bar->addSpacing(12);
    bar->addWidget(Email_btn);
    bar->addWidget(Print_document_check);
    bar->addWidget(copiesCaption);
    bar->addWidget(SpinEdit1);
    bar->addStretch();
    bar->addWidget(Help_btn);
    bar->addWidget(Exit_btn);
    page->addLayout(bar);

    StatusBar2 =
        withObjectName(new TStatusBar({100, 70, 120, 70, 120, 70, 50, 60}, central), "StatusBar2");
    const QStringList captions{"Available:", "", "Up to min:", "", "Up to max:", "", "U-M", ""};
    for (int i = 0; i < captions.size(); ++i)
        StatusBar2->setPanelText(i, captions[i]);
    page->addWidget(StatusBar2);

    IntlStrings1 = withObjectName(new QPlainTextEdit(central), "IntlStrings1");
    IntlStrings1->setPlainText(QString::fromUtf8(Cf01Messages));
    IntlStrings1->hide();

    connect(Client_code, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tcf01_frm::Client_codeExit));
    connect(Order_no, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tcf01_frm::Order_noExit));
    connect(charge_to, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tcf01_frm::charge_toExit));
    connect(Search_btn, &QToolButton::clicked, this,
            guardedHandler(this, &Tcf01_frm::Search_btnClick));
    connect(BitBtn1, &QToolButton::clicked, this, guardedHandler(this, &Tcf01_frm::BitBtn1Click));
    connect(BitBtn2, &QToolButton::clicked, this, guardedHandler(this, &Tcf01_frm::BitBtn2Click));
    connect(ComboBox1, &QComboBox::activated, this,
            guardedHandler(this, &Tcf01_frm::ComboBox1Change));
    connect(SelectProducts, &QAction::triggered, this,
            guardedHandler(this, &Tcf01_frm::SelectProductsClick));
    connect(DBGrid3, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_filling)
            runGuarded([&] { cellTyped(row, column); });
    });
    connect(DBGrid3, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_filling)
            runGuarded([&] { ShowLineStockStatus(row); });
    });
    connect(Accept_btn, &QPushButton::clicked, this, guardedHandler(this, &Tcf01_frm::AcceptClick));
    connect(Cancel_btn, &QPushButton::clicked, this, guardedHandler(this, &Tcf01_frm::CancelClick));
    connect(Email_btn, &QPushButton::clicked, this,
            guardedHandler(this, &Tcf01_frm::Email_btnClick));
    connect(Reprint_btn, &QPushButton::clicked, this,
            guardedHandler(this, &Tcf01_frm::Reprint_btnClick));
    connect(Exit_btn, &QPushButton::clicked, this, &QWidget::close);
    connect(Help_btn, &QPushButton::clicked, this,
            [] { runGuarded([&] { showScreenHelp(QStringLiteral("cf01_frm")); }); });
    resize(960, 680);
}

void Tcf01_frm::FormActivate() {
    if (m_activated)
        return;
    m_activated = true;
    TranslateForm(this, QStringLiteral("cf01") + MainLink.LangStr);
    TranslateForm(Select_frm, QStringLiteral("cf01") + MainLink.LangStr);
    m_dm->open();
    ComboBox2->clear();
    ComboBox2->addItems(m_dm->shipVias());
    ComboBox1->clear();
    for (const Tcf01_dm::Store& s : m_dm->stores())
        ComboBox1->addItem(QStringLiteral("%1 - %2").arg(s.number).arg(s.name), s.number);
    newOrder();
}

QString Tcf01_frm::message(Cf01Line line) const {
    return memoLines(IntlStrings1->toPlainText()).value(static_cast<int>(line));
}

bool Tcf01_frm::leavingToSkipped() const {
    return entryLeavingToSkipped();
}

void Tcf01_frm::newOrder() {
    m_dm->NewPurchaseOrder();
    PageControl1->setCurrentIndex(0);
    Order_no->setEnabled(true);
    Order_no->clear();
    Client_code->clear();
    Client_code->setReadOnly(false);
    Accept_btn->setEnabled(false);
    Reprint_btn->setEnabled(true);
    SpinEdit1->setValue(m_dm->copies());
    for (int i : {1, 3, 5, 7})
        StatusBar2->setPanelText(i, QString());
    showOrder();
    Set_Fields_State(false);
    GroupBox2->setVisible(false);
    Client_code->setFocus();
}

void Tcf01_frm::Set_Fields_State(bool enabled) {
    for (QWidget* w : QList<QWidget*>{GroupBox1, DateTimePicker1, DateTimePicker2, DateTimePicker3,
                                      ComboBox2, ComboBox1, charge_to, BitBtn2, PageControl1})
        w->setEnabled(enabled);
}

void Tcf01_frm::showOrder() {
    showHeader();
    showLines();
}

void Tcf01_frm::showHeader() {
    const PurchaseOrder& o = m_dm->order();
    m_filling = true;
    charge_to->setText(o.shipTo);
    shpName->setText(o.shipName);
    shpAdr1->setText(o.shipAdr1);
    shpAdr2->setText(o.shipAdr2);
    shpCity->setText(o.shipCity);
    shpProv->setText(o.shipProv);
    shpPostal->setText(o.shipPostal);
    shpCountry->setText(o.shipCountry);
    shpTel->setText(o.shipTel);
    const QDate today = QDate::currentDate();
    DateTimePicker1->setDate(o.date.isValid() ? o.date : today);
    DateTimePicker2->setDate(o.dateReq.isValid() ? o.dateReq : today);
    DateTimePicker3->setDate(o.dateProm.isValid() ? o.dateProm : today);
    ComboBox2->setCurrentText(o.shipVia);
    ComboBox1->setCurrentIndex(std::max(0, ComboBox1->findData(o.store)));
    DBMemo1->setPlainText(o.memo);
    const Tcf01_dm::Supplier& s = m_dm->supplier();
    supName->setText(s.name);
    supAdr1->setText(s.adr1);
    supAdr2->setText(s.adr2);
    supCity->setText((s.city + QLatin1Char(' ') + s.postal).trimmed());
    m_filling = false;
    showTotal();
}

void Tcf01_frm::showTotal() {
    lblTotal->setText(QString::number(m_dm->order().total, 'f', 2));
}

void Tcf01_frm::showLines() {
    m_filling = true;
    DBGrid3->setRowCount(static_cast<int>(m_dm->order().lines.size()) + 1);
    m_filling = false;
    for (int row = 0; row < DBGrid3->rowCount(); ++row)
        showLine(row);
    showTotal();
}

void Tcf01_frm::showLine(int row) {
    m_filling = true;
    const bool blank = row >= m_dm->order().lines.size();
    const PurchaseOrderLine l = blank ? PurchaseOrderLine{} : m_dm->order().lines[row];
    auto set = [&](int column, const QString& text, bool editable = true) {
        setEntryCell(DBGrid3, row, column, text, editable, column >= ColQty && column <= ColTotal);
    };
    set(ColLine, blank ? m_dm->defaultLineCode() : l.lineCode.trimmed());
    set(ColItem, l.itemCode);
    set(ColDesc, l.description);
    set(ColQty, blank ? QString() : entryNumberText(l.qtyOrder));
    set(ColPrice, blank ? QString() : QString::number(l.price, 'f', 2));
    set(ColDisc, blank ? QString() : entryNumberText(l.discount));
    set(ColTotal, blank ? QString() : QString::number(l.total, 'f', 2), false);
    set(ColDate, l.antDelDate.isValid() ? QLocale().toString(l.antDelDate, QLocale::ShortFormat)
                                        : QString());
    m_filling = false;
}

void Tcf01_frm::readHeader() {
    PurchaseOrder& o = m_dm->order();
    o.shipName = shpName->text();
    o.shipAdr1 = shpAdr1->text();
    o.shipAdr2 = shpAdr2->text();
    o.shipCity = shpCity->text();
    o.shipProv = shpProv->text();
    o.shipPostal = shpPostal->text();
    o.shipCountry = shpCountry->text();
    o.shipTel = shpTel->text();
    o.date = DateTimePicker1->date();
    o.dateReq = DateTimePicker2->date();
    o.dateProm = DateTimePicker3->date();
    o.shipVia = ComboBox2->currentText();
    o.memo = DBMemo1->toPlainText();
}

void Tcf01_frm::acceptSupplier() {
    SpinEdit1->setValue(m_dm->copies());
    Set_Fields_State(true);
    GroupBox2->setVisible(true);
    Client_code->setText(m_dm->order().supplier);
    showHeader();
}

void Tcf01_frm::Client_codeExit() {
    if (Client_code->text().trimmed().isEmpty() || leavingToSkipped() || m_dm->hasLines())
        return;
    Reprint_btn->setEnabled(false);
    switch (m_dm->setSupplier(Client_code->text())) {
    case Tcf01_dm::SupplierOutcome::Accepted:
        acceptSupplier();
        return;
    case Tcf01_dm::SupplierOutcome::Unknown:
        break;
    case Tcf01_dm::SupplierOutcome::Inactive:
        showInformation(msg("cf01.inactiveSupplier"), this);
        break;
    case Tcf01_dm::SupplierOutcome::EmailWithoutSender:
        showInformation(message(Cf01Line::EmailWithoutSender), this);
        break;
    }
    Client_code->setFocus();
}

void Tcf01_frm::Search_btnClick() {
    if (m_dm->hasLines())
        return;
    const QString chosen = pickCode(PickKind::Supplier, {.company = m_company.get(),
                                                         .owner = this,
                                                         .preset = Client_code->text(),
                                                         .presetMeansNone = true});
    if (chosen.isEmpty())
        return;
    Client_code->setText(chosen);
    Client_codeExit();
}

void Tcf01_frm::Order_noExit() {
    if (Order_no->text().trimmed().isEmpty() || leavingToSkipped() || m_dm->changing())
        return;
    switch (m_dm->recall(Order_no->text())) {
    case Tcf01_dm::RecallOutcome::Recalled:
        Order_no->setText(m_dm->order().number);
        Order_no->setEnabled(false);
        Reprint_btn->setEnabled(false);
        Client_code->setText(m_dm->order().supplier);
        Client_code->setReadOnly(true);
        acceptSupplier();
        showLines();
        Accept_btn->setEnabled(true);
        for (int i = 0; i < m_dm->recalledBelowMinimum(); ++i)
            showInformation(message(Cf01Line::BelowMinimumOrder), this);
        return;
    case Tcf01_dm::RecallOutcome::NotFound:
        showInformation(message(Cf01Line::OrderNotFound), this);
        break;
    case Tcf01_dm::RecallOutcome::NotANumber:
        showError(msg("cf01.notANumber"), this);
        break;
    case Tcf01_dm::RecallOutcome::Locked:
        showLockHolder(m_dm->lockHolder());
        break;
    case Tcf01_dm::RecallOutcome::EmailWithoutSender:
        showInformation(message(Cf01Line::EmailWithoutSender), this);
        Client_code->setFocus();
        return;
    }
    Order_no->setFocus();
}

void Tcf01_frm::BitBtn1Click() {
    if (m_dm->changing())
        return;
    const QString chosen =
        pickCode(PickKind::PurchaseOrder,
                 {.company = m_company.get(), .owner = this, .presetMeansNone = true});
    if (chosen.isEmpty())
        return;
    Order_no->setText(chosen);
    Order_noExit();
}

void Tcf01_frm::charge_toExit() {
    if (leavingToSkipped() || charge_to->text().trimmed() == m_dm->order().shipTo.trimmed())
        return;
    readHeader(); // what was typed in the other boxes stays
    if (m_dm->setShipTo(charge_to->text())) {
        showHeader();
        return;
    }
    showInformation(message(Cf01Line::ShipToUnknown), this);
    charge_to->setFocus();
}

void Tcf01_frm::BitBtn2Click() {
    const QString chosen = pickCode(PickKind::Client, {.company = m_company.get(),
                                                       .owner = this,
                                                       .preset = charge_to->text(),
                                                       .presetMeansNone = true});
    if (chosen.isEmpty() || chosen == m_dm->order().shipTo)
        return;
    readHeader();
    if (m_dm->setShipTo(chosen))
        showHeader();
}

void Tcf01_frm::ComboBox1Change() {
    if (m_filling)
        return;
    if (const std::optional<Cf01Line> refused = m_dm->setStore(ComboBox1->currentData().toInt())) {
        showInformation(message(*refused), this);
        m_filling = true;
        ComboBox1->setCurrentIndex(std::max(0, ComboBox1->findData(m_dm->order().store)));
        m_filling = false;
    }
}

void Tcf01_frm::cellTyped(int row, int column) {
    if (m_dm->order().supplier.isEmpty()) {
        showLine(row);
        Client_code->setFocus();
        return;
    }
    QTableWidgetItem* item = DBGrid3->item(row, column);
    const QString text = item ? item->text().trimmed() : QString();
    if (row >= m_dm->order().lines.size()) {
        if (text.isEmpty())
            return;
        m_dm->appendLine();
        m_filling = true;
        DBGrid3->insertRow(DBGrid3->rowCount());
        m_filling = false;
        showLine(DBGrid3->rowCount() - 1);
    }
    std::optional<Cf01Line> note;
    switch (column) {
    case ColLine:
    case ColItem: {
        const QString line = DBGrid3->item(row, ColLine) ? DBGrid3->item(row, ColLine)->text() : "";
        const QString code = DBGrid3->item(row, ColItem) ? DBGrid3->item(row, ColItem)->text() : "";
        PurchaseOrderLine& l = m_dm->order().lines[row];
        if (column == ColLine || code.isEmpty()) {
            l.lineCode = line.trimmed();
            break;
        }
        const Tcf01_dm::ItemOutcome o = m_dm->setItem(row, line, code);
        if (o.inactive)
            showInformation(msg("cf01.inactiveProduct"), this);
        if (o.line)
            showInformation(message(*o.line), this);
        if (o.lineDropped) {
            showLines();
            return;
        }
        if (o.filled)
            ShowLineStockStatus(row);
        break;
    }
    case ColDesc:
        m_dm->setDescription(row, item ? item->text() : QString());
        break;
    case ColQty:
        note = m_dm->setQuantity(row, QLocale().toDouble(text));
        break;
    case ColPrice:
        m_dm->setPrice(row, QLocale().toDouble(text));
        break;
    case ColDisc:
        m_dm->setDiscount(row, QLocale().toDouble(text));
        break;
    case ColDate:
        m_dm->order().lines[row].antDelDate = QLocale().toDate(text, QLocale::ShortFormat);
        break;
    default:
        break;
    }
    showLine(row);
    showTotal();
    Accept_btn->setEnabled(m_dm->hasLines());
    Client_code->setReadOnly(m_dm->hasLines());
    if (note)
        showInformation(message(*note), this);
}

void Tcf01_frm::deleteCurrentLine() {
    const int row = DBGrid3->currentRow();
    if (row < 0 || row >= m_dm->order().lines.size())
        return;
    m_dm->deleteLine(row);
    showLines();
    if (!m_dm->hasLines()) {
        for (int i : {1, 3, 5, 7})
            StatusBar2->setPanelText(i, QString());
        Accept_btn->setEnabled(false);
        Client_code->setReadOnly(false);
    }
}

void Tcf01_frm::ShowLineStockStatus(int row) {
    const std::optional<LineStockStatus> st = m_dm->stockStatus(row);
    if (!st)
        return;
    StatusBar2->setPanelText(1, entryNumberText(st->available));
    StatusBar2->setPanelText(3, entryNumberText(st->upToMin));
    StatusBar2->setPanelText(5, entryNumberText(st->upToMax));
    StatusBar2->setPanelText(7, st->um);
}

void Tcf01_frm::SelectProductsClick() {
    if (!m_dm->canSelectProductsNeeded())
        return;
    Select_frm->FormActivate();
    execModal(*Select_frm);
    showLines();
    Accept_btn->setEnabled(m_dm->hasLines());
    Client_code->setReadOnly(m_dm->hasLines());
}

void Tcf01_frm::AcceptClick() {
    if (!m_dm->hasLines())
        return;
    readHeader();
    for (QPushButton* b : {Accept_btn, Cancel_btn, Exit_btn, Help_btn})
        b->setEnabled(false);
    struct Enable {
        Tcf01_frm* f;
        ~Enable() {
            for (QPushButton* b : {f->Cancel_btn, f->Exit_btn, f->Help_btn})
                b->setEnabled(true);
        }
    } enable{this};
    const int copies = SpinEdit1->value();
    const QString number = m_dm->accept();
    if (chkDisplayPO->isChecked())
        showInformation(message(Cf01Line::OrderPosted) + number, this);
    PrintPurchaseOrder(number, copies);
    newOrder();
}

PurchaseOrderOutput& Tcf01_frm::output() {
    if (!m_output) {
        layouts::DocumentOutputPlace place;
        place.companyFolder = companyFolder(MainLink.drive, ModuleLink.comp);
        place.language = MainLink.language;
        place.owner = this;
        place.companyRow = layouts::readCompanyRow(m_system, ModuleLink.comp.toInt());
        const QString settings =
            QDir(MainLink.pgmdrive).filePath(QString::fromLatin1(DefaultInfo::FileName));
        m_output = std::make_unique<PurchaseOrderOutput>(*m_company, std::move(place), [settings] {
            return printerOfRow(DefaultInfo(settings), PurchaseOrdersRow);
        });
    }
    return *m_output;
}

void Tcf01_frm::PrintPurchaseOrder(const QString& number, int copies) {
    // The order is posted: a print or mail that fails is told and the entry goes on to a new
    // order, so the posted one is never accepted twice.
    try {
        output().output(number, Print_document_check->isChecked(), copies);
    } catch (const Error& e) {
        showWarning(e.message(), this);
    }
}

void Tcf01_frm::enableButtons(bool enabled) {
    for (QPushButton* b : {Cancel_btn, Exit_btn, Help_btn, Email_btn, Reprint_btn})
        b->setEnabled(enabled);
}

void Tcf01_frm::Email_btnClick() {
    const QString address = m_dm->supplier().email.trimmed();
    if (!address.isEmpty())
        QDesktopServices::openUrl(mailtoUrl(address));
}

void Tcf01_frm::Reprint_btnClick() {
    enableButtons(false);
    Accept_btn->setEnabled(false);
    struct Enable {
        Tcf01_frm* f;
        ~Enable() {
            f->enableButtons(true);
            f->Accept_btn->setEnabled(false);
        }
    } enable{this};
    const QString chosen =
        pickCode(PickKind::PurchaseOrder,
                 {.company = m_company.get(), .owner = this, .presetMeansNone = true});
    if (chosen.trimmed().isEmpty())
        return;
    output().reprint(chosen, SpinEdit1->value(), msg("cf01.mailQuestion"));
}

void Tcf01_frm::CancelClick() {
    newOrder();
}

void Tcf01_frm::FormKeyDown(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_F2:
        if (Client_code->hasFocus())
            runGuarded([this] { Search_btnClick(); });
        else if (Order_no->hasFocus())
            runGuarded([this] { BitBtn1Click(); });
        else if (charge_to->hasFocus())
            runGuarded([this] { BitBtn2Click(); });
        else if (DBGrid3->hasFocus() && !m_dm->order().supplier.isEmpty())
            runGuarded([this] {
                // The product list: the chosen product goes into the current line as typed.
                pickProductIntoGrid(this, *m_company, DBGrid3, std::max(0, DBGrid3->currentRow()),
                                    ColLine, ColItem, m_filling);
            });
        return;
    case Qt::Key_F1:
        runGuarded([&] { showScreenHelp(QStringLiteral("cf01_frm")); });
        return;
    case Qt::Key_Delete:
        if (DBGrid3->hasFocus() && (key->modifiers() & Qt::ControlModifier)) {
            runGuarded([this] { deleteCurrentLine(); });
            return;
        }
        break;
    case Qt::Key_Escape:
        if (DBGrid3->hasFocus())
            return;
        break;
    default:
        break;
    }
    TfrmVeltMain::FormKeyDown(key);
}

void Tcf01_frm::closeEvent(QCloseEvent* event) {
    runGuarded([this] { m_dm->NewPurchaseOrder(); }); // releases a recalled order's lock
    TfrmVeltMain::closeEvent(event);
}

} // namespace orvel::purchasing
