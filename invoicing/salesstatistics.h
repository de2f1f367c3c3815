#pragma once

// What a posted sale adds to the sales figures, shared by every invoicing posting (invoices and
// service invoices): the nine sales statistics tables and the salesrep and client sales totals.
// Everything here runs in the caller's transaction and moves stored figures by increments in
// the database, so two workstations posting at once never lose each other's figures.

#include "foundation/connection.h"
#include "foundation/currency.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>
#include <vector>

namespace orvel {
class Connection;
enum class Writes;
}

namespace orvel::invoicing {

// The nine statistics tables, in the order a line updates them.
enum class StatisticsTable {
    Client,        // svstatc: client
    ClientProduct, // svstatcp: client, line, item
    Salesrep,      // svstats: salesrep
    SalesrepLine,  // svstatsl: salesrep, line
    Product,       // svstatp: line, item
    Line,          // svstatl: line
    Store,         // svstatm: store
    StoreProduct,  // svstatmp: store, line, item
    StoreLine,     // svstatml: store, line
};
// Invoices post into all nine; service invoices into svstatc, svstats and svstatm.
std::vector<StatisticsTable> allStatisticsTables();

// The product key a line is counted under: an empty line code or "N" (any case) is the
// non-stock key "ns " / "non-stock".
struct StatisticsProduct {
    QString lineCode;
    QString itemCode;
};
StatisticsProduct statisticsProductOf(const QString& lineCode, const QString& itemCode);

// The bucket (1 .. 12) of a posting period: a thirteenth or later period counts in bucket 12.
// Period 0 names no bucket: the caller refuses such a posting.
int statisticsBucket(int period);

// One posted line. `net` is in the client's currency, `converted` the same in home currency;
// the cost is always in home currency.
struct StatisticsLine {
    QString client;
    QString salesrep;
    int store = 0;
    QString lineCode;
    QString itemCode;
    double quantity = 0;
    Currency net;
    Currency converted;
    Currency cost;
    double price = 0;
};

// The document the lines belong to: its date, number, grand total (client's currency and home
// currency) and the bucket of its period.
struct StatisticsDocument {
    QDate date;
    int invoice = 0;
    Currency total;
    Currency convertedTotal;
    int bucket = 1;
};

// The statistics of one document: lines are added up per row key in memory, then written once
// per row. A row that exists moves by increments; a missing row is inserted (the client,
// salesrep, product and line tables start every numeric column at 0) under a transaction lock
// of its key on PostgreSQL (where every row is taken under it), so two sessions never create
// the same row twice. The store table's row is queued for the remote copy ("svstatm", its
// store number, 0 new or 1 changed).
class SalesStatistics {
public:
    explicit SalesStatistics(std::vector<StatisticsTable> tables = allStatisticsTables());
    void add(const StatisticsLine& line);
    bool isEmpty() const { return m_rows.empty(); }
    // `along`: reads that go with the round trip in which the rows' updates are answered
    // (Connection::readTogether); they have run when write returns.
    void write(Connection& company, const StatisticsDocument& document,
               const std::vector<KeptRead>& along = {});
    // Takes the rows' figures back out of a bucket (an undone invoice): only rows that exist
    // move, their last-document columns stay; the store table's row is queued as changed.
    void takeBack(Connection& company, int bucket);

private:
    struct Row {
        StatisticsTable table;
        QVariantList key;
        Currency amount;
        Currency cost;
        double quantity = 0;
        double price = 0;
        // statisticsRowText of the row, made once when the row is added.
        QString text;
    };
    // Where the engine has transaction locks: every row under the lock of its key, the rows
    // that exist moved in one round trip for all tables, then the others inserted.
    void writeUnderLocks(Connection& company, const StatisticsDocument& doc,
                         const std::vector<KeptRead>& along);
    // Inserts the rows of a table `existed` says are missing (those the table's updates did
    // not move) and queues the store table's rows for the remote copy.
    static void insertMissing(Connection& company, StatisticsTable table,
                              const std::vector<const Row*>& rows, std::vector<bool> existed,
                              const StatisticsDocument& doc);
    // The locks of the keys of the rows, in their order, up to 50 a statement.
    static void takeLocks(Connection& company, const std::vector<const Row*>& rows);
    // Whether two of a table's rows might be one row to some engine.
    static bool anyKeysMayCoincide(const std::vector<const Row*>& rows);
    // One row by itself (update; for a new row an insert); whether it existed.
    static bool writeRow(Connection& company, const Row& r, const StatisticsDocument& doc);
    // Sends the updates of several rows of one table, each by its key, without waiting; which
    // of them moved a row is filled in as their answers are read.
    static std::shared_ptr<std::vector<bool>> sendUpdates(Connection& company,
                                                          const std::vector<const Row*>& rows,
                                                          const StatisticsDocument& doc);
    // Several rows of one table, each by its key; which of them the updates moved.
    static std::vector<bool> updateRows(Connection& company, const std::vector<const Row*>& rows,
                                        const StatisticsDocument& doc);
    // The rows of one table in the order of their keys: the order in which every write takes
    // them, so two sessions take the rows they share in one order.
    std::vector<const Row*> rowsInKeyOrder(StatisticsTable table) const;
    // The second number of the lock that keeps two sessions from creating one row twice.
    static int rowLockKey(const QString& table, const QVariantList& key);

