/*
 * Runs the purchase order entry and its small dialog for appending the products a store is short
 * of. The order lives in the data module: handlers pass it what was typed, tell the outcome it
 * returns and redraw the boxes and grid from it. The ship-to details, dates, courier and comments
 * are the exception, as they reach the order when readHeader() copies them. An entry goes from
 * activated() and newEntry() to a supplier or a recalled order, then to its lines, save() and
 * afterSave(), which returns to newEntry(). m_filling is set while code fills widgets, so that
 * handlers testing it do not take this for the user's work.
 */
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
#include "inventory/productkey.h"
#include "picklists/pick.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"
#include "shell/recordlockdlg.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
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
    // The order of the choices matters: OKBtnClick reads index 1 as the maximum or the last cost,
    // and any other index as the minimum or the standard cost.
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
    // LineCodeExit tests for this mark through entryLeavingToSkipped(), so the user can give up
    // with a wrong line code in the box.
    setSkipsExitChecks(CancelBtn);
    bar->addStretch();
    bar->addWidget(OKBtn);
    bar->addWidget(CancelBtn);
    page->addLayout(bar);
    // Never shown: it holds the refusal text, which ValidateLineCode reads at the moment it is
    // needed, so a text replaced in the widget is the one displayed.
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

// Both pointers are borrowed and must stay valid while the dialog is in use. Before this call, or
// with nulls, any line code passes, the list button does nothing and OK appends nothing.
void TSelect_frm::setDataModule(Tcf01_dm* dm, Connection* company) {
    m_dm = dm;
    m_company = company;
}

// Must be called before each showing, because the same dialog object is used again and would
// otherwise keep the bar and the count of the last run.
void TSelect_frm::FormActivate() {
    ProgressBar1->setValue(0);
    m_appended = 0;
}

// Answers whether the code may be used; on a refusal it has already told the user and moved the
// focus back, so callers just stop. The purchasing:: prefix is needed, since this member hides the
// function of the same name that does the lookup.
bool TSelect_frm::ValidateLineCode() {
    if (!m_company || purchasing::ValidateLineCode(*m_company, LineCode->text()))
        return true;
    showInformation(memoLines(Memo1->toPlainText()).value(0), this);
    LineCode->setFocus();
    return false;
}

// The answer can be dropped here because OKBtnClick validates again before it uses the code.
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
    // An empty answer leaves the typed code alone. A chosen code is not checked here but when the
    // box is left or OK is clicked.
    if (!chosen.isEmpty())
        LineCode->setText(chosen);
}

// Appends the lines while the dialog is still open, so the bar can show progress, and closes it
// afterwards. If the append throws, the dialog stays open with its line code, as the last two
// steps are not reached.
void TSelect_frm::OKBtnClick() {
    if (!ValidateLineCode())
        return;
    // Neither button can be clicked while the lines are being appended, so the run cannot be
    // started twice or cancelled halfway.
    OKBtn->setEnabled(false);
    CancelBtn->setEnabled(false);
    // The destructor turns the buttons on again on every way out, an exception included. The
    // dialog is kept for the next use, so buttons left off would stay off.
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
                // The maximum goes first because QProgressBar ignores a value outside its range:
                // with the default maximum of 100, step 150 of 200 would not show.
                ProgressBar1->setMaximum(total);
                ProgressBar1->setValue(done);
            });
    // The dialog object outlives this showing; clearing the box makes the next one start without a
    // code. CancelBtnClick does the same.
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

// Opens the company connection itself and holds it in a shared_ptr, so that the data module and
// the screen's base work on one and the same connection.
Tcf01_frm::Tcf01_frm(const QString& companyConnection, Connection& system, RecordLocks& locks,
                     QWidget* parent)
    : Tcf01_frm(std::make_shared<Connection>(companyConnection), system, locks, parent) {}

