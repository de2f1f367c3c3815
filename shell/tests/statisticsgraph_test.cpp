/*
 * Tests of the statistics graph window, run on fixed figures with no list behind them. The
 * fixture's setup() hands the window its items, titles and two callbacks: one gives the current
 * row's months, the other adds up the whole list and counts its calls. Each test that changes a
 * choice sets the control and then calls that control's handler itself, and looks at the chart
 * data, the captions and the messages shown. An answer to a question must be queued with
 * messages->reply before the handler that asks it runs.
 */
#include "shell/statisticsgraph.h"

#include "forms/widgets.h"
#include "report/engine.h"
#include "shell/chartbox.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPrinter>
#include <QProgressBar>
#include <QTemporaryDir>

using namespace orvel;

namespace {

// Two rows of a list: the current row has no January figure, 12.50 in February, 0 in March;
// the list's totals are 10.00 + 20.00 in January. Quantities: 3 in every month of the row.
class StatisticsGraph : public test::SessionTest {
protected:
    explicit StatisticsGraph(int language = 1) : SessionTest(language) {}

    // The callbacks get an item's position in this list: 0 and 1 are figures of the row, 2 and 3,
    // flagged true, are totals of the list. The totals callback captures the fixture, which must
    // therefore outlive the graph.
    StatisticsGraphSetup setup() {
        StatisticsGraphSetup s;
        s.items = {{"Amount cost"},
                   {"Quantity purchased"},
                   {"Total Statistics amount cost", true},
                   {"Total Statistics quantity purchased", true}};
        s.titlePrefix = "Statistics: ";
        s.totalsTitlePrefix = "All: ";
        s.totalsQuestion = "Read the whole list?";
        // For item 0 January (index 0) is left as initialised while March (index 2) is set to an
        // explicit 0, so that one row covers both a missing and a zero figure.
        s.rowFigures = [](int item) {
            MonthFigures f{};
            if (item == 0) {
                f[1] = 12.5;
                f[2] = 0.0;
            } else {
                f.fill(3.0);
            }
            return f;
        };
        // Announces 2 rows and steps once for each, which is what leaves the progress bar at 2 of
        // 2. Item 2 adds the costs, 10 + 20 = 30; otherwise the quantities are added, 1 + 2 = 3.
        // The sum goes to January alone.
        s.listTotals = [this](int item, StatisticsProgress& progress) {
            ++totalsCalls;
            const QList<std::pair<double, double>> rows = {{10.0, 1.0}, {20.0, 2.0}};
            progress.start(int(rows.size()));
            MonthFigures f{};
            double sum = 0;
            for (const auto& [cost, qty] : rows) {
                sum += item == 2 ? cost : qty;
                progress.step();
            }
            f[0] = sum;
            return f;
        };
        return s;
    }
    // pointText counts months from 1 while the figures are indexed from 0, so f[1] is read back as
    // pointText(2).
    QStringList points(const Tstatgraph_frm& graph) {
        QStringList out;
        for (int m = 1; m <= 12; ++m)
            out << graph.pointText(m);
        return out;
    }
    // Tells figures that were kept from figures that were read again.
    int totalsCalls = 0;
    Connection languages{installation.languageConnection()};
};

class StatisticsGraphFr : public StatisticsGraph {
protected:
    StatisticsGraphFr() : StatisticsGraph(2) {}
};

TEST_F(StatisticsGraph, OpensOnTheRowsBarsAndAMissingOrZeroFigureIsAnEmptyPoint) {
    Tstatgraph_frm graph(setup());
    test::expectCaptionsTranslated(languages, &graph, "statgraph");
    test::expectCaptionsTranslated(languages, graph.Progress, "statgraph");
    EXPECT_EQ(graph.windowTitle(), "Statistics graph");
    EXPECT_EQ(graph.ComboBox1->count(), 4);
    EXPECT_EQ(graph.chart().title, "Amount cost");
    EXPECT_EQ(graph.chart().kind, report::ChartData::Kind::Bar);
    // The window is not shown yet, so isVisible() would be false in either case;
    // isVisibleTo(&graph) is what tells that the box itself is hidden.
    EXPECT_FALSE(graph.CheckBox1->isVisible() || graph.CheckBox1->isVisibleTo(&graph));
    EXPECT_EQ(points(graph), QStringList({"", "12.5", "", "", "", "", "", "", "", "", "", ""}));
    ASSERT_EQ(graph.chart().labels.size(), 12);
    EXPECT_EQ(graph.chart().labels.first(), "1");
    EXPECT_EQ(graph.chart().series.at(0).values.at(1), 12.5);
    test::saveShot(graph, "statgraph");

    graph.ComboBox1->setCurrentIndex(1);
    graph.ComboBox1Change();
    // The title a graph opens with has no prefix; it appears once a handler has drawn the chart
    // again.
    EXPECT_EQ(graph.chart().title, "Statistics: Quantity purchased");
    EXPECT_EQ(graph.pointText(12), "3");
    EXPECT_TRUE(messages->shown().empty());
}

// Totals are read once, after Yes, behind the progress box; bar and pie show them again
// without asking; No puts "Which data" back and keeps the chart.
TEST_F(StatisticsGraph, ListTotalsAreAskedForOnceAndNoPutsTheItemBack) {
    Tstatgraph_frm graph(setup());
    messages->reply(QMessageBox::No);
    graph.ComboBox1->setCurrentIndex(2);
    graph.ComboBox1Change();
    EXPECT_EQ(messages->texts(), QStringList({"Read the whole list?"}));
    EXPECT_EQ(messages->shown().back().kind, MessageKind::Warning);
    EXPECT_EQ(graph.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(totalsCalls, 0);
    EXPECT_EQ(graph.pointText(2), "12.5");
    // Still the opening title without its prefix: after No the chart was not even redrawn.
    EXPECT_EQ(graph.chart().title, "Amount cost");

    messages->reply(QMessageBox::Yes);
    graph.ComboBox1->setCurrentIndex(2);
    graph.ComboBox1Change();
    EXPECT_EQ(totalsCalls, 1);
    EXPECT_EQ(graph.Progress->ProgressBar1->maximum(), 2);
    EXPECT_EQ(graph.Progress->ProgressBar1->value(), 2);
    EXPECT_FALSE(graph.Progress->isVisible());
    EXPECT_EQ(points(graph), QStringList({"30", "", "", "", "", "", "", "", "", "", "", ""}));
    EXPECT_EQ(graph.chart().title, "All: Total Statistics amount cost");

    // Pie, 3D, then bars again: the same totals, nothing asked or read.
    graph.RadioGroup1->setItemIndex(1);
    graph.RadioGroup1Click();
    EXPECT_EQ(graph.chart().kind, report::ChartData::Kind::Pie);
    EXPECT_TRUE(graph.CheckBox1->isVisibleTo(&graph));
    EXPECT_FALSE(graph.CheckBox1->isChecked());
    graph.CheckBox1->setChecked(true);
    graph.CheckBox1Click();
    EXPECT_TRUE(graph.chart().threeD);
    EXPECT_EQ(graph.pointText(1), "30");
    graph.RadioGroup1->setItemIndex(0);
    graph.RadioGroup1Click();
    EXPECT_FALSE(graph.chart().threeD);
    EXPECT_FALSE(graph.CheckBox1->isVisibleTo(&graph));
    EXPECT_EQ(graph.pointText(1), "30");
    EXPECT_EQ(totalsCalls, 1);
    // The two are the question answered No and the one answered Yes; switching between bars and
    // pie added none.
    EXPECT_EQ(messages->shown().size(), 2u);

    // Another totals item is read again, for its own measure.
    messages->reply(QMessageBox::Yes);
    graph.ComboBox1->setCurrentIndex(3);
    graph.ComboBox1Change();
    EXPECT_EQ(totalsCalls, 2);
    EXPECT_EQ(graph.pointText(1), "3");
}

TEST_F(StatisticsGraph, PrintsTheChartShownToThePrinterChosen) {
    Tstatgraph_frm graph(setup());
    graph.RadioGroup1->setItemIndex(1);
    graph.RadioGroup1Click();
    QTemporaryDir folder;
    const QString pdf = folder.filePath("graph.pdf");
    int asked = 0;
    // Stands in for the printer dialog: it sends the output to a PDF file, whose text can be read
    // back, and returns true as if the user had accepted.
    report::PrintChooserGuard chooser([&](QPrinter& printer, QWidget*) {
        ++asked;
        printer.setOutputFileName(pdf);
        return true;
    });
    graph.CheckBox2->setChecked(true);
    graph.Button2Click();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(test::pdfText(pdf).contains("Statistics: Amount cost")) << test::pdfText(pdf);
}

TEST_F(StatisticsGraphFr, IsCaptionedInFrench) {
    Tstatgraph_frm graph(setup());
    EXPECT_EQ(graph.windowTitle(), "Graphique des statistiques");
    EXPECT_EQ(graph.Button1->text(), "Retour à la grille");
    EXPECT_EQ(graph.RadioGroup1->items(),
              QStringList({"Graphique à barres", "Graphique en secteurs"}));
    EXPECT_EQ(graph.Progress->windowTitle(), "Calcul en cours...");
    test::saveShot(graph, "statgraph_fr");
}

} // namespace
