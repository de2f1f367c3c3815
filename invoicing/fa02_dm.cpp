/*
 * Holds one document while it is entered: the header in a dataset that is never posted, the lines
 * and their serial numbers in two work tables of the session. Every change of a line runs through
 * recalculate, which moves the header's totals by the difference the line makes, so the header
 * holds the lines' amounts plus the freight without adding them all up each time. open must come
 * first, then newDocument and setClient, because prices, tax flags and the province of new lines
 * depend on them. save copies header and lines to the permanent tables in one transaction, and
 * close drops the work tables.
 */
#include "invoicing/fa02_dm.h"

#include "invoicing/documentdatasets.h"

#include "foundation/dates.h"
#include "foundation/money.h"
#include "foundation/periods.h"
#include "foundation/scriptrunner.h"
#include "inventory/productkey.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "receivables/emailtrace.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <limits>

namespace orvel::invoicing {

using inventory::padLineCode;

namespace {

// Numbered columns are built here for the payments as well as the taxes: prefix Fadet_tax and 3
// give Fadet_tax3.
QString taxColumn(const char* prefix, int n) {
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(n);
}

// The counter of each numbered type in ctrl.
QString counterColumn(DocType type) {
    // Each type counts in a column of its own, so an order and an invoice can bear the same
    // number. The return after the switch serves only a value outside the enumeration.
    switch (type) {
    case DocType::Invoice:
        return QStringLiteral("Ctrl_fa_invoice");
    case DocType::Order:
        return QStringLiteral("Ctrl_fa_order");
    case DocType::Quote:
        return QStringLiteral("Ctrl_fa_quote");
    case DocType::Recurring:
        return QStringLiteral("Ctrl_recuring_doc");
    }
    return QStringLiteral("Ctrl_fa_invoice");
}

} // namespace

// The enumerator's number, as text, is what the document columns store, so renumbering DocType
// would change the meaning of rows already saved.
QString docCode(DocType type) {
    return QString::number(static_cast<int>(type));
}

QString fa02Text(Fa02Line line) {
    return fa02Text(line, -1);
}

// A negative language asks msg for its text without naming a language; the overload without a
// language passes -1 for that.
QString fa02Text(Fa02Line line, int language) {
    auto text = [language](std::string_view key) {
        return language < 0 ? msg(key) : msg(key, language);
    };
    switch (line) {
    case Fa02Line::KitPriceRefused:
        return text("fa02.kitPriceRefused");
    case Fa02Line::OfferEquivalent:
        return text("fa02.offerEquivalent");
    case Fa02Line::UnknownProduct:
        return text("fa02.unknownProduct");
    case Fa02Line::NoCoreBalance:
        return text("fa02.noCoreBalance");
    case Fa02Line::CreditLimit:
        return text("fa02.creditLimit");
    case Fa02Line::ComponentShort:
        return text("fa02.componentShort");
    case Fa02Line::NoStockRow:
        return text("fa02.noStockRow");
    case Fa02Line::SerialUnknown:
        return text("fa02.serialUnknown");
    case Fa02Line::SerialTwice:
        return text("fa02.serialTwice");
    case Fa02Line::SerialOtherStore:
        return text("fa02.serialOtherStore");
    case Fa02Line::SerialSold:
        return text("fa02.serialSold");
    case Fa02Line::SerialReserved:
        return text("fa02.serialReserved");
    case Fa02Line::CurrentBalance:
        return text("fa02.currentBalance");
    case Fa02Line::NumberTaken:
        return text("fa02.numberTaken");
    case Fa02Line::NumberTooLong:
        return text("fa02.numberTooLong");
    case Fa02Line::NumberOutOfRange:
        return text("fa02.numberOutOfRange");
    case Fa02Line::SerialMissing:
        return text("fa02.serialMissing");
    case Fa02Line::SerialNeverSold:
        return text("fa02.serialNeverSold");
    case Fa02Line::SerialOnRecurring:
        return text("fa02.serialOnRecurring");
    case Fa02Line::CaptionTax1:
        return text("fa02.captionTax1");
    case Fa02Line::CaptionTax2:
        return text("fa02.captionTax2");
    }
    // Reached only by a value that is not in the enumeration, which gets an empty text.
    return {};
}

QString productInactiveText(int language) {
    return language < 0 ? msg("fa02.productInactive") : msg("fa02.productInactive", language);
}

// The numbers are stored as text, and unpadded text would sort 10 before 9; padding to a common
// width puts them in numeric order.
QString documentSortKey(const QString& key) {
    return PadWithZeroes(key, 10);
}

// The cheap checks of the text come first, the queries last. An empty answer means the number was
// free at this moment; another session can still take it, which insertDocumentHeader notices at
// the save.
std::optional<Fa02Line> checkTypedNumber(Connection& company, DocType type, const QString& text) {
    bool ok = false;
    text.toInt(&ok);
    // Refuses text that is not a whole number as well as one too big for an int: 2147483647
    // passes, 2147483648 does not.
    if (!ok)
        return Fa02Line::NumberOutOfRange;
    // A value that fits an int has at most ten digits, so this catches leading zeros or a sign, as
    // in 00000000012. Ten is also the width documentSortKey pads to.
    if (text.size() >= 11)
        return Fa02Line::NumberTooLong;
    if (company
            .scalar(QStringLiteral("SELECT 1 FROM fahdr WHERE Fahdr_doc = ? AND "
                                   "Fahdr_invoice = ?"),
                    {docCode(type), text})
            .isValid())
        return Fa02Line::NumberTaken;
    // An invoice number must be free in fahdra too; the other types are looked up in fahdr alone.
    if (type == DocType::Invoice &&
        company
            .scalar(QStringLiteral("SELECT 1 FROM fahdra WHERE Fahdra_doc = '1' AND "
                                   "Fahdra_invoice = ?"),
                    {text})
            .isValid())
        return Fa02Line::NumberTaken;
    return std::nullopt;
}

// Only describes the statement; it runs when the caller hands it to readTogether. The callback
// writes through the reference, so the string passed in must still exist then. A NULL counter
// starts at 1 thanks to COALESCE.
KeptRead nextDocumentNumberRead(DocType type, QString& into) {
    // Raised in place: two sessions never read the same value, and the saving transaction's
    // rollback gives the number back.
    return {QStringLiteral("UPDATE ctrl SET %1 = COALESCE(%1, 0) + 1 RETURNING %1")
                .arg(counterColumn(type)),
            {}, [&into](QSqlQuery& q) {
                into = q.next() ? q.value(0).toString() : QString();
                // ctrl without a row updates nothing and returns no number; the error stops the
                // save before a document without a number is written.
                if (into.isEmpty())
                    throw Error(msg("fa02.noCounter"));
            }};
}

// Each call uses up a number, even if no document follows, unless a transaction around it is
// rolled back.
QString NextDocumentNumber(Connection& company, DocType type) {
    QString number;
    company.readTogether({nextDocumentNumberRead(type, number)});
    return number;
}

// The names become part of the SQL text while the values are bound, one placeholder a name, so
// both lists must have the same length and order.
void insertDocumentHeader(Connection& company, Writes how, const QStringList& names,
                          const QVariantList& values) {
    company.execWrite(
        how,
        QStringLiteral("INSERT INTO fahdr (%1) VALUES (%2) ON CONFLICT DO NOTHING")
            .arg(names.join(QStringLiteral(", ")),
                 QStringList(names.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
        values, [](int written) {
            // A number already taken does not fail the statement, because of ON CONFLICT DO
            // NOTHING; it shows as 0 rows written. The enumerator is thrown as the exception, and
            // save catches it apart from database errors.
            if (written == 0)
                throw Fa02Line::NumberTaken;
        });
}

// Name and account columns alternate, so mode i lies at columns 2i and 2i + 1: the third mode, i =
// 2, is read from 4 and 5. Without a ctrl row the ten modes stay empty.
std::array<PaymentMode, 10> readPaymentModes(Connection& company) {
    QStringList columns;
    for (int i = 1; i <= 10; ++i)
        columns << taxColumn("Ctrl_pmt_name", i) << taxColumn("Ctrl_pmt_accnt", i);
    std::array<PaymentMode, 10> modes;
    QSqlQuery q = company.exec(QStringLiteral("SELECT %1 FROM ctrl").arg(columns.join(", ")));
    if (q.next())
        for (int i = 0; i < 10; ++i)
            modes[static_cast<size_t>(i)] = {q.value(2 * i).toString(), q.value(2 * i + 1).toInt()};
    return modes;
}

// A client with a payment mode gets the whole total proposed on the mode of that name, and focus
// tells the screen where it is. If no mode has the name, nothing is proposed; the receivables
// account is tried only for a client without a mode.
PaymentProposal proposePayments(const std::array<PaymentMode, 10>& modes, Currency grandTotal,
                                const QString& clientPaymentMode, int receivablesAccount) {
    PaymentProposal p;
    if (!clientPaymentMode.isEmpty()) {
        for (int i = 0; i < 10; ++i)
            if (modes[static_cast<size_t>(i)].name == clientPaymentMode) {
                p.amounts[static_cast<size_t>(i)] = grandTotal;
                p.focus = i;
            }
        return p;
    }
    for (int i = 0; i < 10; ++i)
        if (modes[static_cast<size_t>(i)].account == receivablesAccount)
            p.amounts[static_cast<size_t>(i)] = grandTotal;
    return p;
}

// The comparison is exact, with no tolerance: 60.00 and 40.00 balance a total of 100.00, 60.00 and
// 39.99 do not. Negative amounts count in the sum like the others.
bool paymentsBalance(const std::array<Currency, 10>& amounts, Currency grandTotal) {
    Currency sum;
    for (Currency a : amounts)
        sum += a;
    return sum == grandTotal;
}

// ---------------------------------------------------------------------------------------------

struct Tfa02_dm::Product {
    // The codes as ivprod stores them; fillFromProduct writes these to the line in place of what
    // was typed.
    QString line, item;
    QString desc;
    bool inactive = false, kit = false, serial = false;
    double corePrice = 0, coreCost = 0, commission = 0;
    // Line code and item code in one text, the first three characters being the line code; empty
    // when the product has no equivalent. acceptEquivalent takes it apart.
    QString equivalent;
    int salesAccount = 0, costAccount = 0;
    double priceUnit = 1; // the factor of its line amounts (Ivprod_price_unit, 1 when 0)
};

struct Tfa02_dm::LineReads {
    // Product and figures stay empty when their row is missing, which the callers test separately:
    // a product can exist without a stock row in the store.
    std::optional<Product> product;
    std::optional<inventory::StockFigures> figures;
    inventory::LinePricing::Reads pricing;
};

Tfa02_dm::Tfa02_dm(Connection& company, Options options)
    : m_company(company), m_options(std::move(options)) {}

Tfa02_dm::~Tfa02_dm() = default;

void Tfa02_dm::open() {
    ScriptRunner runner(m_company);
    const QString& company = m_options.companyNumber;
    // The table names are kept because later statements put them into their SQL text and close
    // drops the tables by them.
    m_linesTable = runner.createWorkTable(m_options.sqlFolder + QStringLiteral("/fadettmp.txt"),
                                          QStringLiteral("fadettmp"), QStringLiteral("fadettmp"),
                                          m_options.session, company);
    m_serialsTable = runner.createWorkTable(
        m_options.sqlFolder + QStringLiteral("/faserouttmp.txt"), QStringLiteral("faserouttmp"),
        QStringLiteral("faserouttmp"), m_options.session, company);
    m_taxes = readTaxSetup(m_company);
    // Needed before the first client is set, since setClient hands the document to it and takes
    // the tax flags from it.
    m_pricing = std::make_unique<inventory::LinePricing>(m_company);
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT Ctrl_RepeatLineCode, Ctrl_general_sales_accnt, Ctrl_UpdateType "
                       "FROM ctrl"));
    if (q.next()) {
        m_repeatLineCode = q.value(0).toInt() != 0;
        m_generalSalesAccount = q.value(1).toInt();
        m_updateType = q.value(2).toInt();
    }
    q.finish();

    m_header = openDocumentHeader(m_company);

    m_lines = openDocumentLines(m_company, m_linesTable);
    // Defaults of every appended line, including the kit components and core lines added by code.
    // The amounts must start at zero rather than NULL or leftovers, because recalculate and
    // deleteLine move the header by what the line already holds.
    m_lines->OnNewRecord = [this](Dataset& l) {
        l.field(QStringLiteral("Fadet_discount")).setAsFloat(0);
        l.field(QStringLiteral("Fadet_price")).setAsFloat(0);
        // Without the VAT system only taxes 1 and 2 can be on, following the client's flags; 3 to
        // 12 are then forced off. With VAT all twelve follow the client.
        for (int n = 1; n <= 12; ++n)
            l.field(taxColumn("Fadet_tax", n) + QStringLiteral("_code"))
                .setAsBool((n <= 2 || m_taxes.vat) && m_clientTaxes[static_cast<size_t>(n - 1)]);
        l.field(QStringLiteral("Fadet_sales_accnt"))
            .setAsInteger(m_options.department + m_generalSalesAccount);
        l.field(QStringLiteral("Fadet_doc")).setAsString(docCode(m_type));
        // The number is copied only while the header is being entered; a header at rest has no
        // value that belongs to this document.
        if (m_header->active() && m_header->state() != Dataset::State::Browse)
            l.field(QStringLiteral("Fadet_invoice"))
                .setValue(m_header->value(QStringLiteral("Fahdr_invoice")));
        l.field(QStringLiteral("Fadet_bo")).setAsBool(false);
        l.field(QStringLiteral("Fadet_core")).setAsBool(false);
        l.field(QStringLiteral("Fadet_kit")).setAsBool(false);
        l.field(QStringLiteral("Fadet_cost")).setAsFloat(0);
        l.field(QStringLiteral("Fadet_total")).setAsCurrency(Currency());
        for (int n = 1; n <= 12; ++n)
            l.field(taxColumn("Fadet_tax", n)).setAsCurrency(Currency());
        // With the repeat option on, a new line starts with the line code of the line posted last,
        // which AfterPost below remembers.
        if (m_repeatLineCode)
            l.field(QStringLiteral("Fadet_line_code")).setAsString(m_lastLineCode);
    };
    m_lines->AfterPost = [this](Dataset& l) {
        m_lastLineCode = l.field(QStringLiteral("Fadet_line_code")).asString();
    };
    m_lines->open();

    m_serials = std::make_unique<Dataset>(m_company);
    m_serials->setTableName(m_serialsTable);
    m_serials->setOrderBy(QStringLiteral("Ivserout_seq"));
    m_serials->declareField(QStringLiteral("Ivserout_type"), FieldType::Bool);
    m_serials->declareField(QStringLiteral("Ivserout_date_out"), FieldType::Date);
    m_serials->declareField(QStringLiteral("Ivserout_date_in"), FieldType::Date);
    // The work table holds the serials of all lines, and the filter leaves those of the current
    // one. With no current line the id is -1.
    m_serials->setFilter([this](Dataset& s) {
        return s.field(QStringLiteral("Ivserout_fadetSeq")).asInteger() == currentLineId();
    });
    m_serials->setFiltered(true);
    m_serials->open();
    // The serial rows shown follow the current line.
    m_lines->AfterScroll = [this](Dataset&) {
        // Setting the filter again makes it judge the rows by the new line. It is left alone while
        // a serial row is being typed, so that entry is not disturbed.
        if (m_serials && m_serials->active() && m_serials->state() == Dataset::State::Browse)
            m_serials->setFiltered(true);
    };
}

// Can be called without a complete open, or twice: datasets that are missing or closed are passed
// over, and a table is dropped only if it was named and still exists. Pending edits are given up,
// and the datasets close before their tables go.
void Tfa02_dm::close() {
    for (auto* d : {m_serials.get(), m_lines.get(), m_header.get()})
        if (d && d->active()) {
            if (d->state() != Dataset::State::Browse)
                d->cancel();
            d->close();
        }
    for (const QString& t : {m_linesTable, m_serialsTable})
        if (!t.isEmpty() && m_company.tableExists(t))
            m_company.exec(QStringLiteral("DROP TABLE %1").arg(t));
}

// ---- Header ---------------------------------------------------------------------------------

Currency Tfa02_dm::headerMoney(const QString& column) const {
    return m_header->field(column).asCurrency();
}

void Tfa02_dm::setHeaderMoney(const QString& column, Currency value) {
    m_header->field(column).setAsCurrency(value);
}

void Tfa02_dm::newDocument(DocType type, int store) {
    // Type and store are set before any line is made, since new lines take the document code from
    // the type and the stock figures are read for the store.
    m_type = type;
    m_store = store;
    // The header left from an abandoned document is dropped; a new one cannot be appended over a
    // pending row.
    if (m_header->state() != Dataset::State::Browse)
        m_header->cancel();
    // The session's own work tables, emptied by a DELETE kept prepared: on PostgreSQL a
    // TRUNCATE makes new files for the table and its indexes each time, which costs far more
    // than deleting a document's few rows.
    for (const QString& t : {m_linesTable, m_serialsTable})
        m_company.execPrepared(QStringLiteral("DELETE FROM %1").arg(t), {});
    // The rows were deleted by SQL behind the datasets' backs, so both must read their tables
    // again.
    m_lines->refresh();
    m_serials->refresh();
    // Must be cleared together with the header's taxes. Otherwise the first applyFreightTaxes
    // would take the previous document's freight taxes off a header that never had them.
    m_freightTaxesAdded = {};
    m_header->append();
    const QDate today = QDate::currentDate();
    m_header->field(QStringLiteral("Fahdr_doc")).setAsString(docCode(type));
    m_header->field(QStringLiteral("Fahdr_store")).setAsInteger(store);
    // Totals, taxes and payments start at an explicit zero, because moveHeader adds differences to
    // whatever the column holds.
    for (const char* f : {"Fahdr_total", "Fahdr_Freight", "Fahdr_g_total"})
        setHeaderMoney(QString::fromLatin1(f), Currency());
    for (int n = 1; n <= 12; ++n)
        setHeaderMoney(taxColumn("Fahdr_tax", n), Currency());
    for (int n = 1; n <= 10; ++n)
        setHeaderMoney(taxColumn("Fahdr_pmt", n), Currency());
    for (const char* f : {"Fahdr_date", "Fahdr_date_shp", "Fahdr_date_order"})
        m_header->field(QString::fromLatin1(f)).setAsDate(today);
    m_header->field(QStringLiteral("Fahdr_Updated")).setAsBool(m_updateType == 0);
}

// The range runs from one year before the start of the first period to the end of the last. With
// periods covering one calendar year, that year and the one before are accepted. No periods means
// no range, which the caller must handle.
std::optional<std::pair<QDate, QDate>> Tfa02_dm::documentDateRange() {
    const std::vector<PeriodRange> ranges = readPeriodRanges(m_company);
    if (ranges.empty())
        return std::nullopt;
    return std::pair{ranges.front().from.addYears(-1), ranges.back().to};
}

// The pricing gets the client itself as ship-to when the charge-to code is empty, while the header
// column keeps the empty code. Lines already entered keep their prices and flags until
// repriceLines runs.
void Tfa02_dm::setClient(const QString& client, const QString& chargeTo) {
    m_client = client;
    m_header->field(QStringLiteral("Fahdr_client")).setAsString(client);
    m_header->field(QStringLiteral("Fahdr_charge_to")).setAsString(chargeTo);
    m_pricing->setDocument(client, chargeTo.isEmpty() ? client : chargeTo, m_store);
    // Read after setDocument, as the flags belong to the client just given. OnNewRecord and the
    // freight taxes use this copy.
    m_clientTaxes = m_pricing->clientTaxes();
}

void Tfa02_dm::setShipPostalCode(const QString& postalCode) {
    m_header->field(QStringLiteral("Fahdr_shp_cp")).setAsString(postalCode);
}

// Derived from the ship-to postal code at each call, so the taxes follow the place of delivery.
// Changing the code does not recalculate lines by itself.
int Tfa02_dm::province() const {
    return ProvinceFromPostalCode(m_header->field(QStringLiteral("Fahdr_shp_cp")).asString());
}

void Tfa02_dm::setSalesrep(const QString& code) {
    m_header->field(QStringLiteral("Fahdr_slsm")).setAsString(code);
    // An inactive or unknown salesrep stays in the header but earns a commission rate of 0.
    const QVariant rate =
        m_company.scalar(QStringLiteral("SELECT Slsm_taux1 FROM slsm WHERE Slsm_code = ? AND "
                                        "(Slsm_inactive IS NULL OR Slsm_inactive = 0)"),
                         {code});
    m_header->field(QStringLiteral("Fahdr_comm")).setAsFloat(rate.isValid() ? rate.toDouble() : 0);
}

void Tfa02_dm::setDate(const QDate& date) {
    m_header->field(QStringLiteral("Fahdr_date")).setAsDate(date);
    // Setting the same terms again moves the due date along with the new document date.
    setTerms(m_header->field(QStringLiteral("Fahdr_terms")).asInteger());
}

void Tfa02_dm::setTerms(int terms) {
    m_header->field(QStringLiteral("Fahdr_terms")).setAsInteger(terms);
    const QVariant days = m_company.scalar(
        QStringLiteral("SELECT Arterms_days FROM arterms WHERE Arterms_code = ?"), {terms});
    const QDate date = m_header->field(QStringLiteral("Fahdr_date")).asDate();
    // Terms without a row in arterms, or a header without a date, leave the due date as it was.
    // Otherwise terms of 30 days put it 30 days after the document date, not after today.
    if (days.isValid() && date.isValid())
        m_header->field(QStringLiteral("Fahdr_du_date")).setAsDate(date.addDays(days.toInt()));
}

void Tfa02_dm::setFreight(Currency freight) {
    // Rounded before the taxes are worked out, so that they are taken on the amount the header
    // shows.
    setHeaderMoney(QStringLiteral("Fahdr_Freight"), freight.roundedToCents());
    applyFreightTaxes();
}

Currency Tfa02_dm::taxTotal() const {
    return m_header->field(QStringLiteral("TaxTotal")).asCurrency();
}

// Header totals change by differences: a line going from 100 to 120 adds 20 to Fahdr_total. The
// callers must therefore pass new minus old, and read the old value before overwriting it.
void Tfa02_dm::moveHeader(const QString& column, Currency difference) {
    setHeaderMoney(column, headerMoney(column) + difference);
}

void Tfa02_dm::resetGrandTotal() {
    // The grand total is added up anew from its parts, unlike the columns it is made of. A total
    // of 100, freight of 10 and taxes of 5 and 8 give 123. All twelve tax columns count; unused
    // ones hold zero.
    Currency g =
        headerMoney(QStringLiteral("Fahdr_total")) + headerMoney(QStringLiteral("Fahdr_Freight"));
    for (int n = 1; n <= 12; ++n)
        g += headerMoney(taxColumn("Fahdr_tax", n));
    setHeaderMoney(QStringLiteral("Fahdr_g_total"), g);
}

void Tfa02_dm::applyFreightTaxes() {
    const std::array<Currency, 12> f = freightTaxes(
        m_taxes, province(), headerMoney(QStringLiteral("Fahdr_Freight")), m_clientTaxes);
    const int taxes = m_taxes.vat ? 12 : 2;
    for (int n = 1; n <= taxes; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        moveHeader(taxColumn("Fahdr_tax", n), f[i] - m_freightTaxesAdded[i]);
    }
    resetGrandTotal();
    // Stored last: the loop above needs the old share, and the next call needs the new one.
    // reconcileDocumentTaxes and totalsToPost also use it to tell the freight's tax from the
    // lines'.
    m_freightTaxesAdded = f;
}

// ---- Lines ----------------------------------------------------------------------------------

int Tfa02_dm::currentLineId() const {
    // The id is what serial rows and companion lines are tied to. -1 stands for no line, or a line
    // that has no id yet, so a line is posted before its id is used.
    if (!m_lines || !m_lines->active() || m_lines->isEmpty())
        return -1;
    const QVariant id = m_lines->value(QStringLiteral("Fadet_line"));
    return id.isValid() ? id.toInt() : -1;
}

void Tfa02_dm::editLine() {
    if (m_lines->state() == Dataset::State::Browse)
        m_lines->edit();
}

void Tfa02_dm::postLine() {
    if (m_lines->state() != Dataset::State::Browse)
        m_lines->post();
}

void Tfa02_dm::newLine() {
    // The line being typed has to be settled before another is appended.
    m_lines->checkBrowseMode();
    m_lines->append();
}

// Prepares the product's read for readTogether, so that it can share a round trip with others. The
// codes are bound at once, but the result is written through the reference later, so the caller's
// variable must outlive the read.
KeptRead Tfa02_dm::productRead(const QString& line, const QString& item,
                               std::optional<Product>& into) const {
    return {QStringLiteral("SELECT Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                           "Ivprod_inactive, Ivprod_kit, Ivprod_serial_no, Ivprod_core_price, "
                           "Ivprod_core_cost, Ivprod_commission_pct, Ivprod_equiv, "
                           "Ivprod_sales_accnt, Ivprod_cost_accnt, Ivprod_price_unit FROM ivprod "
                           "WHERE Ivprod_line_code = ? AND Ivprod_item_code = ?"),
            {padLineCode(line), item}, [&into](QSqlQuery& q) {
                // Cleared first, so that a product that is not found cannot leave an earlier one
                // in place.
                into.reset();
                if (!q.next())
                    return;
                Product p;
                p.line = q.value(0).toString();
                p.item = q.value(1).toString();
                p.desc = q.value(2).toString();
                p.inactive = q.value(3).toInt() != 0;
                p.kit = q.value(4).toInt() != 0;
                p.serial = q.value(5).toInt() != 0;
                p.corePrice = q.value(6).toDouble();
                p.coreCost = q.value(7).toDouble();
                p.commission = q.value(8).toDouble();
                p.equivalent = q.value(9).toString().trimmed();
                p.salesAccount = q.value(10).toInt();
                p.costAccount = q.value(11).toInt();
                const double unit = q.value(12).toDouble();
                // A missing or zero factor counts as 1, so that such a product is priced by the
                // unit.
                p.priceUnit = unit != 0 ? unit : 1.0;
                into = p;
            }};
}

std::optional<Tfa02_dm::Product> Tfa02_dm::findProduct(const QString& line,
                                                       const QString& item) const {
    std::optional<Product> p;
    m_company.readTogether({productRead(line, item, p)});
    return p;
}

Tfa02_dm::LineReads Tfa02_dm::readLine(const QString& line, const QString& item) {
    // The stock row and the special prices are read by the codes as given: they compare
    // their codes as the product's key does, so they are those of the product found.
    LineReads r;
    std::vector<KeptRead> reads{productRead(line, item, r.product),
                                inventory::stockFiguresRead(line, item, m_store, r.figures)};
    for (KeptRead& k : m_pricing->reads(line, item, r.pricing))
        reads.push_back(std::move(k));
    // The callbacks write into r, so all three reads must have run before it is returned.
    m_company.readTogether(reads);
    return r;
}

// Tries the first alternate key over all products before the second. If several products share a
// key, the lowest line and item code wins. The product is then read by its own codes, so the
// caller sees the stored ones.
std::optional<Tfa02_dm::Product> Tfa02_dm::findByAlternateKey(const QString& key) const {
    if (key.isEmpty())
        return std::nullopt;
    for (const char* column : {"Ivprod_alt_key1", "Ivprod_alt_key2"}) {
        QSqlQuery q = m_company.exec(
            QStringLiteral("SELECT Ivprod_line_code, Ivprod_item_code FROM ivprod WHERE %1 = ? "
                           "ORDER BY Ivprod_line_code, Ivprod_item_code")
                .arg(QLatin1String(column)),
            {key});
        if (q.next())
            return findProduct(q.value(0).toString(), q.value(1).toString());
    }
    return std::nullopt;
}

double Tfa02_dm::priceUnitOf(const QString& line, const QString& item) const {
    // Comment and non-stock lines have no item code and no product, so their factor is 1 without a
    // query.
    if (item.isEmpty())
        return 1;
    const QVariant unit = m_company.scalarPrepared(
        QStringLiteral("SELECT Ivprod_price_unit FROM ivprod WHERE Ivprod_line_code = ? AND "
                       "Ivprod_item_code = ?"),
        {padLineCode(line), item});
    return unit.isValid() && unit.toDouble() != 0 ? unit.toDouble() : 1.0;
}

// Clears away a refused entry and puts a fresh line in its place. The message or inactive flag
// must already be in the outcome, as only the result is set here.
Tfa02_dm::LineOutcome Tfa02_dm::dropEntry(LineOutcome o) {
    o.result = LineOutcome::Result::Refused;
    if (m_lines->state() == Dataset::State::Insert)
        m_lines->cancel();
    else if (!m_lines->isEmpty()) {
        // The cancel brings back the line as last posted. deleteLine then takes exactly the
        // amounts the header holds for it, together with its core and component lines.
        if (m_lines->state() == Dataset::State::Edit)
            m_lines->cancel();
        deleteLine();
    }
    newLine();
    return o;
}

// Looks the entry up in a fixed order: the exact codes, then both codes together as an alternate
// key, then, for an item code starting with a dot, a serial number. The first that fits decides,
// and a refusal leaves a new empty line.
Tfa02_dm::LineOutcome Tfa02_dm::enterProduct(const QString& lineCode, const QString& itemCode) {
    LineOutcome o;
    if (m_lines->state() == Dataset::State::Browse && m_lines->isEmpty())
        newLine();
    editLine();
    // Without an item code there is no product to find; the line code alone is kept and the line
    // stays open for its text.
    if (itemCode.isEmpty()) {
        m_lines->field(QStringLiteral("Fadet_line_code")).setAsString(lineCode);
        o.result = LineOutcome::Result::Comment;
        return o;
    }
    LineReads reads = readLine(lineCode, itemCode);
    std::optional<Product> p = reads.product;
    // The product found by its alternate key has other codes than those typed, so stock and prices
    // are read again under its own.
    if (!p) {
        // Alternate keys hold the line code and item code typed together.
        p = findByAlternateKey(lineCode + itemCode);
        if (p)
            reads = readLine(p->line, p->item);
    }
    if (p) {
        // From here only the first obstacle is reported: no stock row in the document's store, a
        // serialized product on a recurring document, an inactive product. The last is told by a
        // flag because its text comes from productInactiveText.
        if (!reads.figures) {
            o.message = Fa02Line::NoStockRow;
            return dropEntry(o);
        }
        if (m_type == DocType::Recurring && p->serial) {
            o.message = Fa02Line::SerialOnRecurring;
            return dropEntry(o);
        }
        if (p->inactive) {
            o.inactive = true;
            return dropEntry(o);
        }
        return fillFromProduct(*p, true, reads);
    }
    if (itemCode.startsWith(QLatin1Char('.'))) {
        // The dot is dropped and at most 17 characters follow: .ab12 looks for AB12, as the
        // comparison ignores case.
        const QString serial = itemCode.mid(1, 17).trimmed();
        QSqlQuery q = m_company.exec(
            QStringLiteral("SELECT Ivserin_line_code, Ivserin_item_code, Ivserin_serial FROM "
                           "ivserin WHERE UPPER(Ivserin_serial) = UPPER(?)"),
            {serial});
        if (q.next()) {
            // Only the codes found go on the line here, without price or total. The serial is
            // handed back as it is stored, not as it was typed.
            m_lines->field(QStringLiteral("Fadet_line_code")).setAsString(q.value(0).toString());
            m_lines->field(QStringLiteral("Fadet_item_code")).setAsString(q.value(1).toString());
            o.serial = q.value(2).toString().trimmed();
            q.finish();
            postLine();
            o.result = LineOutcome::Result::FoundBySerial;
            return o;
        }
        o.message = Fa02Line::SerialUnknown;
        return dropEntry(o);
    }
    // No such product: said, and the line starts again with the line code typed, so that only
    // the item code is typed again.
    o.message = Fa02Line::UnknownProduct;
    // The outcome comes back with its message kept, and the current line is now the fresh one that
    // receives the line code below.
    o = dropEntry(o);
    if (!lineCode.trimmed().isEmpty())
        m_lines->field(QStringLiteral("Fadet_line_code")).setValue(lineCode);
    return o;
}

// Answers the question raised by fillFromProduct and relies on the pending codes it stored, so it
// is meaningful only after an OfferEquivalent result.
Tfa02_dm::LineOutcome Tfa02_dm::acceptEquivalent(bool yes) {
    LineOutcome o;
    if (!yes) {
        const LineReads typed = readLine(m_pendingLineCode, m_pendingItemCode);
        if (!typed.product)
            return dropEntry(o);
        // Passing false keeps the equivalent from being offered again, which would otherwise
        // happen at once as the stock is still empty.
        return fillFromProduct(*typed.product, false, typed);
    }
    if (!findProduct(m_pendingLineCode, m_pendingItemCode))
        return dropEntry(o);
    // The equivalent's text is cut after the third character: ABC1234 gives line code ABC and item
    // code 1234.
    const QString line = m_pendingEquivalent.left(3);
    const QString item = m_pendingEquivalent.mid(3).trimmed();
    const LineReads equivalent = readLine(line, item);
    if (!equivalent.figures) {
        o.result = LineOutcome::Result::Refused;
        o.message = Fa02Line::NoStockRow;
        return o;
    }
    if (!equivalent.product) {
        o.message = Fa02Line::UnknownProduct;
        return dropEntry(o);
    }
    if (equivalent.product->inactive) {
        o.inactive = true;
        return dropEntry(o);
    }
    return fillFromProduct(*equivalent.product, false, equivalent);
}

// Takes the line's pricing fields out into a plain structure. What the pricing changes in it
// reaches the line only through writePricedLine, or by copying single members as setQtyOrder does.
inventory::PricedLine Tfa02_dm::pricedLineOfCurrent() const {
    inventory::PricedLine l;
    const Dataset& d = *m_lines;
    l.line = d.field(QStringLiteral("Fadet_line_code")).asString();
    l.item = d.field(QStringLiteral("Fadet_item_code")).asString();
    l.kit = d.field(QStringLiteral("Fadet_kit")).asBool();
    l.core = d.field(QStringLiteral("Fadet_core")).asBool();
    l.qtyOrder = d.field(QStringLiteral("Fadet_qty_order")).asFloat();
    l.qtyShip = d.field(QStringLiteral("Fadet_qty_ship")).asFloat();
    l.price = d.field(QStringLiteral("Fadet_price")).asFloat();
    l.discount = d.field(QStringLiteral("Fadet_discount")).asFloat();
    l.salesAccount = d.field(QStringLiteral("Fadet_sales_accnt")).asInteger();
    for (int n = 1; n <= 12; ++n)
        l.taxCodes[static_cast<size_t>(n - 1)] =
            d.field(taxColumn("Fadet_tax", n) + QStringLiteral("_code")).asBool();
    l.fedTaxRate = d.field(QStringLiteral("Fadet_fed_tax_rate")).asString();
    l.gstFlexRate = d.field(QStringLiteral("fadet_gst_flex_rate")).asString();
    l.hstFlexRate = d.field(QStringLiteral("fadet_hst_flex_rate")).asString();
    return l;
}

// Writes back quantities, price, discount, account and taxes, but not the codes or the kit and
// core flags, which the pricing takes as given. The line must be in edit state, and the total is
// left to recalculate.
void Tfa02_dm::writePricedLine(const inventory::PricedLine& l) {
    Dataset& d = *m_lines;
    d.field(QStringLiteral("Fadet_qty_order")).setAsFloat(l.qtyOrder);
    d.field(QStringLiteral("Fadet_qty_ship")).setAsFloat(l.qtyShip);
    d.field(QStringLiteral("Fadet_price")).setAsFloat(l.price);
    d.field(QStringLiteral("Fadet_discount")).setAsFloat(l.discount);
    d.field(QStringLiteral("Fadet_sales_accnt")).setAsInteger(l.salesAccount);
    for (int n = 1; n <= 12; ++n)
        d.field(taxColumn("Fadet_tax", n) + QStringLiteral("_code"))
            .setAsBool(l.taxCodes[static_cast<size_t>(n - 1)]);
    d.field(QStringLiteral("Fadet_fed_tax_rate")).setAsString(l.fedTaxRate);
    d.field(QStringLiteral("fadet_gst_flex_rate")).setAsString(l.gstFlexRate);
    d.field(QStringLiteral("fadet_hst_flex_rate")).setAsString(l.hstFlexRate);
}

Tfa02_dm::LineOutcome Tfa02_dm::fillFromProduct(const Product& p, bool offerEquivalent,
                                                const LineReads& reads) {
    LineOutcome o;
    const std::optional<inventory::StockFigures>& figures = reads.figures;
    // The offer comes before the line is touched, so a refusal of the equivalent can still start
    // from the typed product. It is made only when nothing is on hand and the product names an
    // equivalent.
    if (offerEquivalent && (!figures || figures->onHand <= 0) && !p.equivalent.isEmpty()) {
        m_pendingEquivalent = p.equivalent;
        m_pendingLineCode = p.line;
        m_pendingItemCode = p.item;
        o.result = LineOutcome::Result::OfferEquivalent;
        o.equivalent = p.equivalent;
        return o;
    }
    editLine();
    Dataset& d = *m_lines;
    // Codes and flags are set before pricedLineOfCurrent, which reads them back from the line to
    // price it.
    d.field(QStringLiteral("Fadet_line_code")).setAsString(p.line);
    d.field(QStringLiteral("Fadet_item_code")).setAsString(p.item);
    d.field(QStringLiteral("Fadet_kit")).setAsBool(false);
    d.field(QStringLiteral("Fadet_core")).setAsBool(false);
    inventory::PricedLine priced = pricedLineOfCurrent();
    m_pricing->priceLine(priced, reads.pricing);
    m_pricing->setLineQuantityDefaults(priced);
    m_pricing->setLineProductDefaults(priced, reads.pricing);
    writePricedLine(priced);
    d.field(QStringLiteral("Fadet_desc")).setAsString(p.desc);
    // Comes after writePricedLine and so replaces the account written there. The department is
    // added to the product's account: 4000 and department 10 give 4010.
    d.field(QStringLiteral("Fadet_sales_accnt"))
        .setAsInteger(p.salesAccount + m_options.department);
    d.field(QStringLiteral("Fadet_cost_accnt")).setAsInteger(p.costAccount + m_options.department);
    d.field(QStringLiteral("Fadet_bin_loc")).setAsString(figures ? figures->bin : QString());
    d.field(QStringLiteral("Fadet_perc_comm")).setAsFloat(p.commission);
    // Passing the factor already read with the product spares recalculate a query.
    recalculate(p.priceUnit);
    // Posted before the id is taken, as the companions below are placed by it.
    postLine();
    const int productLine = currentLineId();
    // Kit components directly below the kit line, then the core line after them; lines that
    // followed the product line move after them.
    if (p.kit || p.corePrice != 0) {
        // The ids of the following lines are noted before any companion is added. Companions are
        // appended and lines are shown by id, so with the product at 5 and others at 6 and 7, a
        // core line becomes 8 and the others must be moved behind it, to 9 and 10.
        QList<int> later;
        QSqlQuery q = m_company.exec(
            QStringLiteral("SELECT Fadet_line FROM %1 WHERE Fadet_line > ? ORDER BY Fadet_line")
                .arg(m_linesTable),
            {productLine});
        while (q.next())
            later << q.value(0).toInt();
        q.finish();
        if (p.kit)
            o.warnings = expandKit(p);
        if (p.corePrice != 0)
            addCoreLine(p, 1);
        if (!later.isEmpty())
            moveLinesToEnd(later);
    }
    // The appended companions moved the cursor; the caller expects the product line to be current.
    m_lines->locate(QStringLiteral("Fadet_line"), productLine);
    return o;
}

// Each line is copied under a new, higher id and the old row deleted, in the order given, so the
// lines keep their order among themselves. The header does not change, because the copies carry
// the same amounts.
void Tfa02_dm::moveLinesToEnd(const QList<int>& lines) {
    QStringList columns;
    // Columns the database numbers itself are left out, so that the copy gets a new id.
    for (const TableColumn& c : m_company.dialect().tableColumns(m_company, m_linesTable))
        if (!c.autoIncrement)
            columns << c.name;
    const QString list = columns.join(QStringLiteral(", "));
    // One transaction for all lines, so that a failure cannot leave a line doubled, lost or parted
    // from its serials.
    Transaction t(m_company);
    for (int line : lines) {
        const QVariant moved = m_company.scalar(
            QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %1 WHERE Fadet_line = ? "
                           "RETURNING Fadet_line")
                .arg(m_linesTable, list),
            {line});
        // The serial rows name their line by id and must follow it to the new one, or they would
        // belong to no line.
        m_company.exec(QStringLiteral("UPDATE %1 SET Ivserout_fadetSeq = ? WHERE "
                                      "Ivserout_fadetSeq = ?")
                           .arg(m_serialsTable),
                       {moved, line});
        m_company.exec(QStringLiteral("DELETE FROM %1 WHERE Fadet_line = ?").arg(m_linesTable),
                       {line});
    }
    t.commit();
    // The rows changed by SQL alone, so both datasets read them again. This can move the cursor,
    // which the caller puts back.
    m_lines->refresh();
    m_serials->refresh();
}

