/*
 * Checks what module windows and dialogs have in common: the error log, exception handling, status
 * bar, F10 printing, skin, key navigation and window actions. Each test but the last opens a
 * SessionFixture, which supplies the user, company and language that the expected texts depend on.
 * Answers to messages and modal dialogs are set up before the call that raises them, since that
 * call does not return until they are answered. Tests that move the focus first show an active
 * window.
 */
#include "forms/actionmap.h"
#include "forms/exceptionlog.h"
#include "forms/skin.h"
#include "forms/tests/formstestutil.h"
#include "forms/veltmain.h"
#include "forms/widgets.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "report/engine.h"
#include "testsupport/values.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <vector>

using namespace orvel;

TEST(ErrorsLog, FirstEntryCreatesTheFileWithItsHeaderAndAnEmptyCaption) {
    test::SessionFixture session;
    ScriptedMessagesGuard messages;
    const QDateTime t(QDate(2024, 3, 5), QTime(7, 8, 9));
    ASSERT_TRUE(appendErrorLogEntry("Division by zero", t));
    const QString stamp = formatLogTime(t);
    // 5 March 2024 is a Tuesday, day 2 for QLocale, which counts from Monday as 1. The time is
    // passed in, so the stamp does not depend on when the test runs.
    EXPECT_EQ(stamp, QLocale::system().dayName(2) + " " + QLocale::system().monthName(3) +
                         " 05, 2024 @07:08:09");
    // Four lines, each ended by CR LF; no command launched yet: nothing between the dashes.
    EXPECT_EQ(session.logLines(), (QStringList{"Created:  " + stamp, "", "",
                                               stamp + " - ADM -  - Division by zero", ""}));

    // The caption between the dashes is taken from this global at the time the entry is written.
    ModuleLink.pgmName = "Customer maintenance";
    ASSERT_TRUE(appendErrorLogEntry("Second", t));
    // Index 4 was the empty end of the file and is now the blank line before the second entry. The
    // header is not written again.
    EXPECT_EQ(session.logLines().mid(4),
              (QStringList{"", stamp + " - ADM - Customer maintenance - Second", ""}));
}

TEST(ErrorsLog, LogExceptionLogsAsksAndShowsTheMessageOnYes) {
    test::SessionFixture session;
    ScriptedMessagesGuard messages;
    // The reply and the modal callback must both be in place first: the question and the error
    // dialog are run inside LogException.
    messages->reply(QMessageBox::Yes);
    QString shown;
    test::onNextModal([&](QDialog* d) {
        EXPECT_EQ(d->objectName(), "frmErr");
        shown = d->findChild<QPlainTextEdit*>("memErr")->toPlainText();
    });
    LogException(std::make_exception_ptr(Error("Key violation")));
    EXPECT_EQ(shown, "Key violation");
    EXPECT_EQ(messages->texts(),
              QStringList{"An error has ocurred.  Would you like to view the error message?"});
    const QStringList lines = session.logLines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[3].endsWith(" - ADM -  - Key violation")) << lines[3].toStdString();
}

TEST(ErrorsLog, TheAbortExceptionIsLoggedEmptyAndAsksNothing) {
    test::SessionFixture session;
    ScriptedMessagesGuard messages;
    LogException(std::make_exception_ptr(Abort()));
    // The abort still leaves an entry, but without message text and without the question whether
    // to view it.
    EXPECT_TRUE(messages->shown().empty());
    const QStringList lines = session.logLines();
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[3].endsWith(" - ADM -  - ")) << lines[3].toStdString();
}

TEST(ErrorsLog, AnUnwritableLogSaysSoAndNothingElse) {
    test::SessionFixture session(2);
    // Points the module at a folder whose parent does not exist, so the log file cannot be
    // created. The session is a French one, which is why the expected message is French.
    ModuleLink.pgmdrive = QDir(session.folder()).filePath("missing/bin");
    ScriptedMessagesGuard messages;
    LogException(std::make_exception_ptr(Error("Boom")));
    // The list holds this one text, so the usual question whether to view the error must not be
    // asked as well.
    EXPECT_EQ(messages->texts(),
              QStringList{"Une erreur s'est produite lors de l'écriture du journal des erreurs."});
}

