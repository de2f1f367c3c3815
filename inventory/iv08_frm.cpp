/*
 * Runs the count entry screen: a first tab with the store and the ranges, a second with the grid
 * of counted quantities. The first activation opens the data module and binds the grid; the
 * handlers that read rows call `FormActivate` themselves, so they work whichever comes first. The
 * boxes flow through `selection` into the data module's `select`, which posts a pending quantity
 * before it rereads. Moving back to the first tab also posts, so Cancel has to drop the edit
 * before it changes tabs.
 */
#include "inventory/iv08_frm.h"

#include "forms/datasetbinding.h"
#include "forms/datasetmodel.h"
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
#include "inventory/productkey.h"
#include "picklists/pick.h"
#include "platform/messages.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::inventory {

namespace {

// The order of the lines must match the values of `Iv08Line`, because `message` picks a line by
// its number.
const char* const Iv08Messages = "Enter a store number first.\n"
                                 "This store does not exist.\n"
                                 "Stock rows cannot be deleted here.";

} // namespace

Tiv08_frm::Tiv08_frm(QWidget* parent)
    : Tiv08_frm(openCompanyConnectionString(), sessionRecordLocks(), parent) {}

Tiv08_frm::Tiv08_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TfrmVeltMain(parent) {
    setObjectName(QStringLiteral("Tiv08_frm"));
    setWindowTitle(QStringLiteral("Physical count entry"));
    // Only constructed here; the database is not opened until `FormActivate`.
    m_dm = std::make_unique<Tiv08_dm>(companyConnection, locks, ModuleLink.session_id,
                                      ModuleLink.user, MainLink.language);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);
    PageControl1 = withObjectName(new QTabWidget(central), "PageControl1");
    auto* general = withObjectName(new QWidget, "TabSheet1");
    auto* counting = withObjectName(new QWidget, "TabSheet2");
    PageControl1->addTab(general, QStringLiteral("General"));
    PageControl1->addTab(counting, QStringLiteral("Physical count"));
    page->addWidget(PageControl1, 1);

    auto* grid = new QGridLayout(general);
    store_no = headerEdit("store_no", 6, 80, general);
    StoreBtn = listButton("StoreBtn", general);
    RadioButton1 =
        withObjectName(new QRadioButton(QStringLiteral("By item code"), general), "RadioButton1");
    RadioButton2 = withObjectName(new QRadioButton(QStringLiteral("By bin location"), general),
                                  "RadioButton2");
    RadioButton1->setChecked(true);
    VeltranaMaskEdit3 = headerEdit("VeltranaMaskEdit3", 3, 60, general);
    LineBtn = listButton("LineBtn", general);
    VeltranaMaskEdit4 = headerEdit("VeltranaMaskEdit4", 20, 200, general);
    FromItemBtn = listButton("FromItemBtn", general);
    VeltranaMaskEdit5 = headerEdit("VeltranaMaskEdit5", 20, 200, general);
    ToItemBtn = listButton("ToItemBtn", general);
    VeltranaMaskEdit1 = headerEdit("VeltranaMaskEdit1", 10, 120, general);
    VeltranaMaskEdit2 = headerEdit("VeltranaMaskEdit2", 10, 120, general);
    grid->addWidget(formLabel(Labels, general, "Store #"), 0, 0);
    grid->addWidget(boxRow(general, {store_no, StoreBtn}), 0, 1);
    grid->addWidget(RadioButton1, 1, 0);
    grid->addWidget(RadioButton2, 1, 2);
    grid->addWidget(formLabel(Labels, general, "Line code"), 2, 0);
    grid->addWidget(boxRow(general, {VeltranaMaskEdit3, LineBtn}), 2, 1);
    grid->addWidget(formLabel(Labels, general, "From item code"), 3, 0);
    grid->addWidget(boxRow(general, {VeltranaMaskEdit4, FromItemBtn}), 3, 1);
    grid->addWidget(formLabel(Labels, general, "To item code"), 4, 0);
    grid->addWidget(boxRow(general, {VeltranaMaskEdit5, ToItemBtn}), 4, 1);
    grid->addWidget(formLabel(Labels, general, "From bin location"), 2, 2);
    grid->addWidget(VeltranaMaskEdit1, 2, 3);
    grid->addWidget(formLabel(Labels, general, "To bin location"), 3, 2);
    grid->addWidget(VeltranaMaskEdit2, 3, 3);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(5, 1);

    auto* countPage = new QVBoxLayout(counting);
    DBGrid1 = withObjectName(new TVeltranaDBGrid(counting), "DBGrid1");
    countPage->addWidget(DBGrid1);

    auto* bar = new QHBoxLayout;
    Button2 = barButton(central, "Button2", "Accept", 0);
    Button1 = barButton(central, "Button1", "Cancel", 13);
    HelpBtn = barButton(central, "HelpBtn", "Help", 13);
    ExitBtn = barButton(central, "ExitBtn", "Exit", 13);
    bar->addWidget(Button2);
    bar->addWidget(Button1);
    bar->addStretch();
    bar->addWidget(HelpBtn);
    bar->addWidget(ExitBtn);
    page->addLayout(bar);
    IntlStrings1 = messageMemo(central, QString::fromUtf8(Iv08Messages));

    // Leaving the store box checks the number but reads no rows. They follow when the count tab is
    // opened or another box is left.
    connect(store_no, &TVeltranaCustomMaskEdit::exited, this,
            guardedHandler(this, &Tiv08_frm::store_noExit));
    for (TVeltranaMaskEdit* e : {VeltranaMaskEdit1, VeltranaMaskEdit2, VeltranaMaskEdit3,
                                 VeltranaMaskEdit4, VeltranaMaskEdit5})
        connect(e, &TVeltranaCustomMaskEdit::exited, this,
                guardedHandler(this, &Tiv08_frm::refreshRows));
    // One switch toggles both buttons, so the handler runs twice. It goes by the state of
    // `RadioButton1` and not by the signal's argument, so both runs end with the same boxes
    // enabled.
    for (QRadioButton* r : {RadioButton1, RadioButton2})
        connect(r, &QRadioButton::toggled, this,
                guardedHandler(this, &Tiv08_frm::RadioButtonClick));
    connect(StoreBtn, &QToolButton::clicked, this,
            guardedHandler(this, &Tiv08_frm::storeListClick));
    connect(LineBtn, &QToolButton::clicked, this, guardedHandler(this, &Tiv08_frm::lineListClick));
    connect(FromItemBtn, &QToolButton::clicked, this,
            [this] { runGuarded([&] { itemListClick(VeltranaMaskEdit4); }); });
    connect(ToItemBtn, &QToolButton::clicked, this,
            [this] { runGuarded([&] { itemListClick(VeltranaMaskEdit5); }); });
    // Connected after the tabs were added, because adding the first one already emits
    // `currentChanged` and would run the handler, and with it `FormActivate`, during construction.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int index) { runGuarded([&] { PageControl1Change(index); }); });
    connect(Button2, &QPushButton::clicked, this, guardedHandler(this, &Tiv08_frm::Button2Click));
    connect(Button1, &QPushButton::clicked, this, guardedHandler(this, &Tiv08_frm::Button1Click));
    connect(HelpBtn, &QPushButton::clicked, this, [this] { showScreenHelp(objectName()); });
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    registerHelpKey(windowActions());
    windowActions().connect(ScreenAction::Help, [this] { showScreenHelp(objectName()); });
    setScreenKey([this](QKeyEvent* key) { return countKey(key); });
    // `RadioButton1` was checked before its signal was connected, so the boxes of the other order
    // are disabled by this direct call.
    RadioButtonClick();
    resize(760, 480);
}

