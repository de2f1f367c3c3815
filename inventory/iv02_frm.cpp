/*
 * Puts the adjustment batch on screen and turns typing into calls on the data module, which holds
 * the rules and the work tables. Header boxes are written to the header dataset when they are left
 * or picked, while grid edits reach the module through the OnChange handlers of the line fields.
 * The module answers with an outcome or a message line number, and the screen turns that into
 * text, focus and a kept or dropped line. `m_filling` is shared by the line handlers so that
 * values written by the program are not taken for typing. The module must be open before the grid
 * is bound to its lines.
 */
#include "inventory/iv02_frm.h"

#include "forms/datasetbinding.h"
#include "forms/datasetmodel.h"
#include "forms/dateedit.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/formrows.h"
#include "forms/maskedit.h"
#include "forms/procedurescreen.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "inventory/movements.h"
#include "inventory/productkey.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "shell/modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::inventory {

namespace {

// The texts of the screen's message lines, in line order (lines 1, 4 and 22 to 24 unused).
const char* const Iv02Messages =
    "A batch with this reference was already saved today.\n"
    "\n"
    "The quantity cannot be negative for this type of movement.\n"
    "Enter a reference.\n"
    "\n"
    "A kit cannot be adjusted: adjust its components.\n"
    "This store does not exist.\n"
    "There is no stock row for the product \n"
    " in store \n"
    "Enter a store.\n"
    "This serial number was already entered in this batch.\n"
    "This serial number is already in stock or has already left the stock.\n"
    "Enter a serial number for every unit.\n"
    "This serial number is not in stock in the source store.\n"
    "Do you want to enter the serial numbers of the serial-numbered products of this "
    "adjustment?\n"
    "This client does not exist.\n"
    "A serial-numbered product is sold one unit per line.\n"
    "This serial number is unknown.\n"
    "The quantity transferred is more than the stock of the source store.\n"
    "This serial number is not where this movement expects it: check the store.\n"
    "This unit is still in stock: it cannot be credited.\n"
    "This serial number is already in the destination store.\n"
    "\n"
    "\n"
    "\n"
    "A serial-numbered product is decreased by one unit per line.\n"
    "This unit has already left the stock or is chosen on another line.\n"
    "Serial number of the unit\n"
    "Client and serial number of the unit sold\n"
    "Cylinder/Exchange\n"
    "Cylinder/Volume\n"
    "This product is not a cylinder sold by volume.";

} // namespace

// ---- "Enter serial numbers"

Tiv02_serial_frm::Tiv02_serial_frm(Tiv02_dm& dm, std::function<QString(int)> message,
                                   QWidget* parent)
    : TfrmSubVeltMain(parent), m_dm(dm), m_message(std::move(message)) {
    setObjectName(QStringLiteral("Tiv02_serial_frm"));
    setWindowTitle(QStringLiteral("Enter serial numbers"));
    // With no close button the user leaves through Save or Cancel; any other way out, such as
    // Escape, still counts as a cancel because `setNeed` presets `cancelled`.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    auto* page = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    Label1 = withObjectName(new QLabel(QStringLiteral("Product code:"), this), "Label1");
    Label2 = withObjectName(new QLabel(QStringLiteral("Description:"), this), "Label2");
    Label3 = withObjectName(new QLabel(QStringLiteral("Quantity:"), this), "Label3");
    lblProduct = new QLabel(this);
    lblDescription = new QLabel(this);
    lblQuantity = new QLabel(this);
    top->addWidget(Label1, 0, 0);
    top->addWidget(lblProduct, 0, 1);
    top->addWidget(Label2, 1, 0);
    top->addWidget(lblDescription, 1, 1);
    top->addWidget(Label3, 2, 0);
    top->addWidget(lblQuantity, 2, 1);
    top->setColumnStretch(1, 1);
    page->addLayout(top);
    DBGrid1 = withObjectName(new QTableWidget(0, 2, this), "DBGrid1");
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Count"), QStringLiteral("Serial number")});
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->hide();
    page->addWidget(DBGrid1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = withObjectName(new QPushButton(QStringLiteral("Save"), this), "Button1");
    Button2 = withObjectName(new QPushButton(QStringLiteral("Cancel"), this), "Button2");
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    page->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this,
            guardedHandler(this, &Tiv02_serial_frm::Button1Click));
    connect(Button2, &QPushButton::clicked, this, [this] {
        cancelled = true;
        reject();
    });
    resize(420, 360);
}

