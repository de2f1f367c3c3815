/*
 * Runs the entry of a stock receipt: a main screen and three small modal dialogs for the store,
 * the way of receiving and the serial numbers. The receipt itself lives in the data module behind
 * dm(); handlers pass typed values to it and then redraw fields and grid from what it holds, so a
 * refused value disappears again. Entry goes from supplier or order number to the packing slip,
 * which unlocks the lines grid. Leaving the slip of a chosen order asks how to receive it, while a
 * receipt without order may ask for a store first. On Accept, check reads date and memo,
 * CheckReceiptSerials collects missing serial numbers and save posts. newReceipt brings data
 * module and fields back to the start together.
 */
#include "purchasing/cf02_frm.h"

#include "forms/exceptionlog.h"
#include "forms/rangeform.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "inventory/productkey.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "purchasing/entrywidgets.h"
#include "shell/modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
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

// The stretch comes first and pushes the buttons to the right edge. The layout has no parent yet;
// the caller's addLayout takes ownership of it.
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

// Each entry carries its store number as item data, which store() reads back, so the visible text
// can change freely. findData gives -1 for a number that is not listed, and max turns that into
// index 0, the first store.
void TStore_frm::fill(const QList<EntryStore>& stores, int selected) {
    ComboBox1->clear();
    for (const EntryStore& s : stores)
        ComboBox1->addItem(QStringLiteral("%1 - %2").arg(s.number).arg(s.name), s.number);
    ComboBox1->setCurrentIndex(std::max(0, ComboBox1->findData(selected)));
}

// With an empty list there is no current data and the result is 0, the value showStoreCaption
// treats as no store.
int TStore_frm::store() const {
    return ComboBox1->currentData().toInt();
}

// ---- The receive-by dialog

Tcf02_frm2::Tcf02_frm2(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("Tcf02_frm2"));
    setWindowTitle(QStringLiteral("Stock receipt"));
    auto* page = new QVBoxLayout(this);
    RadioGroup1 = withObjectName(new TRadioGroup(this), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Perform stock receipt by"));
    RadioGroup1->setItems(
        {QStringLiteral("Item by item"), QStringLiteral("Complete Purchase order")});
    // Preselected so that pressing Return at once means item by item.
    RadioGroup1->setItemIndex(0);
    OKBtn = entryButton(this, "OKBtn", "OK");
    // Answered by keyboard: the arrows choose, Return presses OK.
    OKBtn->setDefault(true);
    RadioGroup1->setFocus();
    page->addWidget(RadioGroup1);
    page->addLayout(cf02ButtonBar({OKBtn}));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    resize(340, 160);
}

// Index 1 is the second entry given to setItems, so the order of those two texts must stay as it
// is. An index other than 1, including -1 for no choice, counts as item by item.
ReceiveBy Tcf02_frm2::receiveBy() const {
    return RadioGroup1->itemIndex() == 1 ? ReceiveBy::CompleteOrder : ReceiveBy::ItemByItem;
}

// ---- "Enter serial numbers"

Tcf02_serial_frm::Tcf02_serial_frm(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("Tcf02_serial_frm"));
    setWindowTitle(QStringLiteral("Enter serial numbers"));
    // Goes with the empty reject() of this class: neither the close box nor Escape ends the
    // dialog, so each way out passes through Button1Click or Button2Click and m_cancelled is up to
    // date.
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
    // cellChanged also fires when the program writes a cell. m_filling tells the two apart;
    // without it showSerials would send each number it displays back through serialTyped. Column 0
    // is just the running count and is ignored.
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

// Must be called before each showing, as the dialog object is reused and still has the row and the
// cancelled state of the previous line. It keeps a plain pointer to the data module and a row
// index, so the receipt lines must not be removed or reordered while it is open. The serial rows
// must exist already, because the grid gets one row per entry in the line's serials;
// CheckReceiptSerials calls fillSerialRows first for that reason.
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

