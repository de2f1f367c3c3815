/*
 * Carries out printing, previewing and exporting for screens that list the contents of the system
 * database. The constructor builds the page and wires the buttons; a derived screen adds its
 * choices and supplies report() and prepareReport(). Print and preview go through render(), which
 * opens and translates once, prepares the report for the use at hand and lays it out. Export
 * follows the same steps but hands the report itself to the export dialog. The export product is
 * shared state, so print and preview clear it before they start.
 */
#include "shell/listscreen.h"

#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/skin.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "report/listpage.h"
#include "report/preview.h"
#include "shell/modal.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvel {

namespace {

// The column titles repeated for a spreadsheet print exactly when the product of the export
// being made is Excel, so that a print or preview after an export never shows them.
void followExportProduct(report::Report& r) {
    // A report without this band is left as it is. The product is read when the band is about to
    // print, not now, because it can change between two runs of the same report.
    if (report::Band* titles = r.band(QStringLiteral("ExcelTitles"))) {
        titles->enabled = true;
        titles->beforePrint = [](report::Band&, const report::EvalContext&) {
            return report::exportProduct().trimmed().toUpper() == QLatin1String("EXCEL");
        };
    }
}

} // namespace

QString TSystemList_frm::sessionSystemConnection() {
    // Throws rather than returning an empty string, so that a screen is not built on a connection
    // that names no database.
    if (!Co_DataModule)
        throw Error(QStringLiteral("The session's data module does not exist."));
    return Co_DataModule->systemConnection();
}

TSystemList_frm::TSystemList_frm(const QString& code, const QString& systemConnection,
                                 QWidget* parent)
    : TfrmVeltMain(parent), m_code(code), m_system(systemConnection) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);
    page->setSpacing(10);
    // The grid stays empty here; a derived screen fills it through choices().
    m_choices = new QGridLayout;
    m_choices->setHorizontalSpacing(8);
    page->addLayout(m_choices);
    CheckBox1 = new QCheckBox(QStringLiteral("Display Print Dialog box"), central);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    page->addWidget(CheckBox1);
    page->addStretch();

    const ReportButtonRow row = addReportButtonRow(central, page);
    PrintBtn = row.print;
    PreviewBtn = row.preview;
    ExportBtn = row.exportButton;
    HelpBtn = row.help;
    ExitBtn = row.exit;

    connect(PrintBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TSystemList_frm::PrintBtnClick));
    connect(PreviewBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TSystemList_frm::PreviewBtnClick));
    connect(ExportBtn, &QPushButton::clicked, this,
            guardedHandler(this, &TSystemList_frm::ExportBtnClick));
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    // The help page is named after the command code: a screen made with "ut07" asks for
    // "ut07_frm".
    connect(HelpBtn, &QPushButton::clicked, this,
            [this] { runGuarded([&] { showScreenHelp(m_code + QStringLiteral("_frm")); }); });
}

TSystemList_frm::~TSystemList_frm() = default;

// Opens the system connection and translates the report on the first call; later calls return at
// once. render() and the export call it themselves, so they also work when the screen has not been
// activated before.
void TSystemList_frm::FormActivate() {
    if (m_activated)
        return;
    m_activated = true;
    m_system.open();
    translateListReport(report());
}

void TSystemList_frm::translateListReport(report::Report& r) {
    const QString table = m_code + MainLink.LangStr;
    // The session's system connection names the languages database; a list on a company
    // database has no other way to it.
    Connection languages(languageConnectionString(
        MainLink.connection.isEmpty() ? m_system.connectionString() : MainLink.connection));
    // languageTableName works on the full table name, while translateReport takes the code and the
    // rest apart. Cutting off as many characters as the code has leaves the rest: with "ut07" the
    // first four go.
    const QString langCode =
        languageTableName(table, MainLink.language, intlSetting()).mid(m_code.size());
    translateReport(r, languages, m_code, langCode);
}

// The order matters: the connection must be open before prepareReport reads rows, and the title
// band is set up on the report as it stands after that. The rows are read afresh on each call.
report::RenderedDocument TSystemList_frm::render(Use use) {
    FormActivate();
    prepareReport(use);
    followExportProduct(report());
    return report::ReportEngine().generate(report());
}

void TSystemList_frm::setBusy(bool busy) {
    for (QPushButton* b : {PrintBtn, PreviewBtn, ExportBtn})
        b->setEnabled(!busy);
}

namespace {
// Calls set(true) when made and set(false) when it goes out of scope, so the buttons come back
// after an exception too.
struct BusyScope {
    std::function<void(bool)> set;
    explicit BusyScope(std::function<void(bool)> s) : set(std::move(s)) { set(true); }
    ~BusyScope() { set(false); }
};
} // namespace

void TSystemList_frm::PrintBtnClick() {
    report::setExportProduct(QString());
    BusyScope busy([this](bool b) { setBusy(b); });
    // The report is laid out inside the callback, so printReport decides when, and whether, the
    // rows are read.
    report::printReport(
        this, CheckBox1->isChecked(), [this] { return render(Use::Print); }, MainLink.language);
}

void TSystemList_frm::PreviewBtnClick() {
    report::setExportProduct(QString());
    BusyScope busy([this](bool b) { setBusy(b); });
    report::TReportPreview preview(this, &report(), render(Use::Preview), MainLink.language);
    execModal(preview);
}

// The inner block ends before close(): by then both dialogs are destroyed and the buttons enabled
// again. Any result other than Accepted leaves the screen open for another try.
void TSystemList_frm::ExportBtnClick() {
    int result = 0;
    {
        BusyScope busy([this](bool b) { setBusy(b); });
        FormActivate();
        prepareReport(Use::Export);
        followExportProduct(report());
        report::TStatusBox status(this, MainLink.language);
        report::TExportDialog dialog(this, &status, &report(), MainLink.language);
        result = dialog.Execute();
    }
    if (result == QDialog::Accepted)
        close();
}

void TSystemList_frm::FormKeyDown(QKeyEvent* key) {
    // Starts as true and is cleared only in the last branch. The return after screenKey leaves
    // just the lambda, so a key taken by the derived screen counts as handled, is accepted below
    // and does not reach the base class.
    bool handled = true;
    runGuarded([&] {
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        if (screenKey(key))
            return;
        if (key->key() == Qt::Key_F1)
            runGuarded([&] { showScreenHelp(m_code + QStringLiteral("_frm")); });
        else if (ctrl && key->key() == Qt::Key_P)
            PrintBtnClick();
        else if (ctrl && key->key() == Qt::Key_R)
            PreviewBtnClick();
        else if (ctrl && key->key() == Qt::Key_E)
            ExportBtnClick();
        else
            handled = false;
    });
    if (handled) {
        key->accept();
        return;
    }
    TfrmVeltMain::FormKeyDown(key);
}

} // namespace orvel
