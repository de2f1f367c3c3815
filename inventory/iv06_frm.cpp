/*
 * Collects the choices for a list of stock movements and turns them into rows for the report. The
 * constructor declares the boxes, activated() fills in the dates and currencies, and prepare()
 * runs choice(), the query and the report heading in that order. Positions tie the parts together:
 * radio buttons to TypeCodes, product types to ProductTypeChoice, conversion entries to
 * m_conversions. The form owns the rows, while the report gets a plain pointer to them.
 */
#include "inventory/iv06_frm.h"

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
    using K = ChoiceKind;
    m_dates = declare(
        dateRangeChoice("VeltranaMaskEdit1", "Label1", "VeltranaMaskEdit2", "Label2", true));
    m_store = declare(storeChoice(this, "store", "Label3", "Which store", "StoreBtn"));
    m_line = declare(lineChoice(this, "VeltranaMaskEdit3", "Label4"));
    // m_line has to be declared before this call, because the item range is built with it.
    m_items = declare(itemRangeChoice(this, "VeltranaMaskEdit4", "Label5", "VeltranaMaskEdit5",
                                      "Label6", m_line));
    m_productType = declare({.kind = K::List,
                             .name = "prod_type",
                             .captionName = "Label7",
                             .caption = "Product type",
                             .width = -1,
                             .items = {QString(), QStringLiteral("Asset"), QStringLiteral("Raw"),
                                       QStringLiteral("Finished")},
                             .fillColumn = true});
    m_conversion = declare({.kind = K::List,
                            .name = "ComboBox1",
                            .captionName = "Label8",
                            .caption = "Convert to which currency",
                            .width = -1,
                            .items = {QStringLiteral("No conversion"), QStringLiteral("Default")},
                            .fillColumn = true});
    QWidget* p = centralWidget();
    critical = withObjectName(new QCheckBox(QStringLiteral("Mission critical products only"), p),
                              "critical");
    RadioGroup1 = withObjectName(new TRadioGroup(p), "RadioGroup1");
    RadioGroup1->setTitle(QStringLiteral("Type of transaction"));
    RadioGroup1->setItems({QStringLiteral("Receptions"), QStringLiteral("Sales"),
                           QStringLiteral("Credits"), QStringLiteral("Adjustments"),
                           QStringLiteral("Transfer"), QStringLiteral("All")});
    RadioGroup1->setColumns(2);
    // Index 5 is "All", so the list starts without a condition on the movement type.
    RadioGroup1->setItemIndex(5);
    QGridLayout* g = choices();
    g->addWidget(critical, 8, 0, 1, 2);
    g->addWidget(RadioGroup1, 0, 2, 7, 1, Qt::AlignTop);
    g->setColumnStretch(3, 1);
    resize(720, 440);
}

Tiv06_frm::~Tiv06_frm() = default;

void Tiv06_frm::activated() {
    translateReport(report());
    InitDatePickers(this);
    m_dates.fromDate().edit()->setDate(QDate::currentDate());
    m_dates.toDate().edit()->setDate(QDate::currentDate());
    // The first two entries come translated; each named currency keeps its own number.
    m_currencies = ledger::CompanyCurrencies::read(connection());
    QComboBox* conversions = m_conversion.list();
    m_conversions =
        m_currencies.conversionChoices(conversions->itemText(0), conversions->itemText(1));
    // Drops the currencies added by an earlier activation. Removing index 2 shifts the rest down,
    // so the index stays the same.
    while (conversions->count() > 2)
        conversions->removeItem(2);
    // The first two choices are already in the box. From here on row i of the box is entry i of
    // m_conversions, which choice() relies on.
    for (int i = 2; i < m_conversions.size(); ++i)
        conversions->addItem(m_conversions[i].text);
    conversions->setCurrentIndex(0);
}

TransactionListChoice Tiv06_frm::choice() const {
    TransactionListChoice c;
    c.from = m_dates.from();
    c.to = m_dates.to();
    const int type = RadioGroup1->itemIndex();
    // Index 4 ("Transfer") gives type 6, for example. "All" (5) or no selection (-1) leaves
    // typeCode empty, and the query then has no type condition.
    if (type >= 0 && type < 5)
        c.typeCode = TypeCodes[type];
    c.store = typedStore(m_store.text());
    c.line = m_line.text();
    c.fromItem = m_items.from();
    c.toItem = m_items.to();
    // The list order matches the enum, with the blank first entry as Any; an index of -1 becomes
    // Any too.
    c.productType = ProductTypeChoice(qBound(0, m_productType.index(), 3));
    c.criticalOnly = critical->isChecked();
    // An index outside m_conversions, as before activated() has filled it, means no conversion.
    const int conversion = m_conversion.index();
    c.conversion =
        conversion >= 0 && conversion < m_conversions.size() ? m_conversions[conversion].number : 0;
    return c;
}

report::Report& Tiv06_frm::prepare(Use) {
    const TransactionListChoice c = choice();
    // Assigning m_rows frees the rows of the previous run, so the report must get the new pointer
    // before anything reads its source.
    m_rows = transactionListRows(connection(), c, m_currencies.currencyRates());
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.user,
                     RadioGroup1->items().value(RadioGroup1->itemIndex()));
    return report();
}

} // namespace orvel::inventory
