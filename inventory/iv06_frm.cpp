#include "inventory/iv06_frm.h"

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
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace orvel::inventory {

namespace {
// The movement type of each choice of "Type of transaction" ("All" last).
const int TypeCodes[] = {1, 2, 3, 4, 6};
} // namespace

Tiv06_frm::Tiv06_frm(QWidget* parent) : Tiv06_frm(openCompanyConnectionString(), parent) {}

Tiv06_frm::Tiv06_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("iv06"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tiv06_frm"));
    setWindowTitle(QStringLiteral("List of transactions"));
    QWidget* p = centralWidget();
    VeltranaMaskEdit1 = withObjectName(new TDateEdit(p), "VeltranaMaskEdit1");
    VeltranaMaskEdit2 = withObjectName(new TDateEdit(p), "VeltranaMaskEdit2");
    for (QDateEdit* d : {VeltranaMaskEdit1, VeltranaMaskEdit2})
        d->setCalendarPopup(true);
    store = headerEdit("store", 6, 80, p);
    VeltranaMaskEdit3 = headerEdit("VeltranaMaskEdit3", 3, 60, p);
    VeltranaMaskEdit4 = headerEdit("VeltranaMaskEdit4", 20, 200, p);
    VeltranaMaskEdit5 = headerEdit("VeltranaMaskEdit5", 20, 200, p);
    StoreBtn = listButton("StoreBtn", p);
    LineBtn = listButton("LineBtn", p);
    FromItemBtn = listButton("FromItemBtn", p);
    ToItemBtn = listButton("ToItemBtn", p);
    prod_type = withObjectName(new QComboBox(p), "prod_type");
    prod_type->addItems(
        {QString(), QStringLiteral("Asset"), QStringLiteral("Raw"), QStringLiteral("Finished")});
    ComboBox1 = withObjectName(new QComboBox(p), "ComboBox1");
    ComboBox1->addItems({QStringLiteral("No conversion"), QStringLiteral("Default")});
    critical = withObjectName(new QCheckBox(QStringLiteral("Mission critical products only"), p),
                              "critical");
    RadioGroup1 = withObjectName(new TRadioGroup(p), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Type of transaction"));
    RadioGroup1->setItems({QStringLiteral("Receptions"), QStringLiteral("Sales"),
                           QStringLiteral("Credits"), QStringLiteral("Adjustments"),
                           QStringLiteral("Transfer"), QStringLiteral("All")});
    RadioGroup1->setColumns(2);
    RadioGroup1->setItemIndex(5);

    QGridLayout* g = choices();
    g->addWidget(formLabel(Labels, p, "From date"), 0, 0);
    g->addWidget(VeltranaMaskEdit1, 0, 1);
    g->addWidget(formLabel(Labels, p, "To date"), 1, 0);
    g->addWidget(VeltranaMaskEdit2, 1, 1);
    g->addWidget(formLabel(Labels, p, "Which store"), 2, 0);
    g->addWidget(boxRow(p, {store, StoreBtn}), 2, 1);
    g->addWidget(formLabel(Labels, p, "Line code"), 3, 0);
    g->addWidget(boxRow(p, {VeltranaMaskEdit3, LineBtn}), 3, 1);
    g->addWidget(formLabel(Labels, p, "From item code"), 4, 0);
    g->addWidget(boxRow(p, {VeltranaMaskEdit4, FromItemBtn}), 4, 1);
    g->addWidget(formLabel(Labels, p, "To item code"), 5, 0);
    g->addWidget(boxRow(p, {VeltranaMaskEdit5, ToItemBtn}), 5, 1);
    g->addWidget(formLabel(Labels, p, "Product type"), 6, 0);
    g->addWidget(prod_type, 6, 1);
    g->addWidget(formLabel(Labels, p, "Convert to which currency"), 7, 0);
    g->addWidget(ComboBox1, 7, 1);
    g->addWidget(critical, 8, 0, 1, 2);
    g->addWidget(RadioGroup1, 0, 2, 7, 1, Qt::AlignTop);
    g->setColumnStretch(3, 1);

    connect(StoreBtn, &QToolButton::clicked, this,
            [this] { runGuarded([&] { pickInto(store); }); });
    for (QToolButton* b : {LineBtn, FromItemBtn, ToItemBtn})
        connect(b, &QToolButton::clicked, this, [this, b] {
            runGuarded([&] {
                pickInto(b == LineBtn       ? VeltranaMaskEdit3
                         : b == FromItemBtn ? VeltranaMaskEdit4
                                            : VeltranaMaskEdit5);
            });
        });
    resize(720, 440);
}

Tiv06_frm::~Tiv06_frm() = default;

void Tiv06_frm::activated() {
    translateReport(report());
    InitDatePickers(this);
    VeltranaMaskEdit1->setDate(QDate::currentDate());
    VeltranaMaskEdit2->setDate(QDate::currentDate());
    // The first two entries come translated; each named currency keeps its own number.
    m_currencies = ledger::CompanyCurrencies::read(connection());
    m_conversions = m_currencies.conversionChoices(ComboBox1->itemText(0), ComboBox1->itemText(1));
    while (ComboBox1->count() > 2)
        ComboBox1->removeItem(2);
    for (int i = 2; i < m_conversions.size(); ++i)
        ComboBox1->addItem(m_conversions[i].text);
    ComboBox1->setCurrentIndex(0);
}

TransactionListChoice Tiv06_frm::choice() const {
    TransactionListChoice c;
    c.from = VeltranaMaskEdit1->date();
    c.to = VeltranaMaskEdit2->date();
    const int type = RadioGroup1->itemIndex();
    if (type >= 0 && type < 5)
        c.typeCode = TypeCodes[type];
    c.store = typedStore(store->text());
    c.line = VeltranaMaskEdit3->text();
    c.fromItem = VeltranaMaskEdit4->text();
    c.toItem = VeltranaMaskEdit5->text();
    c.productType = ProductTypeChoice(qBound(0, prod_type->currentIndex(), 3));
    c.criticalOnly = critical->isChecked();
    const int conversion = ComboBox1->currentIndex();
    c.conversion =
        conversion >= 0 && conversion < m_conversions.size() ? m_conversions[conversion].number : 0;
    return c;
}

report::Report& Tiv06_frm::prepare(Use) {
    const TransactionListChoice c = choice();
    m_rows = transactionListRows(connection(), c, m_currencies.currencyRates());
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.user,
                     RadioGroup1->items().value(RadioGroup1->itemIndex()));
    return report();
}

void Tiv06_frm::pickInto(TVeltranaMaskEdit* box) {
    FormActivate();
    if (box == store || box == VeltranaMaskEdit3)
        pickIntoBox(box, box == store ? PickKind::Store : PickKind::ProductLine,
                    {.company = &connection()});
    else
        pickIntoBox(box, PickKind::ProductItem,
                    {.company = &connection(),
                     .preset = padLineCode(VeltranaMaskEdit3->text()) + box->text()});
}

bool Tiv06_frm::screenKey(QKeyEvent* key) {
    if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier)
        return false;
    for (TVeltranaMaskEdit* box : {store, VeltranaMaskEdit3, VeltranaMaskEdit4, VeltranaMaskEdit5})
        if (box->hasFocus()) {
            pickInto(box);
            return true;
        }
    return false;
}

} // namespace orvel::inventory
