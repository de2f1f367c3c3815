/*
 * Lets the user pick one rebuild, or all of them, and runs it through Trepair_dm with progress
 * shown in the bar. The constructor only builds the controls; the first activation opens the
 * company connection and creates the data module that the runs need. Start locks the choices,
 * dispatches on the selected item and unlocks them however the run ends. Message texts are kept in
 * a memo on the form and fetched by line position.
 */
#include "repair/repair_frm.h"

#include "forms/dateedit.h"
#include "forms/exceptionlog.h"
#include "forms/procedurescreen.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "platform/messages.h"
#include "repair/repair_dm.h"

#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace orvel::repair {

namespace {

// message() finds a text by its line position, so the order here must match the RepairLine values.
// Only a newline ends an entry: the longer texts span several literals but count as one line each.
const char* const RepairMessages =
    "Resetting GL Account Balances\n"
    "Progress Complete\n"
    "Resetting Client Account Balances\n"
    "Resetting Supplier Account Balances\n"
    "Resetting Inventory Quantities\n"
    "Resetting Client Orders\n"
    "Resetting Supplier Orders\n"
    "GL Account Balances\n"
    "Client Account Balances\n"
    "Supplier Account Balances\n"
    "Inventory Quantities\n"
    "Client Orders\n"
    "Supplier Orders\n"
    "Sales Statistics History\n"
    "All\n"
    "Please enter a valid period.\n"
    "Please note that product codes changed using the \"Change product code\" option will be "
    "considered as nonstock items if you rebuild sales statistics.  Continue anyway?\n"
    "The company record holds no valid retained earnings account: the general ledger balances "
    "were not rebuilt.\n"
    "%1 invoices are dated in a month that no fiscal period names: their lines were left out "
    "of the sales statistics.";

} // namespace

Trepair::Trepair(QWidget* parent) : Trepair(openCompanyConnectionString(), parent) {}