TEST(ApplicationHandler, WithoutAHandlerTheMessageIsShownAndTheAbortIsSilent) {
    test::SessionFixture session;
    ScriptedMessagesGuard messages;
    // The handler belongs to the whole process, and a window of an earlier test may have installed
    // one. Clearing it makes the result independent of the order of tests.
    clearApplicationExceptionHandler();
    runGuarded([] { throw Error("Plain failure"); });
    runGuarded([] { throw Abort(); });
    EXPECT_EQ(messages->texts(), QStringList{"Plain failure"});
    EXPECT_TRUE(session.logLines().isEmpty());

    // A module window installs the log as the handler.
    TfrmVeltMain window;
    runGuarded([] { throw Abort(); });
    // The same abort that passed without a trace above now leaves one entry, which makes five
    // parts in a new log.
    EXPECT_EQ(session.logLines().size(), 5);
}

TEST(BaseForms, StatusBarShowsCompanyUserAndVersion) {
    test::SessionFixture session;
    TfrmVeltMain window;
    EXPECT_EQ(window.StatusBar1->objectName(), "StatusBar1");
    EXPECT_EQ(window.StatusBar1->panelText(0), "1-Demo Company");
    EXPECT_EQ(window.StatusBar1->panelText(1), "Administrator");
    EXPECT_TRUE(window.StatusBar1->panelText(2).contains(
        QRegularExpression("^Version \\d+\\.\\d+\\.\\d+\\.\\d+$")))
        << window.StatusBar1->panelText(2).toStdString();
    EXPECT_FALSE(window.StatusBar1->isSizeGripEnabled());

    // A bar with just two panels must be left as it is: the first keeps its text and the second
    // stays empty, instead of company and user filling the two that exist.
    TStatusBar two({100, 100});
    two.setPanelText(0, "a");
    InitModuleStatusBar(&two, ModuleLink);
    EXPECT_EQ(two.panelText(0), "a");
    EXPECT_EQ(two.panelText(1), "");

    // The second argument is the number of version parts: 2 gives one dot, 0 gives the full
    // version. A file without version information gives an empty text.
    EXPECT_EQ(GetFileVersionString(QCoreApplication::applicationFilePath(), 2).count('.'), 1);
    EXPECT_EQ(GetFileVersionString(QCoreApplication::applicationFilePath(), 0),
              GetAppVersionString());
    EXPECT_EQ(GetFileVersionString("/bin/sh", 4), "");
}

// F10 prints the window like every print: without a printer the print dialog, where a PDF
// file can be chosen; a cancelled dialog prints nothing and says nothing.
TEST(BaseForms, F10PrintsTheWindowToAPdfFileWithoutAnyPrinter) {
    test::SessionFixture session;
    ScriptedMessagesGuard messages;
    // Without a session printer the print has to go through the chooser. MainLink is global, so
    // the scope guard puts the printer back however the test ends.
    const QString sessionPrinter = std::exchange(MainLink.printer, QString());
    const auto restore = qScopeGuard([&] { MainLink.printer = sessionPrinter; });
    QTemporaryDir dir;
    const QString file = dir.filePath("window.pdf");
    bool choose = false;
    int asked = 0;
    // Stands in for the print dialog. It names the file even when it returns false, so the missing
    // file after the first F10 shows that the returned value alone stops the print.
    report::PrintChooserGuard chooser([&](QPrinter& printer, QWidget*) {
        ++asked;
        printer.setOutputFileName(file);
        return choose;
    });
    TfrmVeltMain window;
    window.resize(500, 300);
    QTest::keyClick(&window, Qt::Key_F10);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(messages->texts().isEmpty());

    choose = true;
    QTest::keyClick(&window, Qt::Key_F10);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(messages->texts(), QStringList{"The PDF file was written: " + file});
    EXPECT_EQ(test::pdfText(file).count('\f'), 1) << "one page";
}

