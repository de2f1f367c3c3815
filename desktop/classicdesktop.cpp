/*
 * Offers menu items as desktop shortcuts and keeps the shortcuts as tool buttons on a label.
 * Filling walks the chosen menus and adds each item to two parallel lists, its caption in
 * OptionNames and its code in DllList. The row picked in the dialog then leads to the code from
 * which createShortcut makes a button, and a click on that button emits the code. The button's
 * object name, the code plus "S", is how an existing shortcut is found again.
 */
#include "desktop/classicdesktop.h"

#include "platform/messages.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel {

// OK and Cancel only end the dialog. Creating the shortcut is left to createShortcut, which needs
// the chosen row.
TShortcutDlg::TShortcutDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TShortcutDlg"));
    setWindowTitle(QStringLiteral("Create Shortcut"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Choose the option for the Shortcut"), this));
    OptionNames = new QListWidget(this);
    OptionNames->setObjectName(QStringLiteral("OptionNames"));
    layout->addWidget(OptionNames);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

TPropertiesDlg::TPropertiesDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TPropertiesDlg"));
    setWindowTitle(QStringLiteral("Properties"));
    auto* layout = new QVBoxLayout(this);
    Image1 = new QLabel(this);
    DllLabel = new QLabel(this);
    NewCaption = new QLineEdit(this);
    ChangeIcon = new QPushButton(QStringLiteral("Change icon"), this);
    layout->addWidget(Image1);
    layout->addWidget(DllLabel);
    layout->addWidget(NewCaption);
    layout->addWidget(ChangeIcon);
}

TClassicDesktop::TClassicDesktop(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("Wallpaper1"));
    shortcutDialog = new TShortcutDlg(this);
    propertiesDialog = new TPropertiesDlg(this);
    hide();
}

// Takes the sections first to last, cut off at the number there are. Each item adds exactly one
// entry to both lists, since the row number must mean the same item in each. Hidden items and
// separators are left out of both.
void TClassicDesktop::GetMenuInfo(const TMenuNode& menu, int tag, int first, int last) {
    for (int s = first; s <= last && s < menu.children.size(); ++s)
        for (const TMenuNode& item : menu.children[s].children) {
            if (!item.visible || item.separator)
                continue;
            shortcutDialog->OptionNames->addItem(GetCaptionFromBtn(item.caption) +
                                                 errorMessages.value(tag + 3));
            // A disabled item keeps its row but gets an empty code, which createShortcut refuses.
            shortcutDialog->DllList << (item.enabled ? item.name : QString());
        }
}

void TClassicDesktop::fill(const TMenuNode& mainMenu, const QList<std::pair<int, int>>& order) {
    shortcutDialog->OptionNames->clear();
    shortcutDialog->DllList.clear();
    // Menu tags of the module menus, by top-level position.
    static const int tags[] = {0, 1, 2, 3, 7, 5, 6, 4, 8, 9};
    // Each pair is a top-level position and the first section to take. Position 7, for example,
    // has tag 4, so its captions end with message 7. Positions missing from the menu are passed
    // over, and a menu without sections adds nothing.
    for (const auto& [top, first] : order)
        if (const TMenuNode* menu = mainMenu.child(top))
            GetMenuInfo(*menu, tags[top], first, int(menu->children.size()) - 1);
}

// Leaves out the first four sections of menus 2 and 5, and orders the menus differently from
// refillLists. A row number is therefore valid only for the latest filling.
void TClassicDesktop::Set_Desktop(const TMenuNode& mainMenu) {
    fill(mainMenu, {{0, 0}, {1, 0}, {2, 4}, {7, 0}, {3, 0}, {6, 0}, {5, 4}});
}

void TClassicDesktop::refillLists(const TMenuNode& mainMenu) {
    fill(mainMenu, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {7, 0}, {5, 0}, {6, 0}});
}

QToolButton* TClassicDesktop::shortcut(const QString& code) const {
    return findChild<QToolButton*>(code + QLatin1Char('S'), Qt::FindDirectChildrenOnly);
}

// Returns an empty string on success, otherwise the message it has already shown. A row outside
// the list gives an empty code and is refused like a disabled item. A code can have only one
// shortcut.
QString TClassicDesktop::createShortcut(int row) {
    const QString code = shortcutDialog->DllList.value(row);
    if (code.isEmpty()) {
        showInformation(errorMessages.value(3), this);
        return errorMessages.value(3);
    }
    if (shortcut(code)) {
        showInformation(errorMessages.value(1), this);
        return errorMessages.value(1);
    }
    auto* button = new QToolButton(this);
    button->setObjectName(code + QLatin1Char('S'));
    button->setText(shortcutDialog->OptionNames->item(row)->text());
    button->setIcon(QIcon(QDir(programFolder).filePath(QStringLiteral("sysedit.bmp"))));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setGeometry(296, 256, 89, 89);
    button->setAutoRaise(true);
    button->setStyleSheet(QStringLiteral("color: white; font: 10pt \"Arial\";"));
    // The code is captured by value because the local variable is gone by the time of a click.
    connect(button, &QToolButton::clicked, this, [this, code] { emit executeIconOption(code); });
    changed = true;
    return {};
}

// Accepts null and ignores buttons that are not direct children. The button is destroyed at once,
// so this must not run from that button's own click signal. changed is set only when something was
// removed.
void TClassicDesktop::DeleteShortCut(QToolButton* button) {
    if (button && button->parent() == this) {
        delete button;
        changed = true;
    }
}

} // namespace orvel
