/*
 * Moves a product from one line and item code to another by updating the tables that hold the
 * code, one after the other, in a single transaction. A check decides whether the change is
 * allowed; screens can run it beforehand, and the change runs it again inside its transaction. The
 * tables come from fixed lists plus those yearly copies that exist, and each is passed on as a
 * dotted text that is split again to build its UPDATE. The year lists are read from the company
 * folder before the transaction starts.
 */
#include "inventory/productcodechange.h"

#include "foundation/connection.h"
#include "foundation/locks.h"
#include "foundation/yearlists.h"
#include "inventory/productkey.h"
#include "platform/error.h"
#include "platform/texts.h"

namespace orvel::inventory {

namespace {

// One pair of key columns in a table. A table that names products in two places has an entry for
// each pair, as ivkit does, and so is updated twice.
struct KeyColumns {
    const char* table;
    const char* line;
    const char* item;
};

// The tables before the archived statistics, in the order they are changed.
constexpr KeyColumns LeadingTables[] = {
    {"ivserout", "Ivserout_line_code", "Ivserout_item_code"},
    {"ivserin", "Ivserin_line_code", "Ivserin_item_code"},
    {"cfpkey", "cfpkey_line_code", "cfpkey_item_code"},
    {"cfdet", "cfdet_line_code", "cfdet_item_code"},
    {"faps", "faps_line_code", "faps_item_code"},
    {"fapkey", "fapkey_line_code", "fapkey_item_code"},
    {"fadet", "fadet_line_code", "fadet_item_code"},
    {"facore", "facore_line_code", "facore_item_code"},
    {"ivcpri", "ivcpri_line_code", "ivcpri_item_code"},
    {"ivtict", "ivtict_line_code", "ivtict_item_code"},
    {"ivkit", "ivkit_line_code", "ivkit_item_code"},
    {"ivkit", "ivkit_kit_line_code", "ivkit_kit_item_code"},
    {"ivtrxdh", "ivtrxd_line_code", "ivtrxd_item_code"},
    {"cfrdet", "cfrdet_line_code", "cfrdet_item_code"},
    {"psvstatp", "svstatp_line_code", "svstatp_item_code"},
    {"psvstatmp", "svstatmp_line_code", "svstatmp_item_code"},
    {"psvstatcp", "svstatcp_line_code", "svstatcp_item_code"},
    {"psastatp", "Line_code", "Item_code"},
    {"psastatmp", "Line_code", "Item_code"},
    {"psastatsp", "Line_code", "Item_code"},
    {"svstatp", "svstatp_line_code", "svstatp_item_code"},
    {"svstatmp", "svstatmp_line_code", "svstatmp_item_code"},
    {"svstatcp", "svstatcp_line_code", "svstatcp_item_code"},
    {"sastatp", "Line_code", "Item_code"},
    {"sastatmp", "Line_code", "Item_code"},
    {"sastatsp", "Line_code", "Item_code"},
};
// These are base names: productCodeSteps has ledger::yearTable form the name of each year's copy
// from them. The tables under the plain names are changed through LeadingTables, so a table added
// here usually needs an entry there too.
constexpr KeyColumns SalesCopies[] = {
    {"svstatp", "svstatp_line_code", "svstatp_item_code"},
    {"svstatmp", "svstatmp_line_code", "svstatmp_item_code"},
    {"svstatcp", "svstatcp_line_code", "svstatcp_item_code"},
};
constexpr KeyColumns PurchaseCopies[] = {
    {"sastatsp", "Line_code", "Item_code"},
    {"sastatp", "Line_code", "Item_code"},
    {"sastatmp", "Line_code", "Item_code"},
};
// The product's own row in ivprod is changed in this last group, after the tables that refer to it
// by code.
constexpr KeyColumns TrailingTables[] = {
    {"ivinv", "ivinv_line_code", "ivinv_item_code"},
    {"ivprod", "ivprod_line_code", "ivprod_item_code"},
    {"facylinder", "facylinder_line_code", "facylinder_item_code"},
};

// changeProductCode splits this text at the dots and takes the first three parts, so no table or
// column name may contain a dot.
QString step(const QString& table, const char* line, const char* item) {
    return table + QLatin1Char('.') + QLatin1String(line) + QLatin1Char('.') + QLatin1String(item);
}

} // namespace

CodeChangeCheck checkProductCodeChange(Connection& company, RecordLocks* locks,
                                       const ProductCodeChange& c) {
    CodeChangeCheck out;
    // COALESCE turns a null description into an empty text, so an invalid value can be taken below
    // to mean that the product was not found.
    const QVariant description = company.scalar(
        QStringLiteral("SELECT COALESCE(Ivprod_desc_1, '') FROM ivprod WHERE Ivprod_line_code = ? "
                       "AND Ivprod_item_code = ?"),
        {padLineCode(c.oldLine), c.oldItem});
    if (c.oldLine.trimmed().isEmpty() || c.oldItem.isEmpty() || !description.isValid()) {
        out.refusal = CodeChangeRefusal::OldMissing;
        return out;
    }
    out.description = description.toString();
    // An incomplete new code skips this look-up and is refused as empty further down. A new code
    // equal to the old one finds the product itself and is refused as existing.
    if (!c.newLine.trimmed().isEmpty() && !c.newItem.isEmpty() &&
        productExists(company, c.newLine, c.newItem)) {
        out.refusal = CodeChangeRefusal::NewExists;
        return out;
    }
    if (c.newLine.trimmed().isEmpty() || c.newItem.isEmpty()) {
        out.refusal = CodeChangeRefusal::EmptyCode;
        return out;
    }
    // A null `locks` skips the lock check. changeProductCode passes null, so it never gets the
    // Locked refusal, and a caller that cares about locks has to check with them first.
    if (locks) {
        if (const std::optional<LockRow> holder =
                locks->IsRecordLocked(QStringLiteral("ivprod"), productKey(c.oldLine, c.oldItem))) {
            out.refusal = CodeChangeRefusal::Locked;
            out.holder = holder;
        }
    }
    return out;
}

QStringList productCodeSteps(Connection& company, const QList<int>& salesYears,
                             const QList<int>& purchaseYears) {
    QStringList steps;
    for (const KeyColumns& k : LeadingTables)
        steps << step(QLatin1String(k.table), k.line, k.item);
    // Goes year by year, and through the tables within each year: two sales years give at most six
    // steps, the first year's three before the second's. Copies that do not exist are dropped here
    // because an UPDATE naming a missing table would fail and end the whole change.
    const auto copies = [&](const QList<int>& years, const auto& tables) {
        for (int year : years)
            for (const KeyColumns& k : tables) {
                const QString table = ledger::yearTable(QLatin1String(k.table), year);
                if (company.tableExists(table))
                    steps << step(table, k.line, k.item);
            }
    };
    copies(salesYears, SalesCopies);
    copies(purchaseYears, PurchaseCopies);
    for (const KeyColumns& k : TrailingTables)
        steps << step(QLatin1String(k.table), k.line, k.item);
    return steps;
}

void changeProductCode(Connection& company, const QString& companyFolder,
                       const ProductCodeChange& c, const std::function<void(int, int)>& progress) {
    const QList<int> salesYears = ledger::readYearList(companyFolder, ledger::YearList::Svstat);
    const QList<int> purchaseYears = ledger::readYearList(companyFolder, ledger::YearList::Sastat);
    const QVariant oldLine = padLineCode(c.oldLine), newLine = padLineCode(c.newLine);
    Transaction t(company);
    // Another workstation may have made the new code a product, or removed the old one, since
    // the screen checked.
    const CodeChangeCheck check = checkProductCodeChange(company, nullptr, c);
    if (check.refusal != CodeChangeRefusal::None)
        throw Error(msg(check.refusal == CodeChangeRefusal::NewExists
                            ? "inventory.codeChangeNewExists"
                            : "inventory.codeChangeOldMissing")
                        .arg(c.oldLine.trimmed(), c.oldItem, c.newLine.trimmed(), c.newItem));
    // The steps are listed in full before the first update, so `progress` knows the total from its
    // first call.
    const QStringList steps = productCodeSteps(company, salesYears, purchaseYears);
    int done = 0;
    for (const QString& s : steps) {
        const QStringList p = s.split(QLatin1Char('.'));
        // Table and column names cannot be bound as values, so they are put into the text, while
        // the codes are bound. %2 and %3 each appear twice, and the four values must follow the
        // order of the question marks: new line, new item, old line, old item.
        QString sql = QStringLiteral("UPDATE %1 SET %2 = ?, %3 = ? WHERE %2 = ? AND %3 = ?")
                          .arg(p[0], p[1], p[2]);
        QVariantList values{newLine, c.newItem, oldLine, c.oldItem};
        // Invoiced lines keep the code they were invoiced under.
        if (p[0] == QLatin1String("fadet")) {
            // In SQL a null compared with <> is not true, so without the IS NULL test lines with
            // no fadet_doc would keep the old code.
            sql += QStringLiteral(" AND (fadet_doc IS NULL OR fadet_doc <> ?)");
            values << QStringLiteral("1");
        }
        company.exec(sql, values);
        if (progress)
            progress(++done, int(steps.size()));
    }
    // The last `progress` call comes before this commit, so a full count does not yet mean that
    // the change is stored.
    t.commit();
}

} // namespace orvel::inventory
