/*
 * Opens the supplier inquiry form on two suppliers and follows it from the list through statement,
 * statistics, graph and mail log to the printed source documents. The fixture stores the rows,
 * replaces the form's two outlets, showing a document and opening a URL, with functions that
 * record what they get, and activates the form last. Tests act through tabs and click handlers,
 * then read the grids, the recorded documents and the message texts. Dialog answers have to be set
 * before the step that opens the dialog. Statement rows count from 0: purchase, debit,
 * disbursement, credit.
 */
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/yearlists.h"
#include "payables/ap03_frm.h"
#include "report/engine.h"
#include "testsupport/masterfiles.h"
#include "testsupport/printedtexts.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::payables;

namespace {

// Supplier S1 with a purchase (three distribution lines and a fourth of zero, order PO9 with
// two receipts), a debit whose archived document names it, a disbursement and a credit with
// no document; S2 without anything. The year list names 2021, 2022 and a line that is not a
// year.
class SupplierInquiry : public test::SessionTest {
protected:
    explicit SupplierInquiry(int language = 1) : test::SessionTest(language) {
        const QString folder = companyFolder(MainLink.drive, QStringLiteral("1"));
        QDir().mkpath(folder);
        QFile years(QDir(folder).filePath(QStringLiteral("SastatYears")));
        // Written before FormActivate, since the form offers these years. If the file could not be
        // opened, the fixture would go on and the count in the statistics test would fail.
        if (years.open(QIODevice::WriteOnly))
            years.write("2021\r\n2022\r\nx;drop\r\n");
        years.close();
        // The graph takes its limits and column names from this row, so the period name expected
        // later is the one set here.
        company.exec("UPDATE ctrl SET Ctrl_ap_days1 = 30, Ctrl_ap_days2 = 60, "
                     "Ctrl_ap_days3 = 90, Ctrl_ap_days4 = 120, Ctrl_ap_dname1 = 'Current', "
                     "Ctrl_ap_dname2 = '31-60', Ctrl_ap_dname3 = '61-90', "
                     "Ctrl_ap_dname4 = '91-120', Ctrl_ap_dname5 = 'Older'");
        for (const char* code : {"S1", "S2"})
            company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_inactive, Sup_currency, "
                         "Sup_email) VALUES (?, ?, 0, 0, 'buyer@example.com')",
                         {QString::fromLatin1(code), QStringLiteral("Supplier %1").arg(code)});
        company.exec(
            "INSERT INTO glm (Glm_account, Glm_description) VALUES (59999, 'Paper purchases')");
        // The running balance of the four items is 100, 60, 25 and 24, the figures behind the
        // statement and graph tests.
        item("P1", "", "1", "100", Day);
        item("P1", "D1", "4", "-40", Day.addDays(1));
        item("P1", "CHQ7", "2", "-35", Day.addDays(2));
        item("P1", "CR9", "5", "-1", Day.addDays(3));
        // Debits of 90 and 10 equal the credit of 100. Account 6000 carries no amount and must be
        // left off the printed purchase.
        company.exec("INSERT INTO apori (Reference, Supplier, Date, Trx_type, Dr_cr_reference, PO, "
                     "Comments, Account1, Debit1, Credit1, Account2, Debit2, Credit2, Account3, "
                     "Debit3, Credit3, Account4, Debit4, Credit4) VALUES ('P1', 'S1', ?, '1', '', "
                     "'PO9', 'Paper order', 59999, 90, 0, 2100, 10, 0, 2000, 0, 100, 6000, 0, 0)",
                     {Day});
        company.exec("INSERT INTO apori (Reference, Supplier, Date, Trx_type, Dr_cr_reference, "
                     "Account1, Debit1, Credit1) VALUES ('P1', 'S1', ?, '4', 'D1', 2000, 40, 0)",
                     {Day.addDays(1)});
        company.exec("INSERT INTO cdorihdr (Reference, Supplier, Date, Not_to_sup, Account1, "
                     "Debit1, Credit1, Account2, Debit2, Credit2) VALUES ('CHQ7', 'S1', ?, 0, "
                     "2000, 35, 0, 1000, 0, 35)",
                     {Day.addDays(2)});
        // The detail points to its header by sequence number, which the insert above does not
        // supply, so it is read back first.
        const QVariant header = company.scalar("SELECT MAX(Seq) FROM cdorihdr");
        company.exec("INSERT INTO cdoridet (Reference, Supplier, Date, Header_seq, Invoice, "
                     "Invoice_date, Invoice_amount, Invoice_payment) VALUES ('CHQ7', 'S1', ?, ?, "
                     "'P1', ?, 100, 35)",
                     {Day.addDays(2), header, Day});
        // PO8 has a header but no receipt, which the test of orders not received relies on.
        company.exec("INSERT INTO cfhdr (Cfhdr_doc, Cfhdr_order_number, Cfhdr_supplier) VALUES "
                     "('2', 'PO9', 'S1'), ('2', 'PO8', 'S1')");
        company.exec("INSERT INTO cfdet (Cfdet_order_number, Cfdet_line_code, Cfdet_item_code, "
                     "Cfdet_desc, Cfdet_total) VALUES ('PO9', '1', 'PAPER', 'Paper', 50)");
        for (const char* slip : {"PS1", "PS2"}) {
            company.exec("INSERT INTO cfrhd (Cfrhd_packing_slip, Cfrhd_order_number, "
                         "Cfrhd_supplier, Cfrhd_date) VALUES (?, 'PO9', 'S1', ?)",
                         {QString::fromLatin1(slip), Day});
            // PS1 repeats the ordered description and PS2 changes it, so the ordered total of 50
            // is found for the first slip and 0.00 for the second. The third character of the slip
            // decides which text is stored.
            company.exec("INSERT INTO cfrdet (Cfrdet_paking_slip, Cfrdet_order_number, "
                         "Cfrdet_line_code, Cfrdet_item_code, Cfrdet_desc, Cfrdet_qty_received, "
                         "Cfrdet_price, Cfrdet_discount) VALUES (?, 'PO9', '1', 'PAPER', ?, 2, "
                         "10, 0)",
                         {QString::fromLatin1(slip),
                          QString::fromLatin1(slip[2] == '1' ? "Paper" : "Changed paper")});
        }
        // Each document shown is kept and written to PDF while its report exists.
        frm.showDocument = [this](report::Report& r, const report::RenderedDocument& doc) {
            shownReports << r.name;
            // A copy is kept, since the tests read the document after this call has ended.
            documents.push_back(doc);
            const QString path =
                pdfFolder.filePath(QStringLiteral("doc%1.pdf").arg(documents.size()));
            report::writePdf(doc, path);
            QFile f(path);
            // A file counts if it opens and starts with the PDF mark, so pdfs equals the number of
            // documents shown when the writing succeeded.
            if (f.open(QIODevice::ReadOnly) && f.read(5) == "%PDF-")
                ++pdfs;
        };
        // Addresses are recorded and not opened, so no mail program or viewer starts; true tells
        // the form that it worked.
        frm.openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        frm.FormActivate();
    }
    void item(const char* invoice, const char* ref, const char* type, const char* amount,
              const QDate& date) {
        company.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_ref, Cap_date, Cap_type, "
                     "Cap_amount, Cap_PO) VALUES ('S1', ?, ?, ?, ?, ?, '')",
                     {QString::fromLatin1(invoice), QString::fromLatin1(ref), date,
                      QString::fromLatin1(type), QVariant::fromValue(test::money(amount))});
    }
    static QStringList texts(const report::RenderedDocument& doc, const QString& control) {
        return test::printedTexts(doc, control);
    }
    // The statement tab is shown first so that its grid is filled before a row is chosen;
    // Button5Click then opens the source document of the current row.
    void openLine(int row) {
        frm.PageControl1->setCurrentWidget(frm.TabSheet5);
        frm.DBGrid2->setCurrentCell(row, 0);
        frm.Button5Click();
    }
    const QDate Day{2026, 3, 2};
    Tap03_Frm frm;
    QTemporaryDir pdfFolder;
    int pdfs = 0;
    QStringList shownReports;
    std::vector<report::RenderedDocument> documents;
    QList<QUrl> opened;
};

