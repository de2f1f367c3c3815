#pragma once

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "picklists/pick.h"
#include "reportwriter/reportbuilder.h"
#include "reportwriter/reportsources.h"

#include <QHash>
#include <QDate>
#include <QList>
#include <array>
#include <optional>
#include <memory>

namespace orvel::reportwriter {

// The lines of the screen's message list (IntlStrings1).
struct Gl19Line {
    enum : int { StoreNotFound = 1, BadLine = 2, NonStock = 3, CurrentYear = 4, NoDefinition = 5 };
};

// "Print reports": the report definitions of the family the launcher names (ledger, clients,
// suppliers, inventory, sales or purchase statistics), the family's selections, and the
// report built from the chosen definition printed, previewed or exported.
class Tgl19_frm : public TReportScreen {
    Q_OBJECT
public:
    Tgl19_frm(const QString& companyConnection, const QString& systemConnection,
              QWidget* parent = nullptr);
    explicit Tgl19_frm(QWidget* parent = nullptr);
    ~Tgl19_frm() override;

    // The family read at the first activation (gl, ar, ap, iv, sv, sa).
    const QString& family() const { return m_family; }
    // The definition the list stands on; false when the family has none.
    bool selectDefinition(int number);
    // The report of the last run (tests and the screenshot tour look at it).
    report::Report* builtReport() const { return m_report.get(); }
    // A selection control of the family page by its object name (tests and pictures).
    template <typename W> W* control(const char* name) const {
        return qobject_cast<W*>(declaredControl(QString::fromLatin1(name)));
    }

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QTableWidget* DBGrid1;
    QLabel* Report_type;
    QPlainTextEdit* IntlStrings1;

protected:
    void beforeTexts() override;
    void activated() override;
    bool choicesAccepted(Use use) override;
    bool readRows(Use use) override;
    report::Report& prepare(Use use) override;
    void afterRun(Use use, bool done) override;
    QString helpPage() const override;

private:
    struct Definition {
        int number = 0;
        QString description;
        ReportDefinition layout;
    };
    QString line(int n) const;
    void buildFamilyPage();
    void readDefinitions();
    void applyReportTypeRules();
    int currencyChoice() const;
    std::optional<int> chosenYear() const;
    // The source of the report type; `fields`: what the chosen definition prints.
    std::unique_ptr<ReportSource> openSource(const QString& type, const ReportCurrency& currency,
                                             const QSet<QString>& fields);

    QString m_systemConnection;
    QString m_family;
    QList<Definition> m_definitions;
    // The choices of the family's page (only the family's own are declared): the ledger's
    // accounts; the clients' or suppliers' codes, territory, sales reps, dates of the last sale
    // or purchase, year-to-date amounts; inventory's lines, items, suppliers, dates and store;
    // the statistics' type, partners (clients or suppliers), line, items and store; and the
    // lists every page has.
    CodeRange m_accounts;
    ListChoice m_accountType;
    CodeRange m_partners;
    CodeBox m_territory;
    CodeRange m_salesreps;
    DateRange m_lastDates;
    Tick m_lastDateRange;
    CodeRange m_ytd;
    Tick m_zeroBalances;
    ListChoice m_sort;
    CodeRange m_lines, m_items, m_suppliers;
    DateRange m_created, m_lastSale;
    Tick m_createdRange, m_lastSaleRange;
    CodeBox m_store, m_appliesTo;
    ListChoice m_productType;
    CodeRange m_altKeys;
    Tick m_altKey1, m_critical, m_newPage, m_summary, m_standardCost;
    ListChoice m_inventorySort, m_quantity;
    ListChoice m_statisticsType;
    CodeRange m_statisticsPartners;
    CodeBox m_line;
    ListChoice m_yearList, m_active, m_currency;
    QList<int> m_stores;
    std::array<QString, 4> m_currencyNames;
    CurrencyRates m_rates;
    QList<int> m_years;
    std::unique_ptr<ReportSource> m_source;
    std::unique_ptr<report::Report> m_report;
};

} // namespace orvel::reportwriter
