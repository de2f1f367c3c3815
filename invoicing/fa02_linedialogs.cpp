/*
 * Connects the invoice entry screen's line grid to its keys, its pop-up menu and three dialogs
 * kept for the life of the screen. Grid events and menu actions reach Fa02LineGrid, which works on
 * the current line of the Tfa02_dm dataset and opens a dialog where the user must answer. A state
 * change of that dataset raises m_lineTouched, and leaving the grid then asks for a missing cost
 * and checks the credit limit. FormActivate has to run once, with the lines dataset open, before
 * any of this works, and startDocument resets the department and the flag for each document.
 */
#include "invoicing/fa02_linedialogs.h"

#include "forms/datasetmodel.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/dataset.h"
#include "foundation/linksection.h"
#include "inventory/linepricing.h"
#include "inventory/productkey.h"
#include "invoicing/fa020_dialogs.h"
#include "invoicing/fa02_dm.h"
#include "invoicing/fa02_frm.h"
#include "invoicing/fa02_lines.h"
#include "invoicing/settaxable_frm.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::invoicing {

// ---- "Change sales account" -------------------------------------------------------------------

TChange_account::TChange_account(Connection& company, Tfa02_dm& dm, QWidget* parent)
    : ChangeSalesAccountDialog("TChange_account", parent), m_company(company), m_dm(dm) {
    resize(360, 100);
}

// Loads the box from the current line on each showing, because the dialog object is reused. With
// no line the box is empty, and DBEdit1Exit then refuses it until an account is entered.
void TChange_account::FormShow() {
    Dataset& lines = m_dm.lines();
    const bool onLine = lines.active() && !lines.isEmpty();
    DBEdit1->setText(
        onLine ? QString::number(lines.field(QStringLiteral("Fadet_sales_accnt")).asInteger())
               : QString());
    DBEdit1->setFocus();
    DBEdit1->selectAll();
}

// A result of 0 from pickAccount counts as no choice and leaves box and line as they were. A
// chosen account goes into the line at once, before Ok, and the line stays in the edit state until
// Button1Click posts it or Changecost1Click ends the edit after the dialog.
void TChange_account::Search_btnClick() {
    Dataset& lines = m_dm.lines();
    if (const int account = pickAccount(this)) {
        DBEdit1->setText(QString::number(account));
        if (lines.active() && !lines.isEmpty()) {
            // Only a line at rest is put into edit; one already being edited or inserted keeps its
            // state and its pending values.
            if (lines.state() == Dataset::State::Browse)
                lines.edit();
            lines.field(QStringLiteral("Fadet_sales_accnt")).setAsInteger(account);
        }
    }
    DBEdit1->setFocus();
}

bool TChange_account::DBEdit1Exit() {
    bool ok = false;
    const int account = DBEdit1->text().trimmed().toInt(&ok);
    // Blank or non-numeric text fails the conversion, so the query is not run for it; otherwise an
    // invalid result from scalar means that glm has no such account.
    if (!ok ||
        !m_company.scalar(QStringLiteral("SELECT 1 FROM glm WHERE Glm_account = ?"), {account})
             .isValid()) {
        showInformation(msg("fa02.accountNotOnFile"), this);
        DBEdit1->setFocus();
        return false;
    }
    return true;
}

void TChange_account::Button1Click() {
    Dataset& lines = m_dm.lines();
    // The check comes before the line is touched, so a refused account leaves both the line and
    // the dialog as they are. It also proves that the text converts, which is why the conversion
    // below needs no ok flag.
    if (!DBEdit1Exit())
        return;
    if (lines.active() && !lines.isEmpty()) {
        if (lines.state() == Dataset::State::Browse)
            lines.edit();
        lines.field(QStringLiteral("Fadet_sales_accnt"))
            .setAsInteger(DBEdit1->text().trimmed().toInt());
        lines.post();
    }
    accept();
}

// ---- "Previous invoices for client and product" -----------------------------------------------

