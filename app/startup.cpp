#include "app/startup.h"

#include "app/screens.h"
#include "app/screenshottour.h"
#include "desktop/aboutdialogs.h"
#include "desktop/commands.h"
#include "desktop/desktopview.h"
#include "desktop/tools.h"
#include "forms/exceptionlog.h"
#include "forms/translate.h"
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "platform/messages.h"
#include "remote/remotecopythread.h"
#include "report/mail.h"
#include "shell/mainmenu.h"
#include "shell/mainwindow.h"
#include "shell/modal.h"
#include "system/firstrunsetup.h"
#include "system/ut02_frm.h"
#include "system/welcome.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

namespace orvel {

namespace {

TDesktopView* Desktop = nullptr;
bool Activated = false;
bool ActivationResult = false;
bool ActivationDone = false;

QMenu* mainSubmenu(const char* name) {
    return LogoAppForm ? LogoAppForm->MainMenu->findChild<QMenu*>(QString::fromLatin1(name))
                       : nullptr;
}

// The captions of a Settings or Tools submenu's items, in menu order, and the checked one.
QStringList itemCaptions(const QMenu* menu) {
    QStringList out;
    for (const QAction* a : menu ? menu->actions() : QList<QAction*>())
        if (!a->isSeparator())
            out << a->text();
    return out;
}

int checkedItem(const QMenu* menu) {
    const QList<QAction*> items = menu ? menu->actions() : QList<QAction*>();
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i)->isChecked())
            return i;
    return -1;
}

QSize screenSize() {
    return QApplication::primaryScreen() ? QApplication::primaryScreen()->size() : QSize(1280, 800);
}

// The Tools menu from table apps: captions and hints in the session language; an entry takes
// the enabled state of the command its security names.
void buildToolsMenu() {
    QMenu* tools = mainSubmenu("Accessories1");
    if (!tools)
        return;
    tools->clear();
    QString error;
    const QList<TToolEntry> entries =
        Load_applications(Co_DataModule->Database2, MainLink.language, &error);
    for (const TToolEntry& entry : entries) {
        QAction* item = tools->addAction(entry.caption);
        item->setObjectName(entry.pgm);
        item->setToolTip(entry.hint);
        if (QAction* security = commandItem(LogoAppForm->MainMenu, entry.security))
            item->setEnabled(security->isEnabled());
        const QString pgm = entry.pgm;
        if (entry.internal) {
            QObject::connect(item, &QAction::triggered, LogoAppForm, [item, pgm] {
                LogoAppForm->ExecuteOption(pgm, GetCaptionFromBtn(item->text()));
            });
        } else {
            QObject::connect(item, &QAction::triggered, LogoAppForm, [pgm] {
                runGuarded([&] { ExecuteExe(pgm, Co_DataModule->Database2, MainLink.pgmdrive); });
            });
        }
    }
    if (!error.isEmpty())
        showWarning(error, LogoAppForm);
}

// A language change re-captions the Tools entries from the rows in the same order.
void recaptionToolsMenu() {
    QMenu* tools = mainSubmenu("Accessories1");
    if (!tools)
        return;
    const QList<TToolEntry> entries =
        Load_applications(Co_DataModule->Database2, MainLink.language);
    const QList<QAction*> items = tools->actions();
    for (int i = 0; i < items.size() && i < entries.size(); ++i) {
        items.at(i)->setText(entries.at(i).caption);
        items.at(i)->setToolTip(entries.at(i).hint);
    }
}

