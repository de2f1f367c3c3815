/*
 * Takes a report from the choices on screen to the printer, a preview or an export. A run
 * activates the screen if needed, checks the choices, reads the rows, has the derived screen
 * prepare the report and ends in afterRun; the button handlers also keep the buttons off from the
 * row reading onwards. The export product is state shared outside the screen, and the spreadsheet
 * titles band consults it while pages are laid out. The free functions at the end give the same
 * three runs to screens of another kind, through a set of callbacks.
 */
#include "forms/reportscreen.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/linksection.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "report/listpage.h"
#include "report/preview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel {

// The product is read each time the band is about to print, not when this is called, so a product
// chosen later in an export dialog still counts. Case and outer spaces are ignored: " Excel "
// matches. A report without the band is left alone.
void followExportProduct(report::Report& r) {
    if (report::Band* titles = r.band(QStringLiteral("ExcelTitles"))) {
        titles->enabled = true;
        titles->beforePrint = [](report::Band&, const report::EvalContext&) {
            return report::exportProduct().trimmed().toUpper() == QLatin1String("EXCEL");
        };
    }
}

// Opens no connection: m_ownConnection only records that a string was given, and FormActivate
// opens it later. The pick lists get FormActivate as a callback for the same reason.
TReportScreen::TReportScreen(const QString& code, const QString& connectionString, QWidget* parent)
    : TfrmVeltMain(parent), m_code(code), m_connection(connectionString),
      m_ownConnection(!connectionString.isEmpty()),
      m_picks(this, m_connection, [this] { FormActivate(); }) {
    m_page = addWindowPage(this).column;
    QWidget* central = centralWidget();
    m_page->setSpacing(10);
    m_choices = new QGridLayout;
    m_choices->setHorizontalSpacing(8);
    m_page->addLayout(m_choices);
    m_beforePrinter = new QVBoxLayout;
    m_beforePrinter->setContentsMargins(0, 0, 0, 0);
    m_page->addLayout(m_beforePrinter);
    PrintDialogBox = withObjectName(
        new QCheckBox(QStringLiteral("Display Print Dialog box"), central), "CheckBox1");
    PrintDialogBox->setChecked(true);
    m_page->addWidget(PrintDialogBox);
    m_page->addStretch();

    // This row has to stay the last item of the page, since addRunButton looks for it there.
    const ReportButtonRow row = addReportButtonRow(central, m_page);
    PrintBtn = row.print;
    PreviewBtn = row.preview;
    ExportBtn = row.exportButton;
    HelpBtn = row.help;
    ExitBtn = row.exit;

    registerReportKeys(m_actions);
    m_actions.connect(ScreenAction::Print, [this] { PrintBtnClick(); });
    m_actions.connect(ScreenAction::Preview, [this] { PreviewBtnClick(); });
    m_actions.connect(ScreenAction::Export, [this] { ExportBtnClick(); });
    m_actions.connect(ScreenAction::Help, [this] { showScreenHelp(helpPage()); });
    m_actions.bindButton(ScreenAction::Print, PrintBtn);
    m_actions.bindButton(ScreenAction::Preview, PreviewBtn);
    m_actions.bindButton(ScreenAction::Export, ExportBtn);
    m_actions.bindButton(ScreenAction::Help, HelpBtn);
    connect(PrintBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TReportScreen::PrintBtnClick));
    connect(PreviewBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TReportScreen::PreviewBtnClick));
    connect(ExportBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TReportScreen::ExportBtnClick));
    // Help goes through the action map, and so to the same handler as its key; helpPage is asked
    // at the click, when the object name is settled.
    connect(HelpBtn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { m_actions.trigger(ScreenAction::Help); }); });
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
}

TReportScreen::~TReportScreen() = default;

void TReportScreen::addBeforePrinterChoice(QWidget* row, int stretch) {
    m_beforePrinter->addWidget(row, stretch);
    // The stretch is needed at both levels: inside the column it favours this row, but the column
    // itself grows only if the page gives it a stretch as well.
    if (stretch > 0)
        m_page->setStretchFactor(m_beforePrinter, stretch);
}

