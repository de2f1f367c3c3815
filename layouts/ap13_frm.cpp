/*
 * Lets the user pick suppliers and lay out a label, then turns both into a filled report. The
 * constructor declares the choice boxes and the texts that can be placed on m_sheet, and choice()
 * reads the boxes back as a SupplierLabelChoice. choicesAccepted checks the minimum balance;
 * prepare fetches the matching suppliers into m_rows and fills the sheet from them. Both ignore
 * their Use argument, so this screen treats preview, print and export alike.
 */
#include "layouts/ap13_frm.h"

#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "layouts/labelchoices.h"
#include "picklists/pick.h"

#include <QGridLayout>
#include <QToolButton>

namespace orvel::layouts {

Tap13_frm::Tap13_frm(QWidget* parent) : Tap13_frm(openCompanyConnectionString(), parent) {}

Tap13_frm::Tap13_frm(const QString& companyConnection, QWidget* parent)
    : TLabelScreen(QStringLiteral("ap13"), companyConnection, LabelFamily::Suppliers, parent),
      m_sheet(QStringLiteral("Tap13_qrfrm"), 0.39) {
    setObjectName(QStringLiteral("Tap13_frm"));
    setWindowTitle(QStringLiteral("Supplier labels"));
    QGridLayout* g = choices();
    using K = ChoiceKind;
    const CodeRange suppliers =
        declare({.kind = K::CodeRange, .name = "FromSupplier", .captionName = "Label2",
                 .caption = "From supplier", .length = 10, .width = 110,
                 .pick = choiceList(PickKind::Supplier), .button = "FromSupplierBtn",
                 .hint = "List of suppliers", .toName = "ToSupplier", .toCaptionName = "Label5",
                 .toCaption = "To supplier", .toButton = "ToSupplierBtn"});
    const CodeBox territory = declare({.kind = K::Code, .name = "Terr", .captionName = "Label8",
                                       .caption = "Territory", .length = 3, .width = 60,
                                       .pick = choiceList(PickKind::SupplierTerritory),
                                       .button = "TerrBtn", .hint = "List of territories"});
    const CodeBox balances =
        declare({.kind = K::Code, .name = "Balances", .captionName = "Label11",
                 .caption = "Minimum balance to print", .length = 15, .width = 110});
    // The public pointers get their values only here, from the declared boxes, so constructor code
    // that uses them must come after this point.
    FromSupplier = suppliers.fromBox().box(), FromSupplierBtn = suppliers.fromBox().button();
    ToSupplier = suppliers.toBox().box(), ToSupplierBtn = suppliers.toBox().button();
    Terr = territory.box(), TerrBtn = territory.button();
    Balances = balances.box();
    cbx_Active = addAccountsChoice(centralWidget());
    // Column 2, beside the boxes, over four rows: the two ends of the supplier range, the
    // territory and the balance. Column 3 stays empty and takes the spare width, so the boxes
    // don't spread when the window grows.
    g->addWidget(cbx_Active, 0, 2, 4, 1, Qt::AlignTop);
    g->setColumnStretch(3, 1);
    PrintDialogBox->setObjectName(QStringLiteral("PrintDialog"));
    PrintDialogBox->setText(QStringLiteral("Display Print Dialog box"));

    // The places run in columns 126 apart (4, 130, 256) and in rows 18 apart. The element names
    // are particular to this screen: Label1 is the province here but the client number on the
    // client labels, so entries can't be copied between the two by name.
    addLabelTexts(grpFormat, {&m_sheet},
                  {{"Label99", "Supp. code", {4, 2}},
                   {"Label10", "Supp. name", {4, 20}},
                   {"Label9", "Contact", {4, 38}},
                   {"Label12", "Address 1", {4, 56}},
                   {"Label13", "Address 2", {4, 74}},
                   {"Label14", "City", {130, 2}},
                   {"Label1", "Province", {130, 20}},
                   {"Label15", "Postal code", {130, 38}},
                   {"Label3", "Country", {130, 56}},
                   {"Label16", "Phone #", {130, 74}},
                   {"Label24", "PO required", {256, 2}},
                   {"Label30", "Credit limit", {256, 20}, true},
                   {"Label31", "Due days", {256, 38}},
                   {"Label32", "Discount", {256, 56}}});
}

// Puts the activity choice back to its first entry, whatever was chosen before; the code range,
// territory and balance are not touched here.
void Tap13_frm::labelsActivated() {
    cbx_Active->setItemIndex(0);
    FromSupplier->setFocus();
}

SupplierLabelChoice Tap13_frm::choice() const {
    SupplierLabelChoice c;
    c.fromSupplier = FromSupplier->text().trimmed();
    c.toSupplier = ToSupplier->text().trimmed();
    // The mask keeps its blanks: a blank takes any character.
    c.territory = Terr->text();
    // A mask of blanks alone would otherwise count as a mask that takes any characters; it is
    // cleared so that it means no territory was given. A mask such as " A" keeps its leading
    // blank.
    if (c.territory.trimmed().isEmpty())
        c.territory.clear();
    c.accounts = accountsOf(cbx_Active);
    c.minimumBalance = Balances->text();
    return c;
}

bool Tap13_frm::choicesAccepted(Use) {
    return minimumBalanceAccepted(Balances);
}

// The rows are replaced on each call and held in a member, because the returned report belongs to
// m_sheet and outlives this call.
report::Report& Tap13_frm::prepare(Use) {
    m_rows = LabelRecordRows(supplierLabels(connection(), choice()));
    prepareSheet(m_sheet, m_rows);
    return m_sheet.report();
}

} // namespace orvel::layouts
