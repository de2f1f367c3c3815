#include "purchasing/cf02_frm.h"

#include "forms/exceptionlog.h"
#include "forms/rangeform.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "foundation/mailurl.h"
#include "inventory/productkey.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "purchasing/entrywidgets.h"
#include "shell/modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace orvel::purchasing {

namespace {

// The texts of the receipt entry's message lines, in line order (the language tables
// translate them).
const char* const Cf02Messages = "This packing slip number is already used by another receipt.\n"
                                 "A line taken from the purchase order cannot be deleted.\n"
                                 "A kit cannot be received: receive its components.\n"
                                 "Enter the packing slip number.\n"
                                 "\n"
                                 " - Store \n"
                                 "\n"
                                 "This purchase order does not exist.\n"
                                 "This serial number is already given for this product.\n"
                                 "This serial number is already in stock for this product.\n"
                                 "A serial number is missing.\n"
                                 "\n"
                                 "\n"
                                 "The range does not hold as many numbers as units received.";

// Columns of the lines grid.
enum Cf02Column { RcLine, RcItem, RcDesc, RcQtyOrder, RcQtyReceived, RcPrice, RcTotal };

QHBoxLayout* cf02ButtonBar(std::initializer_list<QPushButton*> buttons) {
    auto* bar = new QHBoxLayout;
    bar->addStretch();
    for (QPushButton* b : buttons)
        bar->addWidget(b);
    return bar;
}

} // namespace

// ---- "Which store"

TStore_frm::TStore_frm(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("TStore_frm"));
    setWindowTitle(QStringLiteral("Which store"));
    auto* page = new QVBoxLayout(this);
    Label1 = withObjectName(
        new QLabel(QStringLiteral("Select the store where the inventory is being received"), this),
        "Label1");
    ComboBox1 = withObjectName(new QComboBox(this), "ComboBox1");
    OKBtn = entryButton(this, "OKBtn", "Ok");
    page->addWidget(Label1);
    page->addWidget(ComboBox1);
    page->addLayout(cf02ButtonBar({OKBtn}));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    resize(420, 130);
}

void TStore_frm::fill(const QList<EntryStore>& stores, int selected) {
    ComboBox1->clear();
    for (const EntryStore& s : stores)
        ComboBox1->addItem(QStringLiteral("%1 - %2").arg(s.number).arg(s.name), s.number);
    ComboBox1->setCurrentIndex(std::max(0, ComboBox1->findData(selected)));
}

int TStore_frm::store() const {
    return ComboBox1->currentData().toInt();
}

void TStore_frm::FormKeyDown(QKeyEvent* key) {
    if (key->key() == Qt::Key_Escape)
        return;
    TfrmSubVeltMain::FormKeyDown(key);
}

// ---- The receive-by dialog

Tcf02_frm2::Tcf02_frm2(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("Tcf02_frm2"));
    setWindowTitle(QStringLiteral("Dialog"));
    auto* page = new QVBoxLayout(this);
    RadioGroup1 = withObjectName(new TRadioGroup(this), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Perform stock receipt by"));
    RadioGroup1->setItems(
        {QStringLiteral("Item by item"), QStringLiteral("Complete Purchase order")});
    RadioGroup1->setItemIndex(0);
    OKBtn = entryButton(this, "OKBtn", "OK");
    page->addWidget(RadioGroup1);
    page->addLayout(cf02ButtonBar({OKBtn}));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    resize(340, 160);
}

ReceiveBy Tcf02_frm2::receiveBy() const {
    return RadioGroup1->itemIndex() == 1 ? ReceiveBy::CompleteOrder : ReceiveBy::ItemByItem;
}

// ---- "Enter serial numbers"

