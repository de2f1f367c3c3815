/*
 * The window in which a financial statement is chosen, computed and printed, previewed or copied.
 * The constructor only builds the controls; the first activation translates them, opens the data
 * module and fills the lists. The three output buttons and their keys all lead to output(), which
 * calls run(); that collects the choices, settles the period and has Tgl10_dm compute the
 * statement. While this goes on the buttons are held by ButtonsBusy, and idle(), which looks at
 * Button1, keeps the keys from starting a second run.
 */
#include "statements/gl10_frm.h"

#include "forms/datasetbinding.h"
#include "forms/datasetmodel.h"
#include "forms/dateedit.h"
#include "forms/dbcontrols.h"
#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/dates.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "foundation/yearlists.h"
#include "picklists/pick.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "report/preview.h"
#include "shell/modal.h"
#include "shell/rights.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::statements {

namespace {

QLabel* gl10Label(QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

} // namespace

// Takes the connection and the company number from the session. A company code that is not a
// number becomes 0.
Tgl10_frm::Tgl10_frm(QWidget* parent)
    : Tgl10_frm(Co_DataModule->systemConnection(), ModuleLink.comp.trimmed().toInt(), parent) {}

// No data is read here: the data module is created but stays closed until FormActivate. The
// captions given are the ones TranslateForm starts from.
Tgl10_frm::Tgl10_frm(const QString& systemConnection, int company, QWidget* parent)
    : TfrmVeltMain(parent), m_dm(std::make_unique<Tgl10_dm>(systemConnection, company)),
      m_system(systemConnection) {
    setObjectName(QStringLiteral("Tgl10_frm"));
    setWindowTitle(QStringLiteral("Financial statements"));
    const auto [central, page] = addWindowPage(this);
    page->setSpacing(8);
    auto* columns = new QHBoxLayout;
    page->addLayout(columns, 1);

    auto* left = new QVBoxLayout;
    DBGrid1 = withObjectName(new TVeltranaDBGrid(central), "DBGrid1");
    DBGrid1->setMinimumWidth(280);
    // One column, the report names: as wide as the grid, whatever its title's language.
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    left->addWidget(DBGrid1, 2);
    CompanyLabel1 = gl10Label(central, "CompanyLabel1", "Select the companies ");
    CompanyLabel2 = gl10Label(central, "CompanyLabel2", "to merge.");
    left->addWidget(CompanyLabel1);
    left->addWidget(CompanyLabel2);
    Company_list = withObjectName(new QListWidget(central), "Company_list");
    left->addWidget(Company_list, 1);
    columns->addLayout(left, 1);

    auto* grid = new QGridLayout;
    // Each label is placed at row and its field at row++, so the label has to be added first.
    int row = 0;
    PresLabel = gl10Label(central, "PresLabel", "Presentation date");
    Pres_date = withObjectName(new TDateEdit(QDate::currentDate(), central), "Pres_date");
    Pres_date->setCalendarPopup(true);
    grid->addWidget(PresLabel, row, 0);
    grid->addWidget(Pres_date, row++, 1);
    PeriodLabel = gl10Label(central, "PeriodLabel", "For which period");
    Period = withObjectName(new TVeltranaMaskEdit(central), "Period");
    // Two characters only limit the typing; whether the company has such a period is checked in
    // PeriodExit.
    Period->setMaxLength(2);
    Period->setFixedWidth(50);
    grid->addWidget(PeriodLabel, row, 0);
    grid->addWidget(Period, row++, 1, Qt::AlignLeft);
    DateLabel = gl10Label(central, "DateLabel", "Up to which date");
    dtpDate = withObjectName(new TDateEdit(QDate::currentDate(), central), "dtpDate");
    dtpDate->setCalendarPopup(true);
    grid->addWidget(DateLabel, row, 0);
    grid->addWidget(dtpDate, row++, 1);
    BudgetLabel = gl10Label(central, "BudgetLabel", "For which budget");
    VeltranaMaskEdit1 = withObjectName(new TVeltranaMaskEdit(central), "VeltranaMaskEdit1");
    VeltranaMaskEdit1->setMaxLength(60);
    VeltranaMaskEdit1->setMinimumWidth(200);
    BitBtn3 = withObjectName(new QToolButton(central), "BitBtn3");
    BitBtn3->setIcon(searchIcon());
    BitBtn3->setToolTip(QStringLiteral("List of budgets"));
    // A click on the button leaves the focus where it is, so the budget box can keep it; the List
    // key works only while that box has it.
    BitBtn3->setFocusPolicy(Qt::NoFocus);
    auto* budget = new QHBoxLayout;
    budget->addWidget(VeltranaMaskEdit1, 1);
    budget->addWidget(BitBtn3);
    grid->addWidget(BudgetLabel, row, 0);
    grid->addLayout(budget, row++, 1);
    ConvertLabel = gl10Label(central, "ConvertLabel", "Convert to which currency");
    ComboBox2 = withObjectName(new QComboBox(central), "ComboBox2");
    // These two entries only hold texts: FormActivate reads them back after translation, as
    // entries 0 and 1, and fills the box again with the company's own currencies.
    ComboBox2->addItems({QStringLiteral("No conversion"), QStringLiteral("Default")});
    grid->addWidget(ConvertLabel, row, 0);
    grid->addWidget(ComboBox2, row++, 1);
    YearLabel = gl10Label(central, "YearLabel", "For which year");
    ComboBox1 = withObjectName(new QComboBox(central), "ComboBox1");
    grid->addWidget(YearLabel, row, 0);
    grid->addWidget(ComboBox1, row++, 1);
    UnitsLabel = gl10Label(central, "UnitsLabel", "Print in units");
    units_combobox = withObjectName(new QComboBox(central), "units_combobox");
    // unitsDivisor goes by the position in this list, so the order must match its table: entry 2,
    // "1,000", divides by 1000.
    units_combobox->addItems({QStringLiteral("Default"), QStringLiteral("100"),
                              QStringLiteral("1,000"), QStringLiteral("10,000"),
                              QStringLiteral("100,000"), QStringLiteral("1,000,000")});
    grid->addWidget(UnitsLabel, row, 0);
    grid->addWidget(units_combobox, row++, 1);
    percentages_check1 = withObjectName(new QCheckBox(QStringLiteral("Print percentages"), central),
                                        "percentages_check1");
    landscape1 = withObjectName(new QCheckBox(QStringLiteral("Landscape"), central), "landscape1");
    chkPrintDecimals = withObjectName(
        new QCheckBox(QStringLiteral("Print fraction amounts"), central), "chkPrintDecimals");
    PrintDialog = withObjectName(new QCheckBox(QStringLiteral("Display Print Dialog box"), central),
                                 "PrintDialog");
    PrintDialog->setChecked(true);
    for (QCheckBox* box : {percentages_check1, landscape1, chkPrintDecimals, PrintDialog})
        grid->addWidget(box, row++, 0, 1, 2);
    ProgressLabel = gl10Label(central, "ProgressLabel", "Progress");
    ProgressBar1 = withObjectName(new QProgressBar(central), "ProgressBar1");
    ProgressBar1->setValue(0);
    grid->addWidget(ProgressLabel, row, 0);
    grid->addWidget(ProgressBar1, row++, 1);
    // By now row is the first unused one; it takes the spare height and keeps the fields together
    // at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    columns->addLayout(grid, 1);

    // message() picks these lines by position, so their order must stay that of the Line values.
    IntlStrings1 =
        messageMemo(central, QStringLiteral("The period number is not valid.\nCurrent year"));

    auto* bar = new QHBoxLayout;
    auto button = [&](const char* name, const char* text) {
        auto* b = withObjectName(new QPushButton(QString::fromUtf8(text), central), name);
        b->setMinimumWidth(90);
        return b;
    };
    Button1 = button("Button1", "Print");
    Button2 = button("Button2", "Preview");
    Button3 = button("Button3", "To Clipboard");
    Help_btn = button("Help_btn", "Help");
    Exit_btn = button("Exit_btn", "Exit");
    for (QPushButton* b : {Button1, Button2, Button3})
        bar->addWidget(b);
    bar->addStretch();
    bar->addWidget(Help_btn);
    bar->addWidget(Exit_btn);
    page->addLayout(bar);

    connect(Button1, &QPushButton::clicked, this, guardedHandler(this, &Tgl10_frm::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guardedHandler(this, &Tgl10_frm::Button2Click));
    connect(Button3, &QPushButton::clicked, this, guardedHandler(this, &Tgl10_frm::Button3Click));
    connect(BitBtn3, &QToolButton::clicked, this, guardedHandler(this, &Tgl10_frm::BitBtn3Click));
    connect(Exit_btn, &QPushButton::clicked, this, &QWidget::close);
    using A = ScreenAction;
    ActionMap& keys = windowActions();
    registerReportKeys(keys);
    // The keys call the same handlers as the buttons, so both ways into a run behave alike.
    keys.connect(A::Help, [] { showScreenHelp(QStringLiteral("gl10_frm")); });
    keys.connect(A::List, [this] { BitBtn3Click(); });
    keys.connect(A::Print, [this] { Button1Click(); });
    keys.connect(A::Preview, [this] { Button2Click(); });
    // F2 lists the statements in the statement box; no key starts a run while one goes on.
    keys.setEnabledWhen(A::List, [this] { return VeltranaMaskEdit1->hasFocus() && idle(); });
    for (A a : {A::Help, A::Print, A::Preview})
        keys.setEnabledWhen(a, [this] { return idle(); });
    // The button triggers the Help action instead of opening the help itself, which leaves one
    // place that names the help page.
    connect(Help_btn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { windowActions().trigger(ScreenAction::Help); }); });
    // editingFinished comes with Return as well as when the focus leaves the box, and by then
    // focusWidget() is already the control being entered. Going to Exit or Help is let through, so
    // that a wrong period does not hold the user in the window; otherwise a refused period gets
    // the focus back.
    connect(Period, &QLineEdit::editingFinished, this, [this] {
        runGuarded([this] {
            QWidget* next = QApplication::focusWidget();
            if (next == Exit_btn || next == Help_btn)
                return;
            if (!PeriodExit())
                Period->setFocus();
        });
    });
    resize(820, 600);
}

