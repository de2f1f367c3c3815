/*
 * Collects the choices for a list of serial numbers and runs the list with them. The constructor
 * lays out the boxes, activated gives the dates their starting day, and choice translates the
 * widgets into a SerialListChoice that prepare passes to the query. The starting day is shared
 * state: choice compares the dates with it to tell whether the user has set them.
 */
#include "inventory/iv19_frm.h"

#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "inventory/productchoices.h"
#include "inventory/stockrow.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "report/rowsource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

namespace orvel::inventory {

Tiv19_frm::Tiv19_frm(QWidget* parent) : Tiv19_frm(openCompanyConnectionString(), parent) {}

Tiv19_frm::Tiv19_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("iv19"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tiv19_frm"));
    setWindowTitle(QStringLiteral("List of serial numbers"));
    using K = ChoiceKind;
    m_line = declare(lineChoice(this, "LineCode", "Label1"));
    // The item range is built from the line choice, so m_line must already be declared at this
    // point.
    m_items = declare(itemRangeChoice(this, "FromItem", "Label2", "ToItem", "Label3", m_line));
    m_store = declare(storeChoice(this, "store", "Label4", "Store", "StoreBtn"));
    store = m_store.box();
    m_serials = declare({.kind = K::CodeRange,
                         .name = "FromNumber",
                         .captionName = "Label5",
                         .caption = "From serial number",
                         .length = 40,
                         .width = 200,
                         .toName = "ToNumber",
                         .toCaptionName = "Label6",
                         .toCaption = "To serial number"});
    m_dates = declare(dateRangeChoice("FromDate", "Label7", "ToDate", "Label8", true));
    // The groups beside the boxes come before the products' list in the tab order.
    QWidget* p = centralWidget();
    RadioGroup1 = withObjectName(new TRadioGroup(p), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Which date"));
    RadioGroup1->setItems({QStringLiteral("Date received"), QStringLiteral("Date sold")});
    RadioGroup1->setItemIndex(0);
    auto* include = withObjectName(new QGroupBox(p), "GroupBox1");
    include->setTitle(QStringLiteral("Include which serial numbers"));
    CheckBox2 = withObjectName(new QCheckBox(QStringLiteral("Available"), include), "CheckBox2");
    CheckBox3 = withObjectName(new QCheckBox(QStringLiteral("Used"), include), "CheckBox3");
    auto* includeLayout = new QVBoxLayout(include);
    includeLayout->addWidget(CheckBox2);
    includeLayout->addWidget(CheckBox3);
    for (QCheckBox* c : {CheckBox2, CheckBox3})
        c->setChecked(true);
    ChoiceSpec products = activityChoice("Label9", "Products");
    products.fillColumn = true;
    m_products = declare(products);
    QGridLayout* g = choices();
    // The two groups share column 2, each three rows high: rows 0 to 2 and rows 3 to 5, beside the
    // boxes.
    g->addWidget(RadioGroup1, 0, 2, 3, 1, Qt::AlignTop);
    g->addWidget(include, 3, 2, 3, 1, Qt::AlignTop);
    g->setColumnStretch(3, 1);
    resize(720, 470);
}

Tiv19_frm::~Tiv19_frm() = default;

void Tiv19_frm::activated() {
    translateReport(report());
    InitDatePickers(this);
    // The day is stored once and used for both boxes, so the later comparison still holds if the
    // screen stays open past midnight.
    m_marker = QDate::currentDate();
    m_dates.fromDate().edit()->setDate(m_marker);
    m_dates.toDate().edit()->setDate(m_marker);
    m_products.list()->setCurrentIndex(0);
}

SerialListChoice Tiv19_frm::choice() const {
    SerialListChoice c;
    c.line = m_line.text();
    c.fromItem = m_items.from();
    c.toItem = m_items.to();
    // A store that is not a number throws here, before any query is run.
    c.store = typedStore(m_store.text());
    c.fromSerial = m_serials.from();
    c.toSerial = m_serials.to();
    // If the screen opened on the 10th and From is set to the 1st, the list starts at the 1st
    // without an end; setting To to the 5th as well closes it at the 5th. A change to To alone
    // sets no bound, as it is looked at only inside this test.
    if (m_dates.from() != m_marker) {
        c.fromDate = m_dates.from();
        if (m_dates.to() != m_marker)
            c.toDate = m_dates.to();
    }
    c.bySoldDate = RadioGroup1->itemIndex() == 1;
    c.available = CheckBox2->isChecked();
    c.used = CheckBox3->isChecked();
    // The list position is used directly as the enum value, so the entries must keep the order of
    // AccountStatus. The clamp turns -1, which Qt uses for no selection, into 0.
    c.status = report::AccountStatus(qBound(0, m_products.index(), 2));
    return c;
}

report::Report& Tiv19_frm::prepare(Use) {
    // The choices are read and the new rows loaded before the old rows are released, so an
    // exception here leaves the previous rows in place for the report that points at them.
    m_rows = serialListRows(connection(), choice());
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.user);
    return report();
}

} // namespace orvel::inventory
