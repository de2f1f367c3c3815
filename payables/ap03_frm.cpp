/*
 * Runs the supplier inquiry screen: a search bar over nine tabs that show one selected supplier. A
 * search fills m_suppliers and the list grid, and the current row of that grid decides, through
 * currentSupplier(), whose data the other tabs read. Selecting a row loads the general, control
 * and comment tabs and the statistics at once; the statement, graph, contacts and mail log are
 * read when their tab is in front. activated() prepares what these steps rely on: the open
 * connection, the work table, the aging limits and the currency names. Grid rows are used as
 * indexes into m_suppliers, m_statement and m_mails, so a grid and its vector have to be refilled
 * together.
 */
#include "payables/ap03_frm.h"

#include "shell/chartbox.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/searchrow.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/dates.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "foundation/periods.h"
#include "payables/ap06_dm.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "report/preview.h"
#include "report/reportlayout.h"
#include "shell/modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::payables {

Tap03_Frm::Tap03_Frm(QWidget* parent) : Tap03_Frm(openCompanyConnectionString(), parent) {}

// Only builds widgets and connects handlers; no table is read here. The queries start in
// activated(), which opens m_company.
Tap03_Frm::Tap03_Frm(const QString& companyConnection, QWidget* parent)
    : TInquiryScreen(QStringLiteral("ap03"), "Tap03_Frm", "Display of suppliers", parent,
                     Margins::Inquiry),
      m_company(companyConnection) {
    // Kept as a callable, so the preview can be replaced without touching showSource(). The
    // preview is modal, so `doc` and `r` only have to live until this call returns.
    showDocument = [this](report::Report& r, const report::RenderedDocument& doc) {
        report::TReportPreview preview(this, &r, doc, MainLink.language);
        execModal(preview);
    };
    // The checkbox and the chart are read when the print starts, not when this callable is made.
    printGraph = [this] { printChart(this, printedChart(), CheckBox2->isChecked()); };
    QWidget* central = this->central();

    // The search bar.
    Label1 = withObjectName(new QLabel(QStringLiteral("Select a field:"), central), "Label1");
    ComboBox1 = withObjectName(new QComboBox(central), "ComboBox1");
    // The position in this list is the search column: Button4Click() passes currentIndex() as an
    // index of supplierSearchColumns(). "City" is entry 4 and must stay the fifth column there, so
    // both lists have to change together, in the same order.
    ComboBox1->addItems({"Supplier code",
                         "Supplier name",
                         "Address 1",
                         "Address 2",
                         "City",
                         "Province",
                         "Country",
                         "Postal code",
                         "Telephone",
                         "Fax",
                         "Contact",
                         "Contact telephone",
                         "E-mail",
                         "Territory",
                         "Language",
                         "Date created",
                         "Date last purchase",
                         "Date last payment",
                         "PO required",
                         "Sup du days",
                         "Credit limit",
                         "Payment discount",
                         "Puchase discount",
                         "Current balance",
                         "Last purchase",
                         "Puchases MTD",
                         "Purchases YTD",
                         "Comments",
                         "User",
                         "Stamp",
                         "Currency"});
    Label2 = withObjectName(new QLabel(QStringLiteral("Operator:"), central), "Label2");
    ComboBox2 = withObjectName(new QComboBox(central), "ComboBox2");
    // The position is cast to FilterOperator, so this order must follow that enumeration;
    // "CONTAINING" is value 4, the upper bound used in Button4Click().
    ComboBox2->addItems({"=", ">", "<", "<>", "CONTAINING"});
    Label3 = withObjectName(new QLabel(QStringLiteral("Enter parameter:"), central), "Label3");
    VeltranaMaskEdit1 = withObjectName(new TVeltranaMaskEdit(central), "VeltranaMaskEdit1");
    VeltranaMaskEdit1->setMinimumWidth(160);
    Button4 = withObjectName(new QPushButton(QStringLiteral("Refresh"), central), "Button4");
    cbx_Active = withObjectName(new QComboBox(central), "cbx_Active");
    // The position is cast to AccountStatus in the same way, from 0 for "Active" to 2 for "All".
    cbx_Active->addItems({"Active", "Inactive", "All"});
    page()->addLayout(rowOf(
        {Label1, ComboBox1, Label2, ComboBox2, Label3, VeltranaMaskEdit1, Button4, cbx_Active}));

    // PageControl1Change() compares page pointers, not indexes, so the order of the tabs can
    // change without touching it.
    addTabs({{TabSheet4, "TabSheet4", "Supplier list"},
             {TabSheet1, "TabSheet1", "General"},
             {TabSheet2, "TabSheet2", "Control information"},
             {TabSheet3, "TabSheet3", "Comments"},
             {TabSheet5, "TabSheet5", "Supplier statement"},
             {TabSheet6, "TabSheet6", "Purchase statistics"},
             {TabSheet7, "TabSheet7", "Graph"},
             {TabSheet8, "TabSheet8", "Contacts"},
             {TabSheet9, "TabSheet9", "Email"}});
    // Every tab stays in sight: the window is as wide as its nine captions.
    PageControl1->setUsesScrollButtons(false);

    // Supplier list.
    DBGrid1 = inquiryGrid("DBGrid1", {"Supplier code", "Name", "Telephone", "Balance"}, TabSheet4);
    for (int c = 0; c < 3; ++c)
        DBGrid1->setColumnWidth(c, c == 1 ? 320 : 150);
    (new QVBoxLayout(TabSheet4))->addWidget(DBGrid1);

    // The supplier's columns, read-only.
    auto boxes = [&](QWidget* sheet, const QList<std::pair<const char*, const char*>>& list,
                     int columns) {
        auto* grid = new QGridLayout(sheet);
        int i = 0;
        for (const auto& [column, caption] : list) {
            const QString name = QString::fromLatin1(column);
            auto* label = new QLabel(QString::fromUtf8(caption), sheet);
            label->setObjectName(QStringLiteral("Lbl_") + name);
            auto* edit = new QLineEdit(sheet);
            edit->setObjectName(QStringLiteral("DB_") + name);
            edit->setReadOnly(true);
            // The key is the column name that showSupplier() looks up in the supplier's record. A
            // caption can be reworded freely, but a changed key leaves its box without data.
            fields.insert(name, edit);
            // Each entry takes two grid columns, the label and then its box. With two entries to a
            // row, entry 5 goes to row 2, with its label in column 2 and its box in column 3.
            grid->addWidget(label, i / columns, (i % columns) * 2);
            grid->addWidget(edit, i / columns, (i % columns) * 2 + 1);
            ++i;
        }
        // The row count rounded up, which is also the first free row: 13 entries in 2 columns give
        // (13 + 1) / 2 = 7, so rows 0 to 6 are taken and the caller adds its own widgets from row
        // 7.
        return std::pair{grid, (i + columns - 1) / columns};
    };
    auto [general, generalRows] = boxes(TabSheet1,
                                        {{"Sup_code", "Supplier code"},
                                         {"Sup_name", "Name"},
                                         {"Sup_adr1", "Address"},
                                         {"Sup_adr2", "Address 2"},
                                         {"Sup_city", "City"},
                                         {"Sup_prov", "Province"},
                                         {"Sup_country", "Country"},
                                         {"Sup_postal_code", "Postal code"},
                                         {"Sup_tel", "Telephone"},
                                         {"Sup_fax", "Fax"},
                                         {"Sup_contact", "Contact"},
                                         {"Sup_contact_tel", "Contact telephone"},
                                         {"Sup_email", "E-mail"}},
                                        2);
    SpeedButton6 = withObjectName(new QToolButton(TabSheet1), "SpeedButton6");
    SpeedButton6->setText(QStringLiteral("@"));
    general->addWidget(SpeedButton6, generalRows, 1, Qt::AlignLeft);
    DBCheckBox1 =
        withObjectName(new QCheckBox(QStringLiteral("Inactive"), TabSheet1), "DBCheckBox1");
    // A QCheckBox has no read-only mode, so the flags on this screen are disabled instead.
    DBCheckBox1->setEnabled(false);
    general->addWidget(DBCheckBox1, generalRows, 3);
    // The empty row below takes the spare height and keeps the fields together at the top.
    general->setRowStretch(generalRows + 1, 1);

    auto [control, controlRows] = boxes(TabSheet2,
                                        {{"Sup_language", "Language"},
                                         {"Sup_terr", "Territory"},
                                         {"Sup_date_created", "Date created"},
                                         {"Sup_date_last_purch", "Last purchase"},
                                         {"Sup_date_last_pmt", "Last payment"},
                                         {"Sup_credit_limit", "Credit limit"},
                                         {"Sup_du_days", "Due days"},
                                         {"Sup_purch_discount", "Purchase discount"},
                                         {"Sup_pmt_discount", "Payment discount"},
                                         {"CurrentBalCalc", "Current balance"},
                                         {"Sup_purch_ytd", "Purchases year to date"},
                                         {"Bank_desc", "Bank account"},
                                         {"Sup_accnt1", "Purchase account 1"},
                                         {"Sup_accnt2", "Purchase account 2"},
                                         {"Sup_accnt3", "Purchase account 3"}},
                                        2);
    auto* currencyLabel =
        withObjectName(new QLabel(QStringLiteral("Currency"), TabSheet2), "Label4");
    ComboBox3 = withObjectName(new QComboBox(TabSheet2), "ComboBox3");
    // Display only: activated() fills the entries and showSupplier() picks one by the supplier's
    // currency number.
    ComboBox3->setEnabled(false);
    control->addWidget(currencyLabel, controlRows, 0);
    control->addWidget(ComboBox3, controlRows, 1);
    auto* copiesLabel = withObjectName(
        new QLabel(QStringLiteral("# Copies of purchase orders"), TabSheet2), "Label5");
    SpinEdit1 = withObjectName(new QSpinBox(TabSheet2), "SpinEdit1");
    SpinEdit1->setReadOnly(true);
    control->addWidget(copiesLabel, controlRows, 2);
    control->addWidget(SpinEdit1, controlRows, 3);
    DBCheckBox2 =
        withObjectName(new QCheckBox(QStringLiteral("P.O. required"), TabSheet2), "DBCheckBox2");
    DBCheckBox3 = withObjectName(new QCheckBox(QStringLiteral("E-mail purchase orders"), TabSheet2),
                                 "DBCheckBox3");
    for (QCheckBox* c : {DBCheckBox2, DBCheckBox3})
        c->setEnabled(false);
    control->addWidget(DBCheckBox2, controlRows + 1, 1);
    control->addWidget(DBCheckBox3, controlRows + 1, 3);
    control->setRowStretch(controlRows + 2, 1);

    DBMemo1 = withObjectName(new QPlainTextEdit(TabSheet3), "DBMemo1");
    DBMemo1->setReadOnly(true);
    (new QVBoxLayout(TabSheet3))->addWidget(DBMemo1);

    // Statement.
    auto* statement = new QVBoxLayout(TabSheet5);
    CheckBox1 = withObjectName(
        new QCheckBox(QStringLiteral("View current transactions"), TabSheet5), "CheckBox1");
    // Checked means open items, unchecked means history. Setting it here starts no rebuild,
    // because the handler listens to clicked, which only a user's click raises.
    CheckBox1->setChecked(true);
    Button5 = withObjectName(new QPushButton(QStringLiteral("Detail"), TabSheet5), "Button5");
    statement->addLayout(rowOf({CheckBox1}, {Button5}));
    DBGrid2 = inquiryGrid(
        "DBGrid2",
        {"Invoice", "Reference", "P.O. #", "Type", "Date", "Due date", "Amount", "Balance"},
        TabSheet5);
    statement->addWidget(DBGrid2);

    // Statistics.
    auto* stats = new QGridLayout(TabSheet6);
    auto* yearLabel = withObjectName(new QLabel(QStringLiteral("Which year"), TabSheet6), "Label6");
    ComboBox4 = withObjectName(new QComboBox(TabSheet6), "ComboBox4");
    ComboBox4->setMinimumWidth(120);
    stats->addWidget(yearLabel, 0, 0);
    stats->addWidget(ComboBox4, 0, 1);
    auto* costTitle = withObjectName(new QLabel(QStringLiteral("Cost"), TabSheet6), "Label7");
    auto* qtyTitle = withObjectName(new QLabel(QStringLiteral("Quantity"), TabSheet6), "Label8");
    stats->addWidget(costTitle, 1, 1);
    stats->addWidget(qtyTitle, 1, 2);
    static const char* const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    // Rows 0 and 1 hold the year and the headings, so month m goes to row m + 2: January to row 2,
    // December to row 13. The object names count from 1 while the arrays count from 0.
    for (int m = 0; m < 12; ++m) {
        auto* label = new QLabel(QString::fromLatin1(months[m]), TabSheet6);
        label->setObjectName(QStringLiteral("Month%1").arg(m + 1));
        CostEdits[std::size_t(m)] = new QLineEdit(TabSheet6);
        CostEdits[std::size_t(m)]->setObjectName(QStringLiteral("Cost%1").arg(m + 1));
        QtyEdits[std::size_t(m)] = new QLineEdit(TabSheet6);
        QtyEdits[std::size_t(m)]->setObjectName(QStringLiteral("Qty%1").arg(m + 1));
        for (QLineEdit* e : {CostEdits[std::size_t(m)], QtyEdits[std::size_t(m)]}) {
            e->setReadOnly(true);
            e->setAlignment(Qt::AlignRight);
        }
        stats->addWidget(label, m + 2, 0);
        stats->addWidget(CostEdits[std::size_t(m)], m + 2, 1);
        stats->addWidget(QtyEdits[std::size_t(m)], m + 2, 2);
    }
    GroupBox3 = withObjectName(new QGroupBox(QStringLiteral("Total : "), TabSheet6), "GroupBox3");
    auto* totals = new QHBoxLayout(GroupBox3);
    TotalCost = withObjectName(new QLineEdit(GroupBox3), "TotalCost");
    TotalQty = withObjectName(new QLineEdit(GroupBox3), "TotalQty");
    for (QLineEdit* e : {TotalCost, TotalQty}) {
        e->setReadOnly(true);
        e->setAlignment(Qt::AlignRight);
        totals->addWidget(e);
    }
    // Row 14 is the first one after December; the box spans the cost and quantity columns.
    stats->addWidget(GroupBox3, 14, 1, 1, 2);
    stats->setColumnStretch(3, 1);

    // Graph.
    auto* graph = new QVBoxLayout(TabSheet7);
    auto* periods = new QGridLayout;
    // One column for each of the five aging periods, with the name above the total. The labels
    // stay empty until rebuildGraph() fills them.
    for (int i = 0; i < 5; ++i) {
        PeriodNames[std::size_t(i)] = new QLabel(TabSheet7);
        PeriodNames[std::size_t(i)]->setObjectName(QStringLiteral("PeriodName%1").arg(i + 1));
        PeriodTotals[std::size_t(i)] = new QLabel(TabSheet7);
        PeriodTotals[std::size_t(i)]->setObjectName(QStringLiteral("PeriodTotal%1").arg(i + 1));
        PeriodTotals[std::size_t(i)]->setAlignment(Qt::AlignRight);
        periods->addWidget(PeriodNames[std::size_t(i)], 0, i);
        periods->addWidget(PeriodTotals[std::size_t(i)], 1, i);
    }
    graph->addLayout(periods);
    ChartView = withObjectName(new QLabel(TabSheet7), "ChartView");
    // The same 480 x 260 is the lower limit of the picture drawn in rebuildGraph(); change both
    // together.
    ChartView->setMinimumSize(480, 260);
    ChartView->setAlignment(Qt::AlignCenter);
    graph->addWidget(ChartView, 1);
    CheckBox2 = withObjectName(new QCheckBox(QStringLiteral("Display print dialog"), TabSheet7),
                               "CheckBox2");
    CheckBox2->setChecked(true);
    Button6 = withObjectName(new QPushButton(QStringLiteral("Print"), TabSheet7), "Button6");
    graph->addLayout(rowOf({CheckBox2}, {Button6}));

    DBGrid3 =
        inquiryGrid("DBGrid3", {"Name", "Telephone", "E-mail", "Extension", "Fax"}, TabSheet8);
    (new QVBoxLayout(TabSheet8))->addWidget(DBGrid3);

    dbgEmail = inquiryGrid("dbgEmail", {"Address", "Sent", "Subject"}, TabSheet9);
    DBMemo2 = withObjectName(new QPlainTextEdit(TabSheet9), "DBMemo2");
    // Both callbacks use the grid row as an index into m_mails without checking it, so rows and
    // mails must keep the same order and count; readMailLog() replaces them together.
    addMailLog(new QVBoxLayout(TabSheet9),
               {.grid = dbgEmail,
                .memo = DBMemo2,
                .text = [this](int row) { return m_mails[std::size_t(row)].text; },
                .attachment =
                    [this](int row, const QString& folder) {
                        // Only the kinds of file the program itself writes are opened.
                        QStringList allowed;
                        // Reduces each extension to lower case without its dot, so ".PDF" becomes
                        // "pdf".
                        for (const report::ExportProductTag& p : report::exportProducts(true))
                            allowed << p.extension.toLower().remove(QLatin1Char('.'));
                        return saveMailAttachment(m_mails[std::size_t(row)], folder, allowed);
                    }});

    std::tie(Button2, Button1) = addButtonRow({.help = "Button2", .exit = "Button1"});

    // One text to a line, fetched elsewhere through message() with an Ap03Line entry. Change the
    // number or order of the lines only together with that enumeration.
    setMessages(QStringLiteral(
        "Purchase\nDebit\nCredit\nAdjustment\nDisbursement\n\nPlease enter a valid statement.\n"
        "No details exist for this transaction\nYes\nNo\nThis purchase order does not exist.\n"
        "This purchase order has not been received yet.\nPayment discount\nAging of accounts\n"
        "Current\nTotal : \nDefault"));

    // The handlers are connected after everything is built. Adding the first tab makes it current
    // and raises currentChanged, which would otherwise run PageControl1Change() before the grids
    // exist.
    connect(Button4, &QPushButton::clicked, this, guardedHandler(this, &Tap03_Frm::Button4Click));
    // A new status searches at once, while a new field or operator waits for the Refresh button.
    // The activated signal comes only from a user's choice, so resetting the box in code starts no
    // search.
    connect(cbx_Active, &QComboBox::activated, this,
            guardedHandler(this, &Tap03_Frm::Button4Click));
    connect(PageControl1, &QTabWidget::currentChanged, this,
            guardedHandler(this, &Tap03_Frm::PageControl1Change));
    connect(CheckBox1, &QCheckBox::clicked, this, guardedHandler(this, &Tap03_Frm::CheckBox1Click));
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this,
            guardedHandler(this, &Tap03_Frm::DBGrid1DblClick));
    connect(DBGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row, int, int previous, int) {
                // Moving sideways along a row raises this signal too; only a change of row reads
                // the supplier again.
                if (row != previous)
                    runGuarded([&] { selectSupplier(row); });
            });
    connect(DBGrid2, &QTableWidget::cellDoubleClicked, this,
            guardedHandler(this, &Tap03_Frm::DBGrid2DblClick));
    connect(Button5, &QPushButton::clicked, this, guardedHandler(this, &Tap03_Frm::Button5Click));
    connect(ComboBox4, &QComboBox::activated, this,
            guardedHandler(this, &Tap03_Frm::ComboBox4Change));
    connect(Button6, &QPushButton::clicked, this, guardedHandler(this, &Tap03_Frm::Button6Click));
    connect(SpeedButton6, &QToolButton::clicked, this,
            guardedHandler(this, &Tap03_Frm::SpeedButton6Click));
}

