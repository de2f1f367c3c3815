#pragma once

#include "foundation/currency.h"
#include "foundation/money.h"
#include "layouts/layoutreader.h"
#include "receivables/statements.h"
#include "report/reportmodel.h"

#include <QDateTime>
#include <QStringList>
#include <array>
#include <memory>

namespace orvel {
class Connection;
}

namespace orvel::receivables {

// How a statement run prints.
struct StatementOptions {
    QDateTime printDate;
    double ratePercent = 0; // interest shown per item when above 0
    int conversion = 0;     // 0 none, 1 home, 2-5 the company currencies 1-4
    int printCurrency = 0;  // 0 all, 1 home, 2-5: decides the symbol without a conversion
    bool byDate = false;    // invoice-date order instead of invoice-number order
    CurrencyRates rates = CurrencyRates::fromCompany(1, 1, 1, 1);
    std::array<QString, 5> symbols{QStringLiteral("$")}; // home, then the four currencies
    std::array<int, 4> agingDays{30, 60, 90, 120};       // Ctrl_ar_days1-4
    QString dateFormat = QStringLiteral("yyyy/MM/dd");
    // The company's row (comp): name, address lines, city, province, postal code, telephone.
    std::array<QString, 7> company;
};

// The symbol amounts print with: the conversion's currency, otherwise that of the currency
// filter; none for all currencies.
QString statementSymbol(const StatementOptions& options);

// One printed line of a statement, with the values the layout's catalogue names (entry n at
// index n - 1): texts as they print.
struct StatementLine {
    QString client;
    int page = 1;          // within the client's statement
    bool lastPage = false; // the footer prints on the client's last page only
    std::array<QString, 35> fields;
    std::array<QString, 8> totals; // the client's totals (entries 26-33) for the footer
    // Values the tests read.
    Currency converted;
    Currency balance;
    qint64 days = 0;
    Currency interest;
};

// The lines of the clients' statements: each client's open items dated up to the print date
// (a client with none has no statement),
// in the chosen order, with conversion, running balance, days (an invoice's lines age from
// its first line when printed together), interest (once per invoice group, on its balance up
// to the print date), aging totals and pages of `linesPerPage` lines.
std::vector<StatementLine> statementLines(Connection& company,
                                          const std::vector<StatementClient>& clients,
                                          const StatementOptions& options, int linesPerPage);

// How many detail lines a page of the layout holds: a new page starts when the print
// position reaches 250 x the detail length + 2.5 x the header height in pixels, in tenths of
// a millimetre from the top of the page (at least one line a page).
int linesPerPage(const layouts::LayoutPage& page, double lineHeightInches);
// The height of a detail line of the layout (its largest font), in inches.
double detailLineHeight(const layouts::Layout& layout, double reportPointSize = 10);

// The statement report: its bands are made from the layout, its rows are the lines.
class Tar08_qrfrm {
public:
    Tar08_qrfrm(const layouts::Layout& layout, std::vector<StatementLine> lines);
    report::Report& report() { return *m_report; }
    const std::vector<StatementLine>& lines() const { return m_lines; }

private:
    struct State;
    std::unique_ptr<report::Report> m_report;
    std::vector<StatementLine> m_lines;
    std::unique_ptr<report::ListRowSource> m_rows;
    std::shared_ptr<State> m_state;
};

// A layout for a company whose statement layout is still empty: company and client in the
// header, one line per item, the aging and totals in the footer.
layouts::Layout defaultStatementLayout();

} // namespace orvel::receivables
