#pragma once

#include "foundation/connection.h"
#include "foundation/dataset.h"
#include "inventory/adjustments.h"

#include <QObject>
#include <memory>
#include <optional>

namespace orvel {
class RecordLocks;
}

namespace orvel::inventory {

// The adjustment screen's data module. The batch being typed lives in the session's work
// tables (header `ivtrxh<session>`, lines `ivtrxd<session>`, the captured serial numbers in
// `ivserintmpadj<session>` and `ivserouttmpadj<session>`), each change stored as typed with no
// transaction open; Save hands the batch to AdjustmentPosting, which posts it in one
// transaction, and empties the work tables only once it is posted. While the screen is open
// the session holds the table lock "ivtrxhh" "." with the other sessions that have it open
// (the end of month refuses to run while it exists).
class Tiv02_dm : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Option = "iv02";

    Tiv02_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
             QString sqlFolder, QString companyNumber, int language, QObject* parent = nullptr);
    ~Tiv02_dm() override;

    Connection& connection() { return m_connection; }
    Dataset& ivtrxh() { return *m_header; }
    Dataset& ivtrxd() { return *m_lines; }
    const QString& headerTable() const { return m_headerTable; }
    const QString& lineTable() const { return m_lineTable; }
    const QString& serialInTable() const { return m_serialInTable; }
    const QString& serialOutTable() const { return m_serialOutTable; }

    // Takes the table lock, makes the work tables and opens a new batch.
    void open();
    // Drops the work tables (an unsaved batch is abandoned) and releases the table lock.
    void close();

    // The batch's type (position in the type list + 1) and its text in the screen's language.
    MovementType type();
    void setType(MovementType type);
    bool storeExists(int store);
    // The history holds a batch with this reference on this date.
    bool referenceUsedToday(const QString& reference, const QDate& date);
    // The reference was typed: true when it is already used today (the batch is then thrown
    // away and a new one begun).
    bool referenceEntered(const QString& reference);
    // Whether the batch holds stored lines (the store and type are then fixed).
    bool hasLines();

    // The product of the current line, typed or picked: found by key, then (item code not
    // blank) by alternate key 1 (leading part) and alternate key 2; the line takes the
    // product's own codes. The outcome says what the screen tells the user.
    enum class ProductOutcome {
        Filled,
        Unknown,
        Inactive,
        Kit,
        NoStockRow, // lines 7 and 8
        NotCylinderVolume,
        FilledAskSerialTracking, // filled; the batch's serial-tracking question applies
    };
    ProductOutcome setLineProduct(const QString& lineCode, const QString& itemCode);
    // Removes the current line (a refused product).
    void dropCurrentLine();
    // The quantity typed on the current line: a message line when it is refused or changed;
    // *quantity receives the value the line keeps.
    std::optional<Iv02Line> checkQuantity(double* quantity);

    bool trackSerials() const { return m_trackSerials; }
    void setTrackSerials(bool track) {
        m_trackSerials = track;
        m_trackAsked = true;
    }

    // The serial numbers the batch needs before it is posted, line by line.
    struct SerialNeed {
        int seq = 0; // Ivtrxd_seq of the line
        QString lineCode, itemCode, description;
        double qty = 0;
        SerialMove move = SerialMove::None;
        int units = 0;
    };
    QList<SerialNeed> serialNeeds();
    // The incoming units of a line (numbered 1..units), made up to the line's unit count.
    QStringList serialsIn(int seq, int units);
    // Refuses a serial typed for unit `unit` of a line, else none.
    std::optional<SerialRefusal> checkSerialIn(const SerialNeed& need, int unit,
                                               const QStringList& serials);
    void storeSerialsIn(const SerialNeed& need, const QStringList& serials);
    // The outgoing unit of a line: its serial and client (empty when none recorded).
    std::pair<QString, QString> serialOut(int seq);
    std::optional<SerialRefusal> checkSerialOut(const SerialNeed& need, const QString& serial,
                                                const QString& client);
    void recordSerialOut(const SerialNeed& need, const QString& serial, const QString& client);
    bool clientExists(const QString& client);

    // The batch as stored (the line being edited is stored first).
    AdjustmentBatch batch();
    // Posts the batch: a refusal keeps it as typed; once posted a new batch is begun. A give-up
    // while waiting for a product's lock or a database error throws orvel::Error, the batch
    // kept.
    std::optional<AdjustmentRefusal> save();
    // Throws the batch away and begins a new one.
    void cancel();

private:
    void newBatch();
    void prepareLines();
    bool findProduct(QString* lineCode, QString* itemCode);

    Connection m_connection;
    RecordLocks& m_locks;
    int m_session;
    QString m_user, m_sqlFolder, m_companyNumber;
    int m_language;
    QString m_headerTable, m_lineTable, m_serialInTable, m_serialOutTable;
    std::unique_ptr<Dataset> m_header, m_lines;
    bool m_trackSerials = false;
    bool m_trackAsked = false;
    bool m_filling = false;
};

} // namespace orvel::inventory