// Rebuilds the grid from the receipt. Three serials, even empty ones, give three rows counted 1 to
// 3, and grid row i stands for entry i of the list; serialTyped relies on that match.
void Tcf02_serial_frm::showSerials() {
    const QStringList& serials = m_dm->receipt().lines[m_row].serials;
    m_filling = true;
    DBGrid1->setRowCount(static_cast<int>(serials.size()));
    for (int i = 0; i < serials.size(); ++i) {
        auto* count = new QTableWidgetItem(QString::number(i + 1));
        // The count is not data of the receipt, so its cell is locked.
        count->setFlags(count->flags() & ~Qt::ItemIsEditable);
        DBGrid1->setItem(i, 0, count);
        DBGrid1->setItem(i, 1, new QTableWidgetItem(serials[i]));
    }
    m_filling = false;
    // Puts the cursor in the first number cell, ready for typing; with no rows there is no cell to
    // select.
    if (!serials.isEmpty())
        DBGrid1->setCurrentCell(0, 1);
}

// Offers the typed number to the data module, which answers with a message line when it refuses
// it. The cell then goes back to what the receipt holds for that unit, or to empty text if the
// list has no such entry. m_filling is set around that write, otherwise restoring the cell would
// call this method again.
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

// Keeps the dialog open while a number is missing, so the Accepted result means the line's numbers
// were complete at that moment.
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
    // done() is called directly because reject() is overridden to do nothing; calling reject()
    // here would leave the dialog open.
    done(QDialog::Rejected);
}

// Asks for a range until it is filled, refused or the range dialog is cancelled. Input that is not
// a number or has the wrong size reopens the range dialog, the first without a message; the
// continue statements belong to the for loop, not to the switch. A refused range ends the loop,
// and the grid is redrawn before the message so that it shows the numbers the receipt holds at
// that point.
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

// Opens the connection once and hands it on as a shared pointer. The next constructor needs the
// same connection twice, for the data module and for the base class, which a connection created
// inside its argument list could not provide.
Tcf02_frm::Tcf02_frm(const QString& companyConnection, Connection& system, RecordLocks& locks,
                     QWidget* parent)
    : Tcf02_frm(std::make_shared<Connection>(companyConnection), system, locks, parent) {}

Tcf02_frm::Tcf02_frm(const std::shared_ptr<Connection>& company, Connection& system,
                     RecordLocks& locks, QWidget* parent)
    : TEntryScreenOf(QStringLiteral("cf02"),
                     std::make_unique<Tcf02_dm>(*company, system, locks, moduleEntrySession()),
                     company, AcceptEntryButtons, parent) {
    setWindowTitle(QStringLiteral("Stock receipts entry"));
    build();
    // The three dialogs are children of the screen: Qt deletes them with it, and they are reused
    // for each receipt, so their contents must be set again before use.
    Store_frm = new TStore_frm(this);
    ReceiveBy_frm = new Tcf02_frm2(this);
    Serial_frm = new Tcf02_serial_frm(this);
}

Tcf02_frm::~Tcf02_frm() = default;

void Tcf02_frm::build() {
    QWidget* central = this->central();
    QVBoxLayout* page = this->page();

    // Rows 0 to 3 hold the entry fields in columns 0 and 1. The supplier block in column 2 and the
    // comments in column 3 span those four rows and share the spare width equally. A further field
    // row needs the two spans raised to match.
    auto* top = new QGridLayout;
    BitBtn2 = makeSupplierBox("BitBtn2");
    BitBtn1 = makeOrderBox();
    packing_slip = entryEdit("packing_slip", 10, 110, central);
    VeltranaDBEdit2 = dateBox("VeltranaDBEdit2");
    VeltranaDBEdit2->setMinimumWidth(130);
    top->addWidget(label(central, "Supplier"), 0, 0);
    top->addWidget(boxRow({Client_code, BitBtn2}), 0, 1);
    top->addWidget(label(central, "Order number"), 1, 0);
    top->addWidget(boxRow({Order_no, BitBtn1}), 1, 1);
    top->addWidget(label(central, "Packing slip #"), 2, 0);
    top->addWidget(boxRow({packing_slip}), 2, 1);
    top->addWidget(label(central, "Date"), 3, 0);
    top->addWidget(boxRow({VeltranaDBEdit2}), 3, 1);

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
    comments->addWidget(label(central, "Comments"));
    DBMemo1 = withObjectName(new QPlainTextEdit(central), "DBMemo1");
    DBMemo1->setFixedHeight(90);
    comments->addWidget(DBMemo1);
    top->addLayout(comments, 0, 3, 4, 1);
    top->setColumnStretch(3, 1);
    page->addLayout(top);

    // The seven titles and seven widths follow the order of Cf02Column. A column added or moved
    // here must be moved in the enum too, or showLine and cellTyped would work on the wrong cells.
    makeLinesGrid(
        central, {"Line", "Item", "Description", "Qty to receive", "Qty received", "Cost", "Total"},
        {60, 130, 0, 120, 120, 100, 100});
    page->addWidget(DBGrid3, 1);

    auto* totals = new QHBoxLayout;
    totals->addStretch();
    totals->addWidget(label(central, "Total:"));
    DBText7 = new QLabel(central);
    DBText7->setMinimumWidth(110);
    DBText7->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBText7->setFont(bold);
    totals->addWidget(DBText7);
    page->addLayout(totals);
    page->addLayout(buttonRow());

    // message() finds a text by its line number, so the empty lines in Cf02Messages are
    // placeholders. Dropping one would shift the texts after it to other messages.
    IntlStrings1->setPlainText(QString::fromUtf8(Cf02Messages));

    connect(packing_slip, &TVeltranaCustomMaskEdit::entered, this,
            guardedHandler(this, &Tcf02_frm::packing_slipEnter));
    connect(packing_slip, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tcf02_frm::packing_slipExit));
    connect(SpeedButton2, &QPushButton::clicked, this,
            guardedHandler(this, &Tcf02_frm::SpeedButton2Click));
    resize(980, 640);
}

