/*
 * Runs a print screen for one of six report families: the first tab lists the stored report
 * definitions, the second holds selection criteria built for the family taken from ModuleLink.
 * beforeTexts() settles the family and builds its page, and activated() then fills the lists and
 * reads the definitions, so that order matters. For a run, choicesAccepted() checks the choices,
 * readRows() turns them into a row source and builds the report from it and the chosen definition,
 * prepare() hands that report over and afterRun() empties some ranges. Criteria are kept in member
 * handles that stay undeclared when the family has no such control.
 */
#include "reportwriter/gl19_frm.h"

#include "forms/dateedit.h"
#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/dataset.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/yearlists.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "report/exportdialog.h"
#include "report/reportchoices.h"
#include "reportwriter/reportlines.h"
#include "reportwriter/statisticssources.h"
#include "shell/launcher.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

namespace orvel::reportwriter {

namespace {

// The screen's memo: line 1 the unknown store, 2 an unreadable column line, 3 the text of
// non-stock rows, 4 the current year's entry of the year lists, 5 no definition chosen.
const char* const Gl19Memo = "\n"
                             "This store number does not exist.\n"
                             "This report's column line cannot be read: %1\n"
                             "Non-stock item\n"
                             "Current year\n"
                             "Please choose a report in the list.";

// The family page: its object name, the currency list and the year list it holds.
struct FamilyPage {
    // The family code that pageOf() compares; the strings beside it become the object names of the
    // page and of its lists.
    const char* code;
    const char* page;
    const char* currency;
    const char* years; // none: ""
};
// The first row doubles as the fallback of pageOf(), so gl has to stay at the top. Families with
// an empty years entry declare no year list, which is why other methods ask m_yearList.declared()
// before using it.
const FamilyPage Pages[] = {{"gl", "Gl_tab", "ComboBox1", "ComboBox2"},
                            {"ar", "Ar_tab", "ComboBox5", ""},
                            {"ap", "Ap_Tab", "ComboBox6", ""},
                            {"iv", "iv_tab", "ComboBox10", ""},
                            {"sv", "sv_tab", "ComboBox8", "ComboBox3"},
                            {"sa", "sa_tab", "ComboBox9", "ComboBox4"}};

// Gives a reference into the static table, valid for the whole run of the program. A code that
// matches no row gets the gl row instead of an error, in line with beforeTexts(), which also falls
// back to gl.
const FamilyPage& pageOf(const QString& family) {
    for (const FamilyPage& p : Pages)
        if (family == QLatin1String(p.code))
            return p;
    return Pages[0];
}

// The order is part of the selection: openSource() passes the list's index on as the active value,
// so 0 stands for Active, 1 for Inactive and 2 for All. Reordering these texts would change what
// is selected.
const QStringList ActiveItems{QStringLiteral("Active"), QStringLiteral("Inactive"),
                              QStringLiteral("All")};

} // namespace

// Delegates with the session's connections. The definitions come from the system database, so its
// connection string is taken from the Co_DataModule when there is one and from ModuleLink
// otherwise.
Tgl19_frm::Tgl19_frm(QWidget* parent)
    : Tgl19_frm(openCompanyConnectionString(),
                Co_DataModule ? Co_DataModule->Database2.connectionString() : ModuleLink.connection,
                parent) {}

// Builds only what does not depend on the family: the definitions grid, the hidden helpers and the
// buttons' object names. The criteria page has to wait for beforeTexts(), where the family becomes
// known. The company connection goes to the base class, while the system connection string is just
// stored until readDefinitions() opens it.
Tgl19_frm::Tgl19_frm(const QString& companyConnection, const QString& systemConnection,
                     QWidget* parent)
    : TReportScreen(QStringLiteral("gl19"), companyConnection, parent),
      m_systemConnection(systemConnection) {
    setObjectName(QStringLiteral("Tgl19_frm"));
    setWindowTitle(QStringLiteral("Print reports"));
    QWidget* central = centralWidget();
    PageControl1 = withObjectName(new QTabWidget(central), "PageControl1");
    TabSheet1 = withObjectName(new QWidget(PageControl1), "TabSheet1");
    PageControl1->addTab(TabSheet1, QStringLiteral("General"));
    // Grid rows and m_definitions run in parallel: readRows() uses the current row number directly
    // as an index into the list. Sorting must therefore stay off in this grid, or a row would
    // print another row's definition.
    DBGrid1 = withObjectName(new QTableWidget(0, 3, TabSheet1), "DBGrid1");
    DBGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("Report"), QStringLiteral("Description"), QStringLiteral("Orientation")});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    // Column 1, the description, takes the spare width.
    DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    auto* general = new QVBoxLayout(TabSheet1);
    general->addWidget(DBGrid1);
    addBeforePrinterChoice(PageControl1, 1);

    // Never shown; it carries the family code after activation and the full report type code once
    // readRows() has run.
    Report_type = withObjectName(new QLabel(this), "Report_type");
    Report_type->hide();
    IntlStrings1 = messageMemo(this, QString::fromUtf8(Gl19Memo));

    // These controls are not created here but come from the base screen; they are only given this
    // screen's object names.
    PrintDialogBox->setObjectName(QStringLiteral("PrintDialog"));
    PrintDialogBox->setText(QStringLiteral("Display print dialog box"));
    PrintBtn->setObjectName(QStringLiteral("Button2"));
    PreviewBtn->setObjectName(QStringLiteral("Button1"));
    ExportBtn->setObjectName(QStringLiteral("ExportButton"));
    HelpBtn->setObjectName(QStringLiteral("Help_btn"));
    ExitBtn->setObjectName(QStringLiteral("Exit_btn"));
    setSkipsExitChecks(ExitBtn);
    resize(720, 620);
}

