/*
 * Builds the tabbed client inquiry and fills it from its data module. The constructor lays out the
 * widgets and connects the signals; activated() then opens the company, loads the settings and
 * runs the first search. A change of row in the client list moves the dataset to the same record,
 * refills the fields registered in m_info and reloads the visible tab, while the other tabs load
 * when they are shown. Grid rows serve as indexes into m_items and m_mail, so a grid and its
 * vector must be refilled together. Printing goes from a statement row to its document and on to a
 * preview.
 */
#include "receivables/ar04_frm.h"

#include "shell/chartbox.h"

#include "forms/exceptionlog.h"
#include "forms/reportscreen.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/dataset.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "platform/messages.h"
#include "platform/texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvel::receivables {

Tar04_frm::Tar04_frm(QWidget* parent) : Tar04_frm(openCompanyConnectionString(), parent) {}

// No query runs here: the data module is created with its connection string but opened in
// activated(). Widgets that depend on company settings, such as the tax list and the year box, get
// a first entry or none and are completed there.
Tar04_frm::Tar04_frm(const QString& companyConnection, QWidget* parent)
    : TInquiryScreen(QStringLiteral("ar04"), "Tar04_frm", "Display of clients", parent,
                     Margins::Inquiry),
      m_dm(std::make_unique<Tar04_dm>(companyConnection, ModuleLink.session_id)) {
    page()->setSpacing(6);

    // The search row.
    auto* search = new QHBoxLayout;
    Button2 = addSearchRow(search, central(), clientSearchFields(), "Button2");
    ComboBox3 = withObjectName(new QComboBox(central()), "ComboBox3");
    // The order is that of ClientActivity, because Button2Click() casts the index straight to it.
    ComboBox3->addItems(
        {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
    search->addWidget(ComboBox3, 1);
    page()->addLayout(search);

    // The order matters beyond looks: a double click in the client list goes to the tab after the
    // current one, which is General.
    addTabs({{TabSheet1, "TabSheet1", "List"},
             {TabSheet2, "TabSheet2", "General"},
             {TabSheet3, "TabSheet3", "Control information"},
             {TabSheet4, "TabSheet4", "Comments "},
             {TabSheet5, "TabSheet5", "Client statement"},
             {TabSheet6, "TabSheet6", "Client statistics"},
             {TabSheet7, "TabSheet7", "Graph"},
             {TabSheet9, "TabSheet9", "Contacts"},
             {TabSheet10, "TabSheet10", "Email"}});

    // List.
    auto* list = new QVBoxLayout(TabSheet1);
    // The columns match the four values fillClients() puts in a row. Column 0 must stay the client
    // code, since currentClient() reads it from there.
    DBGrid1 = inquiryGrid("DBGrid1",
                          {QStringLiteral("Client code"), QStringLiteral("Name"),
                           QStringLiteral("Telephone"), QStringLiteral("Balance")},
                          TabSheet1);
    DBGrid1->setColumnWidth(0, 110);
    DBGrid1->setColumnWidth(1, 320);
    DBGrid1->setColumnWidth(2, 140);
    list->addWidget(DBGrid1);

    using K = InfoField::Kind;
    // General.
    auto* general =
        addInfoPage(TabSheet2,
                    {{"Label10", "Code", "Cli_code", K::Text},
                     {"Label11", "Name", "Cli_name", K::Text},
                     {"Label12", "Address", "Cli_adr1", K::Text},
                     {"Label13", "", "Cli_adr2", K::Text},
                     {"Label14", "City", "Cli_city", K::Text},
                     {"Label15", "Province/State", "Cli_prov", K::Text},
                     {"Label16", "Country", "Cli_country", K::Text},
                     {"Label17", "Postal/Zip code", "Cli_postal_code", K::Text},
                     {"Label18", "Telephone", "Cli_tel", K::Text},
                     {"Label19", "Fax", "Cli_fax", K::Text},
                     {"Label20", "E-mail address", "Cli_email", K::Text},
                     {"Label21", "Contact", "Cli_contact", K::Text},
                     {"Label22", "Contact telephone", "Cli_contact_tel", K::Text},
                     {"Label23", "Salesrep", "Cli_salesrep", K::Text},
                     {"Label24", "Territory", "Cli_terr", K::Text},
                     {"Label25", "Terms code", "Cli_terms", K::Number},
                     {"DBCheckBox1", "E-mail account statements", "Cli_email_statement", K::Flag},
                     {"DBCheckBox2", "E-mail invoices", "Cli_email_invoice", K::Flag},
                     {"DBCheckBox3", "Charge G.S.T./H.S.T", "Cli_tax_fed", K::Flag},
                     {"DBCheckBox4", "Charger T.V.P.", "Cli_tax_pro", K::Flag}},
                    2);
    // Shows the taxes of the client as check marks. It is disabled because the screen only
    // displays them, and activated() hides it under tax system 0.
    TaxList = withObjectName(new QListWidget(TabSheet2), "TaxList");
    TaxList->setEnabled(false);
    TaxList->setMaximumHeight(110);
    // addInfoPage() leaves the field grid at position 0 of the page and the row of check boxes at
    // 1, so inserting at 1 places the list between the two.
    qobject_cast<QVBoxLayout*>(general->layout())->insertWidget(1, TaxList);

    // Control information.
    auto* control = addInfoPage(TabSheet3,
                                {{"Label30", "Date created", "Cli_date_created", K::Date},
                                 {"Label31", "Payment mode", "Cli_PaymentMode", K::Text},
                                 {"Label32", "Statement format", "Cli_StatementFormat", K::Text},
                                 {"Label33", "Invoice format", "Cli_format1", K::Text},
                                 {"Label34", "Order format", "Cli_format2", K::Text},
                                 {"Label35", "Quote format", "Cli_format3", K::Text},
                                 {"Label36", "Alpha key", "Cli_AphaKey", K::Text},
                                 {"Label37", "Copies of invoices", "Cli_copies", K::Number},
                                 {"Label38", "Sales account 1", "Cli_accnt1", K::Number},
                                 {"Label39", "Sales account 2", "Cli_accnt2", K::Number},
                                 {"Label40", "Sales account 3", "Cli_accnt3", K::Number},
                                 {"Label41", "Bill to", "Cli_charge_to", K::Text},
                                 {"Label42", "Price list", "_price_list", K::Text},
                                 {"Label43", "Discount %", "Cli_discount", K::Number},
                                 {"Label44", "Number of due days", "Cli_du_days", K::Number},
                                 {"Label45", "Credit limit", "Cli_credit_limit", K::Number},
                                 {"Label46", "Date last sale", "Cli_date_last_sale", K::Date},
                                 {"Label47", "Date last payment", "Cli_date_last_pmt", K::Date},
                                 {"Label48", "Date last NSF cheque", "Cli_nsf_date", K::Date},
                                 {"Label49", "Current balance", "Cli_current_bal", K::Money},
                                 {"Label50", "Last invoice", "Cli_last_sale", K::Money},
                                 {"Label51", "Sales YTD", "Cli_sales_ytd", K::Money},
                                 {"Label52", "Max credit", "Cli_MaxCredit", K::Money},
                                 {"Label53", "Date max credit", "Cli_DateMaxCredit", K::Date},
                                 {"Label54", "Average payment days", "_avgDaysPay", K::Number},
                                 {"DBCheckBox5", "Block orders", "Cli_block_orders", K::Flag},
                                 {"DBCheckBox6", "Block invoices", "Cli_credit_hold", K::Flag},
                                 {"DBCheckBox7", "P.O. required", "Cli_po_req", K::Flag}},
                                3);
    auto* currencyRow = new QHBoxLayout;
    auto* currencyLabel =
        withObjectName(new QLabel(QStringLiteral("Currency"), TabSheet3), "Label55");
    CurrencyCombo = withObjectName(new QComboBox(TabSheet3), "CurrencyCombo");
    // The first entry stands for currency 0. activated() keeps its caption and adds the four
    // company currencies after it.
    CurrencyCombo->addItem(QStringLiteral("Default"));
    CurrencyCombo->setEnabled(false);
    currencyRow->addWidget(currencyLabel);
    currencyRow->addWidget(CurrencyCombo);
    currencyRow->addStretch();
    // Position 1 again falls between the fields and the check boxes.
    qobject_cast<QVBoxLayout*>(control->layout())->insertLayout(1, currencyRow);

    // Comments.
    addInfoPage(TabSheet4,
                {{"Label60", "Bank name", "Cli_bank", K::Text},
                 {"Label61", "Bank telephone", "Cli_bank_tel", K::Text},
                 {"Label62", "Ship via", "Cli_ship_via", K::Memo},
                 {"Label63", "Comments", "Cli_comments", K::Memo}},
                1);

    // Client statement.
    auto* statement = new QVBoxLayout(TabSheet5);
    // The column order is repeated in fillStatement(), where columns 6 and 7 are the amount and
    // the balance.
    DBGrid2 =
        inquiryGrid("DBGrid2",
                    {QStringLiteral("Invoice"), QStringLiteral("Reference"), QStringLiteral("PO #"),
                     QStringLiteral("Date"), QStringLiteral("Type"), QStringLiteral("Due date"),
                     QStringLiteral("Amount"), QStringLiteral("Balance")},
                    TabSheet5);
    statement->addWidget(DBGrid2);
    Button3 = withObjectName(new QPushButton(QStringLiteral("Detail"), TabSheet5), "Button3");
    // Checked shows the open items and unchecked the settled ones. The state is handed to
    // statement() as it is.
    CheckBox1 = withObjectName(
        new QCheckBox(QStringLiteral("View current transactions"), TabSheet5), "CheckBox1");
    CheckBox1->setChecked(true);
    statement->addLayout(rowOf({Button3, CheckBox1}));

    // Client statistics.
    auto* stats = new QVBoxLayout(TabSheet6);
    YearLabel = withObjectName(new QLabel(QStringLiteral("Which year"), TabSheet6), "YearLabel");
    ComboBox4 = withObjectName(new QComboBox(TabSheet6), "ComboBox4");
    // Index 0 means the current statistics and no archived year; fillStatistics() relies on that.
    ComboBox4->addItem(QStringLiteral("Current"));
    ComboBox4->setMinimumWidth(120);
    stats->addLayout(rowOf({YearLabel, ComboBox4}));
    StatGrid = inquiryGrid("StatGrid",
                           {QString(), QStringLiteral("Sold"), QStringLiteral("Cost"),
                            QStringLiteral("Quantity sold")},
                           TabSheet6);
    // One row for each monthly bucket. Column 0 receives the month names once, in activated(), and
    // the other three are rewritten for each client.
    StatGrid->setRowCount(12);
    StatGrid->setColumnWidth(0, 140);
    StatGrid->setColumnWidth(1, 150);
    StatGrid->setColumnWidth(2, 150);
    stats->addWidget(StatGrid);
    GroupBox1 = withObjectName(new QGroupBox(QStringLiteral("Totals"), TabSheet6), "GroupBox1");
    auto* totals = new QGridLayout(GroupBox1);
    const std::pair<const char*, const char*> totalLabels[] = {
        {"Label70", "Sales:"}, {"Label71", "Cost:"}, {"Label72", "Quantity:"}};
    int column = 0;
    for (const auto& [name, caption] : totalLabels) {
        totals->addWidget(withObjectName(new QLabel(QString::fromUtf8(caption), GroupBox1), name),
                          0, column++);
        auto* value = new QLabel(GroupBox1);
        value->setMinimumWidth(120);
        // The counter moves by two for each pair, so after this line it is 2 for sales, 4 for cost
        // and 6 for quantity. The next statement uses that number to choose the member that keeps
        // the label, so the order of the captions above cannot change alone.
        totals->addWidget(value, 0, column++);
        (column == 2 ? TotalSales : column == 4 ? TotalCost : TotalQuantity) = value;
    }
    stats->addWidget(GroupBox1);

    // Graph.
    auto* graph = new QVBoxLayout(TabSheet7);
    auto* amounts = new QHBoxLayout;
    // One label above the chart for each aging bucket; fillChart() writes the name and the amount
    // into it.
    for (int k = 0; k < 5; ++k) {
        AgingLabels[k] = new QLabel(TabSheet7);
        amounts->addWidget(AgingLabels[k]);
    }
    graph->addLayout(amounts);
    Chart1 = withObjectName(new TChartBox(TabSheet7), "Chart1");
    Chart1->setMinimumHeight(220);
    graph->addWidget(Chart1, 1);
    Button4 = withObjectName(new QPushButton(QStringLiteral("Print"), TabSheet7), "Button4");
    CheckBox2 = withObjectName(new QCheckBox(QStringLiteral("Display print dialog"), TabSheet7),
                               "CheckBox2");
    CheckBox2->setChecked(true);
    graph->addLayout(rowOf({Button4, CheckBox2}));

    // Contacts.
    auto* contacts = new QVBoxLayout(TabSheet9);
    ContactGrid =
        inquiryGrid("ContactGrid",
                    {QStringLiteral("Name"), QStringLiteral("Telephone"), QStringLiteral("E-mail"),
                     QStringLiteral("Extension"), QStringLiteral("Fax")},
                    TabSheet9);
    ContactGrid->setColumnWidth(0, 200);
    ContactGrid->setColumnWidth(2, 200);
    contacts->addWidget(ContactGrid);

    // Email.
    auto* email = new QVBoxLayout(TabSheet10);
    dbgEmail = inquiryGrid(
        "dbgEmail", {QStringLiteral("Address"), QStringLiteral("Sent"), QStringLiteral("Subject")},
        TabSheet10);
    dbgEmail->setColumnWidth(0, 220);
    dbgEmail->setColumnWidth(1, 150);
    EmailMemo = withObjectName(new QPlainTextEdit(TabSheet10), "EmailMemo");
    // Both callbacks use the grid row as an index into m_mail. That works because fillEmail()
    // replaces the vector and the grid from the same rows.
    addMailLog(email, {.grid = dbgEmail,
                       .memo = EmailMemo,
                       .text = [this](int row) { return m_mail[std::size_t(row)].text; },
                       .attachment =
                           [this](int row, const QString& folder) {
                               const ClientMailRow& m = m_mail[std::size_t(row)];
                               // The attachment goes to disk when it is asked for, into the folder
                               // the mail log supplies, and the new path is returned.
                               return writeTraceAttachment(m.attachment, m.attachmentType, folder);
                           }});

    setMessages(QStringLiteral(
        "Invoice\nDebit note\nCredit note\nAdjustment\nPayment\n\n"
        "The search could not be made with these choices.\n"
        "This item has no document to show.\nYes\nNo\nReserved\nJanuary\nFebruary\nMarch\n"
        "April\nMay\nJune\nJuly\nAugust\nSeptember\nOctober\nNovember\nDecember"));

    SpeedButton3 =
        withObjectName(new QPushButton(QStringLiteral("E-Mail to"), central()), "SpeedButton3");
    std::tie(HelpBtn, ExitBtn) = addButtonRow({.left = SpeedButton3});
    resize(960, 640);

    connect(Button2, &QPushButton::clicked, this, guardedHandler(this, &Tar04_frm::Button2Click));
    // activated is sent when the user picks an entry, not when code sets the index, so the resets
    // in activated() do not start searches of their own.
    connect(ComboBox3, &QComboBox::activated, this, guardedHandler(this, &Tar04_frm::Button2Click));
    connect(Edit1, &QLineEdit::returnPressed, this, guardedHandler(this, &Tar04_frm::Button2Click));
    // This signal also comes when code changes the tab, so setCurrentWidget() is enough to load
    // the page it shows.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            guardedHandler(this, &Tar04_frm::PageControl1Change));
    // Sent for changes made by code as well as by the user, which is why fillClients() blocks it
    // while it replaces the rows.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this,
            guardedHandler(this, &Tar04_frm::ClientChanged));
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this,
            [this] { PageControl1->setCurrentIndex(PageControl1->currentIndex() + 1); });
    // A double click on an item does the same as the Detail button, so both are disabled while the
    // handler runs.
    connect(DBGrid2, &QTableWidget::cellDoubleClicked, this,
            guardedHandler(this, &Tar04_frm::Button3Click));
    connect(Button3, &QPushButton::clicked, this, guardedHandler(this, &Tar04_frm::Button3Click));
    connect(CheckBox1, &QCheckBox::clicked, this, guardedHandler(this, &Tar04_frm::CheckBox1Click));
    connect(ComboBox4, &QComboBox::activated, this,
            guardedHandler(this, &Tar04_frm::ComboBox4Change));
    connect(Button4, &QPushButton::clicked, this, guardedHandler(this, &Tar04_frm::Button4Click));
    connect(SpeedButton3, &QPushButton::clicked, this,
            guardedHandler(this, &Tar04_frm::SpeedButton3Click));
}

