#pragma once

#include "forms/inquiryscreen.h"
#include "forms/screenfwd.h"
#include "ledger/gl07_dm.h"
#include "ledger/sourcedrilldown.h"
#include "report/document.h"
#include "shell/chartbox.h"

#include <array>
#include <memory>

namespace orvel::ledger {

// The message lines of the account inquiry (IntlStrings1).
enum class Gl07Line {
    QueryRefused = 0,
    HomeCurrency = 1,
    CurrentLegend = 2,
    BudgetLegend = 3,
    LastYearLegend = 4,
    ReceivableType1 = 5,
    Type4 = 6,
    Type5 = 7,
    Type3 = 8,
    PayableType1 = 10,
    NoDocument = 11,
    ChartTitle = 12,
    Yes = 13,
    No = 14,
    ReceiptBatch = 15,
    DisbursementBatch = 16,
    NoOrder = 17,
    NotReceived = 18,
    CurrentYear = 19
};

// "Display of accounts": the chart of the current or a closed year with its filter, an
// account's summary, budgets, ledger lines and graph, and the source document of a line.
class Tgl07_frm : public TInquiryScreen {
    Q_OBJECT
public:
    explicit Tgl07_frm(QWidget* parent = nullptr); // on the session's company
    explicit Tgl07_frm(const QString& companyConnection, QWidget* parent = nullptr);
    ~Tgl07_frm() override;

    void RefreshBtnClick(); // the account list with its filter
    void YearComboChange(int index);
    void AccountChanged(); // summary, budgets and lines of the current account
    void BudgetComboChange(int index);
    void RefreshBtn2Click(); // the ledger lines with their filter
    void DetailsBtnClick();  // the source document of the current line
    void ChartChange();      // choice, type or 3D changed: draw again
    void ChartPrintBtnClick();
    void PageChange(int page);

    // The source document of the current line laid out as the preview shows it (nothing
    // when there is none); `purchaseOrder` answers the "Which document" choice.
    std::optional<report::RenderedDocument> renderDocument(bool purchaseOrder);
    // The graph as a picture of the given size.
    QImage chartImage(const QSize& size);
    Tgl07_dm& dm() { return *m_dm; }
    const report::ChartData& chart() const { return ChartView->data; }

    QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4, *TabSheet5;
    TRadioGroup *RadioGroup1, *GraphType;
    QLabel *YearLabel, *FieldLabel, *OperatorLabel, *ValueLabel, *FieldLabel2, *OperatorLabel2,
        *ValueLabel2, *BudgetLabel, *BudgetTotal, *ChoiceLabel;
    QComboBox *YearCombo, *FieldCombo, *OperatorCombo, *FieldCombo2, *OperatorCombo2, *BudgetCombo,
        *ChartCombo;
    TVeltranaMaskEdit *ValueEdit, *ValueEdit2;
    QPushButton *RefreshBtn, *RefreshBtn2, *DetailsBtn, *ChartPrintBtn, *ExitBtn, *HelpBtn;
    TVeltranaDBGrid *DBGrid1, *DBGrid2;
    // Summary: rows opening, 1 to 13, total; columns budget, current, last year.
    std::array<std::array<QLabel*, 3>, 15> Summary;
    std::array<QLabel*, 15> SummaryRowLabels;
    std::array<QLabel*, 13> BudgetPeriods;
    std::array<QLabel*, 13> BudgetPeriodLabels;
    QCheckBox *Chart3D, *PrintDialogCheck;
    TChartBox* ChartView;

protected:
    void activated() override;

private:
    QString messageLine(Gl07Line line) const { return message(int(line)); }
    DrilldownTexts drilldownTexts() const;
    std::optional<SourceDocument> currentDocument(bool purchaseOrder);
    void showSummary();
    void drawChart();
    void selectAccountCurrency();

    std::unique_ptr<Tgl07_dm> m_dm;
    DatasetBinding *m_accounts = nullptr, *m_lines = nullptr;
    QList<int> m_years;
    int m_chartChoice = 0;
    std::unique_ptr<report::Report> m_document;
    std::optional<SourceDocument> m_source;
};

} // namespace orvel::ledger
