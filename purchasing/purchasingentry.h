#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace orvel {
class Connection;
} // namespace orvel

namespace orvel::purchasing {

struct PurchaseOrder;

// What the purchasing entry screens (orders and receipts) read the same way: the session they
// run in, the stores, the user's default store, a supplier and a product by its codes or by an
// alternate key.

struct EntrySession {
    int session = 0;
    QString user;
    QString userName;
    QString company; // the company number: default ship-to code, `Comp_Code`
    int language = 1;
};

struct EntryStore {
    int number = 0;
    QString name;
};
// The stores of `ivmag`, by number.
QList<EntryStore> readEntryStores(Connection& company);
// The user's default store (`User_store` of the user's `userdb` row), 0 without one.
int readUserStore(Connection& system, const QString& userName);
// The user's store when it is one of `stores`, else the first store (0 without stores).
int defaultEntryStore(const QList<EntryStore>& stores, int userStore);

struct EntrySupplier {
    QString code, name, adr1, adr2, city, postal, email;
    double discount = 0;
    int currency = 0;
    int copies = 1;
    bool emailPo = false;
    bool inactive = false;
};
std::optional<EntrySupplier> readEntrySupplier(Connection& company, const QString& code);

struct EntryProduct {
    QString line, item, desc, um;
    double stdCost = 0, priceUnit = 0;
    bool kit = false, inactive = false, serial = false;
};
// A product by its line code (padded) and item code.
std::optional<EntryProduct> findEntryProduct(Connection& company, const QString& line,
                                             const QString& item);
// A product whose first, else second, alternate key is `key`.
std::optional<EntryProduct> findProductByAlternateKey(Connection& company, const QString& key);

// Ships an order to the company: the ship-to code is the company number, the name, address
// and telephone those of the company's `comp` row (empty without one).
void shipToCompany(Connection& system, const QString& company, PurchaseOrder& order);

// A line code that is empty or "N" (any case) marks a line without stock.
bool isNonStockLine(const QString& lineCode);

} // namespace orvel::purchasing