void TReportScreen::addBeforePrinterChoice(QLayout* rows, int stretch) {
    m_beforePrinter->addLayout(rows, stretch);
    if (stretch > 0)
        m_page->setStretchFactor(m_beforePrinter, stretch);
}

void TReportScreen::addRunButton(QPushButton* button) {
    auto* row = qobject_cast<QBoxLayout*>(m_page->itemAt(m_page->count() - 1)->layout());
    Q_ASSERT(row && row->indexOf(ExportBtn) >= 0);
    // Counting the buttons already added keeps them in the order of the calls: with Export at
    // index 2 and one earlier run button at 3, the new one goes to 4.
    row->insertWidget(row->indexOf(ExportBtn) + 1 + int(m_runButtons.size()), button);
    m_runButtons << button;
}

// Deleting the box also takes it out of the page's layout. The null pointer is what print() tests,
// so a derived screen must not use PrintDialogBox after this.
void TReportScreen::removePrinterChoice() {
    delete PrintDialogBox;
    PrintDialogBox = nullptr;
}

QString TReportScreen::helpPage() const {
    // The help table names a screen as its command does ("iv14_frm" for the window Tiv14_frm).
    QString name = objectName();
    // Both the T and the ending must match; a name such as "TRangeFrm" is returned unchanged.
    if (name.startsWith(QLatin1Char('T')) && name.endsWith(QLatin1String("_frm")))
        name.remove(0, 1);
    return name;
}

// Each run calls this as well, so a screen can be run before it was ever activated; after the
// first time the guard returns at once.
void TReportScreen::FormActivate() {
    if (!firstActivation())
        return;
    if (m_ownConnection)
        m_connection.open();
    beforeTexts();
    // Outside a session there is no languages database: the screen keeps the texts it was
    // made with.
    if (!MainLink.connection.isEmpty())
        TranslateForm(this, m_code + MainLink.LangStr);
    activated();
}

void TReportScreen::translateReport(report::Report& r) {
    const QString table = m_code + MainLink.LangStr;
    // The session's connection names the languages database; a screen run without one
    // reaches it through its own connection.
    Connection languages(languageConnectionString(
        MainLink.connection.isEmpty() ? m_connection.connectionString() : MainLink.connection));
    // Dropping as many characters as the code has leaves only the language suffix of the table
    // name.
    const QString langCode =
        languageTableName(table, MainLink.language, intlSetting()).mid(m_code.size());
    // The qualifier is required: without it the member of the same name would hide the free
    // function.
    orvel::translateReport(r, languages, m_code, langCode);
}

// Stops at the first reversed range, so later ones stay as typed until the next run; an empty list
// is accepted.
bool TReportScreen::rangesAccepted(std::initializer_list<BoxRange> ranges) {
    for (const auto& [from, to] : ranges)
        if (clearReversedRange(from, to))
            return false;
    return true;
}

// The first four are switched through the action map the constructor bound them to; the added run
// buttons and Exit have no action there and are switched directly.
void TReportScreen::setBusy(bool busy) {
    for (ScreenAction a :
         {ScreenAction::Print, ScreenAction::Preview, ScreenAction::Export, ScreenAction::Help})
        m_actions.setEnabled(a, !busy);
    for (QPushButton* b : m_runButtons)
        b->setEnabled(!busy);
    ExitBtn->setEnabled(!busy);
}

namespace {

// The spreadsheet titles while a preview or an export lasts (they print only when the product
// of the export being made is Excel); then the band as the report had it before.
class ExportTitles {
public:
    // The report must outlive this object, which keeps a pointer to its band. With no such band
    // both constructor and destructor do nothing.
    explicit ExportTitles(report::Report& r) : m_band(r.band(QStringLiteral("ExcelTitles"))) {
        if (!m_band)
            return;
        // Both values are saved before followExportProduct overwrites them.
        m_enabled = m_band->enabled;
        m_beforePrint = m_band->beforePrint;
        followExportProduct(r);
    }
    ~ExportTitles() {
        if (m_band) {
            m_band->enabled = m_enabled;
            m_band->beforePrint = std::move(m_beforePrint);
        }
    }
    // A copy would put the band back a second time when destroyed, perhaps while the other object
    // still needs its titles.
    ExportTitles(const ExportTitles&) = delete;
    ExportTitles& operator=(const ExportTitles&) = delete;

private:
    report::Band* m_band;
    bool m_enabled = false;
    decltype(report::Band::beforePrint) m_beforePrint;
};

} // namespace