TRecent_frm::TRecent_frm(Connection& company, QWidget* parent)
    : TfrmSubVeltMain(parent), m_company(company) {
    setObjectName(QStringLiteral("TRecent_frm"));
    setWindowTitle(QStringLiteral("Previous invoices for client and product"));
    auto* page = new QVBoxLayout(this);
    auto* subject = new QGridLayout;
    Label1 = namedLabel("Label1", "Client:");
    Label2 = namedLabel("Label2", "Product:");
    DBText1 = withObjectName(new QLabel(this), "DBText1");
    DBText2 = withObjectName(new QLabel(this), "DBText2");
    subject->addWidget(Label1, 0, 0);
    subject->addWidget(DBText1, 0, 1);
    subject->addWidget(Label2, 1, 0);
    subject->addWidget(DBText2, 1, 1);
    subject->setColumnStretch(1, 1);
    page->addLayout(subject);
    DBGrid1 = withObjectName(new QTableWidget(0, 6, this), "DBGrid1");
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Invoice"), QStringLiteral("Date"),
                                        QStringLiteral("Price"), QStringLiteral("Shipped"),
                                        QStringLiteral("Discount"), QStringLiteral("P.O.")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    page->addWidget(DBGrid1, 1);
    btnOk = namedButton("btnOk", "OK");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    page->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    resize(620, 360);
}

// Must be called before FormActivate, which queries with the client and product codes kept here.
// The client is trimmed for display only; the stored codes stay as passed.
void TRecent_frm::setSubject(const QString& client, const QString& lineCode,
                             const QString& itemCode, const QString& description) {
    m_client = client;
    m_line = lineCode;
    m_item = itemCode;
    DBText1->setText(client.trimmed());
    DBText2->setText(description);
}

// Reads the invoices again on each call, so a reused dialog shows the present subject. Without
// matching rows the grid is left empty.
void TRecent_frm::FormActivate() {
    const QList<PriorInvoiceLine> rows = readPriorInvoices(m_company, m_client, m_line, m_item);
    // Going through zero rows makes the table delete the cells of the previous subject before the
    // new rows are made.
    DBGrid1->setRowCount(0);
    DBGrid1->setRowCount(static_cast<int>(rows.size()));
    const QLocale locale;
    // The items are created without an owner; setItem hands each one to the table, which deletes
    // it later.
    const auto cell = [](const QString& text, bool number) {
        auto* item = new QTableWidgetItem(text);
        if (number)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return item;
    };
    for (int r = 0; r < rows.size(); ++r) {
        const PriorInvoiceLine& l = rows[r];
        DBGrid1->setItem(r, 0, cell(l.invoice, false));
        DBGrid1->setItem(r, 1, cell(locale.toString(l.date, QLocale::ShortFormat), false));
        DBGrid1->setItem(r, 2, cell(locale.toString(l.price, 'f', 2), true));
        // Ten significant digits without padding keep quantities short: 3 shows as 3 and 2.5 as
        // 2.5, where the price format above would give 3.00 and 2.50.
        DBGrid1->setItem(r, 3, cell(locale.toString(l.shipped, 'g', 10), true));
        DBGrid1->setItem(r, 4, cell(locale.toString(l.discount, 'g', 10), true));
        DBGrid1->setItem(r, 5, cell(l.po, false));
    }
}

// ---- "Cost" ------------------------------------------------------------------------------------

TfrmNonstock::TfrmNonstock(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("TfrmNonstock"));
    setWindowTitle(QStringLiteral("Cost"));
    auto* page = new QVBoxLayout(this);
    Label1 = namedLabel("Label1", "Unit cost");
    Edit1 = withObjectName(new QLineEdit(this), "Edit1");
    Edit1->setAlignment(Qt::AlignRight);
    Edit1->setMaximumWidth(120);
    auto* row = new QHBoxLayout;
    row->addWidget(Label1);
    row->addWidget(Edit1);
    row->addStretch();
    page->addLayout(row);
    OKBtn = namedButton("OKBtn", "OK");
    OKBtn->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    page->addLayout(buttons);
    // Ok runs the number check itself and accepts only when it passes, so cost() holds the typed
    // number once the dialog has been accepted.
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        if (FormClose())
            accept();
    });
    resize(280, 90);
}

