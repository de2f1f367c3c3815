#pragma once

#include "shell/screenregistry.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QWidget;

namespace orvel {

// Makes a window fit wholly inside the screen it is on: smaller when it is larger than the
// screen's free area (its page scrolling when its controls do not fit), moved in when it
// reaches past an edge. The launcher places every screen it shows; a screen that builds more
// of its page once shown places itself again.
void placeInsideScreen(QWidget* window);

// The command launcher: turns a command code into what the user asked for. It brings an
// open screen to the front, or creates the command's screen with its dialogs and report
// forms, prepares them (session record, date and currency formats, translation) and shows them;
// runs the stand-alone commands modally and refuses them while screens are open; sends every
// module's report codes to the report writer with a family code; and hands a code without a screen
// to the plug-in library of that name. It also serves the command messages
// (foundation/messagechannel.h) the screens post: a closing screen's code frees it and its
// companions, "!code" runs a command. A screen shows its own help page (showScreenHelp).
//
// The lines of the main window's message list (Error_Messages, translated with the main
// window), by name.
struct ShellLine {
    enum : int {
        PictureNotLoaded = 0,
        ShortcutNotCreated = 1,
        NotAShortcut = 3,
        ChooseTrackerAccount = 13,
        NoRightsForCompany = 20,
    };
};

// It needs nothing of the main window but the hooks below, so it can be run on its own.
class Launcher : public QObject {
    Q_OBJECT
public:
    struct Hooks {
        // The rights check of a "!" request (true: allowed). Unset: everything is allowed.
        std::function<bool(const QString& code)> isAllowed;
        // A line of the main window's message list (ShellLine).
        std::function<QString(int line)> errorMessage;
        // True when a tracker account has been chosen.
        std::function<bool()> trackerChosen;
        // The classic desktop's permitted commands, one code a line.
        std::function<QString()> permittedCommands;
        // Called whenever the list of open screens changes: the company and language boxes
        // are enabled exactly when nothing is open.
        std::function<void(bool anyOpen)> openScreensChanged;
        // Translates a form from a language table (code + language code).
        std::function<void(QWidget* form, const QString& table)> translate;
        // The caption of a command's menu item; empty when the menu has none.
        std::function<QString(const QString& code)> menuCaption;
        // The main window's caption after a launch.
        std::function<void(const QString& caption)> setCaption;
        // After company or user maintenance: the user tables are closed and opened again.
        std::function<void()> reopenUserTables;
        // After the company parameters ("ut02"): the international setting is read again.
        std::function<void()> readIntlSetting;
        // A new shared error window for the launch.
        std::function<void()> createErrorForm;
        // Shows a modal screen and returns when it is closed (tests replace it).
        std::function<void(QWidget* screen)> showModal;
        // The folder of the plug-in libraries; empty: <program folder>/plugins.
        QString pluginFolder;
    };

    static constexpr int SlotCount = 51;

    explicit Launcher(Hooks hooks = {}, QObject* parent = nullptr);
    // Frees every form still open.
    ~Launcher() override;

    // Caption of the item that started the command; callers set it before RunOption.
    QString OptionCaption;

    void RunOption(const QString& code);
    void ShowOpenOption(const QString& code);
    // "A" puts the code into the first free slot, "D" empties the first slot holding it.
    void UpdateOpenOptions(QChar action, const QString& code);
    // Serves one command message.
    void MessageReceiver(const QString& text);

    // The 51 slots (empty: free).
    const QStringList& OpenOptions() const { return m_slots; }
    bool anyOpen() const;
    bool isListed(const QString& code) const;
    // The forms of an open command (nullptr when none is open).
    FormSet* openForms(const QString& code) const;
    // Makes this launcher the receiver of the command messages.
    void listen();

    // The main window's caption on a day, in a language (1 English, else French): the
    // product's name and the date, month first (after a launch and the login) or day first
    // (after a language change; French dates are always day first).
    static QString launchCaption(const QDate& day, bool dayFirst = false, int language = 0);
    // The message of a refused stand-alone or invoicing command in the language.
    static QString standAloneMessage(int language);
    static QString oneInvoicingMessage(int language);

    Hooks& hooks() { return m_hooks; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString normalise(QString code, bool& refused);
    void launch(const QString& code, const QString& comp, const QString& user, const QString& lang);
    std::unique_ptr<FormSet> createForms(const CommandSpec& command);
    void prepare(QWidget* form, const FormSpec& definition, const QString& command);
    void runModal(QWidget* screen);
    void releaseClosed(const QString& code);
    void notifyOpen();
    QString message(int line) const;

    Hooks m_hooks;
    QStringList m_slots;
    QHash<QString, FormSet*> m_open;    // lower-cased code -> forms of the open screen
    QHash<QObject*, QString> m_waiting; // screens still showing when their code came
};

} // namespace orvel
