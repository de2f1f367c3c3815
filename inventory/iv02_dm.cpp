/*
 * Holds a batch of stock movements while it is being entered. The header, the lines and the serial
 * numbers going in and out live in four work tables made for the session, and nothing is posted
 * until save(). open() comes first: it takes the shared lock, makes the tables and starts an empty
 * batch. Products and quantities are then checked as they are typed, serialNeeds() tells which
 * lines need serial numbers, and batch() gathers everything for the posting. A successful save or
 * a cancel empties the work tables for the next batch, and close() drops them and releases the
 * lock.
 */
#include "inventory/iv02_dm.h"

#include "foundation/locks.h"
#include "foundation/rowcolumns.h"
#include "foundation/scriptrunner.h"
#include "inventory/costlayers.h"
#include "inventory/movements.h"
#include "inventory/productkey.h"

#include <QSqlQuery>

namespace orvel::inventory {

namespace {

// Locked in shared mode from open() to close(). The release has to use the same name and session
// as the hold.
const QString HistoryTable = QStringLiteral("ivtrxhh");

// A value the module puts on a line, also into a column the user may not type (the balance,
// the description, the cost of most types).
void setLineValue(Dataset& lines, const QString& name, const QVariant& value) {
    Field& f = lines.field(name);
    // The column gets back the flag it had, so one that was open to typing stays open and a closed
    // one stays closed.
    const bool readOnly = f.readOnly();
    f.setReadOnly(false);
    f.setValue(value);
    f.setReadOnly(readOnly);
}

} // namespace

// Only keeps its arguments; open() does the work. The locks are held by reference and must outlive
// this object, because the destructor can still release through them.
Tiv02_dm::Tiv02_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
                   QString sqlFolder, QString companyNumber, int language, QObject* parent)
    : QObject(parent), m_connection(companyConnection), m_locks(locks), m_session(session),
      m_user(std::move(user)), m_sqlFolder(std::move(sqlFolder)),
      m_companyNumber(std::move(companyNumber)), m_language(language) {}

// An exception leaving a destructor would end the program, so a failure while closing is dropped
// here.
Tiv02_dm::~Tiv02_dm() {
    try {
        close();
    } catch (...) {
    }
}

void Tiv02_dm::open() {
    m_connection.open();
    m_locks.HoldSharedTableLock(HistoryTable, QString::fromLatin1(Option), m_session, m_user);
    ScriptRunner runner(m_connection);
    // Makes one work table from a script in the SQL folder and returns its real name. The SQL in
    // this class must use the returned names, not the template names.
    auto make = [&](const char* script, const char* templateName, const char* base) {
        return runner.createWorkTable(m_sqlFolder + QLatin1Char('/') + QLatin1String(script),
                                      QLatin1String(templateName), QLatin1String(base), m_session,
                                      m_companyNumber);
    };
    m_headerTable = make("ivtrxhx.txt", "ivtrxhx", "ivtrxh");
    m_lineTable = make("ivtrxdx.txt", "ivtrxdx", "ivtrxd");
    m_serialInTable = make("ivserintmp.txt", "ivserintmp", "ivserintmpadj");
    m_serialOutTable = make("ivserouttmp.txt", "ivserouttmp", "ivserouttmpadj");

    m_header = std::make_unique<Dataset>(m_connection);
    m_header->setTableName(m_headerTable);
    m_header->declareField(QStringLiteral("Ivtrxh_date"), FieldType::Date);
    m_lines = std::make_unique<Dataset>(m_connection);
    m_lines->setTableName(m_lineTable);
    m_lines->setOrderBy(QStringLiteral("Ivtrxd_seq"));
    m_lines->declareField(QStringLiteral("Ivtrxd_date"), FieldType::Date);
    // The handlers are set before the dataset opens, so the first line added already gets its
    // defaults.
    prepareLines();
    m_header->open();
    m_lines->open();
    // Leaves one header row in place; the methods that read the type, store and date count on it.
    newBatch();
}