// Loads one line's need into the dialog. The same dialog object serves every line, so this must
// run before each showing: it replaces the need, the labels, the rows and the `cancelled` flag
// left by the previous one.
void Tiv02_serial_frm::setNeed(const Tiv02_dm::SerialNeed& need) {
    m_need = need;
    // Starts as cancelled and turns false only after a successful store, so a dialog ended in any
    // other way never passes for a completed line.
    cancelled = true;
    lblProduct->setText(need.lineCode + QLatin1Char(' ') + need.itemCode);
    lblDescription->setText(need.description);
    lblQuantity->setText(QString::number(need.qty));
    const QStringList serials = m_dm.serialsIn(need.seq, need.units);
    DBGrid1->setRowCount(need.units);
    // Row i holds serial i of the list and shows i + 1: for 3 units the indexes 0 to 2 appear as 1
    // to 3. `value(i)` gives an empty text if the list is shorter than the unit count.
    for (int i = 0; i < need.units; ++i) {
        auto* count = new QTableWidgetItem(QString::number(i + 1));
        count->setFlags(count->flags() & ~Qt::ItemIsEditable);
        DBGrid1->setItem(i, 0, count);
        DBGrid1->setItem(i, 1, new QTableWidgetItem(serials.value(i)));
    }
    // With no units there is no row, hence no cell to make current.
    if (need.units > 0)
        DBGrid1->setCurrentCell(0, 1);
}

// Checks every serial before storing any. The first refusal ends the click with the dialog still
// open on the offending row, so the module never receives a half-accepted list.
void Tiv02_serial_frm::Button1Click() {
    DBGrid1->setCurrentIndex(QModelIndex()); // commits the cell being typed
    QStringList serials;
    // A cell without an item adds an empty text instead of being skipped. The list must keep one
    // entry per row, since its index is what ties a serial to its unit.
    for (int i = 0; i < DBGrid1->rowCount(); ++i)
        serials << (DBGrid1->item(i, 1) ? DBGrid1->item(i, 1)->text().trimmed() : QString());
    // The whole list goes along with the index, so a unit can be judged against the others typed
    // in this dialog, which are not stored yet.
    for (int i = 0; i < serials.size(); ++i)
        if (const std::optional<SerialRefusal> r = m_dm.checkSerialIn(m_need, i, serials)) {
            // The refusal's numeric value is used directly as a message line number, so the values
            // of `SerialRefusal` must stay in step with the order of the screen's texts.
            showError(m_message(static_cast<int>(*r)), this);
            DBGrid1->setCurrentCell(i, 1);
            return;
        }
    m_dm.storeSerialsIn(m_need, serials);
    cancelled = false;
    accept();
}

// ---- The serial number of a unit going out