Tcf02_serial_frm::Tcf02_serial_frm(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("Tcf02_serial_frm"));
    setWindowTitle(QStringLiteral("Enter serial numbers"));
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* page = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    Label1 = withObjectName(new QLabel(QStringLiteral("Product code:"), this), "Label1");
    Label2 = withObjectName(new QLabel(QStringLiteral("Description:"), this), "Label2");
    Label3 =
        withObjectName(new QLabel(QStringLiteral("Number of items received:"), this), "Label3");
    ProductCode = new QLabel(this);
    Description = new QLabel(this);
    Units = new QLabel(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ProductCode, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Description, 1, 1);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Units, 2, 1);
    grid->setColumnStretch(1, 1);
    page->addLayout(grid);
    DBGrid1 = withObjectName(new QTableWidget(0, 2, this), "DBGrid1");
    DBGrid1->setHorizontalHeaderLabels({"Count", "Serial number"});
    DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    DBGrid1->setColumnWidth(0, 70);
    DBGrid1->verticalHeader()->hide();
    page->addWidget(DBGrid1, 1);
    Button3 = entryButton(this, "Button3", "Range");
    Button1 = entryButton(this, "Button1", "Accept");
    Button2 = entryButton(this, "Button2", "Cancel");
    auto* bar = new QHBoxLayout;
    bar->addWidget(Button3);
    bar->addStretch();
    bar->addWidget(Button1);
    bar->addWidget(Button2);
    page->addLayout(bar);
    RangeFrm = new TRangeFrm(this);
    connect(DBGrid1, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_filling && column == 1)
            runGuarded([&] { serialTyped(row); });
    });
    connect(Button1, &QPushButton::clicked, this,
            guardedHandler(this, &Tcf02_serial_frm::Button1Click));
    connect(Button2, &QPushButton::clicked, this,
            guardedHandler(this, &Tcf02_serial_frm::Button2Click));
    connect(Button3, &QPushButton::clicked, this,
            guardedHandler(this, &Tcf02_serial_frm::Button3Click));
    resize(480, 420);
}

void Tcf02_serial_frm::setLine(Tcf02_dm* dm, int row, std::function<QString(Cf02Line)> message) {
    m_dm = dm;
    m_row = row;
    m_message = std::move(message);
    m_cancelled = false;
    const StockReceiptLine& l = dm->receipt().lines[row];
    ProductCode->setText(l.lineCode.trimmed() + QLatin1Char(' ') + l.itemCode);
    Description->setText(l.description);
    Units->setText(entryNumberText(l.qtyReceived));
    showSerials();
}

void Tcf02_serial_frm::showSerials() {
    const QStringList& serials = m_dm->receipt().lines[m_row].serials;
    m_filling = true;
    DBGrid1->setRowCount(static_cast<int>(serials.size()));
    for (int i = 0; i < serials.size(); ++i) {
        auto* count = new QTableWidgetItem(QString::number(i + 1));
        count->setFlags(count->flags() & ~Qt::ItemIsEditable);
        DBGrid1->setItem(i, 0, count);
        DBGrid1->setItem(i, 1, new QTableWidgetItem(serials[i]));
    }
    m_filling = false;
    if (!serials.isEmpty())
        DBGrid1->setCurrentCell(0, 1);
}

void Tcf02_serial_frm::serialTyped(int row) {
    QTableWidgetItem* item = DBGrid1->item(row, 1);
    if (!item)
        return;
    if (const std::optional<Cf02Line> refused = m_dm->typeSerial(m_row, row, item->text())) {
        showInformation(m_message(*refused), this);
        m_filling = true;
        item->setText(m_dm->receipt().lines[m_row].serials.value(row));
        m_filling = false;
        DBGrid1->setFocus();
    }
}

void Tcf02_serial_frm::Button1Click() {
    m_cancelled = false;
    if (!m_dm->serialsComplete(m_row)) {
        showInformation(m_message(Cf02Line::SerialMissing), this);
        DBGrid1->setFocus();
        return;
    }
    done(QDialog::Accepted);
}

void Tcf02_serial_frm::Button2Click() {
    m_cancelled = true;
    done(QDialog::Rejected);
}

void Tcf02_serial_frm::Button3Click() {
    for (;;) {
        if (execModal(*RangeFrm) != QDialog::Accepted)
            return;
        switch (m_dm->fillRange(m_row, RangeFrm->FromNum->text(), RangeFrm->ToNum->text())) {
        case RangeOutcome::NotANumber:
            continue;
        case RangeOutcome::WrongSize:
            showInformation(m_message(Cf02Line::RangeSize), this);
            continue;
        case RangeOutcome::Refused:
            showSerials();
            showInformation(m_message(m_dm->refusal()), this);
            return;
        case RangeOutcome::Filled:
            showSerials();
            return;
        }
    }
}

// ---- "Stock receipts entry"

