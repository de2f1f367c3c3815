#include "receivables/ar03_frm.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "receivables/picks.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "shell/listreport.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::receivables {

Tar03_frm::Tar03_frm(QWidget* parent) : Tar03_frm(openCompanyConnectionString(), parent) {}

Tar03_frm::Tar03_frm(const QString& companyConnection, QWidget* parent)
    : TfrmVeltMain(parent), m_company(companyConnection) {
    setObjectName(QStringLiteral("Tar03_frm"));
    setWindowTitle(QStringLiteral("List of clients"));
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);
    page->setSpacing(8);

    RadioGroup1 = withObjectName(new TRadioGroup(central), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Accounts"));
    RadioGroup1->setItems(
        {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
    RadioGroup1->setColumns(3);
    RadioGroup1->setItemIndex(0);
    page->addWidget(RadioGroup1);

    auto* grid = new QGridLayout;
    auto line = [&](const char* labelName, const char* text, const char* editName,
                    const char* buttonName, QLabel*& label, TVeltranaMaskEdit*& edit,
                    QToolButton*& button, int row, int width) {
        label = new QLabel(QString::fromUtf8(text), central);
        label->setObjectName(QString::fromLatin1(labelName));
        edit = new TVeltranaMaskEdit(central);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setMaxLength(10);
        edit->setFixedWidth(width);
        button = new QToolButton(central);
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setIcon(searchIcon());
        button->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(button, row, 2, Qt::AlignLeft);
    };
    line("Label1", "From client", "Edit1", "SearchBtn1", Label1, Edit1, SearchBtn1, 0, 110);
    line("Label2", "To client", "Edit2", "SearchBtn2", Label2, Edit2, SearchBtn2, 1, 110);
    line("Label3", "From salesrep", "Edit3", "SearchBtn3", Label3, Edit3, SearchBtn3, 2, 110);
    line("Label4", "To salesrep", "Edit4", "SearchBtn4", Label4, Edit4, SearchBtn4, 3, 110);
    line("Label5", "Which territory", "Edit5", "SearchBtn5", Label5, Edit5, SearchBtn5, 4, 60);
    Edit5->setMaxLength(3);
    grid->setColumnStretch(3, 1);
    page->addLayout(grid);

    auto* choices = new QHBoxLayout;
    RadioGroup2 = withObjectName(new TRadioGroup(central), "RadioGroup2");
    RadioGroup2->setTitle(QStringLiteral("Print the list in order of"));
    RadioGroup2->setItems({QStringLiteral("Clients"), QStringLiteral("Salesrep")});
    RadioGroup2->setItemIndex(0);
    RadioGroup3 = withObjectName(new TRadioGroup(central), "RadioGroup3");
    RadioGroup3->setTitle(QStringLiteral("Report"));
    RadioGroup3->setItems({QStringLiteral("Detailed"), QStringLiteral("Summary")});
    RadioGroup3->setItemIndex(0);
    choices->addWidget(RadioGroup2);
    choices->addWidget(RadioGroup3);
    page->addLayout(choices);
    CheckBox1 = withObjectName(new QCheckBox(QStringLiteral("Display Print Dialog box"), central),
                               "CheckBox1");
    CheckBox1->setChecked(true);
    page->addWidget(CheckBox1);
    page->addStretch();

    const ReportButtonRow row = addReportButtonRow(central, page);
    PrintBtn = row.print;
    PreviewBtn = row.preview;
    ExportBtn = row.exportButton;
    HelpBtn = row.help;
    ExitBtn = row.exit;
    connect(PrintBtn, &QPushButton::clicked, this, guardedHandler(this, &Tar03_frm::PrintBtnClick));
    connect(PreviewBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tar03_frm::PreviewBtnClick));
    connect(ExportBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tar03_frm::ExportBtnClick));
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { runGuarded([] { showScreenHelp(QStringLiteral("ar03_frm")); }); });
    const QList<std::tuple<QToolButton*, TVeltranaMaskEdit*, PickKind>> picks{
        {SearchBtn1, Edit1, PickKind::Client},
        {SearchBtn2, Edit2, PickKind::Client},
        {SearchBtn3, Edit3, PickKind::Salesrep},
        {SearchBtn4, Edit4, PickKind::Salesrep},
        {SearchBtn5, Edit5, PickKind::Territory}};
    for (const auto& [button, edit, kind] : picks)
        connect(button, &QToolButton::clicked, this,
                [this, edit = edit, kind = kind] { runGuarded([&] { pick(edit, int(kind)); }); });
}