Tgl19_frm::~Tgl19_frm() = default;

QString Tgl19_frm::line(int n) const {
    return IntlStrings1->toPlainText().split(QLatin1Char('\n')).value(n);
}

// The family code sits in the middle of the page name: for ar the result is gl19ar_frm. It needs
// m_family, so it is only meaningful after beforeTexts().
QString Tgl19_frm::helpPage() const {
    return QStringLiteral("gl19") + m_family + QStringLiteral("_frm");
}

// The family must be read before ModuleLink.field is cleared, and the page must exist before
// activated(), which fills its currency and year lists. An unknown field gives an empty code and
// is treated as gl.
void Tgl19_frm::beforeTexts() {
    m_family = reportFamily(ModuleLink.field).code;
    if (m_family.isEmpty())
        m_family = QStringLiteral("gl");
    ModuleLink.field.clear(); // the pick lists use it from now on
    buildFamilyPage();
}

// Fills in what depends on the company's data. It relies on the controls made by
// buildFamilyPage(): the currency list is used without a declared() test because each family
// declares one, whereas the year list and the store are tested first.
void Tgl19_frm::activated() {
    Report_type->setText(m_family);
    InitDatePickers(this);
    // The statistics families have their own caption; the others the desktop option's.
    if (!ModuleLink.pgmName.isEmpty())
        setWindowTitle(ModuleLink.pgmName);
    // Comes after the ModuleLink caption on purpose: for sv and sa this title replaces the one
    // just set. Language 2 gets the French wording, any other value the English one.
    if (m_family == QLatin1String("sv"))
        setWindowTitle(MainLink.language == 2 ? QStringLiteral("Rapports de statistiques de ventes")
                                              : QStringLiteral("Sales statistics reports"));
    else if (m_family == QLatin1String("sa"))
        setWindowTitle(MainLink.language == 2
                           ? QStringLiteral("Rapports de statistiques d'achats")
                           : QStringLiteral("Purchase statistics reports"));

    // One read of the company's currencies serves three uses: the rates kept in m_rates for
    // readRows(), the global rates and signs set below, and the entries of the conversion list.
    const ledger::CompanyCurrencies currencies = ledger::CompanyCurrencies::read(connection());
    m_rates = currencies.currencyRates();
    SetCurrencyRates(currencies.rates);
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        currencies.signs);
    {
        QComboBox* list = m_currency.list();
        // The two texts have to be fetched before clear() removes them. Taking them from the list
        // rather than from literals keeps whatever wording the entries have by now.
        const QString none = list->itemText(0), home = list->itemText(1);
        list->clear();
        // Each entry stores its currency number as item data. currencyChoice() returns that
        // number, so the list's order may differ from the numbering.
        for (const ledger::CurrencyChoice& c : currencies.conversionChoices(none, home))
            list->addItem(c.text, c.number);
        list->setCurrentIndex(0);
    }
    if (m_yearList.declared()) {
        // Only gl, sv and sa declare a year list, so the last branch can only mean sa. A further
        // family with a year list would need its own case here.
        const ledger::YearList which = m_family == QLatin1String("gl")   ? ledger::YearList::Glm
                                       : m_family == QLatin1String("sv") ? ledger::YearList::Svstat
                                                                         : ledger::YearList::Sastat;
        m_years = ledger::readYearList(companyFolder(MainLink.drive, ModuleLink.comp), which,
                                       MainLink.language);
        QComboBox* list = m_yearList.list();
        list->clear();
        // The current year's entry is handed over apart from the years found, and entry 0 is
        // preselected. chosenYear() relies on this, as it reads index 0 as the current year.
        list->addItems(ledger::yearChoices(line(Gl19Line::CurrentYear), m_years));
        list->setCurrentIndex(0);
    }
    // The numbers are kept for choicesAccepted(), which checks the inventory page's store against
    // them; the sorting makes the lowest number the proposed store.
    QSqlQuery stores = connection().exec(
        QStringLiteral("SELECT Ivmag_store_number FROM ivmag ORDER BY Ivmag_store_number"));
    while (stores.next())
        m_stores << stores.value(0).toInt();
    // The box starts with the first store, or with 0 when the company has none. Families without a
    // store box skip this.
    if (m_store.declared())
        m_store.setText(QString::number(m_stores.isEmpty() ? 0 : m_stores.first()));
    // Needed once by hand, because the rules otherwise run only when the report type changes, and
    // the preset type has not triggered a change since the signal was connected.
    applyReportTypeRules();
    readDefinitions();
    // The family's page is built now, after the launcher placed the window: once its layout
    // has grown the window (the clients' boxes are taller), it must still fit the screen.
    if (isVisible())
        QTimer::singleShot(0, this, [this] { placeInsideScreen(this); });
    DBGrid1->setFocus();
}