Tiv02_client_frm::Tiv02_client_frm(Tiv02_dm& dm, std::function<QString(int)> message,
                                   QWidget* parent)
    : TfrmSubVeltMain(parent), m_dm(dm), m_message(std::move(message)) {
    setObjectName(QStringLiteral("Tiv02_client_frm"));
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
    auto* grid = new QGridLayout(this);
    Label1 = withObjectName(new QLabel(QStringLiteral("Product"), this), "Label1");
    lblProduct = new QLabel(this);
    Label2 = withObjectName(new QLabel(QStringLiteral("Client"), this), "Label2");
    Edit1 = headerEdit("Edit1", 10, 120, this);
    BitBtn1 = listButton("BitBtn1", this);
    BitBtn1->setToolTip(QStringLiteral("List of clients"));
    Label3 = withObjectName(new QLabel(QStringLiteral("Serial number"), this), "Label3");
    Edit2 = headerEdit("Edit2", 40, 260, this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(lblProduct, 0, 1, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Edit1, 1, 1);
    grid->addWidget(BitBtn1, 1, 2);
    grid->addWidget(Label3, 2, 0);
    grid->addWidget(Edit2, 2, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Button1 = withObjectName(new QPushButton(QStringLiteral("Ok"), this), "Button1");
    Button1->setDefault(true);
    Button2 = withObjectName(new QPushButton(QStringLiteral("Cancel"), this), "Button2");
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 3, 0, 1, 3);
    connect(Button1, &QPushButton::clicked, this,
            guardedHandler(this, &Tiv02_client_frm::Button1Click));
    connect(BitBtn1, &QToolButton::clicked, this,
            guardedHandler(this, &Tiv02_client_frm::BitBtn1Click));
    connect(Button2, &QPushButton::clicked, this, [this] {
        cancelled = true;
        reject();
    });
}

// Prepares the dialog for one outgoing unit and must run before each showing, as the dialog is
// reused. A serial and client recorded earlier for the line come back into the boxes, so a second
// attempt at saving does not need them retyped.
void Tiv02_client_frm::setNeed(const Tiv02_dm::SerialNeed& need, bool sale) {
    m_need = need;
    m_sale = sale;
    cancelled = true;
    lblProduct->setText(need.lineCode + QLatin1Char(' ') + need.itemCode + QStringLiteral("  ") +
                        need.description);
    const auto [serial, client] = m_dm.serialOut(need.seq);
    Edit2->setText(serial);
    Edit1->setText(client);
    // The client belongs to a sale only. For other movements its label, box and button are hidden,
    // and `Button1Click` then passes an empty client whatever the box contains.
    for (QWidget* w : std::initializer_list<QWidget*>{Label2, Edit1, BitBtn1})
        w->setVisible(sale);
    // The captions are message lines too, so they follow the texts held by the screen rather than
    // being fixed in the dialog.
    setWindowTitle(m_message(
        static_cast<int>(sale ? Iv02Line::CaptionSaleSerial : Iv02Line::CaptionAdjustmentSerial)));
    Edit2->setFocus();
}

// An empty result means nothing was chosen, and the client already typed is left alone.
void Tiv02_client_frm::BitBtn1Click() {
    const QString chosen =
        pickCode(PickKind::Client,
                 {.company = &m_dm.connection(), .preset = Edit1->text(), .presetMeansNone = true});
    if (!chosen.isEmpty())
        Edit1->setText(chosen);
}

// Has the module check the serial and client, then records them. `cancelled` is cleared only after
// the recording returns, so a refusal or an exception leaves the line counted as not done.
void Tiv02_client_frm::Button1Click() {
    const QString client = m_sale ? Edit1->text().trimmed() : QString();
    if (const std::optional<SerialRefusal> r = m_dm.checkSerialOut(m_need, Edit2->text(), client)) {
        // The focus goes to the box at fault: the client box for an unknown client, the serial box
        // for every other refusal.
        showError(m_message(static_cast<int>(*r)), this);
        (*r == SerialRefusal::UnknownClient ? Edit1 : Edit2)->setFocus();
        return;
    }
    m_dm.recordSerialOut(m_need, Edit2->text(), client);
    cancelled = false;
    accept();
}

// ---- The screen

Tiv02_frm::Tiv02_frm(QWidget* parent)
    : Tiv02_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

Tiv02_frm::Tiv02_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TEntryScreenOf(QStringLiteral("iv02"),
                     std::make_unique<Tiv02_dm>(companyConnection, locks, ModuleLink.session_id,
                                                ModuleLink.user,
                                                ModuleLink.pgmdrive + QStringLiteral("/sql"),
                                                ModuleLink.comp, MainLink.language),
                     EntryButtons{.save = "Buttonsave",
                                  .saveText = "Save",
                                  .cancel = "Buttoncancel",
                                  .help = "Help_btn",
                                  .exit = "Exit_btn"},
                     parent) {
    setWindowTitle(QStringLiteral("Inventory adjustments entry"));
    build();
    // Lets the dialogs ask for a text by plain number. The lookup happens when a text is shown,
    // not when the dialogs are built, so they get the wording the screen has at that moment.
    auto lineOf = [this](int line) { return message(static_cast<Iv02Line>(line)); };
    // Both dialogs are created once and kept for the life of the screen; `CollectBatchSerials`
    // reloads them with `setNeed` for each line.
    SerialForm = new Tiv02_serial_frm(dm(), lineOf, this);
    ClientForm = new Tiv02_client_frm(dm(), lineOf, this);
}

// Runs before the base class, which was given the data module, is destroyed. Left to the normal
// deletion of child widgets, the grid and binding would outlive the datasets they refer to.
Tiv02_frm::~Tiv02_frm() {
    // The grid and its binding go before the data module whose lines they show.
    delete DBGrid1;
    delete m_binding;
}

// Lays out the header, the grid and the button bar, loads the message texts and connects the
// handlers. No data is touched here: the datasets are bound later, in `prepareGrid`.
void Tiv02_frm::build() {
    QWidget* central = this->central();
    auto* header = new QGridLayout;
    reference = headerEdit("reference", 10, 120, central);
    DBComboBox1 = withObjectName(new QComboBox(central), "DBComboBox1");
    DBComboBox1->setMinimumWidth(180);
    DateTimePicker1 = withObjectName(new TDateEdit(central), "DateTimePicker1");
    DateTimePicker1->setCalendarPopup(true);
    StoreEdit = headerEdit("StoreEdit", 6, 80, central);
    BitBtn1 = orvel::listButton("BitBtn1", central);
    ToStoreEdit = headerEdit("ToStoreEdit", 6, 80, central);
    BitBtn2 = orvel::listButton("BitBtn2", central);
    DBMemo1 = withObjectName(new QPlainTextEdit(central), "DBMemo1");
    DBMemo1->setFixedHeight(54);
    header->addWidget(formLabel(Labels, central, "Reference"), 0, 0);
    header->addWidget(reference, 0, 1);
    header->addWidget(formLabel(Labels, central, "Type"), 0, 2);
    header->addWidget(DBComboBox1, 0, 3);
    header->addWidget(formLabel(Labels, central, "Date"), 0, 4);
    header->addWidget(DateTimePicker1, 0, 5);
    header->addWidget(formLabel(Labels, central, "Store"), 1, 0);
    header->addWidget(boxRow(central, {StoreEdit, BitBtn1}), 1, 1);
    header->addWidget(formLabel(Labels, central, "To store"), 1, 2);
    header->addWidget(boxRow(central, {ToStoreEdit, BitBtn2}), 1, 3);
    header->addWidget(formLabel(Labels, central, "Description of transaction"), 2, 0, 1, 2);
    header->addWidget(DBMemo1, 3, 0, 1, 6);
    // Column 6 holds nothing and takes up the spare width, so the boxes keep their size when the
    // window is widened.
    header->setColumnStretch(6, 1);
    page()->addLayout(header);

    DBGrid1 = withObjectName(new TVeltranaDBGrid(central), "DBGrid1");
    page()->addWidget(DBGrid1, 1);

    // The bar: Products and New line, then Save and Cancel of the entry base; Help and Exit
    // on the right. Leaving a box towards Cancel, Help or Exit skips its checks (tag 13).
    ProductBtn = barButton(central, "ProductBtn", "Products", 13);
    NewLineBtn = barButton(central, "NewLineBtn", "New line", 0);
    // These four buttons already exist in the entry base; the names only point to them, so they
    // are placed in the bar but not created or connected here.
    Buttonsave = SaveButton;
    Buttoncancel = CancelButton;
    Help_btn = HelpButton;
    Exit_btn = ExitButton;
    // Save is the exception in this loop: leaving a box towards it must still run that box's
    // checks, otherwise a store or reference just typed could reach the save unchecked.
    for (QPushButton* b : {Buttonsave, Buttoncancel, Help_btn, Exit_btn}) {
        b->setMinimumWidth(80);
        setSkipsExitChecks(b, b != Buttonsave);
    }
    auto* bar = new QHBoxLayout;
    for (QPushButton* b : {ProductBtn, NewLineBtn, Buttonsave, Buttoncancel})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(Help_btn);
    bar->addWidget(Exit_btn);
    page()->addLayout(bar);

    IntlStrings1->setPlainText(QString::fromUtf8(Iv02Messages));
    // No period on this screen: F3 keeps its ordinary meaning.
    actions().setEnabled(ScreenAction::Period, false);

    connect(reference, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tiv02_frm::referenceExit));
    connect(StoreEdit, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tiv02_frm::StoreExit));
    connect(ToStoreEdit, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tiv02_frm::ToStoreExit));
    // `activated` fires only when the user picks an entry. Filling the list or calling
    // `setCurrentIndex` does not run the handler, which is why `resetHeader` calls `typeChanged`
    // itself.
    connect(DBComboBox1, &QComboBox::activated, this,
            guardedHandler(this, &Tiv02_frm::DBComboBox1Exit));
    connect(BitBtn1, &QToolButton::clicked, this, guardedHandler(this, &Tiv02_frm::BitBtn1Click));
    connect(BitBtn2, &QToolButton::clicked, this, guardedHandler(this, &Tiv02_frm::BitBtn2Click));
    connect(ProductBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tiv02_frm::ProductBtnClick));
    connect(NewLineBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tiv02_frm::NewLineClick));
    resize(820, 560);
}