Tgl10_frm::~Tgl10_frm() = default;

QString Tgl10_frm::message(Line line) const {
    // A line the memo does not have gives an empty text, not an error.
    return memoLines(IntlStrings1->toPlainText()).value(static_cast<int>(line));
}

// The buttons handed to ButtonsBusy for the length of a run. Button1 has to be among them, since
// idle() judges by it alone.
QList<QWidget*> Tgl10_frm::buttons() const {
    return {Button1, Button2, Button3, Exit_btn, Help_btn, BitBtn3};
}

void Tgl10_frm::FormActivate() {
    // Later activations, such as the return from another window, must not fill the lists a second
    // time or undo the user's choices.
    if (!firstActivation())
        return;
    // Translation comes first because the memo's lines and the first two entries of ComboBox2 are
    // read further down and have to be in the user's language by then.
    TranslateForm(this, QStringLiteral("gl10") + MainLink.LangStr);
    // The binding, the currencies, the current period and the period type used below all depend on
    // this call.
    m_dm->open();
    m_binding = new DatasetBinding(m_dm->Table3(), this);
    if (auto* model = qobject_cast<DatasetModel*>(m_binding->model()))
        model->setColumns({QStringLiteral("Glfs_name")});
    DBGrid1->SetDataSource(m_binding);

    // The companies where the user may print statements, by name; the open one checked.
    Connection system(m_system);
    const int open = ModuleLink.comp.trimmed().toInt();
    for (const Tgl10_dm::CompanyEntry& c : m_dm->companies(system)) {
        const std::optional<RightsRow> rights = readRightsRow(system, ModuleLink.user, c.code);
        // One code string in the rights row that holds the statements option is enough. Without a
        // rights row a company is not allowed.
        bool allowed = false;
        if (rights)
            for (const QString& codes : *rights)
                allowed = allowed || hasRight(codes, QString::fromLatin1(Tgl10_dm::Option));
        // The open company is listed even without the right. A company left out skips both the
        // list entry and its code, which keeps the two in step.
        if (!allowed && c.code != open)
            continue;
        auto* item = new QListWidgetItem(c.name, Company_list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(c.code == open ? Qt::Checked : Qt::Unchecked);
        // Entry i of this list belongs to row i of Company_list; checkedCompanies() relies on it,
        // so the box must not be sorted or changed on its own.
        m_companyCodes << c.code;
    }

    // Filled in date mode too, where the box is hidden: run() still takes the period number from
    // it.
    Period->SetText(QString::number(m_dm->glPeriod()));
    Pres_date->setDate(QDate::currentDate());
    Pres_date->setDisplayFormat(toQtDateTimeFormat(shortDateFormat()));
    dtpDate->setDisplayFormat(toQtDateTimeFormat(shortDateFormat()));

    m_years = ledger::readYearList(companyFolder(MainLink.drive, ModuleLink.comp),
                                   ledger::YearList::Glm, MainLink.language);
    ComboBox1->clear();
    // The current year is entry 0 and the archived years follow; choices() turns the position back
    // into a year.
    ComboBox1->addItems(ledger::yearChoices(message(CurrentYear), m_years));
    ComboBox1->setCurrentIndex(0);

    const ledger::CompanyCurrencies& currencies = m_dm->currencies();
    // The two translated texts must be read before the box is cleared below; the literals serve
    // only if an entry is missing.
    m_conversions = currencies.conversionChoices(
        ComboBox2->count() > 0 ? ComboBox2->itemText(0) : QStringLiteral("No conversion"),
        ComboBox2->count() > 1 ? ComboBox2->itemText(1) : QStringLiteral("Default"));
    ComboBox2->clear();
    // The box follows the order of m_conversions, so its index finds the choice again.
    for (const ledger::CurrencyChoice& choice : m_conversions)
        ComboBox2->addItem(choice.text);
    ComboBox2->setCurrentIndex(0);
    // Rates and signs are set up before any run, which then only selects the symbol of the
    // conversion chosen.
    SetCurrencyRates(currencies.rates);
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        currencies.signs);

    units_combobox->setCurrentIndex(0);
    // Type 0 shows the period box and any other type the date box; only one of them is visible.
    const bool periods = m_dm->periodType() == 0;
    PeriodLabel->setVisible(periods);
    Period->setVisible(periods);
    DateLabel->setVisible(!periods);
    dtpDate->setVisible(!periods);
    dtpDate->setDate(QDate::currentDate());
    DBGrid1->setFocus();
}

