#include "app/screens.h"
#include "desktop/commands.h"
#include "desktop/desktopview.h"
#include "forms/exceptionlog.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "report/mail.h"
#include "shell/mainwindow.h"
#include "system/firstrunsetup.h"
#include "system/ut02_frm.h"
#include "system/welcome.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

using namespace orvel;

namespace {

QStringList itemTexts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; list && i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

int currentRow(const QListWidget* list) {
    return list ? list->currentRow() : -1;
}

// Puts the graphical desktop in the main window and answers its requests through the shell.
TDesktopView* installDesktop() {
    // The desktop page of the main window holds the desktop above the version line.
    QWidget* page = LogoAppForm->TabSheet2;
    auto* desktop = new TDesktopView(DesktopPaths{MainLink.pgmdrive, MainLink.drive}, page);
    page->setStyleSheet(QString());
    if (auto* layout = qobject_cast<QVBoxLayout*>(page->layout()))
        layout->insertWidget(0, desktop, 1);
    const QSize screen =
        QApplication::primaryScreen() ? QApplication::primaryScreen()->size() : QSize(1280, 800);
    desktop->ReadIniFile(QString(), screen);
    QObject::connect(desktop, &TDesktopView::runCommand, LogoAppForm,
                     [](const QString& code, const QString& caption, const QString&) {
                         LogoAppForm->ExecuteOption(code, caption);
                     });
    QObject::connect(desktop, &TDesktopView::switchCompany, LogoAppForm,
                     [desktop](int position, const QString&) {
                         LogoAppForm->CompanyClick(position);
                         desktop->setCompanies(itemTexts(LogoAppForm->CompanyListBox),
                                               currentRow(LogoAppForm->CompanyListBox));
                     });
    QObject::connect(desktop, &TDesktopView::skinOptionsChanged, LogoAppForm,
                     [desktop] { publishSkinOptions(desktop->config().settings()); });
    QObject::connect(desktop, &TDesktopView::quitRequested, LogoAppForm,
                     [] { LogoAppForm->close(); });
    return desktop;
}

// After the login: the user's desktop, the companies, printers and the command tree.
void showUserDesktop(TDesktopView* desktop) {
    const QSize screen =
        QApplication::primaryScreen() ? QApplication::primaryScreen()->size() : QSize(1280, 800);
    desktop->setSession(&MainLink);
    desktop->setSessionLanguage(MainLink.language);
    if (!desktop->ReadIniFile(MainLink.user, screen))
        return;
    desktop->LoadAllResources();
    desktop->setCompanies(itemTexts(LogoAppForm->CompanyListBox),
                          currentRow(LogoAppForm->CompanyListBox));
    desktop->setPrinters(itemTexts(LogoAppForm->PrinterListBox),
                         currentRow(LogoAppForm->PrinterListBox));
    desktop->setMainMenu(menuModelFromMenuBar(LogoAppForm->MainMenu), true);
    desktop->LoadDesktopData();
}

} // namespace

// orvel [path of Defaultinfo.txt]: without an argument, the settings file beside the program.
int main(int argc, char** argv) {
    // Every exception that leaves an event handler is logged and reported, never lost.
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvel Accounting"));
    const QStringList args = QApplication::arguments();
    const QString settings = args.size() > 1
                                 ? args.at(1)
                                 : QDir(QApplication::applicationDirPath())
                                       .filePath(QString::fromLatin1(DefaultInfo::FileName));
    try {
        createApplicationForms(QDir().absoluteFilePath(settings));
    } catch (const Error& e) {
        showError(e.message());
        return 1;
    }
    registerModuleScreens();
    // Documents are mailed with the company's saved mail settings from the start.
    runGuarded(
        [&] { installSmtpSender(QDir().absoluteFilePath(settings), report::SmtpPasswordStore()); });
    LogoAppForm->FirstRunSetup = [] {
        return runFirstCompanySetup(LogoAppForm, Co_DataModule->Database2, MainLink.pgmdrive,
                                    MainLink.language);
    };
    LogoAppForm->ShowWelcome = [] {
        TfrmWelcome welcome(
            QString(), QDir(MainLink.pgmdrive).filePath(QString::fromLatin1(DefaultInfo::FileName)),
            LogoAppForm);
        welcome.exec();
    };
    TDesktopView* desktop = nullptr;
    try {
        desktop = installDesktop();
    } catch (const Error& e) {
        showError(e.message());
    }
    // ORVEL_STARTUP_TIMING=1: end as soon as the first screen is up (start-up measurement).
    if (qEnvironmentVariable("ORVEL_STARTUP_TIMING") == QLatin1String("1")) {
        LogoAppForm->FirstScreenShown = [] {
            QTimer::singleShot(0, [] {
                std::fputs("orvel: first screen shown\n", stderr);
                std::fflush(stderr);
                std::_Exit(0);
            });
        };
    }
    LogoAppForm->show();
    QTimer::singleShot(0, LogoAppForm, [desktop] {
        if (LogoAppForm->FormActivate() && desktop)
            showUserDesktop(desktop);
    });
    const int rc = app.exec();
    destroyApplicationForms();
    return rc;
}
