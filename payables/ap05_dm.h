#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/taxlines.h"
#include "ledger/documentmodule.h"
#include "payables/disbursements.h"

#include <QDate>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {
class RecordLocks;
}

namespace orvel::payables {

// The supplier as the disbursement screen shows it.
struct DisbursementSupplier {
    QString code, name, address1, city, email;
    Currency balance;
    int currency = 0;
    int bankAccount = 0; // Sup_bank_account, 0 for none
    bool inactive = false;
};

// The open invoices of a supplier as a disbursement lists them, in the order of its open
// items: the rows of one invoice (every type but "6") make one entry whose amount is their sum,
// dated and due as its first row; a discount row ("6") is an entry of its own, which keeps its
// invoice number (the screen shows a prefix beside it).
std::vector<DisbursementInvoice> openInvoicesOf(Connection& company, const QString& supplier);

// A distribution line the payments moved, with its new amounts.
struct FollowedLine {
    int line = 0;
    Currency debit, credit;
};

// The cash disbursements data module: its own company connection, the posting on it, the
// disbursement being entered (the supplier and its open invoices with their payments; the
// screen's distribution grid holds the lines), the lines the payments move, and the session's
// tax-lines work table. Open (DocumentDataModule) reads the settings and the default
// disbursement accounts.
class Tap05_dm : public ledger::DocumentDataModule {
public:
    static constexpr const char* Option = "ap05";

    Tap05_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
             int language = 1, QObject* parent = nullptr);

    DisbursementPosting& posting() { return *m_posting; }

    const ledger::PeriodSettings& settings() const { return m_posting->settings(); }
    // The month of the posting period for the date questions (99: none).
    int monthNumber();

    // A supplier by its exact code.
    std::optional<DisbursementSupplier> findSupplier(const QString& code);
    std::optional<ledger::AccountInfo> account(int number);

    // Starts a disbursement to `supplier` (its open invoices, no payments) or, without one, a
    // disbursement not to a supplier (no invoices).
    void start(const std::optional<DisbursementSupplier>& supplier);
    // Back to no disbursement.
    void clear();
    const std::optional<DisbursementSupplier>& supplier() const { return m_supplier; }
    const std::vector<DisbursementInvoice>& invoices() const { return m_invoices; }
    // The accounts a fresh disbursement starts with: the payables account of the supplier's
    // currency (home currency without a supplier), the default disbursement accounts that the
    // chart holds, and first of all the supplier's bank account when no other line has it.
    std::vector<int> startingAccounts();

    // A payment typed on invoice `row`, rounded to cents.
    void setPayment(int row, Currency payment);
    Currency paymentTotal() const;
    // What the payments make of the lines: the first line on a payables account takes their
    // total as its debit (as its credit when negative), the bank line (the supplier's bank
    // account, else the first line on one of the company's bank accounts) the opposite side.
    std::vector<FollowedLine> followPayments(const std::vector<DistributionRow>& lines) const;

    // The disbursement as entered: `fields` holds what the screen's boxes hold.
    Disbursement disbursement(const Disbursement& fields) const;
    ledger::DateWarning dateWarning(const Disbursement& disbursement,
                                    const QDate& today = QDate::currentDate());
    // Whether Save asks if the disbursement is a payment of taxes: a line on a tax account
    // (Canadian system) or tax lines confirmed (VAT systems).
    bool asksTaxPayment(const Disbursement& disbursement, bool hasTaxLines) const;

    std::optional<Ap05Refusal> check(const Disbursement& disbursement);
    // Posts; after a posting the disbursement is cleared. A refusal or a failure (an exception)
    // keeps it as it was.
    std::optional<Ap05Refusal> post(const Disbursement& disbursement,
                                    const std::vector<TaxWorkRow>& taxRows = {});

private:
    void readSettings() override;
    bool hasTaxSystem() const override { return m_posting->taxSystem() != 0; }
    void closing() override;

    RecordLocks& m_locks;
    QString m_user;
    int m_language;
    std::unique_ptr<DisbursementPosting> m_posting;
    std::array<int, 8> m_defaults{};
    std::optional<DisbursementSupplier> m_supplier;
    std::vector<DisbursementInvoice> m_invoices;
};

} // namespace orvel::payables