// Opens the module before binding the grid, because `prepareGrid` needs the line dataset and its
// fields to exist.
void Tiv02_frm::activated() {
    TranslateForm(SerialForm, QStringLiteral("iv02") + MainLink.LangStr);
    TranslateForm(ClientForm, QStringLiteral("iv02") + MainLink.LangStr);
    dm().open();
    DBComboBox1->clear();
    // The texts must come in the same order as `movementTypes()`, as the chosen position is used
    // as an index into that list.
    DBComboBox1->addItems(movementTypeTexts(MainLink.language));
    prepareGrid();
}

// Binds the grid to the line dataset and hooks the fields whose typing needs a decision. The
// handlers are set on the fields themselves, so they also fire when the program writes a value,
// which is what `m_filling` guards against.
void Tiv02_frm::prepareGrid() {
    Dataset& d = dm().ivtrxd();
    m_binding = new DatasetBinding(d, this);
    if (auto* model = qobject_cast<DatasetModel*>(m_binding->model()))
        model->setColumns({"Ivtrxd_line_code", "Ivtrxd_item_code", "Ivtrxd_desc", "Ivtrxd_qty",
                           "Ivtrxd_cost", "Ivtrxd_selling", "Ivtrxd_balance"});
    d.field(QStringLiteral("Ivtrxd_balance")).setReadOnly(true);
    d.field(QStringLiteral("Ivtrxd_desc")).setReadOnly(true);
    // A product is identified by both codes, so changing either one looks it up again. While the
    // item code is blank `productTyped` does nothing, so a line code typed first simply waits.
    d.field(QStringLiteral("Ivtrxd_item_code")).OnChange = [this](Field&) { productTyped(); };
    d.field(QStringLiteral("Ivtrxd_line_code")).OnChange = [this](Field&) { productTyped(); };
    d.field(QStringLiteral("Ivtrxd_qty")).OnChange = [this](Field&) { quantityTyped(); };
    DBGrid1->SetDataSource(m_binding);
}