// Unlike the button handlers, this leaves the buttons on and does not touch the export product. An
// empty result means a check or the row reading refused, and afterRun is then not called.
std::optional<report::RenderedDocument> TReportScreen::render(Use use) {
    FormActivate();
    if (!choicesAccepted(use) || !readRows(use))
        return std::nullopt;
    std::optional<report::RenderedDocument> doc;
    {
        report::Report& r = prepare(use);
        // Ends with this block, so afterRun finds the band as prepare left it.
        const ExportTitles titles(r);
        doc = report::ReportEngine().generate(r);
    }
    afterRun(use, true);
    return doc;
}

void TReportScreen::writePdf(const QString& path) {
    if (auto doc = render())
        report::writePdf(*doc, path, MainLink.language);
}

void TReportScreen::PrintBtnClick() {
    FormActivate();
    // Cleared before anything is laid out, so that a product left from an earlier export cannot
    // bring the spreadsheet titles into a print.
    report::setExportProduct(QString());
    if (!choicesAccepted(Use::Print))
        return;
    setBusy(true);
    // The guard turns the buttons on again on every way out, including a refused readRows or an
    // exception.
    const auto restore = qScopeGuard([this] { setBusy(false); });
    if (!readRows(Use::Print))
        return;
    const bool printed = print();
    afterRun(Use::Print, printed);
}

// The report is prepared inside the callback, so nothing is laid out until printReport asks for
// it. A removed tick box counts as unticked, and any outcome other than Printed gives false, which
// afterRun receives as its done value.
bool TReportScreen::print() {
    return report::printReport(
               this, PrintDialogBox && PrintDialogBox->isChecked(),
               [this] { return report::ReportEngine().generate(prepare(Use::Print)); },
               MainLink.language) == report::PrintResult::Printed;
}

void TReportScreen::PreviewBtnClick() {
    FormActivate();
    report::setExportProduct(QString());
    if (!choicesAccepted(Use::Preview))
        return;
    setBusy(true);
    const auto restore = qScopeGuard([this] { setBusy(false); });
    if (!readRows(Use::Preview))
        return;
    {
        report::Report& r = prepare(Use::Preview);
        // An export made from the preview gets the titles too.
        const ExportTitles titles(r);
        report::TReportPreview preview(this, &r, report::ReportEngine().generate(r),
                                       MainLink.language);
        // The titles and the report must last until the preview closes, because it holds a pointer
        // to the report; afterRun therefore waits for the user.
        report::runModal(preview);
    }
    afterRun(Use::Preview, true);
}

void TReportScreen::ExportBtnClick() {
    FormActivate();
    if (!choicesAccepted(Use::Export))
        return;
    // Kept outside the block so that close() comes after the guard has turned the buttons on and
    // afterRun has finished. A cancelled export still reaches afterRun, with false, and leaves the
    // screen open.
    int result = 0;
    {
        // The product chosen stays until the next print or preview clears it.
        setBusy(true);
        const auto restore = qScopeGuard([this] { setBusy(false); });
        if (!readRows(Use::Export))
            return;
        {
            report::Report& r = prepare(Use::Export);
            const ExportTitles titles(r);
            // Declared before the dialog, which holds a pointer to it, and so destroyed after it.
            report::TStatusBox status(this, MainLink.language);
            report::TExportDialog dialog(this, &status, &r, MainLink.language);
            result = dialog.Execute();
        }
        afterRun(Use::Export, result == QDialog::Accepted);
    }
    if (result == QDialog::Accepted)
        close();
}

void TReportScreen::FormKeyDown(QKeyEvent* key) {
    // The screen's own keys come first and can override a pick list; a key nobody handles goes on
    // to the base class.
    if (!m_actions.runScreenKey(
            key, [this](QKeyEvent* k) { return screenKey(k) || m_picks.pickFocused(k); }))
        TfrmVeltMain::FormKeyDown(key);
}

