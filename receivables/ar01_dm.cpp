#include "receivables/ar01_dm.h"

#include "foundation/remotequeue.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "receivables/ar01_rules.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace orvel::receivables {

namespace {

const QString CliTable = QStringLiteral("cli");

QString column(const char* name) {
    return QString::fromLatin1(name);
}

} // namespace

Tar01_dm::Tar01_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
                   int language, QObject* parent)
    : QObject(parent), m_connection(companyConnection), m_locks(locks), m_language(language) {
    m_cli = std::make_unique<Dataset>(m_connection);
    Dataset& t = *m_cli;
    t.setTableName(CliTable);
    t.setOrderBy(QStringLiteral("Cli_code"));
    t.setKeyFields({QStringLiteral("Cli_code")});
    for (const char* name :
         {"Cli_tax_fed", "Cli_tax_pro", "Cli_po_req", "Cli_credit_hold", "Cli_block_orders",
          "Cli_email_invoice", "Cli_email_statement", "Cli_tax3", "Cli_tax4", "Cli_tax5",
          "Cli_tax6", "Cli_tax7", "Cli_tax8", "Cli_tax9", "Cli_tax10", "Cli_tax11", "Cli_tax12",
          "Cli_Block", "Cli_Inactive"})
        t.declareField(column(name), FieldType::Bool);
    for (const char* name : {"Cli_date_created", "Cli_date_last_sale", "Cli_date_last_pmt",
                             "Cli_nsf_date", "Cli_stamp", "Cli_DateMaxCredit"})
        t.declareField(column(name), FieldType::Date);
    m_lock = std::make_unique<RecordEditLock>(m_locks, CliTable, QString::fromLatin1(Option),
                                              session, std::move(user));
    m_lock->attach(
        t, [this] { return currentCode(); }, true);
    t.AfterScroll = [this](Dataset&) { loadContacts(); };
}

Tar01_dm::~Tar01_dm() {
    try {
        close();
    } catch (...) {
    }
}

void Tar01_dm::open(Connection* system, int companyNumber) {
    m_connection.open();
    readSettings(system, companyNumber);
    m_cli->open();
    m_cli->first();
    loadContacts();
}

void Tar01_dm::close() {
    if (m_cli && m_cli->active() && editing())
        cancelEdit();
    if (m_connection.isOpen())
        m_lock->unlockScreen();
    if (m_cli)
        m_cli->close();
    m_connection.close();
}

