#include "forms/exceptionlog.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

// orvel [path of Defaultinfo.txt]: without an argument, the settings file beside the program.
int main(int argc, char** argv) {
    // Every exception that leaves an event handler is logged and reported, never lost.
    orvel::Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvel Accounting"));
    const QStringList args = QApplication::arguments();
    const QString settings = args.size() > 1
                                 ? args.at(1)
                                 : QDir(QApplication::applicationDirPath())
                                       .filePath(QString::fromLatin1(orvel::DefaultInfo::FileName));
    try {
        orvel::createApplicationForms(QDir().absoluteFilePath(settings));
    } catch (const orvel::Error& e) {
        orvel::showError(e.message());
        return 1;
    }
    // ORVEL_STARTUP_TIMING=1: end as soon as the first screen is up (start-up measurement).
    if (qEnvironmentVariable("ORVEL_STARTUP_TIMING") == QLatin1String("1")) {
        orvel::LogoAppForm->FirstScreenShown = [] {
            QTimer::singleShot(0, [] {
                std::fputs("orvel: first screen shown\n", stderr);
                std::fflush(stderr);
                std::_Exit(0);
            });
        };
    }
    orvel::LogoAppForm->show();
    QTimer::singleShot(0, orvel::LogoAppForm, [] { orvel::LogoAppForm->FormActivate(); });
    const int rc = app.exec();
    orvel::destroyApplicationForms();
    return rc;
}
