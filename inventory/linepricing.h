#pragma once

#include "foundation/connection.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace orvel::inventory {

// The priced columns of one document line, as the invoice entry holds them while a line is
// typed; the entry copies them to and from its line work row.
struct PricedLine {
    QString line; // line code (padded to three characters when looked up)
    QString item;
    bool kit = false;
    bool core = false;
    double qtyOrder = 0;
    double qtyShip = 0;
    double price = 0;
    double discount = 0;
    int salesAccount = 0;
    std::array<bool, 12> taxCodes{}; // Fadet_tax1_code .. Fadet_tax12_code
    QString fedTaxRate;              // Fadet_fed_tax_rate
    QString gstFlexRate;             // fadet_gst_flex_rate
    QString hstFlexRate;             // fadet_hst_flex_rate
};

// A special-price row (faps): nine formulas with the upper quantities of their bands.
struct SpecialPriceRow {
    QString client, line, item;
    std::array<QString, 9> formulas;
    std::array<int, 9> volumes{};
};

// The band of a quantity among nine volumes (1 to 9): band 1 up to vol1; band N (2 to 8)
// above vol(N-1) and below volN + 1, so 10.5 falls in the band of volume 10; band 9 from vol9
// on. Nothing when the quantity falls in no band (volumes not ascending).
std::optional<int> quantityBand(double quantity, const std::array<int, 9>& volumes);

// The number of the formula of a special-price row for a price list and a quantity (1 to 9),
// or nothing when none applies. With formula 1 set, all volumes 0 choose by the price list
// (0 or 1 gives 1, 2 to 8 that number, any other 9) and otherwise the quantity band decides;
// with formula 1 empty the document client's price list (1 to 9) numbers it.
std::optional<int> specialPriceFormula(const SpecialPriceRow& row, int priceList, double quantity,
                                       int documentPriceList);

// Weighted average cost of the five layers of a product's stock row in a store: the sum of
// quantity times cost over the sum of quantities; nothing when there is no stock row or the
// quantities sum to 0.
std::optional<double> averageLayerCost(Connection& company, const QString& line,
                                       const QString& item, int store);

// The variables of a price formula for a product: C (standard cost), P1 to P9 (the prices),
// CA and CM (the average layer cost in the store). A product not on file answers 0 for every
// name when `zeroWithoutProduct` (the special-price screen's test), else fails.
std::optional<double> evaluatePriceFormula(Connection& company, const QString& formula,
                                           const QString& line, const QString& item, int store,
                                           bool zeroWithoutProduct = false);

// A product's figures that a price formula reads: C, P1 to P9, and CA and CM (the average
// cost of a stock row; 0 when there is none or its quantities sum to 0).
struct FormulaFigures {
    double cost = 0;
    std::array<double, 9> prices{};
    double averageCost = 0;
};
// The figures of a product (nothing when it is not on file).
std::optional<FormulaFigures> readFormulaFigures(Connection& company, const QString& line,
                                                 const QString& item);
// A price formula over figures already read (a list prices many rows of one product).
std::optional<double> evaluatePriceFormula(const QString& formula, const FormulaFigures& figures);

// The names of price levels 1 to 9 (Ctrl_pl_name1 .. 5 of the company row, Ivctrl_pl_name6 .. 9
// of the inventory control row), trimmed; empty where the row is missing.
QStringList readPriceLevelNames(Connection& company);

// The price unit of a product as a factor of its line totals: `Ivprod_price_unit` when it is
// not 0, else 1 (a product priced by the dozen has 12).
double priceUnitFactor(double priceUnit);
// The total of a purchase line: cost price x quantity x (1 - discount / 100) x the price unit
// factor, kept to cents by the currency field's rule (halves to even). Every writer of a
// purchase line's total uses it, so an order's total is the sum of its lines.
double purchaseLineTotal(double price, double quantity, double discount, double priceUnit);

