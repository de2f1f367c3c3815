/*
 * Shows purchase statistics by month and year in five lists, with a detail dialog for one row and
 * a graph. Each tab has a PageState holding its kind, order, filter and rows; read() fills it from
 * the PurchaseStatisticsReader and showRows() copies it to the grid, so a list can be shown again
 * without a query. The chosen year is shared by the tabs, and changing it discards the rows of
 * each of them. Amounts become text with the currency symbol selected at that moment, so the
 * symbol has to be chosen before rows or details are shown. The dialog and the graph read further
 * figures through functions that the window hands them.
 */
#include "purchasing/cf11_frm.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/searchrow.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "foundation/yearlists.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "purchasing/inquirygrids.h"
#include "report/reportchoices.h"
#include "shell/modal.h"
#include "shell/statisticsgraph.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::purchasing {

namespace {

// Indexed from 0 for January, like the month arrays of a statistics row. The captions are in
// English; activated() passes the dialog through TranslateForm.
const char* const MonthNames[] = {"January",   "February", "March",    "April",
                                  "May",       "June",     "July",     "August",
                                  "September", "October",  "November", "December"};

QLineEdit* figureEdit(const QString& name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight);
    e->setMinimumWidth(110);
    return e;
}

} // namespace

// ----- Detail information

Tcf11_frmd::Tcf11_frmd(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("Tcf11_frmd"));
    setWindowTitle(QStringLiteral("Detail information"));
    auto* page = new QVBoxLayout(this);

    GroupBox1 = withObjectName(new QGroupBox(this), "GroupBox1");
    auto* keys = new QGridLayout(GroupBox1);
    // Five slots are enough for the longest key that Button1Click() builds, such as store, name,
    // line, item and description. Object names count from 1, so index 0 is "KeyLabel1".
    for (int i = 0; i < 5; ++i) {
        KeyLabels[i] = new QLabel(GroupBox1);
        KeyLabels[i]->setObjectName(QStringLiteral("KeyLabel%1").arg(i + 1));
        KeyValues[i] = new QLineEdit(GroupBox1);
        KeyValues[i]->setObjectName(QStringLiteral("KeyValue%1").arg(i + 1));
        KeyValues[i]->setReadOnly(true);
        keys->addWidget(KeyLabels[i], i, 0);
        keys->addWidget(KeyValues[i], i, 1);
    }
    page->addWidget(GroupBox1);

    auto* months = new QGridLayout;
    CostLabel = withObjectName(new QLabel(QStringLiteral("Cost"), this), "CostLabel");
    QtyLabel = withObjectName(new QLabel(QStringLiteral("Quantity"), this), "QtyLabel");
    months->addWidget(CostLabel, 0, 1, Qt::AlignRight);
    months->addWidget(QtyLabel, 0, 2, Qt::AlignRight);
    // Grid row 0 holds the column titles, so month m sits in row m + 1: January (m = 0) is in row
    // 1 and its edits are "Cost1" and "Qty1".
    for (int m = 0; m < 12; ++m) {
        MonthLabels[m] = new QLabel(QString::fromLatin1(MonthNames[m]), this);
        MonthLabels[m]->setObjectName(QStringLiteral("Month%1").arg(m + 1));
        CostEdits[m] = figureEdit(QStringLiteral("Cost%1").arg(m + 1), this);
        QtyEdits[m] = figureEdit(QStringLiteral("Qty%1").arg(m + 1), this);
        months->addWidget(MonthLabels[m], m + 1, 0);
        months->addWidget(CostEdits[m], m + 1, 1);
        months->addWidget(QtyEdits[m], m + 1, 2);
    }
    page->addLayout(months);

    GroupBox2 =
        withObjectName(new QGroupBox(QStringLiteral("Totals : current"), this), "GroupBox2");
    auto* totals = new QGridLayout(GroupBox2);
    DollarsLabel =
        withObjectName(new QLabel(QStringLiteral("Dollars:"), GroupBox2), "DollarsLabel");
    TotCostLabel = withObjectName(new QLabel(QStringLiteral("Cost:"), GroupBox2), "TotCostLabel");
    TotQtyLabel = withObjectName(new QLabel(QStringLiteral("Quantity:"), GroupBox2), "TotQtyLabel");
    TotDollars = figureEdit(QStringLiteral("TotDollars"), GroupBox2);
    TotCost = figureEdit(QStringLiteral("TotCost"), GroupBox2);
    TotQty = figureEdit(QStringLiteral("TotQty"), GroupBox2);
    totals->addWidget(DollarsLabel, 0, 0);
    totals->addWidget(TotDollars, 0, 1);
    totals->addWidget(TotCostLabel, 0, 2);
    totals->addWidget(TotCost, 0, 3);
    totals->addWidget(TotQtyLabel, 0, 4);
    totals->addWidget(TotQty, 0, 5);
    page->addWidget(GroupBox2);

    auto* bar = new QHBoxLayout;
    Button2 = namedButton("Button2", "Last year");
    Button1 = namedButton("Button1", "Return to Grid");
    bar->addStretch();
    bar->addWidget(Button2);
    bar->addWidget(Button1);
    page->addLayout(bar);
    connect(Button2, &QPushButton::clicked, this, guardedHandler(this, &Tcf11_frmd::Button2Click));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

