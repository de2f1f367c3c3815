#include "forms/reportscreen.h"
#include "forms/tests/formstestutil.h"
#include "report/engine.h"
#include "report/reportmodel.h"

#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// A report screen that notes its steps; `rowsFound` says whether its rows give anything to
// print. Its own run button notes whether it was off while the report was prepared.
class StepsScreen : public TReportScreen {
public:
    explicit StepsScreen(bool printerChoice = true)
        : TReportScreen(QStringLiteral("zz"), QString(), nullptr) {
        if (!printerChoice)
            removePrinterChoice();
        Mail = new QPushButton(QStringLiteral("E-mail"), centralWidget());
        addRunButton(Mail);
    }
    bool rowsFound = true;
    QStringList steps;
    QPushButton* Mail;

protected:
    bool readRows(Use) override {
        steps << QStringLiteral("rows");
        return rowsFound;
    }
    report::Report& prepare(Use) override {
        steps << (Mail->isEnabled() ? QStringLiteral("prepare") : QStringLiteral("prepare busy"));
        return m_report;
    }
    void afterRun(Use use, bool done) override {
        steps << QStringLiteral("after %1 %2").arg(int(use)).arg(done ? "done" : "not done");
    }

private:
    report::Report m_report;
};

class ReportScreenSteps : public ::testing::Test {
protected:
    ReportScreenSteps()
        : chooser([this](QPrinter&, QWidget*) {
              screen.steps << QStringLiteral("printer dialog");
              return false; // cancelled
          }) {
        report::setModalRunner([this](QDialog&) {
            screen.steps << QStringLiteral("preview");
            return int(QDialog::Rejected);
        });
    }
    ~ReportScreenSteps() override { report::setModalRunner({}); }

    test::SessionFixture session;
    StepsScreen screen;
    report::PrintChooserGuard chooser;
};

} // namespace

TEST_F(ReportScreenSteps, RowsThatRefuseRunNothingAndShowNoDialog) {
    screen.rowsFound = false;
    screen.PrintDialogBox->setChecked(true);
    screen.PrintBtnClick();
    screen.PreviewBtnClick();
    EXPECT_FALSE(screen.render());
    EXPECT_EQ(screen.steps, (QStringList{"rows", "rows", "rows"}));
    EXPECT_TRUE(screen.Mail->isEnabled());
    EXPECT_TRUE(screen.PrintBtn->isEnabled());
}

TEST_F(ReportScreenSteps, RowsAreReadBeforeThePrinterDialogAndTheRunEndsWithItsOutcome) {
    screen.PrintDialogBox->setChecked(true);
    screen.PrintBtnClick(); // the printer dialog cancelled: nothing laid out
    EXPECT_EQ(screen.steps, (QStringList{"rows", "printer dialog", "after 0 not done"}));

    screen.steps.clear();
    screen.PreviewBtnClick();
    EXPECT_EQ(screen.steps, (QStringList{"rows", "prepare busy", "preview", "after 1 done"}));
    EXPECT_TRUE(screen.Mail->isEnabled());

    screen.steps.clear();
    EXPECT_TRUE(screen.render(StepsScreen::Use::Export));
    EXPECT_EQ(screen.steps, (QStringList{"rows", "prepare", "after 2 done"}));
}

TEST(ReportScreen, AScreenWithoutThePrinterChoiceKeepsItsOwnRunBesideExport) {
    test::SessionFixture session;
    StepsScreen screen(false);
    EXPECT_EQ(screen.PrintDialogBox, nullptr);
    EXPECT_EQ(screen.findChild<QCheckBox*>(QStringLiteral("CheckBox1")), nullptr);
    screen.resize(600, 300);
    ASSERT_TRUE(test::showActive(&screen));
    EXPECT_GT(screen.Mail->x(), screen.ExportBtn->x());
    EXPECT_LT(screen.Mail->x(), screen.HelpBtn->x());
    EXPECT_EQ(screen.Mail->y(), screen.ExportBtn->y());
}