// Resets the cost and the text on each call, since the one dialog serves every line. With an item
// code the label and box are hidden, but the text is still "0.00", so FormClose passes and the
// cost is 0.
void TfrmNonstock::FormShow(const QString& itemCode) {
    m_cost = 0;
    Edit1->setText(QStringLiteral("0.00"));
    const bool withoutProduct = itemCode.trimmed().isEmpty();
    Label1->setVisible(withoutProduct);
    Edit1->setVisible(withoutProduct);
    Edit1->setFocus();
    Edit1->selectAll();
}

// The single check behind Ok, Esc and the close box. m_cost changes only on success; after a
// refusal the box is back on "0.00", so closing again without typing is accepted as a cost of 0.
bool TfrmNonstock::FormClose() {
    const std::optional<double> cost = typedUnitCost(Edit1->text());
    if (!cost) {
        showInformation(msg("fa02.costNotANumber"), this);
        Edit1->setText(QStringLiteral("0.00"));
        Edit1->setFocus();
        Edit1->selectAll();
        return false;
    }
    m_cost = *cost;
    return true;
}

void TfrmNonstock::closeEvent(QCloseEvent* e) {
    if (!FormClose()) {
        // Ignoring the event keeps the window open, so the user can correct the number.
        e->ignore();
        return;
    }
    TfrmSubVeltMain::closeEvent(e);
}

// Esc closes the dialog as its close box does: through the number check.
void TfrmNonstock::reject() {
    if (FormClose())
        TfrmSubVeltMain::reject();
}

namespace {

// Column names come in the case the engine gives them.
bool sameColumn(const QString& column, const char* name) {
    return column.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

// ---- The line grid -----------------------------------------------------------------------------

Fa02LineGrid::Fa02LineGrid(Tfa02_frm& frm, Connection& company, Tfa02_dm& dm)
    : QObject(&frm), m_frm(frm), m_company(company), m_dm(dm) {
    setObjectName(QStringLiteral("Fa02LineGrid"));
    DepartmentLabel = namedLabel("DepartmentLabel", "Department");
    Department = withObjectName(new QLineEdit(&frm), "Department");
    Department->setMaxLength(10);
    Department->setMaximumWidth(90);
    Department->setText(QStringLiteral("0"));
    StockStatus = new QLabel(&frm);
    StockStatus->setContentsMargins(0, 0, 8, 0);
    // A permanent widget sits at the right of the status bar and is not covered by temporary
    // status messages.
    frm.StatusBar1->addPermanentWidget(StockStatus);

    PopupMenu1 = withObjectName(new QMenu(&frm), "PopupMenu1");
    Changecost1 = PopupMenu1->addAction(QStringLiteral("Change sales account"));
    Changecost1->setObjectName(QStringLiteral("Changecost1"));
    Displaypriorinvoicesforclient1 =
        PopupMenu1->addAction(QStringLiteral("Display prior invoices for client"));
    Displaypriorinvoicesforclient1->setObjectName(QStringLiteral("Displaypriorinvoicesforclient1"));
    Settaxcode1 = PopupMenu1->addAction(QStringLiteral("Set tax codes"));
    Settaxcode1->setObjectName(QStringLiteral("Settaxcode1"));
    Pricelist1 = withObjectName(PopupMenu1->addMenu(QStringLiteral("Price list")), "Pricelist1");
    // The levels run from 1 to 9 while the arrays start at 0, so level 1 is in element 0. Each
    // action captures its own n by value and passes it on as the price level.
    for (int n = 1; n <= 9; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        priceLists[i] = Pricelist1->addMenu(QString::number(n));
        priceLists[i]->setObjectName(QStringLiteral("N%1").arg(n));
        priceListItems[i] = priceLists[i]->addAction(QString::number(n));
        priceListItems[i]->setObjectName(QStringLiteral("N%11").arg(n));
        connect(priceListItems[i], &QAction::triggered, this,
                [this, n] { runGuarded([this, n] { priceListClick(n); }); });
    }
    connect(Changecost1, &QAction::triggered, this,
            guardedHandler(this, &Fa02LineGrid::Changecost1Click));
    connect(Displaypriorinvoicesforclient1, &QAction::triggered, this,
            guardedHandler(this, &Fa02LineGrid::Displaypriorinvoicesforclient1Click));
    connect(Settaxcode1, &QAction::triggered, this,
            guardedHandler(this, &Fa02LineGrid::Settaxcode1Click));

    // The dialogs are built once and reused, so each handler has to load them with the current
    // line before it opens them.
    ChangeAccountForm = new TChange_account(company, dm, &frm);
    RecentForm = new TRecent_frm(company, &frm);
    NonstockForm = new TfrmNonstock(&frm);

    TVeltranaDBGrid* grid = frm.DBGrid3;
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& at) {
        // The menu opens only over an open document with the grid enabled. The position arrives in
        // viewport coordinates, hence the mapping through the viewport and not through the grid,
        // whose headers would shift it.
        if (m_frm.documentOpen() && grid->isEnabled())
            PopupMenu1->popup(grid->viewport()->mapToGlobal(at));
    });
    // The filter sees the grid's key presses before the grid does, and also tells when the grid is
    // enabled or disabled.
    grid->installEventFilter(this);
    // editingFinished comes on Enter as well as on loss of focus, so DepartmentExit can run while
    // the cursor is still in the box.
    connect(Department, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Fa02LineGrid::DepartmentExit));
    // The grid is left for another control of the screen; a dialog or another window taking
    // the focus (the product list, a message) does not leave it.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // A cell editor is a child of the grid, so moving between grid and editor is not an exit.
        // The new control is null when the application loses the focus, and that is no exit
        // either.
        if (inGrid(old) && now && !inGrid(now) && now->window() == m_frm.window())
            runGuarded([this, now] { DBGrid3Exit(now); });
    });
}

