/*
 * Drives the backup window through its widgets and click handlers, in English and in French, and
 * checks messages, files and databases after each step. Replies to questions are queued before the
 * click that asks them, because the handler returns only when its work is done. The step runner,
 * which runs a copy on another thread while the window's events are served, is wrapped to look at
 * the window during a backup or to put in a copy that never ends.
 */
#include "foundation/catalogbackup.h"
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "system/backup_frm.h"
#include "system/tests/screensupport.h"
#include "system/tests/sessions.h"
#include "testsupport/faultinjection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>
#include <optional>

using namespace orvel;

namespace {

// The shared data module of the session, pointed at the installation while the object lives.
class SharedModule {
public:
    // The global pointer is switched only after company 1 is open, so code that uses Co_DataModule
    // finds a ready module. The former pointer is kept for the destructor.
    explicit SharedModule(const QString& system) : m_previous(Co_DataModule) {
        m_module.setSystemConnection(system);
        m_module.openCompany(QStringLiteral("1"));
        Co_DataModule = &m_module;
    }
    // The destructor body runs before the members are destroyed, so the global no longer points at
    // m_module when that goes away.
    ~SharedModule() { Co_DataModule = m_previous; }
    TCo_DataModule& operator*() { return m_module; }

private:
    TCo_DataModule m_module;
    TCo_DataModule* m_previous;
};

// Language 1 gives the English text and any other number the French one. The texts are read as
// UTF-8 because of the accents.
QString inLanguage(int language, const char* english, const char* french) {
    return QString::fromUtf8(language == 1 ? english : french);
}

} // namespace

class BackupScreen : public ::testing::TestWithParam<int> {
protected:
    // The order of these members matters: language is used to initialise both lang and inst.
    int language = GetParam();
    QString lang = language == 2 ? "fr" : "en";
    test::Installation inst{language};
    QTemporaryDir dir;
    // A folder name that would end a quoted SQL text early.
    QString folder = dir.path() + "/Sauvegarde d'O'Brien";

    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(folder));
        test::addFirstCompanyRow(inst.systemConnection());
    }
};