// The data module keeps plain references to the connection, the system connection and the locks,
// so all three must outlive it. The shared pointer handed to the base is the same connection that
// is dereferenced for the module.
Tcf01_frm::Tcf01_frm(const std::shared_ptr<Connection>& company, Connection& system,
                     RecordLocks& locks, QWidget* parent)
    : TEntryScreenOf(QStringLiteral("cf01"),
                     std::make_unique<Tcf01_dm>(*company, system, locks, moduleEntrySession()),
                     company, AcceptEntryButtons, parent),
      m_system(system) {
    setWindowTitle(QStringLiteral("Purchase order entry"));
    build();
    // A child of this window, so Qt deletes it with the window. It works on this screen's own data
    // module, which is why the lines it appends appear in the order being entered.
    Select_frm = new TSelect_frm(this);
    Select_frm->setDataModule(&dm(), &this->company());
}

Tcf01_frm::~Tcf01_frm() = default;

// Creates and connects the widgets without reading any order data. The stores and couriers come in
// activated(), and newEntry() decides what is enabled. The entry buttons already exist by now:
// Exit_btn serves below as the start of the tab order.
void Tcf01_frm::build() {
    QWidget* central = this->central();
    QVBoxLayout* page = this->page();

    auto* top = new QGridLayout;
    Search_btn = makeSupplierBox("Search_btn");
    BitBtn1 = makeOrderBox();
    chkDisplayPO = withObjectName(new QCheckBox(QStringLiteral("Display purchase order"), central),
                                  "chkDisplayPO");
    chkDisplayPO->setChecked(true);
    charge_to = entryEdit("charge_to", 10, 110, central);
    BitBtn2 = entryListButton("BitBtn2", central);
    BitBtn2->setToolTip(QStringLiteral("List of clients"));
    // The list is registered for the box as well as connected to its button further down, so both
    // ways end in the same handler.
    addList(charge_to, [this] { BitBtn2Click(); });
    top->addWidget(label(central, "Supplier"), 0, 0);
    top->addWidget(boxRow({Client_code, Search_btn}), 0, 1);
    top->addWidget(label(central, "Order #"), 1, 0);
    top->addWidget(boxRow({Order_no, BitBtn1, chkDisplayPO}), 1, 1);
    top->addWidget(label(central, "Ship to"), 2, 0);
    top->addWidget(boxRow({charge_to, BitBtn2}), 2, 1);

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
    // The limit also applies to text set by code: QLineEdit cuts a longer value when showHeader()
    // fills the box, and readHeader() then copies the cut text into the order.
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
    ship->addWidget(label(GroupBox1, "Name"), 0, 0);
    ship->addWidget(shpName, 0, 1, 1, 3);
    ship->addWidget(label(GroupBox1, "Address"), 1, 0);
    ship->addWidget(shpAdr1, 1, 1, 1, 3);
    ship->addWidget(shpAdr2, 2, 1, 1, 3);
    ship->addWidget(label(GroupBox1, "City"), 3, 0);
    ship->addWidget(shpCity, 3, 1);
    ship->addWidget(label(GroupBox1, "Province"), 3, 2);
    ship->addWidget(shpProv, 3, 3);
    ship->addWidget(label(GroupBox1, "Postal code"), 4, 0);
    ship->addWidget(shpPostal, 4, 1);
    ship->addWidget(label(GroupBox1, "Country"), 4, 2);
    ship->addWidget(shpCountry, 4, 3);
    ship->addWidget(label(GroupBox1, "Telephone"), 5, 0);
    ship->addWidget(shpTel, 5, 1);
    middle->addWidget(GroupBox1, 3);

    auto* dates = new QGridLayout;
    DateTimePicker1 = dateBox("DateTimePicker1");
    DateTimePicker2 = dateBox("DateTimePicker2");
    DateTimePicker3 = dateBox("DateTimePicker3");
    ComboBox2 = withObjectName(new QComboBox(central), "ComboBox2");
    // Editable, so a courier outside the list can be typed; readHeader() takes the text, not the
    // index. The store box below is not editable and carries the store number as item data.
    ComboBox2->setEditable(true);
    ComboBox2->setMinimumWidth(160);
    ComboBox1 = withObjectName(new QComboBox(central), "ComboBox1");
    ComboBox1->setMinimumWidth(160);
    lblTotal = new QLabel(central);
    lblTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = lblTotal->font();
    bold.setBold(true);
    lblTotal->setFont(bold);
    addRows(dates, 0, 0,
            {{label(central, "Date"), DateTimePicker1},
             {label(central, "Date required"), DateTimePicker2},
             {label(central, "Date promised"), DateTimePicker3},
             {label(central, "Ship via"), ComboBox2},
             {label(central, "Which store"), ComboBox1},
             {label(central, "Total:"), lblTotal}});
    middle->addLayout(dates, 2);
    page->addLayout(middle);

    PageControl1 = withObjectName(new QTabWidget(central), "PageControl1");
    TabSheet1 = withObjectName(new QWidget, "TabSheet1");
    TabSheet2 = withObjectName(new QWidget, "TabSheet2");
    PageControl1->addTab(TabSheet1, QStringLiteral("Order"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Comments"));
    auto* lines = new QVBoxLayout(TabSheet1);
    lines->setContentsMargins(4, 4, 4, 4);
    // Titles and widths follow the order of Cf01Column. showLine() and cellTyped() address cells
    // by those numbers, so a new column means changing the enum and both lists together.
    makeLinesGrid(
        TabSheet1,
        {"Cat", "Item", "Description", "Qty ordered", "Cost price", "Disc.", "Total", "Date ant."},
        {50, 120, 0, 115, 95, 60, 95, 100});
    // With this policy Qt builds the right-click menu from the grid's own actions, so adding the
    // action is all the menu needs.
    DBGrid3->setContextMenuPolicy(Qt::ActionsContextMenu);
    SelectProducts = withObjectName(new QAction(QStringLiteral("Select products needed"), this),
                                    "SelectProducts");
    DBGrid3->addAction(SelectProducts);
    lines->addWidget(DBGrid3);
    auto* comments = new QVBoxLayout(TabSheet2);
    DBMemo1 = withObjectName(new QPlainTextEdit(TabSheet2), "DBMemo1");
    comments->addWidget(DBMemo1);
    page->addWidget(PageControl1, 1);

    Email_btn = entryButton(central, "Email_btn", "E-Mail to", 13);
    Reprint_btn = entryButton(central, "Reprint_btn", "Reprint", 13);
    Print_document_check = withObjectName(new QCheckBox(QStringLiteral("Print document"), central),
                                          "Print_document_check");
    Print_document_check->setChecked(true);
    QLabel* copiesCaption = label(central, "# Copies");
    SpinEdit1 = withObjectName(new QSpinBox(central), "SpinEdit1");
    // The spin box also clamps what code sets: a copies value of 0 from the data module would show
    // as 1, and 12 as 10.
    SpinEdit1->setRange(1, 10);
    copiesCaption->setBuddy(SpinEdit1);
    // The output choices follow Exit in the tab order, as the entry buttons are made first.
    QWidget* previous = Exit_btn;
    for (QWidget* w :
         std::initializer_list<QWidget*>{Email_btn, Reprint_btn, Print_document_check, SpinEdit1}) {
        setTabOrder(previous, w);
        previous = w;
    }
    // Accept, Cancel, Reprint, then the output choices before the stretch.
    QHBoxLayout* bar = buttonRow({Reprint_btn});
    // The position moves on with each insertion, and the spacing counts as an item too. If Reprint
    // stands at index 2, the gap goes to 3 and the e-mail button to 4.
    int at = bar->indexOf(Reprint_btn) + 1;
    bar->insertSpacing(at++, 12);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Email_btn, Print_document_check, copiesCaption, SpinEdit1})
        bar->insertWidget(at++, w);
    page->addLayout(bar);

    // Captions take the even panels and their figures the odd ones, which is why panels 1, 3, 5
    // and 7 are cleared and filled elsewhere.
    StatusBar2 =
        withObjectName(new TStatusBar({100, 70, 120, 70, 120, 70, 50, 60}, central), "StatusBar2");
    const QStringList captions{"Available:", "", "Up to min:", "", "Up to max:", "", "U-M", ""};
    for (int i = 0; i < captions.size(); ++i)
        StatusBar2->setPanelText(i, captions[i]);
    page->addWidget(StatusBar2);

    IntlStrings1->setPlainText(QString::fromUtf8(Cf01Messages));

    connect(charge_to, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tcf01_frm::charge_toExit));
    connect(BitBtn2, &QToolButton::clicked, this, guardedHandler(this, &Tcf01_frm::BitBtn2Click));
    // QComboBox emits activated when the user chooses, not when code sets the index, so filling
    // the header does not try to change the store.
    connect(ComboBox1, &QComboBox::activated, this,
            guardedHandler(this, &Tcf01_frm::ComboBox1Change));
    connect(SelectProducts, &QAction::triggered, this,
            guardedHandler(this, &Tcf01_frm::SelectProductsClick));
    // Qt also emits this when code moves the current cell and when the column changes within a
    // row. The lambda takes the first argument, the new row, which is -1 when no cell is current.
    connect(DBGrid3, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (!m_filling)
            runGuarded([&] { ShowLineStockStatus(row); });
    });
    connect(Email_btn, &QPushButton::clicked, this,
            guardedHandler(this, &Tcf01_frm::Email_btnClick));
    connect(Reprint_btn, &QPushButton::clicked, this,
            guardedHandler(this, &Tcf01_frm::Reprint_btnClick));
    resize(960, 680);
}

