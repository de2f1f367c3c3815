#pragma once

#include "inventory/iv01_dm.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace orvel::inventory {

// The ten formulas of a price change: slot 0 sets the standard cost (variable Z), slots 1 to 9
// prices 1 to 9 (variables A to I).
using PriceChangeFormulas = std::array<QString, 10>;
// A product's standard cost and prices 1 to 9, by slot.
using PriceChangeValues = std::array<double, 10>;

enum class PriceChangeMode { LineCode, Supplier };

// A formula row of ivpchg: a line-code row (line code set, with the supplier of the line's
// first product) or a supplier row (supplier set, line code empty).
struct PriceChangeRow {
    QString line;
    QString supplier;
    PriceChangeFormulas formulas;
};

// "m" or "M" alone: the user types the value of the slot's field.
bool isManualFormula(const QString& formula);
// The product column a slot sets.
QString priceChangeColumn(int slot);
// A formula with Z and A to I (any case) of the values; M and every other name fail.
std::optional<double> evaluatePriceChangeFormula(const QString& formula,
                                                 const PriceChangeValues& values);
// The "Test result" of a formula box: nothing for an empty or manual formula, "E" when the
// evaluation fails, else the value as "###,##0.000".
QString priceChangeTestResult(const QString& formula, const PriceChangeValues& values);

// The automatic price change of the product file: its formula rows and the run, which puts
// each selected product into edit under its lock, writes the slots' results rounded to cents
// (halves away from zero) and saves it as the product screen does (store rows and
// remote-copy rows, one transaction per product) without the save checks. A manual slot
// pauses the run with the product in edit until resume().
class Tiv01_priceChange {
public:
    explicit Tiv01_priceChange(Tiv01_dm& products);

    // Formula rows. The page opens on the first row in line-code order; a row with a supplier
    // and no line code opens the supplier mode.
    void open();
    PriceChangeMode mode() const { return m_mode; }
    // Changes the mode: the current row is dropped, unsaved changes with it.
    void setMode(PriceChangeMode mode);
    const PriceChangeRow& row() const { return m_row; }
    void setFormula(int slot, const QString& formula) { m_row.formulas[slot] = formula; }
    // A product key or typed line code chosen in line-code mode: refused (line 13) when no
    // product has that line code; the line's first product becomes current and its row is
    // read, or made with that product's supplier and saved at once.
    std::optional<Iv01Refusal> chooseLineCode(const QString& lineOrKey);
    // A supplier chosen in supplier mode: refused (line 12) when not in sup; its row is read,
    // or a new one started (saved with the next saveRow()).
    std::optional<Iv01Refusal> chooseSupplier(const QString& code);
    // Writes the current row's formulas (nothing without a line code or supplier).
    void saveRow();

    // The current product's standard cost and prices.
    PriceChangeValues currentValues() const;

    // The run. progress(done, total) after each product of the table.
    struct Step {
        enum class State { Finished, Paused, Locked };
        State state = State::Finished;
        int slot = -1;    // the paused slot
        QString lockedBy; // Locked: the holder of the product that ended the run
    };
    std::function<void(int, int)> progress;
    // Saves the row, takes its formulas and runs over the products from the first.
    Step start();
    // After a manual entry (the user typed the paused slot's field into the product being
    // edited): the rest of its slots, its save, then the following products.
    Step resume();
    bool paused() const { return m_pausedSlot >= 0; }
    int pausedSlot() const { return m_pausedSlot; }
    // Closing while paused: the product's changes are abandoned.
    void abandon();
    // The number of formulas among slots 1 to 9 (a manual one included).
    int formulaCount() const;
    int savedCount() const { return m_saved; }

private:
    bool selected() const;
    // Processes slots from `from` on; the manual slot it stopped at, or -1.
    int processSlots(int from);
    bool pauses(int slot) const;
    // Processes the product's slots from `from` on and saves it: false when a manual slot
    // paused the run instead.
    bool applyAndSave(int from);
    Step walk(bool stepProgress);
    std::optional<PriceChangeRow> readRow(const QString& where, const QVariantList& params);

    Tiv01_dm& m_products;
    PriceChangeMode m_mode = PriceChangeMode::LineCode;
    PriceChangeRow m_row;
    PriceChangeFormulas m_run;
    PriceChangeMode m_runMode = PriceChangeMode::LineCode;
    QString m_runFilter;
    int m_pausedSlot = -1;
    int m_done = 0;
    int m_saved = 0;
};

} // namespace orvel::inventory