Tar04_frm::~Tar04_frm() = default;

// Lays out one label and one read-only editor for each field, and a check box for each flag, and
// records them in m_info. From then on fillMasterData() fills them without knowing the page. The
// page's layout holds the grid, then the flags, then a stretch, an order the callers use to insert
// their own widgets.
QWidget* Tar04_frm::addInfoPage(
    QWidget* page,
    const QList<std::tuple<const char*, const char*, const char*, InfoField::Kind>>& fields,
    int columns) {
    auto* outer = new QVBoxLayout(page);
    auto* grid = new QGridLayout;
    auto* flags = new QHBoxLayout;
    // Rounds up, and counts the flags too although they take no cell of the grid. The General page
    // has 20 fields in 2 columns, so 10 rows: its 16 fields other than flags fill 10 rows of the
    // first column and 6 of the second.
    const int perColumn = int((fields.size() + columns - 1) / columns);
    int index = 0;
    for (const auto& [name, caption, column, kind] : fields) {
        QWidget* editor = nullptr;
        // Flags go to a row of their own under the grid and do not advance the index, so they
        // leave no gap between the other fields.
        if (kind == InfoField::Flag) {
            auto* box = withObjectName(new QCheckBox(QString::fromUtf8(caption), page), name);
            box->setEnabled(false);
            flags->addWidget(box);
            editor = box;
        } else {
            auto* label = withObjectName(new QLabel(QString::fromUtf8(caption), page), name);
            if (kind == InfoField::Memo) {
                auto* memo = new QPlainTextEdit(page);
                memo->setReadOnly(true);
                editor = memo;
            } else {
                auto* edit = new QLineEdit(page);
                edit->setReadOnly(true);
                if (kind == InfoField::Money || kind == InfoField::Number)
                    edit->setAlignment(Qt::AlignRight);
                editor = edit;
            }
            // The editor is named after its column, for example "DB_Cli_code", while the name
            // given in the list goes to the label. A flag has no separate label and takes that
            // name itself.
            editor->setObjectName(QStringLiteral("DB_") + QString::fromLatin1(column));
            // Fields run down a column before the next begins, and each takes two grid columns.
            // With 10 rows, index 12 lands in row 2, with its label in column 2 and its editor in
            // column 3.
            const int row = index % perColumn;
            const int col = (index / perColumn) * 2;
            grid->addWidget(label, row, col);
            grid->addWidget(editor, row, col + 1);
            ++index;
        }
        // The kind is stored with the widget because fillMasterData() casts the editor of a Flag
        // to a check box without testing it.
        m_info.push_back({editor, QString::fromLatin1(column), kind});
    }
    outer->addLayout(grid);
    flags->addStretch();
    outer->addLayout(flags);
    outer->addStretch();
    return page;
}

