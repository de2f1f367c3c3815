/*
 * Shows the account inquiry on five tabs: the filtered account list, then the period summary,
 * budgets, ledger lines and graph of the current account. activated opens the data module and runs
 * the first query; after that each filter, year or record change goes through the module and ends
 * in AccountChanged, which refreshes the dependent tabs. From a ledger line the screen can find
 * the source document, lay it out and preview it. The currency format is shared state: it is set
 * for the current account before amounts are formatted, and put back after a document has been
 * previewed in another currency.
 */
#include "ledger/gl07_frm.h"

#include "forms/datasetbinding.h"
#include "forms/datasetmodel.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "foundation/yearlists.h"
#include "platform/messages.h"
#include "report/engine.h"
#include "report/preview.h"
#include "report/reportlayout.h"
#include "shell/modal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QVBoxLayout>

namespace orvel::ledger {

namespace {

// The position in this list is passed on as AccountFilter::field, so the order must match the data
// module's numbering: 0 to 3 the text columns and the account, 4 to 45 the three blocks of
// fourteen, 46 to 48 the balances. That makes 4 + 42 + 3 = 49 entries, the value of
// AccountFilterFields.
QStringList accountFields() {
    QStringList f{"Account", "Description", "Type", "Summarize"};
    for (const char* block : {"Current", "Budget", "Last year"})
        for (int p = 1; p <= 14; ++p)
            f << QStringLiteral("%1%2").arg(QLatin1String(block)).arg(p);
    f << "Current balance"
      << "Budget balance"
      << "Last year balance";
    return f;
}

// Both refresh handlers cast the chosen position to FilterOperator, so the order here must follow
// that enumeration.
const QStringList Operators{"=", ">", "<", "<>", "Containing"};

QComboBox* combo(QWidget* parent, const char* name, const QStringList& items) {
    auto* c = withObjectName(new QComboBox(parent), name);
    c->addItems(items);
    return c;
}

} // namespace

Tgl07_frm::Tgl07_frm(QWidget* parent) : Tgl07_frm(openCompanyConnectionString(), parent) {}

Tgl07_frm::Tgl07_frm(const QString& companyConnection, QWidget* parent)
    : TInquiryScreen(QStringLiteral("gl07"), "Tgl07_frm", "Display of accounts", parent),
      m_dm(std::make_unique<Tgl07_dm>(companyConnection)) {
    addTabs({{TabSheet1, "TabSheet1", "List of accounts"},
             {TabSheet2, "TabSheet2", "Account summary"},
             {TabSheet3, "TabSheet3", "Budgets"},
             {TabSheet4, "TabSheet4", "Transactions"},
             {TabSheet5, "TabSheet5", "Graph"}});

    // List of accounts.
    auto* list = new QVBoxLayout(TabSheet1);
    auto* filter = new QGridLayout;
    // The three buttons are read by position as AccountFilter::Activity: active, inactive, all.
    RadioGroup1 = accountsGroup(TabSheet1, "RadioGroup1", 3);
    YearLabel = namedLabel("YearLabel", "For which year");
    YearCombo = combo(TabSheet1, "YearCombo", {});
    YearCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FieldLabel = namedLabel("FieldLabel", "Field");
    FieldCombo = combo(TabSheet1, "FieldCombo", accountFields());
    OperatorLabel = namedLabel("OperatorLabel", "Operator");
    OperatorCombo = combo(TabSheet1, "OperatorCombo", Operators);
    ValueLabel = namedLabel("ValueLabel", "Value");
    ValueEdit = withObjectName(new TVeltranaMaskEdit(TabSheet1), "ValueEdit");
    RefreshBtn =
        withObjectName(new QPushButton(QStringLiteral("Refresh"), TabSheet1), "RefreshBtn");
    filter->addWidget(RadioGroup1, 0, 0, 1, 4);
    filter->addWidget(YearLabel, 0, 4);
    filter->addWidget(YearCombo, 0, 5);
    filter->addWidget(FieldLabel, 1, 0);
    filter->addWidget(FieldCombo, 1, 1);
    filter->addWidget(OperatorLabel, 1, 2);
    filter->addWidget(OperatorCombo, 1, 3);
    filter->addWidget(ValueLabel, 1, 4);
    filter->addWidget(ValueEdit, 1, 5);
    filter->addWidget(RefreshBtn, 1, 6);
    list->addLayout(filter);
    // The order of the columns set here matters later: RefreshBtnClick widens columns 1 and 3,
    // which are the description and the currency name.
    m_accounts = new DatasetBinding(m_dm->accounts(), this);
    if (auto* model = qobject_cast<DatasetModel*>(m_accounts->model()))
        model->setColumns({"Glm_account", "Glm_description", "Glm_type", "curr_name", "GlmTotal"});
    m_dm->accounts()
        .declareField(QStringLiteral("GlmTotal"), FieldType::Money)
        .setDisplayFormat(QStringLiteral("###,###,##0.00"));
    DBGrid1 = withObjectName(new TVeltranaDBGrid(TabSheet1), "DBGrid1");
    DBGrid1->SetDataSource(m_accounts);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->addWidget(DBGrid1, 1);

    // Account summary.
    auto* sum = new QGridLayout(TabSheet2);
    const char* heads[3] = {"Budget", "Current", "Last year"};
    for (int c = 0; c < 3; ++c) {
        const QByteArray name = "SummaryHead" + QByteArray::number(c + 1);
        sum->addWidget(namedLabel(name.constData(), heads[c]), 0, c + 1, Qt::AlignRight);
    }
    // Row 0 is the opening balance, rows 1 to 13 are the periods and row 14 is the total. The grid
    // row is one higher because the headings take row 0.
    for (int r = 0; r < 15; ++r) {
        const QByteArray name = "SummaryRow" + QByteArray::number(r);
        const QString caption = r == 0    ? QStringLiteral("Opening balance")
                                : r == 14 ? QStringLiteral("Total")
                                          : QString::number(r);
        // The labels are kept in an array so that activated can hide row 13 when the year has 12
        // periods.
        SummaryRowLabels[std::size_t(r)] = namedLabel(name.constData(), "");
        SummaryRowLabels[std::size_t(r)]->setText(caption);
        sum->addWidget(SummaryRowLabels[std::size_t(r)], r + 1, 0);
        for (int c = 0; c < 3; ++c) {
            auto* value = new QLabel(TabSheet2);
            value->setMinimumWidth(130);
            value->setAlignment(Qt::AlignRight);
            Summary[std::size_t(r)][std::size_t(c)] = value;
            sum->addWidget(value, r + 1, c + 1);
        }
    }
    sum->setColumnStretch(4, 1);
    // The empty row and column after the last ones take the spare space, which keeps the figures
    // together at the top left.
    sum->setRowStretch(16, 1);

    // Budgets.
    auto* budgets = new QGridLayout(TabSheet3);
    BudgetLabel = namedLabel("BudgetLabel", "Budget");
    BudgetCombo = combo(TabSheet3, "BudgetCombo", {});
    BudgetCombo->setMinimumWidth(240);
    budgets->addWidget(BudgetLabel, 0, 0);
    budgets->addWidget(BudgetCombo, 0, 1);
    // All thirteen periods are built here because the period count is not known until ctrl has
    // been read; activated then hides the last one if it is not used.
    for (int p = 0; p < 13; ++p) {
        const QByteArray name = "PeriodLabel" + QByteArray::number(p + 1);
        BudgetPeriodLabels[std::size_t(p)] = namedLabel(name.constData(), "");
        BudgetPeriodLabels[std::size_t(p)]->setText(QString::number(p + 1));
        BudgetPeriods[std::size_t(p)] = new QLabel(TabSheet3);
        BudgetPeriods[std::size_t(p)]->setAlignment(Qt::AlignRight);
        budgets->addWidget(BudgetPeriodLabels[std::size_t(p)], p + 1, 0);
        budgets->addWidget(BudgetPeriods[std::size_t(p)], p + 1, 1);
    }
    budgets->addWidget(namedLabel("BudgetTotalLabel", "Total"), 14, 0);
    BudgetTotal = new QLabel(TabSheet3);
    BudgetTotal->setAlignment(Qt::AlignRight);
    budgets->addWidget(BudgetTotal, 14, 1);
    budgets->setColumnStretch(2, 1);
    budgets->setRowStretch(15, 1);

    // Transactions.
    auto* lines = new QVBoxLayout(TabSheet4);
    FieldLabel2 = namedLabel("FieldLabel2", "Field");
    FieldCombo2 =
        combo(TabSheet4, "FieldCombo2", {"Period", "Journal", "Date", "Reference", "Amount"});
    OperatorLabel2 = namedLabel("OperatorLabel2", "Operator");
    OperatorCombo2 = combo(TabSheet4, "OperatorCombo2", Operators);
    ValueLabel2 = namedLabel("ValueLabel2", "Value");
    ValueEdit2 = withObjectName(new TVeltranaMaskEdit(TabSheet4), "ValueEdit2");
    RefreshBtn2 =
        withObjectName(new QPushButton(QStringLiteral("Refresh"), TabSheet4), "RefreshBtn2");
    DetailsBtn =
        withObjectName(new QPushButton(QStringLiteral("Details"), TabSheet4), "DetailsBtn");
    lines->addLayout(rowOf({FieldLabel2, FieldCombo2, OperatorLabel2, OperatorCombo2, ValueLabel2,
                            ValueEdit2, RefreshBtn2, DetailsBtn}));
    // The lines have a binding of their own, and Gla_Memo1Line is computed by the data module
    // rather than read from the table.
    m_lines = new DatasetBinding(m_dm->lines(), this);
    if (auto* model = qobject_cast<DatasetModel*>(m_lines->model()))
        model->setColumns({"Gla_accnt", "Gla_period", "Gla_jrnl", "Gla_date", "Gla_type",
                           "Gla_reference", "Gla_Memo1Line", "Gla_amount"});
    DBGrid2 = withObjectName(new TVeltranaDBGrid(TabSheet4), "DBGrid2");
    DBGrid2->SetDataSource(m_lines);
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lines->addWidget(DBGrid2, 1);

    // Graph.
    auto* graph = new QVBoxLayout(TabSheet5);
    ChoiceLabel = namedLabel("ChoiceLabel", "Display");
    // The first three choices are single series and the last two are pairs. ChartChange and
    // drawChart depend on these positions, with 3 and above meaning two series.
    ChartCombo = combo(TabSheet5, "ChartCombo",
                       {"Current", "Budget", "Last year", "Current/Budget", "Current/Last year"});
    GraphType = withObjectName(new TRadioGroup(TabSheet5), "GraphType");
    GraphType->setTitle(QStringLiteral("Graph type"));
    GraphType->setItems({"Bar", "Pie"});
    GraphType->setColumns(2);
    GraphType->setItemIndex(0);
    Chart3D = withObjectName(new QCheckBox(QStringLiteral("Chart 3D"), TabSheet5), "Chart3D");
    // Bars are the initial type and the 3D option applies to the pie only; ChartChange shows the
    // box when the pie is chosen.
    Chart3D->hide();
    PrintDialogCheck = withObjectName(
        new QCheckBox(QStringLiteral("Display print dialog"), TabSheet5), "PrintDialogCheck");
    PrintDialogCheck->setChecked(true);
    ChartPrintBtn =
        withObjectName(new QPushButton(QStringLiteral("Print"), TabSheet5), "ChartPrintBtn");
    graph->addLayout(
        rowOf({ChoiceLabel, ChartCombo, GraphType, Chart3D, PrintDialogCheck, ChartPrintBtn}));
    ChartView = withObjectName(new TChartBox(TabSheet5), "ChartView");
    graph->addWidget(ChartView, 1);

    setMessages(QStringLiteral(
        "The query could not be run with this filter.\nCanadian dollar\nCurrent\nBudget\n"
        "Last year\nInvoice\nCredit note\nDebit note\nPayment\n\nInvoice\n"
        "There is no source document for this transaction.\nAccount \nYes\nNo\n"
        "Batch receipts\nBatch disbursements\nThere is no receipt and no order for this "
        "purchase order.\nThe purchase order has not been received.\nCurrent year"));
    std::tie(HelpBtn, ExitBtn) = addButtonRow({});

    connect(RefreshBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl07_frm::RefreshBtnClick));
    connect(RefreshBtn2, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl07_frm::RefreshBtn2Click));
    connect(DetailsBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl07_frm::DetailsBtnClick));
    // A double click on a ledger line does the same as the Details button.
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this,
            guardedHandler(this, &Tgl07_frm::DetailsBtnClick));
    // A double click on an account leads to its graph, shown as bars. Changing the tab raises
    // currentChanged, and PageChange then draws the chart.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        runGuarded([&] {
            PageControl1->setCurrentWidget(TabSheet5);
            GraphType->setItemIndex(0);
        });
    });
    // A change of activity runs the query at once, while the field, operator and value wait for
    // the Refresh button.
    connect(RadioGroup1, &TRadioGroup::itemIndexChanged, this,
            [this] { runGuarded([&] { RefreshBtnClick(); }); });
    // The activated signal comes only from a choice made by the user, so filling the combo boxes
    // in code does not start a query. That is why the handlers are called directly after such a
    // fill.
    connect(YearCombo, &QComboBox::activated, this,
            [this](int i) { runGuarded([&] { YearComboChange(i); }); });
    connect(BudgetCombo, &QComboBox::activated, this,
            [this](int i) { runGuarded([&] { BudgetComboChange(i); }); });
    // Moving through the account grid reloads the lines, budgets, summary and graph for the new
    // record.
    connect(m_accounts, &DataBinding::recordChanged, this,
            [this] { runGuarded([&] { AccountChanged(); }); });
    connect(ChartCombo, &QComboBox::activated, this, guardedHandler(this, &Tgl07_frm::ChartChange));
    connect(GraphType, &TRadioGroup::itemIndexChanged, this,
            [this] { runGuarded([&] { ChartChange(); }); });
    connect(Chart3D, &QCheckBox::toggled, this, guardedHandler(this, &Tgl07_frm::ChartChange));
    connect(ChartPrintBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl07_frm::ChartPrintBtnClick));
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int i) { runGuarded([&] { PageChange(i); }); });
}

