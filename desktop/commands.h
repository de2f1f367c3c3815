#pragma once

#include "desktop/desktopconfig.h"

#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

class QMenuBar;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvel {

// A command of the desktop: one line of the Commands section.
struct TCommandRecord {
    QString name;
    QString code;
    QString pictureList = QStringLiteral("default");
    QString treeIcon = QStringLiteral("default");
    QString headerPicture = QStringLiteral("default");
    int treeMark = -1;
    int menu[3] = {-1, -1, -1};
    bool enabled = true;

    bool at(int top, int sub, int subsub) const {
        return menu[0] == top && menu[1] == sub && menu[2] == subsub;
    }
};

// A named value that icon pictures may refer to (one line of the Var section).
struct TVarRecord {
    enum Type { Unknown = -1, String = 0, File = 1, Color = 2 };
    QString name;
    int type = Unknown;
    QString value;
};

// One item of the command model (the main menu that is never shown): a submenu holds its
// items in menu order, separators included, since positions count them.
struct TMenuNode {
    QString name;
    QString caption;
    QString hint; // shown over the tree node (empty: none)
    bool separator = false;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    QList<TMenuNode> children;

    const TMenuNode* child(int index) const {
        return index >= 0 && index < children.size() ? &children[index] : nullptr;
    }
};

// Top-level positions of the command model the desktop addresses.
enum DesktopMenuIndex { OptionsMenuIndex = 10, ToolsMenuIndex = 11, HelpMenuIndex = 12 };

// The command model of a menu bar (any tree of QMenu and QAction): names are the object
// names, captions the texts.
TMenuNode menuModelFromMenuBar(const QMenuBar* bar);
// The main menu's fixed structure with the captions of the top-level menus and submenus in a
// language (1 English, else French); command items are captioned by commandCaption, or by
// their code when it gives nothing.
TMenuNode defaultMainMenu(int language,
                          const std::function<QString(const QString&)>& commandCaption = {});

// A caption without its "&" markers.
QString GetCaptionFromBtn(const QString& caption);

// The command and variable lists and the lookups on them. Lookups answer from the most
// recently added record.
class TCommandList {
public:
    void CommandsToList(const QStringList& lines);
    void VarsToList(const QStringList& lines, const DesktopPaths& paths);
    void FreeAllVars() { m_vars.clear(); }
    void clear() {
        m_commands.clear();
        m_vars.clear();
    }

    TCommandRecord* GetCmdListPtr(int top, int sub, int subsub) const;
    TCommandRecord* GetCmdListPtr(const int menu[3]) const {
        return GetCmdListPtr(menu[0], menu[1], menu[2]);
    }
    // The value of a variable named text (upper-cased), when one exists.
    std::optional<QString> variable(const QString& text) const;

    const QList<std::shared_ptr<TCommandRecord>>& commands() const { return m_commands; }
    const QList<TVarRecord>& vars() const { return m_vars; }
    bool isEmpty() const { return m_commands.isEmpty(); }

private:
    QList<std::shared_ptr<TCommandRecord>> m_commands;
    QList<TVarRecord> m_vars;
};

// The command tree: nodes mirror the first three levels of the command model and carry their
// command records.
class TCommandTree {
public:
    // The record a tree item carries, or nullptr.
    static TCommandRecord* recordOf(const QTreeWidgetItem* item);

    // Collects the tree icon names and builds the node pictures (30 x 30).
    void ReadTreeViewIcons(const TCommandList& commands, const DesktopPaths& paths);
    // Rebuilds the tree from the model. language: 1 English, else French.
    void ConvertMainMenuToTreeView(QTreeWidget* tree, const TMenuNode& mainMenu,
                                   TCommandList& commands, const DesktopPaths& paths,
                                   int language) const;

    const QStringList& treeIconNames() const { return m_names; }
    const QList<QIcon>& pictures() const { return m_pictures; }

private:
    QStringList m_names;
    QList<QIcon> m_pictures;
};

} // namespace orvel