// Prepares the screen for the company, in an order that matters: the data module must be open
// before the settings can be read, the settings must be in place before the lists are built from
// them, and the first search comes last because it fills the fields those lists belong to.
void Tar04_frm::activated() {
    m_dm->open(ModuleLink.pgmdrive + QStringLiteral("/sql"), ModuleLink.comp);
    const InquirySettings s = m_dm->readSettings();
    m_taxSystem = s.taxSystem;
    m_priceLists = s.priceLists;
    m_paymentNames = s.paymentNames;
    // The symbols have to be set up before currencySymbol(0) is read further down for the cost
    // captions.
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        s.currencySigns);
    // Taxes: two boxes under the Canadian system, else the list of the company's taxes.
    for (const char* name : {"DBCheckBox3", "DBCheckBox4"})
        if (auto* box = findChild<QCheckBox*>(QString::fromLatin1(name)))
            box->setVisible(m_taxSystem == 0);
    // The exact opposite of the two check boxes above, so one of the two ways of showing taxes is
    // visible at a time.
    TaxList->setVisible(m_taxSystem != 0);
    TaxList->clear();
    for (const QString& name : s.taxNames) {
        auto* item = new QListWidgetItem(name, TaxList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows a check box only once it has a check state, so each starts unchecked. Its
        // position in the list decides which client column fillMasterData() reads for it.
        item->setCheckState(Qt::Unchecked);
    }
    // "Default", then all four currencies (also unnamed ones): the index is Cli_currency.
    const QString home = CurrencyCombo->itemText(0);
    CurrencyCombo->clear();
    CurrencyCombo->addItem(home);
    for (const QString& name : s.currencyNames)
        CurrencyCombo->addItem(name);
    // A month number picks a message counted from January: 4 gives January + 3, which is April. A
    // month of 0 or out of range leaves the name empty, and the row itself stays.
    for (int k = 0; k < 12; ++k)
        setRow(StatGrid, k,
               {s.months[k] >= 1 && s.months[k] <= 12
                    ? message(int(Ar04Line::January) + s.months[k] - 1)
                    : QString()});
    // Symbol 0 belongs to the default currency. It is added after the caption the widget already
    // has, for the cost total and the cost column.
    const QString sign = currencySymbol(0);
    if (auto* label = findChild<QLabel*>(QStringLiteral("Label71")))
        label->setText(label->text() + QLatin1Char(' ') + sign);
    StatGrid->horizontalHeaderItem(2)->setText(StatGrid->horizontalHeaderItem(2)->text() +
                                               QLatin1Char(' ') + sign);

    // The archived years of the statistics, most recent first.
    m_years = fillYears(ComboBox4, ledger::YearList::Svstat, ComboBox4->itemText(0));
    GroupBox1->setTitle(QStringLiteral("Total : ") + ComboBox4->currentText());

    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    ComboBox3->setCurrentIndex(0);
    // The searching boxes are set to their first entries before this call, so the first list holds
    // active clients.
    Button2Click();
    // Must follow the search, because Button2Click() ends by showing the list. The screen thus
    // opens on the details of the first client.
    PageControl1->setCurrentWidget(TabSheet2);
}

