/*
 * Runs the users screen and the printers screen on a test installation in languages 1 and 2,
 * calling their click handlers directly instead of sending mouse or key events. ScreenSession
 * comes first, because it points the global session records at the installation; each screen is
 * then built, translated and activated before its captions are compared with the text table. What
 * a screen saved is read back through a separate connection or a fresh DefaultInfo, so the checks
 * see stored data and not the state of the controls.
 */
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "platform/messages.h"
#include "system/tests/sessions.h"
#include "system/ut03_frm.h"
#include "system/ut13_frm.h"
#include "testsupport/installation.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// The session of a test on an installation: both session records point at it.
class ScreenSession {
public:
    // The initialiser list copies both global records before the body overwrites them, and the
    // destructor puts these copies back. Only the listed fields are changed; the others keep the
    // values they had. The translation cache is cleared at both ends so that texts loaded for one
    // language or installation do not serve the next test.
    ScreenSession(const test::Installation& inst, int language)
        : m_main(MainLink), m_module(ModuleLink) {
        for (TLinkSection* link : {&MainLink, &ModuleLink}) {
            link->connection = inst.systemConnection();
            link->language = language;
            link->LangStr = language == 2 ? "fr" : "en";
            link->comp = "1";
            link->user = "ADMIN";
            link->pgmdrive = inst.programFolder();
        }
        clearTranslationCache();
    }
    ~ScreenSession() {
        MainLink = m_main;
        ModuleLink = m_module;
        clearTranslationCache();
    }

private:
    TLinkSection m_main, m_module;
};

// Pictures of the screens go to ORVEL_SCREENSHOT_DIR when it is set.
void saveShot(QWidget& w, const QString& name) {
    // Without the variable this does nothing, so ordinary runs leave no pictures behind.
    const QString dir = qEnvironmentVariable("ORVEL_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    w.grab().save(QDir(dir).filePath(name + ".png"));
}

// Every control that shows a caption of its own has a row in the screen's text table.
void expectEveryCaptionTranslated(QWidget& screen, const QString& code, const QString& lang) {
    // Needs a live ScreenSession, since the languages connection is derived from MainLink. The
    // table name is the code followed by the language: "ut03" and "fr" read ut03fr. Names are
    // lowered on both sides, so a difference in case between a control and its row does not count.
    Connection languages(languageConnectionString(MainLink.connection));
    QSet<QString> rows;
    QSqlQuery q = languages.exec(
        QStringLiteral("SELECT ControlName FROM %1%2 WHERE FormName = ?").arg(code, lang),
        {screen.objectName()});
    while (q.next())
        rows.insert(q.value(0).toString().toLower());
    EXPECT_TRUE(rows.contains(screen.objectName().toLower())) << "form caption " << lang;
    for (QWidget* w : screen.findChildren<QWidget*>()) {
        // Labels count only when named "Label...", which leaves out labels that show data. The
        // four navigation buttons are exempt, and so are buttons placed directly in a TRadioGroup.
        // Group boxes count even with an empty title.
        const bool captioned =
            (qobject_cast<QLabel*>(w) && !qobject_cast<QLabel*>(w)->text().isEmpty() &&
             !w->objectName().isEmpty() && w->objectName().startsWith("Label")) ||
            (qobject_cast<QAbstractButton*>(w) && !w->objectName().isEmpty() &&
             !qobject_cast<QAbstractButton*>(w)->text().isEmpty() &&
             !w->objectName().startsWith("btnFirst") && !w->objectName().startsWith("btnPrior") &&
             !w->objectName().startsWith("btnNext") && !w->objectName().startsWith("btnLast") &&
             w->parentWidget() && !qobject_cast<TRadioGroup*>(w->parentWidget())) ||
            (qobject_cast<QGroupBox*>(w) && !w->objectName().isEmpty());
        // The screen is not shown here, so isVisible() would be false for its controls.
        // isVisibleTo() tells whether a control would appear once the screen does, which skips
        // only those hidden on purpose.
        if (captioned && w->isVisibleTo(&screen))
            EXPECT_TRUE(rows.contains(w->objectName().toLower()))
                << w->objectName() << " has no row in " << code << lang;
    }
}

} // namespace

class UsersScreen : public ::testing::TestWithParam<int> {};

