/*
 * Drives the export dialogs, the status box and the preview through their widgets and handlers,
 * then checks message texts, widget states and the files written. LedgerReport supplies a report
 * with a chosen number of entries, ScriptedMessagesGuard gives the message texts back and takes
 * the answers to questions, and temporary folders receive the output. Replies must be set before
 * the call that asks, and messages cleared wherever a check should see only its own. The last test
 * also draws the screens in English and French.
 */
#include "fixtures.h"
#include "testsupport/screenshots.h"

#include "platform/messages.h"
#include "report/exportdialog.h"
#include "report/preview.h"
#include "report/ziparchive.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::report;
using namespace orvel::report::test;

namespace {

// Screens are drawn to pictures when ORVEL_SCREENSHOT_DIR names a folder.
void snapshot(QWidget& w, const QString& name) {
    // Leaving before show() means an ordinary test run puts no window up here, while the checks
    // around each snapshot still run.
    if (qEnvironmentVariable("ORVEL_SCREENSHOT_DIR").isEmpty())
        return;
    w.adjustSize();
    w.show();
    orvel::test::saveShot(w, name);
    w.hide();
}

// The order of the members matters: dialog takes the addresses of status and f.report, so both
// must be built before it and destroyed after it.
struct DialogFixture {
    LedgerReport f{60};
    TStatusBox status;
    TExportDialog dialog{nullptr, &status, &f.report};
    QTemporaryDir dir;
    DialogFixture() {
        // Stands in for opening the exported file, so no real application starts during a test.
        dialog.openFile = [](const QString&) { return true; };
        // What Execute does before it shows the dialog.
        dialog.fillProducts(true);
        // With nothing selected, the first select() is a real change of index, whichever product
        // it names; choosing the current index again would send no change signal.
        dialog.ProductCombo->setCurrentIndex(-1);
    }
    void select(const QString& product) {
        dialog.ProductCombo->setCurrentIndex(dialog.ProductCombo->findText(product));
    }
};

} // namespace

TEST(ExportDialog, RefusesBadEntriesOnTheRightBox) {
    ScriptedMessagesGuard messages;
    LedgerReport f(60);
    TStatusBox status;
    TExportDialog dialog(nullptr, &status, &f.report);
    // Fill the products as Execute does, without showing the dialog.
    QMetaObject::invokeMethod(
        &dialog, [&] { dialog.reject(); }, Qt::QueuedConnection);
    dialog.Execute();
    // Other tests pick products by these positions, 0 for Word and 1 for Excel, so a new order
    // breaks them too.
    EXPECT_EQ(dialog.ProductCombo->itemText(0), "Word");
    EXPECT_EQ(dialog.ProductCombo->itemText(1), "Excel");
    EXPECT_EQ(dialog.ProductCombo->itemText(2), "PDF");

    QTemporaryDir dir;
    dialog.TargetAppButton->setChecked(false);
    dialog.FileNameEdit->setText(dir.filePath("ledger.docx"));
    dialog.AllButton->setChecked(false);
    struct Case {
        const char* from;
        const char* to;
        QLineEdit* focus;
    };
    // A reversed range and an empty end send the user to the To box, a zero or non-numeric start
    // to the From box.
    const Case cases[] = {{"5", "3", dialog.ToBox},
                          {"0", "3", dialog.FromBox},
                          {"x", "3", dialog.FromBox},
                          {"2", "", dialog.ToBox}};
    for (const Case& c : cases) {
        messages->clear();
        dialog.FromBox->setText(c.from);
        dialog.ToBox->setText(c.to);
        EXPECT_FALSE(dialog.OKButtonClick());
        EXPECT_EQ(messages->texts(), QStringList{"Invalid page number."});
        // focusWidget() names the child that holds the focus within the dialog, even while the
        // window itself is not active.
        EXPECT_EQ(dialog.focusWidget(), c.focus) << c.from << " " << c.to;
    }

    messages->clear();
    // The last case left an empty To box; exporting all pages keeps the range from being refused
    // before the file name is looked at.
    dialog.AllButton->setChecked(true);
    dialog.FileNameEdit->setText(dir.filePath("no/such/folder/ledger.docx"));
    EXPECT_FALSE(dialog.OKButtonClick());
    dialog.FileNameEdit->setText("   ");
    EXPECT_FALSE(dialog.OKButtonClick());
    EXPECT_EQ(messages->texts(), (QStringList{"Invalid file name.", "Invalid file name."}));

    messages->clear();
    dialog.ProductCombo->setCurrentIndex(1);
    // These are the bands the user can choose; with all three off the dialog refuses, although the
    // filter would still let column titles and group headers through.
    for (QCheckBox* c : {dialog.DetailCheck, dialog.SubDetailCheck, dialog.GroupFooterCheck})
        c->setChecked(false);
    EXPECT_FALSE(dialog.OKButtonClick());
    EXPECT_EQ(messages->texts(), QStringList{"Nothing to export."});
}

