/*
 * Keeps the supplier records on top of TMasterFile_dm, adding what is particular to suppliers: the
 * field types, the choice lists, the defaults of a new record and the checks before a save.
 * Opening passes through the base class, which is given readSettings to run; that fills the bank
 * list, the cheque copies and the purchase-order formats. startInsert and copyCurrent take their
 * defaults from those members, so the module has to be opened before a record is added. A save
 * goes through validate first and reaches the base class's writeRecord when nothing is refused.
 */
#include "payables/ap01_dm.h"

#include "platform/error.h"
#include "platform/texts.h"

#include <QSqlQuery>

namespace orvel::payables {

namespace {

const QString SupTable = QStringLiteral("sup");
const QString SupCode = QStringLiteral("Sup_code");

QString supColumn(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

const QStringList& supplierCountries() {
    // Built once, on the first call. The separator is a bar because some names contain commas.
    // Adjacent literals are joined with nothing between them, so "Bahamas, " and "The|" give the
    // one entry "Bahamas, The"; a name that ends a literal without its bar would run into the next
    // name.
    static const QStringList list =
        QString::fromUtf8(
            "Canada|United States|Abkhazia|Afghanistan|Akrotiri and Dhekelia|Albania|Alderney|"
            "Algeria|Andorra|Angola|Anguilla|Antigua and Barbuda|Argentina|Armenia|Aruba|"
            "Ascension Island|Australia|Austria|Azerbaijan|Bahamas, "
            "The|Bahrain|Bangladesh|Barbados|"
            "Belarus|Belgium|Belize|Benin|Bermuda|Bhutan|Bolivia|Bonaire|Bosnia and Herzegovina|"
            "Botswana|Brazil|British Indian Ocean Territory|British Virgin Islands|Brunei|Bulgaria|"
            "Burkina Faso|Burma|Burundi|Cambodia|Cameroon|Cape Verde|Cayman Islands|"
            "Central African Republic|Chad|Chile|China, People's Republic of|"
            "Cocos (Keeling) Islands|Colombia|Comoros|Congo, Democratic Republic of the|"
            "Congo, Republic of the|Cook Islands|Costa Rica|Côte d'Ivoire|Croatia|Cuba|Curaçao|"
            "Cyprus|Czech Republic|Denmark|Djibouti|Dominica|Dominican Republic|East Timor|Ecuador|"
            "Egypt|El Salvador|Equatorial Guinea|Eritrea|Estonia|Ethiopia|Falkland Islands|"
            "Faroe Islands|Fiji|Finland|France|French Polynesia|Gabon|Gambia, The|Georgia|Germany|"
            "Ghana|Gibraltar|Greece|Grenada|Guatemala|Guernsey|Guinea|Guinea-Bissau|Guyana|Haiti|"
            "Honduras|Hong Kong|Hungary|Iceland|India|Indonesia|Iran|Iraq|Ireland|Isle of Man|"
            "Israel|Italy|Jamaica|Japan|Jersey|Jordan|Kazakhstan|Kenya|Kiribati|Korea, North|"
            "Korea, South|Kosovo|Kuwait|Kyrgyzstan|Laos|Latvia|Lebanon|Lesotho|Liberia|Libya|"
            "Liechtenstein|Lithuania|Luxembourg|Macau|Macedonia, Republic of|Madagascar|Malawi|"
            "Malaysia|Maldives|Mali|Malta|Marshall Islands|Mauritania|Mauritius|Mexico|Micronesia|"
            "Moldova|Monaco|Mongolia|Montenegro|Montserrat|Morocco|Mozambique|"
            "Nagorno-Karabakh Republic|Namibia|Nauru|Nepal|Netherlands|New Caledonia|New Zealand|"
            "Nicaragua|Niger|Nigeria|Niue|Northern Cyprus|Norway|Oman|Pakistan|Palau|Palestine|"
            "Panama|Papua New Guinea|Paraguay|Peru|Philippines|Pitcairn Islands|Poland|Portugal|"
            "Qatar|Romania|Russia|Rwanda|Saba|Sahrawi Republic|Saint Helena|Saint Kitts and Nevis|"
            "Saint Lucia|Saint Vincent and the Grenadines|Samoa|San Marino|São Tomé and Príncipe|"
            "Saudi Arabia|Senegal|Serbia|Seychelles|Sierra Leone|Singapore|Sint Eustatius|"
            "Sint Maarten|Slovakia|Slovenia|Solomon Islands|Somalia|Somaliland|South Africa|"
            "South Georgia and the South Sandwich Islands|South Ossetia|Spain|South Sudan|Sri "
            "Lanka|"
            "Sudan|Suriname|Swaziland|Sweden|Switzerland|Syria|Taiwan (Republic of China)|"
            "Tajikistan|Tanzania|Thailand|Togo|Tonga|Transnistria|Trinidad and Tobago|"
            "Tristan da Cunha|Tunisia|Turkey|Turkmenistan|Turks and Caicos Islands|Tuvalu|Uganda|"
            "Ukraine|United Arab Emirates|United Kingdom|Uruguay|Uzbekistan|Vanuatu|Vatican City|"
            "Venezuela|Vietnam|Wallis and Futuna|Yemen|Zambia|Zimbabwe")
            .split(QLatin1Char('|'));
    return list;
}

Tap01_dm::Tap01_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
                   int language, QObject* parent)
    : TMasterFile_dm(companyConnection, locks, session, std::move(user),
                     {SupTable,
                      SupCode,
                      QString::fromLatin1(Option),
                      QStringLiteral("SupCon"),
                      QStringLiteral("SupCon_Supplier"),
                      {QStringLiteral("cap"), QStringLiteral("caph")},
                      QStringLiteral("Cap_supplier")},
                     parent),
      m_language(language) {
    Dataset& t = sup();
    // The types are declared here because the code below sets these flags with false and reads
    // them with asBool.
    for (const char* name : {"Sup_po_req", "Sup_email_po", "Sup_FTPOrder", "Sup_inactive"})
        t.declareField(supColumn(name), FieldType::Bool);
    for (const char* name :
         {"Sup_date_created", "Sup_date_last_purch", "Sup_date_last_pmt", "Sup_stamp"})
        t.declareField(supColumn(name), FieldType::Date);
}

void Tap01_dm::open(Connection* system, int companyNumber) {
    // The settings are read by a callback, so openRecords decides when they are read during the
    // opening.
    openRecords(system, companyNumber, [this] { readSettings(); });
}

void Tap01_dm::readSettings() {
    // The order of the columns fixes the indexes used below: 0 is the copies, 1 to 5 the bank
    // accounts, 6 to 9 the currency names. A new column belongs at the end, or the indexes must
    // move with it.
    QStringList columns{QStringLiteral("Ctrl_ApCopies")};
    for (int i = 1; i <= 5; ++i)
        columns << QStringLiteral("Ctrl_bank_accnt%1").arg(i);
    for (int i = 1; i <= 4; ++i)
        columns << QStringLiteral("Ctrl_curr%1_name").arg(i);
    QSqlQuery q = connection().exec(
        QStringLiteral("SELECT %1 FROM ctrl ORDER BY Ctrl_record_no").arg(columns.join(", ")));
    QList<int> bankAccounts;
    QStringList currencyNames;
    // The first row of ctrl by record number counts. Without a row the number of copies stays as
    // it was, and the bank and currency lists come out empty.
    if (q.next()) {
        m_apCopies = q.value(0).toInt();
        for (int i = 1; i <= 5; ++i)
            bankAccounts << q.value(i).toInt();
        for (int i = 1; i <= 4; ++i)
            currencyNames << q.value(5 + i).toString();
    }
    q.finish();
    setCurrencyNames(currencyNames);
    // Cleared first so that reading the settings again does not double the entries.
    m_banks.clear();
    for (int account : bankAccounts) {
        // Zero marks a bank slot that is not in use.
        if (account == 0)
            continue;
        QSqlQuery g = connection().exec(
            QStringLiteral("SELECT Glm_description FROM glm WHERE Glm_account = ?"), {account});
        // An account missing from glm is left out, so a position in the list is not the bank's
        // slot. With accounts 1000, 0 and 1020 the second entry is 1020, which is why each entry
        // carries its account number.
        if (g.next())
            m_banks << NumberedChoice{g.value(0).toString().trimmed(), account};
    }
    m_poFormats.clear();
    QSqlQuery f = connection().exec(QStringLiteral("SELECT Name FROM cffrm ORDER BY Number"));
    while (f.next())
        m_poFormats << f.value(0).toString().trimmed();
    f.finish();
}

void Tap01_dm::startInsert(const QDate& today) {
    appendRecord();
    Dataset& t = sup();
    for (const char* flag : {"Sup_inactive", "Sup_po_req", "Sup_email_po"})
        t.setValue(supColumn(flag), false);
    for (const char* account : {"Sup_accnt1", "Sup_accnt2", "Sup_accnt3"})
        t.setValue(supColumn(account), 0);
    // The default is the account number of the first bank entry, not its position; 0 stands for no
    // bank at all.
    t.setValue(QStringLiteral("Sup_bank_account"), m_banks.isEmpty() ? 0 : m_banks.first().number);
    t.setValue(QStringLiteral("Sup_currency"), 0);
    t.setValue(QStringLiteral("Sup_copies"), m_apCopies);
    zeroEmptyNumbers(t);
    t.setValue(QStringLiteral("Sup_date_created"), today);
}

// Returns false, changing nothing, when the code already belongs to a supplier. An empty code
// passes here and is refused by validate on insert. Country and province are set whatever they
// held, so a call after copyCurrent replaces the copied ones.
bool Tap01_dm::newCodeEntered(const QString& code) {
    if (!code.isEmpty() && supplierExists(code))
        return false;
    sup().setValue(QStringLiteral("Sup_country"), companyCountry());
    sup().setValue(QStringLiteral("Sup_prov"), companyProvince());
    return true;
}

void Tap01_dm::copyCurrent(const QDate& today) {
    // Nothing happens without a current record, during an edit, or when the stored record can no
    // longer be read.
    if (sup().isEmpty() || editing())
        return;
    // The source as it is stored now, not as it was read.
    const std::optional<QVariantMap> source = currentStored();
    if (!source)
        return;
    // The order matters: startInsert gives the defaults, the source's values then go over them,
    // and what a copy must not inherit is reset last. The creation date is therefore set a second
    // time below.
    startInsert(today);
    Dataset& t = sup();
    setFieldsFrom(t, *source);
    // The bank list starts again on its first entry, as for any new supplier.
    t.setValue(QStringLiteral("Sup_bank_account"), m_banks.isEmpty() ? 0 : m_banks.first().number);
    // With the code empty, validate refuses the copy until a new one is entered.
    t.field(SupCode).clear();
    t.setValue(QStringLiteral("Sup_date_created"), today);
    for (const char* date : {"Sup_date_last_purch", "Sup_date_last_pmt"})
        t.field(supColumn(date)).clear();
    // The balance and the purchase figures belong to the source supplier, so the copy starts at
    // zero.
    for (const char* amount :
         {"Sup_current_bal", "Sup_last_purch", "Sup_purch_mth", "Sup_purch_ytd"})
        t.field(supColumn(amount)).setAsCurrency(Currency());
}

// Empty when the account is acceptable. "0" means no account and passes without a lookup; "",
// "12a" and "-5" are refused as unknown, as is a number that is not in glm.
std::optional<Ap01Refusal> Tap01_dm::checkAccount(int n, const QString& text) {
    const Ap01Refusal unknown{
        Ap01Line::UnknownAccount, {}, Ap01Page::General, QStringLiteral("Sup_accnt%1").arg(n)};
    bool ok = false;
    const int account = text.trimmed().toInt(&ok);
    // A negative number is no account: refused like an unknown one.
    if (!ok || account < 0)
        return unknown;
    if (account == 0)
        return std::nullopt;
    QSqlQuery q = connection().exec(
        QStringLiteral("SELECT Glm_inactive FROM glm WHERE Glm_account = ?"), {account});
    if (!q.next())
        return unknown;
    // This refusal brings its own text, with -1 in place of a message line; the unknown account
    // does the reverse, giving a line and no text.
    if (q.value(0).toInt() != 0)
        return Ap01Refusal{-1, msg("ap01.accountInactive", m_language), Ap01Page::General,
                           unknown.field};
    return std::nullopt;
}

// Stops at the first failure, so the order of the checks decides which refusal the user sees.
std::optional<Ap01Refusal> Tap01_dm::validate(bool codeStillTyped) {
    Dataset& t = sup();
    const QString code = currentCode();
    if (inserting() && code.trimmed().isEmpty())
        return Ap01Refusal{-1, msg("ap01.codeRequired", m_language), Ap01Page::General, SupCode};
    for (int n = 1; n <= 3; ++n) {
        const Field& account = t.field(QStringLiteral("Sup_accnt%1").arg(n));
        // A null account becomes an empty text, which checkAccount refuses; a stored 0 passes. New
        // records pass because startInsert puts 0 in the three accounts.
        if (auto r = checkAccount(n, account.isNull() ? QString()
                                                      : QString::number(account.asInteger())))
            return r;
    }
    // Applies to an existing record being edited, not to an insert, where a newly typed code is
    // expected.
    if (t.state() == Dataset::State::Edit && codeStillTyped)
        return Ap01Refusal{Ap01Line::UnknownSupplier, {}, Ap01Page::General, SupCode};
    // An address made of blanks counts as missing.
    if (t.field(QStringLiteral("Sup_email_po")).asBool() &&
        t.field(QStringLiteral("Sup_email")).asString().trimmed().isEmpty())
        return Ap01Refusal{
            Ap01Line::EmailRequired, {}, Ap01Page::General, QStringLiteral("Sup_email")};
    return std::nullopt;
}

Tap01_dm::SaveOutcome Tap01_dm::save(bool codeStillTyped, Ap01Refusal* refusal) {
    // With no edit open there is nothing to write, and the caller is told Saved.
    if (!editing())
        return SaveOutcome::Saved;
    if (std::optional<Ap01Refusal> r = validate(codeStillTyped)) {
        // The caller may pass null when it does not need the reason. The refusal is filled in for
        // Refused alone and is left untouched by the other outcomes.
        if (refusal)
            *refusal = *r;
        return SaveOutcome::Refused;
    }
    return writeRecord();
}

} // namespace orvel::payables
