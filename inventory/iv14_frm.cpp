/*
 * Offers the choices for the list of kits: a line code, a range of item codes, and whether a kit
 * starts a new page. selection() passes the boxes on as typed, and words for open bounds are
 * resolved later, when kits are selected. prepare() reads the kits, flattens them into rows and
 * sets up the report with them.
 */
#include "inventory/iv14_frm.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "foundation/connectionstring.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "inventory/productkey.h"
#include "picklists/pick.h"
#include "report/rowsource.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace orvel::inventory {

Tiv14_frm::Tiv14_frm(QWidget* parent) : Tiv14_frm(openCompanyConnectionString(), parent) {}

Tiv14_frm::Tiv14_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("iv14"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tiv14_frm"));
    setWindowTitle(QStringLiteral("List of kits"));
    m_line = declare({.kind = ChoiceKind::Code,
                      .name = "Edit1",
                      .captionName = "Label1",
                      .caption = "Line code",
                      .length = 4,
                      .width = 120,
                      .pick = choiceList(PickKind::ProductLine),
                      .button = "SearchBtn1",
                      .buttonColumn = true});
    // An item's list starts at the product of the line code typed.
    const auto items = [this](const TVeltranaCustomMaskEdit* box) {
        return productKey(m_line.text(), box->Text());
    };
    m_items = declare({.kind = ChoiceKind::CodeRange,
                       .name = "Edit2",
                       .captionName = "Label2",
                       .caption = "From item code",
                       .length = 20,
                       .width = 200,
                       .pick = choiceList(PickKind::ProductItem, items),
                       .button = "SearchBtn2",
                       .toName = "Edit3",
                       .toCaptionName = "Label3",
                       .toCaption = "To item code",
                       .toButton = "SearchBtn3",
                       .buttonColumn = true});
    // These public pointers refer to the widgets that the declared choices already hold; no second
    // set is created.
    Label1 = m_line.label(), Edit1 = m_line.box(), SearchBtn1 = m_line.button();
    Label2 = m_items.fromBox().label(), Edit2 = m_items.fromBox().box();
    SearchBtn2 = m_items.fromBox().button();
    Label3 = m_items.toBox().label(), Edit3 = m_items.toBox().box();
    SearchBtn3 = m_items.toBox().button();
    CheckBox2 = new QCheckBox(QStringLiteral("New page for each kit"));
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    choices()->addWidget(CheckBox2, 3, 1, 1, 2);
    choices()->setColumnStretch(3, 1);
    resize(560, 260);
}

Tiv14_frm::~Tiv14_frm() = default;

KitSelection Tiv14_frm::selection() const {
    return {m_line.text(), m_items.from(), m_items.to()};
}

report::Report& Tiv14_frm::prepare(Use) {
    // Kits are read again for each run. The report keeps a raw pointer, so m_rows must own the
    // list while it is in use, and the source has to be set anew because this assignment frees the
    // former list.
    m_rows = kitRows(kitListings(connection(), selection()));
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.user, CheckBox2->isChecked(),
                     currencySymbol(0));
    return report();
}

} // namespace orvel::inventory
