/*
 * Holds a service invoice while it is being entered: one header record and a work table of lines.
 * Field handlers set in open() carry a typed amount, tax flag, date or terms on to the line's
 * taxes, the header totals and the due date. The handlers and the methods share m_inRule, which is
 * raised while the code itself writes fields so that those writes do not set off the rules again.
 * open() must come first, since it creates both datasets, then newInvoice() and takeClient(), and
 * then the lines. The header is not posted here: save() gathers both datasets into a
 * ServiceInvoice through invoice() and hands that over to be stored.
 */
#include "invoicing/fa020_dm.h"

#include "foundation/money.h"
#include "foundation/openitems.h"
#include "foundation/periods.h"
#include "foundation/scriptrunner.h"
#include "invoicing/documentdatasets.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QSqlQuery>

namespace orvel::invoicing {

namespace {

// The number goes in without padding: "Fadet_tax", 3 and "_code" give Fadet_tax3_code. Callers
// count from 1, while the arrays beside these columns count from 0, hence the n - 1 in the loops
// below.
QString fa020Column(const char* prefix, int n, const char* suffix = "") {
    return QStringLiteral("%1%2%3").arg(QLatin1String(prefix)).arg(n).arg(QLatin1String(suffix));
}

QString flagColumn(int n) {
    return fa020Column("Fadet_tax", n, "_code");
}

} // namespace

Tfa020_dm::Tfa020_dm(Connection& company, Options options)
    : m_company(company), m_options(std::move(options)) {}

Tfa020_dm::~Tfa020_dm() = default;

// Without a lineText callback in the options, the text is the enumerator's number.
QString Tfa020_dm::lineText(Fa020Line line) const {
    return m_options.lineText ? m_options.lineText(line) : QString::number(int(line));
}

void Tfa020_dm::open() {
    ScriptRunner runner(m_company);
    // The name returned is the one to use in SQL from here on; newInvoice() empties this table and
    // close() drops it.
    m_linesTable = runner.createWorkTable(m_options.sqlFolder + QStringLiteral("/fadettmp.txt"),
                                          QStringLiteral("fadettmp"), QStringLiteral("fadettmp"),
                                          m_options.session, m_options.companyNumber);
    m_taxes = readTaxSetup(m_company);
    m_modes = readPaymentModes(m_company);
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT Ctrl_general_sales_accnt, Ctrl_PeriodType, Ctrl_fa_period, "
                       "Ctrl_Manual_Numbering, Ctrl_ar_accnt FROM ctrl"));
    // When ctrl has no row, these members keep the values they had.
    if (q.next()) {
        m_generalSalesAccount = q.value(0).toInt();
        m_periodType = q.value(1).toInt();
        m_invoicingPeriod = q.value(2).toInt();
        m_manualNumbering = q.value(3).toInt() != 0;
        m_receivableAccount = q.value(4).toInt();
    }
    q.finish();
    m_ranges = readPeriodRanges(m_company);
    // Relies on the ranges being in date order. Periods running from 2024-01-01 to 2024-12-31 give
    // 2023-01-01 to 2024-12-31, one year of leeway before the first. Without periods, m_dateRange
    // is left as it was.
    if (!m_ranges.empty())
        m_dateRange = std::pair{m_ranges.front().from.addYears(-1), m_ranges.back().to};

    m_header = openDocumentHeader(m_company);
    // A date set outside a rule moves the due date: with terms of 30 days, 1 March gives 31 March.
    // If the terms code is unknown or the date invalid, the due date stays as it is.
    m_header->field(QStringLiteral("Fahdr_date")).OnChange = [this](Field& f) {
        if (m_inRule)
            return;
        // The terms give the due date when their code exists.
        const QVariant days = m_company.scalar(
            QStringLiteral("SELECT Arterms_days FROM arterms WHERE Arterms_code = ?"),
            {m_header->field(QStringLiteral("Fahdr_terms")).asInteger()});
        if (days.isValid() && f.asDate().isValid())
            m_header->field(QStringLiteral("Fahdr_du_date"))
                .setAsDate(f.asDate().addDays(days.toInt()));
    };
    // The same rule from the other side: new terms are counted from the date already in the
    // header.
    m_header->field(QStringLiteral("Fahdr_terms")).OnChange = [this](Field& f) {
        if (m_inRule)
            return;
        const QVariant days = m_company.scalar(
            QStringLiteral("SELECT Arterms_days FROM arterms WHERE Arterms_code = ?"),
            {f.asInteger()});
        const QDate date = m_header->field(QStringLiteral("Fahdr_date")).asDate();
        if (days.isValid() && date.isValid())
            m_header->field(QStringLiteral("Fahdr_du_date")).setAsDate(date.addDays(days.toInt()));
    };

    m_lines = openDocumentLines(m_company, m_linesTable);
    m_lines->open();
    // Fills a new line's defaults. The tax flags come from the client being charged, read from cli
    // for each new line, so a change of client affects later lines and not those already entered.
    // Without a client the flags are off.
    m_lines->OnNewRecord = [this](Dataset& l) {
        std::array<bool, 12> clientFlags{};
        if (m_client) {
            // The first two flags have column names of their own and the others are numbered from
            // 3. The order of this list must stay that of the taxes, because the results are read
            // by position.
            QStringList columns{QStringLiteral("Cli_tax_fed"), QStringLiteral("Cli_tax_pro")};
            for (int n = 3; n <= 12; ++n)
                columns << fa020Column("Cli_tax", n);
            QSqlQuery c = m_company.exec(
                QStringLiteral("SELECT %1 FROM cli WHERE Cli_code = ?").arg(columns.join(", ")),
                {m_client->code});
            if (c.next())
                for (int n = 0; n < 12; ++n)
                    clientFlags[static_cast<size_t>(n)] = c.value(n).toInt() != 0;
        }
        // Without this, the defaults below would run retax(), amountChanged() and the account
        // check on a line that is only half filled.
        m_inRule = true;
        // Taxes 3 to 12 are switched on only under a VAT setup, whatever the client's own flags
        // say.
        for (int n = 1; n <= 12; ++n)
            l.field(flagColumn(n))
                .setAsBool((n <= 2 || m_taxes.vat) && clientFlags[static_cast<size_t>(n - 1)]);
        l.field(QStringLiteral("Fadet_doc")).setAsString(QStringLiteral("1"));
        l.field(QStringLiteral("Fadet_invoice")).setAsString(QStringLiteral("1"));
        l.field(QStringLiteral("Fadet_sales_accnt")).setAsInteger(m_generalSalesAccount);
        l.field(QStringLiteral("Fadet_perc_comm")).setAsFloat(0);
        l.field(QStringLiteral("Fadet_total")).setAsCurrency(Currency());
        for (int n = 1; n <= 12; ++n)
            l.field(fa020Column("Fadet_tax", n)).setAsCurrency(Currency());
        for (const char* f : {"Fadet_kit", "Fadet_core", "Fadet_bo"})
            l.field(QString::fromLatin1(f)).setAsBool(false);
        m_inRule = false;
    };
    // The amount typed shows as an amount.
    m_lines->field(QStringLiteral("Fadet_perc_comm")).OnGetText = [](const Field& f, bool) {
        return f.isNull() ? QString() : QString::number(f.asFloat(), 'f', 2);
    };
    // Fadet_perc_comm holds the amount typed; Fadet_total and the taxes are derived from it.
    m_lines->field(QStringLiteral("Fadet_perc_comm")).OnChange = [this](Field&) {
        if (!m_inRule)
            amountChanged();
    };
    // The handler need not know which flag changed, since retax() reads the twelve of them again.
    for (int n = 1; n <= 12; ++n)
        m_lines->field(flagColumn(n)).OnChange = [this](Field&) {
            if (!m_inRule)
                retax();
        };
    // The check is skipped for values written by a rule, such as the default account, and while
    // m_accountDialogOpen is set.
    m_lines->field(QStringLiteral("Fadet_sales_accnt")).OnValidate = [this](Field& f) {
        if (!m_inRule && !m_accountDialogOpen)
            checkSalesAccount(f.asInteger());
    };
    // Takes the line's share out of the header while its fields can still be read. A line of
    // 100.00 with taxes of 5.00 and 9.98 lowers Fahdr_total by 100.00 and Fahdr_g_total by 114.98.
    m_lines->BeforeDelete = [this](Dataset& l) {
        Currency taxes;
        for (int n = 1; n <= 12; ++n) {
            const Currency tax = l.field(fa020Column("Fadet_tax", n)).asCurrency();
            moveHeader(fa020Column("Fahdr_tax", n), -tax);
            taxes += tax;
        }
        const Currency total = l.field(QStringLiteral("Fadet_total")).asCurrency();
        moveHeader(QStringLiteral("Fahdr_total"), -total);
        moveHeader(QStringLiteral("Fahdr_g_total"), -(total + taxes));
    };
}

