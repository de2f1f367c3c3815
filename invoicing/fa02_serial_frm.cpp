/*
 * Runs the dialogs that collect serial numbers for a document's lines: one serial when a unit is
 * entered, or one row per unit before an invoice is saved. Fa02SerialDialogs steers the flow: it
 * decides whether a serial is needed, opens the dialog modally and then reads its cancelled flag.
 * The dialogs pass what was typed to one shared DocumentSerials and show the refusal it returns.
 * Both entry dialogs must be loaded, by FormActivate or FillSerialRows, before they are shown,
 * because that call hands them the DocumentSerials, the store and a cancelled state that only Ok
 * clears.
 */
#include "invoicing/fa02_serial_frm.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/rangeform.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/dataset.h"
#include "inventory/serials.h"
#include "platform/messages.h"
#include "shell/modal.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::invoicing {

namespace {

QToolButton* serialListButton(QWidget* parent) {
    auto* b = withObjectName(new QToolButton(parent), "Search_btn");
    b->setIcon(searchIcon());
    b->setToolTip(QStringLiteral("List of serial numbers"));
    // Clicking the button leaves the keyboard focus in the serial box or the grid it serves.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

// ---- "Serial Number"

TSerialFrm::TSerialFrm(QWidget* parent) : TfrmSubVeltMain(parent) {
    setObjectName(QStringLiteral("TSerialFrm"));
    setWindowTitle(QStringLiteral("Serial Number"));
    auto* page = new QVBoxLayout(this);
    DBGrid1 = withObjectName(new QTableWidget(0, 1, this), "DBGrid1");
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Number")});
    DBGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setToolTip(QStringLiteral("Double click to select"));
    DBGrid1->installEventFilter(this);
    page->addWidget(DBGrid1, 1);
    Button3 = namedButton("Button3", "Close");
    page->addLayout(rowOf({}, {Button3}));
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { DBGrid1DblClick(); });
    connect(Button3, &QPushButton::clicked, this, &TSerialFrm::Button3Click);
    resize(320, 380);
}

// The old choice is dropped first, so closing the list in any way other than picking a row gives
// an empty string.
void TSerialFrm::FormActivate(const QStringList& serials) {
    m_chosen.clear();
    DBGrid1->setRowCount(static_cast<int>(serials.size()));
    for (int i = 0; i < serials.size(); ++i)
        DBGrid1->setItem(i, 0, new QTableWidgetItem(serials[i]));
    // With a first row current, Enter can pick at once. With no serials there is no current item,
    // and DBGrid1DblClick then does nothing.
    if (!serials.isEmpty())
        DBGrid1->setCurrentCell(0, 0);
    DBGrid1->setFocus();
}

// Reads the product from the dataset's current line, so the caller must be positioned on it. The
// dialog's result code is not needed: m_chosen is filled only when a row is picked.
QString TSerialFrm::choose(DocumentSerials& serials) {
    Dataset& lines = serials.lines();
    FormActivate(
        serials.availableSerials(lines.field(QStringLiteral("Fadet_line_code")).asString(),
                                 lines.field(QStringLiteral("Fadet_item_code")).asString()));
    execModal(*this);
    return m_chosen;
}

void TSerialFrm::DBGrid1DblClick() {
    const QTableWidgetItem* item = DBGrid1->currentItem();
    if (!item)
        return;
    m_chosen = item->text();
    done(QDialog::Accepted);
}

void TSerialFrm::Button3Click() {
    m_chosen.clear();
    done(QDialog::Rejected);
}

bool TSerialFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // The key is consumed here so that Enter picks the row and does not travel on to the
        // dialog, where it could press a button.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DBGrid1DblClick();
            return true;
        }
    }
    return TfrmSubVeltMain::eventFilter(watched, event);
}

// ---- "Enter serial number"

