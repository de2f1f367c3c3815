/*
 * Runs the product maintenance screen: it builds the tabbed pages, moves values between widgets
 * and the data module, and turns refusals into messages and cursor moves. Bound boxes write
 * through the binding; check boxes, combos, lists and grids write through handlers that return
 * early unless editing() holds. The shared flag m_showing marks a fill made by the code, so the
 * change signals it raises are not taken for typing. build() has to run before activated(), which
 * puts in the tax and price level names, and showRecord() repaints the current product. The range
 * dialog at the end deletes through the same data module.
 */
#include "inventory/iv01_frm.h"

#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/formrows.h"
#include "forms/maskedit.h"
#include "forms/procedurescreen.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "foundation/screensavedrecords.h"
#include "inventory/iv01_minmax_page.h"
#include "inventory/iv01_pricechange_page.h"
#include "inventory/productkey.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"
#include "shell/recordlockdlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::inventory {

namespace {

// Whether the focus is going to a control that skips the exit checks (list buttons, Exit,
// Cancel: tag 13).
bool leavingTowardsExit() {
    return focusSkipsExitChecks();
}

// The items are appended in the order of the texts, so a row number is also the index of its text;
// showTaxes() and provinceTicked() depend on that.
QListWidget* checkList(const char* name, QWidget* parent, const QStringList& items) {
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    for (const QString& text : items) {
        auto* item = new QListWidgetItem(text, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Qt draws a tick box only for an item that has a check state, so the state is set here
        // even though it is the unticked one.
        item->setCheckState(Qt::Unchecked);
    }
    return list;
}

} // namespace

namespace {

// The product file under the maintenance base: the screen's own steps save, delete and copy
// (saveRecord, deleteRecord), so the base only opens, adds, edits and cancels through it.
using ProductRecords = ScreenSavedRecords<Tiv01_dm, &Tiv01_dm::Table1>;

using Opens = FieldSpec::Opens;
using Pick = FieldSpec::Pick;

// The General page: line and item code, descriptions, supplier, accounts, keys and image.
const QList<FieldSpec> GeneralFields = {
    {.name = "DBEdit1", .captionName = "Label1", .caption = "Line code",
     .field = "Ivprod_line_code", .row = 0, .width = 50, .length = 3},
    {.name = "DBEdit2", .captionName = "Label2", .caption = "Item code",
     .field = "Ivprod_item_code", .row = 1, .width = 200, .length = 23, .pick = Pick::Screen,
     .pickButton = "ProductBtn"},
    {.name = "DBEdit3", .captionName = "Label3", .caption = "Description 1",
     .field = "Ivprod_desc_1", .row = 2, .width = 320, .length = 40, .opens = Opens::WhileEditing},
    {.name = "DBEdit4", .captionName = "Label4", .caption = "Description 2",
     .field = "Ivprod_desc_2", .row = 3, .width = 320, .length = 40, .opens = Opens::WhileEditing},
    {.name = "DBEdit5", .captionName = "Label5", .caption = "Unit of measure",
     .field = "Ivprod_um", .row = 4, .width = 50, .length = 3, .opens = Opens::WhileEditing},
    {.name = "DBEdit6", .captionName = "Label6", .caption = "Supplier code",
     .field = "Ivprod_sup1", .row = 5, .width = 110, .length = 10, .opens = Opens::WhileEditing,
     .pick = Pick::Screen, .pickButton = "SupplierBtn"},
    {.name = "DBEdit7", .captionName = "Label7", .caption = "Sales accnt number",
     .field = "Ivprod_sales_accnt", .row = 6, .width = 110, .length = 10,
     .opens = Opens::WhileEditing, .pick = Pick::Screen, .pickButton = "SalesBtn"},
    {.name = "DBEdit8", .captionName = "Label8", .caption = "Cost accnt number",
     .field = "Ivprod_cost_accnt", .row = 7, .width = 110, .length = 10,
     .opens = Opens::WhileEditing, .pick = Pick::Screen, .pickButton = "CostBtn"},
    {.name = "DBEdit9", .captionName = "Label9", .caption = "Alternate key 1",
     .field = "Ivprod_alt_key1", .row = 8, .width = 200, .length = 21,
     .opens = Opens::WhileEditing},
    {.name = "DBEdit10", .captionName = "Label10", .caption = "Alternate key 2",
     .field = "Ivprod_alt_key2", .row = 9, .width = 200, .length = 21,
     .opens = Opens::WhileEditing},
    {.name = "DBEdit11", .captionName = "Label11", .caption = "Equivalent product",
     .field = "Ivprod_equiv", .row = 10, .width = 200, .length = 21, .opens = Opens::WhileEditing,
     .pick = Pick::Screen, .pickButton = "EquivBtn"},
    {.name = "DBEdit12", .captionName = "Label12", .caption = "UPC code", .field = "Ivprod_upc",
     .row = 11, .width = 200, .length = 20, .opens = Opens::WhileEditing},
    {.name = "DBEdit13", .captionName = "Label13", .caption = "Image", .field = "Ivprod_image",
     .row = 12, .width = 320, .length = 128, .opens = Opens::WhileEditing, .pick = Pick::Screen,
     .pickButton = "ImageBtn"},
};

} // namespace

// Delegates with the company and the record locks of the running session; the other constructor
// takes both from the caller, which lets the screen run on another connection.
Tiv01_frm::Tiv01_frm(QWidget* parent)
    : Tiv01_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

// The base receives the product records as a unique_ptr and builds the General page's boxes from
// GeneralFields before this body starts, so build() can look those boxes up by name.
Tiv01_frm::Tiv01_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TMaintenanceScreen(QStringLiteral("iv01"),
                         std::make_unique<ProductRecords>(companyConnection, locks,
                                                          ModuleLink.session_id, ModuleLink.user,
                                                          ModuleLink.language),
                         GeneralFields, {.navigator = true, .buttonWidth = 80}, parent) {
    setWindowTitle(QStringLiteral("Maintenance of products"));
    // The cast holds because the records handed to the base above are a ProductRecords. m_dm
    // points into that object and does not own it, so it must not be used once the base has let
    // the records go.
    m_dm = &static_cast<ProductRecords&>(data()).dm;
    // The handler keeps a reference to the locks, so the RecordLocks object has to outlive the
    // data module. deleteRecord() and the range dialog call this same handler when a product is
    // locked.
    m_dm->OnLocked = [&locks](const LockRow& holder) { showLockHolder(locks, holder); };
    build();
}

Tiv01_frm::~Tiv01_frm() = default;

Tiv01_dm& Tiv01_frm::dm() {
    return *m_dm;
}

// Creates no input boxes for the declared fields: it finds the ones the base made from
// GeneralFields by object name and moves their grid onto this page. A name changed in that table
// has to be changed here too, or the lookup no longer finds the widget.
QWidget* Tiv01_frm::buildGeneral() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));
    const auto edit = [this](const char* name) { return fieldEdit(name); };
    const auto button = [this](const char* name) {
        // findChild() gives null when no button has this name, and build() connects ProductBtn
        // without testing it.
        return findChild<QToolButton*>(QString::fromLatin1(name));
    };
    DBEdit1 = edit("DBEdit1");
    DBEdit2 = edit("DBEdit2");
    DBEdit3 = edit("DBEdit3");
    DBEdit4 = edit("DBEdit4");
    DBEdit5 = edit("DBEdit5");
    DBEdit6 = edit("DBEdit6");
    DBEdit7 = edit("DBEdit7");
    DBEdit8 = edit("DBEdit8");
    DBEdit9 = edit("DBEdit9");
    DBEdit10 = edit("DBEdit10");
    DBEdit11 = edit("DBEdit11");
    DBEdit12 = edit("DBEdit12");
    DBEdit13 = edit("DBEdit13");
    ProductBtn = button("ProductBtn");
    SupplierBtn = button("SupplierBtn");
    SalesBtn = button("SalesBtn");
    CostBtn = button("CostBtn");
    EquivBtn = button("EquivBtn");
    ImageBtn = button("ImageBtn");
    // The declared fields go on the General page, beside the picture, flags and taxes.
    QGridLayout* fields = fieldGrid();
    QVBoxLayout* screenPage = TMaintenanceScreen::page();
    // A layout can have one parent, so the field grid leaves the screen's page layout before it is
    // added to this page. removeItem() does not delete it, so the grid and its boxes live on.
    screenPage->removeItem(fields);
    // With the grid gone, a stretch that followed it is now item 0. takeAt() hands over ownership,
    // hence the delete; left in place, the stretch would compete for height with the tab control
    // that build() inserts.
    if (QLayoutItem* stretch = screenPage->itemAt(0); stretch && stretch->spacerItem())
        delete screenPage->takeAt(0);
    auto* columns = new QHBoxLayout(page);
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(4);
    auto* left = new QVBoxLayout;
    left->addLayout(fields);
    left->addStretch();
    columns->addLayout(left, 1);

    auto* side = new QVBoxLayout;
    Image1 = new QLabel(page);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(160, 120);
    Image1->setFrameShape(QFrame::Box);
    Image1->setAlignment(Qt::AlignCenter);
    side->addWidget(Image1);
    // Pairs the box with its database field in m_flags. That list alone drives the enabling in
    // setFieldsEnabled(), the loading in showRecord() and the connections in build(), so a further
    // flag needs one call here and no other wiring, provided it is made before build() connects
    // the list.
    auto flag = [&](const char* name, const char* caption, const char* field) {
        auto* box = new QCheckBox(QString::fromLatin1(caption), page);
        box->setObjectName(QString::fromLatin1(name));
        m_flags << qMakePair(box, QString::fromLatin1(field));
        return box;
    };
    DBCheckBox1 = flag("DBCheckBox1", "Serial number product", "Ivprod_serial_no");
    DBCheckBox2 = flag("DBCheckBox2", "Kit group", "Ivprod_kit");
    DBCheckBox3 = flag("DBCheckBox3", "Mission critical", "Ivprod_critical");
    DBCheckBox4 = flag("DBCheckBox4", "Inactive", "Ivprod_inactive");
    for (QCheckBox* b : {DBCheckBox1, DBCheckBox2, DBCheckBox3, DBCheckBox4})
        side->addWidget(b);

    GroupBox1 = new QGroupBox(QStringLiteral("Taxes"), page);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* taxes = new QGridLayout(GroupBox1);
    DBCheckBox5 = flag("DBCheckBox5", "GST applicable", "Ivprod_tax1");
    DBCheckBox6 = flag("DBCheckBox6", "PST applicable", "Ivprod_tax2");
    RateLabel = new QLabel(QStringLiteral("Rate:"), GroupBox1);
    RateLabel->setObjectName(QStringLiteral("RateLabel"));
    RateCombo = new QComboBox(GroupBox1);
    RateCombo->setObjectName(QStringLiteral("RateCombo"));
    // The leading digit is what matters when the value is read back: showTaxes() selects the
    // second entry for a rate starting with 2 and the first for anything else. The order of the
    // entries must stay, because the handler in build() writes by index.
    RateCombo->addItems({QStringLiteral("1-  Default"), QStringLiteral("2 - Flexible")});
    ProvincePanel = new QWidget(GroupBox1);
    ProvincePanel->setObjectName(QStringLiteral("ProvincePanel"));
    auto* panel = new QHBoxLayout(ProvincePanel);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* gstBox = new QVBoxLayout;
    auto* hstBox = new QVBoxLayout;
    auto* gstLabel = new QLabel(QStringLiteral("GST"), ProvincePanel);
    gstLabel->setObjectName(QStringLiteral("GstLabel"));
    auto* hstLabel = new QLabel(QStringLiteral("HST"), ProvincePanel);
    hstLabel->setObjectName(QStringLiteral("HstLabel"));
    // Both lists take their rows from flexProvinces(), so row n means the same province in each,
    // and the handlers can index flexProvinces() by row.
    CheckListBox1 = checkList("CheckListBox1", ProvincePanel, flexProvinces());
    CheckListBox2 = checkList("CheckListBox2", ProvincePanel, flexProvinces());
    for (QListWidget* l : {CheckListBox1, CheckListBox2})
        l->setFixedSize(90, 130);
    gstBox->addWidget(gstLabel);
    gstBox->addWidget(CheckListBox1);
    hstBox->addWidget(hstLabel);
    hstBox->addWidget(CheckListBox2);
    panel->addLayout(gstBox);
    panel->addLayout(hstBox);
    // Starts empty because the tax names come from the data module; activated() fills it.
    CheckListBox3 = checkList("CheckListBox3", GroupBox1, {});
    CheckListBox3->setFixedHeight(130);
    // The two tax boxes were created on the page like the other flags; adding them to the group's
    // grid makes GroupBox1 their parent.
    taxes->addWidget(DBCheckBox5, 0, 0);
    taxes->addWidget(DBCheckBox6, 1, 0);
    taxes->addWidget(RateLabel, 2, 0);
    taxes->addWidget(RateCombo, 2, 1);
    taxes->addWidget(ProvincePanel, 3, 0, 1, 2);
    taxes->addWidget(CheckListBox3, 4, 0, 1, 2);
    side->addWidget(GroupBox1);
    side->addStretch();
    columns->addLayout(side);
    return page;
}