// Can be called when open() did not run or did not finish: missing datasets are passed over and
// the table is dropped only if it exists. Pending edits are discarded, not posted, and the
// datasets are closed before their table goes.
void Tfa020_dm::close() {
    for (auto* d : {m_lines.get(), m_header.get()})
        if (d && d->active()) {
            if (d->state() != Dataset::State::Browse)
                d->cancel();
            d->close();
        }
    if (!m_linesTable.isEmpty() && m_company.tableExists(m_linesTable))
        m_company.exec(QStringLiteral("DROP TABLE %1").arg(m_linesTable));
}

// ---- Header ---------------------------------------------------------------------------------

Currency Tfa020_dm::headerMoney(const QString& column) const {
    return m_header->field(column).asCurrency();
}

// Adds a signed difference, so the other lines' share of the column is kept; pass a negative
// amount to take something out.
void Tfa020_dm::moveHeader(const QString& column, Currency difference) {
    m_header->field(column).setAsCurrency(headerMoney(column) + difference);
}

// Sums the header total and the twelve taxes afresh instead of moving the old figure, so it must
// run after those columns have been updated.
void Tfa020_dm::resetGrandTotal() {
    Currency g = headerMoney(QStringLiteral("Fahdr_total"));
    for (int n = 1; n <= 12; ++n)
        g += headerMoney(fa020Column("Fahdr_tax", n));
    m_header->field(QStringLiteral("Fahdr_g_total")).setAsCurrency(g);
}

