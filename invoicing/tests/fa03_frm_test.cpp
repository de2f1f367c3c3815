/*
 * Drives the register screen as a user would, through its boxes, buttons and keys, and checks the
 * selection it builds, the pages it renders and the messages it shows. The fixture fills the
 * company database, then activate() opens the screen and widens the dates; render() gives the
 * pages directly, while the buttons go through dialogs that the session records or answers. Apart
 * from the export dialog, which a timer fills in, no test waits for a person. The French fixture
 * repeats the setup in language 2.
 */
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "invoicing/fa03_frm.h"
#include "ledger/tests/reportscreenhelpers.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "testsupport/session.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

// Two stores, clients C1 (home) and C2 (billed in USD), two invoices, an order and a history
// invoice, all in March 2026.
class RegisterScreen : public test::SessionTest {
protected:
    // The member frm is already built when this body runs, so the rows can reach the screen only
    // through later calls such as FormActivate. Currencies 2 and 4 have no name, which leaves a
    // gap in front of EUR, currency 3.
    explicit RegisterScreen(int language = 1) : test::SessionTest(language) {
        company.exec("UPDATE ctrl SET Ctrl_curr1_name = 'USD', Ctrl_curr1_rate = 1.25, "
                     "Ctrl_curr1_sign = 'U$', "
                     "Ctrl_curr2_name = '', Ctrl_curr3_name = 'EUR', Ctrl_curr3_rate = 1.5, "
                     "Ctrl_curr4_name = '', Ctrl_pmt_name1 = 'Cash', Ctrl_TaxSystem = 0");
        company.exec("DELETE FROM ivmag");
        company.exec("INSERT INTO ivmag (Ivmag_store_number, Ivmag_store_name) VALUES (1, "
                     "'Main'), (2, 'North')");
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_currency, Cli_Inactive) VALUES "
                     "('C1', 'Garage Tremblay', 0, 0), ('C2', 'Boston Parts', 1, 0)");
        document("fahdr", "Fahdr_", "fadet", "Fadet_", "1", "1001", "C1", 1, 100, 60);
        // Stored as 80 in USD, worth 100 at home, so both invoices print the same amount once they
        // are in one currency.
        document("fahdr", "Fahdr_", "fadet", "Fadet_", "1", "1002", "C2", 1, 80, 20);
        document("fahdr", "Fahdr_", "fadet", "Fadet_", "2", "2001", "C1", 1, 300, 150);
        document("fahdra", "Fahdra_", "fadeta", "Fadeta_", "1", "0901", "C1", 1, 70, 35);
    }
    // Writes a header and its single line. The total also serves as price and as first payment,
    // the taxes are zero, and the date is the same for all documents.
    void document(const char* h, const char* hp, const char* l, const char* lp, const char* doc,
                  const char* number, const char* client, int store, double total, double cost) {
        company.exec(QString("INSERT INTO %1 (%2doc, %2invoice, %2client, %2date, %2store, "
                             "%2slsm, %2pmt1) VALUES (?, ?, ?, ?, ?, 'S1', ?)")
                         .arg(h, hp),
                     {doc, number, client, QDate(2026, 3, 10), store, total});
        company.exec(QString("INSERT INTO %1 (%2doc, %2invoice, %2line_code, %2item_code, "
                             "%2desc, %2qty_ship, %2price, %2total, %2cost, %2tax1, %2tax2) "
                             "VALUES (?, ?, 'AB ', '100', 'Brake pads', 1, ?, ?, ?, 0, 0)")
                         .arg(l, lp),
                     {doc, number, total, total, cost});
    }
    void activate() {
        frm.FormActivate();
        // Must follow FormActivate, which sets the last date to today; a fixed year keeps the
        // March 2026 documents in range whatever day the tests run.
        frm.From_date_IOQ->setDate(QDate(2026, 1, 1));
        frm.To_date_IOQ->setDate(QDate(2026, 12, 31));
    }
    static QStringList items(const QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    Tfa03_frm frm;
};

// Notes that the screen was closed.
class CloseWatch : public QObject {
public:
    CloseWatch(bool* closed, QObject* parent) : QObject(parent), m_closed(closed) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Close)
            *m_closed = true;
        // False lets the event go on to the screen, so watching does not keep it from closing.
        return false;
    }

private:
    bool* m_closed;
};

class FrenchRegisterScreen : public RegisterScreen {
protected:
    FrenchRegisterScreen() : RegisterScreen(2) {}
};

} // namespace

