/*
 * Holds the data side of the count entry: a connection, a shared hold on the stock table and an
 * editable dataset over it. `open` must come first, since it creates the dataset, its hooks and
 * its filter; `select` then rereads the rows for a new selection. SQL narrows the rows to the
 * store, while the filter applies the ranges through `countRowShown`.
 */
#include "inventory/iv08_dm.h"

#include "foundation/locks.h"
#include "inventory/physicalcount.h"
#include "inventory/productkey.h"
#include "platform/error.h"
#include "report/masterlist.h"

namespace orvel::inventory {

namespace {
const QString StockTable = QStringLiteral("ivinv");
}

// Unlike on the count sheet, the "from" item applies without a line code too: with no line and
// from "100", item "050" is hidden.
bool countRowShown(const CountSelection& s, const QString& line, const QString& item,
                   const QString& bin) {
    if (s.byBin)
        return report::codeInRange(bin, s.fromBin, s.toBin);
    if (!s.line.isEmpty() && padLineCode(s.line) != line)
        return false;
    return report::codeInRange(item, s.fromItem, s.toItem);
}

Tiv08_dm::Tiv08_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
                   int language)
    : m_connection(companyConnection), m_locks(locks), m_session(session), m_user(std::move(user)),
      m_language(language) {}

// An exception leaving a destructor would end the program, so it is swallowed here.
Tiv08_dm::~Tiv08_dm() {
    try {
        close();
    } catch (...) {
    }
}

void Tiv08_dm::open() {
    m_connection.open();
    m_locks.HoldSharedTableLock(StockTable, QStringLiteral("iv08"), m_session, m_user);
    // Set after the hold has succeeded, so `close` does not release one that was not obtained.
    m_holding = true;
    m_rows = std::make_unique<Dataset>(m_connection);
    m_rows->setTableName(StockTable);
    m_rows->setKeyFields({QStringLiteral("Ivinv_Line_Code"), QStringLiteral("Ivinv_item_code"),
                          QStringLiteral("Ivinv_store")});
    m_rows->BeforeInsert = [](Dataset&) { throw Abort(); }; // no new rows here
    m_rows->BeforeEdit = [this](Dataset& d) {
        // A product being edited elsewhere is waited for.
        m_locks.WaitRecordUnlocked(
            QStringLiteral("ivprod"),
            productKey(d.value(QStringLiteral("Ivinv_Line_Code")).toString(),
                       d.value(QStringLiteral("Ivinv_item_code")).toString()),
            m_language);
    };
    m_rows->BeforePost = [](Dataset& d) {
        const QString line = d.value(QStringLiteral("Ivinv_Line_Code")).toString();
        if (line.isEmpty() || line.startsWith(QLatin1Char(' ')))
            throw Abort();
    };
    // The filter reads `m_selection` when it runs, so `select` can change the ranges without
    // installing it again.
    m_rows->setFilter([this](Dataset& d) {
        return countRowShown(m_selection, d.value(QStringLiteral("Ivinv_Line_Code")).toString(),
                             d.value(QStringLiteral("Ivinv_item_code")).toString(),
                             d.value(QStringLiteral("Ivinv_bin")).toString());
    });
    m_rows->setFiltered(true);
    select({});
}

void Tiv08_dm::close() {
    if (m_rows && m_rows->active()) {
        // A pending edit is dropped; a caller who wants it kept must post it before closing.
        if (m_rows->state() != Dataset::State::Browse)
            m_rows->cancel();
        m_rows->close();
    }
    if (m_holding) {
        m_locks.ReleaseSharedTableLock(StockTable, m_session);
        m_holding = false;
    }
    m_connection.close();
}

void Tiv08_dm::select(const CountSelection& selection) {
    // Posting comes first, while the filter still has the old ranges. If it throws, the selection
    // and the open rows stay as they were.
    if (m_rows->active() && m_rows->state() != Dataset::State::Browse)
        m_rows->post();
    m_selection = selection;
    m_rows->close();
    // NOT EXISTS keeps a stock row whose product is missing, which a join would drop.
    m_rows->setWhere(
        QStringLiteral("Ivinv_store = ? AND NOT EXISTS (SELECT 1 FROM ivprod p WHERE "
                       "p.Ivprod_line_code = ivinv.Ivinv_Line_Code AND p.Ivprod_item_code = "
                       "ivinv.Ivinv_item_code AND p.Ivprod_kit = 1)"),
        {selection.store});
    m_rows->setOrderBy(selection.byBin
                           ? QStringLiteral("Ivinv_bin, Ivinv_Line_Code, Ivinv_item_code")
                           : QStringLiteral("Ivinv_Line_Code, Ivinv_item_code"));
    m_rows->open();
    // Repeated after each opening, so that the counted quantity stays the one editable column.
    for (int i = 0; i < m_rows->fieldCount(); ++i) {
        Field& f = m_rows->field(i);
        f.setReadOnly(f.name().compare(QStringLiteral("Ivinv_physical1"), Qt::CaseInsensitive) !=
                      0);
    }
}

bool Tiv08_dm::storeExists(int store) {
    return storeNumberExists(m_connection, store);
}

int Tiv08_dm::firstStore() {
    return firstStoreNumber(m_connection);
}

} // namespace orvel::inventory
