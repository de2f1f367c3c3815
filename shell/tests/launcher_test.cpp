/*
 * Runs a Launcher against recording hooks and checks what a command code leads to: a listed
 * screen, a modal screen, a plug-in call or a refusal message. A typical test calls RunOption,
 * looks at the FormSet and at the list of open codes, then closes the screen. Closing only hides a
 * screen; it is freed when the code it posts is served, so tests call processPosted before they
 * look for the release. The session records MainLink and ModuleLink and the screen registry are
 * shared by the whole process, so the fixture resets them between tests.
 */
#include "forms/perioddialogs.h"
#include "foundation/linksection.h"
#include "foundation/messagechannel.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "shell/launcher.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/testdb.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::processPosted;

namespace {

// A module screen for the tests: records what the session record held while it was made.
class TestScreen : public QWidget {
public:
    // Copies the session record at construction because part of it does not outlast the launch:
    // the launcher empties MainLink.field again, so a test could not read the family afterwards.
    TestScreen(const QString& code) : QWidget(nullptr, Qt::Window), code(code) {
        family = ModuleLink.field;
        mainFamily = MainLink.field;
        caption = ModuleLink.pgmName;
        datadir = ModuleLink.datadir;
        ++made;
    }
    ~TestScreen() override { ++freed; }
    QString code, family, mainFamily, caption, datadir;
    static int made, freed;

protected:
    // The base class accepts the close first. The code is posted, not sent, so it is served after
    // the window is hidden, which is the state the launcher needs to release the screen.
    void closeEvent(QCloseEvent* e) override {
        QWidget::closeEvent(e);
        PostCommandMessage(code);
    }
};
int TestScreen::made = 0;
int TestScreen::freed = 0;

// The hooks write into the members below, so a test reads what the launcher asked for without any
// real menu, translation table or modal loop.
class LauncherTest : public ::testing::Test {
protected:
    // TrailingLettersOfCodes also calls this by hand in mid-test, so it has to work a second time
    // on the same fixture object.
    void SetUp() override {
        ScreenRegistry::instance().clearFactories();
        MainLink = TLinkSection();
        ModuleLink = TLinkSection();
        MainLink.language = 1;
        MainLink.LangStr = QStringLiteral("en");
        MainLink.comp = QStringLiteral("1");
        MainLink.user = QStringLiteral("ADMIN");
        TestScreen::made = TestScreen::freed = 0;

        Launcher::Hooks h;
        h.errorMessage = [](int line) { return QStringLiteral("message line %1").arg(line); };
        h.translate = [this](QWidget* form, const QString& table) {
            translated << form->objectName() + QLatin1Char('/') + table;
        };
        h.openScreensChanged = [this](bool any) { anyOpen = any; };
        h.setCaption = [this](const QString& c) { caption = c; };
        h.reopenUserTables = [this] { ++userTablesReopened; };
        h.showModal = [this](QWidget* screen) { modalShown << screen->objectName(); };
        // Only gl01 has a menu caption here; other codes get an empty one.
        h.menuCaption = [](const QString& code) {
            return code == QLatin1String("gl01") ? QStringLiteral("Chart of accounts") : QString();
        };
        // An empty temporary folder, so a plug-in is found only if the test copies one there.
        h.pluginFolder = plugins.path();
        launcher = std::make_unique<Launcher>(h);
        launcher->listen();
    }
    // The launcher goes first, while what its hooks capture still exists. translated, modalShown
    // and caption are declared after it, so left to the fixture's destructor they would be
    // destroyed before it.
    void TearDown() override {
        launcher.reset();
        ScreenRegistry::instance().clearFactories();
    }
    // Registers TestScreen as the screen of a code.
    void useTestScreen(const QString& code) {
        // The code comes from the FormSet, not from the capture, so the screen posts the code it
        // is listed under when it closes: opened by ap07 it posts gl19.
        ScreenRegistry::instance().add(
            code, [](FormSet& forms) -> QWidget* { return new TestScreen(forms.code()); });
    }
    // OpenOptions has a fixed number of slots and a free slot is an empty string, so its size says
    // nothing about how many are open.
    int listedCount() const {
        int n = 0;
        for (const QString& s : launcher->OpenOptions())
            n += s.isEmpty() ? 0 : 1;
        return n;
    }

