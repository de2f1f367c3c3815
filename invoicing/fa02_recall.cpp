/*
 * Brings a saved document back into invoice entry as a new working document, perhaps of another
 * type, such as an order that becomes an invoice. recall() reads the saved header, checks the
 * client, locks the document, then rebuilds header, lines and totals in the data module. The
 * recalled document and its lock are one shared state: fillRequest() passes it to the save, and
 * release() or the destructor gives it up. A recall that stops early leaves the working document
 * and any earlier recall untouched.
 */
#include "invoicing/fa02_recall.h"

#include "foundation/money.h"
#include "invoicing/documentposting.h"
#include "invoicing/documenttaxes.h"
#include "platform/texts.h"

#include <QSqlQuery>

namespace orvel::invoicing {

namespace {

// The header columns a recall copies (besides the totals, rebuilt from the lines, and the
// four dates of a recurring document, copied without the empty date).
const QStringList& recalledHeaderColumns() {
    // Built once, at the first call. Each name is looked up in both the saved and the new header,
    // so a column added here must exist in both.
    static const QStringList columns = [] {
        QStringList c;
        for (const char* f :
             {"Fahdr_invoice",  "Fahdr_client",    "Fahdr_date",         "Fahdr_du_date",
              "Fahdr_slsm",     "Fahdr_comm",      "Fahdr_shp_nom",      "Fahdr_shp_adr1",
              "Fahdr_shp_adr2", "Fahdr_shp_city",  "Fahdr_shp_cp",       "Fahdr_shp_country",
              "Fahdr_shp_tel",  "Fahdr_charge_to", "Fahdr_terms",        "Fahdr_po",
              "Fahdr_date_shp", "Fahdr_ship_via",  "Fahdr_memo",         "Fahdr_shp_prov",
              "Fahdr_duration", "Fahdr_type",      "Fahdr_dys_mths_yrs", "Fahdr_store",
              "Fahdr_weight",   "Fahdr_OnHold",    "Fahdr_BONumber"})
            c << QString::fromLatin1(f);
        for (int n = 1; n <= 10; ++n)
            c << numbered("Fahdr_pmt", n);
        return c;
    }();
    return columns;
}

const char* const RecurringDates[] = {"Fahdr_start_date", "Fahdr_end_date",
                                      "Fahdr_last_invoice_date", "Fahdr_next_invoice_date"};

// The line columns a recall copies from the saved line to the work line.
const QStringList& recalledLineColumns() {
    // One list serves both the SELECT and the INSERT of copyLines(), which keeps values and
    // columns in step whatever the order.
    static const QStringList columns = [] {
        QStringList c;
        for (const char* f :
             {"Fadet_invoice",     "Fadet_line_code", "Fadet_item_code",   "Fadet_desc",
              "Fadet_kit",         "Fadet_core",      "Fadet_core_cost",   "Fadet_qty_order",
              "Fadet_qty_ship",    "Fadet_bo",        "Fadet_bin_loc",     "Fadet_perc_comm",
              "Fadet_price",       "Fadet_discount",  "Fadet_sales_accnt", "Fadet_cost_accnt",
              "Fadet_cost",        "Fadet_total",     "Fadet_UserName",    "Fadet_GsmNo",
              "Fadet_AgreementNo", "Fadet_Tarrif",    "Fadet_Serial",      "Fadet_Elem",
              "Fadet_OnHand",      "Fadet_Available"})
            c << QString::fromLatin1(f);
        // The first of these five groups has no number in its names and stands in the list above,
        // so the count starts at 2; the Fadet_SP columns are numbered from 1.
        for (int i = 2; i <= 5; ++i)
            c << numbered("Fadet_UserName", i) << numbered("Fadet_GsmNo", i)
              << numbered("Fadet_AgreementNo", i) << numbered("Fadet_Tarrif", i);
        for (int i = 1; i <= 5; ++i)
            c << numbered("Fadet_SP", i);
        for (int n = 1; n <= 12; ++n)
            c << numbered("Fadet_tax", n, "_code") << numbered("Fadet_tax", n);
        return c;
    }();
    return columns;
}

// A saved date that means "no date": null, or the day count 0 of the old date type.
bool isEmptyDate(const QDate& d) {
    // Day 0 of that type is 30 December 1899, so testing the year is enough.
    return !d.isValid() || d.year() == 1899;
}

QString lockKey(DocType type, const QString& number) {
    // The type is part of the key because an order and an invoice may carry the same number.
    // Locking and unlocking must both use this function, or a lock would not be found again.
    return docCode(type) + number;
}

} // namespace

// Gives the type to look for, not the type to create: the invoice screen recalls orders, and the
// order screen recalls orders or, when asked, quotes.
DocType recalledTypeFor(DocType screen, bool quoteIntoOrder) {
    switch (screen) {
    case DocType::Invoice:
        return DocType::Order;
    case DocType::Order:
        return quoteIntoOrder ? DocType::Quote : DocType::Order;
    case DocType::Quote:
        return DocType::Quote;
    case DocType::Recurring:
        return DocType::Recurring;
    }
    return DocType::Order;
}

QString recallStopText(RecallStop stop, int language) {
    auto text = [language](std::string_view key) {
        // A negative language leaves the choice to msg() itself.
        return language < 0 ? msg(key) : msg(key, language);
    };
    switch (stop) {
    case RecallStop::NotFound:
        return text("fa02.recallNotFound");
    case RecallStop::Locked:
        return text("fa02.recallLocked");
    case RecallStop::NoClient:
        return text("fa02.recallNoClient");
    case RecallStop::OrdersBlocked:
        return text("fa02.recallOrdersBlocked");
    case RecallStop::CreditHold:
        return text("fa02.creditHold");
    case RecallStop::NoEmailSender:
        return text("fa02.recallNoEmailSender");
    }
    return {};
}

DocumentRecall::DocumentRecall(Connection& company, RecordLocks& locks, int session, QString user,
                               int language, QString command)
    : m_company(company), m_locks(locks), m_session(session), m_user(std::move(user)),
      m_command(std::move(command)), m_language(language) {}

DocumentRecall::~DocumentRecall() {
    // An exception leaving a destructor would end the program, so a failing unlock is swallowed
    // here.
    try {
        release();
    } catch (...) {
        // The session's lock rows go when the session ends.
    }
}

// Only the presence of a row counts, hence the constant 1. The type is part of the search, so an
// order does not answer for an invoice of the same number.
bool DocumentRecall::exists(DocType type, const QString& number) {
    return m_company
        .scalarPrepared(QStringLiteral("SELECT 1 FROM fahdr WHERE Fahdr_doc = ? AND "
                                       "Fahdr_invoice = ?"),
                        {docCode(type), number.trimmed()})
        .isValid();
}

DocType DocumentRecall::recalledType() const {
    // Order is also the answer when nothing is recalled; an empty recalledNumber() tells the two
    // cases apart.
    return m_recalled ? m_recalled->type : DocType::Order;
}

QString DocumentRecall::recalledNumber() const {
    return m_recalled ? m_recalled->number : QString();
}

QString DocumentRecall::recalledShipTo() const {
    return m_recalled ? m_recalled->shipTo : QString();
}

void DocumentRecall::fillRequest(SaveRequest& request) const {
    // With nothing recalled the request is left exactly as the caller filled it.
    if (!m_recalled)
        return;
    request.recalled =
        SaveRequest::Recalled{m_recalled->type, m_recalled->number, m_recalled->store};
    request.newNumber = m_quoteConversion;
}

void DocumentRecall::release() {
    // Cleared even when nothing is recalled, so a conversion mark cannot carry over to the next
    // document.
    m_quoteConversion = false;
    if (!m_recalled)
        return;
    // The key is built before the state is cleared, and the state is cleared before the unlock. A
    // second call therefore does nothing, even if the unlock failed.
    const QString key = lockKey(m_recalled->type, m_recalled->number);
    m_recalled.reset();
    m_locks.UnlockRecord(QStringLiteral("fahdr"), key, m_session);
}

// The steps run from the cheapest to undo to the hardest: reading and checking first, then the
// lock, then the changes to dm. Each stop returns before dm is changed, and warnings alone do not
// prevent the recall.
RecallOutcome DocumentRecall::recall(Tfa02_dm& dm, DocType sought, const QString& typed,
                                     bool recurringRun) {
    RecallOutcome out;
    const QString number = typed.trimmed();
    const DocType screen = dm.docType();

    // The saved header, by its key.
    Dataset saved(m_company);
    saved.setReadOnly(true);
    saved.setQuery(QStringLiteral("SELECT * FROM fahdr WHERE Fahdr_doc = ? AND Fahdr_invoice = ?"),
                   {docCode(sought), number});
    // The types are declared before the dataset is opened, because the copy below reads these
    // columns as dates and a yes/no value.
    for (const char* f : {"Fahdr_date", "Fahdr_du_date", "Fahdr_date_shp", "Fahdr_start_date",
                          "Fahdr_end_date", "Fahdr_last_invoice_date", "Fahdr_next_invoice_date"})
        saved.declareField(QString::fromLatin1(f), FieldType::Date);
    saved.declareField(QStringLiteral("Fahdr_OnHold"), FieldType::Bool);
    saved.open();
    // An empty number is refused even if a header with an empty number is stored.
    if (number.isEmpty() || saved.isEmpty()) {
        out.stop = RecallStop::NotFound;
        return out;
    }
    auto h = [&saved](const char* column) -> Field& {
        return saved.field(QString::fromLatin1(column));
    };

    // The client's checks.
    const QString client = h("Fahdr_client").asString().trimmed();
    QSqlQuery& c = m_company.queryPrepared(
        QStringLiteral("SELECT Cli_code, Cli_name, Cli_adr1, Cli_adr2, Cli_city, "
                       "Cli_postal_code, Cli_block_orders, Cli_credit_hold, Cli_email_invoice, "
                       "Cli_du_days, Cli_current_bal, Cli_credit_limit, Cli_copies, "
                       "Cli_currency, Cli_PaymentMode FROM cli WHERE Cli_code = ?"),
        {client});
    // The query belongs to the connection and outlives this call, so it is finished on both paths,
    // here and after the last value is read.
    if (!c.next()) {
        c.finish();
        out.stop = RecallStop::NoClient;
        return out;
    }
    out.client = c.value(0).toString().trimmed();
    out.name = c.value(1).toString();
    out.adr1 = c.value(2).toString();
    out.adr2 = c.value(3).toString();
    out.city = c.value(4).toString();
    out.postalCode = c.value(5).toString();
    const bool blocked = c.value(6).toInt() != 0;
    const bool creditHold = c.value(7).toInt() != 0;
    const bool byEmail = c.value(8).toInt() != 0;
    const int dueDays = c.value(9).toInt();
    // A client without a stored balance counts as owing nothing.
    const Currency balance = c.value(10).isNull() ? Currency() : Currency::fromVariant(c.value(10));
    const int creditLimit = c.value(11).toInt();
    const int copies = c.value(12).toInt();
    out.currency = c.value(13).toInt();
    out.paymentMode = c.value(14).toString();
    c.finish();
    const bool invoice = screen == DocType::Invoice;
    // Only the first reason that applies is reported. Blocked orders stop the order and recurring
    // screens; the credit hold and the missing mail sender stop invoices, but not those of a
    // recurring run.
    if (blocked && (screen == DocType::Order || screen == DocType::Recurring))
        out.stop = RecallStop::OrdersBlocked;
    else if (creditHold && invoice && !recurringRun)
        out.stop = RecallStop::CreditHold;
    else if (invoice && byEmail && !recurringRun &&
             m_company.scalar(QStringLiteral("SELECT Sender FROM EMailMessages"))
                 .toString()
                 .trimmed()
                 .isEmpty())
        out.stop = RecallStop::NoEmailSender;
    if (out.stop)
        return out;
    // The amounts are added up for each invoice, so one with 100 charged and 100 paid by entries
    // past their due date sums to 0 and does not warn. Something due today is not overdue yet.
    if (invoice && dueDays > 0 && balance > Currency() &&
        m_company
            .scalarPrepared(QStringLiteral("SELECT 1 FROM car WHERE Car_client = ? AND "
                                           "Car_du_date < ? GROUP BY Car_invoice HAVING "
                                           "SUM(Car_amount) > 0"),
                            {client, QDate::currentDate()})
            .isValid())
        out.warnings << msg("fa02.recallOverdue", m_language);

    // The document is held from here until the recall is released.
    const bool same = m_recalled && m_recalled->type == sought && m_recalled->number == number;
    // Recalling the document already held takes no second lock. For another one, the earlier lock
    // is kept until the new document is fully loaded, so a refusal here loses nothing.
    if (!same && !m_locks.LockRecord(QStringLiteral("fahdr"), lockKey(sought, number), m_command,
                                     m_session, m_user)) {
        out.stop = RecallStop::Locked;
        out.holder = m_locks.current();
        return out;
    }
    const int store = h("Fahdr_store").asInteger();
    // If any step of the copy throws, the lock just taken is given back and the exception goes on
    // to the caller. A lock held before this call stays, as does the earlier recall.
    try {
        // A new header of the screen's type in the document's store, then the saved columns.
        dm.newDocument(screen, store);
        // The client goes in before the saved columns, so the document's own terms, ship-to
        // address and salesman replace anything setClient() filled in.
        dm.setClient(client, h("Fahdr_charge_to").asString().trimmed());
        Dataset& header = dm.header();
        // Nulls stay null instead of turning into 0 or blank text, and money and dates go through
        // their typed setters.
        for (const QString& column : recalledHeaderColumns()) {
            const Field& from = saved.field(column);
            Field& to = header.field(column);
            if (from.isNull())
                to.clear();
            else if (to.type() == FieldType::Money)
                to.setAsCurrency(from.asCurrency());
            else if (to.type() == FieldType::Date)
                to.setAsDate(from.asDate());
            else
                to.setValue(from.value());
        }
        // Handled apart from the other columns so that the old empty date becomes a null and not a
        // day in 1899.
        for (const char* d : RecurringDates) {
            const QDate date = h(d).asDate();
            if (isEmptyDate(date))
                header.field(QString::fromLatin1(d)).clear();
            else
                header.field(QString::fromLatin1(d)).setAsDate(date);
        }
        // The order number is kept as an integer: "00123" is stored as 123, and a number with
        // letters or too large for an int leaves the column null.
        bool numeric = false;
        const int orderNumber = number.toInt(&numeric);
        if (numeric)
            header.field(QStringLiteral("Fahdr_order")).setAsInteger(orderNumber);
        else
            header.field(QStringLiteral("Fahdr_order")).clear();
        // An order turned into an invoice is dated today, due by its terms.
        if (invoice)
            dm.setDate(QDate::currentDate());

        copyLines(dm, sought, number);

        // The totals are the lines' and the freight's: the freight taxes added again.
        dm.setFreight(Currency());
        // The total is column 0 and the taxes are columns 1 to 12, so a tax's number is also its
        // column. Lines of 100.00 and 50.00 give a total of 150.00.
        QSqlQuery t = m_company.exec(QStringLiteral("SELECT SUM(Fadet_total), %1 FROM %2")
                                         .arg(
                                             [] {
                                                 QStringList s;
                                                 for (int n = 1; n <= 12; ++n)
                                                     s << QStringLiteral("SUM(%1)").arg(
                                                         numbered("Fadet_tax", n));
                                                 return s.join(QStringLiteral(", "));
                                             }(),
                                             dm.linesTable()));
        // A sum without grouping returns one row even for an empty table; its values are then
        // null, which sum() turns into zero.
        t.next();
        auto sum = [&t](int i) {
            return t.value(i).isNull() ? Currency()
                                       : Currency::fromVariant(t.value(i)).roundedToCents();
        };
        header.field(QStringLiteral("Fahdr_total")).setAsCurrency(sum(0));
        for (int n = 1; n <= 12; ++n)
            header.field(numbered("Fahdr_tax", n)).setAsCurrency(sum(n));
        t.finish();
        // Comes last, on top of the lines' sums.
        dm.setFreight(h("Fahdr_Freight").asCurrency());
    } catch (...) {
        if (!same)
            m_locks.UnlockRecord(QStringLiteral("fahdr"), lockKey(sought, number), m_session);
        throw;
    }
    // The earlier document is let go only now that the new one is loaded, so a failure above never
    // leaves the session without the document it held.
    if (m_recalled && !same)
        m_locks.UnlockRecord(QStringLiteral("fahdr"), lockKey(m_recalled->type, m_recalled->number),
                             m_session);
    m_recalled = Recalled{sought, number, store, h("Fahdr_charge_to").asString().trimmed()};
    // Only an invoice takes the client's number of copies; other types keep the outcome's default.
    if (invoice)
        out.copies = copies;

    // A warning only: the client's balance with this document passes its credit limit.
    if (!recurringRun && screen != DocType::Quote && creditLimit != 0 && !dm.lines().isEmpty()) {
        dm.lines().first();
        // The first line's ordered quantity decides whether the check runs, so a document starting
        // with a return does not warn. With a balance of 900, a document of 150 and a limit of
        // 1000, 1050 passes the limit and warns; exactly 1000 would not.
        if (dm.lines().field(QStringLiteral("Fadet_qty_order")).asFloat() > 0 &&
            balance + dm.header().field(QStringLiteral("Fahdr_g_total")).asCurrency() >
                Currency::fromUnits(creditLimit))
            out.warnings << fa02Text(Fa02Line::CreditLimit, m_language) + QLatin1Char('\n') +
                                fa02Text(Fa02Line::CurrentBalance, m_language) +
                                formatAmount(balance);
    }
    // Leaves the grid on its first line, whether or not the credit check moved there.
    if (!dm.lines().isEmpty())
        dm.lines().first();
    return out;
}

// Writes the saved lines into the data module's work table. The caller must already have started
// the new document, since its type is stamped on each line.
void DocumentRecall::copyLines(Tfa02_dm& dm, DocType type, const QString& number) {
    const QStringList& columns = recalledLineColumns();
    // The line's tax kind is the product's (the saved line does not keep it).
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT d.%1, p.Ivprod_fed_tax_rate, p.Ivprod_gst_flex_rate, "
                       "p.Ivprod_hst_flex_rate FROM fadet d LEFT JOIN ivprod p ON "
                       "p.Ivprod_line_code = d.Fadet_line_code AND p.Ivprod_item_code = "
                       "d.Fadet_item_code WHERE d.Fadet_doc = ? AND d.Fadet_invoice = ? ORDER BY "
                       "d.Fadet_line")
            .arg(columns.join(QStringLiteral(", d."))),
        {docCode(type), number});
    QStringList into = columns;
    // These five follow the copied columns in the order the values are added below: three tax
    // rates, the unit cost, the document type. Changing one order without the other would put
    // values in the wrong columns.
    into << QStringLiteral("Fadet_fed_tax_rate") << QStringLiteral("fadet_gst_flex_rate")
         << QStringLiteral("fadet_hst_flex_rate") << QStringLiteral("unitcost")
         << QStringLiteral("Fadet_doc");
    const QString insert =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(dm.linesTable(), into.join(QStringLiteral(", ")),
                 QStringList(into.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
    // The positions are looked up by name, so the column list may be reordered freely.
    const int iCost = columns.indexOf(QStringLiteral("Fadet_cost"));
    const int iShip = columns.indexOf(QStringLiteral("Fadet_qty_ship"));
    // The lines are all read into memory and the query is finished before the first insert, so no
    // read is open while the table is written.
    std::vector<QVariantList> rows;
    while (q.next()) {
        QVariantList values;
        for (int i = 0; i < columns.size() + 3; ++i)
            values << q.value(i);
        // The unit cost of a shipped line: its cost for one unit, to the cent.
        const double shipped = q.value(iShip).toDouble();
        // A line cost of 10.00 for 3 shipped gives 3.33. With nothing shipped there is no unit to
        // divide by, and the unit cost is null rather than 0.
        values << (shipped != 0
                       ? QVariant(RoundToCents(q.value(iCost).toDouble() / shipped).toDouble())
                       : QVariant());
        // The type is the screen's, not the saved one: lines of an order recalled on the invoice
        // screen become invoice lines.
        values << docCode(dm.docType());
        rows.push_back(std::move(values));
    }
    q.finish();
    // All the lines are committed together, after the last insert.
    Transaction transaction(m_company);
    for (const QVariantList& values : rows)
        m_company.execPrepared(insert, values);
    transaction.commit();
    // The inserts went straight to the table, so the open dataset must be read again before
    // recall() looks at its lines.
    dm.lines().refresh();
}

} // namespace orvel::invoicing