QStringList Tar01_dm::names(const QString& table, const QString& col) {
    QStringList out;
    QSqlQuery q = m_connection.exec(QStringLiteral("SELECT %1 FROM %2").arg(col, table));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void Tar01_dm::readSettings(Connection* system, int companyNumber) {
    QStringList columns{QStringLiteral("Ctrl_TaxSystem"), QStringLiteral("Ctrl_ArCopies")};
    for (int i = 1; i <= 5; ++i)
        columns << QStringLiteral("Ctrl_pl_name%1").arg(i);
    for (int i = 1; i <= 4; ++i)
        columns << QStringLiteral("Ctrl_curr%1_name").arg(i);
    for (int i = 1; i <= 10; ++i)
        columns << QStringLiteral("Ctrl_pmt_name%1").arg(i)
                << QStringLiteral("Ctrl_pmt_accnt%1").arg(i);
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT %1 FROM ctrl ORDER BY Ctrl_record_no").arg(columns.join(", ")));
    m_priceLists.clear();
    m_currencyNames.clear();
    m_paymentModes.clear();
    if (q.next()) {
        m_taxSystem = q.value(0).toInt();
        m_arCopies = q.value(1).toInt();
        for (int i = 1; i <= 5; ++i)
            if (const QString n = q.value(1 + i).toString().trimmed(); !n.isEmpty())
                m_priceLists << NumberedChoice{n, i};
        for (int i = 1; i <= 4; ++i)
            m_currencyNames << q.value(6 + i).toString().trimmed();
        for (int i = 0; i < 10; ++i) {
            const QString n = q.value(11 + 2 * i).toString().trimmed();
            if (!n.isEmpty() && q.value(12 + 2 * i).toInt() != 0)
                m_paymentModes << n;
        }
    }
    q.finish();
    QSqlQuery iv = m_connection.exec(QStringLiteral(
        "SELECT Ivctrl_pl_name6, Ivctrl_pl_name7, Ivctrl_pl_name8, Ivctrl_pl_name9 FROM ivctrl"));
    if (iv.next())
        for (int i = 0; i < 4; ++i)
            if (const QString n = iv.value(i).toString().trimmed(); !n.isEmpty())
                m_priceLists << NumberedChoice{n, 6 + i};
    iv.finish();
    m_taxNames =
        names(QStringLiteral("taxrates"), QStringLiteral("TaxRates_Description")).mid(0, 12);
    m_shipVias = names(QStringLiteral("ShipVias"), QStringLiteral("Name"));
    const char* registries[] = {"fafrm1", "fafrm2", "fafrm3", "arfrm"};
    for (int i = 0; i < 4; ++i)
        m_formats[i] = names(QString::fromLatin1(registries[i]), QStringLiteral("Name"));
    m_companyCountry.clear();
    m_companyProvince.clear();
    if (system) {
        QSqlQuery c = system->exec(
            QStringLiteral("SELECT Comp_Country, Comp_Prov FROM comp WHERE Comp_Code = ?"),
            {companyNumber});
        if (c.next()) {
            m_companyCountry = c.value(0).toString();
            m_companyProvince = c.value(1).toString();
        }
    }
}

QList<NumberedChoice> Tar01_dm::currencies(const QString& homeName) const {
    QList<NumberedChoice> list{{homeName, 0}};
    for (int i = 0; i < m_currencyNames.size(); ++i)
        if (!m_currencyNames[i].isEmpty())
            list << NumberedChoice{m_currencyNames[i], i + 1};
    return list;
}

bool Tar01_dm::editing() const {
    return m_cli->state() == Dataset::State::Edit || m_cli->state() == Dataset::State::Insert;
}

bool Tar01_dm::inserting() const {
    return m_cli->state() == Dataset::State::Insert;
}

bool Tar01_dm::clientExists(const QString& code) {
    return m_connection.scalar(QStringLiteral("SELECT 1 FROM cli WHERE Cli_code = ?"), {code})
        .isValid();
}

bool Tar01_dm::locateClient(const QString& code) {
    if (m_cli->locate(QStringLiteral("Cli_code"), code))
        return true;
    if (!clientExists(code))
        return false;
    // Added by another user since the table was read.
    m_cli->refresh();
    return m_cli->locate(QStringLiteral("Cli_code"), code);
}

void Tar01_dm::rereadCurrent() {
    if (editing() || m_cli->isEmpty() || m_connection.inTransaction())
        return;
    if (!m_cli->refreshRecord())
        m_cli->refresh(); // deleted meanwhile
    loadContacts();
}

QString Tar01_dm::currentCode() const {
    return m_cli->field(QStringLiteral("Cli_code")).asString();
}

std::optional<QString> Tar01_dm::startEdit() {
    return m_lock->startEdit(*m_cli);
}

void Tar01_dm::startInsert(const QDate& today) {
    m_cli->append();
    Dataset& t = *m_cli;
    const auto first = [&](const char* sql) {
        return m_connection.scalar(QString::fromLatin1(sql));
    };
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
    if (const QVariant terr = first("SELECT Arterr_code FROM arterr ORDER BY Arterr_code");
        terr.isValid())
        t.setValue(QStringLiteral("Cli_terr"), terr);
    if (const QVariant terms = first("SELECT Arterms_code FROM arterms ORDER BY Arterms_code");
        terms.isValid())
        setTerms(terms.toInt());
    for (int i = 0; i < t.fieldCount(); ++i) {
        Field& f = t.field(i);
        if (!f.isNull() || f.autoIncrement())
            continue;
        switch (f.type()) {
        case FieldType::Money:
            f.setAsCurrency(Currency());
            break;
        case FieldType::Integer:
        case FieldType::Float:
            f.setValue(0);
            break;
        default:
            break;
        }
    }
    t.setValue(QStringLiteral("Cli_date_created"), today);
    t.setValue(QStringLiteral("Cli_language"), QStringLiteral("1"));
    t.setValue(QStringLiteral("Cli_ship_via"), QString());
    t.setValue(QStringLiteral("Cli_Lang"), 0);
    t.setValue(QStringLiteral("Cli_Type"), 0);
    m_contacts.clear();
    m_contactsOf.clear();
}

bool Tar01_dm::newCodeEntered(const QString& code) {
    Dataset& t = *m_cli;
    t.setValue(QStringLiteral("Cli_tax_fed"), true);
    t.setValue(QStringLiteral("Cli_tax_pro"), true);
    if (!code.isEmpty() && clientExists(code))
        return false;
    t.setValue(QStringLiteral("Cli_country"), m_companyCountry);
    t.setValue(QStringLiteral("Cli_prov"), m_companyProvince);
    return true;
}

void Tar01_dm::copyCurrent(const QDate& today) {
    if (m_cli->isEmpty() || editing())
        return;
    // The source as it is stored now, not as it was read.
    QSqlQuery q =
        m_connection.exec(QStringLiteral("SELECT * FROM cli WHERE Cli_code = ?"), {currentCode()});
    if (!q.next())
        return;
    const QSqlRecord source = q.record();
    QVariantMap values;
    for (int c = 0; c < source.count(); ++c)
        values.insert(source.fieldName(c), q.value(c));
    q.finish();
    startInsert(today);
    Dataset& t = *m_cli;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        Field* f = t.findField(it.key());
        if (!f || f->autoIncrement() || f->calculated())
            continue;
        f->setValue(it.value().isNull() ? QVariant() : it.value());
    }
    t.field(QStringLiteral("Cli_code")).clear();
    t.setValue(QStringLiteral("Cli_date_created"), today);
    for (const char* date : {"Cli_date_last_sale", "Cli_date_last_pmt", "Cli_nsf_date"})
        t.field(column(date)).clear();
    for (const char* amount :
         {"Cli_current_bal", "Cli_sales_ytd", "Cli_sales_mth", "Cli_last_sale"})
        t.field(column(amount)).setAsCurrency(Currency());
    m_contacts.clear();
}