// The boxes here are bound to their fields by name, so no handler is needed to load or store them.
// TypeCombo is the exception: showRecord() sets it and a handler in build() writes it.
QWidget* Tiv01_frm::buildPricing() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto* grid = new QGridLayout(page);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(4);
    // Right-aligns by default, as most of these fields are numbers; a text field has to be set
    // back afterwards, as DBEdit23 is.
    auto bound = [&](const QString& name, const QString& field, int width) {
        auto* e = new TVeltranaDBEdit(page);
        e->setObjectName(name);
        e->SetDataSource(binding());
        e->SetDataField(field);
        e->setFixedWidth(width);
        e->setAlignment(Qt::AlignRight);
        return e;
    };
    auto* volume = new QLabel(QStringLiteral("Volume"), page);
    volume->setObjectName(QStringLiteral("VolumeLabel"));
    grid->addWidget(volume, 0, 2);
    // The number makes up the object names, the field names and the grid row, while the lists
    // count from 0. For i = 3 the boxes are PriceEdit3 on Ivprod_price3 and VolumeEdit3 on
    // Ivprod_vol3, in grid row 3, and the price box is PriceEdits[2].
    for (int i = 1; i <= 9; ++i) {
        auto* l = new QLabel(QStringLiteral("Price %1").arg(i), page);
        l->setObjectName(QStringLiteral("PriceLabel%1").arg(i));
        PriceLabels << l;
        PriceEdits << bound(QStringLiteral("PriceEdit%1").arg(i),
                            QStringLiteral("Ivprod_price%1").arg(i), 110);
        VolumeEdits << bound(QStringLiteral("VolumeEdit%1").arg(i),
                             QStringLiteral("Ivprod_vol%1").arg(i), 70);
        grid->addWidget(l, i, 0);
        grid->addWidget(PriceEdits.last(), i, 1);
        grid->addWidget(VolumeEdits.last(), i, 2);
    }
    // Row 0 holds the Volume heading and rows 1 to 9 the prices, so the single fields start at 10.
    // line() moves the counter on: six calls use rows 10 to 15, and row 16 then takes the stretch
    // that keeps everything at the top.
    int row = 10;
    auto line = [&](const char* labelName, const char* caption, QWidget* w) {
        auto* l = new QLabel(QString::fromLatin1(caption), page);
        l->setObjectName(QString::fromLatin1(labelName));
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1, 1, 2, Qt::AlignLeft);
        ++row;
    };
    DBEdit20 = bound(QStringLiteral("DBEdit20"), QStringLiteral("Ivprod_std_cost"), 110);
    DBEdit21 = bound(QStringLiteral("DBEdit21"), QStringLiteral("Ivprod_price_unit"), 110);
    DBEdit22 = bound(QStringLiteral("DBEdit22"), QStringLiteral("Ivprod_pkg_wght"), 110);
    DBEdit23 = bound(QStringLiteral("DBEdit23"), QStringLiteral("Ivprod_applies_to"), 240);
    DBEdit23->setAlignment(Qt::AlignLeft);
    DBEdit23->setMaxLength(30);
    DBEdit24 = bound(QStringLiteral("DBEdit24"), QStringLiteral("Ivprod_commission_pct"), 110);
    TypeCombo = new QComboBox(page);
    TypeCombo->setObjectName(QStringLiteral("TypeCombo"));
    // showRecord() uses a position in productTypes() as the index into this list, so the two must
    // keep the same order.
    TypeCombo->addItems(
        {QStringLiteral("Asset"), QStringLiteral("Raw"), QStringLiteral("Finished")});
    line("Label30", "Standard cost", DBEdit20);
    line("Label31", "Price unit", DBEdit21);
    line("Label32", "Pack. Weight", DBEdit22);
    line("Label33", "Applies to", DBEdit23);
    line("Label34", "Product type", TypeCombo);
    line("Label35", "Commission rate", DBEdit24);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row, 1);
    return page;
}

