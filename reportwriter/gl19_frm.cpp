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

// The boxes emptied after every run.
const char* const ClearedBoxes[] = {"From_accnt",    "to_accnt",   "From_ytd_sales",
                                    "To_ytd_sales",  "From_ytd_purch", "To_ytd_purch",
                                    "From_client",   "To_client",  "From_supplier",
                                    "To_Supplier"};

// The family page: its object name, the currency list and the year list it holds.
struct FamilyPage {
    const char* code;
    const char* page;
    const char* currency;
    const char* years; // none: ""
};
const FamilyPage Pages[] = {{"gl", "Gl_tab", "ComboBox1", "ComboBox2"},
                            {"ar", "Ar_tab", "ComboBox5", ""},
                            {"ap", "Ap_Tab", "ComboBox6", ""},
                            {"iv", "iv_tab", "ComboBox10", ""},
                            {"sv", "sv_tab", "ComboBox8", "ComboBox3"},
                            {"sa", "sa_tab", "ComboBox9", "ComboBox4"}};

const FamilyPage& pageOf(const QString& family) {
    for (const FamilyPage& p : Pages)
        if (family == QLatin1String(p.code))
            return p;
    return Pages[0];
}

// Lays a family page out row by row.
class PageRows {
public:
    PageRows(QWidget* page, QHash<TVeltranaMaskEdit*, PickKind>& picks,
             QHash<TVeltranaMaskEdit*, QToolButton*>& buttons)
        : m_page(page), m_grid(new QGridLayout(page)), m_picks(picks), m_buttons(buttons) {
        m_grid->setColumnStretch(5, 1);
    }
    // A box, with its list when it has one.
    TVeltranaMaskEdit* box(const char* name, const char* caption, int length, int width,
                           std::optional<PickKind> kind = {}, const char* button = nullptr,
                           const char* hint = nullptr) {
        TVeltranaMaskEdit* edit = nullptr;
        if (kind) {
            QToolButton* b = nullptr;
            addPickLine(m_grid, m_page, m_row, labelName(name).constData(), caption, edit, name,
                        length, width, b, button, hint);
            m_picks.insert(edit, *kind);
            m_buttons.insert(edit, b);
            QObject::connect(b, &QToolButton::clicked, m_page, [this, edit] {
                if (onPick)
                    onPick(edit);
            });
        } else {
            edit = withObjectName(new TVeltranaMaskEdit(m_page), name);
            edit->setMaxLength(length);
            edit->setFixedWidth(width);
            add(name, caption, edit);
            return edit;
        }
        ++m_row;
        return edit;
    }
    QDateEdit* date(const char* name, const char* caption) {
        auto* d = withObjectName(new TDateEdit(m_page), name);
        d->setCalendarPopup(true);
        d->setDate(QDate::currentDate());
        add(name, caption, d);
        return d;
    }
    QComboBox* combo(const char* name, const char* caption, const QStringList& items = {}) {
        auto* c = withObjectName(new QComboBox(m_page), name);
        c->addItems(items);
        c->setMinimumWidth(180);
        add(name, caption, c);
        return c;
    }
    QCheckBox* check(const char* name, const char* caption, bool on = false) {
        auto* c = withObjectName(new QCheckBox(QString::fromUtf8(caption), m_page), name);
        c->setChecked(on);
        m_grid->addWidget(c, m_row++, 1, 1, 3);
        return c;
    }
    // The rows keep their height; the page's spare height goes below them.
    void finish() { m_grid->setRowStretch(m_row, 1); }
    std::function<void(TVeltranaMaskEdit*)> onPick;

private:
    static QByteArray labelName(const char* name) { return QByteArray("lbl") + name; }
    void add(const char* name, const char* caption, QWidget* w) {
        auto* label =
            withObjectName(new QLabel(QString::fromUtf8(caption), m_page), labelName(name).constData());
        label->setBuddy(w);
        m_grid->addWidget(label, m_row, 0);
        m_grid->addWidget(w, m_row++, 1, 1, 3, Qt::AlignLeft);
    }
    QWidget* m_page;
    QGridLayout* m_grid;
    QHash<TVeltranaMaskEdit*, PickKind>& m_picks;
    QHash<TVeltranaMaskEdit*, QToolButton*>& m_buttons;
    int m_row = 0;
};

