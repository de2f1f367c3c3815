/*
 * Turns a selection of invoicing documents into a register: headers with their lines, converted
 * amounts and totals. One set of conditions feeds both the header query and the line query, so
 * both cover the same documents in the current tables or the history. The reader runs the header
 * query first, indexes the documents by number, then hangs each line on its document and sums
 * upwards from line to document to register. It reads columns by position, so a select list and
 * its reading loop must change together. Conversion uses the rates that open() stores, so open()
 * comes before read().
 */
#include "invoicing/fa03_dm.h"

#include "foundation/periods.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QHash>
#include <QSqlQuery>

namespace orvel::invoicing {

namespace {

// The column names of the current documents or of the history.
struct RegisterTables {
    QString header, lines, h, l; // fahdr, fadet, "Fahdr_", "Fadet_"
    // One flag picks tables and prefixes together: hc("client") gives Fahdra_client for the
    // history and Fahdr_client otherwise.
    explicit RegisterTables(bool history)
        : header(history ? QStringLiteral("fahdra") : QStringLiteral("fahdr")),
          lines(history ? QStringLiteral("fadeta") : QStringLiteral("fadet")),
          h(history ? QStringLiteral("Fahdra_") : QStringLiteral("Fahdr_")),
          l(history ? QStringLiteral("Fadeta_") : QStringLiteral("Fadet_")) {}
    // Column names are spliced into the SQL text, so callers pass literals; the selection's values
    // travel as bound parameters.
    QString hc(const char* column) const { return h + QLatin1String(column); }
    QString lc(const char* column) const { return l + QLatin1String(column); }
};

// The FROM and WHERE part both queries share, with its bound values.
RegisterQuery registerConditions(const RegisterSelection& s, const RegisterTables& t) {
    RegisterQuery q;
    // The inner join leaves out a document whose client has no row in cli.
    q.sql =
        QStringLiteral(" FROM %1 INNER JOIN cli ON Cli_code = %2").arg(t.header, t.hc("client"));
    QStringList terms;
    // Term and values are appended in one step, which keeps the bound values in the order of the
    // question marks.
    auto add = [&](const QString& term, const QVariantList& values = {}) {
        terms << term;
        q.params << values;
    };
    // This term is unconditional, so the WHERE clause is never empty. In the client filter below,
    // a NULL Cli_Inactive counts as active.
    add(t.hc("doc") + QStringLiteral(" = ?"), {QString::number(s.docType)});
    if (s.clients == RegisterClients::Active)
        add(QStringLiteral("COALESCE(Cli_Inactive, 0) <> 1"));
    else if (s.clients == RegisterClients::Inactive)
        add(QStringLiteral("Cli_Inactive = 1"));
    if (!s.fromClient.isEmpty())
        add(t.hc("client") + QStringLiteral(" >= ?"), {s.fromClient});
    if (!s.toClient.isEmpty())
        add(t.hc("client") + QStringLiteral(" <= ?"), {s.toClient});
    if (!s.fromNumber.isEmpty())
        add(t.hc("invoice") + QStringLiteral(" >= ?"), {s.fromNumber});
    if (!s.toNumber.isEmpty())
        add(t.hc("invoice") + QStringLiteral(" <= ?"), {s.toNumber});
    // A negative currency means no currency filter, since 0 is itself a valid value here.
    if (s.printCurrency >= 0)
        add(QStringLiteral("Cli_currency = ?"), {s.printCurrency});
    // A blank store takes every store above 0, otherwise only the given one. Documents with a NULL
    // store come in only when service invoices are asked for, because neither comparison matches
    // NULL.
    const QString store = s.store.trimmed();
    const QString storeColumn = t.hc("store");
    if (store.isEmpty())
        add(s.serviceInvoices ? QStringLiteral("(%1 > 0 OR %1 IS NULL)").arg(storeColumn)
                              : QStringLiteral("%1 > 0").arg(storeColumn));
    else
        add(s.serviceInvoices ? QStringLiteral("(%1 = ? OR %1 IS NULL)").arg(storeColumn)
                              : QStringLiteral("%1 = ?").arg(storeColumn),
            {store.toInt()});
    // Dates stored with a time of day still fall in their day.
    add(t.hc("date") + QStringLiteral(" >= ?"), {s.fromDate});
    // The upper bound is exclusive: with a last day of 31 March, a document stamped 31 March 14:30
    // is still below 1 April.
    add(t.hc("date") + QStringLiteral(" < ?"), {ledger::dayAfter(s.toDate)});
    if (!s.salesrep.isEmpty())
        add(t.hc("slsm") + QStringLiteral(" = ?"), {s.salesrep});
    q.sql += QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
    return q;
}

QString registerOrder(const RegisterSelection& s, const RegisterTables& t) {
    // Within a client or a salesrep the documents follow their numbers.
    switch (s.order) {
    case RegisterOrder::Client:
        return t.hc("client") + QStringLiteral(", ") + t.hc("invoice");
    case RegisterOrder::Salesrep:
        return t.hc("slsm") + QStringLiteral(", ") + t.hc("invoice");
    case RegisterOrder::Number:
        break;
    }
    return t.hc("invoice");
}

// Blank passes because it stands for all stores. Text such as "1.5", or a number too large for an
// int, is refused.
bool storeIsNumber(const QString& text) {
    bool ok = false;
    text.trimmed().toInt(&ok);
    return text.trimmed().isEmpty() || ok;
}

} // namespace

QString refusalText(RegisterRefusal refusal) {
    switch (refusal) {
    case RegisterRefusal::ClientsReversed:
        return msg("fa03.clientsReversed");
    case RegisterRefusal::NumbersReversed:
        return msg("fa03.numbersReversed");
    case RegisterRefusal::StoreNotANumber:
        break;
    }
    return msg("fa03.storeNotANumber");
}

// An empty upper bound leaves the range open, so it cannot be reversed. As text "9" sorts after
// "10", so a range from 9 to 10 is refused.
std::optional<RegisterRefusal> checkSelection(const RegisterSelection& s) {
    // Codes and numbers compare as text, as the database compares them.
    if (!s.toClient.isEmpty() && s.fromClient > s.toClient)
        return RegisterRefusal::ClientsReversed;
    if (!s.toNumber.isEmpty() && s.fromNumber > s.toNumber)
        return RegisterRefusal::NumbersReversed;
    if (!storeIsNumber(s.store))
        return RegisterRefusal::StoreNotANumber;
    return std::nullopt;
}

RegisterQuery registerHeaderQuery(const RegisterSelection& s) {
    const RegisterTables t(s.history);
    RegisterQuery where = registerConditions(s, t);
    RegisterQuery q;
    // These columns take positions 0 to 13 in read(). The first arg call fills %1 to %9 and the
    // second the lowest markers left, %10 to %12.
    q.sql = QStringLiteral("SELECT %1, %2, %3, Cli_name, Cli_currency, %4, %5, %6, %7, %8, %9, "
                           "%10, %11, %12")
                .arg(t.hc("invoice"), t.hc("date"), t.hc("client"), t.hc("slsm"), t.hc("store"),
                     t.hc("order"), t.hc("shp_adr1"), t.hc("shp_adr2"), t.hc("shp_city"))
                .arg(t.hc("shp_prov"), t.hc("shp_country"), t.hc("shp_cp"));
    // The ten payment columns follow from position 14 on, which is where read() looks for them.
    for (int n = 1; n <= 10; ++n)
        q.sql += QStringLiteral(", %1pmt%2").arg(t.h).arg(n);
    q.sql += where.sql + QStringLiteral(" ORDER BY ") + registerOrder(s, t);
    q.params = where.params;
    return q;
}

RegisterQuery registerLineQuery(const RegisterSelection& s) {
    const RegisterTables t(s.history);
    RegisterQuery where = registerConditions(s, t);
    RegisterQuery q;
    q.sql = QStringLiteral("SELECT %1, %2, %3, %4, %5, %6, %7, %8, %9, %10, %11 FROM %12 WHERE "
                           "EXISTS (SELECT 1")
                .arg(t.lc("invoice"), t.lc("line_code"), t.lc("item_code"), t.lc("desc"),
                     t.lc("qty_ship"), t.lc("price"), t.lc("discount"), t.lc("tax1"), t.lc("tax2"))
                .arg(t.lc("total"), t.lc("cost"), t.lines);
    // The shared conditions become the body of the EXISTS, tied to the outer line by document type
    // and number. A line therefore appears once at most, and the bound values stay the same as for
    // the headers.
    q.sql += where.sql +
             QStringLiteral(" AND %1 = %2 AND %3 = %4) ORDER BY %2, %5")
                 .arg(t.hc("doc"), t.lc("doc"), t.hc("invoice"), t.lc("invoice"), t.lc("line"));
    q.params = where.params;
    return q;
}

// Profit as a share of sales: sales of 150 at a cost of 100 give 33.3. Zero sales give 0 instead
// of a division by zero.
double marginPercent(double sales, double cost) {
    return sales == 0 ? 0 : (sales - cost) / sales * 100;
}

// Profit as a share of cost: the same 150 and 100 give 50. Zero cost gives 0.
double markupPercent(double sales, double cost) {
    return cost == 0 ? 0 : (sales - cost) / cost * 100;
}

// Percentages are not summed, as they do not add up. The cost is in the home currency, so a margin
// on these sums has to use homeSales, not the converted total.
void RegisterSums::add(const RegisterLine& line) {
    tax1 += line.tax1;
    tax2 += line.tax2;
    total += line.total;
    cost += line.cost;
    homeSales += line.homeTotal;
}

void RegisterSums::add(const RegisterSums& s) {
    tax1 += s.tax1;
    tax2 += s.tax2;
    total += s.total;
    cost += s.cost;
    homeSales += s.homeSales;
}

// The pointer aims at the connection held in m_own, so m_own must be initialised before m_company.
Tfa03_dm::Tfa03_dm(const QString& companyConnection)
    : m_own(std::in_place, companyConnection), m_company(&*m_own) {}

// The connection is borrowed here and must outlive this object.
Tfa03_dm::Tfa03_dm(Connection& company) : m_company(&company) {}

void Tfa03_dm::open() {
    RegisterSettings s;
    s.currencies = ledger::CompanyCurrencies::read(*m_company);
    QStringList columns{QStringLiteral("Ctrl_TaxSystem")};
    for (int n = 1; n <= 10; ++n)
        columns << QStringLiteral("Ctrl_pmt_name%1").arg(n);
    QSqlQuery q = m_company->exec(QStringLiteral("SELECT %1 FROM ctrl").arg(columns.join(", ")));
    // Without a ctrl row the tax system and payment names keep their defaults. Position 0 is the
    // tax system, so name n sits at n + 1.
    if (q.next()) {
        s.taxSystem = q.value(0).toInt();
        for (int n = 0; n < 10; ++n)
            s.paymentNames[n] = q.value(n + 1).toString().trimmed();
    }
    const QVariant store =
        m_company->scalar(QStringLiteral("SELECT MIN(Ivmag_store_number) FROM ivmag"));
    // MIN over an empty table still returns a row, holding NULL; firstStore then keeps its
    // default.
    if (!store.isNull())
        s.firstStore = QString::number(store.toInt());
    s.yearStart = ledger::readYearSpan(*m_company, ledger::ReportYear{}).first;
    // Assigned last, so an exception in a read above leaves the former settings whole.
    m_settings = s;
}

Register Tfa03_dm::read(const RegisterSelection& s) {
    // A refused selection throws before any query runs.
    if (const auto refusal = checkSelection(s))
        throw Error(refusalText(*refusal));
    const CurrencyRates rates = m_settings.currencies.currencyRates();
    // Out-of-range choices are pulled to the nearest end: 7 becomes 5 and -1 becomes 0.
    const int k = std::clamp(s.conversion, 0, 5);
    Register out;
    QHash<QString, std::size_t> byNumber;
    {
        const RegisterQuery hq = registerHeaderQuery(s);
        QSqlQuery q = m_company->exec(hq.sql, hq.params);
        while (q.next()) {
            RegisterDocument d;
            d.number = q.value(0).toString();
            d.date = dateOf(q.value(1));
            d.client = q.value(2).toString();
            d.clientName = q.value(3).toString();
            d.currency = q.value(4).toInt();
            d.salesrep = q.value(5).toString();
            // A NULL store stays unset, which keeps it distinct from store 0.
            if (!q.value(6).isNull())
                d.store = q.value(6).toInt();
            d.order = q.value(7).toInt();
            for (int i = 0; i < 6; ++i)
                d.shipTo[i] = q.value(8 + i).toString();
            for (int n = 0; n < 10; ++n) {
                d.payments[n] =
                    ConvertCurrency(rates, k, d.currency, Currency::fromVariant(q.value(14 + n)));
                out.payments[n] += d.payments[n];
            }
            // The size before the push is the index the document will get. An index survives the
            // vector's reallocation where a pointer would not, and d.number must be read before d
            // is moved.
            byNumber.insert(d.number, out.documents.size());
            out.documents.push_back(std::move(d));
        }
    }
    const RegisterQuery lq = registerLineQuery(s);
    QSqlQuery q = m_company->exec(lq.sql, lq.params);
    // A pointer is fine from here on, since the documents vector no longer grows.
    RegisterDocument* current = nullptr;
    QString currentNumber;
    while (q.next()) {
        const QString number = q.value(0).toString();
        // The lookup is repeated only when the number changes, so lines of different documents may
        // arrive in any order. A line whose document was not read is skipped.
        if (!current || number != currentNumber) {
            const auto it = byNumber.constFind(number);
            current = it == byNumber.cend() ? nullptr : &out.documents[*it];
            currentNumber = number;
            if (!current)
                continue;
        }
        const int c = current->currency;
        RegisterLine l;
        l.lineCode = q.value(1).toString();
        l.itemCode = q.value(2).toString();
        l.description = q.value(3).toString();
        l.quantityShipped = q.value(4).toDouble();
        l.price = q.value(5).toDouble();
        l.discount = q.value(6).toDouble();
        l.tax1 = ConvertCurrency(rates, k, c, Currency::fromVariant(q.value(7)));
        l.tax2 = ConvertCurrency(rates, k, c, Currency::fromVariant(q.value(8)));
        // Both totals start from the stored amount, so homeTotal does not pass through the chosen
        // conversion and pick up its rounding.
        const Currency stored = Currency::fromVariant(q.value(9));
        l.total = ConvertCurrency(rates, k, c, stored);
        l.homeTotal = ConvertCurrency(rates, 1, c, stored);
        // The cost is kept to the cent as a money field keeps it.
        l.cost = Currency::fromDouble(RoundCurrencyField(q.value(10).toDouble()));
        // Both in the home currency, whatever the client's currency.
        if (!l.homeTotal.isZero())
            l.margin = marginPercent(l.homeTotal.toDouble(), l.cost.toDouble());
        if (!l.cost.isZero())
            l.markup = markupPercent(l.homeTotal.toDouble(), l.cost.toDouble());
        // The sums must take the line before it is moved away.
        current->sums.add(l);
        current->lines.push_back(std::move(l));
    }
    // Register totals are built from the finished document sums; the payments were already
    // totalled in the header loop.
    for (const RegisterDocument& d : out.documents)
        out.totals.add(d.sums);
    return out;
}

} // namespace orvel::invoicing
