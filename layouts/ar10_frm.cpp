/*
 * Offers the choices for client labels, lets the user lay out the label and fills a report with
 * the clients chosen. The constructor declares the boxes, the two radio groups and the texts that
 * can be placed on m_sheet. choice() gathers the current values into a ClientLabelChoice, which
 * prepare passes to clientLabels; the rows that come back are kept in m_rows and put on the sheet.
 * choicesAccepted looks at the minimum balance alone.
 */
#include "layouts/ar10_frm.h"

#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "layouts/labelchoices.h"
#include "picklists/pick.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::layouts {

Tar10_frm::Tar10_frm(QWidget* parent) : Tar10_frm(openCompanyConnectionString(), parent) {}

Tar10_frm::Tar10_frm(const QString& companyConnection, QWidget* parent)
    : TLabelScreen(QStringLiteral("ar10"), companyConnection, LabelFamily::Clients, parent),
      m_sheet(QStringLiteral("Tar10_qrfrm"), 0.39) {
    setObjectName(QStringLiteral("Tar10_frm"));
    setWindowTitle(QStringLiteral("Client labels"));
    QWidget* p = centralWidget();
    QGridLayout* g = choices();
    using K = ChoiceKind;
    const CodeRange clients =
        declare({.kind = K::CodeRange, .name = "FromClient", .captionName = "Label2",
                 .caption = "From client", .length = 10, .width = 110,
                 .pick = choiceList(PickKind::Client), .button = "FromClientBtn",
                 .hint = "List of clients", .toName = "ToClient", .toCaptionName = "Label5",
                 .toCaption = "To client", .toButton = "ToClientBtn"});
    const CodeRange salesreps =
        declare({.kind = K::CodeRange, .name = "FromSalesman", .captionName = "Label6",
                 .caption = "From salesrep", .length = 12, .width = 110,
                 .pick = choiceList(PickKind::Salesrep), .button = "FromSalesmanBtn",
                 .hint = "List of salesreps", .toName = "ToSalesman", .toCaptionName = "Label7",
                 .toCaption = "To salesrep", .toButton = "ToSalesmanBtn"});
    // This territory box takes 12 characters, while the one for suppliers takes 3 and is read as a
    // mask.
    const CodeBox territory = declare({.kind = K::Code, .name = "Terr", .captionName = "Label8",
                                       .caption = "Territory", .length = 12, .width = 60,
                                       .pick = choiceList(PickKind::ClientTerritory),
                                       .button = "TerrBtn", .hint = "List of territories"});
    const CodeBox balances =
        declare({.kind = K::Code, .name = "Balances", .captionName = "Label11",
                 .caption = "Minimum balance to print", .length = 15, .width = 110});
    const CodeBox labels =
        declare({.kind = K::Code, .name = "edtNumberOfLabels", .captionName = "Label17",
                 .caption = "Number of labels per client", .length = 4, .width = 50});
    // From here on the boxes can be reached through the public members; the default number of
    // labels just below relies on that.
    FromClient = clients.fromBox().box(), FromClientBtn = clients.fromBox().button();
    ToClient = clients.toBox().box(), ToClientBtn = clients.toBox().button();
    FromSalesman = salesreps.fromBox().box(), FromSalesmanBtn = salesreps.fromBox().button();
    ToSalesman = salesreps.toBox().box(), ToSalesmanBtn = salesreps.toBox().button();
    Terr = territory.box(), TerrBtn = territory.button();
    Balances = balances.box();
    edtNumberOfLabels = labels.box();
    // One label per client unless the user types another number. The default is set once, in the
    // constructor, so a number typed later stays when the screen is activated again.
    edtNumberOfLabels->SetText(QStringLiteral("1"));

    auto* side = new QVBoxLayout;
    cbx_Active = addAccountsChoice(p);
    RadioGroup2 = withObjectName(new TRadioGroup(p), "RadioGroup2");
    RadioGroup2->setTitle(QStringLiteral("Print the list in order of"));
    RadioGroup2->setItems({QStringLiteral("Client"), QStringLiteral("Salesrep")});
    // The order of the entries matters: choice() takes index 1 to mean by salesrep, so an entry
    // put in front of it would change what is printed.
    RadioGroup2->setItemIndex(0);
    side->addWidget(cbx_Active);
    side->addWidget(RadioGroup2);
    side->addStretch();
    // Both radio groups share one cell block in column 2, over seven rows to match the seven
    // boxes: two for clients, two for salesreps, then territory, balance and number of labels. The
    // stretch at the end of the side layout keeps the groups together at the top.
    g->addLayout(side, 0, 2, 7, 1, Qt::AlignTop);
    g->setColumnStretch(3, 1);
    PrintDialogBox->setObjectName(QStringLiteral("PrintDialog"));
    PrintDialogBox->setText(QStringLiteral("Display Print Dialog box"));

    // Fifteen texts in three columns of five, 126 apart across and 18 apart down. The names don't
    // follow the order on the screen, and several stand for something else than on the supplier
    // labels: Label3 is the province here and the country there.
    addLabelTexts(grpFormat, {&m_sheet},
                  {{"Label1", "Client #", {4, 2}},
                   {"Label10", "Name", {4, 20}},
                   {"Label9", "Contact", {4, 38}},
                   {"Label12", "Address 1", {4, 56}},
                   {"Label13", "Address 2", {4, 74}},
                   {"Label14", "City", {130, 2}},
                   {"Label3", "Province", {130, 20}},
                   {"Label15", "Postal code", {130, 38}},
                   {"Label4", "Country", {130, 56}},
                   {"Label16", "Phone #", {130, 74}},
                   {"Label24", "Salesrep", {256, 2}},
                   {"Label27", "Territory", {256, 20}},
                   {"Label30", "Credit limit", {256, 38}, true},
                   {"Label31", "Due days", {256, 56}},
                   {"Label32", "Discount", {256, 74}}});
}

// Only the activity goes back to its first entry; the print order and the number of labels keep
// what the user last set.
void Tar10_frm::labelsActivated() {
    cbx_Active->setItemIndex(0);
    FromClient->setFocus();
}

ClientLabelChoice Tar10_frm::choice() const {
    ClientLabelChoice c;
    c.fromClient = FromClient->text().trimmed();
    c.toClient = ToClient->text().trimmed();
    c.fromSalesrep = FromSalesman->text().trimmed();
    c.toSalesrep = ToSalesman->text().trimmed();
    // Trimmed at both ends, unlike the supplier territory, so leading blanks have no meaning here.
    c.territory = Terr->text().trimmed();
    c.accounts = accountsOf(cbx_Active);
    // The balance and the number of labels go on as typed, without being turned into numbers here.
    c.minimumBalance = Balances->text();
    c.labelsPerClient = edtNumberOfLabels->text();
    // Index 0, and also -1 when nothing is selected, gives client order.
    c.bySalesrep = RadioGroup2->itemIndex() == 1;
    return c;
}

// The same check applies to each Use, so a balance that is refused stops a preview as well as a
// print.
bool Tar10_frm::choicesAccepted(Use) {
    return minimumBalanceAccepted(Balances);
}

report::Report& Tar10_frm::prepare(Use) {
    m_rows = LabelRecordRows(clientLabels(connection(), choice()));
    // labelRecordCount goes along because the number of labels per client varies; the supplier
    // screen, with one label each, calls prepareSheet without it.
    prepareSheet(m_sheet, m_rows, labelRecordCount);
    return m_sheet.report();
}

} // namespace orvel::layouts
