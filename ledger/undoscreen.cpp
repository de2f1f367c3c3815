/*
 * Lets the user choose an owner, undo one of its posted transactions and print what has been
 * undone. UndoScreenSetup supplies the texts, names and data module, so the same class can serve
 * different ledgers. A change of owner runs downwards: showOwner reloads the statement and the
 * undone list, and the latter reloads the journal lines. m_owners, m_statement and m_undone run
 * parallel to their grids, so a grid's current row is the index of its record. FormActivate loads
 * the data once; undoing and printing call it first in case the window was never activated.
 */
#include "ledger/undoscreen.h"

#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/dates.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "platform/messages.h"
#include "report/engine.h"
#include "report/preview.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <variant>

namespace orvel::ledger {

namespace {

// Makes an empty, read-only grid in which one whole row is selected at a time, because the
// handlers use the current row as the index of a record.
QTableWidget* undoGrid(QWidget* parent, const char* name, const QStringList& titles) {
    auto* g = withObjectName(new QTableWidget(0, int(titles.size()), parent), name);
    g->setHorizontalHeaderLabels(titles);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the Tab key leave the grid for the next control instead of moving from cell to cell.
    g->setTabKeyNavigation(false);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

// Fills a grid with rows of texts; the columns listed in `numbers` are right-aligned.
void fillGrid(QTableWidget* g, const std::vector<QStringList>& rows, QList<int> numbers = {}) {
    // Setting the count first also removes surplus rows of a longer earlier list. Texts beyond the
    // grid's last column are ignored.
    g->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < rows[size_t(r)].size() && c < g->columnCount(); ++c) {
            // The grid takes ownership of the item and deletes the one it replaces, so nothing has
            // to be freed here.
            auto* item = new QTableWidgetItem(rows[size_t(r)][c]);
            if (numbers.contains(c))
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            g->setItem(r, c, item);
        }
    // Selecting the first row can raise the grid's selection signal, but not when that row is
    // already selected. Callers that depend on the new contents therefore refresh what follows
    // themselves.
    if (!rows.empty())
        g->selectRow(0);
}

// An invalid date, such as a missing due date, becomes an empty cell.
QString dateText(const QDate& d) {
    return d.isValid() ? formatDate(d) : QString();
}

} // namespace

// Later members and the body read m_setup, since the argument has been moved from.
TUndoScreen::TUndoScreen(UndoScreenSetup setup, const QString& companyConnection, QWidget* parent)
    : TfrmVeltMain(parent), m_setup(std::move(setup)), m_company(companyConnection),
      m_report(m_setup.reportName, m_setup.reportTitle, m_setup.reportOwner) {
    setObjectName(m_setup.formName);
    setWindowTitle(m_setup.caption);
    // Created before build(), which connects handlers that use the module.
    m_dm = m_setup.dataModule(m_company);
    build();
}

TUndoScreen::~TUndoScreen() = default;

void TUndoScreen::build() {
    const auto [central, page] = addWindowPage(this);

    PageControl1 = withObjectName(new QTabWidget(central), "PageControl1");
    TabSheet1 = withObjectName(new QWidget, "TabSheet1");
    TabSheet2 = withObjectName(new QWidget, "TabSheet2");
    TabSheet3 = withObjectName(new QWidget, "TabSheet3");
    PageControl1->addTab(TabSheet1, m_setup.listPage);
    PageControl1->addTab(TabSheet2, m_setup.statementPage);
    PageControl1->addTab(TabSheet3, QStringLiteral("Undone transactions"));
    page->addWidget(PageControl1, 1);

    DBGrid1 = undoGrid(TabSheet1, "DBGrid1", m_setup.ownerTitles);
    DBGrid1->setColumnWidth(0, 130);
    DBGrid1->setColumnWidth(1, 340);
    (new QVBoxLayout(TabSheet1))->addWidget(DBGrid1);

    auto* statement = new QVBoxLayout(TabSheet2);
    DBGrid2 = undoGrid(TabSheet2, "DBGrid2", m_setup.statementTitles);
    statement->addWidget(DBGrid2, 1);
    auto* undoRow = new QHBoxLayout;
    undoRow->addStretch();
    Button1 = namedButton("Button1", "Undo");
    Button1->setMinimumWidth(130);
    undoRow->addWidget(Button1);
    statement->addLayout(undoRow);

    auto* undone = new QVBoxLayout(TabSheet3);
    PageControl2 = withObjectName(new QTabWidget(TabSheet3), "PageControl2");
    TabSheet4 = withObjectName(new QWidget, "TabSheet4");
    TabSheet5 = withObjectName(new QWidget, "TabSheet5");
    PageControl2->addTab(TabSheet4, QStringLiteral("Transactions"));
    PageControl2->addTab(TabSheet5, QStringLiteral("G/L Distribution"));
    // The distribution page is the report's: it follows the chosen row but is not shown.
    PageControl2->setTabVisible(1, false);
    // A changed copy of the statement's titles: only column 5 differs. The setup must therefore
    // supply at least six titles, and seven for the amount in column 6 to be shown.
    QStringList undoneTitles = m_setup.statementTitles;
    undoneTitles[5] = QStringLiteral("Due date");
    DBGrid3 = undoGrid(TabSheet4, "DBGrid3", undoneTitles);
    (new QVBoxLayout(TabSheet4))->addWidget(DBGrid3);
    DBGrid4 = undoGrid(TabSheet5, "DBGrid4",
                       {QStringLiteral("Account"), QStringLiteral("Description"),
                        QStringLiteral("Debit"), QStringLiteral("Credit")});
    (new QVBoxLayout(TabSheet5))->addWidget(DBGrid4);
    undone->addWidget(PageControl2, 1);
    auto* printRow = new QHBoxLayout;
    printRow->addStretch();
    Button2 = namedButton("Button2", "Print report");
    Button2->setMinimumWidth(130);
    printRow->addWidget(Button2);
    undone->addLayout(printRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Help_btn = namedButton("Help_btn", "Help");
    Exit_btn = namedButton("Exit_btn", "Exit");
    for (QPushButton* b : {Help_btn, Exit_btn}) {
        b->setMinimumWidth(110);
        buttons->addWidget(b);
    }
    page->addLayout(buttons);

    // Holds one message per line, and message() finds them by line number, so the order of the
    // setup's memo has to agree with UndoLine.
    IntlStrings1 = messageMemo(central, m_setup.memo.join(QLatin1Char('\n')));

    connect(Button1, &QPushButton::clicked, this, guardedHandler(this, &TUndoScreen::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guardedHandler(this, &TUndoScreen::Button2Click));
    connect(Exit_btn, &QPushButton::clicked, this, &QWidget::close);
    registerReportKeys(windowActions());
    windowActions().connect(ScreenAction::Help,
                            [this] { showScreenHelp(m_setup.code + QStringLiteral("_frm")); });
    // Delete in the statement presses the undo button.
    windowActions().setKeys(ScreenAction::Delete, {QKeyCombination(Qt::Key_Delete)});
    windowActions().connect(ScreenAction::Delete, [this] { Button1Click(); });
    // The key works only while the statement has the focus; pressed in another list, it must not
    // start an undo.
    windowActions().setEnabledWhen(ScreenAction::Delete,
                                   [this] { return focusWidget() == DBGrid2; });
    connect(Help_btn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { windowActions().trigger(ScreenAction::Help); }); });
    // Connected only after the pages and grids exist. Adding the first page already changes the
    // current index, and the handler would then use grids that had not been created.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            guardedHandler(this, &TUndoScreen::PageControl1Change));
    connect(DBGrid1, &QTableWidget::itemSelectionChanged, this,
            guardedHandler(this, &TUndoScreen::showOwner));
    // Only the page is switched here; the double click has already selected the row, and with it
    // the owner.
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this,
            [this] { PageControl1->setCurrentIndex(1); });
    connect(DBGrid3, &QTableWidget::itemSelectionChanged, this,
            guardedHandler(this, &TUndoScreen::showJournalLines));
    resize(860, 560);
}

