#pragma once

#include <QHash>
#include <QList>
#include <QVariant>
#include <QString>
#include <QVariantList>
#include <memory>

namespace orvel {
class DefaultInfo;
}

namespace orvel::remote {

// Where the mobile copy lives: installation settings (the settings file's keys remotehost,
// remoteport, remotedb, customerdb, remoteuser, remoteca, customerid, mobileuser) and the
// password, kept like the SMTP password (never in the settings file).
struct RemoteServer {
    QString host;
    int port = 3306;
    QString socket; // a Unix socket instead of host and port (a local server)
    QString mobileDatabase;
    QString customerDatabase;
    QString user;
    QString password;
    QString caFile; // the certificate authority that signed the server's certificate
    int customerId = 0;
    int timeoutSeconds = 5;

    bool configured() const { return (!host.isEmpty() || !socket.isEmpty()) && customerId > 0; }
    // True for a server on this machine (loopback or a socket).
    bool local() const;
    // Whether the connection goes through TLS: to a server elsewhere, and to a loopback one
    // when a certificate authority is set.
    bool tls() const { return socket.isEmpty() && (!local() || !caFile.isEmpty()); }
    // Throws orvel::Error when the server is elsewhere and no certificate authority is set.
    void requireTls() const;

    // The settings of an installation, with the password from the user's password store.
    static RemoteServer read(const DefaultInfo& settings, const QString& passwordFolder = {});
    // "Host=..;Port=..;User=..;Password=..;Socket=.." (the test server's description).
    static RemoteServer parse(const QString& text);
};

// The password stores of the remote copy, in the user's configuration folder (a test names
// another folder): the remote user's password, kept for the host, and the mobile password,
// kept for the mobile user code.
void saveRemotePassword(const QString& password, const QString& host, const QString& folder = {});
void saveMobilePassword(const QString& password, const QString& login, const QString& folder = {});
QString mobilePassword(const QString& login, const QString& folder = {});

// The certificate of a server checked on a connection of its own: the MySQL handshake up to its
// TLS request, then a TLS handshake that verifies the chain against `caFile` and that the
// certificate names `host`. It sends no login. RemoteConnection uses it only to tell the user
// why the connection that carries the data refused the server (that connection checks the
// certificate itself). Throws orvel::Error: a certificate naming another host, one the
// authority did not sign, or a server that does not answer or offers no TLS.
void verifyServerCertificate(const QString& host, int port, const QString& caFile,
                             int timeoutSeconds);

// The rows of a SELECT on the remote server, read in full: text as QString, whole numbers as
// qlonglong, floating numbers as double, dates and times as QDate and QDateTime, binary
// columns as QByteArray, NULL as an invalid QVariant.
class RemoteRows {
public:
    bool next() { return ++m_at < m_rows.size(); }
    QVariant value(int column) const { return m_rows.value(m_at).value(column); }
    int size() const { return int(m_rows.size()); }

private:
    friend class RemoteConnection;
    QList<QVariantList> m_rows;
    qsizetype m_at = -1;
};

struct RemoteStatement;

// One connection to a database of the remote server, through the MariaDB client library, made
// and used on one thread. Every value is bound; statements run often are kept prepared.
// A server elsewhere (or any server when a certificate authority is set, bar a socket) is
// reached only through TLS, on the connection that carries the login and the data: the client
// library verifies the chain against `caFile` and that the certificate names `host` before it
// sends anything.
class RemoteConnection {
public:
    RemoteConnection(const RemoteServer& server, const QString& database);
    ~RemoteConnection();
    RemoteConnection(const RemoteConnection&) = delete;
    RemoteConnection& operator=(const RemoteConnection&) = delete;

    // Throws orvel::Error (the server and database named, never the password) when the
    // server cannot be reached, when TLS is required and no certificate authority is set, or
    // when the server's certificate is refused.
    void open();
    bool isOpen() const;
    // True when the server still answers.
    bool alive();

    // Throw orvel::Error with the server's message.
    void exec(const QString& sql, const QVariantList& params = {});
    RemoteRows select(const QString& sql, const QVariantList& params = {});
    // A statement kept prepared; returns the rows it changed.
    int execPrepared(const QString& sql, const QVariantList& params);
    void begin();
    void commit();
    void rollback();

private:
    RemoteStatement& prepared(const QString& sql);
    int run(RemoteStatement& statement, const QString& sql, const QVariantList& params);
    void close();
    [[noreturn]] void fail(const QString& what, const QString& detail) const;
    [[noreturn]] void failStatement(const QString& sql);

    RemoteServer m_server;
    QString m_database;
    void* m_handle = nullptr; // the client library's MYSQL
    QHash<QString, std::shared_ptr<RemoteStatement>> m_prepared;
};

} // namespace orvel::remote
