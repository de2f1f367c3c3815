#include "ledger/gl15_frm.h"

#include "ledger/reportruns.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "report/preview.h"
#include "shell/modal.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::ledger {

Tgl15_frm::Tgl15_frm(QWidget* parent) : Tgl15_frm(openCompanyConnectionString(), parent) {}

Tgl15_frm::Tgl15_frm(const QString& companyConnection, QWidget* parent)
    : TfrmVeltMain(parent), m_company(companyConnection) {
    setObjectName(QStringLiteral("Tgl15_frm"));
    setWindowTitle(QStringLiteral("Chart of accounts"));
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);
    page->setSpacing(10);

    auto* grid = new QGridLayout;
    const AccountBox from = addAccountBox(central, grid, 0, "Label1",
                                          QStringLiteral("From account"), "Edit1", "SearchBtn1");
    const AccountBox to = addAccountBox(central, grid, 1, "Label2", QStringLiteral("To account"),
                                        "Edit2", "SearchBtn2");
    Label1 = from.label;
    Edit1 = from.edit;
    SearchBtn1 = from.button;
    Label2 = to.label;
    Edit2 = to.edit;
    SearchBtn2 = to.button;
    grid->setColumnStretch(3, 1);
    page->addLayout(grid);

    RadioGroup1 = new TRadioGroup(central);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setTitle(QStringLiteral("Accounts"));
    RadioGroup1->setItems(
        {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
    RadioGroup1->setColumns(3);
    RadioGroup1->setItemIndex(0);
    page->addWidget(RadioGroup1);
    CheckBox1 = new QCheckBox(QStringLiteral("Display Print Dialog box"), central);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    page->addWidget(CheckBox1);
    DefaultLabel = new QLabel(QStringLiteral("Default"), central);
    DefaultLabel->setObjectName(QStringLiteral("DefaultLabel"));
    DefaultLabel->hide();
    page->addStretch();

    const ReportButtonRow row = addReportButtonRow(central, page);
    PrintBtn = row.print;
    PreviewBtn = row.preview;
    ExportBtn = row.exportButton;
    HelpBtn = row.help;
    ExitBtn = row.exit;

    connect(PrintBtn, &QPushButton::clicked, this, guardedHandler(this, &Tgl15_frm::PrintBtnClick));
    connect(PreviewBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl15_frm::PreviewBtnClick));
    connect(ExportBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tgl15_frm::ExportBtnClick));
    connect(SearchBtn1, &QToolButton::clicked, this,
            guardedHandler(this, &Tgl15_frm::SearchBtn1Click));
    connect(SearchBtn2, &QToolButton::clicked, this,
            guardedHandler(this, &Tgl15_frm::SearchBtn2Click));
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { runGuarded([] { showScreenHelp(QStringLiteral("gl15_frm")); }); });
}

Tgl15_frm::~Tgl15_frm() = default;

void Tgl15_frm::FormActivate() {
    if (m_activated)
        return;
    m_activated = true;
    const QString table = QStringLiteral("gl15") + MainLink.LangStr;
    TranslateForm(this, table);
    Connection languages(languageConnectionString(MainLink.connection));
    m_report.translate(languages,
                       languageTableName(table, MainLink.language, intlSetting()).mid(4));
    m_company.open();
}

ChartSelection Tgl15_frm::selection() const {
    ChartSelection s;
    s.accounts = static_cast<ChartAccounts>(qBound(0, RadioGroup1->itemIndex(), 2));
    s.fromAccount = Edit1->Text();
    s.toAccount = Edit2->Text();
    return s;
}

report::RenderedDocument Tgl15_frm::render(bool excel) {
    FormActivate();
    m_rows = chartRows(m_company, selection(), DefaultLabel->text());
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.username, excel);
    return report::ReportEngine().generate(m_report.report());
}

void Tgl15_frm::writePdf(const QString& path) {
    report::writePdf(render(), path, MainLink.language);
}

void Tgl15_frm::PrintBtnClick() {
    report::setExportProduct(QString());
    ButtonsBusy busy({PrintBtn, PreviewBtn, ExportBtn});
    printReport(this, CheckBox1->isChecked(), [this] { return render(); });
}

void Tgl15_frm::PreviewBtnClick() {
    report::setExportProduct(QString());
    ButtonsBusy busy({PrintBtn, PreviewBtn, ExportBtn});
    const report::RenderedDocument doc = render();
    previewReport(this, m_report.report(), doc);
}

void Tgl15_frm::ExportBtnClick() {
    bool exported = false;
    {
        ButtonsBusy busy({PrintBtn, PreviewBtn, ExportBtn});
        FormActivate();
        m_rows = chartRows(m_company, selection(), DefaultLabel->text());
        m_report.setSource(m_rows.get());
        m_report.prepare(ModuleLink.comp_name, ModuleLink.username, false);
        exported = exportReport(this, m_report.report());
    }
    if (exported)
        close();
}

void Tgl15_frm::SearchBtn1Click() {
    if (const int account = pickAccount(this))
        Edit1->SetText(QString::number(account));
}

void Tgl15_frm::SearchBtn2Click() {
    if (const int account = pickAccount(this))
        Edit2->SetText(QString::number(account));
}

void Tgl15_frm::FormKeyDown(QKeyEvent* key) {
    bool handled = false;
    runGuarded([&] {
        handled = runReportKey(
            key, {[] { showScreenHelp(QStringLiteral("gl15_frm")); },
                  [this] { Edit2->hasFocus() ? SearchBtn2Click() : SearchBtn1Click(); },
                  [this] { PrintBtnClick(); }, [this] { PreviewBtnClick(); },
                  [this] { ExportBtnClick(); }});
    });
    if (handled) {
        key->accept();
        return;
    }
    TfrmVeltMain::FormKeyDown(key);
}

} // namespace orvel::ledger
