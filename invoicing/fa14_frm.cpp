/*
 * Builds the sales statistics window, with one grid per page of statistics tables, and its modal
 * detail window for a single row. The data module m_dm holds the rows: the choices for year,
 * client activity and filter are passed to it, and the grids show the result through their
 * bindings. Combo box and tab positions are cast to enumerations or used as indexes, so the order
 * of these lists is part of the logic. The constructor builds the widgets, and activated() then
 * opens the data and fills in whatever depends on it. The selected currency symbol is state shared
 * by the grids and the detail window, so each handler that changes it for a purpose of its own
 * sets it back.
 */
#include "invoicing/fa14_frm.h"

#include "forms/datasetbinding.h"
#include "forms/datasetmodel.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "foundation/yearlists.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"
#include "shell/statisticsgraph.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <tuple>

namespace orvel::invoicing {

namespace {

// Makes a right-aligned box for display: it is read-only and takes no focus, so tabbing through
// the detail window passes over the figures.
QLineEdit* figureBox(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setAlignment(Qt::AlignRight);
    box->setMinimumWidth(110);
    return box;
}

// An exact zero becomes an empty text so that idle periods stay blank. 12.5 gives "12.50", while
// 0.001 is not zero and gives "0.00". The C locale keeps the decimal point independent of the
// user's settings.
QString quantityText(double v) {
    return v == 0 ? QString() : QLocale::c().toString(v, 'f', 2);
}

// Blanks a zero amount in the same way. The totals in showFigures() call formatCurrency directly
// instead, so a zero total still appears.
QString amountText(Currency v) {
    return v == Currency() ? QString() : formatCurrency(v);
}

// The key slots of the detail window per page: the caption line and the column.
struct KeySlot {
    Fa14Caption caption;
    const char* column;
};
// The order of the entries is the order of the slots in the detail window, which has five, so no
// page may list more. Client/product and product/client pages read the same columns and differ in
// this order alone. A column name must exist in the row that StatisticsFigures::text() is asked
// for.
QList<KeySlot> keySlots(StatisticsPage page) {
    using C = Fa14Caption;
    switch (page) {
    case StatisticsPage::Clients:
        return {{C::Client, "Svstatc_client"}, {C::Name, "svstatc_cli_name"}};
    case StatisticsPage::Products:
        return {{C::LineCode, "Svstatp_line_code"},
                {C::ItemCode, "Svstatp_item_code"},
                {C::Description, "svstatp_name"}};
    case StatisticsPage::Salesreps:
        return {{C::Salesrep, "Svstats_salesrep"}, {C::Name, "svstats_name"}};
    case StatisticsPage::Stores:
        return {{C::Store, "Svstatm_store"}, {C::Name, "svstatm_store_name"}};
    case StatisticsPage::ClientsProducts:
        return {{C::Client, "Svstatcp_client"},
                {C::Name, "svstatcp_name"},
                {C::LineCode, "Svstatcp_line_code"},
                {C::ItemCode, "Svstatcp_item_code"},
                {C::Description, "svstatcp_prod_desc"}};
    case StatisticsPage::ProductsClients:
        return {{C::LineCode, "Svstatcp_line_code"},
                {C::ItemCode, "Svstatcp_item_code"},
                {C::Description, "svstatcp_prod_desc"},
                {C::Client, "Svstatcp_client"},
                {C::Name, "svstatcp_name"}};
    case StatisticsPage::SalesrepLines:
        return {{C::Salesrep, "Svstatsl_salesrep"},
                {C::Name, "svstatsl_name"},
                {C::LineCode, "Svstatsl_line_code"}};
    case StatisticsPage::LineCodes:
        return {{C::LineCode, "Svstatl_line_code"}};
    case StatisticsPage::StoresProducts:
        return {{C::Store, "Svstatmp_store"},
                {C::Name, "svstatmp_store_name"},
                {C::LineCode, "svstatmp_line_code"},
                {C::ItemCode, "svstatmp_item_code"},
                {C::Description, "svstatmp_prod_name"}};
    case StatisticsPage::StoresLines:
        return {{C::Store, "Svstatml_store"},
                {C::Name, "svstatml_store_name"},
                {C::LineCode, "svstatml_line_code"}};
    }
    // Reached for a value outside the cases above; the empty list makes the detail window hide
    // every key slot.
    return {};
}

// The message of a page without a row last year.
Fa14Line noLastYearLine(StatisticsPage page) {
    switch (page) {
    case StatisticsPage::Clients:
        return Fa14Line::NoLastYearClient;
    case StatisticsPage::Products:
        return Fa14Line::NoLastYearProduct;
    case StatisticsPage::Salesreps:
        return Fa14Line::NoLastYearSalesrep;
    case StatisticsPage::LineCodes:
        return Fa14Line::NoLastYearLine;
    case StatisticsPage::Stores:
        return Fa14Line::NoLastYearStore;
    // The pages keyed by two things, such as client and product or store and line code, share one
    // message.
    default:
        return Fa14Line::NoLastYearCombination;
    }
}

// Indexed by StatisticsPage, not by the number in the name: the fourth page, the stores, has
// "DBGrid9". The order must follow the tabs added in the Tfa14_frm constructor.
const char* const GridNames[StatisticsPageCount] = {"DBGrid1", "DBGrid2", "DBGrid3", "DBGrid9",
                                                    "DBGrid4", "DBGrid6", "DBGrid5", "DBGrid7",
                                                    "DBGrid8", "DBGrid10"};
// The numbers skip 32, so the names are listed rather than computed: period 6 is "Label31" and
// period 7 is "Label33".
const char* const PeriodLabelNames[12] = {"Label26", "Label27", "Label28", "Label29",
                                          "Label30", "Label31", "Label33", "Label34",
                                          "Label35", "Label36", "Label37", "Label38"};

} // namespace

// The detail window.

Tfa14_frmd::Tfa14_frmd(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("Tfa14_frmd"));
    setWindowTitle(QStringLiteral("Detail information"));
    // With the close button and the system menu taken off the title bar, BitBtn1 is the visible
    // way back to the grid.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowSystemMenuHint);
    auto* page = new QVBoxLayout(this);

