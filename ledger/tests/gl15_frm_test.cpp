/*
 * Covers the printed chart of accounts, from the rule that selects accounts to the pages of the
 * PDF, and the picking of accounts into range boxes. The selection rule is tested alone, without a
 * database; the report tests compare rendered rows with counts taken by SQL. The last test runs
 * the same steps on the chart and on the trial balance, because both offer the same pair of
 * account boxes.
 */
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "foundation/linksection.h"
#include "ledger/gl08_frm.h"
#include "ledger/gl15_frm.h"
#include "ledger/tests/reportscreenhelpers.h"
#include "report/engine.h"
#include "testsupport/session.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::ledger;

namespace {
using ChartReport = test::SessionTest;
} // namespace

TEST(ChartSelection, AccountRanges) {
    struct Case {
        ChartAccounts accounts;
        QString from, to;
        int account;
        bool inactive, included;
    };
    // Both ends of a range are inclusive: 2000 passes an upper bound of 2000 and 2001 does not. A
    // bound that is empty or not a number leaves its end open, so abc lets account 1 through and
    // zz lets 99999 through.
    for (const Case& c : {
             Case{ChartAccounts::Active, "", "", 1000, false, true},
             Case{ChartAccounts::Active, "", "", 1000, true, false},
             Case{ChartAccounts::Inactive, "", "", 1000, false, false},
             Case{ChartAccounts::Inactive, "", "", 1000, true, true},
             Case{ChartAccounts::All, "", "", 1000, true, true},
             Case{ChartAccounts::All, "2000", "", 1999, false, false},
             Case{ChartAccounts::All, "abc", "", 1, false, true},
             Case{ChartAccounts::All, "", "2000", 2001, false, false},
             Case{ChartAccounts::All, "", "2000", 2000, false, true},
             Case{ChartAccounts::All, "", "zz", 99999, false, true},
         }) {
        // Names the failing case, as the expectation sits in a loop.
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.from, c.to).arg(c.account).toStdString());
        EXPECT_EQ(chartIncludes({c.accounts, c.from, c.to}, c.account, c.inactive), c.included);
    }
}

namespace {
// Counts page objects by their type entry in the raw bytes. The last character class keeps out
// /Pages, the node that groups them. An unreadable file gives -1, which can never equal an
// expected page count.
int pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = f.readAll();
    // Latin-1 maps each byte to one character, so binary parts of the file cannot upset the
    // search.
    return int(QString::fromLatin1(data).count(QRegularExpression("/Type\\s*/Page[^s]")));
}
} // namespace

TEST_F(ChartReport, TheChartPrintsToPdf) {
    // The report starts on active accounts, so this one has to be missing from the first
    // rendering.
    company.exec("UPDATE glm SET Glm_inactive = 1 WHERE Glm_account = 1020");
    Tgl15_frm gl15;
    gl15.FormActivate();
    const int active = value("SELECT COUNT(*) FROM glm WHERE Glm_inactive = 0").toInt();
    ASSERT_GT(active, 50);

    report::RenderedDocument doc = *gl15.render();
    int rows = 0;
    bool company1 = false;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items) {
            // The condition adds 0 or 1; the control prints once per account, which makes the sum
            // the number of rows.
            rows += item.control && item.control->name == "QRDBText1";
            company1 |= item.text == "Demo Company";
            EXPECT_NE(item.text, "1020");
        }
    EXPECT_EQ(rows, active);
    EXPECT_TRUE(company1);
    // 47 accounts fit under the page header of a letter page.
    const int expectedPages = (active + 46) / 47;
    EXPECT_EQ(doc.pageCount(), expectedPages);

    // Kept beside the test program and not in the temporary folder, so the picture is still there
    // to look at afterwards.
    const QString shots = QCoreApplication::applicationDirPath() + "/screens";
    QDir().mkpath(shots);
    report::renderPageImage(doc, 0, 96).save(shots + "/gl15-page1.png");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("chart.pdf");
    gl15.writePdf(pdf);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    EXPECT_EQ(pdfPages(pdf), expectedPages);

    // Only the inactive account, on one page; then a range.
    gl15.RadioGroup1->setItemIndex(1);
    doc = *gl15.render();
    rows = 0;
    for (const auto& item : doc.pages.at(0).items)
        rows += item.control && item.control->name == "QRDBText1";
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(doc.pageCount(), 1);
    // Choice 2 takes active and inactive accounts alike, so 1020 is back, and the SQL count has no
    // condition on the inactive flag either.
    gl15.RadioGroup1->setItemIndex(2);
    gl15.Edit1->SetText("1000");
    gl15.Edit2->SetText("1099");
    const int inRange =
        value("SELECT COUNT(*) FROM glm WHERE Glm_account BETWEEN 1000 AND 1099").toInt();
    // Rows are counted on the first page alone, which holds as long as the range has no more than
    // 47 accounts.
    doc = *gl15.render();
    rows = 0;
    for (const auto& item : doc.pages.at(0).items)
        rows += item.control && item.control->name == "QRDBText1";
    EXPECT_EQ(rows, inRange);
}

// F2 in an account box of the chart and of a ledger report lists the accounts and puts the one
// chosen into that box; a list button does the same for its own box; F2 elsewhere lists nothing.
TEST_F(ChartReport, F2AndTheListButtonsPickAnAccountIntoTheirBox) {
    // Answers the account list in place of an operator: next is the account it returns and shown
    // counts how often it was opened.
    test::AccountListAnswers accounts;
    int& shown = accounts.shown;
    QString& next = accounts.next;
    // The key goes to the box after its window is made active and the box has the focus, as it
    // would for someone typing.
    const auto pressF2 = [](QWidget* box) {
        QApplication::setActiveWindow(box->window());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F2);
    };
    // Takes the window and its account boxes as two parameters, because they are separate types;
    // the callers pass the same object for both.
    const auto check = [&](TReportScreen& screen, AccountRangeBoxes& boxes, QWidget* elsewhere) {
        screen.show();
        screen.FormActivate();
        // Focus checks mean little until the window is active. A failure here leaves the lambda,
        // not the whole test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
        shown = 0;
        next = "1020";
        pressF2(boxes.Edit1);
        next = "4000";
        pressF2(boxes.Edit2);
        EXPECT_EQ(shown, 2);
        EXPECT_EQ(boxes.Edit1->Text(), "1020");
        EXPECT_EQ(boxes.Edit2->Text(), "4000");
        next = "1000";
        boxes.SearchBtn1->click();
        EXPECT_EQ(boxes.Edit1->Text(), "1000");
        EXPECT_EQ(QApplication::focusWidget(), boxes.Edit1);
        // An answer of 0 chooses nothing: the box keeps 4000, though the list was opened and is
        // counted.
        next = "0";
        boxes.SearchBtn2->click();
        EXPECT_EQ(boxes.Edit2->Text(), "4000");
        EXPECT_EQ(shown, 4);
        // The count stays at 4, two from the key and two from the buttons, so the key did not open
        // the list here.
        pressF2(elsewhere);
        EXPECT_EQ(shown, 4);
    };
    {
        SCOPED_TRACE("chart of accounts");
        Tgl15_frm gl15;
        check(gl15, gl15, gl15.PrintBtn);
    }
    {
        SCOPED_TRACE("trial balance");
        Tgl08_frm gl08;
        // Uses the period box as the place where F2 must do nothing, an entry box that does not
        // hold an account.
        check(gl08, gl08, gl08.Period);
    }
}