void Tar01_dm::cancelEdit() {
    m_cli->cancel();
    m_lock->unlock();
    m_contactsOf.clear();
    loadContacts();
}

void Tar01_dm::loadContacts() {
    if (editing())
        return;
    const QString code = m_cli->active() && !m_cli->isEmpty() ? currentCode() : QString();
    if (code == m_contactsOf && !code.isEmpty())
        return;
    m_contacts.clear();
    m_contactsOf = code;
    if (code.isEmpty())
        return;
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT CliCon_Inc, CliCon_Name, CliCon_Tel, CliCon_Email, "
                       "CliCon_Extension, CliCon_Fax FROM CliCon WHERE CliCon_Client = ? "
                       "ORDER BY CliCon_Inc"),
        {code});
    while (q.next())
        m_contacts << ClientContact{q.value(0).toInt(),    q.value(1).toString(),
                                    q.value(2).toString(), q.value(3).toString(),
                                    q.value(4).toString(), q.value(5).toString()};
}

void Tar01_dm::writeContacts(const QString& client) {
    QList<int> kept;
    for (const ClientContact& c : m_contacts)
        if (c.inc != 0)
            kept << c.inc;
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT CliCon_Inc FROM CliCon WHERE CliCon_Client = ?"), {client});
    QList<int> gone;
    while (q.next())
        if (!kept.contains(q.value(0).toInt()))
            gone << q.value(0).toInt();
    q.finish();
    for (int inc : gone)
        m_connection.exec(QStringLiteral("DELETE FROM CliCon WHERE CliCon_Inc = ?"), {inc});
    for (ClientContact& c : m_contacts) {
        const QVariantList values{c.name, c.tel, c.email, c.extension, c.fax};
        if (c.inc == 0) {
            QSqlQuery added = m_connection.exec(
                QStringLiteral("INSERT INTO CliCon (CliCon_Client, CliCon_Name, CliCon_Tel, "
                               "CliCon_Email, CliCon_Extension, CliCon_Fax) "
                               "VALUES (?, ?, ?, ?, ?, ?) RETURNING CliCon_Inc"),
                QVariantList{client} + values);
            if (added.next())
                c.inc = added.value(0).toInt();
        } else {
            m_connection.exec(QStringLiteral("UPDATE CliCon SET CliCon_Name = ?, CliCon_Tel = ?, "
                                             "CliCon_Email = ?, CliCon_Extension = ?, "
                                             "CliCon_Fax = ? WHERE CliCon_Inc = ? AND "
                                             "CliCon_Client = ?"),
                              values + QVariantList{c.inc, client});
        }
    }
}

