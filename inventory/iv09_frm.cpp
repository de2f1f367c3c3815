#include "inventory/iv09_frm.h"

#include "forms/exceptionlog.h"
#include "forms/formrows.h"
#include "forms/maskedit.h"
#include "forms/procedurescreen.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "report/rowsource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

namespace orvel::inventory {

Tiv09_frm::Tiv09_frm(QWidget* parent) : Tiv09_frm(openCompanyConnectionString(), parent) {}

Tiv09_frm::Tiv09_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("iv09"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tiv09_frm"));
    setWindowTitle(QStringLiteral("Physical count analysis report"));
    QWidget* parent0 = centralWidget();
    from_store_no = headerEdit("from_store_no", 6, 80, parent0);
    to_store_no = headerEdit("to_store_no", 6, 80, parent0);
    FromStoreBtn = listButton("FromStoreBtn", parent0);
    ToStoreBtn = listButton("ToStoreBtn", parent0);
    choices()->addWidget(formLabel(Labels, parent0, "From store #"), 0, 0);
    choices()->addWidget(boxRow(parent0, {from_store_no, FromStoreBtn}), 0, 1);
    choices()->addWidget(formLabel(Labels, parent0, "To store #"), 0, 2);
    choices()->addWidget(boxRow(parent0, {to_store_no, ToStoreBtn}), 0, 3);
    boxes = addCountReportBoxes(this, choices(), 1, Labels, connection());
    CheckBox10 =
        withObjectName(new QCheckBox(QStringLiteral("Differences only"), parent0), "CheckBox10");
    choices()->addWidget(CheckBox10, 6, 0, 1, 3);
    for (QRadioButton* r : {boxes.byItem, boxes.byBin})
        connect(r, &QRadioButton::toggled, this, [this] { boxes.orderChanged(false); });
    boxes.orderChanged(false);
    connect(FromStoreBtn, &QToolButton::clicked, this,
            [this] { runGuarded([&] { storeListClick(from_store_no); }); });
    connect(ToStoreBtn, &QToolButton::clicked, this,
            [this] { runGuarded([&] { storeListClick(to_store_no); }); });
    resize(640, 420);
}

Tiv09_frm::~Tiv09_frm() = default;

report::Report& Tiv09_frm::report() {
    return boxes.byBin->isChecked() ? m_byBin.report() : m_byItem.report();
}

void Tiv09_frm::showEvent(QShowEvent* event) {
    boxes.status->setCurrentIndex(0); // "Active" at every activation
    TReportScreen::showEvent(event);
}

CountAnalysisChoice Tiv09_frm::choice() const {
    CountAnalysisChoice c;
    boxes.fill(c);
    c.fromStore = from_store_no->text();
    c.toStore = to_store_no->text();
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
    m_rows = countAnalysisRows(connection(), c);
    printed.setSource(m_rows.get());
    printed.prepare(ModuleLink.comp_name, ModuleLink.user, c.differencesOnly, MainLink.language);
    return report();
}

void Tiv09_frm::storeListClick(TVeltranaMaskEdit* box) {
    boxes.storeList(box);
}

bool Tiv09_frm::screenKey(QKeyEvent* key) {
    return boxes.listKey(key, {from_store_no, to_store_no});
}

} // namespace orvel::inventory
