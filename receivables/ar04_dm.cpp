/*
 * Reads what the client inquiry shows from the company database: the searched client list, the
 * statement, statistics, aging, contacts and mail trace of a client, and the document behind a
 * statement item. open() has to run first, since it connects, creates the session's work table,
 * reads the aging limits and creates the dataset that search() fills. The per-client methods take
 * a client code and run their own queries, so they do not depend on the dataset's current record.
 * statement() also copies its rows to the work table, and the items it returns are what
 * documentOf() starts from.
 */
#include "receivables/ar04_dm.h"

#include "foundation/connectionstring.h"
#include "foundation/dataset.h"
#include "foundation/filterterm.h"
#include "foundation/rowcolumns.h"
#include "foundation/scriptrunner.h"
#include "foundation/yearlists.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryFile>

namespace orvel::receivables {

namespace {

// A null column becomes an invalid QDate, which callers test with isValid() or whose month() is 0.
QDate dateValueOf(const QVariant& v) {
    return v.isNull() ? QDate() : v.toDate();
}

// The record is returned by value with the fields of the current row, so a document keeps its data
// after the query is gone. The query must stand on a row when this is called.
QSqlRecord recordOf(QSqlQuery& q) {
    return q.record();
}

} // namespace

// The screen passes a combo box index as the field number, so the order here has to agree with the
// order shown to the user. The static list is built once, which keeps the returned reference valid
// between calls.
const std::vector<SearchField>& clientSearchFields() {
    constexpr ValueKind Text = ValueKind::Text, Number = ValueKind::Number, Date = ValueKind::Date;
    static const std::vector<SearchField> fields{
        {"Client code", "Cli_code", Text},
        {"Client name", "Cli_name", Text},
        {"Address 1", "Cli_adr1", Text},
        {"Address 2", "Cli_adr2", Text},
        {"City", "Cli_city", Text},
        {"Province", "Cli_prov", Text},
        {"Country", "Cli_country", Text},
        {"Postal code", "Cli_postal_code", Text},
        {"Telephone", "Cli_tel", Text},
        {"Fax", "Cli_fax", Text},
        {"Contact", "Cli_contact", Text},
        {"Contact telephone", "Cli_contact_tel", Text},
        {"E-mail", "Cli_email", Text},
        {"Charge to", "Cli_charge_to", Text},
        {"Sales rep", "Cli_salesrep", Text},
        {"Territory", "Cli_terr", Text},
        {"Language", "Cli_language", Text},
        {"Bank", "Cli_bank", Text},
        {"Bank manager", "Cli_bank_manager", Text},
        {"Bank telephone", "Cli_bank_tel", Text},
        {"Terms", "Cli_terms", Number},
        {"Ship via", "Cli_ship_via", Text},
        {"Date created", "Cli_date_created", Date},
        {"Date last sale", "Cli_date_last_sale", Date},
        {"Date last payment", "Cli_date_last_pmt", Date},
        {"Pay federal tax", "Cli_tax_fed", Number},
        {"Pay provincial tax", "Cli_tax_pro", Number},
        {"PO required", "Cli_po_req", Number},
        {"Due days", "Cli_du_days", Number},
        {"Credit limit", "Cli_credit_limit", Number},
        {"Price list", "Cli_price_list", Number},
        {"Discount", "Cli_discount", Number},
        {"Current balance", "Cli_current_bal", Number},
        {"Last NSF date", "Cli_nsf_date", Date},
        {"Last sale amount", "Cli_last_sale", Number},
        {"Sales MTD", "Cli_sales_mth", Number},
        {"Sales YTD", "Cli_sales_ytd", Number},
        {"Comments", "Cli_comments", Text},
        {"User", "Cli_user", Text},
        {"Stamp", "Cli_stamp", Date},
        {"Currency", "Cli_currency", Number},
        {"Credit hold", "Cli_credit_hold", Number},
        {"Block orders", "Cli_block_orders", Number},
    };
    return fields;
}

// Collects conditions in a list and joins them with AND, so that either part may be missing.
// Active clients with a blank parameter give "SELECT cli.* FROM cli WHERE COALESCE(Cli_Inactive,
// 0) <> 1 ORDER BY Cli_code"; all clients with a blank parameter give no WHERE at all.
std::optional<ClientSearchQuery> clientSearchQuery(int field, int op, const QString& parameter,
                                                   ClientActivity activity, const QDate& today,
                                                   const QString& dateFormat) {
    ClientSearchQuery q;
    q.sql = QStringLiteral("SELECT cli.* FROM cli");
    QStringList where;
    // In SQL a null flag compared with 1 is neither true nor false, so without COALESCE a client
    // whose flag was not set would appear under neither choice. The third choice adds no
    // condition.
    if (activity == ClientActivity::Active)
        where << QStringLiteral("COALESCE(Cli_Inactive, 0) <> 1");
    else if (activity == ClientActivity::Inactive)
        where << QStringLiteral("Cli_Inactive = 1");
    // Spaces alone count as no parameter. The field and operator are then not looked at, and the
    // list is limited by activity alone.
    const QString text = parameter.trimmed();
    if (!text.isEmpty()) {
        // A date that cannot be read compares with today.
        const auto term =
            searchFieldTerm(clientSearchFields(), field, op, text, QString(), dateFormat, today);
        // The term comes back either as a condition with its value or as some other result, and
        // that other result means the search cannot be made.
        if (!std::holds_alternative<SearchTerm>(term))
            return std::nullopt;
        where << std::get<SearchTerm>(term).first;
        // The activity conditions hold no placeholder, so this is the sole bound value and its
        // position cannot be wrong. A new condition with a placeholder must add its value in the
        // same order as its text.
        q.params << std::get<SearchTerm>(term).second;
    }
    if (!where.isEmpty())
        q.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    q.sql += QStringLiteral(" ORDER BY Cli_code");
    return q;
}

// The result is a line number in the message text of the screen, counted from 0, not a type code.
// Type "4" gives 1, which is "Debit note" there, and "6" gives 10, "Reserved". The lines of that
// text must keep their places for this to hold.
int itemTypeLine(const QString& type, bool openItem) {
    const QString t = type.trimmed();
    if (t == QLatin1String("1"))
        return 0;
    if (t == QLatin1String("4"))
        return 1;
    if (t == QLatin1String("5"))
        return 2;
    if (t == QLatin1String("3"))
        return 3;
    if (t == QLatin1String("2"))
        return 4;
    if (openItem && t == QLatin1String("6"))
        return 10;
    return -1;
}

// Nothing is opened here. m_clients stays null until open(), so clients() and search() may be used
// only after it.
Tar04_dm::Tar04_dm(const QString& companyConnection, int session)
    : m_company(companyConnection), m_session(session) {}

// Defined here because the header only forward-declares Dataset, and destroying the unique_ptr
// needs the complete type. m_clients is declared after m_company and is therefore destroyed before
// the connection it reads from.
Tar04_dm::~Tar04_dm() = default;

// The connection comes first because the later steps use it. The name of the work table is kept,
// as statement() builds its SQL from it.
void Tar04_dm::open(const QString& sqlFolder, const QString& companyNumber) {
    m_company.open();
    m_workTable = ScriptRunner(m_company).createWorkTable(
        sqlFolder + QStringLiteral("/cartmp.txt"), QStringLiteral("Cartmpx"),
        QStringLiteral("cartmp"), m_session, companyNumber);
    m_limits = AgingLimits::read(m_company);
    m_clients = std::make_unique<Dataset>(m_company);
    m_clients->setReadOnly(true);
}

// Gathers the settings from several tables. The select list is built by loops and read back by
// position, so the loops and the offsets below must change together: tax system 0, period type 1,
// price lists 2 to 6, payment names 7 to 16, then a name and a sign for each currency from 17 to
// 24.
InquirySettings Tar04_dm::readSettings() {
    InquirySettings s;
    QStringList columns{QStringLiteral("Ctrl_TaxSystem"), QStringLiteral("Ctrl_PeriodType")};
    for (int k = 1; k <= 5; ++k)
        columns << QStringLiteral("Ctrl_pl_name%1").arg(k);
    for (int k = 1; k <= 10; ++k)
        columns << QStringLiteral("Ctrl_pmt_name%1").arg(k);
    for (int k = 1; k <= 4; ++k)
        columns << QStringLiteral("Ctrl_curr%1_name").arg(k)
                << QStringLiteral("Ctrl_curr%1_sign").arg(k);
    QSqlQuery c = m_company.exec(QStringLiteral("SELECT %1 FROM ctrl ORDER BY Ctrl_record_no")
                                     .arg(columns.join(QStringLiteral(", "))));
    int periodType = 0;
    // Just the first control record counts. With none, the tax system and the period type stay 0
    // and the names stay empty.
    if (c.next()) {
        s.taxSystem = c.value(0).toInt();
        periodType = c.value(1).toInt();
        for (int k = 0; k < 5; ++k)
            s.priceLists[k] = c.value(2 + k).toString().trimmed();
        for (int k = 0; k < 10; ++k)
            s.paymentNames[k] = c.value(7 + k).toString().trimmed();
        for (int k = 0; k < 4; ++k) {
            // Names and signs alternate in the select list: the third currency (k = 2) has its
            // name in column 21 and its sign in column 22.
            s.currencyNames[k] = c.value(17 + 2 * k).toString().trimmed();
            s.currencySigns[k] = c.value(18 + 2 * k).toString().trimmed();
        }
    }
    // Price lists 6 to 9 are kept in another table and continue the same array at index 5.
    QSqlQuery iv = m_company.exec(QStringLiteral(
        "SELECT Ivctrl_pl_name6, Ivctrl_pl_name7, Ivctrl_pl_name8, Ivctrl_pl_name9 FROM ivctrl"));
    if (iv.next())
        for (int k = 0; k < 4; ++k)
            s.priceLists[5 + k] = iv.value(k).toString().trimmed();
    QSqlQuery t = m_company.exec(QStringLiteral("SELECT TaxRates_Description FROM taxrates"));
    while (t.next())
        s.taxNames << t.value(0).toString();
    // A period type other than 0 takes each month from the date its period starts, so a period
    // starting on April 1 gives 4. Otherwise the table holds the month number itself.
    QSqlQuery m = m_company.exec(
        periodType != 0 ? QStringLiteral("SELECT FromDate FROM PeriodRanges ORDER BY Period")
                        : QStringLiteral("SELECT MonthNum FROM Periods ORDER BY Period_no"));
    // Stops at twelve rows or at the end of the table. Columns without a row keep 0, as do those
    // with a null start date, and the screen shows no month name for them.
    for (int k = 0; k < 12 && m.next(); ++k)
        s.months[k] = periodType != 0 ? dateValueOf(m.value(0)).month() : m.value(0).toInt();
    return s;
}

// Replaces the list of clients. The screen shows a failure as one message, so a search that cannot
// be built and one the database refuses give the same result.
bool Tar04_dm::search(int field, int op, const QString& parameter, ClientActivity activity,
                      const QDate& today, const QString& dateFormat) {
    // Closing before the query is built makes sure that a failure does not leave the clients of
    // the previous search open.
    m_clients->close();
    const auto query = clientSearchQuery(field, op, parameter, activity, today, dateFormat);
    if (!query)
        return false;
    m_clients->setQuery(query->sql, query->params);
    try {
        m_clients->open();
    } catch (const Error&) {
        m_clients->close();
        return false;
    }
    return true;
}

// Reads the items in entry order and adds up the balance on the way: amounts of 100, 50 and -30
// give balances of 100, 150 and 120. Changing the order of the query would change each balance,
// not just the order of the rows.
std::vector<InquiryItem> Tar04_dm::statement(const QString& client, bool current) {
    std::vector<InquiryItem> items;
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT Car_client, Car_invoice, Car_ref, Car_PO, Car_type, Car_date, "
                       "Car_du_date, Car_seq, Car_amount FROM %1 WHERE Car_client = ? "
                       "ORDER BY Car_seq")
            .arg(current ? QStringLiteral("car") : QStringLiteral("carh")),
        {client});
    Currency running;
    while (q.next()) {
        InquiryItem i;
        // Fills the five text fields from columns 0 to 4 in the order of the select list, which is
        // why the dates start at column 5.
        readColumns(q, 0, i.client, i.invoice, i.ref, i.po, i.type);
        i.date = dateValueOf(q.value(5));
        i.dueDate = dateValueOf(q.value(6));
        i.seq = q.value(7).toLongLong();
        i.amount = Currency::fromVariant(q.value(8));
        running += i.amount;
        i.balance = running;
        items.push_back(std::move(i));
    }
    // The delete and the inserts are committed together, so the work table passes from one
    // client's rows to the next in one step.
    Transaction t(m_company);
    // No client filter is needed, because the table belongs to this session and holds one
    // statement at a time. A client without items leaves it empty.
    m_company.exec(QStringLiteral("DELETE FROM %1").arg(m_workTable));
    const QString insert =
        QStringLiteral("INSERT INTO %1 (Cartmp_client, Cartmp_invoice, Cartmp_ref, Cartmp_date, "
                       "Cartmp_type, Cartmp_seq, Cartmp_balance) VALUES (?, ?, ?, ?, ?, ?, ?)")
            .arg(m_workTable);
    // An invalid date is bound as a null of date type, so the column receives NULL. The balance is
    // stored, not the amount.
    for (const InquiryItem& i : items)
        m_company.execPrepared(
            insert, {i.client, i.invoice, i.ref,
                     i.date.isValid() ? QVariant(i.date) : QVariant(QMetaType(QMetaType::QDate)),
                     i.type, i.seq, QVariant::fromValue(i.balance)});
    t.commit();
    return items;
}