Tap03_Frm::~Tap03_Frm() = default;

// The values fill StatementTypeLabels by position, in the order its fields are declared. All six
// are strings, so a swapped pair would compile and mislabel the statement.
StatementTypeLabels Tap03_Frm::typeLabels() const {
    return {message(Ap03Line::Purchase),   message(Ap03Line::Disbursement),
            message(Ap03Line::Adjustment), message(Ap03Line::Debit),
            message(Ap03Line::Credit),     message(Ap03Line::Discount)};
}

// The order matters. The connection is opened before anything reads through it, and the currency
// and year lists are filled before the search at the end, because that search selects a supplier,
// which picks a currency entry and reads the statistics of the chosen year.
void Tap03_Frm::activated() {
    m_company.open();
    // Gives the session its work table of running balances; until this object exists,
    // rebuildStatement() returns without doing anything.
    m_statementTable =
        std::make_unique<SupplierStatement>(m_company, MainLink.pgmdrive + QStringLiteral("/sql"),
                                            MainLink.session_id, ModuleLink.comp);
    const PayableAgingSettings settings = PayableAgingSettings::read(m_company);
    m_limits = settings.limits;
    m_periodNames = settings.titles;
    // Entry n is currency n, named or not.
    ComboBox3->clear();
    // The default text takes entry 0, so the first name becomes entry 1 and a currency number can
    // be used directly as an index. Skipping an unnamed currency would shift all the later ones.
    ComboBox3->addItem(message(Ap03Line::Default));
    for (const QString& name : settings.currencies.names)
        ComboBox3->addItem(name);
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        settings.currencies.signs);
    // Entry 0 stands for the current year and carries a text instead of a number; readStatistics()
    // relies on that position.
    fillYears(ComboBox4, ledger::YearList::Sastat, message(Ap03Line::Current));
    GroupBox3->setTitle(message(Ap03Line::Total) + ComboBox4->currentText());
    // These resets raise no activated signal, so the call to Button4Click() below is the one
    // search that runs.
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    cbx_Active->setCurrentIndex(0);
    Button4Click();
    DBGrid1->setFocus();
}

