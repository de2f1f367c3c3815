/*
 * Drives the statements screen through its own handlers against a seeded company, then reads the
 * database, the recorded messages and the captured output to see what each button did. The fixture
 * creates four clients with one overdue invoice each, replaces the print step with a recorder and
 * fixes the statement date, so that ages and charges come out the same on each run. Interest tests
 * first give a rate and tick the box, and only then preview or print. The remaining tests cover
 * attachment names and the F2 lists, which are also tried on the aging screen.
 */
#include "forms/maskedit.h"
#include "forms/widgets.h"
#include "foundation/linksection.h"
#include "foundation/periods.h"
#include "receivables/ar07_frm.h"
#include "receivables/ar08_frm.h"
#include "report/mail.h"
#include "testsupport/invariants.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

// Every invoice of the fixture falls due 30 days before this date, on 15 April 2026, so the
// interest figures can be worked out by hand.
const QDateTime StatementDate(QDate(2026, 5, 15), QTime(10, 0));

// Refuses the messages to one address and records the others.
class RefusingMailSender : public report::MailSender {
public:
    // Compares whole addresses, since the recipients are a list of strings. One matching recipient
    // refuses the message, which is then missing from sent. The reason is written only if the
    // caller passed a pointer for it.
    int send(const report::MailMessage& m, QString* detail) override {
        if (m.to.contains(refused)) {
            if (detail)
                *detail = QStringLiteral("refused");
            return report::MailFailure;
        }
        sent.push_back(m);
        return report::MailSuccess;
    }
    QString refused;
    std::vector<report::MailMessage> sent;
};

// The screen is a member, so it is constructed before the constructor body runs; the body
// activates it once the settings, clients and invoices are in the tables. Tests that change a
// setting afterwards build a second screen.
class StatementsScreen : public test::SessionTest {
protected:
    explicit StatementsScreen(int language = 1) : test::SessionTest(language) {
        company.exec("UPDATE ctrl SET Ctrl_InterestRevAcc = 4200, Ctrl_EmailDocType = 1");
        company.exec("DELETE FROM EMailMessages");
        company.exec("INSERT INTO EMailMessages (ARSubject, ARMemo, Sender) "
                     "VALUES ('Your statement', 'Please find it attached.', 'ar@orvel.test')");
        // The e-mail test relies on this split: A001 and B002 want mail and have an address, C003
        // wants mail but has no address, and D004 has an address but is not flagged for mail.
        struct C {
            const char* code;
            const char* email;
            int byMail;
        };
        for (const C& c : {C{"A001", "a@client.test", 1}, C{"B002", "b@client.test", 1},
                           C{"C003", "", 1}, C{"D004", "d@client.test", 0}})
            company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_contact, Cli_email, "
                         "Cli_email_statement, Cli_current_bal, Cli_sales_mth, Cli_sales_ytd, "
                         "Cli_currency, Cli_Inactive) VALUES (?, ?, 'Pat', ?, ?, 0, 0, 0, 0, 0)",
                         {QString::fromLatin1(c.code), QStringLiteral("Client %1").arg(c.code),
                          QString::fromLatin1(c.email), c.byMail});
        // The clients are inserted with a balance of 0, and posting the invoice through the writer
        // moves it to 1000.00.
        for (const char* c : {"A001", "B002", "C003", "D004"})
            invoice(c, "1001", "1000", StatementDate.date().addDays(-30));
        // Each document adds its page count as text, so the size of the list is the number of
        // documents, and an entry of "1" means a document of one page.
        frm.printDocument = [this](const report::RenderedDocument& doc, report::PrintJob&) {
            printed << QString::number(doc.pageCount());
            return true;
        };
        frm.FormActivate();
        frm.DateTimePicker1->setDateTime(StatementDate);
    }
    // The invoice date is set 30 days before the due date: an invoice due on 15 April is dated 16
    // March.
    void invoice(const char* client, const char* number, const char* amount, const QDate& due) {
        OpenItem i;
        i.client = QString::fromLatin1(client);
        i.invoice = QString::fromLatin1(number);
        i.date = due.addDays(-30);
        i.dueDate = due;
        i.amount = test::money(amount);
        OpenItemWriter writer(company, "ADMIN", 1);
        writer.setMovesSalesTotals(true);
        writer.post({i});
    }
    // The order matters: RateExit enables or disables the interest box according to the rate, so
    // it runs before the box is ticked. setChecked emits no clicked signal, so the click handler
    // is called by hand.
    void tickInterest(const char* rate) {
        frm.Edit5->SetText(QString::fromLatin1(rate));
        frm.RateExit();
        frm.CheckBox1->setChecked(true);
        frm.InterestCheckClick();
    }
    // Net interest booked to a client, summed in whole ten-thousandths: 14.79 is read as 147900.
    // Without interest rows SUM gives NULL, which toLongLong turns into 0, so an uncharged client
    // compares as zero.
    Currency charged(const char* client) {
        return Currency::fromRaw(
            company
                .scalar("SELECT SUM(CAST(ROUND(Car_amount * 10000) AS BIGINT)) FROM car "
                        "WHERE Car_client = ? AND Car_InterestRecord = 1",
                        {QString::fromLatin1(client)})
                .toLongLong());
    }
    // The balance stored with each client must equal the one worked out from its items, so a
    // posting that moves one without the other fails here, with the client code in the message.
    void expectBooksSound() {
        EXPECT_TRUE(test::checkLedgerInvariants(company));
        for (const char* c : {"A001", "B002", "C003", "D004"})
            EXPECT_EQ(Currency::fromVariant(
                          company.scalar("SELECT Cli_current_bal FROM cli WHERE Cli_code = ?",
                                         {QString::fromLatin1(c)})),
                      clientBalanceFromItems(company, QString::fromLatin1(c)))
                << c;
    }

    Tar08_frm frm{installation.companyConnection(1)};
    QStringList printed;
};