// What the desktop shows of the Settings and Tools menus: the boxes of the status strip,
// the Tools names the dispatcher recognises, and the command tree.
void refreshDesktopMenus(bool recompose) {
    if (!Desktop)
        return;
    Desktop->setSessionLanguage(MainLink.language);
    const QMenu* companies = mainSubmenu("Changecompanies1");
    Desktop->setCompanies(itemCaptions(companies), checkedItem(companies));
    const QMenu* printers = mainSubmenu("Selectprinter1");
    Desktop->setPrinters(itemCaptions(printers), checkedItem(printers));
    const QMenu* languages = mainSubmenu("Setlanguage1");
    Desktop->setLanguages(itemCaptions(languages), checkedItem(languages));
    Desktop->setTools(itemCaptions(mainSubmenu("Accessories1")));
    Desktop->setMainMenu(menuModelFromMenuBar(LogoAppForm->MainMenu), recompose);
}

// After a language change made in the menu or on the desktop: the desktop's own texts, the
// Tools entries, the tree and the icons follow, and the module screens take the new language.
void afterLanguageChange() {
    recaptionToolsMenu();
    if (Desktop) {
        const QMenu* languages = mainSubmenu("Setlanguage1");
        const int checked = checkedItem(languages);
        if (checked >= 0)
            Desktop->LoadUILanguage(GetCaptionFromBtn(itemCaptions(languages).at(checked)));
        refreshDesktopMenus(true);
    }
    ModuleLink = MainLink;
}

void triggerItem(const char* menuName, int position) {
    QMenu* menu = mainSubmenu(menuName);
    const QList<QAction*> items = menu ? menu->actions() : QList<QAction*>();
    if (position >= 0 && position < items.size() && items.at(position)->isEnabled())
        items.at(position)->trigger();
}

void showHelpTopics() {
    ShowInHelpBrowser(
        helpTopicsAddress(MainLink.language, LogoAppForm->HelpSite1, LogoAppForm->HelpSite2));
}

void showDesktopHelp() {
    ShowInHelpBrowser(
        desktopHelpAddress(MainLink.language, LogoAppForm->HelpSite1, LogoAppForm->HelpSite2));
}

void translateShellForm(QWidget* form) {
    if (MainLink.LangStr.isEmpty())
        return;
    try {
        TranslateForm(form, QStringLiteral("MainMenu") + MainLink.LangStr);
    } catch (const Error&) {
        // Without its rows the form keeps the texts it was made with.
    }
}

