/*
 * Window that purges either one purchase order or the packing slips without an order up to a
 * chosen day. build() creates the widgets and ends by connecting them; the first activation then
 * translates the window, sets the date to today and loads the order list. The current row of the
 * list drives the detail side: orderChosen() puts its number in the box and reads its supplier and
 * total. The order purge takes its number from that box, not from the grid, and afterwards the
 * list is read again. Both deletions go through a PurchaseOrderPurge made for the click, working
 * on the window's own connection and the shared record locks.
 */
#include "purchasing/cf07_frm.h"

#include "forms/dateedit.h"
#include "forms/documentlist.h"
#include "forms/exceptionlog.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "purchasing/entrywidgets.h"
#include "purchasing/purchaseorders.h"
#include "purchasing/purchasepurge.h"
#include "shell/recordlockdlg.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvel::purchasing {

// Delegates to the other constructor with the connection string of the open company and the record
// locks of Co_DataModule.
Tcf07_frm::Tcf07_frm(QWidget* parent)
    : Tcf07_frm(openCompanyConnectionString(), Co_DataModule->recordLocks(), parent) {}

// The locks are kept by reference and not owned, so they must outlive the window; the connection
// is opened here and belongs to it.
Tcf07_frm::Tcf07_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent)
    : TfrmVeltMain(parent), m_locks(locks) {
    setObjectName(QStringLiteral("Tcf07_frm"));
    setWindowTitle(QStringLiteral("Purge purchase orders"));
    m_company = std::make_unique<Connection>(companyConnection);
    build();
}

// Defined here, where connection.h is included, because the unique_ptr needs the complete
// Connection type to delete it.
Tcf07_frm::~Tcf07_frm() = default;