// Appends one line for each component of the kit and returns the shortages as texts. The
// components are read into a list first, so the query is finished before lines are written.
QStringList Tfa02_dm::expandKit(const Product& kit) {
    QStringList warnings;
    struct Component {
        QString line, item;
        double qty;
        QString desc;
    };
    QList<Component> components;
    // A component line is described by the component product itself.
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT k.Ivkit_kit_line_code, k.Ivkit_kit_item_code, k.Ivkit_kit_qty, "
                       "COALESCE(p.Ivprod_desc_1, k.Ivkit_kit_desc) FROM ivkit k LEFT JOIN "
                       "ivprod p ON p.Ivprod_line_code = k.Ivkit_kit_line_code AND "
                       "p.Ivprod_item_code = k.Ivkit_kit_item_code WHERE k.Ivkit_line_code = ? "
                       "AND k.Ivkit_item_code = ? ORDER BY k.Ivkit_kit_line_no"),
        {kit.line, kit.item});
    while (q.next())
        components.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble(),
                           q.value(3).toString()});
    q.finish();
    // Read while the kit line is still current; the first append moves the cursor off it.
    const double kits = m_lines->field(QStringLiteral("Fadet_qty_order")).asFloat();
    for (const Component& c : components) {
        const std::optional<inventory::StockFigures> figures =
            inventory::readStockFigures(m_company, c.line, c.item, -1);
        // Per-kit quantity times kits: 3 in a kit and 2 kits ordered give 6. A kit line with
        // quantity 0 is expanded as one kit.
        const double qty = c.qty * (kits == 0 ? 1 : kits);
        // A shortage only warns and the component is added all the same. A component without stock
        // figures gives no warning, and its bin stays empty.
        if (figures && figures->onHand < qty)
            warnings << fa02Text(Fa02Line::ComponentShort, m_options.language) + c.line +
                            QLatin1Char(' ') + c.item;
        m_lines->append();
        Dataset& d = *m_lines;
        d.field(QStringLiteral("Fadet_line_code")).setAsString(c.line);
        d.field(QStringLiteral("Fadet_item_code")).setAsString(c.item);
        d.field(QStringLiteral("Fadet_qty_order")).setAsFloat(qty);
        d.field(QStringLiteral("Fadet_qty_ship")).setAsFloat(qty);
        // The kit line carries the price. At price 0 the component's total stays at the zero set
        // by OnNewRecord, so no recalculation is needed.
        d.field(QStringLiteral("Fadet_price")).setAsFloat(0);
        d.field(QStringLiteral("Fadet_kit")).setAsBool(true);
        d.field(QStringLiteral("Fadet_core")).setAsBool(false);
        d.field(QStringLiteral("Fadet_desc")).setAsString(c.desc);
        d.field(QStringLiteral("Fadet_bin_loc")).setAsString(figures ? figures->bin : QString());
        postLine();
    }
    return warnings;
}

