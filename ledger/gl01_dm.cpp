/*
 * Holds the glm table on its own connection and carries out opening, editing, saving and deleting
 * an account for the maintenance screen. An edit takes a lock row through m_lock first; a
 * completed save or cancelEdit gives it back. open has to come before the other work, because it
 * opens the connection, reads the period count and currency names from ctrl, then loads the
 * accounts. Outcomes go back as enum values, so their wording is left to the screen.
 */
#include "ledger/gl01_dm.h"

#include "platform/error.h"

#include <QDate>
#include <QSqlQuery>

namespace orvel::ledger {

// m_lock is declared before m_user, so it receives user before the string is moved away; swapping
// the two members would hand it a moved-from string. locks is kept by reference and must outlive
// this object.
Tgl01_dm::Tgl01_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
                   QObject* parent)
    : QObject(parent), m_connection(companyConnection), m_locks(locks),
      m_lock(locks, QStringLiteral("glm"), QString::fromLatin1(Option), session, user),
      m_user(std::move(user)) {
    m_glm = std::make_unique<Dataset>(m_connection);
    m_glm->setTableName(QStringLiteral("glm"));
    m_glm->setOrderBy(QStringLiteral("Glm_account"));
    m_glm->setKeyFields({QStringLiteral("Glm_account")});
    m_glm->declareField(QStringLiteral("Glm_inactive"), FieldType::Bool);
    m_glm->declareField(QStringLiteral("Glm_stamp"), FieldType::Date);
    // Every edit of an account, however it starts, holds the account's lock row first.
    m_lock.attach(
        *m_glm, [this] { return lockKey(); }, true);
    // The outer OnLocked is looked up at the moment of a refusal, so the screen can set it after
    // construction.
    m_lock.OnLocked = [this](const LockRow& holder) {
        if (OnLocked)
            OnLocked(holder);
    };
}

Tgl01_dm::~Tgl01_dm() {
    // An exception leaving a destructor would end the program, so a failed close is dropped here.
    try {
        close();
    } catch (...) {
    }
}

void Tgl01_dm::open() {
    m_connection.open();
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT Ctrl_periods, Ctrl_curr1_name, Ctrl_curr2_name, Ctrl_curr3_name, "
                       "Ctrl_curr4_name FROM ctrl ORDER BY Ctrl_record_no"));
    m_currencyNames.clear();
    if (q.next()) {
        m_periods = q.value(0).toInt() == 13 ? 13 : 12;
        // Blank names are stored too, since currencyChoices derives the currency number from the
        // position.
        for (int i = 1; i <= 4; ++i)
            m_currencyNames << q.value(i).toString().trimmed();
    }
    m_glm->open();
    m_glm->first();
}

void Tgl01_dm::close() {
    closeLockedScreen(m_connection, m_glm.get(), m_lock, [this] { cancelEdit(); });
}

QList<Tgl01_dm::CurrencyChoice> Tgl01_dm::currencyChoices(const QString& homeName) const {
    QList<CurrencyChoice> list{{homeName, 0}};
    for (int i = 0; i < m_currencyNames.size(); ++i)
        if (!m_currencyNames[i].isEmpty())
            list << CurrencyChoice{m_currencyNames[i], i + 1};
    return list;
}

bool Tgl01_dm::accountExists(int account) {
    // Asks the database, while locateAccount searches the dataset. An account added elsewhere can
    // exist here and still not be located until a refresh.
    return m_connection.scalar(QStringLiteral("SELECT 1 FROM glm WHERE Glm_account = ?"), {account})
        .isValid();
}

bool Tgl01_dm::locateAccount(int account) {
    return m_glm->locate(QStringLiteral("Glm_account"), account);
}

QString Tgl01_dm::lockKey() const {
    return QString::number(m_glm->field(QStringLiteral("Glm_account")).asInteger());
}

std::optional<QString> Tgl01_dm::startEdit() {
    return m_lock.startEdit(*m_glm);
}

