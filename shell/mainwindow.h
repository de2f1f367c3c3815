#pragma once

#include "foundation/defaultinfo.h"
#include "foundation/schemaupgrade.h"
#include "foundation/sessionlock.h"
#include "shell/login.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace orvel {

class TRemoteUpd;

// The main window: holds the session, logs the user in, opens companies and hands every
// command to the launcher. Its command model MainMenu is never shown as a menu bar.
class TLogoAppForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TLogoAppForm(QWidget* parent = nullptr);
    ~TLogoAppForm() override;

    // Creation: reads the settings file (the path given to the program), makes the program
    // folder current, sets up the command model, printers and status bar. Touches no
    // database but the language database. Throws orvel::Error for a bad settings file.
    void FormCreate(const QString& settingsPath);
    // First activation: system database, session, login, start-up company. Runs once; later
    // calls do nothing. False when the program is to end (login cancelled, no session free,
    // no user); the window has then been closed.
    bool FormActivate();

    // ---- Commands
    // Every command item, desktop icon and "!" request comes here: the rights check, then
    // the launcher hook. The caption is the one of the item that started the command.
    void ExecuteOption(const QString& code, const QString& caption = QString());
    // The launcher (RunOption) installs itself here.
    std::function<void(const QString& code)> OptionLauncher;
    QString OptionCaption;

    // ---- Hooks of later parts of the shell (empty until they are built)
    std::function<bool()> FirstRunSetup;                             // empty comp table; false: end
    std::function<void(QWidget*, const QString&)> TranslateFormHook; // (form, table)
    std::function<void()> ShowWelcome;
    // After a language change (menu or desktop): the desktop and the Tools entries follow.
    std::function<void()> LanguageChanged;
    // The responsive pause after a failed login (tests replace it).
    std::function<void(int ms)> LoginDelay;
    // Called when the first screen the user sees is up: the login dialog, or the main
    // window when no dialog is shown (start-up timing).
    std::function<void()> FirstScreenShown;
    // Exit asks the remote-copy thread to stop and waits for the batch under way in slices of
    // this length, the windows painting, until the thread has ended.
    std::chrono::milliseconds RemoteStopSlice{std::chrono::seconds(15)};

    // Tested every few seconds once logged in: false when the session's lock was lost (on
    // PostgreSQL its connection ended), so another program may hold the session number now.
    // The program then says so and ends without touching the locks of that number.
    bool checkSession();
    // Ends the program after a lost session (tests replace it).
    std::function<void()> EndProgram;

    // ---- Company, printer, language
    void CompanyClick(int index);    // position in CompanyListBox / Changecompanies1
    void PrinterClick(int index);    // position in PrinterListBox / Selectprinter1
    void English1Click(int langKey); // a language of table Languages
    void BuildLanguageMenu();
    void UpdateMyCompanyList();
    void SaveLanguageCode(const QString& code);
    void ApplyRightsFor(int company);

    // ---- State read by other parts
    int LoginResult = 0; // 1 logged in, 2 cancelled
    std::atomic<int> RemoteSyncBusy{0};
    bool RemoteCopyOn() const;
    void setRemoteCopyOn(bool on);
    const DefaultInfo& settings() const { return *m_settings; }
    int startupCompany() const { return m_user.company; }
    TRemoteUpd* remoteThread() const { return m_remote; }
    int sessionId() const;
    QString HelpSite1;
    QString HelpSite2;
    bool DisplayPassword = false;
    bool WelcomeOn = true;
    QString Intl;

    // ---- Controls addressed by name
    QMenuBar* MainMenu;
    QTabWidget* PageControlMain;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* Wallpaper1;
    QListWidget* CompanyListBox;
    QListWidget* PrinterListBox;
    QListWidget* TrackerAccounts;
    QPlainTextEdit* Error_Messages;
    QLineEdit* SystemCommand;
    QStatusBar* StatusBar;
    QLabel* StatusPanel[4];
    QLabel* LabelVersionSN;

    // A line of the shell's message list (ShellLine).
    QString errorMessage(int line) const;
    // Reads the installation's program texts (the Messages table of its language database).
    static void loadInstallationTexts(const QString& systemConnection);
    // "Version " followed by the program version.
    static QString versionText();
    // Caption of the main window for a day: the login's form (month before day) or the
    // language change's (day before month).
    static QString datedCaption(const QDate& day, bool dayFirst);
    // The "Form" entry written at exit: height, left, top, width and "Y".
    QString geometryEntry() const;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    bool Exit_app();
    bool takeSession();
    bool passwordLoop();
    void Set_up_link();
    void openCompanyDatabase(int company);
    // Where the upgrade of a database made by an earlier version finds its scripts and data.
    UpgradeSources upgradeSources() const;
    void writeDateFormat();
    void fillErrorMessages(int language);
    void retranslate();
    void startRemoteCopy();
    void stopRemoteCopy();
    int systemLanguage() const;

    std::unique_ptr<DefaultInfo> m_settings;
    std::unique_ptr<SessionHold> m_session;
    UserRow m_user;
    // The login sequence has run (FormActivate runs it once; later calls give its result).
    bool m_loginRun = false;
    bool m_closing = false;
    bool m_shown = false;
    bool m_sessionLost = false;
    TRemoteUpd* m_remote = nullptr;
    int m_failures = 0;
};

extern TLogoAppForm* LogoAppForm;

// The program's start-up: the main window and the shared forms and data modules in their
// fixed order. Throws orvel::Error for a bad settings file.
void createApplicationForms(const QString& settingsPath);
// Frees what createApplicationForms made (tests; the program keeps them to the end).
void destroyApplicationForms();

} // namespace orvel
