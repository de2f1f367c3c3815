#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/dataset.h"
#include "foundation/periods.h"
#include "invoicing/fa02_client.h"
#include "invoicing/fa02_dm.h"
#include "invoicing/serviceinvoices.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {
class RecordLocks;
}

namespace orvel::invoicing {

// A client as the service invoice takes it.
using ServiceClient = DocumentClient;

// The data module of the service invoice entry: the header being entered (a dataset on fahdr
// that is never posted) and the lines in the session's work table fadettmp<session>. The rules
// of a line run as its fields change, as the screen's grid changes them: the amount becomes
// the line total with its taxes, the flags recompute the taxes, a sales account is checked,
// and the header's totals move by each difference. Nothing is written to the books until
// save(), which posts the invoice in one transaction (SaveServiceInvoice).
class Tfa020_dm {
public:
    struct Options {
        int session = 0;
        QString sqlFolder;
        QString companyNumber = QStringLiteral("1");
        QString user;
        int language = 1;
        // The text of a message line of the screen (its IntlStrings1 memo).
        std::function<QString(Fa020Line)> lineText;
    };
    Tfa020_dm(Connection& company, Options options);
    ~Tfa020_dm();
    Tfa020_dm(const Tfa020_dm&) = delete;
    Tfa020_dm& operator=(const Tfa020_dm&) = delete;

    // Makes and empties the work table, reads the settings and opens the datasets.
    void open();
    // Drops the work table.
    void close();

    Dataset& header() { return *m_header; }
    Dataset& lines() { return *m_lines; }
    Connection& connection() { return m_company; }
    const TaxSetup& taxSetup() const { return m_taxes; }
    bool vat() const { return m_taxes.vat; }
    int periodType() const { return m_periodType; }
    int invoicingPeriod() const { return m_invoicingPeriod; }
    bool manualNumbering() const { return m_manualNumbering; }
    const std::array<PaymentMode, 10>& paymentModes() const { return m_modes; }
    int receivableAccount() const { return m_receivableAccount; }
    // The valid invoice dates: a year before the first period's start to the last period's
    // end. Nothing without periods.
    std::optional<std::pair<QDate, QDate>> dateRange() const { return m_dateRange; }
    const std::vector<PeriodRange>& periodRanges() const { return m_ranges; }

    // ---- Header -----------------------------------------------------------------------
    // Empties the lines and starts a new header (dates today, totals 0).
    void newInvoice();
    // The client of a code, else of an alpha key.
    std::optional<ServiceClient> findClient(const QString& codeOrAlphaKey);
    // Copies the client into the header: bill-to and ship-to, salesrep and its commission,
    // terms, ship via, dates today and the client's due date.
    void takeClient(const ServiceClient& client);
    // The invoice is charged to another client: bill-to code, salesrep, commission and terms.
    void chargeTo(const ServiceClient& billTo);
    QString lastClientCode() const { return m_lastClient; }
    // The client whose tax flags new lines take (the bill-to client).
    const std::optional<ServiceClient>& client() const { return m_client; }
    void setDate(const QDate& date);
    void setTerms(int terms);
    // The due date from the client's Cli_du_days and the invoice date.
    void setDueDateFromClient();
    // The header's taxes as one amount (TaxTotal), and the payments' sum (total).
    Currency taxTotal() const;

    // ---- Lines ------------------------------------------------------------------------
    void newLine();
    // The field rules, as the grid sets them.
    void setDescription(const QString& text);
    void setAmount(double amount);
    void setTaxFlag(int tax, bool on); // 1 .. 12
    void setSalesAccount(int account);
    void deleteLine();
    // Called when the client's balance plus the invoice passes its credit limit, with the
    // client's current balance: a warning only.
    std::function<void(Currency balance)> onCreditLimit;
    // While set (the "Change sales account" dialog is open), a changed sales account is not
    // checked: the dialog checks it.
    void setAccountDialogOpen(bool open) { m_accountDialogOpen = open; }
    // The check of the "Change sales account" dialog: the account must be in the chart.
    bool accountExists(int account);

    // ---- Accept -----------------------------------------------------------------------
    // Canadian system: the header's taxes become those of the taxable sums.
    TaxReconciliation reconcileTaxes();
    // The payment dialog's start: the grand total on every mode of the receivable account.
    std::array<Currency, 10> proposedPayments() const;
    void setPayments(const std::array<Currency, 10>& payments);
    std::array<Currency, 10> payments() const;
    // The invoice as entered (header and lines in their order).
    ServiceInvoice invoice();
    // Saves and posts the invoice; the number given is savedNumber().
    std::optional<ServiceRefusal> save(const QString& typedNumber = {},
                                       RecordLocks* locks = nullptr);
    QString savedNumber() const { return m_savedNumber; }

private:
    Currency headerMoney(const QString& column) const;
    void moveHeader(const QString& column, Currency difference);
    void resetGrandTotal();
    // Recomputes the current line's taxes and moves the header by the differences.
    void retax();
    void amountChanged();
    void checkSalesAccount(int account);
    void creditCheck();
    QString lineText(Fa020Line line) const;

    Connection& m_company;
    Options m_options;
    TaxSetup m_taxes;
    std::unique_ptr<Dataset> m_header, m_lines;
    QString m_linesTable;
    std::optional<ServiceClient> m_client;
    QString m_lastClient;
    int m_dueDays = 0;
    int m_generalSalesAccount = 0;
    int m_periodType = 0;
    int m_invoicingPeriod = 0;
    bool m_manualNumbering = false;
    int m_receivableAccount = 0;
    std::array<PaymentMode, 10> m_modes;
    std::vector<PeriodRange> m_ranges;
    std::optional<std::pair<QDate, QDate>> m_dateRange;
    bool m_accountDialogOpen = false;
    bool m_inRule = false;
    QString m_savedNumber;
};

} // namespace orvel::invoicing