const QStringList ActiveItems{QStringLiteral("Active"), QStringLiteral("Inactive"),
                              QStringLiteral("All")};

} // namespace

Tgl19_frm::Tgl19_frm(QWidget* parent)
    : Tgl19_frm(openCompanyConnectionString(),
                Co_DataModule ? Co_DataModule->Database2.connectionString() : ModuleLink.connection,
                parent) {}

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
    DBGrid1 = withObjectName(new QTableWidget(0, 3, TabSheet1), "DBGrid1");
    DBGrid1->setHorizontalHeaderLabels(
        {QStringLiteral("Report"), QStringLiteral("Description"), QStringLiteral("Orientation")});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    auto* general = new QVBoxLayout(TabSheet1);
    general->addWidget(DBGrid1);
    addBeforePrinterChoice(PageControl1, 1);

    Report_type = withObjectName(new QLabel(this), "Report_type");
    Report_type->hide();
    IntlStrings1 = messageMemo(this, QString::fromUtf8(Gl19Memo));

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

QString Tgl19_frm::helpPage() const {
    return QStringLiteral("gl19") + m_family + QStringLiteral("_frm");
}

void Tgl19_frm::beforeTexts() {
    m_family = reportFamily(ModuleLink.field).code;
    if (m_family.isEmpty())
        m_family = QStringLiteral("gl");
    ModuleLink.field.clear(); // the pick lists use it from now on
    buildFamilyPage();
}

void Tgl19_frm::activated() {
    Report_type->setText(m_family);
    InitDatePickers(this);
    // The statistics families have their own caption; the others the desktop option's.
    if (!ModuleLink.pgmName.isEmpty())
        setWindowTitle(ModuleLink.pgmName);
    if (m_family == QLatin1String("sv"))
        setWindowTitle(MainLink.language == 2 ? QStringLiteral("Rapports de statistiques de ventes")
                                              : QStringLiteral("Sales statistics reports"));
    else if (m_family == QLatin1String("sa"))
        setWindowTitle(MainLink.language == 2
                           ? QStringLiteral("Rapports de statistiques d'achats")
                           : QStringLiteral("Purchase statistics reports"));

    const ledger::CompanyCurrencies currencies = ledger::CompanyCurrencies::read(connection());
    m_rates = currencies.currencyRates();
    SetCurrencyRates(currencies.rates);
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        currencies.signs);
    if (auto* list = control<QComboBox>(pageOf(m_family).currency)) {
        const QString none = list->itemText(0), home = list->itemText(1);
        list->clear();
        for (const ledger::CurrencyChoice& c : currencies.conversionChoices(none, home))
            list->addItem(c.text, c.number);
        list->setCurrentIndex(0);
    }
    if (const char* years = pageOf(m_family).years; *years) {
        const ledger::YearList which = m_family == QLatin1String("gl")   ? ledger::YearList::Glm
                                       : m_family == QLatin1String("sv") ? ledger::YearList::Svstat
                                                                         : ledger::YearList::Sastat;
        m_years = ledger::readYearList(companyFolder(MainLink.drive, ModuleLink.comp), which,
                                       MainLink.language);
        auto* list = control<QComboBox>(years);
        list->clear();
        list->addItems(ledger::yearChoices(line(Gl19Line::CurrentYear), m_years));
        list->setCurrentIndex(0);
    }
    QSqlQuery stores = connection().exec(
        QStringLiteral("SELECT Ivmag_store_number FROM ivmag ORDER BY Ivmag_store_number"));
    while (stores.next())
        m_stores << stores.value(0).toInt();
    for (const char* box : {"iv_store", "sv_store", "sa_store"})
        if (auto* b = control<TVeltranaMaskEdit>(box))
            b->SetText(QString::number(m_stores.isEmpty() ? 0 : m_stores.first()));
    applyReportTypeRules();
    readDefinitions();
    // The family's page is built now, after the launcher placed the window: once its layout
    // has grown the window (the clients' boxes are taller), it must still fit the screen.
    if (isVisible())
        QTimer::singleShot(0, this, [this] { placeInsideScreen(this); });
    DBGrid1->setFocus();
}