// Takes the code from m_suppliers by row number, not from the cell text, which holds as long as
// the grid is not sorted on its own. Without a current row, or with an empty list, the result is
// an empty string, and the callers treat that as no supplier.
QString Tap03_Frm::currentSupplier() const {
    const int row = DBGrid1->currentRow();
    return row >= 0 && row < int(m_suppliers.size()) ? m_suppliers[std::size_t(row)].code
                                                     : QString();
}

void Tap03_Frm::Button4Click() {
    FormActivate();
    SupplierSearch s;
    s.column = ComboBox1->currentIndex();
    // Bounds the position before the cast: a box without a choice reports -1, which becomes 0, so
    // the value stays within the five operators.
    s.op = static_cast<FilterOperator>(qBound(0, ComboBox2->currentIndex(), 4));
    s.text = VeltranaMaskEdit1->Text();
    s.status = static_cast<report::AccountStatus>(qBound(0, cbx_Active->currentIndex(), 2));
    s.dateFormat = shortDateFormat();
    s.today = QDate::currentDate();
    const auto found = searchSuppliers(m_company, s);
    // A refused search and one that finds nothing both leave an empty list; only `found` tells
    // them apart, and only the refusal brings up a message below.
    m_suppliers = found ? *found : std::vector<SupplierListRow>{};
    {
        // Refilling the grid can move its current cell, which would select suppliers halfway
        // through. With the signals blocked, the selection happens once, at the end of this
        // method.
        const QSignalBlocker block(DBGrid1);
        showRows(
            DBGrid1, m_suppliers,
            [](const SupplierListRow& row) {
                return QStringList{row.code, row.name, row.telephone, formatAmount(row.balance)};
            },
            {3});
    }
    // A search with a text brings the list to the front. With a blank text the current tab stays,
    // so someone reading a statement can change the status without leaving it.
    if (!found)
        showError(message(Ap03Line::BadSearch), this);
    else if (!s.text.trimmed().isEmpty())
        PageControl1->setCurrentWidget(TabSheet4);
    // Row -1 stands for an empty list and makes selectSupplier() clear the previous supplier's
    // fields.
    selectSupplier(m_suppliers.empty() ? -1 : 0);
}

