/*
 * Shows purchase orders on three pages: a list filled from a search, the particulars of the
 * current order, and its lines. The orders of the last search stay in m_orders, and the grid's
 * current row is the index into it, so the two have to be refilled together. Row changes, page
 * changes and new searches end in showOrder(), which fills the second and third pages and queries
 * the lines afresh. The handlers that lead there run through a guard, since Tcf03_dm::lines() lets
 * database errors through.
 */
#include "purchasing/cf03_frm.h"

#include "forms/exceptionlog.h"
#include "forms/searchrow.h"
#include "forms/widgets.h"
#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/dates.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "purchasing/inquirygrids.h"
#include "report/reportchoices.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace orvel::purchasing {

Tcf03_frm::Tcf03_frm(QWidget* parent) : Tcf03_frm(openCompanyConnectionString(), parent) {}

// m_company is declared before m_dm, so the connection exists when the data module takes its
// reference and is destroyed after it.
Tcf03_frm::Tcf03_frm(const QString& companyConnection, QWidget* parent)
    : TInquiryScreen(QStringLiteral("cf03"), "Tcf03_frm", "Display of purchase orders", parent),
      m_company(std::make_unique<Connection>(companyConnection)),
      m_dm(std::make_unique<Tcf03_dm>(*m_company)) {
    // The search row.
    auto* search = new QHBoxLayout;
    // The row is built from the same list that search() indexes, which lets Button1Click() pass
    // the combo box index straight on.
    Button1 = addSearchRow(search, central(), orderSearchFields());
    page()->addLayout(search);

    addTabs({{TabSheet1, "TabSheet1", "Purchase Orders"},
             {TabSheet2, "TabSheet2", "Information"},
             {TabSheet3, "TabSheet3", "Detail"}});

    // These titles and the values in showOrders() are matched by position only.
    DBGrid1 = inquiryGrid("DBGrid1",
                          {QStringLiteral("Number"), QStringLiteral("Store"),
                           QStringLiteral("Destination"), QStringLiteral("Supplier"),
                           QStringLiteral("Date"), QStringLiteral("Total")},
                          TabSheet1);
    (new QVBoxLayout(TabSheet1))->addWidget(DBGrid1);
    DBGrid2 = inquiryGrid("DBGrid2",
                          {QStringLiteral("Line"), QStringLiteral("Item code"),
                           QStringLiteral("Description"), QStringLiteral("Date anticip."),
                           QStringLiteral("Ordered"), QStringLiteral("Received"),
                           QStringLiteral("Cost"), QStringLiteral("Total cost")},
                          TabSheet3);
    (new QVBoxLayout(TabSheet3))->addWidget(DBGrid2);

    // The information page: four boxes of read-only fields.
    auto* info = new QGridLayout(TabSheet2);
    const auto box = [&](QGroupBox*& b, const char* name, const char* title) {
        b = withObjectName(new QGroupBox(QString::fromLatin1(title), TabSheet2), name);
        return new QGridLayout(b);
    };
    // An empty QGridLayout already counts one row, so the first field lands in row 1 and the next
    // in row 2. Without a label, column 0 of the row stays empty.
    const auto field = [&](QGridLayout* grid, QLineEdit*& e, const char* name, const char* label) {
        e = withObjectName(new QLineEdit(grid->parentWidget()), name);
        e->setReadOnly(true);
        const int row = grid->rowCount();
        if (label) {
            auto* l = new QLabel(QString::fromLatin1(label), grid->parentWidget());
            // The number is taken before the label is appended: "Total" gets InfoLabel1, "Date
            // required" InfoLabel2 and "Date promised" InfoLabel3.
            l->setObjectName(QStringLiteral("InfoLabel%1").arg(InfoLabels.size() + 1));
            InfoLabels << l;
            grid->addWidget(l, row, 0);
        }
        grid->addWidget(e, row, 1);
    };
    QGridLayout* sup = box(GroupBox1, "GroupBox1", "Supplier");
    // The pairs hold the addresses of the member pointers, because field() creates each widget and
    // stores it through that reference.
    for (auto [e, name] : {std::pair{&Supplier, "Supplier"},
                           {&SupName, "SupName"},
                           {&SupAddr1, "SupAddr1"},
                           {&SupAddr2, "SupAddr2"},
                           {&SupCity, "SupCity"},
                           {&SupProvince, "SupProvince"},
                           {&SupContact, "SupContact"},
                           {&SupTel, "SupTel"}})
        field(sup, *e, name, nullptr);
    QGridLayout* ship = box(GroupBox2, "GroupBox2", "Shipping information");
    for (auto [e, name] : {std::pair{&ShipName, "ShipName"},
                           {&ShipAdr1, "ShipAdr1"},
                           {&ShipAdr2, "ShipAdr2"},
                           {&ShipCity, "ShipCity"},
                           {&ShipPostal, "ShipPostal"},
                           {&ShipVia, "ShipVia"}})
        field(ship, *e, name, nullptr);
    QGridLayout* comments = box(GroupBox3, "GroupBox3", "Comments");
    Memo = withObjectName(new QPlainTextEdit(GroupBox3), "Memo");
    Memo->setReadOnly(true);
    comments->addWidget(Memo, 0, 0);
    QGridLayout* summary = box(GroupBox4, "GroupBox4", "Summary");
    field(summary, Total, "Total", "Total");
    field(summary, DateReq, "DateReq", "Date required");
    field(summary, DateProm, "DateProm", "Date promised");
    info->addWidget(GroupBox1, 0, 0);
    info->addWidget(GroupBox2, 0, 1);
    info->addWidget(GroupBox3, 1, 0);
    info->addWidget(GroupBox4, 1, 1);

    SpeedButton2 = withObjectName(new QToolButton(central()), "SpeedButton2");
    SpeedButton2->setText(QStringLiteral("E-Mail to"));
    SpeedButton2->setToolTip(QStringLiteral("E-Mail to"));
    std::tie(Help_btn, Exit_btn) = addButtonRow(
        {.help = "Help_btn", .exit = "Exit_btn", .left = SpeedButton2, .buttons = Buttons::Named});

    // Signals are connected last, once the pages and grids exist. QTabWidget emits currentChanged
    // when its first tab is added, and a handler called then would use pointers not yet set.
    connect(Button1, &QPushButton::clicked, this, guardedHandler(this, &Tcf03_frm::Button1Click));
    connect(PageControl1, &QTabWidget::currentChanged, this,
            guardedHandler(this, &Tcf03_frm::PageControl1Change));
    connect(SpeedButton2, &QToolButton::clicked, this,
            guardedHandler(this, &Tcf03_frm::SpeedButton2Click));
    // Moving from column 0 to column 4 in the same row keeps the same order, and skipping that
    // case saves a query for its lines.
    connect(DBGrid1, &QTableWidget::currentCellChanged, this, [this](int row, int, int previous) {
        if (row != previous)
            runGuarded([this] { showOrder(); });
    });
    // Changing the index also fires currentChanged, so PageControl1Change() refreshes the page
    // being opened.
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this,
            [this] { PageControl1->setCurrentIndex(1); });
    resize(820, 560);
}

