/*
 * Collects the choices of the list of received orders, namely an order range, a period, two
 * currency choices and a store, and hands them to the report. The constructor declares the boxes
 * through TReportScreen, and activated() sets the starting dates and opens the lookup data.
 * choicesAccepted() checks the entries, and prepare() turns a snapshot from choice() into rows and
 * headings. m_setup holds the stores and currencies that later steps use, so it has to be opened
 * before them.
 */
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
#include "picklists/pick.h"
#include "purchasing/orderlistscreen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

namespace orvel::purchasing {

Tcf04_frm::Tcf04_frm(QWidget* parent) : Tcf04_frm(openCompanyConnectionString(), parent) {}

Tcf04_frm::Tcf04_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("cf04"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tcf04_frm"));
    setWindowTitle(QStringLiteral("List of orders received"));
    QGridLayout* g = choices();
    using K = ChoiceKind;
    // One declaration yields both boxes of the range, each with its own label and button, read
    // back below through fromBox() and toBox().
    const CodeRange orders =
        declare({.kind = K::CodeRange, .name = "FromPO", .captionName = "Label1",
                 .caption = "From purchase order", .length = 10, .width = 110,
                 .pick = choiceList(PickKind::PurchaseOrder), .button = "FromClientBtn",
                 .hint = "List of purchase orders", .toName = "ToPO", .toCaptionName = "Label2",
                 .toCaption = "To purchase order", .toButton = "ToClientBtn"});
    const DateRange dates =
        declare({.kind = K::DateRange, .name = "FromDate", .captionName = "Label3",
                 .caption = "From date", .toName = "ToDate", .toCaptionName = "Label4",
                 .toCaption = "To date"});
    const ListChoice convert =
        declare({.kind = K::List, .name = "ComboBox1", .captionName = "Label5",
                 .caption = "Convert to which currency", .width = 160});
    const ListChoice printed =
        declare({.kind = K::List, .name = "ComboBox2", .captionName = "Label6",
                 .caption = "Print which currency", .width = 160});
    const CodeBox store = declare({.kind = K::Code, .name = "which_store", .captionName = "Label7",
                                   .caption = "Store", .length = 6, .width = 70,
                                   .pick = choiceList(PickKind::Store), .button = "SpeedButton26",
                                   .hint = "List of stores"});
    // These members have no initial value, so they must be set before the connect below uses
    // which_store and before another method reads them.
    FromPO = orders.fromBox().box(), FromClientBtn = orders.fromBox().button();
    ToPO = orders.toBox().box(), ToClientBtn = orders.toBox().button();
    FromDate = dates.fromDate().edit(), ToDate = dates.toDate().edit();
    ComboBox1 = convert.list(), ComboBox2 = printed.list();
    which_store = store.box(), SpeedButton26 = store.button();
    Labels = {orders.fromBox().label(), orders.toBox().label(), dates.fromDate().label(),
              dates.toDate().label(),   convert.label(),        printed.label(),
              store.label()};
    g->setColumnStretch(2, 1);
    PrintDialogBox->setObjectName(QStringLiteral("PrintDialog"));
    PrintDialogBox->setText(QStringLiteral("Display print dialog box"));
    // Works with entryLeavingToSkipped() below: leaving the store box for the Exit button does not
    // run which_storeExit().
    setSkipsExitChecks(ExitBtn);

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
    // Both ends start at today. The query's upper bound is the day after the end date, so this
    // covers the whole current day.
    FromDate->setDate(QDate::currentDate());
    ToDate->setDate(QDate::currentDate());
    m_setup.open(connection(), ComboBox1, ComboBox2, which_store);
    FromPO->setFocus();
}

// A blank order box gives an empty string, which receivedOrderRows() takes as an open end of the
// range.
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
    // The && stops at the first refusal, so the order range is checked only once the store is
    // accepted. The checks are the same for each use.
    return storeAccepted(which_store) && orderRangeAccepted(FromPO, ToPO);
}

report::Report& Tcf04_frm::prepare(Use) {
    // One snapshot serves both the rows and the headings, so the range printed is the range
    // selected.
    const ReceivedOrdersChoice c = choice();
    m_rows = receivedOrderRows(connection(), c, m_setup.currencies.currencyRates());
    // The report gets a bare pointer. m_rows is a member so that the rows outlive this call and
    // are still there when the report reads them.
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.username, c.fromOrder, c.toOrder,
                     c.currency.symbolTarget());
    return report();
}

} // namespace orvel::purchasing
