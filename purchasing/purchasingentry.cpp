/*
 * Reads what the purchasing entry screens start from, through parameterised queries that keep no
 * state between calls. Stores, suppliers and products come from the company connection, while the
 * user's store and the company's own address come from the system connection. A missing supplier
 * or product is returned as an empty optional, not an error. The alternate-key search only finds a
 * product's codes, then hands them to the lookup by code, so both routes fill the same fields.
 */
#include "purchasing/purchasingentry.h"

#include "foundation/connection.h"
#include "inventory/productkey.h"
#include "purchasing/purchaseorders.h"

#include <QSqlQuery>
#include <algorithm>

namespace orvel::purchasing {

QList<EntryStore> readEntryStores(Connection& company) {
    QList<EntryStore> stores;
    QSqlQuery s = company.exec("SELECT Ivmag_store_number, Ivmag_store_name FROM ivmag ORDER BY "
                               "Ivmag_store_number");
    while (s.next())
        stores << EntryStore{s.value(0).toInt(), s.value(1).toString().trimmed()};
    return stores;
}

int readUserStore(Connection& system, const QString& userName) {
    return system.scalar("SELECT User_store FROM userdb WHERE User_name = ?", {userName}).toInt();
}

// With stores 2, 5 and 9, a user store of 5 gives 5, while 0 or 7 gives 2. The fallback is the
// lowest number only when the list is in the order readEntryStores returns.
int defaultEntryStore(const QList<EntryStore>& stores, int userStore) {
    if (stores.isEmpty())
        return 0;
    return std::any_of(stores.begin(), stores.end(),
                       [&](const EntryStore& s) { return s.number == userStore; })
               ? userStore
               : stores.first().number;
}

std::optional<EntrySupplier> readEntrySupplier(Connection& company, const QString& code) {
    if (code.trimmed().isEmpty())
        return std::nullopt;
    QSqlQuery q = company.exec(
        "SELECT Sup_code, Sup_name, Sup_adr1, Sup_adr2, Sup_city, Sup_postal_code, Sup_email, "
        "Sup_purch_discount, Sup_currency, Sup_copies, Sup_email_po, Sup_inactive FROM sup "
        "WHERE Sup_code = ?",
        {code.trimmed()});
    if (!q.next())
        return std::nullopt;
    EntrySupplier s;
    QString* texts[] = {&s.code, &s.name, &s.adr1, &s.adr2, &s.city, &s.postal, &s.email};
    // The pointers follow the first seven selected columns, so the SELECT and this array must
    // change together.
    for (int i = 0; i < 7; ++i)
        *texts[i] = q.value(i).toString().trimmed();
    s.discount = storedValue(q.value(7));
    // Out-of-range values are pulled to the nearest bound: currency 7 becomes 4, and a null or 0
    // copies becomes 1. Receipt posting holds the supplier's currency to the same 0 to 4.
    s.currency = std::clamp(q.value(8).toInt(), 0, 4);
    s.copies = std::clamp(q.value(9).toInt(), 1, 10);
    s.emailPo = q.value(10).toInt() != 0;
    s.inactive = q.value(11).toInt() != 0;
    return s;
}

std::optional<EntryProduct> findEntryProduct(Connection& company, const QString& line,
                                             const QString& item) {
    QSqlQuery q = company.exec(
        "SELECT Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, Ivprod_um, Ivprod_std_cost, "
        "Ivprod_price_unit, Ivprod_kit, Ivprod_inactive, Ivprod_serial_no FROM ivprod WHERE "
        "Ivprod_line_code = ? AND Ivprod_item_code = ?",
        {inventory::padLineCode(line), item.trimmed()});
    if (!q.next())
        return std::nullopt;
    EntryProduct p;
    // The two codes keep their stored form, spaces included, unlike the description and unit.
    p.line = q.value(0).toString();
    p.item = q.value(1).toString();
    p.desc = q.value(2).toString().trimmed();
    p.um = q.value(3).toString().trimmed();
    p.stdCost = storedValue(q.value(4));
    p.priceUnit = storedValue(q.value(5));
    p.kit = q.value(6).toInt() != 0;
    p.inactive = q.value(7).toInt() != 0;
    p.serial = q.value(8).toInt() != 0;
    return p;
}

std::optional<EntryProduct> findProductByAlternateKey(Connection& company, const QString& key) {
    if (key.trimmed().isEmpty())
        return std::nullopt;
    // The first key is tried across all products before the second. When several products share a
    // key, the lowest line and item code wins.
    for (const char* column : {"Ivprod_alt_key1", "Ivprod_alt_key2"}) {
        QSqlQuery q = company.exec(QStringLiteral("SELECT Ivprod_line_code, Ivprod_item_code "
                                                  "FROM ivprod WHERE %1 = ? ORDER BY "
                                                  "Ivprod_line_code, Ivprod_item_code")
                                       .arg(QLatin1String(column)),
                                   {key.trimmed()});
        if (q.next())
            return findEntryProduct(company, q.value(0).toString(), q.value(1).toString());
    }
    return std::nullopt;
}

void shipToCompany(Connection& system, const QString& company, PurchaseOrder& order) {
    const QString c = company.trimmed();
    QSqlQuery comp = system.exec("SELECT Comp_Name, Comp_Adr1, Comp_adr2, Comp_city, Comp_Prov, "
                                 "Comp_Country, Comp_Postal_code, Comp_telephone FROM comp "
                                 "WHERE Comp_Code = ?",
                                 {c.toInt()});
    order.shipTo = c;
    const bool found = comp.next();
    QString* fields[] = {&order.shipName, &order.shipAdr1,    &order.shipAdr2,   &order.shipCity,
                         &order.shipProv, &order.shipCountry, &order.shipPostal, &order.shipTel};
    // Without a company row the fields are cleared, so an address already in the order does not
    // remain beside the new ship-to code.
    for (int i = 0; i < 8; ++i)
        *fields[i] = found ? comp.value(i).toString().trimmed() : QString();
}

bool isNonStockLine(const QString& lineCode) {
    const QString c = lineCode.trimmed();
    // Trimming makes " n " count as well. Receipt posting skips the stock row for such lines.
    return c.isEmpty() || c.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0;
}

} // namespace orvel::purchasing
