/*
 * Works out the price, discount, tax flags and other product defaults of a document line.
 * setDocument comes first: it loads the client, the charge-to client and the tax system that the
 * later steps use. Pricing then reads the product and its special prices together, takes the first
 * special price found in the order of searchSteps, and falls back to the product's own prices.
 * Special prices are formulas over the product's cost and prices, chosen by quantity or price
 * list. The overloads that take Reads let a caller fetch first and price afterwards.
 */
#include "inventory/linepricing.h"

#include "foundation/formula.h"
#include "foundation/money.h"
#include "inventory/fa01_dm.h"
#include "inventory/productkey.h"

#include <QSqlQuery>

namespace orvel::inventory {

namespace {

// The columns of the product that pricing reads, in this order: its cost, prices and
// breaks, then the defaults of a new line (tax-rate codes, sales account, tax flags).
const char* const kProductPricingColumns =
    "Ivprod_std_cost, Ivprod_price1, Ivprod_price2, Ivprod_price3, Ivprod_price4, "
    "Ivprod_price5, Ivprod_price6, Ivprod_price7, Ivprod_price8, Ivprod_price9, Ivprod_vol1, "
    "Ivprod_vol2, Ivprod_vol3, Ivprod_vol4, Ivprod_vol5, Ivprod_vol6, Ivprod_vol7, Ivprod_vol8, "
    "Ivprod_vol9, Ivprod_fed_tax_rate, Ivprod_gst_flex_rate, Ivprod_hst_flex_rate, "
    "Ivprod_sales_accnt, Ivprod_tax1, Ivprod_tax2, Ivprod_tax3, Ivprod_tax4, Ivprod_tax5, "
    "Ivprod_tax6, Ivprod_tax7, Ivprod_tax8, Ivprod_tax9, Ivprod_tax10, Ivprod_tax11, "
    "Ivprod_tax12";

using ProductPrices = LinePricing::Reads::Product;

// Describes the read without running it. The callback fills `into` by reference, so that object
// must live until the read is done.
KeptRead productPricesRead(const QString& line, const QString& item,
                           std::optional<ProductPrices>& into) {
    return {QStringLiteral("SELECT %1 FROM ivprod WHERE Ivprod_line_code = ? AND "
                           "Ivprod_item_code = ?")
                .arg(QLatin1String(kProductPricingColumns)),
            {padLineCode(line), item}, [&into](QSqlQuery& q) {
                // Cleared first, so a product not on file leaves nothing of an earlier read
                // behind.
                into.reset();
                if (!q.next())
                    return;
                ProductPrices p;
                p.cost = q.value(0).toDouble();
                // Positions follow kProductPricingColumns: 0 is the cost, 1 to 9 the prices, 10 to
                // 18 the volumes, 19 to 22 the rates and account, 23 to 34 the tax flags. A column
                // added in the middle moves all those after it.
                for (int i = 0; i < 9; ++i) {
                    p.prices[i] = q.value(1 + i).toDouble();
                    p.volumes[i] = q.value(10 + i).toInt();
                }
                p.fedTaxRate = q.value(19).toString();
                p.gstFlexRate = q.value(20).toString();
                p.hstFlexRate = q.value(21).toString();
                p.salesAccount = q.value(22).toInt();
                for (int i = 0; i < 12; ++i)
                    p.taxes[i] = q.value(23 + i).toInt() != 0;
                into = p;
            }};
}

std::optional<ProductPrices> readProductPrices(Connection& company, const QString& line,
                                               const QString& item) {
    std::optional<ProductPrices> p;
    company.readTogether({productPricesRead(line, item, p)});
    return p;
}

// The columns of a special-price row, in the order specialPriceRow reads them.
const char* const kSpecialPriceColumns =
    "Faps_price1, Faps_price2, Faps_price3, Faps_price4, Faps_price5, Faps_price6, Faps_price7, "
    "Faps_price8, Faps_price9, Faps_vol1, Faps_vol2, Faps_vol3, Faps_vol4, Faps_vol5, "
    "Faps_vol6, Faps_vol7, Faps_vol8, Faps_vol9, Faps_line_code, Faps_item_code";

// `first` is the position of the first price column: 0 for a plain select, 1 when a step number
// comes before it. The client is not among the columns, so the caller passes it in.
SpecialPriceRow specialPriceRow(const QSqlQuery& q, int first, const QString& client) {
    SpecialPriceRow row;
    row.client = client;
    row.line = q.value(first + 18).toString();
    row.item = q.value(first + 19).toString();
    for (int i = 0; i < 9; ++i) {
        row.formulas[i] = q.value(first + i).toString();
        row.volumes[i] = q.value(first + 9 + i).toInt();
    }
    return row;
}

// A formula over a product's prices read (nothing when not on file), CA and CM read when named.
std::optional<double> evaluateOverProduct(Connection& company, const QString& formula,
                                          const std::optional<ProductPrices>& product,
                                          const QString& line, const QString& item, int store,
                                          bool zeroWithoutProduct) {
    return evaluateFormula(formula, [&](const QString& name) -> std::optional<double> {
        // Names are checked before the product, so an unknown name has no value even when
        // zeroWithoutProduct gives 0 for the known ones.
        const bool known =
            name == QLatin1String("C") || name == QLatin1String("CA") ||
            name == QLatin1String("CM") ||
            (name.size() == 2 && name[0] == u'P' && name[1] >= u'1' && name[1] <= u'9');
        if (!known)
            return std::nullopt;
        if (!product)
            return zeroWithoutProduct ? std::optional<double>(0) : std::nullopt;
        if (name == QLatin1String("C"))
            return product->cost;
        // P1 to P9 map to positions 0 to 8, so P3 reads prices[2].
        if (name[0] == u'P')
            return product->prices[name[1].digitValue() - 1];
        // CA and CM both end here and query the stock row when the formula asks for them, which
        // spares the other formulas that read.
        return averageLayerCost(company, line, item, store);
    });
}

} // namespace

// Finds which of nine prices a quantity earns, each volume being the top of its band. With volumes
// 10, 20 and 30, a quantity of 10 is band 1, 20.5 is band 2 and 21 is band 3.
std::optional<int> quantityBand(double quantity, const std::array<int, 9>& volumes) {
    if (quantity <= volumes[0])
        return 1;
    // The upper test adds 1 so that a fraction above a whole volume stays in the lower band. 20.5
    // fits bands 2 and 3 here, and the loop returns the lower one.
    for (int n = 2; n <= 8; ++n)
        if (quantity > volumes[n - 2] && quantity < volumes[n - 1] + 1)
            return n;
    if (quantity >= volumes[8])
        return 9;
    // Callers take no band as a reason to leave the line's price unchanged.
    return std::nullopt;
}

// Returns the number, 1 to 9, of the formula to use. A blank first formula defers to the
// document's price list, whose own formula may be blank too; applyPriceFormula then turns to the
// product's prices.
std::optional<int> specialPriceFormula(const SpecialPriceRow& row, int priceList, double quantity,
                                       int documentPriceList) {
    if (row.formulas[0].trimmed().isEmpty()) {
        if (documentPriceList >= 1 && documentPriceList <= 9)
            return documentPriceList;
        return std::nullopt;
    }
    // Summed in a wider type, since nine int volumes could overflow an int.
    long long volumes = 0;
    for (int v : row.volumes)
        volumes += v;
    // Without volumes the price list chooses: 0 and 1 give formula 1, 2 to 8 their own number, and
    // other values formula 9.
    if (volumes <= 0) {
        if (priceList == 0 || priceList == 1)
            return 1;
        if (priceList >= 2 && priceList <= 8)
            return priceList;
        return 9;
    }
    return quantityBand(quantity, row.volumes);
}

// Averages the cost of the five stock layers of one store, weighted by quantity. Layers of 2 at 10
// and 3 at 20 give 80 / 5 = 16.
std::optional<double> averageLayerCost(Connection& company, const QString& line,
                                       const QString& item, int store) {
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Ivinv_qty1, Ivinv_qty2, Ivinv_qty3, Ivinv_qty4, Ivinv_qty5, "
                       "Ivinv_cost1, Ivinv_cost2, Ivinv_cost3, Ivinv_cost4, Ivinv_cost5 FROM ivinv "
                       "WHERE Ivinv_Line_Code = ? AND Ivinv_item_code = ? AND Ivinv_store = ?"),
        {padLineCode(line), item, store});
    if (!q.next())
        return std::nullopt;
    double quantity = 0, value = 0;
    for (int i = 0; i < 5; ++i) {
        quantity += q.value(i).toDouble();
        value += q.value(i).toDouble() * q.value(5 + i).toDouble();
    }
    // A total quantity of 0 has no average and would divide by zero, so it counts as no cost, like
    // a missing stock row.
    if (quantity == 0)
        return std::nullopt;
    return value / quantity;
}