// Runs the search from the current choices; the button, the Enter key and the activity box all
// lead here. On failure the user stays on the tab he was on, with an empty list and a message.
void Tar04_frm::Button2Click() {
    // The bounds turn an index of -1, which a combo box has when nothing is selected, into Active
    // before the cast.
    if (!m_dm->search(ComboBox1->currentIndex(), ComboBox2->currentIndex(), Edit1->text(),
                      static_cast<ClientActivity>(qBound(0, ComboBox3->currentIndex(), 2)),
                      QDate::currentDate(), shortDateFormat())) {
        // The data module has closed its dataset by now, so rows left in the grid would no longer
        // have a record behind them.
        DBGrid1->setRowCount(0);
        showError(message(int(Ar04Line::SearchFailed)), this);
        return;
    }
    // Filled before the list tab is shown, so the tab appears with the new rows in it.
    fillClients();
    PageControl1->setCurrentWidget(TabSheet1);
}

// Copies the whole result into the grid in dataset order, so that grid row r stands for record r +
// 1. ClientChanged() depends on this, so the grid must not be sorted or filtered by itself.
void Tar04_frm::fillClients() {
    Dataset& q = m_dm->clients();
    QList<QStringList> rows;
    for (q.first(); !q.eof(); q.next())
        rows << QStringList{
            q.value(QStringLiteral("Cli_code")).toString(),
            q.value(QStringLiteral("Cli_name")).toString(),
            q.value(QStringLiteral("Cli_tel")).toString(),
            formatAmount(Currency::fromVariant(q.value(QStringLiteral("Cli_current_bal"))))};
    {
        // Replacing rows moves the current cell, and each move would otherwise reload the client
        // fields and the visible tab. The block ends with these braces, and one call below does
        // the work once.
        const QSignalBlocker block(DBGrid1);
        showRows(DBGrid1, rows, std::identity(), {3}, true);
    }
    // Called directly since the signal was blocked. It is also what clears the fields when the
    // search found no client.
    ClientChanged();
}