TEST_P(UsersScreen, TranslatedShownAndAddsAUser) {
    const int language = GetParam();
    test::Installation inst(language);
    test::addFirstCompanyRow(inst.systemConnection());
    ScreenSession session(inst, language);
    ScriptedMessagesGuard messages;
    Connection sys(inst.systemConnection());
    sys.exec("UPDATE userdb SET fasec = '' WHERE User_code = 'ADMIN'");
    Tut03_frm screen;
    TranslateForm(&screen, language == 2 ? "ut03fr" : "ut03en");
    screen.FormActivate();
    expectEveryCaptionTranslated(screen, "ut03", language == 2 ? "fr" : "en");
    EXPECT_EQ(screen.windowTitle(),
              language == 2 ? QString::fromUtf8("Entretien des usagers") : "Maintenance of users");
    EXPECT_EQ(screen.shownUser(), "ADMIN");
    EXPECT_TRUE(screen.edPassword->text().isEmpty());
    EXPECT_FALSE(screen.btnSave->isEnabled());
    saveShot(screen, language == 2 ? "ut03_fr" : "ut03_en");

    // Typing an existing code while adding opens that user with his own rights.
    screen.AddClick();
    // A new user starts with entries ticked in lists 3 and 7 but not in list 9. The tick in list 3
    // matters below: it must disappear when ADMIN's own rights replace these defaults.
    EXPECT_EQ(screen.CheckListBoxes[3]->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(screen.CheckListBoxes[7]->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(screen.CheckListBoxes[9]->item(0)->checkState(), Qt::Unchecked);
    screen.DBEdit1->setText("admin");
    // Called by hand because setText() moves no focus. The lower-case "admin" must find ADMIN, and
    // the code field is then locked.
    screen.UserCodeExit();
    EXPECT_FALSE(screen.DBEdit1->isEnabled());
    EXPECT_EQ(screen.shownUser(), "ADMIN");
    EXPECT_EQ(screen.CheckListBoxes[3]->item(0)->checkState(), Qt::Unchecked);
    screen.CancelClick();

    screen.AddClick();
    saveShot(screen, language == 2 ? "ut03_add_fr" : "ut03_add_en");
    screen.DBEdit1->setText("BOB");
    screen.DBEdit2->setText("Bob");
    screen.edPassword->setText("pw");
    screen.SaveClick(); // no confirmation yet
    EXPECT_EQ(messages->shown().size(), 1u);
    EXPECT_TRUE(screen.editing());
    screen.edConfirm->setText("pw");
    // SelectAll() takes no page, so the page is chosen first. Clearing it removes the ticks a new
    // user starts with, and only the two set below remain.
    screen.ShowPage(3);
    screen.SelectAll(false);
    screen.CheckListBoxes[3]->item(0)->setCheckState(Qt::Checked);
    screen.CheckListBoxes[3]->item(3)->setCheckState(Qt::Checked);
    screen.SaveClick();
    EXPECT_FALSE(screen.editing()) << messages->texts().join(" / ");
    EXPECT_EQ(screen.shownUser(), "BOB");
    // Rights are stored as codes, each followed by a colon. Rows 0 and 3 give fa01 and fa02, so
    // the position of a row in the list is not the number in its code.
    EXPECT_EQ(sys.scalar("SELECT fasec FROM usercomp WHERE User_code = 'BOB'").toString(),
              "fa01:fa02:");
    // The new user takes the language of the session that added him.
    EXPECT_EQ(sys.scalar("SELECT User_language FROM userdb WHERE User_code = 'BOB'").toInt(),
              language);
}

INSTANTIATE_TEST_SUITE_P(Languages, UsersScreen, ::testing::Values(1, 2));

class PrintersScreen : public ::testing::TestWithParam<int> {};

TEST_P(PrintersScreen, TranslatedAndSavesEveryKey) {
    const int language = GetParam();
    test::Installation inst(language);
    ScreenSession session(inst, language);
    Tut13_frm screen(inst.settingsPath());
    TranslateForm(&screen, language == 2 ? "ut13fr" : "ut13en");
    screen.FormActivate();
    expectEveryCaptionTranslated(screen, "ut13", language == 2 ? "fr" : "en");
    EXPECT_FALSE(screen.labels[7]->isVisibleTo(&screen));
    saveShot(screen, language == 2 ? "ut13_fr" : "ut13_en");
    screen.Button1Click();
    // No printer on a test machine: every key is written, empty.
    const DefaultInfo settings(inst.settingsPath());
    // The fallback "unset" tells a key that was never written from one written empty: only the
    // latter returns an empty string and passes.
    for (const PrinterRow& r : printerRows()) {
        EXPECT_TRUE(settings.setting(r.printerKey, "unset").isEmpty()) << r.printerKey;
        EXPECT_TRUE(settings.setting(r.trayKey, "unset").isEmpty()) << r.trayKey;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, PrintersScreen, ::testing::Values(1, 2));
