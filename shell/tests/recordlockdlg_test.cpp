/*
 * Shows the shell's dialogs and main window in each session language, saves a picture of each and
 * checks selected captions. One parameterised test runs once for English (1) and once for French
 * (2), with the language passed down to the fixture's installation. It ends with a real lock
 * conflict, to check that the shared notice names the user who holds the record.
 */
#include "shell/recordlockdlg.h"
#include "shellfixture.h"

#include <QCoreApplication>
#include <QDir>

using namespace orvel;
using orvel::test::ShellFixture;

namespace {

// Renders a screen to screens/<name>.png beside the test program, for a look at it.
void render(QWidget& w, const QString& name, bool fit = true) {
    const QString dir = QCoreApplication::applicationDirPath() + "/screens";
    QDir().mkpath(dir);
    // Polishing applies the style first, so that adjustSize() measures the widget with its final
    // fonts and margins.
    w.ensurePolished();
    if (fit)
        w.adjustSize();
    EXPECT_TRUE(w.grab().save(dir + "/" + name + ".png"));
}

// GoogleTest sets the parameter before it constructs the fixture, so GetParam() can already be
// used in the constructor.
class Screens : public ShellFixture, public ::testing::WithParamInterface<int> {
protected:
    Screens() : ShellFixture(GetParam()) {}
};

} // namespace

TEST_P(Screens, EachScreenInTheSessionLanguage) {
    const int language = GetParam();
    // The suffix keeps the two runs from overwriting each other's pictures.
    const QString suffix = language == 1 ? "en" : "fr";
    start();
    ASSERT_TRUE(LogoAppForm->FormActivate());
    ASSERT_EQ(MainLink.language, language);
    LogoAppForm->resize(1000, 640);
    // No fitting here, as adjustSize() would undo the fixed 1000 by 640 size.
    render(*LogoAppForm, "main-" + suffix, false);

    PasswordDlg->retranslate(language);
    PasswordDlg->UserCode->setText("ADMIN");
    PasswordDlg->Password->setText("SECRET");
    render(*PasswordDlg, "password-" + suffix);
    EXPECT_EQ(PasswordDlg->Label1->text(),
              language == 1 ? "Enter password:" : "Entrez le mot de passe :");
    EXPECT_EQ(PasswordDlg->Password->echoMode(), QLineEdit::Password);

    CompPasswd_Frm->retranslate(language);
    render(*CompPasswd_Frm, "company-password-" + suffix);

    MyExitDlgForm->setLanguage(language);
    render(*MyExitDlgForm, "exit-" + suffix);
    EXPECT_EQ(MyExitDlgForm->MyExitMsg->text(),
              language == 1 ? "Exit Application?" : "Quitter l'application ?");
    EXPECT_EQ(MyExitDlgForm->OKBtn->text(), language == 1 ? "Yes" : "Oui");

    LockRow holder;
    holder.user = "BOB";
    RecordLock_dlg->setHolder(holder, language);
    render(*RecordLock_dlg, "record-locked-" + suffix);
    EXPECT_EQ(RecordLock_dlg->LblUser->text(), language == 1 ? "User: BOB" : "Usager: BOB");
    EXPECT_EQ(RecordLock_dlg->Label1->text(),
              language == 1 ? "The record is currently in use." : "La fiche est en utilisation.");
    // Shown through the shared notice for the last refused lock.
    RecordLocks& locks = Co_DataModule->recordLocks();
    ASSERT_TRUE(locks.LockRecord("cli", "A", "ar01", MainLink.session_id, "BOB"));
    // Refused although it carries the same session id as BOB's lock; this refusal supplies the
    // holder that showRecordLocked() displays.
    ASSERT_FALSE(locks.LockRecord("cli", "A", "ar02", MainLink.session_id, "ADMIN"));
    QString shownUser;
    // Queued beforehand because the notice is answered while showRecordLocked() runs; the caption
    // is copied out at that moment.
    dialogs.answer([&](QDialog& d) {
        shownUser = static_cast<TRecordLock_dlg&>(d).LblUser->text();
        return 1;
    });
    showRecordLocked();
    EXPECT_EQ(dialogs.shown(), QStringList({"RecordLock_dlg"}));
    EXPECT_EQ(shownUser, language == 1 ? "User: BOB" : "Usager: BOB");
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, Screens, ::testing::Values(1, 2));