Currency Tfa020_dm::taxTotal() const {
    return m_header->field(QStringLiteral("TaxTotal")).asCurrency();
}

// Starts an empty invoice and discards whatever was being entered. The pending line is cancelled
// before the table is emptied, so that it cannot be posted into the new invoice.
void Tfa020_dm::newInvoice() {
    if (m_lines->state() != Dataset::State::Browse)
        m_lines->cancel();
    // The session's own work table, emptied by a DELETE kept prepared (see Tfa02_dm).
    m_company.execPrepared(QStringLiteral("DELETE FROM %1").arg(m_linesTable), {});
    // The rows were deleted by SQL, behind the dataset's back, so it has to read the table again.
    m_lines->refresh();
    if (m_header->state() != Dataset::State::Browse)
        m_header->cancel();
    m_header->append();
    // Writing the date under the flag leaves the due date unset until takeClient() or a typed date
    // or terms supplies it.
    m_inRule = true;
    const QDate today = QDate::currentDate();
    m_header->field(QStringLiteral("Fahdr_doc")).setAsString(QStringLiteral("1"));
    for (const char* f : {"Fahdr_total", "Fahdr_Freight", "Fahdr_g_total"})
        m_header->field(QString::fromLatin1(f)).setAsCurrency(Currency());
    for (int n = 1; n <= 12; ++n)
        m_header->field(fa020Column("Fahdr_tax", n)).setAsCurrency(Currency());
    for (int n = 1; n <= 10; ++n)
        m_header->field(fa020Column("Fahdr_pmt", n)).setAsCurrency(Currency());
    m_header->field(QStringLiteral("Fahdr_date")).setAsDate(today);
    m_header->field(QStringLiteral("Fahdr_date_shp")).setAsDate(today);
    m_inRule = false;
    // With no client, new lines get no tax flags and creditCheck() does nothing.
    m_client.reset();
    m_lastClient.clear();
    m_dueDays = 0;
}

