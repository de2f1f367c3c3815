#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace orvel {
class Connection;
}

namespace orvel::test {

// A failure forced in the middle of a posting: while the object lives, the database refuses
// every insert into `table` whose `column` holds `value` (a trigger, on both engines), so a
// test can prove that the rows written before it are rolled back with it. The column is
// compared as text, so numbers are named as they are written ("4"). `value` is a
// plain word of letters and digits.
class InjectedInsertFailure {
public:
    InjectedInsertFailure(Connection& db, const QString& table, const QString& column,
                          const QString& value);
    ~InjectedInsertFailure();
    InjectedInsertFailure(const InjectedInsertFailure&) = delete;
    InjectedInsertFailure& operator=(const InjectedInsertFailure&) = delete;

private:
    Connection& m_db;
    QString m_table;
};

// An external program that hangs (a database tool whose server does not answer): while the
// object lives, the program `name` found first on the path never ends.
class HungProgram {
public:
    explicit HungProgram(const QString& name);
    ~HungProgram();
    HungProgram(const HungProgram&) = delete;
    HungProgram& operator=(const HungProgram&) = delete;

private:
    QTemporaryDir m_folder;
    QByteArray m_path;
};

} // namespace orvel::test
