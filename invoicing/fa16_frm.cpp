#include "invoicing/fa16_frm.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "invoicing/listpicks.h"
#include "platform/texts.h"
#include "report/engine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::invoicing {

Tfa16_frm::Tfa16_frm(QWidget* parent) : Tfa16_frm(openCompanyConnectionString(), parent) {}

Tfa16_frm::Tfa16_frm(const QString& companyConnection, QWidget* parent)
    : TfrmVeltMain(parent), m_company(std::make_unique<Connection>(companyConnection)) {
    setObjectName(QStringLiteral("Tfa16_frm"));
    setWindowTitle(QStringLiteral("List of special prices"));
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);
    page->setSpacing(8);
    auto* grid = new QGridLayout;
    Label1 = addPickLine(grid, central, 0, "Label1", "From client", FromClient, "FromClient", 10,
                         120, SpeedButton1, "SpeedButton1", "List of clients");
    Label2 = addPickLine(grid, central, 1, "Label2", "To client", ToClient, "ToClient", 10, 120,
                         SpeedButton2, "SpeedButton2", "List of clients");
    Label3 = addPickLine(grid, central, 2, "Label3", "Line code", Line, "Line", 3, 50, SpeedButton3,
                         "SpeedButton3", "List of products");
    Label4 = addPickLine(grid, central, 3, "Label4", "From item code", From_item, "From_item", 20,
                         200, SpeedButton4, "SpeedButton4", "List of products");
    Label5 = addPickLine(grid, central, 4, "Label5", "To item code", To_item, "To_item", 20, 200,
                         SpeedButton5, "SpeedButton5", "List of products");
    Label6 = withObjectName(new QLabel(QStringLiteral("Accounts"), central), "Label6");
    cbx_Active = withObjectName(new QComboBox(central), "cbx_Active");
    cbx_Active->addItems(
        {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
    cbx_Active->setMinimumWidth(140);
    Label6->setBuddy(cbx_Active);
    grid->addWidget(Label6, 5, 0);
    grid->addWidget(cbx_Active, 5, 1, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(3, 1);
    page->addLayout(grid);
    PrintDialog = withObjectName(new QCheckBox(QStringLiteral("Display print dialog"), central),
                                 "PrintDialog");
    PrintDialog->setChecked(true);
    page->addWidget(PrintDialog);
    page->addStretch();

    const ReportButtonRow row = addReportButtonRow(central, page);
    PrintBtn = row.print;
    PreviewBtn = row.preview;
    ExportBtn = row.exportButton;
    HelpBtn = row.help;
    ExitBtn = row.exit;
    connect(PrintBtn, &QPushButton::clicked, this, guardedHandler(this, &Tfa16_frm::Button1Click));
    connect(PreviewBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa16_frm::Button2Click));
    connect(ExportBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tfa16_frm::ExportButtonClick));
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { runGuarded([] { showScreenHelp(QStringLiteral("fa16_frm")); }); });
    for (auto [button, box] :
         {std::pair{SpeedButton1, FromClient}, std::pair{SpeedButton2, ToClient},
          std::pair{SpeedButton3, Line}, std::pair{SpeedButton4, From_item},
          std::pair{SpeedButton5, To_item}})
        connect(button, &QToolButton::clicked, this,
                [this, box = box] { runGuarded([&] { pick(box); }); });
    resize(560, 340);
}

Tfa16_frm::~Tfa16_frm() = default;

void Tfa16_frm::FormActivate() {
    if (m_activated)
        return;
    m_activated = true;
    const QString table = QStringLiteral("fa16") + MainLink.LangStr;
    TranslateForm(this, table);
    Connection languages(languageConnectionString(MainLink.connection));
    m_report.translate(languages, languageTableName(table, MainLink.language, intlSetting()));
    cbx_Active->setCurrentIndex(0);
    FromClient->setFocus();
}

SpecialPriceSelection Tfa16_frm::selection() const {
    SpecialPriceSelection s;
    s.accounts = static_cast<SpecialPriceAccounts>(qBound(0, cbx_Active->currentIndex(), 2));
    s.fromClient = FromClient->Text().trimmed();
    s.toClient = ToClient->Text().trimmed();
    s.line = Line->Text().trimmed();
    s.fromItem = From_item->Text().trimmed();
    s.toItem = To_item->Text().trimmed();
    return s;
}

bool Tfa16_frm::rangesAccepted() {
    return !clearReversedRange(FromClient, ToClient) && !clearReversedRange(From_item, To_item);
}

void Tfa16_frm::loadRows() {
    FormActivate();
    m_rows = specialPriceRows(specialPriceEntries(*m_company, selection()), msg("fa16.badFormula"));
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.username);
}

report::RenderedDocument Tfa16_frm::render() {
    loadRows();
    return report::ReportEngine().generate(m_report.report());
}

ListReportSteps Tfa16_frm::steps() {
    return listReportSteps(
        this, {PrintBtn, PreviewBtn, ExportBtn, ExitBtn, HelpBtn}, [this] { loadRows(); },
        [this]() -> report::Report& { return m_report.report(); });
}

void Tfa16_frm::Button1Click() {
    if (rangesAccepted())
        printListReport(steps(), PrintDialog->isChecked(), MainLink.language);
}

void Tfa16_frm::Button2Click() {
    if (rangesAccepted())
        previewListReport(steps(), MainLink.language);
}

void Tfa16_frm::ExportButtonClick() {
    if (rangesAccepted() && exportListReport(steps(), MainLink.language))
        close();
}

void Tfa16_frm::pick(TVeltranaMaskEdit* box) {
    if (box == FromClient || box == ToClient)
        pickIntoListBox(*m_company, box, ListPick::Client);
    else if (box == Line)
        pickIntoListBox(*m_company, box, ListPick::Line);
    else
        pickIntoListBox(*m_company, box, ListPick::Item, Line->Text().trimmed());
}

void Tfa16_frm::FormKeyDown(QKeyEvent* key) {
    if (!handleListScreenKey(key, focusWidget(),
                             {QStringLiteral("fa16_frm"),
                              [this](TVeltranaMaskEdit* box) { pick(box); },
                              [this] { ExportButtonClick(); }, [this] { Button1Click(); },
                              [this] { Button2Click(); }}))
        TfrmVeltMain::FormKeyDown(key);
}

} // namespace orvel::invoicing