void Tiv02_dm::prepareLines() {
    // A new line starts with a line code of three blanks, an empty item code and zero amounts.
    // hasLines() and batch() pass over a line until it has an item code.
    m_lines->OnNewRecord = [this](Dataset& d) {
        setLineValue(d, QStringLiteral("Ivtrxd_line_code"), QStringLiteral("   "));
        setLineValue(d, QStringLiteral("Ivtrxd_item_code"), QString());
        setLineValue(d, QStringLiteral("Ivtrxd_qty"), 0.0);
        setLineValue(d, QStringLiteral("Ivtrxd_cost"), 0.0);
        setLineValue(d, QStringLiteral("Ivtrxd_selling"), 0.0);
        setLineValue(d, QStringLiteral("Ivtrxd_balance"), 0.0);
    };
    // Each post of a line copies the reference, date and store the header has at that moment. A
    // later change of the header does not reach lines already posted, but batch() takes these
    // three from the header.
    m_lines->BeforePost = [this](Dataset& d) {
        setLineValue(d, QStringLiteral("Ivtrxd_reference"),
                     m_header->field(QStringLiteral("Ivtrxh_reference")).value());
        setLineValue(d, QStringLiteral("Ivtrxd_date"),
                     m_header->field(QStringLiteral("Ivtrxh_date")).value());
        setLineValue(d, QStringLiteral("Ivtrxd_store"),
                     m_header->field(QStringLiteral("Ivtrxh_store")).value());
    };
}

void Tiv02_dm::close() {
    // The datasets stay (closed): the screen's grid keeps its binding to them until it goes.
    if (m_lines)
        m_lines->close();
    if (m_header)
        m_header->close();
    // A second call, such as the destructor's after an explicit close, finds the connection closed
    // and skips the tables and the lock.
    if (m_connection.isOpen()) {
        // An open() that failed part way leaves some names empty, and those are skipped. The
        // datasets were closed above, before their tables go.
        for (const QString& t : {m_headerTable, m_lineTable, m_serialInTable, m_serialOutTable})
            if (!t.isEmpty() && m_connection.tableExists(t))
                m_connection.exec(QStringLiteral("DROP TABLE ") + t);
        m_locks.ReleaseSharedTableLock(HistoryTable, m_session);
    }
    m_headerTable.clear();
    m_connection.close();
}

// Throws away everything entered, serial numbers included, and starts again with one blank header
// dated today. Pending edits are cancelled first so that they are not carried over the truncation.
void Tiv02_dm::newBatch() {
    if (m_lines->state() != Dataset::State::Browse)
        m_lines->cancel();
    if (m_header->state() != Dataset::State::Browse)
        m_header->cancel();
    for (const QString& t : {m_headerTable, m_lineTable, m_serialInTable, m_serialOutTable})
        m_connection.truncateTable(t);
    // The tables were emptied directly by SQL, so the datasets have to read them again before a
    // row is added.
    m_header->refresh();
    m_lines->refresh();
    Dataset& h = *m_header;
    h.append();
    h.setValue(QStringLiteral("Ivtrxh_reference"), QString());
    h.setValue(QStringLiteral("Ivtrxh_date"), QDate::currentDate());
    h.setValue(QStringLiteral("Ivtrxh_supplier"), QString());
    h.setValue(QStringLiteral("Ivtrxh_client"), QString());
    h.setValue(QStringLiteral("Ivtrxh_project"), QString());
    h.setValue(QStringLiteral("Ivtrxh_phase"), QString());
    h.setValue(QStringLiteral("Ivtrxh_comment"), QString());
    h.post();
    // Called after the post, so setType() finds the header in browse state, edits it and posts it
    // a second time.
    setType(MovementType::Adjustment);
    // The choice about tracking serials holds for one batch; clearing both flags lets
    // setLineProduct() ask again.
    m_trackSerials = false;
    m_trackAsked = false;
}

// Codes 1 to 8 are taken as they are; any other, such as 0 or 9, counts as an Adjustment.
MovementType Tiv02_dm::type() {
    const int code = m_header->field(QStringLiteral("Ivtrxh_TypeCode")).asInteger();
    return code >= 1 && code <= 8 ? static_cast<MovementType>(code) : MovementType::Adjustment;
}