// The column order set here is used by number elsewhere: showStores() fills the cells in this
// order and storeCellChanged() reads them back by index. A column added or moved has to change in
// all three places.
QWidget* Tiv01_frm::buildInventory() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto* box = new QVBoxLayout(page);
    StoreGrid = new QTableWidget(0, 8, page);
    StoreGrid->setObjectName(QStringLiteral("StoreGrid"));
    StoreGrid->setHorizontalHeaderLabels(
        {QStringLiteral("Store"), QStringLiteral("Bin location"), QStringLiteral("Classification"),
         QStringLiteral("Lead days"), QStringLiteral("Minimum"), QStringLiteral("Maximum"),
         QStringLiteral("Minimum order"), QStringLiteral("Floor minimum")});
    StoreGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    box->addWidget(StoreGrid);
    auto* buttons = new QHBoxLayout;
    StoreAddBtn = new QPushButton(QStringLiteral("Add store"), page);
    StoreAddBtn->setObjectName(QStringLiteral("StoreAddBtn"));
    StoreDelBtn = new QPushButton(QStringLiteral("Remove store"), page);
    StoreDelBtn->setObjectName(QStringLiteral("StoreDelBtn"));
    buttons->addWidget(StoreAddBtn);
    buttons->addWidget(StoreDelBtn);
    buttons->addStretch();
    box->addLayout(buttons);
    // cellChanged is also raised when the code puts an item in a cell, so showStores() sets
    // m_showing while it fills the grid.
    connect(StoreGrid, &QTableWidget::cellChanged, this,
            [this](int row, int column) { runGuarded([&] { storeCellChanged(row, column); }); });
    return page;
}

// Columns 0, 1 and 3 are typed and go through kitCellChanged(); 2 and 4 are worked out from the
// component. showComponents() and KitAddBtnClick() use the same numbers to lock cells, so they
// must change together with the headings.
QWidget* Tiv01_frm::buildKit() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet4"));
    auto* box = new QVBoxLayout(page);
    KitGrid = new QTableWidget(0, 5, page);
    KitGrid->setObjectName(QStringLiteral("KitGrid"));
    KitGrid->setHorizontalHeaderLabels({QStringLiteral("Line"), QStringLiteral("Item code"),
                                        QStringLiteral("Description"), QStringLiteral("Quantity"),
                                        QStringLiteral("Cost")});
    KitGrid->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    box->addWidget(KitGrid);
    auto* buttons = new QHBoxLayout;
    KitAddBtn = new QPushButton(QStringLiteral("Add item"), page);
    KitAddBtn->setObjectName(QStringLiteral("KitAddBtn"));
    KitDelBtn = new QPushButton(QStringLiteral("Remove item"), page);
    KitDelBtn->setObjectName(QStringLiteral("KitDelBtn"));
    buttons->addWidget(KitAddBtn);
    buttons->addWidget(KitDelBtn);
    buttons->addStretch();
    box->addLayout(buttons);
    connect(KitGrid, &QTableWidget::cellChanged, this,
            [this](int row, int column) { runGuarded([&] { kitCellChanged(row, column); }); });
    return page;
}

// Memo1 has no binding. showRecord() loads it from Ivprod_LongDesc and saveRecord() writes it back
// just before the save, so text typed in it is not in the record until then.
QWidget* Tiv01_frm::buildComments() {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet7"));
    auto* box = new QVBoxLayout(page);
    Memo1 = new QPlainTextEdit(page);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    box->addWidget(Memo1);
    auto flag = [&](const char* name, const char* caption, const char* field) {
        auto* b = new QCheckBox(QString::fromLatin1(caption), page);
        b->setObjectName(QString::fromLatin1(name));
        m_flags << qMakePair(b, QString::fromLatin1(field));
        box->addWidget(b);
        return b;
    };
    DBCheckBox7 = flag("DBCheckBox7", "Print comments on invoices", "Ivprod_CommentsOnI");
    DBCheckBox8 = flag("DBCheckBox8", "Print comments on orders", "Ivprod_CommentsOnO");
    DBCheckBox9 = flag("DBCheckBox9", "Print comments on quotes", "Ivprod_CommentsOnQ");
    return page;
}