bool Tgl10_frm::idle() const {
    return Button1->isEnabled();
}

// Tells whether the period can stay. An empty box is refused without a message; anything that is
// not a number from 0 to the company's number of periods is refused with one. With 12 periods, 0
// and 12 pass and 13 does not.
bool Tgl10_frm::PeriodExit() {
    const QString text = Period->Text().trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    const int period = text.toInt(&ok);
    if (!ok || period < 0 || period > m_dm->periods()) {
        showInformation(message(BadPeriod), this);
        return false;
    }
    return true;
}

void Tgl10_frm::BitBtn3Click() {
    const QString chosen = pickCode(PickKind::Budget, {.company = &m_dm->connection(),
                                                       .owner = this,
                                                       .preset = VeltranaMaskEdit1->Text(),
                                                       .hideAdd = false});
    // An empty answer from the pick list leaves the budget already typed as it was.
    if (!chosen.isEmpty())
        VeltranaMaskEdit1->SetText(chosen);
}

QList<int> Tgl10_frm::checkedCompanies() const {
    QList<int> codes;
    // Bounded by both lists, so a row without a code is passed over instead of reading beyond the
    // codes.
    for (int i = 0; i < Company_list->count() && i < m_companyCodes.size(); ++i)
        if (Company_list->item(i)->checkState() == Qt::Checked)
            codes << m_companyCodes[i];
    return codes;
}