TEST(ExportDialog, ProductChangesAndAFullExport) {
    ScriptedMessagesGuard messages;
    DialogFixture d;
    d.select("Excel");
    EXPECT_FALSE(d.dialog.BandGroupBox->isHidden());
    EXPECT_TRUE(d.dialog.DetailCheck->isEnabled());
    EXPECT_FALSE(d.dialog.SubDetailCheck->isEnabled()) << "the report has no sub-detail band";
    d.dialog.FileNameEdit->setText(d.dir.filePath("ledger.xlsx"));
    d.select("Word");
    EXPECT_EQ(d.dialog.FileNameEdit->text(), d.dir.filePath("ledger.docx"));
    EXPECT_TRUE(d.dialog.BandGroupBox->isHidden());
    d.select("PDF");
    EXPECT_TRUE(d.dialog.AllButton->isChecked());
    EXPECT_FALSE(d.dialog.AllButton->isEnabled());
    EXPECT_EQ(d.dialog.FileNameEdit->text(), d.dir.filePath("ledger.pdf"));

    // Excel, pages 2 to 2, to the chosen file.
    d.select("Excel");
    d.dialog.TargetAppButton->setChecked(false);
    d.dialog.AllButton->setChecked(false);
    d.dialog.FromBox->setText("2");
    d.dialog.ToBox->setText("2");
    ASSERT_TRUE(d.dialog.OKButtonClick()) << qPrintable(messages->texts().join("|"));
    EXPECT_EQ(exportProduct().toUpper(), "EXCEL");
    EXPECT_EQ(d.dialog.exportedFile(), d.dir.filePath("ledger.xlsx"));
    // A workbook keeps each distinct cell text once in this table and the sheet refers to it by
    // index, so the table shows which entries were exported.
    const QString strings =
        QString::fromUtf8(readZipEntry(d.dir.filePath("ledger.xlsx"), "xl/sharedStrings.xml"));
    // The "<" of the closing tag ends the match; without it "Entry 1" would also be found in
    // "Entry 10" to "Entry 19".
    EXPECT_FALSE(strings.contains("Entry 1<")) << "page 1 is outside the range";
    EXPECT_TRUE(strings.contains("Entry 60"));
    EXPECT_EQ(d.status.ProductCheck->text(), "Starting Excel");
    EXPECT_TRUE(d.status.ProductCheck->isChecked());
    EXPECT_TRUE(d.status.BodyCheck->isChecked());
    EXPECT_FALSE(d.status.HeaderCheck->isEnabled());
    EXPECT_EQ(d.status.ReportProgress->value(), d.status.ReportProgress->maximum());

    // The PDF goes to the chosen file too, also when it is opened afterwards; each export says
    // where it wrote.
    d.select("PDF");
    d.dialog.TargetAppButton->setChecked(true);
    QString opened;
    // Replaces the fixture's stub to record the path, which must be the chosen file and not a
    // temporary copy.
    d.dialog.openFile = [&](const QString& path) {
        opened = path;
        return true;
    };
    ASSERT_TRUE(d.dialog.OKButtonClick());
    EXPECT_TRUE(QFile::exists(d.dir.filePath("ledger.pdf")));
    EXPECT_EQ(opened, d.dir.filePath("ledger.pdf"));
    // The messages were not cleared between the two exports, so one line for each is expected, in
    // order.
    EXPECT_EQ(
        messages->texts(),
        (QStringList{
            "The file was written: " + QDir::toNativeSeparators(d.dir.filePath("ledger.xlsx")),
            "The file was written: " + QDir::toNativeSeparators(d.dir.filePath("ledger.pdf"))}));
}

// The file is proposed in the documents folder, named after the report, and the name box
// stays open to typing whether or not the file is opened afterwards.
TEST(ExportDialog, ProposesTheDocumentsFolderAndTheReportsName) {
    LedgerReport f(5);
    f.report.title = QStringLiteral("Trial balance: 2026/03");
    // Works out the expected folder at run time, with the home folder as fallback, so the test
    // also passes on a machine without a documents folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    // The colon and the slash cannot stay in a file name; what replaces them leaves single blanks,
    // not double ones.
    EXPECT_EQ(defaultExportPath(&f.report, "pdf"),
              QDir(folder).filePath("Trial balance 2026 03.pdf"));
    // A title of dots and slashes leaves nothing usable, so the name falls back to "report"
    // instead of leading to a parent folder.
    f.report.title = QStringLiteral("../..");
    EXPECT_EQ(defaultExportPath(&f.report, "xlsx"), QDir(folder).filePath("report.xlsx"));
    TStatusBox status;
    TExportDialog dialog(nullptr, &status, &f.report);
    QMetaObject::invokeMethod(
        &dialog, [&] { dialog.reject(); }, Qt::QueuedConnection);
    dialog.Execute();
    EXPECT_EQ(dialog.FileNameEdit->text(), QDir(folder).filePath("report.docx"));
    EXPECT_TRUE(dialog.TargetAppButton->isChecked());
    EXPECT_TRUE(dialog.FileNameEdit->isEnabled());
    EXPECT_TRUE(dialog.FileButton->isEnabled());
}

