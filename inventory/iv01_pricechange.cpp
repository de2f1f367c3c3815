/*
 * Reprices products by formulas kept in ivpchg for a line code or a supplier. Slot 0 is the
 * standard cost, called Z in formulas, and slots 1 to 9 are the prices, called A to I. start()
 * saves and copies the formulas, then walk() goes through the product table, editing, computing
 * and saving the products that match. A manual formula can pause the walk with the product's edit
 * still open; the caller then continues with resume() or gives up with abandon().
 */
#include "inventory/iv01_pricechange.h"

#include "foundation/formula.h"
#include "foundation/money.h"
#include "inventory/productkey.h"

#include <QSqlQuery>

namespace orvel::inventory {

namespace {

// The formula columns of ivpchg by slot.
const char* const kFormulaColumns[10] = {"Ivpchg_z", "Ivpchg_a", "Ivpchg_b", "Ivpchg_c",
                                         "Ivpchg_d", "Ivpchg_e", "Ivpchg_f", "Ivpchg_g",
                                         "Ivpchg_h", "Ivpchg_i"};

// Keeps the slot order of the array. readRow() and the INSERT in saveRow() match columns to slots
// by position, so they depend on it.
QString formulaColumnList() {
    QStringList columns;
    for (const char* c : kFormulaColumns)
        columns << QString::fromLatin1(c);
    return columns.join(QStringLiteral(", "));
}

} // namespace

// Case and surrounding spaces do not matter: " m " is manual too.
bool isManualFormula(const QString& formula) {
    return formula.trimmed().compare(QLatin1String("M"), Qt::CaseInsensitive) == 0;
}

// Slot 3, for example, is Ivprod_price3, the value called C in formulas.
QString priceChangeColumn(int slot) {
    return slot == 0 ? QStringLiteral("Ivprod_std_cost")
                     : QStringLiteral("Ivprod_price%1").arg(slot);
}

std::optional<double> evaluatePriceChangeFormula(const QString& formula,
                                                 const PriceChangeValues& values) {
    return evaluateFormula(formula, [&](const QString& name) -> std::optional<double> {
        if (name == QLatin1String("Z"))
            return values[0];
        // C gives index 3, since A is 1 and index 0 belongs to Z. Other names, small letters
        // included, have no value.
        if (name.size() == 1 && name[0] >= u'A' && name[0] <= u'I')
            return values[name[0].unicode() - u'A' + 1];
        return std::nullopt;
    });
}

// An empty or manual formula has nothing to compute and shows nothing; E marks a formula that gave
// no value.
QString priceChangeTestResult(const QString& formula, const PriceChangeValues& values) {
    if (formula.trimmed().isEmpty() || isManualFormula(formula))
        return {};
    const std::optional<double> value = evaluatePriceChangeFormula(formula, values);
    return value ? formatFormulaValue(*value) : QStringLiteral("E");
}

Tiv01_priceChange::Tiv01_priceChange(Tiv01_dm& products) : m_products(products) {}

// The condition becomes part of the SQL text, so callers pass fixed text there and put values in
// params. Just the first row found is used.
std::optional<PriceChangeRow> Tiv01_priceChange::readRow(const QString& where,
                                                         const QVariantList& params) {
    QSqlQuery q = m_products.connection().exec(
        QStringLiteral("SELECT Ivpchg_line_code, Ivpchg_sup1, %1 FROM ivpchg %2")
            .arg(formulaColumnList(), where),
        params);
    if (!q.next())
        return std::nullopt;
    PriceChangeRow row;
    // A line code of blanks is read as empty, so that isEmpty() tells a supplier's row from a
    // line's. A real code keeps its padding, because saveRow() looks the row up by it.
    row.line = q.value(0).toString().trimmed().isEmpty() ? QString() : q.value(0).toString();
    row.supplier = q.value(1).toString().trimmed();
    for (int slot = 0; slot < 10; ++slot)
        row.formulas[slot] = q.value(2 + slot).toString();
    return row;
}

void Tiv01_priceChange::open() {
    // With no rows stored, the result is an empty row in line code mode, which saveRow() ignores.
    m_row = readRow(QStringLiteral("ORDER BY Ivpchg_line_code, Ivpchg_sup1"), {})
                .value_or(PriceChangeRow{});
    m_mode = m_row.line.isEmpty() && !m_row.supplier.isEmpty() ? PriceChangeMode::Supplier
                                                               : PriceChangeMode::LineCode;
}

// The row in memory is dropped, not written; formulas that should be kept need saveRow() first.
void Tiv01_priceChange::setMode(PriceChangeMode mode) {
    m_mode = mode;
    m_row = PriceChangeRow{};
}

// Accepts a line code or a whole product key, of which the first three characters count. The line
// must have at least one product.
std::optional<Iv01Refusal> Tiv01_priceChange::chooseLineCode(const QString& lineOrKey) {
    const QString line = padLineCode(lineOrKey.left(3));
    QSqlQuery first = m_products.connection().exec(
        QStringLiteral("SELECT Ivprod_item_code, Ivprod_sup1 FROM ivprod WHERE Ivprod_line_code "
                       "= ? ORDER BY Ivprod_item_code"),
        {line});
    if (line.trimmed().isEmpty() || !first.next())
        return Iv01Refusal{
            Iv01Line::LineCodeNotFound, {}, Iv01Refusal::Kind::Error, Iv01Box::LineCode};
    // The previous row is saved only once the new code is accepted; after a refusal it stays
    // current and unchanged.
    saveRow();
    const QString item = first.value(0).toString();
    const QString supplier = first.value(1).toString().trimmed();
    // Moves the product table to the line's first product, so currentValues() then reads that
    // product's figures.
    m_products.locateProduct(productKey(line, item));
    if (std::optional<PriceChangeRow> row =
            readRow(QStringLiteral("WHERE Ivpchg_line_code = ?"), {line})) {
        m_row = *row;
        return std::nullopt;
    }
    // A line without a row gets one at once, with the supplier of its first product and empty
    // formulas.
    m_row = PriceChangeRow{line, supplier, {}};
    saveRow();
    return std::nullopt;
}

// A refusal that carries no line does not stop the choice. Unlike a new line code, a new
// supplier's row stays in memory until the next saveRow().
std::optional<Iv01Refusal> Tiv01_priceChange::chooseSupplier(const QString& code) {
    if (std::optional<Iv01Refusal> refusal = m_products.checkSupplier(code);
        refusal && refusal->line)
        return refusal;
    saveRow();
    if (std::optional<PriceChangeRow> row =
            readRow(QStringLiteral("WHERE Ivpchg_sup1 = ? AND (Ivpchg_line_code IS NULL OR "
                                   "Ivpchg_line_code = '' OR Ivpchg_line_code = ' ')"),
                    {code})) {
        m_row = *row;
        return std::nullopt;
    }
    m_row = PriceChangeRow{QString(), code, {}};
    return std::nullopt;
}

void Tiv01_priceChange::saveRow() {
    if (m_row.line.isEmpty() && m_row.supplier.isEmpty())
        return;
    Connection& db = m_products.connection();
    QStringList sets;
    QVariantList values;
    for (int slot = 0; slot < 10; ++slot) {
        sets << QStringLiteral("%1 = ?").arg(QString::fromLatin1(kFormulaColumns[slot]));
        // The formulas are bound before the key, since the SET marks precede the one in WHERE. The
        // INSERT takes them the other way round: two keys, then ten formulas.
        values << m_row.formulas[slot];
    }
    Transaction transaction(db);
    QSqlQuery update =
        m_row.line.isEmpty()
            ? db.exec(QStringLiteral("UPDATE ivpchg SET %1 WHERE Ivpchg_sup1 = ? AND "
                                     "(Ivpchg_line_code IS NULL OR Ivpchg_line_code = '' OR "
                                     "Ivpchg_line_code = ' ')")
                          .arg(sets.join(QStringLiteral(", "))),
                      values + QVariantList{m_row.supplier})
            : db.exec(QStringLiteral("UPDATE ivpchg SET %1 WHERE Ivpchg_line_code = ?")
                          .arg(sets.join(QStringLiteral(", "))),
                      values + QVariantList{m_row.line});
    // No row matched the key, so this is the first save for it.
    if (update.numRowsAffected() == 0)
        db.exec(QStringLiteral("INSERT INTO ivpchg (Ivpchg_line_code, Ivpchg_sup1, %1) VALUES "
                               "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(formulaColumnList()),
                QVariantList{m_row.line, m_row.supplier} + values);
    transaction.commit();
}

PriceChangeValues Tiv01_priceChange::currentValues() const {
    PriceChangeValues values{};
    Dataset& t = m_products.Table1();
    if (t.isEmpty())
        return values;
    for (int slot = 0; slot < 10; ++slot)
        values[slot] = t.field(priceChangeColumn(slot)).asFloat();
    return values;
}

int Tiv01_priceChange::formulaCount() const {
    int n = 0;
    for (int slot = 1; slot < 10; ++slot)
        if (!m_run[slot].trimmed().isEmpty())
            ++n;
    return n;
}

bool Tiv01_priceChange::selected() const {
    if (m_runFilter.isEmpty())
        return true;
    const Dataset& t = m_products.Table1();
    if (m_runMode == PriceChangeMode::LineCode)
        return t.field(QStringLiteral("Ivprod_line_code")).asString() == m_runFilter;
    return t.field(QStringLiteral("Ivprod_sup1")).asString() == m_runFilter;
}

// By line code every manual formula stops the walk; by supplier just one in a slot not above the
// number of filled price formulas.
bool Tiv01_priceChange::pauses(int slot) const {
    return m_runMode == PriceChangeMode::LineCode || slot <= formulaCount();
}

// Returns the slot of the first manual formula from the given slot on, or -1 when there is none.
int Tiv01_priceChange::processSlots(int from) {
    Dataset& t = m_products.Table1();
    for (int slot = from; slot < 10; ++slot) {
        if (isManualFormula(m_run[slot]))
            return slot;
        // The values are read again for each slot, so later formulas see earlier results: if slot
        // 0 raises Z from 10 to 11, a slot 1 formula that doubles Z gives 22, not 20. A formula
        // without a value leaves its field alone.
        if (std::optional<double> value = evaluatePriceChangeFormula(m_run[slot], currentValues()))
            t.setValue(priceChangeColumn(slot), RoundToCents(*value).toDouble());
    }
    return -1;
}

Tiv01_priceChange::Step Tiv01_priceChange::start() {
    saveRow();
    // The run works on its own copy, so a change to the row during a pause does not affect the
    // products still to come.
    m_run = m_row.formulas;
    m_runMode = m_mode;
    m_runFilter = m_mode == PriceChangeMode::LineCode
                      ? (m_row.line.trimmed().isEmpty() ? QString() : padLineCode(m_row.line))
                      : m_row.supplier;
    m_pausedSlot = -1;
    m_done = 0;
    m_saved = 0;
    m_products.Table1().first();
    return walk(true);
}

// False means paused: the slot is in m_pausedSlot, and the product is neither saved nor released.
bool Tiv01_priceChange::applyAndSave(int from) {
    const int manual = processSlots(from);
    if (manual >= 0 && pauses(manual)) {
        m_pausedSlot = manual;
        return false;
    }
    m_products.saveUnchecked();
    ++m_saved;
    return true;
}

Tiv01_priceChange::Step Tiv01_priceChange::walk(bool stepProgress) {
    Dataset& t = m_products.Table1();
    const int total = t.recordCount();
    while (!t.isEmpty() && !t.eof()) {
        if (selected()) {
            // A product held by someone else ends the walk with the holder's name. The table stays
            // on that product, and those saved before keep their new prices.
            if (std::optional<QString> holder = m_products.startEdit())
                return Step{Step::State::Locked, -1, *holder};
            if (!applyAndSave(0))
                return Step{Step::State::Paused, m_pausedSlot, {}};
        }
        // Products that do not match are counted too, so that the progress can reach the total.
        ++m_done;
        if (stepProgress && progress)
            progress(m_done, total);
        t.next();
    }
    return Step{};
}

Tiv01_priceChange::Step Tiv01_priceChange::resume() {
    if (m_pausedSlot < 0)
        return Step{};
    const int slot = m_pausedSlot;
    m_pausedSlot = -1;
    const int limit = m_runMode == PriceChangeMode::LineCode ? 9 : formulaCount();
    // Continues after the manual slot: by line code, slot 3 goes on with 4, while slot 9 gives 10,
    // which runs no formula and just saves.
    if (!applyAndSave(slot < limit ? slot + 1 : 10))
        return Step{Step::State::Paused, m_pausedSlot, {}};
    // walk() returned before counting and leaving the paused product, so both are done here;
    // otherwise the product would be processed again.
    ++m_done;
    m_products.Table1().next();
    return walk(false);
}

// An edit is open just while the run is paused, so there is nothing to cancel otherwise. Products
// already saved are not restored.
void Tiv01_priceChange::abandon() {
    if (m_pausedSlot >= 0)
        m_products.cancelEdit();
    m_pausedSlot = -1;
}

} // namespace orvel::inventory