QString Tiv02_frm::message(Iv02Line line) const {
    return memoLine(static_cast<int>(line));
}

// Builds the full text of a refusal. A missing stock row joins two message lines around the codes:
// line "AB", item "100" and store 3 give "There is no stock row for the product AB 100 in store
// 3". Other refusals add the serial in brackets when there is one.
QString Tiv02_frm::refusalText(const AdjustmentRefusal& r) const {
    if (r.line == Iv02Line::NoStockRow)
        return message(Iv02Line::NoStockRow) + r.lineCode.trimmed() + QLatin1Char(' ') +
               r.itemCode + message(Iv02Line::NoStockRowStore) + QString::number(r.store);
    QString text = message(r.line);
    if (!r.serial.isEmpty())
        text += QStringLiteral(" (") + r.serial + QLatin1Char(')');
    return text;
}

// Brings the boxes in line with a batch the module has just begun. It does not begin one itself,
// so the module's new batch must come first; otherwise the old reference and date would be shown
// again.
void Tiv02_frm::resetHeader() {
    const Dataset& h = dm().ivtrxh();
    reference->setText(h.field(QStringLiteral("Ivtrxh_reference")).asString());
    DateTimePicker1->setDate(h.field(QStringLiteral("Ivtrxh_date")).asDate());
    StoreEdit->clear();
    ToStoreEdit->clear();
    DBMemo1->clear();
    // Movement types are numbered from 1 and list positions from 0, hence the subtraction.
    DBComboBox1->setCurrentIndex(static_cast<int>(MovementType::Adjustment) - 1);
    typeChanged();
    // Gives the grid a blank line to type on; its empty item code keeps `productTyped` from
    // looking anything up.
    dm().ivtrxd().append();
    reference->setFocus();
}

// Sets what may be edited from the batch's type and from whether it has stored lines. It reads the
// module, not the boxes, so it must be called after the type is stored or a line is posted.
void Tiv02_frm::typeChanged() {
    const MovementType t = dm().type();
    const bool transfer = t == MovementType::StockTransfer;
    ToStoreEdit->setEnabled(transfer);
    BitBtn2->setEnabled(transfer);
    // The cost can be typed only for a reception or an adjustment; for every other type the column
    // is read-only.
    dm().ivtrxd()
        .field(QStringLiteral("Ivtrxd_cost"))
        .setReadOnly(t != MovementType::Reception && t != MovementType::Adjustment);
    // Stored lines were entered for the present type and stores, so these are frozen from the
    // first stored line until a new batch.
    const bool fixed = dm().hasLines();
    DBComboBox1->setEnabled(!fixed);
    StoreEdit->setReadOnly(fixed);
    ToStoreEdit->setReadOnly(fixed);
}

