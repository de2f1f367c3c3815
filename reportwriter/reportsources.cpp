/*
 * Opens the record sources that reports read: ledger accounts, clients or suppliers, and
 * inventory. Each opener prepares a read-only query, adds calculated fields, sets the handler that
 * fills them row by row with converted amounts, and only then opens the dataset and wraps it in a
 * ReportSource. Ledger and partner selections run as a filter on each row, while inventory
 * selections become conditions of the SQL text. Handlers and filters run after the opener has
 * returned, so they hold copies of the options or refer to static tables. ReportSource then serves
 * values, and texts formatted by masks kept per field name.
 */
#include "reportwriter/reportsources.h"

#include "foundation/coderange.h"
#include "foundation/connection.h"
#include "foundation/numbermask.h"
#include "foundation/yearlists.h"

#include <limits>

namespace orvel::reportwriter {

namespace {

using Wide = Currency::Wide;

// An amount to four decimals times a quantity to four decimals, kept to four decimals.
Currency times(Currency a, Currency b) {
    // Both raw numbers carry the scale, so the product carries it twice and is divided by it once:
    // 2.5 times 1.25 is 25000 * 12500 / 10000 = 31250, that is 3.125. The product is formed in the
    // wide type, since it can outgrow the raw one.
    return Currency::divide(Wide(a.raw()) * b.raw(), Currency::Scale, Rounding::HalfToEven);
}

Currency amountOf(const Dataset& d, const QString& field) {
    return d.field(field).asCurrency();
}

// Four decimals of a column held as a floating-point number.
Currency decimalOf(const Dataset& d, const QString& field) {
    return Currency::fromVariant(d.field(field).value());
}

void addMoney(Dataset& d, const QString& name) {
    d.addCalculatedField(name, FieldType::Money);
}

std::unique_ptr<Dataset> readOnlyQuery(Connection& company, const QString& sql,
                                       const QVariantList& params = {}) {
    // Handed back unopened, so that the caller can still add calculated fields, a handler and a
    // filter before the first row is read.
    auto d = std::make_unique<Dataset>(company);
    d->setQuery(sql, params);
    d->setReadOnly(true);
    d->setUnidirectional(true);
    return d;
}

// The active choice: 0 takes what is not inactive, 1 what is, 2 everything.
bool activeChoiceTakes(int choice, bool inactive) {
    switch (choice) {
    case 0:
        return !inactive;
    case 1:
        return inactive;
    default:
        return true;
    }
}

// A whole-number bound typed in a box: blank gives none, text that is no number the open end.
std::optional<qint64> accountBound(const QString& text, qint64 open) {
    const QString t = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // The result has three cases: empty text sets no bound at all, "4000" sets 4000, and "40x"
    // gives the open end passed by the caller.
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    return ok ? v : open;
}

// An amount bound typed in a box: text that is no number is the open end.
Currency amountBound(const QString& text, Currency open) {
    return Currency::parse(text.trimmed()).value_or(open);
}

bool accountTypeTakes(int choice, const QString& type) {
    // Only the first letter decides, and only in upper case. An account without a type gets a null
    // character, which fits none of the choices 1 to 5 but still passes when no choice is made.
    const QChar first = type.isEmpty() ? QChar() : type.at(0);
    switch (choice) {
    case 1:
        return first == u'A';
    case 2:
        return first == u'L' || first == u'P';
    case 3:
        return first == u'C';
    case 4:
        return first == u'R';
    case 5:
        return first == u'E' || first == u'D';
    default:
        return true;
    }
}

// The calculated amounts of the clients and the suppliers: name, column.
struct PartnerAmount {
    const char* name;
    const char* column;
};

// One routine for both tables: `clients` picks the table, the column prefix, the sort columns and
// the amounts. The two tables name their columns alike after the prefix, apart from the sales and
// purchase ones, which are chosen one by one.
std::unique_ptr<ReportSource> openPartnerSource(Connection& company, bool clients,
                                                const PartnerSelection& s,
                                                const ReportCurrency& currency) {
    static const char* const clientOrder[] = {"Cli_code", "Cli_name", "Cli_salesrep", "Cli_tel",
                                              "Cli_terr"};
    static const char* const supplierOrder[] = {"Sup_code", "Sup_name", "Sup_tel", "Sup_terr"};
    static const PartnerAmount clientAmounts[] = {{"credit_limit", "Cli_credit_limit"},
                                                  {"current_bal", "Cli_current_bal"},
                                                  {"last_sale", "Cli_last_sale"},
                                                  {"sales_mth", "Cli_sales_mth"},
                                                  {"sales_ytd", "Cli_sales_ytd"}};
    static const PartnerAmount supplierAmounts[] = {{"credit_limit", "Sup_credit_limit"},
                                                    {"current_bal", "Sup_current_bal"},
                                                    {"last_purch", "Sup_last_purch"},
                                                    {"purch_mth", "Sup_purch_mth"},
                                                    {"purch_ytd", "Sup_purch_ytd"}};
    const QString p = clients ? QStringLiteral("Cli_") : QStringLiteral("Sup_");
    // These counts have to match the lengths of clientOrder and supplierOrder, because the sort
    // number indexes them directly. A number outside the range falls back to 0.
    const int orders = clients ? 5 : 4;
    const int sort = s.sort >= 0 && s.sort < orders ? s.sort : 0;
    QString sql = clients ? QStringLiteral("SELECT * FROM cli") : QStringLiteral("SELECT * FROM sup");
    // Sort 0 adds no ORDER BY, so the rows come as the database gives them. The other sorts add
    // the code as second key, which fixes the order of rows with equal names, salesreps,
    // telephones or territories.
    if (sort > 0)
        sql += QStringLiteral(" ORDER BY ") +
               QLatin1String(clients ? clientOrder[sort] : supplierOrder[sort]) +
               QStringLiteral(", ") + p + QStringLiteral("code");
    auto d = readOnlyQuery(company, sql);
    // Both arrays must have the same length: only then do they share one type, and the reference
    // keeps the size that the loops need.
    const auto& amounts = clients ? clientAmounts : supplierAmounts;
    for (const PartnerAmount& a : amounts)
        addMoney(*d, QLatin1String(a.name));
    // The handler outlives this call. `amounts` may be held by reference because both arrays are
    // static; the currency and the prefix are copied.
    d->OnCalcFields = [&amounts, currency, p](Dataset& row) {
        // Partners have their own currency, so each row is converted from the one it names.
        const int from = row.field(p + QStringLiteral("currency")).asInteger();
        for (const PartnerAmount& a : amounts)
            row.field(QLatin1String(a.name))
                .setValue(QVariant::fromValue(
                    currency.convert(from, Currency::fromVariant(row.value(QLatin1String(a.column))))));
    };
    // Parsed once here instead of for each row. A lower bound that cannot be read becomes 0, so
    // partners with a negative year-to-date amount then drop out.
    const Currency fromYtd = amountBound(s.fromYtd, Currency());
    const Currency toYtd = amountBound(s.toYtd, Currency::fromUnits(999999999));
    // Every test must pass for a row to be kept. The tests read the table's columns and not the
    // calculated fields, so they don't depend on OnCalcFields having run.
    d->setFilter([s, clients, p, fromYtd, toYtd](Dataset& row) {
        const bool inactive = row.field(p + QStringLiteral("inactive")).asBool();
        if (!activeChoiceTakes(s.active, inactive))
            return false;
        if (!textInRange(row.field(p + QStringLiteral("code")).asString(), s.fromCode, s.toCode))
            return false;
        if (clients && !textInRange(row.field(QStringLiteral("Cli_salesrep")).asString(),
                                    s.fromSalesrep, s.toSalesrep))
            return false;
        if (s.dateRange) {
            const QDate last = row.field(clients ? QStringLiteral("Cli_date_last_sale")
                                                 : QStringLiteral("Sup_date_last_purch"))
                                   .asDate();
            // Both end dates are included. A partner without a last sale or purchase date is
            // dropped as soon as a date range is asked for.
            if (!last.isValid() || s.fromDate > last || s.toDate < last)
                return false;
        }
        // Compared as stored, in the partner's own currency, whatever currency the report prints
        // in.
        const Currency ytd = row.field(clients ? QStringLiteral("Cli_sales_ytd")
                                               : QStringLiteral("Sup_purch_ytd"))
                                 .asCurrency();
        if (ytd < fromYtd || ytd > toYtd)
            return false;
        // Only a balance of exactly zero is dropped; credit balances stay.
        if (!s.printZeroBalance &&
            row.field(p + QStringLiteral("current_bal")).asCurrency() == Currency())
            return false;
        if (!s.territory.isEmpty()) {
            const QString territory = row.field(p + QStringLiteral("terr")).asString();
            // Clients need the very same territory, while for suppliers the typed text is a
            // pattern.
            if (clients ? territory != s.territory
                        : !territoryPatternMatches(s.territory, territory))
                return false;
        }
        return true;
    });
    d->setFiltered(true);
    d->open();
    return std::make_unique<ReportSource>(std::move(d));
}

} // namespace

// Takes over the dataset, which must not be null, as the methods use it without a test. The
// openers here pass one that is already open.
ReportSource::ReportSource(std::unique_ptr<Dataset> rows) : m_rows(std::move(rows)) {}
ReportSource::~ReportSource() = default;

void ReportSource::first() {
    m_rows->first();
}
void ReportSource::next() {
    m_rows->next();
}
bool ReportSource::eof() const {
    return m_rows->eof();
}

QVariant ReportSource::value(const QString& field) const {
    const Field* f = m_rows->findField(field);
    // An unknown field and an empty set both give an invalid QVariant, so a caller can ask for an
    // optional column without checking first.
    return f && !m_rows->isEmpty() ? f->value() : QVariant();
}

QVariantList ReportSource::values() const {
    return m_rows->isEmpty() ? QVariantList() : m_rows->currentValues();
}

QStringList ReportSource::fieldNames() const {
    QStringList names;
    for (int i = 0; i < m_rows->fieldCount(); ++i)
        names << m_rows->field(i).name();
    return names;
}

const Field* ReportSource::findField(const QString& name) const {
    return m_rows->findField(name);
}

ReportSource::Column ReportSource::column(const QString& name) const {
    // Finds the field and its mask once, so that text() needs no search by name for each record. A
    // mask set later doesn't reach a Column already taken. The field belongs to the dataset, so a
    // Column must not be used after its source is gone.
    return {m_rows->findField(name), numberFormat(name)};
}

QString ReportSource::text(const Column& c) const {
    // A column whose field was not found prints as empty text.
    if (!c.field || m_rows->isEmpty())
        return {};
    // A null value skips the mask and takes the field's own display text, so it isn't turned into
    // a formatted zero.
    if (!c.mask.isEmpty() && !c.field->isNull())
        return formatNumberMask(c.mask, c.field->asCurrency());
    return c.field->displayText();
}

void ReportSource::setNumberFormat(const QString& field, const QString& mask) {
    // Keys are in lower case here and in numberFormat, because field names come in mixed case:
    // Ivprod_cost and ivprod_cost share one mask. Setting a field again replaces its mask.
    m_formats.insert(field.toLower(), mask);
}

QString ReportSource::numberFormat(const QString& field) const {
    return m_formats.value(field.toLower());
}

Currency ReportCurrency::convert(int fromCurrency, Currency amount) const {
    // Conversion 0 means the amounts stay as they are, and the rates aren't consulted.
    if (conversion == 0)
        return amount;
    try {
        return ConvertCurrency(rates, conversion, fromCurrency, amount);
    } catch (const MoneyError&) {
        // A conversion that fails counts as zero instead of ending the report, so a printed 0 can
        // also stand for an amount that could not be converted.
        return {};
    }
}

// Same rules as convert, through the exact conversion. The inventory source uses it for unit
// prices and unit costs, and convert for amounts.
Currency ReportCurrency::convertExact(int fromCurrency, Currency amount) const {
    if (conversion == 0)
        return amount;
    try {
        return ConvertCurrencyExact(rates, conversion, fromCurrency, amount);
    } catch (const MoneyError&) {
        return {};
    }
}

std::unique_ptr<ReportSource> openLedgerSource(Connection& company, std::optional<int> year,
                                               const LedgerSelection& s,
                                               const ReportCurrency& currency) {
    // The table name depends on the year and is put into the text, since SQL takes no parameter
    // for a table name.
    auto d = readOnlyQuery(company, QStringLiteral("SELECT * FROM ") +
                                        ledger::yearTable(QStringLiteral("glm"), year) +
                                        QStringLiteral(" ORDER BY Glm_account"));
    static const char* const groups[] = {"current", "budget", "ly"};
    // Makes current1 to current14, budget1 to budget14 and ly1 to ly14. Each name is the table's
    // column without its Glm_ prefix, and the handler relies on that: budget3 is filled from
    // Glm_budget3.
    for (const char* g : groups)
        for (int i = 1; i <= 14; ++i)
            addMoney(*d, QLatin1String(g) + QString::number(i));
    for (const char* total : {"Glm_tot_ytd", "Glm_tot_budget", "Glm_tot_ly"})
        addMoney(*d, QLatin1String(total));
    d->OnCalcFields = [currency](Dataset& row) {
        const int from = row.field(QStringLiteral("Glm_currency")).asInteger();
        // Matched to `groups` by position, so both lists must keep the same order, or a total
        // would be stored under another group's name.
        static const char* const totals[] = {"Glm_tot_ytd", "Glm_tot_budget", "Glm_tot_ly"};
        for (int g = 0; g < 3; ++g) {
            Currency sum;
            for (int i = 1; i <= 14; ++i) {
                const QString name = QLatin1String(groups[g]) + QString::number(i);
                const Currency v =
                    currency.convert(from, amountOf(row, QStringLiteral("Glm_") + name));
                row.field(name).setValue(QVariant::fromValue(v));
                // The total adds the converted amounts instead of converting a sum, so it agrees
                // with the fourteen columns printed beside it.
                sum += v;
            }
            row.field(QLatin1String(totals[g])).setValue(QVariant::fromValue(sum));
        }
    };
    // Text that is no number opens the range at 0 below and at the largest 64-bit number above.
    // Empty text leaves that side untested.
    const auto from = accountBound(s.fromAccount, 0);
    const auto to = accountBound(s.toAccount, std::numeric_limits<qint64>::max());
    d->setFilter([s, from, to](Dataset& row) {
        if (!activeChoiceTakes(s.active, row.field(QStringLiteral("Glm_inactive")).asBool()))
            return false;
        const qint64 account = row.field(QStringLiteral("Glm_account")).asLargeInt();
        // Both ends belong to the range, and an absent bound is skipped.
        if ((from && account < *from) || (to && account > *to))
            return false;
        return accountTypeTakes(s.accountType, row.field(QStringLiteral("Glm_type")).asString());
    });
    d->setFiltered(true);
    d->open();
    return std::make_unique<ReportSource>(std::move(d));
}

std::unique_ptr<ReportSource> openClientSource(Connection& company, const PartnerSelection& s,
                                               const ReportCurrency& currency) {
    return openPartnerSource(company, true, s, currency);
}

std::unique_ptr<ReportSource> openSupplierSource(Connection& company, const PartnerSelection& s,
                                                 const ReportCurrency& currency) {
    return openPartnerSource(company, false, s, currency);
}

std::unique_ptr<ReportSource> openInventorySource(Connection& company,
                                                  const InventorySelection& s,
                                                  const ReportCurrency& currency) {
    // The two join conditions pair a product with its stock rows by line and item code. They are
    // always present, so the WHERE clause is never empty and each selection can simply be
    // appended.
    QStringList where{QStringLiteral("ivprod.Ivprod_line_code = ivinv.Ivinv_line_code"),
                      QStringLiteral("ivprod.Ivprod_item_code = ivinv.Ivinv_item_code")};
    QVariantList params;
    // Adds a condition together with its value. The question marks are filled by position, so the
    // two lists must grow in step; conditions without a value go straight into `where`.
    const auto add = [&](const QString& term, const QVariant& value) {
        where << term;
        params << value;
    };
    if (!s.fromLine.isEmpty())
        add(QStringLiteral("ivinv.Ivinv_line_code >= ?"), s.fromLine);
    // A product whose inactive flag is null counts as active. Any choice other than 0 and 1 adds
    // no condition and takes both kinds.
    if (s.active == 0)
        where << QStringLiteral("(ivprod.Ivprod_inactive IS NULL OR ivprod.Ivprod_inactive = 0)");
    else if (s.active == 1)
        where << QStringLiteral("ivprod.Ivprod_inactive = 1");
    if (!s.toLine.isEmpty())
        add(QStringLiteral("ivinv.Ivinv_line_code <= ?"), s.toLine);
    if (!s.fromItem.isEmpty())
        add(QStringLiteral("ivinv.Ivinv_item_code >= ?"), s.fromItem);
    if (!s.toItem.isEmpty())
        add(QStringLiteral("ivinv.Ivinv_item_code <= ?"), s.toItem);
    if (!s.fromSupplier.isEmpty())
        add(QStringLiteral("ivprod.Ivprod_sup1 >= ?"), s.fromSupplier);
    if (!s.toSupplier.isEmpty())
        add(QStringLiteral("ivprod.Ivprod_sup1 <= ?"), s.toSupplier);
    if (s.createdRange) {
        add(QStringLiteral("ivprod.Ivprod_date_created >= ?"), s.createdFrom);
        // Compares with the start of the following day, so rows with a time of day on the last
        // date are still taken: a range to 31 March asks for less than 1 April.
        add(QStringLiteral("ivprod.Ivprod_date_created < ?"), s.createdTo.addDays(1));
    }
    if (!s.store.trimmed().isEmpty()) {
        bool ok = false;
        const int store = s.store.trimmed().toInt(&ok);
        // Refused before any query is built. A blank store means all stores, so text that is no
        // number must not be read as blank.
        if (!ok)
            throw SelectionRefused{SelectionRefused::Reason::StoreNotANumber};
        add(QStringLiteral("ivinv.Ivinv_store = ?"), store);
    }
    if (s.lastSaleRange) {
        add(QStringLiteral("ivinv.Ivinv_date_lst_sale >= ?"), s.lastSaleFrom);
        add(QStringLiteral("ivinv.Ivinv_date_lst_sale < ?"), s.lastSaleTo.addDays(1));
    }
    // The five quantities are added by the database. If one of them is null the sum is null too,
    // no comparison holds, and the row is left out whenever a quantity choice is active.
    const QString onHand = QStringLiteral(
        "(Ivinv_qty1 + Ivinv_qty2 + Ivinv_qty3 + Ivinv_qty4 + Ivinv_qty5)");
    // What remains once orders to suppliers have come in and client orders have gone out: 4 on
    // hand, 10 on order and 6 for clients give 8.
    const QString available = QStringLiteral("(") + onHand +
                              QStringLiteral(" + Ivinv_on_order - Ivinv_cli_order)");
    switch (s.quantity) {
    case 1:
        where << onHand + QStringLiteral(" > 0");
        break;
    case 2:
        // Named "On hand <= 0", it has always taken only the rows below zero.
        where << onHand + QStringLiteral(" < 0");
        break;
    case 3:
        where << available + QStringLiteral(" < 0");
        break;
    case 4:
        where << available + QStringLiteral(" < Ivinv_min");
        break;
    case 5:
        where << available + QStringLiteral(" <= Ivinv_max");
        break;
    default:
        break;
    }
    if (s.critical)
        where << QStringLiteral("ivprod.Ivprod_critical = 1");
    if (!s.productType.isEmpty())
        add(QStringLiteral("ivprod.Ivprod_prod_type = ?"), s.productType);
    if (!s.appliesTo.isEmpty())
        add(QStringLiteral("ivprod.Ivprod_applies_to = ?"), s.appliesTo);
    // A column name can't be a parameter, so it is picked from two fixed ones. This choice is
    // independent of the sort order.
    const QString altKey = s.altKey1 ? QStringLiteral("ivprod.Ivprod_alt_key1")
                                     : QStringLiteral("ivprod.Ivprod_alt_key2");
    if (!s.fromAltKey.isEmpty())
        add(altKey + QStringLiteral(" >= ?"), s.fromAltKey);
    if (!s.toAltKey.isEmpty())
        add(altKey + QStringLiteral(" <= ?"), s.toAltKey);
    static const char* const orders[] = {
        "ivprod.Ivprod_line_code, ivprod.Ivprod_item_code, ivinv.Ivinv_store",
        "ivprod.Ivprod_alt_key1, ivinv.Ivinv_line_code, ivinv.Ivinv_item_code, ivinv.Ivinv_store",
        "ivprod.Ivprod_alt_key2, ivinv.Ivinv_line_code, ivinv.Ivinv_item_code, ivinv.Ivinv_store"};
    // A sort number outside the three orders falls back to line code. Group footers need the rows
    // of a group next to each other, so the sort given here should be the one given to the builder
    // as inventorySort.
    const int sort = s.sort >= 0 && s.sort < 3 ? s.sort : 0;
    const QString sql = QStringLiteral("SELECT * FROM ivprod, ivinv WHERE ") +
                        where.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY ") +
                        QLatin1String(orders[sort]);
    auto d = readOnlyQuery(company, sql, params);

    static const char* const prices[] = {"price1", "price2", "price3", "price4", "price5",
                                         "price6", "price7", "price8", "price9"};
    for (const char* f : prices)
        addMoney(*d, QLatin1String(f));
    for (const char* f : {"std_cost", "core_price", "core_cost", "ivprod_cost1",
                          "Ivprod_mth_dols_sold", "Ivprod_ytd_dols_sold", "Ivprod_mth_dols_cost",
                          "Ivprod_ytd_dols_cost", "Ivprod_cost", "ivprod_profit_mtd",
                          "ivprod_profit_ytd", "ivprod_value", "ivprod_retail_value",
                          "Ivinv_Avg_Cost"})
        addMoney(*d, QLatin1String(f));
    // These fields need a type that the loop over `copies` would not give them. They have to be
    // added before it, since the loop passes over names that already exist.
    d->addCalculatedField(QStringLiteral("ivprod_store"), FieldType::Integer);
    d->addCalculatedField(QStringLiteral("Ivprod_bin"), FieldType::String);
    d->addCalculatedField(QStringLiteral("Ivprod_class"), FieldType::String);
    for (const char* f : {"Ivprod_date_last_sale", "Ivprod_date_lst_rc", "ivprod_date_cost1"})
        d->addCalculatedField(QLatin1String(f), FieldType::Date);
    // Copies of the stock row, by calculated field and column.
    static const std::pair<const char*, const char*> copies[] = {
        {"Ivprod_lead_days", "Ivinv_lead_days"},
        {"Ivprod_min", "Ivinv_min"},
        {"Ivprod_max", "Ivinv_max"},
        {"Ivprod_min_order", "Ivinv_min_order"},
        {"ivprod_max_order", "Ivinv_max_order"},
        {"Ivprod_on_order", "Ivinv_on_order"},
        {"Ivprod_core", "Ivinv_core"},
        {"Ivprod_core_sold", "Ivinv_core_sold"},
        {"Ivprod_cli_order", "Ivinv_cli_order"},
        {"Ivprod_mth_sold", "Ivinv_mth_sold"},
        {"Ivprod_mth_rec", "Ivinv_mth_rec"},
        {"Ivprod_mth_adj", "Ivinv_mth_adj"},
        {"Ivprod_mth_purch", "Ivinv_mth_purch"},
        {"Ivprod_mth_core_sold", "Ivinv_mth_core_sold"},
        {"Ivprod_mth_core_ret", "Ivinv_mth_core_ret"},
        {"Ivprod_ytd_sold", "Ivinv_ytd_sold"},
        {"Ivprod_ytd_rec", "Ivinv_ytd_rec"},
        {"Ivprod_ytd_adj", "Ivinv_ytd_adj"},
        {"Ivprod_ytd_purch", "Ivinv_ytd_purch"},
        {"Ivprod_ytd_core_sold", "Ivinv_ytd_core_sold"},
        {"Ivprod_ytd_core_ret", "Ivinv_ytd_core_ret"},
        {"Ivprod_bin", "Ivinv_bin"},
        {"Ivprod_class", "Ivinv_class"},
        {"Ivprod_date_last_sale", "Ivinv_date_lst_sale"},
        {"Ivprod_date_lst_rc", "Ivinv_date_lst_rc"},
        {"ivprod_date_cost1", "Ivinv_date_cost1"},
        {"ivprod_store", "Ivinv_store"},
    };
    for (const auto& [name, column] : copies) {
        if (d->findField(QLatin1String(name)))
            continue;
        const QLatin1String c(column);
        // The type follows the ending of the source column: Ivinv_min_order becomes a whole
        // number, while Ivinv_on_order matches none of the endings and stays a floating-point
        // number.
        const bool whole = c.endsWith(QLatin1String("_days")) || c.endsWith(QLatin1String("_min")) ||
                           c.endsWith(QLatin1String("_max")) ||
                           c.endsWith(QLatin1String("_min_order")) ||
                           c.endsWith(QLatin1String("_max_order"));
        d->addCalculatedField(QLatin1String(name), whole ? FieldType::Integer : FieldType::Float);
    }
    d->addCalculatedField(QStringLiteral("Ivprod_on_hand"), FieldType::Float);
    for (const char* f : {"ivprod_to_min", "ivprod_to_max"})
        d->addCalculatedField(QLatin1String(f), FieldType::Integer);
    // Thirteen history fields, 0 to 12. The first letter of the name changes from 10 on, and the
    // loop at the end of the handler builds the names the same way.
    for (int i = 0; i <= 12; ++i)
        d->addCalculatedField((i < 10 ? QStringLiteral("Ivprod_qty_hist")
                                      : QStringLiteral("ivprod_qty_hist")) +
                                  QString::number(i),
                              FieldType::Integer);

    const bool standard = s.standardCost;
    // Fills the calculated fields of one row. Quantities and costs are first combined as stored
    // and the results converted afterwards. The source currency passed is 0 throughout, as nothing
    // is read from the row to choose it.
    d->OnCalcFields = [currency, standard](Dataset& row) {
        const auto setMoney = [&row](const QString& name, Currency v) {
            row.field(name).setValue(QVariant::fromValue(v));
        };
        for (int i = 1; i <= 9; ++i)
            setMoney(QStringLiteral("price") + QString::number(i),
                     currency.convertExact(0, decimalOf(row, QStringLiteral("Ivprod_price") +
                                                                 QString::number(i))));
        setMoney(QStringLiteral("std_cost"),
                 currency.convertExact(0, decimalOf(row, QStringLiteral("Ivprod_std_cost"))));
        setMoney(QStringLiteral("core_price"),
                 currency.convertExact(0, decimalOf(row, QStringLiteral("Ivprod_core_price"))));
        setMoney(QStringLiteral("core_cost"),
                 currency.convertExact(0, decimalOf(row, QStringLiteral("Ivprod_core_cost"))));
        setMoney(QStringLiteral("ivprod_cost1"),
                 currency.convertExact(0, decimalOf(row, QStringLiteral("Ivinv_cost1"))));
        // Walks the same table that declared the fields, so a new copy needs just one entry there.
        for (const auto& [name, column] : copies)
            row.field(QLatin1String(name)).setValue(row.value(QLatin1String(column)));

        // Stock is held as five quantities, each with its own cost. With 3 at 2.00 and 2 at 2.50,
        // onHand is 5 and layerValue 11.00; the value and the average below start from these two.
        Currency onHand, layerValue;
        for (int i = 1; i <= 5; ++i) {
            const Currency qty = decimalOf(row, QStringLiteral("Ivinv_qty") + QString::number(i));
            onHand += qty;
            layerValue +=
                times(qty, decimalOf(row, QStringLiteral("Ivinv_cost") + QString::number(i)));
        }
        row.field(QStringLiteral("Ivprod_on_hand")).setValue(onHand.toDouble());

        setMoney(QStringLiteral("Ivprod_mth_dols_sold"),
                 decimalOf(row, QStringLiteral("Ivinv_mth_dols_sold")));
        setMoney(QStringLiteral("Ivprod_mth_dols_cost"),
                 decimalOf(row, QStringLiteral("Ivinv_mth_dols_cost")));
        const Currency ytdSold = decimalOf(row, QStringLiteral("Ivinv_ytd_dols_sold"));
        const Currency ytdCost = decimalOf(row, QStringLiteral("Ivinv_ytd_dols_cost"));
        setMoney(QStringLiteral("Ivprod_ytd_dols_sold"), currency.convert(0, ytdSold));
        setMoney(QStringLiteral("Ivprod_ytd_dols_cost"), currency.convert(0, ytdCost));
        setMoney(QStringLiteral("ivprod_profit_mtd"),
                 currency.convert(0, decimalOf(row, QStringLiteral("Ivinv_mth_dols_sold")) -
                                         decimalOf(row, QStringLiteral("Ivinv_mth_dols_cost"))));
        // Subtracted first, then converted once.
        setMoney(QStringLiteral("ivprod_profit_ytd"), currency.convert(0, ytdSold - ytdCost));

        Currency value, retail;
        // Stock at or below zero is worth nothing here: both values stay 0 and take nothing away
        // from a total.
        if (onHand > Currency()) {
            // With 5 on hand, a standard cost of 2.40 gives 12.00, whatever was paid for the
            // layers; without that option the value is the layers' own sum.
            value = standard ? times(onHand, decimalOf(row, QStringLiteral("Ivprod_std_cost")))
                             : layerValue;
            retail = times(onHand, decimalOf(row, QStringLiteral("Ivprod_price1")));
            value = currency.convert(0, value);
            retail = currency.convert(0, retail);
        }
        setMoney(QStringLiteral("ivprod_value"), value);
        setMoney(QStringLiteral("ivprod_retail_value"), retail);

        Currency average;
        // Only zero is excluded, because it would divide by zero. Negative stock still has an
        // average: -2 at 3.00 gives -6.00 / -2 = 3.00. The layers are used even when standard cost
        // is chosen.
        if (onHand != Currency()) {
            try {
                // Multiplying by the scale first keeps four decimals in the quotient: 11.00 over 5
                // is 110000 * 10000 / 50000 = 22000, that is 2.20.
                average = currency.convert(
                    0, Currency::divide(Wide(layerValue.raw()) * Currency::Scale, onHand.raw(),
                                        Rounding::HalfToEven));
            } catch (const MoneyError&) {
                // Reached when the division fails, since convert deals with its own errors. The
                // average then prints as zero.
                average = {};
            }
        }
        setMoney(QStringLiteral("Ivinv_Avg_Cost"), average);

        const double qty = onHand.toDouble();
        // The quantity missing to reach the minimum, cut to a whole number and never below 0: a
        // minimum of 10 with 3.5 on hand gives 6, and with 12 on hand gives 0. The next field does
        // the same for the maximum.
        row.field(QStringLiteral("ivprod_to_min"))
            .setValue(qMax<qint64>(0, qint64(row.field(QStringLiteral("Ivinv_min")).asFloat() - qty)));
        row.field(QStringLiteral("ivprod_to_max"))
            .setValue(qMax<qint64>(0, qint64(row.field(QStringLiteral("Ivinv_max")).asFloat() - qty)));
        // History quantities lose their fraction, as the fields are whole numbers: 2.9 becomes 2.
        for (int i = 0; i <= 12; ++i)
            row.field((i < 10 ? QStringLiteral("Ivprod_qty_hist") : QStringLiteral("ivprod_qty_hist")) +
                      QString::number(i))
                .setValue(qint64(row.field(QStringLiteral("Ivinv_qty_hist") + QString::number(i))
                                     .asFloat()));
    };
    // No filter is set here, because the WHERE clause has already made the selection.
    d->open();
    auto source = std::make_unique<ReportSource>(std::move(d));
    // Unit prices and costs print with three decimals. The masks belong to the source and not to
    // the dataset, so they can be set after opening, but before the report asks for its columns.
    for (const char* f : {"price1", "price2", "price3", "price4", "price5", "price6", "price7",
                          "price8", "price9", "std_cost", "core_price", "Ivprod_mth_dols_cost",
                          "Ivprod_ytd_dols_cost", "Ivprod_cost"})
        source->setNumberFormat(QLatin1String(f), QStringLiteral("###,##0.000"));
    // The same three decimals, with room for one more group of digits.
    for (const char* f : {"ivprod_cost1", "Ivinv_Avg_Cost"})
        source->setNumberFormat(QLatin1String(f), QStringLiteral("###,###,##0.000"));
    return source;
}

} // namespace orvel::reportwriter
