/*
 * Drives the ledger report screens as a user would, setting their boxes and rendering, printing or
 * exporting, then checks the texts, files and messages that come out. The tests that check figures
 * post the same four entries through postBooks, so each expected amount can be worked out by hand.
 * Where the mode matters, ctrl is updated before the screen is built, because Ctrl_PeriodType
 * decides whether it works by period (0) or by date (1). Rendered documents are read through
 * printed, for one control, or allText, for all items. The last test instead destroys screens
 * while one of their boxes has the focus.
 */
#include "forms/maskedit.h"
#include "foundation/linksection.h"
#include "ledger/gl04_frm.h"
#include "ledger/gl08_frm.h"
#include "ledger/gl09_frm.h"
#include "ledger/gl16_frm.h"
#include "ledger/gl20_frm.h"
#include "ledger/gl23_frm.h"
#include "ledger/gl25_frm.h"
#include "ledger/journalwriter.h"
#include "ledger/tests/reportscreenhelpers.h"
#include "report/engine.h"
#include "report/exportfilter.h"
#include "report/spreadsheetfilter.h"
#include "report/ziparchive.h"
#include "testsupport/screenshots.h"
#include "testsupport/sheetcells.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::ledger;
using orvel::test::money;

namespace {

// Language 1 is a default argument because TEST_F builds its fixture without arguments; a derived
// fixture passes another number through this constructor.
class LedgerReportScreens : public test::LedgerPostingSession {
protected:
    explicit LedgerReportScreens(int language = 1) : test::LedgerPostingSession(language) {}
    // The entries debit 1000 with 650 (500 + 100 + 50) and 1200 with 30, and credit 3000 with 500
    // and 4000 with 180 (100 + 50 + 30), so each side totals 680. Changing an amount, date or
    // account here changes the figures expected in the tests below.
    void postBooks() {
        post(0, 0, "OPEN", QDate(2026, 1, 1), 1000, 3000, "500");
        post(1, 1, "S1", QDate(2026, 1, 10), 1000, 4000, "100");
        post(1, 2, "S2", QDate(2026, 2, 10), 1000, 4000, "50");
        post(1, 3, "S3", QDate(2026, 3, 10), 1200, 4000, "30");
    }
    // The texts printed by the controls named `control` of a document.
    static QStringList printed(const report::RenderedDocument& doc, const QString& control) {
        return test::printedTexts(doc, control);
    }
    // Items are joined by line breaks, so a search for a line break plus a text finds it only at
    // the start of a line. The very first item has no break before it.
    static QString allText(const report::RenderedDocument& doc) {
        QStringList out;
        for (const auto& page : doc.pages)
            for (const auto& item : page.items)
                out << item.text;
        return out.join('\n');
    }
    // The mask names the detail and column header bands. The returned part of the workbook holds
    // its shared texts, so the result suits checks on titles and descriptions, not on amounts
    // stored as numbers.
    static QString exportSheet(report::Report& r, const QString& path) {
        const report::RenderedDocument doc = report::ReportEngine().generate(r);
        report::TExcelFilter filter(path, false, false,
                                    report::bandBit(report::BandType::Detail) |
                                        report::bandBit(report::BandType::ColumnHeader),
                                    9999, 1, &r);
        filter.LoadSink();
        report::exportDocument(doc, filter);
        return QString::fromUtf8(report::readZipEntry(path, "xl/sharedStrings.xml"));
    }
};

class FrenchReportScreens : public LedgerReportScreens {
protected:
    // The language has to reach the session through the base constructor, before a test body
    // builds its first screen.
    FrenchReportScreens() : LedgerReportScreens(2) {}
};

} // namespace