// Takes the code from the grid, not from the dataset. An empty result means that no row is
// selected, and the fill methods then show an empty page without a query.
QString Tar04_frm::currentClient() const {
    const int row = DBGrid1->currentRow();
    QTableWidgetItem* item = row >= 0 ? DBGrid1->item(row, 0) : nullptr;
    return item ? item->text() : QString();
}

// Brings the dataset, the fields and the visible tab in line with the selected row.
void Tar04_frm::ClientChanged() {
    Dataset& q = m_dm->clients();
    const int row = DBGrid1->currentRow();
    // Grid rows count from 0 and records from 1, so row 4 is record 5. The tests keep a closed
    // dataset or a missing selection from moving the record.
    if (q.active() && row >= 0 && row < q.recordCount())
        q.setRecNo(row + 1);
    // Comes before the page is refilled because it also selects the currency symbol of the client.
    fillMasterData();
    PageControl1Change();
}

// Writes the current client into the widgets in m_info, then into the currency box and the tax
// list. Without a client each value is an invalid QVariant, which gives empty texts and unchecked
// boxes, so nothing of the previous client remains.
void Tar04_frm::fillMasterData() {
    Dataset& q = m_dm->clients();
    const bool any = q.active() && !q.isEmpty() && DBGrid1->currentRow() >= 0;
    auto value = [&](const QString& column) -> QVariant {
        if (!any)
            return {};
        // The stored figure is a total of days, divided here by the number of invoices. The
        // division is between integers and drops the fraction: 100 days over 3 invoices show 33. A
        // client without invoices shows 0, which also avoids dividing by zero.
        if (column == QLatin1String("_avgDaysPay")) {
            const int invoices = q.value(QStringLiteral("Cli_AvgNumInvoices")).toInt();
            return invoices == 0 ? 0 : q.value(QStringLiteral("Cli_AvgDaysPay")).toInt() / invoices;
        }
        // Lists are numbered from 1 and the array from 0, so list 6 is element 5. A number outside
        // 1 to 9 has no name and shows nothing.
        if (column == QLatin1String("_price_list")) {
            const int list = q.value(QStringLiteral("Cli_price_list")).toInt();
            return list >= 1 && list <= 9 ? m_priceLists[std::size_t(list - 1)] : QString();
        }
        return q.value(column);
    };
    for (const InfoField& f : m_info) {
        const QVariant v = value(f.column);
        QString text;
        switch (f.kind) {
        case InfoField::Flag:
            // A null flag converts to 0 and shows as unchecked. The continue skips the text
            // handling below, which is meant for the other editors.
            static_cast<QCheckBox*>(f.editor)->setChecked(v.toInt() != 0);
            continue;
        case InfoField::Date:
            text = v.isNull() ? QString() : dateText(v.toDate());
            break;
        case InfoField::Money:
            // A null amount stays blank, which keeps it apart from a real balance of zero.
            text = v.isNull() ? QString() : formatAmount(Currency::fromVariant(v));
            break;
        default:
            text = v.toString();
            break;
        }
        // The kind does not say which widget to fill, as memos take the default branch above, so
        // the type of the editor decides.
        if (auto* memo = qobject_cast<QPlainTextEdit*>(f.editor))
            memo->setPlainText(text);
        else if (auto* edit = qobject_cast<QLineEdit*>(f.editor))
            edit->setText(text);
    }
    // Without a client the default currency is selected. The limits catch odd values: 7 in the
    // table is treated as currency 4, the last one.
    const int currency = any ? q.value(QStringLiteral("Cli_currency")).toInt() : 0;
    CurrencyCombo->setCurrentIndex(qBound(0, currency, CurrencyCombo->count() - 1));
    SelectCurrencySymbol(qBound(0, currency, 4));
    for (int k = 0; k < TaxList->count(); ++k) {
        // The first two taxes have columns with names of their own, and the rest are numbered from
        // 3: the third entry (k = 2) reads Cli_tax3 and the twelfth reads Cli_tax12. Entries
        // beyond the twelfth stay unchecked without reading a column.
        const QString column = k == 0   ? QStringLiteral("Cli_tax_fed")
                               : k == 1 ? QStringLiteral("Cli_tax_pro")
                                        : QStringLiteral("Cli_tax%1").arg(k + 1);
        const bool on = any && k < 12 && q.value(column).toInt() != 0;
        TaxList->item(k)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

// Loads the visible tab alone, so moving through the client list costs the queries of one page and
// not of all. General, Control information and Comments have no branch, since fillMasterData() has
// filled them already.
void Tar04_frm::PageControl1Change() {
    // The tab signal can come while the screen is being built, before the data module is open, and
    // the queries below would then fail.
    if (!isActivated())
        return;
    QWidget* page = PageControl1->currentWidget();
    CheckBox1->setVisible(page == TabSheet5);
    if (page == TabSheet1)
        DBGrid1->setFocus();
    else if (page == TabSheet5)
        fillStatement();
    else if (page == TabSheet6)
        fillStatistics();
    else if (page == TabSheet7)
        fillChart();
    else if (page == TabSheet9)
        fillContacts();
    else if (page == TabSheet10)
        fillEmail();
}

void Tar04_frm::CheckBox1Click() {
    fillStatement();
}

// Keeps the items in m_items beside the grid, because itemPrintout() finds the item to print by
// its row. With no client both become empty.
void Tar04_frm::fillStatement() {
    const QString client = currentClient();
    m_items = client.isEmpty() ? std::vector<InquiryItem>()
                               : m_dm->statement(client, CheckBox1->isChecked());
    showRows(
        DBGrid2, m_items,
        [this](const InquiryItem& i) {
            return QStringList{i.invoice,
                               i.ref,
                               i.po,
                               dateText(i.date),
                               message(itemTypeLine(i.type, true)),
                               dateText(i.dueDate),
                               formatCurrency(i.amount),
                               formatCurrency(i.balance)};
        },
        {6, 7}, true);
}

// The title names the year, so it changes together with the figures under it.
void Tar04_frm::ComboBox4Change() {
    GroupBox1->setTitle(QStringLiteral("Total : ") + ComboBox4->currentText());
    fillStatistics();
}

// Shows the monthly figures and totals of the chosen year for the current client.
void Tar04_frm::fillStatistics() {
    const int index = ComboBox4->currentIndex();
    std::optional<int> year;
    // The box lists the most recent year first, while m_years is read from its end: with three
    // years, index 1 reads element 2 and index 3 reads element 0. Index 0 leaves the year unset,
    // for the current statistics.
    if (index > 0 && index <= m_years.size())
        year = m_years[m_years.size() - index];
    const QString client = currentClient();
    const ClientStatistics s =
        client.isEmpty() ? ClientStatistics() : m_dm->statistics(client, year);
    // Writing starts at column 1, so the month names in column 0 stay. A client without statistics
    // gets blank cells instead of zeros.
    for (int k = 0; k < 12; ++k)
        setRow(StatGrid, k,
               s.found ? QStringList{formatAmount(s.sold[k]), formatAmount(s.cost[k]),
                                     QString::number(s.quantity[k], 'f', 2)}
                       : QStringList{QString(), QString(), QString()},
               {1, 2, 3}, 1);
    TotalSales->setText(s.found ? formatAmount(s.totalSold) : QString());
    TotalCost->setText(s.found ? formatAmount(s.totalCost) : QString());
    TotalQuantity->setText(s.found ? QString::number(s.totalQuantity, 'f', 2) : QString());
}

// Computes the buckets as of today and keeps them in m_buckets, from which the labels, the chart
// on screen and the printed chart are all made.
void Tar04_frm::fillChart() {
    const QString client = currentClient();
    m_buckets = client.isEmpty() ? std::array<Currency, 5>{}
                                 : m_dm->agingBuckets(client, QDate::currentDate());
    const AgingLimits& limits = m_dm->limits();
    for (int k = 0; k < 5; ++k)
        AgingLabels[k]->setText(limits.names[k] + QStringLiteral(": ") +
                                formatAmount(m_buckets[k]));
    // The screen needs neither the client nor the amounts in the chart, as the labels above it
    // already carry the amounts.
    Chart1->data = agingChart(QString(), false);
    // Setting the data does not repaint the box, so a repaint has to be asked for.
    Chart1->update();
}

// Builds the chart from m_buckets without a query, so fillChart() must have run for the client
// wanted. The name becomes a second line of the title when there is one.
report::ChartData Tar04_frm::agingChart(const QString& client, bool amounts) const {
    // Whole dollars plotted (toward zero); the paper's labels carry each column's amount.
    report::ChartData c;
    c.title = msg("ar04.agingTitle") + (client.isEmpty() ? QString() : QLatin1Char('\n') + client);
    report::ChartData::Series series{msg("ar04.agingTitle"), {}};
    for (int k = 0; k < 5; ++k) {
        // Dividing the raw value by the scale leaves whole units: 99.99 is plotted as 99 and
        // -12.75 as -12. The amounts in the labels are not shortened.
        series.values << double(m_buckets[k].raw() / Currency::Scale);
        c.labels << (amounts ? m_dm->limits().names[k] + QStringLiteral(": ") +
                                   formatAmount(m_buckets[k])
                             : m_dm->limits().names[k]);
    }
    c.series << series;
    return c;
}

// The print button sits on the Graph tab, and showing that tab fills the buckets, so the paper
// carries the figures on screen.
void Tar04_frm::Button4Click() {
    // The paper's chart: titled with the client, each column with its amount.
    QString name;
    if (m_dm->clients().active() && !m_dm->clients().isEmpty())
        name = m_dm->clients().value(QStringLiteral("Cli_name")).toString();
    printChart(this, agingChart(name, true), CheckBox2->isChecked());
}

void Tar04_frm::fillContacts() {
    const QString client = currentClient();
    const std::vector<InquiryContact> rows =
        client.isEmpty() ? std::vector<InquiryContact>() : m_dm->contacts(client);
    showRows(ContactGrid, rows, [](const InquiryContact& c) {
        return QStringList{c.name, c.telephone, c.email, c.extension, c.fax};
    });
}

// Replaces m_mail and the grid from the same rows. Changing one without the other would show the
// text or attachment of another message.
void Tar04_frm::fillEmail() {
    const QString client = currentClient();
    m_mail = client.isEmpty() ? std::vector<ClientMailRow>() : m_dm->mailTrace(client);
    showMailLog(m_mail, [](const ClientMailRow& m) {
        return QStringList{m.address, m.sent.toString(shortDateFormat() + QStringLiteral(" HH:mm")),
                           m.subject};
    });
}

int Tar04_frm::currentMail() const {
    return dbgEmail->currentRow();
}

// The dataset stands on the client selected in the list, because ClientChanged() moves it there.
// Nothing happens when the list is empty.
void Tar04_frm::SpeedButton3Click() {
    Dataset& q = m_dm->clients();
    if (q.active() && !q.isEmpty())
        mailTo(q.value(QStringLiteral("Cli_email")).toString());
}

// Collects what a printout needs besides the document itself. Without a current client the client
// fields keep their initial values.
InquiryPrintContext Tar04_frm::printContext() {
    InquiryPrintContext c;
    Dataset& q = m_dm->clients();
    if (q.active() && !q.isEmpty()) {
        c.clientCode = q.value(QStringLiteral("Cli_code")).toString();
        c.clientName = q.value(QStringLiteral("Cli_name")).toString();
        c.adr1 = q.value(QStringLiteral("Cli_adr1")).toString();
        c.adr2 = q.value(QStringLiteral("Cli_adr2")).toString();
        c.city = q.value(QStringLiteral("Cli_city")).toString();
        c.province = q.value(QStringLiteral("Cli_prov")).toString();
        c.clientCurrency = qBound(0, q.value(QStringLiteral("Cli_currency")).toInt(), 4);
    }
    c.messageLines = memoLines(IntlStrings1->toPlainText());
    c.taxSystem = m_taxSystem;
    // Language 0 means that none is set, and 1 is used in its place.
    c.language = MainLink.language ? MainLink.language : 1;
    c.paymentNames = m_paymentNames;
    // These two functions are called by the printout when it needs a description. They hold a
    // pointer to this screen, so the printout must not outlive it.
    c.accountDescription = [this](int account) { return m_dm->accountDescription(account); };
    c.termsDescription = [this](int terms) { return m_dm->termsDescription(terms); };
    return c;
}

// Turns the selected statement row into a printout that the caller owns. It returns null both when
// no row is selected and when the item has no document, and Button3Click() shows the same message
// for the two cases.
std::unique_ptr<InquiryPrintout> Tar04_frm::itemPrintout() {
    const int row = DBGrid2->currentRow();
    // The row is -1 when nothing is selected. The upper limit protects the index into m_items.
    if (row < 0 || row >= int(m_items.size()))
        return nullptr;
    const ItemDocument doc = m_dm->documentOf(m_items[std::size_t(row)], CheckBox1->isChecked());
    if (doc.kind == ItemDocumentKind::None)
        return nullptr;
    auto printout = std::make_unique<InquiryPrintout>(doc, printContext());
    // Needed for the captions alone, so the connection lives no longer than this method.
    Connection languages(languageConnectionString(MainLink.connection));
    const QString table = QStringLiteral("ar04") + MainLink.LangStr;
    // translate() receives the language code without the screen's prefix, so the first four
    // characters, "ar04", are cut off the table name.
    printout->translate(languages,
                        languageTableName(table, MainLink.language, intlSetting()).mid(4));
    return printout;
}

// Shows the document of the selected item in a preview, started by the Detail button or by a
// double click.
void Tar04_frm::Button3Click() {
    Button3->setEnabled(false);
    DBGrid2->setEnabled(false);
    // Restores the controls on each way out: after the preview, after the message or on an
    // exception. The focus comes last because a disabled grid cannot take it.
    const auto restore = qScopeGuard([this] {
        Button3->setEnabled(true);
        DBGrid2->setEnabled(true);
        DBGrid2->setFocus();
    });
    std::unique_ptr<InquiryPrintout> printout = itemPrintout();
    if (!printout) {
        showInformation(message(int(Ar04Line::NoDocument)), this);
        return;
    }
    // The steps refer to the local printout instead of owning it, so it has to stay alive until
    // the preview has returned.
    const ListReportSteps steps = listReportSteps(
        this, {}, [] {}, [&printout]() -> report::Report& { return printout->report(); });
    previewListReport(steps, MainLink.language);
    // The invoices print without a symbol: the client's comes back.
    fillMasterData();
}

} // namespace orvel::receivables