    auto* keys = new QGridLayout;
    // Two slots share a grid row, each taking a label column and a text column: slot 3 lands in
    // row 1, columns 2 and 3. Object names start at DBText4 because DBText1 to DBText3 are the
    // totals.
    for (int i = 0; i < 5; ++i) {
        KeyLabels[std::size_t(i)] = new QLabel(this);
        KeyLabels[std::size_t(i)]->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        KeyTexts[std::size_t(i)] = figureBox(this, QStringLiteral("DBText%1").arg(i + 4));
        KeyTexts[std::size_t(i)]->setAlignment(Qt::AlignLeft);
        // Even slots are narrow and odd ones wide. The width belongs to the position and not to
        // the content, so it does not follow the page.
        KeyTexts[std::size_t(i)]->setMinimumWidth(i % 2 == 0 ? 140 : 300);
        keys->addWidget(KeyLabels[std::size_t(i)], i / 2, (i % 2) * 2);
        keys->addWidget(KeyTexts[std::size_t(i)], i / 2, (i % 2) * 2 + 1);
    }
    keys->setColumnStretch(3, 1);
    page->addLayout(keys);

    auto* body = new QHBoxLayout;
    auto* figures = new QGridLayout;
    SoldHead = withObjectName(new QLabel(QStringLiteral("Dollars sold"), this), "Label54");
    CostHead = withObjectName(new QLabel(QStringLiteral("Dollars cost"), this), "Label58");
    QuantityHead = withObjectName(new QLabel(QStringLiteral("Quantity sold"), this), "Label59");
    for (QLabel* head : {SoldHead, CostHead, QuantityHead})
        head->setAlignment(Qt::AlignCenter);
    figures->addWidget(SoldHead, 0, 1);
    figures->addWidget(CostHead, 0, 2);
    figures->addWidget(QuantityHead, 0, 3);
    // Row 0 holds the headings, so period p goes to row p + 1. The three boxes of a period are
    // named 20 apart: the first period has DBEdit1, DBEdit21 and DBEdit41. The plain numbers in
    // the labels stand until activated() puts in the period names.
    for (int p = 0; p < 12; ++p) {
        PeriodLabels[std::size_t(p)] = new QLabel(QString::number(p + 1), this);
        PeriodLabels[std::size_t(p)]->setObjectName(QLatin1String(PeriodLabelNames[p]));
        Sold[std::size_t(p)] = figureBox(this, QStringLiteral("DBEdit%1").arg(p + 1));
        Cost[std::size_t(p)] = figureBox(this, QStringLiteral("DBEdit%1").arg(p + 21));
        Quantity[std::size_t(p)] = figureBox(this, QStringLiteral("DBEdit%1").arg(p + 41));
        figures->addWidget(PeriodLabels[std::size_t(p)], p + 1, 0);
        figures->addWidget(Sold[std::size_t(p)], p + 1, 1);
        figures->addWidget(Cost[std::size_t(p)], p + 1, 2);
        figures->addWidget(Quantity[std::size_t(p)], p + 1, 3);
    }
    body->addLayout(figures);