Tgl07_frm::~Tgl07_frm() {
    // An exception must not leave a destructor, so a failure to close the connection is dropped
    // here.
    try {
        m_dm->close();
    } catch (...) {
    }
}

void Tgl07_frm::activated() {
    // This has to come first: the currency signs, the period count and the accounts used below are
    // all supplied by the opened data module.
    m_dm->open(messageLine(Gl07Line::HomeCurrency));
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        m_dm->currencySigns());
    // Kept in a member because YearComboChange translates a position in the combo box back into a
    // year with it.
    m_years = readYearList(companyFolder(MainLink.drive, ModuleLink.comp), YearList::Glm,
                           MainLink.language);
    YearCombo->clear();
    YearCombo->addItems(yearChoices(messageLine(Gl07Line::CurrentYear), m_years));
    // In a 12-period year the thirteenth row is hidden on both the summary and the budget tab; the
    // labels themselves remain and are still filled.
    const bool thirteen = m_dm->periods() == 13;
    SummaryRowLabels[13]->setVisible(thirteen);
    for (QLabel* l : Summary[13])
        l->setVisible(thirteen);
    BudgetPeriodLabels[12]->setVisible(thirteen);
    BudgetPeriods[12]->setVisible(thirteen);
    // Runs the first query with the controls as they stand, which also fills the other tabs.
    RefreshBtnClick();
    DBGrid1->setFocus();
}