class FrenchSupplierInquiry : public SupplierInquiry {
protected:
    FrenchSupplierInquiry() : SupplierInquiry(2) {}
};

TEST_F(SupplierInquiry, ListsTheActiveSuppliersAndSearches) {
    EXPECT_EQ(frm.DBGrid1->rowCount(), 2);
    EXPECT_EQ(frm.currentSupplier(), "S1");
    // Column 1 is the name, and "r s2" is found inside "Supplier S2" whatever the case.
    frm.ComboBox1->setCurrentIndex(1);
    frm.ComboBox2->setCurrentIndex(4);
    frm.VeltranaMaskEdit1->SetText("r s2");
    frm.Button4Click();
    EXPECT_EQ(frm.currentSupplier(), "S2");
    // A value the column cannot hold: the message line, an empty list.
    frm.ComboBox1->setCurrentIndex(20);
    frm.ComboBox2->setCurrentIndex(0);
    // Column 20 is compared as a number, so a name is refused.
    frm.VeltranaMaskEdit1->SetText("O'Brien");
    frm.Button4Click();
    EXPECT_EQ(messages->texts(), QStringList{"Please enter a valid statement."});
    EXPECT_EQ(frm.DBGrid1->rowCount(), 0);
}

TEST_F(SupplierInquiry, StatementWithRunningBalancesCurrentOrHistory) {
    frm.PageControl1->setCurrentWidget(frm.TabSheet5);
    ASSERT_EQ(frm.statement().size(), 4u);
    // 100 - 40 - 35 = 25 after the third line. Column 7 holds the running balance and column 3 the
    // type label, "Debit" for type 4.
    EXPECT_EQ(frm.DBGrid2->item(2, 7)->text(), "25.00");
    EXPECT_EQ(frm.DBGrid2->item(1, 3)->text(), "Debit");
    // setChecked does not emit clicked, so the handler is called by hand. Unchecked, the statement
    // comes from the history, for which the fixture stores nothing.
    frm.CheckBox1->setChecked(false);
    frm.CheckBox1Click();
    EXPECT_TRUE(frm.statement().empty());
}

