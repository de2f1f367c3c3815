#include "payables/ap02_frm.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "picklists/pick.h"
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
    : TReportScreen(QStringLiteral("ap02"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tap02_frm"));
    setWindowTitle(QStringLiteral("List of suppliers"));
    QWidget* central = centralWidget();
    page()->setSpacing(8);
    QGridLayout* grid = choices();
    grid->setHorizontalSpacing(-1);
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

    auto* kinds = new QHBoxLayout;
    cbx_Active = withObjectName(new TRadioGroup(central), "cbx_Active");
    cbx_Active->setTitle(QStringLiteral("Accounts"));
    cbx_Active->setItems(
        {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
    cbx_Active->setItemIndex(0);
    Detail_Summary = withObjectName(new TRadioGroup(central), "Detail_Summary");
    Detail_Summary->setTitle(QStringLiteral("Report"));
    Detail_Summary->setItems({QStringLiteral("Detailed"), QStringLiteral("Summary")});
    Detail_Summary->setItemIndex(0);
    kinds->addWidget(cbx_Active);
    kinds->addWidget(Detail_Summary);
    addBeforePrinterChoice(kinds);
    PrintDialogBox->setObjectName(QStringLiteral("PrintDialog"));
    connect(Search_btn1, &QToolButton::clicked, this,
            [this] { runGuarded([&] { pick(FromSupplier, false); }); });
    connect(Search_btn2, &QToolButton::clicked, this,
            [this] { runGuarded([&] { pick(ToSupplier, false); }); });
    connect(BitBtn3, &QToolButton::clicked, this,
            [this] { runGuarded([&] { pick(Terr, true); }); });
}

Tap02_frm::~Tap02_frm() = default;

void Tap02_frm::activated() {
    const QString table = code() + MainLink.LangStr;
    TranslateForm(this, table);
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

report::Report& Tap02_frm::prepare(Use) {
    m_rows = supplierListRows(connection(), selection());
    chosenReport().setSource(m_rows.get());
    chosenReport().prepare(ModuleLink.comp_name, ModuleLink.username);
    return chosenReport().report();
}

void Tap02_frm::pick(TVeltranaMaskEdit* edit, bool territory) {
    const QString code = pickCode(territory ? PickKind::SupplierTerritory : PickKind::Supplier,
                                  {.owner = this, .preset = edit->Text(), .hideAdd = false});
    if (!code.isEmpty())
        edit->SetText(code);
    edit->setFocus();
}

bool Tap02_frm::screenKey(QKeyEvent* key) {
    if (key->key() != Qt::Key_F2)
        return false;
    for (TVeltranaMaskEdit* edit : {FromSupplier, ToSupplier, Terr})
        if (edit->hasFocus()) {
            pick(edit, edit == Terr);
            return true;
        }
    return false;
}

} // namespace orvel::payables