// Stores the reference, date and comment. The type and stores are not written here: `setType` and
// `storeFrom` store them as they are chosen.
void Tiv02_frm::writeHeader() {
    Dataset& h = dm().ivtrxh();
    // A dataset that is only browsing must be put into edit before values are set; one already
    // being edited or inserted is used as it is.
    if (h.state() == Dataset::State::Browse)
        h.edit();
    h.setValue(QStringLiteral("Ivtrxh_reference"), reference->text().trimmed());
    h.setValue(QStringLiteral("Ivtrxh_date"), DateTimePicker1->date());
    h.setValue(QStringLiteral("Ivtrxh_comment"), DBMemo1->toPlainText());
    h.post();
}

void Tiv02_frm::referenceExit() {
    const QString ref = reference->text().trimmed();
    if (ref.isEmpty()) {
        // A blank reference is let through when the user is heading for Exit; otherwise the
        // message and the returned focus would keep them on the screen.
        if (!Exit_btn->hasFocus()) {
            showError(message(Iv02Line::ReferenceEmpty), this);
            reference->setFocus();
        }
        return;
    }
    // Stored before the question is asked, so the header row already carries the typed reference
    // and the date on screen.
    writeHeader();
    // On true the module has already dropped the batch and begun another, so the boxes must be
    // reloaded to stop showing the old one.
    if (dm().referenceEntered(ref)) {
        showError(message(Iv02Line::ReferenceUsedToday), this);
        resetHeader();
    }
}

void Tiv02_frm::DBComboBox1Exit() {
    const int index = DBComboBox1->currentIndex();
    const QList<MovementType> types = movementTypes();
    // A position outside the list, such as the -1 of a combo box with no selection, falls back to
    // an adjustment.
    dm().setType(index >= 0 && index < types.size() ? types[index] : MovementType::Adjustment);
    typeChanged();
}

// Validates a store box and writes it to the given header column, so one set of checks serves both
// stores. Returns true only when the value was stored; a refusal shows its message, puts the focus
// back and leaves the header as it was.
bool Tiv02_frm::storeFrom(TVeltranaMaskEdit* edit, const char* column) {
    const QString text = edit->text().trimmed();
    // `toInt` gives 0 for text that is not a number, so "abc" is answered like a blank box, while
    // " 12 " is trimmed and goes on as store 12.
    if (text.isEmpty() || text.toInt() == 0) {
        showError(message(Iv02Line::StoreEmpty), this);
        edit->setFocus();
        return false;
    }
    if (!dm().storeExists(text.toInt())) {
        showError(message(Iv02Line::NotAStore), this);
        edit->clear();
        edit->setFocus();
        return false;
    }
    Dataset& h = dm().ivtrxh();
    if (h.state() == Dataset::State::Browse)
        h.edit();
    h.setValue(QString::fromLatin1(column), text.toInt());
    h.post();
    return true;
}

void Tiv02_frm::StoreExit() {
    // The list button is exempt as well as Cancel and Exit: an error about an empty box would get
    // in the way of picking a store, and `BitBtn1Click` runs the check on the choice itself.
    if (!Buttoncancel->hasFocus() && !Exit_btn->hasFocus() && !BitBtn1->hasFocus())
        storeFrom(StoreEdit, "Ivtrxh_store");
}

void Tiv02_frm::ToStoreExit() {
    if (!Buttoncancel->hasFocus() && !Exit_btn->hasFocus() && !BitBtn2->hasFocus())
        storeFrom(ToStoreEdit, "Ivtrxh_to_store");
}

void Tiv02_frm::BitBtn1Click() {
    // The box is read-only once lines are stored, but the button and F2 still lead here, so the
    // rule has to be enforced again.
    if (dm().hasLines())
        return;
    const QString chosen = pickCode(
        PickKind::Store,
        {.company = &dm().connection(), .preset = StoreEdit->text(), .presetMeansNone = true});
    if (!chosen.isEmpty()) {
        StoreEdit->setText(chosen);
        // Setting the text does not leave the box, so the chosen store is checked and stored here
        // instead of waiting for the exit.
        storeFrom(StoreEdit, "Ivtrxh_store");
    }
}