TEST_F(SupplierInquiry, StatisticsYearsAndTheGraph) {
    // The entry for the current year and two from the file; the file's third line is not a year
    // and is skipped.
    EXPECT_EQ(frm.ComboBox4->count(), 3);
    EXPECT_EQ(frm.ComboBox4->itemText(1), "2022");
    EXPECT_EQ(frm.ComboBox4->itemText(2), "2021");
    frm.PageControl1->setCurrentWidget(frm.TabSheet7);
    EXPECT_EQ(frm.PeriodNames[0]->text(), "Current");
    const report::ChartData printed = frm.printedChart();
    EXPECT_EQ(printed.title, "Aging of accounts\nSupplier S1");
    QImage picture(800, 500, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it is filled white first; a pixel of another colour
    // was then drawn by the form.
    picture.fill(Qt::white);
    frm.paintPrintedChart(picture);
    int painted = 0;
    // Every fourth pixel is sampled in both directions, 200 by 125 points. More than 100 coloured
    // ones prove that something was drawn, without fixing the exact layout.
    for (int y = 0; y < picture.height(); y += 4)
        for (int x = 0; x < picture.width(); x += 4)
            painted += picture.pixel(x, y) != QColor(Qt::white).rgb();
    EXPECT_GT(painted, 100);
    // Every row of S1 follows the purchase of 2026-03-02, so the whole balance is in one total.
    EXPECT_EQ(frm.graphTotals().amount, test::money("24"));
}

TEST_F(SupplierInquiry, MailToAndTheMailLog) {
    frm.SpeedButton6Click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), "mailto:buyer@example.com");
    company.exec("INSERT INTO EMailSuppTrace (EMailSupplier, EMailSentAddress, "
                 "EMailDateTimeSent, EMailTextOnEMail, EMailAttatchment, EMailAttatchmentType, "
                 "EMailSubject) VALUES ('S1', 'buyer@example.com', ?, 'Order', ?, 'pdf', 'PO')",
                 {QDateTime(Day, QTime(10, 0)), QByteArray("%PDF-1.4")});
    frm.PageControl1->setCurrentWidget(frm.TabSheet9);
    EXPECT_EQ(frm.DBMemo2->toPlainText(), "Order");
    // The double click saves the attachment to a local file and opens that through the same outlet
    // as the mail address.
    frm.dbgEmailDblClick();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(QFileInfo(opened[1].toLocalFile()).fileName(), "ap03.pdf");
}

