/*
 * Holds the special-price rows of faps: reads, checks, saves and deletes them and computes the
 * results of their formulas. One dataset, m_rows, carries the current row, and its state (Browse,
 * Edit or Insert) decides what save, copyCurrent and deleteCurrent do. The edit lock is attached
 * to that dataset and released after a save or a cancel. open has to come before the row methods,
 * as it opens the connection and then the rows.
 */
#include "inventory/fa01_dm.h"

#include "foundation/formula.h"
#include "foundation/recordcopy.h"
#include "inventory/linepricing.h"
#include "inventory/productkey.h"
#include "platform/error.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace orvel::inventory {

namespace {

const QString kClient = QStringLiteral("Faps_client");
const QString kLineCode = QStringLiteral("Faps_line_code");
const QString kItemCode = QStringLiteral("Faps_item_code");

} // namespace

// Gives the code in the form the table holds, for storing and for searching alike. An empty text
// and one of three spaces both become one space, so a row without a line code is found however the
// box was left blank.
QString specialPriceLineCode(const QString& line) {
    return line.trimmed().isEmpty() ? QStringLiteral(" ") : padLineCode(line);
}

QString specialPriceItemCode(const QString& item) {
    return item.trimmed().isEmpty() ? QStringLiteral(" ") : item;
}

Tfa01_dm::Tfa01_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
                   QObject* parent)
    : QObject(parent), OnLocked(m_lock.OnLocked), m_connection(companyConnection),
      m_lock(locks, QStringLiteral("faps"), QString::fromLatin1(Option), session, std::move(user)) {
    m_rows = std::make_unique<Dataset>(m_connection);
    m_rows->setTableName(QStringLiteral("faps"));
    m_rows->setOrderBy(QStringLiteral("Faps_client, Faps_line_code, Faps_item_code"));
    m_rows->setKeyFields({kClient, kLineCode, kItemCode});
    m_lock.attach(*m_rows, [this] { return lockKey(); });
    m_rows->AfterCancel = [this](Dataset&) { m_lock.unlock(); };
}

Tfa01_dm::~Tfa01_dm() {
    // An exception leaving a destructor would end the program, so a failed close is dropped here.
    try {
        close();
    } catch (...) {
    }
}

void Tfa01_dm::open() {
    m_connection.open();
    m_priceListNames = readPriceLevelNames(m_connection);
    m_rows->open();
    m_rows->first();
}

void Tfa01_dm::close() {
    closeLockedScreen(m_connection, m_rows.get(), m_lock, [this] { cancelEdit(); });
}

bool Tfa01_dm::editing() const {
    return m_rows->state() == Dataset::State::Edit;
}

bool Tfa01_dm::inserting() const {
    return m_rows->state() == Dataset::State::Insert;
}

// Joins the codes without a separator: client C1, line ABC and item X9 give C1ABCX9. The lock and
// the look-up in deleteCurrent must use the same key, or a delete would miss a row being edited
// elsewhere.
QString Tfa01_dm::lockKey() const {
    return m_rows->field(kClient).asString() + m_rows->field(kLineCode).asString() +
           m_rows->field(kItemCode).asString();
}

bool Tfa01_dm::clientExists(const QString& code) {
    return code.isEmpty() ||
           m_connection.scalar(QStringLiteral("SELECT 1 FROM cli WHERE Cli_code = ?"), {code})
               .isValid();
}

// Looks in the stock table ivinv, while checks looks the line up in ivprod, so the two can answer
// differently for a line that has products but no stock row.
bool Tfa01_dm::lineHasStock(const QString& line) {
    return line.isEmpty() ||
           m_connection
               .scalar(QStringLiteral("SELECT 1 FROM ivinv WHERE Ivinv_Line_Code = ?"),
                       {padLineCode(line)})
               .isValid();
}