// The year picks the table through yearTable(), and no year stands for the current statistics. A
// client without a row gives found = false with zero figures, which lets the screen tell it from a
// client who sold nothing.
ClientStatistics Tar04_dm::statistics(const QString& client, std::optional<int> year) {
    ClientStatistics s;
    QStringList columns;
    for (int k = 1; k <= 12; ++k)
        columns << QStringLiteral("Svstatc_dols%1").arg(k)
                << QStringLiteral("Svstatc_cost%1").arg(k)
                << QStringLiteral("Svstatc_Qty%1").arg(k);
    QSqlQuery q = m_company.exec(QStringLiteral("SELECT %1 FROM %2 WHERE Svstatc_client = ?")
                                     .arg(columns.join(QStringLiteral(", ")),
                                          ledger::yearTable(QStringLiteral("svstatc"), year)),
                                 {client});
    if (!q.next())
        return s;
    s.found = true;
    for (int k = 0; k < 12; ++k) {
        // Each month takes three columns in a row: the third month (k = 2) has its sales, cost and
        // quantity in columns 6, 7 and 8.
        s.sold[k] = Currency::fromVariant(q.value(3 * k));
        s.cost[k] = Currency::fromVariant(q.value(3 * k + 1));
        s.quantity[k] = q.value(3 * k + 2).toDouble();
        s.totalSold += s.sold[k];
        s.totalCost += s.cost[k];
        s.totalQuantity += s.quantity[k];
    }
    return s;
}