void Tfa02_dm::addCoreLine(const Product& p, double quantity) {
    const std::optional<inventory::StockFigures> figures =
        inventory::readStockFigures(m_company, p.line, p.item, -1);
    m_lines->append();
    Dataset& d = *m_lines;
    d.field(QStringLiteral("Fadet_line_code")).setAsString(p.line);
    d.field(QStringLiteral("Fadet_item_code")).setAsString(p.item);
    // The flag is what marks the line as a core charge later on; its codes are the same as the
    // product's own.
    d.field(QStringLiteral("Fadet_core")).setAsBool(true);
    d.field(QStringLiteral("Fadet_desc")).setAsString(msg("fa02.coreCharge", m_options.language));
    d.field(QStringLiteral("Fadet_qty_order")).setAsFloat(quantity);
    d.field(QStringLiteral("Fadet_qty_ship")).setAsFloat(quantity);
    d.field(QStringLiteral("Fadet_price")).setAsFloat(p.corePrice);
    d.field(QStringLiteral("Fadet_core_cost")).setAsFloat(p.coreCost);
    d.field(QStringLiteral("Fadet_bin_loc")).setAsString(figures ? figures->bin : QString());
    // The line has a price of its own, so its amount and taxes must reach the header here.
    recalculate();
    postLine();
}

