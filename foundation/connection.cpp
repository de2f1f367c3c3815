#include "foundation/connection.h"

#include "foundation/metatypes.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QThread>
#include <QTime>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <deque>
#include <sqlite3.h>
#ifdef ORVEL_HAVE_LIBPQ
#include <QSqlField>
#include <QSqlResult>
#include <libpq-fe.h>
#include <vector>
#endif

namespace orvel {

namespace {
QAtomicInt counter;

std::atomic<qint64> statementsSent{0};
std::atomic<qint64> roundTripsMade{0};
std::atomic<bool> tallyOn{false};

struct StatementTally {
    QMutex mutex;
    QHash<QString, StatementCounts> counts;
};

StatementTally& statementTallyTable() {
    static auto* tally = new StatementTally;
    return *tally;
}

// Adds and opens the Qt handle `name` on the database of cs.
void openHandle(const QString& name, const ConnectionString& cs) {
    const SqlDialect& d = SqlDialect::forEngine(cs.engine());
    const QString where = describeConnection(cs);
    if (!QSqlDatabase::isDriverAvailable(d.driverName()))
        throw Error(msg("connection.databaseDriverNotInstalled").arg(d.driverName(), where));
    if (QSqlDatabase::contains(name))
        QSqlDatabase::removeDatabase(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(d.driverName(), name);
    d.configure(db, cs);
    if (d.engine() == Engine::SQLite && !d.catalogExists(cs))
        throw Error(msg("connection.databaseDoesNotExist").arg(cs.catalog(), where));
    if (!db.open()) {
        if (cs.catalog().isEmpty()) {
            // A session of the server's database, naming no catalog (the catalogs' own making
            // and checking): the server's database is named.
            ConnectionString server = cs;
            server.set(QStringLiteral("Initial Catalog"), cs.value(QStringLiteral("Database")));
            throw Error(msg("dialect.cannotConnectDatabaseServer")
                            .arg(describeConnection(server), db.lastError().text()));
        }
        throw Error(msg("connection.cannotConnectDatabase").arg(where, db.lastError().text()));
    }
    try {
        d.afterOpen(db, cs);
    } catch (const Error& e) {
        db.close();
        throw Error(msg("connection.cannotConnectDatabase").arg(where, e.message()));
    }
}

void dropHandle(const QString& name) {
    if (!QSqlDatabase::contains(name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The server connections closed connections left open for the next connection to the same
// database (Connection::close): a new server connection costs the server a process of its own.
// A catalog is a schema of that database, chosen by the session's search path
// (SqlDialect::afterOpen), so a handle serves any catalog of it. A handle closed on any thread
// is kept, belonging to no thread while idle, and taken by the next connection of any thread
// (a workstation's thread opens the same connections as the application's); the kept ones are
// closed with the application object. The oldest goes first when more would be kept.
struct IdleHandle {
    QString session;    // the connection string without its catalog (sessionOf)
    QString name;       // the Qt handle's
    QSqlDriver* driver = nullptr; // its driver, taken into the thread that takes the handle
};
constexpr int MaxIdleHandles = 8;

struct IdleHandles {
    QMutex mutex;
    std::deque<IdleHandle> handles;
};

// Never destroyed: a connection may still close while the program's statics go.
IdleHandles& idleHandles() {
    static auto* kept = new IdleHandles;
    return *kept;
}

// A kept handle, taken out of the kept ones, made the current thread's and closed.
void dropIdleHandle(const IdleHandle& h) {
    h.driver->moveToThread(QThread::currentThread());
    dropHandle(h.name);
}

void closeIdleHandles() {
    std::deque<IdleHandle> closing;
    {
        QMutexLocker lock(&idleHandles().mutex);
        closing.swap(idleHandles().handles);
    }
    for (const IdleHandle& h : closing)
        dropIdleHandle(h);
}

QString sessionOf(const QString& connectionString) {
    ConnectionString cs = ConnectionString::parse(connectionString);
    cs.remove(QStringLiteral("Initial Catalog"));
    return cs.toString();
}

// Keeps the handle `name`, open on the current thread, which gives it up.
void keepIdleHandle(const QString& connectionString, const QString& name, QSqlDriver* driver) {
    static const bool closedWithApplication = [] {
        qAddPostRoutine(closeIdleHandles);
        return true;
    }();
    Q_UNUSED(closedWithApplication);
    driver->moveToThread(nullptr);
    std::deque<IdleHandle> evicted;
    {
        QMutexLocker lock(&idleHandles().mutex);
        auto& handles = idleHandles().handles;
        handles.push_back({sessionOf(connectionString), name, driver});
        while (handles.size() > size_t(MaxIdleHandles)) {
            evicted.push_back(handles.front());
            handles.pop_front();
        }
    }
    for (const IdleHandle& h : evicted)
        dropIdleHandle(h);
}

// The name of a kept handle to the database of that string, now the caller's and its thread's,
// with the catalog checked and the session set up again as a new one is
// (SqlDialect::afterOpen); empty when none is kept or the kept ones no longer work (the server
// ended them). Throws, the handle staying kept, when the catalog is not in the database, as
// opening a new one would.
QString takeIdleHandle(const QString& connectionString) {
    if (!QCoreApplication::instance())
        return {};
    const QString session = sessionOf(connectionString);
    const ConnectionString cs = ConnectionString::parse(connectionString);
    for (;;) {
        IdleHandle kept;
        {
            QMutexLocker lock(&idleHandles().mutex);
            auto& handles = idleHandles().handles;
            // The one kept last first: its server process has the warmest caches.
            auto it = std::find_if(handles.rbegin(), handles.rend(),
                                   [&](const IdleHandle& h) { return h.session == session; });
            if (it == handles.rend())
                return {};
            kept = *it;
            handles.erase(std::next(it).base());
        }
        kept.driver->moveToThread(QThread::currentThread());
        QSqlDatabase db = QSqlDatabase::database(kept.name, false);
        try {
            if (db.isOpen()) {
                SqlDialect::forEngine(cs.engine()).afterOpen(db, cs);
                return kept.name;
            }
        } catch (const Error& e) {
            if (QSqlQuery probe(db); probe.exec(QStringLiteral("SELECT 1"))) {
                probe.finish();
                db = QSqlDatabase();
                kept.driver->moveToThread(nullptr);
                {
                    QMutexLocker lock(&idleHandles().mutex);
                    idleHandles().handles.push_back(kept);
                }
                throw Error(msg("connection.cannotConnectDatabase")
                                .arg(describeConnection(cs), e.message()));
            }
        }
        db = QSqlDatabase();
        dropHandle(kept.name);
    }
}

} // namespace

namespace {

// The statements execPrepared keeps on a SQLite connection, run through the engine's own
// interface: binding through the Qt driver costs more than the engine's work on most of a
// posting's short statements. A connection's statements live from their first run until
// close(); they are kept here, by connection, and used only by the connection's thread.
struct SqliteStatements {
    sqlite3* handle = nullptr;
    QHash<QString, sqlite3_stmt*> statements;
    ~SqliteStatements() {
        for (sqlite3_stmt* s : std::as_const(statements))
            sqlite3_finalize(s);
    }
};

// The kept statements of each connection, of one engine.
template <typename Statements> struct KeptTable {
    QMutex mutex;
    QHash<const Connection*, std::shared_ptr<Statements>> byConnection;

    std::shared_ptr<Statements> of(const Connection* c) {
        QMutexLocker lock(&mutex);
        return byConnection.value(c);
    }
    void keep(const Connection* c, std::shared_ptr<Statements> statements) {
        QMutexLocker lock(&mutex);
        byConnection.insert(c, std::move(statements));
    }
    void drop(const Connection* c) {
        std::shared_ptr<Statements> dropped;
        QMutexLocker lock(&mutex);
        dropped = byConnection.take(c);
    }
};

// Never destroyed: a connection may still close while the program's statics go.
KeptTable<SqliteStatements>& sqliteStatementsTable() {
    static auto* table = new KeptTable<SqliteStatements>;
    return *table;
}

// True when the driver binds the value as NULL (a null variant, a null string, byte array,
// date or uuid, an invalid date-time or time).
bool bindsNull(const QVariant& v) {
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime*>(v.constData())->isValid();
    case QMetaType::QDate:
        return static_cast<const QDate*>(v.constData())->isNull();
    case QMetaType::QTime:
        return !static_cast<const QTime*>(v.constData())->isValid();
    case QMetaType::QUuid:
        return static_cast<const QUuid*>(v.constData())->isNull();
    default:
        return false;
    }
}

int bindText(sqlite3_stmt* s, int i, const QString& text) {
    return sqlite3_bind_text16(s, i, text.utf16(), int(text.size() * sizeof(QChar)),
                               SQLITE_TRANSIENT);
}

// Binds one value exactly as the Qt SQLite driver binds it, so a kept statement writes what
// exec writes.
int bindSqliteValue(sqlite3_stmt* s, int i, const QVariant& v) {
    if (bindsNull(v))
        return sqlite3_bind_null(s, i);
    switch (v.userType()) {
    case QMetaType::QByteArray: {
        const auto* bytes = static_cast<const QByteArray*>(v.constData());
        return sqlite3_bind_blob(s, i, bytes->constData(), int(bytes->size()), SQLITE_TRANSIENT);
    }
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(s, i, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(s, i, v.toDouble());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(s, i, v.toLongLong());
    case QMetaType::QDateTime:
        return bindText(s, i, v.toDateTime().toString(Qt::ISODateWithMs));
    case QMetaType::QTime:
        return bindText(s, i, v.toTime().toString(QStringLiteral("hh:mm:ss.zzz")));
    case QMetaType::QString:
        return bindText(s, i, *static_cast<const QString*>(v.constData()));
    default:
        return bindText(s, i, v.toString());
    }
}

} // namespace

#ifdef ORVEL_HAVE_LIBPQ
namespace {

// The statements kept on a PostgreSQL connection, run through the client library on the
// driver's own connection (the same session, so the same transaction and locks). The driver
// runs a kept statement as "EXECUTE name (values)", a text it formats and the server parses
// again each time, and reads its rows one result at a time; here the values go as
// parameters of a protocol-level prepared statement and the rows come in one result.
// Values and columns are read exactly as the driver reads them; a statement or a value the
// driver would read otherwise (times and date-times, byte arrays, named placeholders) keeps
// the driver's way.

// The rows of one run of a kept statement, behind a QSqlQuery as the driver's rows are.
class PgKeptResult : public QSqlResult {
public:
    explicit PgKeptResult(const QSqlDriver* driver) : QSqlResult(driver) {}
    ~PgKeptResult() override { clear(); }
    void take(PGresult* result) {
        clear();
        m_result = result;
        m_rows = PQntuples(result);
        setSelect(PQresultStatus(result) == PGRES_TUPLES_OK);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
    }

protected:
    QVariant data(int column) override;
    bool isNull(int column) override {
        return !m_result || at() < 0 || PQgetisnull(m_result, at(), column);
    }
    bool reset(const QString&) override { return false; }
    bool fetch(int row) override {
        if (!m_result || row < 0 || row >= m_rows)
            return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(m_rows - 1); }
    int size() override { return m_result ? m_rows : -1; }
    int numRowsAffected() override {
        return m_result ? QByteArray(PQcmdTuples(m_result)).toInt() : -1;
    }
    QSqlRecord record() const override;
    void detachFromResultSet() override { clear(); }

private:
    void clear() {
        if (m_result)
            PQclear(m_result);
        m_result = nullptr;
        m_rows = 0;
    }
    PGresult* m_result = nullptr;
    int m_rows = 0;
    // record() of an earlier result, given again while the columns are the same (a kept
    // statement's runs: a dataset's write reads its 150 columns by name at every row).
    struct Column {
        QByteArray name;
        Oid type;
        int size, modifier;
    };
    mutable std::vector<Column> m_recordColumns;
    mutable QSqlRecord m_record;
};

// Column types of the server, as the driver types them.
enum : Oid {
    PgBool = 16,
    PgBytea = 17,
    PgInt8 = 20,
    PgInt2 = 21,
    PgRegproc = 24,
    PgInt4 = 23,
    PgOid = 26,
    PgXid = 28,
    PgCid = 29,
    PgFloat4 = 700,
    PgFloat8 = 701,
    PgAbstime = 702,
    PgReltime = 703,
    PgDate = 1082,
    PgTime = 1083,
    PgTimestamp = 1114,
    PgTimestampTz = 1184,
    PgTimeTz = 1266,
    PgBit = 1560,
    PgVarbit = 1562,
    PgNumeric = 1700,
};

QMetaType pgColumnType(Oid type) {
    switch (type) {
    case PgBool:
        return QMetaType::fromType<bool>();
    case PgInt8:
        return QMetaType::fromType<qlonglong>();
    case PgInt2:
    case PgInt4:
    case PgOid:
    case PgRegproc:
    case PgXid:
    case PgCid:
        return QMetaType::fromType<int>();
    case PgNumeric:
    case PgFloat4:
    case PgFloat8:
        return QMetaType::fromType<double>();
    case PgDate:
        return QMetaType::fromType<QDate>();
    default:
        return QMetaType::fromType<QString>();
    }
}

// Columns read here exactly as the driver reads them: all but times, date-times and bytes.
bool pgReadsColumn(Oid type) {
    switch (type) {
    case PgBytea:
    case PgAbstime:
    case PgReltime:
    case PgTime:
    case PgTimeTz:
    case PgTimestamp:
    case PgTimestampTz:
        return false;
    default:
        return true;
    }
}

QVariant PgKeptResult::data(int column) {
    if (!m_result || at() < 0 || column < 0 || column >= PQnfields(m_result))
        return {};
    const Oid type = PQftype(m_result, column);
    const QMetaType metaType = pgColumnType(type);
    if (PQgetisnull(m_result, at(), column))
        return QVariant(metaType, nullptr);
    const char* text = PQgetvalue(m_result, at(), column);
    switch (metaType.id()) {
    case QMetaType::Bool:
        return QVariant(text[0] == 't');
    case QMetaType::LongLong:
        // Signed only when negative, as the driver gives them.
        if (text[0] == '-')
            return QByteArray(text).toLongLong();
        return QByteArray(text).toULongLong();
    case QMetaType::Int:
        return QVariant(int(std::strtol(text, nullptr, 10)));
    case QMetaType::Double: {
        if (type == PgNumeric && numericalPrecisionPolicy() == QSql::HighPrecision)
            return QString::fromLatin1(text);
        bool ok = false;
        double value = QByteArray(text).toDouble(&ok);
        if (!ok) {
            if (qstricmp(text, "NaN") == 0)
                value = qQNaN();
            else if (qstricmp(text, "Infinity") == 0)
                value = qInf();
            else if (qstricmp(text, "-Infinity") == 0)
                value = -qInf();
            else
                return {};
        }
        if (type == PgNumeric && numericalPrecisionPolicy() == QSql::LowPrecisionInt64)
            return QVariant(qlonglong(value));
        if (type == PgNumeric && numericalPrecisionPolicy() == QSql::LowPrecisionInt32)
            return QVariant(int(value));
        return QVariant(value);
    }
    case QMetaType::QDate:
        return QVariant(QDate::fromString(QString::fromLatin1(text), Qt::ISODate));
    default:
        return QString::fromUtf8(text);
    }
}

QSqlRecord PgKeptResult::record() const {
    QSqlRecord record;
    if (!m_result || !isActive() || !isSelect())
        return record;
    const int count = PQnfields(m_result);
    const auto sameColumns = [&] {
        if (m_recordColumns.size() != size_t(count))
            return false;
        for (int c = 0; c < count; ++c) {
            const Column& k = m_recordColumns[size_t(c)];
            if (k.type != PQftype(m_result, c) || k.size != PQfsize(m_result, c) ||
                k.modifier != PQfmod(m_result, c) || k.name != PQfname(m_result, c))
                return false;
        }
        return true;
    };
    if (count > 0 && sameColumns())
        return m_record;
    m_recordColumns.clear();
    for (int c = 0; c < count; ++c)
        m_recordColumns.push_back(Column{QByteArray(PQfname(m_result, c)), PQftype(m_result, c),
                                         PQfsize(m_result, c), PQfmod(m_result, c)});
    for (int c = 0; c < count; ++c) {
        const Oid type = PQftype(m_result, c);
        QSqlField field(QString::fromUtf8(PQfname(m_result, c)), pgColumnType(type));
        // Length and precision as the driver gives them (a NUMERIC(19,4) is told by them).
        constexpr int VarHeader = 4;
        int length = PQfsize(m_result, c);
        int precision = PQfmod(m_result, c);
        if (type == PgNumeric) {
            if (precision != -1) {
                length = precision >> 16;
                precision = (precision - VarHeader) & 0xffff;
            }
        } else if (type == PgBit || type == PgVarbit) {
            length = precision;
            precision = -1;
        } else if (length == -1 && precision >= VarHeader) {
            length = precision - VarHeader;
            precision = -1;
        }
        field.setLength(length);
        field.setPrecision(precision);
        field.setSqlType(int(type));
        record.append(field);
    }
    m_record = record;
    return record;
}

// A value as the text the driver would have sent for it; false for a value the driver sends
// otherwise (a time, a date-time, bytes, ...): that run takes the driver's way.
bool pgValueText(const QVariant& v, QByteArray& text) {
    if (isIntegerType(v.typeId())) {
        // Its digits written straight into the bytes (no QString between).
        text = v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong
                   ? QByteArray::number(v.toULongLong())
                   : QByteArray::number(v.toLongLong());
        return true;
    }
    switch (v.typeId()) {
    case QMetaType::QString:
        text = static_cast<const QString*>(v.constData())->toUtf8();
        return true;
    case QMetaType::Double: {
        const double d = v.toDouble();
        if (qIsNaN(d))
            text = "NaN";
        else if (qIsInf(d))
            text = d < 0 ? "-Infinity" : "Infinity";
        else
            text = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
        return true;
    }
    case QMetaType::QDate: {
        // YYYY-MM-DD written directly (a posting binds a date in most of its statements); a
        // year of other than four digits goes through Qt's ISO text, as before.
        const QDate* d = static_cast<const QDate*>(v.constData());
        int year = 0, month = 0, day = 0;
        d->getDate(&year, &month, &day);
        if (!d->isValid() || year < 1000 || year > 9999) {
            text = d->toString(Qt::ISODate).toLatin1();
            return true;
        }
        text.resize(10);
        char* p = text.data();
        for (int i = 3; i >= 0; --i, year /= 10)
            p[i] = char('0' + year % 10);
        p[4] = p[7] = '-';
        p[5] = char('0' + month / 10);
        p[6] = char('0' + month % 10);
        p[8] = char('0' + day / 10);
        p[9] = char('0' + day % 10);
        return true;
    }
    default:
        return false;
    }
}

// The statement's text with each "?" outside quotes numbered as the server wants ($1, $2,
// ...), as the driver numbers them; nothing for a text with named placeholders, unless `names`
// is given: each ":name" is then numbered as the driver numbers it (each place its own number,
// in their order) and its name (with its colon) appended to `names`; nothing for a text with
// both kinds.
std::optional<QByteArray> pgNumberedText(const QString& sql, QStringList* names = nullptr) {
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    int n = 0;
    bool positional = false;
    auto nameChar = [&](qsizetype i) {
        return i < sql.size() && (sql.at(i).isLetterOrNumber() || sql.at(i) == QLatin1Char('_'));
    };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar ch = sql.at(i);
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            out += ch;
        } else if (ch == QLatin1Char('?')) {
            positional = true;
            out += QLatin1Char('$') + QString::number(++n);
        } else if (ch == QLatin1Char(':') && nameChar(i + 1) &&
                   (i == 0 || sql.at(i - 1) != QLatin1Char(':'))) {
            if (!names)
                return std::nullopt;
            qsizetype end = i + 1;
            while (nameChar(end))
                ++end;
            names->append(sql.mid(i, end - i));
            out += QLatin1Char('$') + QString::number(++n);
            i = end - 1;
        } else {
            if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`'))
                quote = ch;
            out += ch;
        }
    }
    if (positional && names && !names->isEmpty())
        return std::nullopt;
    return out.toUtf8();
}

struct PgKept {
    QByteArray name;
    bool driverOnly = false; // a column the driver reads otherwise, or named placeholders
    std::unique_ptr<QSqlQuery> rows;
    PgKeptResult* result = nullptr; // owned by rows
};

// A write sent in pipeline mode whose answer is not read yet.
struct PgPending {
    QString sql;
    std::function<void(int)> check;
    bool flushed = false; // the server was asked to send the answers up to it once it is done
};

struct PgStatements {
    PGconn* handle = nullptr;
    const QSqlDriver* driver = nullptr;
    QHash<QString, std::shared_ptr<PgKept>> statements;
    int made = 0;
    // The texts run as the session's unnamed statement (execOncePg), described on their first
    // run: whether their columns are all read here.
    QHash<QString, bool> onceReadHere;
    // The writes sent without waiting for their answers: the connection is in pipeline mode
    // while there is one.
    std::vector<PgPending> pending;
};

// Writes sent without waiting before their answers are read anyway: the answers wait in the
// socket, so the server never blocks on a full buffer while the program keeps sending.
constexpr size_t MaxPendingWrites = 256;

KeptTable<PgStatements>& pgStatementsTable() {
    static auto* table = new KeptTable<PgStatements>;
    return *table;
}

// The kept statements of the connection; nothing when the driver gives no client handle.
std::shared_ptr<PgStatements> pgKeptOf(Connection& c) {
    std::shared_ptr<PgStatements> kept = pgStatementsTable().of(&c);
    if (kept)
        return kept;
    QSqlDatabase db = c.database();
    const QVariant h = db.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "pg_conn*") != 0)
        return nullptr;
    kept = std::make_shared<PgStatements>();
    kept->handle = *static_cast<PGconn* const*>(h.constData());
    kept->driver = db.driver();
    pgStatementsTable().keep(&c, kept);
    return kept;
}

// The driver's own error text: the server's message, then its state code.
Error pgError(PGconn* handle, PGresult* result, const QString& sql) {
    QString text;
    if (result)
        text = QString::fromUtf8(PQresultErrorMessage(result));
    if (text.trimmed().isEmpty())
        text = QString::fromUtf8(PQerrorMessage(handle));
    if (result)
        text += QStringLiteral("(%1)").arg(
            QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE)));
    return Error(msg("common.databaseErrorStatement").arg(text.trimmed(), sql.simplified()));
}

[[noreturn]] void pgFail(PGconn* handle, PGresult* result, const QString& sql) {
    Error e = pgError(handle, result, sql);
    if (result)
        PQclear(result);
    throw e;
}

// One statement's answer in pipeline mode, the empty result that ends it read too.
PGresult* pgAnswer(PGconn* h) {
    PGresult* r = PQgetResult(h);
    if (r)
        while (PGresult* more = PQgetResult(h))
            PQclear(more);
    return r;
}

// Reads the answer of every pending write in its order, its check run with its row count while
// nothing has failed; `failure` keeps the first failure (the server's or a check's).
void pgReadAnswers(PGconn* h, std::vector<PgPending>& pending, std::exception_ptr& failure) {
    for (PgPending& p : pending) {
        PGresult* r = pgAnswer(h);
        const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            if (p.check && !failure) {
                try {
                    p.check(QByteArray(PQcmdTuples(r)).toInt());
                } catch (...) {
                    failure = std::current_exception();
                }
            }
        } else if (status != PGRES_PIPELINE_ABORTED && !failure) {
            failure = std::make_exception_ptr(pgError(h, r, p.sql));
        }
        if (r)
            PQclear(r);
    }
}

// Ends the pipeline: a sync, then the answer of every pending write in its order (its check run
// with its row count while nothing has failed), then the answers of the `n` statements sent
// after them, whose texts `reads` names, which are returned in their order. Every answer is
// read and the connection leaves pipeline mode before the first failure (the server's or a
// check's) throws.
std::vector<PGresult*> pgCollectReads(PgStatements& k, const QString* reads, size_t n) {
    PGconn* h = k.handle;
    std::vector<PgPending> pending;
    pending.swap(k.pending);
    std::exception_ptr failure;
    auto failWith = [&](std::exception_ptr e) {
        if (!failure)
            failure = std::move(e);
    };
    const bool synced = PQpipelineSync(h) == 1;
    if (!synced)
        failWith(
            std::make_exception_ptr(pgError(h, nullptr, pending.empty() ? *reads : pending[0].sql)));
    std::vector<PGresult*> results(n, nullptr);
    if (synced) {
        pgReadAnswers(h, pending, failure);
        for (size_t i = 0; i < n; ++i) {
            PGresult* r = pgAnswer(h);
            const ExecStatusType status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
            if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
                results[i] = r;
            } else {
                if (status != PGRES_PIPELINE_ABORTED)
                    failWith(std::make_exception_ptr(pgError(h, r, reads[i])));
                if (r)
                    PQclear(r);
            }
        }
        if (PGresult* sync = PQgetResult(h))
            PQclear(sync);
    }
    if (PQexitPipelineMode(h) != 1) {
        while (PGresult* r = PQgetResult(h))
            PQclear(r);
        if (PQexitPipelineMode(h) != 1)
            failWith(std::make_exception_ptr(
                pgError(h, nullptr, n > 0 ? *reads : QStringLiteral("SYNC"))));
    }
    if (failure) {
        for (PGresult* r : results)
            if (r)
                PQclear(r);
        std::rethrow_exception(failure);
    }
    return results;
}

// pgCollectReads of the pending writes and, when `read` names it, the statement sent last.
PGresult* pgCollect(PgStatements& k, const QString* read) {
    const std::vector<PGresult*> results = pgCollectReads(k, read, read ? 1 : 0);
    return results.empty() ? nullptr : results.front();
}

// Reads the answers of the pending writes up to the last one with a check and runs their
// checks, the pipeline left open (a statement sent next goes in it, the answers of the writes
// after that one stay pending): each checked write asked the server to send the answers so
// far once it was done (pgSendDeferred), so the answers of writes the server has done wait in
// the socket already. On a failure the pipeline is ended as pgCollect ends it, and the
// failure thrown.
void pgAnswerPending(PgStatements& k) {
    const auto lastChecked = std::find_if(k.pending.rbegin(), k.pending.rend(),
                                          [](const PgPending& p) { return bool(p.check); });
    const auto through = lastChecked.base();
    if (through != k.pending.begin() && !std::prev(through)->flushed) {
        PQsendFlushRequest(k.handle);
        PQflush(k.handle);
    }
    std::vector<PgPending> pending(std::make_move_iterator(k.pending.begin()),
                                   std::make_move_iterator(through));
    k.pending.erase(k.pending.begin(), through);
    std::exception_ptr failure;
    pgReadAnswers(k.handle, pending, failure);
    if (failure) {
        try {
            pgCollect(k, nullptr);
        } catch (...) {
        }
        std::rethrow_exception(failure);
    }
}

// The kept statement of `sql`, prepared on its first run (the pipeline's answers read first:
// a statement is not prepared in pipeline mode); nothing when the text has named placeholders.
PgKept* pgKeptStatement(PgStatements& k, const QString& sql, int& roundTrips) {
    if (const auto it = k.statements.constFind(sql); it != k.statements.constEnd() && *it)
        return it->get();
    if (!k.pending.empty()) {
        ++roundTrips;
        pgCollect(k, nullptr);
    }
    PGconn* handle = k.handle;
    auto made = std::make_shared<PgKept>();
    const std::optional<QByteArray> text = pgNumberedText(sql);
    if (!text) {
        made->driverOnly = true;
    } else {
        made->name = "orvel_kept_" + QByteArray::number(++k.made);
        ++roundTrips;
        PGresult* prepared =
            PQprepare(handle, made->name.constData(), text->constData(), 0, nullptr);
        if (PQresultStatus(prepared) != PGRES_COMMAND_OK)
            pgFail(handle, prepared, sql);
        PQclear(prepared);
        ++roundTrips;
        PGresult* described = PQdescribePrepared(handle, made->name.constData());
        if (PQresultStatus(described) != PGRES_COMMAND_OK)
            pgFail(handle, described, sql);
        for (int col = 0; col < PQnfields(described); ++col)
            if (!pgReadsColumn(PQftype(described, col)))
                made->driverOnly = true;
        PQclear(described);
        auto* result = new PgKeptResult(k.driver);
        made->rows = std::make_unique<QSqlQuery>(result);
        made->result = result;
    }
    k.statements.insert(sql, made);
    return made.get();
}

// The values of a run as the server's text parameters; false when one is sent otherwise by
// the driver (the run then takes the driver's way).
bool pgParams(Connection& c, const QVariantList& values, std::vector<QByteArray>& texts,
              std::vector<const char*>& params) {
    texts.assign(values.size(), QByteArray());
    params.assign(values.size(), nullptr);
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant v = c.bindable(values[i]);
        if (bindsNull(v))
            continue;
        if (!pgValueText(v, texts[i]))
            return false;
        params[i] = texts[i].constData();
    }
    return true;
}

// Sends a statement without waiting for its answer, entering pipeline mode; false when it must
// run at once instead (a connection not idle). `prepared`: `name` is a kept statement's, else
// the text itself (numbered, with its values in `params`). The caller reads the answer or queues it
// as pending.
bool pgSend(PgStatements& k, const char* name, const std::vector<const char*>& params,
            const QString& sql, bool prepared) {
    PGconn* handle = k.handle;
    if (k.pending.empty() && PQpipelineStatus(handle) == PQ_PIPELINE_OFF &&
        PQenterPipelineMode(handle) != 1)
        return false;
    const int sent = prepared ? PQsendQueryPrepared(handle, name, int(params.size()), params.data(),
                                                    nullptr, nullptr, 0)
                              : PQsendQueryParams(handle, name, int(params.size()), nullptr,
                                                  params.data(), nullptr, nullptr, 0);
    if (sent != 1) {
        if (k.pending.empty()) {
            PQexitPipelineMode(handle);
            return false;
        }
        try {
            pgCollect(k, nullptr);
        } catch (...) {
        }
        pgFail(handle, nullptr, sql);
    }
    // The server starts on it while the program goes on.
    PQflush(handle);
    return true;
}

// pgSend of a write whose answer waits among the pending ones.
bool pgSendDeferred(PgStatements& k, const char* name, const std::vector<const char*>& params,
                    const QString& sql, std::function<void(int)>& check, bool prepared) {
    // The answers of checked writes are sent by the server as soon as the last of a run of
    // them is done (a flush request before the first unchecked write after them), with every
    // answer before: the commit then finds them waiting (see pgAnswerPending). A run that a
    // read ends needs none (its sync sends them). The answers of the others come with the next
    // sync: the server sends no message a write alone, and each message it sends wakes the
    // program.
    if (!check && !k.pending.empty() && k.pending.back().check && !k.pending.back().flushed) {
        PQsendFlushRequest(k.handle);
        k.pending.back().flushed = true;
    }
    if (!pgSend(k, name, params, sql, prepared))
        return false;
    k.pending.push_back({sql, std::move(check)});
    return true;
}

// Sends BEGIN without waiting for its answer, which comes with the next statement that waits;
// false when the connection is not idle (a query of the driver still reading) or holds writes
// already.
bool pgBeginDeferred(Connection& c) {
    const std::shared_ptr<PgStatements> kept = pgKeptOf(c);
    if (!kept || !kept->pending.empty() || PQtransactionStatus(kept->handle) != PQTRANS_IDLE)
        return false;
    std::function<void(int)> none;
    return pgSendDeferred(*kept, "BEGIN", {}, QStringLiteral("BEGIN"), none, false);
}

// The kept statement of `sql` run with `values` (made bindable) on the connection's own
// PostgreSQL session; nothing when the driver gives no client handle or this run takes the
// driver's way. Writes sent without waiting go in the same round trip, their answers read
// first. `roundTrips` gets the waits on the server made, also when it throws.
QSqlQuery* execKeptPg(Connection& c, const QString& sql, const QVariantList& values,
                      int& roundTrips) {
    roundTrips = 0;
    std::shared_ptr<PgStatements> kept = pgKeptOf(c);
    if (!kept)
        return nullptr;
    PGconn* handle = kept->handle;
    PgKept* statement = pgKeptStatement(*kept, sql, roundTrips);
    if (statement->driverOnly)
        return nullptr;
    std::vector<QByteArray> texts;
    std::vector<const char*> params;
    if (!pgParams(c, values, texts, params))
        return nullptr;
    ++roundTrips;
    statement->rows->finish();
    PGresult* result = nullptr;
    if (!kept->pending.empty()) {
        pgSend(*kept, statement->name.constData(), params, sql, true);
        result = pgCollect(*kept, &sql);
    } else {
        result = PQexecPrepared(handle, statement->name.constData(), int(params.size()),
                                params.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            pgFail(handle, result, sql);
    }
    statement->result->take(result);
    return statement->rows.get();
}

// Texts whose description a connection keeps (execOncePg); past that many all are forgotten.
constexpr qsizetype MaxOnceTexts = 2000;

// Parses `text` as the session's unnamed statement and describes its columns, in one round trip
// with the answers of the writes sent without waiting (read first, as pgCollect reads them);
// returns whether the driver reads none of its columns otherwise, nothing when the connection
// is not idle (a query of the driver still reading; nothing was sent). Throws the server's
// refusal of the text as the driver gives it.
std::optional<bool> pgDescribeOnce(PgStatements& k, const QByteArray& text, const QString& sql,
                                   int& roundTrips) {
    PGconn* handle = k.handle;
    if (k.pending.empty() && PQpipelineStatus(handle) == PQ_PIPELINE_OFF &&
        PQenterPipelineMode(handle) != 1)
        return std::nullopt;
    ++roundTrips;
    auto failSending = [&] {
        try {
            pgCollect(k, nullptr);
        } catch (...) {
        }
        pgFail(handle, nullptr, sql);
    };
    if (PQsendPrepare(handle, "", text.constData(), 0, nullptr) != 1)
        failSending();
    // The parse answers as a write sent ahead: its refusal is the text's.
    k.pending.push_back({sql, {}});
    if (PQsendDescribePrepared(handle, "") != 1)
        failSending();
    PGresult* described = pgCollect(k, &sql);
    bool readHere = true;
    for (int col = 0; col < PQnfields(described); ++col)
        if (!pgReadsColumn(PQftype(described, col)))
            readHere = false;
    PQclear(described);
    return readHere;
}

// A statement run once as the session's unnamed statement, `values` (made bindable) sent as a
// kept statement's, or the values `named` gives its ":name" placeholders (none: NULL): the
// server parses and plans it once for these values and keeps nothing, in one round trip where
// the driver takes three (it prepares the text, runs it with the values written into an
// EXECUTE and drops it). Its rows come behind a QSqlQuery as a kept statement's. The
// connection's first run of a text describes its columns first (a round trip more). Nothing is
// returned (the run takes the driver's way) when the driver gives no client handle, a value or
// column is one the driver sends or reads otherwise, the text has named placeholders without
// `named`, or the connection is not idle. Writes sent without waiting go in the same round
// trip, their answers read first. `roundTrips` gets the waits on the server made, also when it
// throws or returns nothing.
std::optional<QSqlQuery> pgRunOnce(Connection& c, const QString& sql, const QVariantList& values,
                                   const QVariantMap* named, int& roundTrips) {
    roundTrips = 0;
    std::shared_ptr<PgStatements> kept = pgKeptOf(c);
    if (!kept)
        return std::nullopt;
    QStringList names;
    const std::optional<QByteArray> text = pgNumberedText(sql, named ? &names : nullptr);
    if (!text)
        return std::nullopt;
    QVariantList byName;
    if (named)
        for (const QString& name : std::as_const(names))
            byName.append(named->value(named->contains(name.mid(1)) ? name.mid(1) : name));
    std::vector<QByteArray> texts;
    std::vector<const char*> params;
    if (!pgParams(c, named ? byName : values, texts, params))
        return std::nullopt;
    PGconn* handle = kept->handle;
    auto known = kept->onceReadHere.constFind(sql);
    const bool describedNow = known == kept->onceReadHere.constEnd();
    if (describedNow) {
        const std::optional<bool> readHere = pgDescribeOnce(*kept, *text, sql, roundTrips);
        if (!readHere)
            return std::nullopt;
        if (kept->onceReadHere.size() >= MaxOnceTexts)
            kept->onceReadHere.clear();
        known = kept->onceReadHere.insert(sql, *readHere);
    }
    if (!*known)
        return std::nullopt;
    ++roundTrips;
    PGresult* result = nullptr;
    if (!kept->pending.empty()) {
        pgSend(*kept, text->constData(), params, sql, false);
        result = pgCollect(*kept, &sql);
    } else {
        result = describedNow ? PQexecPrepared(handle, "", int(params.size()), params.data(),
                                               nullptr, nullptr, 0)
                              : PQexecParams(handle, text->constData(), int(params.size()), nullptr,
                                             params.data(), nullptr, nullptr, 0);
        const ExecStatusType status = PQresultStatus(result);
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
            pgFail(handle, result, sql);
    }
    for (int col = 0; col < PQnfields(result); ++col) {
        if (pgReadsColumn(PQftype(result, col)))
            continue;
        // The text's columns changed since it was described (its table was altered): a read
        // runs again the driver's way, anything else is refused as a kept statement is.
        kept->onceReadHere.insert(sql, false);
        const bool read = qstrncmp(PQcmdStatus(result), "SELECT", 6) == 0;
        PQclear(result);
        if (read)
            return std::nullopt;
        throw Error(
            msg("common.databaseErrorStatement")
                .arg(QStringLiteral("cached plan must not change result type"), sql.simplified()));
    }
    auto* rows = new PgKeptResult(kept->driver);
    QSqlQuery q(rows);
    rows->take(result);
    return q;
}

// pgRunOnce, its waits on the server given to `count` once it returned or threw (those of a
// run that takes the driver's way are left in `roundTrips` for the driver's to add to).
std::optional<QSqlQuery> execOncePg(Connection& c, const QString& sql, const QVariantList& values,
                                    const QVariantMap* named, int& roundTrips,
                                    const std::function<void(int)>& count) {
    std::optional<QSqlQuery> once;
    try {
        once = pgRunOnce(c, sql, values, named, roundTrips);
    } catch (...) {
        count(roundTrips);
        throw;
    }
    if (once)
        count(roundTrips);
    return once;
}

// Connection::readTogether on the connection's own PostgreSQL session: every statement sent in
// one pipeline after the writes sent without waiting, then one sync; false (nothing sent) when
// the driver gives no client handle or a statement or value takes the driver's way.
// `roundTrips` gets the waits on the server made, also when it throws.
bool readKeptTogetherPg(Connection& c, const std::vector<KeptRead>& reads,
                        std::vector<int>& roundTrips) {
    roundTrips.assign(reads.size(), 0);
    std::shared_ptr<PgStatements> kept = pgKeptOf(c);
    if (!kept)
        return false;
    // Prepared first (the pipeline's answers read before a statement is prepared), then sent.
    std::vector<PgKept*> statements;
    std::vector<std::vector<QByteArray>> texts(reads.size());
    std::vector<std::vector<const char*>> params(reads.size());
    for (size_t i = 0; i < reads.size(); ++i) {
        PgKept* statement = pgKeptStatement(*kept, reads[i].sql, roundTrips[i]);
        if (statement->driverOnly || !pgParams(c, reads[i].params, texts[i], params[i]))
            return false;
        statements.push_back(statement);
    }
    PGconn* handle = kept->handle;
    if (kept->pending.empty() && PQpipelineStatus(handle) == PQ_PIPELINE_OFF &&
        PQenterPipelineMode(handle) != 1)
        return false;
    std::vector<QString> sent;
    sent.reserve(reads.size());
    for (size_t i = 0; i < reads.size(); ++i) {
        if (PQsendQueryPrepared(handle, statements[i]->name.constData(), int(params[i].size()),
                                params[i].data(), nullptr, nullptr, 0) != 1) {
            const Error e = pgError(handle, nullptr, reads[i].sql);
            try {
                for (PGresult* r : pgCollectReads(*kept, sent.data(), sent.size()))
                    PQclear(r);
            } catch (...) {
            }
            throw e;
        }
        sent.push_back(reads[i].sql);
    }
    if (!reads.empty())
        ++roundTrips[0];
    const std::vector<PGresult*> results = pgCollectReads(*kept, sent.data(), sent.size());
    // Each statement's rows behind a query of their own (a text may come twice); a `read` that
    // throws leaves the later rows unread, and they go.
    std::vector<std::unique_ptr<QSqlQuery>> queries;
    for (PGresult* r : results) {
        auto* result = new PgKeptResult(kept->driver);
        result->take(r);
        queries.push_back(std::make_unique<QSqlQuery>(result));
    }
    for (size_t i = 0; i < reads.size(); ++i)
        if (reads[i].read)
            reads[i].read(*queries[i]);
    return true;
}

} // namespace
#endif

// The reader handles of a connection that hold no statement: a statement begun on one of
// them sees the database as it is now.
struct ReaderPool {
    static constexpr int MaxIdle = 4;
    QString base;
    ConnectionString cs;
    QStringList idle;
    int made = 0;

    ~ReaderPool() {
        for (const QString& name : std::as_const(idle))
            dropHandle(name);
    }
    QString take() {
        if (!idle.isEmpty())
            return idle.takeLast();
        const QString name = base + QStringLiteral("-reader-%1").arg(++made);
        openHandle(name, cs);
        return name;
    }
    void giveBack(const QString& name) {
        if (idle.size() < MaxIdle)
            idle.append(name);
        else
            dropHandle(name);
    }
};

RowReader::~RowReader() {
    giveBack();
}

void RowReader::giveBack() {
    if (m_done)
        return;
    m_done = true;
    m_query.finish();
    m_query = QSqlQuery();
    if (m_handle.isEmpty())
        return;
    if (const std::shared_ptr<ReaderPool> pool = m_pool.lock())
        pool->giveBack(m_handle);
    else
        dropHandle(m_handle);
}

bool RowReader::next() {
    if (m_done)
        return false;
    if (!m_query.isActive()) {
        // The handle closed under the reader: the rows not read are not "no rows".
        giveBack();
        throw Error(msg("connection.closedWhileReading"));
    }
    if (m_query.next())
        return true;
    const QSqlError e = m_query.lastError();
    giveBack();
    if (e.isValid())
        throw Error(msg("connection.databaseErrorWhileReading")
                        .arg((e.databaseText().isEmpty() ? e.text() : e.databaseText()).trimmed()));
    return false;
}

namespace {
// A Qt handle name no other connection of the process has.
QString newHandleName() {
    return QStringLiteral("orvel-%1").arg(counter.fetchAndAddRelaxed(1));
}
} // namespace

Connection::Connection() : m_name(newHandleName()) {}

Connection::Connection(const QString& connectionString) : Connection() {
    m_connectionString = connectionString;
}

Connection::~Connection() {
    close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

void Connection::setConnectionString(const QString& connectionString) {
    if (connectionString == m_connectionString)
        return;
    close();
    m_connectionString = connectionString;
    m_engine.reset();
}

Engine Connection::engine() const {
    // Every bound amount asks for the dialect: the string is parsed once.
    if (!m_engine)
        m_engine = parsed().engine();
    return *m_engine;
}

const SqlDialect& Connection::dialect() const {
    return SqlDialect::forEngine(engine());
}

bool Connection::isOpen() const {
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

void Connection::open() {
    if (isOpen())
        return;
    // Statements kept on a handle that closed without close() went with it.
    sqliteStatementsTable().drop(this);
#ifdef ORVEL_HAVE_LIBPQ
    pgStatementsTable().drop(this);
#endif
    if (const QString kept =
            engine() == Engine::PostgreSQL ? takeIdleHandle(m_connectionString) : QString();
        !kept.isEmpty()) {
        if (QSqlDatabase::contains(m_name))
            QSqlDatabase::removeDatabase(m_name);
        m_name = kept;
    } else {
        openHandle(m_name, parsed());
    }
    m_depth = 0;
    m_rollbackOnly = false;
    m_driverQueryMayBeCurrent = true;
}

bool Connection::keepIdle(QSqlDatabase& db) {
    if (engine() != Engine::PostgreSQL || m_depth > 0 || !QCoreApplication::instance() ||
        db.driver()->thread() != QThread::currentThread())
        return false;
    // What a session of the program may hold beyond its transactions goes now, as a closed
    // connection's would: cursors, prepared statements (the driver's and the kept ones, whose
    // names each connection numbers from one), session locks, temporary tables, and the
    // catalog's search path (the next owner may name no catalog). The other settings stay; the
    // next owner sets its own again (SqlDialect::afterOpen).
    const QString reset =
        QStringLiteral("CLOSE ALL; DEALLOCATE ALL; SELECT pg_advisory_unlock_all(); DISCARD TEMP; "
                       "RESET search_path");
    // Not counted, as the statements that open a connection are not.
    QSqlQuery q(db);
    if (!q.exec(reset))
        return false;
    q.finish();
    q = QSqlQuery();
    keepIdleHandle(m_connectionString, m_name, db.driver());
    m_name = newHandleName();
    return true;
}

void Connection::close() {
    discardDeferred();
    m_readers.reset();
    m_prepared.clear();
    sqliteStatementsTable().drop(this);
#ifdef ORVEL_HAVE_LIBPQ
    pgStatementsTable().drop(this);
#endif
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen()) {
            if (m_depth > 0)
                db.rollback();
            if (!keepIdle(db))
                db.close();
        }
    }
    m_depth = 0;
    m_rollbackOnly = false;
}

QSqlDatabase Connection::database() {
    m_driverQueryMayBeCurrent = true;
    return transactionDatabase();
}

QSqlDatabase Connection::transactionDatabase() {
    open();
    // The driver's statements wait for the writes sent ahead of them.
    collectDeferred();
    return QSqlDatabase::database(m_name, false);
}

QVariant Connection::bindable(const QVariant& value) const {
    if (value.typeId() == QMetaType::Bool)
        return value.isNull() ? QVariant(QMetaType::fromType<int>())
                              : QVariant(value.toBool() ? 1 : 0);
    if (value.typeId() == qMetaTypeId<Currency>())
        return dialect().moneyValue(value.value<Currency>());
    return value;
}

void Connection::count(const QString& sql, int roundTrips) const {
    statementsSent.fetch_add(1, std::memory_order_relaxed);
    roundTripsMade.fetch_add(engine() == Engine::SQLite ? 1 : roundTrips,
                             std::memory_order_relaxed);
    if (tallyOn.load(std::memory_order_relaxed)) {
        StatementTally& t = statementTallyTable();
        QMutexLocker lock(&t.mutex);
        StatementCounts& c = t.counts[sql.simplified()];
        ++c.statements;
        c.roundTrips += engine() == Engine::SQLite ? 1 : roundTrips;
    }
}

StatementCounts Connection::statementCounts() {
    return {statementsSent.load(std::memory_order_relaxed),
            roundTripsMade.load(std::memory_order_relaxed)};
}

void Connection::setTallyStatements(bool on) {
    tallyOn.store(on, std::memory_order_relaxed);
}

void Connection::clearStatementTally() {
    StatementTally& t = statementTallyTable();
    QMutexLocker lock(&t.mutex);
    t.counts.clear();
}

QList<QPair<QString, StatementCounts>> Connection::statementTally() {
    StatementTally& t = statementTallyTable();
    QMutexLocker lock(&t.mutex);
    QList<QPair<QString, StatementCounts>> list;
    for (auto it = t.counts.begin(); it != t.counts.end(); ++it)
        list.append({it.key(), it.value()});
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
        return a.second.statements > b.second.statements;
    });
    return list;
}

void Connection::fail(const QSqlQuery& q, const QString& sql) const {
    const QSqlError e = q.lastError();
    const QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    throw Error(msg("common.databaseErrorStatement").arg(text.trimmed(), sql.simplified()));
}

QSqlQuery Connection::exec(const QString& sql, const QVariantList& params) {
    int roundTrips = 0;
#ifdef ORVEL_HAVE_LIBPQ
    // A statement with values goes as one statement of the protocol, its values apart (without
    // values the driver sends the text alone: one round trip already, and it may hold several
    // statements).
    if (!params.isEmpty() && engine() == Engine::PostgreSQL)
        if (std::optional<QSqlQuery> once =
                execOncePg(*this, sql, params, nullptr, roundTrips, [&](int n) { count(sql, n); }))
            return std::move(*once);
#endif
    QSqlQuery q(database());
    // With values the driver prepares the statement, runs it and drops it when q goes.
    count(sql, roundTrips + (params.isEmpty() ? 1 : 3));
    if (params.isEmpty()) {
        if (!q.exec(sql))
            fail(q, sql);
        return q;
    }
    if (!q.prepare(sql))
        fail(q, sql);
    for (const QVariant& p : params)
        q.addBindValue(bindable(p));
    if (!q.exec())
        fail(q, sql);
    return q;
}

QSqlQuery& Connection::queryPrepared(const QString& sql, const QVariantList& params) {
#ifdef ORVEL_HAVE_LIBPQ
    if (engine() == Engine::PostgreSQL) {
        int roundTrips = 0;
        QSqlQuery* kept = nullptr;
        try {
            kept = execKeptPg(*this, sql, params, roundTrips);
        } catch (...) {
            count(sql, roundTrips);
            throw;
        }
        if (kept) {
            count(sql, roundTrips);
            return *kept;
        }
    }
#endif
    // The driver's statement, kept or not, must not run while writes wait for their answers:
    // it would read them as its own.
    collectDeferred();
    m_driverQueryMayBeCurrent = true;
    auto it = m_prepared.find(sql);
    count(sql, it == m_prepared.end() ? 2 : 1);
    if (it == m_prepared.end()) {
        QSqlQuery q(database());
        q.setForwardOnly(true);
        if (!q.prepare(sql))
            fail(q, sql);
        it = m_prepared.insert(sql, q);
    }
    QSqlQuery& q = *it;
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, bindable(params[i]));
    if (!q.exec())
        fail(q, sql);
    return q;
}

namespace {

// execPrepared on SQLite: the kept statement of `sql`, its values bound, run once; nothing
// when the driver gives no engine handle.
std::optional<int> execKeptSqlite(Connection& c, const QString& sql, const QVariantList& params) {
    std::shared_ptr<SqliteStatements> kept = sqliteStatementsTable().of(&c);
    if (!kept) {
        const QVariant h = c.database().driver()->handle();
        if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
            return std::nullopt;
        kept = std::make_shared<SqliteStatements>();
        kept->handle = *static_cast<sqlite3* const*>(h.constData());
        sqliteStatementsTable().keep(&c, kept);
    }
    sqlite3* handle = kept->handle;
    c.countStatement(sql);
    auto failed = [&](sqlite3_stmt* s) {
        const QString text = QString::fromUtf8(sqlite3_errmsg(handle)).trimmed();
        if (s)
            sqlite3_reset(s);
        throw Error(msg("common.databaseErrorStatement").arg(text, sql.simplified()));
    };
    sqlite3_stmt*& s = kept->statements[sql];
    if (!s) {
        const QByteArray text = sql.toUtf8();
        const char* tail = nullptr;
        if (sqlite3_prepare_v3(handle, text.constData(), int(text.size()),
                               SQLITE_PREPARE_PERSISTENT, &s, &tail) != SQLITE_OK) {
            s = nullptr;
            kept->statements.remove(sql);
            failed(nullptr);
        }
        if (!s || !QByteArray(tail).trimmed().isEmpty()) {
            // No statement, or more than one: refused as the driver refuses them.
            sqlite3_finalize(s);
            s = nullptr;
            kept->statements.remove(sql);
            throw Error(msg("common.databaseErrorStatement")
                            .arg(QStringLiteral("Unable to execute multiple statements at a time"),
                                 sql.simplified()));
        }
    }
    sqlite3_stmt* statement = s;
    if (sqlite3_bind_parameter_count(statement) != params.size())
        throw Error(msg("common.databaseErrorStatement")
                        .arg(QStringLiteral("Parameter count mismatch"), sql.simplified()));
    for (int i = 0; i < params.size(); ++i)
        if (bindSqliteValue(statement, i + 1, c.bindable(params[i])) != SQLITE_OK)
            failed(statement);
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        failed(statement);
    const int changed = sqlite3_changes(handle);
    sqlite3_reset(statement);
    return changed;
}

} // namespace

int Connection::execPrepared(const QString& sql, const QVariantList& params) {
    if (engine() == Engine::SQLite)
        if (const std::optional<int> changed = execKeptSqlite(*this, sql, params))
            return *changed;
    QSqlQuery& q = queryPrepared(sql, params);
    const int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

// A QSqlQuery of the driver on this connection must be gone before a deferred write: when it
// ends, the driver reads the connection's results itself, which in pipeline mode waits for
// answers the server has not been asked to send.
void Connection::execDeferred(const QString& sql, const QVariantList& params,
                              std::function<void(int)> check) {
    check = rollbackOnlyOnRefusal(std::move(check));
#ifdef ORVEL_HAVE_LIBPQ
    if (engine() == Engine::PostgreSQL && m_depth > 0) {
        if (const std::shared_ptr<PgStatements> kept = pgKeptOf(*this)) {
            int roundTrips = 0;
            bool sent = false;
            try {
                const PgKept* statement = pgKeptStatement(*kept, sql, roundTrips);
                std::vector<QByteArray> texts;
                std::vector<const char*> values;
                if (!statement->driverOnly && pgParams(*this, params, texts, values))
                    sent = pgSendDeferred(*kept, statement->name.constData(), values, sql, check,
                                          true);
                if (sent && kept->pending.size() >= MaxPendingWrites) {
                    ++roundTrips;
                    pgCollect(*kept, nullptr);
                }
            } catch (...) {
                count(sql, roundTrips);
                throw;
            }
            if (sent) {
                count(sql, roundTrips);
                return;
            }
        }
    }
#endif
    const int changed = execPrepared(sql, params);
    if (check)
        check(changed);
}

void Connection::execWrite(Writes how, const QString& sql, const QVariantList& params,
                           std::function<void(int)> check) {
    if (how == Writes::Defer) {
        execDeferred(sql, params, std::move(check));
        return;
    }
    const int changed = execPrepared(sql, params);
    if (check)
        rollbackOnlyOnRefusal(std::move(check))(changed);
}

std::function<void(int)> Connection::rollbackOnlyOnRefusal(std::function<void(int)> check) {
    if (!check)
        return check;
    return [this, check = std::move(check)](int rows) {
        try {
            check(rows);
        } catch (...) {
            // The program refused what the server did: whatever the caller does with the
            // error, this transaction can only roll back.
            if (m_depth > 0)
                m_rollbackOnly = true;
            throw;
        }
    };
}

void Connection::collectDeferred() {
#ifdef ORVEL_HAVE_LIBPQ
    if (engine() != Engine::PostgreSQL)
        return;
    const std::shared_ptr<PgStatements> kept = pgStatementsTable().of(this);
    if (!kept || kept->pending.empty())
        return;
    roundTripsMade.fetch_add(1, std::memory_order_relaxed);
    pgCollect(*kept, nullptr);
#endif
}

void Connection::discardDeferred() {
    try {
        collectDeferred();
    } catch (...) {
        // The transaction rolls back: what went wrong in it changes nothing.
    }
}

namespace {

// The multi-row inserts of insertRows: each statement's text and values.
QList<std::pair<QString, QVariantList>> insertStatements(const QString& insertInto,
                                                         const QList<QVariantList>& rows) {
    // Rows a statement: a few texts to keep prepared, far below either engine's limit of bound
    // values.
    constexpr qsizetype RowsPerStatement = Connection::RowsPerInsert;
    QList<std::pair<QString, QVariantList>> statements;
    for (qsizetype from = 0; from < rows.size(); from += RowsPerStatement) {
        const qsizetype n = std::min(RowsPerStatement, rows.size() - from);
        const qsizetype columns = rows[from].size();
        QString group = QStringLiteral("(?");
        for (qsizetype c = 1; c < columns; ++c)
            group += QStringLiteral(", ?");
        group += QLatin1Char(')');
        QString sql = insertInto + QStringLiteral(" VALUES ") + group;
        QVariantList params;
        params.reserve(n * columns);
        for (qsizetype r = from; r < from + n; ++r) {
            if (rows[r].size() != columns)
                throw Error(msg("common.databaseErrorStatement")
                                .arg(QStringLiteral("Rows of different lengths"), insertInto));
            if (r > from)
                sql += QStringLiteral(", ") + group;
            params += rows[r];
        }
        statements.append({sql, params});
    }
    return statements;
}

} // namespace

int Connection::insertRows(const QString& insertInto, const QList<QVariantList>& rows) {
    int written = 0;
    for (const auto& [sql, params] : insertStatements(insertInto, rows))
        written += execPrepared(sql, params);
    return written;
}

void Connection::insertRowsDeferred(const QString& insertInto, const QList<QVariantList>& rows,
                                    std::function<void(int written, int carried)> check) {
    const int columns = rows.isEmpty() ? 1 : std::max<int>(1, int(rows.first().size()));
    for (const auto& [sql, params] : insertStatements(insertInto, rows)) {
        if (!check) {
            execDeferred(sql, params);
            continue;
        }
        const int carried = int(params.size()) / columns;
        execDeferred(sql, params, [check, carried](int written) { check(written, carried); });
    }
}

void Connection::insertRowsWrite(Writes how, const QString& insertInto,
                                 const QList<QVariantList>& rows,
                                 std::function<void(int written, int carried)> check) {
    if (how == Writes::Defer) {
        insertRowsDeferred(insertInto, rows, std::move(check));
        return;
    }
    const int written = insertRows(insertInto, rows);
    if (check)
        rollbackOnlyOnRefusal([&](int n) { check(n, int(rows.size())); })(written);
}

bool Connection::readPrepared(const QString& sql, const QVariantList& params,
                              const std::function<void(const QSqlQuery&)>& read) {
    QSqlQuery& q = queryPrepared(sql, params);
    const bool found = q.next();
    if (found && read)
        read(q);
    q.finish();
    return found;
}

void Connection::readTogether(const std::vector<KeptRead>& reads) {
    if (reads.empty())
        return;
#ifdef ORVEL_HAVE_LIBPQ
    if (engine() == Engine::PostgreSQL) {
        std::vector<int> roundTrips;
        bool together = false;
        try {
            together = readKeptTogetherPg(*this, reads, roundTrips);
        } catch (...) {
            for (size_t i = 0; i < reads.size(); ++i)
                count(reads[i].sql, roundTrips[i]);
            throw;
        }
        if (together) {
            for (size_t i = 0; i < reads.size(); ++i)
                count(reads[i].sql, roundTrips[i]);
            return;
        }
        // Prepared on the way, run one after the other.
        for (size_t i = 0; i < reads.size(); ++i)
            if (roundTrips[i] > 0)
                roundTripsMade.fetch_add(roundTrips[i], std::memory_order_relaxed);
    }
#endif
    for (const KeptRead& r : reads) {
        QSqlQuery& q = queryPrepared(r.sql, r.params);
        if (r.read)
            r.read(q);
        q.finish();
    }
}

QVariant Connection::scalarPrepared(const QString& sql, const QVariantList& params) {
    QVariant v;
    readPrepared(sql, params, [&](const QSqlQuery& q) { v = q.value(0); });
    return v;
}

QSqlQuery Connection::exec(const QString& sql, const QVariantMap& params) {
    int roundTrips = 0;
#ifdef ORVEL_HAVE_LIBPQ
    if (engine() == Engine::PostgreSQL)
        if (std::optional<QSqlQuery> once =
                execOncePg(*this, sql, {}, &params, roundTrips, [&](int n) { count(sql, n); }))
            return std::move(*once);
#endif
    QSqlQuery q(database());
    count(sql, roundTrips + 3);
    if (!q.prepare(sql))
        fail(q, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        q.bindValue(it.key().startsWith(QLatin1Char(':')) ? it.key() : QLatin1Char(':') + it.key(),
                    bindable(it.value()));
    if (!q.exec())
        fail(q, sql);
    return q;
}

std::unique_ptr<RowReader> Connection::readRows(const QString& sql, const QVariantList& params) {
    const SqlDialect& d = dialect();
    std::unique_ptr<RowReader> reader(new RowReader);
    int roundTrips = 0;
#ifdef ORVEL_HAVE_LIBPQ
    // Its rows are all read at once on PostgreSQL: one statement of the protocol, as exec sends
    // one with values.
    if (engine() == Engine::PostgreSQL)
        if (std::optional<QSqlQuery> once = execOncePg(*this, sql, params, nullptr, roundTrips,
                                                       [&](int n) { count(sql, n); })) {
            reader->m_query = std::move(*once);
            d.prepareRowReader(reader->m_query);
            return reader;
        }
#endif
    QSqlDatabase db = database();
    if (d.readsRowsOnOwnHandle()) {
        if (m_depth > 0) {
            reader->m_readNow = true;
        } else {
            if (!m_readers) {
                m_readers = std::make_shared<ReaderPool>();
                m_readers->base = m_name;
                m_readers->cs = parsed();
            }
            reader->m_handle = m_readers->take();
            reader->m_pool = m_readers;
            db = QSqlDatabase::database(reader->m_handle, false);
        }
    }
    reader->m_query = QSqlQuery(db);
    // The driver prepares the statement, runs it and drops it when the reader goes.
    count(sql, roundTrips + 3);
    QSqlQuery& q = reader->m_query;
    d.prepareRowReader(q);
    if (!q.prepare(sql))
        fail(q, sql);
    for (const QVariant& p : params)
        q.addBindValue(bindable(p));
    if (!q.exec())
        fail(q, sql);
    return reader;
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params) {
    QSqlQuery q = exec(sql, params);
    return q.next() ? q.value(0) : QVariant();
}

void Connection::executeBatch(const QString& sql) {
    QSqlDatabase db = database();
    count(sql, 1);
    dialect().executeBatch(db, dialect().expandTokens(sql));
}

void Connection::executeBatches(const QStringList& texts) {
    QSqlDatabase db = database();
    QStringList expanded;
    expanded.reserve(texts.size());
    for (const QString& text : texts)
        expanded << dialect().expandTokens(text);
    // Each on lines of its own, so that a line comment ends before the next one.
    const QString sql = expanded.join(QStringLiteral("\n;\n"));
    count(sql, 1);
    dialect().executeBatch(db, sql);
}

bool Connection::tableExists(const QString& table) {
    return scalar(dialect().tableExistsQuery(), {table}).isValid();
}

void Connection::truncateTable(const QString& table) {
    if (!isSafeIdentifier(table))
        throw Error(msg("common.invalidTableName").arg(table));
    exec(dialect().truncateStatement(table));
}

void Connection::begin(Writes how) {
    if (m_depth == 0) {
        QSqlDatabase db = transactionDatabase();
        Q_UNUSED(how)
        bool sent = false; // without waiting for its answer
#ifdef ORVEL_HAVE_LIBPQ
        sent = how == Writes::Defer && engine() == Engine::PostgreSQL &&
               !m_driverQueryMayBeCurrent && pgBeginDeferred(*this);
#endif
        count(QStringLiteral("BEGIN"), sent ? 0 : 1);
        if (!sent) {
            if (engine() == Engine::SQLite) {
                // Take the write lock at once: a deferred transaction that reads first and
                // writes later can fail when another session wrote meanwhile.
                dialect().executeBatch(db, QStringLiteral("BEGIN IMMEDIATE"));
            } else if (!db.transaction()) {
                throw Error(msg("connection.cannotBeginTransaction").arg(db.lastError().text()));
            }
            m_driverQueryMayBeCurrent = false;
        }
        m_rollbackOnly = false;
    }
    ++m_depth;
}

void Connection::commit() {
    if (m_depth == 0)
        throw Error(msg("connection.commitWithoutTransaction"));
    if (--m_depth > 0)
        return;
    if (m_rollbackOnly) {
        m_rollbackOnly = false;
        discardDeferred();
        QSqlDatabase db = transactionDatabase();
        count(QStringLiteral("COMMIT"), 1);
        db.rollback();
        m_driverQueryMayBeCurrent = false;
        throw Error(msg("connection.transactionRolledBack"));
    }
#ifdef ORVEL_HAVE_LIBPQ
    if (engine() == Engine::PostgreSQL)
        if (const std::shared_ptr<PgStatements> kept = pgStatementsTable().of(this);
            kept && !kept->pending.empty()) {
            // Writes whose answers nothing checks commit in the same round trip: a failed one
            // leaves the COMMIT unrun and the transaction is rolled back. Checked ones (and the
            // writes before them) are answered first, so a refused count never reaches a
            // COMMIT: their answers, sent by the server as each checked write was done, are
            // read before the COMMIT goes in the same pipeline (a wait only for writes the
            // server has not done yet).
            const bool checked = std::any_of(kept->pending.begin(), kept->pending.end(),
                                             [](const PgPending& p) { return bool(p.check); });
            const QString commitText = QStringLiteral("COMMIT");
            roundTripsMade.fetch_add(1, std::memory_order_relaxed);
            PGresult* committed = nullptr;
            try {
                if (checked)
                    pgAnswerPending(*kept);
                count(commitText, 0);
                if (!pgSend(*kept, "COMMIT", {}, commitText, false))
                    throw Error(msg("connection.cannotCommitTransaction")
                                    .arg(QString::fromUtf8(PQerrorMessage(kept->handle))));
                committed = pgCollect(*kept, &commitText);
            } catch (...) {
                discardDeferred();
                transactionDatabase().rollback();
                m_driverQueryMayBeCurrent = false;
                throw;
            }
            if (committed) {
                // A transaction the server had already given up answers COMMIT by rolling back.
                const bool done = qstrcmp(PQcmdStatus(committed), "COMMIT") == 0;
                PQclear(committed);
                if (!done)
                    throw Error(
                        msg("connection.cannotCommitTransaction").arg(QStringLiteral("ROLLBACK")));
                return;
            }
        }
#endif
    QSqlDatabase db = transactionDatabase();
    count(QStringLiteral("COMMIT"), 1);
    const bool committed = db.commit();
    m_driverQueryMayBeCurrent = false;
    if (!committed) {
        const QString text = db.lastError().text();
        db.rollback();
        throw Error(msg("connection.cannotCommitTransaction").arg(text));
    }
}

void Connection::rollback() {
    if (m_depth == 0)
        return;
    if (--m_depth > 0) {
        m_rollbackOnly = true;
        return;
    }
    m_rollbackOnly = false;
    discardDeferred();
    QSqlDatabase db = transactionDatabase();
    count(QStringLiteral("ROLLBACK"), 1);
    db.rollback();
    m_driverQueryMayBeCurrent = false;
}

bool Connection::catalogExists(const QString& connectionString) {
    const ConnectionString cs = ConnectionString::parse(connectionString);
    return SqlDialect::forEngine(cs.engine()).catalogExists(cs);
}

void Connection::closeIdleConnections() {
    closeIdleHandles();
}

bool Connection::catalogExists(Connection& beside, const QString& connectionString) {
    const ConnectionString cs = ConnectionString::parse(connectionString);
    return SqlDialect::forEngine(cs.engine()).catalogExistsBeside(beside, cs);
}

void Connection::createCatalog(const QString& connectionString) {
    const ConnectionString cs = ConnectionString::parse(connectionString);
    SqlDialect::forEngine(cs.engine()).createCatalog(cs);
}

void Connection::dropCatalog(const QString& connectionString) {
    const ConnectionString cs = ConnectionString::parse(connectionString);
    SqlDialect::forEngine(cs.engine()).dropCatalog(cs);
}

} // namespace orvel
