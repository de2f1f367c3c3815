/*
 * Collects a store, a list of suppliers and two choices, and turns them into purchase orders.
 * FormActivate loads the stores and adds the first blank grid row; from then on cell edits, typed
 * or picked, reach supplierTyped, which checks the code, fills the row and keeps a blank one at
 * the end. Accept gathers the accepted rows through suppliers(), runs the orders, previews the
 * list of those created and closes. m_filling is shared by the grid methods and keeps the form's
 * own writes from being handled as edits.
 */
#include "purchasing/cf12_frm.h"

#include "forms/exceptionlog.h"
#include "forms/reportscreen.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/yearlists.h"
#include "picklists/pick.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "purchasing/entrywidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvel::purchasing {

namespace {

// The lines stand in the order of Cf12Line, whose values index them in message(): Done is 1, the
// second line. A line inserted here shifts those after it, so the enum has to change too.
const char* const Cf12Messages = "This store does not exist.\n"
                                 "The automatic purchase orders are done.\n"
                                 "This supplier does not exist.\n"
                                 "The order date is not valid.\n"
                                 "This supplier is already in the list.";

enum Cf12Column { SupCode, SupName, SupDiscount, SupPhone, SupDateReq, SupDateProm };

// suppliers() reads the date cells back in this same short format; with another format here they
// would not parse there and would fall back to today.
QString cf12DateText(const QDate& d) {
    return QLocale().toString(d, QLocale::ShortFormat);
}

} // namespace

Tcf12_frm::Tcf12_frm(QWidget* parent)
    : Tcf12_frm(openCompanyConnectionString(), Co_DataModule->Database2,
                Co_DataModule->recordLocks(), parent) {}

Tcf12_frm::Tcf12_frm(const QString& companyConnection, Connection& system, RecordLocks& locks,
                     QWidget* parent)
    : TfrmVeltMain(parent), m_system(system), m_locks(locks) {
    setObjectName(QStringLiteral("Tcf12_frm"));
    setWindowTitle(QStringLiteral("Automatic purchase orders"));
    m_company = std::make_unique<Connection>(companyConnection);
    build();
}

Tcf12_frm::~Tcf12_frm() = default;

void Tcf12_frm::build() {
    const auto [central, page] = addWindowPage(this);
    auto* top = new QHBoxLayout;
    Label1 = withObjectName(new QLabel(QStringLiteral("Which store"), central), "Label1");
    which_store = entryEdit("which_store", 4, 70, central);
    speedbutton26 = entryListButton("speedbutton26", central);
    speedbutton26->setToolTip(QStringLiteral("List of stores"));
    top->addWidget(Label1);
    top->addWidget(which_store);
    top->addWidget(speedbutton26);
    top->addSpacing(24);
    QuantityGroup = withObjectName(new TRadioGroup(central), "QuantityGroup");
    QuantityGroup->setTitle(QStringLiteral("Re-order up to"));
    QuantityGroup->setItems({"Minimum", "Maximum", "History"});
    QuantityGroup->setItemIndex(0);
    CostGroup = withObjectName(new TRadioGroup(central), "CostGroup");
    CostGroup->setTitle(QStringLiteral("Use which cost"));
    CostGroup->setItems({"Standard cost", "Last cost", "Average cost"});
    CostGroup->setItemIndex(0);
    top->addWidget(QuantityGroup);
    top->addWidget(CostGroup);
    top->addStretch();
    page->addLayout(top);

    DBGrid1 = withObjectName(new QTableWidget(0, 6, central), "DBGrid1");
    DBGrid1->setHorizontalHeaderLabels(
        {"Code", "Supplier name", "Discount", "Phone", "Date required", "Date promised"});
    DBGrid1->horizontalHeader()->setSectionResizeMode(SupName, QHeaderView::Stretch);
    DBGrid1->setColumnWidth(SupCode, 110);
    DBGrid1->setColumnWidth(SupDiscount, 90);
    DBGrid1->setColumnWidth(SupDateReq, 130);
    DBGrid1->setColumnWidth(SupDateProm, 130);
    DBGrid1->setColumnHidden(SupPhone, true);
    page->addWidget(DBGrid1, 1);
    ProgressBar1 = withObjectName(new QProgressBar(central), "ProgressBar1");
    page->addWidget(ProgressBar1);
    Button1 = entryButton(central, "Button1", "Accept");
    Help_btn = entryButton(central, "Help_btn", "Help", 13);
    Exit_btn = entryButton(central, "Exit_btn", "Exit", 13);
    auto* bar = new QHBoxLayout;
    bar->addWidget(Button1);
    bar->addStretch();
    bar->addWidget(Help_btn);
    bar->addWidget(Exit_btn);
    page->addLayout(bar);
    IntlStrings1 = messageMemo(central, QString::fromUtf8(Cf12Messages));

    // Towards Exit, Help or the list button the store is not checked, so a wrong number does not
    // hold the user in the box.
    connect(which_store, &TVeltranaCustomMaskEdit::exited, this, [this] {
        if (!entryLeavingToSkipped())
            runGuarded([this] { which_storeExit(); });
    });
    connect(speedbutton26, &QToolButton::clicked, this,
            guardedHandler(this, &Tcf12_frm::speedbutton26Click));
    // cellChanged also fires when the code itself sets a cell. Without the m_filling test, setRow
    // would re-enter supplierTyped for the texts it writes.
    connect(DBGrid1, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_filling)
            runGuarded([&] { supplierTyped(row, column); });
    });
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == SupCode)
            runGuarded([&] { pickSupplier(row); });
    });
    connect(Button1, &QPushButton::clicked, this, guardedHandler(this, &Tcf12_frm::Button1Click));
    connect(Exit_btn, &QPushButton::clicked, this, &QWidget::close);
    registerHelpKey(windowActions());
    windowActions().connect(ScreenAction::Help, [] { showScreenHelp(QStringLiteral("cf12_frm")); });
    connect(Help_btn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { windowActions().trigger(ScreenAction::Help); }); });
    // F2: the list of stores in the store box, the supplier list in the grid's supplier column.
    setScreenKey([this](QKeyEvent* key) {
        if (key->key() != Qt::Key_F2)
            return false;
        if (which_store->hasFocus())
            speedbutton26Click();
        else if (DBGrid1->hasFocus() && DBGrid1->currentColumn() == SupCode)
            pickSupplier(std::max(0, DBGrid1->currentRow()));
        else
            return false;
        return true;
    });
    resize(900, 560);
}

