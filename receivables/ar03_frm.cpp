#include "receivables/ar03_frm.h"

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
    : TReportScreen(QStringLiteral("ar03"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tar03_frm"));
    setWindowTitle(QStringLiteral("List of clients"));
    QWidget* central = centralWidget();
    page()->setSpacing(8);

    RadioGroup1 = withObjectName(new TRadioGroup(central), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Accounts"));
    RadioGroup1->setItems(
        {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
    RadioGroup1->setColumns(3);
    RadioGroup1->setItemIndex(0);
    // The accounts above the ranges, the order and the report below them.
    QGridLayout* grid = choices();
    grid->setHorizontalSpacing(-1);
    grid->addWidget(RadioGroup1, 0, 0, 1, 4);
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
    line("Label1", "From client", "Edit1", "SearchBtn1", Label1, Edit1, SearchBtn1, 1, 110);
    line("Label2", "To client", "Edit2", "SearchBtn2", Label2, Edit2, SearchBtn2, 2, 110);
    line("Label3", "From salesrep", "Edit3", "SearchBtn3", Label3, Edit3, SearchBtn3, 3, 110);
    line("Label4", "To salesrep", "Edit4", "SearchBtn4", Label4, Edit4, SearchBtn4, 4, 110);
    line("Label5", "Which territory", "Edit5", "SearchBtn5", Label5, Edit5, SearchBtn5, 5, 60);
    Edit5->setMaxLength(3);
    grid->setColumnStretch(3, 1);

    auto* order = new QHBoxLayout;
    RadioGroup2 = withObjectName(new TRadioGroup(central), "RadioGroup2");
    RadioGroup2->setTitle(QStringLiteral("Print the list in order of"));
    RadioGroup2->setItems({QStringLiteral("Clients"), QStringLiteral("Salesrep")});
    RadioGroup2->setItemIndex(0);
    RadioGroup3 = withObjectName(new TRadioGroup(central), "RadioGroup3");
    RadioGroup3->setTitle(QStringLiteral("Report"));
    RadioGroup3->setItems({QStringLiteral("Detailed"), QStringLiteral("Summary")});
    RadioGroup3->setItemIndex(0);
    order->addWidget(RadioGroup2);
    order->addWidget(RadioGroup3);
    addBeforePrinterChoice(order);
    const QList<std::tuple<QToolButton*, TVeltranaMaskEdit*, PickKind>> picks{
        {SearchBtn1, Edit1, PickKind::Client},
        {SearchBtn2, Edit2, PickKind::Client},
        {SearchBtn3, Edit3, PickKind::Salesrep},
        {SearchBtn4, Edit4, PickKind::Salesrep},
        {SearchBtn5, Edit5, PickKind::ClientTerritory}};
    for (const auto& [button, edit, kind] : picks)
        connect(button, &QToolButton::clicked, this,
                [this, edit = edit, kind = kind] { runGuarded([&] { pick(edit, int(kind)); }); });
}

Tar03_frm::~Tar03_frm() = default;

void Tar03_frm::activated() {
    const QString table = code() + MainLink.LangStr;
    TranslateForm(this, table);
    const int taxSystem =
        connection()
            .scalar(QStringLiteral("SELECT Ctrl_TaxSystem FROM ctrl ORDER BY Ctrl_record_no"))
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

report::Report& Tar03_frm::prepare(Use) {
    m_rows = clientListRows(connection(), selection());
    chosenReport().setSource(m_rows.get());
    chosenReport().prepare(ModuleLink.comp_name, ModuleLink.username);
    return chosenReport().report();
}

void Tar03_frm::pick(TVeltranaMaskEdit* edit, int kind) {
    const QString code = pickCode(static_cast<PickKind>(kind),
                                  {.owner = this, .preset = edit->Text(), .hideAdd = false});
    if (!code.isEmpty())
        edit->SetText(code);
}

bool Tar03_frm::screenKey(QKeyEvent* key) {
    if (key->key() != Qt::Key_F2)
        return false;
    const QList<std::pair<TVeltranaMaskEdit*, PickKind>> lists{{Edit2, PickKind::Client},
                                                               {Edit3, PickKind::Salesrep},
                                                               {Edit4, PickKind::Salesrep},
                                                               {Edit5, PickKind::ClientTerritory}};
    for (const auto& [edit, kind] : lists)
        if (edit->hasFocus()) {
            pick(edit, int(kind));
            return true;
        }
    return false;
}

} // namespace orvel::receivables