bool Tar01_dm::setTerms(int code) {
    const QVariant days = m_connection.scalar(
        QStringLiteral("SELECT Arterms_days FROM arterms WHERE Arterms_code = ?"), {code});
    m_cli->setValue(QStringLiteral("Cli_terms"), code);
    if (!days.isValid())
        return false;
    m_cli->setValue(QStringLiteral("Cli_du_days"), days.toInt());
    return true;
}

Ar01Refusal Tar01_dm::inactiveNotice(const char* key, Ar01Page page, const QString& field) const {
    return Ar01Refusal{-1, msg(key, m_language), page, field};
}

std::optional<Ar01Refusal> Tar01_dm::checkSalesrep(const QString& code) {
    const QString field = QStringLiteral("Cli_salesrep");
    if (code.trimmed().isEmpty())
        return Ar01Refusal{Ar01Line::SalesrepEmpty, {}, Ar01Page::General, field};
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT Slsm_inactive FROM slsm WHERE Slsm_code = ?"), {code});
    if (!q.next())
        return Ar01Refusal{Ar01Line::UnknownSalesrep, {}, Ar01Page::General, field};
    if (q.value(0).toInt() != 0)
        return inactiveNotice("ar01.salesrepInactive", Ar01Page::General, field);
    return std::nullopt;
}

std::optional<Ar01Refusal> Tar01_dm::checkTerritory(const QString& code) {
    if (code.trimmed().isEmpty() ||
        m_connection.scalar(QStringLiteral("SELECT 1 FROM arterr WHERE Arterr_code = ?"), {code})
            .isValid())
        return std::nullopt;
    return Ar01Refusal{
        Ar01Line::UnknownTerritory, {}, Ar01Page::General, QStringLiteral("Cli_terr")};
}

