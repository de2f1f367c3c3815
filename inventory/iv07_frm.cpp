/*
 * Collects the choices for a physical count sheet and prepares its report. TCountReport_frm holds
 * what count screens share: the order by item or by bin, the ranges and the product status, which
 * a derived screen places with declareCountChoices() and reads back with fill(). Tiv07_frm adds
 * the store and the quantity check box. Its prepare() reads the rows for the choice, hands them to
 * the report and then sets the heading.
 */
#include "inventory/iv07_frm.h"

#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "inventory/productchoices.h"
#include "report/rowsource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QRadioButton>

namespace orvel::inventory {

TCountReport_frm::TCountReport_frm(const QString& code, const QString& companyConnection,
                                   QWidget* parent)
    : TReportScreen(code, companyConnection, parent) {}

void TCountReport_frm::declareCountChoices(int row, int firstLabel, bool binsOnlyByBin) {
    // The captions' names, numbered as the text tables of the two screens number them.
    static const char* const labels[] = {"Label1", "Label2", "Label3", "Label4",
                                         "Label5", "Label6", "Label7", "Label8"};
    // firstLabel counts from 1 and label() is asked for 0 to 5, so firstLabel may be 1 to 3. With
    // 2, label(0) is "Label2" and label(5) is "Label7".
    const auto label = [&](int k) { return labels[firstLabel - 1 + k]; };
    QGridLayout* grid = choices();
    QWidget* parent = centralWidget();
    byItem =
        withObjectName(new QRadioButton(QStringLiteral("By item code"), parent), "RadioButton2");
    byBin =
        withObjectName(new QRadioButton(QStringLiteral("By bin location"), parent), "RadioButton1");
    byItem->setChecked(true);
    grid->addWidget(byItem, row, 0);
    grid->addWidget(byBin, row, 2);
    m_line = declare(lineChoice(this, "VeltranaMaskEdit3", label(0)), grid, row + 1);
    m_items = declare(itemRangeChoice(this, "VeltranaMaskEdit4", label(1), "VeltranaMaskEdit5",
                                      label(2), m_line));
    using K = ChoiceKind;
    m_bins = declare({.kind = K::CodeRange,
                      .name = "VeltranaMaskEdit1",
                      .captionName = label(3),
                      .caption = "From bin location",
                      .length = 10,
                      .width = 120,
                      .toName = "VeltranaMaskEdit2",
                      .toCaptionName = label(4),
                      .toCaption = "To bin location",
                      .column = 2,
                      .buttonColumn = true},
                     grid, row + 1);
    m_status = declare(
        {.kind = K::List,
         .name = "cbx_Active",
         .captionName = label(5),
         .caption = "Products",
         .width = -1,
         .items = {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")}},
        grid, row + 4);
    grid->setColumnStretch(4, 1);
    // One change of order toggles both buttons; orderChanged() reads the current state, so running
    // it twice does no harm. The flag is captured by value because the handler outlives this call.
    for (QRadioButton* r : {byItem, byBin})
        connect(r, &QRadioButton::toggled, this,
                [this, binsOnlyByBin] { orderChanged(binsOnlyByBin); });
    // byItem was checked before the connections existed, so the first enabling is done by a direct
    // call.
    orderChanged(binsOnlyByBin);
}

void TCountReport_frm::orderChanged(bool binsOnlyByBin) const {
    const bool items = byItem->isChecked();
    m_line.setEnabled(items);
    m_items.setEnabled(items);
    // Without the flag the bin range is left as it is in both orders.
    if (binsOnlyByBin)
        m_bins.setEnabled(!items);
}

void TCountReport_frm::fill(CountRanges& r) const {
    r.byBin = byBin->isChecked();
    r.line = m_line.text();
    r.fromItem = m_items.from();
    r.toItem = m_items.to();
    r.fromBin = m_bins.from();
    r.toBin = m_bins.to();
    // The cast goes by position, so the order of the "Products" entries must match AccountStatus.
    // An index of -1 becomes the first value.
    r.status = static_cast<report::AccountStatus>(std::max(0, m_status.index()));
}

void TCountReport_frm::showEvent(QShowEvent* event) {
    // Showing the screen again puts the status back to "Active", whatever was chosen before.
    m_status.list()->setCurrentIndex(0);
    TReportScreen::showEvent(event);
}

Tiv07_frm::Tiv07_frm(QWidget* parent) : Tiv07_frm(openCompanyConnectionString(), parent) {}

Tiv07_frm::Tiv07_frm(const QString& companyConnection, QWidget* parent)
    : TCountReport_frm(QStringLiteral("iv07"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tiv07_frm"));
    setWindowTitle(QStringLiteral("Physical count report"));
    QWidget* parent0 = centralWidget();
    m_store = declare(storeChoice(this, "store_no", "Label1", "Store #", "StoreBtn"));
    // The store box already uses Label1, so the shared captions start at Label2. The radio buttons
    // go to row 1, the ranges start at row 2 and the status sits on row 5, which leaves row 6 for
    // CheckBox10.
    declareCountChoices(1, 2, true);
    CheckBox10 = withObjectName(
        new QCheckBox(QStringLiteral("Print the quantity on hand"), parent0), "CheckBox10");
    CheckBox10->setChecked(true);
    choices()->addWidget(CheckBox10, 6, 0, 1, 3);
    ExportBtn->hide(); // Ctrl+E still exports
    resize(640, 420);
}

Tiv07_frm::~Tiv07_frm() = default;

CountSheetChoice Tiv07_frm::choice() const {
    CountSheetChoice c;
    fill(c);
    c.store = m_store.text();
    return c;
}

report::Report& Tiv07_frm::prepare(Use) {
    m_rows = countSheetRows(connection(), choice());
    m_report.setSource(m_rows.get());
    // The check box goes to the report and not into choice(), so it has no effect on which rows
    // are read.
    m_report.prepare(ModuleLink.comp_name, ModuleLink.user, CheckBox10->isChecked());
    return report();
}

} // namespace orvel::inventory