// Slots beyond the given pairs are emptied and hidden: a supplier key of two pairs leaves slots 3
// to 5 invisible. Pairs past the fifth are ignored.
void Tcf11_frmd::setKey(const QList<std::pair<QString, QString>>& pairs) {
    for (int i = 0; i < 5; ++i) {
        const bool shown = i < pairs.size();
        KeyLabels[i]->setText(shown ? pairs[i].first : QString());
        KeyValues[i]->setText(shown ? pairs[i].second : QString());
        KeyLabels[i]->setVisible(shown);
        KeyValues[i]->setVisible(shown);
    }
}

// Keeps a copy of the row, so that Button2Click() can return to the current figures without
// reading them again. The button always names the figures it would switch to, the group title
// those on display.
void Tcf11_frmd::setCurrent(const PurchaseStatisticsRow& row) {
    m_current = row;
    m_lastYear = false;
    showFigures(row);
    Button2->setText(msg("cf11.lastYear"));
    GroupBox2->setTitle(msg("cf11.totalsCurrent"));
}

// Used for both the current and the last year's row, and leaves m_current untouched. The amounts
// take the currency symbol selected by the caller beforehand.
void Tcf11_frmd::showFigures(const PurchaseStatisticsRow& row) {
    for (int m = 0; m < 12; ++m) {
        CostEdits[m]->setText(formatCurrency(row.cost[std::size_t(m)]));
        QtyEdits[m]->setText(inquiryQuantity(row.quantity[std::size_t(m)]));
    }
    TotDollars->clear();
    TotCost->setText(formatCurrency(row.totalCost));
    TotQty->setText(inquiryQuantity(row.totalQuantity));
}

// Switches between the two sets of figures. The way back uses the kept row; the way to last year
// reads the row through readLastYear at each click.
void Tcf11_frmd::Button2Click() {
    if (m_lastYear) {
        setCurrent(m_current);
        return;
    }
    // The function is set only while Tcf11_frm::Button1Click() has the dialog open and is empty
    // otherwise.
    if (!readLastYear)
        return;
    // There are three results: a refusal, no row for this key in that year, or the row. The first
    // two leave the figures, the captions and m_lastYear unchanged.
    const auto found = readLastYear();
    if (const auto* refusal = std::get_if<PurchaseStatisticsRefusal>(&found)) {
        if (const auto* missing = std::get_if<MissingStatisticsYear>(refusal))
            showError(msg("cf11.missingYear").arg(missing->year), this);
        return;
    }
    const auto& row = std::get<std::optional<PurchaseStatisticsRow>>(found);
    if (!row) {
        showInformation(noRowMessage, this);
        return;
    }
    // The state changes only once a row is in hand, so the button text and the title always agree
    // with the figures.
    showFigures(*row);
    m_lastYear = true;
    Button2->setText(msg("cf11.current"));
    GroupBox2->setTitle(msg("cf11.totalsLastYear"));
}

// ----- Display of purchase statistics

Tcf11_frm::Tcf11_frm(QWidget* parent) : Tcf11_frm(openCompanyConnectionString(), parent) {}

