#include "forms/reportscreen.h"
#include "forms/maskedit.h"
#include "forms/tests/formstestutil.h"
#include "forms/widgets.h"
#include "report/engine.h"
#include "report/reportmodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QTest>
#include <QToolButton>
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

namespace {

// A report screen of each kind of declared choice. Its lists put "<kind>:<box>" into the box
// they are opened from; `escape` makes them close with nothing chosen.
class DeclaredScreen : public TReportScreen {
public:
    DeclaredScreen() : TReportScreen(QStringLiteral("zz"), QString(), nullptr) {
        const ChoicePick list = [this](TVeltranaCustomMaskEdit* box, QWidget* owner, Connection&) {
            picks << box->objectName();
            EXPECT_EQ(owner, this);
            if (!escape)
                box->SetText(QStringLiteral("C") + box->objectName().left(2));
        };
        clients = declare({.kind = ChoiceKind::CodeRange, .name = "FromClient",
                           .captionName = "Label1", .caption = "From client", .length = 10,
                           .width = 110, .pick = list, .button = "FromBtn",
                           .hint = "List of clients", .toName = "ToClient",
                           .toCaptionName = "Label2", .toCaption = "To client",
                           .toButton = "ToBtn"});
        store = declare({.kind = ChoiceKind::Code, .name = "Store", .captionName = "Label3",
                         .caption = "Store", .length = 6, .width = 70, .pick = list});
        amount = declare({.kind = ChoiceKind::Code, .name = "Amount", .captionName = "Label4",
                          .caption = "Minimum", .length = 12, .width = 100});
        asOf = declare({.kind = ChoiceKind::Date, .name = "AsOf", .captionName = "Label5",
                        .caption = "Date"});
        period = declare({.kind = ChoiceKind::DateRange, .name = "FromDate",
                          .captionName = "Label6", .caption = "From date", .toName = "ToDate",
                          .toCaptionName = "Label7", .toCaption = "To date"});
        sort = declare({.kind = ChoiceKind::List, .name = "Sort", .captionName = "Label8",
                        .caption = "Sort", .items = {"By code", "By name"}});
        zero = declare({.kind = ChoiceKind::Tick, .name = "Zero", .caption = "Print zero",
                        .ticked = true});
        accounts = declare({.kind = ChoiceKind::Radio, .name = "Accounts",
                            .caption = "Accounts", .items = {"Active", "Inactive", "All"}});
    }
    QGridLayout* grid() const { return choices(); }

    CodeRange clients;
    CodeBox store, amount;
    DateChoice asOf;
    DateRange period;
    ListChoice sort;
    Tick zero;
    RadioChoice accounts;
    QStringList picks;
    bool escape = false;

protected:
    report::Report& prepare(Use) override { return m_report; }

private:
    report::Report m_report;
};

class DeclaredChoices : public ::testing::Test {
protected:
    DeclaredChoices() {
        screen.show();
        screen.activateWindow();
        QApplication::processEvents();
    }
    test::SessionFixture session;
    DeclaredScreen screen;
};

} // namespace

TEST_F(DeclaredChoices, EachKindTakesItsRowsInOrderWithItsCaptionAsBuddy) {
    struct Row {
        const char* caption; // null: the control has no caption of its own
        const char* control;
    };
    const Row rows[] = {{"Label1", "FromClient"}, {"Label2", "ToClient"}, {"Label3", "Store"},
                        {"Label4", "Amount"},     {"Label5", "AsOf"},     {"Label6", "FromDate"},
                        {"Label7", "ToDate"},     {"Label8", "Sort"},     {nullptr, "Zero"},
                        {nullptr, "Accounts"}};
    QGridLayout* grid = screen.grid();
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(rows[i].control);
        QWidget* control = screen.declaredControl(QString::fromLatin1(rows[i].control));
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->isVisible());
        // The control, or the line holding it, stands on its row after the captions.
        int at = grid->indexOf(control), row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        for (int item = 0; at < 0 && item < grid->count(); ++item)
            if (QLayout* line = grid->itemAt(item)->layout(); line && line->indexOf(control) >= 0)
                at = item;
        ASSERT_GE(at, 0);
        grid->getItemPosition(at, &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(row, i);
        EXPECT_EQ(column, 1);
        if (rows[i].caption) {
            auto* caption =
                qobject_cast<QLabel*>(screen.declaredControl(QString::fromLatin1(rows[i].caption)));
            ASSERT_NE(caption, nullptr);
            EXPECT_EQ(caption->buddy(), control);
        }
    }
    // Only boxes declared with a list and a button name have a list button, which a box's
    // exit checks treat as a look-up, not a confirmation.
    auto* fromButton = qobject_cast<QToolButton*>(screen.declaredControl("FromBtn"));
    ASSERT_NE(fromButton, nullptr);
    EXPECT_EQ(screen.clients.fromBox().button(), fromButton);
    EXPECT_EQ(fromButton->focusPolicy(), Qt::NoFocus);
    fromButton->setFocusPolicy(Qt::StrongFocus);
    fromButton->setFocus();
    EXPECT_TRUE(focusSkipsExitChecks());
    EXPECT_EQ(screen.store.button(), nullptr);
    EXPECT_EQ(screen.amount.button(), nullptr);
    EXPECT_EQ(screen.clients.fromBox().box()->maxLength(), 10);
    EXPECT_EQ(screen.clients.toBox().box()->width(), 110);
    EXPECT_TRUE(screen.zero.checked());
    EXPECT_EQ(screen.accounts.index(), 0);
    EXPECT_EQ(screen.sort.index(), 0);
}