Tcf02_frm::Tcf02_frm(QWidget* parent)
    : Tcf02_frm(openCompanyConnectionString(), Co_DataModule->Database2,
                Co_DataModule->recordLocks(), parent) {}

Tcf02_frm::Tcf02_frm(const QString& companyConnection, Connection& system, RecordLocks& locks,
                     QWidget* parent)
    : TfrmVeltMain(parent) {
    setObjectName(QStringLiteral("Tcf02_frm"));
    setWindowTitle(QStringLiteral("Stock receipts entry"));
    m_company = std::make_unique<Connection>(companyConnection);
    m_dm = std::make_unique<Tcf02_dm>(*m_company, system, locks,
                                      EntrySession{ModuleLink.session_id, ModuleLink.user,
                                                   ModuleLink.username, ModuleLink.comp,
                                                   MainLink.language});
    build();
    Store_frm = new TStore_frm(this);
    ReceiveBy_frm = new Tcf02_frm2(this);
    Serial_frm = new Tcf02_serial_frm(this);
}

Tcf02_frm::~Tcf02_frm() = default;

void Tcf02_frm::build() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);

    auto* top = new QGridLayout;
    Client_code = entryEdit("Client_code", 10, 110, central);
    BitBtn2 = entryListButton("BitBtn2", central);
    BitBtn2->setToolTip(QStringLiteral("List of suppliers"));
    Order_no = entryEdit("Order_no", 10, 110, central);
    BitBtn1 = entryListButton("BitBtn1", central);
    BitBtn1->setToolTip(QStringLiteral("List of purchase orders"));
    packing_slip = entryEdit("packing_slip", 10, 110, central);
    VeltranaDBEdit2 = withObjectName(new QDateEdit(central), "VeltranaDBEdit2");
    VeltranaDBEdit2->setCalendarPopup(true);
    VeltranaDBEdit2->setMinimumWidth(130);
    auto row = [&](QWidget* a, QWidget* b = nullptr) {
        auto* w = new QWidget(central);
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(a);
        if (b)
            l->addWidget(b);
        l->addStretch();
        return w;
    };
    top->addWidget(entryLabel(Labels, central, "Supplier"), 0, 0);
    top->addWidget(row(Client_code, BitBtn2), 0, 1);
    top->addWidget(entryLabel(Labels, central, "Order number"), 1, 0);
    top->addWidget(row(Order_no, BitBtn1), 1, 1);
    top->addWidget(entryLabel(Labels, central, "Packing slip #"), 2, 0);
    top->addWidget(row(packing_slip), 2, 1);
    top->addWidget(entryLabel(Labels, central, "Date"), 3, 0);
    top->addWidget(row(VeltranaDBEdit2), 3, 1);

    auto* supplier = new QVBoxLayout;
    DBText1 = new QLabel(central);
    QFont bold = DBText1->font();
    bold.setBold(true);
    DBText1->setFont(bold);
    DBText2 = new QLabel(central);
    DBText3 = new QLabel(central);
    DBText4 = new QLabel(central);
    DBText5 = new QLabel(central);
    for (QLabel* l : {DBText1, DBText2, DBText3, DBText4, DBText5})
        supplier->addWidget(l);
    SpeedButton2 = entryButton(central, "SpeedButton2", "E-Mail to", 13);
    supplier->addWidget(SpeedButton2, 0, Qt::AlignLeft);
    supplier->addStretch();
    top->addLayout(supplier, 0, 2, 4, 1);
    top->setColumnStretch(2, 1);

    auto* comments = new QVBoxLayout;
    comments->addWidget(entryLabel(Labels, central, "Comments"));
    DBMemo1 = withObjectName(new QPlainTextEdit(central), "DBMemo1");
    DBMemo1->setFixedHeight(90);
    comments->addWidget(DBMemo1);
    top->addLayout(comments, 0, 3, 4, 1);
    top->setColumnStretch(3, 1);
    page->addLayout(top);

    DBGrid3 = withObjectName(new QTableWidget(1, 7, central), "DBGrid3");
    DBGrid3->setHorizontalHeaderLabels(
        {"Line", "Item", "Description", "Qty to receive", "Qty received", "Cost", "Total"});
    DBGrid3->horizontalHeader()->setSectionResizeMode(RcDesc, QHeaderView::Stretch);
    DBGrid3->setColumnWidth(RcLine, 60);
    DBGrid3->setColumnWidth(RcItem, 130);
    DBGrid3->setColumnWidth(RcQtyOrder, 120);
    DBGrid3->setColumnWidth(RcQtyReceived, 120);
    DBGrid3->setColumnWidth(RcPrice, 100);
    DBGrid3->setColumnWidth(RcTotal, 100);
    page->addWidget(DBGrid3, 1);

    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(entryLabel(Labels, central, "Total:"));
    DBText7 = new QLabel(central);
    DBText7->setMinimumWidth(110);
    DBText7->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBText7->setFont(bold);
    totals->addWidget(DBText7);
    page->addLayout(totals);

    Accept_btn = entryButton(central, "Accept_btn", "Accept");
    Cancel_btn = entryButton(central, "Cancel_btn", "Cancel", 13);
    Help_btn = entryButton(central, "Help_btn", "Help", 13);
    Exit_btn = entryButton(central, "Exit_btn", "Exit", 13);
    auto* bar = new QHBoxLayout;
    bar->addWidget(Accept_btn);
    bar->addWidget(Cancel_btn);
    bar->addStretch();
    bar->addWidget(Help_btn);
    bar->addWidget(Exit_btn);
    page->addLayout(bar);

    IntlStrings1 = withObjectName(new QPlainTextEdit(central), "IntlStrings1");
    IntlStrings1->setPlainText(QString::fromUtf8(Cf02Messages));
    IntlStrings1->hide();

    connect(Client_code, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tcf02_frm::Client_codeExit));
    connect(Order_no, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tcf02_frm::Order_noExit));
    connect(packing_slip, &TVeltranaCustomMaskEdit::entered, this,
            guardedHandler(this, &Tcf02_frm::packing_slipEnter));
    connect(packing_slip, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tcf02_frm::packing_slipExit));
    connect(BitBtn2, &QToolButton::clicked, this, guardedHandler(this, &Tcf02_frm::BitBtn2Click));
    connect(BitBtn1, &QToolButton::clicked, this, guardedHandler(this, &Tcf02_frm::BitBtn1Click));
    connect(DBGrid3, &QTableWidget::cellChanged, this, [this](int r, int column) {
        if (!m_filling)
            runGuarded([&] { cellTyped(r, column); });
    });
    connect(Accept_btn, &QPushButton::clicked, this, guardedHandler(this, &Tcf02_frm::AcceptClick));
    connect(Cancel_btn, &QPushButton::clicked, this, guardedHandler(this, &Tcf02_frm::CancelClick));
    connect(SpeedButton2, &QPushButton::clicked, this,
            guardedHandler(this, &Tcf02_frm::SpeedButton2Click));
    connect(Exit_btn, &QPushButton::clicked, this, &QWidget::close);
    connect(Help_btn, &QPushButton::clicked, this,
            [] { runGuarded([&] { showScreenHelp(QStringLiteral("cf02_frm")); }); });
    resize(980, 640);
}

