#include "purchasing/cf04_frm.h"

#include "forms/dateedit.h"
#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "purchasing/entrywidgets.h"
#include "purchasing/orderlistscreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

namespace orvel::purchasing {

Tcf04_frm::Tcf04_frm(QWidget* parent) : Tcf04_frm(openCompanyConnectionString(), parent) {}

Tcf04_frm::Tcf04_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("cf04"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tcf04_frm"));
    setWindowTitle(QStringLiteral("List of orders received"));
    QWidget* p = centralWidget();
    QGridLayout* g = choices();
    addPickRow(g, 0, Labels, "From purchase order", FromPO, "FromPO", 10, 110, FromClientBtn,
               "FromClientBtn", "List of purchase orders");
    addPickRow(g, 1, Labels, "To purchase order", ToPO, "ToPO", 10, 110, ToClientBtn, "ToClientBtn",
               "List of purchase orders");
    FromDate = withObjectName(new TDateEdit(p), "FromDate");
    ToDate = withObjectName(new TDateEdit(p), "ToDate");
    for (QDateEdit* d : {FromDate, ToDate})
        d->setCalendarPopup(true);
    addChoiceRow(g, 2, Labels, "From date", FromDate);
    addChoiceRow(g, 3, Labels, "To date", ToDate);
    ComboBox1 = withObjectName(new QComboBox(p), "ComboBox1");
    ComboBox2 = withObjectName(new QComboBox(p), "ComboBox2");
    for (QComboBox* c : {ComboBox1, ComboBox2})
        c->setMinimumWidth(160);
    addChoiceRow(g, 4, Labels, "Convert to which currency", ComboBox1);
    addChoiceRow(g, 5, Labels, "Print which currency", ComboBox2);
    addPickRow(g, 6, Labels, "Store", which_store, "which_store", 6, 70, SpeedButton26,
               "SpeedButton26", "List of stores");
    g->setColumnStretch(2, 1);
    PrintDialogBox->setObjectName(QStringLiteral("PrintDialog"));
    PrintDialogBox->setText(QStringLiteral("Display print dialog box"));
    setSkipsExitChecks(ExitBtn);

    for (auto [button, box] : {std::pair{FromClientBtn, FromPO}, std::pair{ToClientBtn, ToPO},
                               std::pair{SpeedButton26, which_store}})
        connect(button, &QToolButton::clicked, this,
                [this, box = box] { runGuarded([&] { pick(box); }); });
    connect(which_store, &TVeltranaCustomMaskEdit::exited, this, [this] {
        if (!entryLeavingToSkipped())
            runGuarded([this] { which_storeExit(); });
    });
    resize(520, 400);
}

Tcf04_frm::~Tcf04_frm() = default;

void Tcf04_frm::activated() {
    translateReport(report());
    InitDatePickers(this);
    FromDate->setDate(QDate::currentDate());
    ToDate->setDate(QDate::currentDate());
    m_setup.open(connection(), ComboBox1, ComboBox2, which_store);
    FromPO->setFocus();
}

ReceivedOrdersChoice Tcf04_frm::choice() const {
    ReceivedOrdersChoice c;
    c.fromOrder = FromPO->text().trimmed();
    c.toOrder = ToPO->text().trimmed();
    c.fromDate = FromDate->date();
    c.toDate = ToDate->date();
    c.store = listStore(which_store->text()).number;
    c.currency = chosenCurrency(ComboBox1, ComboBox2);
    return c;
}

bool Tcf04_frm::which_storeExit() {
    FormActivate();
    return storeBoxLeft(which_store, m_setup.stores);
}

bool Tcf04_frm::choicesAccepted(Use) {
    return storeAccepted(which_store) && orderRangeAccepted(FromPO, ToPO);
}

report::Report& Tcf04_frm::prepare(Use) {
    const ReceivedOrdersChoice c = choice();
    m_rows = receivedOrderRows(connection(), c, m_setup.currencies.currencyRates());
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.username, c.fromOrder, c.toOrder,
                     c.currency.symbolTarget());
    return report();
}

void Tcf04_frm::pick(TVeltranaMaskEdit* box) {
    FormActivate();
    pickIntoBox(this, connection(), box, box == which_store ? ListBox::Store : ListBox::Order);
}

bool Tcf04_frm::screenKey(QKeyEvent* key) {
    return pickOnF2(key, {FromPO, ToPO, which_store},
                    [this](TVeltranaMaskEdit* box) { pick(box); });
}

} // namespace orvel::purchasing
