#pragma once

#include "foundation/currency.h"
#include "foundation/distribution.h"
#include "foundation/periods.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace orvel {

class Connection;

// The tax lines of a posted document under a VAT system (Ctrl_TaxSystem not 0): the tax rates of
// its side (taxrates for sales, taxratesP for purchases), the lines the tax dialog shows over the
// session's work table VatTmp<N>, and the tax-report rows they become.

// A tax rate: the ledger account its tax is posted to, and its report code.
struct TaxRate {
    int account = 0;
    QString description;
    double rate = 0;
    int code = 0;
};
// The rates of one side, by code: taxrates (TaxRepTable::Sales) or taxratesP (Purchases).
std::vector<TaxRate> readTaxRates(Connection& company, TaxRepTable side);

// One line of the tax dialog: the tax of one tax-rate account of a document row.
struct TaxWorkRow {
    QString description;
    double rate = 0;
    Currency taxAmount;
    Currency taxTotal; // the net amount entered for the rate
    int type = 3;      // the tax-report type code of the line
};

// The tax lines of a document with the net total the dialog expects.
struct TaxWork {
    std::vector<TaxWorkRow> rows;
    Currency expectedNet;
};

// The type codes of one side: of a line whose tax is a debit and of one whose tax is a credit
// (sales 5 and 3, purchases 4 and 6), and the one whose amounts the report lowers.
struct TaxLineTypes {
    int debit;
    int credit;
    int lowering;
};
inline constexpr TaxLineTypes SalesTaxTypes{5, 3, 5};
inline constexpr TaxLineTypes PurchaseTaxTypes{4, 6, 6};

// The tax lines of the rows on a tax-rate account: one per row with an amount (its type by the
// side of the amount), and one without amount for a zero rate (of the lowering type and on the
// credit side for a credit document, otherwise of the other type on the debit side). With any
// line, the expected net is the sum over the other rows of their
// debits when the last line is on the debit side, else of their credits.
TaxWork taxWorkOf(const std::vector<TaxRate>& rates, DistributionRows rows, bool creditDocument,
                  const TaxLineTypes& types);

// The lines of `work` with the net amounts the tax dialog confirmed (`confirmed`, a line for each
// of its lines, in order); nothing when the dialog did not give a line for each or its net
// amounts do not add up to the expected net. No lines asked: none, whatever was confirmed.
std::optional<std::vector<TaxWorkRow>> confirmedTaxLines(const TaxWork& work,
                                                         const std::vector<TaxWorkRow>& confirmed);

// The session's work table of the tax dialog, VatTmp<session>, made from the "VatTmp.txt"
// script of `sqlFolder` and dropped by `drop` (or never made: then it holds nothing). `write`
// empties it and fills it with the lines; `read` gives them back in order.
class VatWorkTable {
public:
    void create(Connection& company, const QString& sqlFolder, int session,
                const QString& companyNumber);
    void drop(Connection& company);
    const QString& table() const { return m_table; }
    void write(Connection& company, const std::vector<TaxWorkRow>& rows);
    std::vector<TaxWorkRow> read(Connection& company);

private:
    QString m_table;
};

// The tax-report rows of the confirmed lines (UpdateTaxRepTable), in the caller's transaction:
// each line with a net amount, of the rate named by its description; a line of the lowering
// type reports its amounts negative.
void postTaxLines(Connection& company, TaxRepTable side, const std::vector<TaxRate>& rates,
                  const std::vector<TaxWorkRow>& rows, const TaxLineTypes& types, const QDate& date,
                  const QString& reference);

} // namespace orvel
