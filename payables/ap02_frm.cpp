#include "payables/ap02_frm.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "payables/picks.h"
#include "report/engine.h"
#include "report/exportdialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::payables {

Tap02_frm::Tap02_frm(QWidget* parent) : Tap02_frm(openCompanyConnectionString(), parent) {}

Tap02_frm::Tap02_frm(const QString& companyConnection, QWidget* parent)
    : TfrmVeltMain(parent), m_company(companyConnection) {
    setObjectName(QStringLiteral("Tap02_frm"));
    setWindowTitle(QStringLiteral("List of suppliers"));
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(12, 12, 12, 8);
    page->setSpacing(8);

    auto* grid = new QGridLayout;
    auto line = [&](const char* labelName, const char* text, TVeltranaMaskEdit*& edit,
                    const char* editName, QToolButton*& button, const char* buttonName, int row,
                    int length) {
        auto* label = new QLabel(QString::fromUtf8(text), central);
        label->setObjectName(QString::fromLatin1(labelName));
        edit = new TVeltranaMaskEdit(central);
        edit->setObjectName(QString::fromLatin1(editName));
        edit->setMaxLength(length);
        edit->setFixedWidth(length * 11);
        button = new QToolButton(central);
        button->setObjectName(QString::fromLatin1(buttonName));
        button->setIcon(searchIcon());
        button->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(button, row, 2, Qt::AlignLeft);
        return label;
    };
    Label1 = line("Label1", "From supplier code", FromSupplier, "FromSupplier", Search_btn1,
                  "Search_btn1", 0, 10);
    Label2 = line("Label2", "To supplier code", ToSupplier, "ToSupplier", Search_btn2,
                  "Search_btn2", 1, 10);
    Label3 = line("Label3", "Which territory", Terr, "Terr", BitBtn3, "BitBtn3", 2, 12);
    grid->setColumnStretch(3, 1);
    page->addLayout(grid);

    auto* choices = new QHBoxLayout;
    cbx_Active = withObjectName(new TRadioGroup(central), "cbx_Active");
    cbx_Active->setTitle(QStringLiteral("Accounts"));
    cbx_Active->setItems(
        {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
    cbx_Active->setItemIndex(0);
    Detail_Summary = withObjectName(new TRadioGroup(central), "Detail_Summary");
    Detail_Summary->setTitle(QStringLiteral("Report"));
    Detail_Summary->setItems({QStringLiteral("Detailed"), QStringLiteral("Summary")});
    Detail_Summary->setItemIndex(0);
    choices->addWidget(cbx_Active);
    choices->addWidget(Detail_Summary);
    page->addLayout(choices);
    PrintDialog = withObjectName(new QCheckBox(QStringLiteral("Display Print Dialog box"), central),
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
    connect(PrintBtn, &QPushButton::clicked, this, guardedHandler(this, &Tap02_frm::Button1Click));
    connect(PreviewBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tap02_frm::Button2Click));
    connect(ExportBtn, &QPushButton::clicked, this,
            guardedHandler(this, &Tap02_frm::ExportButtonClick));
    connect(ExitBtn, &QPushButton::clicked, this, &QWidget::close);
    connect(HelpBtn, &QPushButton::clicked, this,
            [] { runGuarded([] { showScreenHelp(QStringLiteral("ap02_frm")); }); });
    connect(Search_btn1, &QToolButton::clicked, this,
            [this] { runGuarded([&] { pick(FromSupplier, false); }); });
    connect(Search_btn2, &QToolButton::clicked, this,
            [this] { runGuarded([&] { pick(ToSupplier, false); }); });
    connect(BitBtn3, &QToolButton::clicked, this,
            [this] { runGuarded([&] { pick(Terr, true); }); });
}

Tap02_frm::~Tap02_frm() = default;

void Tap02_frm::FormActivate() {
    if (m_activated)
        return;
    m_activated = true;
    const QString table = QStringLiteral("ap02") + MainLink.LangStr;
    TranslateForm(this, table);
    m_company.open();
    Connection languages(languageConnectionString(MainLink.connection));
    const QString texts = languageTableName(table, MainLink.language, intlSetting());
    for (Tap02_qrfrm* r : {&m_detailed, &m_summary}) {
        r->translate(languages, texts);
        // The title row goes only into a spreadsheet, whatever was last exported elsewhere.
        r->spreadsheetExport = [] {
            return report::exportProduct().trimmed().toUpper() == QLatin1String("EXCEL");
        };
    }
    cbx_Active->setItemIndex(0);
    FromSupplier->setFocus();
}

SupplierListSelection Tap02_frm::selection() const {
    SupplierListSelection s;
    s.accounts = static_cast<report::AccountStatus>(qBound(0, cbx_Active->itemIndex(), 2));
    s.fromSupplier = FromSupplier->Text().trimmed();
    s.toSupplier = ToSupplier->Text().trimmed();
    s.territory = Terr->Text().trimmed();
    return s;
}

Tap02_qrfrm& Tap02_frm::chosenReport() {
    return Detail_Summary->itemIndex() == 1 ? m_summary : m_detailed;
}

void Tap02_frm::loadRows() {
    FormActivate();
    m_rows = supplierListRows(m_company, selection());
    chosenReport().setSource(m_rows.get());
    chosenReport().prepare(ModuleLink.comp_name, ModuleLink.username);
}

report::RenderedDocument Tap02_frm::render() {
    loadRows();
    return report::ReportEngine().generate(chosenReport().report());
}

ListReportSteps Tap02_frm::steps() {
    return listReportSteps(
        this, {PrintBtn, PreviewBtn, ExportBtn, ExitBtn, HelpBtn}, [this] { loadRows(); },
        [this]() -> report::Report& { return chosenReport().report(); });
}

void Tap02_frm::Button1Click() {
    printListReport(steps(), PrintDialog->isChecked(), MainLink.language);
}

void Tap02_frm::Button2Click() {
    previewListReport(steps(), MainLink.language);
}

void Tap02_frm::ExportButtonClick() {
    if (exportListReport(steps(), MainLink.language))
        close();
}

void Tap02_frm::pick(TVeltranaMaskEdit* edit, bool territory) {
    const QString code =
        pickCode(this, territory ? PickKind::Territory : PickKind::Supplier, edit->Text(), false);
    if (!code.isEmpty())
        edit->SetText(code);
    edit->setFocus();
}

void Tap02_frm::FormKeyDown(QKeyEvent* key) {
    bool handled = true;
    runGuarded([&] {
        const bool ctrl = key->modifiers() & Qt::ControlModifier;
        if (key->key() == Qt::Key_F1)
            showScreenHelp(QStringLiteral("ap02_frm"));
        else if (key->key() == Qt::Key_F2 && FromSupplier->hasFocus())
            pick(FromSupplier, false);
        else if (key->key() == Qt::Key_F2 && ToSupplier->hasFocus())
            pick(ToSupplier, false);
        else if (key->key() == Qt::Key_F2 && Terr->hasFocus())
            pick(Terr, true);
        else if (ctrl && key->key() == Qt::Key_E)
            ExportButtonClick();
        else if (ctrl && key->key() == Qt::Key_P)
            Button1Click();
        else if (ctrl && key->key() == Qt::Key_R)
            Button2Click();
        else
            handled = false;
    });
    if (handled) {
        key->accept();
        return;
    }
    TfrmVeltMain::FormKeyDown(key);
}

} // namespace orvel::payables