    auto* side = new QVBoxLayout;
    GroupBox1 =
        withObjectName(new QGroupBox(QStringLiteral("Totals : current"), this), "GroupBox1");
    auto* totals = new QGridLayout(GroupBox1);
    Label55 = withObjectName(new QLabel(QStringLiteral("Sales:"), GroupBox1), "Label55");
    Label57 = withObjectName(new QLabel(QStringLiteral("Cost:"), GroupBox1), "Label57");
    Label56 = withObjectName(new QLabel(QStringLiteral("Quantity:"), GroupBox1), "Label56");
    DBText1 = figureBox(GroupBox1, QStringLiteral("DBText1"));
    DBText2 = figureBox(GroupBox1, QStringLiteral("DBText2"));
    DBText3 = figureBox(GroupBox1, QStringLiteral("DBText3"));
    totals->addWidget(Label55, 0, 0);
    totals->addWidget(DBText1, 0, 1);
    totals->addWidget(Label57, 1, 0);
    totals->addWidget(DBText2, 1, 1);
    totals->addWidget(Label56, 2, 0);
    totals->addWidget(DBText3, 2, 1);
    side->addWidget(GroupBox1);
    side->addStretch();
    YearBtn = withObjectName(new QPushButton(QStringLiteral("Last year"), this), "YearBtn");
    BitBtn1 = withObjectName(new QPushButton(QStringLiteral("Return to grid"), this), "BitBtn1");
    side->addWidget(YearBtn);
    side->addWidget(BitBtn1);
    body->addLayout(side);
    page->addLayout(body);
    // Leaving is handled here, but YearBtn is connected by Tfa14_frm, because switching the year
    // needs the data module that this window does not know.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

// Formats the amounts at the moment of the call, so the caller selects the currency symbol first.
// It does not touch the current/last year state; callers pair it with setCurrentState().
void Tfa14_frmd::showFigures(const StatisticsFigures& figures,
                             const QList<std::pair<QString, QString>>& keys) {
    for (int p = 0; p < 12; ++p) {
        Sold[std::size_t(p)]->setText(amountText(figures.sold[std::size_t(p)]));
        Cost[std::size_t(p)]->setText(amountText(figures.cost[std::size_t(p)]));
        Quantity[std::size_t(p)]->setText(quantityText(figures.quantity[std::size_t(p)]));
    }
    DBText1->setText(formatCurrency(figures.totalSold));
    DBText2->setText(formatCurrency(figures.totalCost));
    DBText3->setText(QLocale::c().toString(figures.totalQuantity, 'f', 2));
    for (int i = 0; i < 5; ++i) {
        // Slots beyond the given keys are hidden and also emptied, so nothing of an earlier row
        // remains in them. Keys past the fifth would be ignored.
        const bool shown = i < keys.size();
        KeyLabels[std::size_t(i)]->setVisible(shown);
        KeyTexts[std::size_t(i)]->setVisible(shown);
        KeyLabels[std::size_t(i)]->setText(shown ? keys[i].first : QString());
        KeyTexts[std::size_t(i)]->setText(shown ? keys[i].second : QString());
    }
}

// The button names the state it leads to, while the group title names the state on view: with
// current figures shown, the button offers last year.
void Tfa14_frmd::setCurrentState(bool current) {
    m_current = current;
    YearBtn->setText(msg(current ? "fa14.lastYear" : "fa14.current"));
    GroupBox1->setTitle(msg(current ? "fa14.totalsCurrent" : "fa14.totalsLastYear"));
}

// The display.

Tfa14_frm::Tfa14_frm(QWidget* parent) : Tfa14_frm(openCompanyConnectionString(), parent) {}

// Creates the data module but does not open it; that waits for activated(). The bindings are
// therefore attached to row sets that are still to be filled.
Tfa14_frm::Tfa14_frm(const QString& companyConnection, QWidget* parent)
    : TInquiryScreen(QStringLiteral("fa14"), "Tfa14_frm", "Display of sales statistics", parent),
      m_dm(std::make_unique<Tfa14_dm>(companyConnection)) {
    QWidget* central = this->central();
    auto* choices = new QGridLayout;
    lbl_Active = withObjectName(new QLabel(QStringLiteral("Clients"), central), "lbl_Active");
    cbx_Active = withObjectName(new QComboBox(central), "cbx_Active");
    // The position is cast to ClientActivity by the handlers, so the entries must stay in the
    // order of that enumeration. Translating the texts does no harm.
    cbx_Active->addItems(
        {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
    Label1 = withObjectName(new QLabel(QStringLiteral("Which year"), central), "Label1");
    ComboBox3 = withObjectName(new QComboBox(central), "ComboBox3");
    ComboBox3->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    Label18 = withObjectName(new QLabel(QStringLiteral("Select a field"), central), "Label18");
    ComboBox1 = withObjectName(new QComboBox(central), "ComboBox1");
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    ComboBox1->setMinimumContentsLength(18);
    Label90 = withObjectName(new QLabel(QStringLiteral("Operator:"), central), "Label90");
    ComboBox2 = withObjectName(new QComboBox(central), "ComboBox2");
    // The position is cast to FilterOperator in Button3Click(), so an entry added or moved here
    // needs the same change in that enumeration and in the upper bound 4 used there.
    ComboBox2->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"),
                         QStringLiteral("<>"), QStringLiteral("CONTAINING")});
    Label89 = withObjectName(new QLabel(QStringLiteral("Enter parameter"), central), "Label89");
    VeltranaMaskEdit1 = withObjectName(new TVeltranaMaskEdit(central), "VeltranaMaskEdit1");
    Button3 = withObjectName(new QPushButton(QStringLiteral("Refresh"), central), "Button3");
    choices->addWidget(lbl_Active, 0, 0);
    choices->addWidget(cbx_Active, 0, 1);
    choices->addWidget(Label1, 0, 2);
    choices->addWidget(ComboBox3, 0, 3);
    choices->addWidget(Label18, 1, 0);
    choices->addWidget(ComboBox1, 1, 1);
    choices->addWidget(Label90, 1, 2);
    choices->addWidget(ComboBox2, 1, 3);
    choices->addWidget(Label89, 1, 4);
    choices->addWidget(VeltranaMaskEdit1, 1, 5);
    choices->addWidget(Button3, 1, 6);
    choices->setColumnStretch(7, 1);
    TInquiryScreen::page()->addLayout(choices);

    // page() casts the tab position to StatisticsPage, so the order here decides which rows,
    // layout and grid name belong to a tab. The numbers in the object names do not follow the
    // position.
    PageControl2 = addTabs({{TabSheets[0], "TabSheet1", "Clients"},
                            {TabSheets[1], "TabSheet2", "Products"},
                            {TabSheets[2], "TabSheet3", "Salesreps"},
                            {TabSheets[3], "TabSheet8", "Stores"},
                            {TabSheets[4], "TabSheet4", "Clients/Products"},
                            {TabSheets[5], "TabSheet5", "Products/Clients"},
                            {TabSheets[6], "TabSheet6", "Salesrep/Lines"},
                            {TabSheets[7], "TabSheet7", "Line codes"},
                            {TabSheets[8], "TabSheet9", "Stores/Products"},
                            {TabSheets[9], "TabSheet10", "Stores/Lines"}},
                           "PageControl2");
    for (int p = 0; p < StatisticsPageCount; ++p) {
        const auto statisticsPage = StatisticsPage(p);
        const StatisticsPageLayout& layout = statisticsPageLayout(statisticsPage);
        QWidget* sheet = TabSheets[std::size_t(p)];
        auto* binding = new DatasetBinding(m_dm->rows(statisticsPage), this);
        m_bindings[std::size_t(p)] = binding;
        QStringList columns = layout.columns;
        // Each page ends with the same three totals. The titles below are extended in the same
        // order, since columns and titles are matched by position.
        columns << QLatin1String(TotalSold) << QLatin1String(TotalCost)
                << QLatin1String(TotalQuantity);
        if (auto* model = qobject_cast<DatasetModel*>(binding->model()))
            model->setColumns(columns);
        auto* grid = withObjectName(new TVeltranaDBGrid(sheet), GridNames[p]);
        grid->SetDataSource(binding);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        QStringList titles = layout.titles;
        titles << QStringLiteral("Total sales") << QStringLiteral("Total cost")
               << QStringLiteral("Total quantity");
        grid->SetTitles(titles);
        Grids[std::size_t(p)] = grid;
        (new QVBoxLayout(sheet))->addWidget(grid);
    }

    setMessages(
        QStringLiteral("Client:\nSalesrep:\nName:\nLine code:\nItem code:\nDescription:\nStore:"));
    IntlStrings2 = withObjectName(new QPlainTextEdit(central), "IntlStrings2");
    IntlStrings2->setPlainText(
        QStringLiteral("There are no figures for this client last year.\n"
                       "There are no figures for this product last year.\n"
                       "There are no figures for this salesrep last year.\n"
                       "There are no figures for this line code last year.\n"
                       "There are no figures for this combination last year.\n"
                       "The statistics could not be read with this filter.\n"
                       "There are no figures for this store last year.\n"
                       "Product not on file\n"
                       "The statistics of this year cannot be read: \n"
                       "Adding up every row of the list may take a while. Continue?\n"
                       "Statistics graph: "));
    IntlStrings2->hide();

    Button1 = withObjectName(new QPushButton(QStringLiteral("Details"), central), "Button1");
    graph_btn = withObjectName(new QPushButton(QStringLiteral("Graph"), central), "graph_btn");
    graph_btn->setToolTip(QStringLiteral("Show graph"));
    std::tie(Help_btn, Exit_btn) =
        addButtonRow({.help = "Help_btn", .exit = "Exit_btn", .left = {Button1, graph_btn}});

    // The detail window has no parent widget, so m_detail owns it and Detail is a plain alias that
    // must not be deleted.
    m_detail = std::make_unique<Tfa14_frmd>();
    Detail = m_detail.get();

    connect(Button3, &QPushButton::clicked, this, guardedHandler(this, &Tfa14_frm::Button3Click));
    // QComboBox::activated fires for a user's choice and not for setCurrentIndex(), so the resets
    // in activated() and ComboBox3Change() do not start a query.
    connect(cbx_Active, &QComboBox::activated, this,
            [this] { runGuarded([&] { Button3Click(); }); });
    connect(ComboBox3, &QComboBox::activated, this,
            [this](int i) { runGuarded([&] { ComboBox3Change(i); }); });
    // currentChanged also fires when the first tab is added, so this connection has to come after
    // addTabs(); earlier, the handler would run on grids that do not exist yet.
    connect(PageControl2, &QTabWidget::currentChanged, this,
            [this](int i) { runGuarded([&] { PageControl2Change(i); }); });
    connect(Button1, &QPushButton::clicked, this, guardedHandler(this, &Tfa14_frm::Button1Click));
    connect(graph_btn, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa14_frm::graph_btnClick));
    connect(Grids[0], &QAbstractItemView::doubleClicked, this,
            guardedHandler(this, &Tfa14_frm::Button1Click));
    connect(Detail->YearBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa14_frm::DetailYearClick));
    resize(1000, 620);
}