// Order matters here: the pages are built first, since the tab order, the connections and the
// first setFieldsEnabled() all use their widgets. Nothing is read from the database in this
// method's own steps; the names and the record are put in by activated().
void Tiv01_frm::build() {
    QWidget* central = centralWidget();
    PageControl1 = new QTabWidget(central);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = buildGeneral();
    TabSheet2 = buildPricing();
    TabSheet3 = buildInventory();
    TabSheet4 = buildKit();
    MinMaxPage = new Tiv01MinMax_page(*this);
    TabSheet5 = MinMaxPage;
    PriceChangePage = new Tiv01PriceChange_page(*this);
    TabSheet6 = PriceChangePage;
    TabSheet7 = buildComments();
    // The position of a tab is used as a plain number: 0 for General in navigated(), 3 for the kit
    // tab when it is shown or hidden, and 2, 4 and 5 in PageControl1Change(). Inserting or moving
    // a tab means changing all of these.
    PageControl1->addTab(TabSheet1, QStringLiteral("General"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Pricing"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Inventory"));
    PageControl1->addTab(TabSheet4, QStringLiteral("Kit items"));
    PageControl1->addTab(TabSheet5, QStringLiteral("New min/max values"));
    PageControl1->addTab(TabSheet6, QStringLiteral("Automatic price change"));
    PageControl1->addTab(TabSheet7, QStringLiteral("Comments"));
    page()->setSpacing(8);
    // Inserted at 0 with stretch 1, so the tabs lie above the button bar and take the spare
    // height.
    page()->insertWidget(0, PageControl1, 1);

    // The record bar: Copy and Delete range after Cancel; Cancel and Exit skip the exit checks
    // of the box being left.
    DBNavigator1 = Navigator;
    CopyBtn = barButton(central, "CopyBtn", "Copy", 0);
    RangeBtn = barButton(central, "RangeBtn", "Delete range", 0);
    // Relies on the button bar being the last item of the page layout, and on it being a box
    // layout; the cast result is used without a test.
    auto* bar = qobject_cast<QBoxLayout*>(page()->itemAt(page()->count() - 1)->layout());
    bar->insertWidget(bar->indexOf(CancelBtn) + 1, CopyBtn);
    bar->insertWidget(bar->indexOf(CopyBtn) + 1, RangeBtn);
    setSkipsExitChecks(CancelBtn);
    setSkipsExitChecks(ExitBtn);
    // The bar after the pages in the order of the keyboard.
    QWidget* previous = DBCheckBox9;
    for (QWidget* w : std::initializer_list<QWidget*>{DBNavigator1, AddBtn, EditBtn, DeleteBtn,
                                                      SaveBtn, CancelBtn, CopyBtn, RangeBtn,
                                                      HelpBtn, ExitBtn}) {
        setTabOrder(previous, w);
        previous = w;
    }

    IntlStrings1 = messageMemo(
        central, QStringLiteral("Product not found or invalid item code.\n"
                                "The line code must have 3 characters, the first not a blank.\n"
                                "A sales account is required.\n"
                                "There is no cost account. Do you want to enter one?\n"
                                "This account does not exist.\n"
                                "This store does not exist.\n"
                                "\n"
                                "This store is already in the list.\n"
                                "Save or cancel the product first.\n"
                                "\n"
                                "A kit cannot be a component of a kit.\n"
                                "This product or store is in use and cannot be deleted.\n"
                                "This supplier does not exist.\n"
                                "No product has this line code.\n"
                                "A serial-numbered component takes a quantity of 1.\n"
                                "\n"
                                "Product not found.\n"
                                "A cylinder product takes no core price.\n"
                                "Delete the products from \n"
                                "to \n"
                                "The products of the range are deleted."));

    connect(CopyBtn, &QPushButton::clicked, this, guardedHandler(this, &Tiv01_frm::CopyBtnClick));
    connect(RangeBtn, &QPushButton::clicked, this, guardedHandler(this, &Tiv01_frm::RangeBtnClick));
    // The product list finds a product while browsing (the base's lists pick while editing).
    connect(ProductBtn, &QToolButton::clicked, this,
            guardedHandler(this, &Tiv01_frm::ProductBtnClick));
    connect(StoreAddBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tiv01_frm::StoreAddBtnClick));
    connect(StoreDelBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tiv01_frm::StoreDelBtnClick));
    connect(KitAddBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tiv01_frm::KitAddBtnClick));
    connect(KitDelBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tiv01_frm::KitDelBtnClick));
    connect(DBEdit1, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tiv01_frm::LineCodeExit));
    connect(DBEdit2, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tiv01_frm::ItemCodeExit));
    // showPicture() reads the path from the record's field, not from the box, so it shows what the
    // field holds at that moment.
    connect(DBEdit13, &TVeltranaCustomMaskEdit::exited, this, [this] { showPicture(); });
    for (TVeltranaDBEdit* box : {DBEdit6, DBEdit7, DBEdit8, DBEdit11})
        connect(box, &TVeltranaCustomMaskEdit::exited, this,
                [this, box] { runGuarded([&] { CodeBoxExit(box); }); });
    // The captures copy the pointer and the field name, because the lambda lives on after the
    // loop's names are gone. toggled is raised by setChecked() too, which is why flagToggled()
    // tests m_showing.
    for (const auto& [box, field] : m_flags)
        connect(box, &QCheckBox::toggled, this,
                [this, b = box, f = field](bool on) { flagToggled(b, f, on); });
    // activated is raised by the user's choice and not by setCurrentIndex(), so showTaxes() can
    // set the list without this handler writing the rate back.
    connect(RateCombo, &QComboBox::activated, this, [this] {
        if (m_showing || !editing())
            return;
        runGuarded([&] {
            binding()->updateRecord();
            // The stored rate is the same in every language; the list shows it translated.
            m_dm->Table1().setValue(QStringLiteral("Ivprod_fed_tax_rate"),
                                    RateCombo->currentIndex() == 1
                                        ? QStringLiteral("2 - Flexible")
                                        : QStringLiteral("1-  Default"));
            showTaxes();
        });
    });
    connect(CheckListBox1, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { provinceTicked(true, CheckListBox1->row(item)); });
    connect(CheckListBox2, &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { provinceTicked(false, CheckListBox2->row(item)); });
    // Takes the ticks of the whole list at once and hands them to the data module, which keeps
    // them until the save. The loop stops at the shorter of the two lists, so ticks without a
    // shown row keep their value.
    connect(CheckListBox3, &QListWidget::itemChanged, this, [this] {
        if (m_showing || !editing())
            return;
        QList<bool> ticks = m_dm->vatTicks();
        for (int i = 0; i < CheckListBox3->count() && i < ticks.size(); ++i)
            ticks[i] = CheckListBox3->item(i)->checkState() == Qt::Checked;
        m_dm->setVatTicks(ticks);
    });
    connect(TypeCombo, &QComboBox::activated, this, [this] {
        if (m_showing || !editing())
            return;
        runGuarded([&] {
            binding()->updateRecord();
            m_dm->Table1().setValue(QStringLiteral("Ivprod_prod_type"), TypeCombo->currentText());
        });
    });
    // Connected after the tabs were added, because QTabWidget raises currentChanged for the first
    // tab as well and nothing is ready to be shown at that point.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int page) { runGuarded([&] { PageControl1Change(page); }); });
    DBNavigator1->OnClick = [this](TDBNavigator*, TDBNavigator::TNavigateBtn) { afterNavigate(); };
    setFieldsEnabled(false, false);
    resize(1000, 660);
}