void Tcf02_frm::FormActivate() {
    if (m_activated)
        return;
    m_activated = true;
    const QString table = QStringLiteral("cf02") + MainLink.LangStr;
    for (QWidget* w :
         QList<QWidget*>{this, Store_frm, ReceiveBy_frm, Serial_frm, Serial_frm->RangeFrm})
        TranslateForm(w, table);
    m_caption = windowTitle();
    m_dm->open();
    newReceipt();
    Store_frm->fill(m_dm->stores(), m_dm->defaultStore());
    showStoreCaption();
}

QString Tcf02_frm::message(Cf02Line line) const {
    return memoLines(IntlStrings1->toPlainText()).value(static_cast<int>(line));
}

void Tcf02_frm::showStoreCaption() {
    const int store = m_dm->receipt().store ? m_dm->receipt().store : Store_frm->store();
    setWindowTitle(m_caption + message(Cf02Line::StoreCaption) + QString::number(store));
}

void Tcf02_frm::newReceipt() {
    m_dm->NewStockReceipt();
    Set_Fields_State(true);
    Client_code->clear();
    Client_code->setReadOnly(false);
    Client_code->setEnabled(true);
    BitBtn2->setEnabled(true);
    Order_no->clear();
    Order_no->setReadOnly(false);
    Order_no->setEnabled(true);
    packing_slip->clear();
    DBMemo1->clear();
    VeltranaDBEdit2->setDate(QDate::currentDate());
    showSupplier();
    showLines();
    Accept_btn->setEnabled(false);
    Client_code->setFocus();
}