// Writes the text in the user's language together with the code, which is the part type() reads,
// so the two must change together. The post at the end also stores any header edit already under
// way.
void Tiv02_dm::setType(MovementType type) {
    Dataset& h = *m_header;
    if (h.state() == Dataset::State::Browse)
        h.edit();
    h.setValue(QStringLiteral("Ivtrxh_type"), movementTypeText(type, m_language));
    h.setValue(QStringLiteral("Ivtrxh_TypeCode"), static_cast<int>(type));
    // Only a transfer has a destination. Clearing it keeps the store of an earlier transfer out of
    // a batch whose type was changed.
    if (type != MovementType::StockTransfer)
        h.setValue(QStringLiteral("Ivtrxh_to_store"), QVariant());
    h.post();
}

bool Tiv02_dm::storeExists(int store) {
    // Store 0 stands for no store and is answered without a query.
    return store != 0 &&
           m_connection.scalar("SELECT COUNT(*) FROM ivmag WHERE Ivmag_store_number = ?", {store})
                   .toInt() > 0;
}

// Looks at the date passed in, whatever day that is; referenceEntered() passes the header's date.
bool Tiv02_dm::referenceUsedToday(const QString& reference, const QDate& date) {
    return historyHoldsReference(m_connection, reference, date);
}

// True means the reference is already in the history for the header's date, and that the whole
// batch, lines and serial numbers included, has been cleared.
bool Tiv02_dm::referenceEntered(const QString& reference) {
    if (!referenceUsedToday(reference, m_header->field(QStringLiteral("Ivtrxh_date")).asDate()))
        return false;
    newBatch();
    return true;
}

// Counts rows in the work table, so a line still being typed does not count before it is posted.
bool Tiv02_dm::hasLines() {
    return m_connection
               .scalar("SELECT COUNT(*) FROM " + m_lineTable +
                       " WHERE Ivtrxd_item_code IS NOT NULL AND Ivtrxd_item_code <> ''")
               .toInt() > 0;
}

// Tries the exact key first, then the two alternate keys with the line and item code joined. Both
// arguments are rewritten with the product's real key on success and left alone otherwise.
bool Tiv02_dm::findProduct(QString* lineCode, QString* itemCode) {
    const QString line = padLineCode(*lineCode);
    if (m_connection
            .scalar("SELECT COUNT(*) FROM ivprod WHERE Ivprod_line_code = ? AND "
                    "Ivprod_item_code = ?",
                    {line, *itemCode})
            .toInt() > 0) {
        *lineCode = line;
        return true;
    }
    // Without an item code the joined text would be the line code alone, and the prefix search
    // below would take the first product whose alternate key begins with it.
    if (itemCode->trimmed().isEmpty())
        return false;
    const QString typed = lineCode->trimmed() + itemCode->trimmed();
    // The first search is by prefix: line AB and item 12 give AB12, compared with the first 4
    // characters of Ivprod_alt_key1. The second needs the whole of Ivprod_alt_key2 to match and is
    // reached only when the first finds nothing.
    for (const char* where : {"SUBSTR(Ivprod_alt_key1, 1, ?) = ?", "Ivprod_alt_key2 = ?"}) {
        const QString w = QString::fromLatin1(where);
        const QVariantList params = w.startsWith(QLatin1String("SUBSTR"))
                                        ? QVariantList{typed.size(), typed}
                                        : QVariantList{typed};
        // Several products can share a prefix; the order makes the choice the same each time, the
        // lowest line and item code.
        QSqlQuery q = m_connection.exec("SELECT Ivprod_line_code, Ivprod_item_code FROM ivprod "
                                        "WHERE " +
                                            w + " ORDER BY Ivprod_line_code, Ivprod_item_code",
                                        params);
        if (q.next()) {
            *lineCode = padLineCode(q.value(0).toString());
            *itemCode = q.value(1).toString();
            return true;
        }
    }
    return false;
}