TEST(BaseForms, SkinColourAndTranslucency) {
    test::SessionFixture session;
    // This is a copy, not a reference, so the assignment further down can restore the shared
    // values for later tests.
    SkinOptions saved = skinOptions();
    skinOptions().Options_Form_Color = QColor(10, 20, 30);
    skinOptions().Options_Alpha = 200;
    // The window takes the skin while it is constructed, so the values are set before it, and the
    // change to 255 needs a second window.
    TfrmVeltMain translucent;
    EXPECT_EQ(translucent.palette().color(QPalette::Window), QColor(10, 20, 30));
    EXPECT_NEAR(translucent.windowOpacity(), 200 / 255.0, 0.01);
    skinOptions().Options_Alpha = 255;
    TfrmVeltMain opaque;
    EXPECT_DOUBLE_EQ(opaque.windowOpacity(), 1.0);
    skinOptions() = saved;

    // A white pixel leaves the colour, a black one takes 255 from every channel.
    QImage picture(2, 1, QImage::Format_RGB32);
    picture.setPixel(0, 0, qRgb(255, 255, 255));
    picture.setPixel(1, 0, qRgb(0, 0, 0));
    // For white the inverted grey is 0 and nothing is subtracted; for black it is 255, and 200 -
    // 255, 150 - 255 and 100 - 255 all stop at 0.
    const QImage out = skinCompose(picture, QColor(200, 150, 100));
    EXPECT_EQ(QColor(out.pixel(0, 0)), QColor(200, 150, 100)); // the weights sum to 256
    EXPECT_EQ(QColor(out.pixel(1, 0)), QColor(0, 0, 0));
}

namespace {
// A module window with edits (one without a tab stop), a memo and a grid.
class NavigationWindow : public TfrmVeltMain {
public:
    NavigationWindow() {
        auto* central = new QWidget(this);
        auto* layout = new QVBoxLayout(central);
        for (const char* name : {"Edit1", "Edit2", "Edit3", "Edit4"}) {
            auto* e = new QLineEdit(central);
            e->setObjectName(name);
            layout->addWidget(e);
            edits << e;
        }
        // Edit3 can still be clicked but is no longer a tab stop, so moving by keys has to jump
        // over it.
        edits[2]->setFocusPolicy(Qt::ClickFocus);
        memo = new QPlainTextEdit(central);
        layout->addWidget(memo);
        grid = new QTableWidget(2, 2, central);
        layout->addWidget(grid);
        setCentralWidget(central);
    }
    // Counts F1 and passes each key on to the base class, the accepted F1 included, so the window
    // keys handled there keep working.
    void FormKeyDown(QKeyEvent* key) override {
        if (key->key() == Qt::Key_F1) {
            ++helpPressed;
            key->accept();
        }
        TfrmVeltMain::FormKeyDown(key);
    }
    QList<QLineEdit*> edits;
    QPlainTextEdit* memo;
    QTableWidget* grid;
    int helpPressed = 0;
};
} // namespace

TEST(BaseForms, EnterAndArrowsMoveBetweenControlsButNotInMemosAndGrids) {
    test::SessionFixture session;
    NavigationWindow w;
    ASSERT_TRUE(test::showActive(&w));
    w.edits[0]->setFocus();
    // Each key goes to whichever control has the focus, so the steps form a chain: Enter from
    // Edit1 to Edit2, Down past Edit3 to Edit4, Up back to Edit2.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.edits[1]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // Edit3 has no tab stop
    EXPECT_EQ(QApplication::focusWidget(), w.edits[3]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), w.edits[1]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    // A key pressed in a box must reach the window's handler, and reach it just once.
    EXPECT_EQ(w.helpPressed, 1);

    w.memo->setFocus();
    QTest::keyClicks(w.memo, "ab");
    QTest::keyClick(w.memo, Qt::Key_Return);
    QTest::keyClicks(w.memo, "c");
    EXPECT_EQ(QApplication::focusWidget(), w.memo);
    // The line break shows that the memo used Enter as text instead of giving up the focus.
    EXPECT_EQ(w.memo->toPlainText(), "ab\nc");

    w.grid->setFocus();
    w.grid->setCurrentCell(0, 0);
    QTest::keyClick(w.grid, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), w.grid);
    // The grid used Down for its own current row, from 0 to 1, while the focus stayed in it.
    EXPECT_EQ(w.grid->currentRow(), 1);

    w.edits[0]->setFocus();
    QTest::keyClick(w.edits[0], Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w.isVisible());
}