Tfa02_serialout_frm::Tfa02_serialout_frm(TSerialFrm& list, QWidget* parent)
    : TfrmSubVeltMain(parent), m_list(list) {
    setObjectName(QStringLiteral("Tfa02_serialout_frm"));
    setWindowTitle(QStringLiteral("Enter serial number"));
    auto* page = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    Label1 = namedLabel("Label1", "Serial number");
    VeltranaMaskEdit1 = withObjectName(new TVeltranaMaskEdit(this), "VeltranaMaskEdit1");
    VeltranaMaskEdit1->setMaxLength(20);
    VeltranaMaskEdit1->setMinimumWidth(200);
    Search_btn = serialListButton(this);
    row->addWidget(Label1);
    row->addWidget(VeltranaMaskEdit1, 1);
    row->addWidget(Search_btn);
    page->addLayout(row);
    RadioGroup1 = withObjectName(new TRadioGroup(this), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Type of transaction"));
    RadioGroup1->setItems({QStringLiteral("Sale"), QStringLiteral("Credit")});
    RadioGroup1->setColumns(2);
    RadioGroup1->setItemIndex(0);
    page->addWidget(RadioGroup1);
    Button1 = namedButton("Button1", "Ok");
    Button2 = namedButton("Button2", "Cancel");
    Button1->setDefault(true);
    page->addLayout(rowOf({}, {Button1, Button2}));
    VeltranaMaskEdit1->installEventFilter(this);
    connect(Button1, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa02_serialout_frm::Button1Click));
    connect(Button2, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa02_serialout_frm::Button2Click));
    connect(Search_btn, &QToolButton::clicked, this,
            guardedHandler(this, &Tfa02_serialout_frm::Search_btnClick));
    resize(420, 170);
}

// Resets everything the previous use left behind, since the same dialog object serves each line.
// The cancelled flag starts true, so only an accepted Ok can turn it off, and the starting text is
// kept for Cancel to restore.
void Tfa02_serialout_frm::FormActivate(DocumentSerials& serials, DocType type, int store,
                                       const QString& text, bool recurringRun) {
    m_serials = &serials;
    m_store = store;
    m_cancelled = true;
    VeltranaMaskEdit1->setText(text);
    m_remembered = text;
    // Hiding the button also disables Esc and the window's close button, because reject() tests
    // the same visibility.
    Button2->setVisible(!recurringRun);
    // Only an invoice offers the choice between sale and credit. The index goes back to Sale, so a
    // credit picked for an earlier line does not carry over.
    const bool invoice = type == DocType::Invoice;
    RadioGroup1->setVisible(invoice);
    RadioGroup1->setItemIndex(0);
    VeltranaMaskEdit1->setFocus();
}

QString Tfa02_serialout_frm::serial() const {
    return VeltranaMaskEdit1->text().trimmed();
}

// askUnitSerial calls this after the dialog has closed, when isVisible() would be false for every
// child and a credit would read as a sale. isVisibleTo(this) asks only whether the group itself
// was hidden, so a document without the choice gives Sale whatever the index is.
SerialTransaction Tfa02_serialout_frm::transaction() const {
    return RadioGroup1->isVisibleTo(this) && RadioGroup1->itemIndex() == 1
               ? SerialTransaction::Credit
               : SerialTransaction::Sale;
}

void Tfa02_serialout_frm::Button1Click() {
    if (!m_serials)
        return;
    // An empty box is refused here too, as an unknown serial, so Ok cannot close the dialog
    // without one.
    if (const std::optional<Fa02Line> refused =
            m_serials->checkUnit(serial(), transaction(), m_store)) {
        showInformation(fa02Text(*refused), this);
        VeltranaMaskEdit1->setFocus();
        return;
    }
    m_cancelled = false;
    done(QDialog::Accepted);
}

void Tfa02_serialout_frm::Button2Click() {
    VeltranaMaskEdit1->setText(m_remembered);
    m_cancelled = true;
    done(QDialog::Rejected);
}

// Qt sends Esc and the window's close button here. Both act as Cancel while that button is
// offered; in a recurring run they do nothing, and the dialog ends only with an accepted serial.
void Tfa02_serialout_frm::reject() {
    if (Button2->isVisibleTo(this))
        Button2Click();
}

void Tfa02_serialout_frm::Search_btnClick() {
    if (!m_serials)
        return;
    const QString chosen = m_list.choose(*m_serials);
    // Closing the list without a choice keeps what was typed. A chosen serial is only put in the
    // box; it is checked when Ok is pressed.
    if (!chosen.isEmpty())
        VeltranaMaskEdit1->setText(chosen);
    VeltranaMaskEdit1->setFocus();
}