Tfa02_dm::LineOutcome Tfa02_dm::enterLineCode(const QString& lineCode) {
    LineOutcome o;
    if (m_lines->state() == Dataset::State::Browse && m_lines->isEmpty())
        newLine();
    editLine();
    Dataset& d = *m_lines;
    const QString item = d.field(QStringLiteral("Fadet_item_code")).asString();
    // The line code N, in either case, marks a comment line: it gets quantity 1 and price 0, and
    // no product is looked up.
    if (lineCode.trimmed().compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) {
        d.field(QStringLiteral("Fadet_line_code")).setAsString(lineCode);
        d.field(QStringLiteral("Fadet_qty_order")).setAsFloat(1);
        d.field(QStringLiteral("Fadet_price")).setAsFloat(0);
        o.result = LineOutcome::Result::Comment;
        return o;
    }
    // The code is just kept while there is no item code to go with it, or when both together form
    // an alternate key. That key is resolved when the item code is entered.
    if (lineCode.isEmpty() || item.isEmpty() || findByAlternateKey(lineCode + item)) {
        d.field(QStringLiteral("Fadet_line_code")).setAsString(lineCode);
        o.result = LineOutcome::Result::Comment;
        return o;
    }
    const std::optional<Product> p = findProduct(lineCode, item);
    if (!p || p->inactive) {
        // The outcome carries one reason only: the message for an unknown product, or the flag for
        // one that exists but is inactive.
        o.message = p ? std::nullopt : std::optional(Fa02Line::UnknownProduct);
        o.inactive = p.has_value();
        return dropEntry(o);
    }
    return enterProduct(lineCode, item);
}