// Uses the limits read by open(), the same ones the screen takes its column names from.
std::array<Currency, 5> Tar04_dm::agingBuckets(const QString& client, const QDate& asOf) {
    return clientAgingBuckets(m_company, client, asOf, m_limits);
}

std::vector<InquiryContact> Tar04_dm::contacts(const QString& client) {
    std::vector<InquiryContact> out;
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT CliCon_Name, CliCon_Tel, CliCon_Email, CliCon_Extension, "
                       "CliCon_Fax FROM CliCon WHERE CliCon_Client = ? ORDER BY CliCon_Inc"),
        {client});
    while (q.next())
        out.push_back({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toString()});
    return out;
}

std::vector<ClientMailRow> Tar04_dm::mailTrace(const QString& client) {
    return readMailTrace(m_company, MailTraceOf::Client, client);
}

// Tries the sources in a fixed order and stops at the first that has the item. When none has, the
// kind stays None and the header and lines stay empty.
ItemDocument Tar04_dm::documentOf(const InquiryItem& item, bool current) {
    Q_UNUSED(current);
    ItemDocument doc;
    // Fills doc with the first matching receipt and its lines, or leaves it untouched and returns
    // false. A receipt is filed under the item's reference, not its invoice number.
    auto receipt = [&]() {
        QSqlQuery h = m_company.exec(
            QStringLiteral("SELECT * FROM crorihdr WHERE Reference = ? AND Client = ? AND Date = ? "
                           "ORDER BY Seq"),
            {item.ref, item.client, item.date});
        if (!h.next())
            return false;
        doc.kind = ItemDocumentKind::Receipt;
        doc.header = recordOf(h);
        // The keys come from the header just found, and its Seq keeps out the lines of another
        // receipt with the same reference, client and date.
        QSqlQuery d = m_company.exec(
            QStringLiteral("SELECT * FROM croridet WHERE Reference = ? AND Client = ? AND Date = ? "
                           "AND Header_seq = ? ORDER BY Seq"),
            {doc.header.value(QStringLiteral("Reference")),
             doc.header.value(QStringLiteral("Client")), doc.header.value(QStringLiteral("Date")),
             doc.header.value(QStringLiteral("Seq"))});
        while (d.next())
            doc.lines.push_back(recordOf(d));
        return true;
    };
    const QString type = item.type.trimmed();
    // A payment goes no further when its receipt is missing. The invoice and sale queries below
    // are not tried for it.
    if (type == QLatin1String("2")) {
        receipt();
        return doc;
    }
    if (type == QLatin1String("1") || type == QLatin1String("5")) {
        // Only an invoice of the item's own client.
        struct Source {
            const char* table;
            const char* lines;
            ItemDocumentKind kind;
        };
        for (const Source& src : {Source{"Fahdra", "Fadeta", ItemDocumentKind::HistoryInvoice},
                                  Source{"Fahdr", "Fadet", ItemDocumentKind::CurrentInvoice}}) {
            // One table name serves as table and as column prefix, since arg() replaces each %1 in
            // the text: "Fahdra" also gives Fahdra_doc, Fahdra_invoice and Fahdra_client.
            const QString t = QString::fromLatin1(src.table);
            QSqlQuery h = m_company.exec(
                QStringLiteral("SELECT * FROM %1 WHERE %1_doc = '1' AND %1_invoice = ? AND "
                               "%1_client = ?")
                    .arg(t),
                {item.invoice, item.client});
            if (!h.next())
                continue;
            doc.kind = src.kind;
            doc.header = recordOf(h);
            const QString l = QString::fromLatin1(src.lines);
            // Lines are found by invoice number alone, as the client was already matched on the
            // header.
            QSqlQuery d = m_company.exec(
                QStringLiteral("SELECT * FROM %1 WHERE %1_doc = '1' AND %1_invoice = ? ORDER BY "
                               "%1_line")
                    .arg(l),
                {item.invoice});
            while (d.next())
                doc.lines.push_back(recordOf(d));
            return doc;
        }
    }
    // Here the item's invoice number is the Reference, and its reference is compared with
    // Dr_cr_reference. A null there is read as empty text, because a comparison with null would
    // not match.
    QSqlQuery s = m_company.exec(
        QStringLiteral("SELECT * FROM arori WHERE Reference = ? AND Client = ? AND Date = ? AND "
                       "COALESCE(Dr_cr_reference, '') = ? ORDER BY Seq"),
        {item.invoice, item.client, item.date, item.ref});
    if (s.next()) {
        doc.kind = ItemDocumentKind::Sale;
        doc.header = recordOf(s);
        return doc;
    }
    receipt();
    return doc;
}