namespace {
// A window on no screen base: F1 through its actions, F2 its own key on the first box, and
// Delete an action it switches off.
class ActionKeysWindow : public TfrmVeltMain {
public:
    ActionKeysWindow() {
        auto* central = new QWidget(this);
        auto* layout = new QVBoxLayout(central);
        // emplace_back returns the new element, so each box is stored and laid out in one step;
        // the central widget owns it.
        for (int i = 0; i < 2; ++i)
            layout->addWidget(edits.emplace_back(new QLineEdit(central)));
        setCentralWidget(central);
        registerMaintenanceKeys(windowActions());
        windowActions().connect(ScreenAction::Help, [this] { ++help; });
        windowActions().connect(ScreenAction::Delete, [this] { ++deleted; });
        // The handler stays connected while the action is off, so the test can show the key going
        // to the text box first and to the handler once the action is on again.
        windowActions().setEnabled(ScreenAction::Delete, false);
        // The result decides what happens to the key: true ends its handling, false leaves it to
        // the window's actions and then to the window keys. F2 therefore counts just while the
        // first box has the focus.
        setScreenKey([this](QKeyEvent* key) {
            if (key->key() != Qt::Key_F2 || !edits[0]->hasFocus())
                return false;
            ++listed;
            return true;
        });
    }
    // firstActivation answers true the first time only, so the returned count stays at 1 however
    // often this is called.
    int activate() {
        if (firstActivation())
            ++activations;
        return activations;
    }
    using TfrmVeltMain::isActivated;
    std::vector<QLineEdit*> edits;
    int help = 0, listed = 0, deleted = 0, activations = 0;
};

// The same actions on the dialog base, with one handler to show that keys reach a dialog's own
// action map too.
class ActionKeysDialog : public TfrmSubVeltMain {
public:
    ActionKeysDialog() {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edit = new QLineEdit(this));
        registerMaintenanceKeys(windowActions());
        windowActions().connect(ScreenAction::Save, [this] { ++saved; });
    }
    QLineEdit* edit;
    int saved = 0;
};
} // namespace

TEST(BaseForms, AWindowOnNoBaseRunsItsOwnKeysThenItsActionsThenTheWindowKeys) {
    test::SessionFixture session;
    ActionKeysWindow w;
    ASSERT_TRUE(test::showActive(&w));
    w.edits[0]->setFocus();
    QTest::keyClick(w.edits[0], Qt::Key_F2);
    QTest::keyClick(w.edits[0], Qt::Key_F1);
    EXPECT_EQ(w.listed, 1);
    EXPECT_EQ(w.help, 1);
    // Up has no handler and Delete is off: both keep their ordinary meaning.
    w.edits[0]->setText("ab");
    // With the cursor before the a, an ordinary Delete turns "ab" into "b", which proves that the
    // key reached the box.
    w.edits[0]->setCursorPosition(0);
    QTest::keyClick(w.edits[0], Qt::Key_Delete);
    EXPECT_EQ(w.edits[0]->text(), "b");
    EXPECT_EQ(w.deleted, 0);
    QTest::keyClick(w.edits[0], Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.edits[1]);
    QTest::keyClick(w.edits[1], Qt::Key_F2); // not its own key on the second box
    EXPECT_EQ(w.listed, 1);
    QTest::keyClick(w.edits[1], Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), w.edits[0]);
    w.windowActions().setEnabled(ScreenAction::Delete, true);
    QTest::keyClick(w.edits[0], Qt::Key_Delete);
    EXPECT_EQ(w.deleted, 1);
    // The text is unchanged, so a key taken by an action is not delivered to the box as well.
    EXPECT_EQ(w.edits[0]->text(), "b");

    // The first activation runs once however often it is asked for.
    EXPECT_FALSE(w.isActivated());
    EXPECT_EQ(w.activate(), 1);
    EXPECT_EQ(w.activate(), 1);
    EXPECT_TRUE(w.isActivated());

    ActionKeysDialog d;
    ASSERT_TRUE(test::showActive(&d));
    d.edit->setFocus();
    QTest::keyClick(d.edit, Qt::Key_F7);
    EXPECT_EQ(d.saved, 1);
    // Save ran through F7 and must not have closed the dialog.
    EXPECT_TRUE(d.isVisible());
}

