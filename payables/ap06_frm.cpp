/*
 * Builds the aging screen's controls in code, fills their lists from the company's aging settings,
 * and turns the user's choices into a report run. The constructor only creates and wires widgets;
 * activated() opens the data module and loads texts, column titles and currencies, which prepare()
 * relies on. For a run, prepare() takes a snapshot of the widgets through selection(), has the
 * data module compute the aging, and hands the rows to the detailed or the summary report. List
 * positions and entry data carry meaning, so the filling in activated() and the reading in
 * selection() must change together.
 */
#include "payables/ap06_frm.h"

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
#include "foundation/money.h"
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

namespace orvel::payables {

Tap06_frm::Tap06_frm(QWidget* parent) : Tap06_frm(openCompanyConnectionString(), parent) {}

Tap06_frm::Tap06_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("ap06"), QString(), parent),
      m_dm(std::make_unique<Tap06_dm>(companyConnection)) {
    setObjectName(QStringLiteral("Tap06_frm"));
    setWindowTitle(QStringLiteral("Aging of accounts"));
    QWidget* central = centralWidget();
    page()->setSpacing(8);

    auto* columns = new QHBoxLayout;
    auto* grid = new QGridLayout;
    auto label = [&](const char* name, const char* text, int row) {
        auto* l = withObjectName(new QLabel(QString::fromUtf8(text), central), name);
        grid->addWidget(l, row, 0);
        return l;
    };
    Label1 = label("Label1", "Enter the date for calculation", 0);
    report_date = withObjectName(new TDateEdit(central), "report_date");
    report_date->setCalendarPopup(true);
    report_date->setDisplayFormat(toQtDateTimeFormat(shortDateFormat()));
    grid->addWidget(report_date, 0, 1);
    // The range is laid out from grid row 1 and the combo lines start at row 3, which leaves rows
    // 1 and 2 to the two ends of the range.
    m_suppliers = declare({.kind = ChoiceKind::CodeRange,
                           .name = "FromSupplier",
                           .captionName = "Label2",
                           .caption = "From supplier",
                           .length = 10,
                           .width = 120,
                           .pick = sessionList(PickKind::Supplier),
                           .button = "BitBtn1",
                           .toName = "ToSupplier",
                           .toCaptionName = "Label3",
                           .toCaption = "To supplier",
                           .toButton = "BitBtn2",
                           .buttonColumn = true},
                          grid, 1);
    // These members point at controls the range has built itself; selection() reads the typed
    // codes through m_suppliers, while choicesAccepted() passes the boxes.
    Label2 = m_suppliers.fromBox().label(), FromSupplier = m_suppliers.fromBox().box();
    BitBtn1 = m_suppliers.fromBox().button();
    Label3 = m_suppliers.toBox().label(), ToSupplier = m_suppliers.toBox().box();
    BitBtn2 = m_suppliers.toBox().button();
    // The combo is taken as a reference to the pointer, so the call also sets the member it is
    // given.
    auto comboLine = [&](const char* name, const char* text, QComboBox*& combo,
                         const char* comboName, int row) {
        auto* l = label(name, text, row);
        combo = withObjectName(new QComboBox(central), comboName);
        combo->setMinimumWidth(180);
        grid->addWidget(combo, row, 1, 1, 2);
        return l;
    };
    Label4 = comboLine("Label4", "Print transactions older than", older_than, "older_than", 3);
    Label5 = comboLine("Label5", "Print which currency", ComboBox2, "ComboBox2", 4);
    Label6 = comboLine("Label6", "Convert to which currency", ComboBox1, "ComboBox1", 5);
    // This label stays hidden and serves as a store for the word "All", which activated() reads
    // for two of the lists.
    AllLabel = withObjectName(new QLabel(QStringLiteral("All"), central), "AllLabel");
    AllLabel->hide();
    grid->setColumnStretch(3, 1);
    columns->addLayout(grid, 1);

    auto* right = new QVBoxLayout;
    cbx_Active = accountsGroup(central, "cbx_Active");
    right->addWidget(cbx_Active);
    auto check = [&](const char* name, const char* text, bool on) {
        auto* c = withObjectName(new QCheckBox(QString::fromUtf8(text), central), name);
        c->setChecked(on);
        right->addWidget(c);
        return c;
    };
    use_du_date = check("use_du_date", "Use invoice due date", false);
    Include_subsequent = check("Include_subsequent", "Include subsequent transactions", false);
    SupplierComments = check("SupplierComments", "Print comments from supplier file", false);
    zerobalance = check("zerobalance", "Print suppliers with zero balance", false);
    CheckBox1 = check("CheckBox1", "Print from history data", false);
    Detailed_report = check("Detailed_report", "Detailed report", true);
    // The printer choice last of the boxes, under its name of the screen's table.
    page()->removeWidget(PrintDialogBox);
    PrintDialogBox->setObjectName(QStringLiteral("PrintDialog"));
    right->addWidget(PrintDialogBox);
    right->addStretch();
    columns->addLayout(right);
    addBeforePrinterChoice(columns);

    // The order of the lines is the contract with Ap06Line and with the loop in prepare(): six
    // type abbreviations, then the home currency's name, then the entry for no conversion. A
    // translated text must keep it.
    IntlStrings1 = messageMemo(this, QStringLiteral("Pur\nPay\nAdj\nDeb\nCre\nDis\nDefault\n"
                                                    "No conversion"));

    // Connected after the boxes got their starting state, so no handler runs during construction.
    // The start is already consistent: detailed is ticked and the comments box is enabled.
    connect(Detailed_report, &QCheckBox::toggled, this,
            guardedHandler(this, &Tap06_frm::Detailed_reportClick));
    connect(CheckBox1, &QCheckBox::toggled, this, guardedHandler(this, &Tap06_frm::CheckBox1Click));
}

