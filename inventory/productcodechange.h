#pragma once

#include "foundation/locks.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::inventory {

// A change of a product's code: the old and the new line and item codes, as typed.
struct ProductCodeChange {
    QString oldLine, oldItem, newLine, newItem;
};

// Why a change is refused, by the screen's message line: the new code is a product already
// (line 0), the old one is none (line 1), a box is empty (line 2); or another screen holds the
// product (the record-locked notice).
enum class CodeChangeRefusal { None, NewExists, OldMissing, EmptyCode, Locked };

struct CodeChangeCheck {
    CodeChangeRefusal refusal = CodeChangeRefusal::None;
    QString description;           // Ivprod_desc_1 of the old product
    std::optional<LockRow> holder; // the lock holding the product, for Locked
};

// The checks of a change, in the order the screen makes them: the old product, the new code,
// the empty boxes, then the lock a product screen holds on the old product.
CodeChangeCheck checkProductCodeChange(Connection& company, RecordLocks* locks,
                                       const ProductCodeChange& change);

// The tables the change writes, in order, each as "table.line_column.item_column": the
// stock, serials, orders, documents not invoiced, kits, history, receipts, the statistics of
// the previous and current year, then the archived copies of the years in `salesYears` and
// `purchaseYears`, then the stock rows and the product itself, then the gas cylinders held by
// clients. Copies that do not exist are left out.
QStringList productCodeSteps(Connection& company, const QList<int>& salesYears,
                             const QList<int>& purchaseYears);

// Gives the product its new code in every table that keys rows by product, in one
// transaction: a failure leaves every table on the old code. Invoiced document lines keep the
// code they were invoiced under. The checks are made again inside the transaction; a refusal
// there throws orvel::Error. `progress` is told each step done (step, steps).
void changeProductCode(Connection& company, const QString& companyFolder,
                       const ProductCodeChange& change,
                       const std::function<void(int, int)>& progress = {});

} // namespace orvel::inventory
