/*
 * Decides which serials the lines of the document being entered may use, and writes them to its
 * tables. Units in stock are read from ivserin, per store and with a reserved flag, units sold
 * from ivserout, and duplicates from the document's own lines and serial rows. A single unit
 * passes checkUnit and then takeUnit; a line of many units goes through fillRows, then
 * setRowSerial or fillRange, and finally checkRows. These line-based steps read the dataset's
 * current line, so it must be positioned first. Updates made by direct SQL are followed by a
 * refresh, or the open dataset would keep showing the old serials.
 */
#include "invoicing/fa02_serials.h"

#include "foundation/connection.h"
#include "foundation/dataset.h"
#include "inventory/productkey.h"
#include "inventory/serials.h"

#include <QSet>
#include <QSqlQuery>
#include <cmath>

namespace orvel::invoicing {

using inventory::padLineCode;

namespace {

// A serial in stock: the stores holding it and whether an order reserved it there.
struct StockSerial {
    // The two lists run in parallel: reserved[i] belongs to stores[i], so they must be filled
    // together.
    QList<int> stores;
    QList<bool> reserved;
};

// Collects every stock row of the serial, whatever its store, so the caller can tell a unit held
// elsewhere from one not in stock, for which both lists are empty. A NULL reserved flag reads as
// 0, not reserved, which agrees with availableSerials.
StockSerial stockSerial(Connection& company, const QString& line, const QString& item,
                        const QString& serial) {
    StockSerial s;
    QSqlQuery q = company.exec(QStringLiteral("SELECT Ivserin_store, Ivserin_Reserved FROM ivserin "
                                              "WHERE Ivserin_line_code = ? AND "
                                              "Ivserin_item_code = ? AND Ivserin_serial = ?"),
                               {padLineCode(line), item, serial});
    while (q.next()) {
        s.stores << q.value(0).toInt();
        s.reserved << (q.value(1).toInt() != 0);
    }
    return s;
}

// Tests only that a row exists, in any store. With no row the scalar is an invalid value.
bool serialSold(Connection& company, const QString& line, const QString& item,
                const QString& serial) {
    return company
        .scalar(QStringLiteral("SELECT 1 FROM ivserout WHERE Ivserout_line_code = ? AND "
                               "Ivserout_item_code = ? AND Ivserout_serial = ?"),
                {padLineCode(line), item, serial})
        .isValid();
}

} // namespace

// A product that is not on file gives an invalid value, which converts to 0, so it counts as not
// serialized.
bool DocumentSerials::serialized(const QString& lineCode, const QString& itemCode) const {
    if (itemCode.trimmed().isEmpty())
        return false;
    return m_company
               .scalar(QStringLiteral("SELECT Ivprod_serial_no FROM ivprod WHERE "
                                      "Ivprod_line_code = ? AND Ivprod_item_code = ?"),
                       {padLineCode(lineCode), itemCode})
               .toInt() != 0;
}

// Stores are not filtered, so the list can offer a unit held in another store; checkUnit then
// refuses it with SerialOtherStore.
QStringList DocumentSerials::availableSerials(const QString& lineCode,
                                              const QString& itemCode) const {
    QStringList out;
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT Ivserin_serial FROM ivserin WHERE Ivserin_line_code = ? AND "
                       "Ivserin_item_code = ? AND (Ivserin_Reserved = 0 OR Ivserin_Reserved IS "
                       "NULL) ORDER BY Ivserin_SerSort, Ivserin_serial"),
        {padLineCode(lineCode), itemCode});
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QStringList DocumentSerials::serialList() const {
    QStringList out;
    QSet<QString> seen;
    const auto add = [&](QSqlQuery q) {
        while (q.next()) {
            const QString entry = q.value(0).toString() + q.value(1).toString();
            const QString key = q.value(2).toString() + QLatin1Char('\t') + entry;
            if (!seen.contains(key)) {
                seen.insert(key);
                out << entry;
            }
        }
    };
    add(m_company.exec(QStringLiteral("SELECT Fadet_item_code, Fadet_Serial, Fadet_line FROM %1 "
                                      "WHERE Fadet_Serial <> '' ORDER BY Fadet_line")
                           .arg(m_dm.linesTable())));
    add(m_company.exec(QStringLiteral("SELECT Ivserout_item_code, Ivserout_serial, "
                                      "Ivserout_fadetSeq FROM %1 WHERE Ivserout_serial <> '' "
                                      "ORDER BY Ivserout_fadetSeq, Ivserout_count")
                           .arg(m_dm.serialsTable())));
    return out;
}