void Tgl01_dm::startInsert(const QString& firstType) {
    m_glm->append();
    Dataset& t = *m_glm;
    t.setValue(QStringLiteral("Glm_type"), firstType);
    t.setValue(QStringLiteral("Glm_inactive"), false);
    t.setValue(QStringLiteral("Glm_currency"), 0);
    // Zeroes the money fields that are still null, so an amount the new row already has stays.
    for (int i = 0; i < t.fieldCount(); ++i) {
        Field& f = t.field(i);
        if (f.type() == FieldType::Money && f.isNull())
            f.setAsCurrency(Currency());
    }
}

Tgl01_dm::SaveOutcome Tgl01_dm::save(int currency) {
    Dataset& t = *m_glm;
    const Field& number = t.field(QStringLiteral("Glm_account"));
    if (number.isNull() || number.asInteger() == 0)
        return SaveOutcome::NoNumber;
    if (t.field(QStringLiteral("Glm_description")).asString().trimmed().isEmpty())
        return SaveOutcome::NoDescription;
    // An account being edited would find its own stored number, so the test applies to inserts
    // alone.
    if (t.state() == Dataset::State::Insert &&
        m_connection
            .scalar(QStringLiteral("SELECT 1 FROM glm WHERE Glm_account = ?"), {number.asInteger()})
            .isValid())
        return SaveOutcome::NumberTaken;
    t.setValue(QStringLiteral("Glm_currency"), currency);
    // The account's row says who saved it last, and when.
    t.setValue(QStringLiteral("Glm_user"), m_user.left(10));
    t.setValue(QStringLiteral("Glm_stamp"), QDate::currentDate());
    // Copied because number refers to the dataset's field, whose value follows the current row and
    // may change with the refresh below.
    const int account = number.asInteger();
    {
        Transaction transaction(m_connection);
        t.post();
        transaction.commit();
    }
    // Reached after the commit. If post throws, the transaction is left uncommitted and this line
    // is skipped, so the lock stays with the unfinished edit.
    m_lock.unlock();
    t.refresh();
    locateAccount(account);
    return SaveOutcome::Saved;
}

void Tgl01_dm::cancelEdit() {
    m_glm->cancel();
    m_lock.unlock();
}

Tgl01_dm::DeleteOutcome Tgl01_dm::deleteCurrent(QString* lockedBy) {
    Dataset& t = *m_glm;
    if (t.isEmpty())
        return DeleteOutcome::Empty;
    const int account = t.field(QStringLiteral("Glm_account")).asInteger();
    auto used = [&](const char* sql) {
        return m_connection.scalar(QString::fromLatin1(sql), {account}).toInt() > 0;
    };
    auto hasLines = [&] {
        return used("SELECT COUNT(*) FROM gla WHERE Gla_accnt = ?") ||
               used("select count(*) as MyCount from jgld where jgld_account = ?") ||
               used("select count(*) as MyCount from tjld where tjld_account = ?");
    };
    if (hasLines())
        return DeleteOutcome::HasLines;
    // Read from the database rather than the dataset, whose copy may be older.
    const Currency opening = Currency::fromVariant(m_connection.scalar(
        QStringLiteral("SELECT Glm_current14 FROM glm WHERE Glm_account = ?"), {account}));
    if (!opening.isZero())
        return DeleteOutcome::HasOpeningBalance;
    if (std::optional<LockRow> holder = m_lock.holder()) {
        if (lockedBy)
            *lockedBy = holder->user;
        return DeleteOutcome::Locked;
    }
    {
        Transaction transaction(m_connection);
        t.remove();
        // A line posted to the account meanwhile by another session: either its posting
        // committed first and is seen here (the delete is undone), or it waits for the
        // account's row and is refused by the database once the account is gone.
        if (!hasLines()) {
            transaction.commit();
            return DeleteOutcome::Deleted;
        }
    }
    // The delete was undone in the database, so the rows are read again to bring the account back
    // and make it current.
    t.refresh();
    locateAccount(account);
    return DeleteOutcome::HasLines;
}

} // namespace orvel::ledger