// Puts in what depends on the company's data and so cannot be done in build(): price level names,
// VAT-style taxes and the choice between the two tax layouts. It needs the data module to have
// read those names already.
void Tiv01_frm::activated() {
    const QStringList levels = m_dm->priceLevelNames();
    // Index 0 is price level 1. A level without a name, or beyond the end of the names, keeps the
    // label "Price n" from buildPricing().
    for (int i = 0; i < PriceLabels.size() && i < levels.size(); ++i)
        if (!levels[i].isEmpty())
            PriceLabels[i]->setText(levels[i]);
    // Setting the flags and state of an item already in the list raises itemChanged, so the fill
    // is marked to keep the ticks from being written.
    m_showing = true;
    CheckListBox3->clear();
    for (const QString& name : m_dm->vatTaxNames()) {
        auto* item = new QListWidgetItem(name, CheckListBox3);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_showing = false;
    const bool canadian = m_dm->canadianTaxes();
    // One of the two tax layouts is hidden as a whole. In the Canadian one showTaxes() narrows
    // this further and hides the rate and the provinces unless the product's GST box is ticked.
    for (QWidget* w : std::initializer_list<QWidget*>{DBCheckBox5, DBCheckBox6, RateLabel,
                                                      RateCombo, ProvincePanel})
        w->setVisible(canadian);
    CheckListBox3->setVisible(!canadian);
    afterNavigate();
}

// Iv01Line values are the line numbers of the memo. value() gives an empty text for a number past
// the last line instead of failing.
QString Tiv01_frm::message(Iv01Line line) const {
    return memoLines(IntlStrings1->toPlainText()).value(static_cast<int>(line));
}

// True for a changed product and for a new one. Code that has to tell the two apart asks the data
// module's adding() as well.
bool Tiv01_frm::editing() const {
    return m_dm->editing() || m_dm->adding();
}

// Three states come out of the two flags. Browsing opens just the item code box and the product
// list; an edit opens the fields but neither code box, so the key of an existing product stays as
// it is; an addition opens the fields and both code boxes. Callers pass editing as true during an
// addition too.
void Tiv01_frm::setFieldsEnabled(bool editing, bool adding) {
    QList<QWidget*> fields{
        DBEdit3,  DBEdit4,   DBEdit5,       DBEdit6,       DBEdit7,       DBEdit8,     DBEdit9,
        DBEdit10, DBEdit11,  DBEdit12,      DBEdit13,      SupplierBtn,   SalesBtn,    CostBtn,
        EquivBtn, RateCombo, CheckListBox1, CheckListBox2, CheckListBox3, DBEdit20,    DBEdit21,
        DBEdit22, DBEdit23,  DBEdit24,      TypeCombo,     StoreGrid,     StoreAddBtn, StoreDelBtn,
        KitGrid,  KitAddBtn, KitDelBtn,     Memo1,         ImageBtn};
    for (auto* e : PriceEdits)
        fields << e;
    for (auto* e : VolumeEdits)
        fields << e;
    for (const auto& flag : m_flags)
        fields << flag.first;
    for (QWidget* w : fields)
        w->setEnabled(editing);
    Memo1->setReadOnly(!editing);
    DBEdit1->setEnabled(adding);
    // While browsing, the item code box finds a product by its key.
    DBEdit2->setEnabled(!editing || adding);
    // While browsing, the box takes a whole key of 3 characters of line code and 20 of item code,
    // hence 23; in an addition it takes the item code alone.
    DBEdit2->setMaxLength(editing ? 20 : 23);
    ProductBtn->setEnabled(!editing);
}

// Shows the rate list for a GST product under Canadian taxes, and the provinces only if the rate
// also starts with 2. With GST ticked and "2 - Flexible" stored, the list shows its second entry
// and the province panel appears; with "1-  Default" the list stays and the panel goes. Without a
// record all values count as empty or off.
void Tiv01_frm::showTaxes() {
    Dataset& t = m_dm->Table1();
    const bool any = !t.isEmpty() || m_dm->adding();
    const bool gst = any && t.field(QStringLiteral("Ivprod_tax1")).asBool();
    const QString rate =
        any ? t.field(QStringLiteral("Ivprod_fed_tax_rate")).asString() : QString();
    const bool canadian = m_dm->canadianTaxes();
    RateLabel->setVisible(canadian && gst);
    RateCombo->setVisible(canadian && gst);
    RateCombo->setCurrentIndex(rate.startsWith(QLatin1Char('2')) ? 1 : 0);
    ProvincePanel->setVisible(canadian && gst && rate.startsWith(QLatin1Char('2')));
    const QString gstList =
        any ? t.field(QStringLiteral("Ivprod_gst_flex_rate")).asString() : QString();
    const QString hstList =
        any ? t.field(QStringLiteral("Ivprod_hst_flex_rate")).asString() : QString();
    // The old value is put back at the end rather than false, so a caller that is itself filling
    // the screen stays marked as doing so.
    const bool was = m_showing;
    m_showing = true;
    for (int i = 0; i < flexProvinces().size(); ++i) {
        CheckListBox1->item(i)->setCheckState(
            flexListHolds(gstList, flexProvinces()[i]) ? Qt::Checked : Qt::Unchecked);
        CheckListBox2->item(i)->setCheckState(
            flexListHolds(hstList, flexProvinces()[i]) ? Qt::Checked : Qt::Unchecked);
    }
    const QList<bool> ticks = m_dm->vatTicks();
    // value() gives false past the end, so a tax without a stored tick shows unticked.
    for (int i = 0; i < CheckListBox3->count(); ++i)
        CheckListBox3->item(i)->setCheckState(ticks.value(i) ? Qt::Checked : Qt::Unchecked);
    m_showing = was;
}

// An empty path, a missing file and a file Qt cannot read all end in a null pixmap, which clears
// the frame instead of leaving the previous product's picture there. The picture is scaled to fit
// 160 by 120 with its proportions kept: 640 by 240 becomes 160 by 60.
void Tiv01_frm::showPicture() {
    const Dataset& t = m_dm->Table1();
    const QString path = t.isEmpty() && !m_dm->adding()
                             ? QString()
                             : t.field(QStringLiteral("Ivprod_image")).asString().trimmed();
    QPixmap picture;
    if (!path.isEmpty())
        picture.load(path);
    if (picture.isNull())
        Image1->clear();
    else
        Image1->setPixmap(picture.scaled(Image1->size(), Qt::KeepAspectRatio));
}

// In an edit the rows come from the list in memory, so unsaved additions and removals show; while
// browsing they are read from the stored stock rows. Grid row n is entry n of that list, and
// storeCellChanged() and StoreDelBtnClick() use the row number as the list index, so the grid must
// not be sorted.
void Tiv01_frm::showStores() {
    const bool was = m_showing;
    m_showing = true;
    const QList<StoreListRow> rows = editing() ? m_dm->storeList() : m_dm->storedStoreRows();
    StoreGrid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const StoreListRow& s = rows[r];
        const QStringList cells{QString::number(s.store),
                                s.bin,
                                s.classification,
                                QString::number(s.leadDays),
                                QString::number(s.minimum),
                                QString::number(s.maximum),
                                QString::number(s.minimumOrder),
                                QString::number(s.floorMinimum)};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The store number identifies the row and is settled by addStore(), which checks it,
            // so it cannot be typed over here.
            if (c == 0)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            StoreGrid->setItem(r, c, item);
        }
    }
    m_showing = was;
}

// Rebuilds the whole grid from the components in memory, which also undoes a refused entry and
// drops a row whose codes were not completed. The cost is worked out on the way: a standard cost
// of 2.50 with a quantity of 3 shows as 7.50 in the currency format.
void Tiv01_frm::showComponents() {
    const bool was = m_showing;
    m_showing = true;
    const QList<KitComponent>& rows = m_dm->components();
    KitGrid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const KitComponent& k = rows[r];
        const QStringList cells{k.line, k.item, k.description, QString::number(k.quantity),
                                formatCurrency(Currency::fromDouble(k.cost()))};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The line, item code and quantity are typed; the rest follows from them.
            if (c == 2 || c == 4)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            if (c >= 3)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            KitGrid->setItem(r, c, item);
        }
    }
    m_showing = was;
}

// Repaints what is not bound to a field. The bar buttons are set before the early return, so they
// follow the state even when there is no open table or a fill is under way.
void Tiv01_frm::showRecord() {
    // The buttons of the record bar the base does not set.
    const bool rows = m_dm->Table1().active() && !m_dm->Table1().isEmpty();
    DBNavigator1->setEnabled(!editing());
    for (QPushButton* b : {CopyBtn, RangeBtn})
        b->setEnabled(!editing() && rows);
    Dataset& t = m_dm->Table1();
    if (!t.active() || m_showing)
        return;
    m_showing = true;
    // A new product counts as a record although the table may still be empty; without either, the
    // boxes are cleared.
    const bool any = !t.isEmpty() || m_dm->adding();
    for (const auto& [box, field] : m_flags)
        box->setChecked(any && t.field(field).asBool());
    Memo1->setPlainText(any ? t.field(QStringLiteral("Ivprod_LongDesc")).asString() : QString());
    // A type that is not in productTypes() gives -1, which leaves the list without a selection.
    const int type =
        any ? m_dm->productTypes().indexOf(t.field(QStringLiteral("Ivprod_prod_type")).asString())
            : -1;
    TypeCombo->setCurrentIndex(type);
    PageControl1->setTabVisible(3, any && t.field(QStringLiteral("Ivprod_kit")).asBool());
    // Cleared before the calls below, as each of those that fills lists or grids sets and restores
    // the mark itself.
    m_showing = false;
    showTaxes();
    showPicture();
    showStores();
    showComponents();
}

// Sets the enabled state first and the page second, then the focus, since a disabled box or one on
// a hidden page cannot take the cursor.
void Tiv01_frm::navigated() {
    setFieldsEnabled(editing(), m_dm->adding());
    // Every move, addition, edit and end of an edit shows the General page: the item code
    // takes the typing while browsing, the first description in an edit.
    if (PageControl1->currentIndex() != 0)
        PageControl1->setCurrentIndex(0);
    if (m_dm->adding())
        DBEdit1->setFocus();
    else if (m_dm->editing())
        DBEdit3->setFocus();
    else
        DBEdit2->setFocus();
}

// Writes the flag straight into the record; the guard drops the signals raised by showRecord().
// Two boxes also change the screen at once: the kit box shows or hides the kit tab, and the GST
// box shows or hides the rate and province lists.
void Tiv01_frm::flagToggled(QCheckBox* box, const QString& field, bool checked) {
    if (m_showing || !editing())
        return;
    runGuarded([&] {
        binding()->updateRecord();
        m_dm->Table1().setValue(field, checked);
        if (box == DBCheckBox2)
            PageControl1->setTabVisible(3, checked);
        if (box == DBCheckBox5)
            showTaxes();
    });
}

// Both stored lists go into tickFlexProvince() and both come back, so a tick in one can alter the
// other. That is why both fields are written and both lists redrawn through showTaxes(), which
// marks its own changes and so does not call this again.
void Tiv01_frm::provinceTicked(bool gst, int row) {
    if (m_showing || !editing() || row < 0)
        return;
    runGuarded([&] {
        Dataset& t = m_dm->Table1();
        binding()->updateRecord();
        QListWidget* list = gst ? CheckListBox1 : CheckListBox2;
        const FlexTaxLists lists = tickFlexProvince(
            {t.field(QStringLiteral("Ivprod_gst_flex_rate")).asString(),
             t.field(QStringLiteral("Ivprod_hst_flex_rate")).asString()},
            flexProvinces()[row], gst, list->item(row)->checkState() == Qt::Checked);
        t.setValue(QStringLiteral("Ivprod_gst_flex_rate"), lists.gst);
        t.setValue(QStringLiteral("Ivprod_hst_flex_rate"), lists.hst);
        showTaxes();
    });
}