// Pricing of document lines (special prices, product prices and breaks) and a new line's
// defaults. The document's client, charge-to client and store are set first; the entry calls
// priceLine, then setLineQuantityDefaults, then setLineProductDefaults when a product is
// entered, priceLine when the quantity ordered changes, and priceLine and
// setLineProductDefaults on every line when the charge-to client changes.
class LinePricing {
public:
    explicit LinePricing(Connection& company);

    // Reads both client records and the company's tax system. A client not on file counts
    // as price list 0, no discount and no tax flags.
    void setDocument(const QString& client, const QString& chargeTo, int store);
    // The document client's tax flags as read by setDocument: Cli_tax_fed, Cli_tax_pro, then
    // Cli_tax3 .. Cli_tax12.
    std::array<bool, 12> clientTaxes() const;

    // What pricing reads of a line's product (its prices and breaks, its tax defaults) and the
    // special-price rows of each step of the search, read ahead so that an entry's reads of a
    // line go in one round trip (Connection::readTogether).
    struct Reads {
        struct Product {
            double cost = 0;
            std::array<double, 9> prices{};
            std::array<int, 9> volumes{};
            QString fedTaxRate, gstFlexRate, hstFlexRate;
            int salesAccount = 0;
            std::array<bool, 12> taxes{}; // Ivprod_tax1 .. Ivprod_tax12
        };
        std::optional<Product> product;
        std::array<std::optional<SpecialPriceRow>, 6> specialPrices; // by step of the search
    };
    // The statements that read them for a product's codes as a line holds them, for the
    // document set last; `into` lives until they ran. Codes that name the product only as the
    // key columns compare them (the case of letters) find the same rows: the special prices,
    // the product and its stock rows compare their codes alike.
    std::vector<KeptRead> reads(const QString& line, const QString& item, Reads& into) const;

    // The special-price search (charge-to client's product, line and catalogue rows, then the
    // document client's) and its formula, else the product's price. Kit and core lines keep
    // their price.
    void priceLine(PricedLine& line);
    // priceLine from the reads of the line's product.
    void priceLine(PricedLine& line, const Reads& reads);
    // The product's price: quantity breaks when vol1 or vol2 is set, else the document
    // client's price list; 0 for a product not on file.
    void priceFromProduct(PricedLine& line);
    // Price level 1 to 9 of the line's product (the price-list menu); the discount stays.
    void priceFromLevel(PricedLine& line, int level);
    // Discount of the charge-to client, quantities 1 (not for kit or core lines).
    void setLineQuantityDefaults(PricedLine& line);
    // Tax-rate codes of the product; sales account and tax flags (not for kit or core lines).
    void setLineProductDefaults(PricedLine& line);
    void setLineProductDefaults(PricedLine& line, const Reads& reads);

    // The special-price row of a client and codes (blank codes searched as one space).
    std::optional<SpecialPriceRow> findSpecialPrice(const QString& client, const QString& line,
                                                    const QString& item);

private:
    struct Client {
        int priceList = 0;
        double discount = 0;
        bool taxFed = false, taxPro = false;
        std::array<bool, 12> vatTaxes{}; // Cli_tax3 .. Cli_tax12 at indexes 2 .. 11
    };
    // The statement that reads a client into `into` (a client not on file leaves it as made).
    static KeptRead clientRead(const QString& code, Client& into);
    void applyPriceFormula(PricedLine& line, const SpecialPriceRow& row, int priceList,
                           const std::optional<Reads::Product>& product);
    void priceFromProduct(PricedLine& line, const std::optional<Reads::Product>& product);
    // The steps of the special-price search in their order: the client searched, whether by
    // the line code and by the item code, and the price list of the step's client.
    struct SearchStep {
        QString client;
        bool byLine = false, byItem = false;
        int priceList = 0;
    };
    std::array<SearchStep, 6> searchSteps() const;

    Connection& m_company;
    Client m_client, m_chargeTo;
    QString m_clientCode, m_chargeToCode;
    int m_store = 0;
    int m_taxSystem = 0;
};

} // namespace orvel::inventory
