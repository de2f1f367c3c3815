/*
 * Builds the main menu from constant tables and finds and captions its items afterwards. Object
 * names are the link between the steps: a command item bears its command code, a menu the name
 * used in the tables. buildMainMenu adds the module menus first, because the command searches
 * reach them by their position in the bar, and sets the captions last, once the items exist.
 * Command items start disabled, and triggering one passes its code to the caller's function.
 */
#include "shell/mainmenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace orvel {

namespace {

// The name differs from module to module ("Edit1", "Edit2") and becomes the object name. The kind
// is shared by the modules and selects the caption.
struct SubmenuDef {
    const char* name;
    const char* kind; // Edit, Transactions, Reports, Procedures
    const char* codes;
};

// The tag is not the position in the bar: Payroll stands at position 4 with tag 7, System manager
// at position 7 with tag 4. Each module has exactly four submenus, and one without commands, such
// as Transactions5, is still created.
struct ModuleDef {
    const char* name;
    int tag;
    const char* en;
    const char* fr;
    bool hidden;
    const char* direct; // items above the separator, "" for none
    SubmenuDef subs[4];
};

// The module menus in their fixed order; codes separated by blanks.
const ModuleDef Modules[] = {
    {"Generalledger1",
     0,
     "General ledger",
     "Grand livre",
     false,
     "gl03f gl08f gl07f",
     {{"Edit1", "Edit", "gl01 gl20 glfs gl18"},
      {"Transactions1", "Transactions", "gl03 gl22 gl12 gl26"},
      {"Reports1", "Reports", "gl07 gl23 gl04 gl08 gl09 gl10 gl25 gl16 gl15 gl19"},
      {"Procedures1", "Procedures", "gl05 gl24 gl13 gl14"}}},
    {"Accountsreceivable1",
     1,
     "Accounts receivable",
     "Comptes clients",
     false,
     "ar05f ar06f ar04f",
     {{"Edit2", "Edit", "ar01 ar02 ar091 ar17"},
      {"Transactions2", "Transactions", "ar05 ar06"},
      {"Reports2", "Reports", "ar04 ar07 ar08 ar10 ar09 ar03 ar15 ar16"},
      {"Procedures2", "Procedures", "ar14 ar11 ar12 ar13"}}},
    {"Accountspayable1",
     2,
     "Accounts payable",
     "Comptes fournisseurs",
     false,
     "ap04f ap05f ap03f",
     {{"Edit3", "Edit", "ap01 ap071"},
      {"Transactions3", "Transactions", "ap04 ap05 ap09 ap15"},
      {"Reports3", "Reports", "ap03 ap06 ap08 ap16 ap13 ap07 ap02"},
      {"Procedures3", "Procedures", "ap10 ap11 ap12 ap14"}}},
    {"Invoicing1",
     3,
     "Invoicing",
     "Facturation",
     false,
     "fa02f fa03f fa05f",
     {{"Edit4", "Edit", "fa01 fa18 fa25"},
      {"Transactions4", "Transactions", "fa02 fa020 fa34"},
      {"Reports4", "Reports", "fa05 fa14 fa03 fa06 fa15 fa04 fa13 fa12 fa16"},
      {"Procedures4", "Procedures", "fa07 fa11 fa17 fa10 fa30"}}},
    {"Payroll1",
     7,
     "Payroll",
     "Paie",
     false,
     "pa04f pa05f pa07f pa08f pa09f",
     {{"Edit6", "Edit",
       "pa101 pa3011 pa104 pa106 pa107 pa108 pa109 pa22 pa20 pa23 pa110 pa30 pa31 pa32 pa33"},
      {"Transactions6", "Transactions", "pa04 pa06"},
      {"Reports6", "Reports", "pa02 pa05 pa07 pa301 pa302 pa303 pa35 pa36 pa37 pa34 pa38"},
      {"Procedures6", "Procedures", "pa08 pa09 pa1001 pa1002 pa1003 pa1004 pa111"}}},
    {"Inventory1",
     5,
     "Inventory",
     "Inventaire",
     false,
     "iv01f iv02f iv04f",
     {{"Edit8", "Edit", "iv01 iv15 iv051 iv18 iv21"},
      {"Transactions8", "Transactions", "iv02 iv08"},
      {"Reports8", "Reports", "iv04 iv06 iv11 iv05 iv14 iv07 iv09 iv16 iv19"},
      {"Procedures8", "Procedures", "iv10 iv12 iv13 iv20"}}},
    {"Purchaseorders1",
     6,
     "Purchase orders",
     "Bons de commande",
     false,
     "cf01f cf02f cf03f",
     {{"Edit9", "Edit", "cf10"},
      {"Transactions9", "Transactions", "cf01 cf02 cf12"},
      {"Reports9", "Reports", "cf03 cf11 cf04 cf05 cf06 cf08"},
      {"Procedures9", "Procedures", "cf09 cf07"}}},
    {"Systemmanager1",
     4,
     "System manager",
     "Gestionnaire du système",
     false,
     "",
     {{"Edit5", "Edit", "ut02 ut03 mcomp ut09 ut10 ut11 ut12 ut13"},
      {"Transactions5", "Transactions", ""},
      {"Reports5", "Reports", "ut07 ut06"},
      {"Procedures5", "Procedures", "ut08"}}},
    {"Tracker1",
     8,
     "Tracker",
     "Suivi",
     true,
     "trkopen Createdatabase1",
     {{"Edit7", "Edit", "trk01 trk02 trk10"},
      {"Transactions7", "Transactions", "trk03"},
      {"Reports7", "Reports", "trk04 trk05 trk09 trk07 trk06 trk08"},
      {"Procedures7", "Procedures", "trk11 trk12"}}},
    {"Jobcost1",
     9,
     "Job cost",
     "Coût des travaux",
     true,
     "jc08f",
     {{"Edit10", "Edit", "jc01 jc02 jc03 jc04 jc05 jc06 jc07 jc23"},
      {"Transactions10", "Transactions", "jc08"},
      {"Reports10", "Reports", "jc10 jc11 jc25 jc12 jc13 jc14 jc15 jc16 jc17"},
      {"Procedures10", "Procedures", "jc19 jc20 jc21 jc22"}}},
};

// Serves two tables with different keys: in OtherCaptions the name is an object name, in
// KindCaptions it is a submenu kind.
struct Caption {
    const char* name;
    const char* en;
    const char* fr;
};

const Caption OtherCaptions[] = {
    {"Settings1", "Settings", "Réglages"},
    {"Changecompanies1", "Change company", "Changer de compagnie"},
    {"Selectprinter1", "Select printer", "Choisir l'imprimante"},
    {"Setlanguage1", "Language", "Langue"},
    {"Setdesktop1", "Desktop", "Bureau"},
    {"Changeproperties1", "Properties", "Propriétés"},
    {"Addshortcut1", "Add a shortcut", "Ajouter un raccourci"},
    {"Accessories1", "Tools", "Outils"},
    {"Help1", "Help", "Aide"},
    {"Helptopics1", "Help topics", "Rubriques d'aide"},
    {"About1", "About", "À propos"},
    {"Contactus1", "Contact us", "Nous joindre"},
    {"Quit1", "Quit", "Quitter"},
};

// The key is not the text shown: a submenu of kind "Edit" is titled "Files" or "Fichiers".
const Caption KindCaptions[] = {
    {"Edit", "Files", "Fichiers"},
    {"Transactions", "Transactions", "Transactions"},
    {"Reports", "Reports", "Rapports"},
    {"Procedures", "Procedures", "Procédures"},
};

QStringList codesOf(const char* text) {
    // Empty parts are skipped, so "" gives an empty list rather than one empty code, and a doubled
    // blank does no harm.
    return QString::fromLatin1(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// The code serves as both text and object name. captionMainMenu does not change command items, so
// the code remains their text until other code sets one.
QAction* addCommand(QMenu* menu, const QString& code,
                    const std::function<void(const QString&)>& trigger) {
    QAction* a = menu->addAction(code);
    a->setObjectName(code);
    // Nothing runs until the user's rights have been applied.
    a->setEnabled(false);
    // The function and the code are captured by value, as the item outlives this call. An empty
    // function makes the item do nothing.
    QObject::connect(a, &QAction::triggered, menu, [trigger, code] {
        if (trigger)
            trigger(code);
    });
    return a;
}

QMenu* addSubmenu(QMenu* parent, const char* name) {
    QMenu* m = parent->addMenu(QString::fromLatin1(name));
    m->setObjectName(QString::fromLatin1(name));
    // The menu's own action gets a different name, "Edit1Action" for "Edit1", so that a search by
    // name does not confuse the two.
    m->menuAction()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Action"));
    return m;
}

} // namespace

void buildMainMenu(QMenuBar* bar, const std::function<void(const QString&)>& trigger) {
    bar->clear();
    for (const ModuleDef& def : Modules) {
        QMenu* top = bar->addMenu(QString::fromLatin1(def.name));
        top->setObjectName(QString::fromLatin1(def.name));
        top->setProperty("tag", def.tag);
        // Hiding goes through the action, since that is the entry in the bar. A hidden module
        // keeps its position there, so the indexes of the menus after it do not shift, and its
        // commands can still be found.
        top->menuAction()->setVisible(!def.hidden);
        const QStringList direct = codesOf(def.direct);
        for (const QString& code : direct)
            addCommand(top, code, trigger);
        // The separator divides the direct items from the submenus; System manager has no direct
        // items and so gets none.
        if (!direct.isEmpty())
            top->addSeparator();
        for (const SubmenuDef& sub : def.subs) {
            QMenu* m = addSubmenu(top, sub.name);
            // captionMainMenu recognises the module submenus by this property, whatever their
            // names.
            m->setProperty("kind", QString::fromLatin1(sub.kind));
            for (const QString& code : codesOf(sub.codes))
                addCommand(m, code, trigger);
        }
    }
    // From here on menus and items are made without text; the captionMainMenu call at the end
    // fills it in by object name. A new entry therefore also needs a line in OtherCaptions.
    QMenu* settings = bar->addMenu(QString());
    settings->setObjectName(QStringLiteral("Settings1"));
    addSubmenu(settings, "Changecompanies1");
    addSubmenu(settings, "Selectprinter1");
    addSubmenu(settings, "Setlanguage1");
    QMenu* desktop = addSubmenu(settings, "Setdesktop1");
    for (const char* name : {"Changeproperties1", "Addshortcut1"})
        desktop->addAction(QString())->setObjectName(QString::fromLatin1(name));
    QMenu* tools = bar->addMenu(QString());
    tools->setObjectName(QStringLiteral("Accessories1"));
    QMenu* help = bar->addMenu(QString());
    help->setObjectName(QStringLiteral("Help1"));
    for (const char* name : {"Helptopics1", "About1", "Contactus1"})
        help->addAction(QString())->setObjectName(QString::fromLatin1(name));
    QAction* quit = bar->addAction(QString());
    quit->setObjectName(QStringLiteral("Quit1"));
    // The ledger's item ar16 (list of holdbacks) is not offered.
    if (QAction* ar16 = commandItem(bar, QStringLiteral("ar16")))
        ar16->setVisible(false);
    captionMainMenu(bar, 1);
}

// Counts the bar's entries from 0, hidden ones included. After a build, positions 0 to 9 are the
// modules, 10 to 12 Settings, Tools and Help, and 13 is Quit, which has no menu and gives nullptr
// just as an index out of range does.
QMenu* topMenu(QMenuBar* bar, int index) {
    const QList<QAction*> actions = bar->actions();
    if (index < 0 || index >= actions.size())
        return nullptr;
    return actions.at(index)->menu();
}

namespace {
// Appends the commands in menu order, going down into a submenu where it stands.
void collectCommands(QMenu* menu, QList<QAction*>& out) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        // Tested before the name, because the action of a submenu has a name too and would
        // otherwise be listed as a command.
        if (a->menu())
            collectCommands(a->menu(), out);
        else if (!a->objectName().isEmpty())
            out.append(a);
    }
}

QList<QAction*> moduleCommands(QMenuBar* bar) {
    QList<QAction*> out;
    // The bounds are positions in the bar, so they must agree with the order of Modules; moving a
    // module there means checking them. Settings, Tools, Help and Quit lie outside the range.
    for (int i = GeneralLedgerMenu; i <= JobCostMenu; ++i) {
        if (QMenu* m = topMenu(bar, i))
            collectCommands(m, out);
    }
    return out;
}
} // namespace

