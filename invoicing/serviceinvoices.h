#pragma once

#include "foundation/currency.h"
#include "invoicing/documenttaxes.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvel {
class Connection;
enum class Writes;
class RecordLocks;
} // namespace orvel

namespace orvel::ledger {
class JournalWriter;
struct JournalEntry;
}

namespace orvel::invoicing {

// Service invoices: invoices of free description and amount lines, each with a sales account
// and its tax flags, posted at once into receivables, the ledger and the sales statistics.

// The numbered message lines of the service invoice screen that its services answer with.
enum class Fa020Line {
    CreditHold = 1,
    SavedNumber = 4,
    CreditLimit = 5,
    UnknownAccount = 6,
    CurrentBalance = 7,
    NoEmailSender = 10,
    NumberTaken = 12,
    NumberTooLong = 13,
    NumberNotNumeric = 14,
    CaptionTax1 = 15,
    CaptionTax2 = 16,
    PeriodCaption = 17,
    OutsideFiscalRange = 18,
    NotCurrentYear = 19,
};

// One line of a service invoice.
struct ServiceLine {
    QString description;
    Currency total;                   // Fadet_total
    int salesAccount = 0;             // Fadet_sales_accnt
    std::array<bool, 12> flags{};     // Fadet_tax1_code .. Fadet_tax12_code
    std::array<Currency, 12> taxes{}; // Fadet_tax1 .. Fadet_tax12
};

// The header of a service invoice as entered, and the payments of the payment dialog.
struct ServiceInvoice {
    QString number; // given by the save (the counter, or the typed number)
    QString client; // Fahdr_client: the bill-to (charge-to) client
    QString shipName, shipAddress1, shipAddress2, shipCity, shipPostalCode, shipCountry, shipPhone;
    QString salesrep;
    double commission = 0;
    int terms = 0;
    QString shipVia;
    QDate date, shipDate, dueDate;
    QString memo;
    Currency total;                      // Fahdr_total: sum of the line amounts
    std::array<Currency, 12> taxes{};    // Fahdr_tax1 .. Fahdr_tax12
    Currency grandTotal;                 // Fahdr_g_total
    std::array<Currency, 10> payments{}; // Fahdr_pmt1 .. Fahdr_pmt10
    QList<ServiceLine> lines;
};

// The taxes of a service line: Canadian system, tax 1 at the province's harmonized rate (when
// the province is known and has one) or the federal rate, tax 2 at the provincial rate (the
// unknown province takes Québec's) brought to four decimals before cents; VAT system, tax n at
// the rate of tax n. Taxes not flagged are 0.
std::array<Currency, 12> serviceLineTaxes(const TaxSetup& setup, int province, Currency total,
                                          const std::array<bool, 12>& flags);

// What a reconciliation changed: the line (0-based) that took each difference of taxes 1 and
// 2, when one did.
struct TaxReconciliation {
    std::array<Currency, 2> difference{};
    std::array<std::optional<int>, 2> line{};
};
// Canadian system: makes the header's taxes 1 and 2 the taxes of the taxable sums (each
// rounded once) and moves the difference onto the first line that can take it
// (`lineTakingTaxDifference`) and into the grand total.
TaxReconciliation ReconcileTaxes(const TaxSetup& setup, ServiceInvoice& invoice);

// Why a save was refused; nothing was written.
struct ServiceRefusal {
    enum class Kind {
        Numbered,             // a typed number refused: `line` 14, 13 or 12
        WrongTotal,           // the payments do not add up to the grand total
        AmountWithoutAccount, // `lineIndex` has an amount and no sales account
        DateOutsidePeriods,   // no period holds the invoice date
        UnknownClient,
    };
    Kind kind = Kind::WrongTotal;
    std::optional<Fa020Line> line;
    int lineIndex = -1;
    QString text; // the message of a refusal without a line, in the save's language
};

struct ServiceSaveOptions {
    QString user;
    int language = 1;
    QString typedNumber; // manual numbering: the number typed (checked); empty: the counter
};

// Saves and posts service invoices, each in one transaction: the invoice counter (or the
// typed number, checked first), fahdr and fadet, the VAT report rows, the salesrep's and the
// client's totals, the open item of the part paid on the receivable account, the sales
// journal entry, the sales statistics of the client, the salesrep and the store, and their
// remote-copy rows. A refusal writes nothing; any failure rolls everything back and
// propagates. The company's accounts, rates and periods are read once, when the posting is
// made: make one for each save from a screen, or one for a run of saves.
class ServiceInvoicePosting {
public:
    // `locks`, when given, are waited for on the client's lock row before each transaction.
    ServiceInvoicePosting(Connection& company, QString user, int language = 1,
                          RecordLocks* locks = nullptr);
    ~ServiceInvoicePosting();
    ServiceInvoicePosting(const ServiceInvoicePosting&) = delete;
    ServiceInvoicePosting& operator=(const ServiceInvoicePosting&) = delete;

    // `invoice.number` receives the number given.
    std::optional<ServiceRefusal> save(ServiceInvoice& invoice, const QString& typedNumber = {});

private:
    struct Settings;
    void writeClient(const ServiceInvoice& inv, Currency receivable, Writes how);
    // The sales journal entry of the invoice; none without a line.
    std::optional<ledger::JournalEntry>
    journalEntry(const ServiceInvoice& inv, const QString& clientName, int currency, int period,
                 const std::vector<std::pair<int, Currency>>& sales) const;
    Connection& m_company;
    QString m_user;
    int m_language;
    RecordLocks* m_locks;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<ledger::JournalWriter> m_writer;
};

// One save by a posting of its own.
std::optional<ServiceRefusal> SaveServiceInvoice(Connection& company, ServiceInvoice& invoice,
                                                 const ServiceSaveOptions& options,
                                                 RecordLocks* locks = nullptr);

// The check of a typed invoice number: not a 32-bit whole number 14, 11 characters or more
// 13, used by an invoice or in the invoice history 12.
std::optional<Fa020Line> CheckManualNumber(Connection& company, const QString& text);

} // namespace orvel::invoicing
