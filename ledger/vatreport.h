#pragma once

#include "foundation/currency.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// The VAT reports: the tax-report rows of the sales (TaxRep) and purchase (TaxRepP)
// documents between two dates (both included), with their tax codes' descriptions and rates
// (taxrates, taxratesP). Sums are exact on every engine.

// The side and tax code of a line, with the code's description and rate (blank and none
// when the code is not in its side's tax-code table).
struct VatCode {
    bool purchase = false;
    int code = 0;
    QString description;
    std::optional<double> rate;
};

// A tax code's line of the summary: the code's rows of one side. Sales and purchase lines
// of one code stay apart, even when every amount is equal.
struct VatSummaryRow : VatCode {
    Currency net; // before tax
    Currency vat;
    Currency gross() const { return net + vat; }
};

// A total line of the summary; empty when no row falls in it.
struct VatTotal {
    std::optional<Currency> net, vat;
    Currency gross() const { return net.value_or(Currency()) + vat.value_or(Currency()); }
    bool isEmpty() const { return !net.has_value(); }
};

struct VatSummary {
    std::vector<VatSummaryRow> rows;                // sales first, then purchases, each by code
    VatTotal sales, creditNotes, salesTotal;        // amounts above 0, below 0, all
    VatTotal purchases, debitNotes, purchasesTotal; // likewise
    // The VAT of all sales less the VAT of all purchases.
    Currency vatDue() const {
        return salesTotal.vat.value_or(Currency()) - purchasesTotal.vat.value_or(Currency());
    }
};

VatSummary vatSummary(Connection& company, const QDate& from, const QDate& to);

// A row of the detailed report, by code, then date; of one code and date the sales rows
// come before the purchase rows.
struct VatDetailRow : VatCode {
    int typeCode =
        0; // 3 sales invoice, 5 sales credit note, 4 purchase invoice, 6 purchase credit note
    QDate date;
    QString reference;
    Currency net;
    Currency vat;
};

std::vector<VatDetailRow> vatDetail(Connection& company, const QDate& from, const QDate& to);

} // namespace orvel::ledger