// Left to the base class, the child widgets would be deleted after the member `m_dm`. Deleting a
// child here also takes it off its parent's list, so it is not deleted twice, and a binding that
// was never made is null, which `delete` accepts.
Tiv08_frm::~Tiv08_frm() {
    // The grid and its binding go before the data module whose rows they show.
    delete DBGrid1;
    delete m_binding;
}

// Later calls return at once, which lets the other handlers call it freely. The order matters:
// `open` creates the dataset the binding needs, and the model's columns are set before the grid
// receives the binding.
void Tiv08_frm::FormActivate() {
    if (!firstActivation())
        return;
    TranslateForm(this, QStringLiteral("iv08") + MainLink.LangStr);
    m_dm->open();
    m_binding = new DatasetBinding(m_dm->ivinv(), this);
    // The counted quantity is the fifth column, index 4, which `PageControl1Change` selects by
    // number.
    if (auto* model = qobject_cast<DatasetModel*>(m_binding->model()))
        model->setColumns(
            {"Ivinv_Line_Code", "Ivinv_item_code", "Ivinv_store", "Ivinv_bin", "Ivinv_physical1"});
    DBGrid1->SetDataSource(m_binding);
    // With no store the box stays empty, and opening the count tab then asks for one. Filling the
    // box does not read rows yet.
    if (const int first = m_dm->firstStore(); first != 0)
        store_no->setText(QString::number(first));
}