bool Tfa01_dm::itemHasStock(const QString& line, const QString& item) {
    return item.isEmpty() ||
           m_connection
               .scalar(QStringLiteral("SELECT 1 FROM ivinv WHERE Ivinv_Line_Code = ? AND "
                                      "Ivinv_item_code = ?"),
                       {padLineCode(line), item})
               .isValid();
}

bool Tfa01_dm::rowExists(const QString& client, const QString& line, const QString& item) {
    return m_connection
        .scalar(QStringLiteral("SELECT 1 FROM faps WHERE Faps_client = ? AND Faps_line_code = ? "
                               "AND Faps_item_code = ?"),
                {client, specialPriceLineCode(line), specialPriceItemCode(item)})
        .isValid();
}

bool Tfa01_dm::locateRow(const QString& client, const QString& line, const QString& item) {
    const QString fields = QStringLiteral("Faps_client;Faps_line_code;Faps_item_code");
    const QVariantList key{client, specialPriceLineCode(line), specialPriceItemCode(item)};
    // The rows already read are tried first. The table is asked only on a miss, and the rows are
    // read again only when the row is known to be there.
    if (m_rows->locate(fields, key))
        return true;
    // A row another session saved since the rows were read.
    if (!rowExists(client, line, item))
        return false;
    m_rows->refresh();
    return m_rows->locate(fields, key);
}

void Tfa01_dm::startInsert() {
    m_rows->append();
    for (int n = 1; n <= 9; ++n)
        m_rows->setValue(QStringLiteral("Faps_vol%1").arg(n), 0);
}

void Tfa01_dm::copyCurrent() {
    if (m_rows->isEmpty() || m_rows->state() != Dataset::State::Browse)
        return;
    // The values are read from the table again, so a change saved by another session is copied as
    // it now stands. If the row was deleted meanwhile, no new row is started.
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT * FROM faps WHERE Faps_client = ? AND Faps_line_code = ? AND "
                       "Faps_item_code = ?"),
        {m_rows->field(kClient).asString(), m_rows->field(kLineCode).asString(),
         m_rows->field(kItemCode).asString()});
    if (!q.next())
        return;
    // The source is taken before startInsert, because append makes the new empty row the current
    // one.
    const QVariantMap source = rowValuesByName(q);
    startInsert();
    setValuesByName(*m_rows, source);
    for (const QString& key : {kClient, kLineCode, kItemCode})
        m_rows->setValue(key, QString());
}

// Returns the first rule broken, or nothing when the row may be written; the order decides which
// message and box the user gets. For example, item X9 with neither line code nor client is refused
// for the line code, not for the client.
std::optional<Fa01Refusal> Tfa01_dm::checks() {
    Dataset& t = *m_rows;
    const QString client = t.field(kClient).asString().trimmed();
    const QString line = t.field(kLineCode).asString();
    const QString item = t.field(kItemCode).asString();
    const bool lineBlank = line.trimmed().isEmpty();
    const bool itemBlank = item.trimmed().isEmpty();
    // Only for a new row: an edited one would find itself in the table.
    if (inserting() && rowExists(client, line, item))
        return Fa01Refusal{Fa01Line::AlreadyExistsOrInvalid, Fa01Box::Client};
    if (!itemBlank && lineBlank)
        return Fa01Refusal{Fa01Line::LineCodeNotFound, Fa01Box::LineCode};
    if (client.isEmpty())
        return Fa01Refusal{Fa01Line::ClientRequired, Fa01Box::Client, true};
    if (!clientExists(client))
        return Fa01Refusal{Fa01Line::ClientNotFound, Fa01Box::Client};
    if (!lineBlank &&
        !m_connection
             .scalar(QStringLiteral("SELECT 1 FROM ivprod WHERE Ivprod_line_code = ?"),
                     {padLineCode(line)})
             .isValid())
        return Fa01Refusal{Fa01Line::LineCodeNotFound, Fa01Box::LineCode};
    if (!itemBlank &&
        !m_connection
             .scalar(QStringLiteral("SELECT 1 FROM ivprod WHERE Ivprod_line_code = ? AND "
                                    "Ivprod_item_code = ?"),
                     {padLineCode(line), item})
             .isValid())
        return Fa01Refusal{Fa01Line::ProductNotFound, Fa01Box::ItemCode};
    return std::nullopt;
}

