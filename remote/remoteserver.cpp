#include "remote/remoteserver.h"

#include "foundation/connectionstring.h"
#include "foundation/defaultinfo.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "report/passwordstore.h"

#include <QAtomicInt>
#include <QHostAddress>
#include <QSqlError>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringList>
#include <QThread>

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

void RemoteServer::requireTls() const {
    if (!local() && caFile.isEmpty())
        throw Error(msg("remote.tlsRequired").arg(host));
}

RemoteServer RemoteServer::read(const DefaultInfo& settings, const QString& passwordFolder) {
    RemoteServer s;
    s.host = settings.setting(QStringLiteral("remotehost")).trimmed();
    s.port = settings.setting(QStringLiteral("remoteport"), QStringLiteral("3306")).toInt();
    if (s.port <= 0)
        s.port = 3306;
    s.mobileDatabase = settings.setting(QStringLiteral("remotedb")).trimmed();
    s.customerDatabase = settings.setting(QStringLiteral("customerdb")).trimmed();
    s.user = settings.setting(QStringLiteral("remoteuser")).trimmed();
    s.caFile = settings.setting(QStringLiteral("remoteca")).trimmed();
    s.customerId = settings.setting(QStringLiteral("customerid")).trimmed().toInt();
    s.password = store(passwordFolder, RemotePasswordFile).load(s.host);
    return s;
}

RemoteServer RemoteServer::parse(const QString& text) {
    const ConnectionString cs = ConnectionString::parse(text);
    RemoteServer s;
    s.host = cs.value(QStringLiteral("Host"));
    s.port = cs.contains(QStringLiteral("Port")) ? cs.value(QStringLiteral("Port")).toInt() : 3306;
    s.socket = cs.value(QStringLiteral("Socket"));
    s.user = cs.value(QStringLiteral("User"));
    s.password = cs.value(QStringLiteral("Password"));
    return s;
}

void saveRemotePassword(const QString& password, const QString& host, const QString& folder) {
    store(folder, RemotePasswordFile).save(password, host);
}

void saveMobilePassword(const QString& password, const QString& login, const QString& folder) {
    store(folder, MobilePasswordFile).save(password, login);
}

QString mobilePassword(const QString& login, const QString& folder) {
    return store(folder, MobilePasswordFile).load(login);
}

// ----- RemoteConnection -----

RemoteConnection::RemoteConnection(const RemoteServer& server, const QString& database)
    : m_server(server), m_database(database) {
    static QAtomicInt counter;
    m_name = QStringLiteral("orvel-remote-%1").arg(counter.fetchAndAddRelaxed(1));
}

RemoteConnection::~RemoteConnection() {
    m_prepared.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isValid())
            db.close();
    }
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

void verifyServerCertificate(const QString& host, int port, const QString& caFile,
                             int timeoutSeconds) {
    const int wait = timeoutSeconds * 1000;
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
        const int at = versionEnd + 1 + 4 + 8 + 1;
        if (versionEnd < 0 || greeting.size() < at + 2 ||
            !((quint8(greeting[at]) | quint8(greeting[at + 1]) << 8) & Ssl))
            refuse(msg("remote.noTlsOffered"));
    }
    // The TLS request: capabilities, largest packet, character set, 23 bytes of filler.
    QByteArray request(32, '\0');
    const quint32 flags = Protocol41 | Ssl | SecureConnection;
    for (int i = 0; i < 4; ++i) {
        request[i] = char((flags >> (8 * i)) & 0xff);
        request[4 + i] = char(((16u << 20) >> (8 * i)) & 0xff);
    }
    request[8] = char(45); // utf8mb4
    QByteArray packet;
    packet.append(char(32)).append('\0').append('\0').append(char(1)).append(request);
    socket.write(packet);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(caFile, QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket.setSslConfiguration(tls);
    socket.setPeerVerifyName(host);
    socket.startClientEncryption();
    if (socket.waitForEncrypted(wait)) {
        socket.abort();
        return;
    }
    const QList<QSslError> errors = socket.sslHandshakeErrors();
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
    refuse(texts.isEmpty() ? socket.errorString() : texts.join(QStringLiteral("; ")));
}