// The reader is built on *m_company, so m_company must be declared before m_reader: members are
// initialized in the order of their declaration, not of this list.
Tcf11_frm::Tcf11_frm(const QString& companyConnection, QWidget* parent)
    : TInquiryScreen(QStringLiteral("cf11"), "Tcf11_frm", "Display of purchase statistics", parent),
      m_company(std::make_unique<Connection>(companyConnection)),
      m_reader(std::make_unique<PurchaseStatisticsReader>(*m_company, MainLink.language)) {
    // The position is the tab index, shared with TabSheets, Grids and the page constants, so a new
    // page needs the same place in each. The last two pages list the same kind and differ only in
    // their order.
    m_pages = {
        PageState{PurchaseStatisticsKind::Suppliers, PurchaseStatisticsOrder::ByKey},
        PageState{PurchaseStatisticsKind::Products, PurchaseStatisticsOrder::ByKey},
        PageState{PurchaseStatisticsKind::StoreProducts, PurchaseStatisticsOrder::ByKey},
        PageState{PurchaseStatisticsKind::SupplierProducts, PurchaseStatisticsOrder::BySupplier},
        PageState{PurchaseStatisticsKind::SupplierProducts, PurchaseStatisticsOrder::ByProduct}};

    // The filter row.
    VeltranaMaskEdit1 = withObjectName(new TVeltranaMaskEdit(central()), "VeltranaMaskEdit1");
    Button3 = withObjectName(new QPushButton(QStringLiteral("Refresh"), central()), "Button3");
    SearchRowControls search;
    auto* searchLine = new QHBoxLayout;
    search.addSearchRow(searchLine, central(), {}, VeltranaMaskEdit1, Button3);
    page()->addLayout(searchLine);
    Label1 = search.Label1;
    Label2 = search.Label2;
    Label3 = search.Label3;
    ComboBox1 = search.ComboBox1;
    ComboBox2 = search.ComboBox2;
    ComboBox1->setMinimumWidth(150);

    // The object names do not follow the index: the third tab, index 2, is "TabSheet5". Code
    // should go by the index, as it does here.
    PageControl2 = addTabs({{TabSheets[0], "TabSheet1", "Suppliers"},
                            {TabSheets[1], "TabSheet2", "Products"},
                            {TabSheets[2], "TabSheet5", "Stores/Products"},
                            {TabSheets[3], "TabSheet3", "Supplier/Product"},
                            {TabSheets[4], "TabSheet4", "Product/Supplier"}},
                           "PageControl2");
    // In tab order, each with its two totals as the last columns. The titles must match the texts
    // that showRows() builds for the same page.
    const struct {
        const char* grid;
        QStringList titles;
    } grids[] = {
        {"DBGrid1", {"Supplier", "Name", "Total cost", "Total quantity"}},
        {"DBGrid2", {"Line", "Item code", "Description", "Total cost", "Total quantity"}},
        {"DBGrid5", {"Store", "Name", "Line", "Item code", "Total cost", "Total quantity"}},
        {"DBGrid4", {"Supplier", "Name", "Line", "Item code", "Total cost", "Total quantity"}},
        {"DBGrid3",
         {"Line", "Item code", "Description", "Supplier", "Total cost", "Total quantity"}}};
    for (int p = 0; p < 5; ++p) {
        Grids[p] = inquiryGrid(grids[p].grid, grids[p].titles, TabSheets[p]);
        (new QVBoxLayout(TabSheets[p]))->addWidget(Grids[p]);
    }

    Label4 = withObjectName(new QLabel(QStringLiteral("Which year"), central()), "Label4");
    ComboBox3 = withObjectName(new QComboBox(central()), "ComboBox3");
    ComboBox3->setMinimumWidth(100);
    Button1 = withObjectName(new QPushButton(QStringLiteral("Details"), central()), "Button1");
    graph_btn = withObjectName(new QToolButton(central()), "graph_btn");
    graph_btn->setText(QStringLiteral("Show graph"));
    graph_btn->setToolTip(QStringLiteral("Show graph"));
    std::tie(Help_btn, Exit_btn) = addButtonRow({.help = "Help_btn",
                                                 .exit = "Exit_btn",
                                                 .left = {Label4, ComboBox3, Button1, graph_btn},
                                                 .buttons = Buttons::Named});

    // One dialog serves all the pages; Button1Click() gives it a new key and row each time it
    // opens.
    Details = new Tcf11_frmd(this);

    connect(Button3, &QPushButton::clicked, this, guardedHandler(this, &Tcf11_frm::Button3Click));
    connect(PageControl2, &QTabWidget::currentChanged, this,
            guardedHandler(this, &Tcf11_frm::PageControl2Change));
    // The activated signal comes only from a choice of the user, so the setCurrentIndex calls in
    // the code do not start a change of year.
    connect(ComboBox3, &QComboBox::activated, this,
            guardedHandler(this, &Tcf11_frm::ComboBox3Change));
    connect(Button1, &QPushButton::clicked, this, guardedHandler(this, &Tcf11_frm::Button1Click));
    connect(graph_btn, &QToolButton::clicked, this,
            guardedHandler(this, &Tcf11_frm::graph_btnClick));
    // Only the supplier list opens the details on a double click; the other lists use the Details
    // button.
    connect(Grids[SupplierPage], &QTableWidget::cellDoubleClicked, this,
            guardedHandler(this, &Tcf11_frm::Button1Click));
    resize(900, 580);
}