// Puts the graphical desktop in the main window and answers its requests through the shell.
TDesktopView* installDesktop() {
    // The desktop page of the main window holds the desktop above the version line.
    QWidget* page = LogoAppForm->TabSheet2;
    auto* desktop = new TDesktopView(DesktopPaths{MainLink.pgmdrive, MainLink.drive}, page);
    page->setStyleSheet(QString());
    if (auto* layout = qobject_cast<QVBoxLayout*>(page->layout()))
        layout->insertWidget(0, desktop, 1);
    // The version line ends the desktop's status strip, so the pages keep the height.
    if (auto* strip = qobject_cast<QBoxLayout*>(desktop->Panel5->layout())) {
        LogoAppForm->LabelVersionSN->setContentsMargins(0, 0, 4, 0);
        LogoAppForm->LabelVersionSN->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        strip->addWidget(LogoAppForm->LabelVersionSN);
    }
    desktop->ReadIniFile(QString(), screenSize());
    QObject::connect(desktop, &TDesktopView::runCommand, LogoAppForm,
                     [](const QString& code, const QString& caption, const QString&) {
                         LogoAppForm->ExecuteOption(code, caption);
                     });
    QObject::connect(desktop, &TDesktopView::switchCompany, LogoAppForm,
                     [desktop](int position, const QString&) {
                         LogoAppForm->CompanyClick(position);
                         const QMenu* companies = mainSubmenu("Changecompanies1");
                         desktop->setCompanies(itemCaptions(companies), checkedItem(companies));
                     });
    QObject::connect(desktop, &TDesktopView::switchPrinter, LogoAppForm,
                     [desktop](int position, const QString&) {
                         LogoAppForm->PrinterClick(position);
                         const QMenu* printers = mainSubmenu("Selectprinter1");
                         desktop->setPrinters(itemCaptions(printers), checkedItem(printers));
                     });
    QObject::connect(desktop, &TDesktopView::switchLanguage, LogoAppForm,
                     [](int position, const QString&) { triggerItem("Setlanguage1", position); });
    QObject::connect(desktop, &TDesktopView::runTool, LogoAppForm,
                     [](int position, const QString&) { triggerItem("Accessories1", position); });
    QObject::connect(desktop, &TDesktopView::companyListChanged, LogoAppForm, [desktop] {
        const QStringList before = itemCaptions(mainSubmenu("Changecompanies1"));
        LogoAppForm->UpdateMyCompanyList();
        const QMenu* companies = mainSubmenu("Changecompanies1");
        for (const QString& company : itemCaptions(companies))
            if (!before.contains(company))
                desktop->AddNewCompanySet(GetCaptionFromBtn(company));
        desktop->setCompanies(itemCaptions(companies), checkedItem(companies));
    });
    QObject::connect(desktop, &TDesktopView::helpIndexRequested, LogoAppForm,
                     [] { runGuarded(showHelpTopics); });
    QObject::connect(desktop, &TDesktopView::desktopHelpRequested, LogoAppForm,
                     [] { runGuarded(showDesktopHelp); });
    QObject::connect(desktop, &TDesktopView::aboutRequested, LogoAppForm,
                     [] { runGuarded([] { showAboutBox(); }); });
    QObject::connect(desktop, &TDesktopView::contactRequested, LogoAppForm,
                     [](const QString& caption) { runGuarded([&] { showContactUs(caption); }); });
    QObject::connect(desktop, &TDesktopView::windowAlphaChanged, LogoAppForm,
                     [](int alpha) { LogoAppForm->setWindowOpacity(alpha / 255.0); });
    QObject::connect(desktop, &TDesktopView::skinOptionsChanged, LogoAppForm,
                     [desktop] { publishSkinOptions(desktop->config().settings()); });
    QObject::connect(desktop, &TDesktopView::quitRequested, LogoAppForm,
                     [] { LogoAppForm->close(); });
    return desktop;
}

// The Help menu's items run what the desktop's Help commands run.
void wireHelpMenu() {
    QMenu* help = mainSubmenu("Help1");
    if (!help)
        return;
    for (QAction* item : help->actions()) {
        const QString name = item->objectName();
        if (name == QLatin1String("Helptopics1"))
            QObject::connect(item, &QAction::triggered, LogoAppForm,
                             [] { runGuarded(showHelpTopics); });
        else if (name == QLatin1String("About1"))
            QObject::connect(item, &QAction::triggered, LogoAppForm,
                             [] { runGuarded([] { showAboutBox(); }); });
        else if (name == QLatin1String("Contactus1"))
            QObject::connect(item, &QAction::triggered, LogoAppForm,
                             [] { runGuarded([] { showContactUs(); }); });
    }
}

// After the login: the Tools menu, the user's desktop, the companies, printers and languages,
// and the command tree.
void showUserDesktop(TDesktopView* desktop) {
    buildToolsMenu();
    desktop->setSession(&MainLink);
    desktop->setSessionLanguage(MainLink.language);
    if (!desktop->ReadIniFile(MainLink.user, screenSize()))
        return;
    desktop->LoadAllResources();
    refreshDesktopMenus(false);
    const QMenu* languages = mainSubmenu("Setlanguage1");
    const int checked = checkedItem(languages);
    if (checked >= 0)
        desktop->LoadUILanguage(GetCaptionFromBtn(itemCaptions(languages).at(checked)));
    desktop->LoadDesktopData();
    desktop->GetSystemInfo(false);
}

} // namespace

TDesktopView* orvelDesktop() {
    return Desktop;
}

bool orvelActivated() {
    return ActivationDone;
}

void showAboutBox() {
    if (!Desktop)
        return;
    TAboutBox about(Desktop->config().settings(), LogoAppForm);
    about.Version->setText(TLogoAppForm::versionText());
    translateShellForm(&about);
    execModal(about);
}