void Tcf02_frm::Set_Fields_State(bool enabled) {
    for (QWidget* w :
         QList<QWidget*>{Client_code, Order_no, packing_slip, DBMemo1, VeltranaDBEdit2, DBGrid3})
        w->setEnabled(enabled);
}

void Tcf02_frm::showSupplier() {
    const EntrySupplier& s = m_dm->supplier();
    const bool known = !s.code.isEmpty();
    DBText1->setText(s.name);
    DBText2->setText(s.adr1);
    DBText3->setText(s.adr2);
    DBText4->setText(s.city);
    DBText5->setText(s.postal);
    for (QLabel* l : {DBText1, DBText2, DBText3, DBText4, DBText5})
        l->setVisible(known);
    SpeedButton2->setEnabled(known && !s.email.isEmpty());
}

void Tcf02_frm::showTotal() {
    DBText7->setText(QString::number(m_dm->receipt().total(), 'f', 2));
}

void Tcf02_frm::showLines() {
    m_filling = true;
    DBGrid3->setRowCount(static_cast<int>(m_dm->receipt().lines.size()) + 1);
    m_filling = false;
    for (int r = 0; r < DBGrid3->rowCount(); ++r)
        showLine(r);
    showTotal();
    const bool lines = m_dm->hasLines();
    Client_code->setReadOnly(lines || m_dm->hasOrder());
    Order_no->setReadOnly(lines);
}

void Tcf02_frm::showLine(int r) {
    m_filling = true;
    const bool blank = r >= m_dm->receipt().lines.size();
    const StockReceiptLine l = blank ? StockReceiptLine{} : m_dm->receipt().lines[r];
    const bool fixed = l.fromPo;
    auto set = [&](int column, const QString& text, bool editable) {
        setEntryCell(DBGrid3, r, column, text, editable, column >= RcQtyOrder);
    };
    set(RcLine, blank ? m_dm->defaultLineCode() : l.lineCode.trimmed(), !fixed);
    set(RcItem, l.itemCode, !fixed);
    set(RcDesc, l.description, !fixed);
    set(RcQtyOrder, blank ? QString() : entryNumberText(l.qtyOrder), !fixed);
    set(RcQtyReceived, blank ? QString() : entryNumberText(l.qtyReceived), true);
    set(RcPrice, blank ? QString() : QString::number(l.price, 'f', 2), true);
    set(RcTotal, blank ? QString() : QString::number(l.total, 'f', 2), false);
    m_filling = false;
}

void Tcf02_frm::Client_codeExit() {
    if (Client_code->text().trimmed().isEmpty() || entryLeavingToSkipped() || m_dm->hasLines() ||
        m_dm->hasOrder() || !Order_no->text().trimmed().isEmpty())
        return;
    switch (m_dm->setSupplier(Client_code->text())) {
    case Tcf02_dm::SupplierOutcome::Accepted:
        Client_code->setText(m_dm->receipt().supplier);
        VeltranaDBEdit2->setDate(m_dm->receipt().date);
        showSupplier();
        return;
    case Tcf02_dm::SupplierOutcome::Unknown:
        break;
    case Tcf02_dm::SupplierOutcome::Inactive:
        showInformation(msg("cf02.inactiveSupplier"), this);
        break;
    }
    Client_code->setFocus();
}

