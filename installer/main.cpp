/*
 * Turns the command line into one installer run, shown either in a window or as text. The
 * arguments first decide which application object is built, then are parsed into an Options value,
 * and an Installer made from it runs with TextProgress or TForm1 as its Progress. The exit code is
 * 0 when the run returns, 1 when it throws orvel::Error and 2 for a wrong number of positional
 * arguments.
 */
#include "installer/installer.h"
#include "installer/statuswindow.h"
#include "platform/error.h"
#include "platform/messages.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QInputDialog>
#include <QTextStream>
#include <QTimer>
#include <memory>

using namespace orvel;

int main(int argc, char** argv) {
    // The raw arguments are searched by hand because the application object must exist before
    // parser.process() can run, and its class depends on this answer. QApplication needs a
    // display, which a headless run may not have.
    const bool headless = [&] {
        for (int i = 1; i < argc; ++i)
            if (qstrcmp(argv[i], "--headless") == 0)
                return true;
        return false;
    }();
    std::unique_ptr<QCoreApplication> app;
    if (headless)
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("brennet"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates the system, language and first company databases of an Orvel installation."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("headless"), QStringLiteral("No window: progress as text.")});
    parser.addOption(
        {QStringLiteral("start-over"),
         QStringLiteral("Replace the databases of an existing installation, destroying "
                        "every company in them (asks for the name of company 1).")});
    parser.addOption({QStringLiteral("upgrade"),
                      QStringLiteral("Bring the databases of an existing installation, made by "
                                     "an earlier version, to this version.")});
    parser.addOption({QStringLiteral("workstation"),
                      QStringLiteral("Use databases another workstation installed: make only this "
                                     "workstation's own files.")});
    parser.addPositionalArgument(QStringLiteral("settings"),
                                 QStringLiteral("Path of Defaultinfo.txt."));
    // Handles --help and unknown options itself by ending the process, so the code below sees only
    // options it knows.
    parser.process(*app);
    if (parser.positionalArguments().size() != 1) {
        QTextStream(stderr) << parser.helpText();
        return 2;
    }
    installer::Options options{parser.positionalArguments().first(),
                               parser.isSet(QStringLiteral("start-over")),
                               parser.isSet(QStringLiteral("upgrade")),
                               parser.isSet(QStringLiteral("workstation")),
                               {}};

    if (headless) {
        // The question on the error stream, the answer read from standard input (none at its
        // end, which refuses).
        options.confirmDestroy = [](const QString& question) {
            QTextStream(stderr) << question << ' ' << Qt::flush;
            return QTextStream(stdin).readLine();
        };
        installer::TextProgress progress;
        try {
            installer::Installer(options, progress).run();
        } catch (const Error& e) {
            QTextStream(stderr) << e.message() << Qt::endl;
            return 1;
        }
        QTextStream(stdout) << "Done." << Qt::endl;
        return 0;
    }

    installer::TForm1 window;
    window.show();
    // Set only now because it captures the window, and before the timer fires because the
    // Installer takes the options as they are then. A cancelled dialog returns a null string,
    // which refuses like any wrong answer.
    options.confirmDestroy = [&window](const QString& question) {
        return QInputDialog::getText(&window, QStringLiteral("brennet"), question);
    };
    int result = 0;
    // A zero timer fires once app->exec() is handling events. Called directly, the run would reach
    // quit() before there was a loop to end, and exec() would then wait on.
    QTimer::singleShot(0, [&] {
        try {
            installer::Installer(options, window).run();
            QApplication::quit();
        } catch (const Error& e) {
            result = 1;
            showError(e.message(), &window);
            QApplication::quit();
        }
    });
    app->exec();
    return result;
}