// Reads the memo control rather than the setup, so texts replaced in the control are the ones
// used. A line that does not exist gives an empty string.
QString TUndoScreen::message(int line) const {
    const QStringList lines = memoLines(IntlStrings1->toPlainText());
    return line >= 0 && line < lines.size() ? lines[line] : QString();
}

void TUndoScreen::FormActivate() {
    // Everything below happens once. Later calls return here, which is why other methods can call
    // this one freely.
    if (!firstActivation())
        return;
    const QString table = m_setup.code + MainLink.LangStr;
    TranslateForm(this, table);
    // A separate connection for the language tables, which ends with this function; the company's
    // data goes through m_company.
    Connection languages(languageConnectionString(MainLink.connection));
    m_report.translate(languages, languageTableName(table, MainLink.language, intlSetting()));
    // Has to come before the owners are read, as the data module works on this connection.
    m_company.open();
    m_owners = m_dm->owners();
    std::vector<QStringList> rows;
    for (const UndoOwner& o : m_owners)
        rows.push_back({o.code, o.name, o.phone});
    fillGrid(DBGrid1, rows);
    // Called directly because an empty list of owners raises no selection signal, and the currency
    // and the other grids still have to be set.
    showOwner();
    DBGrid1->setFocus();
}

// With nothing selected the current row is -1 and the code is empty, which the callers take as "no
// owner".
QString TUndoScreen::currentOwner() const {
    const int row = DBGrid1->currentRow();
    return row >= 0 && size_t(row) < m_owners.size() ? m_owners[size_t(row)].code : QString();
}