// Declares the criteria of one family and keeps a handle to those that openSource() or readRows()
// will read. Some handles serve several families: m_items and m_store are set for iv, sv and sa,
// and m_salesreps for ar and sv. Handles of other families stay undeclared, so code shared between
// families has to test declared() before touching them.
void Tgl19_frm::buildFamilyPage() {
    const FamilyPage& f = pageOf(m_family);
    QWidget* page = withObjectName(new QWidget(PageControl1), f.page);
    PageControl1->addTab(page, m_family == QLatin1String("gl") || m_family == QLatin1String("ar") ||
                                       m_family == QLatin1String("ap")
                                   ? QStringLiteral("Selection criteria")
                                   : QStringLiteral("Selection Criteria"));
    auto* grid = new QGridLayout(page);
    grid->setColumnStretch(5, 1);
    // Every row's control spans the page's three columns after the captions.
    const auto add = [&](ChoiceSpec choice) {
        choice.columns = 3;
        return declare(choice, grid);
    };
    using K = ChoiceKind;
    // Only the starting content of the currency list: activated() takes these two texts as entries
    // 0 and 1 and rebuilds the list from them with the currencies. Both entries must be present,
    // in this order.
    const QStringList conversion{QStringLiteral("No conversion"), QStringLiteral("Default")};
    const ChoicePick clients = choiceList(PickKind::Client);
    const ChoicePick suppliers = choiceList(PickKind::Supplier);
    const ChoicePick salesreps = choiceList(PickKind::Salesrep);
    const ChoicePick lines = choiceList(PickKind::ProductLine);
    const ChoicePick items = choiceList(PickKind::ProductItem);
    const ChoicePick stores = choiceList(PickKind::Store);
    if (m_family == QLatin1String("gl")) {
        m_accounts =
            add({.kind = K::CodeRange, .name = "From_accnt", .captionName = "lblFrom_accnt",
                 .caption = "From account", .length = 9, .width = 100,
                 .pick = choiceList(PickKind::Account), .button = "SpeedButton1",
                 .hint = "List of accounts", .toName = "to_accnt", .toCaptionName = "lblto_accnt",
                 .toCaption = "To account", .toButton = "SpeedButton2"});
        // Read by position: openSource() passes the index, so All is 0, Assets 1 and so on up to
        // Expenses at 5.
        m_accountType =
            add({.kind = K::List, .name = "Accnt_type", .captionName = "lblAccnt_type",
                 .caption = "Account type",
                 .items = {"All", "Assets", "Liabilities", "Capital", "Revenue", "Expenses"}});
        // Declared without entries, since the years depend on the company's folder; activated()
        // fills the list.
        m_yearList = add({.kind = K::List, .name = f.years, .captionName = "lblComboBox2",
                          .caption = "Which year"});
        m_active = add({.kind = K::List, .name = "cbx_Active_GL", .captionName = "lblcbx_Active_GL",
                        .caption = "Accounts", .items = ActiveItems});
        m_currency = add({.kind = K::List, .name = f.currency, .captionName = "lblComboBox1",
                          .caption = "Convert to which currency", .items = conversion});
    } else if (m_family == QLatin1String("ar")) {
        m_partners =
            add({.kind = K::CodeRange, .name = "From_client", .captionName = "lblFrom_client",
                 .caption = "From client", .length = 10, .width = 120, .pick = clients,
                 .button = "SpeedButton5", .hint = "List of clients", .toName = "To_client",
                 .toCaptionName = "lblTo_client", .toCaption = "To client",
                 .toButton = "SpeedButton6"});
        m_territory =
            add({.kind = K::Code, .name = "ar_Which_terr", .captionName = "lblar_Which_terr",
                 .caption = "Which territory", .length = 12, .width = 120,
                 .pick = choiceList(PickKind::ClientTerritory), .button = "BitBtn3",
                 .hint = "List of territories"});
        // Only ar has this range among the two partner families, which is why openSource() copies
        // the sales reps for clients and leaves them at their defaults for suppliers.
        m_salesreps =
            add({.kind = K::CodeRange, .name = "From_salesrep", .captionName = "lblFrom_salesrep",
                 .caption = "From salesrep", .length = 10, .width = 120, .pick = salesreps,
                 .button = "BitBtn2", .hint = "List of salesmen", .toName = "To_salesrep",
                 .toCaptionName = "lblTo_salesrep", .toCaption = "To salesrep",
                 .toButton = "BitBtn4"});
        m_lastDates =
            add({.kind = K::DateRange, .name = "From_date_last_sale",
                 .captionName = "lblFrom_date_last_sale", .caption = "From date of last sale",
                 .toName = "To_date_last_sale", .toCaptionName = "lblTo_date_last_sale",
                 .toCaption = "To date of last sale"});
        // The tick and the dates travel separately: openSource() always passes both dates and adds
        // the tick as dateRange, so the dates alone do not say whether the range was asked for.
        m_lastDateRange = add({.kind = K::Tick, .name = "Ar_date_range",
                               .caption = "Select within this range"});
        // An amount range built from the code range control, without a pick list or buttons. Its
        // two ends go to the partner selection as fromYtd and toYtd.
        m_ytd = add({.kind = K::CodeRange, .name = "From_ytd_sales",
                     .captionName = "lblFrom_ytd_sales", .caption = "From YTD sales", .length = 12,
                     .width = 120, .toName = "To_ytd_sales", .toCaptionName = "lblTo_ytd_sales",
                     .toCaption = "To YTD sales"});
        add({.kind = K::Date, .name = "Ar_aging_date", .captionName = "lblAr_aging_date",
             .caption = "Date for aging"});
        m_zeroBalances = add({.kind = K::Tick, .name = "Ar_print_zero_bal0",
                              .caption = "Print zero balances", .ticked = true});
        // The index goes to the client source as the sort number. The supplier page has its own
        // numbering, as it lacks the sales rep entry: telephone is 3 here but 2 there, so the two
        // lists cannot be swapped or merged.
        m_sort =
            add({.kind = K::List, .name = "Ar_sort", .captionName = "lblAr_sort",
                 .caption = "Sort method",
                 .items = {"By client code", "By client name", "By salesrep", "By client telephone",
                           "By territory code"}});
        m_active = add({.kind = K::List, .name = "cbx_Active_AR", .captionName = "lblcbx_Active_AR",
                        .caption = "Accounts", .items = ActiveItems});
        m_currency = add({.kind = K::List, .name = f.currency, .captionName = "lblComboBox5",
                          .caption = "Convert to which currency", .items = conversion});
    } else if (m_family == QLatin1String("ap")) {
        m_partners =
            add({.kind = K::CodeRange, .name = "From_supplier", .captionName = "lblFrom_supplier",
                 .caption = "From supplier", .length = 10, .width = 120, .pick = suppliers,
                 .button = "SpeedButton3", .hint = "List of suppliers", .toName = "To_Supplier",
                 .toCaptionName = "lblTo_Supplier", .toCaption = "To supplier",
                 .toButton = "SpeedButton4"});
        m_territory =
            add({.kind = K::Code, .name = "Ap_Which_terr", .captionName = "lblAp_Which_terr",
                 .caption = "Which territory", .length = 12, .width = 120,
                 .pick = choiceList(PickKind::SupplierTerritory), .button = "BitBtn1",
                 .hint = "List of territories"});
        m_lastDates =
            add({.kind = K::DateRange, .name = "From_date_last_purch",
                 .captionName = "lblFrom_date_last_purch", .caption = "From date of last purchase",
                 .toName = "To_Date_Last_purch", .toCaptionName = "lblTo_Date_Last_purch",
                 .toCaption = "To date of last purchase"});
        m_lastDateRange = add({.kind = K::Tick, .name = "Ap_date_range",
                               .caption = "Select within this range"});
        m_ytd = add({.kind = K::CodeRange, .name = "From_ytd_purch",
                     .captionName = "lblFrom_ytd_purch", .caption = "From  YTD purchases",
                     .length = 12, .width = 120, .toName = "To_ytd_purch",
                     .toCaptionName = "lblTo_ytd_purch", .toCaption = "To YTD purchases"});
        add({.kind = K::Date, .name = "Ap_aging_Date", .captionName = "lblAp_aging_Date",
             .caption = "Date for aging"});
        m_zeroBalances = add({.kind = K::Tick, .name = "Ap_print_zero_bal0",
                              .caption = "Print zero balances", .ticked = true});
        // Four entries, numbered for the supplier source: code 0, name 1, telephone 2, territory
        // 3.
        m_sort =
            add({.kind = K::List, .name = "ap_sort", .captionName = "lblap_sort",
                 .caption = "Sort method",
                 .items = {"By supplier code", "By supplier name", "By supplier telephone",
                           "By territory code"}});
        m_active = add({.kind = K::List, .name = "cbx_Active_AP", .captionName = "lblcbx_Active_AP",
                        .caption = "Accounts", .items = ActiveItems});
        m_currency = add({.kind = K::List, .name = f.currency, .captionName = "lblComboBox6",
                          .caption = "Convert to which currency", .items = conversion});
    } else if (m_family == QLatin1String("iv")) {
        m_lines = add({.kind = K::CodeRange, .name = "iv_line", .captionName = "lbliv_line",
                       .caption = "From line code", .length = 3, .width = 50, .pick = lines,
                       .button = "SpeedButton14", .hint = "List of products",
                       .toName = "to_iv_line", .toCaptionName = "lblto_iv_line",
                       .toCaption = "To line code", .toButton = "SpeedButton29"});
        m_items =
            add({.kind = K::CodeRange, .name = "iv_from_item", .captionName = "lbliv_from_item",
                 .caption = "From item code", .length = 20, .width = 180, .pick = items,
                 .button = "SpeedButton15", .hint = "List of products", .toName = "iv_to_item",
                 .toCaptionName = "lbliv_to_item", .toCaption = "To item code",
                 .toButton = "SpeedButton16"});
        m_suppliers =
            add({.kind = K::CodeRange, .name = "iv_from_supplier",
                 .captionName = "lbliv_from_supplier", .caption = "From supplier", .length = 10,
                 .width = 120, .pick = suppliers, .button = "SpeedButton17",
                 .hint = "List of suppliers", .toName = "iv_to_supplier",
                 .toCaptionName = "lbliv_to_supplier", .toCaption = "To supplier",
                 .toButton = "SpeedButton18"});
        m_created =
            add({.kind = K::DateRange, .name = "iv_from_date", .captionName = "lbliv_from_date",
                 .caption = "From date created", .toName = "iv_to_date",
                 .toCaptionName = "lbliv_to_date", .toCaption = "To date created"});
        m_createdRange = add({.kind = K::Tick, .name = "iv_date_range",
                              .caption = "Select within this range"});
        m_lastSale =
            add({.kind = K::DateRange, .name = "iv_from_date_sale",
                 .captionName = "lbliv_from_date_sale", .caption = "From date of last sale",
                 .toName = "iv_to_date_sale", .toCaptionName = "lbliv_to_date_sale",
                 .toCaption = "To date of last sale"});
        m_lastSaleRange = add({.kind = K::Tick, .name = "CheckBox1",
                               .caption = "Select within this range"});
        m_store = add({.kind = K::Code, .name = "iv_store", .captionName = "lbliv_store",
                       .caption = "Store", .length = 6, .width = 70, .pick = stores,
                       .button = "SpeedButton26", .hint = "List of stores"});
        m_appliesTo = add({.kind = K::Code, .name = "Applies_to", .captionName = "lblApplies_to",
                           .caption = "Applies to", .length = 30, .width = 200});
        // Unlike the other lists of this page, this one is passed on by its text and not by its
        // index, so the wording of the entries is itself the value of the selection.
        m_productType = add({.kind = K::List, .name = "prod_type", .captionName = "lblprod_type",
                             .caption = "Product type", .items = {"", "Asset", "Raw", "Finished"}});
        // F2 on an alternate key opens the supplier list of the supplier box of its row's end.
        const auto supplierOf = [this](bool from) -> ChoicePick {
            // The supplier box is looked up through this when the pick list is opened, not when
            // the function is made. The function captures only the screen and which end it serves,
            // so it follows m_suppliers as it stands then. The pick fills the supplier box, and
            // the alternate key box that opened it is left alone.
            return [this, from](TVeltranaCustomMaskEdit*, QWidget* owner, Connection& company) {
                const CodeBox& box = from ? m_suppliers.fromBox() : m_suppliers.toBox();
                pickIntoBox(box.box(), PickKind::Supplier, {.company = &company, .owner = owner});
            };
        };
        // The two ends are declared as separate boxes, not as one range, because each needs its
        // own pick: this one leads to the From supplier box, the next to the To supplier box.
        const CodeBox fromAltKey =
            add({.kind = K::Code, .name = "FromAltKey", .captionName = "lblFromAltKey",
                 .caption = "From alt key 1", .length = 21, .width = 180,
                 .pick = supplierOf(true)});
        const CodeBox toAltKey =
            add({.kind = K::Code, .name = "ToAltKey", .captionName = "lblToAltKey",
                 .caption = "To alt key 1", .length = 21, .width = 180, .pick = supplierOf(false)});
        // Joins the two boxes into a range, so that openSource() reads them through from() and
        // to() like the other ranges and the caption switch below can reach both.
        m_altKeys = CodeRange(fromAltKey, toAltKey);
        m_altKey1 = add({.kind = K::Tick, .name = "cbAltKey", .caption = "Alternate key 1",
                         .ticked = true});
        // This index is used twice, by openSource() for the order of the rows and by readRows()
        // for the report's inventorySort. Both take the same value, so rows and grouping follow
        // one choice.
        m_inventorySort =
            add({.kind = K::List, .name = "InvSortCbx", .captionName = "lblInvSortCbx",
                 .caption = "Sort order",
                 .items = {"Item code", "Alternate key 1", "Alternate key 2"}});
        // Passed by position as quantity: 0 is All items, 1 On hand > 0, and so on to 5, Available
        // < max.
        m_quantity =
            add({.kind = K::List, .name = "iv_group", .captionName = "lbliv_group",
                 .caption = "Quantity selection",
                 .items = {"All items", "On hand > 0", "On hand <= 0", "Available < 0",
                           "Available < min", "Available < max"}});
        m_critical = add({.kind = K::Tick, .name = "critical",
                          .caption = "Mission critical products only"});
        // This tick and the summary tick below never reach the row source; readRows() puts them
        // into the build options, as they shape the report and not the selection.
        m_newPage = add({.kind = K::Tick, .name = "chkNewPage", .caption = "Force new page"});
        m_summary = add({.kind = K::Tick, .name = "chkSummary",
                         .caption = "Print summary by line code"});
        m_standardCost = add({.kind = K::Tick, .name = "chkStandard",
                              .caption = "Use standard cost"});
        m_active = add({.kind = K::List, .name = "cbx_Active_IV", .captionName = "lblcbx_Active_IV",
                        .caption = "Accounts", .items = ActiveItems});
        m_currency = add({.kind = K::List, .name = f.currency, .captionName = "lblComboBox10",
                          .caption = "Convert to which currency", .items = conversion});
        // Keeps the captions in step with the chosen key. The last character is cut off and
        // replaced by 1 or 2, so From alt key 1 becomes From alt key 2 when the tick is removed.
        // The rest of the text stays as it is, but any wording of these two captions has to end in
        // that single digit.
        connect(m_altKey1.box(), &QCheckBox::toggled, this, [this](bool one) {
            for (const CodeBox* box : {&m_altKeys.fromBox(), &m_altKeys.toBox()}) {
                QString t = box->label()->text();
                t.chop(1);
                box->label()->setText(t + (one ? QLatin1Char('1') : QLatin1Char('2')));
            }
        });
    } else if (m_family == QLatin1String("sv")) {
        m_statisticsType =
            add({.kind = K::List, .name = "sv_group", .captionName = "lblsv_group",
                 .caption = "Report type",
                 .items = {"By client", "By product", "By line code", "By sales rep.",
                           "By client/product", "By sales rep line", "By store", "By store/product",
                           "By store/line"}});
        m_statisticsPartners =
            add({.kind = K::CodeRange, .name = "sv_from_client", .captionName = "lblsv_from_client",
                 .caption = "From client", .length = 10, .width = 120, .pick = clients,
                 .button = "SpeedButton9", .hint = "List of clients", .toName = "sv_to_client",
                 .toCaptionName = "lblsv_to_client", .toCaption = "To client",
                 .toButton = "SpeedButton10"});
        // A single line code here, where the inventory page has a from and to pair; it therefore
        // has its own handle, m_line, and is passed on as plain text.
        m_line = add({.kind = K::Code, .name = "sv_line", .captionName = "lblsv_line",
                      .caption = "Line code", .length = 3, .width = 50, .pick = lines,
                      .button = "SpeedButton13", .hint = "List of products"});
        m_items =
            add({.kind = K::CodeRange, .name = "sv_from_item", .captionName = "lblsv_from_item",
                 .caption = "From item code", .length = 20, .width = 180, .pick = items,
                 .button = "SpeedButton11", .hint = "List of products", .toName = "sv_to_item",
                 .toCaptionName = "lblsv_to_item", .toCaption = "To item code",
                 .toButton = "SpeedButton12"});
        m_salesreps =
            add({.kind = K::CodeRange, .name = "sv_from_salesrep",
                 .captionName = "lblsv_from_salesrep", .caption = "From sales rep.", .length = 10,
                 .width = 120, .pick = salesreps, .button = "SpeedButton24",
                 .hint = "List of salesreps", .toName = "sv_to_salesrep",
                 .toCaptionName = "lblsv_to_salesrep", .toCaption = "To sales rep.",
                 .toButton = "SpeedButton25"});
        m_store = add({.kind = K::Code, .name = "sv_store", .captionName = "lblsv_store",
                       .caption = "Store", .length = 6, .width = 70, .pick = stores,
                       .button = "SpeedButton27", .hint = "List of stores"});
        m_yearList = add({.kind = K::List, .name = f.years, .captionName = "lblComboBox3",
                          .caption = "Which year"});
        m_currency = add({.kind = K::List, .name = f.currency, .captionName = "lblComboBox8",
                          .caption = "Convert to which currency", .items = conversion});
    } else {
        // The purchase types have their own numbering: 2 is By supplier/product here but By line
        // code in the sales list. This is why the rules and readRows() look at the family as well
        // as the index.
        m_statisticsType =
            add({.kind = K::List, .name = "sa_group", .captionName = "lblsa_group",
                 .caption = "Report type",
                 .items = {"By supplier", "By product", "By supplier/product",
                           "By store/product"}});
        m_statisticsPartners =
            add({.kind = K::CodeRange, .name = "sa_from_supplier",
                 .captionName = "lblsa_from_supplier", .caption = "From supplier", .length = 10,
                 .width = 120, .pick = suppliers, .button = "SpeedButton19",
                 .hint = "List of suppliers", .toName = "sa_to_supplier",
                 .toCaptionName = "lblsa_to_supplier", .toCaption = "To supplier",
                 .toButton = "SpeedButton20"});
        m_line = add({.kind = K::Code, .name = "sa_line_code", .captionName = "lblsa_line_code",
                      .caption = "Line code", .length = 3, .width = 50, .pick = lines,
                      .button = "SpeedButton23", .hint = "List of products"});
        m_items =
            add({.kind = K::CodeRange, .name = "sa_from_item", .captionName = "lblsa_from_item",
                 .caption = "From item code", .length = 20, .width = 180, .pick = items,
                 .button = "SpeedButton21", .hint = "List of products", .toName = "sa_to_item",
                 .toCaptionName = "lblsa_to_item", .toCaption = "To item code",
                 .toButton = "SpeedButton22"});
        m_store = add({.kind = K::Code, .name = "sa_store", .captionName = "lblsa_store",
                       .caption = "Store", .length = 6, .width = 70, .pick = stores,
                       .button = "SpeedButton28", .hint = "List of stores"});
        m_yearList = add({.kind = K::List, .name = f.years, .captionName = "lblComboBox4",
                          .caption = "Which year"});
        m_currency = add({.kind = K::List, .name = f.currency, .captionName = "lblComboBox9",
                          .caption = "Convert to which currency", .items = conversion});
    }
    // Connected after the page is complete, as the slot enables and disables controls declared
    // after the type list. Families without report types have no list to connect.
    if (m_statisticsType.declared())
        connect(m_statisticsType.list(), &QComboBox::currentIndexChanged, this,
                [this] { applyReportTypeRules(); });
    // The rows keep their height; the page's spare height goes below them.
    grid->setRowStretch(grid->rowCount(), 1);
}

