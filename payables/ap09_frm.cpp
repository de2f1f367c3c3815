/*
 * Runs the cheque screen, whose pages create and report the cheque list, edit its cheques one by
 * one, and print, number and post them. One working copy, m_cheque, carries the edit page:
 * moveTo() loads it, the show functions write it to the boxes, collect() reads the boxes back, and
 * Buttonsave() checks and saves it through the data module's records. The flags m_editing and
 * m_filling decide whether a handler acts on a change or ignores it as the screen's own drawing.
 * FormActivate() has to open the data module before the lists, banks and cheques can be read. Two
 * dialogs serve the screen: the invoice picker and the question that ends a print run.
 */
#include "payables/ap09_frm.h"

#include "forms/databinding.h"
#include "forms/dateedit.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/perioddialogs.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "layouts/layoutreader.h"
#include "payables/chequereport.h"
#include "payables/chequerun.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/engine.h"
#include "report/preview.h"
#include "shell/modal.h"
#include "shell/screenregistry.h"
#include "report/printersettings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::payables {

// The cheque list under the navigator: it moves the screen over its cheques and hands the
// navigator's other buttons to the screen's handlers.
class ChequeListBinding : public DataBinding {
public:
    // The screen stays the owner of the position. This object keeps a copy in m_index, refreshed
    // through changed(), and holds a reference to the screen, so it must not outlive it.
    explicit ChequeListBinding(Tap09_frm& screen) : m_screen(screen) {}
    // Adding and editing both report Edit, because Buttonadd() and Buttonedit() set the same
    // m_editing flag.
    State state() const override {
        if (m_screen.isEditing())
            return State::Edit;
        return State::Browse;
    }
    // With no cheques the index is -1 and the count 0, so bof() holds by -1 <= 0 and eof() by -1
    // >= -1: the navigator sees both ends at once.
    bool bof() const override { return m_index <= 0; }
    bool eof() const override { return m_index >= m_screen.chequeCount() - 1; }
    // The navigator needs positions and commands, not field values, so reading gives an empty
    // value and writing does nothing. The boxes of the edit page are filled by showCheque()
    // instead.
    QVariant value(const QString&) const override { return {}; }
    void setText(const QString&, const QString&) override {}
    void first() override { go(0); }
    void prior() override { go(m_index - 1); }
    void next() override { go(m_index + 1); }
    void last() override { go(m_screen.chequeCount() - 1); }
    void insert() override { m_screen.Buttonadd(); }
    void remove() override { m_screen.Buttondelete(); }
    void edit() override { m_screen.Buttonedit(); }
    void cancel() override { m_screen.Buttoncancel_(); }
    void refresh() override {}
    // Called from updateEditButtons() after each move or change of mode. The index is stored
    // before the signal goes out, so that a listener asking bof() or eof() gets the new position.
    void changed(int index) {
        m_index = index;
        emit recordChanged();
    }

protected:
    void doPost() override { m_screen.Buttonsave(); }

private:
    // Moves outside the list are dropped here, so prior() and next() need no check of their own.
    // On an empty list first() asks for 0 and last() for -1, and both are refused.
    void go(int index) {
        if (index < 0 || index >= m_screen.chequeCount())
            return;
        m_screen.moveTo(index);
    }
    Tap09_frm& m_screen;
    // Stays -1 until the screen reports its first position.
    int m_index = -1;
};

namespace {

// Column numbers of DBGrid1, counted from 0. The order must match the header labels set in
// buildEditPage(), since showLines() and GridCellChanged() address cells by these values.
enum GridColumn {
    InvoiceColumn,
    DateColumn,
    DueColumn,
    AmountColumn,
    DiscountColumn,
    PaymentColumn
};

// The names of the distribution boxes: account and amount of lines 1 to 10.
const char* const AccountBoxNames[ChequeDistributionLines] = {
    "VeltranaDBEdit8",  "VeltranaDBEdit33", "VeltranaDBEdit35", "VeltranaDBEdit37",
    "VeltranaDBEdit39", "VeltranaDBEdit41", "VeltranaDBEdit43", "VeltranaDBEdit45",
    "VeltranaDBEdit47", "VeltranaDBEdit49"};
// Entry i belongs to the same distribution line as entry i of AccountBoxNames, so the two tables
// must keep the same order.
const char* const AmountBoxNames[ChequeDistributionLines] = {
    "VeltranaDBEdit32", "VeltranaDBEdit34", "VeltranaDBEdit36", "VeltranaDBEdit38",
    "VeltranaDBEdit40", "VeltranaDBEdit42", "VeltranaDBEdit44", "VeltranaDBEdit46",
    "VeltranaDBEdit48", "VeltranaDBEdit50"};
// The account list buttons of lines 4 to 10.
const char* const AccountButtonNames[7] = {"SearchAccountBtn", "BitBtn3", "BitBtn4", "BitBtn5",
                                           "BitBtn6",          "BitBtn9", "BitBtn10"};
// Same order as the captions and lengths in buildEditPage() and the value lists in showCheque()
// and collect(). Moving one entry means moving it in each of them, or a payee field lands in the
// wrong box.
const char* const PayeeNames[7] = {"VeltranaDBEdit1", "VeltranaDBEdit2", "VeltranaDBEdit3",
                                   "VeltranaDBEdit4", "VeltranaDBEdit5", "VeltranaDBEdit6",
                                   "VeltranaDBEdit7"};

QToolButton* searchButton(QWidget* parent, const char* name, const char* hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(searchIcon());
    b->setToolTip(QString::fromLatin1(hint));
    return b;
}

// A maxLength of 0 leaves Qt's own limit in place, as the read-only total box VeltranaDBEdit10
// does.
QLineEdit* namedEdit(QWidget* parent, const char* name, int maxLength) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QDateEdit* namedDate(QWidget* parent, const char* name) {
    auto* d = new TDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    d->setDate(QDate::currentDate());
    return d;
}

// Makes a new item for each call, because setItem() takes ownership of it and deletes the one it
// replaces. Clearing ItemIsEditable is what keeps computed columns such as the payment from being
// typed over.
QTableWidgetItem* cell(const QString& text, bool editable, bool right = false) {
    auto* item = new QTableWidgetItem(text);
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

// ---- The invoice picker

Tap09_frm2::Tap09_frm2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Tap09_frm2"));
    setWindowTitle(QStringLiteral("List of invoices"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    auto* titles = new QHBoxLayout;
    Label1 = namedLabel("Label1", "Invoice");
    Label2 = namedLabel("Label2", "Date");
    Label3 = namedLabel("Label3", "Due date");
    Label4 = namedLabel("Label4", "Amount");
    Label5 = namedLabel("Label5", "Type");
    Label6 = namedLabel("Label6", "Tag");
    for (QLabel* l : {Label1, Label2, Label3, Label4, Label5, Label6})
        titles->addWidget(l);
    layout->addLayout(titles);
    DBCtrlGrid1 = new QTableView(this);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    // The view shows the dialog's own model, so the ticks live in m_model and are read from there
    // by rows(), not from the view.
    DBCtrlGrid1->setModel(&m_model);
    DBCtrlGrid1->horizontalHeader()->hide();
    DBCtrlGrid1->verticalHeader()->hide();
    DBCtrlGrid1->setMinimumSize(560, 14 * 24);
    // Stops typing into the cells. The tick in the last column can still be clicked, because a
    // checkable item does not need an edit trigger.
    DBCtrlGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(DBCtrlGrid1);
    Button1 = namedButton("Button1", "Close");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
}

// Keeps a copy of the rows beside the model. Model row i stands for m_rows[i], and rows() relies
// on that match, so the model must not be sorted or have rows taken out.
void Tap09_frm2::FillInvoicePicker(const std::vector<PickerRow>& rows) {
    m_rows = rows;
    // clear() drops the columns as well as the rows, so the column count is set again before rows
    // are appended.
    m_model.clear();
    m_model.setColumnCount(6);
    for (const PickerRow& r : rows) {
        QList<QStandardItem*> items{new QStandardItem(r.invoice),
                                    new QStandardItem(formatDate(r.date)),
                                    new QStandardItem(formatDate(r.dueDate)),
                                    new QStandardItem(formatCurrency(r.amount)),
                                    new QStandardItem(r.type),
                                    new QStandardItem()};
        items[3]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        items[5]->setCheckable(true);
        items[5]->setCheckState(r.ticked ? Qt::Checked : Qt::Unchecked);
        m_model.appendRow(items);
    }
    DBCtrlGrid1->resizeColumnsToContents();
}

// item() gives null for a row that does not exist, so a row number out of range changes nothing.
void Tap09_frm2::setTick(int row, bool ticked) {
    if (QStandardItem* item = m_model.item(row, 5))
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

// Returns the rows as they were filled in, ticked or not, with just the tick taken from the model.
// The caller therefore sees which rows were unticked as well as which were ticked.
std::vector<PickerRow> Tap09_frm2::rows() const {
    std::vector<PickerRow> out = m_rows;
    for (size_t i = 0; i < out.size(); ++i)
        if (QStandardItem* item = m_model.item(int(i), 5))
            out[i].ticked = item->checkState() == Qt::Checked;
    return out;
}

void Tap09_frm2::Button1Click() {
    accept();
}

// ---- The screen

Tap09_frm::Tap09_frm(QWidget* parent) : Tap09_frm(openCompanyConnectionString(), parent) {}

// The binding is made before build(), which hands its pointer to the navigator. The data module is
// only constructed here; its connection is opened by FormActivate().
Tap09_frm::Tap09_frm(const QString& companyConnection, QWidget* parent) : TfrmVeltMain(parent) {
    setObjectName(QStringLiteral("Tap08_frm"));
    setWindowTitle(QStringLiteral("Cheque printing"));
    m_dm = std::make_unique<Tap09_dm>(companyConnection, ModuleLink.session_id, MainLink.language);
    m_binding = std::make_unique<ChequeListBinding>(*this);
    build();
    InitDatePickers(this);
}

Tap09_frm::~Tap09_frm() {
    try {
        // Covers a screen destroyed without passing through closeEvent(). An exception must not
        // leave a destructor, so a failing close is swallowed here.
        m_dm->close();
    } catch (...) {
    }
}

void Tap09_frm::InitDateFields(const QString& format) {
    InitDatePickers(this, format);
}

// Makes the pages first, then the button bar, and connects signals last. The tabs added while
// building therefore raise no call of PageControl1Change(), and connectActions() finds the pages
// it compares against.
void Tap09_frm::build() {
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(10, 10, 10, 6);
    PageControl1 = withObjectName(new QTabWidget(central), "PageControl1");
    page->addWidget(PageControl1, 1);
    buildCreatePage();
    buildEditPage();
    buildPrintPage();

    Button1 = namedButton("Button1", "Print");
    Button2 = namedButton("Button2", "Preview");
    ExportButton = namedButton("ExportButton", "Export");
    PrintDialog = withObjectName(new QCheckBox(QStringLiteral("Display print dialog box"), central),
                                 "PrintDialog");
    PrintDialog->setChecked(true);
    DBNavigator1 = withObjectName(new TDBNavigator(central), "DBNavigator1");
    // Only the moving buttons are shown. Adding, editing, deleting, saving and cancelling have
    // their own push buttons beside the navigator.
    DBNavigator1->SetVisibleButtons(
        {TDBNavigator::nbFirst, TDBNavigator::nbPrior, TDBNavigator::nbNext, TDBNavigator::nbLast});
    DBNavigator1->SetDataSource(m_binding.get());
    Buttonadd_ = namedButton("Buttonadd", "Add");
    Buttonedit_ = namedButton("Buttonedit", "Edit");
    Buttondelete_ = namedButton("Buttondelete", "Delete");
    Buttonsave_ = namedButton("Buttonsave", "Save");
    Buttoncancel = namedButton("Buttoncancel", "Cancel");
    Help_btn = namedButton("Help_btn", "Help");
    Exit_btn = namedButton("Exit_btn", "Exit");
    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{Button1, Button2, ExportButton, PrintDialog,
                                                      DBNavigator1, Buttonadd_, Buttonedit_,
                                                      Buttondelete_, Buttonsave_, Buttoncancel})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(Help_btn);
    bar->addWidget(Exit_btn);
    page->addLayout(bar);
    // The hidden memos are stores of text, not controls: message(), chequeWords() and
    // listOptions() read their lines by number.
    IntlStrings1 = withObjectName(new QPlainTextEdit(this), "IntlStrings1");
    IntlStrings2 = withObjectName(new QPlainTextEdit(this), "IntlStrings2");
    IntlStrings3 = withObjectName(new QPlainTextEdit(this), "IntlStrings3");
    IntlStrings4 = withObjectName(new QPlainTextEdit(this), "IntlStrings4");
    for (QPlainTextEdit* m : {IntlStrings1, IntlStrings2, IntlStrings3, IntlStrings4})
        m->hide();

    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this] { runGuarded([&] { PageControl1Change(); }); });
    connect(Button1, &QPushButton::clicked, this, guardedHandler(this, &Tap09_frm::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guardedHandler(this, &Tap09_frm::Button2Click));
    connect(ExportButton, &QPushButton::clicked, this,
            guardedHandler(this, &Tap09_frm::ExportButtonClick));
    connect(Buttonadd_, &QPushButton::clicked, this, guardedHandler(this, &Tap09_frm::Buttonadd));
    connect(Buttonedit_, &QPushButton::clicked, this, guardedHandler(this, &Tap09_frm::Buttonedit));
    // Deleting is sent through the navigator, which reaches Buttondelete() by way of the binding's
    // remove(). Buttondelete() itself removes the cheque without asking.
    connect(Buttondelete_, &QPushButton::clicked, this,
            [this] { runGuarded([&] { DBNavigator1->BtnClick(TDBNavigator::nbDelete); }); });
    connect(Buttonsave_, &QPushButton::clicked, this, guardedHandler(this, &Tap09_frm::Buttonsave));
    connect(Buttoncancel, &QPushButton::clicked, this,
            guardedHandler(this, &Tap09_frm::Buttoncancel_));
    connect(Help_btn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { windowActions().trigger(ScreenAction::Help); }); });
    connect(Exit_btn, &QPushButton::clicked, this, &QWidget::close);
    connectActions();
}

