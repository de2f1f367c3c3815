#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/money.h"
#include "report/reportchoices.h"

#include <QDate>
#include <QString>
#include <QVariantList>
#include <array>
#include <optional>
#include <vector>

namespace orvel::invoicing {

// Which clients' documents the register lists (Cli_Inactive; a client without a value is an
// active one).
enum class RegisterClients { Active = 0, Inactive = 1, All = 2 };
enum class RegisterOrder { Number, Client, Salesrep };

// The choices of a register run.
struct RegisterSelection {
    int docType = 1; // 1 invoice, 2 order, 3 quote
    RegisterClients clients = RegisterClients::Active;
    QString fromClient, toClient;
    QString fromNumber, toNumber;
    QString store;               // the store box as typed: empty for every store
    bool serviceInvoices = true; // documents without a store are listed too
    QDate fromDate, toDate;      // both ends included
    QString salesrep;
    int printCurrency = -1; // the clients' currency: -1 all, 0 home, 1 to 4
    int conversion = 0;     // 0 none (home value, no symbol), 1 home, 2 to 5 currencies 1 to 4
    bool history = false;   // the invoice history (fahdra/fadeta) instead of the current documents
    RegisterOrder order = RegisterOrder::Number;
};

// What a run is refused for before anything is read.
enum class RegisterRefusal {
    ClientsReversed, // the first client comes after the last
    NumbersReversed, // the first number comes after the last
    StoreNotANumber,
};
std::optional<RegisterRefusal> checkSelection(const RegisterSelection& s);
// The message of a refusal, in the session's language.
QString refusalText(RegisterRefusal refusal);

// The header query of a run: every typed value is a bound value.
struct RegisterQuery {
    QString sql;
    QVariantList params;
};
RegisterQuery registerHeaderQuery(const RegisterSelection& s);
// The lines of the same documents, in document and line order.
RegisterQuery registerLineQuery(const RegisterSelection& s);

// Margin and markup in percent; 0 when the denominator is 0.
double marginPercent(double sales, double cost);
double markupPercent(double sales, double cost);

struct RegisterLine {
    QString lineCode, itemCode, description;
    double quantityShipped = 0;
    double price = 0;             // as stored
    double discount = 0;          // percent, as stored
    Currency tax1, tax2, total;   // converted
    Currency cost;                // the line cost (home currency) to the cent
    Currency homeTotal;           // the line total in the home currency
    std::optional<double> margin; // none when the total is 0
    std::optional<double> markup; // none when the cost is 0
    // No product and no amount: only its description prints.
    bool comment() const { return lineCode.trimmed().isEmpty() && total.isZero(); }
};

// Sums over lines: what a document footer and the report total print.
struct RegisterSums {
    Currency tax1, tax2, total, cost;
    Currency homeSales; // the lines' totals in the home currency
    void add(const RegisterLine& l);
    void add(const RegisterSums& s);
    double margin() const { return marginPercent(homeSales.toDouble(), cost.toDouble()); }
    double markup() const { return markupPercent(homeSales.toDouble(), cost.toDouble()); }
};

struct RegisterDocument {
    QString number;
    QDate date;
    QString client, clientName;
    int currency = 0; // Cli_currency
    QString salesrep;
    std::optional<int> store;
    int order = 0;
    std::array<QString, 6> shipTo;       // address 1, 2, city, province, country, postal code
    std::array<Currency, 10> payments{}; // converted
    std::vector<RegisterLine> lines;
    RegisterSums sums;
};

struct Register {
    std::vector<RegisterDocument> documents;
    RegisterSums totals;
    std::array<Currency, 10> payments{};
    // Total sales: line totals and both taxes over all lines.
    Currency totalSales() const { return totals.total + totals.tax1 + totals.tax2; }
};

// The company settings a register prints with.
struct RegisterSettings {
    ledger::CompanyCurrencies currencies;
    std::array<QString, 10> paymentNames; // Ctrl_pmt_name1 .. 10, trimmed
    int taxSystem = 0;
    QString firstStore; // Ivmag_store_number of the first store, empty without stores
    QDate yearStart;    // FromDate of the first period range
};

// The data module of the document register: reads the company settings and the documents of
// a selection; it never writes.
class Tfa03_dm {
public:
    explicit Tfa03_dm(const QString& companyConnection);
    explicit Tfa03_dm(Connection& company);

    void open();
    const RegisterSettings& settings() const { return m_settings; }
    Connection& connection() { return *m_company; }

    // The documents of a selection with their lines, values and sums; throws orvel::Error
    // for a selection checkSelection refuses.
    Register read(const RegisterSelection& s);

private:
    std::optional<Connection> m_own;
    Connection* m_company;
    RegisterSettings m_settings;
};

} // namespace orvel::invoicing
