#include "layouts/ar10_frm.h"

#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "layouts/labelchoices.h"
#include "picklists/pick.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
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
    const CodeRow rows[] = {
        addCodeRow(g, 0, "Label2", "From client", "FromClient", 10, 110, "FromClientBtn",
                   "List of clients"),
        addCodeRow(g, 1, "Label5", "To client", "ToClient", 10, 110, "ToClientBtn",
                   "List of clients"),
        addCodeRow(g, 2, "Label6", "From salesrep", "FromSalesman", 12, 110, "FromSalesmanBtn",
                   "List of salesreps"),
        addCodeRow(g, 3, "Label7", "To salesrep", "ToSalesman", 12, 110, "ToSalesmanBtn",
                   "List of salesreps"),
        addCodeRow(g, 4, "Label8", "Territory", "Terr", 12, 60, "TerrBtn", "List of territories"),
        addCodeRow(g, 5, "Label11", "Minimum balance to print", "Balances", 15, 110),
        addCodeRow(g, 6, "Label17", "Number of labels per client", "edtNumberOfLabels", 4, 50),
    };
    FromClient = rows[0].box, FromClientBtn = rows[0].button;
    ToClient = rows[1].box, ToClientBtn = rows[1].button;
    FromSalesman = rows[2].box, FromSalesmanBtn = rows[2].button;
    ToSalesman = rows[3].box, ToSalesmanBtn = rows[3].button;
    Terr = rows[4].box, TerrBtn = rows[4].button;
    Balances = rows[5].box;
    edtNumberOfLabels = rows[6].box;
    edtNumberOfLabels->SetText(QStringLiteral("1"));

    auto* side = new QVBoxLayout;
    cbx_Active = addAccountsChoice(p);
    RadioGroup2 = withObjectName(new TRadioGroup(p), "RadioGroup2");
    RadioGroup2->setTitle(QStringLiteral("Print the list in order of"));
    RadioGroup2->setItems({QStringLiteral("Client"), QStringLiteral("Salesrep")});
    RadioGroup2->setItemIndex(0);
    side->addWidget(cbx_Active);
    side->addWidget(RadioGroup2);
    side->addStretch();
    g->addLayout(side, 0, 2, 7, 1, Qt::AlignTop);
    g->setColumnStretch(3, 1);
    PrintDialogBox->setObjectName(QStringLiteral("PrintDialog"));
    PrintDialogBox->setText(QStringLiteral("Display Print Dialog box"));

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

    const std::pair<QToolButton*, std::pair<TVeltranaMaskEdit*, PickKind>> picks[] = {
        {FromClientBtn, {FromClient, PickKind::Client}},
        {ToClientBtn, {ToClient, PickKind::Client}},
        {FromSalesmanBtn, {FromSalesman, PickKind::Salesrep}},
        {ToSalesmanBtn, {ToSalesman, PickKind::Salesrep}},
        {TerrBtn, {Terr, PickKind::ClientTerritory}}};
    for (const auto& [button, target] : picks)
        connect(button, &QToolButton::clicked, this, [this, target = target] {
            runGuarded([&] {
                FormActivate();
                pickIntoBox(target.first, target.second, {&connection(), this});
            });
        });
}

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
    c.territory = Terr->text().trimmed();
    c.accounts = accountsOf(cbx_Active);
    c.minimumBalance = Balances->text();
    c.labelsPerClient = edtNumberOfLabels->text();
    c.bySalesrep = RadioGroup2->itemIndex() == 1;
    return c;
}

bool Tar10_frm::choicesAccepted(Use) {
    return minimumBalanceAccepted(Balances);
}

report::Report& Tar10_frm::prepare(Use) {
    m_rows = LabelRecordRows(clientLabels(connection(), choice()));
    prepareSheet(m_sheet, m_rows, labelRecordCount);
    return m_sheet.report();
}

bool Tar10_frm::screenKey(QKeyEvent* key) {
    return listButtonOnF2(key, {{FromClient, FromClientBtn},
                                {ToClient, ToClientBtn},
                                {FromSalesman, FromSalesmanBtn},
                                {ToSalesman, ToSalesmanBtn},
                                {Terr, TerrBtn}});
}

} // namespace orvel::layouts