// Gives the dialogs their texts from the language's cf02 table, including the range dialog, which
// belongs to the serial number dialog and not to the screen.
void Tcf02_frm::activated() {
    const QString table = QStringLiteral("cf02") + MainLink.LangStr;
    for (QWidget* w : QList<QWidget*>{Store_frm, ReceiveBy_frm, Serial_frm, Serial_frm->RangeFrm})
        TranslateForm(w, table);
    // Read before a store is added to the title. showStoreCaption builds each title from this
    // text, so changing stores replaces the number and does not append another one.
    m_caption = windowTitle();
    dm().open();
}

// A new receipt after activation and after Accept: the store dialog back on the default store.
void Tcf02_frm::newEntry() {
    newReceipt();
    // The list has to be filled before the caption is shown, because a receipt without a store
    // takes its number from this dialog's selection.
    Store_frm->fill(dm().stores(), dm().defaultStore());
    showStoreCaption();
}

// Cancel keeps the store last chosen.
void Tcf02_frm::cancelEntry() {
    // The store dialog is deliberately not refilled here: its selection is what showStoreCaption
    // falls back on once the receipt is new.
    newReceipt();
    showStoreCaption();
}

QString Tcf02_frm::message(Cf02Line line) const {
    return memoLine(static_cast<int>(line));
}

// A store of 0 in the receipt means none is set yet, and the selection of the store dialog is
// shown instead. With the built-in texts, store 3 gives "Stock receipts entry - Store 3".
void Tcf02_frm::showStoreCaption() {
    const int store = dm().receipt().store ? dm().receipt().store : Store_frm->store();
    setWindowTitle(m_caption + message(Cf02Line::StoreCaption) + QString::number(store));
}

// The data module is reset first, since showSupplier and showLines draw from it; called earlier
// they would bring the previous receipt back on screen.
void Tcf02_frm::newReceipt() {
    dm().NewStockReceipt();
    Set_Fields_State(true);
    Client_code->clear();
    Client_code->setReadOnly(false);
    Client_code->setEnabled(true);
    // Set_Fields_State does not cover this button, and Order_noExit turns it off when an order is
    // chosen, so it has to be enabled here.
    BitBtn2->setEnabled(true);
    Order_no->clear();
    Order_no->setReadOnly(false);
    Order_no->setEnabled(true);
    packing_slip->clear();
    DBMemo1->clear();
    VeltranaDBEdit2->setDate(QDate::currentDate());
    showSupplier();
    showLines();
    // A new receipt has no lines, hence nothing to accept. The handlers that add, drop or delete
    // lines set this button again from hasLines().
    Accept_btn->setEnabled(false);
    Client_code->setFocus();
}

// Covers the entry fields and the grid but no buttons; BitBtn2, SpeedButton2 and Accept_btn are
// switched separately by the methods that know their conditions.
void Tcf02_frm::Set_Fields_State(bool enabled) {
    for (QWidget* w :
         QList<QWidget*>{Client_code, Order_no, packing_slip, DBMemo1, VeltranaDBEdit2, DBGrid3})
        w->setEnabled(enabled);
}

