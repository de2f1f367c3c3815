#pragma once

#include "report/reportmodel.h"
#include "report/rowsource.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::invoicing {

// Which clients' special prices are listed (the "Accounts" choice, in its order).
enum class SpecialPriceAccounts { Active = 0, Inactive = 1, All = 2 };

struct SpecialPriceSelection {
    SpecialPriceAccounts accounts = SpecialPriceAccounts::Active;
    QString fromClient{}, toClient{}; // empty: no bound
    QString line{};                   // empty: every row; else the rows of that line only
    QString fromItem{}, toItem{};     // within the line; ignored without a line
};

// Whether a special-price row is listed: the client's state (a client not on file always
// passes), the client range, then the line and, for rows of that line, the item range. Texts
// compare by character code, as typed; a client-wide row never passes a line, a line-wide
// row (item " ") fails a "from" item above one blank.
bool specialPriceListed(const SpecialPriceSelection& s, const QString& client, const QString& line,
                        const QString& item, std::optional<bool> clientInactive);

// One level of a special price: its formula, quantity break and today's price (nothing when
// the formula cannot be worked out).
struct SpecialPriceLevel {
    int level = 0;
    QString formula;
    int volume = 0;
    std::optional<double> price;
};

// One listed special price. A product row shows its product; a line-wide row its line only
// (its formulas work on the line's first product by item code, without stock); a client-wide
// row neither (its formulas see 0 for every product figure). A product no longer on file
// shows the row's codes without a description, its figures 0.
struct SpecialPriceEntry {
    QString client, clientName, line, item, description;
    std::vector<SpecialPriceLevel> levels; // the levels whose formula is not empty
};

// The listed special prices in client, line and item order (by character code). CA and CM are
// the average cost of the product's stock row of the lowest store, 0 when its quantities sum
// to 0.
std::vector<SpecialPriceEntry> specialPriceEntries(Connection& company,
                                                   const SpecialPriceSelection& selection);

// The report's rows: one per printed level (fields Entry, Cli_code, Cli_name, Line, Item,
// Description, Formula, Volume, Price), an entry without levels giving one row with an empty
// formula; a price that cannot be worked out holds `errorText`.
std::unique_ptr<report::ListRowSource>
specialPriceRows(const std::vector<SpecialPriceEntry>& entries, const QString& errorText);

// The printed list: Letter, portrait; the client and product of each special price, then one
// line per level with its formula, quantity break and price.
class Tfa16_qrfrm {
public:
    Tfa16_qrfrm();
    report::Report& report() { return m_report; }
    void prepare(const QString& companyName, const QString& userName);
    void translate(Connection& languages, const QString& table);
    void setSource(report::RowSource* source) { m_report.source = source; }

private:
    report::Report m_report{QStringLiteral("Tfa16_qrfrm")};
};

} // namespace orvel::invoicing