void Tgl07_frm::RefreshBtnClick() {
    AccountFilter f;
    // The bounds keep the cast within the enumeration. No button chosen gives -1, which becomes 0,
    // the active accounts.
    f.activity = AccountFilter::Activity(qBound(0, RadioGroup1->itemIndex(), 2));
    f.field = FieldCombo->currentIndex();
    f.op = FilterOperator(qBound(0, OperatorCombo->currentIndex(), 4));
    f.value = ValueEdit->Text();
    // On a refusal the data module has already closed its datasets, so the method stops before
    // anything that needs a current account.
    if (m_dm->queryAccounts(f) == QueryOutcome::Refused) {
        showError(messageLine(Gl07Line::QueryRefused), this);
        return;
    }
    // The description and the currency's name take the room they need.
    DBGrid1->setColumnWidth(1, 280);
    DBGrid1->setColumnWidth(3, 150);
    // The query has placed the module on the first account, but the summary, budget list and chart
    // are filled only by this call.
    AccountChanged();
}

void Tgl07_frm::YearComboChange(int index) {
    std::optional<int> year;
    // Position 0 leaves the year empty, which means the current one. The others count back from
    // the end of the list: with three years, position 1 takes m_years[2] and position 3 takes
    // m_years[0].
    if (index > 0 && index <= m_years.size())
        year = m_years[m_years.size() - index];
    // setYear closes the accounts, so the refresh must follow it to read the list of the new year
    // with the present filter.
    m_dm->setYear(year);
    RefreshBtnClick();
    PageControl1->setCurrentWidget(TabSheet1);
    DBGrid1->setFocus();
}