void Tgl19_frm::buildFamilyPage() {
    const FamilyPage& f = pageOf(m_family);
    QWidget* page = withObjectName(new QWidget(PageControl1), f.page);
    PageControl1->addTab(page, m_family == QLatin1String("gl") || m_family == QLatin1String("ar") ||
                                       m_family == QLatin1String("ap")
                                   ? QStringLiteral("Selection criteria")
                                   : QStringLiteral("Selection Criteria"));
    PageRows rows(page, m_picks, m_pickButtons);
    rows.onPick = [this](TVeltranaMaskEdit* box) { runGuarded([&] { pick(box); }); };
    const QStringList conversion{QStringLiteral("No conversion"), QStringLiteral("Default")};
    if (m_family == QLatin1String("gl")) {
        rows.box("From_accnt", "From account", 9, 100, PickKind::Account, "SpeedButton1",
                 "List of accounts");
        rows.box("to_accnt", "To account", 9, 100, PickKind::Account, "SpeedButton2",
                 "List of accounts");
        rows.combo("Accnt_type", "Account type",
                   {"All", "Assets", "Liabilities", "Capital", "Revenue", "Expenses"});
        rows.combo("ComboBox2", "Which year");
        rows.combo("cbx_Active_GL", "Accounts", ActiveItems);
        rows.combo("ComboBox1", "Convert to which currency", conversion);
    } else if (m_family == QLatin1String("ar") || m_family == QLatin1String("ap")) {
        const bool clients = m_family == QLatin1String("ar");
        if (clients) {
            rows.box("From_client", "From client", 10, 120, PickKind::Client, "SpeedButton5",
                     "List of clients");
            rows.box("To_client", "To client", 10, 120, PickKind::Client, "SpeedButton6",
                     "List of clients");
            rows.box("ar_Which_terr", "Which territory", 12, 120, PickKind::ClientTerritory,
                     "BitBtn3", "List of territories");
            rows.box("From_salesrep", "From salesrep", 10, 120, PickKind::Salesrep, "BitBtn2",
                     "List of salesmen");
            rows.box("To_salesrep", "To salesrep", 10, 120, PickKind::Salesrep, "BitBtn4",
                     "List of salesmen");
            rows.date("From_date_last_sale", "From date of last sale");
            rows.date("To_date_last_sale", "To date of last sale");
            rows.check("Ar_date_range", "Select within this range");
            rows.box("From_ytd_sales", "From YTD sales", 12, 120);
            rows.box("To_ytd_sales", "To YTD sales", 12, 120);
            rows.date("Ar_aging_date", "Date for aging");
            rows.check("Ar_print_zero_bal0", "Print zero balances", true);
            rows.combo("Ar_sort", "Sort method",
                       {"By client code", "By client name", "By salesrep", "By client telephone",
                        "By territory code"});
            rows.combo("cbx_Active_AR", "Accounts", ActiveItems);
            rows.combo("ComboBox5", "Convert to which currency", conversion);
        } else {
            rows.box("From_supplier", "From supplier", 10, 120, PickKind::Supplier,
                     "SpeedButton3", "List of suppliers");
            rows.box("To_Supplier", "To supplier", 10, 120, PickKind::Supplier, "SpeedButton4",
                     "List of suppliers");
            rows.box("Ap_Which_terr", "Which territory", 12, 120, PickKind::SupplierTerritory,
                     "BitBtn1", "List of territories");
            rows.date("From_date_last_purch", "From date of last purchase");
            rows.date("To_Date_Last_purch", "To date of last purchase");
            rows.check("Ap_date_range", "Select within this range");
            rows.box("From_ytd_purch", "From  YTD purchases", 12, 120);
            rows.box("To_ytd_purch", "To YTD purchases", 12, 120);
            rows.date("Ap_aging_Date", "Date for aging");
            rows.check("Ap_print_zero_bal0", "Print zero balances", true);
            rows.combo("ap_sort", "Sort method",
                       {"By supplier code", "By supplier name", "By supplier telephone",
                        "By territory code"});
            rows.combo("cbx_Active_AP", "Accounts", ActiveItems);
            rows.combo("ComboBox6", "Convert to which currency", conversion);
        }
    } else if (m_family == QLatin1String("iv")) {
        rows.box("iv_line", "From line code", 3, 50, PickKind::ProductLine, "SpeedButton14",
                 "List of products");
        rows.box("to_iv_line", "To line code", 3, 50, PickKind::ProductLine, "SpeedButton29",
                 "List of products");
        rows.box("iv_from_item", "From item code", 20, 180, PickKind::ProductItem,
                 "SpeedButton15", "List of products");
        rows.box("iv_to_item", "To item code", 20, 180, PickKind::ProductItem, "SpeedButton16",
                 "List of products");
        rows.box("iv_from_supplier", "From supplier", 10, 120, PickKind::Supplier,
                 "SpeedButton17", "List of suppliers");
        rows.box("iv_to_supplier", "To supplier", 10, 120, PickKind::Supplier, "SpeedButton18",
                 "List of suppliers");
        rows.date("iv_from_date", "From date created");
        rows.date("iv_to_date", "To date created");
        rows.check("iv_date_range", "Select within this range");
        rows.date("iv_from_date_sale", "From date of last sale");
        rows.date("iv_to_date_sale", "To date of last sale");
        rows.check("CheckBox1", "Select within this range");
        rows.box("iv_store", "Store", 6, 70, PickKind::Store, "SpeedButton26", "List of stores");
        rows.box("Applies_to", "Applies to", 30, 200);
        rows.combo("prod_type", "Product type", {"", "Asset", "Raw", "Finished"});
        rows.box("FromAltKey", "From alt key 1", 21, 180);
        rows.box("ToAltKey", "To alt key 1", 21, 180);
        rows.check("cbAltKey", "Alternate key 1", true);
        rows.combo("InvSortCbx", "Sort order", {"Item code", "Alternate key 1", "Alternate key 2"});
        rows.combo("iv_group", "Quantity selection",
                   {"All items", "On hand > 0", "On hand <= 0", "Available < 0",
                    "Available < min", "Available < max"});
        rows.check("critical", "Mission critical products only");
        rows.check("chkNewPage", "Force new page");
        rows.check("chkSummary", "Print summary by line code");
        rows.check("chkStandard", "Use standard cost");
        rows.combo("cbx_Active_IV", "Accounts", ActiveItems);
        rows.combo("ComboBox10", "Convert to which currency", conversion);
        auto* altKey = control<QCheckBox>("cbAltKey");
        connect(altKey, &QCheckBox::toggled, this, [this](bool one) {
            for (const char* label : {"lblFromAltKey", "lblToAltKey"})
                if (auto* l = control<QLabel>(label)) {
                    QString t = l->text();
                    t.chop(1);
                    l->setText(t + (one ? QLatin1Char('1') : QLatin1Char('2')));
                }
        });
    } else if (m_family == QLatin1String("sv")) {
        rows.combo("sv_group", "Report type",
                   {"By client", "By product", "By line code", "By sales rep.", "By client/product",
                    "By sales rep line", "By store", "By store/product", "By store/line"});
        rows.box("sv_from_client", "From client", 10, 120, PickKind::Client, "SpeedButton9",
                 "List of clients");
        rows.box("sv_to_client", "To client", 10, 120, PickKind::Client, "SpeedButton10",
                 "List of clients");
        rows.box("sv_line", "Line code", 3, 50, PickKind::ProductLine, "SpeedButton13",
                 "List of products");
        rows.box("sv_from_item", "From item code", 20, 180, PickKind::ProductItem,
                 "SpeedButton11", "List of products");
        rows.box("sv_to_item", "To item code", 20, 180, PickKind::ProductItem, "SpeedButton12",
                 "List of products");
        rows.box("sv_from_salesrep", "From sales rep.", 10, 120, PickKind::Salesrep,
                 "SpeedButton24", "List of salesreps");
        rows.box("sv_to_salesrep", "To sales rep.", 10, 120, PickKind::Salesrep, "SpeedButton25",
                 "List of salesreps");
        rows.box("sv_store", "Store", 6, 70, PickKind::Store, "SpeedButton27", "List of stores");
        rows.combo("ComboBox3", "Which year");
        rows.combo("ComboBox8", "Convert to which currency", conversion);
        connect(control<QComboBox>("sv_group"), &QComboBox::currentIndexChanged, this,
                [this] { applyReportTypeRules(); });
    } else {
        rows.combo("sa_group", "Report type",
                   {"By supplier", "By product", "By supplier/product", "By store/product"});
        rows.box("sa_from_supplier", "From supplier", 10, 120, PickKind::Supplier,
                 "SpeedButton19", "List of suppliers");
        rows.box("sa_to_supplier", "To supplier", 10, 120, PickKind::Supplier, "SpeedButton20",
                 "List of suppliers");
        rows.box("sa_line_code", "Line code", 3, 50, PickKind::ProductLine, "SpeedButton23",
                 "List of products");
        rows.box("sa_from_item", "From item code", 20, 180, PickKind::ProductItem,
                 "SpeedButton21", "List of products");
        rows.box("sa_to_item", "To item code", 20, 180, PickKind::ProductItem, "SpeedButton22",
                 "List of products");
        rows.box("sa_store", "Store", 6, 70, PickKind::Store, "SpeedButton28", "List of stores");
        rows.combo("ComboBox4", "Which year");
        rows.combo("ComboBox9", "Convert to which currency", conversion);
        connect(control<QComboBox>("sa_group"), &QComboBox::currentIndexChanged, this,
                [this] { applyReportTypeRules(); });
    }
    rows.finish();
}

