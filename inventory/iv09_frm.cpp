/*
 * Builds the screen where stores, ranges and an order are chosen for the count analysis, and hands
 * the matching report to the shared screen code. The constructor declares the boxes, and choice()
 * gathers their state into one plain struct. prepare() works from that struct: it reads the rows,
 * connects them to the report by item or by bin, and fills in the texts of this run.
 */
#include "inventory/iv09_frm.h"

#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "report/rowsource.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QRadioButton>

namespace orvel::inventory {

Tiv09_frm::Tiv09_frm(QWidget* parent) : Tiv09_frm(openCompanyConnectionString(), parent) {}

Tiv09_frm::Tiv09_frm(const QString& companyConnection, QWidget* parent)
    : TCountReport_frm(QStringLiteral("iv09"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tiv09_frm"));
    setWindowTitle(QStringLiteral("Physical count analysis report"));
    QWidget* parent0 = centralWidget();
    m_fromStore =
        declare(storeChoice(this, "from_store_no", "Label1", "From store #", "FromStoreBtn"));
    m_toStore = declare(storeChoice(this, "to_store_no", "Label2", "To store #", "ToStoreBtn", 2),
                        nullptr, 0);
    declareCountChoices(1, 3, false);
    CheckBox10 =
        withObjectName(new QCheckBox(QStringLiteral("Differences only"), parent0), "CheckBox10");
    choices()->addWidget(CheckBox10, 6, 0, 1, 3);
    resize(640, 420);
}

Tiv09_frm::~Tiv09_frm() = default;

report::Report& Tiv09_frm::report() {
    return byBin->isChecked() ? m_byBin.report() : m_byItem.report();
}

CountAnalysisChoice Tiv09_frm::choice() const {
    CountAnalysisChoice c;
    fill(c);
    c.fromStore = m_fromStore.text();
    c.toStore = m_toStore.text();
    c.differencesOnly = CheckBox10->isChecked();
    return c;
}

report::Report& Tiv09_frm::prepare(Use) {
    const CountAnalysisChoice c = choice();
    Tiv09_qrfrm& printed = c.byBin ? m_byBin : m_byItem;
    // FormActivate translated the report of the order chosen then; the other once, here.
    if (!m_binTranslated) {
        translateReport(m_byBin.report());
        translateReport(m_byItem.report());
        m_binTranslated = true;
    }
    // The report gets only a raw pointer, so m_rows has to keep the list alive as long as the
    // report may read it. Filling m_rows again frees the former list, which is why setSource
    // follows directly.
    m_rows = countAnalysisRows(connection(), c);
    printed.setSource(m_rows.get());
    printed.prepare(ModuleLink.comp_name, ModuleLink.user, c.differencesOnly, MainLink.language);
    return report();
}

} // namespace orvel::inventory