std::optional<double> evaluatePriceFormula(Connection& company, const QString& formula,
                                           const QString& line, const QString& item, int store,
                                           bool zeroWithoutProduct) {
    return evaluateOverProduct(company, formula, readProductPrices(company, line, item), line,
                               item, store, zeroWithoutProduct);
}

// No store comes in, so no stock layers are read and the last figure starts at 0. A caller whose
// formulas use CA or CM has to supply the average cost.
std::optional<FormulaFigures> readFormulaFigures(Connection& company, const QString& line,
                                                 const QString& item) {
    const std::optional<ProductPrices> product = readProductPrices(company, line, item);
    if (!product)
        return std::nullopt;
    return FormulaFigures{product->cost, product->prices, 0};
}

// Works from figures already read and needs no connection, which suits running many formulas over
// one product.
std::optional<double> evaluatePriceFormula(const QString& formula, const FormulaFigures& figures) {
    return evaluateFormula(formula, [&](const QString& name) -> std::optional<double> {
        if (name == QLatin1String("C"))
            return figures.cost;
        if (name == QLatin1String("CA") || name == QLatin1String("CM"))
            return figures.averageCost;
        if (name.size() == 2 && name[0] == u'P' && name[1] >= u'1' && name[1] <= u'9')
            return figures.prices[name[1].digitValue() - 1];
        return std::nullopt;
    });
}

