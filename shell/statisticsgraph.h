#pragma once

// The graph of the statistics displays (purchase and sales statistics): the twelve monthly
// figures of the display's current row, or the twelve monthly totals of the display's whole
// list, drawn as bars or as a pie and printed on demand. The dialog reads nothing itself: the
// display hands it its series and the two readers below.
//
// Use (the display's "Show graph" button):
//
//     StatisticsGraphSetup setup;
//     setup.items = {{"Amount cost"}, {"Quantity purchased"},
//                    {"Total Statistics amount cost", true}, ...};  // texts of its own table
//     setup.titlePrefix = <message line: start of a row series' title>;
//     setup.totalsTitlePrefix = <the same line, or empty for the series name alone>;
//     setup.totalsQuestion = <message line: the question before list totals>;
//     setup.rowFigures = [&](int item) { return <the 12 figures of the current row>; };
//     setup.listTotals = [&](int item, StatisticsProgress& progress) {
//         progress.start(rowCount);   // then progress.step() once per row read
//         return <the 12 totals of the list as shown: its year, filter and order>; };
//     Tstatgraph_frm graph(std::move(setup), this);
//     execModal(graph);
//
// The dialog opens on the bar graph of item 0 titled with the item's text alone. Choosing a
// row item draws it at once; choosing a totals item asks the question, then shows the
// "Calculating..." box while `listTotals` runs; No puts "Which data" back on the item it had
// and leaves the chart as it was. Changing between bar and pie draws the same series again,
// totals included, without asking. A figure that is missing or 0 is an empty point. Errors
// thrown by the readers (orvel::Error) reach the window's exception handler.

#include "forms/veltmain.h"
#include "report/chart.h"

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace orvel {

class TChartBox;
class TRadioGroup;

// Twelve monthly figures, January (or period 1) first; nullopt: no value.
using MonthFigures = std::array<std::optional<double>, 12>;

// What a list-totals reader reports while it reads.
class StatisticsProgress {
public:
    virtual ~StatisticsProgress() = default;
    virtual void start(int rows) = 0;
    virtual void step() = 0;
};

struct StatisticsGraphItem {
    QString text;
    bool listTotals = false; // totals of the whole list (asked first) instead of the row
};

struct StatisticsGraphSetup {
    QList<StatisticsGraphItem> items;
    QString titlePrefix;       // before a row item's text in the title
    QString totalsTitlePrefix; // before a totals item's text in the title
    QString totalsQuestion;
    std::function<MonthFigures(int item)> rowFigures;
    std::function<MonthFigures(int item, StatisticsProgress& progress)> listTotals;
};

// "Calculating...": shown while list totals are read.
class Tstatprogress_frm : public TfrmSubVeltMain, public StatisticsProgress {
    Q_OBJECT
public:
    explicit Tstatprogress_frm(QWidget* parent = nullptr);
    void start(int rows) override;
    void step() override;
    QLabel* Label1;
    QProgressBar* ProgressBar1;
};

// "Statistics graph". Texts: table "statgraph".
class Tstatgraph_frm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit Tstatgraph_frm(StatisticsGraphSetup setup, QWidget* parent = nullptr);
    ~Tstatgraph_frm() override;

    // The handlers, public for the display's tests.
    void ComboBox1Change();  // "Which data" chosen
    void RadioGroup1Click(); // "Type" chosen
    void CheckBox1Click();   // "3D Type"
    void Button2Click();     // "Print"

    // The chart shown and printed.
    const report::ChartData& chart() const;
    // The value text of month m (1 .. 12) as drawn; empty for an empty point.
    QString pointText(int month) const;
    // How often the list totals were read.
    int totalsRead() const { return m_totalsRead; }

    QLabel* Label1;
    QComboBox* ComboBox1;
    TRadioGroup* RadioGroup1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QPushButton* Button2;
    QPushButton* Button1;
    TChartBox* VtChart1;
    Tstatprogress_frm* Progress;

private:
    QString titleOf(int item) const;
    void draw();
    StatisticsGraphSetup m_setup;
    MonthFigures m_figures{}; // what the chart shows: a change of type draws them again
    int m_item = 0;
    int m_totalsRead = 0;
};

} // namespace orvel