void Tgl19_frm::applyReportTypeRules() {
    const auto enable = [this](std::initializer_list<const char*> boxes, bool on) {
        for (const char* name : boxes)
            if (auto* box = control<TVeltranaMaskEdit>(name)) {
                box->setEnabled(on);
                if (QToolButton* button = m_pickButtons.value(box))
                    button->setEnabled(on);
            }
    };
    if (auto* g = control<QComboBox>("sv_group")) {
        const int t = g->currentIndex();
        enable({"sv_line"}, QList<int>{1, 2, 4, 5, 7, 8}.contains(t));
        enable({"sv_from_item", "sv_to_item"}, t == 1 || t == 4 || t == 7);
        enable({"sv_from_client", "sv_to_client"}, t == 0 || t == 4);
        enable({"sv_from_salesrep", "sv_to_salesrep"}, t == 0 || t == 3 || t == 5);
        enable({"sv_store"}, t >= 6);
    }
    if (auto* g = control<QComboBox>("sa_group")) {
        const int t = g->currentIndex();
        enable({"sa_line_code", "sa_from_item", "sa_to_item"}, t >= 1);
        enable({"sa_from_supplier", "sa_to_supplier"}, t == 0 || t == 2);
        enable({"sa_store"}, t == 3);
    }
}

void Tgl19_frm::readDefinitions() {
    Connection system(m_systemConnection);
    Dataset d(system);
    d.setTableName(reportFamily(m_family).definitionTable);
    d.setOrderBy(QStringLiteral("Glmrpt_report"));
    d.setReadOnly(true);
    d.open();
    m_definitions.clear();
    for (d.first(); !d.eof(); d.next())
        m_definitions << Definition{d.field(QStringLiteral("Glmrpt_report")).asInteger(),
                                    d.field(QStringLiteral("Glmrpt_desc")).asString(),
                                    ReportDefinition::fromRow(d)};
    DBGrid1->setRowCount(int(m_definitions.size()));
    for (int i = 0; i < m_definitions.size(); ++i) {
        const Definition& def = m_definitions[i];
        const QString orientation = !def.layout.landscape ? QStringLiteral("Portrait")
                                    : MainLink.language == 1 ? QStringLiteral("Landscape")
                                                             : QStringLiteral("Paysage");
        DBGrid1->setItem(i, 0, new QTableWidgetItem(QString::number(def.number)));
        DBGrid1->setItem(i, 1, new QTableWidgetItem(def.description));
        DBGrid1->setItem(i, 2, new QTableWidgetItem(orientation));
    }
    if (!m_definitions.isEmpty())
        DBGrid1->selectRow(0);
}