void Tap09_frm::connectActions() {
    using A = ScreenAction;
    registerReportKeys(windowActions());
    registerMaintenanceKeys(windowActions());
    windowActions().connect(A::Help, [] { showScreenHelp(QStringLiteral("ap08_frm")); });
    // The list's print, preview and export keys work on every page.
    windowActions().connect(A::Print, [this] { Button1Click(); });
    windowActions().connect(A::Preview, [this] { Button2Click(); });
    windowActions().connect(A::Export, [this] { ExportButtonClick(); });
    // The cheque's keys, on the edit page (enableActions).
    windowActions().connect(A::Add, [this] { Buttonadd(); });
    windowActions().connect(A::Edit, [this] { Buttonedit(); });
    windowActions().connect(A::Delete, [this] { DBNavigator1->BtnClick(TDBNavigator::nbDelete); });
    windowActions().connect(A::Prior, [this] { m_binding->prior(); });
    windowActions().connect(A::Next, [this] { m_binding->next(); });
    windowActions().connect(A::First, [this] { m_binding->first(); });
    windowActions().connect(A::Last, [this] { m_binding->last(); });
    windowActions().connect(A::Save, [this] { Buttonsave(); });
    windowActions().connect(A::Cancel, [this] { Buttoncancel_(); });
    // Sets the first state of the keys. Later changes of page, mode or position come here again
    // through updateEditButtons().
    enableActions();
    // P on the print page prints the cheques.
    setScreenKey([this](QKeyEvent* key) {
        // Returning false passes the key on to its usual handling, so P keeps its normal meaning
        // on the other pages.
        if (key->key() != Qt::Key_P || PageControl1->currentWidget() != TabSheet3)
            return false;
        btnPRINTClick();
        return true;
    });
}

// Allows the cheque keys on the edit page only: moving, adding and editing while browsing, saving
// and cancelling while editing. Without this a key could change a cheque while another page is in
// front.
void Tap09_frm::enableActions() {
    using A = ScreenAction;
    const bool editPage = PageControl1->currentWidget() == TabSheet2;
    const bool browsing = editPage && !m_editing;
    for (A a : {A::Add, A::Edit, A::Prior, A::Next, A::First, A::Last})
        windowActions().setEnabled(a, browsing);
    // Deleting also needs a cheque to be shown; m_index is -1 on an empty list.
    windowActions().setEnabled(A::Delete, browsing && m_index >= 0);
    windowActions().setEnabled(A::Save, editPage && m_editing);
    windowActions().setEnabled(A::Cancel, editPage && m_editing);
}