void RemoteConnection::fail(const QString& what, const QString& detail) const {
    throw Error(msg("remote.serverFailed")
                    .arg(m_server.socket.isEmpty() ? m_server.host : m_server.socket, m_database,
                         what + QStringLiteral(": ") + detail));
}

void RemoteConnection::open() {
    if (isOpen())
        return;
    m_server.requireTls();
    QSqlDatabase db = QSqlDatabase::contains(m_name)
                          ? QSqlDatabase::database(m_name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), m_name);
    if (!db.isValid())
        throw Error(msg("remote.noDriver"));
    db.setHostName(m_server.host.isEmpty() ? QStringLiteral("localhost") : m_server.host);
    db.setPort(m_server.port);
    db.setDatabaseName(m_database);
    db.setUserName(m_server.user);
    db.setPassword(m_server.password);
    const int t = m_server.timeoutSeconds;
    QStringList options{QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(t),
                        QStringLiteral("MYSQL_OPT_READ_TIMEOUT=%1").arg(t),
                        QStringLiteral("MYSQL_OPT_WRITE_TIMEOUT=%1").arg(t)};
    if (!m_server.socket.isEmpty())
        options << QStringLiteral("UNIX_SOCKET=") + m_server.socket;
    // A server elsewhere is reached only through TLS, its certificate checked against the
    // certificate authority of the settings.
    if (!m_server.local()) {
        verifyServerCertificate(m_server.host, m_server.port, m_server.caFile,
                                m_server.timeoutSeconds);
        options << QStringLiteral("CLIENT_SSL=1") << QStringLiteral("SSL_CA=") + m_server.caFile;
    }
    db.setConnectOptions(options.join(QLatin1Char(';')));
    if (!db.open()) {
        const QString detail = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        fail(QStringLiteral("connect"), detail);
    }
    QSqlQuery q(db);
    // A server elsewhere must have agreed to TLS: a connection left in the clear is closed.
    if (!m_server.local() && (!q.exec(QStringLiteral("SHOW STATUS LIKE 'Ssl_cipher'")) ||
                              !q.next() || q.value(1).toString().isEmpty())) {
        q = QSqlQuery();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw Error(msg("remote.tlsRefused").arg(m_server.host));
    }
    // Text travels as utf8mb4 both ways.
    q.exec(QStringLiteral("SET NAMES utf8mb4"));
    q.exec(QStringLiteral("SET SESSION sql_mode = 'STRICT_TRANS_TABLES,NO_ZERO_IN_DATE,"
                          "NO_ENGINE_SUBSTITUTION'"));
}

bool RemoteConnection::isOpen() const {
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

bool RemoteConnection::alive() {
    if (!isOpen())
        return false;
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    return q.exec(QStringLiteral("SELECT 1")) && q.next();
}

QSqlQuery RemoteConnection::select(const QString& sql, const QVariantList& params) {
    open();
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(sql, q.lastError().text());
    for (const QVariant& v : params)
        q.addBindValue(v);
    if (!q.exec())
        fail(sql, q.lastError().text());
    return q;
}

void RemoteConnection::exec(const QString& sql, const QVariantList& params) {
    if (params.isEmpty()) {
        open();
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.exec(sql))
            fail(sql, q.lastError().text());
        return;
    }
    select(sql, params);
}

QSqlQuery& RemoteConnection::prepared(const QString& sql) {
    open();
    auto it = m_prepared.find(sql);
    if (it == m_prepared.end()) {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.prepare(sql))
            fail(sql, q.lastError().text());
        it = m_prepared.insert(sql, q);
    }
    return *it;
}

int RemoteConnection::execPrepared(const QString& sql, const QVariantList& params) {
    QSqlQuery& q = prepared(sql);
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    if (!q.exec()) {
        const QString detail = q.lastError().text();
        m_prepared.remove(sql);
        fail(sql, detail);
    }
    return q.numRowsAffected();
}

void RemoteConnection::begin() {
    exec(QStringLiteral("START TRANSACTION"));
}

void RemoteConnection::commit() {
    exec(QStringLiteral("COMMIT"));
}

void RemoteConnection::rollback() {
    if (!isOpen())
        return;
    QSqlQuery q(QSqlDatabase::database(m_name, false));
    q.exec(QStringLiteral("ROLLBACK"));
}

} // namespace orvel::remote
