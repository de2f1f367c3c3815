#pragma once

#include "desktop/commands.h"

#include <QDialog>
#include <QLabel>
#include <QStringList>

class QListWidget;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace orvel {

// The shortcut dialog: one line per visible command of the chosen menus, and beside it (hidden)
// the command code, empty for a command that is disabled.
class TShortcutDlg : public QDialog {
    Q_OBJECT
public:
    explicit TShortcutDlg(QWidget* parent = nullptr);
    QListWidget* OptionNames;
    QStringList DllList;
};

class TPropertiesDlg : public QDialog {
    Q_OBJECT
public:
    explicit TPropertiesDlg(QWidget* parent = nullptr);
    QLabel* Image1;
    QLabel* DllLabel;
    QLineEdit* NewCaption;
    QPushButton* ChangeIcon;
    bool newIcon = false;
    QString iconFile;
};

// The older desktop: a wallpaper on which shortcut buttons run commands. It is kept, not
// shown; its option lists follow the rights and the language.
class TClassicDesktop : public QLabel {
    Q_OBJECT
public:
    explicit TClassicDesktop(QWidget* parent = nullptr);

    TShortcutDlg* shortcutDialog;
    TPropertiesDlg* propertiesDialog;
    // The shell's message lines (Error_Messages), addressed by number.
    QStringList errorMessages;
    QString programFolder;
    bool changed = false;

    // Appends the commands of the submenus first..last of a top-level menu to the lists.
    void GetMenuInfo(const TMenuNode& menu, int tag, int first, int last);
    // Login set-up: the lists in the order of the login.
    void Set_Desktop(const TMenuNode& mainMenu);
    // The lists again after a rights application or a language change.
    void refillLists(const TMenuNode& mainMenu);
    // Makes a shortcut for the option at row; returns the message shown, empty on success.
    QString createShortcut(int row);
    QToolButton* shortcut(const QString& code) const;
    void DeleteShortCut(QToolButton* button);

signals:
    void executeIconOption(const QString& code);

private:
    void fill(const TMenuNode& mainMenu, const QList<std::pair<int, int>>& order);
};

} // namespace orvel