bool Tfa02_serialout_frm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == VeltranaMaskEdit1 && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        // The key does not pass through the button's guarded connection, so the call is wrapped
        // here.
        runGuarded([this] { Search_btnClick(); });
        return true;
    }
    return TfrmSubVeltMain::eventFilter(watched, event);
}

// ---- "Enter serial numbers"

Tfa02_serial_frm::Tfa02_serial_frm(TSerialFrm& list, TRangeFrm& range, QWidget* parent)
    : TfrmSubVeltMain(parent), m_list(list), m_range(range) {
    setObjectName(QStringLiteral("Tfa02_serial_frm"));
    setWindowTitle(QStringLiteral("Enter serial numbers"));
    // reject() is empty in this dialog, so a close button in the title bar would do nothing.
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    auto* page = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    Label1 = namedLabel("Label1", "Product:");
    ProductCode = namedLabel("ProductCode", "");
    Label3 = namedLabel("Label3", "Number of items sold:");
    Label4 = namedLabel("Label4", "");
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ProductCode, 0, 1);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(Label4, 1, 1);
    grid->setColumnStretch(1, 1);
    page->addLayout(grid);
    DBGrid1 = withObjectName(new QTableWidget(0, 2, this), "DBGrid1");
    DBGrid1->setHorizontalHeaderLabels({QStringLiteral("Count"), QStringLiteral("Serial number")});
    DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    DBGrid1->setColumnWidth(0, 70);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->installEventFilter(this);
    page->addWidget(DBGrid1, 1);
    Search_btn = serialListButton(this);
    Button3 = namedButton("Button3", "Range");
    Button1 = namedButton("Button1", "OK");
    Button2 = namedButton("Button2", "Cancel");
    page->addLayout(rowOf({Button3, Search_btn}, {Button1, Button2}));
    // cellChanged also fires when code fills the grid. m_filling mutes those changes; without it,
    // showing the rows would check and store every serial again. Column 0 holds the count and is
    // never taken as a serial.
    connect(DBGrid1, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_filling && column == 1)
            runGuarded([&] { serialTyped(row); });
    });
    connect(Button1, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa02_serial_frm::Button1Click));
    connect(Button2, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa02_serial_frm::Button2Click));
    connect(Button3, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa02_serial_frm::Button3Click));
    connect(Search_btn, &QToolButton::clicked, this,
            guardedHandler(this, &Tfa02_serial_frm::Search_btnClick));
    resize(480, 420);
}

// The table rows are brought in line with the quantity first, then shown. The number of rows comes
// from the line's shipped quantity inside fillRows(); `units` only feeds the label.
void Tfa02_serial_frm::FillSerialRows(DocumentSerials& serials, int store, double units) {
    m_serials = &serials;
    m_store = store;
    m_cancelled = true;
    serials.fillRows();
    Dataset& lines = serials.lines();
    ProductCode->setText(
        lines.field(QStringLiteral("Fadet_line_code")).asString().trimmed() + QLatin1Char(' ') +
        lines.field(QStringLiteral("Fadet_item_code")).asString() + QStringLiteral("  ") +
        lines.field(QStringLiteral("Fadet_desc")).asString());
    Label4->setText(QString::number(inventory::serialUnitsOf(units)));
    showRows();
}

// Rereads the rows from the table and rebuilds the grid. Grid row i is m_rows[i], and serialTyped
// relies on this to find the seq of the row to update, so the two must be replaced together.
void Tfa02_serial_frm::showRows() {
    m_rows = m_serials->rows(m_serials->lines().field(QStringLiteral("Fadet_line")).asInteger());
    m_filling = true;
    DBGrid1->setRowCount(static_cast<int>(m_rows.size()));
    for (int i = 0; i < m_rows.size(); ++i) {
        auto* count = new QTableWidgetItem(QString::number(m_rows[i].count));
        count->setFlags(count->flags() & ~Qt::ItemIsEditable);
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        DBGrid1->setItem(i, 0, count);
        DBGrid1->setItem(i, 1, new QTableWidgetItem(m_rows[i].serial));
    }
    m_filling = false;
    if (!m_rows.isEmpty())
        DBGrid1->setCurrentCell(0, 1);
    DBGrid1->setFocus();
}

