/*
 * Lays out small in-memory reports and checks the result as placed items, PDF bytes, page pictures
 * and print jobs. Most tests build a LedgerReport with a given number of rows, let
 * ReportEngine::generate turn it into a RenderedDocument, and look items up by control name or
 * band. Item positions are inches on the page, while control geometry is in 96ths of an inch
 * inside its band. The printing tests answer the print dialog from code, through a chooser or a
 * modal runner. The modal runner, MainLink.printer and HOME outlive a test, so the tests that
 * change them put them back.
 */
#include "fixtures.h"

#include "foundation/linksection.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "report/preview.h"
#include "report/rtf.h"
#include "testsupport/values.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::report;
using namespace orvel::report::test;

namespace {
int pdfPageCount(const QByteArray& pdf) {
    // The [^s] keeps the page tree nodes, "/Type /Pages", out of the count. Latin-1 turns each
    // byte into one character, so the binary parts of the file cannot upset the search.
    return int(QString::fromLatin1(pdf).count(QRegularExpression("/Type\\s*/Page[^s]")));
}
} // namespace

TEST(ReportEngine, ThreePagesWithPageNumbersAndTotalsOnlyInTheSummary) {
    LedgerReport f(120);
    ReportEngine engine;
    const RenderedDocument doc = engine.generate(f.report);
    ASSERT_EQ(doc.pageCount(), 3);
    int details = 0;
    for (int p = 0; p < 3; ++p) {
        const RenderedPage& page = doc.pages[p];
        const QString number = QStringLiteral("Page %1").arg(p + 1);
        EXPECT_EQ(textsOf(page, "PageNumber"), QStringList{number});
        EXPECT_EQ(textsOf(page, "FooterPage"), QStringList{number});
        EXPECT_EQ(textsOf(page, "AccountLabel").size(), 1) << "column headings on every page";
        EXPECT_EQ(textsOf(page, "TotalExpr").size(), p == 2 ? 1 : 0);
        details += int(textsOf(page, "AmountField").size());
        // Nothing is placed over the page footer.
        double footerTop = 0;
        // Taking the control's own offset, y / 96, from the item's top gives the top of the band,
        // so it does not matter which footer item is met last.
        for (const PlacedItem& i : page.items)
            if (i.band == f.pageFooter)
                footerTop = i.rect.top() - i.control->geometry.y() / 96.0;
        for (const PlacedItem& i : page.items) {
            if (i.band == f.detail) {
                // The same step back to the band's top, plus 20 pixels, must not pass the footer's
                // top. The 1e-9 absorbs rounding in the divisions by 96.
                EXPECT_LE(i.rect.top() - i.control->geometry.y() / 96.0 + 20 / 96.0,
                          footerTop + 1e-9);
            }
        }
    }
    EXPECT_EQ(details, 120);
    EXPECT_EQ(textsOf(doc.pages[0], "AmountField").first(), "$1.01"); // 1.005 half away from zero
    // 0.1005 x (1 + ... + 120) = 729.63 exactly, summed in fixed point.
    EXPECT_EQ(textsOf(doc.pages[2], "TotalExpr"), QStringList{"$7,296.30"});
}

TEST(ReportEngine, WritesThePdfWithEveryPageAndEmbeddedFonts) {
    LedgerReport f(120);
    const RenderedDocument doc = ReportEngine().generate(f.report);
    QTemporaryDir dir;
    const QString path = dir.filePath("ledger.pdf");
    writePdf(doc, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdfPageCount(pdf), 3);
    EXPECT_TRUE(pdf.contains("/FontFile2")) << "TrueType fonts are embedded";

    // The new temporary folder has no such subfolder, and writePdf has to report that by throwing
    // instead of returning quietly.
    EXPECT_THROW(writePdf(doc, dir.filePath("missing/folder/x.pdf")), Error);
}

TEST(ReportEngine, EmptyReportPrintsItsPageOnlyWhenAsked) {
    LedgerReport f(0);
    EXPECT_EQ(ReportEngine().generate(f.report).pageCount(), 0);

    f.report.printIfEmpty = true;
    const RenderedDocument doc = ReportEngine().generate(f.report);
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(textsOf(doc.pages[0], "TitleLabel"), QStringList{"General ledger"});
    // A sum over no rows prints as a formatted zero, not as an empty text.
    EXPECT_EQ(textsOf(doc.pages[0], "TotalExpr"), QStringList{"$0.00"});
    EXPECT_EQ(textsOf(doc.pages[0], "FooterPage"), QStringList{"Page 1"});
    EXPECT_TRUE(textsOf(doc.pages[0], "AmountField").isEmpty());
}

