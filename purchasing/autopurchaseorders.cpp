#include "purchasing/autopurchaseorders.h"

#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "foundation/locks.h"
#include "foundation/readswithoutstatistics.h"
#include "foundation/remotequeue.h"
#include "foundation/yearlists.h"
#include "inventory/linepricing.h"
#include "inventory/productkey.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "purchasing/purchaseorders.h"
#include "purchasing/purchasingentry.h"

#include <QSqlQuery>

namespace orvel::purchasing {

using inventory::productKey;

SalesHistory::SalesHistory(Connection& company, int store, const QList<int>& years) {
    if (years.isEmpty())
        return;
    const QString archive = ledger::yearTable(QStringLiteral("svstatmp"), years.last());
    if (!company.tableExists(archive))
        return;
    m_period = company.scalar("SELECT Ctrl_fa_period FROM ctrl").toInt();
    if (m_period < 1 || m_period > 12)
        return;
    const auto qty = [](int period) { return QStringLiteral("Svstatmp_Qty%1").arg(period); };
    const bool lastPeriod = m_period == 12;
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Svstatmp_line_code, Svstatmp_item_code, %1, %2 FROM %3 WHERE "
                       "Svstatmp_store = ?")
            .arg(qty(m_period), lastPeriod ? QStringLiteral("0") : qty(m_period + 1), archive),
        {store});
    while (q.next())
        m_targets.insert(productKey(q.value(0).toString(), q.value(1).toString()),
                         storedValue(q.value(2)) + storedValue(q.value(3)));
    if (!lastPeriod)
        return;
    // Period 12: the next period is period 1 of the current year.
    QSqlQuery current = company.exec("SELECT Svstatmp_line_code, Svstatmp_item_code, "
                                     "Svstatmp_Qty1 FROM svstatmp WHERE Svstatmp_store = ?",
                                     {store});
    while (current.next()) {
        const QString key = productKey(current.value(0).toString(), current.value(1).toString());
        if (m_targets.contains(key))
            m_targets[key] += storedValue(current.value(2));
    }
}

double SalesHistory::target(const QString& lineCode, const QString& itemCode) const {
    return m_targets.value(productKey(lineCode, itemCode), 0.0);
}

AutomaticPurchaseOrders::AutomaticPurchaseOrders(Connection& company, Connection& system,
                                                 RecordLocks& locks, int language)
    : m_company(company), m_system(system), m_locks(locks), m_language(language) {}

QList<CreatedOrder> AutomaticPurchaseOrders::run(const AutoOrderRun& run,
                                                 const std::function<void(int, int)>& progress) {
    if (m_company.scalar("SELECT COUNT(*) FROM ivmag WHERE Ivmag_store_number = ?", {run.store})
            .toInt() == 0)
        throw Error(msg("cf12.noSuchStore", m_language).arg(run.store));
    std::optional<SalesHistory> history;
    if (run.quantity == NeedQuantity::History)
        history.emplace(m_company, run.store, run.historyYears);
    const HistoryTarget historyTarget = [&](const QString& line, const QString& item) {
        return history ? history->target(line, item) : 0.0;
    };

    // The orders, built before anything is written.
    struct Planned {
        PurchaseOrder order;
        QString supplierName;
    };
    QStringList products;
    const auto plan = [&] {
        QList<Planned> planned;
        products.clear();
        for (int s = 0; s < run.suppliers.size(); ++s) {
            const AutoOrderSupplier& sup = run.suppliers[s];
            const QList<NeededProduct> needed = SelectProductsNeeded(
                m_company, sup.code, run.store, {}, run.quantity, run.cost, {}, historyTarget);
            if (progress)
                progress(s + 1, static_cast<int>(run.suppliers.size()));
            if (needed.isEmpty())
                continue;
            Planned p;
            PurchaseOrder& o = p.order;
            o.supplier = sup.code.trimmed();
            p.supplierName =
                readEntrySupplier(m_company, o.supplier).value_or(EntrySupplier{}).name;
            o.date = run.date;
            o.dateReq = sup.dateRequired;
            o.dateProm = sup.datePromised;
            o.store = run.store;
            shipToCompany(m_system, run.company, o);
            int lineNumber = 0;
            for (const NeededProduct& n : needed) {
                PurchaseOrderLine l;
                l.line = ++lineNumber;
                l.lineCode = n.lineCode;
                l.itemCode = n.itemCode;
                l.description = n.description;
                l.qtyOrder = n.qty;
                l.price = n.cost;
                l.discount = sup.discount;
                l.total =
                    inventory::purchaseLineTotal(l.price, l.qtyOrder, l.discount, n.priceUnit);
                l.binLoc = n.binLoc;
                l.antDelDate = run.date.addDays(n.leadDays);
                o.lines << l;
                products << productKey(n.lineCode, n.itemCode);
            }
            planned << p;
        }
        return planned;
    };
    // The order counter when the plan was read: every order posted since moved it on.
    const auto counter = [&](const QString& hold) {
        return m_company.scalar("SELECT COALESCE(Ivctrl_po_number, 0) FROM ivctrl" + hold)
            .toLongLong();
    };
    // The plan's reads join the products and their stock rows, which a company's first days
    // fill faster than the server gathers their statistics: planned without them, hashed.
    ReadsWithoutStatistics unplanned(m_company);
    const qint64 counterAtPlan = counter({});
    QList<Planned> planned = plan();
    unplanned.commit();
    if (planned.isEmpty())
        return {};

    products.removeDuplicates();
    m_locks.WaitRecordsUnlocked(QStringLiteral("ivprod"), products, m_language);
    prepareRemoteQueue(m_company);
    QList<CreatedOrder> created;
    // The postings' writes go without waiting in the run's own transaction: the plan's reads
    // leave no query of the driver alive across them.
    const Writes writes = m_company.writesOfNewTransaction();
    Transaction transaction(m_company, writes);
    // The counter's row held to the commit: a second run waits here. When an order was posted
    // since the plan (another run, or an order typed meanwhile), what is short is read again,
    // as it stands now, so no product is ordered twice.
    if (counter(m_company.dialect().forUpdate()) != counterAtPlan)
        planned = plan();
    PurchaseOrderPosting posting(m_company, m_locks, m_language);
    posting.setWritesInCallersTransaction(writes);
    for (const Planned& p : planned)
        created << CreatedOrder{posting.PostPurchaseOrder(p.order), p.order.supplier,
                                p.supplierName};
    transaction.commit();
    return created;
}

} // namespace orvel::purchasing