// Checks the product completely before touching the line, so a refused product leaves the line as
// it was. The outcome tells the caller which check failed, or whether the serial question is still
// to be asked.
Tiv02_dm::ProductOutcome Tiv02_dm::setLineProduct(const QString& typedLine,
                                                  const QString& typedItem) {
    QString lineCode = typedLine, itemCode = typedItem;
    if (!findProduct(&lineCode, &itemCode))
        return ProductOutcome::Unknown;
    QSqlQuery q = m_connection.exec(
        "SELECT Ivprod_inactive, Ivprod_kit, Ivprod_desc_1, Ivprod_std_cost, Ivprod_price1, "
        "Ivprod_serial_no, Ivprod_Cylinder, Ivprod_VolumeProduct FROM ivprod WHERE "
        "Ivprod_line_code = ? AND Ivprod_item_code = ?",
        {lineCode, itemCode});
    q.next();
    if (q.value(0).toInt() != 0)
        return ProductOutcome::Inactive;
    if (q.value(1).toInt() != 0)
        return ProductOutcome::Kit;
    const MovementType t = type();
    // Both flags of the product are needed; one alone is refused.
    if (t == MovementType::CylinderVolume && !(q.value(6).toInt() != 0 && q.value(7).toInt() != 0))
        return ProductOutcome::NotCylinderVolume;
    const int store = m_header->field(QStringLiteral("Ivtrxh_store")).asInteger();
    const std::optional<StockRow> row = readStockRow(m_connection, lineCode, itemCode, store);
    if (!row && t != MovementType::Reception)
        return ProductOutcome::NoStockRow;
    Dataset& d = *m_lines;
    // A line already being added or edited is filled as it stands. Otherwise the current line is
    // replaced, or a first one added when there is none.
    if (d.state() == Dataset::State::Browse) {
        if (d.isEmpty())
            d.append();
        else
            d.edit();
    }
    setLineValue(d, QStringLiteral("Ivtrxd_line_code"), lineCode);
    setLineValue(d, QStringLiteral("Ivtrxd_item_code"), itemCode);
    setLineValue(d, QStringLiteral("Ivtrxd_desc"), q.value(2).toString());
    // An earlier quantity was checked against the former product, so it starts again from zero.
    setLineValue(d, QStringLiteral("Ivtrxd_qty"), 0.0);
    // A Reception into a store without a row: the posting makes the row.
    if (row) {
        const Currency std = q.value(3).isNull() ? Currency() : Currency::fromVariant(q.value(3));
        // The store's first cost layer gives the cost while it holds a quantity; at zero the
        // standard cost is used, or zero when that is null. With Ivinv_qty1 at 0 and a standard
        // cost of 12.50, the line gets 12.50.
        const Currency cost = row->Ivinv_qty1 != 0 ? RoundLayerCost(row->Ivinv_cost1) : std;
        setLineValue(d, QStringLiteral("Ivtrxd_cost"), cost.toDouble());
        setLineValue(d, QStringLiteral("Ivtrxd_selling"), q.value(4).toDouble());
        setLineValue(d, QStringLiteral("Ivtrxd_balance"), row->layerTotal());
    }
    const bool serial = q.value(5).toInt() != 0;
    // The line is already filled at this point; the other outcome only adds the question, for an
    // Adjustment of a serialised product while m_trackAsked is not set.
    if (serial && t == MovementType::Adjustment && !m_trackAsked)
        return ProductOutcome::FilledAskSerialTracking;
    return ProductOutcome::Filled;
}

// A line never posted is just cancelled; a posted one is deleted, even while it is being edited.
// With no line, nothing happens.
void Tiv02_dm::dropCurrentLine() {
    Dataset& d = *m_lines;
    if (d.state() == Dataset::State::Insert)
        d.cancel();
    else if (!d.isEmpty())
        d.remove();
}

// On a refusal the quantity is also replaced by one the caller can put back in the line, 0 or a
// single unit. An accepted quantity is left unchanged. The other types may go below zero here, as
// a decrease does in an Adjustment.
std::optional<Iv02Line> Tiv02_dm::checkQuantity(double* quantity) {
    const MovementType t = type();
    const double q = *quantity;
    if (q < 0 && (t == MovementType::Reception || t == MovementType::Sale ||
                  t == MovementType::Credit || t == MovementType::StockTransfer)) {
        *quantity = 0;
        return Iv02Line::NegativeQuantity;
    }
    const QString line = m_lines->field(QStringLiteral("Ivtrxd_line_code")).asString();
    const QString item = m_lines->field(QStringLiteral("Ivtrxd_item_code")).asString();
    if (t == MovementType::StockTransfer && q > 0) {
        const int store = m_header->field(QStringLiteral("Ivtrxh_store")).asInteger();
        // Reads the stock of the source store again instead of relying on the balance shown on the
        // line. With 4 in stock, 4 passes and 5 is refused.
        const std::optional<StockRow> row = readStockRow(m_connection, line, item, store);
        if (!row || q > row->layerTotal()) {
            *quantity = 0;
            return Iv02Line::TransferAboveStock;
        }
    }
    const bool serial = m_connection
                            .scalar("SELECT Ivprod_serial_no FROM ivprod WHERE Ivprod_line_code "
                                    "= ? AND Ivprod_item_code = ?",
                                    {padLineCode(line), item})
                            .toInt() != 0;
    // A line records one serial number going out, so a sale of 3 comes back as 1. The tracked
    // decrease below follows the same rule with the sign turned: -3 comes back as -1.
    if (serial && t == MovementType::Sale && q > 1) {
        *quantity = 1;
        return Iv02Line::SerialSaleAboveOne;
    }
    if (serial && t == MovementType::Adjustment && m_trackSerials && q < -1) {
        *quantity = -1;
        return Iv02Line::SerialDecreaseAboveOne;
    }
    return std::nullopt;
}