// open() has to run before the boxes are filled, as it reads the stores and couriers. Both boxes
// are emptied first, so a second activation does not list everything twice.
void Tcf01_frm::activated() {
    TranslateForm(Select_frm, QStringLiteral("cf01") + MainLink.LangStr);
    dm().open();
    ComboBox2->clear();
    ComboBox2->addItems(dm().shipVias());
    ComboBox1->clear();
    // The number is stored beside the text because the store is looked up by number: store 3 named
    // Main reads "3 - Main" and carries 3.
    for (const Tcf01_dm::Store& s : dm().stores())
        ComboBox1->addItem(QStringLiteral("%1 - %2").arg(s.number).arg(s.name), s.number);
}

// The enum value is itself the line index, so StoreFixed = 5 fetches the sixth line of the memo.
// Renumbering the enum without moving the texts would show the wrong message.
QString Tcf01_frm::message(Cf01Line line) const {
    return memoLine(static_cast<int>(line));
}

// A new order: the supplier box first, everything else off until a supplier is accepted.
void Tcf01_frm::newEntry() {
    // Comes first because the rest of the method displays what it leaves: an empty order, with the
    // lock of a recalled one released.
    dm().NewPurchaseOrder();
    PageControl1->setCurrentIndex(0);
    Order_no->setEnabled(true);
    Order_no->clear();
    Client_code->clear();
    // A recalled order or an order with lines made the box read-only; a new entry must be able to
    // name another supplier.
    Client_code->setReadOnly(false);
    Accept_btn->setEnabled(false);
    Reprint_btn->setEnabled(true);
    SpinEdit1->setValue(dm().copies());
    for (int i : {1, 3, 5, 7})
        StatusBar2->setPanelText(i, QString());
    showOrder();
    Set_Fields_State(false);
    GroupBox2->setVisible(false);
    Client_code->setFocus();
}