// A line the memo does not have gives an empty text.
QString Tiv08_frm::message(Iv08Line line) const {
    return memoLines(IntlStrings1->toPlainText()).value(static_cast<int>(line));
}

// An empty or non-numeric store becomes 0, for which no rows are shown. The disabled boxes are
// read too; `countRowShown` ignores those of the order not chosen.
CountSelection Tiv08_frm::selection() const {
    CountSelection s;
    s.store = store_no->text().trimmed().toInt();
    s.byBin = RadioButton2->isChecked();
    s.line = VeltranaMaskEdit3->text();
    s.fromItem = VeltranaMaskEdit4->text();
    s.toItem = VeltranaMaskEdit5->text();
    s.fromBin = VeltranaMaskEdit1->text();
    s.toBin = VeltranaMaskEdit2->text();
    return s;
}

// Relies on the focus having already moved when the exit handler runs. Accept is not in the list,
// so going to it still has the store checked.
bool Tiv08_frm::leavingToButton() const {
    const QWidget* to = QApplication::focusWidget();
    return to == StoreBtn || to == LineBtn || to == FromItemBtn || to == ToItemBtn ||
           to == ExitBtn || to == Button1 || to == HelpBtn;
}

// May write as well as read: `select` first posts a quantity still being edited.
void Tiv08_frm::refreshRows() {
    FormActivate();
    m_dm->select(selection());
}

void Tiv08_frm::RadioButtonClick() {
    const bool byItem = RadioButton1->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{VeltranaMaskEdit3, VeltranaMaskEdit4, VeltranaMaskEdit5,
                                         LineBtn, FromItemBtn, ToItemBtn})
        w->setEnabled(byItem);
    VeltranaMaskEdit1->setEnabled(!byItem);
    VeltranaMaskEdit2->setEnabled(!byItem);
    // The constructor calls this method too; without the test, `refreshRows` would open the
    // database there.
    if (isActivated())
        refreshRows();
}

void Tiv08_frm::store_noExit() {
    // Someone going to the store list, Cancel, Help or Exit is not held back by a wrong number.
    if (leavingToButton())
        return;
    if (!m_dm->storeExists(store_no->text().trimmed().toInt())) {
        showInformation(message(Iv08Line::StoreNotFound), this);
        store_no->setFocus();
    }
}

void Tiv08_frm::postCurrent() {
    Dataset& d = m_dm->ivinv();
    // In browse state there is nothing to post, so repeated calls do no harm.
    if (d.active() && d.state() != Dataset::State::Browse)
        d.post();
}

void Tiv08_frm::PageControl1Change(int page) {
    FormActivate();
    if (page == 1) {
        if (store_no->text().trimmed().isEmpty()) {
            showInformation(message(Iv08Line::StoreRequired), this);
            // Changing the tab runs this method again, nested, with page 0; that call reaches
            // `postCurrent`. The focus is set afterwards, so it ends in the store box.
            PageControl1->setCurrentIndex(0);
            store_no->setFocus();
            return;
        }
        // Read again at each opening of the tab, because the store may have changed since without
        // a reread.
        refreshRows();
        m_dm->ivinv().first();
        DBGrid1->setFocus();
        if (DBGrid1->model())
            DBGrid1->setCurrentIndex(DBGrid1->model()->index(0, 4));
        return;
    }
    // Going back to the choices saves the quantity being edited, as Accept does.
    postCurrent();
}

void Tiv08_frm::Button2Click() {
    Button2->setEnabled(false);
    // The destructor enables the button again even when posting throws.
    struct Enable {
        QPushButton* b;
        ~Enable() { b->setEnabled(true); }
    } enable{Button2};
    // Posted before the tab changes, so an error leaves the user on the grid with the edit. After
    // success, the post caused by the tab change finds browse state and does nothing.
    postCurrent();
    PageControl1->setCurrentIndex(0);
}

