/*
 * Translates movement types to and from their displayed texts, and inserts and looks up rows of
 * the movement history. One table of types and text keys drives every translation, in both
 * directions. The header writers share one column list and one value builder, and the line writers
 * share another pair, so a column added to a list needs its value at the same position in the
 * builder. Nothing here begins or commits a transaction.
 */
#include "inventory/movements.h"

#include "foundation/connection.h"
#include "inventory/productkey.h"
#include "platform/texts.h"

#include <array>

namespace orvel::inventory {

namespace {

struct TypeTexts {
    MovementType type;
    const char* key;
};

// movementTypes and movementTypeTexts both walk this table, so an index into one list names the
// same type in the other. Reordering the rows reorders both lists.
constexpr std::array<TypeTexts, 8> TypeKeys{{
    {MovementType::Reception, "inventory.typeReception"},
    {MovementType::Sale, "inventory.typeSale"},
    {MovementType::Credit, "inventory.typeCredit"},
    {MovementType::Adjustment, "inventory.typeAdjustment"},
    {MovementType::Core, "inventory.typeCore"},
    {MovementType::StockTransfer, "inventory.typeStockTransfer"},
    {MovementType::CylinderCore, "inventory.typeCylinderCore"},
    {MovementType::CylinderVolume, "inventory.typeCylinderVolume"},
}};

} // namespace

QString movementTypeText(MovementType type, int language) {
    for (const TypeTexts& t : TypeKeys)
        if (t.type == type)
            return msg(t.key, language);
    // Reached only by a type without a row in the table, which gets an empty text.
    return {};
}

QList<MovementType> movementTypes() {
    QList<MovementType> types;
    for (const TypeTexts& t : TypeKeys)
        types << t.type;
    return types;
}

QStringList movementTypeTexts(int language) {
    QStringList texts;
    for (const TypeTexts& t : TypeKeys)
        texts << msg(t.key, language);
    return texts;
}

// Tries all the texts of language 1 before those of language 2 and takes the first match, ignoring
// case and outer spaces. The text may have been stored in a language other than the reader's, so
// no language is asked for.
std::optional<MovementType> movementTypeOfText(const QString& text) {
    const QString wanted = text.trimmed();
    for (int language : {1, 2})
        for (const TypeTexts& t : TypeKeys)
            if (msg(t.key, language).compare(wanted, Qt::CaseInsensitive) == 0)
                return t.type;
    return std::nullopt;
}

// A transfer of 5 is recorded as -5, while an adjustment of -3 stays -3.
double historyQuantity(MovementType type, double quantity) {
    return type == MovementType::StockTransfer ? -quantity : quantity;
}

// Works by exclusion: a type added to the enumeration moves layers unless it is named here.
bool movesLayers(MovementType type) {
    return type != MovementType::Core && type != MovementType::CylinderCore &&
           type != MovementType::CylinderVolume;
}

namespace {

// Ends before VALUES so that one writer can append a VALUES list and the other a conditional
// SELECT. Of the eleven columns, the last two, project and phase, are filled with '' by those
// writers.
const char* const HistoryHeaderColumns =
    "INSERT INTO ivtrxhh (Ivtrxh_reference, Ivtrxh_date, Ivtrxh_store, Ivtrxh_to_store, "
    "Ivtrxh_type, Ivtrxh_TypeCode, Ivtrxh_comment, Ivtrxh_supplier, Ivtrxh_client, "
    "Ivtrxh_project, Ivtrxh_phase)";

// Nine values in column order. A header without a destination store binds a null typed as an
// integer. The type's text is stored as the caller gave it and is not derived from the type code,
// so the caller must keep the two in step.
QVariantList historyHeaderValues(const HistoryHeader& h) {
    return {h.reference, h.date,       h.store,
            h.toStore ? QVariant(*h.toStore) : QVariant(QMetaType(QMetaType::Int)),
            h.typeText,  static_cast<int>(h.type), h.comment, h.supplier, h.client};
}

const char* const HistoryLineColumns =
    "INSERT INTO ivtrxdh (Ivtrxd_reference, Ivtrxd_date, Ivtrxd_line_code, Ivtrxd_item_code, "
    "Ivtrxd_qty, Ivtrxd_cost, Ivtrxd_balance, Ivtrxd_store, Ivtrxd_desc, Ivtrxd_selling)";

// The line code is padded here, so callers may pass it unpadded; the item code is stored as given.
QVariantList historyLineValues(const HistoryLine& l) {
    return {l.reference, l.date,    padLineCode(l.lineCode), l.itemCode,      l.qty,
            l.cost.toDouble(), l.balance, l.store,          l.description, l.selling.toDouble()};
}

} // namespace

void writeHistoryHeader(Connection& company, const HistoryHeader& h) {
    writeHistoryHeader(company, h, Writes::Wait);
}

void writeHistoryHeader(Connection& company, const HistoryHeader& h, Writes how) {
    company.execWrite(how,
                      QLatin1String(HistoryHeaderColumns) +
                          QStringLiteral(" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '', '')"),
                      historyHeaderValues(h));
}

// Binds eleven values: the nine of the header, then the reference and date again for the NOT
// EXISTS test. When a header is already there, the SELECT yields no row and nothing is inserted.
void writeHistoryHeaderUnlessHeld(Connection& company, const HistoryHeader& h, Writes how) {
    // One statement: the check and the insert go out together.
    company.execWrite(how,
                      QLatin1String(HistoryHeaderColumns) +
                          QStringLiteral(" SELECT ?, ?, ?, ?, ?, ?, ?, ?, ?, '', '' WHERE NOT "
                                         "EXISTS (SELECT 1 FROM ivtrxhh WHERE Ivtrxh_reference "
                                         "= ? AND Ivtrxh_date = ?)"),
                      historyHeaderValues(h) + QVariantList{h.reference, h.date});
}

void writeHistoryLine(Connection& company, const HistoryLine& l) {
    company.execPrepared(QLatin1String(HistoryLineColumns) +
                             QStringLiteral(" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         historyLineValues(l));
}

void writeHistoryLines(Connection& company, const QList<HistoryLine>& lines) {
    writeHistoryLines(company, lines, Writes::Wait);
}

void writeHistoryLines(Connection& company, const QList<HistoryLine>& lines, Writes how) {
    QList<QVariantList> rows;
    rows.reserve(lines.size());
    for (const HistoryLine& l : lines)
        rows.append(historyLineValues(l));
    company.insertRowsWrite(how, QLatin1String(HistoryLineColumns), rows, {});
}

// Looks at headers only, and the same reference on another date does not count.
bool historyHoldsReference(Connection& company, const QString& reference, const QDate& date) {
    return company
               .scalarPrepared(
                   "SELECT COUNT(*) FROM ivtrxhh WHERE Ivtrxh_reference = ? AND Ivtrxh_date = ?",
                   {reference, date})
               .toInt() > 0;
}

} // namespace orvel::inventory
