#pragma once

#include "forms/inquiryscreen.h"
#include "foundation/connection.h"
#include "ledger/sourcedrilldown.h"
#include "payables/ap03_dm.h"
#include "report/document.h"

#include <functional>
#include <memory>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPaintDevice;
class QSpinBox;
class QToolButton;

namespace orvel {
class TVeltranaMaskEdit;
}

namespace orvel::payables {

// The message lines of the screen's memo.
enum class Ap03Line : int {
    Purchase = 0,
    Debit = 1,
    Credit = 2,
    Adjustment = 3,
    Disbursement = 4,
    BadSearch = 6,
    NoDetails = 7,
    Yes = 8,
    No = 9,
    NoOrder = 10,
    NotReceived = 11,
    Discount = 12,
    GraphRow = 13, // the row label of the aging graph
    Current = 14,  // the current year in the statistics' year list
    Total = 15,    // "Total : " before the year of the statistics' totals
    Default = 16,  // the home currency
};

// "Display of suppliers": finds suppliers by a search on a column of the supplier file and
// shows the chosen one's file, its statement with running balances (open items or history),
// its purchase statistics of a year, an aging graph, its contacts and its mail log; from a
// statement line it previews the source document. Writes only its session's work table.
class Tap03_Frm : public TInquiryScreen {
    Q_OBJECT
public:
    explicit Tap03_Frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tap03_Frm(QWidget* parent = nullptr);
    ~Tap03_Frm() override;

    void Button4Click(); // the search
    void PageControl1Change();
    void CheckBox1Click();
    void DBGrid1DblClick();
    void DBGrid2DblClick(); // the source document of the statement line
    void Button5Click();
    void ComboBox4Change();
    void Button6Click(); // print the graph
    void dbgEmailDblClick();
    void SpeedButton6Click();

    // The supplier shown on every tab (empty when the list is empty).
    QString currentSupplier() const;
    void selectSupplier(int row);
    const std::vector<StatementLine>& statement() const { return m_statement; }
    const PurchaseStatistics& statistics() const { return m_statistics; }
    const AgingTotals& graphTotals() const { return m_graph; }
    // The graph as drawn on the screen and as printed, painted on any device.
    report::ChartData screenChart() const;
    report::ChartData printedChart() const;
    void paintPrintedChart(QPaintDevice& device) const;

    // How a document is shown and the graph printed (tests record them instead).
    std::function<void(report::Report&, const report::RenderedDocument&)> showDocument;
    std::function<void()> printGraph;

    QLabel *Label1, *Label2, *Label3;
    QComboBox *ComboBox1, *ComboBox2, *cbx_Active, *ComboBox3, *ComboBox4;
    TVeltranaMaskEdit* VeltranaMaskEdit1;
    QPushButton *Button4, *Button1, *Button2, *Button5, *Button6;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4, *TabSheet5, *TabSheet6, *TabSheet7,
        *TabSheet8, *TabSheet9;
    QTableWidget *DBGrid1, *DBGrid2, *DBGrid3, *dbgEmail;
    QCheckBox *CheckBox1, *CheckBox2, *DBCheckBox1, *DBCheckBox2, *DBCheckBox3;
    QPlainTextEdit *DBMemo1, *DBMemo2;
    QSpinBox* SpinEdit1;
    QToolButton* SpeedButton6;
    QGroupBox* GroupBox3;
    QLabel* ChartView;
    std::array<QLabel*, 5> PeriodNames{};
    std::array<QLabel*, 5> PeriodTotals{};
    std::array<QLineEdit*, 12> CostEdits{};
    std::array<QLineEdit*, 12> QtyEdits{};
    QLineEdit *TotalCost, *TotalQty;
    // The read-only boxes of the supplier's columns, by column name.
    QHash<QString, QLineEdit*> fields;

protected:
    void activated() override;

private:
    QString message(Ap03Line line) const { return TInquiryScreen::message(int(line)); }
    StatementTypeLabels typeLabels() const;
    void showSupplier();
    void rebuildStatement();
    void readStatistics();
    void rebuildGraph();
    void readMailLog();
    void openDocument();
    void showSource(ledger::SourceDocument& doc, const QString& reportName);
    QString currencyName(int currency) const;

    Connection m_company;
    std::unique_ptr<SupplierStatement> m_statementTable;
    std::vector<SupplierListRow> m_suppliers;
    std::vector<StatementLine> m_statement;
    PurchaseStatistics m_statistics;
    AgingTotals m_graph;
    AgingLimits m_limits;
    std::array<QString, 5> m_periodNames;
    std::vector<SupplierMail> m_mails;
    std::unique_ptr<report::Report> m_document;
    int m_whichDocument = 0;
};

} // namespace orvel::payables
