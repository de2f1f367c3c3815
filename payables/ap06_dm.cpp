/*
 * Ages what is owed to suppliers and flattens the result into rows for a printed list.
 * Tap06_dm::open loads the column limits and titles that payableAging needs. payableAging reads
 * the items of all suppliers in one query, then goes through the suppliers in code order,
 * filtering, aging and adding up. payableAgingRows works on that result alone and does not touch
 * the database.
 */
#include "payables/ap06_dm.h"

#include "foundation/money.h"
#include "foundation/periods.h"

#include <QHash>
#include <QSqlQuery>

namespace orvel::payables {

PayableAgingSettings PayableAgingSettings::read(Connection& company) {
    PayableAgingSettings s;
    s.currencies = ledger::CompanyCurrencies::read(company);
    QSqlQuery q = company.exec(QStringLiteral(
        "SELECT Ctrl_ap_days1, Ctrl_ap_days2, Ctrl_ap_days3, Ctrl_ap_days4, Ctrl_ap_days5, "
        "Ctrl_ap_dname1, Ctrl_ap_dname2, Ctrl_ap_dname3, Ctrl_ap_dname4, Ctrl_ap_dname5 "
        "FROM ctrl ORDER BY Ctrl_record_no"));
    // Only the first ctrl row counts; without one, limits and titles keep their defaults. The
    // query lists five day limits and then five names, so for i = 2 the limit is column 2 and the
    // name column 7.
    if (q.next())
        for (int i = 0; i < 5; ++i) {
            s.limits.days[std::size_t(i)] = q.value(i).toInt();
            s.titles[std::size_t(i)] = agingColumnTitle(i + 1, q.value(5 + i).toString());
        }
    return s;
}

namespace {

// The part the aging rules look at, kept apart from the fields that are only printed or added up.
struct StoredItem {
    AgingItem item;
    QString reference, type, po;
    Currency amount;
};

// The open items (or history) of every supplier, each supplier's in table order.
QHash<QString, std::vector<StoredItem>> itemsBySupplier(Connection& company, bool history) {
    QHash<QString, std::vector<StoredItem>> items;
    QSqlQuery q = company.exec(QStringLiteral("SELECT Cap_supplier, Cap_invoice, Cap_ref, "
                                              "Cap_date, Cap_type, Cap_du_date, Cap_amount, "
                                              "Cap_PO FROM %1 ORDER BY Cap_supplier, Cap_seq")
                                   .arg(history ? QStringLiteral("caph") : QStringLiteral("cap")));
    // Points at the list of the supplier being read, so the hash is searched only when the code
    // changes: three rows of A followed by two of B need two searches. An insertion can move the
    // hash's values, but the pointer is replaced in the same step, so it is never used stale.
    std::vector<StoredItem>* current = nullptr;
    QString currentCode;
    while (q.next()) {
        const QString supplier = q.value(0).toString();
        if (!current || supplier != currentCode) {
            currentCode = supplier;
            current = &items[supplier];
        }
        const QDate due = dateOf(q.value(5));
        current->push_back({{supplier, q.value(1).toString(), dateOf(q.value(3)), due},
                            q.value(2).toString(),
                            q.value(4).toString(),
                            q.value(7).toString(),
                            Currency::fromVariant(q.value(6))});
    }
    return items;
}

} // namespace

PayableAging payableAging(Connection& company, const PayableAgingSettings& settings,
                          const PayableAgingSelection& s, const QStringList& typeNames) {
    const auto items = itemsBySupplier(company, s.history);
    AgingRules rules;
    rules.agingDate = s.agingDate;
    rules.limits = settings.limits;
    rules.byDueDate = s.byDueDate;
    rules.includeSubsequent = s.includeSubsequent;
    rules.olderThan = s.olderThan;
    // One walk serves all suppliers. Each supplier's items reach it together, in Cap_seq order,
    // and items of suppliers filtered out below never reach it.
    AgingWalk walk(rules);
    const CurrencyRates rates = settings.currencies.currencyRates();
    const std::vector<StoredItem> none;

    PayableAging aging;
    QSqlQuery q = company.exec(QStringLiteral("SELECT Sup_code, Sup_name, Sup_comments, "
                                              "Sup_currency, Sup_inactive, Sup_current_bal "
                                              "FROM sup ORDER BY Sup_code"));
    while (q.next()) {
        AgedSupplier supplier;
        supplier.code = q.value(0).toString();
        if (!report::statusIncludes(s.accounts, q.value(4).toInt() != 0) ||
            !report::codeInRange(supplier.code, s.fromSupplier, s.toSupplier))
            continue;
        supplier.currency = q.value(3).toInt();
        // Without a chosen currency, suppliers of every currency pass.
        if (s.printCurrency && supplier.currency != *s.printCurrency)
            continue;
        supplier.name = q.value(1).toString();
        supplier.comments = q.value(2).toString();
        Currency stored; // the sum of the kept rows, before any conversion
        const auto found = items.constFind(supplier.code);
        // none is a named empty vector so that both branches refer to an existing object; a
        // temporary in its place would make the expression copy the supplier's whole list.
        for (const StoredItem& i : found == items.constEnd() ? none : *found) {
            // An item without an age is outside the report and counts neither in the rows nor in
            // the totals nor in stored.
            const std::optional<AgedItem> age = walk.take(i.item);
            if (!age)
                continue;
            stored += i.amount;
            const Currency amount =
                ledger::reportAmount(rates, s.conversion, supplier.currency, i.amount);
            // Types are numbered from 1: "2" takes typeNames[1]. Text that is not a number reads
            // as 0 and, like a number past the list, gives an empty name.
            const int t = i.type.toInt();
            supplier.rows.push_back({i.item.invoice, i.reference,
                                     t >= 1 && t <= typeNames.size() ? typeNames[t - 1] : QString(),
                                     i.po, i.item.date, i.item.dueDate, amount, *age});
            supplier.totals.add(age->column, amount);
        }
        // Drops suppliers with a zero balance unless they were asked for; history is exempt.
        // Sup_current_bal is used only when aging as of today. For another date the kept items
        // decide, so 100.00 and -100.00 drop the supplier. The sum is unconverted, so a conversion
        // cannot affect the test.
        if (!s.zeroBalance && !s.history) {
            const Currency balance =
                s.agingDate == s.today ? Currency::fromVariant(q.value(5)) : stored;
            if (balance.isZero())
                continue;
        }
        // Added only after the zero-balance test, so the grand total covers just the suppliers
        // listed. The totals must be read before the supplier is moved away.
        aging.total.add(supplier.totals);
        aging.suppliers.push_back(std::move(supplier));
    }
    return aging;
}

std::unique_ptr<report::ListRowSource> payableAgingRows(const PayableAging& aging) {
    auto rows = std::make_unique<report::ListRowSource>(QStringList{
        "Sup_code",    "Sup_name", "Sup_comments", "HasLine",  "Cap_invoice", "Cap_date",
        "Cap_du_date", "Cap_ref",  "abrev",        "Cap_PO",   "cap_col0",    "cap_col1",
        "cap_col2",    "cap_col3", "cap_col4",     "cap_col5", "cap_days",    "SupAmount",
        "SupCol1",     "SupCol2",  "SupCol3",      "SupCol4",  "SupCol5"});
    for (const AgedSupplier& s : aging.suppliers) {
        // The supplier's sums are repeated on each of its rows, so any row can supply them.
        QVariantList sums{QVariant::fromValue(s.totals.amount)};
        for (const Currency& c : s.totals.columns)
            sums << QVariant::fromValue(c);
        auto add = [&](const AgedSupplier::Row* r) {
            QVariantList row{s.code, s.name, s.comments, r != nullptr};
            if (r) {
                row << r->invoice << r->date
                    << (r->dueDate.isValid() ? QVariant(r->dueDate) : QVariant()) << r->reference
                    << r->type << r->po << QVariant::fromValue(r->amount);
                // The amount appears in cap_col0 and again in the column of its age: 80.00 in
                // column 2 fills cap_col0 and cap_col2 and leaves the other four null.
                for (int c = 1; c <= 5; ++c)
                    row << (c == r->age.column ? QVariant::fromValue(r->amount) : QVariant());
                row << r->age.days;
            } else {
                // Covers the 13 columns from Cap_invoice to cap_days. A column added to the item
                // part needs this count raised, or the sums would shift under the wrong names.
                for (int i = 0; i < 13; ++i)
                    row << QVariant();
            }
            rows->addRow(row + sums);
        };
        // A supplier without items still gets one row, with HasLine false, so that it appears in
        // the list.
        if (s.rows.empty())
            add(nullptr);
        for (const AgedSupplier::Row& r : s.rows)
            add(&r);
    }
    return rows;
}

void Tap06_dm::open() {
    m_company.open();
    m_settings = PayableAgingSettings::read(m_company);
}

} // namespace orvel::payables
