/*
 * Gives tests a pair of throwaway databases on the server that an environment variable names, and
 * a macro that skips a test when the variable is unset. The macro has to come first in a test
 * body, because RemoteDatabases connects as soon as it is constructed. A test then hands the
 * public server member to the code it exercises and reads the outcome back through scalar and
 * count.
 */
#pragma once

#include "remote/remotecopy.h"
#include "remote/remoteserver.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace orvel::remote::test {

// The test MariaDB server (scripts/mariadb-server.sh sets ORVEL_MARIADB_CONN), or none.
inline RemoteServer testServer() {
    return RemoteServer::parse(qEnvironmentVariable("ORVEL_MARIADB_CONN"));
}

inline bool haveTestServer() {
    return !qEnvironmentVariable("ORVEL_MARIADB_CONN").isEmpty();
}

// A mobile database and a customer database of their own on the test server, dropped
// afterwards; customer id 42.
class RemoteDatabases {
public:
    // Process id plus counter keep the names apart: the second object in process 1234 gets
    // orvel_t1234_2_mobile and orvel_t1234_2_customers.
    RemoteDatabases() {
        static int counter = 0;
        const QString stem =
            QStringLiteral("orvel_t%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        server = testServer();
        server.customerId = 42;
        server.mobileDatabase = stem + QStringLiteral("_mobile");
        server.customerDatabase = stem + QStringLiteral("_customers");
        RemoteConnection admin(server, QString());
        admin.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4")
                       .arg(server.mobileDatabase));
        admin.exec(QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4")
                       .arg(server.customerDatabase));
        mobile = std::make_unique<RemoteConnection>(server, server.mobileDatabase);
    }
    ~RemoteDatabases() {
        // Closes the test's own connection before its database is dropped. The drop swallows
        // errors because an exception leaving a destructor would end the whole test run.
        mobile.reset();
        try {
            RemoteConnection admin(server, QString());
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(server.mobileDatabase));
            admin.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(server.customerDatabase));
        } catch (...) {
        }
    }
    RemoteDatabases(const RemoteDatabases&) = delete;
    RemoteDatabases& operator=(const RemoteDatabases&) = delete;

    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        RemoteRows q = mobile->select(sql, params);
        return q.next() ? q.value(0) : QVariant();
    }
    // The suffix 42 has to match customerId above: count("cli") reads cli_42. Table and condition
    // are pasted in as SQL text; values belong in params.
    int count(const QString& table, const QString& where = QStringLiteral("1=1"),
              const QVariantList& params = {}) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1_42 WHERE %2").arg(table, where),
                      params)
            .toInt();
    }

    RemoteServer server;
    std::unique_ptr<RemoteConnection> mobile;
};

} // namespace orvel::remote::test

#define ORVEL_NEEDS_REMOTE_SERVER()                                                                \
    if (!orvel::remote::test::haveTestServer())                                                    \
    GTEST_SKIP() << "ORVEL_MARIADB_CONN is not set (scripts/mariadb-server.sh)"