// Stores a serial as soon as its cell is left. Suppose a row holds A1 and A2 is typed: if
// accepted, A2 is stored; if refused as SerialUnknown, the cell and the stored row both become
// empty; if refused as SerialTwice, the cell shows A1 again and the table is not touched.
void Tfa02_serial_frm::serialTyped(int row) {
    QTableWidgetItem* item = DBGrid1->item(row, 1);
    if (!item || row >= m_rows.size())
        return;
    const QString typed = item->text().trimmed();
    // Clearing a cell is allowed without a check or message; checkRows reports the gap when OK is
    // pressed.
    if (typed.isEmpty()) {
        m_serials->setRowSerial(m_rows[row].seq, typed);
        m_rows[row].serial = typed;
        return;
    }
    const std::optional<Fa02Line> refused = m_serials->checkTypedRow(m_rows[row].seq, typed);
    // A return never sold keeps its serial typed; every other refusal gives the row back.
    if (!refused || *refused == Fa02Line::SerialNeverSold) {
        m_serials->setRowSerial(m_rows[row].seq, typed);
        m_rows[row].serial = typed;
    } else {
        // setText would fire cellChanged and enter this method again for the text being put back.
        m_filling = true;
        item->setText(*refused == Fa02Line::SerialUnknown ? QString() : m_rows[row].serial);
        m_filling = false;
        if (*refused == Fa02Line::SerialUnknown) {
            m_serials->setRowSerial(m_rows[row].seq, QString());
            m_rows[row].serial.clear();
        }
    }
    if (refused) {
        showInformation(fa02Text(*refused), this);
        DBGrid1->setFocus();
    }
}

void Tfa02_serial_frm::commitEdit() {
    // A cell being typed is taken (leaving it commits the editor) before the rows are read.
    DBGrid1->setCurrentCell(DBGrid1->currentRow(), 0);
}

// checkRows reads the table and not the grid, so the open cell has to go through serialTyped
// first. If a row is refused the dialog stays open on it.
void Tfa02_serial_frm::Button1Click() {
    commitEdit();
    if (const std::optional<SerialRowRefusal> refused = m_serials->checkRows(m_store)) {
        if (refused->message == Fa02Line::SerialOtherStore)
            showError(fa02Text(refused->message), this);
        else
            showInformation(fa02Text(refused->message), this);
        // The refused index fits the grid because checkRows and showRows both take their rows from
        // DocumentSerials::rows(), in the same order.
        DBGrid1->setCurrentCell(refused->row, 1);
        DBGrid1->setFocus();
        return;
    }
    m_cancelled = false;
    done(QDialog::Accepted);
}

// Cancel does not take back serials: each was written when its cell was left, and the open cell is
// committed as well. Opening the dialog again shows them, and the caller only learns that the
// check was not completed.
void Tfa02_serial_frm::Button2Click() {
    commitEdit();
    m_cancelled = true;
    done(QDialog::Rejected);
}

// Writes a run of serials over the rows from the first one down, replacing what they held. A range
// that is not accepted brings the box up again, until one is accepted or the user cancels. The
// serials skip the check made on typing, so checkRows is the one that judges them.
void Tfa02_serial_frm::Button3Click() {
    const int units = static_cast<int>(m_rows.size());
    for (;;) {
        if (execModal(m_range) != QDialog::Accepted)
            return;
        const inventory::SerialRange range =
            inventory::readSerialRange(m_range.FromNum->text(), m_range.ToNum->text(), units);
        if (range.result != inventory::SerialRange::Result::Accepted)
            continue;
        m_serials->fillRange(range.serials(units));
        showRows();
        return;
    }
}

void Tfa02_serial_frm::Search_btnClick() {
    // Noted before the list opens, so the choice goes to the row the user started from. It is -1
    // when no cell is current, and then there is nothing to fill.
    const int row = DBGrid1->currentRow();
    if (row < 0 || row >= m_rows.size())
        return;
    const QString chosen = m_list.choose(*m_serials);
    if (!chosen.isEmpty())
        DBGrid1->item(row, 1)->setText(chosen); // runs the typed-serial check
    DBGrid1->setCurrentCell(row, 1);
    DBGrid1->setFocus();
}