// Collects what the controls say, apart from the period and its text: run() adds those, because in
// date mode the period must first be found from the date. With no report in the list the name
// stays empty, which makes run() stop.
StatementChoices Tgl10_frm::choices() const {
    StatementChoices c;
    if (m_binding && !m_dm->Table3().isEmpty())
        c.report = m_dm->Table3().field(QStringLiteral("Glfs_name")).asString();
    c.budget = VeltranaMaskEdit1->Text().trimmed();
    const int yearIndex = ComboBox1->currentIndex();
    // The box lists the archived years from the end of m_years: with 3 of them, entry 1 is
    // m_years[2] and entry 3 is m_years[0]. Entry 0 sets nothing and so means the current year.
    if (yearIndex > 0 && yearIndex <= m_years.size())
        c.year.archived = m_years[m_years.size() - yearIndex];
    const int conversion = ComboBox2->currentIndex();
    // The choice's own number is passed on and not its position in the box. An index without a
    // choice, such as -1, means no conversion.
    c.conversion =
        conversion >= 0 && conversion < m_conversions.size() ? m_conversions[conversion].number : 0;
    c.companies = checkedCompanies();
    c.text.presentationDate = formatDate(Pres_date->date());
    c.text.divisor = unitsDivisor(units_combobox->currentIndex());
    c.text.fractions = chkPrintDecimals->isChecked();
    c.text.percentages = percentages_check1->isChecked();
    return c;
}

