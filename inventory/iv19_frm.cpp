#include "inventory/iv19_frm.h"

#include "forms/dateedit.h"
#include "forms/exceptionlog.h"
#include "forms/formrows.h"
#include "forms/maskedit.h"
#include "forms/procedurescreen.h"
#include "forms/widgets.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "inventory/productkey.h"
#include "inventory/stockrow.h"
#include "picklists/pick.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "report/rowsource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel::inventory {

Tiv19_frm::Tiv19_frm(QWidget* parent) : Tiv19_frm(openCompanyConnectionString(), parent) {}

Tiv19_frm::Tiv19_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("iv19"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tiv19_frm"));
    setWindowTitle(QStringLiteral("List of serial numbers"));
    QWidget* p = centralWidget();
    LineCode = headerEdit("LineCode", 3, 60, p);
    FromItem = headerEdit("FromItem", 20, 200, p);
    ToItem = headerEdit("ToItem", 20, 200, p);
    store = headerEdit("store", 6, 80, p);
    FromNumber = headerEdit("FromNumber", 40, 200, p);
    ToNumber = headerEdit("ToNumber", 40, 200, p);
    LineBtn = listButton("LineBtn", p);
    FromItemBtn = listButton("FromItemBtn", p);
    ToItemBtn = listButton("ToItemBtn", p);
    StoreBtn = listButton("StoreBtn", p);
    FromDate = withObjectName(new TDateEdit(p), "FromDate");
    ToDate = withObjectName(new TDateEdit(p), "ToDate");
    for (QDateEdit* d : {FromDate, ToDate})
        d->setCalendarPopup(true);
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
    cbx_Active = withObjectName(new QComboBox(p), "cbx_Active");
    cbx_Active->addItems(
        {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});

    QGridLayout* g = choices();
    g->addWidget(formLabel(Labels, p, "Line code"), 0, 0);
    g->addWidget(boxRow(p, {LineCode, LineBtn}), 0, 1);
    g->addWidget(formLabel(Labels, p, "From item code"), 1, 0);
    g->addWidget(boxRow(p, {FromItem, FromItemBtn}), 1, 1);
    g->addWidget(formLabel(Labels, p, "To item code"), 2, 0);
    g->addWidget(boxRow(p, {ToItem, ToItemBtn}), 2, 1);
    g->addWidget(formLabel(Labels, p, "Store"), 3, 0);
    g->addWidget(boxRow(p, {store, StoreBtn}), 3, 1);
    g->addWidget(formLabel(Labels, p, "From serial number"), 4, 0);
    g->addWidget(FromNumber, 4, 1);
    g->addWidget(formLabel(Labels, p, "To serial number"), 5, 0);
    g->addWidget(ToNumber, 5, 1);
    g->addWidget(formLabel(Labels, p, "From date"), 6, 0);
    g->addWidget(FromDate, 6, 1);
    g->addWidget(formLabel(Labels, p, "To date"), 7, 0);
    g->addWidget(ToDate, 7, 1);
    g->addWidget(formLabel(Labels, p, "Products"), 8, 0);
    g->addWidget(cbx_Active, 8, 1);
    g->addWidget(RadioGroup1, 0, 2, 3, 1, Qt::AlignTop);
    g->addWidget(include, 3, 2, 3, 1, Qt::AlignTop);
    g->setColumnStretch(3, 1);

    connect(StoreBtn, &QToolButton::clicked, this,
            [this] { runGuarded([&] { pickInto(store); }); });
    connect(LineBtn, &QToolButton::clicked, this,
            [this] { runGuarded([&] { pickInto(LineCode); }); });
    connect(FromItemBtn, &QToolButton::clicked, this,
            [this] { runGuarded([&] { pickInto(FromItem); }); });
    connect(ToItemBtn, &QToolButton::clicked, this,
            [this] { runGuarded([&] { pickInto(ToItem); }); });
    resize(720, 470);
}

Tiv19_frm::~Tiv19_frm() = default;

void Tiv19_frm::activated() {
    translateReport(report());
    InitDatePickers(this);
    m_marker = QDate::currentDate();
    FromDate->setDate(m_marker);
    ToDate->setDate(m_marker);
    cbx_Active->setCurrentIndex(0);
}

SerialListChoice Tiv19_frm::choice() const {
    SerialListChoice c;
    c.line = LineCode->text();
    c.fromItem = FromItem->text();
    c.toItem = ToItem->text();
    c.store = typedStore(store->text());
    c.fromSerial = FromNumber->text();
    c.toSerial = ToNumber->text();
    if (FromDate->date() != m_marker) {
        c.fromDate = FromDate->date();
        if (ToDate->date() != m_marker)
            c.toDate = ToDate->date();
    }
    c.bySoldDate = RadioGroup1->itemIndex() == 1;
    c.available = CheckBox2->isChecked();
    c.used = CheckBox3->isChecked();
    c.status = report::AccountStatus(qBound(0, cbx_Active->currentIndex(), 2));
    return c;
}

report::Report& Tiv19_frm::prepare(Use) {
    m_rows = serialListRows(connection(), choice());
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.user);
    return report();
}

void Tiv19_frm::pickInto(TVeltranaMaskEdit* box) {
    FormActivate();
    if (box == store || box == LineCode)
        pickIntoBox(box, box == store ? PickKind::Store : PickKind::ProductLine,
                    {.company = &connection()});
    else
        pickIntoBox(
            box, PickKind::ProductItem,
            {.company = &connection(), .preset = padLineCode(LineCode->text()) + box->text()});
}

bool Tiv19_frm::screenKey(QKeyEvent* key) {
    if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier)
        return false;
    for (TVeltranaMaskEdit* box : {store, LineCode, FromItem, ToItem})
        if (box->hasFocus()) {
            pickInto(box);
            return true;
        }
    return false;
}

} // namespace orvel::inventory