void Tgl07_frm::selectAccountCurrency() {
    // Without an account the symbol already in force is left alone.
    if (m_dm->currentAccount() >= 0)
        SelectCurrencySymbol(m_dm->accounts().field(QStringLiteral("Glm_currency")).asInteger());
}

void Tgl07_frm::AccountChanged() {
    // After a refused query or a change of year the accounts are closed, and there is no record to
    // read.
    if (!m_dm->accounts().active())
        return;
    // The currency comes before the summary, the budgets and the chart, so that their amounts are
    // formatted for this account and not for the one before.
    selectAccountCurrency();
    // Reads the lines and budgets anew; the budget names fetched below come from this query.
    m_dm->accountChanged();
    showSummary();
    BudgetCombo->clear();
    BudgetCombo->addItems(m_dm->budgetNames());
    // Filling the combo box does not raise activated, so the first budget is shown by hand. With
    // no budgets the name is empty, which clears the period labels and gives a total of zero.
    BudgetComboChange(0);
    drawChart();
}

void Tgl07_frm::showSummary() {
    const bool has = m_dm->currentAccount() >= 0;
    // The order follows the headings of the tab, budget first, and differs from the order of the
    // blocks in the data module.
    const char* blocks[3] = {"Glm_budget", "Glm_current", "Glm_ly"};
    for (int r = 0; r < 14; ++r)
        for (int c = 0; c < 3; ++c) {
            // The opening balance is stored in column 14 but shown at the top: row 0 reads
            // Glm_budget14, while row 5 reads Glm_budget5.
            const Field* f = has ? m_dm->accounts().findField(QLatin1String(blocks[c]) +
                                                              QString::number(r == 0 ? 14 : r))
                                 : nullptr;
            // A null amount stays blank in its row, although it counts as zero in the total.
            Summary[std::size_t(r)][std::size_t(c)]->setText(
                f && !f->isNull() ? formatCurrency(f->asCurrency()) : QString());
        }
    // The totals come from the data module, which leaves out period 13 in a 12-period year;
    // without an account all three are zero.
    const AccountTotals t = m_dm->totals();
    Summary[14][0]->setText(formatCurrency(t.budget));
    Summary[14][1]->setText(formatCurrency(t.current));
    Summary[14][2]->setText(formatCurrency(t.lastYear));
}