// Defined here, where Connection is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
Tcf03_frm::~Tcf03_frm() = default;

void Tcf03_frm::activated() {
    InitCurrencySymbols(MainLink.pgmdrive + QLatin1Char('/') +
                            QString::fromLatin1(DefaultInfo::FileName),
                        ledger::CompanyCurrencies::read(*m_company).signs);
    // ComboBox2 is the operator and ComboBox1 the field; field 1 is "Order number", as entry 0 has
    // no caption.
    ComboBox2->setCurrentIndex(0);
    ComboBox1->setCurrentIndex(1);
    // At first every order, the last numbers first.
    if (const auto all = m_dm->search(0, 0, QString(), shortDateFormat());
        std::holds_alternative<QList<OrderListed>>(all)) {
        m_orders = std::get<QList<OrderListed>>(all);
        // A blank search arrives in ascending order, so 1, 2, 3 becomes 3, 2, 1. A search with a
        // term is already sorted descending by its statement.
        std::reverse(m_orders.begin(), m_orders.end());
    }
    // Runs after a refusal too; the grid then shows what m_orders already held, which is nothing
    // on the first activation.
    showOrders();
    DBGrid1->setFocus();
}

void Tcf03_frm::Button1Click() {
    FormActivate();
    const auto found = m_dm->search(ComboBox1->currentIndex(), ComboBox2->currentIndex(),
                                    Edit1->text(), shortDateFormat());
    if (const auto* refusal = std::get_if<OrderSearchRefusal>(&found)) {
        // The old result is dropped before the message appears, so that orders of an earlier
        // search are not taken for the answer to this one.
        m_orders.clear();
        showOrders();
        showError(*refusal == OrderSearchRefusal::BadDate ? msg("cf03.badDate")
                                                          : msg("cf03.badStatement"),
                  this);
        Edit1->setFocus();
        return;
    }
    // Replacing the list invalidates pointers that currentOrder() gave out earlier, so the order
    // has to be looked up again, as showOrders() does.
    m_orders = std::get<QList<OrderListed>>(found);
    showOrders();
    // A search with a term returns to the list page. A blank one stays on the open page, and if
    // that is the third, the focus goes to the grid of lines.
    if (!Edit1->text().trimmed().isEmpty())
        PageControl1->setCurrentIndex(0);
    if (PageControl1->currentIndex() == 2)
        DBGrid2->setFocus();
    else
        DBGrid1->setFocus();
}