// The selected symbol is kept outside the window, so it is set back to none for whatever formats
// amounts next.
Tcf11_frm::~Tcf11_frm() {
    SelectCurrencySymbol(-1);
}

// The symbols must be loaded and one selected before showRows() formats the first amounts. Only
// the supplier list is read here; the other pages are read when their tab is first opened.
void Tcf11_frm::activated() {
    TranslateForm(Details, code() + MainLink.LangStr);
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        ledger::CompanyCurrencies::read(*m_company).signs);
    // Entry 0 stands for the current figures and goes with an empty m_year; the entries after it
    // are years.
    fillYears(ComboBox3, ledger::YearList::Sastat, msg("cf11.current"));
    m_yearIndex = 0;
    m_year.reset();
    fillFields();
    ComboBox2->setCurrentIndex(0);
    selectPageSymbol();
    read(SupplierPage, {});
    showRows(SupplierPage);
    Grids[SupplierPage]->setFocus();
}

const QList<PurchaseStatisticsRow>& Tcf11_frm::rows(int page) const {
    return m_pages[std::size_t(page)].rows;
}

// The grid row is used directly as the index in the list, so the grid must keep the order in which
// showRows() filled it. The pointer leads into the page's rows and is lost when they are read
// again; it is null when no row is current.
const PurchaseStatisticsRow* Tcf11_frm::currentRow() const {
    const int page = PageControl2->currentIndex();
    const int row = Grids[page]->currentRow();
    const auto& rows = m_pages[std::size_t(page)].rows;
    return row >= 0 && row < rows.size() ? &rows[row] : nullptr;
}

// Any refusal other than a missing year is worded as a bad filter.
QString Tcf11_frm::refusalText(const PurchaseStatisticsRefusal& refusal) const {
    if (const auto* missing = std::get_if<MissingStatisticsYear>(&refusal))
        return msg("cf11.missingYear").arg(missing->year);
    return msg("cf11.badFilter");
}

// Reads the list of one page into its state. On success the caller still has to call showRows();
// on a refusal the emptied grid and the message are already shown here.
bool Tcf11_frm::read(int page, const PurchaseStatisticsFilter& filter) {
    PageState& s = m_pages[std::size_t(page)];
    // Set before the query, so a refused list also counts as loaded and a simple return to its tab
    // does not repeat the error. The kept filter also serves the totals of the graph.
    s.filter = filter;
    s.loaded = true;
    const auto found = m_reader->list(s.kind, m_year, s.order, filter);
    if (const auto* refusal = std::get_if<PurchaseStatisticsRefusal>(&found)) {
        // The list stays empty until the next refresh or change of year.
        s.rows.clear();
        showRows(page);
        showError(refusalText(*refusal), this);
        return false;
    }
    s.rows = std::get<QList<PurchaseStatisticsRow>>(found);
    return true;
}

