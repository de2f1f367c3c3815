/*
 * Walks through the program by itself and saves a picture of the windows it opens, once in each of
 * two languages. The work is a queue of steps in one shared Tour, filled before anything runs, and
 * timers start the steps one by one. Each step has to lead to a call of runNext, or the tour stops
 * there. The start dialogs are answered first, then the queue begins, and its last step writes the
 * list of pictures and ends the process.
 */
#include "app/screenshottour.h"

#include "app/startup.h"
#include "desktop/commands.h"
#include "desktop/desktopview.h"
#include "shell/mainmenu.h"
#include "shell/mainwindow.h"
#include "shell/modal.h"
#include "system/firstrunsetup.h"
#include "system/welcome.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace orvel {

namespace {

// Time for a window to appear and paint before its picture is taken.
constexpr int SettleMs = 700;

// Shared by the steps, which run from timers and cannot pass values to one another. Steps stay in
// the list after running; next is the index of the one to start next.
struct Tour {
    QString folder;
    QString suffix = QStringLiteral("en");
    QStringList saved;
    QList<std::function<void()>> steps;
    int next = 0;
    // The windows that were visible just before the current launch, used to recognise the new one.
    QSet<QWidget*> before;
};

Tour& tour() {
    static Tour t;
    return t;
}

void runNext() {
    Tour& t = tour();
    if (t.next >= t.steps.size())
        return;
    // The step is copied and next moved on before the delay starts, so a call made from within the
    // step picks up the following one: with next at 0, step 0 is scheduled and next becomes 1.
    auto step = t.steps.at(t.next++);
    QTimer::singleShot(SettleMs, qApp, [step] { step(); });
}

// The suffix is read when the picture is saved, so gl01 gives gl01_en.png in the first pass and
// gl01_fr.png in the second, without overwriting.
QString pathOf(const QString& name) {
    return QDir(tour().folder)
        .filePath(name + QLatin1Char('_') + tour().suffix + QStringLiteral(".png"));
}

// The whole screen, as a user sees it.
void saveScreen(const QString& name) {
    QApplication::processEvents();
    // A picture that cannot be grabbed or written is left out of the saved list, and the tour
    // carries on.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        if (screen->grabWindow(0).save(pathOf(name)))
            tour().saved << pathOf(name);
}

// One window.
void saveWindow(QWidget* window, const QString& name) {
    if (!window)
        return;
    QApplication::processEvents();
    if (window->grab().save(pathOf(name)))
        tour().saved << pathOf(name);
}

QSet<QWidget*> visibleWindows() {
    QSet<QWidget*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isWindow())
            out.insert(w);
    return out;
}

// The window a launch opened: a modal one, or the one visible now that was not before.
QWidget* openedWindow() {
    // A modal window is preferred because it blocks the others and must be closed first. If
    // several new plain windows are open, which one is found is not defined, as a QSet has no
    // order.
    if (QWidget* modal = QApplication::activeModalWidget())
        if (modal != LogoAppForm)
            return modal;
    for (QWidget* w : visibleWindows())
        if (!tour().before.contains(w) && w != LogoAppForm)
            return w;
    return nullptr;
}

void closeWindow(QWidget* window) {
    if (!window)
        return;
    // Rejecting a dialog ends its exec loop, so the open() call waiting in launchStep can return.
    if (auto* dialog = qobject_cast<QDialog*>(window))
        dialog->reject();
    window->close();
}

QString captionOf(const QString& code) {
    QAction* item = commandItem(LogoAppForm->MainMenu, code);
    return item ? GetCaptionFromBtn(item->text()) : code;
}

// A launch step: the picture of what opens is taken, the window closed, the tour goes on.
// A modal window is answered from inside its own loop.
void launchStep(const QString& name, const std::function<void()>& open) {
    // The picture timer is set before open() is called, because open() may not return until a
    // modal window closes. If no window appears, saving and closing do nothing and the next step
    // still follows.
    tour().steps << [name, open] {
        tour().before = visibleWindows();
        QTimer::singleShot(SettleMs * 2, qApp, [name] {
            QWidget* window = openedWindow();
            saveWindow(window, name);
            closeWindow(window);
            runNext();
        });
        open();
    };
}