TEST_F(SupplierInquiry, SourceDocumentsOfTheStatementLines) {
    // The purchase names an order: "Purchase" prints the purchase's three lines.
    dialogs.answer([](QDialog&) { return int(QDialog::Accepted); });
    openLine(0);
    ASSERT_EQ(shownReports, QStringList{"Tap03_qrfrm"});
    // The lines follow Account1 to Account3 of the document, and the fourth, without an amount, is
    // missing.
    EXPECT_EQ(texts(documents.back(), "QRDBText1"), (QStringList{"59999", "2100", "2000"}));
    EXPECT_EQ(texts(documents.back(), "QRDBText2").value(0), "Paper purchases");
    // "Purchase order": both receipts with their lines; a changed description costs 0.00.
    dialogs.answer([](QDialog& d) {
        // Left alone, the choice is the purchase; index 1 turns it to the order. The cast needs
        // the dialog shown to be the one that asks for the report.
        static_cast<Twhich_rep_frm&>(d).RadioGroup1->setItemIndex(1);
        return int(QDialog::Accepted);
    });
    openLine(0);
    EXPECT_EQ(shownReports.last(), "Tap03cf04_qrfrm");
    const QStringList costs = texts(documents.back(), "QRDBText8");
    EXPECT_TRUE(costs.contains("50.00"));
    EXPECT_TRUE(costs.contains("0.00"));
    // The debit opens its own document, the disbursement its cheque with the invoice paid.
    openLine(1);
    EXPECT_EQ(shownReports.last(), "Tap03_qrfrm");
    // No dialog answer is set for rows 1 and 2, because their documents name no order and lead
    // straight to a printout.
    openLine(2);
    EXPECT_EQ(shownReports.last(), "Tap03_qrfrm2");
    EXPECT_TRUE(texts(documents.back(), "QRDBText1").contains("P1"));
    // The credit has no document.
    openLine(3);
    // CR9 has no row in apori or cdorihdr, so a message takes the place of a document.
    EXPECT_EQ(messages->texts().last(), "No details exist for this transaction");
    EXPECT_TRUE(frm.Button5->isEnabled());
    // The three printouts render to PDF.
    EXPECT_EQ(pdfs, 4);
}

TEST_F(SupplierInquiry, ThePrintoutsShowTheAddressAndTheOrderedColumns) {
    company.exec("UPDATE sup SET Sup_adr1 = '12 Mill Road', Sup_adr2 = 'Unit 4', Sup_city = "
                 "'Sherbrooke', Sup_prov = 'QC' WHERE Sup_code = 'S1'");
    // Two received at 10.125 without discount cost 20.25, the total checked below; the third
    // decimal shows that the unit cost is not rounded to cents.
    company.exec("UPDATE cfrdet SET Cfrdet_qty_order = 5, Cfrdet_price = 10.125");
    // A direct cash purchase still prints the supplier's name and whole address.
    company.exec("UPDATE apori SET Direct_cash_purchase = 1 WHERE Trx_type = '1'");
    dialogs.answer([](QDialog&) { return int(QDialog::Accepted); });
    openLine(0);
    ASSERT_EQ(shownReports.last(), "Tap03_qrfrm");
    // Copied, as the next document makes the vector grow and a reference into it could dangle.
    const report::RenderedDocument purchase = documents.back();
    EXPECT_EQ(texts(purchase, "QRLabel10Value"), QStringList{"Supplier S1"});
    EXPECT_EQ(texts(purchase, "QRLabel11Value"), QStringList{"12 Mill Road"});
    EXPECT_EQ(texts(purchase, "QRLabel11Value2"), QStringList{"Unit 4"});
    EXPECT_EQ(texts(purchase, "QRLabel11Value3"), QStringList{"Sherbrooke, QC"});
    EXPECT_EQ(texts(purchase, "QRLabel1"), QStringList{"Supplier code"});
    EXPECT_EQ(texts(purchase, "QRLabel12"), QStringList{"Purchase order #"});
    EXPECT_EQ(texts(purchase, "QRLabel12Value"), QStringList{"PO9"});

    // The order's receipts: a row per receipt, then its lines with their line code, item
    // code, unit cost to three decimals and the quantities ordered and received.
    dialogs.answer([](QDialog& d) {
        static_cast<Twhich_rep_frm&>(d).RadioGroup1->setItemIndex(1);
        return int(QDialog::Accepted);
    });
    openLine(0);
    ASSERT_EQ(shownReports.last(), "Tap03cf04_qrfrm");
    const report::RenderedDocument receipts = documents.back();
    QStringList titles;
    // value(0) gives an empty text where a title is missing, so the comparison fails instead of an
    // index going out of range.
    for (int c = 1; c <= 9; ++c)
        titles << texts(receipts, QStringLiteral("Lines%1").arg(c)).value(0);
    EXPECT_EQ(titles, (QStringList{"Packing slip", "Date received", "Description", "Unit cost",
                                   "Discount", "Quantity ordered", "Quantity received",
                                   "Total cost", "Total received"}));
    // A receipt row is followed by its lines, so index 0 is the slip PS1 and index 1 its line; the
    // checks below read index 1.
    EXPECT_EQ(texts(receipts, "QRDBText1"), (QStringList{"PS1", "1", "PS2", "1"}));
    EXPECT_EQ(texts(receipts, "QRDBText2").value(1), "PAPER");
    EXPECT_EQ(texts(receipts, "QRDBText3").value(1), "Paper");
    EXPECT_EQ(texts(receipts, "QRDBText4").value(1), "10.125");
    EXPECT_EQ(texts(receipts, "QRDBText6").value(1), "5");
    EXPECT_EQ(texts(receipts, "QRDBText7").value(1), "2");
    EXPECT_EQ(texts(receipts, "QRDBText9").value(1), "20.25");
    // The ordered total counts 50 for PS1 and 0.00 for PS2, whose description matches no order
    // line.
    EXPECT_TRUE(texts(receipts, "Total8").contains("$50.00"))
        << texts(receipts, "Total8").join("|").toStdString();

    // The disbursement prints the supplier's name.
    openLine(2);
    ASSERT_EQ(shownReports.last(), "Tap03_qrfrm2");
    EXPECT_EQ(texts(documents.back(), "QRLabel10Value"), QStringList{"Supplier S1"});
    EXPECT_EQ(pdfs, 3);
}