Tfa02_dm::LineOutcome Tfa02_dm::enterDescription(const QString& description) {
    LineOutcome o;
    o.result = LineOutcome::Result::Comment;
    if (m_lines->state() == Dataset::State::Browse && m_lines->isEmpty())
        newLine();
    editLine();
    m_lines->field(QStringLiteral("Fadet_desc")).setAsString(description);
    const QString line = m_lines->field(QStringLiteral("Fadet_line_code")).asString().trimmed();
    // Only a comment line, with a blank code or N, is finished here. On a product line the new
    // description stays pending for the caller.
    if ((line.isEmpty() || line.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0) &&
        !description.isEmpty()) {
        // A quantity never entered is NULL and becomes 0, so that the text line adds nothing. A
        // quantity typed earlier is kept together with its price.
        if (m_lines->field(QStringLiteral("Fadet_qty_order")).isNull()) {
            m_lines->field(QStringLiteral("Fadet_qty_order")).setAsFloat(0);
            m_lines->field(QStringLiteral("Fadet_price")).setAsFloat(0);
        }
        recalculate();
        postLine();
    }
    return o;
}

void Tfa02_dm::enterNonStockLine(const QString& lineCode, const QString& description, double price,
                                 double unitCost) {
    if (m_lines->state() == Dataset::State::Browse && m_lines->isEmpty())
        newLine();
    editLine();
    Dataset& d = *m_lines;
    d.field(QStringLiteral("Fadet_line_code")).setAsString(lineCode);
    // The empty item code is what makes the line non-stock. save later gives it a cost of unitcost
    // times the quantity shipped: 12.50 and 1 give 12.50.
    d.field(QStringLiteral("Fadet_item_code")).setAsString(QString());
    d.field(QStringLiteral("Fadet_desc")).setAsString(description);
    d.field(QStringLiteral("Fadet_qty_order")).setAsFloat(1);
    d.field(QStringLiteral("Fadet_qty_ship")).setAsFloat(1);
    d.field(QStringLiteral("Fadet_price")).setAsFloat(price);
    d.field(QStringLiteral("unitcost")).setAsFloat(unitCost);
    recalculate();
    postLine();
}

QStringList Tfa02_dm::setQtyOrder(double quantity) {
    QStringList warnings;
    editLine();
    Dataset& d = *m_lines;
    d.field(QStringLiteral("Fadet_qty_order")).setAsFloat(quantity);
    // A new order quantity ships in full at first, which also ends any back order. A smaller
    // shipment is entered afterwards through setQtyShip.
    d.field(QStringLiteral("Fadet_qty_ship")).setAsFloat(quantity);
    d.field(QStringLiteral("Fadet_bo")).setAsBool(false);
    inventory::PricedLine priced = pricedLineOfCurrent();
    m_pricing->priceLine(priced);
    // Only the price is taken over, since it may depend on the quantity; discount, account and tax
    // flags stay as they are on the line.
    d.field(QStringLiteral("Fadet_price")).setAsFloat(priced.price);
    recalculate();
    postLine();
    // A single line has no companions to bring into step.
    if (m_lines->recordCount() <= 1)
        return warnings;
    const std::optional<Product> p =
        findProduct(d.field(QStringLiteral("Fadet_line_code")).asString(),
                    d.field(QStringLiteral("Fadet_item_code")).asString());
    if (!p)
        return warnings;
    const int productLine = currentLineId();
    const bool isCore = d.field(QStringLiteral("Fadet_core")).asBool();
    const bool isComponent = d.field(QStringLiteral("Fadet_kit")).asBool();
    if (p->corePrice != 0 && !isCore && !isComponent)
        keepCoreInStep(*p, quantity, true);
    else if (isCore) {
        // On a core line itself the sign decides the text: below 0 the core is returned, otherwise
        // it is charged.
        editLine();
        d.field(QStringLiteral("Fadet_desc"))
            .setAsString(
                msg(quantity < 0 ? "fa02.coreReturned" : "fa02.coreCharge", m_options.language));
        postLine();
    }
    if (p->kit && !isComponent && !isCore) {
        m_lines->locate(QStringLiteral("Fadet_line"), productLine);
        m_lines->next();
        // The components stand directly below their kit line, so the first line without the kit
        // flag ends them. d always shows the current record, so its fields change with next.
        while (!m_lines->eof() && d.field(QStringLiteral("Fadet_kit")).asBool()) {
            const QVariant per = m_company.scalar(
                QStringLiteral("SELECT Ivkit_kit_qty FROM ivkit WHERE Ivkit_line_code = ? AND "
                               "Ivkit_item_code = ? AND Ivkit_kit_line_code = ? AND "
                               "Ivkit_kit_item_code = ?"),
                {p->line, p->item,
                 padLineCode(d.field(QStringLiteral("Fadet_line_code")).asString()),
                 d.field(QStringLiteral("Fadet_item_code")).asString()});
            // Counted from the kit's definition and not from the old line: 3 in a kit and 5 kits
            // give 15. A component no longer in the definition has no quantity there and gets 0.
            const double qty = per.toDouble() * quantity;
            editLine();
            d.field(QStringLiteral("Fadet_qty_order")).setAsFloat(qty);
            d.field(QStringLiteral("Fadet_qty_ship")).setAsFloat(qty);
            d.field(QStringLiteral("Fadet_price")).setAsFloat(0);
            recalculate();
            postLine();
            const std::optional<inventory::StockFigures> figures = inventory::readStockFigures(
                m_company, d.field(QStringLiteral("Fadet_line_code")).asString(),
                d.field(QStringLiteral("Fadet_item_code")).asString(), m_store);
            if (figures && figures->onHand < qty)
                warnings << fa02Text(Fa02Line::ComponentShort, m_options.language) +
                                d.field(QStringLiteral("Fadet_line_code")).asString() +
                                QLatin1Char(' ') +
                                d.field(QStringLiteral("Fadet_item_code")).asString();
            m_lines->next();
        }
    }
    m_lines->locate(QStringLiteral("Fadet_line"), productLine);
    return warnings;
}

// Brings the core line below a product to its new quantity and returns the cursor to the product
// line. If the next line is not a core line, nothing is changed.
void Tfa02_dm::keepCoreInStep(const Product& p, double quantity, bool orderChanged) {
    const int productLine = currentLineId();
    Dataset& d = *m_lines;
    m_lines->next();
    if (!m_lines->eof() && d.field(QStringLiteral("Fadet_core")).asBool()) {
        editLine();
        // When only the shipped quantity changed, the ordered one stays, so the test below can
        // mark a back order: 4 ordered and 3 shipped set it. When both change they are equal and
        // it is cleared.
        if (orderChanged)
            d.field(QStringLiteral("Fadet_qty_order")).setAsFloat(quantity);
        d.field(QStringLiteral("Fadet_qty_ship")).setAsFloat(quantity);
        d.field(QStringLiteral("Fadet_bo"))
            .setAsBool(d.field(QStringLiteral("Fadet_qty_order")).asFloat() > quantity);
        d.field(QStringLiteral("Fadet_desc"))
            .setAsString(
                msg(quantity < 0 ? "fa02.coreReturned" : "fa02.coreCharge", m_options.language));
        d.field(QStringLiteral("Fadet_price")).setAsFloat(p.corePrice);
        recalculate();
        postLine();
    }
    m_lines->locate(QStringLiteral("Fadet_line"), productLine);
}

void Tfa02_dm::setQtyShip(double quantity, bool typedOnKitLine) {
    editLine();
    Dataset& d = *m_lines;
    d.field(QStringLiteral("Fadet_qty_ship")).setAsFloat(quantity);
    // Kept in a variable because the loop below needs the kit's own ordered quantity after the
    // cursor has moved to the components.
    const double ordered = d.field(QStringLiteral("Fadet_qty_order")).asFloat();
    d.field(QStringLiteral("Fadet_bo")).setAsBool(ordered > quantity);
    recalculate();
    postLine();
    if (m_lines->recordCount() <= 1)
        return;
    const std::optional<Product> p =
        findProduct(d.field(QStringLiteral("Fadet_line_code")).asString(),
                    d.field(QStringLiteral("Fadet_item_code")).asString());
    // Core and component lines have no companions of their own, so a quantity shipped on them
    // changes that line alone.
    if (!p || d.field(QStringLiteral("Fadet_core")).asBool() ||
        d.field(QStringLiteral("Fadet_kit")).asBool())
        return;
    if (p->corePrice != 0)
        keepCoreInStep(*p, quantity, false);
    // The components follow only when the quantity was typed on the kit line, as told by the
    // caller.
    if (p->kit && typedOnKitLine) {
        const int kitLine = currentLineId();
        m_lines->next();
        while (!m_lines->eof() && d.field(QStringLiteral("Fadet_kit")).asBool()) {
            const double componentOrdered = d.field(QStringLiteral("Fadet_qty_order")).asFloat();
            // A kit ordered 0 gives no proportion: the components follow their per-kit
            // quantity instead.
            double shipped = 0;
            if (ordered != 0) {
                // Components ship in the proportion of the kit: 8 pieces ordered for 4 kits, with
                // 3 kits shipped, give 8 * 3 / 4 = 6.
                shipped = componentOrdered * quantity / ordered;
            } else {
                const QVariant per = m_company.scalar(
                    QStringLiteral("SELECT Ivkit_kit_qty FROM ivkit WHERE Ivkit_line_code = ? "
                                   "AND Ivkit_item_code = ? AND Ivkit_kit_line_code = ? AND "
                                   "Ivkit_kit_item_code = ?"),
                    {p->line, p->item,
                     padLineCode(d.field(QStringLiteral("Fadet_line_code")).asString()),
                     d.field(QStringLiteral("Fadet_item_code")).asString()});
                shipped = per.toDouble() * quantity;
            }
            editLine();
            d.field(QStringLiteral("Fadet_qty_ship")).setAsFloat(shipped);
            d.field(QStringLiteral("Fadet_bo")).setAsBool(componentOrdered > shipped);
            d.field(QStringLiteral("Fadet_price")).setAsFloat(0);
            recalculate();
            postLine();
            m_lines->next();
        }
        m_lines->locate(QStringLiteral("Fadet_line"), kitLine);
    }
}

