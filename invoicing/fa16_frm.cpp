/*
 * Lets the user choose clients, a product line, item codes and an account state, and feeds the
 * matching special prices to a printable report. The constructor declares the boxes through the
 * base screen and keeps pointers to them; selection() turns their contents into a
 * SpecialPriceSelection. prepare() passes that selection through specialPriceEntries and
 * specialPriceRows, then hands the rows to the report, which reads them from m_rows. activated()
 * translates the captions and resets the account choice, so it needs the constructor's widgets in
 * place.
 */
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
#include "inventory/productkey.h"
#include "picklists/pick.h"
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
    // The product list starts at the line code.
    const auto items = [this](const TVeltranaCustomMaskEdit* box) {
        // The line's box is read when the list is asked for, so the text typed at that moment
        // counts. Line is assigned further down, after this function has been handed over, so
        // nothing may call it before then.
        return inventory::padLineCode(Line->Text().trimmed()) + box->Text();
    };
    const CodeRange clients =
        declare({.kind = ChoiceKind::CodeRange, .name = "FromClient", .captionName = "Label1",
                 .caption = "From client", .length = 10, .width = 120,
                 .pick = choiceList(PickKind::Client), .button = "SpeedButton1",
                 .hint = "List of clients", .toName = "ToClient", .toCaptionName = "Label2",
                 .toCaption = "To client", .toButton = "SpeedButton2", .columns = 2}, grid);
    const CodeBox line =
        declare({.kind = ChoiceKind::Code, .name = "Line", .captionName = "Label3",
                 .caption = "Line code", .length = 3, .width = 50,
                 .pick = choiceList(PickKind::ProductLine), .button = "SpeedButton3",
                 .hint = "List of products", .columns = 2}, grid);
    const CodeRange itemCodes =
        declare({.kind = ChoiceKind::CodeRange, .name = "From_item", .captionName = "Label4",
                 .caption = "From item code", .length = 20, .width = 200,
                 .pick = choiceList(PickKind::ProductItem, items), .button = "SpeedButton4",
                 .hint = "List of products", .toName = "To_item", .toCaptionName = "Label5",
                 .toCaption = "To item code", .toButton = "SpeedButton5", .columns = 2}, grid);
    // The boxes are created by declare(); these members are second names for them, and
    // selection(), activated() and choicesAccepted() read through them.
    Label1 = clients.fromBox().label(), FromClient = clients.fromBox().box(),
    SpeedButton1 = clients.fromBox().button();
    Label2 = clients.toBox().label(), ToClient = clients.toBox().box(),
    SpeedButton2 = clients.toBox().button();
    Label3 = line.label(), Line = line.box(), SpeedButton3 = line.button();
    Label4 = itemCodes.fromBox().label(), From_item = itemCodes.fromBox().box(),
    SpeedButton4 = itemCodes.fromBox().button();
    Label5 = itemCodes.toBox().label(), To_item = itemCodes.toBox().box(),
    SpeedButton5 = itemCodes.toBox().button();
    Label6 = withObjectName(new QLabel(QStringLiteral("Accounts"), central), "Label6");
    cbx_Active = withObjectName(new QComboBox(central), "cbx_Active");
    // The order must follow the values of SpecialPriceAccounts, because selection() casts the
    // index: the second entry, index 1, becomes Inactive.
    cbx_Active->addItems(
        {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
    cbx_Active->setMinimumWidth(140);
    Label6->setBuddy(cbx_Active);
    grid->addWidget(Label6, 5, 0);
    grid->addWidget(cbx_Active, 5, 1, 1, 2, Qt::AlignLeft);
    grid->setColumnStretch(3, 1);
    PrintDialogBox->setObjectName(QStringLiteral("PrintDialog"));
    PrintDialogBox->setText(QStringLiteral("Display print dialog"));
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
    // A combo box with nothing selected has index -1; the bound turns that into 0, Active, so the
    // cast stays within the three values.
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
    // The rows must outlive this call, so they are kept in the member rather than in a local. A
    // second run destroys the previous rows, and setSource() follows at once so that the report
    // does not keep a pointer to them.
    m_rows =
        specialPriceRows(specialPriceEntries(connection(), selection()), msg("fa16.badFormula"));
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.username);
    return m_report.report();
}

} // namespace orvel::invoicing
