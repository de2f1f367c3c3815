#pragma once

#include "invoicing/fa02_dm.h"

#include <QString>
#include <QStringList>

namespace orvel {
class Connection;
}

namespace orvel::invoicing {

// What a saved order holds beyond its own rows, and its giving back. The order save adds each
// line's ordered quantity to the client orders of its product in the order's store
// (Ivinv_cli_order; not for core lines), keeps one open-order key per product (fapkey) and
// reserves the serial units of its lines (Ivserin_ReservedOrder). Recalling the order into
// another document and purging it give all of it back through releaseOrderHoldings, so the two
// can never give back differently from what the save took.

// The products of a saved document's lines (productKey), for the waits on their lock rows.
QStringList documentProducts(Connection& company, DocType type, const QString& number);

// Gives back what order `number` of store `store` holds: the lines' client-order quantities
// (each changed stock row queued for the remote copy), the order's keys of those products in
// the store and the serial units reserved for it. Its header and lines are left to the caller.
// Runs inside the caller's transaction (prepareRemoteQueue run before it began).
void releaseOrderHoldings(Connection& company, const QString& number, int store);

} // namespace orvel::invoicing