Fa02LineGrid::~Fa02LineGrid() = default;

// To be called once: each call would add all the connections again, and the handlers would then
// run twice for one event.
void Fa02LineGrid::FormActivate(const QString& languageTable) {
    Dataset& lines = m_dm.lines(); // open from here on
    // Any state other than Browse counts as a change, including edits made by this class itself;
    // the methods that make such edits clear the flag afterwards.
    connect(&lines, &Dataset::stateChanged, this, [this] {
        if (m_dm.lines().state() != Dataset::State::Browse)
            m_lineTouched = true;
    });
    connect(&lines, &Dataset::currentRowChanged, this,
            [this](int) { runGuarded([this] { showStockStatus(); }); });
    // The status has to follow a change within the line, such as another product, as well as a
    // move to another line. The row number is ignored because the figures are those of the current
    // line.
    connect(&lines, &Dataset::rowChanged, this,
            [this](int) { runGuarded([this] { showStockStatus(); }); });
    for (QWidget* dialog :
         std::initializer_list<QWidget*>{ChangeAccountForm, RecentForm, NonstockForm})
        TranslateForm(dialog, languageTable);
    const QStringList names = inventory::readPriceLevelNames(m_company);
    for (int n = 1; n <= 9; ++n) {
        // value() gives an empty string past the end of the list, so a level without a name keeps
        // its number as caption.
        const QString name = names.value(n - 1);
        priceLists[static_cast<size_t>(n - 1)]->setTitle(name.isEmpty() ? QString::number(n)
                                                                        : name);
    }
    // Esc in an open cell editor closes it keeping the text typed (the editor's own Esc would
    // throw the text away).
    if (QAbstractItemDelegate* cells = m_frm.DBGrid3->itemDelegate())
        connect(cells, &QAbstractItemDelegate::closeEditor, this,
                [this, cells](QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
                    // RevertModelCache is the hint the standard delegate sends for Esc, where no
                    // commit precedes the closing. The text is therefore written into the model
                    // here; the other hints need no such help.
                    const QModelIndex at = m_frm.DBGrid3->currentIndex();
                    if (hint == QAbstractItemDelegate::RevertModelCache && editor && at.isValid())
                        runGuarded(
                            [&] { cells->setModelData(editor, m_frm.DBGrid3->model(), at); });
                });
    // The grid's cell selection decides the core flag's read-only rule.
    if (QItemSelectionModel* selection = m_frm.DBGrid3->selectionModel())
        connect(selection, &QItemSelectionModel::currentColumnChanged, this,
                [this](const QModelIndex& now) { DBGrid3ColEnter(now.column()); });
}