// Ignores case, so "AR16" finds ar16, but compares the whole code: gl03 and gl03f are different
// items. Returns nullptr for a code that is in no module menu.
QAction* commandItem(QMenuBar* bar, const QString& code) {
    for (QAction* a : moduleCommands(bar)) {
        if (a->objectName().compare(code, Qt::CaseInsensitive) == 0)
            return a;
    }
    return nullptr;
}

// Lists hidden and disabled items as well, in bar order: gl03f, gl08f and gl07f come first, then
// gl01.
QStringList commandCodes(QMenuBar* bar) {
    QStringList codes;
    for (QAction* a : moduleCommands(bar))
        codes.append(a->objectName());
    return codes;
}

// Can be called again whenever the language changes, since it finds things by name and kind, never
// by their current text. 1 gives English, any other number French.
void captionMainMenu(QMenuBar* bar, int language) {
    const bool en = language == 1;
    for (const ModuleDef& def : Modules) {
        // Captions are decoded as UTF-8 because of accents, as in "Gestionnaire du système"; the
        // names are plain ASCII.
        if (QMenu* m = bar->findChild<QMenu*>(QString::fromLatin1(def.name)))
            m->setTitle(QString::fromUtf8(en ? def.en : def.fr));
    }
    for (QMenu* m : bar->findChildren<QMenu*>()) {
        // A menu without the property gives an empty kind, which matches no entry, so its title is
        // left alone.
        const QString kind = m->property("kind").toString();
        for (const Caption& c : KindCaptions) {
            if (kind == QLatin1String(c.name))
                m->setTitle(QString::fromUtf8(en ? c.en : c.fr));
        }
    }
    for (const Caption& c : OtherCaptions) {
        const QString name = QString::fromLatin1(c.name);
        const QString text = QString::fromUtf8(en ? c.en : c.fr);
        // Menus are tried before actions, as most of these names could belong to either.
        if (QMenu* m = bar->findChild<QMenu*>(name))
            m->setTitle(text);
        else if (QAction* a = bar->findChild<QAction*>(name))
            a->setText(text);
        else {
            // findChild sees only objects owned below the bar. An action that is listed in the bar
            // but owned elsewhere is reached through this loop.
            for (QAction* a2 : bar->actions()) {
                if (a2->objectName() == name)
                    a2->setText(text);
            }
        }
    }
}

} // namespace orvel
