/*
 * Carries the main window from start-up to exit. FormCreate must run first: it loads the settings
 * into MainLink, the shared record of language, user, company, printer and session that the later
 * steps read and update. FormActivate then runs the login once, going through takeSession,
 * passwordLoop and Set_up_link, which opens the user's company. The hidden list boxes and the
 * menus are filled in the same order, so one index addresses a list row and its menu action alike.
 * Menu commands go through ExecuteOption, and closing goes through closeEvent to Exit_app, which
 * gives back locks and session.
 */
#include "shell/mainwindow.h"
#include "foundation/texts.h"

#include "forms/exceptionlog.h"
#include "forms/translate.h"
#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "foundation/locks.h"
#include "foundation/passwords.h"
#include "foundation/schemaupgrade.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "shell/dialogs.h"
#include "shell/launcher.h"
#include "shell/mainlauncher.h"
#include "shell/mainmenu.h"
#include "shell/modal.h"
#include "shell/recordlockdlg.h"
#include "shell/remotethread.h"
#include "shell/rights.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QPrinterInfo>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#ifndef ORVEL_VERSION
#define ORVEL_VERSION "0.0.0"
#endif

namespace orvel {

TLogoAppForm* LogoAppForm = nullptr;

namespace {

// The responsive pause: the windows keep painting while a failed login is slowed down.
void responsivePause(int ms) {
    // An elapsed timer rather than the time of day, so setting the clock neither shortens nor
    // stretches the pause.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        // Keys and clicks stay queued during the pause, so no further login attempt can be entered
        // while it lasts. The short sleep below keeps the loop from occupying a processor.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(10);
    }
}

// Until the first-run company setup is built: a new installation's company 1 (its database
// made by the installer) is entered in the company list under a plain name.
bool registerFirstCompany(Connection& system) {
    // Without a database for company 1 nothing is inserted, and the false result makes
    // FormActivate warn and close.
    if (!Connection::catalogExists(system, companyConnectionString(system.connectionString(), 1)))
        return false;
    system.exec(QStringLiteral("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (?, ?)"),
                {1, msg("mainwindow.company1")});
    return true;
}

// The window's error lines by their number; the numbers between stay empty.
struct ErrorLine {
    // Doubles as the position of the text in Error_Messages. The table must stay in ascending
    // order, because fillErrorMessages takes its size from the last entry.
    int line;
    const char* english;
    const char* french;
};
const ErrorLine ErrorLines[] = {
    {0, "The picture cannot be loaded.", "L'image ne peut pas être chargée."},
    {1, "The shortcut cannot be created.", "Le raccourci ne peut pas être créé."},
    {3, "This command cannot become a shortcut.",
     "Cette commande ne peut pas devenir un raccourci."},
    {13, "Choose a tracker account first.", "Choisissez d'abord un compte de suivi."},
    {20, "You have no rights for company ", "Vous n'avez aucun droit pour la compagnie "},
};

} // namespace