// Shows the supplier of a row everywhere. It is reached from the grid, where the row is already
// current, and from a search, where the grid still has to be moved to it.
void Tap03_Frm::selectSupplier(int row) {
    if (row >= 0 && DBGrid1->currentRow() != row) {
        // Without the block, setCurrentCell() would raise currentCellChanged and enter this method
        // a second time for the same row.
        const QSignalBlocker block(DBGrid1);
        DBGrid1->setCurrentCell(row, 0);
    }
    showSupplier();
    try {
        readStatistics();
    } catch (const Error&) {
        // Moving between suppliers shows what there is; a missing year table stays empty.
    }
    // The tab itself has not changed, so no signal will refresh it; this call makes the tab in
    // front read its data for the new supplier.
    PageControl1Change();
}

// Uses the rule that entry n is currency n; a number outside the list gives an empty string.
QString Tap03_Frm::currencyName(int currency) const {
    return currency >= 0 && currency < ComboBox3->count() ? ComboBox3->itemText(currency)
                                                          : QString();
}

// Clears every box first, so that no supplier, or a code no longer in the table, leaves blank
// fields instead of those of the supplier shown before.
void Tap03_Frm::showSupplier() {
    const QString code = currentSupplier();
    for (QLineEdit* e : std::as_const(fields))
        e->clear();
    DBMemo1->clear();
    for (QCheckBox* c : {DBCheckBox1, DBCheckBox2, DBCheckBox3})
        c->setChecked(false);
    SpinEdit1->setValue(0);
    if (code.isEmpty())
        return;
    QSqlQuery q = m_company.exec(QStringLiteral("SELECT * FROM sup WHERE Sup_code = ?"), {code});
    if (!q.next())
        return;
    const QSqlRecord rec = q.record();
    // Copies the columns whose names match a key of `fields`. A key without a column in the record
    // is skipped, and the calculated ones get their text after the loop.
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        const int i = rec.indexOf(it.key());
        if (i < 0)
            continue;
        const QVariant v = q.value(i);
        // Catches the three date columns by their prefix: Sup_date_created, Sup_date_last_purch
        // and Sup_date_last_pmt. A new date column needs the same prefix to be shown as a date.
        if (it.key().startsWith(QLatin1String("Sup_date")))
            it.value()->setText(dateText(dateOf(v)));
        else
            it.value()->setText(v.toString());
    }
    const Currency balance = Currency::fromVariant(q.value(QStringLiteral("Sup_current_bal")));
    fields.value(QStringLiteral("CurrentBalCalc"))->setText(formatAmount(balance));
    // The loop has already put the plain value in this box; this replaces it with the formatted
    // amount, so it has to come after the loop.
    fields.value(QStringLiteral("Sup_purch_ytd"))
        ->setText(formatAmount(Currency::fromVariant(q.value(QStringLiteral("Sup_purch_ytd")))));
    // The supplier holds only an account number, so its description is read from glm. A null
    // number leaves the box empty without a query.
    const QVariant bank = q.value(QStringLiteral("Sup_bank_account"));
    fields.value(QStringLiteral("Bank_desc"))
        ->setText(bank.isNull() ? QString()
                                : m_company
                                      .scalar(QStringLiteral("SELECT Glm_description FROM glm "
                                                             "WHERE Glm_account = ?"),
                                              {bank.toLongLong()})
                                      .toString());
    DBMemo1->setPlainText(q.value(QStringLiteral("Sup_comments")).toString());
    // The flags are numbers in the table; anything but 0 checks the box, and null reads as 0.
    DBCheckBox1->setChecked(q.value(QStringLiteral("Sup_inactive")).toInt() != 0);
    DBCheckBox2->setChecked(q.value(QStringLiteral("Sup_po_req")).toInt() != 0);
    DBCheckBox3->setChecked(q.value(QStringLiteral("Sup_email_po")).toInt() != 0);
    SpinEdit1->setValue(q.value(QStringLiteral("Sup_copies")).toInt());
    const int currency = q.value(QStringLiteral("Sup_currency")).toInt();
    // A currency number outside the list selects -1, which shows an empty box instead of a wrong
    // currency.
    ComboBox3->setCurrentIndex(currency >= 0 && currency < ComboBox3->count() ? currency : -1);
    SelectCurrencySymbol(currency);
}

