/*
 * Turns the rights strings of a user's usercomp row into enabled or disabled menu actions, and
 * later answers permission questions from those same actions. readRightsRow fetches the row,
 * ApplyMenuSecurity writes it into the actions' enabled flags, and isCommandAllowed reads a flag
 * back, so its answer reflects the row applied last. One static table ties each module menu to its
 * column and also builds the SELECT list.
 */
#include "shell/rights.h"

#include "shell/mainmenu.h"
#include "shell/mainwindow.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSqlRecord>

namespace orvel {

namespace {

struct Governed {
    int menu;         // position of the module menu
    int firstSubmenu; // first position examined
    const char* column;
};

// The module menus and the rights string of each, in the order they are applied.
const Governed GovernedMenus[] = {
    {GeneralLedgerMenu, 4, "glsec"}, {ReceivablesMenu, 4, "arsec"},    {PayablesMenu, 4, "apsec"},
    {InvoicingMenu, 4, "fasec"},     {SystemManagerMenu, 0, "utsec"},  {PayrollMenu, 6, "pasec"},
    {InventoryMenu, 4, "ivsec"},     {PurchaseOrdersMenu, 4, "cfsec"}, {TrackerMenu, 3, "tksec"},
    {JobCostMenu, 2, "jcsec"},
};

// The command a code starts, as the model names it.
QAction* itemOf(QMenuBar* bar, QString code) {
    if (code.startsWith(QLatin1Char('!')))
        code.remove(0, 1);
    if (code.isEmpty())
        return nullptr;
    // The full code is tried before a letter is cut, so a command whose own code ends in f, S or p
    // is found as itself.
    if (QAction* a = commandItem(bar, code))
        return a;
    const QChar last = code.back();
    if (last == QLatin1Char('f') || last == QLatin1Char('S') || last == QLatin1Char('p'))
        return commandItem(bar, code.chopped(1));
    return nullptr;
}

} // namespace

const QStringList& rightsColumns() {
    static const QStringList columns = [] {
        QStringList c;
        for (const Governed& g : GovernedMenus)
            c.append(QString::fromLatin1(g.column));
        return c;
    }();
    return columns;
}

bool hasRight(const QString& rights, const QString& code) {
    if (code.isEmpty())
        return false;
    const QStringList granted = rights.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& g : granted) {
        // Whole entries are compared, with regard to case: "ar091:ar10:" grants "ar10" but not
        // "ar1".
        if (g.trimmed() == code)
            return true;
    }
    return false;
}

std::optional<RightsRow> readRightsRow(Connection& system, const QString& user, int company) {
    QSqlQuery q = system.exec(
        QStringLiteral("SELECT %1 FROM usercomp WHERE User_code = ? AND User_companyIdx = ?")
            .arg(rightsColumns().join(QStringLiteral(", "))),
        {user, company});
    // No row is told apart from a row of empty strings, which would still be applied and grant
    // nothing.
    if (!q.next())
        return std::nullopt;
    RightsRow row;
    // Result column i belongs to rightsColumns().at(i) because the SELECT was joined from the same
    // list.
    for (int i = 0; i < rightsColumns().size(); ++i)
        row.insert(rightsColumns().at(i), q.value(i).toString());
    return row;
}

void ApplyMenuSecurity(QMenuBar* bar, const RightsRow& rights) {
    for (const Governed& g : GovernedMenus) {
        QMenu* module = topMenu(bar, g.menu);
        if (!module)
            continue;
        // A column missing from the row yields an empty string, which disables every command in
        // this module's submenus.
        const QString granted = rights.value(QString::fromLatin1(g.column));
        const QList<QAction*> items = module->actions();
        for (int i = g.firstSubmenu; i < items.size(); ++i) {
            QMenu* sub = items.at(i)->menu();
            if (!sub)
                continue;
            for (QAction* a : sub->actions()) {
                if (!a->isSeparator())
                    a->setEnabled(hasRight(granted, a->objectName()));
            }
        }
        // The shortcut items above the separator start the same commands.
        for (int i = 0; i < qMin(g.firstSubmenu, int(items.size())); ++i) {
            QAction* a = items.at(i);
            const QString name = a->objectName();
            if (a->menu() || a->isSeparator() || !name.endsWith(QLatin1Char('f')))
                continue;
            // "gl03f" is checked as "gl03", because the rights string holds the command's code
            // without the shortcut letter.
            a->setEnabled(hasRight(granted, name.chopped(1)));
        }
    }
}

bool isCommandAllowed(QMenuBar* bar, const QString& code) {
    if (!bar)
        return false;
    if (QAction* a = itemOf(bar, code))
        return a->isEnabled();
    // A lone "!" leaves nothing and is refused; any other code without a menu item is allowed.
    QString bare = code.startsWith(QLatin1Char('!')) ? code.mid(1) : code;
    return !bare.isEmpty();
}

bool isCommandAllowed(const QString& code) {
    return LogoAppForm && isCommandAllowed(LogoAppForm->MainMenu, code);
}

} // namespace orvel