// Called twice, once per language, and appends the same steps each time.
void addScreens() {
    for (const char* code :
         {"gl01",   "gl03", "gl04",    "gl08",   "gl09",  "gl15",  "gl22", "gl23", "ar01",
          "ar02",   "ar03", "arterms", "arterr", "iv01",  "iv14",  "iv15", "iv16", "ut02",
          "ut03",   "ut06", "ut07",    "ut13",   "mcomp", "ar05f", "gl20", "gl25", "gl12",
          "gl07",   "glfs", "iv02f",   "gl16",   "ar05",  "fa01",  "gl18", "ap01", "ap02",
          "apterr", "ar08", "cf01",    "iv08",   "iv10",  "iv12",  "iv07", "iv09", "gl10",
          "ar06",   "ar15", "ap04",    "ut08",   "iv04",  "iv06",  "iv18", "iv19", "iv20",
          "ar07",   "ar04", "ap09",    "fa020",  "fa02",  "ap05",  "ap11", "cf02", "cf12",
          "cf07",   "ar11", "ar14",    "ar17",   "gl14",  "ap06",  "ap03", "ut11", "apundo",
          "undoar", "fa03", "repair",  "fa16",   "fa06",  "fa07",  "fa11", "fa25", "fa13",
          "fa14",   "fa05", "cf03",    "cf04",   "cf05",  "cf11",  "gl19", "ar09", "ap07",
          "iv05",   "fa15", "cf08",    "iv11",   "ar10",  "ap13",  "cf06", "fa04"}) {
        const QString c = QString::fromLatin1(code);
        // The caption is looked up when the step runs, so the second pass uses the menu texts of
        // the language chosen by then.
        launchStep(c, [c] { LogoAppForm->ExecuteOption(c, captionOf(c)); });
    }
    // The layout designers open on their format chooser and page dialog: both are pictured and
    // accepted, then the designer itself is pictured.
    for (const char* code : {"ut09", "ut10", "ut12"}) {
        const QString c = QString::fromLatin1(code);
        launchStep(c, [c] {
            // Holds the scripted answers in order, chooser first and page dialog second. For ut09
            // this gives ut09_chooser, ut09_page and then ut09 for the designer itself.
            auto guard = std::make_shared<ScriptedDialogsGuard>();
            for (const char* part : {"_chooser", "_page"})
                guard->answer([c, part](QDialog& d) {
                    d.adjustSize();
                    saveWindow(&d, c + QLatin1String(part));
                    d.accept();
                    return int(QDialog::Accepted);
                });
            LogoAppForm->ExecuteOption(c, captionOf(c));
            // The empty timer callback keeps the guard alive for another 700 ms after
            // ExecuteOption returns, so the answers are not withdrawn at once.
            QTimer::singleShot(SettleMs, qApp, [guard] {});
        });
    }
    // The Tools entries: the Tools menu maintenance and the backup.
    for (const char* pgm : {"mtools", "Backup"}) {
        const QString p = QString::fromLatin1(pgm);
        launchStep(p, [p] {
            // The entry is matched by object name, which does not change with the language.
            // Without the menu the list is empty and nothing is triggered.
            QMenu* tools = LogoAppForm->MainMenu->findChild<QMenu*>(QStringLiteral("Accessories1"));
            for (QAction* a : tools ? tools->actions() : QList<QAction*>())
                if (a->objectName() == p)
                    a->trigger();
        });
    }
    launchStep(QStringLiteral("about"), [] { showAboutBox(); });
    launchStep(QStringLiteral("contact"), [] { showContactUs(); });
}

// The first-run setup and the welcome dialog are answered as a new user would, one page at a
// time, each page saved.
void answerStartDialogs() {
    auto* timer = new QTimer(qApp);
    auto page = std::make_shared<int>(0);
    // Handles at most one page per tick. The timer keeps firing inside the dialogs' own modal
    // loops, which is what lets it press their buttons.
    QObject::connect(timer, &QTimer::timeout, qApp, [timer, page] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* wizard = qobject_cast<TfrmDefaultInfo*>(modal)) {
            saveWindow(wizard, QStringLiteral("setup%1").arg(++*page));
            QWidget* current = wizard->pcMain->currentWidget();
            if (current == wizard->tsInOrNotInCanada) {
                wizard->Edit1->setText(QStringLiteral("Maple Leaf Supplies Ltd"));
                // Saved again under the same number, so the picture with the company name filled
                // in replaces the empty one.
                saveWindow(wizard, QStringLiteral("setup%1").arg(*page));
                wizard->btnNext1->click();
            } else if (current == wizard->tsWhichProv) {
                wizard->btnNext2->click();
            } else if (current == wizard->tsTaxInfo) {
                wizard->btnNext3->click();
            } else if (current == wizard->tsCurrencyInfo) {
                wizard->btnNext4->click();
            } else {
                wizard->btnClose->click();
            }
        } else if (auto* welcome = qobject_cast<TfrmWelcome*>(modal)) {
            saveWindow(welcome, QStringLiteral("welcome"));
            welcome->btnNo->click();
        } else if (orvelActivated() && !modal) {
            // Reached once the program is active and no modal window is left. The timer must stop
            // here, or further ticks would start extra steps in parallel.
            timer->stop();
            timer->deleteLater();
            runNext();
        }
    });
    timer->start(SettleMs);
}

} // namespace

void startScreenshotTour(const QString& folder) {
    Tour& t = tour();
    t.folder = folder;
    QDir().mkpath(folder);
    t.steps << [] {
        saveScreen(QStringLiteral("desktop"));
        runNext();
    };
    addScreens();
    t.steps << [] {
        // The language box at the bottom of the desktop, as a user switches it.
        TDesktopView* desktop = orvelDesktop();
        QComboBox* box = desktop ? desktop->MyLanguageComboBox : nullptr;
        if (box && box->count() > 1) {
            const int french = box->findText(QString::fromUtf8("Français"));
            // setCurrentIndex does not emit activated, which Qt keeps for choices made by the
            // user, so the signal is sent by hand. If the name is not found, the second entry is
            // taken.
            box->setCurrentIndex(french >= 0 ? french : 1);
            emit box->activated(box->currentIndex());
        }
        // Changed even when there was no language box to switch, so the second pass does not
        // overwrite the first.
        tour().suffix = QStringLiteral("fr");
        runNext();
    };
    t.steps << [] {
        saveScreen(QStringLiteral("desktop"));
        runNext();
    };
    addScreens();
    t.steps << [] {
        QFile list(QDir(tour().folder).filePath(QStringLiteral("pictures.txt")));
        if (list.open(QIODevice::WriteOnly | QIODevice::Truncate))
            list.write((tour().saved.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        // Closed explicitly because _Exit runs no destructors, and buffered text would be lost.
        list.close();
        std::fprintf(stderr, "orvel: %d pictures in %s\n", int(tour().saved.size()),
                     qPrintable(tour().folder));
        std::fflush(stderr);
        // The tour leaves no state worth an exit dialog: the installation is thrown away.
        std::_Exit(0);
    };
    // Started last, when the queue is complete, as runNext simply returns if it finds no step.
    answerStartDialogs();
}

} // namespace orvel