// Builds the widgets without touching settings or database. The menu and the lists must exist
// before FormCreate, which captions and fills them.
TLogoAppForm::TLogoAppForm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("LogoAppForm"));
    setWindowTitle(QStringLiteral("Orvel Accounting"));
    // These three are default hooks. Their callers test a hook before using it, so an emptied hook
    // just leaves its step out.
    LoginDelay = responsivePause;
    EndProgram = [] { QCoreApplication::exit(1); };
    TranslateFormHook = [](QWidget* form, const QString& table) { TranslateForm(form, table); };

    // The command model: a menu bar of its own, never attached to the window.
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    MainMenu->setNativeMenuBar(false);
    MainMenu->hide();
    // The item is looked up when it is triggered, not when the menu is built, so the caption
    // passed on is the one in the current language. An unknown code passes an empty caption.
    buildMainMenu(MainMenu, [this](const QString& code) {
        QAction* item = commandItem(MainMenu, code);
        ExecuteOption(code, item ? item->text() : QString());
    });
    // Quit1 sits directly on the menu bar. It is tied to close() so that quitting by command takes
    // the same way through closeEvent as closing the window.
    for (QAction* a : MainMenu->actions()) {
        if (a->objectName() == QLatin1String("Quit1"))
            connect(a, &QAction::triggered, this, &QWidget::close);
    }

    PageControlMain = new QTabWidget(this);
    PageControlMain->setObjectName(QStringLiteral("PageControlMain"));
    // With the tab bar hidden the user cannot change pages; the page shown is the one set in code.
    PageControlMain->tabBar()->hide();
    PageControlMain->setDocumentMode(true);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControlMain->addTab(TabSheet1, QString());
    PageControlMain->addTab(TabSheet2, QString());
    PageControlMain->setCurrentWidget(TabSheet2);
    setCentralWidget(PageControlMain);

    // The classic desktop's page and its hidden helpers.
    Wallpaper1 = new QWidget(TabSheet1);
    Wallpaper1->setObjectName(QStringLiteral("Wallpaper1"));
    Wallpaper1->hide();
    CompanyListBox = new QListWidget(Wallpaper1);
    CompanyListBox->setObjectName(QStringLiteral("CompanyListBox"));
    PrinterListBox = new QListWidget(Wallpaper1);
    PrinterListBox->setObjectName(QStringLiteral("PrinterListBox"));
    TrackerAccounts = new QListWidget(Wallpaper1);
    TrackerAccounts->setObjectName(QStringLiteral("TrackerAccounts"));
    Error_Messages = new QPlainTextEdit(Wallpaper1);
    Error_Messages->setObjectName(QStringLiteral("Error_Messages"));
    SystemCommand = new QLineEdit(Wallpaper1);
    SystemCommand->setObjectName(QStringLiteral("SystemCommand"));
    // Hidden, yet in use: the lists hold the company codes and printer names that the click
    // handlers look up by row, and Error_Messages is the store errorMessage reads.
    for (QWidget* w : std::initializer_list<QWidget*>{
             CompanyListBox, PrinterListBox, TrackerAccounts, Error_Messages, SystemCommand})
        w->hide();

    // The graphical desktop's page: the desktop is drawn here once it is built.
    auto* desk = new QVBoxLayout(TabSheet2);
    desk->setContentsMargins(0, 0, 0, 0);
    LabelVersionSN = new QLabel(TabSheet2);
    LabelVersionSN->setObjectName(QStringLiteral("LabelVersionSN"));
    LabelVersionSN->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    LabelVersionSN->setContentsMargins(0, 0, 16, 10);
    desk->addWidget(LabelVersionSN);
    TabSheet2->setAutoFillBackground(true);
    TabSheet2->setStyleSheet(
        QStringLiteral("QWidget#TabSheet2 { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                       "stop:0 #3d6a94, stop:1 #1d3550); } QLabel { color: #dce6f0; }"));

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // Panel 0 takes the company name, panel 1 the printer and panel 3 the version.
    const int widths[4] = {250, 275, 100, 150};
    for (int i = 0; i < 4; ++i) {
        StatusPanel[i] = new QLabel(StatusBar);
        StatusPanel[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanel[i]->setFixedWidth(widths[i]);
        StatusBar->addWidget(StatusPanel[i]);
    }
    setStatusBar(StatusBar);
    // The desktop shows its own status strip and the version line; this bar stays hidden.
    StatusBar->hide();
}

TLogoAppForm::~TLogoAppForm() {
    // Comes first, because the copy thread works with this window's RemoteSyncBusy and must have
    // ended before the members go.
    stopRemoteCopy();
    // The global is cleared only if it points at this window; another instance stays registered.
    if (LogoAppForm == this)
        LogoAppForm = nullptr;
}

QString TLogoAppForm::versionText() {
    QStringList parts = QString::fromLatin1(ORVEL_VERSION).split(QLatin1Char('.'));
    while (parts.size() < 4)
        parts.append(QStringLiteral("0"));
    return QStringLiteral("Version ") + parts.mid(0, 4).join(QLatin1Char('.'));
}

QString TLogoAppForm::datedCaption(const QDate& day, bool dayFirst) {
    return Launcher::launchCaption(day, dayFirst, MainLink.language);
}

QString TLogoAppForm::errorMessage(int line) const {
    // One text line per number, so the split position is the error number. A number outside the
    // list gives an empty string, the same as an unused number inside it.
    const QStringList lines = Error_Messages->toPlainText().split(QLatin1Char('\n'));
    return line >= 0 && line < lines.size() ? lines.at(line) : QString();
}

void TLogoAppForm::fillErrorMessages(int language) {
    QStringList lines(ErrorLines[std::size(ErrorLines) - 1].line + 1); // up to the last one
    for (const ErrorLine& l : ErrorLines)
        lines[l.line] = QString::fromUtf8(language == 1 ? l.english : l.french);
    Error_Messages->setPlainText(lines.join(QLatin1Char('\n')));
}

void TLogoAppForm::loadInstallationTexts(const QString& systemConnection) {
    // The program's texts as the installation keeps them; without its table, or its language
    // database, the program's own copy serves.
    try {
        // Only an Error is absorbed here, with a line in the log and no dialog. Anything else
        // would reach the catch in FormActivate and end the login.
        Connection languages(languageConnectionString(systemConnection));
        loadProgramTexts(languages);
    } catch (const Error& e) {
        qWarning("Program texts of the installation not read: %s", qPrintable(e.message()));
    }
}

int TLogoAppForm::systemLanguage() const {
    // Reduces the language key to the two built-in ones: a key of 5 yields 2, while
    // MainLink.language keeps the 5.
    return MainLink.language == 1 ? 1 : 2;
}

bool TLogoAppForm::RemoteCopyOn() const {
    // Reads as off while the data module does not exist yet, as during FormCreate.
    return Co_DataModule && Co_DataModule->RemoteCopyOn;
}

// Without a data module the request is dropped, not remembered.
void TLogoAppForm::setRemoteCopyOn(bool on) {
    if (Co_DataModule)
        Co_DataModule->RemoteCopyOn = on;
}

int TLogoAppForm::sessionId() const {
    return m_session ? m_session->sessionId() : 0;
}

// Needs language and LangStr in MainLink already set. The built-in captions go in first and the
// hook runs last, so that a language table such as "MainMenufr" can replace them.
void TLogoAppForm::retranslate() {
    const int language = systemLanguage();
    useQtTranslations(language);
    captionMainMenu(MainMenu, language);
    fillErrorMessages(language);
    LabelVersionSN->setText(versionText());
    if (TranslateFormHook && !MainLink.LangStr.isEmpty())
        TranslateFormHook(this, QStringLiteral("MainMenu") + MainLink.LangStr);
}

// Starts from an empty MainLink. It also creates m_settings, which closeEvent tests: until then a
// close is accepted without the exit procedure.
void TLogoAppForm::FormCreate(const QString& settingsPath) {
    MainLink = TLinkSection();
    m_settings = std::make_unique<DefaultInfo>(settingsPath);
    const StartupSettings s = m_settings->readStartup();
    HelpSite1 = s.helpSite1;
    HelpSite2 = s.helpSite2;
    // Without a help site the installation's own pages are shown.
    const QString localHelp =
        QUrl::fromLocalFile(QDir(s.programFolder).filePath(QStringLiteral("help")) +
                            QLatin1Char('/'))
            .toString();
    // A site made up of blanks counts as missing too.
    if (HelpSite1.trimmed().isEmpty())
        HelpSite1 = localHelp;
    if (HelpSite2.trimmed().isEmpty())
        HelpSite2 = localHelp;
    MainLink.language = s.language;
    MainLink.LangStr = s.langStr;
    MainLink.pgmdrive = s.programFolder;
    MainLink.drive = s.dataFolder;
    MainLink.connection = s.connection;
    DisplayPassword = s.displayPassword;
    WelcomeOn = s.showWelcome;
    Intl = s.intl;
    setIntlSetting(s.intl);
    // From here on relative file names resolve against the program folder.
    QDir::setCurrent(s.programFolder);
    retranslate();
    RemoteSyncBusy = 0;
    // Copied before the login, so ModuleLink has the start-up settings but as yet no user, session
    // or company.
    ModuleLink = MainLink;
    MainLink.field.clear();

    // Printers of the platform; the default one is the session printer.
    PrinterListBox->clear();
    QMenu* printers = MainMenu->findChild<QMenu*>(QStringLiteral("Selectprinter1"));
    printers->clear();
    // The group is exclusive, so ticking one printer unticks the one before.
    auto* group = new QActionGroup(printers);
    const QStringList names = QPrinterInfo::availablePrinterNames();
    const QString current = QPrinterInfo::defaultPrinterName();
    // List row, menu position and the captured i are the same number, which is what PrinterClick
    // relies on. The index is captured by value, because i moves on.
    for (int i = 0; i < names.size(); ++i) {
        PrinterListBox->addItem(names.at(i));
        QAction* a = printers->addAction(names.at(i));
        a->setCheckable(true);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, i] { PrinterClick(i); });
        // The default printer is stored by position, so the third name gives "2". The status panel
        // is filled later, in FormActivate.
        if (names.at(i) == current) {
            a->setChecked(true);
            MainLink.printer = QString::number(i);
        }
    }
    // Without any printer the session printer stays empty; reports then offer PDF only.
}

void TLogoAppForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Show events also come when the window is hidden and shown again; the flag keeps a later one
    // from undoing the user's placement.
    if (m_shown)
        return;
    m_shown = true;
    FormShow();
}

void TLogoAppForm::FormShow() {
    // First placement: 0.8 of the screen, centred (the desktop configuration places the
    // window once the desktop is built).
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // On a free area of 1920 by 1040 this gives 1536 by 832, with the top left corner at 191,103.
    const QSize size(qRound(area.width() * 0.8), qRound(area.height() * 0.8));
    resize(size);
    move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

bool TLogoAppForm::takeSession() {
    // Runs once the system database is open and upgraded. Without a session number the login
    // cannot go on; the warning then quotes how many rows the session table has.
    m_session = SessionHold::acquire(Co_DataModule->Database2);
    if (!m_session) {
        const int rows =
            Co_DataModule->Database2.scalar(QStringLiteral("SELECT COUNT(*) FROM session")).toInt();
        showWarning(
            msg("mainwindow.everySessionInstallationUsePrograms", systemLanguage()).arg(rows),
            this);
        return false;
    }
    // Kept in MainLink because the lock clean-up at login and at exit goes by this number.
    MainLink.session_id = m_session->sessionId();
    return true;
}

bool TLogoAppForm::passwordLoop() {
    // There is no limit on attempts: the loop ends with a correct login or when the dialog is
    // cancelled. What slows repeated tries is the pause computed from the failure count.
    for (;;) {
        PasswordDlg->retranslate(systemLanguage());
        // Called before each showing of the dialog and once more at the end of FormActivate, so
        // the hook has to bear repeated calls.
        if (FirstScreenShown)
            FirstScreenShown();
        const int result = execModal(*PasswordDlg);
        if (result != ResultOk) {
            // The dialog object lives on after the login, so the typed password is wiped on the
            // way out here and after the check below.
            PasswordDlg->Password->clear();
            LoginResult = 2;
            return false;
        }
        UserRow user;
        const LoginCheck check = checkLogin(Co_DataModule->Database2, PasswordDlg->UserCode->text(),
                                            PasswordDlg->Password->text(), user);
        PasswordDlg->Password->clear();
        if (check == LoginCheck::Ok) {
            m_user = user;
            m_failures = 0;
            LoginResult = 1;
            return true;
        }
        // Not counted as a failure and not delayed. The company in the message comes from the row
        // checkLogin filled in.
        if (check == LoginCheck::NoRights) {
            showInformation(errorMessage(ShellLine::NoRightsForCompany) +
                                QString::number(user.company) + QLatin1Char('.'),
                            this);
            continue;
        }
        // Raised before the pause, so the first wrong attempt already asks for loginDelayMs(1).
        ++m_failures;
        if (LoginDelay)
            LoginDelay(loginDelayMs(m_failures));
        showWarning(msg("mainwindow.userCodePasswordNotCorrect", systemLanguage()), this);
    }
}

// Called by the timer FormActivate starts. Having no session counts as fine; once a loss has been
// noted, the answer stays false.
bool TLogoAppForm::checkSession() {
    if (m_sessionLost)
        return false;
    if (!m_session || m_session->intact())
        return true;
    // Set before the message opens: the dialog runs its own event loop, in which the timer can
    // fire again, and the nested call must return at once instead of stacking another message.
    m_sessionLost = true;
    showError(msg("mainwindow.sessionLost", systemLanguage()), this);
    // With m_sessionLost set, Exit_app asks nothing and leaves the locks alone.
    close();
    if (EndProgram)
        EndProgram();
    return false;
}

bool TLogoAppForm::FormActivate() {
    // A further call does not repeat the login; it reports how the first one ended.
    if (m_loginRun)
        return LoginResult == 1;
    m_loginRun = true;
    setWindowTitle(QString());
    // Logged in only once the whole sequence has passed: any error before that ends the
    // program, so a failure never lets anyone in.
    bool loggedIn = false;
    try {
        // A restore its program left half done is put right before anything is opened.
        const ConnectionString cs = ConnectionString::parse(MainLink.connection);
        SqlDialect::forEngine(cs.engine()).recoverInterruptedRestores(cs);
        Co_DataModule->setSystemConnection(MainLink.connection);
        Co_DataModule->Database2.open();
        // Databases made by an earlier version are brought to this one before they are read.
        upgradeSchema(Co_DataModule->Database2, SchemaDatabase::System, upgradeSources());
        {
            Connection languages(languageConnectionString(MainLink.connection));
            upgradeSchema(languages, SchemaDatabase::Language, upgradeSources());
        }
        if (!takeSession()) {
            LoginResult = 2;
            close();
            return false;
        }
        Connection& system = Co_DataModule->Database2;
        // Whoever has just set the installation up, and given the administrator's password
        // there, is the administrator: not asked for it again at once.
        bool setUpNow = false;
        // No company at all marks a new installation. A FirstRunSetup hook takes over the setup
        // when there is one, otherwise registerFirstCompany does; if that yields nothing, the
        // program closes.
        if (system.scalar(QStringLiteral("SELECT COUNT(*) FROM comp")).toInt() == 0) {
            if (!(FirstRunSetup ? FirstRunSetup() : registerFirstCompany(system))) {
                showWarning(msg("mainwindow.installationHasNoCompany", systemLanguage()), this);
                LoginResult = 2;
                close();
                return false;
            }
            setUpNow = true;
        }
        PasswordDlg->retranslate(systemLanguage());
        if (TranslateFormHook && !MainLink.LangStr.isEmpty())
            TranslateFormHook(PasswordDlg, QStringLiteral("MainMenu") + MainLink.LangStr);
        // Possible only now that the system database is open. The user's language is ticked
        // further down, once it is known.
        BuildLanguageMenu();

        const int users = userCount(system);
        const std::optional<UserRow> first = firstUser(system);
        if (!first) {
            showWarning(msg("mainwindow.installationHasNoUser", systemLanguage()), this);
            LoginResult = 2;
            close();
            return false;
        }
        // The dialog is skipped only for a single user without a password, or right after the
        // setup.
        const bool skip =
            (setUpNow && users < 2) || (!DisplayPassword && users < 2 && first->passwordHash.isEmpty());
        // One user with an empty password hash goes straight in when DisplayPassword is off. With
        // two users the dialog appears even right after the setup. When it is skipped, the first
        // user's row stands in for the one passwordLoop would have stored.
        if (skip)
            m_user = *first;
        else if (!passwordLoop()) {
            close();
            return false;
        }

        MainLink.user = m_user.code;
        // A user language of 0 keeps the one from the settings. Otherwise the code is cut to two
        // letters, and a key missing from Languages falls back to "en".
        if (m_user.language != 0) {
            MainLink.language = m_user.language;
            const QVariant code =
                system.scalar(QStringLiteral("SELECT LangCode FROM Languages WHERE LangKey = ?"),
                              {m_user.language});
            MainLink.LangStr = code.isValid() ? code.toString().left(2) : QStringLiteral("en");
        }
        // The user's locks from earlier sessions, and whatever is left under this session
        // number or under a number nobody holds, belong to programs that ended without
        // cleaning up.
        RecordLocks& locks = Co_DataModule->recordLocks();
        // Needs MainLink.user and the session number, both set by now, and runs before the company
        // is opened.
        locks.UnlockUserRecords(MainLink.user);
        locks.UnlockSession(MainLink.session_id);
        locks.RemoveStaleLocks();
        loadInstallationTexts(system.connectionString());
        SaveLanguageCode(MainLink.LangStr);
        // BuildLanguageMenu named the actions after their codes, so the user's "fr" ticks
        // "MenuItemfr".
        if (QMenu* langs = MainMenu->findChild<QMenu*>(QStringLiteral("Setlanguage1"))) {
            for (QAction* a : langs->actions())
                a->setChecked(a->objectName() == QStringLiteral("MenuItem") + MainLink.LangStr);
        }
        // Repeated because the user's language may differ from the one the window and dialogs were
        // captioned in at start-up.
        retranslate();
        PasswordDlg->retranslate(systemLanguage());
        CompPasswd_Frm->retranslate(systemLanguage());

        // Rights for the user's own company are applied before it is opened. If opening it fails
        // in Set_up_link, the exception below ends the login.
        ApplyRightsFor(m_user.company);
        Set_up_link();

        // The user's printer, when the platform has it.
        for (int i = 0; i < PrinterListBox->count(); ++i) {
            // The first name that matches, ignoring case, wins. Without a match the platform's
            // default printer from FormCreate stays.
            if (PrinterListBox->item(i)->text().compare(m_user.printer, Qt::CaseInsensitive) == 0) {
                PrinterClick(i);
                break;
            }
        }
        StatusPanel[0]->setText(MainLink.comp_name);
        const int printer = MainLink.printer.isEmpty() ? -1 : MainLink.printer.toInt();
        StatusPanel[1]->setText(printer >= 0 && printer < PrinterListBox->count()
                                    ? PrinterListBox->item(printer)->text()
                                    : QString());
        setWindowTitle(datedCaption(QDate::currentDate(), false));
        LoginResult = 1;
        // Set before the welcome is shown: an error in there is reported, but the login stands and
        // the program goes on.
        loggedIn = true;
        if (WelcomeOn && ShowWelcome)
            ShowWelcome();
    } catch (...) {
        const QString message = exceptionMessage(std::current_exception());
        if (!message.isEmpty())
            showError(message, this);
        if (!loggedIn) {
            // Must precede close(), because Exit_app reads it to leave out the exit question and
            // the lock clean-up.
            LoginResult = 2;
            close();
            return false;
        }
    }
    // Started only after a successful login; the session is checked every five seconds from then
    // on.
    auto* sessionCheck = new QTimer(this);
    connect(sessionCheck, &QTimer::timeout, this, [this] { checkSession(); });
    sessionCheck->start(5000);
    if (RemoteCopyOn())
        startRemoteCopy();
    if (FirstScreenShown)
        FirstScreenShown();
    return true;
}

// Without a rights row the menu gets a default RightsRow. CompanyClick differs: there a missing
// row refuses the change of company.
void TLogoAppForm::ApplyRightsFor(int company) {
    const std::optional<RightsRow> rights =
        readRightsRow(Co_DataModule->Database2, MainLink.user, company);
    ApplyMenuSecurity(MainMenu, rights.value_or(RightsRow()));
}

// Expects MainLink.comp to be set, since that decides which entry is ticked. Rows and menu actions
// are made together in code order, so CompanyClick can use one index for both.
void TLogoAppForm::UpdateMyCompanyList() {
    CompanyListBox->clear();
    QMenu* menu = MainMenu->findChild<QMenu*>(QStringLiteral("Changecompanies1"));
    menu->clear();
    QSqlQuery q = Co_DataModule->Database2.exec(
        QStringLiteral("SELECT Comp_Code, Comp_Name FROM comp ORDER BY Comp_Code"));
    auto* group = new QActionGroup(menu);
    int index = 0;
    while (q.next()) {
        const QString code = q.value(0).toString();
        // The constructor adds the item to the list, which then owns it.
        auto* item = new QListWidgetItem(code, CompanyListBox);
        Q_UNUSED(item);
        QAction* a = menu->addAction(q.value(1).toString());
        a->setCheckable(true);
        a->setData(code);
        group->addAction(a);
        // A copy for the lambda, as index moves on with the next row.
        const int at = index++;
        connect(a, &QAction::triggered, this, [this, at] { CompanyClick(at); });
    }
    for (int i = 0; i < CompanyListBox->count(); ++i) {
        const bool open = CompanyListBox->item(i)->text() == MainLink.comp;
        if (open)
            CompanyListBox->setCurrentRow(i);
        menu->actions().at(i)->setChecked(open);
    }
    SystemCommand->clear();
}

// Throws an Error if the company is busy, before the open company is given up. It does not touch
// MainLink, so the callers decide when the new company counts as current.
void TLogoAppForm::openCompanyDatabase(int company) {
    if (isCompanyBusy(Co_DataModule->Database2, company))
        throw Error(msg("common.companyBusyElsewhere", systemLanguage()).arg(company));
    Co_DataModule->openCompany(QString::number(company));
    // A company made by an earlier version is brought to this one; on a server the user may
    // take a backup first.
    Connection& db = Co_DataModule->Database1;
    const BeforeUpgrade offerBackup = [&](int, int) {
        // A company kept in a local file is copied by the upgrade itself.
        if (!db.dialect().localFolder(db.parsed()).isEmpty() ||
            !askYesNo(msg("mainwindow.backupBeforeUpgrade", systemLanguage()).arg(company), this))
            return;
        // For company 3 the name starts "Vorn3-before-upgrade-", and the time down to the second
        // keeps a later backup from landing on the same file.
        const QString file = QDir(MainLink.drive)
                                 .filePath(QStringLiteral("Vorn%1-before-upgrade-%2.bak")
                                               .arg(company)
                                               .arg(QDateTime::currentDateTime().toString(
                                                   QStringLiteral("yyyyMMdd-HHmmss"))));
        db.dialect().backupCatalog(db.parsed(), file);
        showInformation(msg("mainwindow.backupTaken", systemLanguage()).arg(file), this);
    };
    const UpgradeOutcome outcome =
        upgradeSchema(db, SchemaDatabase::Company, upgradeSources(), offerBackup);
    // Notes are shown as a warning but do not stop the company from being used.
    if (!outcome.notes.isEmpty())
        showWarning(outcome.notes.join(QLatin1Char('\n')), this);
}

UpgradeSources TLogoAppForm::upgradeSources() const {
    return installedUpgradeSources(MainLink.pgmdrive, MainLink.language);
}

void TLogoAppForm::writeDateFormat() {
    // Reads the company just opened, so it must follow openCompanyDatabase. A missing or blank
    // format leaves the earlier setting as it was.
    const QVariant format =
        Co_DataModule->Database1.scalar(QStringLiteral("SELECT Ctrl_Date_Frmt FROM ctrl"));
    if (format.isValid() && !format.toString().trimmed().isEmpty())
        m_settings->writeSetting(QStringLiteral("datefmt"), format.toString().trimmed());
}

void TLogoAppForm::Set_up_link() {
    MainLink.username = m_user.name;
    MainLink.detail = m_user.detail;
    StatusPanel[3]->setText(versionText());
    LabelVersionSN->setText(versionText());
    // Set before the list is rebuilt, so the right company is ticked. At login this may precede
    // the opening, because a failure there ends the program anyway.
    MainLink.comp = QString::number(m_user.company);
    MainLink.comp_name = Co_DataModule->Database2
                             .scalar(QStringLiteral("SELECT Comp_Name FROM comp WHERE "
                                                    "Comp_Code = ?"),
                                     {m_user.company})
                             .toString();
    UpdateMyCompanyList();
    openCompanyDatabase(m_user.company);
    writeDateFormat();
}

// Goes through password, rights and opening in turn, and changes MainLink only after all three
// have passed, so a refusal leaves the session in its former company.
void TLogoAppForm::CompanyClick(int index) {
    if (index < 0 || index >= CompanyListBox->count())
        return;
    Connection& system = Co_DataModule->Database2;
    const int number = CompanyListBox->item(index)->text().toInt();
    QSqlQuery q = system.exec(
        QStringLiteral("SELECT Comp_Name, Comp_Passwd FROM comp WHERE Comp_Code = ?"), {number});
    if (!q.next())
        return;
    const QString name = q.value(0).toString();
    const QString passwordHash = q.value(1).toString();
    QMenu* menu = MainMenu->findChild<QMenu*>(QStringLiteral("Changecompanies1"));
    // The click has already ticked the new company by the time this handler runs. Where the change
    // is refused, this puts the tick back on the company in MainLink.
    auto restoreChecks = [&] {
        for (int i = 0; i < CompanyListBox->count() && i < menu->actions().size(); ++i)
            menu->actions().at(i)->setChecked(CompanyListBox->item(i)->text() == MainLink.comp);
    };

    // The user's own company opens without its password; the login has already covered it.
    if (!passwordHash.isEmpty() && number != m_user.company) {
        CompPasswd_Frm->retranslate(systemLanguage());
        int failures = 0;
        for (;;) {
            if (execModal(*CompPasswd_Frm) != ResultOk) {
                CompPasswd_Frm->Password->clear();
                restoreChecks();
                return;
            }
            if (verifyPassword(passwordHash, CompPasswd_Frm->Password->text()))
                break;
            // Counted afresh for each click, apart from the login's own count; the first wrong
            // password asks for loginDelayMs(1).
            if (LoginDelay)
                LoginDelay(loginDelayMs(++failures));
        }
        CompPasswd_Frm->Password->clear();
    }

    const std::optional<RightsRow> rights = readRightsRow(system, MainLink.user, number);
    if (!rights) {
        showInformation(errorMessage(ShellLine::NoRightsForCompany) + QString::number(number) +
                            QLatin1Char('.'),
                        this);
        restoreChecks();
        return;
    }
    // Needed because the opening replaces what Database1 holds, and a failure may come after that.
    // A second error while going back is swallowed, so the user sees the one that caused the
    // trouble.
    const QString previous = MainLink.comp;
    try {
        openCompanyDatabase(number);
    } catch (const Error& e) {
        // The previous company stays open for the session.
        try {
            if (!previous.isEmpty())
                openCompanyDatabase(previous.toInt());
        } catch (const Error&) {
        }
        restoreChecks();
        showError(e.message(), this);
        return;
    }
    MainLink.comp = QString::number(number);
    MainLink.comp_name = name;
    ApplyMenuSecurity(MainMenu, *rights);
    CompanyListBox->setCurrentRow(index);
    // Also used on success: MainLink.comp now names the new company, so the tick settles there.
    restoreChecks();
    StatusPanel[0]->setText(name);
    writeDateFormat();
}

void TLogoAppForm::PrinterClick(int index) {
    if (index < 0 || index >= PrinterListBox->count())
        return;
    // A position in PrinterListBox kept as text, not a name; it has a meaning only for the list
    // filled in FormCreate.
    MainLink.printer = QString::number(index);
    QMenu* menu = MainMenu->findChild<QMenu*>(QStringLiteral("Selectprinter1"));
    // Ticks are set by hand because FormActivate also calls this without a click on the menu.
    for (int i = 0; i < menu->actions().size(); ++i)
        menu->actions().at(i)->setChecked(i == index);
    StatusPanel[1]->setText(PrinterListBox->item(index)->text());
}

void TLogoAppForm::BuildLanguageMenu() {
    QMenu* menu = MainMenu->findChild<QMenu*>(QStringLiteral("Setlanguage1"));
    // Clearing deletes the menu's own actions, so a rebuild leaves no old entries or connections
    // behind.
    menu->clear();
    auto* group = new QActionGroup(menu);
    QSqlQuery q = Co_DataModule->Database2.exec(
        QStringLiteral("SELECT LangKey, LangCode, LangName FROM Languages ORDER BY LangKey"));
    while (q.next()) {
        const int key = q.value(0).toInt();
        QAction* a = menu->addAction(q.value(2).toString());
        a->setObjectName(QStringLiteral("MenuItem") + q.value(1).toString().trimmed());
        a->setCheckable(true);
        a->setData(key);
        group->addAction(a);
        connect(a, &QAction::triggered, this, [this, key] { English1Click(key); });
    }
}

// Serves every entry of the language menu, with the key telling which. A key no longer in
// Languages changes nothing.
void TLogoAppForm::English1Click(int langKey) {
    const QVariant code = Co_DataModule->Database2.scalar(
        QStringLiteral("SELECT LangCode FROM Languages WHERE LangKey = ?"), {langKey});
    if (!code.isValid())
        return;
    // Both values must be in place before retranslate and the dialogs read them.
    MainLink.LangStr = code.toString().trimmed().left(2);
    MainLink.language = langKey;
    if (QMenu* menu = MainMenu->findChild<QMenu*>(QStringLiteral("Setlanguage1"))) {
        for (QAction* a : menu->actions())
            a->setChecked(a->data().toInt() == langKey);
    }
    retranslate();
    PasswordDlg->retranslate(systemLanguage());
    CompPasswd_Frm->retranslate(systemLanguage());
    SaveLanguageCode(MainLink.LangStr);
    StatusPanel[3]->setText(versionText());
    setWindowTitle(datedCaption(QDate::currentDate(), true));
    StatusPanel[0]->setText(MainLink.comp_name);
    const int printer = MainLink.printer.isEmpty() ? -1 : MainLink.printer.toInt();
    if (printer >= 0 && printer < PrinterListBox->count())
        StatusPanel[1]->setText(PrinterListBox->item(printer)->text());
    // Comes last, so whoever listens finds captions, title and saved code already in the new
    // language.
    if (LanguageChanged)
        LanguageChanged();
}

void TLogoAppForm::SaveLanguageCode(const QString& code) {
    // Replaces the file with the code and a line end. If it cannot be opened, nothing is written
    // and the language still applies to this run.
    QFile file(QDir(MainLink.pgmdrive).filePath(QStringLiteral("lang")));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write((code + QLatin1Char('\n')).toUtf8());
}

void TLogoAppForm::ExecuteOption(const QString& code, const QString& caption) {
    // Goes by the state of MainMenu, which ApplyMenuSecurity sets for the current company, so a
    // change of company changes what may run.
    if (!isCommandAllowed(MainMenu, code)) {
        showWarning(msg("common.youNotAllowedRunCommand", systemLanguage()).arg(code), this);
        return;
    }
    // Stored before the launcher runs, so that it can be read while the command starts.
    OptionCaption = caption;
    if (OptionLauncher)
        OptionLauncher(code);
}

QString TLogoAppForm::geometryEntry() const {
    // The order is height, left, top, width: a window 1536 wide and 832 high at 191,103 gives
    // "832,191,103,1536,Y".
    const QRect g = frameGeometry();
    return QStringLiteral("%1,%2,%3,%4,Y").arg(g.height()).arg(g.x()).arg(g.y()).arg(g.width());
}

void TLogoAppForm::startRemoteCopy() {
    // One thread at a time: a second call changes nothing while one exists, and without a push
    // there is nothing to start.
    if (m_remote || !remotePush())
        return;
    m_remote = new TRemoteUpd(RemoteSyncBusy, remotePush());
    // Idle priority lets the copy run when no other thread wants the processor.
    m_remote->start(QThread::IdlePriority);
}

void TLogoAppForm::stopRemoteCopy() {
    if (!m_remote)
        return;
    // The replay writes this window's busy flag: the thread is waited for, however long its
    // batch takes, so nothing it uses is freed under it.
    while (!m_remote->stop(RemoteStopSlice)) {
    }
    // Reached once stop has reported the end. The null pointer lets startRemoteCopy begin a new
    // thread later.
    delete m_remote;
    m_remote = nullptr;
}

// Returns false only when the user turns down the exit dialog; the other ways out save the
// window's place and let it close.
bool TLogoAppForm::Exit_app() {
    if (m_sessionLost) {
        // The session number may be another program's by now: its locks are left alone.
        stopRemoteCopy();
        m_settings->writePlain(QStringLiteral("Form"), geometryEntry());
        return true;
    }
    if (LoginResult != 1) {
        // A cancelled login: nothing was locked, nothing else to save.
        m_settings->writePlain(QStringLiteral("Form"), geometryEntry());
        return true;
    }
    MyExitDlgForm->setLanguage(systemLanguage());
    if (execModal(*MyExitDlgForm) != ResultOk) {
        SystemCommand->clear();
        return false;
    }
    // Only after the user has confirmed, so a cancelled exit leaves the copying running. An error
    // in the clean-up below is shown but does not hold up the exit.
    stopRemoteCopy();
    try {
        // The user's locks from earlier sessions, and whatever is left under this session
        // number or under a number nobody holds, belong to programs that ended without
        // cleaning up.
        RecordLocks& locks = Co_DataModule->recordLocks();
        locks.UnlockUserRecords(MainLink.user);
        locks.UnlockSession(MainLink.session_id);
        locks.RemoveStaleLocks();
    } catch (const Error& e) {
        showError(e.message(), this);
    }
    m_settings->writePlain(QStringLiteral("Form"), geometryEntry());
    // Released after the locks: once the number is free another program may take it, and unlocking
    // by that number would then hit its locks.
    if (m_session)
        m_session->release();
    return true;
}

void TLogoAppForm::closeEvent(QCloseEvent* e) {
    // A close after an accepted one passes without a second question. Before FormCreate there are
    // no settings for Exit_app to write to.
    if (m_closing || !m_settings) {
        e->accept();
        return;
    }
    if (Exit_app()) {
        m_closing = true;
        e->accept();
    } else {
        e->ignore();
    }
}

// The order matters: the window is the parent of the dialogs, and UserDataModule is built on
// Co_DataModule.
void createApplicationForms(const QString& settingsPath) {
    LogoAppForm = new TLogoAppForm;
    LogoAppForm->FormCreate(settingsPath);
    installLauncher(*LogoAppForm);
    PasswordDlg = new TPasswordDlg(LogoAppForm);
    Co_DataModule = new TCo_DataModule;
    UserDataModule = new TUserDataModule(*Co_DataModule);
    // Blanks and case are ignored, so " y " switches the copying on; a missing or other value
    // leaves it off.
    Co_DataModule->RemoteCopyOn =
        LogoAppForm->settings().plain(QStringLiteral("remotecopy")).trimmed().toUpper() ==
        QLatin1String("Y");
    CompPasswd_Frm = new TCompPasswd_Frm(LogoAppForm);
    MyExitDlgForm = new TMyExitDlgForm(LogoAppForm);
    RecordLock_dlg = new TRecordLock_dlg(LogoAppForm);
}

void destroyApplicationForms() {
    // The window goes before the data modules, because its destructor waits for the copy thread
    // and its session was taken on Database2.
    delete LogoAppForm; // owns the dialogs
    LogoAppForm = nullptr;
    PasswordDlg = nullptr;
    CompPasswd_Frm = nullptr;
    MyExitDlgForm = nullptr;
    RecordLock_dlg = nullptr;
    // Built on Co_DataModule, so it is deleted ahead of it.
    delete UserDataModule;
    UserDataModule = nullptr;
    delete Co_DataModule;
    Co_DataModule = nullptr;
}

} // namespace orvel
