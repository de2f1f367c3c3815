#pragma once

#include "receivables/ar07_dm.h"
#include "report/reportmodel.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::receivables {

// The rows an aging report prints: in the detailed report one row per aged item, under its
// client (a client without an item printed gives one row of its own, which prints no item
// line); in the summary one row per client whose amounts are the client's totals.
// Fields: the client's (Cli_code, Cli_name, Cli_adr1, Cli_adr2, Cli_city, Cli_postal_code,
// Cli_country, Cli_tel, Cli_comments), the item's (Car_invoice, Car_date, Car_du_date,
// Car_ref, Car_PO, Car_type, abrev, car_days) and the amounts car_col0 .. car_col5 (a column
// the age does not select is empty).
class AgingRowSource : public report::RowSource {
public:
    AgingRowSource(std::vector<AgingClient> clients, bool summary, QStringList abbreviations);
    void first() override { m_pos = 0; }
    void next() override {
        if (m_pos < m_rows.size())
            ++m_pos;
    }
    bool eof() const override { return m_pos >= m_rows.size(); }
    QVariant value(const QString& field) const override;
    QStringList fieldNames() const override;
    std::size_t rowCount() const { return m_rows.size(); }
    const std::vector<AgingClient>& clients() const { return m_clients; }

private:
    struct Row {
        int client;
        int item; // -1: the client alone
    };
    std::vector<AgingClient> m_clients;
    std::vector<Row> m_rows;
    bool m_summary;
    QStringList m_abbreviations;
    std::size_t m_pos = 0;
};

// The abbreviation of an item type: line 0 for "1", 1 for "2" ... 5 for "6"; empty otherwise.
QString agingTypeAbbreviation(const QStringList& lines, const QString& type);

// The aging reports: detailed (Tar07_qrfrm, "Detail Listing") or summary (Tar07_qrfrm2,
// "Summary Listing"). Letter, landscape; a page header with company, user, report date, page
// and time; client and grand totals.
class Tar07_qrfrm {
public:
    explicit Tar07_qrfrm(bool summary);
    report::Report& report() { return m_report; }
    bool summary() const { return m_summary; }

    // Header texts, the column names and the symbol of the amounts (ApplyCurrencyToReport
    // target: 0 none, 1 home, 2 to 5 the currencies 1 to 4).
    void prepare(const QString& companyName, const QString& userName, const QString& reportDate,
                 const std::array<QString, 5>& columnNames, int currencyTarget);
    // Captions from the screen's table ar07<langCode> (rows of the report's name).
    void translate(Connection& languages, const QString& langCode);
    void setSource(report::RowSource* source) { m_report.source = source; }

    bool printAddress = false;
    bool printComments = false;
    // Asked as the column-title band prints: true while a spreadsheet export is made.
    std::function<bool()> spreadsheetExport;

private:
    report::Report m_report;
    bool m_summary;
};

} // namespace orvel::receivables
