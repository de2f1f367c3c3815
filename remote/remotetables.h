#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace orvel::remote {

// The type of a remote column, which also says how a local value is written into it.
enum class RemoteType { Text, LongText, Blob, Integer, Double, Date, Bit };

struct RemoteColumn {
    QString name;
    RemoteType type = RemoteType::Text;
    int size = 0; // the varchar size of a Text column
    bool key = false;
};

// A period-end marker queued instead of a key: the columns it sets to 0 in every remote row.
struct PeriodMarker {
    QString marker;
    QStringList columns;
};

// One table of the mobile copy: the local table of company 1 it copies, its remote columns in
// order (the catalogue), its primary key, the columns the upload and the replay write (every
// key column included) and its period-end markers.
struct RemoteTable {
    QString name; // the local table; the remote one is name + "_" + customer id
    std::vector<RemoteColumn> columns;
    QStringList key;
    QStringList written;
    std::vector<PeriodMarker> markers;

    const RemoteColumn& column(const QString& name) const;
    QString remoteName(int customerId) const;
    // The CREATE TABLE statement of the remote table (utf8mb4 text).
    QString createStatement(int customerId) const;
};

// The ten tables, in the order the upload fills them: cli, car, slsm, sup, cap, ivprod,
// ivinv, fahdr, fadet, svstatm.
const std::vector<RemoteTable>& remoteTables();
const RemoteTable& remoteTable(const QString& name);

// The zero date written for a missing date (30 December 1899).
QDate zeroDate();

} // namespace orvel::remote