// Same path as `BitBtn1Click`, for the destination store: nothing once lines are stored, and a
// choice is checked and stored at once.
void Tiv02_frm::BitBtn2Click() {
    if (dm().hasLines())
        return;
    const QString chosen = pickCode(
        PickKind::Store,
        {.company = &dm().connection(), .preset = ToStoreEdit->text(), .presetMeansNone = true});
    if (!chosen.isEmpty()) {
        ToStoreEdit->setText(chosen);
        storeFrom(ToStoreEdit, "Ivtrxh_to_store");
    }
}

void Tiv02_frm::NewLineClick() {
    Dataset& d = dm().ivtrxd();
    // Looks at the stored header, not the box: a store that was typed but refused does not allow a
    // new line.
    if (dm().ivtrxh().field(QStringLiteral("Ivtrxh_store")).asInteger() == 0) {
        showError(message(Iv02Line::StoreEmpty), this);
        StoreEdit->setFocus();
        return;
    }
    // The current line is stored before the next is added. `typeChanged` can then see it through
    // `hasLines` and freeze the type and stores.
    if (d.state() != Dataset::State::Browse)
        d.post();
    d.append();
    typeChanged();
    DBGrid1->setFocus();
}

void Tiv02_frm::ProductBtnClick() {
    Dataset& d = dm().ivtrxd();
    // The picker opens on the product the line already has, if any.
    const QString start = productKey(d.field(QStringLiteral("Ivtrxd_line_code")).asString(),
                                     d.field(QStringLiteral("Ivtrxd_item_code")).asString());
    const QString chosen =
        pickCode(PickKind::Product,
                 {.company = &dm().connection(), .preset = start, .presetMeansNone = true});
    if (chosen.isEmpty())
        return;
    const ProductCode code = splitProductKey(chosen);
    // The module writes into the current line, so there must be one open for editing: a new one if
    // the grid is empty, else the current one.
    if (d.state() == Dataset::State::Browse)
        d.isEmpty() ? d.append() : d.edit();
    // Writing the product's codes fires the same OnChange handlers as typing; the flag stops
    // `productTyped` from looking the product up a second time.
    m_filling = true;
    const Tiv02_dm::ProductOutcome outcome = dm().setLineProduct(code.line, code.item);
    m_filling = false;
    applyProductOutcome(outcome);
}

// Handles a product code typed in the grid. The module may replace the typed codes with the
// product's own, so the flag is raised during the call to keep this handler from calling itself.
void Tiv02_frm::productTyped() {
    Dataset& d = dm().ivtrxd();
    // Not while the module fills the line, nor for a new line's blank codes.
    if (m_filling || d.field(QStringLiteral("Ivtrxd_item_code")).asString().trimmed().isEmpty())
        return;
    m_filling = true;
    Tiv02_dm::ProductOutcome outcome;
    // The flag must come down on an exception too; left raised, every later product or quantity
    // typed would be silently ignored.
    try {
        outcome = dm().setLineProduct(d.field(QStringLiteral("Ivtrxd_line_code")).asString(),
                                      d.field(QStringLiteral("Ivtrxd_item_code")).asString());
    } catch (...) {
        m_filling = false;
        throw;
    }
    m_filling = false;
    // The refusal is shown and the line removed once the grid has finished its edit.
    QTimer::singleShot(0, this,
                       [this, outcome] { runGuarded([&] { applyProductOutcome(outcome); }); });
}

// Shows the result of a product lookup and decides the line's fate. The two filled outcomes return
// early and keep the line; every other one falls through to the end, where the line is removed and
// a blank one takes its place.
void Tiv02_frm::applyProductOutcome(Tiv02_dm::ProductOutcome outcome) {
    using O = Tiv02_dm::ProductOutcome;
    Dataset& d = dm().ivtrxd();
    switch (outcome) {
    case O::Filled:
        return;
    case O::FilledAskSerialTracking:
        // The answer is handed to the module for the whole batch, which also notes that the
        // question has been asked.
        dm().setTrackSerials(askYesNo(message(Iv02Line::AskSerialTracking), this));
        return;
    // An unknown product shows no message here; the line is just replaced by a blank one.
    case O::Unknown:
        break;
    case O::Inactive:
        showInformation(msg("iv01.productInactive"), this);
        break;
    case O::Kit:
        showError(message(Iv02Line::KitProduct), this);
        break;
    case O::NotCylinderVolume:
        showError(message(Iv02Line::NotCylinderVolume), this);
        break;
    case O::NoStockRow: {
        // The codes and store are read while the refused line is still current, since the line is
        // dropped below.
        AdjustmentRefusal r{Iv02Line::NoStockRow, 0,
                            padLineCode(d.field(QStringLiteral("Ivtrxd_line_code")).asString()),
                            d.field(QStringLiteral("Ivtrxd_item_code")).asString(),
                            dm().ivtrxh().field(QStringLiteral("Ivtrxh_store")).asInteger()};
        showError(refusalText(r), this);
        break;
    }
    }
    // Dropping and adding a line can change field values, which must not be taken for typing.
    m_filling = true;
    dm().dropCurrentLine();
    d.append();
    m_filling = false;
}