// Enables just the criteria that suit the chosen statistics report; for families without report
// types it does nothing. It can be called at any time after the page is built, and the result
// depends only on the family and the current index.
void Tgl19_frm::applyReportTypeRules() {
    if (!m_statisticsType.declared())
        return;
    const int t = m_statisticsType.index();
    if (m_family == QLatin1String("sv")) {
        // For type 4, By client/product, the line, the items and the clients are open while sales
        // reps and store are closed. Type 0, By client, opens the clients and the sales reps only.
        // With nothing chosen the index is -1 and all five are closed.
        m_line.setEnabled(QList<int>{1, 2, 4, 5, 7, 8}.contains(t));
        m_items.setEnabled(t == 1 || t == 4 || t == 7);
        m_statisticsPartners.setEnabled(t == 0 || t == 4);
        m_salesreps.setEnabled(t == 0 || t == 3 || t == 5);
        m_store.setEnabled(t >= 6);
    } else {
        // Supplier alone, type 0, closes line and items; types 1 to 3 open them. Type 2 also opens
        // the suppliers, and type 3, By store/product, is the only one that opens the store.
        m_line.setEnabled(t >= 1);
        m_items.setEnabled(t >= 1);
        m_statisticsPartners.setEnabled(t == 0 || t == 2);
        m_store.setEnabled(t == 3);
    }
}