QList<Tiv02_dm::SerialNeed> Tiv02_dm::serialNeeds() {
    QList<SerialNeed> needs;
    // batch() posts the line and header being edited, so the line the user is on is included.
    // Calling this therefore ends a pending edit.
    const AdjustmentBatch b = batch();
    for (const AdjustmentLine& l : b.lines) {
        if (l.qty == 0 ||
            m_connection
                    .scalar("SELECT Ivprod_serial_no FROM ivprod WHERE Ivprod_line_code = ? AND "
                            "Ivprod_item_code = ?",
                            {padLineCode(l.lineCode), l.itemCode})
                    .toInt() == 0)
            continue;
        // Whether serial numbers come in, go out or are not needed depends on the type, the sign
        // of the quantity and the tracking choice. The units are filled in below, once the move is
        // known.
        SerialNeed n{l.seq,      padLineCode(l.lineCode),
                     l.itemCode, l.description,
                     l.qty,      serialMoveOf(b.type, l.qty, b.trackSerials),
                     0};
        if (n.move == SerialMove::None)
            continue;
        if (n.move == SerialMove::Out) {
            // No unit of the product in stock anywhere: it goes out without a number.
            if (!productHasUnitsInStock(m_connection, l.lineCode, l.itemCode))
                continue;
            // recordSerialOut() keeps a single row per line, hence one unit whatever the quantity.
            n.units = 1;
        } else {
            n.units = serialUnitsOf(l.qty);
        }
        needs << n;
    }
    return needs;
}

// Returns one entry per unit, empty where nothing is stored. Units are numbered from 1 in the
// table: with 3 units and rows 1 and 3 stored, entries 0 and 2 are filled and entry 1 is empty. A
// row numbered 4, left from a larger quantity, is passed over.
QStringList Tiv02_dm::serialsIn(int seq, int units) {
    QStringList serials(units);
    QSqlQuery q = m_connection.exec("SELECT Ivserin_count, Ivserin_serial FROM " + m_serialInTable +
                                        " WHERE Ivserin_line = ? ORDER BY Ivserin_count",
                                    {seq});
    while (q.next()) {
        const int count = q.value(0).toInt();
        if (count >= 1 && count <= units)
            serials[count - 1] = q.value(1).toString();
    }
    return serials;
}

// Checks one entry of the list, counted from 0, from the nearest source to the farthest: the entry
// itself, the other entries of the line, the other lines of the batch, then the unit's state in
// the database.
std::optional<SerialRefusal> Tiv02_dm::checkSerialIn(const SerialNeed& need, int unit,
                                                     const QStringList& serials) {
    const QString serial = serials.value(unit).trimmed();
    if (serial.isEmpty())
        return SerialRefusal::Blank;
    const QString text = serialUnitText(need.lineCode, need.itemCode, serial);
    for (int i = 0; i < serials.size(); ++i)
        if (i != unit && serialUnitText(need.lineCode, need.itemCode, serials[i]) == text)
            return SerialRefusal::TypedTwice;
    // The line's own stored rows are left out, because storeSerialsIn() replaces them; counting
    // them would refuse a number when its line is opened again. Upper case on both sides makes ab1
    // and AB1 the same number.
    if (m_connection
            .scalar("SELECT COUNT(*) FROM " + m_serialInTable +
                        " WHERE Ivserin_line <> ? AND Ivserin_line_code = ? AND "
                        "Ivserin_item_code = ? AND UPPER(Ivserin_serial) = ?",
                    {need.seq, need.lineCode, need.itemCode, serial.toUpper()})
            .toInt() > 0)
        return SerialRefusal::TypedTwice;
    const SerialUnit state = findSerialUnit(m_connection, need.lineCode, need.itemCode, serial);
    return admitSerial(need.move, type(), state,
                       m_header->field(QStringLiteral("Ivtrxh_store")).asInteger(),
                       m_header->field(QStringLiteral("Ivtrxh_to_store")).asInteger());
}

