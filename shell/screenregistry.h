#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

namespace orvel {

// How the launcher prepares a form it creates.
enum FormSetup : unsigned {
    NoSetup = 0,
    DatePickers = 0x1,   // InitDatePickers with the session's short date format
    DateFields = 0x2,    // the form's slot InitDateFields(QString format), when it has one
    CurrencyMasks = 0x4, // the form's slot InitReportCurrencyMasks(), when it has one
    NotTranslated = 0x8,
};

// One form of a command: its class name, the language table it is translated from (empty:
// the command's code) and its preparation.
struct FormSpec {
    QString className;
    QString table;
    unsigned setup = NoSetup;
};

// A command with a screen: the screen, the dialogs and report forms created with it, and
// how it is run.
struct CommandSpec {
    QString code; // as the launcher's table writes it ("Backup")
    FormSpec screen;
    QList<FormSpec> companions;
    bool companionsFirst = false; // the companions are created before the screen
    bool modal = false;
    bool standAlone = false;
    bool noScreen = false; // import, export: nothing to show
};

// The name a form of a class carries (its object name, which translation looks up): the
// class name without its leading "T" ("Tgl01_frm" is "gl01_frm").
QString formNameOf(const QString& className);

// The forms one launch created, by class name. A screen's factory receives it and may keep
// the pointer: the set lives until the launcher has freed the screen and its companions.
// Every launch has forms of its own, so two open screens never share a dialog instance.
class FormSet {
public:
    explicit FormSet(const QString& code) : m_code(code) {}
    FormSet(const FormSet&) = delete;
    FormSet& operator=(const FormSet&) = delete;
    ~FormSet();

    const QString& code() const { return m_code; }
    QWidget* screen() const { return m_screen.data(); }
    // A companion (or the screen) by class name; nullptr when the launch did not make one.
    QWidget* form(const QString& className) const;
    template <class T> T* form(const QString& className) const {
        return qobject_cast<T*>(form(className));
    }
    // Every form still alive, the screen first.
    QList<QWidget*> forms() const;

    // Used by the launcher.
    void setScreen(const QString& className, QWidget* screen) {
        m_screenClass = className;
        m_screen = screen;
    }
    void addCompanion(const QString& className, QWidget* form);
    // Deletes the screen and every companion still alive.
    void release();

private:
    QString m_code;
    QString m_screenClass;
    QPointer<QWidget> m_screen;
    std::vector<std::pair<QString, QPointer<QWidget>>> m_companions;
};

// Makes one form of a launch (screen or companion). The form is a top-level window without
// owner; the launcher frees it.
using FormFactory = std::function<QWidget*(FormSet& forms)>;

// The table of every command the launcher has a screen for, and the factories that make the
// screens and their companion forms. Each module registers its screens when the program
// starts; a command whose screen is not registered yet opens the placeholder screen, which
// says so in the user's language.
class ScreenRegistry {
public:
    static ScreenRegistry& instance();

    // The screen of a command (replacing the placeholder or an earlier factory). A code the
    // table does not know becomes a command with a screen shown without blocking.
    void add(const QString& code, FormFactory screen);
    // A companion form class (a dialog or report form listed with some command).
    void addForm(const QString& className, FormFactory form);
    // Back to the placeholders and the shared foundation's dialogs (tests).
    void clearFactories();

    // The command of a code (without regard to case); nullptr for a code without a screen.
    const CommandSpec* command(const QString& code) const;
    bool hasRealScreen(const QString& code) const;
    // The factory of a command's screen: the registered one, else the placeholder.
    FormFactory screenFactory(const QString& code) const;
    // The factory of a companion class; empty when no module provides it yet.
    FormFactory formFactory(const QString& className) const;

    QList<CommandSpec> commands() const { return m_commands; }

private:
    ScreenRegistry();
    void addSharedForms();
    QList<CommandSpec> m_commands;
    QHash<QString, int> m_byCode; // lower-cased code
    QHash<QString, FormFactory> m_screens;
    QHash<QString, FormFactory> m_forms;
};

// The 139 command codes of the launcher's table, as it writes them.
const QStringList& OptionCodes();
// Position of a code in OptionCodes without regard to case, -1 when it is not there.
int optionCodeIndex(const QString& code);

// The screen of a command that is not available yet: the option's caption, a notice in the
// session's language and a Close button. Closing it posts its code like any module screen.
class TPlaceholder_frm : public QWidget {
    Q_OBJECT
public:
    TPlaceholder_frm(const QString& code, const QString& className, int language,
                     const QString& caption);
    const QString& code() const { return m_code; }
    static QString notice(int language);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString m_code;
};

} // namespace orvel