// Switches what makes sense once a supplier is known. The supplier and order number boxes are left
// out, because they are the two ways to begin an entry and must work while the rest is off.
void Tcf01_frm::Set_Fields_State(bool enabled) {
    for (QWidget* w : QList<QWidget*>{GroupBox1, DateTimePicker1, DateTimePicker2, DateTimePicker3,
                                      ComboBox2, ComboBox1, charge_to, BitBtn2, PageControl1})
        w->setEnabled(enabled);
}

void Tcf01_frm::showOrder() {
    showHeader();
    showLines();
}

// Overwrites the boxes with the order's values, so text typed since the last readHeader() is lost.
// Callers that want to keep it copy it into the order first.
void Tcf01_frm::showHeader() {
    const PurchaseOrder& o = dm().order();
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
    // QDateEdit ignores an invalid date and would go on showing the previous order's. Today stands
    // in instead, and readHeader() later stores it as the order's date.
    DateTimePicker1->setDate(o.date.isValid() ? o.date : today);
    DateTimePicker2->setDate(o.dateReq.isValid() ? o.dateReq : today);
    DateTimePicker3->setDate(o.dateProm.isValid() ? o.dateProm : today);
    ComboBox2->setCurrentText(o.shipVia);
    // findData() answers -1 for a store not in the list; the first entry is then shown. This
    // changes the display alone, as the order's store is not read back from the box by
    // readHeader().
    ComboBox1->setCurrentIndex(std::max(0, ComboBox1->findData(o.store)));
    DBMemo1->setPlainText(o.memo);
    const Tcf01_dm::Supplier& s = dm().supplier();
    supName->setText(s.name);
    supAdr1->setText(s.adr1);
    supAdr2->setText(s.adr2);
    // Trimming removes the joining space when the city or the postal code is empty.
    supCity->setText((s.city + QLatin1Char(' ') + s.postal).trimmed());
    m_filling = false;
    showTotal();
}