// currentRow() is -1 when no cell is current, and the upper check covers a grid row with no order
// behind it. Both give null, which callers must test. The pointer holds only until m_orders
// changes.
const OrderListed* Tcf03_frm::currentOrder() const {
    const int row = DBGrid1->currentRow();
    return row >= 0 && row < m_orders.size() ? &m_orders[row] : nullptr;
}

void Tcf03_frm::showOrders() {
    // The list mixes suppliers of several currencies: no symbol.
    showRows(
        DBGrid1, m_orders,
        [](const OrderListed& o) {
            return QStringList{o.number, QString::number(o.store), o.shipName,
                               o.name,   formatDate(o.date),       formatAmount(o.total)};
        },
        {1, 5}, true);
    // Called directly because filling the grid may leave the current row number as it was. The
    // cell-change handler ignores that case, although the order behind the row is a new one.
    showOrder();
}

void Tcf03_frm::showOrder() {
    const OrderListed* o = currentOrder();
    // With no current order this empty one takes its place, so the same code that fills the fields
    // also blanks them.
    const OrderListed none;
    const OrderListed& c = o ? *o : none;
    const std::pair<QLineEdit*, QString> texts[] = {{Supplier, c.supplier},
                                                    {SupName, c.name},
                                                    {SupAddr1, c.addr1},
                                                    {SupAddr2, c.addr2},
                                                    {SupCity, c.city},
                                                    {SupProvince, c.province},
                                                    {SupContact, c.contact},
                                                    {SupTel, c.tel},
                                                    {ShipName, c.shipName},
                                                    {ShipAdr1, c.shipAdr1},
                                                    {ShipAdr2, c.shipAdr2},
                                                    {ShipCity, c.shipCity},
                                                    {ShipPostal, c.shipPostal},
                                                    {ShipVia, c.shipVia},
                                                    {DateReq, formatDate(c.dateReq)},
                                                    {DateProm, formatDate(c.dateProm)}};
    for (const auto& [edit, text] : texts)
        edit->setText(text);
    Memo->setPlainText(c.memo);
    // The order's amounts in its supplier's currency.
    SelectCurrencySymbol(o ? c.currency : -1);
    // Left blank without an order, since the empty order's total would otherwise be formatted as
    // an amount.
    Total->setText(o ? formatCurrency(c.total) : QString());
    // No query is sent without an order. Otherwise the lines are read again on each call, so
    // changes made in the database show up at the next row or page change.
    const QList<OrderLineListed> lines = o ? m_dm->lines(c.number) : QList<OrderLineListed>{};
    setRowCount(DBGrid2, int(lines.size()));
    for (int r = 0; r < lines.size(); ++r) {
        const OrderLineListed& l = lines[r];
        // The date, quantities and costs of a comment line hold only defaults, so those five
        // columns are given empty texts.
        if (l.comment)
            setRow(DBGrid2, r, {l.line, l.item, l.description, {}, {}, {}, {}, {}});
        else
            setRow(DBGrid2, r,
                   {l.line, l.item, l.description, formatDate(l.date), inquiryQuantity(l.ordered),
                    inquiryQuantity(l.received), formatAmount(l.cost, 3),
                    formatCurrency(l.totalCost)},
                   {4, 5, 6, 7});
    }
    // The selected symbol outlasts this method, so it is put back to none before amounts of other
    // orders are formatted.
    SelectCurrencySymbol(-1);
}

// The order is read again on each page change, but the focus is moved only for the list; the other
// pages leave it where it is.
void Tcf03_frm::PageControl1Change() {
    showOrder();
    if (PageControl1->currentIndex() == 0)
        DBGrid1->setFocus();
}

void Tcf03_frm::SpeedButton2Click() {
    // The address was trimmed when it was read, so one made of blanks counts as empty and the
    // click does nothing.
    if (const OrderListed* o = currentOrder(); o && !o->email.isEmpty())
        mailTo(o->email);
}

} // namespace orvel::purchasing