void Fa02LineGrid::startDocument() {
    Department->setText(QStringLiteral("0"));
    // Setting the text from code does not emit editingFinished, so the data module has to be told
    // of department 0 separately.
    m_dm.setDepartment(0);
    StockStatus->clear();
    // A flag left over from the previous document would make the first exit from the grid ask and
    // warn without a change.
    m_lineTouched = false;
}

bool Fa02LineGrid::inGrid(const QWidget* w) const {
    return w && (w == m_frm.DBGrid3 || m_frm.DBGrid3->isAncestorOf(w));
}

// Null when the grid has no binding or its model is not a DatasetModel; callers must test for it.
DatasetModel* Fa02LineGrid::columns() const {
    DataBinding* binding = m_frm.DBGrid3->DataSource();
    return binding ? qobject_cast<DatasetModel*>(binding->model()) : nullptr;
}

// An empty string stands for no usable cell. It matches no column name, so the F2 test in gridKey
// then fails and clearSelectedCell does nothing.
QString Fa02LineGrid::columnOfCurrentCell() const {
    DatasetModel* model = columns();
    const QModelIndex at = m_frm.DBGrid3->currentIndex();
    if (!model || !at.isValid())
        return {};
    const Field* f = model->fieldAt(at.column());
    return f ? f->name() : QString();
}

bool Fa02LineGrid::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_frm.DBGrid3 && event->type() == QEvent::KeyPress)
        return gridKey(static_cast<QKeyEvent*>(event));
    // The department is typed while the lines are: in the entry state.
    if (watched == m_frm.DBGrid3 && event->type() == QEvent::EnabledChange)
        Department->setEnabled(m_frm.DBGrid3->isEnabled());
    return QObject::eventFilter(watched, event);
}

// Returns true to swallow the key and false to let the grid handle it. F2 is taken only in the two
// product code columns; elsewhere it goes on to the grid.
bool Fa02LineGrid::gridKey(QKeyEvent* key) {
    if (!m_frm.documentOpen())
        return false;
    // Keys on the numeric pad carry an extra modifier; without removing it, the pad's Delete would
    // not count as unmodified.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_Escape)
        return true; // swallowed: the line being edited stays
    const QString column = columnOfCurrentCell();
    if (key->key() == Qt::Key_F2 && mods == Qt::NoModifier &&
        (sameColumn(column, "Fadet_line_code") || sameColumn(column, "Fadet_item_code"))) {
        runGuarded([this] { DBGrid3EditButtonClick(); });
        return true;
    }
    if (key->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
        runGuarded([this] { clearSelectedCell(); });
        return true;
    }
    return false;
}