TEST(ReportEngine, GroupsChildBandsAndBeforePrint) {
    ListRowSource rows({"Client", "Invoice", "Amount"});
    rows.addRow({"A100", "1", 10.25});
    rows.addRow({"A100", "2", 5.50});
    rows.addRow({"B200", "3", 1.00});
    Report report;
    report.source = &rows;
    Band& header = report.addGroup("ClientGroup", "Client", 20, 20);
    header.addField("ClientField", "Client", {0, 0, 100, 18});
    Band& detail = report.addBand(BandType::Detail, "DetailBand", 20);
    detail.addField("InvoiceField", "Invoice", {0, 0, 100, 18});
    Band& note = detail.addChild("NoteBand", 20);
    note.addLabel("NoteLabel", "note", {0, 0, 100, 18});
    // Returning false leaves the band out for the current row, so invoice 2 gets no note while its
    // detail band still prints.
    note.beforePrint = [](Band&, const EvalContext& ctx) {
        return ctx.field("Invoice").toString() != "2";
    };
    header.groupFooter->addField("FooterClient", "Client", {0, 0, 100, 18});
    // The reset starts the sum again after each group footer. Without it B200 would show 16.75
    // (15.75 + 1.00) instead of 1.00.
    header.groupFooter
        ->addExpression("ClientTotal", {200, 0, 100, 18}, Aggregate::Sum, "Amount", "#,##0.00")
        .resetAfterPrint = true;
    // These two have no reset and run over all rows: 10.25 + 5.50 + 1.00 = 16.75, and a count of
    // 3.
    Band& summary = report.addBand(BandType::Summary, "SummaryBand", 20);
    summary.addExpression("GrandTotal", {200, 0, 100, 18}, Aggregate::Sum, "Amount", "#,##0.00");
    summary.addExpression("Count", {300, 0, 100, 18}, Aggregate::Count, "Invoice");

    const RenderedDocument doc = ReportEngine().generate(report);
    ASSERT_EQ(doc.pageCount(), 1);
    QStringList order;
    for (const PlacedItem& i : doc.pages[0].items)
        order << i.control->name + "=" + i.text;
    // Items are expected in print order, so this one list checks order and texts together. The
    // first footer must still name A100, the client that ended, although the row after it belongs
    // to B200.
    EXPECT_EQ(order,
              (QStringList{"ClientField=A100", "InvoiceField=1", "NoteLabel=note", "InvoiceField=2",
                           "FooterClient=A100", "ClientTotal=15.75", "ClientField=B200",
                           "InvoiceField=3", "NoteLabel=note", "FooterClient=B200",
                           "ClientTotal=1.00", "GrandTotal=16.75", "Count=3"}));
}

TEST(ReportEngine, RendersAPagePicture) {
    LedgerReport f(3);
    const RenderedDocument doc = ReportEngine().generate(f.report);
    // At 48 dots per inch a Letter page is 8.5 x 48 = 408 by 11 x 48 = 528 pixels.
    const QImage image = renderPageImage(doc, 0, 48);
    EXPECT_EQ(image.size(), QSize(408, 528));
    // Something dark was drawn in the heading area.
    bool ink = false;
    // Rows 24 to 59 lie between 0.5 and 1.25 inches down the page at this resolution. Both loops
    // stop at the first dark pixel.
    for (int x = 0; x < image.width() && !ink; ++x)
        for (int y = 24; y < 60 && !ink; ++y)
            ink = qGray(image.pixel(x, y)) < 128;
    EXPECT_TRUE(ink);
}

// The session record keeps the printer as a position in the printing system's list: a position
// that is not a number or not in the list gives no printer (reports then fall back to the
// default), never a printer named "0".
TEST(SessionPrinter, IsThePrinterAtTheSessionsPosition) {
    const QString saved = MainLink.printer;
    const QStringList names = QPrinterInfo::availablePrinterNames();
    // The list's size is one past its last position. With no printer installed that is "0", the
    // very text that must not be taken for a name.
    for (const QString& position :
         {QString(), QStringLiteral("abc"), QStringLiteral("-1"), QString::number(names.size())}) {
        MainLink.printer = position;
        EXPECT_EQ(sessionPrinterName(), QString()) << position.toStdString();
    }
    for (int i = 0; i < names.size(); ++i) {
        MainLink.printer = QString::number(i);
        EXPECT_EQ(sessionPrinterName(), names.at(i));
    }
    // The checks above are EXPECTs, which do not leave the test, so this line runs even after one
    // of them fails.
    MainLink.printer = saved;
}