// The signals are connected last, so no handler can run while a widget it uses is still to be
// created.
void Tcf07_frm::build() {
    const auto [central, page] = addWindowPage(this);
    PageControl1 = withObjectName(new QTabWidget(central), "PageControl1");
    TabSheet1 = withObjectName(new QWidget, "TabSheet1");
    TabSheet2 = withObjectName(new QWidget, "TabSheet2");
    PageControl1->addTab(TabSheet1, QStringLiteral("Purchase orders"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Packing slips"));
    page->addWidget(PageControl1, 1);

    auto* orders = new QHBoxLayout(TabSheet1);
    DBGrid1 = documentList(TabSheet1, "DBGrid1", {"Number", "Ship to", "Date", "Ship to name"});
    orders->addWidget(DBGrid1, 3);
    auto* side = new QVBoxLayout;
    side->addWidget(entryLabel(Labels, TabSheet1, "Number to delete"));
    Order_number = entryEdit("Order_number", 10, 120, TabSheet1);
    Delete_btn = withObjectName(new QPushButton(QStringLiteral("Delete"), TabSheet1), "Delete_btn");
    auto* number = new QHBoxLayout;
    number->addWidget(Order_number);
    number->addWidget(Delete_btn);
    number->addStretch();
    side->addLayout(number);
    auto* supplier =
        withObjectName(new QGroupBox(QStringLiteral("Supplier:"), TabSheet1), "GroupBox1");
    auto* sup = new QVBoxLayout(supplier);
    SupCode = new QLabel(supplier);
    SupName = new QLabel(supplier);
    SupAdr1 = new QLabel(supplier);
    SupAdr2 = new QLabel(supplier);
    SupCity = new QLabel(supplier);
    // The labels start empty; orderChosen() fills them and clears them again at each change of
    // row.
    for (QLabel* l : {SupCode, SupName, SupAdr1, SupAdr2, SupCity})
        sup->addWidget(l);
    side->addWidget(supplier);
    auto* total = new QHBoxLayout;
    total->addWidget(entryLabel(Labels, TabSheet1, "Total cost:"));
    TotalCost = new QLabel(TabSheet1);
    total->addWidget(TotalCost);
    total->addStretch();
    side->addLayout(total);
    side->addStretch();
    orders->addLayout(side, 2);

    auto* slips = new QVBoxLayout(TabSheet2);
    slips->addWidget(entryLabel(Labels, TabSheet2,
                                "Delete packing slips which are without corresponding orders."));
    auto* upTo = new QHBoxLayout;
    upTo->addWidget(entryLabel(Labels, TabSheet2, "Up to "));
    DateTimePicker1 = withObjectName(new TDateEdit(TabSheet2), "DateTimePicker1");
    DateTimePicker1->setCalendarPopup(true);
    upTo->addWidget(DateTimePicker1);
    Button2 = withObjectName(new QPushButton(QStringLiteral("Delete"), TabSheet2), "Button2");
    upTo->addWidget(Button2);
    upTo->addStretch();
    slips->addLayout(upTo);
    ProgressBar1 = withObjectName(new QProgressBar(TabSheet2), "ProgressBar1");
    slips->addWidget(ProgressBar1);
    slips->addStretch();

    page->addLayout(helpExitBar(central, Help_btn, Exit_btn));

    // The signal also carries the column and the previous cell, but the lambda takes only the new
    // row. It is -1 when there is no current cell, which orderChosen() accepts.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this,
            [this](int row) { runGuarded([&] { orderChosen(row); }); });
    connect(Delete_btn, &QPushButton::clicked, this,
            guardedHandler(this, &Tcf07_frm::Delete_btnClick));
    // The button named Button2 runs Button1Click: the names differ, so search for both when
    // changing this purge.
    connect(Button2, &QPushButton::clicked, this, guardedHandler(this, &Tcf07_frm::Button1Click));
    connect(Exit_btn, &QPushButton::clicked, this, &QWidget::close);
    // The help key and the Help button end in the same ScreenAction::Help action, so the help
    // topic is named in one place.
    registerHelpKey(windowActions());
    windowActions().connect(ScreenAction::Help, [] { showScreenHelp(QStringLiteral("cf07_frm")); });
    connect(Help_btn, &QPushButton::clicked, this,
            [this] { runGuarded([this] { windowActions().trigger(ScreenAction::Help); }); });
    resize(900, 520);
}

// Later activations return at once, so coming back to the window keeps the chosen row, the typed
// number and the date.
void Tcf07_frm::FormActivate() {
    if (!firstActivation())
        return;
    TranslateForm(this, QStringLiteral("cf07") + MainLink.LangStr);
    DateTimePicker1->setDate(QDate::currentDate());
    loadOrders();
}

void Tcf07_frm::loadOrders() {
    QSqlQuery q = m_company->exec(
        "SELECT Cfhdr_order_number, Cfhdr_shp_to, Cfhdr_date, Cfhdr_shp_nom FROM cfhdr WHERE "
        "Cfhdr_doc = ? ORDER BY Cfhdr_Sort, Cfhdr_order_number",
        {QLatin1String(PurchaseOrderDoc)});
    // Without the block, filling the grid and setting the current cell could run orderChosen()
    // through the signal. It is called once by hand at the end instead, while the block is still
    // in force.
    QSignalBlocker block(DBGrid1);
    DBGrid1->setRowCount(0);
    while (q.next()) {
        const int row = DBGrid1->rowCount();
        DBGrid1->insertRow(row);
        DBGrid1->setItem(row, 0, new QTableWidgetItem(q.value(0).toString().trimmed()));
        DBGrid1->setItem(row, 1, new QTableWidgetItem(q.value(1).toString().trimmed()));
        DBGrid1->setItem(
            row, 2,
            new QTableWidgetItem(QLocale().toString(q.value(2).toDate(), QLocale::ShortFormat)));
        DBGrid1->setItem(row, 3, new QTableWidgetItem(q.value(3).toString().trimmed()));
    }
    // An empty list gives row -1, meaning no current cell, and orderChosen(-1) then empties the
    // details and the number box.
    DBGrid1->setCurrentCell(DBGrid1->rowCount() ? 0 : -1, 0);
    orderChosen(DBGrid1->rowCount() ? 0 : -1);
}

// Everything is cleared before the query, so an order that is no longer found shows blanks and not
// the figures of the previous row.
void Tcf07_frm::orderChosen(int row) {
    for (QLabel* l : {SupCode, SupName, SupAdr1, SupAdr2, SupCity, TotalCost})
        l->clear();
    if (row < 0 || row >= DBGrid1->rowCount()) {
        Order_number->clear();
        return;
    }
    const QString number = DBGrid1->item(row, 0)->text();
    Order_number->setText(number);
    // The LEFT JOIN keeps an order whose supplier is missing: the supplier labels stay empty but
    // the total is still shown.
    QSqlQuery q = m_company->exec(
        "SELECT s.Sup_code, s.Sup_name, s.Sup_adr1, s.Sup_adr2, s.Sup_city, s.Sup_prov, "
        "h.Cfhdr_total FROM cfhdr h LEFT JOIN sup s ON s.Sup_code = h.Cfhdr_supplier WHERE "
        "h.Cfhdr_doc = ? AND h.Cfhdr_order_number = ?",
        {QLatin1String(PurchaseOrderDoc), number});
    if (!q.next())
        return;
    SupCode->setText(q.value(0).toString().trimmed());
    SupName->setText(q.value(1).toString().trimmed());
    SupAdr1->setText(q.value(2).toString().trimmed());
    SupAdr2->setText(q.value(3).toString().trimmed());
    // The outer trim removes the joining space when either part is empty: city "Laval" without a
    // province gives "Laval", not "Laval ".
    SupCity->setText(
        (q.value(4).toString().trimmed() + QLatin1Char(' ') + q.value(5).toString().trimmed())
            .trimmed());
    // Always two decimals with a point, whatever the locale: 1234.5 shows as "1234.50".
    TotalCost->setText(QString::number(storedValue(q.value(6)), 'f', 2));
}

// The number may have been typed and need not be that of the current row. An empty list or a blank
// box ends the handler without a question.
void Tcf07_frm::Delete_btnClick() {
    if (DBGrid1->rowCount() == 0)
        return;
    const QString number = Order_number->text();
    if (number.trimmed().isEmpty())
        return;
    // The box may hold the next order's number after a deletion: the purge is confirmed.
    if (!askYesNo(msg("cf07.confirmPurge").arg(number.trimmed()), this))
        return;
    PurchaseOrderPurge purge(*m_company, m_locks, ModuleLink.session_id, ModuleLink.user,
                             MainLink.language);
    // When the order is held, its holder is shown and the list and the number stay as they were,
    // so the user can try again. Any other outcome reloads the list, which goes back to its first
    // row.
    if (purge.purgeOrder(number) == PurchaseOrderPurge::Outcome::Held) {
        showLockHolder(purge.holder());
        return;
    }
    loadOrders();
    DBGrid1->setFocus();
}

void Tcf07_frm::Button1Click() {
    PurchaseOrderPurge purge(*m_company, m_locks, ModuleLink.session_id, ModuleLink.user,
                             MainLink.language);
    purge.purgeReceiptsWithoutOrder(DateTimePicker1->date(), [this](int done, int total) {
        // A maximum of 0 would turn the bar into a busy indicator, so a total of 0 is shown as a
        // maximum of 1.
        ProgressBar1->setMaximum(std::max(1, total));
        ProgressBar1->setValue(done);
    });
    // Reached only when the purge returns normally; an exception leaves the handler before this
    // message.
    showInformation(msg("cf07.procedureComplete"), this);
}

} // namespace orvel::purchasing