Trepair::Trepair(const QString& companyConnection, QWidget* parent)
    : TfrmVeltMain(parent), m_company(companyConnection) {
    setObjectName(QStringLiteral("repair"));
    setWindowTitle(QStringLiteral("Orvel Repair Utility"));
    QVBoxLayout* page = procedurePage(this);
    QWidget* central = page->parentWidget();

    RadioGroup1 = withObjectName(new TRadioGroup(central), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Rebuild"));
    // The items stand in the order of RepairChoice, because the selected index is cast straight to
    // that type.
    RadioGroup1->setItems({"GL Account Balances", "Client Account Balances",
                           "Supplier Account Balances", "Inventory Quantities", "Client Orders",
                           "Supplier Orders", "Sales Statistics History", "All"});
    RadioGroup1->setItemIndex(int(RepairChoice::All));

    // The instructions of the period box (Label1 .. Label5), then its caption and box.
    Shape1 = noticeFrame(
        central, Labels,
        {"Please enter the period of the General", "Ledger that you wish to reconstitute.",
         "The period has to be between 1 to 13.", "If you wish to reconstitute all periods",
         "leave the period field blank."});
    // Greyed with the period box when another rebuild is chosen.
    Shape1->setStyleSheet(Shape1->styleSheet() +
                          QStringLiteral(" QLabel:disabled { color: rgb(150, 150, 150); }"));
    // This caption has to be created right after the five instruction lines: RadioGroup1Click
    // greys the first six entries of Labels, and a label inserted earlier would shift that range.
    QLabel* periodLabel = formLabel(Labels, central, "Period");
    Edit1 = withObjectName(new QLineEdit(central), "Edit1");
    Edit1->setMaxLength(2);
    Edit1->setFixedWidth(Edit1->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    periodLabel->setBuddy(Edit1);
    QLabel* dateLabel = formLabel(Labels, central, "Please enter the first date of invoice");
    DateTimePicker1 = withObjectName(new TDateEdit(central), "DateTimePicker1");
    DateTimePicker1->setCalendarPopup(true);
    dateLabel->setBuddy(DateTimePicker1);

    auto* choices = new QGridLayout;
    choices->addWidget(RadioGroup1, 0, 0, 4, 1);
    choices->addWidget(Shape1, 0, 1, 1, 2);
    choices->addWidget(periodLabel, 1, 1);
    choices->addWidget(Edit1, 1, 2, Qt::AlignLeft);
    choices->addWidget(dateLabel, 2, 1);
    choices->addWidget(DateTimePicker1, 2, 2, Qt::AlignLeft);
    // The empty fourth row takes up the spare height, so the period and date boxes stay at the top
    // beside the taller group.
    choices->setRowStretch(3, 1);
    choices->setColumnStretch(2, 1);
    choices->setHorizontalSpacing(16);
    page->addLayout(choices, 1);
    page->addWidget(formLabel(Labels, central, "Progress"));
    m_bar = addProcedureBar(central, page, "Button3", "&Start");
    ProgressBar1 = m_bar.progress;
    Button3 = m_bar.run;
    Button1 = m_bar.exit;
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setText(QStringLiteral("&Exit"));
    // The utility has no help page.
    delete m_bar.help;
    // The bar structure would otherwise keep pointing at the deleted button.
    m_bar.help = nullptr;
    IntlStrings1 = messageMemo(central, QString::fromUtf8(RepairMessages));

    connect(RadioGroup1, &TRadioGroup::itemIndexChanged, this,
            guardedHandler(this, &Trepair::RadioGroup1Click));
    connect(Button3, &QPushButton::clicked, this, guardedHandler(this, &Trepair::Button3Click));
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    // The initial choice was set before the signal was connected, so the handler is called once by
    // hand to bring the period box into its matching state.
    RadioGroup1Click();
    resize(900, 600);
}

Trepair::~Trepair() = default;

// Does its work once; later calls return at the first test. The company connection is opened
// before the data module is handed to the run methods.
void Trepair::FormActivate() {
    if (!firstActivation())
        return;
    TranslateForm(this, QStringLiteral("repair") + MainLink.LangStr);
    InitDatePickers(this);
    DateTimePicker1->setDate(QDate::currentDate());
    m_company.open();
    // This connection is needed only to look up the retained-earnings account and closes with the
    // function. The data module keeps the number, so a later change to the company record is not
    // seen by a screen already open.
    Connection system(MainLink.connection);
    m_dm = std::make_unique<Trepair_dm>(
        m_company, Trepair_dm::retainedEarningsOf(system, ModuleLink.comp.toInt()));
    m_dm->setProgress([this](int done, int total) { progress(done, total); });
    RadioGroup1->setFocus();
}

QString Trepair::message(RepairLine line) const {
    // A position beyond the last line gives an empty text instead of failing.
    return memoLines(IntlStrings1->toPlainText()).value(int(line));
}

// Clearing the box matters beyond appearance: a run of "All" also passes its text to the ledger
// rebuild, and the empty text makes that rebuild cover every period.
void Trepair::RadioGroup1Click() {
    const bool ledger = RadioGroup1->itemIndex() == int(RepairChoice::LedgerBalances);
    if (!ledger)
        Edit1->clear();
    Edit1->setEnabled(ledger);
    Shape1->setEnabled(ledger);
    for (int i = 0; i < 6 && i < Labels.size(); ++i)
        Labels[i]->setEnabled(ledger);
}

void Trepair::progress(int done, int total) {
    // Over: the bar empties (a range of 0 to 0 would show it busy).
    if (total <= 0)
        m_bar.reporter()(0, 1);
    else
        m_bar.reporter()(done, total);
}

// A refusal shows its message and returns normally, so a run of "All" goes on to the next rebuild.
// After an invalid period the text is selected, ready to be typed over.
void Trepair::runLedger() {
    switch (m_dm->rebuildLedgerBalances(Edit1->text())) {
    case Trepair_dm::LedgerOutcome::Done:
        break;
    case Trepair_dm::LedgerOutcome::InvalidPeriod:
        showError(message(RepairLine::InvalidPeriod), this);
        Edit1->setFocus();
        Edit1->selectAll();
        break;
    case Trepair_dm::LedgerOutcome::NoRetainedEarningsAccount:
        showError(message(RepairLine::NoRetainedEarningsAccount), this);
        break;
    }
}

void Trepair::runStatistics() {
    // Answering no leaves the statistics tables as they are.
    if (!askYesNo(message(RepairLine::StatisticsWarning), this))
        return;
    const StatisticsOutcome outcome = m_dm->rebuildSalesStatistics(DateTimePicker1->date());
    if (outcome.invoicesWithoutPeriod > 0)
        showWarning(message(RepairLine::InvoicesWithoutPeriod).arg(outcome.invoicesWithoutPeriod),
                    this);
}

void Trepair::Button3Click() {
    // Makes sure the first activation has taken place before the data module is used; otherwise it
    // has no effect.
    FormActivate();
    m_bar.setBusy(true);
    RadioGroup1->setEnabled(false);
    // The guard also runs when a rebuild throws, so the form does not stay locked after an error.
    auto enable = qScopeGuard([this] {
        m_bar.setBusy(false);
        RadioGroup1->setEnabled(true);
    });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Override cursors are stacked, so each one set must be restored exactly once.
    auto cursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    switch (RepairChoice(RadioGroup1->itemIndex())) {
    case RepairChoice::LedgerBalances:
        runLedger();
        break;
    case RepairChoice::ClientBalances:
        m_dm->rebuildClientBalances();
        break;
    case RepairChoice::SupplierBalances:
        m_dm->rebuildSupplierBalances();
        break;
    case RepairChoice::StockQuantities:
        m_dm->rebuildStockOrderQuantities();
        break;
    case RepairChoice::ClientOrders:
        m_dm->rebuildClientOrderKeys();
        break;
    case RepairChoice::SupplierOrders:
        m_dm->rebuildPurchaseOrderKeys();
        break;
    case RepairChoice::SalesStatistics:
        // The statistics run opens with a question, so the wait cursor is taken off first.
        // Dismissing the guard keeps it from restoring a second time at the end.
        cursor.dismiss();
        QApplication::restoreOverrideCursor();
        runStatistics();
        break;
    case RepairChoice::All:
        // Each rebuild commits on its own, so those already finished stay in place if a later one
        // fails or the statistics question is declined.
        runLedger();
        m_dm->rebuildClientBalances();
        m_dm->rebuildSupplierBalances();
        m_dm->rebuildStockOrderQuantities();
        m_dm->rebuildClientOrderKeys();
        m_dm->rebuildPurchaseOrderKeys();
        cursor.dismiss();
        QApplication::restoreOverrideCursor();
        runStatistics();
        break;
    }
}

} // namespace orvel::repair
