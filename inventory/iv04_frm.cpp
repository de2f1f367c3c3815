/*
 * Runs a stock inquiry: a filtered list of stock rows on the first tab, with thirteen further tabs
 * about the row under the cursor. The constructor creates the data module, binds its datasets,
 * builds the pages and then connects the signals; activated() opens the module, fills in the
 * captions that depend on its data and reads the list for the first time. After that Button3Click
 * re-reads the list from the condition row, and RowChanged re-reads the details and refills the
 * controls that have no binding. Edits and grids get their data through the DatasetBinding objects
 * instead. The pages and the refresh code share m_flags, which pairs check boxes with columns, and
 * m_lastYear, which holds the year shown for sales and for purchases.
 */
#include "inventory/iv04_frm.h"

#include "forms/datasetbinding.h"
#include "forms/datasetmodel.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/formrows.h"
#include "forms/maskedit.h"
#include "forms/procedurescreen.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/dates.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "inventory/productkey.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/chartbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

namespace orvel::inventory {

namespace {

// One text per line, found by its position: message() hands the number of an Iv04Line to the base
// class, so a line added, dropped or moved here needs the same change in that enum. The twelve
// months must stay together and in calendar order, because activated() counts from January: month
// 4 is January + 4 - 1, three lines further down, which is April.
const char* const Iv04Messages = "Sale\n"
                                 "Debit\n"
                                 "Credit\n"
                                 "Adjustment\n"
                                 "Receipt\n"
                                 "There is no last year information for this product.\n"
                                 "Please enter a valid statement.\n"
                                 "Last year\n"
                                 "Current\n"
                                 "Totals : current\n"
                                 "Totals : last year\n"
                                 "Quantity sold/period\n"
                                 "January\nFebruary\nMarch\nApril\nMay\nJune\nJuly\nAugust\n"
                                 "September\nOctober\nNovember\nDecember";

// The captions of the condition row's fields, in the order of stockFilterFields().
QStringList filterCaptions() {
    // Builds 115 captions whose position is their meaning: the combo's index goes unchanged into
    // StockFilter::field, so a caption out of step would filter on a column other than the one
    // shown. Index 0 to 43 are the product's columns, 44 to 114 the stock row's.
    QStringList c{"Line code",       "Item code",       "Description 1",       "Description 2",
                  "Unit of measure", "Charge tax 1",    "Charge tax 2",        "Date created",
                  "Supplier 1",      "Supplier 2",      "Sales account",       "Cost account",
                  "Alternate key 1", "Alternate key 2", "Equivalent product 1"};
    // Prices and volumes run in two loops so that the nine prices (index 15 to 23) come before the
    // nine volumes (24 to 32); a single loop would interleave them.
    for (int i = 1; i <= 9; ++i)
        c << QStringLiteral("Price %1").arg(i);
    for (int i = 1; i <= 9; ++i)
        c << QStringLiteral("Volume %1").arg(i);
    // "Line code" and "Item code" occur twice in the full list, at 0 and 1 for the product and at
    // 44 and 45 for the stock row, so a caption's text cannot identify a field; its index must.
    c << "Date last price"
      << "Unit price"
      << "Standard cost"
      << "Core price"
      << "Core cost"
      << "A kit product"
      << "Upc code"
      << "Image"
      << "Applies to"
      << "Product type"
      << "Mission critical"
      << "Line code"
      << "Item code"
      << "Store"
      << "Bin location"
      << "Classification"
      << "Date last sale"
      << "Date last receipt"
      << "Lead days"
      << "Minimum"
      << "Maximum"
      << "Minimum order"
      << "Maximum order"
      << "On order"
      << "Back order"
      << "Defective"
      << "Month start qty"
      << "Core"
      << "Core sold";
    // Again one loop per group: costs take index 62 to 66, quantities 67 to 71 and cost dates 72
    // to 76.
    for (int i = 1; i <= 5; ++i)
        c << QStringLiteral("Cost %1").arg(i);
    for (int i = 1; i <= 5; ++i)
        c << QStringLiteral("Quantity %1").arg(i);
    for (int i = 1; i <= 5; ++i)
        c << QStringLiteral("Date cost %1").arg(i);
    c << "On hand"
      << "Reserved";
    // The period is the outer loop, so the ten MTD captions come first and the ten YTD ones
    // follow: "Sold MTD" is index 79, "Sold YTD" index 89.
    for (const char* period : {"MTD", "YTD"})
        for (const char* what :
             {"Sold", "Received", "Adjusted", "Transactions", "Defective", "Purchased", "Core sold",
              "Core returned", "Dollars sold", "Dollars cost"})
            c << QStringLiteral("%1 %2").arg(QLatin1String(what), QLatin1String(period));
    c << "Floor minimum"
      << "Physical count 1"
      << "Physical count 2";
    // This group counts from 0, not from 1 like the numbered groups above, and so adds thirteen
    // captions, index 102 to 114.
    for (int i = 0; i <= 12; ++i)
        c << QStringLiteral("Qty sold period %1").arg(i);
    return c;
}

// Makes a display table for figures that have no dataset behind them. The row count is fixed here,
// and the callers fill the cells through setCell, with row numbers from 0.
QTableWidget* figureTable(QWidget* parent, const char* name, const QStringList& titles, int rows) {
    auto* t = withObjectName(new QTableWidget(rows, int(titles.size()), parent), name);
    t->setHorizontalHeaderLabels(titles);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    return t;
}

// Puts a new item in the cell; the table takes ownership of it and deletes the one it replaces, so
// repeated refreshes do not pile up items. Pass number = false for text that should keep the
// default alignment, such as a date.
void setCell(QTableWidget* t, int row, int column, const QString& text, bool number = true) {
    auto* item = new QTableWidgetItem(text);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    t->setItem(row, column, item);
}

// Two decimals with the separators of the default locale: 1234.5 reads 1,234.50 in American
// English.
QString quantityText(double q) {
    return QLocale().toString(q, 'f', 2);
}

} // namespace

Tiv04_frm::Tiv04_frm(QWidget* parent) : Tiv04_frm(openCompanyConnectionString(), parent) {}

Tiv04_frm::Tiv04_frm(const QString& companyConnection, QWidget* parent)
    : TInquiryScreen(QStringLiteral("iv04"), "Tiv04_frm", "Display of inventory", parent,
                     Margins::Style) {
    // The order matters from here on: the bindings refer to the module's datasets, so the module
    // comes first, and the page builders hand the bindings to their controls, so the bindings come
    // before addTabs.
    m_dm = std::make_unique<Tiv04_dm>(companyConnection);
    m_list = new DatasetBinding(m_dm->list(), this);
    m_current = new DatasetBinding(m_dm->current(), this);
    m_kit = new DatasetBinding(m_dm->kit(), this);
    m_history = new DatasetBinding(m_dm->history(), this);
    m_clientOrders = new DatasetBinding(m_dm->clientOrders(), this);
    m_supplierOrders = new DatasetBinding(m_dm->supplierOrders(), this);
    m_serialsIn = new DatasetBinding(m_dm->serialsIn(), this);
    m_serialsOut = new DatasetBinding(m_dm->serialsOut(), this);

    std::array<QWidget*, 14> sheet{};
    // The page builders run in the order written, since a braced list is evaluated from left to
    // right. The positions matter too: the code below addresses "General" as tab 1 and "Kit" as
    // tab 4, so a page inserted ahead of them means changing those numbers.
    addTabs({{sheet[0], "TabSheet1", "List of products", listPage()},
             {sheet[1], "TabSheet2", "General", generalPage()},
             {sheet[2], "TabSheet3", "Pricing", pricingPage()},
             {sheet[3], "TabSheet4", "Inventory", inventoryPage()},
             {sheet[4], "TabSheet5", "Kit",
              gridPage("TabSheet5", KitGrid, m_kit,
                       {"Ivkit_kit_line_code", "Ivkit_kit_item_code", "Ivkit_kit_desc",
                        "Ivkit_kit_qty", "cost"})},
             {sheet[5], "TabSheet6", "Transactions",
              gridPage("TabSheet6", TransGrid, m_history,
                       {"Ivtrxd_reference", "Ivtrxh_type", "Ivtrxd_date", "quantity", "Ivtrxd_cost",
                        "Ivtrxd_balance"})},
             {sheet[6], "TabSheet7", "Quantity/cost/date", layersPage()},
             {sheet[7], "TabSheet8", "Sales stats.", statisticsPage(true)},
             {sheet[8], "TabSheet9", "Purchase stats.", statisticsPage(false)},
             {sheet[9], "TabSheet10", "Client orders",
              gridPage("TabSheet10", ClientGrid, m_clientOrders,
                       {"Fapkey_client", "name", "Fapkey_invoice", "Fapkey_date", "Fapkey_qty",
                        "Fapkey_price"})},
             {sheet[10], "TabSheet11", "Supplier orders",
              gridPage("TabSheet11", SupplierGrid, m_supplierOrders,
                       {"Cfpkey_supplier", "name", "Cfpkey_order", "Cfpkey_date", "Cfpkey_qty",
                        "Cfpkey_cost"})},
             {sheet[11], "TabSheet12", "Graph", chartPage()},
             {sheet[12], "TabSheet13", "Serial numbers", serialsPage()},
             {sheet[13], "TabSheet14", "Comments", commentsPage()}});
    PageControl1->setTabVisible(4, false); // "Kit": after a kit was chosen in the list
    std::tie(HelpBtn, ExitBtn) = addButtonRow({.buttons = Buttons::Bar});
    setMessages(QString::fromUtf8(Iv04Messages));

    // The connections follow the page building because the pages create the controls named here;
    // before addTabs their pointers would not be set.
    connect(m_list, &DataBinding::recordChanged, this,
            guardedHandler(this, &Tiv04_frm::RowChanged));
    connect(Button3, &QPushButton::clicked, this, guardedHandler(this, &Tiv04_frm::Button3Click));
    // activated is sent for a choice by the user, not for setCurrentIndex, so activated() can
    // preset this combo without starting a refresh of its own.
    connect(cbx_Active, &QComboBox::activated, this,
            guardedHandler(this, &Tiv04_frm::Button3Click));
    connect(BitBtn1, &QToolButton::clicked, this, guardedHandler(this, &Tiv04_frm::BitBtn1Click));
    // textEdited reports typing but not setText; BitBtn1Click, which sets the text itself,
    // therefore has to call search on its own.
    connect(VeltranaMaskEdit3, &QLineEdit::textEdited, this,
            guardedHandler(this, &Tiv04_frm::SearchChange));
    // The two year buttons share one method and differ in its argument: true for sales, false for
    // purchases.
    connect(Button1, &QPushButton::clicked, this,
            [this] { runGuarded([&] { LastYearClick(true); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { runGuarded([&] { LastYearClick(false); }); });
    connect(RadioGroup1, &TRadioGroup::itemIndexChanged, this,
            guardedHandler(this, &Tiv04_frm::ChartChange));
    connect(CheckBox2, &QCheckBox::toggled, this, guardedHandler(this, &Tiv04_frm::ChartChange));
    connect(Button5, &QPushButton::clicked, this, guardedHandler(this, &Tiv04_frm::Button5Click));
    // Double-clicking a row opens the "General" page; the click has already made that row the
    // current one.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this,
            [this] { PageControl1->setCurrentIndex(1); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        runGuarded([&] {
            // Pages are recognised by object name here, so this test does not depend on tab
            // positions. Opening the sales statistics puts both tables back to the current year,
            // purchases included; opening the purchase statistics resets nothing.
            if (PageControl1->widget(index)->objectName() == QLatin1String("TabSheet8")) {
                m_lastYear = {};
                showStatistics(true);
                showStatistics(false);
            }
            if (PageControl1->widget(index)->objectName() == QLatin1String("TabSheet12"))
                drawChart();
        });
    });
    // In the search box F2 opens the product list and Enter goes to the list.
    setScreenKey([this](QKeyEvent* key) {
        // Keys pressed while another control has the focus are left alone, so Enter and F2 keep
        // their usual meaning there.
        if (!VeltranaMaskEdit3->hasFocus())
            return false;
        // F2 counts only without Shift, Ctrl or Alt.
        if (key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier)
            BitBtn1Click();
        else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            DBGrid1->setFocus();
        else
            return false;
        // Reached only after one of the two actions above; every other key has returned false.
        return true;
    });
    resize(980, 580);
}

Tiv04_frm::~Tiv04_frm() = default;

// Builds the condition row, the search box and the list. The combos are filled here but get their
// starting choice in activated().
QWidget* Tiv04_frm::listPage() {
    auto* page = withObjectName(new QWidget, "TabSheet1");
    auto* v = new QVBoxLayout(page);
    auto* filter = new QGridLayout;
    FieldCombo = withObjectName(new QComboBox(page), "FieldCombo");
    FieldCombo->addItems(filterCaptions());
    OperatorCombo = withObjectName(new QComboBox(page), "OperatorCombo");
    // Button3Click casts the index of this combo to FilterOperator, so the entries must keep that
    // enum's order; "CONTAINING", at index 4, is the starting choice.
    OperatorCombo->addItems({"=", ">", "<", "<>", "CONTAINING"});
    ValueEdit = headerEdit("ValueEdit", 60, 180, page);
    cbx_Active = withObjectName(new QComboBox(page), "cbx_Active");
    // Same order as StockFilter::Status: index 0 is Active, 1 Inactive, 2 All.
    cbx_Active->addItems(
        {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
    Button3 = withObjectName(new QPushButton(QStringLiteral("Refresh"), page), "Button3");
    filter->addWidget(formLabel(Labels, page, "Select a field:"), 0, 0);
    filter->addWidget(FieldCombo, 1, 0);
    filter->addWidget(formLabel(Labels, page, "Operator:"), 0, 1);
    filter->addWidget(OperatorCombo, 1, 1);
    filter->addWidget(formLabel(Labels, page, "Enter parameter:"), 0, 2);
    filter->addWidget(ValueEdit, 1, 2);
    filter->addWidget(formLabel(Labels, page, "Status"), 0, 3);
    filter->addWidget(cbx_Active, 1, 3);
    filter->addWidget(Button3, 1, 4);
    filter->setColumnStretch(5, 1);
    v->addLayout(filter);
    auto* search = new QHBoxLayout;
    VeltranaMaskEdit3 = headerEdit("VeltranaMaskEdit3", 23, 220, page);
    BitBtn1 = listButton("BitBtn1", page);
    search->addWidget(formLabel(Labels, page, "From product code"));
    search->addWidget(VeltranaMaskEdit3);
    search->addWidget(BitBtn1);
    search->addStretch();
    v->addLayout(search);
    // The columns are set on the model before the grid is attached. They pair by position with the
    // seven titles below, so "Reserved" heads Ivinv_cli_order; change both lists together. If the
    // model is of another class the cast gives null and the columns stay as they were.
    if (auto* model = qobject_cast<DatasetModel*>(m_list->model()))
        model->setColumns({"Ivinv_Line_Code", "Ivinv_item_code", "Ivinv_store", "onhand",
                           "Ivinv_on_order", "Ivinv_cli_order", "available"});
    DBGrid1 = withObjectName(new TVeltranaDBGrid(page), "DBGrid1");
    DBGrid1->SetDataSource(m_list);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->SetTitles(
        {"Line", "Item code", "Store", "On hand", "On order", "Reserved", "Available"});
    v->addWidget(DBGrid1, 1);
    return page;
}

// Rows bound to m_current on the left; picture, tax flags and product flags on the right. The
// right side has no binding: showFlags and RowChanged fill it.
QWidget* Tiv04_frm::generalPage() {
    auto* page = withObjectName(new QWidget, "TabSheet2");
    auto* h = new QHBoxLayout(page);
    auto* left = new QWidget(page);
    FormRows rows(left, m_current, Labels);
    const auto e = [&](const char* name, const char* field, int length, int width) {
        return rows.edit(name, field, length, width);
    };
    rows.line("Line", {e("DBEdit1", "Ivprod_line_code", 3, 60)});
    rows.line("Item code ", {e("DBEdit2", "Ivprod_item_code", 20, 200)});
    rows.line("Description 1", {e("DBEdit3", "Ivprod_desc_1", 40, 300)});
    rows.line("Description 2", {e("DBEdit4", "Ivprod_desc_2", 40, 300)});
    rows.line("UPC code", {e("DBEdit5", "Ivprod_upc", 40, 200)});
    rows.line("Unit of measure", {e("DBEdit6", "Ivprod_um", 3, 60)});
    rows.line("Supplier code", {e("DBEdit7", "Ivprod_sup1", 10, 120)});
    rows.line("Sales account number", {e("DBEdit8", "Ivprod_sales_accnt", 10, 120)});
    rows.line("Cost account number", {e("DBEdit9", "Ivprod_cost_accnt", 10, 120)});
    rows.line("Equivalent product", {e("DBEdit10", "Ivprod_equiv", 21, 200)});
    rows.line("Alternate key 1", {e("DBEdit11", "Ivprod_alt_key1", 21, 200)});
    rows.line("Alternate key 2", {e("DBEdit12", "Ivprod_alt_key2", 21, 200)});
    rows.line("Image", {e("DBEdit13", "Ivprod_image", 128, 300)});
    h->addWidget(left, 1);
    auto* side = new QVBoxLayout;
    ImageLabel = withObjectName(new QLabel(page), "ImageLabel");
    ImageLabel->setFixedSize(160, 120);
    ImageLabel->setAlignment(Qt::AlignCenter);
    side->addWidget(ImageLabel);
    auto* taxes = withObjectName(new QGroupBox(QStringLiteral("Taxes"), page), "GroupBox1");
    auto* tv = new QVBoxLayout(taxes);
    // Makes a check box that shows a column without accepting input: mouse events pass through it
    // and it takes no focus, yet it is not greyed as a disabled box would be. Adding it to m_flags
    // is what makes showFlags update it; a box left out would stay unchecked.
    const auto flag = [&](QWidget* parent, const char* name, const char* caption,
                          const char* field) {
        auto* box = withObjectName(new QCheckBox(QString::fromLatin1(caption), parent), name);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        m_flags << qMakePair(box, QString::fromLatin1(field));
        return box;
    };
    tv->addWidget(flag(taxes, "DBCheckBox1", "GST applicable", "Ivprod_tax1"));
    tv->addWidget(flag(taxes, "DBCheckBox2", "PST applicable", "Ivprod_tax2"));
    TaxList = withObjectName(new QListWidget(taxes), "TaxList");
    TaxList->setFocusPolicy(Qt::NoFocus);
    tv->addWidget(TaxList);
    side->addWidget(taxes);
    // The first entry spells out std::tuple to fix the element type; the bare braces after it are
    // converted to that type.
    for (const auto& [name, caption, field] :
         {std::tuple{"DBCheckBox3", "Mission critical", "Ivprod_critical"},
          {"DBCheckBox4", "Kit group", "Ivprod_kit"},
          {"DBCheckBox5", "Serial number product", "Ivprod_serial_no"},
          {"DBCheckBox6", "Inactive", "Ivprod_inactive"}})
        side->addWidget(flag(page, name, caption, field));
    side->addStretch();
    h->addLayout(side);
    return page;
}

// General price data on top, then nine levels, each a price and a volume side by side.
QWidget* Tiv04_frm::pricingPage() {
    auto* page = withObjectName(new QWidget, "TabSheet3");
    auto* v = new QVBoxLayout(page);
    auto* top = new QWidget(page);
    FormRows rows(top, m_current, Labels);
    rows.line("Standard cost", {rows.edit("DBEdit20", "Ivprod_std_cost", 15, 120)});
    rows.line("Product type", {rows.edit("DBEdit21", "Ivprod_prod_type", 30, 160)});
    rows.line("Applies to", {rows.edit("DBEdit22", "Ivprod_applies_to", 30, 160)});
    rows.line("Price unit", {rows.edit("DBEdit23", "Ivprod_price_unit", 15, 120)});
    rows.line("Commission rate", {rows.edit("DBEdit24", "Ivprod_commission_pct", 15, 120)});
    v->addWidget(top);
    auto* prices = new QWidget(page);
    FormRows levels(prices, m_current, Labels);
    // Column and control names are made from the level number: level 3 shows Ivprod_price3 in
    // PriceEdit3 and Ivprod_vol3 in VolumeEdit3.
    for (int i = 1; i <= 9; ++i) {
        const QByteArray price = QStringLiteral("Ivprod_price%1").arg(i).toLatin1();
        const QByteArray volume = QStringLiteral("Ivprod_vol%1").arg(i).toLatin1();
        const QByteArray priceName = QStringLiteral("PriceEdit%1").arg(i).toLatin1();
        const QByteArray volumeName = QStringLiteral("VolumeEdit%1").arg(i).toLatin1();
        levels.line(QStringLiteral("Price level %1").arg(i),
                    {levels.edit(priceName.constData(), price.constData(), 15, 120),
                     levels.edit(volumeName.constData(), volume.constData(), 10, 80)});
        // The row just added has put its label at the end of Labels, so this must follow
        // levels.line directly. The saved labels let activated() replace "Price level 1" and so on
        // with the names from the data module; label 0 belongs to level 1.
        m_priceLabels << Labels.last();
    }
    v->addWidget(prices);
    v->addStretch();
    return page;
}

QWidget* Tiv04_frm::inventoryPage() {
    auto* page = withObjectName(new QWidget, "TabSheet4");
    auto* h = new QHBoxLayout(page);
    auto* left = new QWidget(page);
    FormRows rows(left, m_current, Labels);
    const auto e = [&](const char* name, const char* field) {
        return rows.edit(name, field, 15, 110);
    };
    rows.line("Bin location", {e("DBEdit30", "Ivinv_bin")});
    rows.line("Classification", {e("DBEdit31", "Ivinv_class")});
    rows.line("Month start quantity", {e("DBEdit32", "Ivinv_mth_start_qty")});
    rows.line("Delivery lead time", {e("DBEdit33", "Ivinv_lead_days")});
    // Plain labels rather than bound edits, because these two figures are computed from the cost
    // layers and are no columns of the row; RowChanged writes them.
    AverageCost = withObjectName(new QLabel(left), "AverageCost");
    InventoryValue = withObjectName(new QLabel(left), "InventoryValue");
    rows.line("Inventory value", {InventoryValue});
    rows.line("Average cost", {AverageCost});
    // This is the date of the first cost layer; the dates of all five are on the
    // "Quantity/cost/date" page.
    rows.line("Cost date", {e("DBEdit34", "Ivinv_date_cost1")});
    rows.line("Last reception date", {e("DBEdit35", "Ivinv_date_lst_rc")});
    rows.line("Last sale date", {e("DBEdit36", "Ivinv_date_lst_sale")});
    rows.line("Floor minimum", {e("DBEdit37", "Ivinv_floor_min")});
    rows.line("Minimum order", {e("DBEdit38", "Ivinv_min_order")});
    rows.line("Minimum quantity", {e("DBEdit39", "Ivinv_min")});
    rows.line("Maximum quantity", {e("DBEdit40", "Ivinv_max")});
    h->addWidget(left, 1);
    auto* right = new QWidget(page);
    FormRows ytd(right, m_current, Labels);
    ytd.line("On order", {ytd.edit("DBEdit41", "Ivinv_on_order", 15, 110)});
    ytd.line("Reserved", {ytd.edit("DBEdit42", "Ivinv_cli_order", 15, 110)});
    ytd.line("Quantity received", {ytd.edit("DBEdit43", "Ivinv_ytd_rec", 15, 110)});
    ytd.line("Quantity sold", {ytd.edit("DBEdit44", "Ivinv_ytd_sold", 15, 110)});
    ytd.line("Quantity adjusted", {ytd.edit("DBEdit45", "Ivinv_ytd_adj", 15, 110)});
    ytd.line("Transferred", {ytd.edit("DBEdit46", "Ivinv_ytd_trans", 15, 110)});
    ytd.line("Sales amount", {ytd.edit("DBEdit47", "Ivinv_ytd_dols_sold", 15, 110)});
    ytd.line("Cost amount", {ytd.edit("DBEdit48", "Ivinv_ytd_dols_cost", 15, 110)});
    h->addWidget(right, 1);
    return page;
}

// Shared builder for pages that hold a single grid. The grid is passed as a reference to the
// member pointer, so the call also sets that member. No titles are given here, unlike in the main
// list.
QWidget* Tiv04_frm::gridPage(const char* name, TVeltranaDBGrid*& grid, DatasetBinding* binding,
                             const QStringList& columns) {
    auto* page = withObjectName(new QWidget, name);
    auto* v = new QVBoxLayout(page);
    if (auto* model = qobject_cast<DatasetModel*>(binding->model()))
        model->setColumns(columns);
    grid = new TVeltranaDBGrid(page);
    // The grid's name is derived from the page's: "TabSheet5" gives "DBGrid5".
    grid->setObjectName(
        QString::fromLatin1(name).replace(QLatin1String("TabSheet"), QLatin1String("DBGrid")));
    grid->SetDataSource(binding);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(grid);
    return page;
}

QWidget* Tiv04_frm::layersPage() {
    auto* page = withObjectName(new QWidget, "TabSheet7");
    auto* v = new QVBoxLayout(page);
    // Five rows, one per cost layer; RowChanged puts layer 1 in row 0. The number of rows here and
    // its loop from 1 to 5 must agree.
    LayerTable = figureTable(page, "LayerTable", {"Quantity", "Cost", "Date of cost"}, 5);
    v->addWidget(LayerTable);
    return page;
}

// Called once for sales and once for purchases. The references below select which member pointers
// a call sets, so that showStatistics can later make the same choice with the same flag.
QWidget* Tiv04_frm::statisticsPage(bool sales) {
    auto* page = withObjectName(new QWidget, sales ? "TabSheet8" : "TabSheet9");
    auto* v = new QVBoxLayout(page);
    QTableWidget*& table = sales ? SalesTable : PurchaseTable;
    // The sales table has a column more than the purchase table, the dollars sold, and
    // showStatistics fills the cells in this order.
    table = sales ? figureTable(page, "SalesTable", {"Sold", "Cost", "Quantity"}, 12)
                  : figureTable(page, "PurchaseTable", {"Cost", "Purchased"}, 12);
    v->addWidget(table, 1);
    auto* foot = new QHBoxLayout;
    QLabel*& totals = sales ? SalesTotals : PurchaseTotals;
    totals = withObjectName(new QLabel(page), sales ? "SalesTotals" : "PurchaseTotals");
    QPushButton*& button = sales ? Button1 : Button2;
    button = withObjectName(new QPushButton(QStringLiteral("Last year"), page),
                            sales ? "Button1" : "Button2");
    foot->addWidget(totals, 1);
    foot->addWidget(button);
    v->addLayout(foot);
    return page;
}

// Index 0 of the radio group is the bar graph and index 1 the pie; ChartChange and drawChart test
// for 1, so the two items must keep their order.
QWidget* Tiv04_frm::chartPage() {
    auto* page = withObjectName(new QWidget, "TabSheet12");
    auto* v = new QVBoxLayout(page);
    auto* choices = new QHBoxLayout;
    RadioGroup1 = withObjectName(new TRadioGroup(page), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Chart type"));
    RadioGroup1->setItems({QStringLiteral("Bar graph"), QStringLiteral("Pie graph")});
    RadioGroup1->setColumns(2);
    // Set before the constructor connects the group, so ChartChange does not run while ChartView
    // is still to be created.
    RadioGroup1->setItemIndex(0);
    CheckBox2 = withObjectName(new QCheckBox(QStringLiteral("3D Type"), page), "CheckBox2");
    CheckBox3 =
        withObjectName(new QCheckBox(QStringLiteral("Display print dialog"), page), "CheckBox3");
    Button5 = withObjectName(new QPushButton(QStringLiteral("Print"), page), "Button5");
    choices->addWidget(RadioGroup1);
    choices->addWidget(CheckBox2);
    choices->addWidget(CheckBox3);
    choices->addStretch();
    choices->addWidget(Button5);
    v->addLayout(choices);
    ChartView = withObjectName(new TChartBox(page), "ChartView");
    v->addWidget(ChartView, 1);
    return page;
}

QWidget* Tiv04_frm::serialsPage() {
    auto* page = withObjectName(new QWidget, "TabSheet13");
    auto* v = new QVBoxLayout(page);
    // Does for two grids on one page what gridPage does for a page with one; the names are given
    // outright because a single page name could not yield two.
    const auto grid = [&](TVeltranaDBGrid*& g, const char* name, DatasetBinding* binding,
                          const QStringList& columns) {
        if (auto* model = qobject_cast<DatasetModel*>(binding->model()))
            model->setColumns(columns);
        g = withObjectName(new TVeltranaDBGrid(page), name);
        g->SetDataSource(binding);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    };
    grid(SerialInGrid, "DBGrid13", m_serialsIn,
         {"Ivserin_serial", "Ivserin_supplier", "Ivserin_date", "Ivserin_PO"});
    grid(SerialOutGrid, "DBGrid14", m_serialsOut,
         {"Ivserout_serial", "Ivserout_client", "Ivserout_date_out", "Ivserout_date_in",
          "Ivserout_invoice"});
    v->addWidget(formLabel(Labels, page, "Serial numbers available"));
    v->addWidget(SerialInGrid, 1);
    v->addWidget(formLabel(Labels, page, "Serial numbers used"));
    v->addWidget(SerialOutGrid, 1);
    return page;
}

QWidget* Tiv04_frm::commentsPage() {
    auto* page = withObjectName(new QWidget, "TabSheet14");
    auto* v = new QVBoxLayout(page);
    // Like the flag boxes of the general page, and added to the same m_flags list, so showFlags
    // updates both pages in one pass.
    const auto flag = [&](const char* name, const char* caption, const char* field) {
        auto* box = withObjectName(new QCheckBox(QString::fromLatin1(caption), page), name);
        box->setAttribute(Qt::WA_TransparentForMouseEvents);
        box->setFocusPolicy(Qt::NoFocus);
        m_flags << qMakePair(box, QString::fromLatin1(field));
        v->addWidget(box);
    };
    flag("DBCheckBox7", "Print comments on invoices", "Ivprod_CommentsOnI");
    flag("DBCheckBox8", "Print comments on orders", "Ivprod_CommentsOnO");
    flag("DBCheckBox9", "Print comments on quotes", "Ivprod_CommentsOnQ");
    // Has no binding; RowChanged sets the text when the row changes.
    LongDesc = withObjectName(new QPlainTextEdit(page), "LongDesc");
    LongDesc->setReadOnly(true);
    v->addWidget(LongDesc, 1);
    return page;
}

// Typed front for the base class's lookup by number. It requires that setMessages has run, which
// the constructor sees to.
QString Tiv04_frm::message(Iv04Line line) const {
    return TInquiryScreen::message(static_cast<int>(line));
}

// The chart as drawChart last stored it; reading it does not recompute anything.
const report::ChartData& Tiv04_frm::chart() const {
    return ChartView->data;
}

QString Tiv04_frm::helpPage() const {
    return objectName();
}

// Opening the module comes first, because the tax system, level names, tax descriptions and period
// months used below are read by open(). The list is read last, once the condition row has its
// starting choices.
void Tiv04_frm::activated() {
    m_dm->open();
    // The tax group: the two federal and provincial flags, or the company's tax list.
    const bool canadian = m_dm->taxSystem() == 0;
    // Tax system 0 shows the two flag boxes, any other value the list of taxes. The other boxes in
    // m_flags, such as "Kit group", are not affected.
    for (const auto& [box, field] : m_flags)
        if (field == QLatin1String("Ivprod_tax1") || field == QLatin1String("Ivprod_tax2"))
            box->setVisible(canadian);
    TaxList->setVisible(!canadian);
    for (const QString& t : m_dm->taxDescriptions()) {
        auto* item = new QListWidgetItem(t, TaxList);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Price levels captioned with their names.
    const QStringList& levels = m_dm->priceLevelNames();
    // Stops at the shorter of the two lists. A level with an empty name keeps its numbered
    // caption, such as "Price level 4".
    for (int i = 0; i < m_priceLabels.size() && i < levels.size(); ++i)
        if (!levels[i].isEmpty())
            m_priceLabels[i]->setText(levels[i]);
    // The sales buckets are captioned with the month each period starts in.
    const auto month = [this](int m) { return message(Iv04Line(int(Iv04Line::January) + m - 1)); };
    // With periods that begin in April, bucket 0 has month 4 and is headed April. If fewer than
    // twelve months were read, the missing buckets fall back to the calendar: bucket 3 becomes
    // month 4.
    for (int b = 0; b < 12; ++b) {
        SalesTable->setVerticalHeaderItem(
            b, new QTableWidgetItem(month(m_dm->periodMonths().value(b, b + 1))));
        // Purchase buckets do not use the period starts: bucket 0 is January whatever the periods
        // are.
        PurchaseTable->setVerticalHeaderItem(b, new QTableWidgetItem(month(b + 1)));
    }
    // These three match the defaults of StockFilter. With the value box still blank there is no
    // condition beyond the status, so the first list holds the active products.
    FieldCombo->setCurrentIndex(1);    // "Item code"
    OperatorCombo->setCurrentIndex(4); // "CONTAINING"
    cbx_Active->setCurrentIndex(0);
    Button3Click();
    DBGrid1->setFocus();
}

// Turns the condition row into a StockFilter, re-reads the list and then the details. The Refresh
// button, the status combo, the product pick and activated() all come through here.
void Tiv04_frm::Button3Click() {
    FormActivate();
    StockFilter f;
    // A combo without a choice has index -1; the bounds turn that into 0, Active, and keep the
    // cast within the enum. The operator below is treated the same way, with 4 as its upper limit.
    f.status = StockFilter::Status(qBound(0, cbx_Active->currentIndex(), 2));
    f.field = FieldCombo->currentIndex();
    f.op = FilterOperator(qBound(0, OperatorCombo->currentIndex(), 4));
    f.value = ValueEdit->text();
    if (!m_dm->refresh(f, shortDateFormat())) {
        showError(message(Iv04Line::InvalidStatement), this);
        ValueEdit->setFocus();
    }
    // Runs after a failed refresh too: the list is then closed, and the details have to be cleared
    // with it instead of still showing the previous product.
    RowChanged();
}

// Brings every page in line with the list's current row. readCurrent must come first, since the
// code below takes its data from the module. Without a row the same statements run with empty or
// zero values, so nothing of the previous product remains.
void Tiv04_frm::RowChanged() {
    m_dm->readCurrent();
    showFlags();
    const Dataset& c = m_dm->current();
    const bool row = c.active() && !c.isEmpty();
    // The picture of the product, when its file exists.
    ImageLabel->clear();
    const QString image =
        row ? c.field(QStringLiteral("Ivprod_image")).asString().trimmed() : QString();
    // The column holds a file path. A missing file, or one that cannot be loaded as a picture,
    // leaves the label blank as cleared above, without a message.
    if (!image.isEmpty() && QFileInfo::exists(image)) {
        const QPixmap picture(image);
        if (!picture.isNull())
            ImageLabel->setPixmap(picture.scaled(ImageLabel->size(), Qt::KeepAspectRatio));
    }
    const LayerValuation v = m_dm->valuation();
    // No average exists when nothing is on hand, and then the label is blank; the value beside it
    // still shows, as zero.
    AverageCost->setText(v.averageCost ? QLocale().toString(*v.averageCost, 'f', 3) : QString());
    InventoryValue->setText(formatCurrency(v.value));
    for (int layer = 1; layer <= 5; ++layer) {
        // Reads a numbered column of the layer, so layer 3 takes Ivinv_qty3 and Ivinv_cost3. No
        // row, no such column and a null all give 0.
        const auto value = [&](const QString& name) {
            const Field* f = row ? c.findField(name.arg(layer)) : nullptr;
            return f && !f->isNull() ? f->asFloat() : 0.0;
        };
        const double q = value(QStringLiteral("Ivinv_qty%1"));
        const double cost = value(QStringLiteral("Ivinv_cost%1"));
        setCell(LayerTable, layer - 1, 0, quantityText(q));
        setCell(LayerTable, layer - 1, 1, QLocale().toString(cost, 'f', 4));
        // A layer's date shows only when it holds a quantity or a cost.
        const Field* date =
            row ? c.findField(QStringLiteral("Ivinv_date_cost%1").arg(layer)) : nullptr;
        // A layer with quantity 0 and cost 0 gets a blank date even if its column still holds one.
        // The last argument keeps the date from being right-aligned like the figures.
        setCell(LayerTable, layer - 1, 2,
                (q != 0 || cost != 0) && date && !date->isNull() ? date->displayText() : QString(),
                false);
    }
    LongDesc->setPlainText(row ? c.field(QStringLiteral("Ivprod_LongDesc")).asString() : QString());
    // A new row starts with the current year in both tables. The flags must be cleared before the
    // two calls, which read them.
    m_lastYear = {};
    showStatistics(true);
    showStatistics(false);
    drawChart();
}

// Sets the check boxes and the tax list from the current row. A missing row, a missing column and
// a null all show as unchecked.
void Tiv04_frm::showFlags() {
    const Dataset& c = m_dm->current();
    const bool row = c.active() && !c.isEmpty();
    for (const auto& [box, field] : m_flags) {
        const Field* f = row ? c.findField(field) : nullptr;
        box->setChecked(f && !f->isNull() && f->asBool());
    }
    // The list matches columns by position: item 0 is Ivprod_tax1, item 1 Ivprod_tax2, and so on
    // in the order of the tax descriptions.
    for (int i = 0; i < TaxList->count(); ++i) {
        const Field* f = row ? c.findField(QStringLiteral("Ivprod_tax%1").arg(i + 1)) : nullptr;
        TaxList->item(i)->setCheckState(f && !f->isNull() && f->asBool() ? Qt::Checked
                                                                         : Qt::Unchecked);
    }
}

// Fills one table, its totals and its button for the year chosen in m_lastYear, where index 0 is
// sales and 1 purchases.
void Tiv04_frm::showStatistics(bool sales) {
    const bool last = m_lastYear[sales ? 0 : 1];
    const std::optional<Tiv04_dm::Statistics> s =
        sales ? m_dm->salesStatistics(last) : m_dm->purchaseStatistics(last);
    QTableWidget* t = sales ? SalesTable : PurchaseTable;
    // A year without statistics is shown as twelve rows of zeros, which also overwrites the
    // figures of the row before.
    const Tiv04_dm::Statistics shown = s.value_or(Tiv04_dm::Statistics{});
    for (int b = 0; b < 12; ++b) {
        // Sales fill dollars, cost and quantity in columns 0, 1 and 2. Purchases skip the dollars,
        // so cost moves to column 0 and quantity to 1.
        int column = 0;
        if (sales)
            setCell(t, b, column++, formatCurrency(shown.dollars[b]));
        setCell(t, b, column++, formatCurrency(shown.cost[b]));
        setCell(t, b, column, quantityText(shown.quantity[b]));
    }
    // The totals line names the year on display, while the button names the year a click would
    // switch to: with last year shown, the button reads "Current".
    QString totals =
        message(last ? Iv04Line::TotalsLastYear : Iv04Line::TotalsCurrent) + QStringLiteral("   ");
    if (sales)
        totals += formatCurrency(shown.totalDollars) + QStringLiteral("   ");
    totals +=
        formatCurrency(shown.totalCost) + QStringLiteral("   ") + quantityText(shown.totalQuantity);
    (sales ? SalesTotals : PurchaseTotals)->setText(totals);
    (sales ? Button1 : Button2)->setText(message(last ? Iv04Line::Current : Iv04Line::LastYear));
}

// Switches one table between the two years; the other keeps its own choice.
void Tiv04_frm::LastYearClick(bool sales) {
    bool& last = m_lastYear[sales ? 0 : 1];
    // Last year is looked up before the switch, so a product without it gets the message and keeps
    // the current figures instead of a table of zeros. Going back to the current year needs no
    // such check.
    if (!last) {
        const auto s = sales ? m_dm->salesStatistics(true) : m_dm->purchaseStatistics(true);
        if (!s) {
            showInformation(message(Iv04Line::NoLastYear), this);
            return;
        }
    }
    last = !last;
    showStatistics(sales);
}

// Handles both the chart type and the 3D box, since 3D applies to the pie alone.
void Tiv04_frm::ChartChange() {
    const bool pie = RadioGroup1->itemIndex() == 1;
    // Clearing a ticked box sends toggled and so enters this method a second time. That inner call
    // finds the box already clear, which sends no further signal, so it ends there and the chart
    // is simply drawn twice.
    if (!pie)
        CheckBox2->setChecked(false);
    CheckBox2->setVisible(pie);
    drawChart();
}

// Builds the chart data afresh from the controls and the statistics, then stores it in the chart
// box, where chart() and Button5Click read it.
void Tiv04_frm::drawChart() {
    report::ChartData c;
    c.kind =
        RadioGroup1->itemIndex() == 1 ? report::ChartData::Kind::Pie : report::ChartData::Kind::Bar;
    c.threeD = c.kind == report::ChartData::Kind::Pie && CheckBox2->isChecked();
    c.title = message(Iv04Line::ChartTitle);
    // The chart takes this year's sales, whatever year the statistics pages show. With no
    // statistics it still gets twelve points, all 0.
    const std::optional<Tiv04_dm::Statistics> s = m_dm->salesStatistics(false);
    report::ChartData::Series series{c.title, {}};
    for (int b = 0; b < 12; ++b) {
        // The labels are the bucket numbers 1 to 12, not the month names that head the sales
        // table.
        c.labels << QString::number(b + 1);
        series.values << (s ? s->quantity[b] : 0.0);
    }
    c.series << series;
    ChartView->data = c;
    ChartView->update();
}

// Draws first so that the print matches the present row and choices. The check box decides whether
// the print dialog appears.
void Tiv04_frm::Button5Click() {
    drawChart();
    printChart(this, ChartView->data, CheckBox3->isChecked());
}

// Runs on each edit of the text and moves the cursor within the list already read. Typing ABC12
// looks for a line code that starts with ABC and an item code that starts with 12.
void Tiv04_frm::SearchChange() {
    m_dm->search(VeltranaMaskEdit3->text());
}

// Lets the user pick a product, re-reads the list, moves to that product and shows the "Kit" tab
// if it is a kit.
void Tiv04_frm::BitBtn1Click() {
    FormActivate();
    const QString chosen = pickCode(PickKind::Product, {.company = &m_dm->connection(),
                                                        .preset = VeltranaMaskEdit3->text(),
                                                        .presetMeansNone = true});
    // An empty choice leaves the list, the search text and the "Kit" tab as they were.
    if (chosen.isEmpty())
        return;
    // The list is read again before the search, because reading it afterwards would lose the
    // position found. The condition row still applies, so a product it excludes is not among the
    // rows searched.
    Button3Click();
    VeltranaMaskEdit3->setText(chosen);
    m_dm->search(chosen);
    const ProductCode code = splitProductKey(chosen);
    // Asked of the product table by key rather than taken from the current row, so the answer
    // holds even when the list does not contain the chosen product. Any result other than 1 hides
    // the tab.
    const bool kit = m_dm->connection()
                         .scalar(QStringLiteral("SELECT Ivprod_kit FROM ivprod WHERE "
                                                "Ivprod_line_code = ? AND Ivprod_item_code = ?"),
                                 {code.line, code.item})
                         .toInt() == 1;
    PageControl1->setTabVisible(4, kit);
    // The focus returns to the search box, from where Enter leads on to the list.
    VeltranaMaskEdit3->setFocus();
}

} // namespace orvel::inventory
