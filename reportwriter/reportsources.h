#pragma once

#include "foundation/dataset.h"
#include "foundation/money.h"
#include "report/rowsource.h"

#include <QDate>
#include <QString>
#include <memory>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::reportwriter {

// The selections of the print screen's ledger page.
struct LedgerSelection {
    int active = 0; // 0 active accounts, 1 inactive, 2 all
    QString fromAccount, toAccount;
    int accountType = 0; // 0 all, 1 assets, 2 liabilities, 3 capital, 4 revenue, 5 expenses
};

// The selections of the client page and of the supplier page (no salesreps there).
struct PartnerSelection {
    int active = 0;
    QString fromCode, toCode;
    QString fromSalesrep, toSalesrep;
    bool dateRange = false; // last sale (purchase) from..to
    QDate fromDate, toDate;
    QString fromYtd, toYtd; // year-to-date sales (purchases); not a number: open bound
    bool printZeroBalance = true;
    QString territory; // clients: equal; suppliers: the territory pattern
    int sort = 0;
};

// The selections of the inventory page.
struct InventorySelection {
    int active = 0;
    QString fromLine, toLine, fromItem, toItem, fromSupplier, toSupplier;
    bool createdRange = false;
    QDate createdFrom, createdTo;
    bool lastSaleRange = false;
    QDate lastSaleFrom, lastSaleTo;
    QString store; // blank: every store
    int quantity = 0; // 0 all, 1 on hand > 0, 2 on hand <= 0, 3-5 available < 0, min, max
    bool critical = false;
    QString productType, appliesTo;
    QString fromAltKey, toAltKey;
    bool altKey1 = true;
    int sort = 0; // 0 item code, 1 alternate key 1, 2 alternate key 2
    bool standardCost = false;
};

// A report source: the rows of one family with its calculated fields, read through a dataset
// (so every column keeps its type on each engine), the print screen's selection applied.
class ReportSource : public report::RowSource {
public:
    explicit ReportSource(std::unique_ptr<Dataset> rows);
    ~ReportSource() override;

    void first() override;
    void next() override;
    bool eof() const override;
    // The value of a field of the current row; a name the source lacks gives nothing.
    QVariant value(const QString& field) const override;
    QStringList fieldNames() const override;
    QVariantList values() const override;

    const Field* findField(const QString& name) const;
    // A column found once (a report prints it on every row): its field, none when the source
    // lacks the name, and its number mask.
    struct Column {
        const Field* field = nullptr;
        QString mask;
    };
    Column column(const QString& name) const;
    // The text a column prints on the current row: its number mask applied, else the field's
    // display text; empty for a name the source lacks.
    QString text(const Column& column) const;
    QString displayText(const QString& name) const { return text(column(name)); }
    void setNumberFormat(const QString& field, const QString& mask);
    QString numberFormat(const QString& field) const;
    Dataset& dataset() { return *m_rows; }

private:
    std::unique_ptr<Dataset> m_rows;
    QHash<QString, QString> m_formats; // lower-case field name -> number mask
};

// Amounts in the report currency: `conversion` 0 none, 1 home, 2 to 5 the company's
// currencies; a conversion that cannot be made gives 0.
struct ReportCurrency {
    CurrencyRates rates;
    int conversion = 0;
    Currency convert(int fromCurrency, Currency amount) const;
    Currency convertExact(int fromCurrency, Currency amount) const;
};

// Why a run was refused before anything was read.
struct SelectionRefused {
    enum class Reason { StoreNotANumber } reason;
};

// The chart of accounts of the current year or of a closed year (its yearly copy).
std::unique_ptr<ReportSource> openLedgerSource(Connection& company, std::optional<int> year,
                                               const LedgerSelection& selection,
                                               const ReportCurrency& currency);
// The clients, ordered by the sort method (code, name, salesrep, telephone, territory).
std::unique_ptr<ReportSource> openClientSource(Connection& company,
                                               const PartnerSelection& selection,
                                               const ReportCurrency& currency);
// The suppliers, ordered by code, name, telephone or territory.
std::unique_ptr<ReportSource> openSupplierSource(Connection& company,
                                                 const PartnerSelection& selection,
                                                 const ReportCurrency& currency);
// The stock rows of the products with their product, the selection in the statement with
// bound values. Throws SelectionRefused when the store is not a number.
std::unique_ptr<ReportSource> openInventorySource(Connection& company,
                                                  const InventorySelection& selection,
                                                  const ReportCurrency& currency);

} // namespace orvel::reportwriter
