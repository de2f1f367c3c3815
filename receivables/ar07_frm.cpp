/*
 * Builds the aging screen, fills its lists from the company's data and turns the state of its
 * controls into the options of an aging run. The constructor makes the controls, and activated()
 * then loads the limits, currencies and translated texts, so it has to come before options() and
 * prepare(), which use them. A run goes through prepare(): it reads the aged clients, wraps them
 * in a row source, hands that to the detailed or the summary form and returns the form's report.
 * The lists and radio groups are read back by position or by item data, so their order must match
 * the numbers in AgingOptions.
 */
#include "receivables/ar07_frm.h"

#include "forms/dateedit.h"
#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/dates.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "picklists/pick.h"
#include "report/engine.h"
#include "report/exportdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::receivables {

Tar07_frm::Tar07_frm(QWidget* parent) : Tar07_frm(openCompanyConnectionString(), parent) {}

Tar07_frm::Tar07_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("ar07"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tar07_frm"));
    setWindowTitle(QStringLiteral("Aging of accounts"));
    QWidget* central = centralWidget();
    page()->setSpacing(8);

    auto* top = new QHBoxLayout;
    auto* grid = new QGridLayout;
    auto label = [&](const char* name, const char* text, int row) {
        auto* l = withObjectName(new QLabel(QString::fromUtf8(text), central), name);
        grid->addWidget(l, row, 0);
        return l;
    };
    Label1 = label("Label1", "Enter the date for calculation", 0);
    DateTimePicker1 = withObjectName(new TDateEdit(central), "DateTimePicker1");
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(toQtDateTimeFormat(shortDateFormat()));
    grid->addWidget(DateTimePicker1, 0, 1, Qt::AlignLeft);
    // The labels placed by hand take rows 0 and 4 to 6 of the grid, which leaves rows 1 to 3 for
    // the client range and the territory.
    m_clients = declare(clientRangeChoice("Label2", "Label3", false), grid, 1);
    m_territory = declare(territoryChoice("Label4", 3, 60, false), grid);
    // These members point at the controls inside the two choices, so text set through Edit1 is the
    // text m_clients.from() reads.
    Label2 = m_clients.fromBox().label(), Edit1 = m_clients.fromBox().box();
    SearchBtn1 = m_clients.fromBox().button();
    Label3 = m_clients.toBox().label(), Edit2 = m_clients.toBox().box();
    SearchBtn2 = m_clients.toBox().button();
    Label4 = m_territory.label(), Edit3 = m_territory.box(), SearchBtn3 = m_territory.button();
    auto combo = [&](const char* name, const QStringList& items, int row) {
        auto* c = withObjectName(new QComboBox(central), name);
        c->addItems(items);
        c->setMinimumWidth(170);
        grid->addWidget(c, row, 1, Qt::AlignLeft);
        return c;
    };
    Label5 = label("Label5", "Print which currency", 4);
    // Both texts are read back by activated(), the first as the word for every currency and the
    // second as the word for the home currency, so they must stay in this order.
    ComboBox1 = combo("ComboBox1", {QStringLiteral("All"), QStringLiteral("Default")}, 4);
    Label6 = label("Label6", "Convert to which currency", 5);
    // Only the first text is read back; the word for the home currency comes from ComboBox1 for
    // both lists.
    ComboBox2 = combo("ComboBox2", {QStringLiteral("No conversion"), QStringLiteral("Default")}, 5);
    Label7 = label("Label7", "Print transactions older than", 6);
    ComboBox3 = combo("ComboBox3", {QStringLiteral("All")}, 6);
    grid->setColumnStretch(2, 1);
    top->addLayout(grid, 3);

    auto* right = new QVBoxLayout;
    // options() casts the chosen position to report::AccountStatus, so the order of the buttons
    // has to be the order of that enumeration.
    RadioGroup1 = accountsGroup(central, "RadioGroup1");
    right->addWidget(RadioGroup1);
    RadioGroup2 = withObjectName(new TRadioGroup(central), "RadioGroup2");
    RadioGroup2->setTitle(QStringLiteral("Print the list in order of"));
    RadioGroup2->setItems({QStringLiteral("Client code"), QStringLiteral("Sales rep")});
    RadioGroup2->setItemIndex(0);
    right->addWidget(RadioGroup2);
    right->addStretch();
    top->addLayout(right, 2);
    addBeforePrinterChoice(top);

    auto* boxes = new QGridLayout;
    auto check = [&](const char* name, const char* text, int row, int column, bool on) {
        auto* c = withObjectName(new QCheckBox(QString::fromUtf8(text), central), name);
        c->setChecked(on);
        boxes->addWidget(c, row, column);
        return c;
    };
    Detailed_report = check("Detailed_report", "Detailed report", 0, 0, true);
    Address_chk = check("Address_chk", "Print client address", 1, 0, false);
    DueDate_chk = check("DueDate_chk", "Use invoice due date", 2, 0, false);
    Subsequent_chk = check("Subsequent_chk", "Include subsequent transactions", 3, 0, false);
    Comments_chk = check("Comments_chk", "Print comments from the client file", 0, 1, false);
    ZeroBalance_chk = check("ZeroBalance_chk", "Print clients with zero balance", 1, 1, false);
    CheckBox1 = check("CheckBox1", "Print from history data", 2, 1, false);
    // The printer choice among the other boxes, under its name of the screen's table.
    page()->removeWidget(PrintDialogBox);
    PrintDialogBox->setObjectName(QStringLiteral("CheckBox2"));
    boxes->addWidget(PrintDialogBox, 3, 1);
    addBeforePrinterChoice(boxes);

    IntlStrings1 = new QPlainTextEdit(this);
    IntlStrings1->setObjectName(QStringLiteral("IntlStrings1"));
    IntlStrings1->hide();
    IntlStrings1->setPlainText(QStringLiteral("Inv\nPay\nAdj\nDeb\nCred\nOth\nAll"));

    // clicked is sent for the user's clicks but not for setChecked(), so code that sets one of
    // these boxes must call its handler to keep the dependent box in step.
    connect(CheckBox1, &QCheckBox::clicked, this, guardedHandler(this, &Tar07_frm::CheckBox1Click));
    connect(Detailed_report, &QCheckBox::clicked, this,
            guardedHandler(this, &Tar07_frm::Detailed_reportClick));
}