bool Tgl19_frm::selectDefinition(int number) {
    FormActivate();
    for (int i = 0; i < m_definitions.size(); ++i)
        if (m_definitions[i].number == number) {
            DBGrid1->selectRow(i);
            return true;
        }
    return false;
}

QString Tgl19_frm::text(const char* box) const {
    const auto* b = control<TVeltranaMaskEdit>(box);
    return b ? b->Text() : QString();
}
int Tgl19_frm::index(const char* combo) const {
    const auto* c = control<QComboBox>(combo);
    return c ? c->currentIndex() : 0;
}
bool Tgl19_frm::checked(const char* box) const {
    const auto* c = control<QCheckBox>(box);
    return c && c->isChecked();
}
QDate Tgl19_frm::date(const char* edit) const {
    const auto* d = control<QDateEdit>(edit);
    return d ? d->date() : QDate();
}

int Tgl19_frm::currencyChoice() const {
    const auto* list = control<QComboBox>(pageOf(m_family).currency);
    return list && list->currentIndex() >= 0 ? list->currentData().toInt() : 0;
}

std::optional<int> Tgl19_frm::chosenYear() const {
    const char* years = pageOf(m_family).years;
    const int i = *years ? index(years) : 0;
    if (i <= 0)
        return std::nullopt;
    return control<QComboBox>(years)->currentText().toInt();
}

