#pragma once

#include "foundation/connection.h"
#include "foundation/dataset.h"

#include <QString>
#include <memory>

namespace orvel {
class RecordLocks;
}

namespace orvel::inventory {

// Which stock rows the count entry shows: one store, and either a line code (exact) with an
// item range or a bin range; texts compare by character code, bounds included, an empty box
// is no bound.
struct CountSelection {
    int store = 0;
    bool byBin = false;
    QString line, fromItem, toItem;
    QString fromBin, toBin;
};
bool countRowShown(const CountSelection& s, const QString& line, const QString& item,
                   const QString& bin);

// The physical count entry: the stock rows of a store (kits left out) with their counted
// quantity `Ivinv_physical1`, the only column written. While it is open the session holds the
// stock table ("ivinv" "."), with every other session that has a count entry open, which keeps
// the count update from running. New rows cannot be made here.
class Tiv08_dm {
public:
    Tiv08_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
             int language);
    ~Tiv08_dm();

    void open();
    void close();
    Connection& connection() { return m_connection; }
    Dataset& ivinv() { return *m_rows; }
    // Reads the rows of the selection (store 0: none).
    void select(const CountSelection& selection);
    bool storeExists(int store);
    int firstStore();

private:
    Connection m_connection;
    RecordLocks& m_locks;
    int m_session;
    QString m_user;
    int m_language;
    std::unique_ptr<Dataset> m_rows;
    CountSelection m_selection;
    bool m_holding = false;
};

} // namespace orvel::inventory