// Reads the data of the tab in front, both when the user changes tabs and when selectSupplier()
// changes the supplier. The general, control, comment and statistics tabs have no branch, because
// the selection has already filled them.
void Tap03_Frm::PageControl1Change() {
    QWidget* page = PageControl1->currentWidget();
    if (page == TabSheet4)
        DBGrid1->setFocus();
    else if (page == TabSheet5) {
        rebuildStatement();
        DBGrid2->setFocus();
    } else if (page == TabSheet7)
        rebuildGraph();
    else if (page == TabSheet8) {
        // The contacts are not kept in a member, as nothing on this screen goes back from a row to
        // its contact.
        showRows(DBGrid3, supplierContacts(m_company, currentSupplier()),
                 [](const SupplierContact& c) {
                     return QStringList{c.name, c.telephone, c.email, c.extension, c.fax};
                 });
    } else if (page == TabSheet9)
        readMailLog();
}

void Tap03_Frm::rebuildStatement() {
    if (!m_statementTable)
        return;
    const QString code = currentSupplier();
    // The checkbox asks for open items while rebuild() asks for history, hence the negation:
    // checked passes false. The lines are kept because openDocument() finds the chosen one by its
    // grid row.
    m_statement = code.isEmpty()
                      ? std::vector<StatementLine>{}
                      : m_statementTable->rebuild(code, !CheckBox1->isChecked(), typeLabels());
    showRows(
        DBGrid2, m_statement,
        [](const StatementLine& l) {
            return QStringList{l.invoice,
                               l.reference,
                               l.po,
                               l.typeLabel,
                               dateText(l.date),
                               dateText(l.dueDate),
                               formatAmount(l.amount),
                               formatAmount(l.balance)};
        },
        {6, 7}, true);
}