Tfa14_frm::~Tfa14_frm() {
    // An exception leaving a destructor would end the program, so errors from the reset and the
    // close are swallowed. The symbol goes back to the home currency because the selection is not
    // held in this object.
    try {
        SelectCurrencySymbol(0);
        m_dm->close();
    } catch (...) {
    }
}

QString Tfa14_frm::caption(Fa14Caption line) const {
    return message(int(line));
}

// Reads the text box at each call, so texts replaced after construction take effect. A line that
// is not there gives an empty text instead of an index error.
QString Tfa14_frm::messageLine(Fa14Line line) const {
    return memoLines(IntlStrings2->toPlainText()).value(int(line));
}

// Without a current tab the index is -1, which the bounds turn into the first page, so the result
// can index Grids and TabSheets directly.
StatisticsPage Tfa14_frm::page() const {
    return StatisticsPage(qBound(0, PageControl2->currentIndex(), StatisticsPageCount - 1));
}

// Entry 0 is the current year and gives no value, as does an empty selection (-1). The other
// entries count back from the end of m_years: with three years, entry 1 is element 2, the last,
// and entry 3 is element 0.
std::optional<int> Tfa14_frm::chosenYear() const {
    const int index = ComboBox3->currentIndex();
    if (index > 0 && index <= m_years.size())
        return m_years[m_years.size() - index];
    return std::nullopt;
}

