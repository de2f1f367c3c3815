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
    // A selection control of the family page by its object name.
    template <typename W> W* control(const char* name) const {
        return findChild<W*>(QString::fromLatin1(name));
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
    bool screenKey(QKeyEvent* key) override;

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
    void pick(TVeltranaMaskEdit* box);
    QString text(const char* box) const;
    int index(const char* combo) const;
    bool checked(const char* box) const;
    QDate date(const char* edit) const;
    int currencyChoice() const;
    std::optional<int> chosenYear() const;
    // The source of the report type; `fields`: what the chosen definition prints.
    std::unique_ptr<ReportSource> openSource(const QString& type, const ReportCurrency& currency,
                                             const QSet<QString>& fields);

    QString m_systemConnection;
    QString m_family;
    QList<Definition> m_definitions;
    QHash<TVeltranaMaskEdit*, PickKind> m_picks;
    QHash<TVeltranaMaskEdit*, QToolButton*> m_pickButtons;
    QList<int> m_stores;
    std::array<QString, 4> m_currencyNames;
    CurrencyRates m_rates;
    QList<int> m_years;
    std::unique_ptr<ReportSource> m_source;
    std::unique_ptr<report::Report> m_report;
};

} // namespace orvel::reportwriter
