/*
 * Talks to a MySQL-protocol server through its C client library, and decides when such a
 * connection must run over TLS. Settings or a connection string become a RemoteServer, and a
 * RemoteConnection built from one connects at its first statement. Values go out as bound
 * parameters and results come back as text, turned into QVariants by column type. The open handle
 * and the cache of prepared statements are shared by the calls on a connection, and the statements
 * are closed before the handle. Failures are thrown as Error with the server, the database and the
 * statement in the text, except in rollback, which stays silent.
 */
#include "remote/remoteserver.h"

#include "foundation/connectionstring.h"
#include "foundation/defaultinfo.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "report/passwordstore.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QTime>
#include <QHostAddress>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <mutex>
#include <vector>

#include <errmsg.h>
#include <mysql.h>

namespace orvel::remote {

namespace {

const QString RemotePasswordFile = QStringLiteral("remote-password");
const QString MobilePasswordFile = QStringLiteral("mobile-password");

report::SmtpPasswordStore store(const QString& folder, const QString& file) {
    return report::SmtpPasswordStore(folder, file);
}

} // namespace

bool RemoteServer::local() const {
    if (!socket.isEmpty())
        return true;
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Runs first in open(), before the client library is touched, so a remote host without an
// authority file fails with nothing sent over the network.
void RemoteServer::requireTls() const {
    if (!local() && caFile.isEmpty())
        throw Error(msg("remote.tlsRequired").arg(host));
}

RemoteServer RemoteServer::read(const DefaultInfo& settings, const QString& passwordFolder) {
    RemoteServer s;
    s.host = settings.setting(QStringLiteral("remotehost")).trimmed();
    s.port = settings.setting(QStringLiteral("remoteport"), QStringLiteral("3306")).toInt();
    // toInt gives 0 for text that is not a number, so "abc", "0" and "-1" all end at 3306.
    if (s.port <= 0)
        s.port = 3306;
    s.mobileDatabase = settings.setting(QStringLiteral("remotedb")).trimmed();
    s.customerDatabase = settings.setting(QStringLiteral("customerdb")).trimmed();
    s.user = settings.setting(QStringLiteral("remoteuser")).trimmed();
    s.caFile = settings.setting(QStringLiteral("remoteca")).trimmed();
    s.customerId = settings.setting(QStringLiteral("customerid")).trimmed().toInt();
    // The password is looked up by host, so the host has to be read and trimmed before this line.
    s.password = store(passwordFolder, RemotePasswordFile).load(s.host);
    return s;
}

RemoteServer RemoteServer::parse(const QString& text) {
    const ConnectionString cs = ConnectionString::parse(text);
    RemoteServer s;
    s.host = cs.value(QStringLiteral("Host"));
    // Only a missing Port gives 3306; a value that is present is taken as toInt reads it, without
    // the fallback of read().
    s.port = cs.contains(QStringLiteral("Port")) ? cs.value(QStringLiteral("Port")).toInt() : 3306;
    s.socket = cs.value(QStringLiteral("Socket"));
    s.user = cs.value(QStringLiteral("User"));
    s.password = cs.value(QStringLiteral("Password"));
    return s;
}

// The host is the key under which read() asks for the password again, there in its trimmed form.
void saveRemotePassword(const QString& password, const QString& host, const QString& folder) {
    store(folder, RemotePasswordFile).save(password, host);
}

// Kept under the login, not the host: mobilePassword() must be given the same login to ask for it.
void saveMobilePassword(const QString& password, const QString& login, const QString& folder) {
    store(folder, MobilePasswordFile).save(password, login);
}

QString mobilePassword(const QString& login, const QString& folder) {
    return store(folder, MobilePasswordFile).load(login);
}

// Speaks just enough of the protocol to reach the TLS handshake, then drops the connection without
// a login. It returns normally when the certificate passes and throws the reason otherwise; open()
// calls it to explain a handshake that the client library refused.
void verifyServerCertificate(const QString& host, int port, const QString& caFile,
                             int timeoutSeconds) {
    // The limit holds for each wait by itself, so connecting, greeting and handshake together can
    // take several times as long.
    const int wait = timeoutSeconds * 1000;
    // Always throws. The code after each call relies on that: it goes on as if the step before had
    // succeeded.
    auto refuse = [&](const QString& detail) {
        throw Error(msg("remote.certificateRefused").arg(host, detail));
    };
    QSslSocket socket;
    socket.connectToHost(host, quint16(port));
    if (!socket.waitForConnected(wait))
        refuse(socket.errorString());
    // The server's greeting: a packet of 3 length bytes, a sequence byte and the payload, whose
    // capability flags must offer TLS.
    QByteArray greeting;
    // The first test keeps the second from indexing bytes that have not arrived. The length is
    // little-endian and leaves out the 4 header bytes: 4A 00 00 means a payload of 74, so reading
    // goes on until 78 bytes are there. A greeting may come in several pieces.
    while (greeting.size() < 4 ||
           greeting.size() < 4 + (quint8(greeting[0]) | quint8(greeting[1]) << 8 |
                                  quint8(greeting[2]) << 16)) {
        if (!socket.waitForReadyRead(wait))
            refuse(socket.errorString());
        greeting += socket.readAll();
    }
    constexpr quint32 Protocol41 = 0x200, Ssl = 0x800, SecureConnection = 0x8000;
    {
        // protocol version, server version (zero-ended), thread id, 8 scramble bytes, filler,
        // then the low two bytes of the capabilities.
        const int versionEnd = greeting.indexOf('\0', 5);
        // With a version text of 6 characters in bytes 5 to 10, the zero is at 11 and the flags
        // are at 11 + 1 + 4 + 8 + 1 = 25, in bytes 25 and 26.
        const int at = versionEnd + 1 + 4 + 8 + 1;
        // The order matters: a missing zero or a greeting that ends too early is refused before
        // the flag bytes are read.
        if (versionEnd < 0 || greeting.size() < at + 2 ||
            !((quint8(greeting[at]) | quint8(greeting[at + 1]) << 8) & Ssl))
            refuse(msg("remote.noTlsOffered"));
    }
    // The TLS request: capabilities, largest packet, character set, 23 bytes of filler.
    QByteArray request(32, '\0');
    const quint32 flags = Protocol41 | Ssl | SecureConnection;
    // Both numbers are written lowest byte first. The flags add up to 0x8A00 and go out as 00 8A
    // 00 00; the packet limit of 16 MiB is 0x01000000 and goes out as 00 00 00 01.
    for (int i = 0; i < 4; ++i) {
        request[i] = char((flags >> (8 * i)) & 0xff);
        request[4 + i] = char(((16u << 20) >> (8 * i)) & 0xff);
    }
    request[8] = char(45); // utf8mb4
    QByteArray packet;
    // The packet header: length 32 in three bytes, then sequence number 1, since the greeting was
    // packet 0 of this exchange.
    packet.append(char(32)).append('\0').append('\0').append(char(1)).append(request);
    socket.write(packet);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replaces the system's own authorities, so only a chain that ends in caFile passes. This has
    // to be set before startClientEncryption, which begins the handshake with the configuration it
    // finds.
    tls.setCaCertificates(QSslCertificate::fromPath(caFile, QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket.setSslConfiguration(tls);
    // The name the certificate has to carry; a mismatch shows up below as HostNameMismatch.
    socket.setPeerVerifyName(host);
    socket.startClientEncryption();
    if (socket.waitForEncrypted(wait)) {
        socket.abort();
        return;
    }
    const QList<QSslError> errors = socket.sslHandshakeErrors();
    // A wrong name is reported ahead of other errors, because the names the certificate does carry
    // tell the user what to put in the settings. The common name comes first, then the alternative
    // names not yet listed: common name A with alternatives A and B gives "A, B".
    for (const QSslError& e : errors)
        if (e.error() == QSslError::HostNameMismatch) {
            const QSslCertificate cert = socket.peerCertificate();
            QStringList names = cert.subjectInfo(QSslCertificate::CommonName);
            for (const QString& name : cert.subjectAlternativeNames().values(QSsl::DnsEntry))
                if (!names.contains(name))
                    names << name;
            refuse(msg("remote.certificateNamesAnotherHost").arg(names.join(QStringLiteral(", "))));
        }
    QStringList texts;
    for (const QSslError& e : errors)
        texts << e.errorString();
    // The list is empty when the handshake failed for a reason other than the certificate, such as
    // a timeout; the socket's own error is used then.
    refuse(texts.isEmpty() ? socket.errorString() : texts.join(QStringLiteral("; ")));
}

// ----- RemoteConnection -----

namespace {

MYSQL* handleOf(void* h) {
    return static_cast<MYSQL*>(h);
}

// The client library is set up once for the process, before any thread makes a connection.
void initClientLibrary() {
    // mysql_library_init is not safe to run from several threads at once, and connections may be
    // opened from more than one. call_once makes later callers wait until the first has finished.
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
}

// The values of a statement's run, as the client library binds them: each buffer kept until
// the statement has run.
class BoundValues {
public:
    explicit BoundValues(const QVariantList& values) {
        const size_t n = size_t(values.size());
        // The arrays get their full size before the first bind and are not resized afterwards.
        // Each MYSQL_BIND points into them, so growing one later would leave the library with
        // dangling pointers. Each parameter has a slot in every array and uses at most one of the
        // value slots.
        m_binds.assign(n, MYSQL_BIND{});
        m_numbers.assign(n, 0);
        m_doubles.assign(n, 0);
        m_times.assign(n, MYSQL_TIME{});
        m_bytes.resize(n);
        for (size_t i = 0; i < n; ++i)
            bind(i, values[qsizetype(i)]);
    }
    MYSQL_BIND* binds() { return m_binds.data(); }

private:
    void bind(size_t i, const QVariant& v) {
        MYSQL_BIND& b = m_binds[i];
        // Catches an empty QVariant and SQL NULL. In Qt 6 a QVariant holding a null QString is not
        // null itself, so it goes on to the text case and is sent as ''.
        if (!v.isValid() || v.isNull()) {
            b.buffer_type = MYSQL_TYPE_NULL;
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
            m_numbers[i] = v.toLongLong();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &m_numbers[i];
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            m_doubles[i] = v.toDouble();
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &m_doubles[i];
            return;
        case QMetaType::QDate: {
            const QDate d = v.toDate();
            MYSQL_TIME& t = m_times[i];
            t.year = unsigned(d.year());
            t.month = unsigned(d.month());
            t.day = unsigned(d.day());
            t.time_type = MYSQL_TIMESTAMP_DATE;
            b.buffer_type = MYSQL_TYPE_DATE;
            b.buffer = &t;
            return;
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = v.toDateTime();
            MYSQL_TIME& t = m_times[i];
            t.year = unsigned(dt.date().year());
            t.month = unsigned(dt.date().month());
            t.day = unsigned(dt.date().day());
            t.hour = unsigned(dt.time().hour());
            t.minute = unsigned(dt.time().minute());
            t.second = unsigned(dt.time().second());
            // second_part counts microseconds: 250 ms becomes 250000.
            t.second_part = unsigned(dt.time().msec()) * 1000;
            t.time_type = MYSQL_TIMESTAMP_DATETIME;
            b.buffer_type = MYSQL_TYPE_DATETIME;
            b.buffer = &t;
            return;
        }
        case QMetaType::QByteArray:
            m_bytes[i] = v.toByteArray();
            b.buffer_type = MYSQL_TYPE_BLOB;
            break;
        default:
            // Text, a null or empty one included, goes as text ('' for an empty one).
            m_bytes[i] = v.toString().toUtf8();
            b.buffer_type = MYSQL_TYPE_STRING;
            break;
        }
        // Reached by bytes and text only; the other cases have returned. With no separate length
        // pointer the library takes buffer_length as the size, so zero bytes inside a value are
        // sent along.
        b.buffer = m_bytes[i].data();
        b.buffer_length = static_cast<unsigned long>(m_bytes[i].size());
    }

    std::vector<MYSQL_BIND> m_binds;
    std::vector<long long> m_numbers;
    std::vector<double> m_doubles;
    std::vector<MYSQL_TIME> m_times;
    std::vector<QByteArray> m_bytes;
};

// The value of a column read as text by the client library, by the column's type.
QVariant columnValue(const MYSQL_FIELD& field, const QByteArray& text) {
    switch (field.type) {
    case MYSQL_TYPE_TINY:
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
    case MYSQL_TYPE_LONGLONG:
    case MYSQL_TYPE_YEAR:
        return (field.flags & UNSIGNED_FLAG) ? QVariant(qlonglong(text.toULongLong()))
                                             : QVariant(text.toLongLong());
    case MYSQL_TYPE_FLOAT:
    case MYSQL_TYPE_DOUBLE:
        return text.toDouble();
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        // Text that is no real date, such as 0000-00-00, gives an invalid QDate and not an error.
        return QDate::fromString(QString::fromLatin1(text), Qt::ISODate);
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        // The server writes 2024-03-05 14:07:09 with a space; the T makes it the ISO form that Qt
        // parses, with or without a fraction.
        return QDateTime::fromString(QString::fromLatin1(text).replace(QLatin1Char(' '),
                                                                       QLatin1Char('T')),
                                     Qt::ISODateWithMs);
    case MYSQL_TYPE_TIME:
        return QTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
    case MYSQL_TYPE_BIT: {
        // Bits arrive as raw bytes, highest first: 01 02 gives 1 * 256 + 2 = 258.
        qlonglong bits = 0;
        for (const char c : text)
            bits = (bits << 8) | quint8(c);
        return bits;
    }
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
        if (field.charsetnr == 63) // binary
            return text;
        return QString::fromUtf8(text);
    default: // decimal (its exact text), and the rest as text
        return QString::fromUtf8(text);
    }
}

} // namespace

// A statement prepared on the server, closed with its object.
struct RemoteStatement {
    // Null until mysql_stmt_init has filled it. A copy of the struct would close the same
    // statement twice, so it is passed by reference or held in a shared_ptr.
    MYSQL_STMT* stmt = nullptr;
    ~RemoteStatement() {
        if (stmt)
            mysql_stmt_close(stmt);
    }
};

// Makes no contact with the server; open() does that on the first statement.
RemoteConnection::RemoteConnection(const RemoteServer& server, const QString& database)
    : m_server(server), m_database(database) {}

RemoteConnection::~RemoteConnection() {
    close();
}

// The cached statements go first, while their connection still stands, so that the server can be
// told to free them. The handle is set to null at the end, which makes a second call, such as the
// destructor's, do nothing, and lets open() connect anew.
void RemoteConnection::close() {
    m_prepared.clear();
    if (m_handle)
        mysql_close(handleOf(m_handle));
    m_handle = nullptr;
}

// Names the socket path when there is one, since the host is not what was connected to then.
void RemoteConnection::fail(const QString& what, const QString& detail) const {
    throw Error(msg("remote.serverFailed")
                    .arg(m_server.socket.isEmpty() ? m_server.host : m_server.socket, m_database,
                         what + QStringLiteral(": ") + detail));
}

// For errors the library records on the connection. Errors of a prepared statement are kept on the
// statement, so those callers pass mysql_stmt_error to fail() instead.
void RemoteConnection::failStatement(const QString& sql) {
    fail(sql, QString::fromUtf8(mysql_error(handleOf(m_handle))));
}

// Does nothing on an open connection, so each statement can call it first. The new handle stays in
// a local variable until the connection has passed its checks, and the failure paths after
// mysql_init close it themselves.
void RemoteConnection::open() {
    if (isOpen())
        return;
    m_server.requireTls();
    initClientLibrary();
    MYSQL* h = mysql_init(nullptr);
    if (!h)
        fail(QStringLiteral("connect"), QStringLiteral("out of memory"));
    // At least one second, whatever the settings hold. The same limit applies to connecting and to
    // each read and write, so a statement that keeps the server silent for longer fails.
    const unsigned int t = unsigned(std::max(1, m_server.timeoutSeconds));
    mysql_optionsv(h, MYSQL_OPT_CONNECT_TIMEOUT, &t);
    mysql_optionsv(h, MYSQL_OPT_READ_TIMEOUT, &t);
    mysql_optionsv(h, MYSQL_OPT_WRITE_TIMEOUT, &t);
    // Text travels as utf8mb4 both ways.
    mysql_optionsv(h, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    const bool tls = m_server.tls();
    const QByteArray ca = QFile::encodeName(m_server.caFile);
    if (tls) {
        // TLS required, the chain verified against the certificate authority and the
        // certificate's names against the host, all during the handshake of this connection:
        // the login and the data go only to the server that passed.
        const my_bool on = 1;
        mysql_optionsv(h, MYSQL_OPT_SSL_CA, ca.constData());
        mysql_optionsv(h, MYSQL_OPT_SSL_ENFORCE, &on);
        mysql_optionsv(h, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
    }
    const QByteArray host =
        (m_server.host.isEmpty() ? QStringLiteral("localhost") : m_server.host).toUtf8();
    const QByteArray user = m_server.user.toUtf8(), password = m_server.password.toUtf8();
    const QByteArray database = m_database.toUtf8();
    const QByteArray socket = QFile::encodeName(m_server.socket);
    // An empty database is passed as null, which connects without choosing one; an empty socket
    // path as null leaves the library to go by host and port.
    if (!mysql_real_connect(h, host.constData(), user.constData(), password.constData(),
                            database.isEmpty() ? nullptr : database.constData(),
                            unsigned(m_server.port),
                            socket.isEmpty() ? nullptr : socket.constData(), 0)) {
        // The code and the text live in the handle, so both are copied before mysql_close frees
        // it.
        const unsigned int code = mysql_errno(h);
        const QString detail = QString::fromUtf8(mysql_error(h));
        mysql_close(h);
        if (tls && code == CR_SSL_CONNECTION_ERROR) {
            // Refused before anything was sent. A connection of its own that sends no login
            // tells the user why in their words (the name the certificate gives, an authority
            // that did not sign it, no TLS offered); the library's own words otherwise.
            verifyServerCertificate(m_server.host, m_server.port, m_server.caFile,
                                    m_server.timeoutSeconds);
            // Reached only when the check above found nothing to refuse, since it throws
            // otherwise.
            throw Error(msg("remote.certificateRefused")
                            .arg(m_server.host, msg("remote.certificateNotVerified").arg(detail)));
        }
        fail(QStringLiteral("connect"), detail);
    }
    // A TLS connection the server left in the clear is closed.
    if (tls && !mysql_get_ssl_cipher(h)) {
        mysql_close(h);
        throw Error(msg("remote.tlsRefused").arg(m_server.host));
    }
    // Has to be set before the exec below: exec calls open() again, which must find the connection
    // open or it would connect over and over.
    m_handle = h;
    // Strict mode makes the server refuse a value that does not fit its column, such as text that
    // is too long, where it might otherwise cut it and go on. NO_ZERO_IN_DATE refuses dates like
    // 2024-00-15. The setting belongs to the session, so each new connection needs it again.
    exec(QStringLiteral("SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ZERO_IN_DATE,"
                        "NO_ENGINE_SUBSTITUTION'"));
}

bool RemoteConnection::isOpen() const {
    return m_handle != nullptr;
}

// isOpen() only tells that a handle exists; the ping asks the server and so finds a connection
// that has dropped. A failed ping leaves the handle in place, so close() has to come before the
// next open() for a new connection.
bool RemoteConnection::alive() {
    return isOpen() && mysql_ping(handleOf(m_handle)) == 0;
}

// params must hold one value for each placeholder: the library reads as many binds as the
// statement has placeholders. For an UPDATE the result counts rows changed, so a row that already
// had the new values counts as 0.
int RemoteConnection::run(RemoteStatement& statement, const QString& sql,
                          const QVariantList& params) {
    // Lives until the end of the function because the binds point into it while the statement
    // executes.
    BoundValues values(params);
    if ((!params.isEmpty() && mysql_stmt_bind_param(statement.stmt, values.binds())) ||
        mysql_stmt_execute(statement.stmt))
        fail(sql, QString::fromUtf8(mysql_stmt_error(statement.stmt)));
    return int(mysql_stmt_affected_rows(statement.stmt));
}

// Prepares the statement for this one call and closes it on each way out, exceptions included,
// through the local RemoteStatement. The whole result is copied into the rows returned, so nothing
// in them depends on the connection.
RemoteRows RemoteConnection::select(const QString& sql, const QVariantList& params) {
    open();
    RemoteStatement statement;
    statement.stmt = mysql_stmt_init(handleOf(m_handle));
    if (!statement.stmt)
        failStatement(sql);
    const QByteArray text = sql.toUtf8();
    if (mysql_stmt_prepare(statement.stmt, text.constData(), text.size()))
        fail(sql, QString::fromUtf8(mysql_stmt_error(statement.stmt)));
    const my_bool maxLength = 1;
    // Must come before mysql_stmt_store_result, which then measures the longest value of each
    // column. Without it max_length would not be worked out and the buffers below would stay at 64
    // bytes.
    mysql_stmt_attr_set(statement.stmt, STMT_ATTR_UPDATE_MAX_LENGTH, &maxLength);
    run(statement, sql, params);
    RemoteRows rows;
    MYSQL_RES* meta = mysql_stmt_result_metadata(statement.stmt);
    // No metadata means the statement returns no rows, as with an INSERT. exec() relies on this to
    // send its parameterised statements through here.
    if (!meta)
        return rows;
    const std::unique_ptr<MYSQL_RES, void (*)(MYSQL_RES*)> metaGuard(meta, mysql_free_result);
    if (mysql_stmt_store_result(statement.stmt))
        fail(sql, QString::fromUtf8(mysql_stmt_error(statement.stmt)));
    const unsigned int n = mysql_num_fields(meta);
    const MYSQL_FIELD* fields = mysql_fetch_fields(meta);
    // Each column read as text (numbers and dates as the server writes them), into a buffer
    // of the longest value; a longer one is read again whole.
    std::vector<MYSQL_BIND> binds(n, MYSQL_BIND{});
    // Sized once for all columns: the binds keep pointers to these elements during the whole
    // fetch.
    std::vector<QByteArray> buffers(n);
    std::vector<unsigned long> lengths(n, 0);
    std::vector<my_bool> nulls(n, 0);
    for (unsigned int i = 0; i < n; ++i) {
        // A longest value of 200 bytes gives a buffer of 200; a column that is NULL in every row
        // has a length of 0 and gets 64.
        buffers[i].resize(qsizetype(std::max<unsigned long>(fields[i].max_length, 64)));
        binds[i].buffer_type = MYSQL_TYPE_STRING;
        binds[i].buffer = buffers[i].data();
        binds[i].buffer_length = static_cast<unsigned long>(buffers[i].size());
        binds[i].length = &lengths[i];
        binds[i].is_null = &nulls[i];
    }
    if (mysql_stmt_bind_result(statement.stmt, binds.data()))
        fail(sql, QString::fromUtf8(mysql_stmt_error(statement.stmt)));
    for (;;) {
        // A truncated value has a return code of its own, neither 1 nor MYSQL_NO_DATA, and falls
        // through to the length check for each column.
        const int fetched = mysql_stmt_fetch(statement.stmt);
        if (fetched == MYSQL_NO_DATA)
            break;
        if (fetched == 1)
            fail(sql, QString::fromUtf8(mysql_stmt_error(statement.stmt)));
        QVariantList row;
        row.reserve(n);
        for (unsigned int i = 0; i < n; ++i) {
            if (nulls[i]) {
                row << QVariant();
                continue;
            }
            QByteArray value;
            // lengths holds the full size even when the buffer was too small: 300 against a buffer
            // of 200 makes a new one of 300, and the column is fetched again from offset 0.
            if (lengths[i] > binds[i].buffer_length) {
                value.resize(qsizetype(lengths[i]));
                MYSQL_BIND whole{};
                whole.buffer_type = MYSQL_TYPE_STRING;
                whole.buffer = value.data();
                whole.buffer_length = lengths[i];
                if (mysql_stmt_fetch_column(statement.stmt, &whole, i, 0))
                    fail(sql, QString::fromUtf8(mysql_stmt_error(statement.stmt)));
            } else {
                value = QByteArray(buffers[i].constData(), qsizetype(lengths[i]));
            }
            row << columnValue(fields[i], value);
        }
        rows.m_rows << row;
    }
    mysql_stmt_free_result(statement.stmt);
    return rows;
}

// With parameters the statement goes through select() and its rows are dropped; without them it is
// sent as plain text in a single step.
void RemoteConnection::exec(const QString& sql, const QVariantList& params) {
    if (!params.isEmpty()) {
        select(sql, params);
        return;
    }
    open();
    MYSQL* h = handleOf(m_handle);
    const QByteArray text = sql.toUtf8();
    if (mysql_real_query(h, text.constData(), text.size()))
        failStatement(sql);
    // A result has to be taken and freed even if nobody wants it, or the next command on the
    // connection fails as out of sync. A null result is an error only when the statement has
    // columns; otherwise there was none to fetch.
    if (MYSQL_RES* result = mysql_store_result(h))
        mysql_free_result(result);
    else if (mysql_field_count(h) > 0)
        failStatement(sql);
}

// The cache goes by the exact SQL text, so a repeated INSERT is prepared once as long as its
// values are placeholders. A statement enters the cache only after it was prepared without error.
// The reference holds until the entry is removed or the connection closed.
RemoteStatement& RemoteConnection::prepared(const QString& sql) {
    open();
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        auto statement = std::make_shared<RemoteStatement>();
        statement->stmt = mysql_stmt_init(handleOf(m_handle));
        if (!statement->stmt)
            failStatement(sql);
        const QByteArray text = sql.toUtf8();
        if (mysql_stmt_prepare(statement->stmt, text.constData(), text.size()))
            fail(sql, QString::fromUtf8(mysql_stmt_error(statement->stmt)));
        it = m_prepared.insert(sql, statement);
    }
    return **it;
}

int RemoteConnection::execPrepared(const QString& sql, const QVariantList& params) {
    RemoteStatement& statement = prepared(sql);
    try {
        // The error text is already in the exception when the handler removes the entry; that
        // closes the statement, and the reference must not be used after it.
        return run(statement, sql, params);
    } catch (...) {
        // Prepared again on the next run (a connection that failed may have lost it).
        m_prepared.remove(sql);
        throw;
    }
}

// Opens the connection if needed, as exec() does.
void RemoteConnection::begin() {
    exec(QStringLiteral("START TRANSACTION"));
}

void RemoteConnection::commit() {
    exec(QStringLiteral("COMMIT"));
}

// Ignores the outcome and throws nothing, so it can run while another error is being handled
// without hiding it. It does not open a connection, since a new one would have no transaction to
// undo.
void RemoteConnection::rollback() {
    if (isOpen())
        mysql_real_query(handleOf(m_handle), "ROLLBACK", 8);
}

} // namespace orvel::remote
