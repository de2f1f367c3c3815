/*
 * Checks the shared windows: the error window raised by a failing guarded database call, its texts
 * by language, the colours of the finished notice, and the room given to labels. A modal window
 * blocks its caller, so a watcher is set first; it copies the window's texts into a Shown record
 * and the window is then closed. Each test starts with a SessionFixture, because the windows take
 * their language from the session records.
 */
#include "forms/errorform.h"
#include "forms/exceptionlog.h"
#include "forms/skin.h"
#include "forms/tests/formstestutil.h"
#include "forms/veltmain.h"
#include "forms/widgets.h"
#include "foundation/connection.h"
#include "platform/messages.h"
#include "testsupport/testdb.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace orvel;

namespace {
// Holds copies of the texts, so they can be checked after the window has closed.
struct Shown {
    int times = 0;
    QString category, code, message;
};
// Serves one window only and must be called before the code that opens it. The record is held by
// reference, so it has to outlive that window.
void watchErrorWindow(Shown& shown) {
    test::onNextModal([&shown](QDialog* d) {
        ++shown.times;
        auto* form = qobject_cast<TErrorForm*>(d);
        // On failure this leaves only the callback; onNextModal() still closes the dialog, so the
        // test does not hang.
        ASSERT_NE(form, nullptr);
        shown.category = form->ErrCat->text();
        shown.code = form->ErrCode->text();
        shown.message = form->ErrMess->toPlainText();
    });
}
} // namespace

TEST(TransactionGuard, AFailingCommitShowsTheErrorOnceAndAbortsLeavingNoRows) {
    test::SessionFixture session;
    test::TestServer server;
    ScriptedMessagesGuard messages;
    Connection::createCatalog(server.connectionString("Vorn1"));
    Connection db(server.connectionString("Vorn1"));
    db.exec("CREATE TABLE posting (amount INT)");

    // A part of the work failed and rolled back its own part: the commit must fail.
    guardedBegin(db);
    db.exec("INSERT INTO posting VALUES (1)");
    // The inner begin and rollback spoil the outer transaction, though the outer one is still open
    // when guardedCommit() is called.
    db.begin();
    db.rollback();
    Shown shown;
    watchErrorWindow(shown);
    EXPECT_THROW(guardedCommit(db), Abort);
    EXPECT_EQ(shown.times, 1);
    EXPECT_EQ(shown.category, "xxxxx");
    EXPECT_EQ(shown.code, "xxxxx");
    EXPECT_FALSE(shown.message.isEmpty());
    EXPECT_EQ(ErrorResult(), 2);
    // The failed commit also ended the transaction, and the row with amount 1 went with it.
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM posting").toInt(), 0);

    // The abort reaches the module window's handler: logged with an empty message, and the
    // user is not asked about a message that was already shown.
    setApplicationExceptionHandler(&LogException);
    // The first watcher was used up by the first window, so the second failure needs its own.
    Shown again;
    watchErrorWindow(again);
    runGuarded([&] { guardedCommit(db); }); // a commit without a transaction fails too
    EXPECT_EQ(again.times, 1);
    EXPECT_TRUE(messages->shown().empty());
    // The log is split at line breaks, so a break at the end of the file adds an empty last item
    // to the count.
    const QStringList lines = session.logLines();
    ASSERT_EQ(lines.size(), 5);
    // ADM is the user set by SessionFixture; nothing follows the last dash because the message is
    // empty.
    EXPECT_TRUE(lines[3].endsWith(" - ADM -  - "));

    // A working call runs once and shows nothing.
    guardedBegin(db);
    db.exec("INSERT INTO posting VALUES (2)");
    guardedCommit(db);
    // Only the row with amount 2 is there, so the connection works again after both failures and
    // the first insert did not come back.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM posting").toInt(), 1);
}

TEST(ErrorWindow, ShowsItsTextsInTheSessionLanguage) {
    test::SessionFixture session(2);
    // Built after the session, since the constructor already sets the French title and button
    // text.
    TErrorForm form;
    EXPECT_EQ(form.windowTitle(), "Erreur");
    EXPECT_EQ(form.Button1->text(), "Fermer");
    Shown shown;
    watchErrorWindow(shown);
    form.ShowError("cat", "42", "Le disque est plein.");
    EXPECT_EQ(shown.times, 1);
    EXPECT_EQ(shown.message, "Le disque est plein.");
    EXPECT_EQ(shown.code, "42");
}

TEST(FinishedNotice, PanelAndLabelsTakeTheMessageColours) {
    test::SessionFixture session;
    // skinOptions() gives access to shared settings, so a copy is kept and put back at the end for
    // the tests that follow.
    SkinOptions saved = skinOptions();
    skinOptions().Options_Msg_Color = QColor(1, 2, 3);
    skinOptions().Options_Msg_Font_Color = QColor(250, 250, 250);
    TFinished_dlg dialog;
    // Shape1 starts hidden, even relative to its dialog, and is revealed by showing the dialog.
    EXPECT_FALSE(dialog.Shape1->isVisibleTo(&dialog));
    dialog.show();
    EXPECT_TRUE(dialog.Shape1->isVisible());
    EXPECT_EQ(dialog.Label1->text(), "Procedure has completed.");
    EXPECT_EQ(dialog.Label2->text(), "Click Ok to continue.");
    for (QLabel* l : {dialog.Label1, dialog.Label2}) {
        EXPECT_EQ(l->palette().color(QPalette::Window), QColor(1, 2, 3));
        EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(250, 250, 250));
    }
    // Looks at the painted result, not just the palette. Shape1's geometry is relative to its
    // parent, so the parent's position is added to find its centre in the picture.
    const QImage shot = dialog.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(dialog.Shape1->geometry().center() +
                                dialog.Shape1->parentWidget()->pos())),
              QColor(1, 2, 3));
    skinOptions() = saved;
}

TEST(SharedWindows, AreWholeInBothLanguages) {
    for (int language : {1, 2}) {
        // Made anew for each language before any window, and destroyed after them at the end of
        // the round.
        test::SessionFixture session(language);
        const QString suffix = language == 1 ? "_en" : "_fr";
        TErrorForm error;
        error.ErrCat->setText("xxxxx");
        error.ErrCode->setText("xxxxx");
        error.ErrMess->setPlainText(language == 1 ? "Cannot commit the transaction: disk full"
                                                  : "Impossible de valider la transaction");
        error.show();
        test::saveShot(error, "error_window" + suffix);
        TFinished_dlg finished;
        finished.show();
        test::saveShot(finished, "finished" + suffix);
        TfrmErr viewer;
        viewer.memErr->setPlainText("Key violation");
        viewer.show();
        test::saveShot(viewer, "error_log_viewer" + suffix);
        Twhich_rep_frm which;
        which.show();
        test::saveShot(which, "which_document" + suffix);
        // Nothing is cut: every label gets at least the width its text needs.
        for (QWidget* w : std::initializer_list<QWidget*>{&error, &finished, &viewer, &which})
            for (QLabel* l : w->findChildren<QLabel*>())
                if (l->isVisible() && !l->wordWrap()) {
                    // Labels that wrap are left out because they may be narrower than their text
                    // and go on to another line.
                    EXPECT_GE(l->width(), l->sizeHint().width())
                        << w->objectName().toStdString() << " " << l->text().toStdString();
                }
    }
}
