#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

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
    // True for a server on this machine (loopback or a socket), the only one reached
    // without TLS.
    bool local() const;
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

// One connection to a database of the remote server, through Qt's MySQL driver, made and
// used on one thread. Every value is bound; statements run often are kept prepared.
// The server's certificate checked before the database connection is made: the MySQL
// handshake up to its TLS request, then a TLS handshake that verifies the chain against
// `caFile` and that the certificate names `host` (Qt's MySQL driver cannot ask the client
// library for the name check). Throws orvel::Error: a certificate naming another host, one the
// authority did not sign, or a server that does not answer or offers no TLS.
void verifyServerCertificate(const QString& host, int port, const QString& caFile,
                             int timeoutSeconds);

class RemoteConnection {
public:
    RemoteConnection(const RemoteServer& server, const QString& database);
    ~RemoteConnection();
    RemoteConnection(const RemoteConnection&) = delete;
    RemoteConnection& operator=(const RemoteConnection&) = delete;

    // Throws orvel::Error (the server and database named, never the password) when the
    // server cannot be reached, or when TLS is required and no certificate authority is set.
    void open();
    bool isOpen() const;
    // True when the server still answers.
    bool alive();

    // Throw orvel::Error with the server's message.
    void exec(const QString& sql, const QVariantList& params = {});
    QSqlQuery select(const QString& sql, const QVariantList& params = {});
    // A statement kept prepared; returns the rows it changed.
    int execPrepared(const QString& sql, const QVariantList& params);
    void begin();
    void commit();
    void rollback();

private:
    QSqlQuery& prepared(const QString& sql);
    [[noreturn]] void fail(const QString& what, const QString& detail) const;

    RemoteServer m_server;
    QString m_database;
    QString m_name;
    QHash<QString, QSqlQuery> m_prepared;
};

} // namespace orvel::remote
