/*
 * Builds the SQL of the document browser and runs it on two pairs of datasets, one for the current
 * tables and one for the history. documentSearchQuery turns a field index, an operator and typed
 * text into a statement; Tfa05_dm::search runs it on the headers, keeps it in m_shown once it has
 * opened, and then has readLines fetch the lines of the selected header. The history flag runs
 * through the code because it picks the dataset pair, the table and, since columns carry their
 * table's name, the field names.
 */
#include "invoicing/fa05_dm.h"

#include "foundation/currency.h"
#include "foundation/dataset.h"
#include "platform/error.h"
#include "report/reportchoices.h"

#include <QSqlQuery>

namespace orvel::invoicing {

namespace {

// The table name is also the prefix of its columns, so callers build both the FROM clause and
// names such as Fahdra_doc from this one result.
QString tableOf(bool history) {
    return history ? QStringLiteral("Fahdra") : QStringLiteral("Fahdr");
}

QString linesTableOf(bool history) {
    return history ? QStringLiteral("Fadeta") : QStringLiteral("Fadet");
}

// An unset inactive flag counts as active.
QString activityCondition(DocumentActivity activity) {
    // A client whose flag is null matches Active and not Inactive, since NULL = 1 is not true. All
    // leaves the switch and yields an empty text, which the caller keeps out of the WHERE clause.
    switch (activity) {
    case DocumentActivity::Active:
        return QStringLiteral("COALESCE(c.Cli_inactive, 0) <> 1");
    case DocumentActivity::Inactive:
        return QStringLiteral("c.Cli_inactive = 1");
    case DocumentActivity::All:
        break;
    }
    return {};
}

const char* const HeaderDates[] = {"_date", "_du_date", "_date_shp", "_date_order"};
const char* const HeaderTimes[] = {"_time_order", "_time_invoice", "_stamp"};

} // namespace

const std::vector<SearchField>& documentSearchFields() {
    constexpr ValueKind Text = ValueKind::Text, Integer = ValueKind::Integer,
                        Money = ValueKind::Money, Date = ValueKind::Date;
    // The position in this list is the field index a search passes. Header columns take 0 to 39
    // and line columns start at FirstLineSearchField, 40, with the serial number. A header column
    // added here without raising that constant would push Tender to 40 and have it looked up in
    // the lines table.
    static const std::vector<SearchField> fields{
        {"Type", "_doc", Text},
        {"Invoice", "_invoice", Text},
        {"Client", "_client", Text},
        {"Order", "_order", Integer},
        {"Date", "_date", Date},
        {"Due date", "_du_date", Date},
        {"Salesrep", "_slsm", Text},
        {"Ship to name", "_shp_nom", Text},
        {"Ship to address 1", "_shp_adr1", Text},
        {"Ship to address 2", "_shp_adr2", Text},
        {"Ship to city", "_shp_city", Text},
        {"Ship to province", "_shp_prov", Text},
        {"Ship to postal code", "_shp_cp", Text},
        {"Ship to country", "_shp_country", Text},
        {"Ship to telephone", "_shp_tel", Text},
        {"Charge to", "_charge_to", Text},
        {"Terms", "_terms", Integer},
        {"P.O.", "_po", Text},
        {"Date shipped", "_date_shp", Date},
        {"Ship via", "_ship_via", Text},
        {"Invoice before tax", "_total", Money},
        {"Tax 1", "_tax1", Money},
        {"Tax 2", "_tax2", Money},
        {"Grand total    ", "_g_total", Money},
        {"Comments", "_memo", Text},
        {"Order time", "_time_order", Date},
        {"Invoice time", "_time_invoice", Date},
        {"Status", "_status", Integer},
        {"Payment mode 1", "_pmt1", Money},
        {"Payment mode 2", "_pmt2", Money},
        {"Payment mode 3", "_pmt3", Money},
        {"Payment mode 4", "_pmt4", Money},
        {"Payment mode 5", "_pmt5", Money},
        {"Payment mode 6", "_pmt6", Money},
        {"Payment mode 7", "_pmt7", Money},
        {"Payment mode 8", "_pmt8", Money},
        {"Payment mode 9", "_pmt9", Money},
        {"Payment mode 10", "_pmt10", Money},
        {"Payment received", "_pmt_received", Money},
        {"Tender", "_tender", Money},
        {"Serial number", "_Serial", Text},
        {"GSM number", "_GsmNo", Text},
        {"User name", "_UserName", Text},
    };
    return fields;
}

std::variant<DocumentSearch, SearchRefusal>
documentSearchQuery(bool history, int field, int op, const QString& parameter,
                    DocumentActivity activity, const QDate& today, const QString& dateFormat) {
    const QString h = tableOf(history);
    DocumentSearch s;
    // This is an inner join, so a document whose client code has no row in cli is not listed, not
    // even for All.
    s.sql = QStringLiteral("SELECT h.*, c.Cli_code, c.Cli_name, c.Cli_adr1, c.Cli_adr2, "
                           "c.Cli_city, c.Cli_prov, c.Cli_contact, c.Cli_tel, c.Cli_Currency, "
                           "c.Cli_email, c.Cli_inactive FROM %1 h JOIN cli c ON c.Cli_code = "
                           "h.%1_client")
                .arg(h);
    QStringList where;
    if (const QString a = activityCondition(activity); !a.isEmpty())
        where << a;
    // Blank text adds no condition and leaves field and op unread; open relies on this when it
    // passes 0, 0 and an empty text.
    if (!parameter.trimmed().isEmpty()) {
        const bool lineField = field >= FirstLineSearchField;
        // The prefix joins the alias and the table name, so "_Serial" on the history lines stands
        // for d.Fadeta_Serial.
        const QString prefix =
            lineField ? QStringLiteral("d.") + linesTableOf(history) : QStringLiteral("h.") + h;
        const auto term = searchFieldTerm(documentSearchFields(), field, op, parameter, prefix,
                                          dateFormat, today);
        if (const auto* refusal = std::get_if<SearchRefusal>(&term))
            return *refusal;
        // Testing the pair of type and number against a subselect lists a document once however
        // many of its lines match, which a join to the lines would not. The arg call with three
        // values fills its markers in one pass, so a percent sign inside the condition is not
        // taken for a marker.
        const auto& [condition, params] = std::get<SearchTerm>(term);
        // A line search keeps the documents of the matching lines' own type and number.
        where << (lineField ? QStringLiteral("(h.%2_doc, h.%2_invoice) IN (SELECT d.%1_doc, "
                                             "d.%1_invoice FROM %1 d WHERE %3)")
                                  .arg(linesTableOf(history), h, condition)
                            : condition);
        s.params = params;
    }
    if (!where.isEmpty())
        s.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // The invoice column only settles the order of rows whose type and Sort value are equal.
    s.sql += QStringLiteral(" ORDER BY h.%1_doc, h.%1_Sort DESC, h.%1_invoice DESC").arg(h);
    return s;
}

Tfa05_dm::Tfa05_dm(const QString& companyConnection)
    : m_connection(companyConnection), m_query1(std::make_unique<Dataset>(m_connection)),
      m_query2(std::make_unique<Dataset>(m_connection)),
      m_query4(std::make_unique<Dataset>(m_connection)),
      m_query5(std::make_unique<Dataset>(m_connection)) {
    // Field declarations, calculated fields and the lines statement are set once per list here;
    // later searches replace just the headers' statement.
    for (bool history : {false, true}) {
        const QString h = tableOf(history);
        Dataset& headers = this->headers(history);
        headers.setReadOnly(true);
        for (const char* date : HeaderDates)
            headers.declareField(h + QLatin1String(date), FieldType::Date);
        for (const char* time : HeaderTimes)
            headers.declareField(h + QLatin1String(time), FieldType::DateTime);
        headers.declareField(QStringLiteral("Cli_inactive"), FieldType::Bool);
        // These two must exist before a query has run, because the form's constructor already asks
        // for TotalTaxes to attach its formatting.
        headers.addCalculatedField(QStringLiteral("type"), FieldType::String);
        headers.addCalculatedField(QStringLiteral("TotalTaxes"), FieldType::Money);
        // The prefix is captured by value since h ends with this pass of the loop, while the
        // callback runs later.
        headers.OnCalcFields = [this, h](Dataset& d) { calculate(d, h); };
        Dataset& lines = this->lines(history);
        lines.setReadOnly(true);
        // readLines binds the two placeholders by position, type first and then number.
        lines.setQuery(QStringLiteral("SELECT * FROM %1 WHERE %1_doc = ? AND %1_invoice = ? "
                                      "ORDER BY %1_line")
                           .arg(linesTableOf(history)));
    }
}

Tfa05_dm::~Tfa05_dm() = default;

void Tfa05_dm::calculate(Dataset& d, const QString& prefix) {
    static const QStringList kinds{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                   QStringLiteral("5")};
    // The position of the code picks the word: "5" is at index 3 and takes the fourth word. An
    // unknown code gives -1 and an empty text, and a word list that is too short also gives an
    // empty text.
    const int kind = kinds.indexOf(d.field(prefix + QStringLiteral("_doc")).asString().trimmed());
    d.field(QStringLiteral("type")).setValue(kind < 0 ? QString() : m_typeWords.value(kind));
    Currency taxes;
    // A null tax is skipped and counts as nothing, so 5.00 and 9.98 with ten nulls give 14.98. The
    // sum includes _tax1 and _tax2, which the form also shows on their own.
    for (int i = 1; i <= 12; ++i) {
        const Field& tax = d.field(prefix + QStringLiteral("_tax") + QString::number(i));
        if (!tax.isNull())
            taxes += tax.asCurrency();
    }
    d.field(QStringLiteral("TotalTaxes")).setValue(QVariant::fromValue(taxes));
}

void Tfa05_dm::open(const QDate& today, const QString& dateFormat) {
    // A value that does not convert to a number becomes 0, which the form takes as the Canadian
    // system.
    m_taxSystem = m_connection.scalar(QStringLiteral("SELECT Ctrl_TaxSystem FROM ctrl")).toInt();
    m_signs = ledger::CompanyCurrencies::read(m_connection).signs;
    for (bool history : {false, true})
        search(history, 0, 0, QString(), DocumentActivity::Active, today, dateFormat);
}

void Tfa05_dm::close() {
    for (Dataset* d : {m_query1.get(), m_query2.get(), m_query4.get(), m_query5.get()})
        d->close();
}

bool Tfa05_dm::search(bool history, int field, int op, const QString& parameter,
                      DocumentActivity activity, const QDate& today, const QString& dateFormat) {
    const auto query =
        documentSearchQuery(history, field, op, parameter, activity, today, dateFormat);
    // A refused term returns before the headers are closed, so the list is left untouched.
    if (!std::holds_alternative<DocumentSearch>(query))
        return false;
    const DocumentSearch& s = std::get<DocumentSearch>(query);
    Dataset& headers = this->headers(history);
    DocumentSearch& shown = m_shown[history ? 1 : 0];
    headers.close();
    headers.setQuery(s.sql, s.params);
    try {
        headers.open();
    } catch (const Error&) {
        // A statement the database refuses: the list shows what it showed.
        headers.setQuery(shown.sql, shown.params);
        // The stored statement is empty until a first search has succeeded; there is then nothing
        // to go back to and the dataset stays closed.
        if (!shown.sql.isEmpty())
            headers.open();
        return false;
    }
    // Stored only after the open succeeded, so m_shown holds a statement the database has accepted
    // and the handler above can return to it.
    shown = s;
    readLines(history);
    return true;
}

void Tfa05_dm::readLines(bool history) {
    Dataset& headers = this->headers(history);
    Dataset& lines = this->lines(history);
    const QString h = tableOf(history);
    lines.close();
    // Without a selected header both parameters are null. A comparison with null is never true in
    // SQL, so the lines open with no rows instead of keeping those of an earlier document.
    const bool any = headers.active() && headers.currentRow() >= 0;
    lines.setParams({any ? headers.field(h + QStringLiteral("_doc")).value() : QVariant(),
                     any ? headers.field(h + QStringLiteral("_invoice")).value() : QVariant()});
    lines.open();
}

// The -1 for no selection is also the value the form passes to SelectCurrencySymbol for no symbol,
// so the result can be handed on unchecked.
int Tfa05_dm::clientCurrency(bool history) const {
    const Dataset& headers = this->headers(history);
    if (!headers.active() || headers.currentRow() < 0)
        return -1;
    return headers.field(QStringLiteral("Cli_Currency")).asInteger();
}

std::optional<ReprintRange> Tfa05_dm::reprintOfSelected(bool history) const {
    const Dataset& headers = this->headers(history);
    if (!headers.active() || headers.currentRow() < 0)
        return std::nullopt;
    const QString h = tableOf(history);
    ReprintRange r;
    // History documents get kind "1" whatever their own type column holds; current ones keep their
    // code, trimmed so that the comparison with "5" below works on padded values.
    r.kind = history ? QStringLiteral("1")
                     : headers.field(h + QStringLiteral("_doc")).asString().trimmed();
    r.first = headers.field(h + QStringLiteral("_invoice")).asString().trimmed();
    r.last = r.first;
    r.history = history;
    // A recurring document prints as its own print form prints it.
    r.kitLinesByCompany = r.kind == QLatin1String("5");
    return r;
}

} // namespace orvel::invoicing