// Opens the product list on the line's present product and writes the choice back. The line is
// left in the edit state, so the user can go on typing in it.
void Fa02LineGrid::DBGrid3EditButtonClick() {
    Dataset& lines = m_dm.lines();
    if (!m_frm.documentOpen() || !lines.active())
        return;
    const QString line =
        lines.isEmpty() ? QString() : lines.field(QStringLiteral("Fadet_line_code")).asString();
    const QString item =
        lines.isEmpty() ? QString() : lines.field(QStringLiteral("Fadet_item_code")).asString();
    const QString start = line.trimmed().isEmpty() ? item : inventory::padLineCode(line) + item;
    // The list offers Add/Edit (the user's detail right), so the first product of a new
    // company can be added from the line it is wanted on.
    const QString chosen = pickCode(PickKind::Product, {.company = &m_company,
                                                        .owner = &m_frm,
                                                        .preset = start,
                                                        .hideAdd = false,
                                                        .presetMeansNone = true});
    // Returning before appendLine means that a cancelled list adds no empty line to the document.
    if (chosen.isEmpty())
        return;
    if (lines.isEmpty())
        m_frm.appendLine();
    if (lines.state() == Dataset::State::Browse)
        lines.edit();
    // The item code is emptied first and the line code set before the item code, so that the
    // line is filled as a new product.
    lines.field(QStringLiteral("Fadet_item_code")).setValue(QString());
    // The first three characters are the line code and the rest is the item code: "AB X100" gives
    // "AB " and "X100".
    lines.field(QStringLiteral("Fadet_line_code")).setAsString(chosen.left(3));
    lines.field(QStringLiteral("Fadet_item_code")).setAsString(chosen.mid(3));
}

void Fa02LineGrid::clearSelectedCell() {
    Dataset& lines = m_dm.lines();
    if (!lines.active() || lines.isEmpty())
        return;
    const QString column = columnOfCurrentCell();
    if (column.isEmpty())
        return;
    Field& f = lines.field(column);
    // The total is refused by name, whatever its read-only state. The core flag is refused through
    // readOnly(), because DBGrid3ColEnter locks it while the selection is in its column.
    if (f.readOnly() || sameColumn(column, "Fadet_total"))
        return;
    if (lines.state() == Dataset::State::Browse)
        lines.edit();
    // Amounts with a text handler are cleared as if the user had emptied the cell, so the handler
    // runs. Strings, blobs and amounts without a handler are simply cleared.
    const bool amount = f.type() != FieldType::String && f.type() != FieldType::Blob;
    if (amount && f.OnSetText)
        f.setAsString(QString()); // through the line's rule: totals follow
    else
        f.clear();
    lines.checkBrowseMode();
}

// Makes the core flag read-only while its own column is selected and writable again from any other
// column. Without a model or field the flag is left writable.
void Fa02LineGrid::DBGrid3ColEnter(int column) {
    DatasetModel* model = columns();
    const Field* f = model ? model->fieldAt(column) : nullptr;
    m_dm.lines()
        .field(QStringLiteral("Fadet_core"))
        .setReadOnly(f && sameColumn(f->name(), "Fadet_core"));
}

// Does its work only when the lines have changed since the last exit, so walking through the grid
// without a change neither asks nor warns. The cost comes first, then the end of the edit, then
// the credit check on the resulting document.
void Fa02LineGrid::DBGrid3Exit(QWidget* next) {
    Dataset& lines = m_dm.lines();
    if (!m_frm.documentOpen() || !lines.active() || lines.isEmpty() || !m_lineTouched)
        return;
    // Cleared before the dialog opens, so that focus changes during it cannot start the same
    // questions again.
    m_lineTouched = false;
    // Only a line without a product (nothing to cost it from) asks for its cost, once. The
    // control the user was going to has the focus again after the answer, so what is typed
    // next goes where the user meant it to.
    if (asksNonStockCost(m_dm)) {
        // The control may be destroyed while the dialog is open; the QPointer is then null and the
        // focus step is skipped.
        const QPointer<QWidget> goingTo = next;
        NonstockForm->FormShow(lines.field(QStringLiteral("Fadet_item_code")).asString());
        execModal(*NonstockForm);
        // The cost is stored even when it is 0. The field is then no longer null, which is what
        // keeps asksNonStockCost from asking again for this line.
        setNonStockCost(m_dm, NonstockForm->cost());
        if (goingTo && goingTo->isEnabled() && goingTo->isVisible()) {
            m_frm.activateWindow();
            goingTo->setFocus(Qt::OtherFocusReason);
        }
    }
    lines.checkBrowseMode();
    if (const std::optional<QString> warning = creditLimitWarning(m_company, m_dm))
        showInformation(*warning, &m_frm);
    // Storing the cost put the line into edit and raised the flag again through stateChanged;
    // without this reset the next exit would repeat the credit check with nothing changed.
    m_lineTouched = false;
}