TEST(ExportDialog, TheEmailTwinExportsWithWordToTheCallersFile) {
    ScriptedMessagesGuard messages;
    LedgerReport f(5);
    TStatusBox status;
    TExportDialog1 dialog(nullptr, &status, &f.report);
    QTemporaryDir dir;
    // Given without an extension; the export adds ".docx" itself, and exportedFile() returns the
    // completed name.
    dialog.ExportFileName = dir.filePath("statement");
    ASSERT_TRUE(dialog.RunExport());
    EXPECT_TRUE(dialog.isHidden());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.exportedFile(), dir.filePath("statement.docx"));
    EXPECT_TRUE(readZipEntry(dialog.exportedFile(), "word/document.xml").contains("Entry 5"));
    EXPECT_EQ(status.ProductCheck->text(), "Starting Word");
    EXPECT_EQ(exportProduct(), "Word");
}

TEST(StatusBox, AbortAsksFirst) {
    ScriptedMessagesGuard messages;
    TStatusBox box;
    int aborted = 0;
    box.OnAbort = [&] { ++aborted; };
    // The answer has to be waiting before the click, because the question is asked inside
    // AbortButtonClick.
    messages->reply(QMessageBox::No);
    box.AbortButtonClick();
    EXPECT_EQ(aborted, 0);
    messages->reply(QMessageBox::Yes);
    box.AbortButtonClick();
    EXPECT_EQ(aborted, 1);
    EXPECT_EQ(messages->texts(), (QStringList{"Cancel operation?", "Cancel operation?"}));

    // Aborting in the middle of a word-processor export stops it without a file.
    LedgerReport f(150);
    TExportDialog dialog(nullptr, &box, &f.report);
    dialog.fillProducts(false);
    dialog.ProductCombo->setCurrentIndex(0);
    dialog.TargetAppButton->setChecked(false);
    QTemporaryDir dir;
    dialog.FileNameEdit->setText(dir.filePath("big.docx"));
    // The first progress event answers Yes to the question and presses Abort.
    messages->reply(QMessageBox::Yes);
    // setValue emits valueChanged directly on the same thread, so the abort strikes while the
    // export is still running. The test for v > 0 passes over a reset to zero.
    QObject::connect(box.PageProgress, &QProgressBar::valueChanged, &box, [&](int v) {
        if (v > 0 && box.isVisible())
            box.AbortButtonClick();
    });
    // An aborted export still returns true; only the missing file shows that it was stopped.
    EXPECT_TRUE(dialog.OKButtonClick());
    EXPECT_FALSE(QFile::exists(dir.filePath("big.docx")));
}

TEST(ReportScreens, PreviewPagesAndScreensInBothLanguages) {
    LedgerReport f(120);
    TReportPreview preview(nullptr, &f.report, ReportEngine().generate(f.report));
    EXPECT_EQ(preview.PageLabel->text(), "Page 1 of 3");
    EXPECT_FALSE(preview.PrevPageButton->isEnabled());
    preview.NextPageButton->click();
    preview.LastPageButton->click();
    // currentPage() counts from 0, so 2 is the last of the three pages, while the label counts
    // from 1.
    EXPECT_EQ(preview.currentPage(), 2);
    EXPECT_FALSE(preview.NextPageButton->isEnabled());
    preview.ZoomInButton->click();
    EXPECT_DOUBLE_EQ(preview.zoom(), 125);
    preview.setZoom(75);
    preview.FirstPageButton->click();
    snapshot(preview, "ReportPreview_en");

    for (int language : {1, 2}) {
        const QString suffix = language == 1 ? "_en" : "_fr";
        TReportPreview p(nullptr, &f.report, ReportEngine().generate(f.report), language);
        // The English preview was drawn above, so only the French one is built up here.
        if (language == 2) {
            EXPECT_EQ(p.PageLabel->text(), "Page 1 de 3");
            p.setZoom(75);
            snapshot(p, "ReportPreview" + suffix);
        }
        TStatusBox status(nullptr, language);
        // No export runs here; the values are set by hand to give the picture a half-finished
        // state.
        status.PageNumText->setNum(2);
        status.ProductCheck->setText(language == 1 ? "Starting Excel" : "Démarrage de Excel");
        status.ProductCheck->setChecked(true);
        status.ReportProgress->setValue(66);
        status.PageProgress->setValue(40);
        snapshot(status, "StatusBox" + suffix);
        TExportDialog dialog(nullptr, &status, &f.report, language);
        dialog.fillProducts(true);
        dialog.ProductCombo->setCurrentIndex(1);
        dialog.ProductComboChange();
        snapshot(dialog, "ExportDialog" + suffix);
        EXPECT_EQ(dialog.windowTitle(), language == 1 ? "Export document" : "Exporter le document");
    }
}