// Rebuilds the grid from the kept rows without any query. An empty list leaves no current row, so
// currentRow() then returns null.
void Tcf11_frm::showRows(int page) {
    const auto& rows = m_pages[std::size_t(page)].rows;
    QTableWidget* grid = Grids[page];
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const PurchaseStatisticsRow& row = rows[r];
        QStringList texts;
        switch (page) {
        case SupplierPage:
            texts = {row.supplier, row.supplierName};
            break;
        case ProductPage:
            texts = {row.lineCode, row.itemCode, row.productName};
            break;
        case StorePage:
            texts = {QString::number(row.store), row.storeName, row.lineCode, row.itemCode};
            break;
        case SupplierProductPage:
            texts = {row.supplier, row.supplierName, row.lineCode, row.itemCode};
            break;
        default:
            texts = {row.lineCode, row.itemCode, row.productName, row.supplier};
            break;
        }
        texts << formatCurrency(row.totalCost) << inquiryQuantity(row.totalQuantity);
        for (int c = 0; c < texts.size(); ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            // The totals are always the last two texts: on the supplier page, with four texts,
            // columns 2 and 3 go to the right. The store number in column 0 of the store page is a
            // figure too.
            if (c >= texts.size() - 2 || (page == StorePage && c == 0))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->setItem(r, c, item);
        }
    }
    if (!rows.isEmpty())
        grid->setCurrentCell(0, 0);
    grid->resizeColumnsToContents();
}

// Button3Click() passes the position in this box as the field of the filter, so the captions must
// stay in the order of purchaseStatisticsFields() for the page's kind.
void Tcf11_frm::fillFields() {
    const int page = PageControl2->currentIndex();
    ComboBox1->clear();
    for (const PurchaseStatisticsField& f :
         purchaseStatisticsFields(m_pages[std::size_t(page)].kind, MainLink.language))
        ComboBox1->addItem(f.caption);
    ComboBox1->setCurrentIndex(0);
}

// Call it before the rows are shown: the symbol enters the cell texts when they are formatted and
// does not change them afterwards.
void Tcf11_frm::selectPageSymbol() {
    // Products are valued in home currency; supplier lists mix currencies: no symbol.
    const int page = PageControl2->currentIndex();
    SelectCurrencySymbol(page == ProductPage || page == StorePage ? 0 : -1);
}

// Changes of tab before the activation are ignored, since activated() itself fills the fields and
// the first list.
void Tcf11_frm::PageControl2Change() {
    if (!isActivated())
        return;
    const int page = PageControl2->currentIndex();
    selectPageSymbol();
    fillFields();
    // A page already loaded is shown from its kept rows, still under the filter last applied to
    // it.
    PageState& s = m_pages[std::size_t(page)];
    // The supplier-and-product pages list in their own order, unfiltered.
    if (!s.loaded || page == SupplierProductPage || page == ProductSupplierPage)
        read(page, {});
    showRows(page);
    Grids[page]->setFocus();
}

void Tcf11_frm::ComboBox3Change() {
    FormActivate();
    const int index = ComboBox3->currentIndex();
    // Empty for entry 0, the current figures. For any other entry the text is the year itself, so
    // "2021" gives 2021.
    std::optional<int> year;
    if (index > 0)
        year = ComboBox3->currentText().trimmed().toInt();
    // Checked before anything is changed, so the rows and filters of the year on display are still
    // whole if the answer is no.
    if (!m_reader->yearExists(year)) {
        // A listed year whose tables are gone: said, and the year shown stays.
        showError(msg("cf11.missingYear").arg(year.value_or(0)), this);
        const QSignalBlocker blocker(ComboBox3);
        // m_yearIndex still holds the entry of the year on display, so the box goes back to agree
        // with the lists.
        ComboBox3->setCurrentIndex(m_yearIndex);
        return;
    }
    m_year = year;
    m_yearIndex = index;
    VeltranaMaskEdit1->SetText(QString());
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    // The kept rows belong to the former year. Marking each page as not loaded makes
    // PageControl2Change() read it again when its tab is opened; only the visible page is read at
    // once.
    for (PageState& s : m_pages) {
        s.loaded = false;
        s.rows.clear();
        s.filter = {};
    }
    const int page = PageControl2->currentIndex();
    // The rows are empty now, so this clears all five grids and none keeps figures of the former
    // year.
    for (int p = 0; p < 5; ++p)
        showRows(p);
    selectPageSymbol();
    read(page, {});
    showRows(page);
    Grids[page]->setFocus();
}