    std::vector<StatisticsTable> m_tables;
    std::vector<Row> m_rows;
    QHash<QString, size_t> m_index;
};

// A new statistics row of one of the tables whose rows start at 0 (svstatc, svstatcp, svstats,
// svstatsl, svstatp, svstatl): the key columns given, every integer, float and money column 0.
void insertStatisticsRow(Connection& company, const QString& table, const QStringList& keyColumns,
                         const QVariantList& keyValues);

// What a rebuild of the tables from the invoice lines needs of a table: its name, column prefix
// and key columns, whether its amounts are in home currency, the row key of a line (the
// non-stock key applied) and the text that groups keys as both engines compare them.
struct StatisticsTableLayout {
    QString name;
    QString prefix;
    QStringList keyColumns;
    bool converted = false;
};
StatisticsTableLayout statisticsTableLayout(StatisticsTable table);
QVariantList statisticsRowKey(StatisticsTable table, const StatisticsLine& line);
// What a line adds to a row of the table: its sales amount (net, or converted into home
// currency) and its cost, each to the cent as the row's money columns keep them, so that a
// row's bucket is the sum of its lines' cents and an undo takes back the same cents.
struct StatisticsLineFigures {
    Currency amount;
    Currency cost;
};
StatisticsLineFigures statisticsFiguresOf(StatisticsTable table, const StatisticsLine& line);
QString statisticsRowText(StatisticsTable table, const QVariantList& key);
// Every integer, float and money column of a statistics table but the autoincrement.
const QStringList& statisticsNumericColumns(Connection& company, const QString& table);

// The salesrep's sales totals of a posted sale (home currency): the year and month totals grow
// by the amount and the last sale becomes it; the salesrep is queued ("slsm", action 0) when it
// exists (nothing changes when it does not). With `how` Defer the update waits for no answer
// unless the remote copy needs to know whether it found the salesrep.
void addSalesrepSale(Connection& company, const QString& salesrep, Currency amount);
void addSalesrepSale(Connection& company, const QString& salesrep, Currency amount, Writes how);

// The client's sales figures of a posted sale, in the document's currency: last sale date and
// amount, month and year sales; the date of the last payment when nothing is left owed; the
// highest balance reached and its date. The balance itself, and the client's remote-copy row,
// are the open items' (OpenItemWriter): post them first, so the highest balance sees the new one.
void addClientSale(Connection& company, const QString& client, const QDate& date,
                   Currency grandTotal, bool leftOwed);

} // namespace orvel::invoicing