void Tiv02_frm::quantityTyped() {
    if (m_filling)
        return;
    Dataset& d = dm().ivtrxd();
    // The module gets the typed value and may change it through the pointer. A returned line
    // number means the quantity was refused or altered, and `q` then holds what the line must
    // keep.
    double q = d.field(QStringLiteral("Ivtrxd_qty")).asFloat();
    if (const std::optional<Iv02Line> line = dm().checkQuantity(&q)) {
        // Writing the quantity back fires this handler again; without the flag the corrected value
        // would be checked as if it had been typed.
        m_filling = true;
        d.setValue(QStringLiteral("Ivtrxd_qty"), q);
        m_filling = false;
        // Shown once the field's change has finished, so no dialog opens in the middle of a grid
        // edit. The line number is copied because the local it comes from is gone by then.
        QTimer::singleShot(0, this, [this, l = *line] { showError(message(l), this); });
    }
}

// Asks for the serials line by line: one unit with its client for a line going out, a list of
// units for the others. False means the user cancelled; lines completed before that keep what they
// stored, and the dialogs offer it again next time.
bool Tiv02_frm::CollectBatchSerials() {
    const bool sale = dm().type() == MovementType::Sale;
    for (const Tiv02_dm::SerialNeed& need : dm().serialNeeds()) {
        if (need.move == SerialMove::Out) {
            ClientForm->setNeed(need, sale);
            execModal(*ClientForm);
            if (ClientForm->cancelled)
                return false;
        } else {
            SerialForm->setNeed(need);
            execModal(*SerialForm);
            if (SerialForm->cancelled)
                return false;
        }
    }
    return true;
}

// Writes the header first, because the batch is read from the stored tables and not from the
// boxes. The reference is tested before the store, each message is shown here, and the returned
// refusal names the box concerned.
std::optional<Refusal> Tiv02_frm::check() {
    writeHeader();
    const AdjustmentBatch b = dm().batch();
    if (b.reference.isEmpty()) {
        showError(message(Iv02Line::ReferenceEmpty), this);
        return Refusal{QString(), reference};
    }
    if (b.store == 0) {
        showError(message(Iv02Line::StoreEmpty), this);
        return Refusal{QString(), StoreEdit};
    }
    return std::nullopt;
}

// Has the module post the batch, with the grid disabled meanwhile so that no line can be edited
// during the posting. The grid is enabled again on all three ways out: posted, refused or thrown.
std::optional<Refusal> Tiv02_frm::save() {
    DBGrid1->setEnabled(false);
    std::optional<AdjustmentRefusal> refusal;
    try {
        refusal = dm().save();
    } catch (...) {
        DBGrid1->setEnabled(true);
        throw; // the message is shown; the batch stays as typed
    }
    DBGrid1->setEnabled(true);
    if (refusal) {
        showError(refusalText(*refusal), this);
        return Refusal{};
    }
    return std::nullopt;
}

// The module goes first: `resetHeader` reads the reference and date of the new batch it begins.
void Tiv02_frm::cancelEntry() {
    dm().cancel();
    resetHeader();
}

// Returns true only for a key it has acted on. F2 opens the list that fits the focused control,
// and with the focus anywhere else it is reported as not handled.
bool Tiv02_frm::screenKey(QKeyEvent* key) {
    if (key->key() == Qt::Key_F2) {
        if (StoreEdit->hasFocus())
            BitBtn1Click();
        else if (ToStoreEdit->hasFocus())
            BitBtn2Click();
        else if (DBGrid1->hasFocus())
            ProductBtnClick();
        else
            return false;
        return true;
    }
    // Insert adds a line only from the grid; in a text box the key is left to its usual use.
    if (key->key() == Qt::Key_Insert && DBGrid1->hasFocus()) {
        NewLineClick();
        return true;
    }
    return false;
}

} // namespace orvel::inventory