bool Tfa02_serial_frm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // F2 is usually Qt's own key for editing a cell. Consuming it opens the serial list
        // instead of the editor.
        if (key == Qt::Key_F2 && DBGrid1->currentColumn() == 1) {
            runGuarded([this] { Search_btnClick(); });
            return true;
        }
        if (key == Qt::Key_Escape)
            return true;
    }
    return TfrmSubVeltMain::eventFilter(watched, event);
}

// ---- The screen's serial dialogs

Fa02SerialDialogs::Fa02SerialDialogs(Connection& company, Tfa02_dm& dm, QWidget* screen)
    : QObject(screen), m_dm(dm), m_serials(company, dm), m_screen(screen) {
    // The list and range dialogs must exist before the two dialogs that keep references to them.
    // The screen is the parent of all four and deletes them.
    SerialFrm = new TSerialFrm(screen);
    SerialOutFrm = new Tfa02_serialout_frm(*SerialFrm, screen);
    RangeFrm = new TRangeFrm(screen);
    SerialsFrm = new Tfa02_serial_frm(*SerialFrm, *RangeFrm, screen);
}

Fa02SerialDialogs::~Fa02SerialDialogs() = default;

void Fa02SerialDialogs::translate(const QString& table) {
    for (QWidget* dialog :
         std::initializer_list<QWidget*>{SerialFrm, SerialOutFrm, SerialsFrm, RangeFrm})
        TranslateForm(dialog, table);
}

// Asks for a serial only when the product was really found and is serialized. The answer is not
// used: a cancelled dialog leaves the line as it was, and checkInvoiceSerials looks for gaps
// before an invoice is saved.
void Fa02SerialDialogs::lineEntered(const Tfa02_dm::LineOutcome& outcome, int store) {
    using R = Tfa02_dm::LineOutcome::Result;
    if (outcome.result != R::Filled && outcome.result != R::FoundBySerial)
        return;
    if (m_dm.docType() == DocType::Recurring)
        return;
    Dataset& lines = m_dm.lines();
    if (!m_serials.serialized(lines.field(QStringLiteral("Fadet_line_code")).asString(),
                              lines.field(QStringLiteral("Fadet_item_code")).asString()))
        return;
    // A product found by its serial asks for that serial, checked like a typed one.
    if (outcome.result == R::FoundBySerial)
        askUnitSerial(store, outcome.serial);
    else
        askUnitSerial(store);
}

// Starts from the serial the line already has. Confirming it unchanged is not refused as a
// duplicate, because the duplicate search skips the current line.
bool Fa02SerialDialogs::askUnitSerial(int store) {
    return askUnitSerial(store, m_dm.lines().field(QStringLiteral("Fadet_Serial")).asString());
}

bool Fa02SerialDialogs::askUnitSerial(int store, const QString& text) {
    SerialOutFrm->FormActivate(m_serials, m_dm.docType(), store, text, recurringRun);
    execModal(*SerialOutFrm);
    if (SerialOutFrm->cancelled())
        return false;
    // takeUnit makes no checks of its own. It may run here because Ok closes the dialog only after
    // checkUnit has accepted the same serial and transaction.
    m_serials.takeUnit(SerialOutFrm->serial(), SerialOutFrm->transaction());
    return true;
}

// Repeats the check after each OK, so with two incomplete lines the dialog opens once for each
// before this returns true. Documents other than invoices pass at once.
bool Fa02SerialDialogs::checkInvoiceSerials(int store) {
    if (m_dm.docType() != DocType::Invoice)
        return true;
    while (const std::optional<Tfa02_dm::SerialGap> gap = m_dm.checkSerialsComplete()) {
        if (gap->message)
            showError(fa02Text(*gap->message), m_screen);
        // FillSerialRows takes the product and its rows from the dataset's current line, so the
        // line with the gap has to be current at this point.
        SerialsFrm->FillSerialRows(m_serials, store, gap->units);
        execModal(*SerialsFrm);
        if (SerialsFrm->cancelled())
            return false;
    }
    return true;
}

} // namespace orvel::invoicing
