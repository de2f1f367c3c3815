#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace orvel {
class Connection;
class RecordLocks;
} // namespace orvel

namespace orvel::inventory {

// What a purge of serial numbers did, by the purge screen's message lines: the product does not
// exist or an item was given without its line code (line 0), the serial number is not found
// (line 3), the product has no serial number sold (line 5).
enum class SerialPurgeOutcome { Purged, ProductMissing, SerialMissing, NoSoldSerials };

struct SerialPurgeResult {
    SerialPurgeOutcome outcome = SerialPurgeOutcome::Purged;
    int deleted = 0;
};

// Deletes one serial number of a product: its row in stock when there is one, else its row
// sold; one row at most. Waits out a lock on the product first (a product screen saving it).
SerialPurgeResult purgeSerialNumber(Connection& company, RecordLocks* locks, int language,
                                    const QString& line, const QString& item,
                                    const QString& serial);

// Deletes every serial number sold on or before `upTo`, of the line code and item given (each
// when not empty), in one transaction, after the locks of the products concerned are waited
// out. Serial numbers in stock are never purged by date. `progress` is told (done, total).
SerialPurgeResult purgeSoldSerials(Connection& company, RecordLocks* locks, int language,
                                   const QString& line, const QString& item, const QDate& upTo,
                                   const std::function<void(int, int)>& progress = {});

} // namespace orvel::inventory