Tar03_frm::~Tar03_frm() = default;

void Tar03_frm::FormActivate() {
    if (m_activated)
        return;
    m_activated = true;
    const QString table = QStringLiteral("ar03") + MainLink.LangStr;
    TranslateForm(this, table);
    m_company.open();
    const int taxSystem =
        m_company.scalar(QStringLiteral("SELECT Ctrl_TaxSystem FROM ctrl ORDER BY Ctrl_record_no"))
            .toInt();
    Connection languages(languageConnectionString(MainLink.connection));
    const QString code = languageTableName(table, MainLink.language, intlSetting()).mid(4);
    m_detailed.translate(languages, code, taxSystem, MainLink.language);
    m_summary.translate(languages, code, taxSystem, MainLink.language);
    // The title row goes only into a spreadsheet, whatever was last exported elsewhere.
    for (Tar03_qrfrm* r : {&m_detailed, &m_summary})
        r->spreadsheetExport = [] {
            return report::exportProduct().trimmed().toUpper() == QLatin1String("EXCEL");
        };
    RadioGroup1->setItemIndex(0);
    Edit1->setFocus();
}

ClientListSelection Tar03_frm::selection() const {
    ClientListSelection s;
    s.accounts = static_cast<ClientAccounts>(qBound(0, RadioGroup1->itemIndex(), 2));
    s.fromClient = Edit1->Text().trimmed();
    s.toClient = Edit2->Text().trimmed();
    s.fromSalesrep = Edit3->Text().trimmed();
    s.toSalesrep = Edit4->Text().trimmed();
    s.territory = Edit5->Text().trimmed();
    s.bySalesrep = RadioGroup2->itemIndex() == 1;
    return s;
}

Tar03_qrfrm& Tar03_frm::chosenReport() {
    return RadioGroup3->itemIndex() == 1 ? m_summary : m_detailed;
}

void Tar03_frm::loadRows() {
    FormActivate();
    m_rows = clientListRows(m_company, selection());
    chosenReport().setSource(m_rows.get());
    chosenReport().prepare(ModuleLink.comp_name, ModuleLink.username);
}

report::RenderedDocument Tar03_frm::render() {
    loadRows();
    return report::ReportEngine().generate(chosenReport().report());
}

ListReportSteps Tar03_frm::steps() {
    return listReportSteps(
        this, {PrintBtn, PreviewBtn, ExportBtn, ExitBtn, HelpBtn}, [this] { loadRows(); },
        [this]() -> report::Report& { return chosenReport().report(); });
}

void Tar03_frm::PrintBtnClick() {
    printListReport(steps(), CheckBox1->isChecked(), MainLink.language);
}

void Tar03_frm::PreviewBtnClick() {
    previewListReport(steps(), MainLink.language);
}

void Tar03_frm::ExportBtnClick() {
    if (exportListReport(steps(), MainLink.language))
        close();
}

void Tar03_frm::pick(TVeltranaMaskEdit* edit, int kind) {
    const QString code = pickCode(this, static_cast<PickKind>(kind), edit->Text(), false);
    if (!code.isEmpty())
        edit->SetText(code);
}

void Tar03_frm::FormKeyDown(QKeyEvent* key) {
    bool handled = true;
    runGuarded([&] {
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        if (key->key() == Qt::Key_F1)
            showScreenHelp(QStringLiteral("ar03_frm"));
        else if (key->key() == Qt::Key_F2 && Edit2->hasFocus())
            pick(Edit2, int(PickKind::Client));
        else if (key->key() == Qt::Key_F2 && Edit3->hasFocus())
            pick(Edit3, int(PickKind::Salesrep));
        else if (key->key() == Qt::Key_F2 && Edit4->hasFocus())
            pick(Edit4, int(PickKind::Salesrep));
        else if (key->key() == Qt::Key_F2 && Edit5->hasFocus())
            pick(Edit5, int(PickKind::Territory));
        else if (ctrl && key->key() == Qt::Key_E)
            ExportBtnClick();
        else if (ctrl && key->key() == Qt::Key_P)
            PrintBtnClick();
        else if (ctrl && key->key() == Qt::Key_R)
            PreviewBtnClick();
        else
            handled = false;
    });
    if (handled) {
        key->accept();
        return;
    }
    TfrmVeltMain::FormKeyDown(key);
}

} // namespace orvel::receivables