// Rebuilds the whole row from its cells and hands it to the data module's list; the stock row is
// written at the save. Starting from a copy of the list entry keeps the store number, which is not
// read from the grid.
void Tiv01_frm::storeCellChanged(int row, int column) {
    if (m_showing || !editing() || column == 0 || row >= m_dm->storeList().size())
        return;
    auto cell = [&](int c) {
        const QTableWidgetItem* item = StoreGrid->item(row, c);
        return item ? item->text().trimmed() : QString();
    };
    StoreListRow r = m_dm->storeList()[row];
    // Texts are cut to 10 and 4 characters. Numbers that cannot be read become 0, so an empty cell
    // or "12a" in Lead days gives 0.
    r.bin = cell(1).left(10);
    r.classification = cell(2).left(4);
    r.leadDays = cell(3).toInt();
    r.minimum = cell(4).toInt();
    r.maximum = cell(5).toInt();
    r.minimumOrder = cell(6).toInt();
    r.floorMinimum = cell(7).toDouble();
    m_dm->setStoreRow(row, r);
}

// Sends a typed code pair or quantity to the data module and then redraws from its list, so a
// refused value disappears from the grid. The redraw also refreshes description and cost.
void Tiv01_frm::kitCellChanged(int row, int column) {
    if (m_showing || !editing())
        return;
    if (column == 0 || column == 1) {
        // A component typed by its line and item code is checked once both are there.
        auto text = [&](int c) {
            const QTableWidgetItem* item = KitGrid->item(row, c);
            return item ? item->text().trimmed() : QString();
        };
        // With one of the two codes still empty nothing is checked or redrawn; a redraw would
        // remove the unfinished row.
        if (text(0).isEmpty() || text(1).isEmpty())
            return;
        if (auto refusal = m_dm->setComponent(row, text(0), text(1)))
            showRefusal(*refusal);
        showComponents();
        return;
    }
    if (column != 3)
        return;
    const QTableWidgetItem* item = KitGrid->item(row, column);
    // An empty or unreadable quantity is passed on as 0. For a serial-numbered component a typed 3
    // is refused and set back to 1, and the redraw below then shows that 1.
    if (auto refusal = m_dm->setComponentQuantity(row, item ? item->text().toDouble() : 0))
        showRefusal(*refusal);
    showComponents();
}

// CorePrice and None have no box here and give null, in which case showRefusal() leaves the page
// and the cursor alone. A new Iv01Box value needs its own case if it is to move the cursor.
QWidget* Tiv01_frm::boxOf(Iv01Box box) const {
    switch (box) {
    case Iv01Box::LineCode:
        return DBEdit1;
    case Iv01Box::ItemCode:
        return DBEdit2;
    case Iv01Box::SalesAccount:
        return DBEdit7;
    case Iv01Box::CostAccount:
        return DBEdit8;
    case Iv01Box::Supplier:
        return DBEdit6;
    case Iv01Box::Equivalent:
        return DBEdit11;
    case Iv01Box::Kit:
        return KitGrid;
    case Iv01Box::CorePrice:
    case Iv01Box::None:
        break;
    }
    return nullptr;
}

// The text comes from the memo if the refusal has a line, else from the program texts by
// messageKey. A Question has no Yes/No here and would show as plain information, so saveRecord()
// deals with it first.
void Tiv01_frm::showRefusal(const Iv01Refusal& refusal) {
    const QString text =
        refusal.line ? message(*refusal.line) : msg(refusal.messageKey.toStdString());
    if (refusal.kind == Iv01Refusal::Kind::Error)
        showError(text, this);
    else
        showInformation(text, this);
    if (QWidget* box = boxOf(refusal.box)) {
        // The page is brought to the front before the focus is set. Of the boxes boxOf() can
        // return, the kit grid is the only one that is not on the General page.
        if (box == KitGrid)
            PageControl1->setCurrentWidget(TabSheet4);
        else
            PageControl1->setCurrentWidget(TabSheet1);
        box->setFocus();
    }
}

// Deleted and Empty need no message. For Locked, the holder shown is the one recorded in the
// record locks by the failed attempt; the user code returned in holder is not used.
void Tiv01_frm::deleteRecord() {
    QString holder;
    switch (m_dm->deleteCurrent(&holder)) {
    case Tiv01_dm::DeleteOutcome::InUse:
        showInformation(message(Iv01Line::InUse), this);
        break;
    case Tiv01_dm::DeleteOutcome::Locked:
        m_dm->OnLocked(m_dm->recordLocks().current());
        break;
    default:
        break;
    }
}

// Returns true only when the product was saved; false means the user still has something to
// correct.
bool Tiv01_frm::saveRecord() {
    Dataset& t = m_dm->Table1();
    // The memo is not bound, so its text is put into the record here, before save() reads it. The
    // comparison avoids setting the field when nothing was typed.
    if (t.field(QStringLiteral("Ivprod_LongDesc")).asString() != Memo1->toPlainText())
        t.setValue(QStringLiteral("Ivprod_LongDesc"), Memo1->toPlainText());
    std::optional<Iv01Refusal> refusal = m_dm->save();
    if (refusal && refusal->kind == Iv01Refusal::Kind::Question) {
        // A refusal of kind Question must carry a memo line, since it is dereferenced without a
        // test. Yes means the user wants to enter a cost account, so the save ends and the cursor
        // goes to that box.
        if (askYesNo(message(*refusal->line), this)) {
            PageControl1->setCurrentWidget(TabSheet1);
            DBEdit8->setFocus();
            return false;
        }
        // No saves with the missing cost account accepted. The other checks apply to this call as
        // well, so it can come back with a different refusal, which is shown below.
        refusal = m_dm->save(true);
    }
    if (refusal) {
        showRefusal(*refusal);
        return false;
    }
    return true;
}

// Ignored in an edit, as the copy starts an addition of its own, and on an empty table, where
// there is nothing to copy. The copy is not yet stored: it becomes a product when the user gives
// it its codes and saves.
void Tiv01_frm::CopyBtnClick() {
    if (editing() || m_dm->Table1().isEmpty())
        return;
    m_dm->copyCurrent();
    afterNavigate();
}

void Tiv01_frm::RangeBtnClick() {
    if (editing())
        return;
    Tiv01Del_frm dialog(*this);
    TranslateForm(&dialog, QStringLiteral("iv01") + MainLink.LangStr);
    execModal(dialog);
    // Runs whatever the dialog's result: a range that stopped halfway has already deleted the
    // products before the stop, so the record on screen may be gone.
    afterNavigate();
}

void Tiv01_frm::openProduct(const QString& key) {
    // A key that is not found is tried again after a refresh, which brings in products added since
    // the rows were read.
    if (!m_dm->locateProduct(key)) {
        m_dm->Table1().refresh();
        m_dm->locateProduct(key);
    }
    EditBtnClick();
}

// Acts in an addition alone, where the line code can be typed. A code of one or two characters
// such as "AB" is padded to three, because a product key takes its first three characters as the
// line code. An empty code is left for the save checks.
void Tiv01_frm::LineCodeExit() {
    if (!m_dm->adding() || m_showing)
        return;
    // The typed text has to reach the record before the field is read in the lines below.
    binding()->updateRecord();
    Dataset& t = m_dm->Table1();
    const QString line = t.field(QStringLiteral("Ivprod_line_code")).asString();
    if (!line.isEmpty() && line.size() < 3)
        t.setValue(QStringLiteral("Ivprod_line_code"), padLineCode(line));
}