// Works on the first activation only: a repeat would add another blank row and put the store box
// back to the first store.
void Tcf12_frm::FormActivate() {
    if (!firstActivation())
        return;
    TranslateForm(this, QStringLiteral("cf12") + MainLink.LangStr);
    m_stores = readEntryStores(*m_company);
    if (!m_stores.isEmpty())
        which_store->setText(QString::number(m_stores.first().number));
    appendBlankRow();
}

QString Tcf12_frm::message(Cf12Line line) const {
    return memoLines(IntlStrings1->toPlainText()).value(static_cast<int>(line));
}

// Empty or non-numeric text converts to 0 and is refused unless a store 0 is listed. Button1Click
// relies on the result to stop the run.
bool Tcf12_frm::which_storeExit() {
    const int store = which_store->text().trimmed().toInt();
    if (std::any_of(m_stores.begin(), m_stores.end(),
                    [&](const EntryStore& s) { return s.number == store; }))
        return true;
    showInformation(message(Cf12Line::NotAStore), this);
    which_store->setFocus();
    return false;
}

void Tcf12_frm::speedbutton26Click() {
    const QString chosen = pickCode(PickKind::Store, {.company = m_company.get(),
                                                      .owner = this,
                                                      .preset = which_store->text(),
                                                      .presetMeansNone = true});
    if (chosen.trimmed().toInt() != 0)
        which_store->setText(QString::number(chosen.trimmed().toInt()));
}

// Gives each cell of the new row an item, because the methods that read the grid use item()
// without testing for null. m_filling is set throughout, since setItem raises cellChanged too.
void Tcf12_frm::appendBlankRow() {
    m_filling = true;
    const int row = DBGrid1->rowCount();
    DBGrid1->insertRow(row);
    for (int c = 0; c < DBGrid1->columnCount(); ++c) {
        auto* item = new QTableWidgetItem;
        // With the name closed to typing, only setRow writes it, so a filled name means that
        // supplierTyped accepted a code in this row.
        if (c == SupName)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        if (c == SupDiscount)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        DBGrid1->setItem(row, c, item);
    }
    m_filling = false;
}

// The row must already have its items, and there may be no more texts than columns. It leaves
// m_filling false whatever it was before, so it must not be called in the middle of another fill.
void Tcf12_frm::setRow(int row, const QStringList& texts) {
    m_filling = true;
    for (int c = 0; c < texts.size(); ++c)
        DBGrid1->item(row, c)->setText(texts[c]);
    m_filling = false;
}

QList<AutoOrderSupplier> Tcf12_frm::suppliers() const {
    QList<AutoOrderSupplier> out;
    for (int row = 0; row < DBGrid1->rowCount(); ++row) {
        const auto text = [&](int c) { return DBGrid1->item(row, c)->text().trimmed(); };
        // Leaves out the blank last row, and also a row whose code was deleted after it was
        // accepted, which still has its name.
        if (text(SupName).isEmpty() || text(SupCode).isEmpty())
            continue;
        const auto date = [&](int c) {
            const QDate d = QLocale().toDate(text(c), QLocale::ShortFormat);
            return d.isValid() ? d : QDate::currentDate();
        };
        out << AutoOrderSupplier{text(SupCode), QLocale().toDouble(text(SupDiscount)),
                                 date(SupDateReq), date(SupDateProm)};
    }
    return out;
}

