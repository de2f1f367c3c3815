/*
 * Offers one range of store numbers and turns it into a printable list of stores. The constructor
 * declares the pair of boxes and their pick buttons. When a print, preview or export is wanted,
 * prepare reads the boxes as typed, loads the matching rows on the screen's connection and binds
 * them to the report together with the company and user names.
 */
#include "inventory/iv16_frm.h"

#include "forms/exceptionlog.h"
#include "forms/formrows.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "foundation/connectionstring.h"
#include "foundation/linksection.h"
#include "picklists/pick.h"
#include "report/rowsource.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace orvel::inventory {

Tiv16_frm::Tiv16_frm(QWidget* parent) : Tiv16_frm(openCompanyConnectionString(), parent) {}

Tiv16_frm::Tiv16_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("iv16"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tiv16_frm"));
    setWindowTitle(QStringLiteral("List of stores"));
    m_stores = declare({.kind = ChoiceKind::CodeRange,
                        .name = "Edit1",
                        .captionName = "Label1",
                        .caption = "From store",
                        .length = 10,
                        .width = 120,
                        .pick = choiceList(PickKind::Store),
                        .button = "SearchBtn1",
                        .toName = "Edit2",
                        .toCaptionName = "Label2",
                        .toCaption = "To store",
                        .toButton = "SearchBtn2",
                        .buttonColumn = true});
    // These public pointers are shortcuts to widgets that the declared range made, so they can be
    // filled only after declare has returned.
    Label1 = m_stores.fromBox().label(), Edit1 = m_stores.fromBox().box();
    SearchBtn1 = m_stores.fromBox().button();
    Label2 = m_stores.toBox().label(), Edit2 = m_stores.toBox().box();
    SearchBtn2 = m_stores.toBox().button();
    choices()->setColumnStretch(3, 1);
    resize(520, 220);
}

Tiv16_frm::~Tiv16_frm() = default;

report::Report& Tiv16_frm::prepare(Use use) {
    // The screen owns the rows and the report gets a raw pointer, so m_rows must stay alive while
    // the report is in use. A new run replaces the rows and repoints the report straight away.
    m_rows = storeRows(connection(), {m_stores.from(), m_stores.to()});
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.user, use == Use::Export);
    return report();
}

} // namespace orvel::inventory