// Checks one of four boxes when it is left: supplier, equivalent product, sales account or cost
// account. Nothing is asked when the user is heading for Cancel, Exit or a list button, so a wrong
// code cannot hold them back from those.
void Tiv01_frm::CodeBoxExit(TVeltranaDBEdit* box) {
    if (m_showing || !editing() || leavingTowardsExit())
        return;
    const QString text = box->Text().trimmed();
    // A 0 in an account box stands for no account and is not looked up; in the supplier and
    // equivalent boxes it is checked like any other code.
    if (text.isEmpty() || (box != DBEdit6 && box != DBEdit11 && text == QLatin1String("0")))
        return;
    std::optional<Iv01Refusal> refusal;
    if (box == DBEdit6)
        refusal = m_dm->checkSupplier(text);
    else if (box == DBEdit11)
        refusal = m_dm->checkEquivalent(box->Text());
    else
        refusal = m_dm->checkAccount(text.toInt());
    if (!refusal)
        return;
    // These checks only warn: the save checks again.
    refusal->kind = Iv01Refusal::Kind::Information;
    // Without a box showRefusal() leaves the page as it is; the cursor goes back to the box just
    // left.
    refusal->box = Iv01Box::None;
    showRefusal(*refusal);
    box->setFocus();
}

void Tiv01_frm::ImageBtnClick() {
    if (!editing())
        return;
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenPictureDialog1"));
    dialog.setNameFilters({QStringLiteral("All (*.bmp *.ico *.emf *.wmf *.png *.jpg)"),
                           QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("Icons (*.ico)"),
                           QStringLiteral("Enhanced Metafiles (*.emf)"),
                           QStringLiteral("Metafiles (*.wmf)")});
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A cancelled dialog leaves the stored path and the picture as they were.
    if (execModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    binding()->updateRecord();
    m_dm->Table1().setValue(QStringLiteral("Ivprod_image"), dialog.selectedFiles().constFirst());
    showPicture();
    DBEdit13->setFocus();
}

// Serves two purposes. In an addition it looks whether the typed product exists already, and if
// not gives the new one its tax flags and first store. While browsing it treats the text as a
// search and opens the product it finds for editing.
void Tiv01_frm::ItemCodeExit() {
    if (m_showing || leavingTowardsExit() || !DBEdit2->isEnabled())
        return;
    // A button of the record bar does its own work (Add, Copy, a move...): leaving the box for
    // it finds nothing.
    if (QWidget* to = QApplication::focusWidget())
        for (QWidget* bar : std::initializer_list<QWidget*>{
                 DBNavigator1, AddBtn, EditBtn, DeleteBtn, SaveBtn, CancelBtn, CopyBtn, RangeBtn,
                 HelpBtn, ExitBtn, ProductBtn})
            if (to == bar || bar->isAncestorOf(to))
                return;
    Dataset& t = m_dm->Table1();
    if (m_dm->adding()) {
        binding()->updateRecord();
        const QString line = padLineCode(t.field(QStringLiteral("Ivprod_line_code")).asString());
        const QString item = t.field(QStringLiteral("Ivprod_item_code")).asString();
        if (item.isEmpty())
            return;
        if (m_dm->productExists(line, item)) {
            // Not a new product: the existing one is opened for editing instead.
            m_dm->cancelEdit();
            openProduct(productKey(line, item));
            return;
        }
        // A new product starts with both tax boxes ticked; the user can clear them before saving.
        t.setValue(QStringLiteral("Ivprod_tax1"), true);
        t.setValue(QStringLiteral("Ivprod_tax2"), true);
        m_dm->newItemCodeSet();
        // newItemCodeSet() may have put a store in the list, so the grid is filled again to show
        // it.
        showStores();
        return;
    }
    // Browsing: the text is a product key to find.
    const QString key = DBEdit2->Text();
    if (m_dm->editing())
        m_dm->cancelEdit();
    if (key.trimmed().isEmpty()) {
        afterNavigate();
        return;
    }
    // The box shows the item code of the product on screen: what is typed there is first an
    // item of the line shown, else a whole key, line and item.
    const QString shownLine = padLineCode(DBEdit1->Text());
    // With line ABC on screen, typing 100 tries line ABC, item 100 first. If there is no such
    // product, or no line is shown, the text is split as a whole key, so ABC100 means the same
    // product whatever is on screen.
    if (!DBEdit1->Text().trimmed().isEmpty() && m_dm->productExists(shownLine, key)) {
        openProduct(productKey(shownLine, key));
        return;
    }
    const ProductCode code = splitProductKey(key);
    if (m_dm->productExists(code.line, code.item)) {
        openProduct(key);
        return;
    }
    showInformation(message(Iv01Line::ProductNotFound), this);
    // Puts the current product's item code back in the box and then selects it, so the next key
    // typed replaces it.
    afterNavigate();
    DBEdit2->selectAll();
}

// Turns away the min/max and price change pages during an edit, and hides the navigator and
// switches off the record keys while either of them is in front. Going to another page brings both
// back.
void Tiv01_frm::PageControl1Change(int page) {
    if (m_showing)
        return;
    if ((page == 4 || page == 5) && editing()) {
        showInformation(message(Iv01Line::PageWhileEditing), this);
        // The jump back raises currentChanged again; the mark makes that inner call return at
        // once. page is then set to 0 so that the steps below run for the page really shown.
        m_showing = true;
        PageControl1->setCurrentIndex(0);
        m_showing = false;
        page = 0;
    }
    DBNavigator1->setVisible(page != 4 && page != 5);
    setRecordKeys(page != 4 && page != 5);
    m_page = page;
    if (page == 5)
        PriceChangePage->pageShown();
    if (page == 4)
        MinMaxPage->pageShown();
    // The stock rows are read again on each visit while browsing, so changes made since the
    // product was shown appear. In an edit the grid already shows the list in memory, which must
    // not be replaced.
    if (page == 2 && !editing())
        showStores();
}

// Works while browsing alone, where it moves to another product and opens it; in an edit that
// would leave the product being changed.
void Tiv01_frm::ProductBtnClick() {
    if (editing())
        return;
    const QString key =
        pickCode(PickKind::Product, {.company = &m_dm->connection(), .presetMeansNone = true});
    if (!key.isEmpty())
        openProduct(key);
}

// This and the three list handlers below follow one pattern: nothing outside an edit, typed text
// put into the record first, the picked value written to the field, and the cursor back in the box
// even if nothing was picked.
void Tiv01_frm::SupplierBtnClick() {
    if (!editing())
        return;
    if (const QString code =
            pickCode(PickKind::Supplier, {.company = &m_dm->connection(), .presetMeansNone = true});
        !code.isEmpty()) {
        binding()->updateRecord();
        m_dm->Table1().setValue(QStringLiteral("Ivprod_sup1"), code);
    }
    DBEdit6->setFocus();
}

void Tiv01_frm::SalesBtnClick() {
    if (!editing())
        return;
    // An account number of 0 means that nothing was picked, so the field keeps its value.
    if (const int account = pickAccount(this)) {
        binding()->updateRecord();
        m_dm->Table1().setValue(QStringLiteral("Ivprod_sales_accnt"), account);
    }
    DBEdit7->setFocus();
}

void Tiv01_frm::CostBtnClick() {
    if (!editing())
        return;
    if (const int account = pickAccount(this)) {
        binding()->updateRecord();
        m_dm->Table1().setValue(QStringLiteral("Ivprod_cost_accnt"), account);
    }
    DBEdit8->setFocus();
}

void Tiv01_frm::EquivBtnClick() {
    if (!editing())
        return;
    if (const QString key =
            pickCode(PickKind::Product, {.company = &m_dm->connection(), .presetMeansNone = true});
        !key.isEmpty()) {
        binding()->updateRecord();
        m_dm->Table1().setValue(QStringLiteral("Ivprod_equiv"), key);
    }
    DBEdit11->setFocus();
}

void Tiv01_frm::StoreAddBtnClick() {
    if (!editing())
        return;
    const QString store =
        pickCode(PickKind::Store, {.company = &m_dm->connection(), .presetMeansNone = true});
    if (store.isEmpty())
        return;
    // A store that is unknown or already listed is refused and the list stays as it was. The list
    // changes in memory, so the grid is filled again to show the new row.
    if (auto refusal = m_dm->addStore(store.toInt()))
        showRefusal(*refusal);
    showStores();
}

void Tiv01_frm::StoreDelBtnClick() {
    // currentRow() is -1 when no row is selected. Otherwise it is the index in storeList(), as
    // showStores() fills the grid in that order.
    if (!editing() || StoreGrid->currentRow() < 0)
        return;
    if (auto refusal = m_dm->removeStore(StoreGrid->currentRow()))
        showRefusal(*refusal);
    showStores();
}

void Tiv01_frm::KitAddBtnClick() {
    if (!editing())
        return;
    const QString key =
        pickCode(PickKind::Product, {.company = &m_dm->connection(), .presetMeansNone = true});
    if (key.isEmpty()) {
        // No product chosen: an empty row to type the component's codes into.
        const int row = KitGrid->rowCount();
        m_showing = true;
        KitGrid->insertRow(row);
        for (int c = 0; c < KitGrid->columnCount(); ++c) {
            auto* item = new QTableWidgetItem;
            if (c == 2 || c == 4)
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
            KitGrid->setItem(row, c, item);
        }
        m_showing = false;
        KitGrid->setCurrentCell(row, 0);
        KitGrid->setFocus();
        return;
    }
    const ProductCode code = splitProductKey(key);
    // The index just past the last component appends. A product that does not exist, is a kit
    // itself or is inactive is refused, and the list stays unchanged.
    if (auto refusal = m_dm->setComponent(int(m_dm->components().size()), code.line, code.item))
        showRefusal(*refusal);
    showComponents();
}

void Tiv01_frm::KitDelBtnClick() {
    if (!editing() || KitGrid->currentRow() < 0)
        return;
    m_dm->removeComponent(KitGrid->currentRow());
    showComponents();
}

// Switches the shortcuts of the record bar on and off with the page. Asking for the state already
// set does nothing, so a page change can call it freely without registering the keys twice.
void Tiv01_frm::setRecordKeys(bool on) {
    if (on == m_recordKeys)
        return;
    m_recordKeys = on;
    if (on) {
        registerMaintenanceKeys(actions());
        return;
    }
    using A = ScreenAction;
    // An empty key list leaves the action without a shortcut until registerMaintenanceKeys() gives
    // it one again. An action added to those keys should be added here too, or it stays live on
    // the two special pages.
    for (A a : {A::List, A::Add, A::Edit, A::Save, A::Cancel, A::Delete, A::First, A::Prior,
                A::Next, A::Last})
        actions().setKeys(a, {});
}

void Tiv01_frm::pickRecord() {
    ProductBtnClick();
}

// The names are those of GeneralFields. The item code also has a list but no branch here: its
// button is connected in build() to ProductBtnClick(), as that list works while browsing rather
// than in an edit.
void Tiv01_frm::pickField(const FieldSpec& field) {
    const QLatin1String name(field.name);
    if (name == QLatin1String("DBEdit6"))
        SupplierBtnClick();
    else if (name == QLatin1String("DBEdit7"))
        SalesBtnClick();
    else if (name == QLatin1String("DBEdit8"))
        CostBtnClick();
    else if (name == QLatin1String("DBEdit11"))
        EquivBtnClick();
    else if (name == QLatin1String("DBEdit13"))
        ImageBtnClick();
}

// Returns true when the key has been used up. It does nothing while the record keys are off, that
// is on the min/max and price change pages. Ctrl+C copies the product while browsing, except in a
// line edit, where it keeps its usual meaning of copying text.
bool Tiv01_frm::screenKey(QKeyEvent* key) {
    if (!m_recordKeys)
        return false;
    if (key->key() == Qt::Key_C && key->modifiers() == Qt::ControlModifier && !editing() &&
        !QApplication::focusWidget()->inherits("QLineEdit")) {
        CopyBtnClick();
        return true;
    }
    // F2 in the store or kit list adds a row to it.
    if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier && editing()) {
        if (StoreGrid->hasFocus()) {
            StoreAddBtnClick();
            return true;
        }
        if (KitGrid->hasFocus()) {
            KitAddBtnClick();
            return true;
        }
    }
    return false;
}