void Tgl07_frm::BudgetComboChange(int index) {
    const QString name = BudgetCombo->itemText(index);
    // This call must stay ahead of the loop, because it moves the budget dataset to the named
    // record, and the loop reads the period columns of whichever record is current.
    const Currency total = m_dm->budgetTotal(name);
    for (int p = 0; p < 13; ++p) {
        const Field* f =
            m_dm->budgets().active() && !name.isEmpty()
                ? m_dm->budgets().findField(QStringLiteral("Budgetd_period%1").arg(p + 1))
                : nullptr;
        // A missing column or a null amount leaves the label blank.
        BudgetPeriods[std::size_t(p)]->setText(f && !f->isNull() ? formatCurrency(f->asCurrency())
                                                                 : QString());
    }
    BudgetTotal->setText(formatCurrency(total));
}

void Tgl07_frm::RefreshBtn2Click() {
    LineFilter f;
    // The position is cast to LineFilter::Field, so the items of the combo box keep that order;
    // nothing selected gives -1 and falls back to the period.
    f.field = LineFilter::Field(qBound(0, FieldCombo2->currentIndex(), 4));
    f.op = FilterOperator(qBound(0, OperatorCombo2->currentIndex(), 4));
    f.value = ValueEdit2->Text();
    // The date format goes along because a value typed for the date field is text that has to be
    // read as a date.
    if (m_dm->queryLines(f, shortDateFormat()) == QueryOutcome::Refused)
        showError(messageLine(Gl07Line::QueryRefused), this);
}

void Tgl07_frm::PageChange(int) {
    // The symbol is selected again at each change of tab, so the amounts on the tab that opens use
    // the currency of the current account.
    selectAccountCurrency();
    // The chart is redrawn when its tab comes forward.
    if (PageControl1->currentWidget() == TabSheet5)
        drawChart();
}