// The order matters: the data must be open before its currency signs and period names are read,
// and the symbols must be initialised before currencySymbol(0) is used for the label and the
// filter fields.
void Tfa14_frm::activated() {
    TranslateForm(Detail, code() + MainLink.LangStr);
    m_dm->open(messageLine(Fa14Line::ProductNotOnFile));
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        m_dm->currencySigns());
    // Puts the home currency sign in front of the text the label already holds, so it has to
    // follow the translation. "Cost:" becomes, for a dollar sign, "$ Cost:".
    Detail->Label57->setText(currencySymbol(0) + QLatin1Char(' ') + Detail->Label57->text());
    for (int p = 0; p < 12; ++p)
        Detail->PeriodLabels[std::size_t(p)]->setText(m_dm->periodNames().value(p));
    // The same call fills the combo box and returns the years behind it. chosenYear() relies on
    // the two staying in step, so neither may be changed alone.
    m_years = fillYears(ComboBox3, ledger::YearList::Svstat, msg("fa14.currentYear"));
    ComboBox2->setCurrentIndex(0);
    cbx_Active->setCurrentIndex(0);
    showPageFields();
    selectListSymbol();
    for (TVeltranaDBGrid* grid : Grids)
        grid->resizeColumnsToContents();
    Grids[0]->setFocus();
}