// The price of a kit component is part of the kit's, so a typed one is refused: the line goes to 0
// and false is returned for the message. Prices set by code pass typed as false and are taken.
bool Tfa02_dm::setPrice(double price, bool typed) {
    editLine();
    Dataset& d = *m_lines;
    const bool refused = typed && d.field(QStringLiteral("Fadet_kit")).asBool();
    d.field(QStringLiteral("Fadet_price")).setAsFloat(refused ? 0 : price);
    recalculate();
    postLine();
    return !refused;
}

void Tfa02_dm::setDiscount(double discount) {
    editLine();
    m_lines->field(QStringLiteral("Fadet_discount")).setAsFloat(discount);
    recalculate();
    postLine();
}

void Tfa02_dm::priceAtLevel(int level) {
    inventory::PricedLine priced = pricedLineOfCurrent();
    m_pricing->priceFromLevel(priced, level);
    // Goes through setPrice so that total, taxes and header follow the price of the level.
    setPrice(priced.price, false);
}

// Returns the nine prices in column order, so position 0 is price 1. The list is empty when there
// is no line or the line's codes match no product.
QList<double> Tfa02_dm::priceListPrices() {
    QList<double> prices;
    if (m_lines->isEmpty())
        return prices;
    QStringList columns;
    for (int i = 1; i <= 9; ++i)
        columns << QStringLiteral("Ivprod_price%1").arg(i);
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT %1 FROM ivprod WHERE Ivprod_line_code = ? AND Ivprod_item_code = ?")
            .arg(columns.join(QStringLiteral(", "))),
        {padLineCode(m_lines->field(QStringLiteral("Fadet_line_code")).asString()),
         m_lines->field(QStringLiteral("Fadet_item_code")).asString()});
    if (q.next())
        for (int i = 0; i < 9; ++i)
            prices << q.value(i).toDouble();
    return prices;
}

// Tax numbers run from 1 to 12, as in the column names. The line is recalculated because its taxes
// and the header's depend on the flag.
void Tfa02_dm::setTaxFlag(int tax, bool on) {
    editLine();
    m_lines->field(taxColumn("Fadet_tax", tax) + QStringLiteral("_code")).setAsBool(on);
    recalculate();
    postLine();
}

// Used after the ship-to client changes. Each line is posted before the next is reached, and its
// old amounts are replaced in the header through recalculate, so the totals need no reset.
void Tfa02_dm::repriceLines() {
    m_lines->checkBrowseMode();
    const int current = currentLineId();
    for (m_lines->first(); !m_lines->eof(); m_lines->next()) {
        inventory::PricedLine priced = pricedLineOfCurrent();
        const LineReads reads = readLine(priced.line, priced.item);
        if (!reads.product)
            continue; // comment and non-stock lines keep their typed price
        editLine();
        // Kept over the calls below and put back, so that repricing does not change the account
        // the line is booked on.
        const int salesAccount = priced.salesAccount;
        m_pricing->priceLine(priced, reads.pricing);
        m_pricing->setLineProductDefaults(priced, reads.pricing);
        priced.salesAccount = salesAccount;
        writePricedLine(priced);
        recalculate(reads.product->priceUnit);
        postLine();
    }
    // The walk left the cursor at the end; the line that was current before is shown again, if
    // there was one.
    if (current >= 0)
        m_lines->locate(QStringLiteral("Fadet_line"), current);
}

namespace {
// A flag column's value as Field::asBool reads it ("t", "true" or a number from some drivers).
bool lineFlagValue(const QVariant& v) {
    // Text is judged here because QVariant::toBool takes a text such as f for true; only true, t
    // or a number other than 0 count as on.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        return s == QLatin1String("true") || s == QLatin1String("t") || s.toLongLong() != 0;
    }
    return v.toBool();
}
} // namespace

// Reads a row by its position without moving the cursor, so nothing scrolls on the screen.
// taxBasisOfCurrent gives the same for the current line, including values being edited; keep the
// two alike.
LineTaxBasis Tfa02_dm::taxBasisAt(int row) const {
    const Dataset& d = *m_lines;
    auto at = [&d, row](const QString& column) { return d.valueAt(row, d.field(column).index()); };
    LineTaxBasis b;
    b.total = Currency::fromVariant(at(QStringLiteral("Fadet_total")));
    for (int n = 1; n <= 12; ++n)
        b.flags[static_cast<size_t>(n - 1)] =
            lineFlagValue(at(taxColumn("Fadet_tax", n) + QStringLiteral("_code")));
    b.fedTaxRate = at(QStringLiteral("Fadet_fed_tax_rate")).toString();
    b.gstFlex = at(QStringLiteral("fadet_gst_flex_rate")).toString();
    b.hstFlex = at(QStringLiteral("fadet_hst_flex_rate")).toString();
    return b;
}

LineTaxBasis Tfa02_dm::taxBasisOfCurrent() const {
    const Dataset& d = *m_lines;
    LineTaxBasis b;
    b.total = d.field(QStringLiteral("Fadet_total")).asCurrency();
    for (int n = 1; n <= 12; ++n)
        b.flags[static_cast<size_t>(n - 1)] =
            d.field(taxColumn("Fadet_tax", n) + QStringLiteral("_code")).asBool();
    b.fedTaxRate = d.field(QStringLiteral("Fadet_fed_tax_rate")).asString();
    b.gstFlex = d.field(QStringLiteral("fadet_gst_flex_rate")).asString();
    b.hstFlex = d.field(QStringLiteral("fadet_hst_flex_rate")).asString();
    return b;
}

// Brings the line's total and taxes up to date and moves the header by the change: a total from
// 100 to 150 adds 50. The callers post right after it, as the header has already moved and a line
// cancelled then would leave its difference there.
void Tfa02_dm::recalculate(std::optional<double> priceUnit) {
    Dataset& d = *m_lines;
    const Currency oldTotal = d.field(QStringLiteral("Fadet_total")).asCurrency();
    const Currency total =
        lineAmount(d.field(QStringLiteral("Fadet_price")).asFloat(),
                   d.field(QStringLiteral("Fadet_qty_ship")).asFloat(),
                   d.field(QStringLiteral("Fadet_discount")).asFloat(),
                   priceUnit ? *priceUnit
                             : priceUnitOf(d.field(QStringLiteral("Fadet_line_code")).asString(),
                                           d.field(QStringLiteral("Fadet_item_code")).asString()));
    // Written before the taxes are worked out, because taxBasisOfCurrent reads the new total from
    // the line.
    d.field(QStringLiteral("Fadet_total")).setAsCurrency(total);
    moveHeader(QStringLiteral("Fahdr_total"), total - oldTotal);
    const std::array<Currency, 12> taxes = lineTaxes(m_taxes, province(), taxBasisOfCurrent());
    const int count = m_taxes.vat ? 12 : 2;
    for (int n = 1; n <= count; ++n) {
        Field& f = d.field(taxColumn("Fadet_tax", n));
        // The old tax is read before it is overwritten; the header must move by the difference
        // only.
        const Currency before = f.asCurrency();
        f.setAsCurrency(taxes[static_cast<size_t>(n - 1)]);
        moveHeader(taxColumn("Fahdr_tax", n), taxes[static_cast<size_t>(n - 1)] - before);
    }
    // Also adds up the grand total again, which none of the moves above touched.
    applyFreightTaxes();
}

void Tfa02_dm::deleteLine() {
    m_lines->checkBrowseMode();
    if (m_lines->isEmpty())
        return;
    Dataset& d = *m_lines;
    // Id, codes and flags are copied first, since the fields follow the cursor while companions
    // are searched.
    const int line = currentLineId();
    const QString lineCode = d.field(QStringLiteral("Fadet_line_code")).asString();
    const QString itemCode = d.field(QStringLiteral("Fadet_item_code")).asString();
    const bool isCore = d.field(QStringLiteral("Fadet_core")).asBool();
    const bool isComponent = d.field(QStringLiteral("Fadet_kit")).asBool();
    // The header loses the line's amounts; the freight and its taxes stay.
    auto removeCurrent = [this, &d] {
        // Collects the line's total and its taxes, so the grand total falls by the same sum as its
        // parts: 100.00 with taxes of 5.00 and 9.98 takes off 114.98.
        Currency all = d.field(QStringLiteral("Fadet_total")).asCurrency();
        moveHeader(QStringLiteral("Fahdr_total"), -all);
        for (int n = 1; n <= 12; ++n) {
            const Currency tax = d.field(taxColumn("Fadet_tax", n)).asCurrency();
            moveHeader(taxColumn("Fahdr_tax", n), -tax);
            all += tax;
        }
        moveHeader(QStringLiteral("Fahdr_g_total"), -all);
        // The serial rows go before the line, while its id can still be read.
        m_company.exec(
            QStringLiteral("DELETE FROM %1 WHERE Ivserout_fadetSeq = ?").arg(m_serialsTable),
            {currentLineId()});
        d.remove();
    };
    const std::optional<Product> p = findProduct(lineCode, itemCode);
    QList<int> companions;
    // A product line takes its core and components with it; a core or component line is deleted
    // alone.
    if (p && !isCore && !isComponent) {
        if (p->corePrice != 0) {
            d.next();
            if (!d.eof() && d.field(QStringLiteral("Fadet_core")).asBool())
                companions << currentLineId();
            d.locate(QStringLiteral("Fadet_line"), line);
        }
        if (p->kit) {
            // One line per component row: the first line from the kit line on with its codes.
            QSqlQuery q = m_company.exec(
                QStringLiteral("SELECT Ivkit_kit_line_code, Ivkit_kit_item_code FROM ivkit "
                               "WHERE Ivkit_line_code = ? AND Ivkit_item_code = ? "
                               "ORDER BY Ivkit_kit_line_no"),
                {p->line, p->item});
            QList<QPair<QString, QString>> rows;
            while (q.next())
                rows.append({q.value(0).toString(), q.value(1).toString()});
            q.finish();
            // Lines already chosen are left out of the search, so a component listed twice in the
            // kit finds two different lines and not the same one twice.
            for (const auto& [cl, ci] : rows) {
                const QVariant id = m_company.scalar(
                    QStringLiteral("SELECT MIN(Fadet_line) FROM %1 WHERE Fadet_line > ? AND "
                                   "Fadet_line_code = ? AND Fadet_item_code = ? %2")
                        .arg(m_linesTable,
                             companions.isEmpty()
                                 ? QString()
                                 : QStringLiteral("AND Fadet_line NOT IN (%1)").arg([&] {
                                       QStringList s;
                                       for (int c : companions)
                                           s << QString::number(c);
                                       return s.join(QLatin1Char(','));
                                   }())),
                    {line, padLineCode(cl), ci});
                // MIN over no rows still returns a row, holding NULL, so a valid result alone does
                // not mean that a line was found.
                if (id.isValid() && !id.isNull())
                    companions << id.toInt();
            }
        }
    }
    removeCurrent();
    // The companions are found again by id because each removal moves the cursor; an id that is no
    // longer there is passed over.
    for (int c : companions)
        if (d.locate(QStringLiteral("Fadet_line"), c))
            removeCurrent();
}