std::optional<ServiceClient> Tfa020_dm::findClient(const QString& codeOrAlphaKey) {
    return findDocumentClient(m_company, codeOrAlphaKey);
}

// Makes c both the delivery address and the client charged, and dates the invoice today. The due
// date comes last because it needs the date and m_dueDays.
void Tfa020_dm::takeClient(const ServiceClient& c) {
    Dataset& h = *m_header;
    m_inRule = true;
    h.field(QStringLiteral("Fahdr_client")).setAsString(c.code);
    h.field(QStringLiteral("Fahdr_shp_nom")).setAsString(c.name);
    h.field(QStringLiteral("Fahdr_shp_adr1")).setAsString(c.address1);
    h.field(QStringLiteral("Fahdr_shp_adr2")).setAsString(c.address2);
    h.field(QStringLiteral("Fahdr_shp_city")).setAsString(c.city);
    h.field(QStringLiteral("Fahdr_shp_cp")).setAsString(c.postalCode);
    h.field(QStringLiteral("Fahdr_shp_country")).setAsString(c.country);
    h.field(QStringLiteral("Fahdr_shp_tel")).setAsString(c.phone);
    h.field(QStringLiteral("Fahdr_ship_via")).setAsString(c.shipVia);
    const QDate today = QDate::currentDate();
    h.field(QStringLiteral("Fahdr_date")).setAsDate(today);
    h.field(QStringLiteral("Fahdr_date_shp")).setAsDate(today);
    m_inRule = false;
    chargeTo(c);
    m_lastClient = c.code;
    m_dueDays = c.dueDays;
    setDueDateFromClient();
}

// Changes who pays: client, salesrep, commission rate and terms. Called on its own it leaves the
// shipping address, the date and the due date alone, because the terms are written under m_inRule.
// m_client then decides the flags of new lines and whose credit is checked.
void Tfa020_dm::chargeTo(const ServiceClient& billTo) {
    Dataset& h = *m_header;
    m_inRule = true;
    h.field(QStringLiteral("Fahdr_client")).setAsString(billTo.code);
    h.field(QStringLiteral("Fahdr_slsm")).setAsString(billTo.salesrep);
    const QVariant rate = m_company.scalar(
        QStringLiteral("SELECT Slsm_taux1 FROM slsm WHERE Slsm_code = ?"), {billTo.salesrep});
    // A salesrep not found in slsm gives a commission rate of 0.
    h.field(QStringLiteral("Fahdr_comm")).setAsFloat(rate.isValid() ? rate.toDouble() : 0);
    h.field(QStringLiteral("Fahdr_terms")).setAsInteger(billTo.terms);
    m_inRule = false;
    m_client = billTo;
}

// Written outside m_inRule on purpose: the OnChange handler of the date then moves the due date.
// setTerms() works the same way.
void Tfa020_dm::setDate(const QDate& date) {
    m_header->field(QStringLiteral("Fahdr_date")).setAsDate(date);
}

void Tfa020_dm::setTerms(int terms) {
    m_header->field(QStringLiteral("Fahdr_terms")).setAsInteger(terms);
}

// Counts with the client's own m_dueDays, whereas the date and terms handlers look up the days in
// arterms. A date or terms typed later therefore replaces this result by the arterms one.
void Tfa020_dm::setDueDateFromClient() {
    const QDate date = m_header->field(QStringLiteral("Fahdr_date")).asDate();
    const int d = m_dueDays;
    // Outside 0 .. 1000 the invoice is due on its date; from 900 on, on a day of the next
    // month (its last day when that month is shorter).
    const QDate due = d <= 0 || d > 1000 ? date : dueDateOfTerms(date, d);
    m_inRule = true;
    m_header->field(QStringLiteral("Fahdr_du_date")).setAsDate(due);
    m_inRule = false;
}

// ---- Lines ----------------------------------------------------------------------------------