// Returns nine names whatever is on file, with blanks for a missing control row, so the name of
// level n is at position n - 1.
QStringList readPriceLevelNames(Connection& company) {
    QStringList names;
    QSqlQuery c = company.exec(
        QStringLiteral("SELECT Ctrl_pl_name1, Ctrl_pl_name2, Ctrl_pl_name3, Ctrl_pl_name4, "
                       "Ctrl_pl_name5 FROM ctrl ORDER BY Ctrl_record_no"));
    const bool hasCtrl = c.next();
    for (int i = 0; i < 5; ++i)
        names << (hasCtrl ? c.value(i).toString().trimmed() : QString());
    QSqlQuery iv = company.exec(QStringLiteral(
        "SELECT Ivctrl_pl_name6, Ivctrl_pl_name7, Ivctrl_pl_name8, Ivctrl_pl_name9 FROM ivctrl"));
    const bool hasIvctrl = iv.next();
    for (int i = 0; i < 4; ++i)
        names << (hasIvctrl ? iv.value(i).toString().trimmed() : QString());
    return names;
}

LinePricing::LinePricing(Connection& company) : m_company(company) {}

// A client not on file leaves `into` untouched, so the caller must pass one that has been reset.
KeptRead LinePricing::clientRead(const QString& code, Client& into) {
    return {QStringLiteral("SELECT Cli_price_list, Cli_discount, Cli_tax_fed, Cli_tax_pro, "
                           "Cli_tax3, Cli_tax4, Cli_tax5, Cli_tax6, Cli_tax7, Cli_tax8, Cli_tax9, "
                           "Cli_tax10, Cli_tax11, Cli_tax12 FROM cli WHERE Cli_code = ?"),
            {code}, [&into](QSqlQuery& q) {
                if (!q.next())
                    return;
                into.priceList = q.value(0).toInt();
                into.discount = q.value(1).toDouble();
                into.taxFed = q.value(2).toInt() != 0;
                into.taxPro = q.value(3).toInt() != 0;
                // Cli_tax3 is column 4 and goes to vatTaxes[2]. Positions 0 and 1 are not filled
                // here; clientTaxes puts the federal and provincial flags there.
                for (int i = 2; i < 12; ++i)
                    into.vatTaxes[i] = q.value(2 + i).toInt() != 0;
            }};
}