void Tcf11_frm::Button3Click() {
    FormActivate();
    const int page = PageControl2->currentIndex();
    PurchaseStatisticsFilter filter;
    filter.field = ComboBox1->currentIndex();
    // The position in the box is cast to FilterOperator, so both must have the same order. With
    // nothing selected the index is -1, which becomes 0, the first operator.
    filter.op = FilterOperator(std::max(0, ComboBox2->currentIndex()));
    filter.value = VeltranaMaskEdit1->text();
    read(page, filter);
    showRows(page);
    Grids[page]->setFocus();
}

// Opens the details of the current row; without one nothing happens. The symbol is selected first,
// because setCurrent() formats the amounts, and selectPageSymbol() restores the page's own symbol
// after the dialog.
void Tcf11_frm::Button1Click() {
    FormActivate();
    const PurchaseStatisticsRow* row = currentRow();
    if (!row)
        return;
    const int page = PageControl2->currentIndex();
    const PageState& s = m_pages[std::size_t(page)];
    // The figures of a supplier in its own currency, of a product in home currency.
    if (page == ProductPage || page == StorePage)
        SelectCurrencySymbol(0);
    else
        SelectCurrencySymbol(m_company
                                 ->scalar(QStringLiteral("SELECT MAX(Sup_currency) FROM sup "
                                                         "WHERE Sup_code = ?"),
                                          {row->supplier})
                                 .toInt());
    // The captions are looked up once, and each page combines those that identify its rows.
    const QString supplier = msg("cf11.keySupplier"), name = msg("cf11.keyName"),
                  line = msg("cf11.keyLineCode"), item = msg("cf11.keyItemCode"),
                  description = msg("cf11.keyDescription"), store = msg("cf11.keyStore");
    QList<std::pair<QString, QString>> pairs;
    QString noRow;
    // Builds the key shown at the top of the dialog, and the message for a key that has no row in
    // the year before. No page may give more than the five pairs that the dialog can show.
    switch (page) {
    case SupplierPage:
        pairs = {{supplier, row->supplier}, {name, row->supplierName}};
        noRow = msg("cf11.noLastYearSupplier");
        break;
    case ProductPage:
        pairs = {{line, row->lineCode}, {item, row->itemCode}, {description, row->productName}};
        noRow = msg("cf11.noLastYearProduct");
        break;
    case StorePage:
        pairs = {{store, QString::number(row->store)},
                 {name, row->storeName},
                 {line, row->lineCode},
                 {item, row->itemCode},
                 {description, row->productName}};
        noRow = msg("cf11.noLastYearSupplierProduct");
        break;
    case SupplierProductPage:
        pairs = {{supplier, row->supplier},
                 {name, row->supplierName},
                 {line, row->lineCode},
                 {item, row->itemCode},
                 {description, row->productName}};
        noRow = msg("cf11.noLastYearSupplierProduct");
        break;
    default:
        pairs = {{line, row->lineCode},
                 {item, row->itemCode},
                 {description, row->productName},
                 {supplier, row->supplier},
                 {name, row->supplierName}};
        noRow = msg("cf11.noLastYearSupplierProduct");
        break;
    }
    Details->setKey(pairs);
    Details->setCurrent(*row);
    Details->noRowMessage = noRow;
    // The year before the one shown; before the current figures, the last closed year.
    const PurchaseStatisticsRow key = *row;
    const PurchaseStatisticsKind kind = s.kind;
    // With 2021 on display this is 2020; with the current figures, where m_year is empty, the
    // reader gives the year.
    const int lastYear = m_year ? *m_year - 1 : m_reader->lastClosedYear();
    Details->readLastYear = [this, key, kind, lastYear] {
        return m_reader->row(kind, lastYear, key);
    };
    execModal(*Details);
    // The dialog lives as long as the window, so the function is removed once this row is done
    // with.
    Details->readLastYear = nullptr;
    selectPageSymbol();
    showRows(page);
    Grids[page]->setFocus();
}

