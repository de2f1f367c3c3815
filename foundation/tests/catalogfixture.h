#pragma once

#include "foundation/connection.h"
#include "testsupport/testdb.h"

#include <QFile>
#include <gtest/gtest.h>

namespace orvel::test {

// A fresh catalog with a connection open on it, and files the test writes beside it.
class CatalogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Connection::createCatalog(server.connectionString());
        connection.setConnectionString(server.connectionString());
    }
    // Writes text to a file of that name in the test's folder and returns its path.
    QString file(const QString& name, const QByteArray& text) {
        const QString path = server.folder() + "/" + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }
    TestServer server;
    Connection connection;
};

} // namespace orvel::test