TEST_P(BackupScreen, BacksUpListsAndRefusesARestoreWhileAnotherSessionRuns) {
    test::ScreenSession session(inst, language);
    // Both links carry the test's own session id, so that the restore can tell this session from
    // the OtherSession opened further down.
    ModuleLink.session_id = MainLink.session_id = test::OwnSession;
    SharedModule shared(inst.systemConnection());
    ScriptedMessagesGuard messages;

    TBackup screen;
    TranslateForm(&screen, "backup" + lang);
    bool ended = false;
    // Replaces the end of the program with a flag, so that the test process survives the restore.
    screen.EndProgram = [&] { ended = true; };
    screen.show();
    screen.FormActivate(); // as the launcher does on first show
    test::expectEveryCaptionTranslated(screen, "backup", lang);
    EXPECT_EQ(screen.windowTitle(),
              inLanguage(language, "Backup and Restore", "Sauvegarde et restauration"));
    EXPECT_EQ(screen.PageControl1->currentWidget(), screen.TabSheet1);
    EXPECT_TRUE(screen.Edit1->text().isEmpty());
    // The folder list shows the folders of the drive (read in the background).
    const QAbstractItemModel* folders = screen.DirectoryListBox1->model();
    // Waits at most 250 x 20 ms = 5 seconds. Events must be processed meanwhile, as the folders
    // found in the background reach the model through them.
    for (int i = 0; i < 250 && folders->rowCount(screen.DirectoryListBox1->rootIndex()) == 0; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    EXPECT_GT(folders->rowCount(screen.DirectoryListBox1->rootIndex()), 0);
    // Another 200 ms of events let pending updates reach the window before the picture is taken.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    test::saveShot(screen, "backup_" + lang);

    // While a copy runs the window shows what it backs up and takes no input.
    QStringList during;
    // Kept by value: a reference could name the wrapper itself once that is set, and run(step)
    // would then call itself without end.
    const TBackup_dm::StepRunner run = screen.dm().stepRunner();
    screen.dm().setStepRunner([&](const std::function<void()>& step) {
        if (during.isEmpty())
            test::saveShot(screen, "backup_running_" + lang);
        // The label is read before the step runs, so the first entry must already name the Main
        // database.
        during << screen.Label2->text();
        // The window must be busy and its button disabled before the runner is called, not only
        // once the copy is under way.
        EXPECT_TRUE(screen.busy());
        EXPECT_FALSE(screen.Button1->isEnabled());
        run(step);
    });
    screen.Edit1->setText(folder);
    screen.Button1Click();
    ASSERT_EQ(messages->texts(),
              QStringList{inLanguage(language, "Backup Complete", "Sauvegarde Terminé")});
    EXPECT_EQ(during.first(), inLanguage(language, "Backup of the Main Database",
                                         "Sauvegarde de la base de donnée Main"));
    EXPECT_FALSE(screen.busy());
    EXPECT_TRUE(screen.PageControl1->isEnabled());
    EXPECT_TRUE(screen.Label2->text().isEmpty());
    // One file each for Main, Languages and company 1, the only company here.
    EXPECT_EQ(QDir(folder).entryList({"*.bak"}, QDir::Files).size(), 3);
    // The folder is remembered after a complete backup; the tests below show that a failed or
    // cancelled one leaves the setting empty.
    EXPECT_EQ(DefaultInfo(inst.settingsPath()).plain("backupdir"), folder);

    // The Restore page lists the folder's backups; the first one is chosen.
    messages->clear();
    // Changing the page is what fills the list; no button is needed.
    screen.PageControl1->setCurrentWidget(screen.TabSheet2);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(" / ").toStdString();
    ASSERT_EQ(screen.DBGrid1->rowCount(), 3);
    // The three files are of the same day, so they stand in name order: Data1, Languages, Main.
    EXPECT_TRUE(screen.DBGrid1->item(0, 1)->text().startsWith("Data1-"));
    EXPECT_EQ(screen.DBGrid1->item(0, 2)->text(), "First");
    EXPECT_EQ(screen.DBGrid1->model()->headerData(2, Qt::Horizontal).toString(),
              inLanguage(language, "Company", "Compagnie"));
    EXPECT_EQ(screen.Edit2->text(), folder + "/" + screen.DBGrid1->item(0, 1)->text());
    screen.DBGrid1->setCurrentCell(2, 1);
    EXPECT_TRUE(screen.Edit2->text().endsWith("/" + screen.DBGrid1->item(2, 1)->text()));
    // Back to the file of company 1, because the restores below take the file chosen here.
    screen.DBGrid1->setCurrentCell(0, 1);
    test::saveShot(screen, "backup_restore_" + lang);

    // Answering No restores nothing.
    messages->reply(QMessageBox::No);
    screen.Button2Click();
    // The only message is the question itself.
    EXPECT_EQ(messages->shown().size(), 1u);
    EXPECT_FALSE(ended);

    // A second program running: refused with its reason, and the session goes on.
    Connection(inst.companyConnection(1))
        .exec("UPDATE glm SET Glm_description = 'Changed' WHERE Glm_account = 1000");
    (*shared).Database1.scalar("SELECT 1");
    messages->clear();
    {
        test::OtherSession other(inst.systemConnection());
        messages->reply(QMessageBox::Yes);
        screen.Button2Click();
    }
    // The first message is the question answered with Yes, the second the refusal.
    ASSERT_EQ(messages->shown().size(), 2u);
    EXPECT_EQ(messages->shown()[1].kind, MessageKind::Error);
    EXPECT_TRUE(messages->shown()[1].text.contains(
        inLanguage(language, "another session is running", "une autre session est en cours")))
        << messages->shown()[1].text.toStdString();
    EXPECT_FALSE(ended);
    EXPECT_FALSE(screen.busy());
    EXPECT_TRUE(screen.Button2->isEnabled());
    // After a refusal the session must still have its company database open, since the user goes
    // on working.
    EXPECT_TRUE((*shared).Database1.isOpen());

    // Alone, the company comes back as it was backed up and the program ends.
    messages->clear();
    messages->reply(QMessageBox::Yes);
    screen.Button2Click();
    // mid(1) skips the question, leaving the two messages that follow a successful restore.
    EXPECT_EQ(messages->texts().mid(1),
              QStringList({inLanguage(language, "Restore Complete", "Restauration Terminé"),
                           inLanguage(language,
                                      "The application must be restarted to continue.  Please "
                                      "login again to start the application.",
                                      "L'application doit être redémarrer pour continuer.  Vous "
                                      "devez faire le login à nouveau pour démarrer "
                                      "l'application.")}));
    EXPECT_TRUE(ended);
    EXPECT_FALSE(screen.isVisible());
    // The session's connection to the company is closed, unlike after the refusal above.
    EXPECT_FALSE((*shared).Database1.isOpen());
    // The backup was made before the description was changed, so any other text shows that the old
    // row is back.
    EXPECT_NE(Connection(inst.companyConnection(1))
                  .scalar("SELECT Glm_description FROM glm WHERE Glm_account = 1000")
                  .toString(),
              "Changed");

    // The folder is offered again the next time.
    TBackup again;
    TranslateForm(&again, "backup" + lang);
    again.show();
    again.FormActivate();
    // A new window takes the folder from the settings in FormActivate.
    EXPECT_EQ(again.Edit1->text(), folder);
    // Compared as QDir, so that two spellings of the same path count as equal.
    EXPECT_EQ(QDir(again.listedFolder()), QDir(folder));
    test::saveShot(again, "backup_again_" + lang);
}

TEST_P(BackupScreen, MissingFolderAndEmptyFolderAreReported) {
    test::ScreenSession session(inst, language);
    ScriptedMessagesGuard messages;
    TBackup screen;
    screen.FormActivate();

    screen.Edit1->setText(folder + "/missing");
    screen.Button1Click();
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].kind, MessageKind::Error);
    EXPECT_TRUE(messages->shown()[0].text.contains(folder + "/missing"));
    EXPECT_FALSE(screen.busy());
    // The failed backup must not store its folder as the one to offer next time.
    EXPECT_TRUE(DefaultInfo(inst.settingsPath()).plain("backupdir").isEmpty());

    // A folder without backups: the Restore page says so and gives way to the Backup page.
    messages->clear();
    screen.Edit1->setText(folder);
    // Opening the Restore page lists the folder at once, so the message and the return to the
    // Backup page both happen inside this call.
    screen.PageControl1->setCurrentWidget(screen.TabSheet2);
    EXPECT_EQ(messages->texts(),
              QStringList{inLanguage(language, "There are no backup files to restore",
                                     "Il n'y a pas de fichier à restaurer")});
    EXPECT_EQ(screen.PageControl1->currentWidget(), screen.TabSheet1);
    EXPECT_FALSE(screen.Button2->isEnabled());
}