// Both values of Ctrl_PeriodType are covered, each with a screen of its own, because the first one
// was built and activated under period mode.
TEST_F(LedgerReportScreens, TrialBalanceInBothModesPrintsToPdfAndExportsToXlsx) {
    postBooks();
    company.exec("UPDATE ctrl SET Ctrl_PeriodType = 0, Ctrl_gl_period = 3");
    Tgl08_frm gl08;
    gl08.FormActivate();
    test::saveShot(gl08, "gl08-en");
    EXPECT_EQ(gl08.Period->Text(), "3");
    EXPECT_FALSE(gl08.Period->isHidden());
    EXPECT_TRUE(gl08.DateEdit1->isHidden());
    EXPECT_EQ(gl08.ConvertCombo->itemText(0), "No conversion");
    EXPECT_EQ(gl08.YearCombo->itemText(0), "Current year");
    auto doc = gl08.render();
    ASSERT_TRUE(doc);
    // All four accounts have entries by period 3, and the debits of 650 and 30 make the 680.00
    // checked next.
    EXPECT_EQ(printed(*doc, "QRDBText1"), QStringList({"1000", "1200", "3000", "4000"}));
    EXPECT_TRUE(printed(*doc, "SumYtdDebit").value(0).contains("680.00"));
    EXPECT_TRUE(allText(*doc).contains("Demo Company"));
    QTemporaryDir dir;
    gl08.writePdf(dir.filePath("tb.pdf"));
    // QFileInfo gives a size of 0 for a file that does not exist, so this catches both a missing
    // and a nearly empty PDF.
    EXPECT_GT(QFileInfo(dir.filePath("tb.pdf")).size(), 1000);
    // A spreadsheet export prints the column titles once, before the first line.
    report::Report& r = gl08.periodReport().report();
    gl08.periodReport().prepare("Demo Company", "Administrator", "", 0, true);
    const QString strings = exportSheet(r, dir.filePath("tb.xlsx"));
    EXPECT_TRUE(strings.contains("YTD Debit"));
    EXPECT_TRUE(strings.contains(
        value("SELECT Glm_description FROM glm WHERE Glm_account = 4000").toString()));

    // Date mode: up to a date in the year; a date of another year is refused.
    company.exec("UPDATE ctrl SET Ctrl_PeriodType = 1");
    Tgl08_frm byDate;
    byDate.FormActivate();
    EXPECT_TRUE(byDate.Period->isHidden());
    // The end of February cuts off S3 of 10 March, the one entry on 1200, so that account drops
    // out of the printed list.
    byDate.DateEdit1->setDate(QDate(2026, 2, 28));
    doc = byDate.render();
    ASSERT_TRUE(doc);
    EXPECT_EQ(printed(*doc, "QRDBText1"), QStringList({"1000", "3000", "4000"}));
    byDate.DateEdit1->setDate(QDate(2027, 1, 5));
    EXPECT_FALSE(byDate.render());
    // value(0) is the first message of the whole test, so this also shows that none of the earlier
    // steps reported anything.
    EXPECT_EQ(messages->texts().value(0),
              "You have selected a Date which is in a different year.  Change the Date or "
              "select the correct year.");
}

// Without any printer Print still prints: the print dialog is offered (its box unticked), and a
// PDF file chosen there holds the trial balance.
TEST_F(LedgerReportScreens, TrialBalancePrintsToAPdfFileWithoutAnyPrinter) {
    postBooks();
    company.exec("UPDATE ctrl SET Ctrl_PeriodType = 0, Ctrl_gl_period = 3");
    // The printer name is emptied for this screen and put back right after the click, ahead of the
    // checks, so the session gets it back whatever they find.
    const QString sessionPrinter = std::exchange(MainLink.printer, QString());
    QTemporaryDir dir;
    const QString file = dir.filePath("trial balance.pdf");
    int asked = 0;
    // This function answers in place of the dialog: it counts the calls, directs the output to the
    // file and returns true, as if the user had accepted.
    report::PrintChooserGuard chooser([&](QPrinter& printer, QWidget*) {
        ++asked;
        printer.setOutputFileName(file);
        return true;
    });
    Tgl08_frm gl08;
    gl08.FormActivate();
    gl08.PrintDialogBox->setChecked(false);
    gl08.PrintBtn->click();
    MainLink.printer = sessionPrinter;
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(messages->texts(), QStringList{"The PDF file was written: " + file});
    const QString text = test::pdfText(file);
    EXPECT_TRUE(text.contains("Demo Company"));
    for (const char* account : {"1000", "1200", "3000", "4000"})
        EXPECT_TRUE(text.contains(account)) << account;
    EXPECT_TRUE(text.contains("680.00"));
}

TEST_F(LedgerReportScreens, GeneralLedgerListingAndSummary) {
    postBooks();
    company.exec("UPDATE ctrl SET Ctrl_PeriodType = 0, Ctrl_gl_period = 3");
    Tgl09_frm gl09;
    gl09.FormActivate();
    test::saveShot(gl09, "gl09-en");
    // 14 takes in the whole year instead of a single period, so 1000 closes at 500 + 100 + 50 =
    // 650.00.
    gl09.Period->SetText("14");
    auto doc = gl09.render();
    ASSERT_TRUE(doc);
    // Every active account prints its line; 1000's lines and its closing balance follow.
    EXPECT_TRUE(printed(*doc, "QRDBTextAccount").contains("1000"));
    // Joining first lets contains find the amount inside a printed text; on the list itself it
    // would need an entry equal to "650.00".
    EXPECT_TRUE(printed(*doc, "QRExprClosing").join('|').contains("650.00"));
    EXPECT_TRUE(allText(*doc).contains("Memo S2"));
    // In summary the journal's description is printed for the lines, while the closing balance has
    // to stay the 650.00 of the detailed listing.
    gl09.SummaryCheck->setChecked(true);
    doc = gl09.render();
    ASSERT_TRUE(doc);
    EXPECT_TRUE(printed(*doc, "QRDBTextTransDesc").contains("Sales journal"));
    EXPECT_TRUE(printed(*doc, "QRExprClosing").join('|').contains("650.00"));
    QTemporaryDir dir;
    gl09.writePdf(dir.filePath("gl.pdf"));
    EXPECT_GT(QFileInfo(dir.filePath("gl.pdf")).size(), 1000);
    // Periods above the company's are refused with the message.
    gl09.Period->SetText("13");
    // 13 and 15 are refused while 14, which stands for the whole year, passes, so the check cannot
    // be reduced to a plain upper limit.
    EXPECT_FALSE(gl09.PeriodExit());
    EXPECT_EQ(messages->texts().value(0), "The period number is not valid.");
    gl09.Period->SetText("15");
    EXPECT_FALSE(gl09.PeriodExit());
    gl09.Period->SetText("14");
    EXPECT_TRUE(gl09.PeriodExit());
}