TEST(ReportEngine, RichTextStartsEachRowOnANewSheetAndRunsOverPages) {
    // Three rows: a short page, a page of 150 lines, an empty page.
    QTextDocument longText;
    QStringList lines;
    for (int i = 1; i <= 150; ++i)
        lines << QStringLiteral("Line %1").arg(i);
    longText.setPlainText(lines.join('\n'));
    ListRowSource rows({"Glfsptmp_rtf"}, {{QByteArray("{\\rtf1\\ansi\\qc\\b Title\\par}")},
                                          {writeRtf(longText)},
                                          {QByteArray("{\\rtf1\\ansi }")}});
    Report r("pages");
    // Margins of 0.4 leave 8.5 - 0.8 = 7.7 inches across, the width given to the rich text below.
    r.page.margins = QMarginsF(0.4, 0.4, 0.4, 0.4);
    r.source = &rows;
    Band& detail = r.addBand(BandType::Detail, "Detail", 10);
    detail.forceNewPage = true;
    detail.addRichText("QRRichText1", "Glfsptmp_rtf", QRectF(0, 0, 7.7 * 96, 10));
    const RenderedDocument doc = ReportEngine().generate(r);
    // One page for row 1, at least two for the 150 lines and one for the empty row.
    ASSERT_GE(doc.pageCount(), 4);
    // Row 1 alone on page 1; row 2 from the top of page 2, cut between lines, its slices
    // following each other; row 3 on a sheet of its own.
    ASSERT_EQ(doc.pages[0].items.size(), 1u);
    EXPECT_DOUBLE_EQ(doc.pages[0].items[0].rect.top(), 0.4);
    double shown = 0;
    std::shared_ptr<const QTextDocument> second;
    for (int p = 1; p < doc.pageCount(); ++p)
        for (const PlacedItem& item : doc.pages[p].items) {
            // Page 2 belongs to row 2, so its document pointer identifies the slices of that row
            // on the later pages.
            if (p == 1)
                second = item.richText;
            if (item.richText != second)
                continue;
            EXPECT_DOUBLE_EQ(item.rect.top(), 0.4) << p;
            EXPECT_LE(item.rect.bottom(), 11 - 0.4 + 1e-9) << p;
            // sliceTop is where the slice begins inside the text. It must equal the height already
            // shown, otherwise lines would be lost or repeated at the page break.
            EXPECT_NEAR(item.sliceTop, shown, 1e-9) << p;
            shown += item.rect.height();
        }
    ASSERT_TRUE(second);
    // Heights were added up in inches and the document measures itself in pixels, hence the 96.
    // One pixel of difference is allowed.
    EXPECT_NEAR(shown * 96, second->size().height(), 1.0);
    // The empty row: a sheet of its own.
    ASSERT_EQ(doc.pages.back().items.size(), 1u);
    EXPECT_NE(doc.pages.back().items[0].richText, second);
    EXPECT_EQ(doc.pages[doc.pageCount() - 2].items.back().richText, second);
    // The page paints.
    const QImage first = renderPageImage(doc, 0, 50);
    // Row 1 is centred and bold, so the middle of the page half an inch down (pixel row 25) should
    // hit a letter.
    EXPECT_NE(first.pixel(first.width() / 2, qRound(0.5 * 50)), QColor(Qt::white).rgb());
}

// Printing goes through the print dialog whenever no printer is installed (or it is asked
// for): the dialog's choice, here a PDF file as a user picks "Print to file", is printed.
TEST(PrintJob, PrintsToThePdfFileChosenAndSaysWhereItWent) {
    ScriptedMessagesGuard messages;
    QTemporaryDir dir;
    const QString file = dir.filePath("ledger.pdf");
    int asked = 0;
    // Stands in for the dialog: the output file name sends the job to a PDF file, and returning
    // true accepts the choice.
    PrintChooserGuard chooser([&](QPrinter& printer, QWidget*) {
        ++asked;
        printer.setOutputFileName(file);
        return true;
    });
    LedgerReport f(120);
    bool laidOut = false;
    // The layout is handed over as a function, so that it need not run before the printer has been
    // chosen.
    const PrintResult result = printReport(
        nullptr, true,
        [&] {
            laidOut = true;
            return ReportEngine().generate(f.report);
        },
        1);
    EXPECT_EQ(result, PrintResult::Printed);
    EXPECT_TRUE(laidOut);
    EXPECT_EQ(asked, 1);
    QFile pdf(file);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_EQ(pdfPageCount(pdf.readAll()), 3);
    const QString text = orvel::test::pdfText(file);
    EXPECT_TRUE(text.contains("General ledger"));
    EXPECT_TRUE(text.contains("Entry 120"));
    EXPECT_EQ(text.count('\f'), 3);
    EXPECT_EQ(messages->texts(), QStringList{"The PDF file was written: " + file});

    // Several documents in one job (a run of statements): one file holding them all, a page
    // range chosen in the dialog applied to each.
    const QString both = dir.filePath("both.pdf");
    PrintChooserGuard range([&](QPrinter& printer, QWidget*) {
        printer.setOutputFileName(both);
        printer.setPrintRange(QPrinter::PageRange);
        // Pages 2 to 3 of a three-page ledger are two pages, and the ledger is printed twice,
        // hence the four form feeds counted at the end.
        printer.setFromTo(2, 3);
        return true;
    });
    PrintJob job(nullptr, 1);
    const RenderedDocument doc = ReportEngine().generate(f.report);
    EXPECT_TRUE(job.print(doc));
    EXPECT_TRUE(job.print(doc));
    EXPECT_EQ(job.pdfFile(), both);
    EXPECT_TRUE(job.finish());
    EXPECT_EQ(orvel::test::pdfText(both).count('\f'), 4);
}