// Gives no statement when the date lies outside the chosen year, after a message, or when there is
// no report, without one. Other failures leave as exceptions, so a caller that gets a statement
// has a complete one.
std::optional<ComputedStatement> Tgl10_frm::run() {
    StatementChoices c = choices();
    const bool dateMode = m_dm->periodType() == 1;
    // In date mode the date must lie in the chosen year; the period box is not a date.
    if (dateMode && !m_dm->dateInYear(dtpDate->date(), c.year)) {
        showInformation(msg("gl10.dateInOtherYear"), this);
        return std::nullopt;
    }
    if (c.report.isEmpty())
        return std::nullopt;
    // Held until this method is left in any way, also by an exception. It comes after the checks
    // above, which need no lock.
    ButtonsBusy busy(buttons());
    // The period found goes through the box, from which it is read just below. When no range
    // starts in the date's month, the box keeps the number it had, at first the company's current
    // period.
    if (dateMode)
        if (const std::optional<int> period = m_dm->periodOfDate(dtpDate->date()))
            Period->SetText(QString::number(*period));
    bool ok = false;
    c.period = Period->Text().trimmed().toInt(&ok);
    // An empty box fails here too. The exception leaves before the wait cursor is set, so there is
    // nothing to restore.
    if (!ok)
        throw Error(msg("gl10.periodNotANumber").arg(Period->Text()));
    c.text.periodText = Period->Text();
    ProgressBar1->setValue(0);
    // Override cursors stack up, so this one needs exactly one restore on each way out: after
    // success and in the catch.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        ComputedStatement s = m_dm->run(c, [this](int step, int maximum) {
            // A layout without tags reports a maximum of 0, which would turn a Qt progress bar
            // into an endless busy display; 1 keeps it a plain bar.
            ProgressBar1->setMaximum(std::max(maximum, 1));
            ProgressBar1->setValue(step);
        });
        QGuiApplication::restoreOverrideCursor();
        return s;
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        // Thrown on so that output() does not continue without a statement.
        throw;
    }
}

void Tgl10_frm::output(Output how) {
    const std::optional<ComputedStatement> s = run();
    if (!s)
        return;
    // The lock taken in run() ended with its return; this one covers the copying, the preview and
    // the printing.
    ButtonsBusy busy(buttons());
    if (how == Output::Clipboard) {
        const ComputedStatement::Clipboard texts = s->clipboard();
        // The clipboard takes ownership in setMimeData, so the object is not deleted here.
        auto* data = new QMimeData;
        // Programs ask for RTF under either of two type names, so the same bytes are offered under
        // both.
        data->setData(QStringLiteral("text/rtf"), texts.rtf);
        data->setData(QStringLiteral("application/rtf"), texts.rtf);
        data->setHtml(texts.html);
        data->setText(texts.plain);
        QGuiApplication::clipboard()->setMimeData(data);
        return;
    }
    report::setExportProduct(QString());
    // Must come before generate() below, which works from the report held in m_report. The
    // landscape box is read at this moment, after the calculation.
    m_report.setPages(s->pages(), landscape1->isChecked());
    if (how == Output::Preview) {
        const report::RenderedDocument doc = report::ReportEngine().generate(m_report.report());
        report::TReportPreview preview(this, &m_report.report(), doc, MainLink.language);
        preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
        // Runs until the preview is closed; the document and the preview are locals and have to
        // live that long.
        execModal(preview);
        return;
    }
    // The orientation follows the landscape box, whatever the dialog chose; a page range chosen
    // in the dialog is printed.
    if (report::printReport(
            this, PrintDialog->isChecked(),
            [this] { return report::ReportEngine().generate(m_report.report()); },
            MainLink.language) == report::PrintResult::Cancelled)
        return;
    // Reached only when printing was not cancelled; the preview and the clipboard have returned
    // before this and leave the report list as it is.
    m_dm->Table3().refresh();
}

void Tgl10_frm::Button1Click() {
    output(Output::Print);
}

void Tgl10_frm::Button2Click() {
    output(Output::Preview);
}

void Tgl10_frm::Button3Click() {
    output(Output::Clipboard);
}

} // namespace orvel::statements