bool Tgl19_frm::choicesAccepted(Use) {
    if (DBGrid1->currentRow() < 0 || DBGrid1->currentRow() >= m_definitions.size()) {
        showInformation(line(Gl19Line::NoDefinition), this);
        DBGrid1->setFocus();
        return false;
    }
    // A store is a store of the company (the inventory page) or at least a number.
    for (const char* name : {"iv_store", "sv_store", "sa_store"}) {
        auto* box = control<TVeltranaMaskEdit>(name);
        if (!box || !box->isEnabled() || box->Text().trimmed().isEmpty())
            continue;
        bool ok = false;
        const int store = box->Text().trimmed().toInt(&ok);
        if (!ok || (box->objectName() == QLatin1String("iv_store") && !m_stores.contains(store))) {
            showInformation(line(Gl19Line::StoreNotFound), this);
            PageControl1->setCurrentIndex(1);
            box->setFocus();
            return false;
        }
    }
    return true;
}

std::unique_ptr<ReportSource> Tgl19_frm::openSource(const QString& type,
                                                    const ReportCurrency& currency,
                                                    const QSet<QString>& fields) {
    if (type == QLatin1String("gl")) {
        LedgerSelection s;
        s.active = index("cbx_Active_GL");
        s.fromAccount = text("From_accnt");
        s.toAccount = text("to_accnt");
        s.accountType = index("Accnt_type");
        return openLedgerSource(connection(), chosenYear(), s, currency);
    }
    if (type == QLatin1String("ar") || type == QLatin1String("ap")) {
        const bool clients = type == QLatin1String("ar");
        PartnerSelection s;
        s.active = index(clients ? "cbx_Active_AR" : "cbx_Active_AP");
        s.fromCode = text(clients ? "From_client" : "From_supplier");
        s.toCode = text(clients ? "To_client" : "To_Supplier");
        s.fromSalesrep = text("From_salesrep");
        s.toSalesrep = text("To_salesrep");
        s.dateRange = checked(clients ? "Ar_date_range" : "Ap_date_range");
        s.fromDate = date(clients ? "From_date_last_sale" : "From_date_last_purch");
        s.toDate = date(clients ? "To_date_last_sale" : "To_Date_Last_purch");
        s.fromYtd = text(clients ? "From_ytd_sales" : "From_ytd_purch");
        s.toYtd = text(clients ? "To_ytd_sales" : "To_ytd_purch");
        s.printZeroBalance = checked(clients ? "Ar_print_zero_bal0" : "Ap_print_zero_bal0");
        s.territory = text(clients ? "ar_Which_terr" : "Ap_Which_terr");
        s.sort = index(clients ? "Ar_sort" : "ap_sort");
        return clients ? openClientSource(connection(), s, currency)
                       : openSupplierSource(connection(), s, currency);
    }
    if (type == QLatin1String("iv")) {
        InventorySelection s;
        s.active = index("cbx_Active_IV");
        s.fromLine = text("iv_line");
        s.toLine = text("to_iv_line");
        s.fromItem = text("iv_from_item");
        s.toItem = text("iv_to_item");
        s.fromSupplier = text("iv_from_supplier");
        s.toSupplier = text("iv_to_supplier");
        s.createdRange = checked("iv_date_range");
        s.createdFrom = date("iv_from_date");
        s.createdTo = date("iv_to_date");
        s.lastSaleRange = checked("CheckBox1");
        s.lastSaleFrom = date("iv_from_date_sale");
        s.lastSaleTo = date("iv_to_date_sale");
        s.store = text("iv_store");
        s.quantity = index("iv_group");
        s.critical = checked("critical");
        s.productType = control<QComboBox>("prod_type")->currentText();
        s.appliesTo = text("Applies_to");
        s.fromAltKey = text("FromAltKey");
        s.toAltKey = text("ToAltKey");
        s.altKey1 = checked("cbAltKey");
        s.sort = index("InvSortCbx");
        s.standardCost = checked("chkStandard");
        return openInventorySource(connection(), s, currency);
    }
    StatisticsSelection s;
    s.fromClient = text("sv_from_client");
    s.toClient = text("sv_to_client");
    s.fromSalesrep = text("sv_from_salesrep");
    s.toSalesrep = text("sv_to_salesrep");
    const bool sales = type.startsWith(QLatin1String("sv"));
    s.line = text(sales ? "sv_line" : "sa_line_code");
    s.fromItem = text(sales ? "sv_from_item" : "sa_from_item");
    s.toItem = text(sales ? "sv_to_item" : "sa_to_item");
    s.fromSupplier = text("sa_from_supplier");
    s.toSupplier = text("sa_to_supplier");
    s.store = text(sales ? "sv_store" : "sa_store");
    s.fields = fields;
    return openStatisticsSource(connection(), type, chosenYear(), s, currency,
                                line(Gl19Line::NonStock));
}

