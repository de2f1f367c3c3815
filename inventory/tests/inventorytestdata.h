#pragma once

// Products, stores and stock rows the inventory tests put into a company.

#include "foundation/connection.h"
#include "foundation/datamodules.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace orvel::test {

// A product row with its sales account (1000) and the given flags; every other column empty.
inline void addProductRow(Connection& company, const QString& line, const QString& item,
                          bool kit = false, double stdCost = 0, double price1 = 0,
                          bool serial = false) {
    company.exec("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                 "Ivprod_sales_accnt, Ivprod_cost_accnt, Ivprod_kit, Ivprod_inactive, "
                 "Ivprod_serial_no, Ivprod_std_cost, Ivprod_price1) VALUES (?, ?, ?, 1000, 0, ?, "
                 "0, ?, ?, ?)",
                 {line, item, "Part " + item, kit ? 1 : 0, serial ? 1 : 0, stdCost, price1});
}

// A stock row of a product in a store with a year-to-date sold quantity.
inline void addStockRow(Connection& company, const QString& line, const QString& item, int store,
                        double ytdSold = 0) {
    company.exec("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, "
                 "Ivinv_ytd_sold, Ivinv_ytd_rec, Ivinv_ytd_purch, Ivinv_ytd_dols_sold, "
                 "Ivinv_ytd_dols_cost, Ivinv_min) VALUES (?, ?, ?, ?, 0, 0, 0, 0, 0)",
                 {line, item, store, ytdSold});
}

// The rows of a SELECT, each the texts of its columns as the engine returns them, joined by '|'.
inline QStringList joinedRows(Connection& db, const QString& select) {
    QStringList out;
    QSqlQuery q = db.exec(select);
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < q.record().count(); ++i)
            values << q.value(i).toString();
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

inline void addStore(Connection& company, int store, const QString& name = "Store") {
    company.exec("INSERT INTO ivmag (Ivmag_store_number, Ivmag_store_name, Ivmag_inv_account) "
                 "VALUES (?, ?, 1000)",
                 {store, name});
}

// The session's shared data module on company 1 with the remote copy on (what the queue routine
// reads), in place while the object lives.
class RemoteCopySession {
public:
    explicit RemoteCopySession(const QString& systemConnection) {
        module.setSystemConnection(systemConnection);
        module.RemoteCopyOn = true;
        module.openCompany("1");
        m_previous = Co_DataModule;
        Co_DataModule = &module;
    }
    ~RemoteCopySession() { Co_DataModule = m_previous; }
    RemoteCopySession(const RemoteCopySession&) = delete;
    RemoteCopySession& operator=(const RemoteCopySession&) = delete;
    int queuedRows() { return module.Database2.scalar("SELECT COUNT(*) FROM RemoteUpd").toInt(); }
    // The queued rows as "table action key", by table and key.
    QStringList queuedChanges() {
        QStringList queued;
        for (QSqlQuery q = module.Database2.exec("SELECT TableName, Action, keyvalue FROM "
                                                 "RemoteUpd ORDER BY TableName, keyvalue");
             q.next();)
            queued << QStringLiteral("%1 %2 %3")
                          .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        return queued;
    }

    TCo_DataModule module;

private:
    TCo_DataModule* m_previous = nullptr;
};

} // namespace orvel::test