DrilldownTexts Tgl07_frm::drilldownTexts() const {
    DrilldownTexts t;
    t.receivableType1 = messageLine(Gl07Line::ReceivableType1);
    t.type4 = messageLine(Gl07Line::Type4);
    t.type5 = messageLine(Gl07Line::Type5);
    t.type3 = messageLine(Gl07Line::Type3);
    t.payableType1 = messageLine(Gl07Line::PayableType1);
    t.yes = messageLine(Gl07Line::Yes);
    t.no = messageLine(Gl07Line::No);
    t.receiptBatch = messageLine(Gl07Line::ReceiptBatch);
    t.disbursementBatch = messageLine(Gl07Line::DisbursementBatch);
    t.paymentNames = m_dm->paymentNames();
    // Any value of Ctrl_TaxSystem other than zero in the first ctrl record turns this on; a null
    // reads as zero.
    t.taxNumbered =
        m_dm->connection()
            .scalar(QStringLiteral("SELECT Ctrl_TaxSystem FROM ctrl ORDER BY Ctrl_record_no"))
            .toInt() != 0;
    return t;
}

std::optional<SourceDocument> Tgl07_frm::currentDocument(bool purchaseOrder) {
    Dataset& l = m_dm->lines();
    // With the lines closed or empty there is no record to take a key from.
    if (!l.active() || l.isEmpty())
        return std::nullopt;
    // A ledger line is traced to its source by journal, period, reference and date together.
    LedgerLineKey key{l.field(QStringLiteral("Gla_jrnl")).asInteger(),
                      l.field(QStringLiteral("Gla_period")).asInteger(),
                      l.field(QStringLiteral("Gla_reference")).asString(),
                      l.field(QStringLiteral("Gla_date")).asDate()};
    SourceDocuments documents(m_dm->connection(), drilldownTexts());
    return documents.find(key, purchaseOrder);
}

std::optional<report::RenderedDocument> Tgl07_frm::renderDocument(bool purchaseOrder) {
    // The document is looked up here from the current line, so the method does not depend on an
    // earlier call of DetailsBtnClick.
    m_source = currentDocument(purchaseOrder);
    if (!m_source || m_source->missing)
        return std::nullopt;
    // The layout is stored in a member because DetailsBtnClick hands a pointer to it to the
    // preview after this method has returned.
    m_document = m_source->layOut(ModuleLink.comp_name);
    // The captions come from the language database, over a connection of its own that lasts for
    // this call.
    Connection languages(languageConnectionString(MainLink.connection));
    // Translation has to come before generate, which renders the captions as they are at that
    // moment.
    translateReportCaptions(*m_document, languages,
                            languageTableName(QStringLiteral("gl07") + MainLink.LangStr,
                                              MainLink.language, intlSetting()));
    return report::ReportEngine().generate(*m_document);
}

void Tgl07_frm::DetailsBtnClick() {
    Dataset& l = m_dm->lines();
    if (!l.active() || l.isEmpty())
        return;
    bool purchaseOrder = false;
    SourceDocuments documents(m_dm->connection(), drilldownTexts());
    LedgerLineKey key{l.field(QStringLiteral("Gla_jrnl")).asInteger(),
                      l.field(QStringLiteral("Gla_period")).asInteger(),
                      l.field(QStringLiteral("Gla_reference")).asString(),
                      l.field(QStringLiteral("Gla_date")).asDate()};
    // The question is asked only when a purchase order goes with the line. Position 1 in the
    // dialog selects the order, and cancelling leaves before the currency format has been touched.
    if (documents.purchaseOrderOf(key)) {
        Twhich_rep_frm which(this);
        if (execModal(which) != QDialog::Accepted)
            return;
        purchaseOrder = which.RadioGroup1->itemIndex() == 1;
    }
    // A copy, not a reference: the selection of the document's symbol below changes the shared
    // format, and this value restores it.
    const CurrencyFormat before = currencyFormat();
    m_source = documents.find(key, purchaseOrder);
    if (m_source->missing) {
        // The reason for the missing document selects the message: no order, goods not received,
        // or the general text for the rest. The symbol has not been changed yet, so this way out
        // has nothing to restore.
        const Gl07Line line = *m_source->missing == Missing::Order         ? Gl07Line::NoOrder
                              : *m_source->missing == Missing::NotReceived ? Gl07Line::NotReceived
                                                                           : Gl07Line::NoDocument;
        showInformation(messageLine(line), this);
        DBGrid2->setFocus();
        return;
    }
    // Sales, purchases, receipts and disbursements print in their party's currency, the
    // others without a symbol; the symbol in force before comes back afterwards.
    SelectCurrencySymbol(m_source->currency);
    // Rendering happens while the document's symbol is in force, and it finds the document a
    // second time with the same choice of purchase order.
    const auto doc = renderDocument(purchaseOrder);
    if (doc) {
        // The preview is modal, so the code below, which restores the format, waits until it has
        // been closed.
        report::TReportPreview preview(this, m_document.get(), *doc, MainLink.language);
        report::runModal(preview);
    }
    currencyFormat() = before;
    // The grid may have been painted with the document's symbol while the preview was open, so it
    // is painted again with the restored format.
    DBGrid2->viewport()->update();
    DBGrid2->setFocus();
}