// Searches the lines and the serial rows, since a serial can be recorded in either. Both halves
// skip `exceptLine`, so a line never clashes with itself; repeats inside one line have to be found
// by the caller, as checkRows does. The placeholders are positional, which is why the values are
// given twice.
bool DocumentSerials::inDocument(const QString& itemCode, const QString& serial,
                                 int exceptLine) const {
    return m_company
        .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE Fadet_item_code = ? AND Fadet_Serial = ? "
                               "AND Fadet_line <> ? UNION ALL SELECT 1 FROM %2 WHERE "
                               "Ivserout_item_code = ? AND Ivserout_serial = ? AND "
                               "Ivserout_fadetSeq <> ?")
                    .arg(m_dm.linesTable(), m_dm.serialsTable()),
                {itemCode, serial, exceptLine, itemCode, serial, exceptLine})
        .isValid();
}

QString DocumentSerials::lineText(const char* column) const {
    return m_dm.lines().field(QString::fromLatin1(column)).asString();
}

int DocumentSerials::currentLine() const {
    return m_dm.lines().field(QStringLiteral("Fadet_line")).asInteger();
}

// The first rule broken decides the message, so the order matters. A sale needs the unit in this
// store, not reserved and not already sold; a credit needs only that it was sold. Both then need a
// serial not used on another line.
std::optional<Fa02Line> DocumentSerials::checkUnit(const QString& typed,
                                                   SerialTransaction transaction, int store) const {
    const QString serial = typed.trimmed();
    const QString line = lineText("Fadet_line_code");
    const QString item = lineText("Fadet_item_code");
    if (serial.isEmpty())
        return Fa02Line::SerialUnknown;
    if (transaction == SerialTransaction::Sale) {
        const StockSerial s = stockSerial(m_company, line, item, serial);
        if (!s.stores.isEmpty()) {
            // With stores 1 and 2 found and store 2 asked for, the index is 1 and reserved[1] is
            // the flag that counts. With stores 1 and 3 it is -1, and the unit is reported as held
            // elsewhere.
            const qsizetype here = s.stores.indexOf(store);
            if (here < 0)
                return Fa02Line::SerialOtherStore;
            if (s.reserved[here])
                return Fa02Line::SerialReserved;
            if (serialSold(m_company, line, item, serial))
                return Fa02Line::SerialSold;
        } else {
            // A serial that is no longer in stock but was sold gets the more exact message.
            return serialSold(m_company, line, item, serial) ? Fa02Line::SerialSold
                                                             : Fa02Line::SerialUnknown;
        }
    } else if (!serialSold(m_company, line, item, serial)) {
        return Fa02Line::SerialUnknown;
    }
    if (inDocument(item, serial, currentLine()))
        return Fa02Line::SerialTwice;
    return std::nullopt;
}

// Records a serial that checkUnit has already accepted; nothing is checked again here.
void DocumentSerials::takeUnit(const QString& typed, SerialTransaction transaction) {
    const QString serial = typed.trimmed();
    Dataset& lines = m_dm.lines();
    const bool credit = transaction == SerialTransaction::Credit;
    if (credit) {
        // The unit comes back: the line's quantities go negative.
        const double ordered = lines.field(QStringLiteral("Fadet_qty_order")).asFloat();
        // Only a positive quantity is turned round. An order of 1 becomes -1, and taking another
        // credit on the same line leaves it at -1 instead of flipping it back.
        if (ordered > 0)
            m_dm.setQtyOrder(-ordered);
        const double shipped = lines.field(QStringLiteral("Fadet_qty_ship")).asFloat();
        if (shipped > 0)
            m_dm.setQtyShip(-shipped);
    }
    // Setting a quantity may have left the line in edit already, so edit mode is entered only from
    // browse.
    if (lines.state() == Dataset::State::Browse)
        lines.edit();
    lines.field(QStringLiteral("Fadet_Serial")).setAsString(serial);
    lines.field(QStringLiteral("Fadet_IsACredit")).setAsBool(credit);
    lines.post();
    if (m_dm.docType() != DocType::Invoice)
        return;
    // The unit's serial is the line's first captured row.
    const int line = currentLine();
    // rows() sorts by count, so the first entry is the line's first unit. Only that row is
    // overwritten, and the serials of further units stay as they are.
    const QList<SerialRow> present = rows(line);
    if (present.isEmpty()) {
        m_company.exec(QStringLiteral("INSERT INTO %1 (Ivserout_line_code, Ivserout_item_code, "
                                      "Ivserout_fadetSeq, Ivserout_serial, Ivserout_store, "
                                      "Ivserout_qty, Ivserout_type, Ivserout_count) VALUES (?, ?, "
                                      "?, ?, ?, 1, 1, 1)")
                           .arg(m_dm.serialsTable()),
                       {padLineCode(lineText("Fadet_line_code")), lineText("Fadet_item_code"), line,
                        serial, m_dm.header().field(QStringLiteral("Fahdr_store")).asInteger()});
        m_dm.serials().refresh();
    } else {
        setRowSerial(present.first().seq, serial);
    }
}