std::optional<inventory::StockFigures> Tfa02_dm::stockFigures() {
    if (m_lines->isEmpty())
        return std::nullopt;
    return inventory::readStockFigures(
        m_company, m_lines->field(QStringLiteral("Fadet_line_code")).asString(),
        m_lines->field(QStringLiteral("Fadet_item_code")).asString(), m_store);
}

// True for a line that ships something but has neither an item code nor a cost to book, core lines
// and lines with a Fadet_Elem apart.
bool Tfa02_dm::needsNonStockCost() {
    if (m_lines->isEmpty())
        return false;
    const Dataset& d = *m_lines;
    return !d.field(QStringLiteral("Fadet_core")).asBool() &&
           d.field(QStringLiteral("Fadet_qty_ship")).asFloat() != 0 &&
           d.field(QStringLiteral("Fadet_Elem")).asString().isEmpty() &&
           d.field(QStringLiteral("Fadet_item_code")).asString().isEmpty() &&
           d.field(QStringLiteral("Fadet_cost")).asFloat() == 0;
}

bool Tfa02_dm::coreReturnWithoutBalance() {
    // Only a core line with a negative quantity is a return; anything else needs no balance.
    if (m_lines->isEmpty() || !m_lines->field(QStringLiteral("Fadet_core")).asBool() ||
        m_lines->field(QStringLiteral("Fadet_qty_order")).asFloat() >= 0)
        return false;
    // True when facore has no row for this client and product, that is when no core is recorded
    // that could come back.
    return !m_company
                .scalar(QStringLiteral("SELECT 1 FROM facore WHERE Facore_cli = ? AND "
                                       "Facore_line_code = ? AND Facore_item_code = ?"),
                        {m_client,
                         padLineCode(m_lines->field(QStringLiteral("Fadet_line_code")).asString()),
                         m_lines->field(QStringLiteral("Fadet_item_code")).asString()})
                .isValid();
}

bool Tfa02_dm::creditLimitPassed() {
    // Quotes are not checked against the limit, nor are returns and lines that ship nothing.
    if (m_type == DocType::Quote || m_lines->isEmpty() ||
        m_lines->field(QStringLiteral("Fadet_qty_ship")).asFloat() <= 0)
        return false;
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT Cli_current_bal, Cli_credit_limit FROM cli WHERE Cli_code = ?"),
        {m_client});
    if (!q.next())
        return false;
    const Currency balance = Currency::fromVariant(q.value(0));
    const int limit = q.value(1).toInt();
    // The whole document counts, not just the current line: balance 900 and a grand total of 150
    // pass a limit of 1000, while exactly 1000 does not. A limit of 0 means none.
    return limit != 0 &&
           balance + headerMoney(QStringLiteral("Fahdr_g_total")) > Currency::fromUnits(limit);
}

// ---- Taxes before saving --------------------------------------------------------------------

void Tfa02_dm::reconcileDocumentTaxes() {
    // Compares the taxes added up line by line with those recomputed for the document as a whole
    // and settles the difference, so that lines and header agree before the save. It walks the
    // lines several times, so no line may be half entered.
    m_lines->checkBrowseMode();
    QList<LineTaxBasis> bases;
    const int current = currentLineId();
    for (m_lines->first(); !m_lines->eof(); m_lines->next())
        bases.append(taxBasisOfCurrent());
    const RecomputedTaxes r = recomputeDocumentTaxes(m_taxes, province(), bases);
    const std::array<Currency, 2> recomputed{r.tax1, r.tax2};
    for (int n = 1; n <= 2; ++n) {
        const auto i = static_cast<size_t>(n - 1);
        // The header's tax less the freight tax in it is what the lines carry.
        const Currency lines = headerMoney(taxColumn("Fahdr_tax", n)) - m_freightTaxesAdded[i];
        // With 10.02 in the header, of which 0.50 is for freight, the lines carry 9.52; recomputed
        // taxes of 9.50 give a difference of -0.02.
        const Currency d = recomputed[i] - lines;
        if (d.isZero())
            continue;
        const QString column = taxColumn("Fadet_tax", n);
        QList<Currency> taxes;
        for (m_lines->first(); !m_lines->eof(); m_lines->next())
            taxes << m_lines->field(column).asCurrency();
        if (const std::optional<qsizetype> i = lineTakingTaxDifference(taxes, d)) {
            // The taxes were collected in record order from 0, while record numbers start at 1.
            m_lines->setRecNo(int(*i) + 1);
            m_lines->edit();
            m_lines->field(column).setAsCurrency(taxes[*i] + d);
            m_lines->post();
        }
        // The header takes the difference in any case, also when no line was found to take it.
        moveHeader(taxColumn("Fahdr_tax", n), d);
        moveHeader(QStringLiteral("Fahdr_g_total"), d);
    }
    // The freight taxes are applied again from nothing.
    for (int n = 1; n <= 12; ++n)
        moveHeader(taxColumn("Fahdr_tax", n), -m_freightTaxesAdded[static_cast<size_t>(n - 1)]);
    // Cleared only after the old shares were taken off above. applyFreightTaxes then adds the full
    // freight taxes and the grand total anew.
    m_freightTaxesAdded = {};
    applyFreightTaxes();
    m_lines->locate(QStringLiteral("Fadet_line"), current);
}

// Gives the amounts the header would have after reconcileDocumentTaxes without writing anything or
// moving the cursor, so it can be asked while the document is still being entered.
Tfa02_dm::TotalsToPost Tfa02_dm::totalsToPost() {
    TotalsToPost t{headerMoney(QStringLiteral("Fahdr_tax1")),
                   headerMoney(QStringLiteral("Fahdr_tax2")),
                   headerMoney(QStringLiteral("Fahdr_g_total"))};
    // With VAT, or while a line is being typed, the header's amounts are given as they stand.
    if (m_taxes.vat || m_lines->state() != Dataset::State::Browse)
        return t;
    // The rows are read by position, so all must be fetched first; taxes recomputed from part of
    // the lines would be too low.
    while (m_lines->canFetchMore())
        m_lines->fetchMore();
    QList<LineTaxBasis> bases;
    for (int row = 0; row < m_lines->fetchedCount(); ++row)
        bases.append(taxBasisAt(row));
    const RecomputedTaxes r = recomputeDocumentTaxes(m_taxes, province(), bases);
    const Currency tax1 = r.tax1 + m_freightTaxesAdded[0];
    const Currency tax2 = r.tax2 + m_freightTaxesAdded[1];
    // The total moves by what each tax changes: 115.00 with tax 1 going from 5.00 to 5.01 becomes
    // 115.01. The old taxes are used here, so they are replaced only afterwards.
    t.total = t.total + (tax1 - t.tax1) + (tax2 - t.tax2);
    t.tax1 = tax1;
    t.tax2 = tax2;
    return t;
}

// ---- Serials --------------------------------------------------------------------------------

void Tfa02_dm::addSerialRows() {
    const int line = currentLineId();
    // A return ships a negative quantity and needs serials too: -3 asks for 3 rows.
    const int units = static_cast<int>(
        std::abs(std::lround(m_lines->field(QStringLiteral("Fadet_qty_ship")).asFloat())));
    const int present = m_company
                            .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE "
                                                   "Ivserout_fadetSeq = ?")
                                        .arg(m_serialsTable),
                                    {line})
                            .toInt();
    // Adds only the rows still missing, with a blank serial to be filled in: 2 present and 5 units
    // add numbers 3 to 5. Rows in excess are not removed.
    for (int k = present + 1; k <= units; ++k)
        m_company.exec(QStringLiteral("INSERT INTO %1 (Ivserout_line_code, Ivserout_item_code, "
                                      "Ivserout_fadetSeq, Ivserout_serial, Ivserout_store, "
                                      "Ivserout_qty, Ivserout_type, Ivserout_count) VALUES (?, ?, "
                                      "?, '', ?, 1, 1, ?)")
                           .arg(m_serialsTable),
                       {padLineCode(m_lines->field(QStringLiteral("Fadet_line_code")).asString()),
                        m_lines->field(QStringLiteral("Fadet_item_code")).asString(), line, m_store,
                        k});
    m_serials->refresh();
}

// Checks one serial typed for the current serial row. A blank one passes, since rows are filled in
// one at a time; checkSerialsComplete looks for blanks later.
std::optional<Fa02Line> Tfa02_dm::checkSerial(const QString& serial) {
    if (serial.isEmpty())
        return std::nullopt;
    const QString line =
        padLineCode(m_serials->field(QStringLiteral("Ivserout_line_code")).asString());
    const QString item = m_serials->field(QStringLiteral("Ivserout_item_code")).asString();
    // Looks through the whole document, not just this line, so that the same unit cannot stand on
    // two lines.
    if (m_company
            .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE Ivserout_line_code = ? AND "
                                   "Ivserout_item_code = ? AND Ivserout_serial = ?")
                        .arg(m_serialsTable),
                    {line, item, serial})
            .isValid())
        return Fa02Line::SerialTwice;
    // A unit that ships must be in stock, in ivserin. A unit coming back must have been sold
    // before, so it is looked for in ivserout instead.
    if (m_lines->field(QStringLiteral("Fadet_qty_ship")).asFloat() > 0) {
        if (!m_company
                 .scalar(QStringLiteral("SELECT 1 FROM ivserin WHERE Ivserin_line_code = ? AND "
                                        "Ivserin_item_code = ? AND Ivserin_serial = ?"),
                         {line, item, serial})
                 .isValid())
            return Fa02Line::SerialUnknown;
    } else if (!m_company
                    .scalar(QStringLiteral("SELECT 1 FROM ivserout WHERE Ivserout_line_code = ? "
                                           "AND Ivserout_item_code = ? AND Ivserout_serial = ?"),
                            {line, item, serial})
                    .isValid()) {
        return Fa02Line::SerialNeverSold;
    }
    return std::nullopt;
}

QSet<int> Tfa02_dm::serializedShippingLines() {
    // One branch a line, each numbered by its line, so that each line's product is found as
    // its own look-up would find it; 100 lines a statement.
    constexpr int LinesPerStatement = 100;
    QSet<int> serialized;
    QStringList branches;
    QVariantList params;
    auto read = [&] {
        // Nothing is left when the number of lines is an exact multiple of the batch, and an empty
        // statement must not be run.
        if (branches.isEmpty())
            return;
        QSqlQuery q = m_company.exec(branches.join(QStringLiteral(" UNION ALL ")), params);
        while (q.next())
            if (q.value(1).toInt() != 0)
                serialized.insert(q.value(0).toInt());
        q.finish();
        branches.clear();
        params.clear();
    };
    for (m_lines->first(); !m_lines->eof(); m_lines->next()) {
        if (m_lines->field(QStringLiteral("Fadet_qty_ship")).asFloat() == 0)
            continue;
        // The line's id is selected as a constant, so each result row tells which line it answers,
        // even when two lines have the same product.
        branches << QStringLiteral("SELECT %1, Ivprod_serial_no FROM ivprod WHERE "
                                   "Ivprod_line_code = ? AND Ivprod_item_code = ?")
                        .arg(currentLineId());
        params << padLineCode(m_lines->field(QStringLiteral("Fadet_line_code")).asString())
               << m_lines->field(QStringLiteral("Fadet_item_code")).asString();
        if (branches.size() == LinesPerStatement)
            read();
    }
    // Reads the last, incomplete batch: 250 lines go out as 100, 100 and 50.
    read();
    return serialized;
}