TEST_P(BackupScreen, CancelStopsAHungCopyAndTheScreenGoesOn) {
    test::ScreenSession session(inst, language);
    ScriptedMessagesGuard messages;
    TBackup screen;
    TranslateForm(&screen, "backup" + lang);
    screen.show();
    EXPECT_FALSE(screen.Button3->isVisible());
    // The database server does not answer: its pg_dump never ends.
    std::optional<test::HungProgram> hung(std::in_place, "pg_dump");
    const TBackup_dm::StepRunner run = screen.dm().stepRunner();
    // The step handed in is ignored and a copy with the hung pg_dump runs instead. It still goes
    // through the original runner, so the thread, the events and the cancel work as in a real
    // backup.
    screen.dm().setStepRunner([&](const std::function<void()>&) {
        run([&] {
            pgBackup(ConnectionString::parse(inst.systemConnection()), "torvanik",
                     folder + "/Main2024-5.bak");
        });
    });
    bool clicked = false;
    // Button1Click does not return while the copy hangs, so the click on Cancel has to come from a
    // timer, which fires only because the runner serves the window's events.
    QTimer::singleShot(300, &screen, [&] {
        EXPECT_TRUE(screen.busy());
        EXPECT_TRUE(screen.Button3->isVisible());
        EXPECT_FALSE(screen.Exit_btn->isEnabled());
        // A real mouse click reaches only a button that is shown and enabled, which calling its
        // handler would not prove; this is why the window is shown first.
        QTest::mouseClick(screen.Button3, Qt::LeftButton);
        clicked = true;
    });
    screen.Edit1->setText(folder);
    screen.Button1Click();
    hung.reset();
    // Proves that the timer ran, and with it the checks inside.
    EXPECT_TRUE(clicked);
    // One message in all: the cancel notice takes the place of "Backup Complete".
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_EQ(messages->shown()[0].kind, MessageKind::Error);
    EXPECT_EQ(messages->shown()[0].text,
              inLanguage(language, "The backup was cancelled; the files written before it stay.",
                         "La sauvegarde a été annulée; les fichiers écrits avant restent."));
    EXPECT_FALSE(screen.busy());
    EXPECT_FALSE(screen.Button3->isVisible());
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(DefaultInfo(inst.settingsPath()).plain("backupdir").isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Languages, BackupScreen, ::testing::Values(1, 2));

// A copy runs away from the window's thread while the window's events go on being served,
// and its failure reaches the screen as it was thrown.
TEST(BackupScreenSteps, WindowEventsFlowWhileAStepRunsAndFailuresComeBack) {
    TBackup screen;
    const TBackup_dm::StepRunner& run = screen.dm().stepRunner();
    QSemaphore served;
    QThread* stepThread = nullptr;
    // The timer can fire only when this thread handles events again, and that happens inside
    // run().
    QTimer::singleShot(0, [&] { served.release(); });
    // The step may use local variables by reference because run() returns only after the step has
    // ended; stepThread can be read safely after that.
    run([&] {
        stepThread = QThread::currentThread();
        // Waits for the timer of the window's thread; a blocked window never fires it.
        if (!served.tryAcquire(1, 10000))
            throw Error("the window's events were not served");
    });
    EXPECT_NE(stepThread, QThread::currentThread());
    // An exception that leaves a thread ends the program, so the runner has to catch it there and
    // throw it again in the caller's thread.
    EXPECT_THROW(run([] { throw Error("disk full"); }), Error);
}