// The filter fields belong to the table of the page, so a page change rebuilds them and drops the
// parameter typed for the old field. The operator is kept.
void Tfa14_frm::showPageFields() {
    ComboBox1->clear();
    ComboBox1->addItems(statisticsFilterFields(statisticsPageLayout(page()).table,
                                               m_dm->periodNames(), currencySymbol(0),
                                               MainLink.language));
    ComboBox1->setCurrentIndex(0);
    VeltranaMaskEdit1->SetText(QString());
}

void Tfa14_frm::selectListSymbol() {
    // A client page mixes the clients' currencies: no symbol; the others are in home currency.
    SelectCurrencySymbol(isClientPage(page()) ? -1 : 0);
    // The stored values do not change with the symbol, so the grids are told to repaint; otherwise
    // cells already drawn would keep the old one.
    for (TVeltranaDBGrid* grid : Grids)
        grid->viewport()->update();
}

// Also runs when the client activity is changed. The activity is set before the query so that the
// query can take it into account. If the query is refused, the message is shown and the column
// widths stay as they are.
void Tfa14_frm::Button3Click() {
    TVeltranaDBGrid* grid = Grids[std::size_t(page())];
    grid->setFocus();
    m_dm->setActivity(ClientActivity(qBound(0, cbx_Active->currentIndex(), 2)));
    StatisticsFilter filter;
    // The field is passed as its position in the list built by showPageFields(), not as a name, so
    // this list must be the one for the current page.
    filter.field = ComboBox1->currentIndex();
    filter.op = FilterOperator(qBound(0, ComboBox2->currentIndex(), 4));
    filter.value = VeltranaMaskEdit1->Text();
    if (!m_dm->query(page(), filter)) {
        showError(messageLine(Fa14Line::QueryRefused), this);
        return;
    }
    grid->resizeColumnsToContents();
}

