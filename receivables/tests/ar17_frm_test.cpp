/*
 * Drives the client code change form in the order a user would: old code, leaving its box, new
 * code, button. It then checks the messages shown and the rows stored. The session's message and
 * dialog helpers give the answers and record what appeared, so an exact list of texts also shows
 * that nothing else was asked. Row counts under each code tell whether the change was made.
 */
#include "forms/maskedit.h"
#include "receivables/ar17_frm.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

// Clients C001 (with an open item and a contact) and C002.
class ClientCodeScreen : public test::SessionTest {
protected:
    explicit ClientCodeScreen(int language = 1) : test::SessionTest(language) {
        company.exec("INSERT INTO cli (Cli_code, Cli_name) VALUES ('C001', 'Alder Ltd'), "
                     "('C002', 'Birch Inc')");
        company.exec("INSERT INTO car (Car_client, Car_invoice, Car_amount) VALUES "
                     "('C001', '1001', 10)");
        company.exec("INSERT INTO CliCon (CliCon_Client, CliCon_Name) VALUES ('C001', 'Ann')");
        frm.show();
        frm.FormActivate();
    }
    // The text is set by code, so OldCodeExit is called by hand to run the step that shows the
    // client's name. The click acts only while the button is enabled, so a form that left it
    // disabled after one change would ignore the next.
    void change(const QString& from, const QString& to) {
        frm.Edit1->SetText(from);
        frm.OldCodeExit();
        frm.Edit2->SetText(to);
        frm.ProceedBtn->click();
    }
    int holding(const char* code) {
        // Adds up the client, open item and contact rows under one code: C001 starts at 1 + 1 + 1
        // = 3. The code is bound three times because the placeholders are positional.
        return value("SELECT (SELECT COUNT(*) FROM cli WHERE Cli_code = ?) + (SELECT COUNT(*) "
                     "FROM car WHERE Car_client = ?) + (SELECT COUNT(*) FROM CliCon WHERE "
                     "CliCon_Client = ?)",
                     {QString::fromLatin1(code), QString::fromLatin1(code),
                      QString::fromLatin1(code)})
            .toInt();
    }
    Tar17_frm frm;
};

class FrenchClientCodeScreen : public ClientCodeScreen {
protected:
    FrenchClientCodeScreen() : ClientCodeScreen(2) {}
};

} // namespace

TEST_F(ClientCodeScreen, AConfirmedChangeRenamesTheClientAndTheScreenStaysOpen) {
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "ar17");
    frm.Edit1->SetText("C001");
    frm.OldCodeExit();
    EXPECT_EQ(frm.CliName->text(), "Alder Ltd");
    test::saveShot(frm, "ar17_en");

    // The reply is set before the click because the question is asked while the click is being
    // handled. After No, the three rows must still be on C001.
    messages->reply(QMessageBox::No);
    change("C001", "D001");
    EXPECT_EQ(messages->texts(),
              QStringList{"The system is about to change the client code C001 to D001.  Do you "
                          "wish to continue?"});
    EXPECT_EQ(holding("C001"), 3);

    // Clearing drops the question of the first attempt, so text 0 is the new question and text 1
    // the closing message.
    messages->clear();
    messages->reply(QMessageBox::Yes);
    change("C001", "D001");
    EXPECT_EQ(messages->texts().value(1), "Process complete.");
    // 0 on the old code and 3 on the new one show the rows were moved, not copied.
    EXPECT_EQ(holding("C001"), 0);
    EXPECT_EQ(holding("D001"), 3);
    EXPECT_EQ(frm.ProgressBar1->value(), frm.ProgressBar1->maximum());
    EXPECT_TRUE(frm.isVisible());
    EXPECT_TRUE(frm.ProceedBtn->isEnabled());
    // The form stays open, so the new code must be found at once without activating it again.
    frm.Edit1->SetText("D001");
    frm.OldCodeExit();
    EXPECT_EQ(frm.CliName->text(), "Alder Ltd");
}

TEST_F(ClientCodeScreen, ARefusedChangeSaysWhyAndAsksNothing) {
    struct Case {
        const char *from, *to, *said;
    };
    // Each case is refused for one reason: C002 exists, X999 does not, or the new code is empty.
    // The list must hold that single text, which proves the confirmation was not asked.
    for (const Case& c : {Case{"C001", "C002", "The new client code entered already exists."},
                          Case{"X999", "D001", "The old client code entered does not exist."},
                          Case{"C001", "", "Enter the new client code."}}) {
        SCOPED_TRACE(c.said);
        messages->clear();
        change(QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        EXPECT_EQ(messages->texts(), QStringList{QString::fromLatin1(c.said)});
        EXPECT_EQ(holding("C001"), 3);
    }
}

TEST_F(FrenchClientCodeScreen, TheScreenSpeaksFrench) {
    EXPECT_EQ(frm.windowTitle(), "Changement de code de client");
    test::saveShot(frm, "ar17_fr");
    // A taken code is refused before the confirmation, so no reply has to be prepared here.
    change("C001", "C002");
    EXPECT_EQ(messages->texts(), QStringList{"Le nouveau code de client entré existe déjà."});
}

// F2 in the old code's box opens the client list and shows the chosen client's name.
TEST_F(ClientCodeScreen, F2InTheOldCodeOpensTheClientList) {
    frm.activateWindow();
    // setFocus takes effect only in an active window, so the test stops here if the window does
    // not become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    // Stands in for the client list: it leaves the chosen code in ModuleLink.field and accepts. It
    // is registered before the key press, which opens the dialog.
    dialogs.answer([](QDialog&) {
        ModuleLink.field = QStringLiteral("C002");
        return int(QDialog::Accepted);
    });
    frm.Edit1->setFocus();
    QTest::keyClick(frm.Edit1, Qt::Key_F2);
    EXPECT_EQ(frm.Edit1->Text(), "C002");
    EXPECT_EQ(frm.CliName->text(), "Birch Inc");
    frm.Edit2->setFocus();
    QTest::keyClick(frm.Edit2, Qt::Key_F2);
    // F2 in the new code's box opens nothing, so the count stays at the one dialog of the old
    // code.
    EXPECT_EQ(dialogs.shown().size(), 1);
}
