#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QMenuBar;
class QMenu;
class QAction;

namespace orvel {

// The command model of the main window: a menu bar that is never shown. Its top-level menus
// stand in a fixed order (code addresses them by position); every command item is a QAction
// named after its command code, a submenu a QMenu named as the design names it.
//
// trigger is called with the command code of an item when it is triggered.
void buildMainMenu(QMenuBar* menu, const std::function<void(const QString&)>& trigger);

// Top-level positions.
enum MainMenuIndex {
    GeneralLedgerMenu = 0,
    ReceivablesMenu = 1,
    PayablesMenu = 2,
    InvoicingMenu = 3,
    PayrollMenu = 4,
    InventoryMenu = 5,
    PurchaseOrdersMenu = 6,
    SystemManagerMenu = 7,
    TrackerMenu = 8,
    JobCostMenu = 9,
    SettingsMenu = 10,
    AccessoriesMenu = 11,
    HelpMenu = 12,
    QuitMenu = 13,
};

// The top-level menu at a position.
QMenu* topMenu(QMenuBar* menu, int index);
// The command item named code (compared without regard to case), or nullptr.
QAction* commandItem(QMenuBar* menu, const QString& code);
// Every command code of the model, in menu order.
QStringList commandCodes(QMenuBar* menu);
// Captions of the top-level menus and submenus in a language (1 English, else French); the
// language tables replace them when they hold a row for the item.
void captionMainMenu(QMenuBar* menu, int language);

} // namespace orvel