// The index passed in is not used; page() supplies the bounded one. Fields and symbol are adapted
// first, since both depend on the new page.
void Tfa14_frm::PageControl2Change(int) {
    showPageFields();
    selectListSymbol();
    const StatisticsPage p = page();
    // The two pages of the client/product table read it again in their own order.
    if (p == StatisticsPage::ClientsProducts || p == StatisticsPage::ProductsClients) {
        m_dm->setActivity(ClientActivity(qBound(0, cbx_Active->currentIndex(), 2)));
        // An empty filter matches the fields just reset by showPageFields(). If the read fails
        // while a closed year is chosen, the message names that year, otherwise it is the general
        // one.
        if (!m_dm->query(p, StatisticsFilter{}))
            showError(chosenYear()
                          ? messageLine(Fa14Line::YearNotReadable) + QString::number(*chosenYear())
                          : messageLine(Fa14Line::QueryRefused),
                      this);
    }
    Grids[std::size_t(p)]->setFocus();
}

// Clears the filter controls first, because setYear() is given no filter and a leftover parameter
// would suggest that the new rows are filtered. The activity is passed on before the year is set.
void Tfa14_frm::ComboBox3Change(int) {
    VeltranaMaskEdit1->SetText(QString());
    ComboBox2->setCurrentIndex(0);
    ComboBox1->setCurrentIndex(0);
    m_dm->setActivity(ClientActivity(qBound(0, cbx_Active->currentIndex(), 2)));
    const std::optional<int> year = chosenYear();
    const QStringList missing = m_dm->setYear(year);
    selectListSymbol();
    // The message ends with the year, so it is given for a chosen year and not for entry 0. The
    // screen still goes on to adjust the grids afterwards.
    if (!missing.isEmpty() && year)
        showError(messageLine(Fa14Line::YearNotReadable) + QString::number(*year), this);
    for (TVeltranaDBGrid* grid : Grids)
        grid->resizeColumnsToContents();
    Grids[std::size_t(page())]->setFocus();
}

// Takes the slots from the current page, so the figures must come from that page too. The modal
// detail window keeps the user from changing tabs in between. It serves the row of either year.
QList<std::pair<QString, QString>> Tfa14_frm::detailKeys(const StatisticsFigures& figures) const {
    QList<std::pair<QString, QString>> keys;
    for (const KeySlot& slot : keySlots(page()))
        keys << std::pair{caption(slot.caption), figures.text(QLatin1String(slot.column))};
    return keys;
}