    // Gathers the messages shown. The texts add up until clear(), which is why the loops clear
    // before each launch.
    ScriptedMessagesGuard messages;
    QTemporaryDir plugins;
    std::unique_ptr<Launcher> launcher;
    QStringList translated, modalShown;
    int userTablesReopened = 0;
    bool anyOpen = false;
    QString caption;
};

// The trailing "f" of gl03f is dropped, so both launches mean gl03 and the second must find the
// first one's screen.
TEST_F(LauncherTest, ShortcutAndPlainCodeGiveOneScreenBroughtToTheFront) {
    useTestScreen(QStringLiteral("gl03"));
    launcher->OptionCaption = QStringLiteral("Journal entries");
    launcher->RunOption(QStringLiteral("gl03f"));
    FormSet* forms = launcher->openForms(QStringLiteral("gl03"));
    ASSERT_NE(forms, nullptr);
    QWidget* screen = forms->screen();
    ASSERT_TRUE(screen->isVisible());
    // The session record gets the bare code, not the gl03f that was typed.
    EXPECT_EQ(ModuleLink.datadir, "gl03");
    EXPECT_EQ(ModuleLink.pgmName, "Journal entries");
    EXPECT_TRUE(anyOpen);
    EXPECT_TRUE(caption.startsWith("Orvel Accounting — "));

    screen->showMinimized();
    // A different caption makes a second launch visible: had RunOption filled in the session
    // record again, pgmName would now be "other caption".
    launcher->OptionCaption = QStringLiteral("other caption");
    launcher->RunOption(QStringLiteral("gl03"));
    EXPECT_EQ(TestScreen::made, 1);
    EXPECT_EQ(launcher->openForms(QStringLiteral("gl03"))->screen(), screen);
    EXPECT_FALSE(screen->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(listedCount(), 1);
    // Brought to the front only: the session record keeps the launch's values.
    EXPECT_EQ(ModuleLink.pgmName, "Journal entries");
    // The companions of gl03: the shared period dialog exists (the journal lookup is not
    // built yet and is skipped).
    EXPECT_NE(forms->form<Tperiod_frm>(QStringLiteral("Tperiod_frm")), nullptr);
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(LauncherTest, TrailingLettersOfCodes) {
    struct Case {
        const char* typed;
        const char* opens; // empty: refused
    };
    // Of the suffixes tried here only "S" depends on this list: ar02S is refused because ar02 is
    // missing from it, while gl04p and gl08f open although gl04 and gl08 are missing too.
    launcher->hooks().permittedCommands = [] { return QStringLiteral("gl01\nar01\n"); };
    const Case cases[] = {
        {"gl04p", "gl04"}, {"gl08f", "gl08"}, {"gl01S", "gl01"}, {"ar02S", ""}, {"ar01S", "ar01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        messages->clear();
        // Screens of earlier cases stay open, so the count is compared with the one before the
        // launch and not with 1.
        const int before = listedCount();
        launcher->RunOption(QString::fromLatin1(c.typed));
        if (*c.opens) {
            EXPECT_TRUE(launcher->isListed(QString::fromLatin1(c.opens)));
            EXPECT_EQ(listedCount(), before + 1);
        } else {
            EXPECT_EQ(messages->texts(), QStringList{"message line 3"});
            EXPECT_EQ(listedCount(), before);
        }
    }
    // "mcomp" keeps its "p" and "Backup" too: both run their own screens, modally.
    launcher.reset();
    // Starts again with nothing listed, since four screens are open by now and mcomp and Backup
    // are refused while one is. The permittedCommands hook set above is gone too.
    SetUp();
    launcher->RunOption(QStringLiteral("mcomp"));
    launcher->RunOption(QStringLiteral("Backup"));
    EXPECT_EQ(modalShown, (QStringList{"mcomp_frm", "Backup"}));
    EXPECT_FALSE(launcher->anyOpen()); // modal commands are over when the launch returns
}

TEST_F(LauncherTest, StandAloneCommandsAreRefusedWhileAScreenIsOpen) {
    // No factory is registered for gl01, so a placeholder screen opens; it takes a slot like a
    // real one.
    launcher->RunOption(QStringLiteral("gl01"));
    for (int language : {1, 2}) {
        MainLink.language = language;
        for (const char* code : {"mcomp", "REPAIR", "import", "Export", "backup"}) {
            SCOPED_TRACE(code);
            messages->clear();
            // A marker: a refused launch must return before it writes the session record.
            ModuleLink.datadir = QStringLiteral("untouched");
            launcher->RunOption(QString::fromLatin1(code));
            EXPECT_EQ(messages->texts(), QStringList{Launcher::standAloneMessage(language)});
            EXPECT_EQ(ModuleLink.datadir, "untouched");
        }
    }
    // The loop compares the message with the function that makes it, so the wording itself is
    // pinned down here.
    EXPECT_EQ(Launcher::standAloneMessage(2),
              "Cette option est pour exécution unique, aucune autre option ne peut être en "
              "exécution.");
    EXPECT_TRUE(modalShown.isEmpty());
}

TEST_F(LauncherTest, ModalCommandsAreFreedAndNeverListed) {
    QPointer<QWidget> shown;
    // Returns at once, as if the user had closed the screen. The QPointer turns null when the
    // launcher deletes the widget.
    launcher->hooks().showModal = [&](QWidget* screen) { shown = screen; };
    launcher->RunOption(QStringLiteral("mcomp"));
    EXPECT_TRUE(shown.isNull()); // freed as soon as it closed
    EXPECT_EQ(userTablesReopened, 1);
    EXPECT_FALSE(launcher->anyOpen());
    // "import" and "export" show nothing and only update the caption.
    caption.clear();
    launcher->RunOption(QStringLiteral("import"));
    EXPECT_FALSE(caption.isEmpty());
    EXPECT_FALSE(launcher->anyOpen());
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(LauncherTest, OneInvoicingProgramAtATime) {
    launcher->RunOption(QStringLiteral("fa020"));
    ASSERT_TRUE(launcher->isListed(QStringLiteral("fa020")));
    // The suffix makes no difference: fa02f is refused like fa02, and so is fa34, because fa020
    // holds the one invoicing place.
    for (const char* code : {"fa02f", "fa02", "fa34"}) {
        SCOPED_TRACE(code);
        messages->clear();
        launcher->RunOption(QString::fromLatin1(code));
        EXPECT_EQ(messages->texts(),
                  QStringList{"Only one invoicing program can be used at one time."});
    }
    EXPECT_EQ(listedCount(), 1);
    // fa02 itself open: the same message, not a second invoicing screen.
    launcher->openForms(QStringLiteral("fa020"))->screen()->close();
    // Serves the code posted by the close. Until then fa020 is still listed and would block fa02.
    processPosted();
    launcher->RunOption(QStringLiteral("fa02"));
    messages->clear();
    MainLink.language = 2;
    launcher->RunOption(QStringLiteral("fa02"));
    EXPECT_EQ(messages->texts(),
              QStringList{"Seulement une option de facturation peut être utilisé."});
}

TEST_F(LauncherTest, ReportCodesOpenTheReportWriterWithTheirFamily) {
    useTestScreen(QStringLiteral("gl19"));
    useTestScreen(QStringLiteral("gl18"));
    struct Case {
        const char* code;
        const char* screen;
        const char* family;
    };
    // The family is not always the first two letters of the code: fa15 gives sv and cf10 gives sa.
    const Case cases[] = {{"ap07", "gl19", "ap"},  {"ap071", "gl18", "ap"}, {"ar09", "gl19", "ar"},
                          {"iv051", "gl18", "iv"}, {"fa15", "gl19", "sv"},  {"cf10", "gl18", "sa"},
                          {"gl19", "gl19", "gl"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        launcher->RunOption(QString::fromLatin1(c.code));
        FormSet* forms = launcher->openForms(QString::fromLatin1(c.screen));
        ASSERT_NE(forms, nullptr);
        // The cast holds because both report writer codes, gl18 and gl19, were registered with
        // TestScreen.
        auto* screen = static_cast<TestScreen*>(forms->screen());
        EXPECT_EQ(screen->family, c.family);
        EXPECT_EQ(screen->mainFamily, c.family);
        // The family stands in MainLink only while the screen is being made; left there, it would
        // reach the next launch.
        EXPECT_TRUE(MainLink.field.isEmpty());
        screen->close();
        // Without the release, the next case using the same screen would bring the old one to the
        // front, and that one still holds the previous family.
        processPosted();
        EXPECT_EQ(launcher->openForms(QString::fromLatin1(c.screen)), nullptr);
    }
    // Brought to the front: the family is not left behind either.
    launcher->RunOption(QStringLiteral("ap07"));
    launcher->RunOption(QStringLiteral("ar09"));
    // Seven screens from the loop and one for ap07. ar09 shares gl19 with ap07, so it makes none.
    EXPECT_EQ(TestScreen::made, 8);
    EXPECT_TRUE(MainLink.field.isEmpty());
}

TEST_F(LauncherTest, ClosingAScreenFreesItAndItsCompanions) {
    useTestScreen(QStringLiteral("gl22"));
    launcher->RunOption(QStringLiteral("gl22"));
    FormSet* forms = launcher->openForms(QStringLiteral("gl22"));
    ASSERT_NE(forms, nullptr);
    // QPointers, because the FormSet itself is gone after the release and can no longer be asked.
    QPointer<QWidget> screen = forms->screen();
    QPointer<QWidget> period = forms->form(QStringLiteral("Tperiod_frm"));
    ASSERT_TRUE(period);
    // Companions first for gl22: they exist when the screen is made.
    EXPECT_EQ(forms->forms().first(), screen.data());

    screen->close();
    EXPECT_TRUE(screen); // hidden, not freed, until the message is served
    processPosted();
    EXPECT_FALSE(screen);
    EXPECT_FALSE(period);
    EXPECT_FALSE(launcher->anyOpen());
    EXPECT_FALSE(anyOpen);
    // The code is free again, so this launch makes a second screen instead of finding the first.
    launcher->RunOption(QStringLiteral("gl22"));
    EXPECT_EQ(TestScreen::made, 2);
}

TEST_F(LauncherTest, TwoScreensWithTheSameDialogKeepTheirOwn) {
    launcher->RunOption(QStringLiteral("gl03"));
    launcher->RunOption(QStringLiteral("gl22"));
    QPointer<Tperiod_frm> first =
        launcher->openForms("gl03")->form<Tperiod_frm>(QStringLiteral("Tperiod_frm"));
    QPointer<Tperiod_frm> second =
        launcher->openForms("gl22")->form<Tperiod_frm>(QStringLiteral("Tperiod_frm"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.data(), second.data());

    launcher->openForms("gl03")->screen()->close();
    processPosted();
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    // The dialog left over must still work once its twin is freed: 5 lies within a maximum of 12,
    // so OK takes it over as the period.
    second->MaxPeriod = 12;
    second->MaskEdit1->setText(QStringLiteral("5"));
    second->OKBtnClick();
    EXPECT_EQ(second->period(), 5);
    EXPECT_TRUE(launcher->isListed(QStringLiteral("gl22")));
}

TEST_F(LauncherTest, ScreensAreTranslatedFromTheirTables) {
    launcher->RunOption(QStringLiteral("ap09"));
    launcher->RunOption(QStringLiteral("apterr"));
    launcher->RunOption(QStringLiteral("ap05"));
    // Each entry is the form's name, a slash and the table, which ends in the session's LangStr. A
    // table may carry another code than the one launched: ap08en is used although no test line
    // here runs ap08.
    EXPECT_TRUE(translated.contains("ap08_frm/ap08en"));
    EXPECT_TRUE(translated.contains("frmVAT/ap09en"));
    EXPECT_TRUE(translated.contains("apterr_frm/apterr_frmen"));
    EXPECT_TRUE(translated.contains("ap05_frm/ap05en"));
    // ap05's period and VAT dialogs are marked untranslated.
    EXPECT_FALSE(translated.contains("period_frm/ap05en"));
    EXPECT_FALSE(translated.contains("frmVAT/ap05en"));
}

TEST_F(LauncherTest, ScreenThatFailsToBeMadeIsNotListed) {
    QPointer<QWidget> companion;
    ScreenRegistry::instance().addForm(QStringLiteral("Tgl14Error_dialog"),
                                       [&](FormSet&) -> QWidget* {
                                           companion = new QWidget;
                                           return companion;
                                       });
    ScreenRegistry::instance().add(QStringLiteral("gl14"), [](FormSet&) -> QWidget* {
        throw Error(QStringLiteral("no year to close"));
    });
    // The error passes through RunOption to the caller, but only after the launcher has undone the
    // launch.
    EXPECT_THROW(launcher->RunOption(QStringLiteral("gl14")), Error);
    EXPECT_FALSE(launcher->isListed(QStringLiteral("gl14")));
    EXPECT_FALSE(companion); // made before the screen, freed with the failed launch
    EXPECT_TRUE(MainLink.field.isEmpty());
}

TEST_F(LauncherTest, MessageChannelRequests) {
    useTestScreen(QStringLiteral("gl01"));
    // "!" runs the command with its menu caption, through the rights check.
    QStringList asked;
    bool allow = false;
    launcher->hooks().isAllowed = [&](const QString& code) {
        asked << code;
        return allow;
    };
    // The "!" is taken off before the rights hook is asked, so the hook sees gl01.
    PostCommandMessage(QStringLiteral("!gl01"));
    processPosted();
    EXPECT_EQ(asked, QStringList{"gl01"});
    EXPECT_FALSE(launcher->isListed(QStringLiteral("gl01")));
    EXPECT_EQ(messages->texts().size(), 1);

    allow = true;
    PostCommandMessage(QStringLiteral("!gl01"));
    processPosted();
    ASSERT_TRUE(launcher->isListed(QStringLiteral("gl01")));
    EXPECT_EQ(static_cast<TestScreen*>(launcher->openForms("gl01")->screen())->caption,
              "Chart of accounts");

    // A code posted while its screen still shows is released once the screen is hidden.
    QPointer<QWidget> screen = launcher->openForms("gl01")->screen();
    // Case does not matter in a posted code. The request is kept while the screen is visible, so
    // hiding it later is enough and the code is not posted again.
    PostCommandMessage(QStringLiteral("GL01"));
    processPosted();
    EXPECT_TRUE(screen);
    EXPECT_TRUE(launcher->isListed(QStringLiteral("gl01")));
    screen->hide();
    processPosted();
    EXPECT_FALSE(screen);
    EXPECT_FALSE(launcher->isListed(QStringLiteral("gl01")));

    // Unknown texts are ignored.
    PostCommandMessage(QStringLiteral("nonsense"));
    processPosted();
    EXPECT_FALSE(launcher->anyOpen());
}

TEST_F(LauncherTest, AllSlotsTakenRefusesFurtherListedLaunches) {
    // Fills the list with x0, x1 and so on; "A" adds a code and "D" takes it out.
    for (int i = 0; i < Launcher::SlotCount; ++i)
        launcher->UpdateOpenOptions(QLatin1Char('A'), QStringLiteral("x%1").arg(i));
    launcher->RunOption(QStringLiteral("gl01"));
    EXPECT_EQ(launcher->openForms(QStringLiteral("gl01")), nullptr);
    EXPECT_EQ(messages->texts().size(), 1);
    // Removal ignores case: X7 frees the slot of x7, which is index 7, and gl01 then lands there.
    launcher->UpdateOpenOptions(QLatin1Char('D'), QStringLiteral("X7"));
    launcher->RunOption(QStringLiteral("gl01"));
    EXPECT_EQ(launcher->OpenOptions().at(7), "gl01");
}

// The fixture sets up a user but no tracker account, so the launch ends in a message.
TEST_F(LauncherTest, TrackerCodesNeedATrackerAccount) {
    launcher->RunOption(QStringLiteral("trk02"));
    EXPECT_EQ(messages->texts(), QStringList{"message line 13"});
}

TEST_F(LauncherTest, CodesWithoutAScreenGoToTheirPlugin) {
    // Not there: the loader's reason follows the code.
    launcher->RunOption(QStringLiteral("zz99"));
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts()[0].startsWith("error loading option zz99  "));
    EXPECT_TRUE(messages->texts()[0].contains("No such file"))
        << messages->texts()[0].toStdString();
    EXPECT_FALSE(launcher->anyOpen());

    // A plug-in of a known code is listed until it posts its code back.
    ASSERT_TRUE(QFile::copy(test::besideTestProgram(QStringLiteral(ORVEL_TEST_PLUGINS "/libtp01.so")),
                            plugins.filePath(QStringLiteral("libgl05.so"))));
    // The test plug-in writes the arguments of its call to the file named by this environment
    // variable: company, user and language, giving "1|ADMIN|2".
    QTemporaryDir out;
    const QString record = out.filePath(QStringLiteral("call"));
    qputenv("ORVEL_TEST_PLUGIN_OUT", record.toLocal8Bit());
    messages->clear();
    MainLink.language = 2;
    launcher->RunOption(QStringLiteral("gl05"));
    EXPECT_TRUE(messages->texts().isEmpty());
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "1|ADMIN|2");
    f.close();
    EXPECT_TRUE(launcher->isListed(QStringLiteral("gl05")));
    // With the record removed, a second run of the plug-in would show as a new file.
    QFile::remove(record);
    launcher->RunOption(QStringLiteral("gl05"));
    EXPECT_FALSE(QFile::exists(record)); // listed: not run again
    // The test posts the code in the plug-in's place; this is what takes it off the list.
    PostCommandMessage(QStringLiteral("gl05"));
    processPosted();
    EXPECT_FALSE(launcher->isListed(QStringLiteral("gl05")));
    // The environment belongs to the process, so the variable would reach later tests.
    qunsetenv("ORVEL_TEST_PLUGIN_OUT");
}

TEST_F(LauncherTest, EveryCommandOfTheTableOpensAScreen) {
    // A fixed count, to be changed together with the table when a code is added or removed.
    EXPECT_EQ(OptionCodes().size(), 139);
    for (const CommandSpec& c : ScreenRegistry::instance().commands()) {
        SCOPED_TRACE(c.code.toStdString());
        // These are over when RunOption returns, so there is no listed screen to look at.
        if (c.standAlone || c.modal)
            continue;
        EXPECT_GE(optionCodeIndex(c.code), 0);
        launcher->RunOption(c.code);
        FormSet* forms = launcher->openForms(c.code);
        ASSERT_NE(forms, nullptr);
        EXPECT_EQ(forms->screen()->objectName(), formNameOf(c.screen.className));
        EXPECT_TRUE(forms->screen()->isVisible());
        EXPECT_EQ(listedCount(), 1);
        // Taken before the close, since the list of forms goes away with the FormSet.
        QList<QPointer<QWidget>> all;
        for (QWidget* w : forms->forms())
            all << w;
        forms->screen()->close();
        processPosted();
        EXPECT_FALSE(launcher->anyOpen());
        for (const auto& w : all)
            EXPECT_TRUE(w.isNull());
    }
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join("\n").toStdString();
}

TEST_F(LauncherTest, PlaceholderScreenSpeaksTheSessionLanguage) {
    for (int language : {1, 2}) {
        MainLink.language = language;
        launcher->OptionCaption = language == 1 ? QStringLiteral("Cheque printing")
                                                : QStringLiteral("Impression des chèques");
        launcher->RunOption(QStringLiteral("ap09"));
        QWidget* screen = launcher->openForms(QStringLiteral("ap09"))->screen();
        auto* notice = screen->findChild<QLabel*>(QStringLiteral("lblNotice"));
        ASSERT_NE(notice, nullptr);
        EXPECT_EQ(notice->text(), language == 1 ? "This option is not available yet."
                                                : "Cette option n'est pas encore disponible.");
        EXPECT_EQ(screen->windowTitle(), launcher->OptionCaption);
        test::saveShot(*screen, QStringLiteral("placeholder_%1").arg(language));
        // Closed in each pass, or the French launch would only bring the English screen to the
        // front.
        screen->close();
        processPosted();
    }
}

} // namespace