// Must run before lines are priced or given defaults. An empty charge-to code means the client
// pays for itself.
void LinePricing::setDocument(const QString& client, const QString& chargeTo, int store) {
    m_clientCode = client;
    m_chargeToCode = chargeTo.isEmpty() ? client : chargeTo;
    // Reset before reading, because a client or control row that is missing would otherwise leave
    // the figures of the previous document.
    m_client = Client();
    m_chargeTo = Client();
    m_store = store;
    m_taxSystem = 0;
    // Both clients and the company's tax system in one round trip.
    std::vector<KeptRead> reads{
        clientRead(m_clientCode, m_client),
        {QStringLiteral("SELECT Ctrl_TaxSystem FROM ctrl ORDER BY Ctrl_record_no"),
         {},
         [this](QSqlQuery& q) {
             if (q.next())
                 m_taxSystem = q.value(0).toInt();
         }}};
    if (m_chargeToCode != m_clientCode)
        reads.push_back(clientRead(m_chargeToCode, m_chargeTo));
    m_company.readTogether(reads);
    // The copy has to wait until the reads are done, as m_client is filled by them.
    if (m_chargeToCode == m_clientCode)
        m_chargeTo = m_client;
}

std::array<bool, 12> LinePricing::clientTaxes() const {
    std::array<bool, 12> taxes = m_client.vatTaxes;
    taxes[0] = m_client.taxFed;
    taxes[1] = m_client.taxPro;
    return taxes;
}

// Looks up one exact combination of client, line and item, without the wider steps that priceLine
// tries.
std::optional<SpecialPriceRow>
LinePricing::findSpecialPrice(const QString& client, const QString& line, const QString& item) {
    std::optional<SpecialPriceRow> row;
    m_company.readPrepared(QStringLiteral("SELECT %1 FROM faps WHERE Faps_client = ? AND "
                                          "Faps_line_code = ? AND Faps_item_code = ?")
                               .arg(QLatin1String(kSpecialPriceColumns)),
                           {client, specialPriceLineCode(line), specialPriceItemCode(item)},
                           [&](const QSqlQuery& q) { row = specialPriceRow(q, 0, client); });
    return row;
}

// The order decides which special price wins: the charge-to client before the document's client
// and, within each, both codes, then one code, then none. The position of a step is also its index
// in Reads::specialPrices, so reads() and priceLine must use the same order.
std::array<LinePricing::SearchStep, 6> LinePricing::searchSteps() const {
    return {SearchStep{m_chargeToCode, true, true, m_chargeTo.priceList},
            SearchStep{m_chargeToCode, true, false, m_chargeTo.priceList},
            SearchStep{m_chargeToCode, false, false, m_chargeTo.priceList},
            SearchStep{m_clientCode, true, true, m_client.priceList},
            SearchStep{m_clientCode, true, false, m_client.priceList},
            SearchStep{m_clientCode, false, false, m_client.priceList}};
}