// Takes the typed department into the data module and, with a document open, into the accounts of
// its lines. Text that is not a whole number brings the focus back without a message and changes
// nothing.
void Fa02LineGrid::DepartmentExit() {
    QWidget* next = QApplication::focusWidget();
    // A user on the way to Cancel or Exit is not held in the box, and the lines are not rewritten.
    if (next == m_frm.Cancel_btn || next == m_frm.Exit_btn)
        return;
    const std::optional<int> department = typedDepartment(Department->text());
    if (!department) {
        Department->setFocus();
        return;
    }
    m_dm.setDepartment(*department);
    if (!m_frm.documentOpen() || !m_dm.lines().active())
        return;
    applyDepartment(m_company, m_dm.lines(), *department);
    // applyDepartment edits the lines and so raises the flag; those edits are not the user's and
    // must not trigger the questions of DBGrid3Exit.
    m_lineTouched = false;
}

// Opens the sales account dialog on the current line. Any open edit is ended before the dialog,
// and again after it, since an account picked from the list leaves the line in edit even when the
// dialog is not confirmed with Ok.
void Fa02LineGrid::Changecost1Click() {
    Dataset& lines = m_dm.lines();
    if (!m_frm.documentOpen() || lines.isEmpty())
        return;
    lines.checkBrowseMode();
    ChangeAccountForm->FormShow();
    execModal(*ChangeAccountForm);
    lines.checkBrowseMode();
}

void Fa02LineGrid::Displaypriorinvoicesforclient1Click() {
    Dataset& lines = m_dm.lines();
    if (!m_frm.documentOpen() || lines.isEmpty())
        return;
    lines.checkBrowseMode();
    // The subject has to be set first, then FormActivate reads its invoices, and only then is the
    // dialog shown.
    RecentForm->setSubject(m_dm.header().field(QStringLiteral("Fahdr_client")).asString(),
                           lines.field(QStringLiteral("Fadet_line_code")).asString(),
                           lines.field(QStringLiteral("Fadet_item_code")).asString(),
                           lines.field(QStringLiteral("Fadet_desc")).asString());
    RecentForm->FormActivate();
    execModal(*RecentForm);
}

void Fa02LineGrid::Settaxcode1Click() {
    Dataset& lines = m_dm.lines();
    if (!m_frm.documentOpen() || lines.isEmpty())
        return;
    lines.checkBrowseMode();
    // Unlike the other dialogs this one is built for each call, on the live lines dataset. Its
    // changes of a tax flag come back through the callback to the data module.
    TfrmSetTaxable dialog(
        lines, m_dm.taxSetup(), fa02Text(Fa02Line::CaptionTax1), fa02Text(Fa02Line::CaptionTax2),
        [this](int tax, bool on) { m_dm.setTaxFlag(tax, on); }, QStringLiteral("fa02"), &m_frm);
    dialog.FormShow();
    execModal(dialog);
}

// The level is the menu number, 1 to 9, not an array index. A pending edit is ended before the
// data module prices at that level.
void Fa02LineGrid::priceListClick(int level) {
    Dataset& lines = m_dm.lines();
    if (!m_frm.documentOpen() || lines.isEmpty())
        return;
    lines.checkBrowseMode();
    m_dm.priceAtLevel(level);
}

// Runs on each row move and row change. Without an open document the label is emptied, so no
// figures of an earlier line remain; a line without stock figures gives an empty text as well.
void Fa02LineGrid::showStockStatus() {
    if (!m_frm.documentOpen() || !m_dm.lines().active()) {
        StockStatus->clear();
        return;
    }
    StockStatus->setText(stockStatusText(m_dm.stockFigures()));
}

} // namespace orvel::invoicing