void Tfa020_dm::newLine() {
    // A line still being edited is settled before the new one is appended; the append then brings
    // in the defaults from OnNewRecord.
    m_lines->checkBrowseMode();
    m_lines->append();
}

void Tfa020_dm::setDescription(const QString& text) {
    if (m_lines->state() == Dataset::State::Browse)
        m_lines->edit();
    m_lines->field(QStringLiteral("Fadet_desc")).setAsString(text);
}

// The write runs amountChanged(), which also posts the line. That is why the setters put a line in
// browse state back into edit first.
void Tfa020_dm::setAmount(double amount) {
    if (m_lines->state() == Dataset::State::Browse)
        m_lines->edit();
    m_lines->field(QStringLiteral("Fadet_perc_comm")).setAsFloat(amount);
}

void Tfa020_dm::setTaxFlag(int tax, bool on) {
    if (m_lines->state() == Dataset::State::Browse)
        m_lines->edit();
    m_lines->field(flagColumn(tax)).setAsBool(on);
    // retax(), run by the flag's handler, changes the line without posting it, so the post is made
    // here.
    m_lines->post();
}

// The write goes through checkSalesAccount(), so an unknown or inactive account throws out of this
// call.
void Tfa020_dm::setSalesAccount(int account) {
    if (m_lines->state() == Dataset::State::Browse)
        m_lines->edit();
    m_lines->field(QStringLiteral("Fadet_sales_accnt")).setAsInteger(account);
}

void Tfa020_dm::deleteLine() {
    if (m_lines->isEmpty())
        return;
    // A line not yet posted is dropped by cancelling it; the header correction in BeforeDelete
    // belongs to the removal of posted lines.
    if (m_lines->state() == Dataset::State::Insert) {
        m_lines->cancel();
        return;
    }
    m_lines->checkBrowseMode();
    m_lines->remove();
}

// Recomputes the current line's taxes from its flags, its total and the province of the shipping
// postal code. The header moves by the difference: a tax going from 5.00 to 7.50 adds 2.50 there,
// leaving the other lines' share untouched.
void Tfa020_dm::retax() {
    Dataset& l = *m_lines;
    std::array<bool, 12> flags{};
    for (int n = 1; n <= 12; ++n)
        flags[static_cast<size_t>(n - 1)] = l.field(flagColumn(n)).asBool();
    const int province =
        ProvinceFromPostalCode(m_header->field(QStringLiteral("Fahdr_shp_cp")).asString());
    const std::array<Currency, 12> taxes = serviceLineTaxes(
        m_taxes, province, l.field(QStringLiteral("Fadet_total")).asCurrency(), flags);
    // Without VAT only the first two taxes are written; the others keep the zero given by
    // OnNewRecord.
    const int count = m_taxes.vat ? 12 : 2;
    m_inRule = true;
    for (int n = 1; n <= count; ++n) {
        Field& f = l.field(fa020Column("Fadet_tax", n));
        const Currency before = f.asCurrency();
        f.setAsCurrency(taxes[static_cast<size_t>(n - 1)]);
        moveHeader(fa020Column("Fahdr_tax", n), taxes[static_cast<size_t>(n - 1)] - before);
    }
    // The flag is a plain switch, not a counter: it is down after this call even if the caller had
    // raised it, so a caller that needs it must raise it again.
    m_inRule = false;
    resetGrandTotal();
}

// The order matters: retax() needs the new line total, creditCheck() needs the new grand total,
// and the post comes last so that it stores the finished line. Changing an amount from 100.00 to
// 150.00 adds 50.00 to the header total before tax.
void Tfa020_dm::amountChanged() {
    Dataset& l = *m_lines;
    const Currency before = l.field(QStringLiteral("Fadet_total")).asCurrency();
    // A zero amount clears the line: its total and its taxes follow the amount typed.
    const Currency total =
        ExactDecimal::fromDouble(l.field(QStringLiteral("Fadet_perc_comm")).asFloat()).toCents();
    m_inRule = true;
    l.field(QStringLiteral("Fadet_total")).setAsCurrency(total);
    m_inRule = false;
    moveHeader(QStringLiteral("Fahdr_total"), total - before);
    retax();
    creditCheck();
    m_inRule = true;
    try {
        l.post();
    } catch (...) {
        // If the flag stayed up after a failed post, the handlers would ignore whatever the user
        // typed next.
        m_inRule = false;
        throw;
    }
    m_inRule = false;
}