Tar07_frm::~Tar07_frm() = default;

// Brings the date, the lists and the radio groups back to their starting state and reads limits
// and currencies afresh. A limit changed in the company's data while the screen is open counts
// from the next activation.
void Tar07_frm::activated() {
    // Built first, because the local variable code declared below hides the method code().
    const QString table = code() + MainLink.LangStr;
    Connection languages(languageConnectionString(MainLink.connection));
    // mid(4) cuts off the four characters of the screen code; Tar07_qrfrm::translate() puts "ar07"
    // back in front of the rest.
    const QString code = languageTableName(table, MainLink.language, intlSetting()).mid(4);
    // Both forms are translated, as the user can switch between them from one run to the next.
    for (Tar07_qrfrm* r : {&m_detailed, &m_summary}) {
        r->translate(languages, code);
        // The title row goes only into a spreadsheet, whatever was last exported elsewhere.
        r->spreadsheetExport = [] {
            // Read when the function is called, not now, so a product chosen later still counts.
            return report::exportProduct().trimmed().toUpper() == QLatin1String("EXCEL");
        };
    }
    DateTimePicker1->setDate(QDate::currentDate());

    m_limits = AgingLimits::read(connection());
    ComboBox3->clear();
    // Position k stands for limit k + 1, which options() counts on. The word for every age follows
    // at position 5 and is preselected.
    for (const QString& name : m_limits.names)
        ComboBox3->addItem(name);
    ComboBox3->addItem(message(int(Ar07Line::All)));
    ComboBox3->setCurrentIndex(5);

    m_currencies = ledger::CompanyCurrencies::read(connection());
    SetCurrencyRates(m_currencies.rates);
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        m_currencies.signs);
    // The texts are taken before clear(), since the list is the only place they are kept. The
    // count is tested because the list may hold a single entry.
    const QString all = ComboBox1->itemText(0);
    const QString home = ComboBox1->count() > 1 ? ComboBox1->itemText(1) : QString();
    ComboBox1->clear();
    // The item data is the number AgingOptions::printCurrency expects, with -1 for every client.
    ComboBox1->addItem(all, -1);
    for (const ledger::CurrencyChoice& choice : m_currencies.printedChoices(home))
        ComboBox1->addItem(choice.text, choice.number);
    const QString none = ComboBox2->itemText(0);
    ComboBox2->clear();
    for (const ledger::CurrencyChoice& choice : m_currencies.conversionChoices(none, home))
        ComboBox2->addItem(choice.text, choice.number);
    RadioGroup1->setItemIndex(0);
    RadioGroup2->setItemIndex(0);
    Edit1->setFocus();
}