TEST_F(LedgerReportScreens, JournalReportsEndWithTheAccountSummary) {
    postBooks();
    company.exec("UPDATE ctrl SET Ctrl_PeriodType = 1");
    Tgl23_frm gl23;
    gl23.FormActivate();
    test::saveShot(gl23, "gl23-en");
    // The range takes in all four entries, yet the totals expected below are 100 + 50 + 30 = 180:
    // the 500 of OPEN is not part of this report.
    gl23.DateEdit1->setDate(QDate(2026, 1, 1));
    gl23.DateEdit2->setDate(QDate(2026, 3, 31));
    // The account summary must be the same under each of the six sort orders, since sorting only
    // rearranges the entries above it.
    for (int sort = 0; sort < 6; ++sort) {
        SCOPED_TRACE(sort);
        gl23.SortCombo->setCurrentIndex(sort);
        auto doc = gl23.render();
        ASSERT_TRUE(doc);
        const QString text = allText(*doc);
        EXPECT_TRUE(text.contains("Sales - Default"));
        // The block: 1000 and 1200 debited, 4000 credited, and the totals line.
        EXPECT_TRUE(text.contains("\n" + QString("4000").leftJustified(11, ' ')));
        // The totals line has 67 blanks where other lines carry account and text, then debit and
        // credit, each right-aligned in 15 places. "$180.00" takes 7 of them, leaving 8 blanks
        // before it. A change of column widths in the report needs the same change here.
        EXPECT_TRUE(text.contains(QString(67, ' ') + QString("$180.00").rightJustified(15, ' ') +
                                  QString("$180.00").rightJustified(15, ' ')));
    }
    QTemporaryDir dir;
    gl23.writePdf(dir.filePath("tj.pdf"));
    EXPECT_GT(QFileInfo(dir.filePath("tj.pdf")).size(), 1000);

    Tgl04_frm gl04;
    gl04.FormActivate();
    gl04.DateEdit1->setDate(QDate(2026, 1, 1));
    gl04.DateEdit2->setDate(QDate(2026, 1, 31));
    auto doc = gl04.render();
    ASSERT_TRUE(doc);
    EXPECT_TRUE(allText(*doc).contains("OPEN"));
    // S1 is dated in January too, but its account 4000 is absent from the list: this report shows
    // the two lines of OPEN and leaves the sales entry out.
    EXPECT_EQ(printed(*doc, "QRDBTextAccount"), QStringList({"1000", "3000"}));
    gl04.writePdf(dir.filePath("gj.pdf"));
    EXPECT_GT(QFileInfo(dir.filePath("gj.pdf")).size(), 1000);
}

TEST_F(FrenchReportScreens, ScreensSpeakFrench) {
    Tgl08_frm gl08;
    gl08.FormActivate();
    test::saveShot(gl08, "gl08-fr");
    EXPECT_EQ(gl08.windowTitle(), "Balance de vérification");
    EXPECT_EQ(gl08.ConvertCombo->itemText(0), "Aucune conversion");
    EXPECT_EQ(gl08.YearCombo->itemText(0), "Année courante");
    Tgl23_frm gl23;
    gl23.FormActivate();
    EXPECT_EQ(gl23.SortCombo->itemText(1), "Date/Référence");
    // The sort box starts on its second entry, the one whose French text was just checked, not on
    // index 0.
    EXPECT_EQ(gl23.SortCombo->currentIndex(), 1);
}