// An empty supplier code means no supplier is chosen; the address labels are then hidden. The
// e-mail button needs a supplier and an address as well.
void Tcf02_frm::showSupplier() {
    const EntrySupplier& s = dm().supplier();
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
    DBText7->setText(QString::number(dm().receipt().total(), 'f', 2));
}

// Redraws the grid after lines were added or removed as a group, and sets the locks that depend on
// them. Lines lock both supplier and order number; a chosen order locks the supplier even before
// it has lines. Removing the last line therefore opens the order number for typing again.
void Tcf02_frm::showLines() {
    showGridLines(static_cast<int>(dm().receipt().lines.size()));
    showTotal();
    const bool lines = dm().hasLines();
    Client_code->setReadOnly(lines || dm().hasOrder());
    Order_no->setReadOnly(lines);
}

// Draws one grid row from the receipt. A row at or past the number of lines is the blank entry
// row: with two lines, r = 2 shows the default line code and otherwise empty cells, drawn from a
// default line so that the list is not read beyond its end. On a purchase order line just the
// received quantity and the price can be edited; the total is locked on every row.
void Tcf02_frm::showLine(int r) {
    m_filling = true;
    const bool blank = r >= dm().receipt().lines.size();
    const StockReceiptLine l = blank ? StockReceiptLine{} : dm().receipt().lines[r];
    const bool fixed = l.fromPo;
    auto set = [&](int column, const QString& text, bool editable) {
        setEntryCell(DBGrid3, r, column, text, editable, column >= RcQtyOrder);
    };
    set(RcLine, blank ? dm().defaultLineCode() : l.lineCode.trimmed(), !fixed);
    set(RcItem, l.itemCode, !fixed);
    set(RcDesc, l.description, !fixed);
    set(RcQtyOrder, blank ? QString() : entryNumberText(l.qtyOrder), !fixed);
    set(RcQtyReceived, blank ? QString() : entryNumberText(l.qtyReceived), true);
    set(RcPrice, blank ? QString() : QString::number(l.price, 'f', 2), true);
    set(RcTotal, blank ? QString() : QString::number(l.total, 'f', 2), false);
    m_filling = false;
}

