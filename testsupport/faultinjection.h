#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace orvel {
class Connection;
}

namespace orvel::test {

// A failure forced in the middle of a posting: while the object lives, the database refuses
// every insert (update, delete) of `table` whose `column` holds `value` (a trigger, on both
// engines), so a test can prove that the rows written before it are rolled back with it. The
// column is compared as text, so numbers are named as they are written ("4"). `value` is a
// plain word of letters and digits.
class InjectedFailure {
public:
    enum class On { Insert, Update, Delete };
    InjectedFailure(Connection& db, On on, const QString& table, const QString& column,
                    const QString& value);
    ~InjectedFailure();
    InjectedFailure(const InjectedFailure&) = delete;
    InjectedFailure& operator=(const InjectedFailure&) = delete;

private:
    Connection& m_db;
    QString m_table;
};

class InjectedInsertFailure : public InjectedFailure {
public:
    InjectedInsertFailure(Connection& db, const QString& table, const QString& column,
                          const QString& value)
        : InjectedFailure(db, On::Insert, table, column, value) {}
};

class InjectedUpdateFailure : public InjectedFailure {
public:
    InjectedUpdateFailure(Connection& db, const QString& table, const QString& column,
                          const QString& value)
        : InjectedFailure(db, On::Update, table, column, value) {}
};

class InjectedDeleteFailure : public InjectedFailure {
public:
    InjectedDeleteFailure(Connection& db, const QString& table, const QString& column,
                          const QString& value)
        : InjectedFailure(db, On::Delete, table, column, value) {}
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