void Tap03_Frm::CheckBox1Click() {
    rebuildStatement();
}

// The first click of the double click has already made the row current and loaded the supplier, so
// only the tab has to change.
void Tap03_Frm::DBGrid1DblClick() {
    PageControl1->setCurrentWidget(TabSheet1);
}

void Tap03_Frm::readStatistics() {
    const int choice = ComboBox4->currentIndex();
    std::optional<int> year;
    // Only the entries after the first are years: "2019" in entry 3 gives the year 2019, while
    // entry 0 leaves `year` empty and so reads the current year's table.
    if (choice > 0)
        year = ComboBox4->currentText().toInt();
    m_statistics = PurchaseStatistics{};
    m_statistics = readPurchaseStatistics(m_company, currentSupplier(), year);
    // A supplier without a row gets blank boxes, one whose row holds zeros gets zeros; the two
    // cases stay distinguishable on the screen.
    for (int m = 0; m < 12; ++m) {
        CostEdits[std::size_t(m)]->setText(
            m_statistics.found ? formatAmount(m_statistics.cost[std::size_t(m)]) : QString());
        QtyEdits[std::size_t(m)]->setText(
            m_statistics.found ? QString::number(m_statistics.quantity[std::size_t(m)])
                               : QString());
    }
    TotalCost->setText(m_statistics.found ? formatAmount(m_statistics.totalCost) : QString());
    TotalQty->setText(m_statistics.found ? QString::number(m_statistics.totalQuantity) : QString());
}

