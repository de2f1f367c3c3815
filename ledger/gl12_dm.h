#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/dataset.h"
#include "ledger/concil.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <memory>

namespace orvel::ledger {

// The amounts of a bank reconciliation: what the user types from the statement and what the
// window computes from the items in circulation and the book balance.
struct ReconciliationAmounts {
    Currency statement;           // balance as per bank statement
    Currency deposits;            // deposits in circulation (untagged type-1 items)
    Currency cheques;             // cheques in circulation (untagged items of other types)
    std::array<Currency, 6> less; // bank charges, interest on line of credit and on loans,
                                  // three other charges
    std::array<Currency, 3> plus; // interest income, two other incomes: kept negative
    Currency subTotal;            // the charges
    Currency totalItems;          // statement + charges + incomes
    Currency adjusted;            // total items + deposits + cheques
    Currency bookBalance;         // balance of the G/L account
    Currency difference;          // adjusted - book balance

    // Sub-total, total of the items on the statement, adjusted balance and difference.
    void recompute();
    // An income typed as a positive amount is kept as its negation.
    static Currency keptNegative(Currency income) { return income > Currency() ? -income : income; }
};

// One entry of the bank account list: a bank account of the company that is in the chart.
struct BankAccount {
    int account = 0;
    QString description;
    int currency = 0;
};

// The bank reconciliation's data module: the bank accounts of ctrl, the concil items of the
// chosen account dated on or before the reconciliation date (tagged one by one or by type),
// the book balance, and the update that deletes the tagged items once the reconciliation
// was printed or exported.
class Tgl12_dm : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Option = "gl12";

    explicit Tgl12_dm(const QString& companyConnection, QObject* parent = nullptr);
    ~Tgl12_dm() override;

    // Opens the connection and reads ctrl and the bank accounts; the first account is chosen
    // (none when the company has no bank account), the date is today and the period
    // Ctrl_gl_period.
    void open();
    void close();
    Connection& connection() { return m_connection; }

    const QList<BankAccount>& bankAccounts() const { return m_accounts; }
    bool dateMode() const { return m_periodType == 1; }
    int periods() const { return m_periods; }
    std::array<QString, 4> currencySigns() const { return m_signs; }

    // The choices; each reads the items again. An index outside the list chooses nothing.
    void chooseAccount(int index);
    const BankAccount* account() const;
    void setDate(const QDate& date);
    QDate date() const { return m_date; }
    void setPeriod(int period) { m_period = period; }
    int period() const { return m_period; }

    // The items of the grid (Concil_tag editable), by date and insertion order.
    Dataset& items() { return *m_items; }
    void setTag(bool tagged);      // the current item
    void tagType(ConcilType type); // every listed item of the type
    // The listed items that are not tagged, in the report's order: type, reference
    // (character by character), insertion.
    QList<ConcilItem> itemsInCirculation();

    // The book balance of the chosen account: the opening balance plus, in date mode, the
    // current year's lines of periods above 0 dated on or before the date, in period mode the
    // periods 1 to the period.
    Currency bookBalance();
    // Deposits and cheques in circulation, the book balance and the computed amounts.
    void recompute(ReconciliationAmounts& amounts);

    // The window notes a print or an export; only then may the update clear the items.
    void notePrinted() { m_printed = true; }
    bool printed() const { return m_printed; }
    // Deletes the tagged listed items in one transaction; returns how many. Throws
    // orvel::Error when the reconciliation was neither printed nor exported.
    int clearTaggedItems();

private:
    QString listedCondition() const; // account and date cut-off, two values
    QVariantList listedValues() const;
    void readItems();

    Connection m_connection;
    std::unique_ptr<Dataset> m_items;
    QList<BankAccount> m_accounts;
    int m_chosen = -1;
    QDate m_date;
    int m_period = 0;
    int m_periods = 12;
    int m_periodType = 0;
    std::array<QString, 4> m_signs;
    bool m_printed = false;
};

} // namespace orvel::ledger