void Tfa14_frm::Button1Click() {
    const StatisticsPage p = page();
    const auto figures = m_dm->current(p);
    // Without a current row there is nothing to show, so the handler ends before the shared
    // currency symbol is changed.
    if (!figures)
        return;
    // The details show the row's own currency: the client's on the client pages (the home
    // one for a client that is not on file), the home one elsewhere.
    const int currency = m_dm->rowCurrency(p);
    // Must precede showFigures(), which formats the amounts. The sold heading takes this currency,
    // while the cost heading uses symbol 0, the home currency.
    SelectCurrencySymbol(currency);
    Detail->SoldHead->setText(msg("fa14.soldHeading").arg(currencySymbol(currency)));
    Detail->CostHead->setText(msg("fa14.costHeading").arg(currencySymbol(0)));
    Detail->setCurrentState(true);
    Detail->showFigures(*figures, detailKeys(*figures));
    // Blocks until the detail window is closed; DetailYearClick() runs during this call.
    // Afterwards the list symbol is selected again, because the row's currency would otherwise
    // remain in force for the grids.
    execModal(*Detail);
    selectListSymbol();
    Grids[std::size_t(p)]->setFocus();
}

void Tfa14_frm::DetailYearClick() {
    const StatisticsPage p = page();
    // On the way back the figures are taken again from the grid's current row, which cannot be
    // changed while the window is modal, so no copy has to be kept. If there is no row, the last
    // year view stays.
    if (!Detail->isCurrentState()) {
        if (const auto figures = m_dm->current(p)) {
            Detail->showFigures(*figures, detailKeys(*figures));
            Detail->setCurrentState(true);
        }
        return;
    }
    const LastYearFigures last = m_dm->lastYearFigures(p);
    switch (last.outcome) {
    case LastYearOutcome::MissingTable:
        // The figures and the state are left alone, so the window still shows the year it had and
        // the button can be pressed again.
        showError(messageLine(Fa14Line::YearNotReadable) + QString::number(last.year), Detail);
        return;
    case LastYearOutcome::NoRow:
        showInformation(messageLine(noLastYearLine(p)), Detail);
        Detail->setCurrentState(true);
        return;
    case LastYearOutcome::Found:
        // The key texts are taken from last year's row as well, so a name appears as that row
        // holds it.
        Detail->showFigures(last.figures, detailKeys(last.figures));
        Detail->setCurrentState(false);
        return;
    }
}

void Tfa14_frm::graph_btnClick() {
    const StatisticsPage p = page();
    // The position in this array ties the graph's items to the series: items 0 to 3 are for the
    // row and 4 to 7 for the whole list, in the same order. Both item loops below have to keep it.
    const StatisticsSeries series[] = {StatisticsSeries::Sold, StatisticsSeries::Cost,
                                       StatisticsSeries::Quantity, StatisticsSeries::NetProfit};
    StatisticsGraphSetup setup;
    for (const char* key :
         {"fa14.graphSold", "fa14.graphCost", "fa14.graphQuantity", "fa14.graphProfit"})
        setup.items << StatisticsGraphItem{msg(key), false};
    for (const char* key : {"fa14.graphTotalSold", "fa14.graphTotalCost", "fa14.graphTotalQuantity",
                            "fa14.graphTotalProfit"})
        setup.items << StatisticsGraphItem{msg(key), true};
    setup.titlePrefix = messageLine(Fa14Line::RowChartTitle);
    setup.totalsQuestion = messageLine(Fa14Line::ListTotalsQuestion);
    // The lambdas copy the page and the array but use this form through its pointer, which is
    // sound because the graph window is local and modal and ends before the form does.
    setup.rowFigures = [this, p, series](int item) {
        return m_dm->rowPoints(p, series[qBound(0, item, 3)]);
    };
    setup.listTotals = [this, p, series](int item, StatisticsProgress& progress) {
        const StatisticsFigures totals = m_dm->listTotals(p, [&](int row, int rows) {
            // Row 0 announces the number of rows to the progress display, and each later call
            // moves it on by one step.
            if (row == 0)
                progress.start(rows);
            else
                progress.step();
        });
        // List items start at 4: item 5 becomes 5 - 4 = 1, the cost series. The bounds keep any
        // other number inside the four entries.
        return statisticsPoints(totals, series[qBound(0, item - 4, 3)]);
    };
    Tstatgraph_frm graph(std::move(setup), this);
    execModal(graph);
    Grids[std::size_t(p)]->setFocus();
}

} // namespace orvel::invoicing