// A window on no screen base with actions of its own (Help always, Save while editing).
class ActionWindow : public TfrmVeltMain {
public:
    ActionWindow() {
        edit = new QLineEdit(this);
        setCentralWidget(edit);
        registerMaintenanceKeys(windowActions());
        windowActions().connect(ScreenAction::Help, [this] { ++helps; });
        windowActions().connect(ScreenAction::Save, [this] { ++saves; });
        // The condition reads the member when it is asked, so the test can simply set editing to
        // true between two presses of F7 without telling the window.
        windowActions().setEnabledWhen(ScreenAction::Save, [this] { return editing; });
    }
    void FormActivate() {
        if (firstActivation())
            ++activations;
    }
    QLineEdit* edit;
    bool editing = false;
    int helps = 0, saves = 0, activations = 0;
};

TEST(BaseForms, AWindowsActionsRunBeforeItsOwnKeysAndItActivatesOnce) {
    test::SessionFixture session;
    ActionWindow w;
    ASSERT_TRUE(test::showActive(&w));
    w.edit->setFocus();
    QTest::keyClick(w.edit, Qt::Key_F1);
    EXPECT_EQ(w.helps, 1);
    QTest::keyClick(w.edit, Qt::Key_F7); // not editing: no save
    EXPECT_EQ(w.saves, 0);
    w.editing = true;
    QTest::keyClick(w.edit, Qt::Key_F7);
    EXPECT_EQ(w.saves, 1);
    // Typing goes to the box; a key of no action is the window's own (Ctrl+Q closes).
    QTest::keyClicks(w.edit, "ab");
    EXPECT_EQ(w.edit->text(), "ab");
    // Called directly, twice, to show that the work guarded by firstActivation is done once.
    w.FormActivate();
    w.FormActivate();
    EXPECT_EQ(w.activations, 1);
    QTest::keyClick(w.edit, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w.isVisible());
}

TEST(BaseForms, DialogsMoveOneStepAndWhichDocumentOffersTwoChoices) {
    test::SessionFixture session(2);
    Twhich_rep_frm dialog;
    EXPECT_EQ(dialog.windowTitle(), "Quel document");
    EXPECT_EQ(dialog.RadioGroup1->itemIndex(), 0);
    EXPECT_EQ(dialog.RadioGroup1->items(), (QStringList{"Achat", "Bon de commande"}));
    // The dialog itself offers just a radio group, so two boxes are added to its layout to have
    // something to move between.
    auto* a = new QLineEdit(&dialog);
    auto* b = new QLineEdit(&dialog);
    dialog.layout()->addWidget(a);
    dialog.layout()->addWidget(b);
    ASSERT_TRUE(test::showActive(&dialog));
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), b);
    EXPECT_TRUE(dialog.isVisible()); // Enter moved on instead of closing the dialog
    QTest::keyClick(b, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), a);
}

TEST(DatePickers, TakeTheProgramDateFormat) {
    QWidget form;
    auto* picker = new QDateEdit(&form);
    // The program writes the month as mm, which means minutes in a Qt format, so it has to become
    // MM. The picker is found as a child of the form and must exist before the call.
    InitDatePickers(&form, "dd/mm/yyyy");
    EXPECT_EQ(picker->displayFormat(), "dd/MM/yyyy");
}