// A line the memo does not have gives an empty text.
QString Tar07_frm::message(int line) const {
    return memoLines(IntlStrings1->toPlainText()).value(line);
}

// A history run keeps clients whatever their balance, so the zero balance choice has no effect
// there and is cleared and locked. Leaving history unlocks the box but does not tick it again.
void Tar07_frm::CheckBox1Click() {
    if (CheckBox1->isChecked())
        ZeroBalance_chk->setChecked(false);
    ZeroBalance_chk->setEnabled(!CheckBox1->isChecked());
}

// The address is printed by the client heading of the detailed form; the summary form has no place
// for it.
void Tar07_frm::Detailed_reportClick() {
    if (!Detailed_report->isChecked())
        Address_chk->setChecked(false);
    Address_chk->setEnabled(Detailed_report->isChecked());
}

AgingOptions Tar07_frm::options() const {
    AgingOptions o;
    o.reportDate = DateTimePicker1->date();
    // Taken at each run. When it equals the report date, agingOfAccounts() uses the balances of
    // the client file.
    o.today = QDate::currentDate();
    o.fromClient = m_clients.from().trimmed();
    o.toClient = m_clients.to().trimmed();
    o.territory = m_territory.text().trimmed();
    // With no button chosen the index is -1, which is brought up to 0.
    o.accounts = static_cast<report::AccountStatus>(qBound(0, RadioGroup1->itemIndex(), 2));
    // An empty list must not fall through to toInt(), whose 0 would select the home currency.
    o.printCurrency = ComboBox1->currentData().isValid() ? ComboBox1->currentData().toInt() : -1;
    // No test is needed here, because missing data gives 0, which already means no conversion.
    o.conversion = ComboBox2->currentData().toInt();
    // Positions 0 to 4 become limits 1 to 5; position 5, every age, and an empty list both become
    // 0.
    o.olderThan = ComboBox3->currentIndex() >= 0 && ComboBox3->currentIndex() < 5
                      ? ComboBox3->currentIndex() + 1
                      : 0;
    o.bySalesrep = RadioGroup2->itemIndex() == 1;
    o.useDueDate = DueDate_chk->isChecked();
    o.includeSubsequent = Subsequent_chk->isChecked();
    o.zeroBalances = ZeroBalance_chk->isChecked();
    o.history = CheckBox1->isChecked();
    o.limits = m_limits;
    o.rates = m_currencies.currencyRates();
    return o;
}

Tar07_qrfrm& Tar07_frm::chosenReport() {
    return Detailed_report->isChecked() ? m_detailed : m_summary;
}

// Only an export is held back by the range; other uses go on with the codes as typed.
bool Tar07_frm::choicesAccepted(Use use) {
    return use != Use::Export || rangesAccepted({{Edit1, Edit2}});
}

report::Report& Tar07_frm::prepare(Use) {
    const AgingOptions o = options();
    Tar07_qrfrm& form = chosenReport();
    QStringList abbreviations;
    for (int k = 0; k < 6; ++k)
        abbreviations << message(int(Ar07Line::FirstAbbreviation) + k);
    // The source must be made for the kind of form that shows it: one row per client for the
    // summary, one per item for the detail. It is kept in m_rows because the report reads it after
    // this method has returned.
    m_rows = std::make_unique<AgingRowSource>(agingOfAccounts(connection(), o), form.summary(),
                                              abbreviations);
    form.setSource(m_rows.get());
    form.printAddress = Address_chk->isChecked();
    form.printComments = Comments_chk->isChecked();
    // The symbol of the conversion's currency, else of the printed currency (none for all).
    const int target = o.conversion > 0 ? o.conversion : o.printCurrency + 1;
    form.prepare(ModuleLink.comp_name, ModuleLink.username, formatDate(o.reportDate),
                 m_limits.names, target);
    return form.report();
}

} // namespace orvel::receivables