// Reads the family's definitions through a system connection of its own that lasts only for this
// call. The rows are copied into m_definitions, so nothing refers to the dataset afterwards.
void Tgl19_frm::readDefinitions() {
    Connection system(m_systemConnection);
    Dataset d(system);
    d.setTableName(reportFamily(m_family).definitionTable);
    d.setOrderBy(QStringLiteral("Glmrpt_report"));
    // The screen only prints definitions and never changes them.
    d.setReadOnly(true);
    d.open();
    // Emptied before filling, so a second read replaces the list and does not append to it.
    m_definitions.clear();
    for (d.first(); !d.eof(); d.next())
        m_definitions << Definition{d.field(QStringLiteral("Glmrpt_report")).asInteger(),
                                    d.field(QStringLiteral("Glmrpt_desc")).asString(),
                                    ReportDefinition::fromRow(d)};
    // Sized from the list just read, which also drops surplus rows of an earlier read; the loop
    // then fills row i from entry i and so keeps both in step.
    DBGrid1->setRowCount(int(m_definitions.size()));
    for (int i = 0; i < m_definitions.size(); ++i) {
        const Definition& def = m_definitions[i];
        // Portrait reads the same in both languages, so only the landscape case looks at the
        // language: 1 gives Landscape and any other value Paysage.
        const QString orientation = !def.layout.landscape ? QStringLiteral("Portrait")
                                    : MainLink.language == 1 ? QStringLiteral("Landscape")
                                                             : QStringLiteral("Paysage");
        DBGrid1->setItem(i, 0, new QTableWidgetItem(QString::number(def.number)));
        DBGrid1->setItem(i, 1, new QTableWidgetItem(def.description));
        DBGrid1->setItem(i, 2, new QTableWidgetItem(orientation));
    }
    // Preselects the first report so that a run is possible at once. With no definitions no row is
    // current, and choicesAccepted() refuses the run.
    if (!m_definitions.isEmpty())
        DBGrid1->selectRow(0);
}