void Tgl07_frm::ChartChange() {
    const bool pie = GraphType->itemIndex() == 1;
    // The pie shows one series: a two-series choice is refused and the last one comes back.
    if (pie && ChartCombo->currentIndex() >= 3)
        ChartCombo->setCurrentIndex(m_chartChoice >= 3 ? 0 : m_chartChoice);
    // Remembers the last accepted choice for the next refusal. With a pie on choice 1, picking 4
    // goes back to 1; switching from bars to a pie while on choice 3 finds no single series to
    // return to and takes 0.
    m_chartChoice = ChartCombo->currentIndex();
    Chart3D->setVisible(pie);
    drawChart();
}

void Tgl07_frm::drawChart() {
    // Starts empty, so without a current account the chart box is cleared instead of keeping the
    // former graph.
    report::ChartData c;
    if (m_dm->currentAccount() >= 0) {
        const int choice = qBound(0, ChartCombo->currentIndex(), 4);
        c.kind = GraphType->itemIndex() == 1 ? report::ChartData::Kind::Pie
                                             : report::ChartData::Kind::Bar;
        // The check box keeps its state while hidden, so the type is tested as well and bars stay
        // flat.
        c.threeD = c.kind == report::ChartData::Kind::Pie && Chart3D->isChecked();
        c.title = ChartCombo->currentText() + QLatin1Char('\n') +
                  messageLine(Gl07Line::ChartTitle) + QString::number(m_dm->currentAccount());
        // Twelve labels to match the twelve values that the data module returns for a series, even
        // in a 13-period year.
        for (int p = 1; p <= 12; ++p)
            c.labels << QString::number(p);
        // Choices 0, 3 and 4 all begin with the current figures; the two pairs then add their
        // second series below. Choice 4 thus yields the current year followed by the last one.
        QList<ChartSeries> series{choice == 1   ? ChartSeries::Budget
                                  : choice == 2 ? ChartSeries::LastYear
                                                : ChartSeries::Current};
        if (choice == 3)
            series << ChartSeries::Budget;
        if (choice == 4)
            series << ChartSeries::LastYear;
        // Indexed by the ChartSeries value, so the order must be current, budget, last year.
        const Gl07Line legends[3] = {Gl07Line::CurrentLegend, Gl07Line::BudgetLegend,
                                     Gl07Line::LastYearLegend};
        for (ChartSeries s : series) {
            report::ChartData::Series one{messageLine(legends[int(s)]), {}};
            for (const Currency& v : m_dm->series(s))
                one.values << v.toDouble();
            c.series << one;
        }
    }
    // The data stays in the chart box, where chartImage and ChartPrintBtnClick pick it up after
    // calling this method.
    ChartView->data = c;
    ChartView->update();
}

QImage Tgl07_frm::chartImage(const QSize& size) {
    // Rebuilds the data first, so the picture shows the present account and choices even if the
    // graph tab has not been opened.
    drawChart();
    return report::chartPicture(ChartView->data, size.width(), size.height());
}

void Tgl07_frm::ChartPrintBtnClick() {
    drawChart();
    // The check box decides whether the print dialog appears before printing.
    printChart(this, ChartView->data, PrintDialogCheck->isChecked());
}

} // namespace orvel::ledger