// Replaces all the stored numbers of the line in one transaction, so numbers of an earlier, longer
// list do not stay behind. It checks nothing itself; that is the work of checkSerialIn().
void Tiv02_dm::storeSerialsIn(const SerialNeed& need, const QStringList& serials) {
    Transaction t(m_connection);
    m_connection.exec("DELETE FROM " + m_serialInTable + " WHERE Ivserin_line = ?", {need.seq});
    // Entry i is stored as unit i + 1, the numbering serialsIn() turns back into positions.
    for (int i = 0; i < serials.size(); ++i)
        m_connection.exec(
            "INSERT INTO " + m_serialInTable +
                " (Ivserin_line_code, Ivserin_item_code, Ivserin_line, Ivserin_serial, "
                "Ivserin_store, Ivserin_date, Ivserin_qty, Ivserin_comments, Ivserin_type, "
                "Ivserin_count, Ivserin_PO, Ivserin_supplier) VALUES (?, ?, ?, ?, ?, ?, 1, ?, 0, "
                "?, '', '')",
            {need.lineCode, need.itemCode, need.seq, serials[i].trimmed(),
             m_header->field(QStringLiteral("Ivtrxh_store")).asInteger(),
             m_header->field(QStringLiteral("Ivtrxh_date")).asDate(),
             m_header->field(QStringLiteral("Ivtrxh_comment")).asString(), i + 1});
    t.commit();
}

// The serial number and client recorded for the line, both empty when there are none yet.
std::pair<QString, QString> Tiv02_dm::serialOut(int seq) {
    QSqlQuery q = m_connection.exec("SELECT Ivserout_serial, Ivserout_client FROM " +
                                        m_serialOutTable + " WHERE Ivserout_ivtrxdSeq = ?",
                                    {seq});
    if (!q.next())
        return {};
    return {q.value(0).toString(), q.value(1).toString()};
}

bool Tiv02_dm::clientExists(const QString& client) {
    return m_connection.scalar("SELECT COUNT(*) FROM cli WHERE Cli_code = ?", {client}).toInt() > 0;
}

// The client is examined only for a Sale, and before the number. As with the numbers coming in,
// the line's own record is left out of the search for duplicates, so recording the same line again
// is not refused.
std::optional<SerialRefusal> Tiv02_dm::checkSerialOut(const SerialNeed& need, const QString& serial,
                                                      const QString& client) {
    if (type() == MovementType::Sale && !clientExists(client))
        return SerialRefusal::UnknownClient;
    if (serial.trimmed().isEmpty())
        return SerialRefusal::Blank;
    if (m_connection
            .scalar("SELECT COUNT(*) FROM " + m_serialOutTable +
                        " WHERE Ivserout_ivtrxdSeq <> ? AND Ivserout_line_code = ? AND "
                        "Ivserout_item_code = ? AND UPPER(Ivserout_serial) = ?",
                    {need.seq, need.lineCode, need.itemCode, serial.trimmed().toUpper()})
            .toInt() > 0)
        return SerialRefusal::AlreadyOut;
    const SerialUnit state =
        findSerialUnit(m_connection, need.lineCode, need.itemCode, serial.trimmed());
    return admitSerial(SerialMove::Out, type(), state,
                       m_header->field(QStringLiteral("Ivtrxh_store")).asInteger(), 0);
}

