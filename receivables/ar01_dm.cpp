/*
 * Keeps the client master record: it loads the company's choices, starts new and copied clients,
 * and checks a record before it is written. open() hands readSettings() to the base class, and
 * startInsert() later takes defaults from what it loaded. Changes gather in the dataset cli();
 * save() adds the country and province, runs validate(), and calls writeRecord() only when nothing
 * is refused. The checks stop at the first problem and return the page and field it belongs to,
 * with either a message line or a ready text.
 */
#include "receivables/ar01_dm.h"

#include "platform/error.h"
#include "platform/texts.h"
#include "receivables/ar01_rules.h"

#include <QSqlQuery>

namespace orvel::receivables {

namespace {

const QString CliTable = QStringLiteral("cli");

QString column(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

Tar01_dm::Tar01_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
                   int language, QObject* parent)
    : TMasterFile_dm(companyConnection, locks, session, std::move(user),
                     {CliTable,
                      QStringLiteral("Cli_code"),
                      QString::fromLatin1(Option),
                      QStringLiteral("CliCon"),
                      QStringLiteral("CliCon_Client"),
                      {QStringLiteral("car"), QStringLiteral("carh")},
                      QStringLiteral("Car_client")},
                     parent),
      m_language(language) {
    // Flags and dates are declared up front so that the dataset treats them as such: validate()
    // reads flags with asBool() and startInsert() sets them to false. A new column of either kind
    // belongs in these lists.
    Dataset& t = cli();
    for (const char* name :
         {"Cli_tax_fed", "Cli_tax_pro", "Cli_po_req", "Cli_credit_hold", "Cli_block_orders",
          "Cli_email_invoice", "Cli_email_statement", "Cli_tax3", "Cli_tax4", "Cli_tax5",
          "Cli_tax6", "Cli_tax7", "Cli_tax8", "Cli_tax9", "Cli_tax10", "Cli_tax11", "Cli_tax12",
          "Cli_Block", "Cli_Inactive"})
        t.declareField(column(name), FieldType::Bool);
    for (const char* name : {"Cli_date_created", "Cli_date_last_sale", "Cli_date_last_pmt",
                             "Cli_nsf_date", "Cli_stamp", "Cli_DateMaxCredit"})
        t.declareField(column(name), FieldType::Date);
}

void Tar01_dm::open(Connection* system, int companyNumber) {
    openRecords(system, companyNumber, [this] { readSettings(); });
}

// The table and column names are put into the SQL text because only values can be bound, not
// identifiers. The callers pass fixed names; typed text must not come in this way.
QStringList Tar01_dm::names(const QString& table, const QString& col) {
    QStringList out;
    QSqlQuery q = connection().exec(QStringLiteral("SELECT %1 FROM %2").arg(col, table));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void Tar01_dm::readSettings() {
    // The reads below go by position, so a column added here shifts them. Positions 0 and 1 are
    // the tax system and the copies, 2 to 6 the price list names, 7 to 10 the currency names, and
    // from 11 on name and account alternate: payment 1 at 11 and 12, payment 10 at 29 and 30.
    QStringList columns{QStringLiteral("Ctrl_TaxSystem"), QStringLiteral("Ctrl_ArCopies")};
    for (int i = 1; i <= 5; ++i)
        columns << QStringLiteral("Ctrl_pl_name%1").arg(i);
    for (int i = 1; i <= 4; ++i)
        columns << QStringLiteral("Ctrl_curr%1_name").arg(i);
    for (int i = 1; i <= 10; ++i)
        columns << QStringLiteral("Ctrl_pmt_name%1").arg(i)
                << QStringLiteral("Ctrl_pmt_accnt%1").arg(i);
    QSqlQuery q = connection().exec(
        QStringLiteral("SELECT %1 FROM ctrl ORDER BY Ctrl_record_no").arg(columns.join(", ")));
    // Cleared before the row is looked at, so that opening again does not double the entries and a
    // missing ctrl row leaves the lists empty. In that case the tax system and the copies keep
    // their former values.
    m_priceLists.clear();
    QStringList currencyNames;
    m_paymentModes.clear();
    if (q.next()) {
        m_taxSystem = q.value(0).toInt();
        m_arCopies = q.value(1).toInt();
        // Unnamed price lists are left out, but the others keep their own number: with only lists
        // 1 and 3 named, the second entry still stands for list 3.
        for (int i = 1; i <= 5; ++i)
            if (const QString n = q.value(1 + i).toString().trimmed(); !n.isEmpty())
                m_priceLists << NumberedChoice{n, i};
        // Blank names stay in this list, unlike the price lists, because the place in it is what
        // tells the currencies apart.
        for (int i = 1; i <= 4; ++i)
            currencyNames << q.value(6 + i).toString().trimmed();
        for (int i = 0; i < 10; ++i) {
            const QString n = q.value(11 + 2 * i).toString().trimmed();
            // A payment mode needs both a name and an account other than 0 to be offered.
            if (!n.isEmpty() && q.value(12 + 2 * i).toInt() != 0)
                m_paymentModes << n;
        }
    }
    // One row was read at most, so the query is closed here to release its result before further
    // statements run.
    q.finish();
    setCurrencyNames(currencyNames);
    QSqlQuery iv = connection().exec(QStringLiteral(
        "SELECT Ivctrl_pl_name6, Ivctrl_pl_name7, Ivctrl_pl_name8, Ivctrl_pl_name9 FROM ivctrl"));
    // Price lists 6 to 9 have their names in another table and are added behind the first five,
    // with 6 + i restoring the number.
    if (iv.next())
        for (int i = 0; i < 4; ++i)
            if (const QString n = iv.value(i).toString().trimmed(); !n.isEmpty())
                m_priceLists << NumberedChoice{n, 6 + i};
    iv.finish();
    m_taxNames =
        names(QStringLiteral("taxrates"), QStringLiteral("TaxRates_Description")).mid(0, 12);
    // Reset first, so that an unrecognised province leaves no names from an earlier reading. The
    // province number indexes the column table, which is why UnknownProvince has to be ruled out
    // before. An HST rate above 0 in that province's column selects the HST names.
    m_companyTaxNames.reset();
    if (const int province = provinceFromName(companyProvince()); province != UnknownProvince) {
        const QVariant hst = connection().scalar(
            QStringLiteral("SELECT %1 FROM ctrl ORDER BY Ctrl_record_no")
                .arg(QLatin1String(provinceTaxColumns()[static_cast<size_t>(province)].hstRate)));
        m_companyTaxNames = orvel::taxNames(province, hst.toDouble() > 0);
    }
    m_shipVias = names(QStringLiteral("ShipVias"), QStringLiteral("Name"));
    // The order of this list fixes which entry of m_formats belongs to which table.
    const char* registries[] = {"fafrm1", "fafrm2", "fafrm3", "arfrm"};
    for (int i = 0; i < 4; ++i)
        m_formats[i] = names(QString::fromLatin1(registries[i]), QStringLiteral("Name"));
}

// Appends a record and fills in the company's defaults. Where a lookup table is empty its field is
// left alone, so a company without salesreps or terms can still start a client. copyCurrent()
// calls this too and then writes over the defaults.
void Tar01_dm::startInsert(const QDate& today) {
    appendRecord();
    Dataset& t = cli();
    const auto first = [&](const char* sql) {
        return connection().scalar(QString::fromLatin1(sql));
    };
    // Takes the first named price list, which need not be list 1: if only 3 and 7 have names, the
    // new client gets 3.
    t.setValue(QStringLiteral("Cli_price_list"),
               m_priceLists.isEmpty() ? 1 : m_priceLists.first().number);
    t.setValue(QStringLiteral("Cli_currency"), 0);
    for (const char* flag : {"Cli_email_statement", "Cli_email_invoice", "Cli_Inactive",
                             "Cli_po_req", "Cli_credit_hold", "Cli_block_orders"})
        t.setValue(column(flag), false);
    for (const char* account : {"Cli_accnt1", "Cli_accnt2", "Cli_accnt3"})
        t.setValue(column(account), 0);
    t.setValue(QStringLiteral("Cli_copies"), m_arCopies);
    if (const QVariant rep = first("SELECT Slsm_code FROM slsm ORDER BY Slsm_code"); rep.isValid())
        t.setValue(QStringLiteral("Cli_salesrep"), rep);
    // The territory of the company's own province when the table has one, else its first.
    QVariant terr;
    if (const int province = provinceFromName(companyProvince()); province != UnknownProvince)
        terr = connection().scalar(
            QStringLiteral("SELECT Arterr_code FROM arterr WHERE Arterr_code = ?"),
            {provinceCode(province)});
    if (!terr.isValid())
        terr = first("SELECT Arterr_code FROM arterr ORDER BY Arterr_code");
    if (terr.isValid())
        t.setValue(QStringLiteral("Cli_terr"), terr);
    // Goes through setTerms() so that the due days come along with the code.
    if (const QVariant terms = first("SELECT Arterms_code FROM arterms ORDER BY Arterms_code");
        terms.isValid())
        setTerms(terms.toInt());
    zeroEmptyNumbers(t);
    t.setValue(QStringLiteral("Cli_date_created"), today);
    t.setValue(QStringLiteral("Cli_language"), QStringLiteral("1"));
    t.setValue(QStringLiteral("Cli_ship_via"), QString());
    t.setValue(QStringLiteral("Cli_Lang"), 0);
    t.setValue(QStringLiteral("Cli_Type"), 0);
}

// Returns false when the code belongs to an existing client; the country and province are then
// left untouched. The two tax flags are set before that test, so they are on in either case. An
// empty code counts as new.
bool Tar01_dm::newCodeEntered(const QString& code) {
    Dataset& t = cli();
    t.setValue(QStringLiteral("Cli_tax_fed"), true);
    t.setValue(QStringLiteral("Cli_tax_pro"), true);
    if (!code.isEmpty() && clientExists(code))
        return false;
    t.setValue(QStringLiteral("Cli_country"), companyCountry());
    t.setValue(QStringLiteral("Cli_prov"), companyProvince());
    return true;
}

void Tar01_dm::copyCurrent(const QDate& today) {
    if (cli().isEmpty() || editing())
        return;
    // The source as it is stored now, not as it was read.
    const std::optional<QVariantMap> source = currentStored();
    if (!source)
        return;
    // The source has to be read before this call, since startInsert() moves on to a new record.
    // The stored values then replace its defaults, and what belongs to the source alone is taken
    // out again: its code, its dates and its amounts.
    startInsert(today);
    Dataset& t = cli();
    setFieldsFrom(t, *source);
    t.field(QStringLiteral("Cli_code")).clear();
    // Set a second time because the copied fields have just brought in the source's own creation
    // date.
    t.setValue(QStringLiteral("Cli_date_created"), today);
    for (const char* date : {"Cli_date_last_sale", "Cli_date_last_pmt", "Cli_nsf_date"})
        t.field(column(date)).clear();
    for (const char* amount :
         {"Cli_current_bal", "Cli_sales_ytd", "Cli_sales_mth", "Cli_last_sale"})
        t.field(column(amount)).setAsCurrency(Currency());
}

// Stores the code even when no such terms exist; the due days then stay as they were and the
// result is false. validate() relies on that result, and by calling this it also refreshes the
// days at each save.
bool Tar01_dm::setTerms(int code) {
    const QVariant days = connection().scalar(
        QStringLiteral("SELECT Arterms_days FROM arterms WHERE Arterms_code = ?"), {code});
    cli().setValue(QStringLiteral("Cli_terms"), code);
    if (!days.isValid())
        return false;
    cli().setValue(QStringLiteral("Cli_du_days"), days.toInt());
    return true;
}

// The -1 means that there is no message line and the text itself is carried along. The other
// checks do the reverse: a line and an empty text.
Ar01Refusal Tar01_dm::inactiveNotice(const char* key, Ar01Page page, const QString& field) const {
    return Ar01Refusal{-1, msg(key, m_language), page, field};
}

std::optional<Ar01Refusal> Tar01_dm::checkSalesrep(const QString& code) {
    const QString field = QStringLiteral("Cli_salesrep");
    // A company that has no salesrep yet keeps clients without one.
    if (code.trimmed().isEmpty())
        return connection().scalar(QStringLiteral("SELECT COUNT(*) FROM slsm")).toInt() > 0
                   ? std::optional(
                         Ar01Refusal{Ar01Line::SalesrepEmpty, {}, Ar01Page::General, field})
                   : std::nullopt;
    QSqlQuery q = connection().exec(
        QStringLiteral("SELECT Slsm_inactive FROM slsm WHERE Slsm_code = ?"), {code});
    if (!q.next())
        return Ar01Refusal{Ar01Line::UnknownSalesrep, {}, Ar01Page::General, field};
    if (q.value(0).toInt() != 0)
        return inactiveNotice("ar01.salesrepInactive", Ar01Page::General, field);
    return std::nullopt;
}

// A blank territory is accepted, and one that is filled in only has to exist; there is no inactive
// state to test as there is for a salesrep.
std::optional<Ar01Refusal> Tar01_dm::checkTerritory(const QString& code) {
    if (code.trimmed().isEmpty() ||
        connection()
            .scalar(QStringLiteral("SELECT 1 FROM arterr WHERE Arterr_code = ?"), {code})
            .isValid())
        return std::nullopt;
    return Ar01Refusal{
        Ar01Line::UnknownTerritory, {}, Ar01Page::General, QStringLiteral("Cli_terr")};
}

std::optional<Ar01Refusal> Tar01_dm::checkBillTo(const QString& code) {
    const QString field = QStringLiteral("Cli_charge_to");
    // Blank means that no other client is billed, so there is nothing to look up.
    if (code.trimmed().isEmpty())
        return std::nullopt;
    QSqlQuery q = connection().exec(
        QStringLiteral("SELECT Cli_Inactive FROM cli WHERE Cli_code = ?"), {code});
    if (!q.next())
        return Ar01Refusal{Ar01Line::UnknownBillTo, {}, Ar01Page::Control, field};
    if (q.value(0).toInt() != 0)
        return inactiveNotice("ar01.clientInactive", Ar01Page::Control, field);
    return std::nullopt;
}

std::optional<Ar01Refusal> Tar01_dm::checkSalesAccount(int n, const QString& text) {
    const QString field = QStringLiteral("Cli_accnt%1").arg(n);
    bool ok = false;
    // Text that is no whole number, a blank included, is refused as an unknown account. A number
    // of 0 or less passes without a lookup, which lets through the 0 that startInsert() puts in
    // the three accounts.
    const int account = text.trimmed().toInt(&ok);
    if (!ok)
        return Ar01Refusal{Ar01Line::UnknownAccount, {}, Ar01Page::Control, field};
    if (account <= 0)
        return std::nullopt;
    QSqlQuery q = connection().exec(
        QStringLiteral("SELECT Glm_inactive FROM glm WHERE Glm_account = ?"), {account});
    if (!q.next())
        return Ar01Refusal{Ar01Line::UnknownAccount, {}, Ar01Page::Control, field};
    if (q.value(0).toInt() != 0)
        return inactiveNotice("ar01.accountInactive", Ar01Page::Control, field);
    return std::nullopt;
}

// The order of the checks decides which problem is reported when there are several. It also
// changes the record, because checking the terms rewrites the due days.
std::optional<Ar01Refusal> Tar01_dm::validate(bool codeStillTyped, const QString& country,
                                              const QString& province) {
    Dataset& t = cli();
    auto text = [&](const char* name) { return t.field(column(name)).asString(); };
    // Applies to an existing client only; while a new one is entered, a code that is still being
    // typed is no reason to refuse.
    if (t.state() == Dataset::State::Edit && codeStillTyped)
        return Ar01Refusal{
            Ar01Line::UnknownClient, {}, Ar01Page::General, QStringLiteral("Cli_code")};
    if (std::optional<PostalRefusal> postal =
            checkPostalCode(country, province, text("Cli_postal_code"))) {
        if (postal->kind == PostalRefusal::Missing)
            return Ar01Refusal{Ar01Line::PostalCodeEmpty,
                               {},
                               Ar01Page::General,
                               QStringLiteral("Cli_postal_code")};
        return Ar01Refusal{-1, postalLetterMessage(postal->province, m_language), Ar01Page::General,
                           QStringLiteral("Cli_postal_code")};
    }
    if (auto r = checkSalesrep(text("Cli_salesrep")))
        return r;
    if (auto r = checkTerritory(text("Cli_terr")))
        return r;
    const Field& terms = t.field(QStringLiteral("Cli_terms"));
    // Terms that are filled in are looked up here, but missing or zero terms are refused only
    // after the bill-to client. A record with both no terms and a bad bill-to client therefore
    // reports the bill-to client first.
    if (!terms.isNull() && terms.asInteger() != 0 && !setTerms(terms.asInteger()))
        return Ar01Refusal{
            Ar01Line::UnknownTerms, {}, Ar01Page::General, QStringLiteral("Cli_terms")};
    if (auto r = checkBillTo(text("Cli_charge_to")))
        return r;
    if (terms.isNull() || terms.asInteger() == 0)
        return Ar01Refusal{Ar01Line::TermsZero, {}, Ar01Page::General, QStringLiteral("Cli_terms")};
    for (int n = 1; n <= 3; ++n) {
        const Field& account = t.field(QStringLiteral("Cli_accnt%1").arg(n));
        // A null account is refused although 0 is accepted. Without this test the null could pass
        // as a number in the call below.
        if (account.isNull())
            return Ar01Refusal{Ar01Line::UnknownAccount,
                               {},
                               Ar01Page::Control,
                               QStringLiteral("Cli_accnt%1").arg(n)};
        if (auto r = checkSalesAccount(n, QString::number(account.asInteger())))
            return r;
    }
    const QString email = text("Cli_email").trimmed();
    if ((t.field(QStringLiteral("Cli_email_invoice")).asBool() ||
         t.field(QStringLiteral("Cli_email_statement")).asBool()) &&
        email.isEmpty())
        return Ar01Refusal{
            Ar01Line::EmailRequired, {}, Ar01Page::General, QStringLiteral("Cli_email")};
    const QString code = text("Cli_code");
    // Refused with neither a line nor a text, so the caller learns only the page and the field.
    if (code.isEmpty() || code.startsWith(QLatin1Char(' ')))
        return Ar01Refusal{-1, {}, Ar01Page::General, QStringLiteral("Cli_code")};
    if (!emailLooksValid(email))
        return Ar01Refusal{
            Ar01Line::EmailInvalid, {}, Ar01Page::General, QStringLiteral("Cli_email")};
    return std::nullopt;
}

// Without an edit under way there is nothing to write, and that counts as saved. The refusal is
// filled in only when the outcome is Refused, and a null pointer is allowed.
Tar01_dm::SaveOutcome Tar01_dm::save(bool codeStillTyped, const QString& country,
                                     const QString& province, Ar01Refusal* refusal) {
    if (!editing())
        return SaveOutcome::Saved;
    Dataset& t = cli();
    // Written into the record before the checks, so after a refusal the record already holds them
    // and is not put back here.
    t.setValue(QStringLiteral("Cli_country"), country);
    t.setValue(QStringLiteral("Cli_prov"), province);
    if (std::optional<Ar01Refusal> r = validate(codeStillTyped, country, province)) {
        if (refusal)
            *refusal = *r;
        return SaveOutcome::Refused;
    }
    return writeRecord();
}

} // namespace orvel::receivables