// Refreshes explicitly, since selecting the row that is already selected raises no signal.
void TUndoScreen::selectOwner(int row) {
    DBGrid1->selectRow(row);
    showOwner();
}

void TUndoScreen::showOwner() {
    const int row = DBGrid1->currentRow();
    // Comes before the lists are filled, because formatCurrency is given only the amount and
    // depends on the symbol chosen here. Without an owner, currency 0 is chosen.
    SelectCurrencySymbol(row >= 0 && size_t(row) < m_owners.size() ? m_owners[size_t(row)].currency
                                                                   : 0);
    showStatement();
    showUndone();
}

void TUndoScreen::showStatement() {
    const QString owner = currentOwner();
    // Without an owner the data module is not asked, and the grid is simply emptied.
    m_statement = owner.isEmpty() ? std::vector<UndoItem>{} : m_dm->statement(owner);
    std::vector<QStringList> rows;
    for (const UndoItem& i : m_statement) {
        // The type's position is also its line in the memo, which gives the name in the screen's
        // language. An unknown type leaves the cell empty.
        const std::optional<int> type = undoTypeLine(i.type);
        rows.push_back({i.owner, i.invoice, i.ref, dateText(i.date),
                        type ? message(*type) : QString(), dateText(i.dueDate),
                        formatCurrency(i.amount)});
    }
    // Column 6 holds the amount and is the only one aligned to the right.
    fillGrid(DBGrid2, rows, {6});
}

void TUndoScreen::showUndone() {
    const QString owner = currentOwner();
    m_undone = owner.isEmpty() ? std::vector<UndoneItem>{} : m_dm->undone(owner);
    std::vector<QStringList> rows;
    for (const UndoneItem& i : m_undone) {
        const std::optional<int> type = undoTypeLine(i.type);
        rows.push_back({i.owner, i.invoice, i.ref, dateText(i.date),
                        type ? message(*type) : QString(), dateText(i.dueDate),
                        formatCurrency(i.amount)});
    }
    fillGrid(DBGrid3, rows, {6});
    // Needed as well as the signal: an empty list, or one whose first row stays selected, may
    // raise none, and the lines of the previous transaction would remain.
    showJournalLines();
}

// Reads the lines of the current undone transaction each time it is called. With no current row
// the grid ends up empty.
void TUndoScreen::showJournalLines() {
    const int row = DBGrid3->currentRow();
    std::vector<QStringList> rows;
    if (row >= 0 && size_t(row) < m_undone.size())
        for (const UndoneJournalLine& l : m_dm->journalOf(m_undone[size_t(row)]))
            rows.push_back({QString::number(l.account), l.description, formatAmount(l.debit),
                            formatAmount(l.credit)});
    fillGrid(DBGrid4, rows, {2, 3});
}