// Selects a report by its number rather than by its row. The screen is activated first, because
// the definitions are read during activation and there would be nothing to search before it. False
// means the family has no such number, and the selection is then left as activation set it.
bool Tgl19_frm::selectDefinition(int number) {
    FormActivate();
    for (int i = 0; i < m_definitions.size(); ++i)
        if (m_definitions[i].number == number) {
            DBGrid1->selectRow(i);
            return true;
        }
    return false;
}

// Gives the currency number stored with the chosen entry, not its position in the list; 0 when no
// entry is chosen.
int Tgl19_frm::currencyChoice() const {
    return m_currency.index() >= 0 ? m_currency.data().toInt() : 0;
}

// No value means the current year: that is the answer for families without a year list, for entry
// 0 and for an empty list, whose index is -1. Later entries are converted from their text, so 2021
// in the list gives the number 2021.
std::optional<int> Tgl19_frm::chosenYear() const {
    if (!m_yearList.declared() || m_yearList.index() <= 0)
        return std::nullopt;
    return m_yearList.text().toInt();
}

// Checks before a run that a definition is chosen and that the store can be used; the kind of run
// makes no difference. Each refusal shows a message and puts the focus where the user has to act.
// readRows() indexes m_definitions without a check of its own and depends on the row test made
// here.
bool Tgl19_frm::choicesAccepted(Use) {
    if (DBGrid1->currentRow() < 0 || DBGrid1->currentRow() >= m_definitions.size()) {
        showInformation(line(Gl19Line::NoDefinition), this);
        DBGrid1->setFocus();
        return false;
    }
    // A store is a store of the company (the inventory page) or at least a number.
    if (!m_store.declared() || !m_store.box()->isEnabled() || m_store.text().trimmed().isEmpty())
        return true;
    // A blank store or a disabled store box was accepted above. Here 12 passes on the statistics
    // pages because it is a number, but on the inventory page only if it is in m_stores; a text
    // such as 12A fails on each of them.
    bool ok = false;
    const int store = m_store.text().trimmed().toInt(&ok);
    if (!ok || (m_family == QLatin1String("iv") && !m_stores.contains(store))) {
        showInformation(line(Gl19Line::StoreNotFound), this);
        // Tab 1 is the family's page, added after the General tab; it has to be in front before
        // its store box can take the focus.
        PageControl1->setCurrentIndex(1);
        m_store.box()->setFocus();
        return false;
    }
    return true;
}

