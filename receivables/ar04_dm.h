#pragma once

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/filterterm.h"
#include "foundation/mailtrace.h"
#include "receivables/ar07_dm.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace orvel {
class Dataset;
}

namespace orvel::receivables {

// The search row of the client inquiry (its operators are those of FilterOperator).
enum class ClientActivity { Active = 0, Inactive = 1, All = 2 };

// The fields of the search list, on `cli` columns.
const std::vector<SearchField>& clientSearchFields();

// The client query of a search, with its values bound: the activity (an unset inactive flag
// counts as active), then the condition on the chosen field (`filterTerm`): text compares as
// the database does, "CONTAINING" finds the parameter anywhere in any case, a date field
// reads the parameter in `dateFormat` (today when it is not a date) and compares by day.
// Nothing when the search cannot be made (CONTAINING on a date, a number field with text that
// is not a number, a field or operator out of the lists).
struct ClientSearchQuery {
    QString sql;
    QVariantList params;
};
std::optional<ClientSearchQuery> clientSearchQuery(int field, int op, const QString& parameter,
                                                   ClientActivity activity, const QDate& today,
                                                   const QString& dateFormat);

// One open item (or history item) of the statement page with its running balance.
struct InquiryItem {
    QString client, invoice, ref, po, type;
    QDate date, dueDate;
    qint64 seq = 0;
    Currency amount;
    Currency balance; // the client's items up to and including this one
};

// The message line of an item's type text: 0 "1", 1 "4", 2 "5", 3 "3", 4 "2", and 10 for
// "6" on open items; -1 for any other code.
int itemTypeLine(const QString& type, bool openItem);

// The document behind an item.
enum class ItemDocumentKind { None, Sale, Receipt, CurrentInvoice, HistoryInvoice };
struct ItemDocument {
    ItemDocumentKind kind = ItemDocumentKind::None;
    QSqlRecord header;
    std::vector<QSqlRecord> lines; // receipt: the invoices paid; invoice: its lines
};

// The monthly sales statistics of a client (buckets 1 to 12) and their totals.
struct ClientStatistics {
    bool found = false;
    std::array<Currency, 12> sold{}, cost{};
    std::array<double, 12> quantity{};
    Currency totalSold, totalCost;
    double totalQuantity = 0;
};

struct InquiryContact {
    QString name, telephone, email, extension, fax;
};

using ClientMailRow = MailTraceRow;

// The company settings the inquiry shows.
struct InquirySettings {
    int taxSystem = 0;
    std::array<QString, 9> priceLists;    // Ctrl_pl_name1-5, Ivctrl_pl_name6-9
    std::array<QString, 10> paymentNames; // Ctrl_pmt_name1-10
    std::array<QString, 4> currencyNames;
    std::array<QString, 4> currencySigns;
    QStringList taxNames;         // taxrates in table order
    std::array<int, 12> months{}; // the month (1-12) of statistics columns 1 to 12, 0 unknown
};

// The data module of the client inquiry: the client query, the statement page and its work
// table cartmp<N>, the statistics, chart, contacts and e-mail trace of a client, and the
// documents behind its items. Reads only; its one write is its own work table.
class Tar04_dm {
public:
    Tar04_dm(const QString& companyConnection, int session);
    ~Tar04_dm();

    // Opens the company and makes the session's work table from its script.
    void open(const QString& sqlFolder, const QString& companyNumber);
    Connection& connection() { return m_company; }
    InquirySettings readSettings();
    const QString& workTable() const { return m_workTable; }
    const AgingLimits& limits() const { return m_limits; }

    // The client query (read-only), positioned on its first row. False, with the list closed,
    // when the search cannot be made or the database refuses it.
    bool search(int field, int op, const QString& parameter, ClientActivity activity,
                const QDate& today, const QString& dateFormat);
    Dataset& clients() { return *m_clients; }

    // The items of a client, open (`current`) or settled, in entry order with their running
    // balances; the work table holds the same rows.
    std::vector<InquiryItem> statement(const QString& client, bool current);
    ClientStatistics statistics(const QString& client, std::optional<int> year);
    std::array<Currency, 5> agingBuckets(const QString& client, const QDate& asOf);
    std::vector<InquiryContact> contacts(const QString& client);
    std::vector<ClientMailRow> mailTrace(const QString& client);
    // The document of an item of the client: a payment shows its receipt; an invoice or
    // credit note of this client shows its invoice (the history's first), else the sale
    // document, else a receipt filed under the item's reference.
    ItemDocument documentOf(const InquiryItem& item, bool current);

    // Descriptions used by the printouts.
    QString accountDescription(int account);
    QString termsDescription(int terms);

private:
    Connection m_company;
    int m_session;
    QString m_workTable;
    AgingLimits m_limits;
    std::unique_ptr<Dataset> m_clients;
};

// Writes an e-mail attachment of the trace to a new file named by the program in `folder` (the
// screen's own temporary folder, removed with the screen), ending in ".pdf" for a "pdf"
// attachment and ".doc" otherwise; returns its path.
QString writeTraceAttachment(const QByteArray& bytes, const QString& type, const QString& folder);

} // namespace orvel::receivables