DeclaredChoice TReportScreen::declare(const ChoiceSpec& choice, QGridLayout* grid, int row) {
    if (!grid)
        grid = m_choices;
    auto next = m_nextChoiceRow.find(grid);
    // An empty QGridLayout still reports one row, hence the separate case: the first choice goes
    // to row 0, while a grid already filled continues below its last row.
    if (next == m_nextChoiceRow.end())
        next = m_nextChoiceRow.insert(grid, grid->count() == 0 ? 0 : grid->rowCount());
    // A given row also moves the counter: a choice two rows high placed at row 5 sends the next
    // one to row 7.
    if (row >= 0)
        *next = row;
    int rows = 1;
    // A grid not yet in the page (a column of the screen's own) has the page's parent.
    QWidget* parent = grid->parentWidget() ? grid->parentWidget() : centralWidget();
    DeclaredChoice d = layOutChoice(grid, parent, *next, choice, &rows);
    *next += rows;
    for (const CodeBox& box : {d.from, d.to}) {
        // Parts this choice does not have are skipped.
        if (!box.declared())
            continue;
        remember(box.box());
        remember(box.label());
        remember(box.button());
        if (choice.pick)
            m_picks.add(box, choice.pick, choice.listOnF2);
    }
    for (const DateChoice& date : {d.fromDate, d.toDate})
        if (date.declared()) {
            remember(date.edit());
            remember(date.label());
        }
    if (d.list.declared()) {
        remember(d.list.list());
        remember(d.list.label());
    }
    if (d.tick.declared())
        remember(d.tick.box());
    if (d.radio.declared())
        remember(d.radio.group());
    return d;
}

// Stored under the name the control has now: a later rename is not followed, and a second control
// of the same name replaces the first.
void TReportScreen::remember(QWidget* control) {
    if (control)
        m_declared.insert(control->objectName(), control);
}

// The steps of a screen of another kind.

namespace {

// Loading comes first, since the report is then laid out from the loaded rows.
report::RenderedDocument renderList(const ListReportSteps& steps) {
    steps.load();
    return report::ReportEngine().generate(steps.report());
}

} // namespace

ListReportSteps listReportSteps(QWidget* owner, const QList<QWidget*>& buttons,
                                std::function<void()> load,
                                std::function<report::Report&()> report) {
    ListReportSteps s;
    s.owner = owner;
    // The list is captured by copy and may go away, but the buttons must live as long as the steps
    // are used.
    s.setBusy = [buttons](bool busy) {
        for (QWidget* b : buttons)
            b->setEnabled(!busy);
    };
    s.load = std::move(load);
    s.report = std::move(report);
    return s;
}

bool printListReport(const ListReportSteps& steps, bool printDialog, int language) {
    report::setExportProduct(QString());
    steps.setBusy(true);
    const auto restore = qScopeGuard([&] { steps.setBusy(false); });
    // Rows are loaded inside the callback, not before printReport is called.
    return report::printReport(
               steps.owner, printDialog, [&] { return renderList(steps); }, language) ==
           report::PrintResult::Printed;
}

void previewListReport(const ListReportSteps& steps, int language) {
    report::setExportProduct(QString());
    steps.setBusy(true);
    const auto restore = qScopeGuard([&] { steps.setBusy(false); });
    // Laid out in a statement of its own, so the rows are loaded before report() is called again
    // for the preview; both calls should name the same report.
    report::RenderedDocument doc = renderList(steps);
    report::TReportPreview preview(steps.owner, &steps.report(), std::move(doc), language);
    report::runModal(preview);
}

bool exportListReport(const ListReportSteps& steps, int language) {
    steps.setBusy(true);
    const auto restore = qScopeGuard([&] { steps.setBusy(false); });
    // Loaded before the dialog opens, so even a cancelled export has read the rows.
    steps.load();
    report::TStatusBox status(steps.owner, language);
    report::TExportDialog dialog(steps.owner, &status, &steps.report(), language);
    const int result = dialog.Execute();
    // Cleared once the dialog is done, so the chosen product does not outlast this export.
    report::setExportProduct(QString());
    return result == 1;
}

} // namespace orvel
