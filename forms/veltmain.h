#pragma once

#include "forms/actionmap.h"
#include "foundation/linksection.h"

#include <QDialog>
#include <QMainWindow>
#include <functional>

class QKeyEvent;

namespace orvel {

class ActionMap;
class TStatusBar;
class TRadioGroup;
class SkinImage;

// The version of the running program, from the build: major.minor.release.build.
// A parts count of 0 or above 4 counts as 4. Files other than the running program carry no
// version resource here, so their version is empty.
QString GetFileVersionString(const QString& fileName, int parts);
QString GetAppVersionString();

// Appends the company, user and program version of a session record to the first three
// panels; a status bar of fewer panels is left as it is.
void InitModuleStatusBar(TStatusBar* statusBar, const TLinkSection& link);

// Prints a window as it looks on the default printer (a warning when there is none).
void printWidget(QWidget* widget);

// Watches the key presses of one window before its controls see them (the window's key
// preview) and hands them to a handler that may consume them.
class KeyPreview : public QObject {
public:
    KeyPreview(QWidget* window, std::function<bool(QKeyEvent*)> handler);
    ~KeyPreview() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<bool(QKeyEvent*)> m_handler;
};

// Controls in which Enter and the arrows keep their own meaning (grids and memos, and
// anything inside them such as a cell editor).
bool keepsNavigationKeys(const QWidget* control);

// The keys of a maintenance screen. While browsing: Up/Page Up and Down/Page Down move one
// record, Home and End go to the first and last, Insert adds, Delete deletes, F2 opens the
// list, F6 edits. While editing: F7 saves and F8 cancels. F1 is help in both. A key whose
// action is empty keeps its ordinary meaning.
struct MaintenanceKeys {
    std::function<void()> help, prior, next, first, last, add, remove, list, edit, save, cancel;
};
// Runs the action of `key` for the screen's state, reporting a failure like any event handler.
// True when the key had an action (the caller consumes it).
bool runMaintenanceKey(const QKeyEvent* key, bool editing, const MaintenanceKeys& keys);

// The base of every module window. Construction does what every module window needs first:
// installs LogException as the application's exception handler, fills the status bar
// StatusBar1 (company, user, version) from ModuleLink, and applies the skin colour and
// translucency. A module window puts its controls in its central widget.
class TfrmVeltMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmVeltMain(QWidget* parent = nullptr);
    ~TfrmVeltMain() override;

    // Key handling of the window, before the focused control sees the key: the window's
    // actions first (windowActions). A module window with keys of its own overrides it,
    // handles them (accept() consumes one), and calls this last: Enter
    // and Down move to the next control with a tab stop, Up to the previous one (not in
    // grids and memos), F10 prints the window, Ctrl+Q closes it.
    virtual void FormKeyDown(QKeyEvent* key);
    // The window printed as it looks, on the default printer.
    virtual void PrintForm();

    TStatusBar* StatusBar1;

    // The actions of a screen on no screen base (an inquiry, a procedure, a designer): it
    // registers their keys (registerReportKeys, registerMaintenanceKeys, registerHelpKey) and
    // connects the ones it offers. FormKeyDown runs the screen's own keys (`setScreenKey`, e.g.
    // F2 on the focused box) first, then these actions, then the window's keys (Enter, F10,
    // Ctrl+Q). A screen base keeps its own map.
    ActionMap& windowActions() { return m_windowActions; }

protected:
    void setScreenKey(std::function<bool(QKeyEvent*)> screenKey) {
        m_screenKey = std::move(screenKey);
    }
    // True the first time it is asked: the launcher activates a screen once when it is first
    // shown, and a handler that needs the screen activated (run directly, as a test does)
    // asks again without activating it twice.
    bool firstActivation();
    // Whether the first activation has begun (a handler of a signal that fires while the
    // window is built waits for it).
    bool isActivated() const { return m_activationDone; }

private:
    KeyPreview* m_preview;
    ActionMap m_windowActions;
    std::function<bool(QKeyEvent*)> m_screenKey;
    bool m_activationDone = false;
};

// The base of every module dialog: Enter and Down move one step forward, Up one step back
// (not in grids and memos).
class TfrmSubVeltMain : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSubVeltMain(QWidget* parent = nullptr);
    ~TfrmSubVeltMain() override;
    virtual void FormKeyDown(QKeyEvent* key);

protected:
    // As TfrmVeltMain's: the dialog's own keys, then its actions' keys, then Enter and the
    // arrows; and its first activation.
    ActionMap& windowActions() { return m_windowActions; }
    void setScreenKey(std::function<bool(QKeyEvent*)> screenKey) {
        m_screenKey = std::move(screenKey);
    }
    bool firstActivation();

private:
    KeyPreview* m_preview;
    ActionMap m_windowActions;
    std::function<bool(QKeyEvent*)> m_screenKey;
    bool m_activationDone = false;
};

// The shared "Which document" chooser of the purchase-document printing: item 1 prints the
// purchase order's receipt report, any other the purchase document.
class Twhich_rep_frm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit Twhich_rep_frm(QWidget* parent = nullptr);
    TRadioGroup* RadioGroup1;
    SkinImage* ImgBkg_01;
    SkinImage* ImgBotFrm;
};

} // namespace orvel