void Tcf12_frm::supplierTyped(int row, int column) {
    // An edit in another column counts only when the row has a code; otherwise the whole row is
    // blanked, so no loose discount or date stays behind.
    if (column != SupCode) {
        if (DBGrid1->item(row, SupCode)->text().trimmed().isEmpty())
            setRow(row, {QString(), QString(), QString(), QString(), QString(), QString()});
        return;
    }
    const QString code = DBGrid1->item(row, SupCode)->text().trimmed();
    if (code.isEmpty())
        return;
    // Blanks the row before showing the message, so the refused code is already gone while the
    // message is open.
    const auto refuse = [&](const QString& text) {
        setRow(row, {QString(), QString(), QString(), QString(), QString(), QString()});
        showInformation(text, this);
        DBGrid1->setCurrentCell(row, SupCode);
    };
    const std::optional<EntrySupplier> s = readEntrySupplier(*m_company, code);
    if (!s)
        return refuse(message(Cf12Line::NotASupplier));
    // The row itself is skipped, and so are rows without a name, which hold no accepted supplier.
    // With A1 accepted in row 0, entering A1 in row 2 is refused.
    for (int r = 0; r < DBGrid1->rowCount(); ++r)
        if (r != row && DBGrid1->item(r, SupCode)->text().trimmed() == s->code &&
            !DBGrid1->item(r, SupName)->text().isEmpty())
            return refuse(message(Cf12Line::SupplierListed));
    if (s->inactive)
        return refuse(msg("cf12.inactiveSupplier"));
    const QString today = cf12DateText(QDate::currentDate());
    const QString phone =
        m_company->scalar("SELECT Sup_tel FROM sup WHERE Sup_code = ?", {s->code}).toString();
    // A supplier without a name gets its code as name, because suppliers() passes over rows whose
    // name is empty.
    setRow(row, {s->code, s->name.isEmpty() ? s->code : s->name, entryNumberText(s->discount),
                 phone, today, today});
    // Accepting the last row opens the next: with three rows, row 2 adds a fourth, while a change
    // in row 1 adds none.
    if (row == DBGrid1->rowCount() - 1)
        appendBlankRow();
}

void Tcf12_frm::pickSupplier(int row) {
    const QString chosen =
        pickCode(PickKind::Supplier, {.company = m_company.get(),
                                      .owner = this,
                                      .preset = DBGrid1->item(row, SupCode)->text(),
                                      .presetMeansNone = true});
    // Setting the code raises cellChanged, so a picked supplier goes through the same checks in
    // supplierTyped as a typed one.
    if (!chosen.isEmpty())
        DBGrid1->item(row, SupCode)->setText(chosen);
}

void Tcf12_frm::Button1Click() {
    AutoOrderRun run;
    run.suppliers = suppliers();
    if (run.suppliers.isEmpty()) {
        showInformation(msg("cf12.chooseSupplier"), this);
        DBGrid1->setFocus();
        return;
    }
    // Checked here as well, because the exit check does not run when focus goes to Help, from
    // where the user can move on to Accept.
    if (!which_storeExit())
        return;
    run.store = which_store->text().trimmed().toInt();
    // The casts need the radio items to stand in the order of the enums' values. The clamp keeps
    // the index within 0 to 2, so -1 would become 0, the first item.
    run.quantity = static_cast<NeedQuantity>(std::clamp(QuantityGroup->itemIndex(), 0, 2));
    run.cost = static_cast<NeedCost>(std::clamp(CostGroup->itemIndex(), 0, 2));
    run.date = QDate::currentDate();
    run.company = ModuleLink.comp;
    if (run.quantity == NeedQuantity::History)
        run.historyYears = ledger::readYearList(companyFolder(MainLink.drive, ModuleLink.comp),
                                                ledger::YearList::Svstat, MainLink.language);
    for (QPushButton* b : {Button1, Exit_btn, Help_btn})
        b->setEnabled(false);
    // The destructor enables the buttons again however the function is left, also when the run
    // throws. Until then Accept cannot start a second run from within the first.
    struct Enable {
        Tcf12_frm* f;
        ~Enable() {
            for (QPushButton* b : {f->Button1, f->Exit_btn, f->Help_btn})
                b->setEnabled(true);
        }
    } enable{this};
    ProgressBar1->setMaximum(static_cast<int>(run.suppliers.size()));
    AutomaticPurchaseOrders orders(*m_company, m_system, m_locks, MainLink.language);
    created = orders.run(run, [this](int done, int) { ProgressBar1->setValue(done); });
    // A run that created nothing skips the list but still ends with the message and closes the
    // window.
    if (!created.isEmpty()) {
        List.prepare(created, run.date, ModuleLink.comp_name, ModuleLink.username);
        Connection languages(languageConnectionString(MainLink.connection));
        List.translate(languages, QStringLiteral("cf12") + MainLink.LangStr);
        previewListReport(listReportSteps(
                              this, {Button1, Exit_btn, Help_btn}, [] {},
                              [this]() -> report::Report& { return List.report(); }),
                          MainLink.language);
    }
    showInformation(message(Cf12Line::Done), this);
    close();
}

} // namespace orvel::purchasing