// Account 0 means that no account is set and gives an empty text without a query.
QString Tar04_dm::accountDescription(int account) {
    if (account == 0)
        return {};
    return m_company
        .scalar(QStringLiteral("SELECT Glm_description FROM glm WHERE Glm_account = ?"), {account})
        .toString();
}

QString Tar04_dm::termsDescription(int terms) {
    return m_company
        .scalar(QStringLiteral("SELECT Arterms_desc FROM arterms WHERE Arterms_code = ?"), {terms})
        .toString();
}

QString writeTraceAttachment(const QByteArray& bytes, const QString& type, const QString& folder) {
    // Spaces and case are ignored, so " PDF " gives "pdf". Other types, an empty one included,
    // give "doc".
    const QString suffix =
        type.trimmed().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0 ? "pdf" : "doc";
    // QDir takes an empty path for the working directory, so an empty folder has to be refused by
    // name before exists() is asked.
    if (folder.isEmpty() || !QDir(folder).exists())
        throw Error(msg("ar04.attachmentNotWritten").arg(folder));
    // The X's are replaced by characters that make the name new in that folder, so opening an
    // attachment twice does not overwrite the first copy.
    QTemporaryFile file(QDir(folder).filePath(QStringLiteral("ar04-XXXXXX.") + suffix));
    // Without this the file would be deleted when this object goes out of scope, before the caller
    // could open the path.
    file.setAutoRemove(false);
    // A write that stores fewer bytes than given counts as a failure, just like a file that cannot
    // be created.
    if (!file.open() || file.write(bytes) != bytes.size())
        throw Error(msg("ar04.attachmentNotWritten").arg(file.errorString()));
    file.close();
    return file.fileName();
}

} // namespace orvel::receivables
