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
#include "invoicing/listlines.h"
#include "picklists/pick.h"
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
    : TReportScreen(QStringLiteral("fa16"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tfa16_frm"));
    setWindowTitle(QStringLiteral("List of special prices"));
    QWidget* central = centralWidget();
    page()->setSpacing(8);
    QGridLayout* grid = choices();
    grid->setHorizontalSpacing(-1);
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
    PrintDialogBox->setObjectName(QStringLiteral("PrintDialog"));
    PrintDialogBox->setText(QStringLiteral("Display print dialog"));
    m_lists.add({{SpeedButton1, FromClient, PickKind::Client},
                 {SpeedButton2, ToClient, PickKind::Client},
                 {SpeedButton3, Line, PickKind::ProductLine},
                 {SpeedButton4, From_item, PickKind::ProductItem, Line},
                 {SpeedButton5, To_item, PickKind::ProductItem, Line}});
    resize(560, 340);
}

Tfa16_frm::~Tfa16_frm() = default;

void Tfa16_frm::activated() {
    const QString table = code() + MainLink.LangStr;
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

bool Tfa16_frm::choicesAccepted(Use) {
    return rangesAccepted({{FromClient, ToClient}, {From_item, To_item}});
}

report::Report& Tfa16_frm::prepare(Use) {
    m_rows =
        specialPriceRows(specialPriceEntries(connection(), selection()), msg("fa16.badFormula"));
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.username);
    return m_report.report();
}

bool Tfa16_frm::screenKey(QKeyEvent* key) {
    return m_lists.pickOnKey(key, focusWidget());
}

} // namespace orvel::invoicing
