#pragma once

#include "foundation/connection.h"
#include "foundation/filterterm.h"
#include "invoicing/documentreprint.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <array>
#include <memory>
#include <variant>
#include <vector>

namespace orvel {
class Dataset;
}

namespace orvel::invoicing {

// The clients whose documents the browser lists.
enum class DocumentActivity { Active = 0, Inactive = 1, All = 2 };

// The fields of the browser's search: forty header columns (named without their table's
// prefix, "_doc" standing for Fahdr_doc and Fahdra_doc), then the serial number, the GSM
// number and the user name of the lines.
const std::vector<SearchField>& documentSearchFields();
constexpr int FirstLineSearchField = 40;

struct DocumentSearch {
    QString sql;
    QVariantList params;
};
// The header statement of a search on the current (`history` false) or the history documents,
// each header with its client's particulars, the typed parameter bound. An empty parameter
// lists every document of the clients of `activity`; a header field keeps the documents whose
// column meets the condition; a line field keeps the documents (of that type and number) that
// have a line meeting it. A date that cannot be read is taken as `today`; dates compare as
// whole days. Documents order by type, then by number as a number, the highest first.
std::variant<DocumentSearch, SearchRefusal>
documentSearchQuery(bool history, int field, int op, const QString& parameter,
                    DocumentActivity activity, const QDate& today, const QString& dateFormat);

// The data of the document browser: the current headers and their lines (Query1, Query2), the
// history headers and their lines (Query4, Query5), each header with the calculated fields
// `type` (the document type in words) and `TotalTaxes` (the twelve taxes added exactly).
// Reads only.
class Tfa05_dm {
public:
    explicit Tfa05_dm(const QString& companyConnection);
    ~Tfa05_dm();

    Connection& connection() { return m_connection; }
    // The words of the document types "1", "2", "3" and "5", in that order.
    void setTypeWords(const QStringList& words) { m_typeWords = words; }
    // Reads the company's tax system and currency signs, and lists the current and the history
    // documents of the active clients.
    void open(const QDate& today, const QString& dateFormat);
    void close();

    Dataset& headers(bool history) const { return history ? *m_query4 : *m_query1; }
    Dataset& lines(bool history) const { return history ? *m_query5 : *m_query2; }
    // Runs a search on one list. False, the list as it was, when the search makes no
    // statement or the database refuses it.
    bool search(bool history, int field, int op, const QString& parameter,
                DocumentActivity activity, const QDate& today, const QString& dateFormat);
    // Reads the lines of the selected document of a list (none when the list is empty).
    void readLines(bool history);

    int taxSystem() const { return m_taxSystem; }
    const std::array<QString, 4>& currencySigns() const { return m_signs; }
    // The selected document's client currency, -1 when no document is selected.
    int clientCurrency(bool history) const;
    // The run that reprints the selected document: its type (a history one as an invoice), its
    // number as first and last, the base layout, one copy. Nothing when no document is
    // selected.
    std::optional<ReprintRange> reprintOfSelected(bool history) const;

private:
    void calculate(Dataset& d, const QString& prefix);
    Connection m_connection;
    std::unique_ptr<Dataset> m_query1, m_query2, m_query4, m_query5;
    QStringList m_typeWords;
    int m_taxSystem = 0;
    std::array<QString, 4> m_signs;
    // The statements the two lists show (current, history).
    std::array<DocumentSearch, 2> m_shown;
};

} // namespace orvel::invoicing