void Tiv08_frm::Button1Click() {
    Dataset& d = m_dm->ivinv();
    // Must come before the tab change below, whose handler would otherwise post the quantity that
    // is to be dropped.
    if (d.active() && d.state() != Dataset::State::Browse)
        d.cancel();
    PageControl1->setCurrentIndex(0);
    // The chosen order stays as it is. The rows are not reread here but when the count tab is next
    // opened.
    for (TVeltranaMaskEdit* e : {store_no, VeltranaMaskEdit1, VeltranaMaskEdit2, VeltranaMaskEdit3,
                                 VeltranaMaskEdit4, VeltranaMaskEdit5})
        e->clear();
    if (const int first = m_dm->firstStore(); first != 0)
        store_no->setText(QString::number(first));
}

void Tiv08_frm::storeListClick() {
    FormActivate();
    // An empty result means nothing was chosen and leaves the box as it was.
    if (const QString chosen = pickCode(
            PickKind::Store,
            {.company = &m_dm->connection(), .preset = store_no->text(), .presetMeansNone = true});
        !chosen.isEmpty())
        store_no->setText(chosen);
    store_no->setFocus();
}

void Tiv08_frm::lineListClick() {
    FormActivate();
    // A chosen product code starts with a line code of three characters: of "ABC1234" the line box
    // takes "ABC", and `itemListClick` takes "1234".
    if (const QString chosen = pickCode(PickKind::Product, {.company = &m_dm->connection(),
                                                            .preset = VeltranaMaskEdit3->text(),
                                                            .presetMeansNone = true});
        !chosen.isEmpty())
        VeltranaMaskEdit3->setText(chosen.left(3));
    refreshRows();
    VeltranaMaskEdit3->setFocus();
}

void Tiv08_frm::itemListClick(TVeltranaMaskEdit* edit) {
    FormActivate();
    // The line code is padded so that the item text starts at the fourth character, as in the
    // codes the list returns. With line "ABC" and item "12" the list is preset to "ABC12".
    const QString start = padLineCode(VeltranaMaskEdit3->text()) + edit->text();
    if (const QString chosen =
            pickCode(PickKind::Product,
                     {.company = &m_dm->connection(), .preset = start, .presetMeansNone = true});
        !chosen.isEmpty())
        edit->setText(chosen.mid(3));
    // Setting the text from code is not leaving the box, so the rows are reread explicitly.
    refreshRows();
    edit->setFocus();
}

// Returns true when the key has been dealt with here, false to leave it to others.
bool Tiv08_frm::countKey(QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers();
    // The counted rows are neither deleted nor added from the grid.
    if (DBGrid1->hasFocus() && key->key() == Qt::Key_Delete && mods == Qt::ControlModifier) {
        // Only Ctrl+Delete is caught; Delete alone falls through to false.
        showInformation(message(Iv08Line::NoDelete), this);
        return true;
    }
    // Insert is swallowed without a message, with or without Ctrl.
    if (DBGrid1->hasFocus() && key->key() == Qt::Key_Insert &&
        (mods == Qt::NoModifier || mods == Qt::ControlModifier))
        return true;
    // F2 opens the list of the box that has the focus.
    if (key->key() != Qt::Key_F2 || mods != Qt::NoModifier)
        return false;
    // The bin boxes have no list, so F2 there, as in the grid, ends in false.
    if (store_no->hasFocus())
        storeListClick();
    else if (VeltranaMaskEdit3->hasFocus())
        lineListClick();
    else if (VeltranaMaskEdit4->hasFocus() || VeltranaMaskEdit5->hasFocus())
        itemListClick(VeltranaMaskEdit4->hasFocus() ? VeltranaMaskEdit4 : VeltranaMaskEdit5);
    else
        return false;
    return true;
}

void Tiv08_frm::closeEvent(QCloseEvent* event) {
    runGuarded([this] {
        Dataset& d = m_dm->ivinv();
        if (isActivated() && d.active() && d.state() != Dataset::State::Browse)
            d.cancel(); // a quantity not yet saved is dropped
        // Releases the hold on the stock table as the window closes and not when the object is
        // destroyed. The data module's destructor calls `close` again, but `m_holding` is false by
        // then, so the hold is not released twice.
        m_dm->close();
    });
    TfrmVeltMain::closeEvent(event);
}

} // namespace orvel::inventory