TEST_F(RegisterScreen, OpensWithTheDefaultsAndReactsToItsChoices) {
    frm.FormActivate();
    EXPECT_EQ(frm.which_store->Text(), "1");
    // Unnamed currencies are left out of both lists, so a position is not a currency number.
    EXPECT_EQ(items(frm.ComboBox2), (QStringList{"All", "Default", "USD", "EUR"}));
    EXPECT_EQ(items(frm.ComboBox1), (QStringList{"No conversion", "Default", "USD", "EUR"}));
    // A list position stands for its own currency even after an unnamed one.
    frm.ComboBox2->setCurrentIndex(3);
    frm.ComboBox1->setCurrentIndex(3);
    // Position 3 is EUR in both lists. The print currency is its own number, 3, and the conversion
    // is one higher, 4, because 0 there means no conversion and 1 the home currency.
    EXPECT_EQ(frm.selection().printCurrency, 3);
    EXPECT_EQ(frm.selection().conversion, 4);
    EXPECT_EQ(frm.To_date_IOQ->date(), QDate::currentDate());
    EXPECT_EQ(frm.Label3->text(), "From invoice");
    frm.RadioDoc->findChildren<QRadioButton*>().at(2)->click();
    EXPECT_EQ(frm.Label3->text(), "From quote");
    EXPECT_EQ(frm.Label4->text(), "To quote");
    // A summary has no lines to detail, so it clears and locks the detail box and locks the
    // ship-to box; the second click below brings the detail box back checked.
    frm.chkSummary->click();
    EXPECT_FALSE(frm.chkDetail->isChecked());
    EXPECT_FALSE(frm.chkDetail->isEnabled());
    EXPECT_FALSE(frm.chkShipTo->isEnabled());
    frm.chkSummary->click();
    EXPECT_TRUE(frm.chkDetail->isChecked());
    EXPECT_TRUE(frm.chkDetail->isEnabled());
    // The two order boxes exclude each other: checking the second clears the first.
    frm.CheckBox1->click();
    frm.CheckBox2->click();
    EXPECT_FALSE(frm.CheckBox1->isChecked());
    EXPECT_TRUE(frm.CheckBox2->isChecked());
    EXPECT_EQ(frm.selection().order, RegisterOrder::Salesrep);
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "fa03");
}

TEST_F(RegisterScreen, PrintsTheCurrentDocumentsOrTheHistory) {
    activate();
    std::optional<report::RenderedDocument> doc = frm.render();
    ASSERT_TRUE(doc);
    // The order 2001 and the history invoice 0901 stay out, as the screen starts on current
    // invoices.
    EXPECT_EQ(test::printedTexts(*doc, "QRDBInvoice"), (QStringList{"1001", "1002"}));
    EXPECT_EQ(test::printedTexts(*doc, "EntryCount"), QStringList{"2"});
    EXPECT_EQ(test::printedTexts(*doc, "PaymentName1"), QStringList{"Cash"});
    EXPECT_EQ(test::printedTexts(*doc, "ColQty"), QStringList{"Quantity"});
    EXPECT_EQ(test::printedTexts(*doc, "QRTitle"),
              QStringList{"Invoice/order/quote register - detailed"});
    EXPECT_EQ(frm.currentReport().rows().rowCount(), 2u);
    // Keeps an image of the first page beside the test program for viewing; no check below depends
    // on it.
    const QString shots = QCoreApplication::applicationDirPath() + "/screens";
    QDir().mkpath(shots);
    report::renderPageImage(*doc, 0, 96).save(shots + "/fa03-page1.png");
    // Without a conversion the foreign client's line is in its home value, without a symbol;
    // converted to USD both lines carry its sign (a blank stands for the symbol otherwise).
    EXPECT_EQ(test::printedTexts(*doc, "QRDBTotal"), (QStringList{" 100.00", " 100.00"}));
    // Position 2 is USD. The first line goes from 100 to 80, and the second from its stored 80 to
    // 100 at home and back to 80.
    frm.ComboBox1->setCurrentIndex(2);
    doc = frm.render();
    ASSERT_TRUE(doc);
    EXPECT_EQ(test::printedTexts(*doc, "QRDBTotal"), (QStringList{"U$80.00", "U$80.00"}));
    // Back to no conversion, so the history part starts from the plain settings.
    frm.ComboBox1->setCurrentIndex(0);
    // The history report over the invoice history.
    frm.chkCurrent->setChecked(false);
    doc = frm.render();
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->report->name, "Tfa03_qrfrm2");
    EXPECT_EQ(test::printedTexts(*doc, "QRDBInvoice"), QStringList{"0901"});
    EXPECT_EQ(test::printedTexts(*doc, "ReportTotalCaption"), QStringList{"TOTAL FOR REPORT"});
    // One total line a document: no document band, the document in the footer.
    frm.chkCurrent->setChecked(true);
    frm.chkSummary->click();
    doc = frm.render();
    ASSERT_TRUE(doc);
    // Both bands vanish in a summary, so the invoice numbers are looked for under the footer's
    // control name.
    EXPECT_TRUE(test::printedTexts(*doc, "QRDBInvoice").isEmpty());
    EXPECT_TRUE(test::printedTexts(*doc, "QRDBDesc").isEmpty());
    EXPECT_EQ(test::printedTexts(*doc, "FooterInvoice"), (QStringList{"1001", "1002"}));
    EXPECT_EQ(test::printedTexts(*doc, "QRTitle"),
              QStringList{"Invoice/order/quote register - totals"});
}