// Stops at the first line whose serials are not in order and leaves the cursor on it, so that the
// dialog opens for that line. The caller asks again after each correction until nothing is
// returned.
std::optional<Tfa02_dm::SerialGap> Tfa02_dm::checkSerialsComplete() {
    m_lines->checkBrowseMode();
    // Done before the loop, because it walks the same dataset and would disturb the cursor.
    const QSet<int> serialized = serializedShippingLines();
    for (m_lines->first(); !m_lines->eof(); m_lines->next()) {
        const double shipped = m_lines->field(QStringLiteral("Fadet_qty_ship")).asFloat();
        if (shipped == 0 || !serialized.contains(currentLineId()))
            continue;
        const int line = currentLineId();
        const int units = static_cast<int>(std::abs(std::lround(shipped)));
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Ivserout_fadetSeq = ?")
                                  .arg(m_serialsTable);
        const int present = m_company.scalar(count, {line}).toInt();
        SerialGap gap{line, std::abs(shipped), std::nullopt};
        // No serial has been asked for yet: the blank rows are made and the line is returned
        // without a message, as nothing was done wrong.
        if (present == 0) {
            addSerialRows();
            return gap;
        }
        // The rows added here are blank, so the count of blank serials below reports the line as
        // incomplete.
        if (units > present)
            addSerialRows();
        // More rows than units shipped: the line goes back to the dialog, so a save never
        // moves more serials than the line ships.
        if (present > units)
            return gap;
        if (m_company
                .scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Ivserout_fadetSeq = ? AND "
                                       "(Ivserout_serial IS NULL OR Ivserout_serial = '')")
                            .arg(m_serialsTable),
                        {line})
                .toInt() > 0) {
            gap.message = Fa02Line::SerialMissing;
            return gap;
        }
    }
    return std::nullopt;
}

// ---- Saving ---------------------------------------------------------------------------------

Tfa02_dm::SaveOutcome Tfa02_dm::save(const QString& typedNumber) {
    SaveOutcome out;
    m_lines->checkBrowseMode();
    // A typed number is checked before the transaction starts, so the usual refusal costs no
    // rollback. The insert of the header still guards against a number taken in between.
    if (!typedNumber.isEmpty())
        if (const std::optional<Fa02Line> refusal =
                checkTypedNumber(m_company, m_type, typedNumber)) {
            out.refusal = refusal;
            return out;
        }
    // The lines' columns that fadet has, in work-table order (read once: neither table changes
    // while the entry is open).
    if (m_savedLineColumns.isEmpty()) {
        QSet<QString> fadet;
        for (const TableColumn& c :
             m_company.dialect().tableColumns(m_company, QStringLiteral("fadet")))
            fadet.insert(c.name.toLower());
        for (const TableColumn& c : m_company.dialect().tableColumns(m_company, m_linesTable)) {
            const QString name = c.name.toLower();
            // Document, number and sort key are left out because the insert below supplies them as
            // parameters, and the database numbers the rows itself. Names are compared in lower
            // case.
            if (!fadet.contains(name) || c.autoIncrement || name == QLatin1String("fadet_doc") ||
                name == QLatin1String("fadet_invoice") || name == QLatin1String("fadet_sort"))
                continue;
            m_savedLineColumns << c.name;
        }
    }

    // In a transaction of its own the writes go without waiting: the work lines' costs and
    // weights, then the number and the weight read in one round trip, then the header and the
    // lines with the commit.
    const Writes writes = m_company.writesOfNewTransaction();
    try {
        Transaction t(m_company, writes);
        // A non-stock line without a cost costs its unit cost times the quantity shipped.
        m_company.execWrite(
            writes,
            QStringLiteral("UPDATE %1 SET Fadet_cost = COALESCE(unitcost, 0) * "
                           "COALESCE(Fadet_qty_ship, 0) WHERE COALESCE(Fadet_item_code, '') = '' "
                           "AND COALESCE(Fadet_cost, 0) = 0")
                .arg(m_linesTable),
            {});
        // An order keeps the stock figures of its lines at the save.
        if (m_type == DocType::Order)
            m_company.execWrite(
                writes,
                QStringLiteral(
                    "UPDATE %1 SET Fadet_OnHand = (SELECT COALESCE(Ivinv_qty1, 0) + "
                    "COALESCE(Ivinv_qty2, 0) + COALESCE(Ivinv_qty3, 0) + COALESCE(Ivinv_qty4, 0) + "
                    "COALESCE(Ivinv_qty5, 0) FROM ivinv WHERE Ivinv_Line_Code = %1.Fadet_line_code "
                    "AND Ivinv_item_code = %1.Fadet_item_code AND Ivinv_store = ?), "
                    "Fadet_Available = (SELECT COALESCE(Ivinv_qty1, 0) + COALESCE(Ivinv_qty2, 0) + "
                    "COALESCE(Ivinv_qty3, 0) + COALESCE(Ivinv_qty4, 0) + COALESCE(Ivinv_qty5, 0) + "
                    "COALESCE(Ivinv_on_order, 0) - COALESCE(Ivinv_cli_order, 0) FROM ivinv WHERE "
                    "Ivinv_Line_Code = %1.Fadet_line_code AND Ivinv_item_code = %1.Fadet_item_code "
                    "AND Ivinv_store = ?)")
                    .arg(m_linesTable),
                {m_store, m_store});
        // The weight of each line from its product, the header's from the lines with a product.
        m_company.execWrite(
            writes,
            QStringLiteral("UPDATE %1 SET Fadet_weight = Fadet_qty_ship * (SELECT "
                           "Ivprod_pkg_wght FROM ivprod WHERE Ivprod_line_code = "
                           "%1.Fadet_line_code AND Ivprod_item_code = %1.Fadet_item_code)")
                .arg(m_linesTable),
            {});
        // Either the typed number or, when that is empty, the counter's next value, filled in by
        // readTogether. A typed number does not move the counter.
        QString number = typedNumber;
        double weight = 0;
        std::vector<KeptRead> reads;
        if (number.isEmpty())
            reads.push_back(nextDocumentNumberRead(m_type, number));
        reads.push_back({QStringLiteral("SELECT SUM(Fadet_weight) FROM %1 WHERE Fadet_weight IS "
                                        "NOT NULL")
                             .arg(m_linesTable),
                         {}, [&weight](QSqlQuery& q) {
                             if (q.next())
                                 weight = q.value(0).toDouble();
                         }});
        // The weight read must follow the update of the line weights above, and the header can be
        // filled only once number and weight are here.
        m_company.readTogether(reads);

        Dataset& h = *m_header;
        h.field(QStringLiteral("Fahdr_doc")).setAsString(docCode(m_type));
        h.field(QStringLiteral("Fahdr_invoice")).setAsString(number);
        h.field(QStringLiteral("Fahdr_Sort")).setAsString(documentSortKey(number));
        h.field(QStringLiteral("Fahdr_user")).setAsString(m_options.user);
        h.field(QStringLiteral("Fahdr_stamp")).setAsDate(QDate::currentDate());
        h.field(QStringLiteral("Fahdr_weight")).setAsFloat(weight);
        // The columns are summed from line amounts, so they are rounded to cents before they are
        // stored.
        for (const char* f : {"Fahdr_total", "Fahdr_tax1", "Fahdr_tax2", "Fahdr_g_total"})
            setHeaderMoney(QString::fromLatin1(f),
                           headerMoney(QString::fromLatin1(f)).roundedToCents());
        QStringList names;
        QVariantList values;
        for (int i = 0; i < h.fieldCount(); ++i) {
            const Field& f = h.field(i);
            // Only columns with a value are named, which leaves the others to the table's
            // defaults. Calculated fields such as TaxTotal have no column to go to.
            if (f.calculated() || f.autoIncrement() || f.isNull() ||
                f.name().compare(QLatin1String("Fahdr_Recurr"), Qt::CaseInsensitive) == 0)
                continue;
            names << f.name();
            values << f.value();
        }
        insertDocumentHeader(m_company, writes, names, values);
        // The lines in work-table order; a line without codes and description is not saved.
        const QString columns = m_savedLineColumns.join(QStringLiteral(", "));
        m_company.execWrite(
            writes,
            QStringLiteral("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_Sort, %1) SELECT "
                           "?, ?, ?, %1 FROM %2 WHERE COALESCE(Fadet_line_code, '') <> '' OR "
                           "COALESCE(Fadet_item_code, '') <> '' OR COALESCE(Fadet_desc, '') <> '' "
                           "ORDER BY Fadet_line")
                .arg(columns, m_linesTable),
            {docCode(m_type), number, documentSortKey(number)});
        t.commit();
        // Set after the commit, so a refused save returns no number.
        out.number = number;
    } catch (Fa02Line refusal) {
        // The number turned out to be taken. Nothing was committed, and the header stays open with
        // all that was entered, without the number, so the user can save again.
        out.refusal = refusal;
        m_header->field(QStringLiteral("Fahdr_invoice")).clear();
        return out;
    } catch (const Error& e) {
        // Any other error goes on to the caller with the save's own text around it.
        throw Error(msg("fa02.saveFailed").arg(e.message()));
    }
    // The row was written by insertDocumentHeader and not through the dataset, so the pending
    // record is dropped; posting it would insert the document again. The lines remain in the work
    // table until newDocument or close.
    m_header->cancel();
    out.saved = true;
    return out;
}

void Tfa02_dm::logDocumentEmail(const QString& attachmentPath, const QString& messageText,
                                const QString& subject, const QString& client) {
    // An empty client stands for the client of the current document.
    traceDocumentMail(m_company, client.isEmpty() ? m_client : client, attachmentPath, messageText,
                      subject);
}

// Records a mailed document under the client's name and address as they are now. If the client is
// not found, those columns stay empty and the trace is still written.
void traceDocumentMail(Connection& company, const QString& client, const QString& attachmentPath,
                       const QString& messageText, const QString& subject) {
    receivables::ClientMailTrace trace;
    QSqlQuery q = company.exec(
        QStringLiteral(
            "SELECT Cli_code, Cli_name, Cli_contact, Cli_email FROM cli WHERE Cli_code = ?"),
        {client});
    if (q.next()) {
        trace.client = q.value(0).toString();
        trace.name = q.value(1).toString();
        trace.contact = q.value(2).toString();
        trace.address = q.value(3).toString();
    }
    q.finish();
    QFile file(attachmentPath);
    // A file that cannot be opened leaves the attachment empty; the message, subject and file name
    // are recorded all the same.
    if (file.open(QIODevice::ReadOnly))
        trace.attachment = file.readAll();
    trace.message = messageText;
    trace.subject = subject;
    trace.attachmentName = attachmentPath;
    trace.documentType = QStringLiteral("1");
    receivables::writeClientMailTrace(company, trace);
}

} // namespace orvel::invoicing