// The same data with the program in language 2, which gives the French captions.
class FrenchStatements : public StatementsScreen {
protected:
    FrenchStatements() : StatementsScreen(2) {}
};

TEST_F(StatementsScreen, PreviewWithTheBoxTickedPostsAsPrintingDoes) {
    // A list with entries limits the run to them. Left empty, as in the e-mail test, it takes in
    // all four clients.
    frm.ListBox1->addItem("A001");
    tickInterest("18");
    ASSERT_TRUE(frm.CheckBox1->isChecked());
    frm.PreviewBtnClick();
    // 1000.00 x 18 % x 30 days / 365 = 14.7945, booked as 14.79.
    EXPECT_EQ(charged("A001"), test::money("14.79"));
    EXPECT_TRUE(charged("B002").isZero()); // not in the list
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM tjlh").toInt(), 1);

    // Printed the next day: the charge is taken back and charged anew for 31 days.
    frm.DateTimePicker1->setDateTime(StatementDate.addDays(1));
    frm.PrintBtnClick();
    // One entry after both runs: the preview did not go through printDocument.
    EXPECT_EQ(printed, QStringList{"1"});
    // 1000.00 x 18 % x 31 days / 365 = 15.2877, booked as 15.29. If the first charge were not
    // taken back, the sum would be 30.08.
    EXPECT_EQ(charged("A001"), test::money("15.29"));
    EXPECT_EQ(Currency::fromVariant(
                  company.scalar("SELECT Cli_current_bal FROM cli WHERE Cli_code = 'A001'")),
              test::money("1015.29"));
    // One row came from the preview and two from the print run: the reversal and the new charge.
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM tjlh").toInt(), 3);
    expectBooksSound();
}

TEST_F(StatementsScreen, ARateThatIsNotANumberRunsNothing) {
    tickInterest("18");
    // RateExit is not run after this change, so the print button itself meets the text and has to
    // stop.
    frm.Edit5->SetText("abc");
    frm.PrintBtnClick();
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM tjlh").toInt(), 0);
}

TEST_F(StatementsScreen, TheInterestBoxNeedsARevenueAccount) {
    company.exec("UPDATE ctrl SET Ctrl_InterestRevAcc = 0");
    // The fixture's own screen was activated while account 4200 was set, so a new one is built
    // after the account is cleared.
    Tar08_frm other{installation.companyConnection(1)};
    other.FormActivate();
    // With a rate of 0 there is nothing to charge and the box is disabled; a rate of 12 enables
    // it.
    other.Edit5->SetText("0");
    other.RateExit();
    EXPECT_FALSE(other.CheckBox1->isEnabled());
    other.Edit5->SetText("12");
    other.RateExit();
    ASSERT_TRUE(other.CheckBox1->isEnabled());
    other.CheckBox1->setChecked(true);
    other.InterestCheckClick();
    // The rate alone enables the box. The missing account is noticed only at the click, which
    // takes the tick back and shows one message.
    EXPECT_FALSE(other.CheckBox1->isChecked());
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text,
              "No interest revenue account is set in the company settings.");
}