void Tap09_frm::buildCreatePage() {
    TabSheet1 = withObjectName(new QWidget, "TabSheet1");
    PageControl1->addTab(TabSheet1, QStringLiteral("Create cheque list"));
    auto* grid = new QGridLayout(TabSheet1);
    Create_New_List0 = withObjectName(new QCheckBox(TabSheet1), "Create_New_List0");
    Create_New_List = namedLabel("Create_New_List", "Create a new cheque list");
    Label1 = namedLabel("Label1", "Cheque printing date");
    Label2 = namedLabel("Label2", "Include transactions due up to this date");
    Label3 = namedLabel("Label3", "Which bank account");
    Label4 = namedLabel("Label4", "From supplier");
    Label5 = namedLabel("Label5", "To supplier");
    Label6 = namedLabel("Label6", "For which supplier(s)");
    next_report_date = namedDate(TabSheet1, "next_report_date");
    Due_before = namedDate(TabSheet1, "Due_before");
    ComboBox1 = withObjectName(new QComboBox(TabSheet1), "ComboBox1");
    ComboBox1->setMinimumWidth(260);
    FromSupplier = namedEdit(TabSheet1, "FromSupplier", 10);
    Tosupplier = namedEdit(TabSheet1, "Tosupplier", 10);
    BitBtn1 = searchButton(TabSheet1, "BitBtn1", "List of suppliers");
    BitBtn2 = searchButton(TabSheet1, "BitBtn2", "List of suppliers");
    SupplierList = withObjectName(new QListWidget(TabSheet1), "SupplierList");
    SupplierList->setMaximumHeight(140);
    AddBtn = namedButton("AddBtn", "Add");
    RemoveBtn = namedButton("RemoveBtn", "Remove");
    auto* check = new QHBoxLayout;
    check->addWidget(Create_New_List0);
    check->addWidget(Create_New_List);
    check->addStretch();
    grid->addLayout(check, 0, 0, 1, 3);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(next_report_date, 1, 1);
    grid->addWidget(Label2, 2, 0);
    grid->addWidget(Due_before, 2, 1);
    grid->addWidget(Label3, 3, 0);
    grid->addWidget(ComboBox1, 3, 1, 1, 2);
    grid->addWidget(Label4, 4, 0);
    grid->addWidget(FromSupplier, 4, 1);
    grid->addWidget(BitBtn1, 4, 2, Qt::AlignLeft);
    grid->addWidget(Label5, 5, 0);
    grid->addWidget(Tosupplier, 5, 1);
    grid->addWidget(BitBtn2, 5, 2, Qt::AlignLeft);
    grid->addWidget(Label6, 6, 0, Qt::AlignTop);
    grid->addWidget(SupplierList, 6, 1);
    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(AddBtn);
    listButtons->addWidget(RemoveBtn);
    listButtons->addStretch();
    grid->addLayout(listButtons, 6, 2);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(7, 1);

    connect(Create_New_List0, &QCheckBox::clicked, this,
            guardedHandler(this, &Tap09_frm::Create_New_List0Click));
    connect(next_report_date, &QDateEdit::editingFinished, this,
            guardedHandler(this, &Tap09_frm::next_report_dateExit));
    connect(AddBtn, &QPushButton::clicked, this, guardedHandler(this, &Tap09_frm::AddBtnClick));
    connect(RemoveBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tap09_frm::RemoveBtnClick));
    // Each button fills its own box. The picker opens on the code already typed, and an empty
    // answer, meaning nothing was picked, leaves the box as it was.
    for (auto [button, box] : {std::pair{BitBtn1, FromSupplier}, {BitBtn2, Tosupplier}})
        connect(button, &QToolButton::clicked, this, [this, box = box] {
            runGuarded([&] {
                const QString code = pickCode(
                    PickKind::Supplier, {.owner = this, .preset = box->text(), .hideAdd = false});
                if (!code.isEmpty())
                    box->setText(code);
            });
        });
}

void Tap09_frm::buildEditPage() {
    TabSheet2 = withObjectName(new QWidget, "TabSheet2");
    PageControl1->addTab(TabSheet2, QStringLiteral("Edit cheque list"));
    auto* layout = new QVBoxLayout(TabSheet2);
    auto* top = new QGridLayout;
    Label7 = namedLabel("Label7", "Sequence #:");
    DBText1 = namedLabel("DBText1", "");
    Label8 = namedLabel("Label8", "Supplier code:");
    VeltranaDBEdit31 = namedEdit(TabSheet2, "VeltranaDBEdit31", 10);
    BitBtn7 = searchButton(TabSheet2, "BitBtn7", "List of suppliers");
    BitBtn8 = searchButton(TabSheet2, "BitBtn8", "List of suppliers");
    const char* payeeCaptions[7] = {"Name",           "Address Line 1", "Address Line 2", "City",
                                    "Province/State", "Country",        "Postal Code"};
    // Longest text each payee box accepts, in the order of the captions above. For example, entry
    // 4, Province/State, takes 20 characters.
    const int payeeLengths[7] = {60, 40, 40, 40, 20, 40, 20};
    QLabel* payeeLabels[7];
    const char* payeeLabelNames[7] = {"Label9",  "Label10", "Label11", "Label12",
                                      "Label13", "Label14", "Label15"};
    for (int i = 0; i < 7; ++i) {
        payeeLabels[i] = namedLabel(payeeLabelNames[i], payeeCaptions[i]);
        payee[size_t(i)] = namedEdit(TabSheet2, PayeeNames[i], payeeLengths[i]);
    }
    Label9 = payeeLabels[0];
    Label10 = payeeLabels[1];
    Label11 = payeeLabels[2];
    Label12 = payeeLabels[3];
    Label13 = payeeLabels[4];
    Label14 = payeeLabels[5];
    Label15 = payeeLabels[6];
    Label16 = namedLabel("Label16", "Cheque date:");
    VeltranaDBEdit9 = namedDate(TabSheet2, "VeltranaDBEdit9");
    Label17 = namedLabel("Label17", "Cheque amount:");
    VeltranaDBEdit10 = namedEdit(TabSheet2, "VeltranaDBEdit10", 0);
    // The total is computed from the lines or the records and written by rebuildWords() and
    // showDistribution(), so it is not open to typing and collect() does not read it.
    VeltranaDBEdit10->setReadOnly(true);
    VeltranaDBEdit10->setAlignment(Qt::AlignRight);
    DBText2 = namedLabel("DBText2", "");
    DBText2->setWordWrap(true);
    Label18 = namedLabel("Label18", "Bank account");
    ComboBox2 = withObjectName(new QComboBox(TabSheet2), "ComboBox2");
    ComboBox2->setMinimumWidth(220);

    auto* supplier = new QHBoxLayout;
    supplier->addWidget(VeltranaDBEdit31);
    supplier->addWidget(BitBtn7);
    supplier->addSpacing(12);
    supplier->addWidget(BitBtn8);
    supplier->addStretch();
    top->addWidget(Label7, 0, 0);
    top->addWidget(DBText1, 0, 1);
    top->addWidget(Label8, 1, 0);
    top->addLayout(supplier, 1, 1);
    for (int i = 0; i < 7; ++i) {
        top->addWidget(payeeLabels[i], 2 + i, 0);
        top->addWidget(payee[size_t(i)], 2 + i, 1);
    }
    top->addWidget(Label16, 0, 2);
    top->addWidget(VeltranaDBEdit9, 0, 3);
    top->addWidget(Label17, 1, 2);
    top->addWidget(VeltranaDBEdit10, 1, 3);
    top->addWidget(DBText2, 2, 2, 2, 3);
    top->addWidget(Label18, 4, 2);
    top->addWidget(ComboBox2, 4, 3);

    // The distribution: payables, bank, discount and seven free lines.
    auto* dist = new QGridLayout;
    Label19 = namedLabel("Label19", "Accounts payable");
    Label20 = namedLabel("Label20", "Bank");
    Label21 = namedLabel("Label21", "Discount");
    Label22 = namedLabel("Label22", "Account");
    Label23 = namedLabel("Label23", "Amount");
    // Box i of both arrays shows entry i of the cheque's accounts and distribution: 0 is payables,
    // 1 the bank, 2 the discount, and 3 onwards the free lines.
    for (int i = 0; i < ChequeDistributionLines; ++i) {
        accountBoxes[size_t(i)] = namedEdit(TabSheet2, AccountBoxNames[i], 9);
        amountBoxes[size_t(i)] = namedEdit(TabSheet2, AmountBoxNames[i], 16);
        amountBoxes[size_t(i)]->setAlignment(Qt::AlignRight);
        accountBoxes[size_t(i)]->setMaximumWidth(90);
        amountBoxes[size_t(i)]->setMaximumWidth(120);
    }
    // These two accounts come from the supplier and the chosen bank. collect() skips them, so text
    // typed here would be lost in any case.
    accountBoxes[0]->setReadOnly(true);
    accountBoxes[1]->setReadOnly(true);
    dist->addWidget(Label22, 0, 1);
    dist->addWidget(Label23, 0, 2);
    QLabel* lineLabels[3] = {Label19, Label20, Label21};
    for (int i = 0; i < ChequeDistributionLines; ++i) {
        if (i < 3)
            dist->addWidget(lineLabels[i], 1 + i, 0);
        dist->addWidget(accountBoxes[size_t(i)], 1 + i, 1);
        dist->addWidget(amountBoxes[size_t(i)], 1 + i, 2);
        if (i >= 3) {
            accountButtons[size_t(i - 3)] =
                searchButton(TabSheet2, AccountButtonNames[i - 3], "List of accounts");
            dist->addWidget(accountButtons[size_t(i - 3)], 1 + i, 3);
            // The click comes long after the loop has ended, so each handler keeps its own copy of
            // the line number.
            const int line = i;
            connect(accountButtons[size_t(i - 3)], &QToolButton::clicked, this,
                    [this, line] { runGuarded([&] { AccountListClick(line); }); });
        }
    }

    DBGrid1 = withObjectName(new QTableWidget(0, 6, TabSheet2), "DBGrid1");
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Invoice"), QStringLiteral("Date"),
                                        QStringLiteral("Due date"), QStringLiteral("Amount"),
                                        QStringLiteral("Discount"), QStringLiteral("Payment")});
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    InvoiceBtn = searchButton(TabSheet2, "InvoiceBtn", "List of invoices");

    auto* middle = new QHBoxLayout;
    middle->addLayout(dist);
    auto* lines = new QVBoxLayout;
    auto* linesTop = new QHBoxLayout;
    linesTop->addStretch();
    linesTop->addWidget(InvoiceBtn);
    lines->addLayout(linesTop);
    lines->addWidget(DBGrid1, 1);
    middle->addLayout(lines, 1);
    layout->addLayout(top);
    layout->addLayout(middle, 1);

    // editingFinished comes both on Enter and when the box loses focus, so the handler can run
    // while the cursor is still in the box.
    connect(VeltranaDBEdit31, &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tap09_frm::VeltranaDBEdit31Exit));
    connect(BitBtn7, &QToolButton::clicked, this, guardedHandler(this, &Tap09_frm::BitBtn7Click));
    connect(BitBtn8, &QToolButton::clicked, this, guardedHandler(this, &Tap09_frm::BitBtn8Click));
    // activated is raised by the user's choice and not by setCurrentIndex(). selectBank() can thus
    // position the list without running ComboBox2Change().
    connect(ComboBox2, &QComboBox::activated, this,
            guardedHandler(this, &Tap09_frm::ComboBox2Change));
    connect(accountBoxes[3], &QLineEdit::editingFinished, this,
            guardedHandler(this, &Tap09_frm::VeltranaDBEdit37Exit));
    connect(VeltranaDBEdit9, &QDateEdit::editingFinished, this,
            guardedHandler(this, &Tap09_frm::VeltranaDBEdit9Exit));
    connect(InvoiceBtn, &QToolButton::clicked, this,
            guardedHandler(this, &Tap09_frm::InvoicePicker));
    // cellChanged is also raised when showLines() puts items into the grid. GridCellChanged()
    // tells the two apart by m_filling.
    connect(DBGrid1, &QTableWidget::cellChanged, this,
            [this](int row, int column) { runGuarded([&] { GridCellChanged(row, column); }); });
    // Lets eventFilter() see the keys and the focus of these widgets: F2 for the pick lists,
    // Delete and Escape in the grid, and the moment the supplier box is entered.
    VeltranaDBEdit31->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    for (QLineEdit* box : accountBoxes)
        box->installEventFilter(this);
    payee[0]->installEventFilter(this);
}