// This order, by count and then by seq, is shared: the dialog's grid, fillRange and the row index
// returned by checkRows all depend on it.
QList<SerialRow> DocumentSerials::rows(int line) const {
    QList<SerialRow> out;
    QSqlQuery q = m_company.exec(QStringLiteral("SELECT Ivserout_seq, Ivserout_count, "
                                                "Ivserout_serial FROM %1 WHERE "
                                                "Ivserout_fadetSeq = ? ORDER BY Ivserout_count, "
                                                "Ivserout_seq")
                                     .arg(m_dm.serialsTable()),
                                 {line});
    while (q.next())
        out.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()});
    return out;
}

// Surplus rows go before missing ones are added. If the units drop from 5 to 3, the rows with
// counts 4 and 5 are deleted, while 1 to 3 keep the serials already entered.
void DocumentSerials::fillRows() {
    const int units =
        inventory::serialUnitsOf(m_dm.lines().field(QStringLiteral("Fadet_qty_ship")).asFloat());
    m_company.exec(QStringLiteral("DELETE FROM %1 WHERE Ivserout_fadetSeq = ? AND "
                                  "Ivserout_count > ?")
                       .arg(m_dm.serialsTable()),
                   {currentLine(), units});
    m_dm.addSerialRows();
}

void DocumentSerials::setRowSerial(int seq, const QString& serial) {
    m_company.exec(QStringLiteral("UPDATE %1 SET Ivserout_serial = ? WHERE Ivserout_seq = ?")
                       .arg(m_dm.serialsTable()),
                   {serial.trimmed(), seq});
    m_dm.serials().refresh();
}

std::optional<Fa02Line> DocumentSerials::checkTypedRow(int seq, const QString& serial) {
    // checkSerial is given the serial but not its row, so the row is made current first.
    m_dm.serials().locate(QStringLiteral("Ivserout_seq"), seq);
    return m_dm.checkSerial(serial.trimmed());
}

// Pairs rows and serials by position and stops at the shorter list: with 3 rows and a run of 2,
// the third row keeps its serial. Nothing is checked, and one refresh after the loop covers all
// the updates.
void DocumentSerials::fillRange(const QStringList& run) {
    const QList<SerialRow> present = rows(currentLine());
    for (int i = 0; i < present.size() && i < run.size(); ++i)
        m_company.exec(QStringLiteral("UPDATE %1 SET Ivserout_serial = ? WHERE Ivserout_seq = ?")
                           .arg(m_dm.serialsTable()),
                       {run[i], present[i].seq});
    m_dm.serials().refresh();
}

// Makes three passes, so the kind of problem counts before the row order. If row 0 is empty and
// row 1 holds a serial stocked only in another store, row 1 is reported first. A shipped quantity
// of zero or less is treated as a return and skips the store pass.
std::optional<SerialRowRefusal> DocumentSerials::checkRows(int store) const {
    const QString line = lineText("Fadet_line_code");
    const QString item = lineText("Fadet_item_code");
    const bool sale = m_dm.lines().field(QStringLiteral("Fadet_qty_ship")).asFloat() > 0;
    const QList<SerialRow> present = rows(currentLine());
    // Every row's unit is looked for in the document's store, not only the first one's.
    if (sale)
        for (int i = 0; i < present.size(); ++i) {
            const QString serial = present[i].serial.trimmed();
            if (serial.isEmpty())
                continue;
            const StockSerial s = stockSerial(m_company, line, item, serial);
            // A serial in no store at all passes here and is reported as unknown by the last pass.
            if (!s.stores.isEmpty() && !s.stores.contains(store))
                return SerialRowRefusal{i, Fa02Line::SerialOtherStore};
        }
    for (int i = 0; i < present.size(); ++i)
        if (present[i].serial.trimmed().isEmpty())
            return SerialRowRefusal{i, Fa02Line::SerialMissing};
    // inDocument leaves out the current line, so this set finds repeats within it: with A1 in rows
    // 0 and 1, row 1 is refused.
    QSet<QString> given;
    for (int i = 0; i < present.size(); ++i) {
        const QString serial = present[i].serial.trimmed();
        // A sale needs the unit in stock, while a return needs a record that it was sold.
        if (sale ? stockSerial(m_company, line, item, serial).stores.isEmpty()
                 : !serialSold(m_company, line, item, serial))
            return SerialRowRefusal{i, sale ? Fa02Line::SerialUnknown : Fa02Line::SerialNeverSold};
        if (given.contains(serial) || inDocument(item, serial, currentLine()))
            return SerialRowRefusal{i, Fa02Line::SerialTwice};
        given.insert(serial);
    }
    return std::nullopt;
}

} // namespace orvel::invoicing