// Copies the criteria into the selection that fits the type and opens the matching source. The
// type equals the family for gl, ar, ap and iv, and whatever is left is taken as statistics. Only
// controls declared for that family may be read in each branch. A refused selection leaves as a
// SelectionRefused exception, which readRows() catches.
std::unique_ptr<ReportSource> Tgl19_frm::openSource(const QString& type,
                                                    const ReportCurrency& currency,
                                                    const QSet<QString>& fields) {
    if (type == QLatin1String("gl")) {
        LedgerSelection s;
        s.active = m_active.index();
        s.fromAccount = m_accounts.from();
        s.toAccount = m_accounts.to();
        s.accountType = m_accountType.index();
        return openLedgerSource(connection(), chosenYear(), s, currency);
    }
    if (type == QLatin1String("ar") || type == QLatin1String("ap")) {
        // Clients and suppliers share one selection type and the same handles, since both pages
        // fill m_partners, m_lastDates, m_ytd and the rest; only the sales reps and the function
        // opened at the end differ.
        const bool clients = type == QLatin1String("ar");
        PartnerSelection s;
        s.active = m_active.index();
        s.fromCode = m_partners.from();
        s.toCode = m_partners.to();
        if (clients) {
            s.fromSalesrep = m_salesreps.from();
            s.toSalesrep = m_salesreps.to();
        }
        s.dateRange = m_lastDateRange.checked();
        s.fromDate = m_lastDates.from();
        s.toDate = m_lastDates.to();
        s.fromYtd = m_ytd.from();
        s.toYtd = m_ytd.to();
        s.printZeroBalance = m_zeroBalances.checked();
        s.territory = m_territory.text();
        s.sort = m_sort.index();
        return clients ? openClientSource(connection(), s, currency)
                       : openSupplierSource(connection(), s, currency);
    }
    if (type == QLatin1String("iv")) {
        InventorySelection s;
        s.active = m_active.index();
        s.fromLine = m_lines.from();
        s.toLine = m_lines.to();
        s.fromItem = m_items.from();
        s.toItem = m_items.to();
        s.fromSupplier = m_suppliers.from();
        s.toSupplier = m_suppliers.to();
        s.createdRange = m_createdRange.checked();
        s.createdFrom = m_created.from();
        s.createdTo = m_created.to();
        s.lastSaleRange = m_lastSaleRange.checked();
        s.lastSaleFrom = m_lastSale.from();
        s.lastSaleTo = m_lastSale.to();
        s.store = m_store.text();
        s.quantity = m_quantity.index();
        s.critical = m_critical.checked();
        s.productType = m_productType.text();
        s.appliesTo = m_appliesTo.text();
        s.fromAltKey = m_altKeys.from();
        s.toAltKey = m_altKeys.to();
        s.altKey1 = m_altKey1.checked();
        s.sort = m_inventorySort.index();
        s.standardCost = m_standardCost.checked();
        return openInventorySource(connection(), s, currency);
    }
    // The statistics: the sales' clients and sales reps, or the purchases' suppliers.
    StatisticsSelection s;
    // Tested on the start of the code, because a statistics type can carry more than the family's
    // two letters. Both families keep their partners in m_statisticsPartners, so this test decides
    // whether the range means clients or suppliers.
    const bool sales = type.startsWith(QLatin1String("sv"));
    if (sales) {
        s.fromClient = m_statisticsPartners.from();
        s.toClient = m_statisticsPartners.to();
        s.fromSalesrep = m_salesreps.from();
        s.toSalesrep = m_salesreps.to();
    } else {
        s.fromSupplier = m_statisticsPartners.from();
        s.toSupplier = m_statisticsPartners.to();
    }
    s.line = m_line.text();
    s.fromItem = m_items.from();
    s.toItem = m_items.to();
    s.store = m_store.text();
    // Only the statistics source is told which fields the definition prints; the other branches do
    // not use the argument.
    s.fields = fields;
    return openStatisticsSource(connection(), type, chosenYear(), s, currency,
                                line(Gl19Line::NonStock));
}