// Reports through onCreditLimit and returns nothing, so the amount stands unless the callback
// throws. It is passed over when the invoice total is zero or negative.
void Tfa020_dm::creditCheck() {
    if (!m_client || !onCreditLimit || headerMoney(QStringLiteral("Fahdr_total")) <= Currency())
        return;
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT Cli_current_bal, Cli_credit_limit FROM cli WHERE Cli_code = ?"),
        {m_client->code});
    if (!q.next())
        return;
    const Currency balance = Currency::fromVariant(q.value(0));
    const Currency limit = Currency::fromVariant(q.value(1));
    q.finish();
    // A limit of zero means no limit. With a balance of 900.00 and a limit of 1000.00, a grand
    // total of 150.00 raises the notice, while 100.00 just reaches the limit and does not. The
    // callback gets the balance without this invoice.
    if (!limit.isZero() && balance + headerMoney(QStringLiteral("Fahdr_g_total")) > limit)
        onCreditLimit(balance);
}

// An inactive account counts as existing here; checkSalesAccount() is the one that refuses it.
bool Tfa020_dm::accountExists(int account) {
    return m_company.scalar(QStringLiteral("SELECT 1 FROM glm WHERE Glm_account = ?"), {account})
        .isValid();
}

void Tfa020_dm::checkSalesAccount(int account) {
    // Zero or a negative number is taken as no account and passes unchecked.
    if (account <= 0)
        return;
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT Glm_inactive FROM glm WHERE Glm_account = ?"), {account});
    if (!q.next())
        throw Error(lineText(Fa020Line::UnknownAccount));
    if (q.value(0).toInt() != 0)
        throw Error(msg("fa020.accountInactive", m_options.language));
}

// ---- Accept ---------------------------------------------------------------------------------

ServiceInvoice Tfa020_dm::invoice() {
    m_lines->checkBrowseMode();
    const Dataset& h = *m_header;
    ServiceInvoice inv;
    auto text = [&h](const char* f) { return h.field(QString::fromLatin1(f)).asString(); };
    inv.client = text("Fahdr_client");
    inv.shipName = text("Fahdr_shp_nom");
    inv.shipAddress1 = text("Fahdr_shp_adr1");
    inv.shipAddress2 = text("Fahdr_shp_adr2");
    inv.shipCity = text("Fahdr_shp_city");
    inv.shipPostalCode = text("Fahdr_shp_cp");
    inv.shipCountry = text("Fahdr_shp_country");
    inv.shipPhone = text("Fahdr_shp_tel");
    inv.salesrep = text("Fahdr_slsm");
    inv.shipVia = text("Fahdr_ship_via");
    inv.memo = text("Fahdr_memo");
    inv.commission = h.field(QStringLiteral("Fahdr_comm")).asFloat();
    inv.terms = int(h.field(QStringLiteral("Fahdr_terms")).asInteger());
    inv.date = h.field(QStringLiteral("Fahdr_date")).asDate();
    inv.shipDate = h.field(QStringLiteral("Fahdr_date_shp")).asDate();
    inv.dueDate = h.field(QStringLiteral("Fahdr_du_date")).asDate();
    inv.total = headerMoney(QStringLiteral("Fahdr_total"));
    inv.grandTotal = headerMoney(QStringLiteral("Fahdr_g_total"));
    for (int n = 1; n <= 12; ++n)
        inv.taxes[static_cast<size_t>(n - 1)] = headerMoney(fa020Column("Fahdr_tax", n));
    inv.payments = payments();
    Dataset& l = *m_lines;
    const int current = l.currentRow();
    for (l.first(); !l.eof(); l.next()) {
        ServiceLine line;
        line.description = l.field(QStringLiteral("Fadet_desc")).asString();
        line.total = l.field(QStringLiteral("Fadet_total")).asCurrency();
        line.salesAccount = int(l.field(QStringLiteral("Fadet_sales_accnt")).asInteger());
        for (int n = 1; n <= 12; ++n) {
            line.flags[static_cast<size_t>(n - 1)] = l.field(flagColumn(n)).asBool();
            line.taxes[static_cast<size_t>(n - 1)] =
                l.field(fa020Column("Fadet_tax", n)).asCurrency();
        }
        inv.lines.append(line);
    }
    // currentRow() counts from 0 and setRecNo() from 1. A negative row means there is no position
    // to restore.
    if (current >= 0)
        l.setRecNo(current + 1);
    return inv;
}