// Builds the reads for one line without running them. Their callbacks write to `into`, which must
// outlive them, and the search uses the clients of the last setDocument.
std::vector<KeptRead> LinePricing::reads(const QString& line, const QString& item,
                                         Reads& into) const {
    std::vector<KeptRead> out{productPricesRead(line, item, into.product)};
    // One statement for the steps of the search, each row numbered by its step. A blank code
    // is searched by the steps of the blank codes only; with the charge-to client the
    // document's, the last three steps would read the rows of the first three again.
    const std::array<SearchStep, 6> steps = searchSteps();
    QStringList branches;
    QVariantList params;
    QStringList clients;
    for (size_t i = 0; i < steps.size(); ++i) {
        const SearchStep& step = steps[i];
        // Added before the skips below, so that clients.at(step) still matches the step number
        // when some steps have no branch.
        clients << step.client;
        if ((step.byLine && line.trimmed().isEmpty()) || (step.byItem && item.trimmed().isEmpty()))
            continue;
        if (i >= 3 && m_clientCode == m_chargeToCode)
            continue;
        branches << QStringLiteral("SELECT %1, %2 FROM faps WHERE Faps_client = ? AND "
                                   "Faps_line_code = ? AND Faps_item_code = ?")
                        .arg(i)
                        .arg(QLatin1String(kSpecialPriceColumns));
        // Three values for the three marks of the branch just added; both lists must grow
        // together.
        params << step.client << specialPriceLineCode(step.byLine ? line : QString())
               << specialPriceItemCode(step.byItem ? item : QString());
    }
    // The callback writes the rows it finds and no others, so old rows are cleared here.
    for (std::optional<SpecialPriceRow>& row : into.specialPrices)
        row.reset();
    if (!branches.isEmpty())
        out.push_back({branches.join(QStringLiteral(" UNION ALL ")), params,
                       [&into, clients](QSqlQuery& q) {
                           while (q.next()) {
                               // UNION ALL promises no order of rows, so the step number selected
                               // with each row tells where it belongs.
                               const int step = q.value(0).toInt();
                               if (step >= 0 && step < int(into.specialPrices.size()))
                                   into.specialPrices[size_t(step)] =
                                       specialPriceRow(q, 1, clients.at(step));
                           }
                       }});
    return out;
}

void LinePricing::priceLine(PricedLine& line) {
    if (line.kit || line.core)
        return;
    Reads reads;
    // Needs `this->` because the local variable hides the method of the same name.
    m_company.readTogether(this->reads(line.line, line.item, reads));
    priceLine(line, reads);
}

// Prices from reads already done, which must belong to this line's codes and the current document.
// Kits and cores keep the price they have.
void LinePricing::priceLine(PricedLine& line, const Reads& reads) {
    if (line.kit || line.core)
        return;
    const std::array<SearchStep, 6> steps = searchSteps();
    for (size_t i = 0; i < steps.size(); ++i) {
        const SearchStep& step = steps[i];
        if ((step.byLine && line.line.trimmed().isEmpty()) ||
            (step.byItem && line.item.trimmed().isEmpty()))
            continue; // a blank code is searched by the steps of the blank codes
        const std::optional<SpecialPriceRow>& row = reads.specialPrices[i];
        if (!row)
            continue;
        // The first row found ends the search, even if its formula yields no value. The discount
        // goes to 0 as well, so a special price is not discounted again.
        applyPriceFormula(line, *row, step.priceList, reads.product);
        line.discount = 0;
        return;
    }
    priceFromProduct(line, reads.product);
}

void LinePricing::applyPriceFormula(PricedLine& line, const SpecialPriceRow& row, int priceList,
                                    const std::optional<Reads::Product>& product) {
    // The step's price list serves a row without volumes; the document client's list serves a row
    // whose first formula is blank.
    const std::optional<int> number =
        specialPriceFormula(row, priceList, line.qtyOrder, m_client.priceList);
    const QString formula = number ? row.formulas[*number - 1].trimmed() : QString();
    if (!number && !row.formulas[0].trimmed().isEmpty())
        return; // a quantity in no band (volumes not ascending): the price stays
    if (formula.isEmpty()) {
        priceFromProduct(line, product);
        return;
    }
    // A formula without a value, for instance over a product not on file, leaves the price as it
    // was.
    if (const std::optional<double> value =
            evaluateOverProduct(m_company, formula, product, line.line, line.item, m_store, false))
        line.price = *value;
}