TEST_F(RegisterScreen, PreviewByKeyboardAndACancelledPrintDialog) {
    activate();
    // Goes through the key handling of the form, so the shortcut is tested and not just the
    // button.
    QTest::keyClick(&frm, Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_TRUE(frm.PreviewBtn->isEnabled()); // enabled again after the run
    // The printer dialog cancelled: nothing more happens.
    frm.PrintDialogBox->setChecked(true);
    frm.PrintBtn->click();
    // The list of dialogs keeps growing: the preview was the first and the printer dialog is the
    // second.
    EXPECT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(frm.PrintBtn->isEnabled());
    // An export to the spreadsheet ends with OK: the file is written and the screen closes.
    QTemporaryDir folder;
    const QString file = folder.filePath("register.xls");
    bool closed = false;
    frm.installEventFilter(new CloseWatch(&closed, &frm));
    // Queued before the click because the export dialog is modal: ExportBtn->click() does not
    // return until it closes, and the timer fires inside the dialog's own event loop. The file
    // name is captured by value.
    QTimer::singleShot(0, [file] {
        auto* dialog = qobject_cast<report::TExportDialog*>(QApplication::activeModalWidget());
        // A failed assertion leaves only this lambda, not the test, but it does so before the null
        // pointer is used.
        ASSERT_NE(dialog, nullptr);
        dialog->ProductCombo->setCurrentIndex(dialog->ProductCombo->findText("Excel"));
        dialog->ProductComboChange();
        dialog->TargetAppButton->setChecked(false);
        dialog->FileNameEdit->setText(file);
        dialog->OKButtonClick();
    });
    frm.ExportBtn->click();
    // Accepts a file under the requested name or any other entry in the temporary folder, which
    // starts out empty.
    EXPECT_TRUE(QFileInfo(file).size() > 0 || !QDir(folder.path()).isEmpty());
    EXPECT_TRUE(closed);
}

TEST_F(RegisterScreen, AReversedRangeOrAnEmptySelectionRunsNothingAndSaysWhy) {
    activate();
    struct Case {
        std::function<void()> choose;
        QString message;
    };
    // The cases share one screen and run in this order. Quotes are chosen for the empty selection
    // because the fixture has none.
    const std::vector<Case> cases{
        {[&] { frm.FromClient->SetText("C2"), frm.ToClient->SetText("C1"); },
         "The first client comes after the last one."},
        {[&] { frm.FromNumber->SetText("9"), frm.ToNumber->SetText("10"); },
         "The first number comes after the last one."},
        {[&] { frm.RadioDoc->setItemIndex(2); },
         "No document matches the selection: nothing to print."},
        {[&] { frm.which_store->SetText("main"); }, "The store must be a number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        messages->clear();
        c.choose();
        frm.PreviewBtn->click();
        // Compares the whole list, so a second message for the same click would fail too.
        EXPECT_EQ(messages->texts(), QStringList{c.message});
        EXPECT_TRUE(dialogs.shown().isEmpty()); // no preview
        // Puts back only the document type and the store. The client and number boxes are not
        // reset here: if 9 and 10 stayed, the next case would still have a reversed range and get
        // the wrong message.
        frm.RadioDoc->setItemIndex(0);
        frm.which_store->SetText("1");
    }
    // The test never empties these boxes, so the screen did it when it refused the range.
    EXPECT_TRUE(frm.FromClient->Text().isEmpty());
    EXPECT_TRUE(frm.ToClient->Text().isEmpty());
}

TEST_F(RegisterScreen, F2OpensThePickListOfTheBox) {
    activate();
    // Stands in for the pick list: the choice travels through ModuleLink.field, and the dialog
    // result says whether it was accepted.
    dialogs.answer([](QDialog&) {
        ModuleLink.field = "C2";
        return int(QDialog::Accepted);
    });
    frm.FromClient->setFocus();
    // The handler picks the list by the focused box, so the focus is set first. The temporary
    // event lives until the end of the statement, long enough for the call.
    frm.FormKeyDown(
        std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier).get());
    EXPECT_EQ(frm.FromClient->Text(), "C2");
    // The store list closed without a choice gives "0": the box stays as it was.
    dialogs.answer([](QDialog&) {
        ModuleLink.field = "0";
        return int(QDialog::Rejected);
    });
    frm.which_store->setFocus();
    frm.FormKeyDown(
        std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier).get());
    // The 0 left in ModuleLink.field must not overwrite the store, or the next run would select
    // store 0.
    EXPECT_EQ(frm.which_store->Text(), "1");
    EXPECT_EQ(dialogs.shown().size(), 2);
}

TEST_F(FrenchRegisterScreen, CaptionsAndReportAreFrench) {
    activate();
    EXPECT_EQ(frm.Label3->text(), "De facture");
    EXPECT_EQ(items(frm.ComboBox1).first(), "Aucune conversion");
    std::optional<report::RenderedDocument> doc = frm.render();
    ASSERT_TRUE(doc);
    // The report takes its captions in the session's language as well, not only the screen.
    EXPECT_EQ(test::printedTexts(*doc, "ColQty"), QStringList{"Quantité"});
    EXPECT_EQ(test::printedTexts(*doc, "ColTax1"), QStringList{"TPS"});
}