TEST_F(SupplierInquiry, OrdersNotFoundOrNotReceived) {
    // PO8 exists without a receipt and PO404 has no header, which separates the two messages. The
    // condition on type 1 leaves the debit's document unchanged.
    company.exec("UPDATE apori SET PO = 'PO8' WHERE Trx_type = '1'");
    auto chooseOrder = [](QDialog& d) {
        static_cast<Twhich_rep_frm&>(d).RadioGroup1->setItemIndex(1);
        return int(QDialog::Accepted);
    };
    dialogs.answer(chooseOrder);
    openLine(0);
    company.exec("UPDATE apori SET PO = 'PO404' WHERE Trx_type = '1'");
    dialogs.answer(chooseOrder);
    openLine(0);
    EXPECT_EQ(messages->texts(), (QStringList{"This purchase order has not been received yet.",
                                              "This purchase order does not exist."}));
    EXPECT_TRUE(shownReports.isEmpty());
}

TEST_F(SupplierInquiry, EveryCaptionHasItsTranslations) {
    Connection languages(installation.languageConnection());
    test::expectTranslations(frm, "ap03", languages);
}

TEST_F(SupplierInquiry, InEnglish) {
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ap03");
    test::saveShot(frm, "ap03-en");
    // Starts at 1 because the shot above already shows the form as it opens.
    for (int tab = 1; tab < frm.PageControl1->count(); ++tab) {
        frm.PageControl1->setCurrentIndex(tab);
        test::saveShot(frm, QStringLiteral("ap03-en-tab%1").arg(tab));
    }
}

TEST_F(FrenchSupplierInquiry, InFrench) {
    EXPECT_EQ(frm.windowTitle(), "Affichage des fournisseurs");
    // The first entry is a translated word, whereas the years after it come from the file.
    EXPECT_EQ(frm.ComboBox4->itemText(0), "Courante");
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ap03");
    test::saveShot(frm, "ap03-fr");
    for (int tab = 1; tab < frm.PageControl1->count(); ++tab) {
        frm.PageControl1->setCurrentIndex(tab);
        test::saveShot(frm, QStringLiteral("ap03-fr-tab%1").arg(tab));
    }
}

} // namespace