void LinePricing::priceFromProduct(PricedLine& line) {
    priceFromProduct(line, readProductPrices(m_company, line.line, line.item));
}

void LinePricing::priceFromProduct(PricedLine& line, const std::optional<Reads::Product>& product) {
    // A product not on file sets the price to 0, whereas priceFromLevel leaves it alone.
    if (!product) {
        line.price = 0;
        return;
    }
    // A first or second volume other than 0 means the product sells by quantity, and the client's
    // price list is then ignored.
    if (product->volumes[0] != 0 || product->volumes[1] != 0) {
        if (const std::optional<int> band = quantityBand(line.qtyOrder, product->volumes))
            line.price = product->prices[*band - 1];
        return;
    }
    // The list is that of the document's client, not of the charge-to client. A list outside 0 to
    // 9 changes nothing.
    const int list = m_client.priceList;
    if (list == 0 || list == 1)
        line.price = product->prices[0];
    else if (list >= 2 && list <= 9)
        line.price = product->prices[list - 1];
}

// Takes the price of a given level directly, without special prices or quantity breaks. A level
// outside 1 to 9 changes nothing.
void LinePricing::priceFromLevel(PricedLine& line, int level) {
    if (level < 1 || level > 9)
        return;
    if (const std::optional<ProductPrices> product =
            readProductPrices(m_company, line.line, line.item))
        line.price = product->prices[level - 1];
}

// Meant to come before pricing: priceLine prices by qtyOrder and clears the discount for a special
// price, which a later call here would put back.
void LinePricing::setLineQuantityDefaults(PricedLine& line) {
    if (line.kit || line.core)
        return;
    line.discount = m_chargeTo.discount;
    line.qtyOrder = 1;
    line.qtyShip = line.qtyOrder;
}

void LinePricing::setLineProductDefaults(PricedLine& line) {
    Reads reads;
    m_company.readTogether({productPricesRead(line.line, line.item, reads.product)});
    setLineProductDefaults(line, reads);
}

void LinePricing::setLineProductDefaults(PricedLine& line, const Reads& reads) {
    if (!reads.product)
        return;
    const Reads::Product& p = *reads.product;
    line.fedTaxRate = p.fedTaxRate;
    line.gstFlexRate = p.gstFlexRate;
    line.hstFlexRate = p.hstFlexRate;
    // Kits and cores take the rate codes above but keep their own sales account and tax flags.
    if (line.kit || line.core)
        return;
    line.salesAccount = p.salesAccount;
    // A tax applies when both client and product carry it. The first two flags come from the
    // charge-to client, the other ten from the document's client.
    line.taxCodes[0] = m_chargeTo.taxFed && p.taxes[0];
    line.taxCodes[1] = m_chargeTo.taxPro && p.taxes[1];
    // With a tax system of 0, flags 3 to 12 are not cleared but stay as the line had them.
    if (m_taxSystem != 0)
        for (int n = 3; n <= 12; ++n)
            line.taxCodes[n - 1] = m_client.vatTaxes[n - 1] && p.taxes[n - 1];
}

// A unit of 0 counts as 1, so a line without a price unit does not total 0.
double priceUnitFactor(double priceUnit) {
    return priceUnit != 0 ? priceUnit : 1.0;
}

// The discount is a percentage, and rounding comes once, at the end. A price of 250 for 40 at 10
// percent off with a unit of 0.01 gives 250 * 40 * 0.9 * 0.01 = 90.
double purchaseLineTotal(double price, double quantity, double discount, double priceUnit) {
    return RoundCurrencyField(price * quantity * (1 - discount * 0.01) *
                              priceUnitFactor(priceUnit));
}

} // namespace orvel::inventory