// ReconcileTaxes() works on a copy of the invoice; the corrected figures are then written back to
// the datasets. Only the first two taxes are handled, and one without a difference is left alone.
TaxReconciliation Tfa020_dm::reconcileTaxes() {
    ServiceInvoice inv = invoice();
    const TaxReconciliation r = ReconcileTaxes(m_taxes, inv);
    m_inRule = true;
    for (size_t n = 0; n < 2; ++n) {
        if (r.difference[n].isZero())
            continue;
        if (r.line[n]) {
            // The index points into inv.lines, which invoice() filled in dataset order, so index 0
            // is record 1. When no line is named, the correction goes to the header alone.
            m_lines->setRecNo(*r.line[n] + 1);
            m_lines->edit();
            m_lines->field(fa020Column("Fadet_tax", int(n) + 1))
                .setAsCurrency(inv.lines[*r.line[n]].taxes[n]);
            m_lines->post();
        }
        m_header->field(fa020Column("Fahdr_tax", int(n) + 1)).setAsCurrency(inv.taxes[n]);
    }
    m_header->field(QStringLiteral("Fahdr_g_total")).setAsCurrency(inv.grandTotal);
    m_inRule = false;
    return r;
}

std::array<Currency, 10> Tfa020_dm::proposedPayments() const {
    // Only the modes the dialog shows (a name and an account) take the total.
    std::array<PaymentMode, 10> shown = m_modes;
    // Done on the copy, so m_modes keeps its accounts.
    for (PaymentMode& m : shown)
        if (m.name.trimmed().isEmpty())
            m.account = 0;
    // With no receivable account set up, -1 is passed because 0 would equal the account of the
    // modes just blanked.
    return proposePayments(shown, headerMoney(QStringLiteral("Fahdr_g_total")), QString(),
                           m_receivableAccount == 0 ? -1 : m_receivableAccount)
        .amounts;
}

// Stores the amounts as given, without comparing their sum with the grand total; element 0 goes to
// Fahdr_pmt1.
void Tfa020_dm::setPayments(const std::array<Currency, 10>& payments) {
    for (int n = 1; n <= 10; ++n)
        m_header->field(fa020Column("Fahdr_pmt", n))
            .setAsCurrency(payments[static_cast<size_t>(n - 1)]);
}

std::array<Currency, 10> Tfa020_dm::payments() const {
    std::array<Currency, 10> p{};
    for (int n = 1; n <= 10; ++n)
        p[static_cast<size_t>(n - 1)] = headerMoney(fa020Column("Fahdr_pmt", n));
    return p;
}

// Returns the refusal, or nothing on success. Taxes are not reconciled here, so reconcileTaxes()
// has to run earlier for its corrections to be in the invoice. The datasets keep their contents
// either way, until newInvoice() clears them.
std::optional<ServiceRefusal> Tfa020_dm::save(const QString& typedNumber, RecordLocks* locks) {
    ServiceInvoice inv = invoice();
    ServiceSaveOptions o;
    o.user = m_options.user;
    o.language = m_options.language;
    o.typedNumber = typedNumber;
    if (std::optional<ServiceRefusal> refusal = SaveServiceInvoice(m_company, inv, o, locks))
        return refusal;
    // Reached only when the save was accepted; after a refusal m_savedNumber still holds its
    // earlier value.
    m_savedNumber = inv.number;
    return std::nullopt;
}

} // namespace orvel::invoicing