TEST_F(DeclaredChoices, F2AndTheButtonsPickIntoTheirOwnBoxAndEscapeLeavesItAsItWas) {
    // F2 in each box with a list picks into that box, not its neighbour.
    const auto f2 = [](QWidget* box) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F2);
    };
    f2(screen.clients.toBox().box());
    EXPECT_EQ(screen.picks, QStringList{"ToClient"});
    EXPECT_EQ(screen.clients.to(), "CTo");
    EXPECT_EQ(screen.clients.from(), "");
    EXPECT_TRUE(screen.clients.toBox().box()->hasFocus());
    f2(screen.store.box());
    EXPECT_EQ(screen.store.text(), "CSt");
    // The button does what F2 does, for its own box.
    QTest::mouseClick(screen.clients.fromBox().button(), Qt::LeftButton);
    EXPECT_EQ(screen.clients.from(), "CFr");
    // A box without a list, or switched off with its button, opens nothing.
    f2(screen.amount.box());
    screen.clients.setEnabled(false);
    EXPECT_FALSE(screen.clients.fromBox().button()->isEnabled());
    screen.clients.fromBox().button()->click();
    EXPECT_EQ(screen.picks, (QStringList{"ToClient", "Store", "FromClient"}));
    screen.clients.setEnabled(true);
    // A list left with Escape (nothing chosen) leaves the box as it was.
    screen.escape = true;
    f2(screen.clients.toBox().box());
    EXPECT_EQ(screen.clients.to(), "CTo");
    // Escape in a box takes back what was typed there; the screen stays.
    screen.amount.box()->setFocus();
    QTest::keyClicks(screen.amount.box(), "12");
    QTest::keyClick(screen.amount.box(), Qt::Key_Escape);
    EXPECT_EQ(screen.amount.text(), "");
    EXPECT_TRUE(screen.isVisible());
}

TEST_F(DeclaredChoices, TheHandlesReadWhatWasTypedAndAnUndeclaredOneIsRefused) {
    screen.clients.fromBox().box()->setFocus();
    QTest::keyClicks(screen.clients.fromBox().box(), "A100");
    QTest::keyClicks(screen.clients.toBox().box(), "B200");
    QTest::keyClicks(screen.amount.box(), "25.50");
    screen.zero.box()->setFocus();
    QTest::keyClick(screen.zero.box(), Qt::Key_Space);
    screen.sort.list()->setCurrentIndex(1);
    screen.period.toDate().edit()->setDate(QDate(2026, 3, 31));
    screen.accounts.group()->setItemIndex(2);
    EXPECT_EQ(screen.clients.from(), "A100");
    EXPECT_EQ(screen.clients.to(), "B200");
    EXPECT_EQ(screen.amount.text(), "25.50");
    EXPECT_FALSE(screen.zero.checked());
    EXPECT_EQ(screen.sort.index(), 1);
    EXPECT_EQ(screen.sort.text(), "By name");
    EXPECT_EQ(screen.period.to(), QDate(2026, 3, 31));
    EXPECT_EQ(screen.asOf.date(), QDate::currentDate());
    EXPECT_EQ(screen.accounts.index(), 2);
    // A handle never declared, or taken for another kind, is a programming error, not an
    // empty selection.
    const CodeRange undeclared;
    EXPECT_FALSE(undeclared.declared());
    EXPECT_THROW(undeclared.from(), std::logic_error);
    EXPECT_THROW(Tick().checked(), std::logic_error);
    struct Wrong : DeclaredScreen {
        Wrong() {
            const CodeBox box = declare({.kind = ChoiceKind::Tick, .name = "T", .caption = "T"});
            box.setText(QStringLiteral("never"));
        }
    };
    EXPECT_THROW(Wrong(), std::logic_error);
}

namespace {

// Choices side by side on a row, a box whose list only its button opens, a list as wide as its
// items.
class SideBySideScreen : public TReportScreen {
public:
    SideBySideScreen() : TReportScreen(QStringLiteral("zz"), QString(), nullptr) {
        const ChoicePick list = [this](TVeltranaCustomMaskEdit* box, QWidget*, Connection&) {
            picks << box->objectName();
        };
        first = declare({.kind = ChoiceKind::Code, .name = "First", .captionName = "LabelA",
                         .caption = "First", .length = 4, .width = 60, .pick = list,
                         .button = "FirstBtn", .listOnF2 = false});
        second = declare({.kind = ChoiceKind::Code, .name = "Second", .captionName = "LabelB",
                          .caption = "Second", .length = 4, .width = 60, .pick = list,
                          .button = "SecondBtn", .column = 2, .buttonColumn = true},
                         nullptr, 0);
        kinds = declare({.kind = ChoiceKind::List, .name = "Kinds", .captionName = "LabelC",
                         .caption = "Kinds", .width = -1, .items = {"A", "B"}});
    }
    QGridLayout* grid() const { return choices(); }