Tap06_frm::~Tap06_frm() = default;

// A memo with too few lines gives an empty text, since value() tolerates an index out of range.
QString Tap06_frm::message(int line) const {
    return memoLines(IntlStrings1->toPlainText()).value(line);
}

void Tap06_frm::activated() {
    const QString table = code() + MainLink.LangStr;
    m_dm->open();
    Connection languages(languageConnectionString(MainLink.connection));
    const QString texts = languageTableName(table, MainLink.language, intlSetting());
    // Both reports are prepared here because the user may switch between detailed and summary from
    // one run to the next.
    for (Tap06_qrfrm* r : {&m_detailed, &m_summary}) {
        r->translate(languages, texts);
        r->spreadsheetExport = [] {
            return report::exportProduct().trimmed().toUpper() == QLatin1String("EXCEL");
        };
    }
    const PayableAgingSettings& s = m_dm->settings();
    // The lists are emptied before filling, so a repeated call does not double their entries.
    older_than->clear();
    for (const QString& title : s.titles)
        older_than->addItem(title);
    older_than->addItem(AllLabel->text());
    // The five titles take positions 0 to 4, so position 5 is "All", the same value that olderThan
    // uses for no limit.
    older_than->setCurrentIndex(5);
    report_date->setDate(QDate::currentDate());
    // Each entry keeps its currency number, so an unnamed currency shifts nothing.
    ComboBox2->clear();
    // "All" needs -1 because 0 is already the home currency; selection() turns a negative number
    // into no currency filter.
    ComboBox2->addItem(AllLabel->text(), -1);
    for (const ledger::CurrencyChoice& c : s.currencies.printedChoices(message(Ap06Line::Default)))
        ComboBox2->addItem(c.text, c.number);
    ComboBox1->clear();
    for (const ledger::CurrencyChoice& c : s.currencies.conversionChoices(
             message(Ap06Line::NoConversion), message(Ap06Line::Default)))
        ComboBox1->addItem(c.text, c.number);
    ComboBox1->setCurrentIndex(0);
    ComboBox2->setCurrentIndex(0);
    SetCurrencyRates(s.currencies.rates);
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        s.currencies.signs);
    cbx_Active->setItemIndex(0);
    report_date->setFocus();
}

QString Tap06_frm::message(Ap06Line line) const {
    return message(int(line));
}

PayableAgingSelection Tap06_frm::selection() const {
    PayableAgingSelection s;
    s.agingDate = report_date->date();
    s.today = QDate::currentDate();
    // With no button chosen the index can be -1; the clamp keeps the cast within the values 0 to
    // 2.
    s.accounts = static_cast<report::AccountStatus>(qBound(0, cbx_Active->itemIndex(), 2));
    s.fromSupplier = m_suppliers.from().trimmed();
    s.toSupplier = m_suppliers.to().trimmed();
    s.olderThan = older_than->currentIndex() < 0 ? 5 : older_than->currentIndex();
    // An empty list has no current data, and toInt() would turn that into 0, the home currency.
    // The check makes it -1, so all currencies print.
    const int printed = ComboBox2->currentData().isValid() ? ComboBox2->currentData().toInt() : -1;
    if (printed >= 0)
        s.printCurrency = printed;
    // No such check is needed here, as missing data gives 0, which means no conversion.
    s.conversion = ComboBox1->currentData().toInt();
    s.byDueDate = use_du_date->isChecked();
    s.includeSubsequent = Include_subsequent->isChecked();
    s.zeroBalance = zerobalance->isChecked();
    s.history = CheckBox1->isChecked();
    return s;
}

Tap06_qrfrm& Tap06_frm::chosenReport() {
    return Detailed_report->isChecked() ? m_detailed : m_summary;
}

// Only an export reaches rangesAccepted(); for other uses the test stops at the first condition
// and the range goes on as typed.
bool Tap06_frm::choicesAccepted(Use use) {
    return use != Use::Export || rangesAccepted({{FromSupplier, ToSupplier}});
}

report::Report& Tap06_frm::prepare(Use) {
    const PayableAgingSelection s = selection();
    QStringList types;
    for (int i = 0; i < 6; ++i)
        types << message(i);
    const PayableAging aging = m_dm->run(s, types);
    // The report gets only a raw pointer, so the member must own the rows for as long as that
    // report reads them. Each run replaces them and sets the new pointer right after.
    m_rows = payableAgingRows(aging);
    Tap06_qrfrm& r = chosenReport();
    r.setSource(m_rows.get());
    // The amounts take the symbol of the conversion, else that of the printed currency.
    const int currency = s.conversion > 0  ? s.conversion
                         : s.printCurrency ? *s.printCurrency + 1
                                           : 0;
    // A conversion number passes unchanged, but a printed currency moves up by one: home, 0,
    // becomes 1, and currency 3 becomes 4. A comments box that is ticked but disabled counts as
    // off, so the summary prints no comments.
    r.prepare(ModuleLink.comp_name, ModuleLink.username, formatDate(s.agingDate),
              m_dm->settings().titles, currency,
              SupplierComments->isChecked() && SupplierComments->isEnabled(), aging.total);
    return r.report();
}

// Disabling leaves the tick in place, so going back to the detailed report restores the user's
// choice.
void Tap06_frm::Detailed_reportClick() {
    SupplierComments->setEnabled(Detailed_report->isChecked());
}

void Tap06_frm::CheckBox1Click() {
    // History rows are never a balance: every supplier of the range prints.
    if (CheckBox1->isChecked())
        zerobalance->setChecked(false);
    // Leaving history enables the box again but does not bring back a tick that was cleared above.
    zerobalance->setEnabled(!CheckBox1->isChecked());
}

} // namespace orvel::payables