TEST_F(StatementsScreen, EmailSendsEachStatementWithItsPdfAndTracesOnlyWhatWasSent) {
    auto sender = std::make_unique<RefusingMailSender>();
    // Ownership of the sender passes to install, so a plain pointer is kept to read its records.
    // It must not be used after the sender is replaced at the end.
    RefusingMailSender* recording = sender.get();
    recording->refused = "b@client.test";
    report::MailSender::install(std::move(sender));
    // Queued before the click, because the question comes up while EmailBtnClick is running.
    messages->reply(QMessageBox::Yes); // print the others
    frm.EmailBtnClick();

    ASSERT_EQ(recording->sent.size(), 1u);
    const report::MailMessage& m = recording->sent[0];
    EXPECT_EQ(m.from, "ar@orvel.test");
    EXPECT_EQ(m.to, QStringList{"a@client.test"});
    EXPECT_EQ(m.subject, "Your statement");
    ASSERT_EQ(m.attachments.size(), 1);
    EXPECT_TRUE(m.attachments[0].endsWith("/stmtA001.pdf"));

    QSqlQuery t = company.exec("SELECT EMailClient, EMailSentAddress, EMailAttatchmentType, "
                               "EMailDocumentType, EMailTextOnEMail, EMailAttatchment "
                               "FROM EMailClientTrace");
    ASSERT_TRUE(t.next());
    EXPECT_EQ(t.value(0).toString(), "A001");
    EXPECT_EQ(t.value(1).toString(), "a@client.test");
    EXPECT_EQ(t.value(2).toString(), "pdf");
    EXPECT_EQ(t.value(3).toString(), "2");
    // Name, contact, an empty line and the memo from EMailMessages, separated by carriage returns
    // without line feeds.
    EXPECT_EQ(t.value(4).toString(), "Client A001\rPat\r\rPlease find it attached.");
    // The trace holds the content of the attachment and not its path; a PDF begins with these
    // bytes.
    EXPECT_TRUE(t.value(5).toByteArray().startsWith("%PDF"));
    EXPECT_FALSE(t.next()); // the refused send is not traced

    // C003 (no address) and D004 (not by e-mail) printed after Yes; the refused one listed.
    EXPECT_EQ(printed.size(), 2);
    ASSERT_FALSE(messages->shown().empty());
    EXPECT_TRUE(messages->shown().back().text.contains("B002"));
    // The interest box was not ticked, so sending statements books no charge.
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM car WHERE Car_InterestRecord = 1").toInt(), 0);
    // Takes the recording sender out, so that later tests do not send through it.
    report::MailSender::install(nullptr);
}

TEST_F(StatementsScreen, EmailWithoutASenderStops) {
    company.exec("UPDATE EMailMessages SET Sender = ''");
    Tar08_frm other{installation.companyConnection(1)};
    other.FormActivate();
    other.EmailBtnClick();
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].text, "No sender is set up for e-mail.");
}

TEST_F(StatementsScreen, InEnglish) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "ar08");
    test::expectReadable(languages, &frm, "ar08");
    test::saveShot(frm, "ar08-en");
}

TEST_F(FrenchStatements, InFrench) {
    EXPECT_EQ(frm.windowTitle(), "États de compte");
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ar08");
    test::saveShot(frm, "ar08-fr");
}

} // namespace

TEST(StatementAttachment, NamesAreSanitised) {
    EXPECT_EQ(statementFileName("A001", true), "stmtA001.pdf");
    // Replacement is one for one: the two dots, the slash and the space each become an underscore,
    // which leaves no path separator in the name. The flag chooses between .pdf and .doc.
    EXPECT_EQ(statementFileName("../x y", false), "stmt___x_y.doc");
    EXPECT_EQ(statementFileName("C/1\\2", true), "stmtC_1_2.pdf");
}

// On the statements and the aging screens, F2 in a client or territory box and the box's list
// button show its list and put the code chosen into the box; F2 in another box shows none.
TEST_F(StatementsScreen, F2AndTheListButtonsPickIntoTheClientAndTerritoryBoxes) {
    // Runs the same steps on both screens, which differ only in the widgets passed in; the last
    // one is a widget without a list.
    const auto check = [this](QWidget& screen, TVeltranaMaskEdit* from, TVeltranaMaskEdit* to,
                              TVeltranaMaskEdit* territory, QToolButton* territoryButton,
                              QWidget* other) {
        // Focus and key events need an active window, hence the wait before the first key.
        screen.show();
        screen.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
        // The record of dialogs runs on from one screen to the next, so the counts below are
        // relative to this one.
        const qsizetype before = dialogs.shown().size();
        // Prepares the reply to the next dialog, and so must come before the key or click that
        // opens it. The reply acts like a choice in the list: it leaves the code in
        // ModuleLink.field and accepts. It runs later, so it owns a copy of the code.
        const auto choose = [this](const char* chosen) {
            dialogs.answer([chosen = QString::fromLatin1(chosen)](QDialog&) {
                ModuleLink.field = chosen;
                return int(QDialog::Accepted);
            });
        };
        for (auto [box, chosen] :
             {std::pair{from, "A001"}, std::pair{to, "B002"}, std::pair{territory, "T1"}}) {
            choose(chosen);
            box->setFocus();
            QTest::keyClick(box, Qt::Key_F2);
            EXPECT_EQ(box->Text(), QString::fromLatin1(chosen));
        }
        choose("T2");
        // Focus starts in the client box, so finding it in the territory box afterwards shows that
        // the button moved it.
        from->setFocus();
        territoryButton->click();
        EXPECT_EQ(territory->Text(), "T2");
        EXPECT_EQ(QApplication::focusWidget(), territory);
        // Three lists opened by F2 and one by the button.
        EXPECT_EQ(dialogs.shown().size(), before + 4);
        other->setFocus();
        QTest::keyClick(other, Qt::Key_F2);
        EXPECT_EQ(dialogs.shown().size(), before + 4);
    };
    {
        SCOPED_TRACE("statements");
        frm.FormActivate();
        check(frm, frm.Edit1, frm.Edit2, frm.Edit3, frm.SearchBtn3, frm.Edit4);
    }
    {
        SCOPED_TRACE("aging");
        Tar07_frm aging;
        aging.FormActivate();
        check(aging, aging.Edit1, aging.Edit2, aging.Edit3, aging.SearchBtn3, aging.ComboBox1);
    }
}