TEST(PrintJob, ACancelledDialogLaysNothingOutAndAFileThatCannotBeWrittenIsSaid) {
    ScriptedMessagesGuard messages;
    LedgerReport f(5);
    int laidOut = 0;
    auto layOut = [&] {
        ++laidOut;
        return ReportEngine().generate(f.report);
    };
    {
        // The dialog itself, answered as the shell's scripted dialogs answer it.
        QStringList shown;
        // Works one level below PrintChooserGuard: the real dialog is built and only its run is
        // replaced, which lets its object name be recorded.
        setModalRunner([&](QDialog& d) {
            shown << d.objectName();
            return int(QDialog::Rejected);
        });
        EXPECT_EQ(printReport(nullptr, true, layOut, 1), PrintResult::Cancelled);
        // The runner holds a reference to shown, which ends with this block, so it has to be
        // removed here.
        setModalRunner({});
        EXPECT_EQ(shown, QStringList{"PrintDialog"});
    }
    EXPECT_EQ(laidOut, 0);
    EXPECT_TRUE(messages->texts().isEmpty());

    QTemporaryDir dir;
    const QString file = dir.filePath("no/such/folder/ledger.pdf");
    PrintChooserGuard chooser([&](QPrinter& printer, QWidget*) {
        printer.setOutputFileName(file);
        return true;
    });
    // With 2 as the last argument the message is expected in French, where the calls with 1 expect
    // English.
    EXPECT_EQ(printReport(nullptr, false, layOut, 2), PrintResult::Failed);
    EXPECT_EQ(messages->texts(), QStringList{"Impossible d'écrire le fichier " +
                                             QFileInfo(file).absoluteFilePath() + "."});
    EXPECT_FALSE(QFile::exists(file));
}

// The print dialog proposes a PDF file named after the window printing, in the user's
// documents folder (a name's characters a file name cannot hold become "_").
TEST(PrintJob, TheDialogProposesTheReportsNameInTheDocumentsFolder) {
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    // Must come before the documents folder is looked up, because on Unix QStandardPaths derives
    // it from HOME. The test then stays out of the user's own folders.
    qputenv("HOME", home.path().toUtf8());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QDir().mkpath(documents);
    QWidget owner;
    owner.setWindowTitle(QStringLiteral("Trial balance 2026/03"));
    QString proposed;
    setModalRunner([&](QDialog& d) {
        // Showing the dialog and running a few rounds of events lets it fill its fields before the
        // file name is read.
        d.show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        // If the field is not found, proposed stays empty and the comparison at the end fails.
        if (auto* file = d.findChild<QLineEdit*>(QStringLiteral("filename")))
            proposed = file->text();
        d.hide();
        return int(QDialog::Rejected);
    });
    PrintJob job(&owner, 1, {}, true);
    EXPECT_FALSE(job.choose());
    setModalRunner({});
    qputenv("HOME", oldHome);
    EXPECT_EQ(proposed, QDir(documents).filePath("Trial balance 2026_03.pdf"));
}

// The preview's Print goes through the dialog too (a PDF file without any printer) and the
// preview remembers that its report left it.
TEST(PrintJob, ThePreviewPrintsThroughTheDialog) {
    ScriptedMessagesGuard messages;
    QTemporaryDir dir;
    const QString file = dir.filePath("preview.pdf");
    PrintChooserGuard chooser([&](QPrinter& printer, QWidget*) {
        printer.setOutputFileName(file);
        return true;
    });
    LedgerReport f(5);
    TReportPreview preview(nullptr, &f.report, ReportEngine().generate(f.report));
    EXPECT_FALSE(preview.delivered());
    preview.PrintButtonClick();
    EXPECT_TRUE(preview.delivered());
    EXPECT_TRUE(orvel::test::pdfText(file).contains("Entry 5"));
}