// The delete before the insert keeps one row per line, so a corrected number replaces the former
// one.
void Tiv02_dm::recordSerialOut(const SerialNeed& need, const QString& serial,
                               const QString& client) {
    Transaction t(m_connection);
    m_connection.exec("DELETE FROM " + m_serialOutTable + " WHERE Ivserout_ivtrxdSeq = ?",
                      {need.seq});
    m_connection.exec("INSERT INTO " + m_serialOutTable +
                          " (Ivserout_line_code, Ivserout_item_code, Ivserout_ivtrxdSeq, "
                          "Ivserout_serial, Ivserout_client) VALUES (?, ?, ?, ?, ?)",
                      {need.lineCode, need.itemCode, need.seq, serial.trimmed(), client});
    t.commit();
}

AdjustmentBatch Tiv02_dm::batch() {
    // The lines are read below by SQL from the work table, so a line still being edited has to be
    // posted or its last changes would be missing. Posting it also copies the header's values into
    // it.
    if (m_lines->state() != Dataset::State::Browse)
        m_lines->post();
    if (m_header->state() != Dataset::State::Browse)
        m_header->post();
    const Dataset& h = *m_header;
    AdjustmentBatch b;
    b.reference = h.field(QStringLiteral("Ivtrxh_reference")).asString().trimmed();
    b.date = h.field(QStringLiteral("Ivtrxh_date")).asDate();
    // Goes through type(), so an unknown code reaches the posting as an Adjustment.
    b.type = type();
    b.typeText = h.field(QStringLiteral("Ivtrxh_type")).asString();
    b.store = h.field(QStringLiteral("Ivtrxh_store")).asInteger();
    b.toStore = h.field(QStringLiteral("Ivtrxh_to_store")).asInteger();
    b.comment = h.field(QStringLiteral("Ivtrxh_comment")).asString();
    b.trackSerials = m_trackSerials;
    QSqlQuery q = m_connection.exec(
        "SELECT Ivtrxd_seq, Ivtrxd_line_code, Ivtrxd_item_code, Ivtrxd_desc, Ivtrxd_qty, "
        "Ivtrxd_cost, Ivtrxd_selling, Ivtrxd_balance FROM " +
        m_lineTable +
        " WHERE Ivtrxd_item_code IS NOT NULL AND Ivtrxd_item_code <> '' ORDER BY Ivtrxd_seq");
    while (q.next()) {
        AdjustmentLine l;
        // Fills the fields from the first five columns in the order of the SELECT; the two lists
        // must change together. The amounts after them are read one by one, because cost and
        // selling are turned into Currency while the balance stays a plain number.
        readColumns(q, 0, l.seq, l.lineCode, l.itemCode, l.description, l.qty);
        l.cost = Currency::fromDouble(q.value(5).toDouble());
        l.selling = Currency::fromDouble(q.value(6).toDouble());
        l.balance = q.value(7).toDouble();
        b.lines << l;
    }
    q = m_connection.exec("SELECT Ivserin_line, Ivserin_count, Ivserin_serial, Ivserin_PO, "
                          "Ivserin_supplier, Ivserin_date, Ivserin_comments FROM " +
                          m_serialInTable + " ORDER BY Ivserin_line, Ivserin_count");
    while (q.next())
        b.serialsIn << CapturedSerialIn{q.value(0).toInt(),    q.value(1).toInt(),
                                        q.value(2).toString(), q.value(3).toString(),
                                        q.value(4).toString(), q.value(5).toDate(),
                                        q.value(6).toString()};
    q = m_connection.exec("SELECT Ivserout_ivtrxdSeq, Ivserout_serial, Ivserout_client FROM " +
                          m_serialOutTable + " ORDER BY Ivserout_seq");
    while (q.next())
        b.serialsOut << CapturedSerialOut{q.value(0).toInt(), q.value(1).toString(),
                                          q.value(2).toString()};
    return b;
}

// A refused batch stays in the work tables, so the user can correct it and save again. They are
// emptied only once the posting has succeeded.
std::optional<AdjustmentRefusal> Tiv02_dm::save() {
    AdjustmentPosting posting(m_connection, m_locks, m_language);
    if (std::optional<AdjustmentRefusal> refusal = posting.post(batch()))
        return refusal;
    newBatch();
    return std::nullopt;
}

// The work tables and the shared lock stay in place for the next batch, until close().
void Tiv02_dm::cancel() {
    newBatch();
}

} // namespace orvel::inventory