void TUndoScreen::PageControl1Change() {
    const int row = DBGrid1->currentRow();
    // The currency symbol is not kept by this window, so it is chosen again for the current owner
    // when the page changes.
    SelectCurrencySymbol(row >= 0 && size_t(row) < m_owners.size() ? m_owners[size_t(row)].currency
                                                                   : 0);
    switch (PageControl1->currentIndex()) {
    case 0:
        DBGrid1->setFocus();
        break;
    case 1:
        DBGrid2->setFocus();
        break;
    default:
        // Returns to the list of transactions, the inner page that contains the grid about to get
        // the focus.
        PageControl2->setCurrentIndex(0);
        DBGrid3->setFocus();
        break;
    }
}

// Asks for confirmation, undoes the chosen transaction and then rereads the lists. A "no" leaves
// before the data module is called.
void TUndoScreen::Button1Click() {
    FormActivate();
    if (!askYesNo(message(int(UndoLine::Confirm)), this))
        return;
    const int row = DBGrid2->currentRow();
    const UndoItem selected =
        row >= 0 && size_t(row) < m_statement.size() ? m_statement[size_t(row)] : UndoItem{};
    // The result is either a refusal or a completed undo. The session's record locks are passed
    // along for the data module to use.
    const auto outcome = m_dm->undo(selected, &sessionRecordLocks());
    // After a refusal the grids are not reloaded, so the user's selection stays where it was.
    if (std::holds_alternative<UndoRefusal>(outcome)) {
        showInformation(message(int(UndoLine::Refused)), this);
        DBGrid2->setFocus();
        return;
    }
    // An undo affects both lists, so both are read again; refilling puts the selection back on the
    // first row.
    showStatement();
    showUndone();
    DBGrid2->setFocus();
}

// Collects the current owner's undone transactions with their journal lines and generates the
// document without showing it, which keeps the result apart from the preview.
report::RenderedDocument TUndoScreen::render() {
    FormActivate();
    const int row = DBGrid1->currentRow();
    const UndoOwner owner =
        row >= 0 && size_t(row) < m_owners.size() ? m_owners[size_t(row)] : UndoOwner{};
    // Filled in the order of m_undone, one list per item even if it is empty, because setRows
    // pairs the two by index.
    std::vector<std::vector<UndoneJournalLine>> lines;
    for (const UndoneItem& i : m_undone)
        lines.push_back(m_dm->journalOf(i));
    QStringList types;
    for (int line = int(UndoLine::Sale); line <= int(UndoLine::Payment); ++line)
        types << message(line);
    m_report.setRows(owner, m_undone, lines, types);
    // MAX returns one row even when ctrl is empty. The value is then null and becomes 0, which
    // keeps the ordinary tax captions.
    const int taxSystem =
        m_company.scalar(QStringLiteral("SELECT MAX(Ctrl_TaxSystem) FROM ctrl")).toInt();
    // Runs after the translation done in FormActivate, so the tax titles chosen here win.
    m_report.prepare(ModuleLink.comp_name, ModuleLink.user, taxSystem, MainLink.language);
    return report::ReportEngine().generate(m_report.report());
}

void TUndoScreen::Button2Click() {
    report::RenderedDocument doc = render();
    // If a showDocument function has been set, it receives the document and the preview is not
    // opened.
    if (showDocument) {
        showDocument(m_report.report(), doc);
        return;
    }
    // The preview takes over the document but only points to the report, which belongs to this
    // window and outlives the modal dialog.
    report::TReportPreview preview(this, &m_report.report(), std::move(doc), MainLink.language);
    preview.exec();
}

void TUndoScreen::FormKeyDown(QKeyEvent* key) {
    // Enter in the list of owners opens the chosen one's statement.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && focusWidget() == DBGrid1) {
        // Changing the page also runs PageControl1Change, which moves the focus to the statement.
        PageControl1->setCurrentIndex(1);
        // Marks the key as handled; returning here keeps it from the general key handling below.
        key->accept();
        return;
    }
    TfrmVeltMain::FormKeyDown(key);
}

} // namespace orvel::ledger