// The price change page ends its work before the base handles the close, while the screen and its
// data module are still there.
void Tiv01_frm::closeEvent(QCloseEvent* event) {
    runGuarded([this] {
        PriceChangePage->pageClosed();
    });
    TMaintenanceScreen::closeEvent(event);
}

// A modal dialog that borrows the screen for its messages, connection and delete; it holds a
// reference, so it must not outlive the screen.
Tiv01Del_frm::Tiv01Del_frm(Tiv01_frm& screen) : QDialog(&screen), m_screen(screen) {
    setObjectName(QStringLiteral("Tiv01Del_frm"));
    setWindowTitle(QStringLiteral("Delete range of products"));
    auto* page = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // Builds one row of the dialog and stores the new widgets in the members passed by reference.
    // The click handler copies the pointer into e, because the parameter itself ends with this
    // call.
    auto range = [&](const char* labelName, const char* caption, const char* editName,
                     const char* buttonName, int row, QLabel*& label, TVeltranaMaskEdit*& edit,
                     QToolButton*& button) {
        label = new QLabel(QString::fromLatin1(caption), this);
        label->setObjectName(QString::fromLatin1(labelName));
        edit = new TVeltranaMaskEdit(this);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setMaxLength(23);
        edit->setFixedWidth(200);
        button = listButton(buttonName, this);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(button, row, 2);
        connect(button, &QToolButton::clicked, this, [this, e = edit] {
            runGuarded([&] {
                // The key already in the box is offered as the starting point of the list. An
                // empty result leaves the box as it is.
                if (const QString key =
                        pickCode(PickKind::Product, {.company = &m_screen.dm().connection(),
                                                     .preset = e->Text(),
                                                     .presetMeansNone = true});
                    !key.isEmpty())
                    e->SetText(key);
                e->setFocus();
            });
        });
    };
    range("Label1", "From product", "Edit1", "SearchBtn1", 0, Label1, Edit1, SearchBtn1);
    range("Label2", "To product", "Edit2", "SearchBtn2", 1, Label2, Edit2, SearchBtn2);
    page->addLayout(grid);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    page->addWidget(ProgressBar1);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    setSkipsExitChecks(BitBtn2);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    page->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { runGuarded([this] { BitBtn1Click(); }); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void Tiv01Del_frm::BitBtn1Click() {
    // The memo lines supply the fixed parts: with ABC100 and ABC200 the user reads "Delete the
    // products from ABC100", then "to ABC200?" on a second line.
    const QString question = m_screen.message(Iv01Line::RangeQuestionFrom) + Edit1->Text() +
                             QLatin1Char('\n') + m_screen.message(Iv01Line::RangeQuestionTo) +
                             Edit2->Text() + QLatin1Char('?');
    if (!askYesNo(question, this))
        return;
    // The delete runs to its end, or to the first product it has to keep, before this call
    // returns; the bar is moved from the callback after each product.
    const Tiv01_dm::RangeResult result =
        m_screen.dm().deleteRange(Edit1->Text(), Edit2->Text(), [this](int visited, int total) {
            ProgressBar1->setMaximum(total);
            ProgressBar1->setValue(visited);
        });
    // Products deleted before a stop stay deleted; the message just gives the reason for stopping.
    // The dialog stays open in all cases, so another range can be entered until the user cancels.
    switch (result.stop) {
    case Tiv01_dm::DeleteOutcome::Deleted:
        showInformation(m_screen.message(Iv01Line::RangeDone), this);
        break;
    case Tiv01_dm::DeleteOutcome::InUse:
        showInformation(m_screen.message(Iv01Line::InUse), this);
        break;
    case Tiv01_dm::DeleteOutcome::Locked:
        // Uses the handler set in the screen's constructor, so a locked product gives the same
        // dialog here as in a single delete.
        m_screen.dm().OnLocked(m_screen.dm().recordLocks().current());
        break;
    case Tiv01_dm::DeleteOutcome::Empty:
        break;
    }
}

} // namespace orvel::inventory