// Describes the graph for the current page. Page, year, filter and key are copied into the
// functions, so they keep to the state at the moment of the call, but both use m_reader through
// `this` and must not outlive the window.
StatisticsGraphSetup Tcf11_frm::graphSetup() {
    const int page = PageControl2->currentIndex();
    const PageState& s = m_pages[std::size_t(page)];
    StatisticsGraphSetup setup;
    // The functions below receive the position in this list: 0 and 1 are the cost and quantity of
    // the row, 2 and 3 those of the whole list. Keep the order in step with the tests on `item`.
    setup.items = {{msg("cf11.graphCost")},
                   {msg("cf11.graphQuantity")},
                   {msg("cf11.graphTotalCost"), true},
                   {msg("cf11.graphTotalQuantity"), true}};
    setup.titlePrefix = setup.totalsTitlePrefix = msg("cf11.graphTitle") + QLatin1Char(' ');
    setup.totalsQuestion = msg("cf11.graphQuestion");
    // A copy of the current row, or nothing when the list is empty or has no current cell; the
    // figures of the row are then all zero.
    const std::optional<PurchaseStatisticsRow> key =
        currentRow() ? std::optional(*currentRow()) : std::nullopt;
    const auto figuresOf = [](const PurchaseStatisticsRow& r, bool cost) {
        MonthFigures f{};
        for (std::size_t m = 0; m < 12; ++m)
            f[m] = cost ? r.cost[m].toDouble() : r.quantity[m];
        return f;
    };
    // The row is read again by its key from the year's table, whatever the list's filter.
    setup.rowFigures = [this, key, kind = s.kind, year = m_year, figuresOf](int item) {
        if (!key)
            return MonthFigures{};
        const auto found = m_reader->row(kind, year, *key);
        if (const auto* refusal = std::get_if<PurchaseStatisticsRefusal>(&found))
            throw Error(refusalText(*refusal));
        const auto& row = std::get<std::optional<PurchaseStatisticsRow>>(found);
        return row ? figuresOf(*row, item == 0) : MonthFigures{};
    };
    // The totals of the list as it is shown: its year, filter and order.
    setup.listTotals = [this, kind = s.kind, order = s.order, filter = s.filter,
                        year = m_year](int item, StatisticsProgress& progress) {
        // Reads the list again and not s.rows, with the filter of the last read() and not what now
        // stands in the filter boxes.
        const auto found = m_reader->list(kind, year, order, filter);
        if (const auto* refusal = std::get_if<PurchaseStatisticsRefusal>(&found))
            throw Error(refusalText(*refusal));
        const auto& rows = std::get<QList<PurchaseStatisticsRow>>(found);
        // The length is announced before the loop and each row makes one step, so the progress
        // ends exactly at the number of rows.
        progress.start(int(rows.size()));
        // Costs are added up as Currency and turned into double only once at the end, so the sum
        // does not gather binary rounding from each row.
        std::array<Currency, 12> costs{};
        std::array<double, 12> quantities{};
        for (const PurchaseStatisticsRow& r : rows) {
            for (std::size_t m = 0; m < 12; ++m) {
                costs[m] += r.cost[m];
                quantities[m] += r.quantity[m];
            }
            progress.step();
        }
        MonthFigures f{};
        // Item 2 asks for the costs; the other total, item 3, gets the quantities. Both sums are
        // made in the same pass, whichever is wanted.
        for (std::size_t m = 0; m < 12; ++m)
            f[m] = item == 2 ? costs[m].toDouble() : quantities[m];
        return f;
    };
    return setup;
}

// The graph window lives only within this call, so its functions, which point back to this window,
// end with it. The setup is built anew at each click and follows the tab, year and row of that
// moment.
void Tcf11_frm::graph_btnClick() {
    FormActivate();
    Tstatgraph_frm graph(graphSetup(), this);
    execModal(graph);
    Grids[PageControl2->currentIndex()]->setFocus();
}

} // namespace orvel::purchasing