void showContactUs(const QString& caption) {
    if (!Desktop)
        return;
    TContactUs contact(Desktop->config().settings(),
                       ContactDetails::read(DesktopPaths{MainLink.pgmdrive, MainLink.drive}),
                       LogoAppForm);
    contact.language = MainLink.language;
    translateShellForm(&contact);
    if (!caption.isEmpty())
        contact.setWindowTitle(caption);
    execModal(contact);
}

void startOrvel(const QString& settingsPath) {
    Activated = false;
    ActivationResult = false;
    ActivationDone = false;
    createApplicationForms(QDir().absoluteFilePath(settingsPath));
    registerModuleScreens();
    // Documents are mailed with the company's saved mail settings from the start.
    runGuarded([&] {
        installSmtpSender(QDir().absoluteFilePath(settingsPath), report::SmtpPasswordStore());
    });
    // The replay of the remote-copy queue, run by the thread the main window starts when
    // remote copy is on.
    remote::installRemoteCopy(QDir().absoluteFilePath(settingsPath));
    LogoAppForm->FirstRunSetup = [] {
        return runFirstCompanySetup(LogoAppForm, Co_DataModule->Database2, MainLink.pgmdrive,
                                    MainLink.language);
    };
    LogoAppForm->ShowWelcome = [] {
        // Before the user's desktop is read: the About picture the shared desktop file names.
        QString picture;
        if (Desktop) {
            const IniFile shared(Desktop->config().sharedFilePath());
            picture = Desktop->config().GetUIFile(shared.value(QStringLiteral("Files"),
                                                               QStringLiteral("About_File"),
                                                               QStringLiteral("about_orvel.jpg")));
        }
        TfrmWelcome welcome(
            picture, QDir(MainLink.pgmdrive).filePath(QString::fromLatin1(DefaultInfo::FileName)),
            LogoAppForm);
        translateShellForm(&welcome);
        execModal(welcome);
    };
    LogoAppForm->LanguageChanged = [] { afterLanguageChange(); };
    wireHelpMenu();
    Desktop = nullptr;
    try {
        Desktop = installDesktop();
    } catch (const Error& e) {
        showError(e.message());
    }
    LogoAppForm->show();
    QTimer::singleShot(0, LogoAppForm, [] { activateOrvel(); });
}

bool activateOrvel() {
    if (Activated || !LogoAppForm)
        return ActivationResult;
    Activated = true;
    ActivationResult = LogoAppForm->FormActivate();
    if (ActivationResult && Desktop)
        showUserDesktop(Desktop);
    ActivationDone = ActivationResult;
    return ActivationResult;
}

void stopOrvel() {
    Desktop = nullptr; // owned by the main window
    destroyApplicationForms();
    Activated = false;
    ActivationResult = false;
    ActivationDone = false;
}

int runOrvel(int argc, char** argv) {
    // Every exception that leaves an event handler is logged and reported, never lost.
    Application app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvel"));
    const QStringList args = QApplication::arguments();
    const QString settings = args.size() > 1
                                 ? args.at(1)
                                 : QDir(QApplication::applicationDirPath())
                                       .filePath(QString::fromLatin1(DefaultInfo::FileName));
    try {
        startOrvel(settings);
    } catch (const Error& e) {
        showError(e.message());
        return 1;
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
        // On a fresh installation the first screen is the first-run setup: end there too.
        LogoAppForm->FirstRunSetup = [setup = LogoAppForm->FirstRunSetup] {
            LogoAppForm->FirstScreenShown();
            return setup();
        };
    }
    // ORVEL_SCREENSHOT_TOUR=<folder>: pictures of what a user sees, then the program ends.
    const QString tour = qEnvironmentVariable("ORVEL_SCREENSHOT_TOUR");
    if (!tour.isEmpty())
        startScreenshotTour(tour);
    const int rc = app.exec();
    stopOrvel();
    return rc;
}

} // namespace orvel