void Tap09_frm::buildPrintPage() {
    TabSheet3 = withObjectName(new QWidget, "TabSheet3");
    PageControl1->addTab(TabSheet3, QStringLiteral("Print cheques"));
    auto* grid = new QGridLayout(TabSheet3);
    Label24 = namedLabel("Label24", "For which bank account");
    Label25 = namedLabel("Label25", "First cheque number");
    Label26 = namedLabel("Label26", "Which format");
    ComboBox3 = withObjectName(new QComboBox(TabSheet3), "ComboBox3");
    ComboBox3->setMinimumWidth(260);
    Cheque_number = namedEdit(TabSheet3, "Cheque_number", 10);
    cbxFormat = withObjectName(new QComboBox(TabSheet3), "cbxFormat");
    btnPRINT = namedButton("btnPRINT", "Print");
    btnPREVIEW = namedButton("btnPREVIEW", "Preview");
    PrintDialog2 = withObjectName(
        new QCheckBox(QStringLiteral("Display Print Dialog box"), TabSheet3), "PrintDialog2");
    grid->addWidget(Label24, 0, 0);
    grid->addWidget(ComboBox3, 0, 1);
    grid->addWidget(Label25, 1, 0);
    grid->addWidget(Cheque_number, 1, 1);
    grid->addWidget(Label26, 2, 0);
    grid->addWidget(cbxFormat, 2, 1);
    grid->addWidget(PrintDialog2, 3, 1);
    auto* printButtons = new QHBoxLayout;
    printButtons->addWidget(btnPRINT);
    printButtons->addWidget(btnPREVIEW);
    printButtons->addStretch();
    grid->addLayout(printButtons, 4, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(5, 1);
    connect(ComboBox3, &QComboBox::activated, this,
            guardedHandler(this, &Tap09_frm::ComboBox3Change));
    connect(btnPRINT, &QPushButton::clicked, this, guardedHandler(this, &Tap09_frm::btnPRINTClick));
    connect(btnPREVIEW, &QPushButton::clicked, this,
            guardedHandler(this, &Tap09_frm::btnPREVIEWClick));
}

// The list counts from 1 and the line from 0, so message(3, 16) is the seventeenth line of
// IntlStrings3. A list or line that does not exist gives an empty text instead of an error.
QString Tap09_frm::message(int list, int line) const {
    const QPlainTextEdit* memos[4] = {IntlStrings1, IntlStrings2, IntlStrings3, IntlStrings4};
    if (list < 1 || list > 4)
        return QString();
    return memoLines(memos[list - 1]->toPlainText()).value(line);
}

// The words of the cheques being edited come from IntlStrings2; the list creation takes its own
// from IntlStrings1 in listOptions().
NumberWords Tap09_frm::chequeWords() const {
    return englishNumberWords(memoLines(IntlStrings2->toPlainText()), ChequeWordsFirstLine);
}

// Does its work once, at the first activation. The order matters: the texts are translated first
// because message() is used further down, and the data module is opened before the banks, formats
// and cheques are read.
void Tap09_frm::FormActivate() {
    if (!firstActivation())
        return;
    const QString table = QStringLiteral("ap08") + MainLink.LangStr;
    TranslateForm(this, table);
    m_dm->open(ModuleLink.pgmdrive + QStringLiteral("/sql"), ModuleLink.comp);
    {
        // This connection to the language tables lives just for this block, and is gone once the
        // report's texts are translated.
        Connection languages(languageConnectionString(MainLink.connection));
        m_qr.translate(languages, languageTableName(table, MainLink.language, intlSetting()));
    }
    next_report_date->setDate(QDate::currentDate());
    Due_before->setDate(QDate::currentDate());
    fillBanks();
    // Filling the list by code raises no activated signal, so the first cheque number of the
    // preselected bank is put in its box by a direct call.
    ComboBox3Change();
    cbxFormat->addItems(m_dm->chequeFormats(message(3, 16)));
    cbxFormat->setCurrentIndex(0);
    PrintDialog2->hide();
    reloadSequences();
    moveTo(m_sequences.isEmpty() ? -1 : 0);
    // An empty list starts on the create page, else the edit page opens. setPageState() is called
    // explicitly because choosing the tab that is already current raises no change signal.
    PageControl1->setCurrentWidget(m_dm->listIsEmpty() ? TabSheet1 : TabSheet2);
    setPageState();
    if (PageControl1->currentWidget() == TabSheet1)
        Create_New_List0->setFocus();
}

void Tap09_frm::fillBanks() {
    for (QComboBox* box : {ComboBox1, ComboBox2, ComboBox3}) {
        box->clear();
        // Each item carries account, slot and next cheque number in this order. chosenBank() reads
        // position 0, chosenBankSlot() position 1 and ComboBox3Change() position 2, so the order
        // must stay the same in all of them.
        for (const ChequeBank& bank : m_dm->banks())
            box->addItem(bank.description, QVariantList{bank.account, bank.slot, bank.nextCheque});
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    }
}

// Gives the account number of the chosen bank, or 0 when the list has no current item.
int Tap09_frm::chosenBank(QComboBox* box) const {
    const QVariantList data = box->currentData().toList();
    return data.isEmpty() ? 0 : data[0].toInt();
}

int Tap09_frm::chosenBankSlot(QComboBox* box) const {
    const QVariantList data = box->currentData().toList();
    return data.isEmpty() ? 0 : data[1].toInt();
}

// Looks the account up among the items' data. An account that is not listed leaves the box without
// a choice (-1) rather than on the previous bank, and VeltranaDBEdit31Exit() tests for that.
void Tap09_frm::selectBank(QComboBox* box, int account) {
    for (int i = 0; i < box->count(); ++i)
        if (box->itemData(i).toList().value(0).toInt() == account) {
            box->setCurrentIndex(i);
            return;
        }
    box->setCurrentIndex(-1);
}

// ---- Create page

void Tap09_frm::Create_New_List0Click() {
    // Only informs: the box stays checked, and the list is not made anew until a report is
    // printed, previewed or exported.
    if (Create_New_List0->isChecked() && !m_dm->listIsEmpty())
        showInformation(message(1, int(Ap08Line::ListNotEmpty)), this);
}

// Returns true when the date lies outside the range the data module accepts, after telling the
// user and putting the cursor back. The create page, the cheque date box and the list creation
// share it.
bool Tap09_frm::dateRefused(QDateEdit* box) {
    if (m_dm->acceptsDate(box->date()))
        return false;
    showInformation(msg("ledger.dateOutsideValidRange"), this);
    box->setFocus();
    return true;
}

void Tap09_frm::next_report_dateExit() {
    // Leaving the date for one of these buttons must not raise the message, or the user could not
    // reach Help or Exit while the date is wrong. The date is tested again in loadListReport()
    // before a list is made.
    if (Help_btn->hasFocus() || Exit_btn->hasFocus() || AddBtn->hasFocus() || RemoveBtn->hasFocus())
        return;
    dateRefused(next_report_date);
}

void Tap09_frm::AddBtnClick() {
    const QString code = pickCode(PickKind::Supplier, {.owner = this});
    if (!code.isEmpty())
        SupplierList->addItem(code);
}

void Tap09_frm::RemoveBtnClick() {
    // takeItem() hands the item over to the caller, hence the delete. With no current row it
    // returns null, and deleting null does nothing.
    delete SupplierList->takeItem(SupplierList->currentRow());
}

// Gathers the create page into one value for createList(). The supplier range and the single
// supplier codes are both passed on; how they combine is decided by createList().
ChequeListOptions Tap09_frm::listOptions() const {
    ChequeListOptions o;
    o.bankAccount = chosenBank(ComboBox1);
    o.chequeDate = next_report_date->date();
    o.dueBefore = Due_before->date();
    o.fromSupplier = FromSupplier->text().trimmed();
    o.toSupplier = Tosupplier->text().trimmed();
    for (int i = 0; i < SupplierList->count(); ++i)
        o.suppliers << SupplierList->item(i)->text().trimmed();
    o.french = MainLink.language == 2;
    o.english = englishNumberWords(memoLines(IntlStrings1->toPlainText()), ListWordsFirstLine);
    return o;
}

// Prepares the data for print, preview and export alike, and makes a new list first when the box
// is checked. With the box unchecked, the existing list is reported as it stands.
void Tap09_frm::loadListReport() {
    if (Create_New_List0->isChecked()) {
        // A refused date must end the whole report, not just the creation, so it throws instead of
        // returning. dateRefused() has already shown the message.
        if (dateRefused(next_report_date))
            throw Abort();
        m_dm->createList(listOptions());
        // The sequence numbers held by the edit page belong to the former list, so they are read
        // again and the first new cheque is loaded.
        reloadSequences();
        moveTo(m_sequences.isEmpty() ? -1 : 0);
    }
    // m_rows keeps the rows alive, since the report receives just a plain pointer to them. The
    // source must be set again after each new read.
    m_rows = chequeListRows(m_dm->connection(), chosenBank(ComboBox1));
    m_qr.setSource(m_rows.get());
    m_qr.prepare(ModuleLink.comp_name, ModuleLink.username, next_report_date->date(),
                 message(1, int(Ap08Line::DueBeforeCaption)), Due_before->date());
    // The report counts currencies from 1 and the banks' slots from 0, so slot 0 is passed as 1.
    m_qr.applyCurrency(chosenBankSlot(ComboBox1) + 1);
}

// Bundles what the shared report functions need: the widgets taking part, the function that loads
// the data, and access to the report. The three list buttons thus follow the same path and differ
// in the last step.
ListReportSteps Tap09_frm::steps() {
    return listReportSteps(
        this, {Button1, Button2, ExportButton, Exit_btn, Help_btn}, [this] { loadListReport(); },
        [this]() -> report::Report& { return m_qr.report(); });
}

void Tap09_frm::Button1Click() {
    printListReport(steps(), PrintDialog->isChecked(), MainLink.language);
}

void Tap09_frm::Button2Click() {
    previewListReport(steps(), MainLink.language);
}

void Tap09_frm::ExportButtonClick() {
    // A true result from the export closes the screen as well.
    if (exportListReport(steps(), MainLink.language))
        close();
}

// ---- Pages

void Tap09_frm::PageControl1Change() {
    // Tab changes before the first activation are ignored, because the data module is not open
    // yet.
    if (!isActivated())
        return;
    // Going back to the create page gives up a cheque being edited, since a new list may replace
    // the cheques it came from.
    if (PageControl1->currentWidget() == TabSheet1 && m_editing)
        Buttoncancel_();
    // The list may have changed on another page, so the numbers are read again and the first
    // cheque is shown.
    if (PageControl1->currentWidget() == TabSheet2) {
        reloadSequences();
        moveTo(m_sequences.isEmpty() ? -1 : 0);
    }
    setPageState();
}

// Fits the controls to the current page: the navigator and cheque buttons belong to the edit page,
// the report buttons to the create page, and each print dialog box to its own page. The fields of
// the edit page open up only while a cheque is being edited.
void Tap09_frm::setPageState() {
    QWidget* current = PageControl1->currentWidget();
    const bool create = current == TabSheet1;
    const bool edit = current == TabSheet2;
    Set_Fields_State(edit ? (m_editing ? -1 : 0) : -1);
    for (QWidget* w : std::initializer_list<QWidget*>{DBNavigator1, Buttonadd_, Buttonedit_,
                                                      Buttondelete_, Buttonsave_, Buttoncancel})
        w->setVisible(edit);
    for (QPushButton* b : {Button1, Button2, ExportButton})
        b->setEnabled(create);
    PrintDialog->setVisible(create);
    PrintDialog2->setVisible(current == TabSheet3);
    updateEditButtons();
}

// A flag of 0 closes the fields and any other value opens them; the callers use -1 for open.
void Tap09_frm::Set_Fields_State(int flag) {
    const bool on = flag != 0;
    QList<QWidget*> fields{VeltranaDBEdit31, BitBtn7, BitBtn8,   VeltranaDBEdit9,
                           ComboBox2,        DBGrid1, InvoiceBtn};
    for (QLineEdit* e : payee)
        fields << e;
    // Starts at 2, the discount line: accounts 0 and 1 are handled separately below, although
    // their amounts are opened with the rest.
    for (int i = 2; i < ChequeDistributionLines; ++i)
        fields << accountBoxes[size_t(i)];
    for (QLineEdit* e : amountBoxes)
        fields << e;
    for (QToolButton* b : accountButtons)
        fields << b;
    for (QWidget* w : fields)
        w->setEnabled(on);
    // The payables and bank accounts follow the supplier and the bank list.
    accountBoxes[0]->setEnabled(false);
    accountBoxes[1]->setEnabled(false);
    VeltranaDBEdit10->setEnabled(false);
}

// Has to follow every change of m_editing, m_index or m_sequences, because it brings the buttons,
// the navigator and the keys into line with them together.
void Tap09_frm::updateEditButtons() {
    const bool any = !m_sequences.isEmpty();
    Buttonadd_->setEnabled(!m_editing);
    Buttonedit_->setEnabled(!m_editing && any);
    Buttondelete_->setEnabled(!m_editing && any);
    Buttonsave_->setEnabled(m_editing);
    Buttoncancel->setEnabled(m_editing);
    m_binding->changed(m_index);
    enableActions();
}

// ---- Edit page: moving and showing

void Tap09_frm::reloadSequences() {
    m_sequences = m_dm->records().sequences();
}

// Shows the cheque at a position of m_sequences and drops what was in m_cheque, so unsaved typing
// is lost. A position outside the list, such as the -1 passed for an empty list, shows a blank
// cheque and sets m_index to -1.
void Tap09_frm::moveTo(int index) {
    m_index = index;
    // The lines are about to come fresh from the records, so changes noted for the former cheque
    // no longer count.
    m_linesChanged = false;
    if (index >= 0 && index < m_sequences.size()) {
        if (const std::optional<Cheque> c = m_dm->records().load(m_sequences[index]))
            m_cheque = *c;
    } else {
        m_cheque = Cheque();
        m_index = -1;
    }
    showCheque();
    updateEditButtons();
}

void Tap09_frm::showCheque() {
    // Raised while the boxes are filled, so that the handlers of the supplier box and the grid do
    // not take the screen's own writing for typing.
    m_filling = true;
    DBText1->setText(m_cheque.seq > 0 ? QString::number(m_cheque.seq) : QString());
    VeltranaDBEdit31->setText(m_cheque.supplier);
    const QString values[7] = {m_cheque.name,      m_cheque.address1, m_cheque.address2,
                               m_cheque.city,      m_cheque.province, m_cheque.country,
                               m_cheque.postalCode};
    for (int i = 0; i < 7; ++i)
        payee[size_t(i)]->setText(values[i]);
    // A cheque without a valid date shows today's, and collect() will then store today's date on
    // saving.
    VeltranaDBEdit9->setDate(m_cheque.date.isValid() ? m_cheque.date : QDate::currentDate());
    selectBank(ComboBox2, m_cheque.accounts[1]);
    // The supplier's currency decides the symbol; without a supplier the chosen bank's slot does.
    // It is set before showDistribution(), where the total is formatted.
    if (!m_cheque.supplier.isEmpty()) {
        if (const auto s = m_dm->records().supplier(m_cheque.supplier))
            SelectCurrencySymbol(s->currency);
    } else {
        SelectCurrencySymbol(ComboBox2->currentIndex() < 0 ? -1 : chosenBankSlot(ComboBox2));
    }
    showDistribution();
    showLines();
    m_filling = false;
}

void Tap09_frm::showDistribution() {
    for (int i = 0; i < ChequeDistributionLines; ++i) {
        // Account 0 means no account and is shown as an empty box. collect() turns the empty box
        // back into 0.
        accountBoxes[size_t(i)]->setText(m_cheque.accounts[size_t(i)]
                                             ? QString::number(m_cheque.accounts[size_t(i)])
                                             : QString());
        amountBoxes[size_t(i)]->setText(m_cheque.distribution[size_t(i)].toString(2));
    }
    VeltranaDBEdit10->setText(formatCurrency(m_cheque.amount));
    DBText2->setText(m_cheque.words);
}

void Tap09_frm::showLines() {
    // The former value is restored at the end instead of false, because showCheque() calls this
    // function while its own filling is still under way.
    const bool filling = m_filling;
    m_filling = true;
    // While editing, one blank row follows the lines for adding an invoice: three lines give four
    // rows, and row 3 is the blank one. Grid row r is otherwise line r of the cheque.
    const int rows = int(m_cheque.lines.size()) + (m_editing ? 1 : 0);
    DBGrid1->setRowCount(rows);
    for (int r = 0; r < rows; ++r) {
        const bool blank = r >= int(m_cheque.lines.size());
        const ChequeLine l = blank ? ChequeLine() : m_cheque.lines[size_t(r)];
        DBGrid1->setItem(r, InvoiceColumn, cell(l.invoice, m_editing));
        DBGrid1->setItem(r, DateColumn, cell(formatDate(l.date), false));
        DBGrid1->setItem(r, DueColumn, cell(formatDate(l.dueDate), false));
        DBGrid1->setItem(r, AmountColumn,
                         cell(blank ? QString() : l.amount.toString(2), m_editing, true));
        DBGrid1->setItem(r, DiscountColumn,
                         cell(blank ? QString() : l.discount.toString(2), m_editing, true));
        DBGrid1->setItem(r, PaymentColumn,
                         cell(blank ? QString() : l.payment().toString(2), false, true));
    }
    m_filling = filling;
}

// Brings the typed boxes into m_cheque. It must run before anything that redraws the page from
// m_cheque, or the typing not yet collected is overwritten. The grid lines are not read here,
// since GridCellChanged() stores them as they are typed.
void Tap09_frm::collect() {
    m_cheque.supplier = VeltranaDBEdit31->text().trimmed();
    QString* fields[7] = {&m_cheque.name,      &m_cheque.address1, &m_cheque.address2,
                          &m_cheque.city,      &m_cheque.province, &m_cheque.country,
                          &m_cheque.postalCode};
    for (int i = 0; i < 7; ++i)
        *fields[i] = payee[size_t(i)]->text();
    m_cheque.date = VeltranaDBEdit9->date();
    // Starts at 2 because accounts 0 and 1 are set by the supplier and bank handlers. Text that is
    // empty or no number becomes account 0.
    for (int i = 2; i < ChequeDistributionLines; ++i)
        m_cheque.accounts[size_t(i)] = accountBoxes[size_t(i)]->text().trimmed().toInt();
    for (int i = 0; i < ChequeDistributionLines; ++i)
        m_cheque.distribution[size_t(i)] = typedAmount(amountBoxes[size_t(i)]->text());
}

void Tap09_frm::rebuildWords() {
    // When no words can be made, the old ones are cleared, so the screen does not show words that
    // belong to a former amount.
    if (!m_dm->records().rebuildWords(m_cheque, chequeWords()))
        m_cheque.words.clear();
    VeltranaDBEdit10->setText(formatCurrency(m_cheque.amount));
    DBText2->setText(m_cheque.words);
}

// ---- Edit page: buttons

void Tap09_frm::Buttonadd() {
    if (m_editing)
        return;
    // m_index keeps pointing at the cheque shown before, which lets Buttoncancel_() return to it.
    m_cheque = m_dm->records().newCheque(QDate::currentDate());
    m_editing = true;
    m_isNew = true;
    m_linesChanged = false;
    // Comes after m_editing is set, because showLines() adds the blank entry row and the editable
    // cells only while editing.
    showCheque();
    Set_Fields_State(-1);
    VeltranaDBEdit31->setReadOnly(false);
    VeltranaDBEdit31->setFocus();
    updateEditButtons();
}

void Tap09_frm::Buttonedit() {
    if (m_editing || m_index < 0)
        return;
    m_editing = true;
    m_isNew = false;
    m_linesChanged = false;
    // The cheque is already on the screen; just the grid is built again, as its cells were made
    // read-only for browsing and lacked the blank row.
    showLines();
    Set_Fields_State(-1);
    VeltranaDBEdit31->setFocus();
    updateEditButtons();
}

void Tap09_frm::Buttondelete() {
    if (m_editing || m_index < 0)
        return;
    m_dm->records().remove(m_cheque.seq);
    reloadSequences();
    // Stays at the same position, which now holds the next cheque, or steps back at the end.
    // Deleting index 2 of three leaves two, and min(2, 1) gives 1; deleting the last one left
    // gives -1 and a blank cheque.
    moveTo(std::min(m_index, int(m_sequences.size()) - 1));
}

void Tap09_frm::Buttoncancel_() {
    if (!m_editing)
        return;
    m_editing = false;
    m_isNew = false;
    Set_Fields_State(0);
    // Loading the cheque again from the records is what undoes the changes. After a cancelled add
    // it brings back the cheque shown before.
    moveTo(m_index);
}

// Collects, checks, saves, settles the tax lines, then leaves editing and shows the saved cheque.
// A refusal returns while m_editing is still true, so the typed values stay on the screen for
// correction.
void Tap09_frm::Buttonsave() {
    if (!m_editing)
        return;
    collect();
    bool asksTaxPayment = false;
    const std::optional<ChequeRefusal> refusal =
        m_dm->records().check(m_cheque, m_linesChanged, asksTaxPayment, chequeWords());
    if (refusal) {
        showDistribution();
        // A silent refusal gives no message; it closes the payables amount box and leaves the
        // cheque in editing.
        if (refusal->silent) {
            amountBoxes[0]->setEnabled(false);
            return;
        }
        // The refusal carries either a line number of IntlStrings2 or, when that number is
        // negative, its own text.
        showInformation(
            refusal->messageLine >= 0 ? message(2, refusal->messageLine) : refusal->text, this);
        // Puts the cursor where the trouble is: on the account of a distribution line, or on the
        // invoice cell of a cheque line. Negative numbers mean that no such place was given.
        if (refusal->distributionLine >= 0)
            accountBoxes[size_t(refusal->distributionLine)]->setFocus();
        else if (refusal->chequeLine >= 0)
            DBGrid1->setCurrentCell(refusal->chequeLine, InvoiceColumn);
        return;
    }
    // The answer is stored before save(), so that the saved cheque carries it.
    if (asksTaxPayment && askYesNo(message(2, int(Ap09Line::TaxPayment)), this))
        m_cheque.taxPayment = true;
    m_dm->records().save(m_cheque, m_isNew);
    // Under a VAT system the tax lines of the cheque are confirmed in the tax dialog.
    const TaxWork work = m_dm->records().taxWork(m_cheque);
    if (!work.rows.empty()) {
        std::vector<TaxWorkRow> rows;
        if (TaxLinesDialog::confirm(MainLink.language, this, m_dm->connection(), m_dm->vat(), work,
                                    message(2, int(Ap09Line::TaxMismatch)), &execModal, rows))
            m_dm->records().writeTaxLines(m_cheque.seq, rows);
        else
            m_dm->records().writeTaxLines(m_cheque.seq, work.rows);
    }
    m_editing = false;
    m_isNew = false;
    const int seq = m_cheque.seq;
    reloadSequences();
    Set_Fields_State(0);
    // A new cheque can land at any position, so it is looked up by its number in the list just
    // read. A number not found gives -1 and a blank cheque.
    moveTo(int(m_sequences.indexOf(seq)));
}

// ---- Edit page: boxes

void Tap09_frm::VeltranaDBEdit31Exit() {
    if (!m_editing || m_filling)
        return;
    const QString code = VeltranaDBEdit31->text().trimmed();
    // A cheque may have no supplier. The bank list is then free to choose, whereas a supplier
    // fixes it.
    if (code.isEmpty()) {
        ComboBox2->setEnabled(true);
        m_dm->records().setSupplier(m_cheque, QString());
        accountBoxes[0]->setText(QString());
        return;
    }
    const std::optional<ChequeRecords::Supplier> s = m_dm->records().supplier(code);
    if (!s) {
        showInformation(message(2, int(Ap09Line::UnknownSupplier)), this);
        VeltranaDBEdit31->clear();
        VeltranaDBEdit31->setFocus();
        return;
    }
    collect();
    // The payee is copied only when the code differs from the one present on entering the box.
    // Passing through the box with the same code keeps a name or address typed by hand.
    if (code != m_enteredSupplier) {
        ChequeRecords::copyPayee(m_cheque, *s);
        m_enteredSupplier = code;
    }
    m_dm->records().setSupplier(m_cheque, s->code);
    selectBank(ComboBox2, s->bankAccount);
    // A supplier whose bank account is not listed keeps the cheque on a listed one.
    if (ComboBox2->currentIndex() < 0 && ComboBox2->count() > 0)
        ComboBox2->setCurrentIndex(0);
    // With a supplier the bank is not the user's choice, so the list is closed again after each
    // accepted code.
    ComboBox2->setEnabled(false);
    m_cheque.accounts[1] = chosenBank(ComboBox2);
    SelectCurrencySymbol(s->currency);
    // Follows the change of supplier and bank, so that amount and words agree with them before
    // showCheque() draws the cheque.
    rebuildWords();
    m_filling = true;
    showCheque();
    m_filling = false;
    ComboBox2->setEnabled(false);
}

void Tap09_frm::BitBtn7Click() {
    // Refused once the cheque has lines, which belong to the supplier already entered.
    // eventFilter() makes the box read-only for the same reason.
    if (!m_editing || !m_cheque.lines.empty())
        return;
    const QString code =
        pickCode(PickKind::Supplier, {.owner = this, .preset = VeltranaDBEdit31->text()});
    if (code.isEmpty())
        return;
    VeltranaDBEdit31->setText(code);
    // Forgetting the former code makes the exit handler copy the payee even when the same supplier
    // is picked again.
    m_enteredSupplier.clear();
    VeltranaDBEdit31Exit();
    VeltranaDBEdit31->setFocus();
}

void Tap09_frm::BitBtn8Click() {
    if (!m_editing)
        return;
    const QString code = pickCode(PickKind::Supplier, {.owner = this});
    if (const auto s = m_dm->records().supplier(code)) {
        // Takes the payee's data from the picked supplier, while the cheque's own supplier code
        // stays as it is. The boxes are collected first, so that other typing survives the redraw.
        collect();
        ChequeRecords::copyPayee(m_cheque, *s);
        showCheque();
    }
}

void Tap09_frm::ComboBox2Change() {
    if (!m_editing)
        return;
    collect();
    m_cheque.accounts[1] = chosenBank(ComboBox2);
    // Without a supplier the cheque is in the bank's currency and its amount is the sum of the
    // line payments, so symbol, amount, words and lines are all done again for the new bank.
    if (m_cheque.supplier.isEmpty()) {
        SelectCurrencySymbol(chosenBankSlot(ComboBox2));
        m_cheque.amount = m_cheque.linesPayment();
        rebuildWords();
        showLines();
    }
    accountBoxes[1]->setText(QString::number(m_cheque.accounts[1]));
}

void Tap09_frm::VeltranaDBEdit37Exit() {
    // Going to Exit, Cancel or this line's own list button skips the check, so a half-typed
    // account does not block those ways out.
    if (!m_editing || Exit_btn->hasFocus() || Buttoncancel->hasFocus() ||
        accountButtons[0]->hasFocus())
        return;
    const QString text = accountBoxes[3]->text().trimmed();
    bool number = false;
    const int account = text.toInt(&number);
    // An empty box, a text that is no number, and 0 are left without a message.
    if (!number || account == 0)
        return;
    if (!m_dm->records().accountExists(account)) {
        showInformation(message(2, int(Ap09Line::UnknownAccount)), this);
        accountBoxes[3]->setFocus();
        return;
    }
    // Bank and payables accounts already have their fixed lines at the top of the distribution, so
    // they are refused on this free line.
    if (m_dm->records().settings().isBankOrPayables(account)) {
        accountBoxes[3]->clear();
        accountBoxes[3]->setFocus();
        showInformation(message(2, int(Ap09Line::ForbiddenAccount)), this);
    }
}

void Tap09_frm::VeltranaDBEdit9Exit() {
    if (!m_editing || Help_btn->hasFocus() || Exit_btn->hasFocus() || Buttoncancel->hasFocus())
        return;
    dateRefused(VeltranaDBEdit9);
}

// The line counts from 0, as in accountBoxes. An answer of 0 means no account was picked. The
// number goes just into the box and reaches m_cheque with the next collect().
void Tap09_frm::AccountListClick(int line) {
    if (!m_editing)
        return;
    const int account = pickAccount(this);
    if (account != 0)
        accountBoxes[size_t(line)]->setText(QString::number(account));
}

// ---- Edit page: lines

void Tap09_frm::GridCellChanged(int row, int column) {
    if (m_filling || !m_editing)
        return;
    const QString text =
        DBGrid1->item(row, column) ? DBGrid1->item(row, column)->text() : QString();
    const bool isNewLine = row >= int(m_cheque.lines.size());
    if (isNewLine) {
        // A new line has to begin with its invoice. Anything typed elsewhere in the blank row, or
        // a blank invoice, is wiped by the redraw and the cursor goes to the invoice cell.
        if (column != InvoiceColumn || text.trimmed().isEmpty()) {
            showLines();
            DBGrid1->setCurrentCell(row, InvoiceColumn);
            return;
        }
        ChequeLine l;
        l.invoice = text.trimmed();
        // Today's dates stay on a cheque without a supplier; with one, the dates of the open item
        // replace them below.
        l.date = l.dueDate = QDate::currentDate();
        m_cheque.lines.push_back(l);
    }
    // The reference is taken after push_back(), which may move the lines in memory. For the same
    // reason each path that erases a line returns without using it again.
    ChequeLine& line = m_cheque.lines[size_t(row)];
    collect();
    if (column == InvoiceColumn) {
        const QString invoice = text.trimmed();
        if (!m_cheque.supplier.isEmpty()) {
            const auto item = m_dm->records().openItem(m_cheque.supplier, invoice);
            if (!item) {
                showInformation(message(2, int(Ap09Line::NotAnOpenItem)), this);
                // Takes back the line added above for this entry. A line that was there before
                // keeps its former invoice.
                if (isNewLine)
                    m_cheque.lines.pop_back();
                showLines();
                DBGrid1->setCurrentCell(row, InvoiceColumn);
                return;
            }
            const QString key = chequeLineKey(invoice, line.amount);
            for (size_t i = 0; i < m_cheque.lines.size(); ++i)
                if (int(i) != row &&
                    chequeLineKey(m_cheque.lines[i].invoice, m_cheque.lines[i].amount) == key) {
                    showInformation(message(2, int(Ap09Line::InvoiceAlreadyOnCheque)), this);
                    m_cheque.lines.erase(m_cheque.lines.begin() + row);
                    showLines();
                    DBGrid1->setCurrentCell(row, InvoiceColumn);
                    return;
                }
            line.date = item->first;
            line.dueDate = item->second;
        }
        line.invoice = invoice;
    } else if (column == AmountColumn || column == DiscountColumn) {
        const Currency typed = typedAmount(text);
        // An invoice is on a supplier cheque once with a given amount.
        if (column == AmountColumn && !m_cheque.supplier.isEmpty()) {
            const QString key = chequeLineKey(line.invoice, typed);
            for (size_t i = 0; i < m_cheque.lines.size(); ++i)
                if (int(i) != row &&
                    chequeLineKey(m_cheque.lines[i].invoice, m_cheque.lines[i].amount) == key) {
                    showInformation(message(2, int(Ap09Line::InvoiceAlreadyOnCheque)), this);
                    showLines();
                    DBGrid1->setCurrentCell(row, AmountColumn);
                    return;
                }
        }
        (column == AmountColumn ? line.amount : line.discount) = typed;
        m_linesChanged = true;
        // The total follows the lines before the words are made, as rebuildWords() works on
        // m_cheque.
        m_cheque.amount = m_cheque.linesPayment();
        rebuildWords();
    }
    showLines();
}

void Tap09_frm::DeleteLine(int row) {
    // The blank entry row has the index just past the last line, so deleting it does nothing.
    if (!m_editing || row < 0 || row >= int(m_cheque.lines.size()))
        return;
    m_cheque.lines.erase(m_cheque.lines.begin() + row);
    m_linesChanged = true;
    m_cheque.amount = m_cheque.linesPayment();
    rebuildWords();
    showLines();
}

void Tap09_frm::InvoicePicker() {
    if (!m_editing || m_cheque.supplier.isEmpty())
        return;
    collect();
    Tap09_frm2 picker(this);
    TranslateForm(&picker, QStringLiteral("ap09") + MainLink.LangStr);
    const QStringList typeTexts{message(2, int(Ap09Line::PurchaseRow)),
                                message(2, int(Ap09Line::OtherRow))};
    std::vector<PickerRow> rows =
        m_dm->records().pickerRows(m_cheque, typeTexts, m_dm->pickerTable());
    // The type code is turned into the text for the picker: code "2" takes the first text, other
    // codes the second.
    for (PickerRow& r : rows)
        r.type = typeTexts.value(r.type == QLatin1String("2") ? 0 : 1);
    picker.FillInvoicePicker(rows);
    execModal(picker);
    // The ticks are read however the dialog was left, because its result is not looked at. Closing
    // the window by its frame therefore applies them too.
    std::vector<PickerRow> chosen = picker.rows();
    const size_t before = m_cheque.lines.size();
    ChequeRecords::applyPicker(m_cheque, chosen);
    // A picker that listed any row counts as a change, even if no tick was moved. That errs on the
    // side of having the lines treated as changed when the cheque is checked.
    if (m_cheque.lines.size() != before || !chosen.empty())
        m_linesChanged = true;
    rebuildWords();
    showLines();
}

// ---- Print page

void Tap09_frm::ComboBox3Change() {
    const QVariantList data = ComboBox3->currentData().toList();
    // Proposes the bank's next cheque number, third in the item's data. The user may type another
    // one before printing.
    Cheque_number->setText(data.isEmpty() ? QString() : data.value(2).toString());
}

TUpdate_dlg::TUpdate_dlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Update_dlg"));
    setWindowTitle(msg("ap09.endOfPrinting", MainLink.language));
    // The window has a title but no close button in its frame, so that the question is answered
    // with the dialog's own buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    auto* inner = new QVBoxLayout(frame);
    Label1 =
        withObjectName(new QLabel(msg("ap09.updateQuestion", MainLink.language), frame), "Label1");
    Label1->setWordWrap(true);
    inner->addWidget(Label1);
    layout->addWidget(frame);
    auto* buttons = new QHBoxLayout;
    OKBtn = withObjectName(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    CancelBtn =
        withObjectName(new QPushButton(msg("common.cancel", MainLink.language), this), "CancelBtn");
    OKBtn->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // Done last, when the layout knows its contents. The width is at least 380: a hint of 300 by
    // 120 becomes 380 by 120.
    setFixedSize(sizeHint().expandedTo(QSize(380, 0)));
}

void Tap09_frm::btnPRINTClick() {
    runCheques(false);
}

void Tap09_frm::btnPREVIEWClick() {
    runCheques(true);
}

// Print and preview share this path: plan, check, render, deliver, number, then post if the user
// agrees. Each return before the numbering leaves the cheques without new numbers.
void Tap09_frm::runCheques(bool preview) {
    bool whole = false;
    // Only tests that the text is a whole number; an empty box fails as well and gets the cursor.
    // The plan below is given the text itself.
    Cheque_number->text().trimmed().toLongLong(&whole);
    if (!whole) {
        Cheque_number->setFocus();
        return;
    }
    const QList<QWidget*> buttons = findChildren<QWidget*>();
    QList<QWidget*> disabled;
    // Just the buttons enabled at this moment are switched off and remembered, so the guard does
    // not switch on ones that were off before. Dialogs made later are not in the list and keep
    // their buttons working.
    for (QWidget* w : buttons)
        if (qobject_cast<QAbstractButton*>(w) && w->isEnabled()) {
            w->setEnabled(false);
            disabled << w;
        }
    // Runs on every way out, including the early returns and an exception.
    const auto restore = qScopeGuard([&] {
        for (QWidget* w : disabled)
            w->setEnabled(true);
    });
    const int language = MainLink.language;
    const int slot = chosenBankSlot(ComboBox3);
    Connection& db = m_dm->connection();
    if (slot < 0) {
        showInformation(message(3, 13), this);
        return;
    }

    // The base layout or the named one of the format list.
    const layouts::LayoutFamily family = layouts::chequeLayouts(ChequeCatalogueSize);
    // Entry 0 of the format list is the base layout with number 0 and the plain options table. A
    // later entry is looked up by name, and its number selects both the layout tables and the
    // options table.
    const int number = cbxFormat->currentIndex() > 0
                           ? layouts::layoutNumber(db, family, cbxFormat->currentText())
                           : 0;
    const layouts::LayoutTables tables = layouts::layoutTables(family, number);
    const QString optionsTable = number > 0 ? runtimeTableName(QStringLiteral("apchqfrm4_"), number)
                                            : QStringLiteral("apchqfrm4");
    const ChequePageLayout sections = ChequePageLayout::read(db, tables.page, optionsTable);
    const layouts::Layout layout = layouts::readLayout(db, tables, ChequeCatalogueSize);

    ChequeRun run(db, sessionRecordLocks(), MainLink.user, language);
    // The run calls this when it needs a period for a date. Cancelling, or an answer that is not a
    // whole number, returns no value, which is distinct from a period of 0.
    run.setPeriodQuestion([this](const QDate& date) -> std::optional<int> {
        QInputDialog question(this);
        question.setObjectName(QStringLiteral("PeriodQuestion"));
        question.setWindowTitle(message(3, 14));
        question.setLabelText(QStringLiteral("     Date: ") +
                              QLocale().toString(date, QLocale::ShortFormat));
        if (execModal(question) != QDialog::Accepted)
            return std::nullopt;
        bool ok = false;
        const int period = question.textValue().trimmed().toInt(&ok);
        return ok ? std::optional<int>(period) : std::nullopt;
    });
    // One run of a bank account at a time, held from the plan to the posting.
    QString holder;
    if (!run.claimBank(slot, ModuleLink.session_id, &holder)) {
        showWarning(msg("ap09.bankInRun", language).arg(holder), this);
        return;
    }
    ChequeRunPlan plan = run.plan(slot, Cheque_number->text(), sections);
    // Every cheque is checked before any is numbered or printed. A cheque paying an invoice
    // paid since the list was made may be left out, the others printed without it.
    for (;;) {
        if (plan.cheques.empty()) {
            showInformation(message(3, 13), this);
            return;
        }
        const std::optional<ChequeRunRefusal> refusal = run.check(plan);
        if (!refusal)
            break;
        if (!refusal->canLeaveOut) {
            showWarning(refusal->text, this);
            return;
        }
        if (!askYesNo(refusal->text, this))
            return;
        // Leaving a cheque out makes a new plan, so the loop checks it from the start. It ends
        // when a check passes, the user declines, or no cheque is left.
        plan = ChequeRun::leaveOut(plan, refusal->seq, sections);
    }

    ChequePrintOptions options;
    options.companyName = MainLink.comp_name;
    options.currencyTarget = slot + 1;
    Tap10_qrfrm1 qr(layout, sections, plan, options);
    // The cheque printer of the settings file when it is installed, else the session's; the
    // print dialog (any printer or a PDF file) when asked for or when neither is installed.
    const DocumentPrinter chequePrinter =
        printerOfRow(DefaultInfo(MainLink.pgmdrive + QStringLiteral("/") + DefaultInfo::FileName),
                     SupplierChequesRow);
    // A negative index means no such printer was found, and the report then keeps the printer it
    // already has.
    if (chequePrinter.index >= 0) {
        qr.report().printerName = chequePrinter.printer;
        qr.report().paperBin = paperSourceOfBinName(chequePrinter.bin);
    }
    if (qr.nothingToPrint()) {
        showInformation(message(3, 13), this);
        return;
    }
    // Rendered once, before the numbering, so preview and print deliver the same pages made from
    // the checked plan.
    const report::RenderedDocument doc = report::ReportEngine().generate(qr.report());
    // The numbers are used only by cheques that were printed (or exported from the preview):
    // a cancelled or failed print leaves the list and the first number as they were.
    if (preview) {
        report::TReportPreview shown(this, &qr.report(), doc, language);
        shown.setWindowState(shown.windowState() | Qt::WindowMaximized);
        execModal(shown);
        if (!shown.delivered())
            return;
    } else {
        report::PrintJob job(this, language, qr.report().printerName, PrintDialog2->isChecked());
        // finish() is called only after print() succeeded, and both must succeed before any number
        // is used.
        if (!job.print(doc) || !job.finish())
            return;
    }
    // Numbering comes before the question about updating, since the paper already bears the
    // numbers. Answering Cancel skips the posting but leaves the cheques numbered.
    run.number(plan);
    Cheque_number->setText(QString::number(plan.nextNumber));
    TUpdate_dlg update(this);
    if (execModal(update) == QDialog::Accepted) {
        const ChequeRunResult result = run.post(plan);
        // The screen closes after either message; cheques that were refused are named in the
        // warning, one to a line.
        if (result.refused.isEmpty())
            showInformation(msg("ap09.updateComplete", language), this);
        else
            showWarning(
                msg("ap09.runNotPosted", language).arg(result.firstNumber, result.lastNumber) +
                    QStringLiteral("\n") + result.refused.join(QLatin1Char('\n')),
                this);
    }
    close();
}

// ---- Keys and closing

bool Tap09_frm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && watched == VeltranaDBEdit31) {
        // The supplier of a cheque with lines cannot change.
        VeltranaDBEdit31->setReadOnly(!m_cheque.lines.empty());
        // Remembers the code on entry, so that VeltranaDBEdit31Exit() can tell a changed supplier
        // from an unchanged one.
        m_enteredSupplier = VeltranaDBEdit31->text().trimmed();
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        bool handled = false;
        // The flag is set after each handler returns. If the handler throws, the key counts as not
        // handled and goes on to the base class.
        runGuarded([&] {
            if (key->key() == Qt::Key_F2 && watched == VeltranaDBEdit31) {
                BitBtn7Click();
                handled = true;
            } else if (key->key() == Qt::Key_F2 && watched == payee[0]) {
                BitBtn8Click();
                handled = true;
            } else if (key->key() == Qt::Key_F2 && watched == DBGrid1) {
                InvoicePicker();
                handled = true;
            } else if (key->key() == Qt::Key_Delete && watched == DBGrid1 && m_editing) {
                DeleteLine(DBGrid1->currentRow());
                handled = true;
            } else if (key->key() == Qt::Key_Escape && watched == DBGrid1) {
                handled = true;
            } else if (key->key() == Qt::Key_F2) {
                for (int i = 3; i < ChequeDistributionLines; ++i)
                    if (watched == accountBoxes[size_t(i)]) {
                        AccountListClick(i);
                        handled = true;
                    }
            }
        });
        if (handled)
            return true;
    }
    return TfrmVeltMain::eventFilter(watched, event);
}

void Tap09_frm::closeEvent(QCloseEvent* event) {
    // Guarded, so that an error while dropping the work tables does not keep the window open. The
    // destructor calls close() once more, so a second call has to remain possible.
    runGuarded([this] { m_dm->close(); });
    TfrmVeltMain::closeEvent(event);
}

} // namespace orvel::payables