// The user exports the trial balance to a spreadsheet from the screen: the column titles head
// the rows, every amount is a number and each column adds up to the report's total.
TEST_F(LedgerReportScreens, TrialBalanceExportedToASpreadsheetAddsUp) {
    postBooks();
    company.exec("UPDATE ctrl SET Ctrl_PeriodType = 0, Ctrl_gl_period = 3");
    Tgl08_frm gl08;
    gl08.show();
    gl08.FormActivate();
    // The rendered document supplies the expected accounts and totals; the cells compared with it
    // come from the file made through the export button.
    const auto doc = gl08.render();
    ASSERT_TRUE(doc);
    QTemporaryDir dir;
    const QString file = dir.filePath("trial balance.xlsx");
    ASSERT_TRUE(test::exportToSpreadsheet(gl08.ExportBtn, file));
    ASSERT_TRUE(QFileInfo::exists(file));
    const test::SheetCells sheet = test::readSheetCells(file);
    const QStringList titles = {"Account #",    "Description", "Current Debit",
                                "Current Credit", "YTD Debit",  "YTD Credit"};
    for (int c = 1; c <= titles.size(); ++c)
        EXPECT_EQ(sheet.at({1, c}).text, titles[c - 1]) << c;
    // The accounts' rows after the empty row of "Space bands".
    EXPECT_EQ(sheet.count({2, 1}), 0u);
    const QStringList accounts = printed(*doc, "QRDBText1");
    const QStringList amounts = {"CurrentDebit", "CurrentCredit", "YtdDebit", "YtdCredit"};
    for (int a = 0; a < amounts.size(); ++a) {
        SCOPED_TRACE(amounts[a].toStdString());
        double sum = 0;
        // Four accounts fill rows 3 to 6. Amount a stands in column 3 + a, after the account and
        // its description, so YtdDebit with a = 2 is read from column 5.
        for (int row = 3; row < 3 + accounts.size(); ++row) {
            EXPECT_EQ(sheet.at({row, 1}).number, accounts[row - 3].toInt());
            const auto cell = sheet.find({row, 3 + a});
            // A missing or blank cell is passed over, but a cell with text and no number goes on
            // to the assertion and fails, so an amount exported as text cannot quietly drop out of
            // the sum.
            if (cell == sheet.end() || (cell->second.text.isEmpty() && !cell->second.number))
                continue; // nothing printed
            ASSERT_TRUE(cell->second.number) << cell->second.text.toStdString();
            sum += *cell->second.number;
        }
        const auto total = report::sheetNumber(printed(*doc, "Sum" + amounts[a]).value(0));
        ASSERT_TRUE(total);
        // Half a cent absorbs the rounding of doubles while a difference of a whole cent still
        // fails. For YtdDebit the cells 650 and 30 must meet the printed 680.00.
        EXPECT_NEAR(sum, total->value, 0.005);
    }
}

// A ledger screen goes while a box it checks on leaving has the focus, with a text typed: the
// check does not run on the screen's parts already gone (its connection, its lists), which
// corrupted the heap and ended the program.
TEST_F(LedgerReportScreens, AScreenGoesWithTheFocusInABoxItChecksOnLeaving) {
    // Within a row, open and box must name the same class, because the static_cast is valid only
    // for the type that open created. Keep the two in step when adding a screen.
    const struct {
        const char* screen;
        std::function<TfrmVeltMain*()> open;
        std::function<TVeltranaMaskEdit*(TfrmVeltMain*)> box;
        const char* typed;
    } cases[] = {
        {"gl08", [] { return new Tgl08_frm; },
         [](TfrmVeltMain* w) { return static_cast<Tgl08_frm*>(w)->Period; }, "3"},
        {"gl16", [] { return new Tgl16_frm; },
         [](TfrmVeltMain* w) { return static_cast<Tgl16_frm*>(w)->Gst_Paid; }, "4000"},
        {"gl25", [] { return new Tgl25_frm; },
         [](TfrmVeltMain* w) { return static_cast<Tgl25_frm*>(w)->which_budget; }, "B"},
        {"gl20", [] { return new Tgl20_frm; },
         [](TfrmVeltMain* w) { return static_cast<Tgl20_frm*>(w)->Budget_name; }, "B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        TfrmVeltMain* screen = c.open();
        screen->show();
        QApplication::setActiveWindow(screen);
        // A box gets the keyboard focus only in an active window, so the test waits for that
        // before setting it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen));
        TVeltranaMaskEdit* box = c.box(screen);
        box->setFocus();
        QTest::keyClicks(box, c.typed);
        // Without the focus in the box, deleting the screen would take no focus away and the case
        // would pass without testing anything.
        ASSERT_TRUE(box->hasFocus());
        // The screen is deleted directly, without being closed first, so the box loses the focus
        // while the screen is being destroyed.
        delete screen;
    }
    // An exit check that ran on the typed text could have reported it, so the list of messages
    // must still be empty after all four screens.
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('\n').toStdString();
}