std::optional<Fa01Refusal> Tfa01_dm::save() {
    Dataset& t = *m_rows;
    if (t.state() == Dataset::State::Browse)
        return std::nullopt;
    t.setValue(kClient, t.field(kClient).asString().trimmed());
    if (std::optional<Fa01Refusal> refusal = checks())
        return refusal;
    const QString client = t.field(kClient).asString();
    const QString line = specialPriceLineCode(t.field(kLineCode).asString());
    const QString item = line == QLatin1String(" ")
                             ? QStringLiteral(" ")
                             : specialPriceItemCode(t.field(kItemCode).asString());
    t.setValue(kLineCode, line);
    t.setValue(kItemCode, item);
    for (int n = 1; n <= 9; ++n) {
        Field& volume = t.field(QStringLiteral("Faps_vol%1").arg(n));
        if (volume.isNull())
            volume.setValue(0);
    }
    // Remembered before the post, because a successful post takes the dataset out of the insert
    // state.
    const bool wasInsert = inserting();
    try {
        Transaction transaction(m_connection);
        // Tested again inside the transaction, since another session may have saved this key after
        // checks looked.
        if (wasInsert && rowExists(client, line, item))
            return Fa01Refusal{Fa01Line::AlreadyExistsOrInvalid, Fa01Box::Client};
        t.post();
        transaction.commit();
    } catch (const Error&) {
        // Another session saved the same row meanwhile: the unique key refused ours.
        if (wasInsert && inserting() && rowExists(client, line, item))
            return Fa01Refusal{Fa01Line::AlreadyExistsOrInvalid, Fa01Box::Client};
        throw;
    }
    // Reached only after the commit. A refusal or an exception leaves the lock with this session,
    // so the user can correct the row and save again.
    m_lock.unlock();
    return std::nullopt;
}

void Tfa01_dm::cancelEdit() {
    m_rows->cancel();
    m_lock.unlock();
}

// Empty also stands for a row being edited or added, not only for a table without rows. lockedBy
// may be null and is filled only for Locked.
Tfa01_dm::DeleteOutcome Tfa01_dm::deleteCurrent(QString* lockedBy) {
    Dataset& t = *m_rows;
    if (t.isEmpty() || t.state() != Dataset::State::Browse)
        return DeleteOutcome::Empty;
    if (std::optional<LockRow> holder =
            m_lock.locks().IsRecordLocked(QStringLiteral("faps"), lockKey())) {
        if (lockedBy)
            *lockedBy = holder->user;
        return DeleteOutcome::Locked;
    }
    Transaction transaction(m_connection);
    t.remove();
    transaction.commit();
    return DeleteOutcome::Deleted;
}

QString Tfa01_dm::formulaResult(const QString& formula, const QString& invalid) {
    if (!m_rows->active() || formula.trimmed().isEmpty())
        return {};
    const QString line = padLineCode(m_rows->field(kLineCode).asString());
    const QString item = m_rows->field(kItemCode).asString();
    // The product's first stock row gives the average cost.
    const int store = m_connection
                          .scalar(QStringLiteral("SELECT Ivinv_store FROM ivinv WHERE "
                                                 "Ivinv_Line_Code = ? AND Ivinv_item_code = ? "
                                                 "ORDER BY Ivinv_store"),
                                  {line, item})
                          .toInt();
    const std::optional<double> value =
        evaluatePriceFormula(m_connection, formula, line, item, store, true);
    return value ? formatFormulaValue(*value) : invalid;
}

} // namespace orvel::inventory