void Tap03_Frm::ComboBox4Change() {
    GroupBox3->setTitle(message(Ap03Line::Total) + ComboBox4->currentText());
    readStatistics();
}

// Draws from m_graph as it stands, as printedChart() does, so rebuildGraph() has to run first for
// the selected supplier.
report::ChartData Tap03_Frm::screenChart() const {
    return agingChart(m_graph, m_periodNames, message(Ap03Line::GraphRow));
}

// The title uses the name shown on the general tab, so no further query is needed; showSupplier()
// must have filled that box.
report::ChartData Tap03_Frm::printedChart() const {
    return agingChartForPrint(m_graph, m_periodNames, message(Ap03Line::GraphRow),
                              fields.value(QStringLiteral("Sup_name"))->text());
}

void Tap03_Frm::rebuildGraph() {
    m_graph = supplierAgingTotals(m_company, currentSupplier(), m_limits, QDate::currentDate());
    for (int i = 0; i < 5; ++i) {
        PeriodNames[std::size_t(i)]->setText(m_periodNames[std::size_t(i)]);
        PeriodTotals[std::size_t(i)]->setText(formatAmount(m_graph.columns[std::size_t(i)]));
    }
    // Each side is raised separately to the minimum, which covers a label that has not been laid
    // out yet: 600 x 200 becomes 600 x 260.
    const QSize size = ChartView->size().expandedTo(QSize(480, 260));
    ChartView->setPixmap(
        QPixmap::fromImage(report::chartPicture(screenChart(), size.width(), size.height())));
}

// Paints the same chart that Button6Click() prints, on a device of the caller's choice; it does
// not read the totals again.
void Tap03_Frm::paintPrintedChart(QPaintDevice& device) const {
    paintChartPage(device, printedChart());
}

void Tap03_Frm::Button6Click() {
    // Reads the totals again, so the print shows the items as they are now and not as they were
    // when the tab was opened.
    rebuildGraph();
    printGraph();
}

void Tap03_Frm::readMailLog() {
    m_mails = supplierMailLog(m_company, currentSupplier());
    showMailLog(m_mails, [](const SupplierMail& m) {
        return QStringList{m.address, QLocale().toString(m.sent, QLocale::ShortFormat), m.subject};
    });
}

void Tap03_Frm::dbgEmailDblClick() {
    openAttachment(dbgEmail->currentRow());
}

void Tap03_Frm::SpeedButton6Click() {
    mailTo(fields.value(QStringLiteral("Sup_email"))->text());
}

void Tap03_Frm::DBGrid2DblClick() {
    openDocument();
}

