#include "receivables/ar04_frm.h"
#include "receivables/emailtrace.h"
#include "receivables/openitems.h"
#include "receivables/tests/openitemrows.h"
#include "report/preview.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

class InquiryScreen : public test::SessionTest {
protected:
    explicit InquiryScreen(int language = 1) : test::SessionTest(language) {
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, Cli_Inactive, "
                     "Cli_email, Cli_tel, Cli_AvgDaysPay, Cli_AvgNumInvoices) VALUES "
                     "('C001', 'Smith Hardware', 0, NULL, 'ann@smith.test', '555-0101', 45, 2), "
                     "('C002', 'O''Brien & Sons', 0, 0, '', '', NULL, NULL), "
                     "('C003', 'Gone Ltd', 0, 1, '', '', 0, 0)");
        item("C001", "1001", QDate::currentDate().addDays(-45), "100.00");
        item("C001", "1001", QDate::currentDate().addDays(-3), "-40.00", "2", "R1");
        item("C001", "1002", QDate::currentDate().addDays(-1), "25.00");
        frm.openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        frm.FormActivate();
    }
    void item(const char* client, const char* invoice, QDate date, const char* amount,
              const char* type = "1", const char* ref = "") {
        test::postOpenItem(company, client, invoice, date, amount, type, ref);
    }
    QStringList column(QTableWidget* grid, int c) {
        QStringList out;
        for (int r = 0; r < grid->rowCount(); ++r)
            out << (grid->item(r, c) ? grid->item(r, c)->text() : QString());
        return out;
    }
    Tar04_frm frm;
    QList<QUrl> opened;
};

class FrenchInquiryScreen : public InquiryScreen {
protected:
    FrenchInquiryScreen() : InquiryScreen(2) {}
};

} // namespace

TEST_F(InquiryScreen, OpensOnTheFirstActiveClientAndSearches) {
    EXPECT_EQ(frm.PageControl1->currentWidget(), frm.TabSheet2);
    EXPECT_EQ(column(frm.DBGrid1, 0), (QStringList{"C001", "C002"}));
    EXPECT_EQ(frm.findChild<QLineEdit*>("DB_Cli_name")->text(), "Smith Hardware");
    EXPECT_EQ(frm.findChild<QLineEdit*>("DB__avgDaysPay")->text(), "22");

    frm.ComboBox1->setCurrentIndex(1);
    frm.ComboBox2->setCurrentIndex(4);
    frm.Edit1->setText("O'Brien");
    frm.Button2Click();
    EXPECT_EQ(column(frm.DBGrid1, 0), QStringList{"C002"});
    EXPECT_EQ(frm.PageControl1->currentWidget(), frm.TabSheet1);
    frm.Edit1->setText("x' OR '1'='1");
    frm.Button2Click();
    EXPECT_TRUE(column(frm.DBGrid1, 0).isEmpty());

    // A search the database cannot make shows the message and leaves the list empty.
    frm.ComboBox1->setCurrentIndex(22); // a date
    frm.Button2Click();
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, "The search could not be made with these choices.");
    EXPECT_EQ(frm.DBGrid1->rowCount(), 0);

    frm.ComboBox1->setCurrentIndex(0);
    frm.Edit1->clear();
    frm.ComboBox3->setCurrentIndex(1);
    frm.Button2Click();
    EXPECT_EQ(column(frm.DBGrid1, 0), QStringList{"C003"});
}

TEST_F(InquiryScreen, StatementChartAndDocuments) {
    frm.PageControl1->setCurrentWidget(frm.TabSheet5);
    EXPECT_EQ(column(frm.DBGrid2, 7), (QStringList{"$100.00", "$60.00", "$85.00"}));
    EXPECT_EQ(column(frm.DBGrid2, 4), (QStringList{"Invoice", "Payment", "Invoice"}));
    frm.CheckBox1->click();
    EXPECT_EQ(frm.DBGrid2->rowCount(), 0);
    frm.CheckBox1->click();

    // The payment has no receipt document: the message says so.
    frm.DBGrid2->setCurrentCell(1, 0);
    frm.Button3Click();
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, "This item has no document to show.");
    EXPECT_TRUE(frm.Button3->isEnabled());

    company.exec("INSERT INTO arori (Reference, Client, Date, Trx_type, Dr_cr_reference, "
                 "Account1, Debit1) VALUES ('1002', 'C001', ?, '1', '', 1100, 25)",
                 {QDate::currentDate().addDays(-1)});
    frm.DBGrid2->setCurrentCell(2, 0);
    std::unique_ptr<InquiryPrintout> p = frm.itemPrintout();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->report().name, "Tar04_qrfrm");

    frm.PageControl1->setCurrentWidget(frm.TabSheet7);
    EXPECT_EQ(frm.chartAmounts()[1], test::money("60.00")); // the payment ages with its invoice
    EXPECT_EQ(frm.chartAmounts()[0], test::money("25.00"));
    test::saveShot(frm, "ar04-graph-en");
    frm.PageControl1->setCurrentWidget(frm.TabSheet5);
    test::saveShot(frm, "ar04-statement-en");
}

TEST_F(InquiryScreen, MailAndTrace) {
    frm.SpeedButton3Click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(), "mailto:ann@smith.test");
    ClientMailTrace t;
    t.client = "C001";
    t.address = "ann@smith.test";
    t.subject = "Statement";
    t.attachmentName = "stmt.pdf";
    t.attachment = "%PDF";
    writeClientMailTrace(company, t);
    frm.PageControl1->setCurrentWidget(frm.TabSheet10);
    ASSERT_EQ(frm.dbgEmail->rowCount(), 1);
    frm.dbgEmailDblClick();
    ASSERT_EQ(opened.size(), 2);
    const QString path = opened[1].toLocalFile();
    EXPECT_TRUE(path.endsWith(".pdf"));
    EXPECT_TRUE(QFile::exists(path));
    QFile::remove(path);
}

TEST_F(InquiryScreen, InEnglish) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "ar04");
    test::expectReadable(languages, &frm, "ar04");
    test::saveShot(frm, "ar04-en");
    for (int tab = 0; tab < frm.PageControl1->count(); ++tab) {
        frm.PageControl1->setCurrentIndex(tab);
        test::saveShot(frm, QStringLiteral("ar04-en-tab%1").arg(tab));
    }
}

TEST_F(FrenchInquiryScreen, InFrench) {
    EXPECT_EQ(frm.windowTitle(), "Affichage des clients");
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ar04");
    test::saveShot(frm, "ar04-fr");
    for (int tab = 0; tab < frm.PageControl1->count(); ++tab) {
        frm.PageControl1->setCurrentIndex(tab);
        test::saveShot(frm, QStringLiteral("ar04-fr-tab%1").arg(tab));
    }
}