void Tcf02_frm::BitBtn2Click() {
    if (m_dm->hasLines() || m_dm->hasOrder())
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

void Tcf02_frm::Order_noExit() {
    if (Order_no->text().trimmed().isEmpty()) {
        BitBtn2->setEnabled(true);
        return;
    }
    if (entryLeavingToSkipped() || m_dm->hasLines())
        return;
    switch (m_dm->chooseOrder(Order_no->text())) {
    case Tcf02_dm::OrderOutcome::Chosen:
        Order_no->setText(m_dm->receipt().orderNumber);
        Order_no->setEnabled(false);
        Client_code->setText(m_dm->receipt().supplier);
        Client_code->setEnabled(false);
        BitBtn2->setEnabled(false);
        packing_slip->setFocus();
        return;
    case Tcf02_dm::OrderOutcome::NotFound:
    case Tcf02_dm::OrderOutcome::NotANumber:
        showInformation(message(Cf02Line::OrderNotFound), this);
        break;
    }
    Order_no->setFocus();
}

void Tcf02_frm::BitBtn1Click() {
    if (m_dm->hasOrder() || m_dm->hasLines())
        return;
    const QString chosen =
        pickCode(PickKind::PurchaseOrder,
                 {.company = m_company.get(), .owner = this, .presetMeansNone = true});
    if (chosen.isEmpty())
        return;
    Order_no->setText(chosen);
    Order_noExit();
}

void Tcf02_frm::chooseStore() {
    if (!m_dm->storeToChoose()) {
        showStoreCaption();
        return;
    }
    Store_frm->fill(m_dm->stores(), m_dm->defaultStore());
    execModal(*Store_frm);
    m_dm->setStore(Store_frm->store());
    showStoreCaption();
}

void Tcf02_frm::packing_slipEnter() {
    if (m_dm->receipt().supplier.isEmpty() && !m_dm->hasOrder()) {
        Client_code->setFocus();
        return;
    }
    if (!m_dm->hasOrder())
        chooseStore();
}

void Tcf02_frm::packing_slipExit() {
    if (entryLeavingToSkipped())
        return;
    const QString slip = packing_slip->text().trimmed();
    if (slip.isEmpty()) {
        if (m_dm->receipt().supplier.isEmpty() && !m_dm->hasOrder())
            Client_code->setFocus();
        return;
    }
    if (slip == m_dm->receipt().packingSlip)
        return;
    if (m_dm->setPackingSlip(slip)) {
        showInformation(message(Cf02Line::SlipUsed), this);
        packing_slip->clear();
        packing_slip->setFocus();
        return;
    }
    if (!m_dm->hasOrder() || m_dm->hasLines()) {
        VeltranaDBEdit2->setFocus();
        return;
    }
    execModal(*ReceiveBy_frm);
    m_dm->receiveOrder(ReceiveBy_frm->receiveBy());
    showStoreCaption();
    showSupplier();
    DBMemo1->setPlainText(m_dm->receipt().memo);
    VeltranaDBEdit2->setDate(m_dm->receipt().date);
    showLines();
    Accept_btn->setEnabled(m_dm->hasLines());
    DBMemo1->setFocus();
}

void Tcf02_frm::cellTyped(int r, int column) {
    if (m_dm->receipt().packingSlip.isEmpty() ||
        (m_dm->receipt().supplier.isEmpty() && !m_dm->hasOrder())) {
        showLine(r);
        (m_dm->receipt().supplier.isEmpty() ? Client_code : packing_slip)->setFocus();
        return;
    }
    QTableWidgetItem* item = DBGrid3->item(r, column);
    const QString text = item ? item->text().trimmed() : QString();
    if (r >= m_dm->receipt().lines.size()) {
        if (text.isEmpty())
            return;
        m_dm->appendLine();
        m_filling = true;
        DBGrid3->insertRow(DBGrid3->rowCount());
        m_filling = false;
        showLine(DBGrid3->rowCount() - 1);
    }
    const auto cell = [&](int c) {
        QTableWidgetItem* i = DBGrid3->item(r, c);
        return i ? i->text().trimmed() : QString();
    };
    switch (column) {
    case RcLine:
    case RcItem: {
        if (m_dm->lineProtected(r))
            break;
        if (cell(RcItem).isEmpty()) {
            m_dm->setLineCode(r, cell(RcLine));
            break;
        }
        const Tcf02_dm::ItemOutcome o = m_dm->setItem(r, cell(RcLine), cell(RcItem));
        if (o.inactive)
            showInformation(msg("cf02.inactiveProduct"), this);
        if (o.line)
            showInformation(message(*o.line), this);
        if (o.lineDropped) {
            showLines();
            Accept_btn->setEnabled(m_dm->hasLines());
            return;
        }
        break;
    }
    case RcDesc:
        m_dm->setDescription(r, item ? item->text() : QString());
        break;
    case RcQtyOrder:
        if (!m_dm->lineProtected(r))
            m_dm->receipt().lines[r].qtyOrder = QLocale().toDouble(text);
        break;
    case RcQtyReceived:
        m_dm->setQtyReceived(r, QLocale().toDouble(text));
        break;
    case RcPrice:
        m_dm->setPrice(r, QLocale().toDouble(text));
        break;
    default:
        break;
    }
    showLine(r);
    showLine(DBGrid3->rowCount() - 1); // the new line takes the last line code
    showTotal();
    Accept_btn->setEnabled(m_dm->hasLines());
    Client_code->setReadOnly(true);
    Order_no->setReadOnly(true);
}

void Tcf02_frm::deleteCurrentLine() {
    const int r = DBGrid3->currentRow();
    if (r < 0 || r >= m_dm->receipt().lines.size())
        return;
    if (const std::optional<Cf02Line> refused = m_dm->deleteLine(r)) {
        showInformation(message(*refused), this);
        return;
    }
    showLines();
    Accept_btn->setEnabled(m_dm->hasLines());
}

bool Tcf02_frm::CheckReceiptSerials() {
    for (int r : m_dm->serialRows()) {
        const bool hadRows = !m_dm->receipt().lines[r].serials.isEmpty();
        m_dm->fillSerialRows(r);
        if (m_dm->serialsComplete(r))
            continue;
        if (hadRows)
            showError(message(Cf02Line::SerialMissing), this);
        Serial_frm->setLine(m_dm.get(), r, [this](Cf02Line l) { return message(l); });
        execModal(*Serial_frm);
        if (Serial_frm->cancelled() || !m_dm->serialsComplete(r))
            return false;
    }
    return true;
}

void Tcf02_frm::AcceptClick() {
    if (!m_dm->hasLines())
        return;
    if (m_dm->receipt().packingSlip.isEmpty()) {
        showWarning(message(Cf02Line::SlipMissing), this);
        packing_slip->setFocus();
        return;
    }
    StockReceipt& r = m_dm->receipt();
    r.date = VeltranaDBEdit2->date();
    r.memo = DBMemo1->toPlainText();
    if (!CheckReceiptSerials())
        return;
    QList<QPushButton*> buttons{Accept_btn, Cancel_btn, Exit_btn, Help_btn, SpeedButton2};
    for (QPushButton* b : buttons)
        b->setEnabled(false);
    struct Enable {
        QList<QPushButton*> buttons;
        ~Enable() {
            for (QPushButton* b : buttons)
                b->setEnabled(true);
        }
    } enable{{Cancel_btn, Exit_btn, Help_btn}};
    m_dm->accept();
    newReceipt();
    Store_frm->fill(m_dm->stores(), m_dm->defaultStore());
    showStoreCaption();
}

void Tcf02_frm::CancelClick() {
    newReceipt();
    showStoreCaption();
}

void Tcf02_frm::SpeedButton2Click() {
    const QString email = m_dm->supplier().email.trimmed();
    if (!email.isEmpty())
        QDesktopServices::openUrl(mailtoUrl(email));
}

void Tcf02_frm::FormKeyDown(QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_F2:
        if (Client_code->hasFocus())
            runGuarded([this] { BitBtn2Click(); });
        else if (Order_no->hasFocus())
            runGuarded([this] { BitBtn1Click(); });
        else if (DBGrid3->hasFocus())
            runGuarded([this] {
                // The product list: the chosen product goes into the current line as typed.
                const int r = std::max(0, DBGrid3->currentRow());
                if (r >= m_dm->receipt().lines.size() || !m_dm->lineProtected(r))
                    pickProductIntoGrid(this, *m_company, DBGrid3, r, RcLine, RcItem, m_filling);
            });
        return;
    case Qt::Key_F1:
        runGuarded([&] { showScreenHelp(QStringLiteral("cf02_frm")); });
        return;
    case Qt::Key_Delete:
        if (DBGrid3->hasFocus()) {
            if (key->modifiers() & Qt::ControlModifier) {
                runGuarded([this] { deleteCurrentLine(); });
            } else if (QTableWidgetItem* item = DBGrid3->currentItem();
                       item && (item->flags() & Qt::ItemIsEditable)) {
                item->setText(QString()); // Delete empties the cell, not the line
            }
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

void Tcf02_frm::closeEvent(QCloseEvent* event) {
    runGuarded([this] { m_dm->NewStockReceipt(); }); // releases the order's lock
    TfrmVeltMain::closeEvent(event);
}

} // namespace orvel::purchasing