void Tap03_Frm::Button5Click() {
    openDocument();
    // openDocument() disables the grid while it works, which takes the focus away. The grid is
    // enabled again by the time that call returns, so the focus can only be set here.
    DBGrid2->setFocus();
}

void Tap03_Frm::showSource(ledger::SourceDocument& doc, const QString& reportName) {
    // Kept in a member, so the report outlives this method's locals. The captions are translated
    // before generate() runs, because rendering uses the texts the report holds at that moment.
    m_document = doc.layOut(ModuleLink.comp_name);
    m_document->name = reportName;
    Connection languages(languageConnectionString(MainLink.connection));
    ledger::translateReportCaptions(*m_document, languages,
                                    languageTableName(QStringLiteral("ap03") + MainLink.LangStr,
                                                      MainLink.language, intlSetting()));
    // A copy, since currencyFormat() hands out the shared format itself. The document is rendered
    // in its own currency, which can differ from the one selected for the screen, and the format
    // is put back before the preview opens.
    const CurrencyFormat before = currencyFormat();
    SelectCurrencySymbol(doc.currency);
    const report::RenderedDocument rendered = report::ReportEngine().generate(*m_document);
    currencyFormat() = before;
    showDocument(*m_document, rendered);
}

// Opens the document behind the current statement line. Type "2" looks only for a disbursement.
// Other types look for a purchase first; for type "1" with a purchase order the user chooses
// between the purchase and the order's receipts. Without a purchase, types other than "1" still
// try a disbursement. For example, a type "5" line tied to no purchase shows the disbursement if
// there is one, and the no-details message otherwise.
void Tap03_Frm::openDocument() {
    const int row = DBGrid2->currentRow();
    if (row < 0 || row >= int(m_statement.size()))
        return;
    Button5->setEnabled(false);
    DBGrid2->setEnabled(false);
    // The grid and the button are disabled so that a second click cannot open another document
    // meanwhile. The guard enables them again on each of the returns below and when an exception
    // leaves the method.
    const auto enable = qScopeGuard([this] {
        Button5->setEnabled(true);
        DBGrid2->setEnabled(true);
    });
    const StatementLine& line = m_statement[std::size_t(row)];
    ledger::DrilldownTexts texts;
    texts.payableType1 = message(Ap03Line::Purchase);
    texts.type4 = message(Ap03Line::Debit);
    texts.type5 = message(Ap03Line::Credit);
    texts.type3 = message(Ap03Line::Adjustment);
    texts.yes = message(Ap03Line::Yes);
    texts.no = message(Ap03Line::No);
    ledger::SourceDocuments documents(m_company, texts);
    // The four values together identify the item. The supplier comes from the list grid and the
    // rest from the statement line; they belong together because the statement is rebuilt whenever
    // its tab is shown or the supplier changes under it.
    const ledger::PayableItemKey key{currentSupplier(), line.invoice, line.reference, line.date};
    // A padded code such as "2 " would match none of the comparisons below.
    const QString type = line.type.trimmed();
    if (type == QLatin1String("2")) {
        if (auto d = documents.disbursementOfItem(key))
            showSource(*d, QStringLiteral("Tap03_qrfrm2"));
        else
            showInformation(message(Ap03Line::NoDetails), this);
        return;
    }
    std::optional<ledger::SourceDocument> purchase = documents.purchaseOfItem(key);
    if (type == QLatin1String("1") && purchase && !purchase->purchaseOrder.isEmpty()) {
        Twhich_rep_frm which(this);
        // Offers the choice made last time. A cancelled dialog leaves m_whichDocument as it was
        // and opens nothing.
        which.RadioGroup1->setItemIndex(m_whichDocument);
        if (execModal(which) != QDialog::Accepted)
            return;
        m_whichDocument = which.RadioGroup1->itemIndex();
        // Choice 1 is the receipts of the order; any other choice goes on to the purchase below.
        if (m_whichDocument == 1) {
            ledger::SourceDocument receipts = documents.orderReceipts(purchase->purchaseOrder);
            // Missing receipts end in a message, not in the purchase, since the user asked for the
            // receipts. NotReceived has its own text; any other reason is reported as an order
            // that does not exist.
            if (receipts.missing)
                showInformation(message(*receipts.missing == ledger::Missing::NotReceived
                                            ? Ap03Line::NotReceived
                                            : Ap03Line::NoOrder),
                                this);
            else
                showSource(receipts, QStringLiteral("Tap03cf04_qrfrm"));
            return;
        }
    }
    if (purchase) {
        showSource(*purchase, QStringLiteral("Tap03_qrfrm"));
        return;
    }
    // A type "1" line is a purchase itself, so when none is found it goes straight to the message.
    if (type != QLatin1String("1")) {
        if (auto d = documents.disbursementOfItem(key)) {
            showSource(*d, QStringLiteral("Tap03_qrfrm2"));
            return;
        }
    }
    showInformation(message(Ap03Line::NoDetails), this);
}

} // namespace orvel::payables