std::optional<Ar01Refusal> Tar01_dm::checkBillTo(const QString& code) {
    const QString field = QStringLiteral("Cli_charge_to");
    if (code.trimmed().isEmpty())
        return std::nullopt;
    QSqlQuery q = m_connection.exec(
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
    const int account = text.trimmed().toInt(&ok);
    if (!ok)
        return Ar01Refusal{Ar01Line::UnknownAccount, {}, Ar01Page::Control, field};
    if (account <= 0)
        return std::nullopt;
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT Glm_inactive FROM glm WHERE Glm_account = ?"), {account});
    if (!q.next())
        return Ar01Refusal{Ar01Line::UnknownAccount, {}, Ar01Page::Control, field};
    if (q.value(0).toInt() != 0)
        return inactiveNotice("ar01.accountInactive", Ar01Page::Control, field);
    return std::nullopt;
}

std::optional<Ar01Refusal> Tar01_dm::validate(bool codeStillTyped, const QString& country,
                                              const QString& province) {
    Dataset& t = *m_cli;
    auto text = [&](const char* name) { return t.field(column(name)).asString(); };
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
    if (!terms.isNull() && terms.asInteger() != 0 && !setTerms(terms.asInteger()))
        return Ar01Refusal{
            Ar01Line::UnknownTerms, {}, Ar01Page::General, QStringLiteral("Cli_terms")};
    if (auto r = checkBillTo(text("Cli_charge_to")))
        return r;
    if (terms.isNull() || terms.asInteger() == 0)
        return Ar01Refusal{Ar01Line::TermsZero, {}, Ar01Page::General, QStringLiteral("Cli_terms")};
    for (int n = 1; n <= 3; ++n) {
        const Field& account = t.field(QStringLiteral("Cli_accnt%1").arg(n));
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
    if (code.isEmpty() || code.startsWith(QLatin1Char(' ')))
        return Ar01Refusal{-1, {}, Ar01Page::General, QStringLiteral("Cli_code")};
    if (!emailLooksValid(email))
        return Ar01Refusal{
            Ar01Line::EmailInvalid, {}, Ar01Page::General, QStringLiteral("Cli_email")};
    return std::nullopt;
}

Tar01_dm::SaveOutcome Tar01_dm::save(bool codeStillTyped, const QString& country,
                                     const QString& province, Ar01Refusal* refusal) {
    if (!editing())
        return SaveOutcome::Saved;
    Dataset& t = *m_cli;
    t.setValue(QStringLiteral("Cli_country"), country);
    t.setValue(QStringLiteral("Cli_prov"), province);
    if (std::optional<Ar01Refusal> r = validate(codeStillTyped, country, province)) {
        if (refusal)
            *refusal = *r;
        return SaveOutcome::Refused;
    }
    const bool adding = inserting();
    const QString code = currentCode();
    prepareRemoteQueue(m_connection);
    const QList<ClientContact> contactsBefore = m_contacts;
    try {
        Transaction transaction(m_connection);
        t.post();
        writeContacts(code);
        LogRemoteChange(m_connection, CliTable, code, adding ? RemoteNew : RemoteChanged);
        transaction.commit();
    } catch (const Error&) {
        m_contacts = contactsBefore;
        // Two workstations adding one code: the unique key let the other one in first.
        if (adding && t.state() == Dataset::State::Insert && clientExists(code))
            return SaveOutcome::CodeTaken;
        throw;
    }
    m_lock->unlock();
    m_contactsOf = code;
    return SaveOutcome::Saved;
}

Tar01_dm::DeleteOutcome Tar01_dm::deleteCurrent(QString* lockedBy) {
    Dataset& t = *m_cli;
    if (t.isEmpty() || editing())
        return DeleteOutcome::Empty;
    const QString code = currentCode();
    auto hasItems = [&] {
        return m_connection.scalar(QStringLiteral("SELECT 1 FROM car WHERE Car_client = ?"), {code})
                   .isValid() ||
               m_connection
                   .scalar(QStringLiteral("SELECT 1 FROM carh WHERE Car_client = ?"), {code})
                   .isValid();
    };
    if (hasItems())
        return DeleteOutcome::HasItems;
    if (std::optional<LockRow> holder = m_lock->holder()) {
        if (lockedBy)
            *lockedBy = holder->user;
        return DeleteOutcome::Locked;
    }
    prepareRemoteQueue(m_connection);
    {
        Transaction transaction(m_connection);
        LogRemoteChange(m_connection, CliTable, code, RemoteDeleted);
        m_connection.exec(QStringLiteral("DELETE FROM CliCon WHERE CliCon_Client = ?"), {code});
        t.remove();
        // An item posted meanwhile: its posting either committed first (seen here, the delete
        // is undone) or finds no client and is refused.
        if (!hasItems()) {
            transaction.commit();
            m_contactsOf.clear();
            loadContacts();
            return DeleteOutcome::Deleted;
        }
    }
    t.refresh();
    locateClient(code);
    return DeleteOutcome::HasItems;
}

} // namespace orvel::receivables
