#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "ledger/documentmodule.h"
#include "ledger/entryscreens.h"
#include "receivables/receipts.h"

#include <QDate>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {
class RecordLocks;
}

namespace orvel::receivables {

// What an account typed on a distribution line comes to.
enum class AccountCheck { Accepted, NotInChart, Inactive };

// The cash receipts data module: the receipt being entered (the client's open invoices with
// their payments, the distribution lines that follow them), the distribution of an amount over
// the oldest invoices, and the posting through ReceiptPosting.
// Open (DocumentDataModule) reads the settings and accounts.
class Tar06_dm : public ledger::DocumentDataModule {
public:
    static constexpr const char* Option = "ar06";

    Tar06_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
             int language = 1, QObject* parent = nullptr);

    ReceiptPosting& posting() { return *m_posting; }

    const ledger::PeriodSettings& settings() const { return m_posting->settings(); }
    int postingPeriod() const { return m_period; }
    void setPostingPeriod(int period) { m_period = period; }
    int monthNumber();

    std::optional<ReceiptClient> findClient(const QString& codeOrAlphaKey);

    // Starts a receipt from `client` (its open invoice groups, payments 0) or, without one, a
    // receipt not from a client (no invoices). The distribution starts with the receivable
    // account of the client's currency and the default receipt accounts found in the chart, a
    // bank account among them replaced by the bank of the client's currency.
    void startReceipt(const std::optional<ReceiptClient>& client);
    // Back to no receipt: no client, no invoices, no lines.
    void clearReceipt();
    const std::optional<ReceiptClient>& client() const { return m_client; }
    const std::vector<ReceiptInvoice>& invoices() const { return m_invoices; }
    const std::vector<ReceiptLine>& lines() const { return m_lines; }
    Currency totalDebit() const;
    Currency totalCredit() const;
    Currency paymentTotal() const;

    // A payment typed on invoice `row`: the first receivable line and the first bank line move
    // to the payments' total (a negative total debits the receivable and credits the bank).
    void setPayment(int row, Currency payment);
    // Another line: false (nothing added) once the receipt has had its 20 lines, counting the
    // default lines and the lines deleted since it was started.
    bool addLine();
    void removeLine(int row);
    // The account of a line; an inactive or unknown account leaves the line as it was.
    AccountCheck setLineAccount(int row, int account);
    // An amount typed in a line, rounded to cents; one that is not 0 clears the other side.
    void setLineDebit(int row, Currency debit);
    void setLineCredit(int row, Currency credit);
    // Spreads the amount typed in the distribution dialog over the open invoices, oldest first
    // (an invoice of 0 or less is passed over); the rest goes on top of the bank and
    // receivable lines. Message line 20 when the text is not an amount above 0.
    std::optional<Ar06Line> distribute(const QString& amountText);

    // The receipt with what the screen holds besides (reference, date, deposit, boxes, memo).
    Receipt receipt(const Receipt& fields) const;

    ledger::DateWarning dateWarning(const QDate& date, const QDate& today = QDate::currentDate());
    std::optional<ReceiptRefusal> check(const Receipt& receipt);
    // Posts the receipt (the period becomes the date's with date-sensitive periods); after a
    // posting the receipt is cleared.
    std::optional<ReceiptRefusal> post(const Receipt& receipt,
                                       const std::vector<TaxWorkRow>& taxRows = {});

private:
    void followPayments();
    void readSettings() override;
    bool hasTaxSystem() const override { return m_posting->accounts().taxSystem != 0; }
    void closing() override;

    RecordLocks& m_locks;
    QString m_user;
    int m_language;
    int m_period = 0;
    std::unique_ptr<ReceiptPosting> m_posting;
    std::optional<ReceiptClient> m_client;
    std::vector<ReceiptInvoice> m_invoices;
    std::vector<ReceiptLine> m_lines;
    int m_linesAdded = 0;
};

} // namespace orvel::receivables