    CodeBox first, second;
    ListChoice kinds;
    QStringList picks;

protected:
    report::Report& prepare(Use) override { return m_report; }

private:
    report::Report m_report;
};

} // namespace

TEST(DeclaredChoicesLaidOut, SideBySideButtonOnlyListsAndListsAsWideAsTheirItems) {
    test::SessionFixture session;
    SideBySideScreen screen;
    screen.show();
    screen.activateWindow();
    QApplication::processEvents();
    const auto position = [&](QWidget* w) {
        int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
        screen.grid()->getItemPosition(screen.grid()->indexOf(w), &row, &column, &rowSpan,
                                       &columnSpan);
        return std::pair{row, column};
    };
    EXPECT_EQ(position(screen.second.label()), std::pair(0, 2));
    EXPECT_EQ(position(screen.second.box()), std::pair(0, 3));
    EXPECT_EQ(position(screen.second.button()), std::pair(0, 4));
    EXPECT_EQ(position(screen.kinds.label()), std::pair(1, 0));
    EXPECT_EQ(screen.kinds.list()->minimumWidth(), 0);
    const auto f2 = [](QWidget* box) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F2);
    };
    f2(screen.first.box());
    EXPECT_TRUE(screen.picks.isEmpty());
    screen.first.button()->click();
    f2(screen.second.box());
    EXPECT_EQ(screen.picks, (QStringList{"First", "Second"}));
}

namespace {

// Set while a `GoingScreen` is being destroyed; its exit checks note the ones that ran then.
bool screenGoing = false;
QStringList checksWhileGoing;

// A report screen whose boxes, date and page of its own have exit checks on leaving, as the
// screens check a store or a period on their lists and their connection.
class GoingScreen : public TReportScreen {
public:
    GoingScreen() : TReportScreen(QStringLiteral("zz"), QString(), nullptr) {
        store = declare({.kind = ChoiceKind::Code, .name = "Store", .captionName = "Label1",
                         .caption = "Store", .length = 6, .width = 70});
        period = declare({.kind = ChoiceKind::Code, .name = "Period", .captionName = "Label2",
                          .caption = "Period", .length = 2, .width = 30});
        asOf = declare({.kind = ChoiceKind::Date, .name = "AsOf", .captionName = "Label3",
                        .caption = "Date"});
        page = new QWidget(centralWidget());
        pageBox = new TVeltranaMaskEdit(page);
        addBeforePrinterChoice(page);
        connect(store.box(), &TVeltranaCustomMaskEdit::exited, this, [this] { check("Store"); });
        connect(period.box(), &QLineEdit::editingFinished, this, [this] { check("Period"); });
        connect(asOf.edit(), &QDateEdit::editingFinished, this, [this] { check("AsOf"); });
        // A part's own check reads the screen it belongs to.
        connect(pageBox, &QLineEdit::editingFinished, page, [this] { check("Page"); });
    }
    ~GoingScreen() override { screenGoing = true; }

    CodeBox store, period;
    DateChoice asOf;
    QWidget* page;
    TVeltranaMaskEdit* pageBox;

protected:
    report::Report& prepare(Use) override { return m_report; }

private:
    void check(const char* box) {
        if (screenGoing)
            checksWhileGoing << QString::fromLatin1(box);
    }
    report::Report m_report;
};

} // namespace

// The window going while a box with an exit check has the focus runs no check: the focus
// leaving the box then is no user's choice, and the screen has already let go of what its
// checks read (its connection, its lists).
TEST(ReportScreenGoing, TheWindowGoesWithTheFocusInABoxWithoutRunningItsExitCheck) {
    test::SessionFixture session;
    for (const char* focused : {"Store", "Period", "AsOf", "Page"}) {
        SCOPED_TRACE(focused);
        screenGoing = false;
        checksWhileGoing.clear();
        auto* screen = new GoingScreen;
        screen->show();
        QApplication::setActiveWindow(screen);
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
        const QHash<QString, QWidget*> boxes{{"Store", screen->store.box()},
                                             {"Period", screen->period.box()},
                                             {"AsOf", screen->asOf.edit()},
                                             {"Page", screen->pageBox}};
        QWidget* box = boxes.value(QString::fromLatin1(focused));
        box->setFocus();
        QTest::keyClicks(box, "1");
        ASSERT_TRUE(box->hasFocus());
        delete screen;
        EXPECT_EQ(checksWhileGoing, QStringList());
    }
}