// Leaves the supplier alone when the field is empty, when lines or an order already fix it, or
// when an order number is typed, since the supplier then comes from that order. An accepted code
// is written back as the receipt stores it, together with the receipt's date. An unknown or
// inactive supplier brings the focus back; the unknown one gets no message from this method.
void Tcf02_frm::Client_codeExit() {
    if (Client_code->text().trimmed().isEmpty() || entryLeavingToSkipped() || dm().hasLines() ||
        dm().hasOrder() || !Order_no->text().trimmed().isEmpty())
        return;
    switch (dm().setSupplier(Client_code->text())) {
    case Tcf02_dm::SupplierOutcome::Accepted:
        Client_code->setText(dm().receipt().supplier);
        VeltranaDBEdit2->setDate(dm().receipt().date);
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

// An empty number means a receipt without order, so the supplier button is made available. Once an
// order is chosen, supplier and order number are both filled from the receipt and disabled until
// newReceipt.
void Tcf02_frm::Order_noExit() {
    if (Order_no->text().trimmed().isEmpty()) {
        BitBtn2->setEnabled(true);
        return;
    }
    if (entryLeavingToSkipped() || dm().hasLines())
        return;
    switch (dm().chooseOrder(Order_no->text())) {
    case Tcf02_dm::OrderOutcome::Chosen:
        Order_no->setText(dm().receipt().orderNumber);
        Order_no->setEnabled(false);
        Client_code->setText(dm().receipt().supplier);
        Client_code->setEnabled(false);
        BitBtn2->setEnabled(false);
        // Order_no was just disabled and cannot keep the focus, so the next field is given it
        // explicitly.
        packing_slip->setFocus();
        return;
    case Tcf02_dm::OrderOutcome::NotFound:
    case Tcf02_dm::OrderOutcome::NotANumber:
        showInformation(message(Cf02Line::OrderNotFound), this);
        break;
    }
    Order_no->setFocus();
}

void Tcf02_frm::chooseStore() {
    if (!dm().storeToChoose()) {
        showStoreCaption();
        return;
    }
    Store_frm->fill(dm().stores(), dm().defaultStore());
    // The result is not tested because the dialog's reject() does nothing: it closes through OK.
    // The dialog was refilled just before, so it opens on the default store and not on the last
    // one chosen.
    execModal(*Store_frm);
    dm().setStore(Store_frm->store());
    showStoreCaption();
}

// The slip belongs to a supplier or an order, so without either the focus goes back to the
// supplier. The store is asked here, before the slip is typed, and just for a receipt without
// order.
void Tcf02_frm::packing_slipEnter() {
    if (dm().receipt().supplier.isEmpty() && !dm().hasOrder()) {
        Client_code->setFocus();
        return;
    }
    if (!dm().hasOrder())
        chooseStore();
}

void Tcf02_frm::packing_slipExit() {
    if (entryLeavingToSkipped())
        return;
    const QString slip = packing_slip->text().trimmed();
    if (slip.isEmpty()) {
        if (dm().receipt().supplier.isEmpty() && !dm().hasOrder())
            Client_code->setFocus();
        return;
    }
    // An unchanged slip was handled before. Without this test, passing through the field again
    // would repeat the check and, for an order still without lines, the receive-by question.
    if (slip == dm().receipt().packingSlip)
        return;
    // True means refused: the number is already used. The field is cleared and entered again.
    if (dm().setPackingSlip(slip)) {
        showInformation(message(Cf02Line::SlipUsed), this);
        packing_slip->clear();
        packing_slip->setFocus();
        return;
    }
    if (!dm().hasOrder() || dm().hasLines()) {
        VeltranaDBEdit2->setFocus();
        return;
    }
    // Reached for an order that has no lines yet. receiveOrder changes the receipt, so the
    // caption, supplier, memo, date and lines are all redrawn from it afterwards; a comment typed
    // earlier is replaced by the receipt's memo.
    execModal(*ReceiveBy_frm);
    dm().receiveOrder(ReceiveBy_frm->receiveBy());
    showStoreCaption();
    showSupplier();
    DBMemo1->setPlainText(dm().receipt().memo);
    VeltranaDBEdit2->setDate(dm().receipt().date);
    showLines();
    Accept_btn->setEnabled(dm().hasLines());
    DBMemo1->setFocus();
}

// Takes one edited cell into the receipt. Each case stores its value through dm(), and the row is
// then redrawn from the receipt, so the cell shows what was kept and the line total follows.
void Tcf02_frm::cellTyped(int r, int column) {
    if (dm().receipt().packingSlip.isEmpty() ||
        (dm().receipt().supplier.isEmpty() && !dm().hasOrder())) {
        // Lines need a packing slip and a supplier or order first. Redrawing the row discards the
        // typed text, and the focus goes to the supplier if that is missing, otherwise to the
        // slip.
        showLine(r);
        (dm().receipt().supplier.isEmpty() ? Client_code : packing_slip)->setFocus();
        return;
    }
    QTableWidgetItem* item = DBGrid3->item(r, column);
    const QString text = item ? item->text().trimmed() : QString();
    // The callback appends a receipt line for text typed in the blank row. Everything below
    // indexes the receipt with r, so it must not run when this answers false.
    if (!takeTypedLine(r, static_cast<int>(dm().receipt().lines.size()), text,
                       [this] { dm().appendLine(); }))
        return;
    switch (column) {
    case RcLine:
    case RcItem: {
        if (dm().lineProtected(r))
            break;
        // Without an item there is no product to look up, and the line code alone is stored.
        // Otherwise code and item go to setItem together, whichever of the two cells was edited.
        if (cellText(r, RcItem).isEmpty()) {
            dm().setLineCode(r, cellText(r, RcLine));
            break;
        }
        const Tcf02_dm::ItemOutcome o = dm().setItem(r, cellText(r, RcLine), cellText(r, RcItem));
        if (o.inactive)
            showInformation(msg("cf02.inactiveProduct"), this);
        if (o.line)
            showInformation(message(*o.line), this);
        // The line is gone, so row r no longer stands for it. The whole grid is redrawn and the
        // method ends before the single-row redraw below.
        if (o.lineDropped) {
            showLines();
            Accept_btn->setEnabled(dm().hasLines());
            return;
        }
        break;
    }
    case RcDesc:
        // Takes the cell's own text, not the trimmed copy, so spaces at the ends of a description
        // are kept.
        dm().setDescription(r, item ? item->text() : QString());
        break;
    case RcQtyOrder:
        if (!dm().lineProtected(r))
            dm().receipt().lines[r].qtyOrder = QLocale().toDouble(text);
        break;
    case RcQtyReceived:
        dm().setQtyReceived(r, QLocale().toDouble(text));
        break;
    case RcPrice:
        dm().setPrice(r, QLocale().toDouble(text));
        break;
    default:
        break;
    }
    showLine(r);
    showLine(DBGrid3->rowCount() - 1); // the new line takes the last line code
    showTotal();
    Accept_btn->setEnabled(dm().hasLines());
    // At least one line exists here, so supplier and order number get the same locks showLines
    // would set, without redrawing the grid.
    Client_code->setReadOnly(true);
    Order_no->setReadOnly(true);
}

void Tcf02_frm::deleteCurrentLine() {
    const int r = DBGrid3->currentRow();
    // Rejects -1, when no row is current, and the blank entry row, which has no receipt line
    // behind it.
    if (r < 0 || r >= dm().receipt().lines.size())
        return;
    if (const std::optional<Cf02Line> refused = dm().deleteLine(r)) {
        showInformation(message(*refused), this);
        return;
    }
    showLines();
    Accept_btn->setEnabled(dm().hasLines());
}

// The row is compared with the line count first, so lineProtected is not asked about the blank
// row, which is free for a product.
bool Tcf02_frm::mayPickProduct(int row) const {
    return row >= dm().receipt().lines.size() || !dm().lineProtected(row);
}

// Delete in the grid empties the cell, not the line (Ctrl+Delete deletes the line).
bool Tcf02_frm::screenKey(QKeyEvent* key) {
    // The test below ignores modifier keys, so the base class must see the key first; otherwise
    // Ctrl+Delete would just empty a cell.
    if (TPurchaseEntryScreen::screenKey(key))
        return true;
    // While a cell is being edited the focus is in its editor and not in the grid, so Delete then
    // works on the text as usual.
    if (key->key() != Qt::Key_Delete || !DBGrid3->hasFocus())
        return false;
    if (QTableWidgetItem* item = DBGrid3->currentItem();
        item && (item->flags() & Qt::ItemIsEditable))
        item->setText(QString());
    return true;
}

// Goes through the lines that need serial numbers and opens the dialog for each incomplete one.
// False stops the saving as soon as one line is cancelled or still incomplete.
bool Tcf02_frm::CheckReceiptSerials() {
    for (int r : dm().serialRows()) {
        // Must be read before fillSerialRows creates the rows. On the first Accept a line without
        // serials opens the dialog directly; after a cancel its rows exist, so the next Accept
        // first reports that a number is missing.
        const bool hadRows = !dm().receipt().lines[r].serials.isEmpty();
        dm().fillSerialRows(r);
        if (dm().serialsComplete(r))
            continue;
        if (hadRows)
            showError(message(Cf02Line::SerialMissing), this);
        Serial_frm->setLine(&dm(), r, [this](Cf02Line l) { return message(l); });
        execModal(*Serial_frm);
        if (Serial_frm->cancelled() || !dm().serialsComplete(r))
            return false;
    }
    return true;
}

// A receipt without its packing slip is refused (a warning); the date and the memo typed are
// read before the serial numbers are asked.
std::optional<Refusal> Tcf02_frm::check() {
    if (dm().receipt().packingSlip.isEmpty()) {
        showWarning(message(Cf02Line::SlipMissing), this);
        return Refusal{.focus = packing_slip};
    }
    StockReceipt& r = dm().receipt();
    // Date and memo have no handlers that store them while typing, so this is where they enter the
    // receipt; without these two lines the posting would miss what the user typed.
    r.date = VeltranaDBEdit2->date();
    r.memo = DBMemo1->toPlainText();
    return std::nullopt;
}

// Returns no refusal in any case: what can be refused is settled earlier by check and
// CheckReceiptSerials.
std::optional<Refusal> Tcf02_frm::save() {
    postWithButtonsOff({SpeedButton2}, [this] { dm().accept(); });
    return std::nullopt;
}

void Tcf02_frm::SpeedButton2Click() {
    mailTo(dm().supplier().email.trimmed());
}

} // namespace orvel::purchasing