bool Tgl19_frm::readRows(Use use) {
    const Definition& def = m_definitions[DBGrid1->currentRow()];
    const QString type = reportTypeCode(m_family, index("sv_group"), index("sa_group"));
    Report_type->setText(type);
    ReportCurrency currency;
    currency.rates = m_rates;
    currency.conversion = currencyChoice();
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
    options.inventorySort = index("InvSortCbx");
    options.newPagePerGroup = checked("chkNewPage");
    options.summaryOnly = checked("chkSummary");
    options.currency = currencyChoice();
    if (use == Use::Export)
        options.spreadsheetAtLayout = [] {
            return report::exportProduct().trimmed().toUpper() == QLatin1String("EXCEL");
        };
    try {
        m_report = buildReport(def.layout, *m_source, options);
    } catch (const DefinitionLineError& e) {
        showError(line(Gl19Line::BadLine).arg(e.line), this);
        m_source.reset();
        return false;
    }
    return true;
}

report::Report& Tgl19_frm::prepare(Use) {
    return *m_report;
}

void Tgl19_frm::afterRun(Use, bool) {
    for (const char* box : ClearedBoxes)
        if (auto* b = control<TVeltranaMaskEdit>(box))
            b->SetText(QString());
    applyReportTypeRules();
}

void Tgl19_frm::pick(TVeltranaMaskEdit* box) {
    FormActivate();
    const auto kind = m_picks.constFind(box);
    if (kind == m_picks.constEnd() || !box->isEnabled())
        return;
    pickIntoBox(box, *kind, {.company = &connection(), .owner = this});
}

bool Tgl19_frm::screenKey(QKeyEvent* key) {
    if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier)
        return false;
    auto* box = qobject_cast<TVeltranaMaskEdit*>(focusWidget());
    // The alternate keys take the supplier lists of the supplier boxes.
    if (box && box->objectName() == QLatin1String("FromAltKey"))
        box = control<TVeltranaMaskEdit>("iv_from_supplier");
    else if (box && box->objectName() == QLatin1String("ToAltKey"))
        box = control<TVeltranaMaskEdit>("iv_to_supplier");
    if (!box || !m_picks.contains(box))
        return false;
    runGuarded([&] { pick(box); });
    return true;
}

} // namespace orvel::reportwriter