// Opens the source and builds the report, leaving it in m_report for prepare(). False means that a
// message has been shown and there is no report. The definition is held by reference, so
// m_definitions must not be read again while this runs.
bool Tgl19_frm::readRows(Use use) {
    const Definition& def = m_definitions[DBGrid1->currentRow()];
    const int statisticsType = m_statisticsType.declared() ? m_statisticsType.index() : 0;
    const bool sales = m_family == QLatin1String("sv");
    // The code takes a sales and a purchase report type, and the one that does not apply is 0.
    // Type 4 on the sales page passes 4 and 0, type 2 on the purchase page 0 and 2, and the
    // families without report types pass 0 twice.
    const QString type =
        reportTypeCode(m_family, sales ? statisticsType : 0, sales ? 0 : statisticsType);
    Report_type->setText(type);
    ReportCurrency currency;
    currency.rates = m_rates;
    currency.conversion = currencyChoice();
    // The old report is dropped before its source is replaced, so it never outlives the rows it
    // was built from. It also leaves m_report empty if one of the steps below fails.
    m_report.reset();
    try {
        m_source = openSource(type, currency, printedFields(def.layout, type));
    } catch (const SelectionRefused&) {
        showInformation(line(Gl19Line::StoreNotFound), this);
        return false;
    }
    BuildOptions options;
    options.type = type;
    options.language = MainLink.language;
    options.companyName = ModuleLink.comp_name;
    options.userName = ModuleLink.username;
    // These three controls exist on the inventory page only; for the other families the options
    // keep their defaults.
    if (m_family == QLatin1String("iv")) {
        options.inventorySort = m_inventorySort.index();
        options.newPagePerGroup = m_newPage.checked();
        options.summaryOnly = m_summary.checked();
    }
    // The same number as the source received in currency.conversion, so the report and its rows
    // agree on the conversion.
    options.currency = currencyChoice();
    // Set for exports only. The export product is looked up when the function is called, not here,
    // so a product chosen in between still counts; spaces around the name and its case are
    // ignored.
    if (use == Use::Export)
        options.spreadsheetAtLayout = [] {
            return report::exportProduct().trimmed().toUpper() == QLatin1String("EXCEL");
        };
    try {
        m_report = buildReport(def.layout, *m_source, options);
    } catch (const DefinitionLineError& e) {
        // The message names the definition line that could not be read, put in place of %1. The
        // source is given up as well, since no report will use it.
        showError(line(Gl19Line::BadLine).arg(e.line), this);
        m_source.reset();
        return false;
    }
    return true;
}

// Only valid after readRows() has returned true: the pointer is followed without a test, and it is
// empty after a failed read. The screen keeps ownership of the report.
report::Report& Tgl19_frm::prepare(Use) {
    return *m_report;
}

// Takes no account of the kind of run or its result. Only the accounts, the year-to-date amounts
// and the partners are emptied; the other criteria keep their values for the next run. Ranges the
// family never declared are skipped, as they have no boxes to clear.
void Tgl19_frm::afterRun(Use, bool) {
    // The ranges are emptied after every run.
    for (const CodeRange* range : {&m_accounts, &m_ytd, &m_partners})
        if (range->declared())
            range->clear();
    applyReportTypeRules();
}

} // namespace orvel::reportwriter