void Tcf01_frm::showTotal() {
    lblTotal->setText(QString::number(dm().order().total, 'f', 2));
}

void Tcf01_frm::showLines() {
    showGridLines(static_cast<int>(dm().order().lines.size()));
    showTotal();
}

// Also draws the row after the last line, for which no order line exists: it gets the proposed
// line code and otherwise empty cells. With two lines, rows 0 and 1 are read from the order and
// row 2 is blank.
void Tcf01_frm::showLine(int row) {
    m_filling = true;
    const bool blank = row >= dm().order().lines.size();
    const PurchaseOrderLine l = blank ? PurchaseOrderLine{} : dm().order().lines[row];
    auto set = [&](int column, const QString& text, bool editable = true) {
        // The last argument is true for the number columns, quantity to total. The total is the
        // one cell passed as not editable, since the data module computes it.
        setEntryCell(DBGrid3, row, column, text, editable, column >= ColQty && column <= ColTotal);
    };
    set(ColLine, blank ? dm().defaultLineCode() : l.lineCode.trimmed());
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

// Leaves out the supplier, the ship-to code and the store on purpose: those go through
// setSupplier(), setShipTo() and setStore(), which can refuse them.
void Tcf01_frm::readHeader() {
    PurchaseOrder& o = dm().order();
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

// The common end of a new supplier and a recalled order. The box takes the code held by the order
// in place of what was typed. Accept is not touched, because a new order has no line yet.
void Tcf01_frm::acceptSupplier() {
    SpinEdit1->setValue(dm().copies());
    Set_Fields_State(true);
    GroupBox2->setVisible(true);
    Client_code->setText(dm().order().supplier);
    showHeader();
}

void Tcf01_frm::Client_codeExit() {
    // An empty box is let through so the user can go on to the order number. Once there are lines
    // the supplier is settled and is not looked up again.
    if (Client_code->text().trimmed().isEmpty() || entryLeavingToSkipped() || dm().hasLines())
        return;
    // Reprinting belongs to the time before an entry begins. It goes off even if the supplier is
    // then refused, and newEntry() turns it on again.
    Reprint_btn->setEnabled(false);
    switch (dm().setSupplier(Client_code->text())) {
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
    // Reached by the three refusals. An unknown code has no message, so the returning focus is its
    // one sign.
    Client_code->setFocus();
}

void Tcf01_frm::Order_noExit() {
    // The test on changing() keeps a recalled order from being recalled again, for instance if
    // disabling the box below makes it report another exit.
    if (Order_no->text().trimmed().isEmpty() || entryLeavingToSkipped() || dm().changing())
        return;
    switch (dm().recall(Order_no->text())) {
    case Tcf01_dm::RecallOutcome::Recalled:
        Order_no->setText(dm().order().number);
        Order_no->setEnabled(false);
        Reprint_btn->setEnabled(false);
        Client_code->setText(dm().order().supplier);
        Client_code->setReadOnly(true);
        acceptSupplier();
        showLines();
        Accept_btn->setEnabled(true);
        // One message for each line below its minimum, so three such lines give three messages.
        // They come last, when the order is already on the screen.
        for (int i = 0; i < dm().recalledBelowMinimum(); ++i)
            showInformation(message(Cf01Line::BelowMinimumOrder), this);
        return;
    case Tcf01_dm::RecallOutcome::NotFound:
        showInformation(message(Cf01Line::OrderNotFound), this);
        break;
    case Tcf01_dm::RecallOutcome::NotANumber:
        showError(msg("cf01.notANumber"), this);
        break;
    case Tcf01_dm::RecallOutcome::Locked:
        showLockHolder(dm().lockHolder());
        break;
    case Tcf01_dm::RecallOutcome::EmailWithoutSender:
        showInformation(message(Cf01Line::EmailWithoutSender), this);
        // Returns here rather than breaking, or the end of the method would pull the focus back to
        // the order number.
        Client_code->setFocus();
        return;
    }
    Order_no->setFocus();
}

// A code equal to the order's, spaces aside, is passed over: merely leaving the box must not look
// the address up again and redraw it.
void Tcf01_frm::charge_toExit() {
    if (entryLeavingToSkipped() || charge_to->text().trimmed() == dm().order().shipTo.trimmed())
        return;
    readHeader(); // what was typed in the other boxes stays
    if (dm().setShipTo(charge_to->text())) {
        showHeader();
        return;
    }
    showInformation(message(Cf01Line::ShipToUnknown), this);
    charge_to->setFocus();
}

void Tcf01_frm::BitBtn2Click() {
    const QString chosen = pickCode(PickKind::Client, {.company = &company(),
                                                       .owner = this,
                                                       .preset = charge_to->text(),
                                                       .presetMeansNone = true});
    if (chosen.isEmpty() || chosen == dm().order().shipTo)
        return;
    // Needed before setShipTo(), as showHeader() redraws every header box. It also writes the
    // chosen code into the ship-to box, which is not set directly.
    readHeader();
    if (dm().setShipTo(chosen))
        showHeader();
}

void Tcf01_frm::ComboBox1Change() {
    if (m_filling)
        return;
    if (const std::optional<Cf01Line> refused = dm().setStore(ComboBox1->currentData().toInt())) {
        showInformation(message(*refused), this);
        m_filling = true;
        ComboBox1->setCurrentIndex(std::max(0, ComboBox1->findData(dm().order().store)));
        m_filling = false;
    }
}

// Takes one typed cell to the order line of that row, then redraws the row from the order, so that
// the values the data module derived or refused replace the typed text.
void Tcf01_frm::cellTyped(int row, int column) {
    if (dm().order().supplier.isEmpty()) {
        showLine(row);
        Client_code->setFocus();
        return;
    }
    QTableWidgetItem* item = DBGrid3->item(row, column);
    const QString text = item ? item->text().trimmed() : QString();
    // Text typed in the blank row needs a new order line, which the callback appends. The code
    // below indexes lines[row], so a true answer must mean that the row exists.
    if (!takeTypedLine(row, static_cast<int>(dm().order().lines.size()), text,
                       [this] { dm().appendLine(); }))
        return;
    std::optional<Cf01Line> note;
    switch (column) {
    case ColLine:
    case ColItem: {
        const QString line = DBGrid3->item(row, ColLine) ? DBGrid3->item(row, ColLine)->text() : "";
        const QString code = DBGrid3->item(row, ColItem) ? DBGrid3->item(row, ColItem)->text() : "";
        // This reference must not be used after setItem(), which can remove the line from the
        // list.
        PurchaseOrderLine& l = dm().order().lines[row];
        // A line code alone identifies no product, so it is just stored. The lookup waits until an
        // item code is typed.
        if (column == ColLine || code.isEmpty()) {
            l.lineCode = line.trimmed();
            break;
        }
        const Tcf01_dm::ItemOutcome o = dm().setItem(row, line, code);
        if (o.inactive)
            showInformation(msg("cf01.inactiveProduct"), this);
        if (o.line)
            showInformation(message(*o.line), this);
        // The row no longer stands for this line, so the whole grid is redrawn and the steps for a
        // single row are skipped.
        if (o.lineDropped) {
            showLines();
            return;
        }
        if (o.filled)
            ShowLineStockStatus(row);
        break;
    }
    case ColDesc:
        dm().setDescription(row, item ? item->text() : QString());
        break;
    case ColQty:
        // QLocale answers 0 for text that is not a number, so an emptied cell sets the quantity to
        // 0. The note is kept until the row has been redrawn, since the quantity stands and the
        // message only informs.
        note = dm().setQuantity(row, QLocale().toDouble(text));
        break;
    case ColPrice:
        dm().setPrice(row, QLocale().toDouble(text));
        break;
    case ColDisc:
        dm().setDiscount(row, QLocale().toDouble(text));
        break;
    case ColDate:
        // Text that is not a date gives an invalid QDate, which showLine() displays as an empty
        // cell.
        dm().order().lines[row].antDelDate = QLocale().toDate(text, QLocale::ShortFormat);
        break;
    default:
        break;
    }
    showLine(row);
    showTotal();
    // Accept needs at least one line, and the supplier cannot be edited while lines depend on it.
    Accept_btn->setEnabled(dm().hasLines());
    Client_code->setReadOnly(dm().hasLines());
    if (note)
        showInformation(message(*note), this);
}

void Tcf01_frm::deleteCurrentLine() {
    const int row = DBGrid3->currentRow();
    // The blank row after the last line can be current as well, and there is nothing to delete in
    // it.
    if (row < 0 || row >= dm().order().lines.size())
        return;
    dm().deleteLine(row);
    showLines();
    // The figures of the deleted line's product go; the line now current shows its own.
    for (int i : {1, 3, 5, 7})
        StatusBar2->setPanelText(i, QString());
    ShowLineStockStatus(DBGrid3->currentRow());
    if (!dm().hasLines()) {
        Accept_btn->setEnabled(false);
        Client_code->setReadOnly(false);
    }
}

// Without figures for the row the panels keep what they showed, so a caller that needs them empty
// clears them first, as deleteCurrentLine() does.
void Tcf01_frm::ShowLineStockStatus(int row) {
    const std::optional<LineStockStatus> st = dm().stockStatus(row);
    if (!st)
        return;
    StatusBar2->setPanelText(1, entryNumberText(st->available));
    StatusBar2->setPanelText(3, entryNumberText(st->upToMin));
    StatusBar2->setPanelText(5, entryNumberText(st->upToMax));
    StatusBar2->setPanelText(7, st->um);
}

// The dialog's result is not looked at: after Cancel the order is unchanged and the redraw shows
// the same lines. Accept and the supplier box then follow from whether lines exist.
void Tcf01_frm::SelectProductsClick() {
    if (!dm().canSelectProductsNeeded())
        return;
    Select_frm->FormActivate();
    execModal(*Select_frm);
    showLines();
    Accept_btn->setEnabled(dm().hasLines());
    Client_code->setReadOnly(dm().hasLines());
}

// Accept posts the order with the buttons off; its number is told, then it is printed.
std::optional<Refusal> Tcf01_frm::save() {
    // Has to come before the posting, because the header boxes have not been copied to the order
    // as they were typed.
    readHeader();
    m_copies = SpinEdit1->value();
    // accept() also starts a new order in the data module, so the returned number is kept for
    // afterSave(); the order in memory is no longer the posted one.
    postWithButtonsOff({}, [this] { m_posted = dm().accept(); });
    return std::nullopt;
}

// The check box decides about the message alone; the output step follows either way. It works from
// the stored number and copies, and newEntry() comes last because it resets the copies box.
void Tcf01_frm::afterSave() {
    if (chkDisplayPO->isChecked())
        showInformation(message(Cf01Line::OrderPosted) + m_posted, this);
    PrintPurchaseOrder(m_posted, m_copies);
    newEntry();
}

// Built at first use and then kept, so the company row and folder are read once for this screen.
PurchaseOrderOutput& Tcf01_frm::output() {
    if (!m_output) {
        layouts::DocumentOutputPlace place;
        place.companyFolder = companyFolder(MainLink.drive, ModuleLink.comp);
        place.language = MainLink.language;
        place.owner = this;
        place.companyRow = layouts::readCompanyRow(m_system, ModuleLink.comp.toInt());
        const QString settings =
            QDir(MainLink.pgmdrive).filePath(QString::fromLatin1(DefaultInfo::FileName));
        // The settings file is opened inside the callback, each time it is called, so a printer
        // changed meanwhile is picked up without building the output again. The path is captured
        // by value because the callback outlives this method.
        m_output = std::make_unique<PurchaseOrderOutput>(company(), std::move(place), [settings] {
            return printerOfRow(DefaultInfo(settings), PurchaseOrdersRow);
        });
    }
    return *m_output;
}

void Tcf01_frm::PrintPurchaseOrder(const QString& number, int copies) {
    // The order is posted: a print or mail that fails is told and the entry goes on to a new
    // order, so the posted one is never accepted twice.
    try {
        // Building the output object happens inside the try as well, so an Error raised there also
        // becomes a warning. Other exception types pass through to the caller.
        output().output(number, Print_document_check->isChecked(), copies);
    } catch (const Error& e) {
        showWarning(e.message(), this);
    }
}

// Accept is left out because its state depends on the order having lines; callers set it
// themselves.
void Tcf01_frm::enableButtons(bool enabled) {
    for (QPushButton* b : {Cancel_btn, Exit_btn, Help_btn, Email_btn, Reprint_btn})
        b->setEnabled(enabled);
}

void Tcf01_frm::Email_btnClick() {
    mailTo(dm().supplier().email.trimmed());
}

void Tcf01_frm::Reprint_btnClick() {
    enableButtons(false);
    Accept_btn->setEnabled(false);
    // Restores the buttons when no order is picked and when reprinting throws. Accept ends up off
    // because reprinting is offered before an entry has begun, when there is nothing to post.
    struct Enable {
        Tcf01_frm* f;
        ~Enable() {
            f->enableButtons(true);
            f->Accept_btn->setEnabled(false);
        }
    } enable{this};
    const QString chosen = pickOrderNumber();
    if (chosen.trimmed().isEmpty())
        return;
    // The copies are read at this point, after the order was picked, straight from the box.
    output().reprint(chosen, SpinEdit1->value(), msg("cf01.mailQuestion"));
}

} // namespace orvel::purchasing
