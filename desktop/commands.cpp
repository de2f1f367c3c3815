/*
 * Joins a menu model, taken from a live menu bar or built from a table, with command records
 * parsed from text lines, and shows the result as a tree. The two meet by position: a record's
 * three menu indexes name a place in the model, so the order of its children decides which command
 * a place gets. Tree items hold bare pointers to records owned by TCommandList, so the list must
 * outlive them. CommandsToList has to run before ReadTreeViewIcons, which gathers icon names from
 * the records, and that before ConvertMainMenuToTreeView, which picks pictures by index.
 */
#include "desktop/commands.h"

#include "platform/texts.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

namespace orvel {

QString GetCaptionFromBtn(const QString& caption) {
    QString out = caption;
    out.remove(QLatin1Char('&'));
    return out;
}

namespace {

// Copies one action and, by recursion, all that hangs below it. The node keeps no link to the
// action, so later changes in the menu need a new model.
TMenuNode nodeOfAction(const QAction* action) {
    TMenuNode node;
    node.separator = action->isSeparator();
    node.visible = action->isVisible();
    node.enabled = action->isEnabled();
    node.checked = action->isChecked();
    node.caption = action->text();
    // An action without a tool tip of its own answers its text.
    if (action->toolTip() != GetCaptionFromBtn(action->text()) &&
        action->toolTip() != action->text())
        node.hint = action->toolTip();
    // A submenu is known by the object name of its QMenu; the action that opens it may have
    // another name or none.
    if (QMenu* menu = action->menu()) {
        node.name = menu->objectName();
        // Hidden actions and separators are copied too. Dropping them would shift the positions
        // that command records refer to.
        for (const QAction* child : menu->actions())
            node.children << nodeOfAction(child);
    } else {
        node.name = action->objectName();
    }
    return node;
}

} // namespace

// The root only holds the top-level menus; its own name and caption stay empty. A null bar gives a
// root without children.
TMenuNode menuModelFromMenuBar(const QMenuBar* bar) {
    TMenuNode root;
    if (!bar)
        return root;
    for (const QAction* action : bar->actions())
        root.children << nodeOfAction(action);
    return root;
}

// Each module becomes a top-level node: its direct commands and a separator first, then four
// submenus. With three direct commands the submenus stand at positions 4 to 7; with none they
// stand at 0 to 3. Changing the direct list of a module therefore moves its submenus and the menu
// indexes that records need.
TMenuNode defaultMainMenu(int language,
                          const std::function<QString(const QString&)>& commandCaption) {
    struct Module {
        const char* name;
        const char* en;
        const char* fr;
        bool hidden;
        const char* direct;
        const char* subs[4];
    };
    // The ten rows fill top-level positions 0 to 9. A hidden module keeps its row and only loses
    // its visibility, so the modules behind it do not move.
    static const Module modules[] = {
        {"Generalledger1",
         "&General ledger",
         "&Grand livre",
         false,
         "gl03f gl08f gl07f",
         {"gl01 gl20 glfs gl18", "gl03 gl22 gl12 gl26",
          "gl07 gl23 gl04 gl08 gl09 gl10 gl25 gl16 gl15 gl19", "gl05 gl24 gl13 gl14"}},
        {"Accountsreceivable1",
         "Accounts &receivable",
         "Comptes &clients",
         false,
         "ar05f ar06f ar04f",
         {"ar01 ar02 ar091 ar17", "ar05 ar06", "ar04 ar07 ar08 ar10 ar09 ar03 ar15 ar16",
          "ar14 ar11 ar12 ar13"}},
        {"Accountspayable1",
         "Accounts &payable",
         "Comptes &fournisseurs",
         false,
         "ap04f ap05f ap03f",
         {"ap01 ap071", "ap04 ap05 ap09 ap15", "ap03 ap06 ap08 ap16 ap13 ap07 ap02",
          "ap10 ap11 ap12 ap14"}},
        {"Invoicing1",
         "&Invoicing",
         "&Facturation",
         false,
         "fa02f fa03f fa05f",
         {"fa01 fa18 fa25", "fa02 fa020 fa34", "fa05 fa14 fa03 fa06 fa15 fa04 fa13 fa12 fa16",
          "fa07 fa11 fa17 fa10 fa30"}},
        {"Payroll1",
         "Pa&yroll",
         "&Paie",
         false,
         "pa04f pa05f pa07f pa08f pa09f",
         {"pa101 pa3011 pa104 pa106 pa107 pa108 pa109 pa22 pa20 pa23 pa110 pa30 pa31 pa32 pa33",
          "pa04 pa06", "pa02 pa05 pa07 pa301 pa302 pa303 pa35 pa36 pa37 pa34 pa38",
          "pa08 pa09 pa1001 pa1002 pa1003 pa1004 pa111"}},
        {"Inventory1",
         "In&ventory",
         "In&ventaire",
         false,
         "iv01f iv02f iv04f",
         {"iv01 iv15 iv051 iv18 iv21", "iv02 iv08", "iv04 iv06 iv11 iv05 iv14 iv07 iv09 iv16 iv19",
          "iv10 iv12 iv13 iv20"}},
        {"Purchaseorders1",
         "Purchase &orders",
         "&Bons de commande",
         false,
         "cf01f cf02f cf03f",
         {"cf10", "cf01 cf02 cf12", "cf03 cf11 cf04 cf05 cf06 cf08", "cf09 cf07"}},
        {"Systemmanager1",
         "&System manager",
         "&Gestionnaire du système",
         false,
         "",
         {"ut02 ut03 mcomp ut09 ut10 ut11 ut12 ut13", "", "ut07 ut06", "ut08"}},
        {"Tracker1",
         "&Tracker",
         "&Suivi",
         true,
         "trkopen Createdatabase1",
         {"trk01 trk02 trk10", "trk03", "trk04 trk05 trk09 trk07 trk06 trk08", "trk11 trk12"}},
        {"Jobcost1",
         "&Job cost",
         "Coût des &travaux",
         true,
         "jc08f",
         {"jc01 jc02 jc03 jc04 jc05 jc06 jc07 jc23", "jc08",
          "jc10 jc11 jc25 jc12 jc13 jc14 jc15 jc16 jc17", "jc19 jc20 jc21 jc22"}},
    };
    static const char* subsEn[] = {"&Edit", "&Transactions", "&Reports", "&Procedures"};
    static const char* subsFr[] = {"&Fichiers", "&Transactions", "&Rapports", "&Procédures"};
    const bool en = language == 1;
    auto command = [&](const QString& code) {
        TMenuNode item;
        item.name = code;
        // Calling an empty std::function throws, and the parameter is empty by default, hence the
        // test.
        item.caption = commandCaption ? commandCaption(code) : QString();
        if (item.caption.isEmpty())
            item.caption = code;
        return item;
    };
    TMenuNode root;
    int moduleNumber = 0;
    for (const Module& m : modules) {
        TMenuNode top;
        top.name = QString::fromLatin1(m.name);
        top.caption = QString::fromUtf8(en ? m.en : m.fr);
        top.visible = !m.hidden;
        const QString direct = QString::fromLatin1(m.direct);
        // Splitting an empty string would give one empty code and so a nameless command; the
        // separator would be pointless as well.
        if (!direct.isEmpty()) {
            for (const QString& code : direct.split(QLatin1Char(' ')))
                top.children << command(code);
            TMenuNode separator;
            separator.separator = true;
            top.children << separator;
        }
        ++moduleNumber;
        for (int s = 0; s < 4; ++s) {
            TMenuNode sub;
            // The name is built from the English caption in both languages, so lookups by name do
            // not depend on the language: the second submenu of the third module is
            // "Transactions3".
            sub.name = QString::fromLatin1(subsEn[s]).remove(QLatin1Char('&')) +
                       QString::number(moduleNumber);
            sub.caption = QString::fromUtf8(en ? subsEn[s] : subsFr[s]);
            // A module may have an empty submenu. Skipping empty parts leaves it without children,
            // but it is still added, so the submenus after it keep their positions.
            for (const QString& code :
                 QString::fromLatin1(m.subs[s]).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                sub.children << command(code);
            top.children << sub;
        }
        root.children << top;
    }
    auto menu = [&](const char* name, const QString& caption) {
        TMenuNode node;
        node.name = QString::fromLatin1(name);
        node.caption = caption;
        return node;
    };
    TMenuNode settings = menu("Settings1", en ? "&Settings" : QString::fromUtf8("&Paramètres"));
    settings.children << menu("Changecompanies1", en ? "&Company" : "&Compagnie")
                      << menu("Selectprinter1", en ? "&Printer" : "&Imprimante")
                      << menu("Setlanguage1", en ? "&Language" : "&Langue")
                      << menu("Setdesktop1", en ? "&Desktop" : "&Bureau");
    TMenuNode tools = menu("Accessories1", en ? "&Tools" : "&Outils");
    TMenuNode help = menu("Help1", en ? "&Help" : "&Aide");
    help.children << menu("Helptopics1", en ? "&Help topics" : "&Rubriques d'aide")
                  << menu("About1", en ? "&About" : QString::fromUtf8("À &propos"))
                  << menu("Contactus1", en ? "&Contact us" : "&Nous joindre");
    TMenuNode quit = menu("Quit1", en ? "&Quit" : "&Quitter");
    // These four land at 10, 11, 12 and 13 behind the ten modules. The first three must agree with
    // OptionsMenuIndex, ToolsMenuIndex and HelpMenuIndex.
    root.children << settings << tools << help << quit;
    return root;
}

// Reads lines of the form mark.name#top#sub#subsub=code,pictures,icon, where all but the name and
// the equals sign may be left out. "1.Invoices#3#5#0=fa02" gives mark 1, name "Invoices", indexes
// 3, 5, 0 and code "fa02". New records are appended to those already held.
void TCommandList::CommandsToList(const QStringList& lines) {
    for (const QString& line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        // A "#" or "." behind the equals sign belongs to the value and must not be taken for part
        // of the key.
        int hash = line.indexOf(QLatin1Char('#'));
        if (hash > eq)
            hash = -1;
        int dot = line.indexOf(QLatin1Char('.'));
        if (dot > eq)
            dot = -1;
        auto record = std::make_shared<TCommandRecord>();
        bool ok = false;
        if (dot >= 0) {
            // A mark that is not a number becomes -1, and the tree leaves out records with a
            // negative mark.
            const int mark = line.left(dot).trimmed().toInt(&ok);
            record->treeMark = ok ? mark : -1;
        }
        const int nameStart = dot >= 0 ? dot + 1 : 0;
        if (hash >= 0) {
            record->name = line.mid(nameStart, hash - nameStart).trimmed();
            // Missing indexes stay at -1: "#3#5" gives 3, 5, -1, the place of a submenu itself.
            // Indexes after the third are ignored.
            const QStringList indexes = line.mid(hash + 1, eq - hash - 1).split(QLatin1Char('#'));
            for (int i = 0; i < 3 && i < indexes.size(); ++i) {
                const int n = indexes[i].trimmed().toInt(&ok);
                record->menu[i] = ok ? n : -1;
            }
        } else {
            record->name = line.mid(nameStart, eq - nameStart).trimmed();
        }
        const QStringList items = line.mid(eq + 1).trimmed().split(QLatin1Char(','));
        if (items.size() > 0)
            record->code = items[0].trimmed();
        if (items.size() > 1) {
            record->pictureList = items[1].trimmed();
            // The picture field is itself a list joined by "+"; its third part, when present,
            // replaces the default header picture.
            const QStringList pictures = record->pictureList.split(QLatin1Char('+'));
            if (pictures.size() > 2)
                record->headerPicture = pictures[2].trimmed();
        }
        if (items.size() > 2) {
            // "*" stands for an icon file named like the command. It is resolved now because the
            // tree conversion later overwrites the record's name with the menu caption.
            record->treeIcon = items[2].trimmed();
            if (record->treeIcon == QLatin1String("*"))
                record->treeIcon = record->name;
        }
        // The records are held by shared pointers, so a bare pointer from GetCmdListPtr stays
        // valid while the list grows, and until the list is cleared.
        m_commands << record;
    }
}

// Takes lines such as "_LOGO=FILE,logo.bmp"; names without a leading underscore are skipped. A
// line lacking the type or the value still adds a variable, with an unknown type and an empty
// value, and it hides an earlier one of the same name.
void TCommandList::VarsToList(const QStringList& lines, const DesktopPaths& paths) {
    for (const QString& line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0 || !line.trimmed().startsWith(QLatin1Char('_')))
            continue;
        TVarRecord var;
        var.name = line.left(eq).trimmed().toUpper();
        const QStringList items = line.mid(eq + 1).trimmed().split(QLatin1Char(','));
        if (items.size() >= 2) {
            const QString type = items[0].trimmed().toUpper();
            var.type = type == QLatin1String("FILE")     ? TVarRecord::File
                       : type == QLatin1String("STRING") ? TVarRecord::String
                       : type == QLatin1String("COLOR")  ? TVarRecord::Color
                                                         : TVarRecord::Unknown;
            // A file variable holds the full path found at this moment, or an empty text when
            // there is no such file.
            var.value = items[1].trimmed();
            if (var.type == TVarRecord::File)
                var.value = paths.GetUIFile(var.value);
        }
        m_vars << var;
    }
}

// The three indexes must match exactly. -1 is no wildcard: 3, -1, -1 finds only the record of the
// top-level menu 3.
TCommandRecord* TCommandList::GetCmdListPtr(int top, int sub, int subsub) const {
    for (auto it = m_commands.crbegin(); it != m_commands.crend(); ++it)
        if ((*it)->at(top, sub, subsub))
            return it->get();
    return nullptr;
}

// No result means that the text is not a known variable; an empty string means that the variable
// exists without a value.
std::optional<QString> TCommandList::variable(const QString& text) const {
    const QString upper = text.trimmed().toUpper();
    if (!upper.startsWith(QLatin1Char('_')))
        return std::nullopt;
    for (auto it = m_vars.crbegin(); it != m_vars.crend(); ++it)
        if (it->name == upper)
            return it->value;
    return std::nullopt;
}

// The pointer travels in the item's user data as an integer. An item without that data gives 0 and
// so nullptr.
TCommandRecord* TCommandTree::recordOf(const QTreeWidgetItem* item) {
    return item ? reinterpret_cast<TCommandRecord*>(item->data(0, Qt::UserRole).value<quintptr>())
                : nullptr;
}

// Must run again after the command list changes, since names and pictures are taken from the
// records as they are now.
void TCommandTree::ReadTreeViewIcons(const TCommandList& commands, const DesktopPaths& paths) {
    m_names.clear();
    const auto& list = commands.commands();
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        const QString name = (*it)->treeIcon;
        if (name.isEmpty() || m_names.contains(name, Qt::CaseInsensitive))
            continue;
        if (!paths.GetUIFile(name + QStringLiteral(".bmp")).isEmpty())
            m_names << name;
    }
    // Pictures 0, 1 and 2 are fixed, and the picture of m_names[n] follows at n + 3. The
    // conversion relies on this order.
    m_pictures.clear();
    QStringList files = {QStringLiteral("default"), QStringLiteral("folder"),
                         QStringLiteral("cancel")};
    files += m_names;
    for (const QString& name : files) {
        // A picture that is missing or cannot be read still adds its transparent cell; leaving it
        // out would shift the indexes behind it.
        QPixmap cell(30, 30);
        cell.fill(Qt::transparent);
        const QString path = paths.GetUIFile(name + QStringLiteral(".bmp"));
        if (!path.isEmpty()) {
            QImage picture(path);
            if (!picture.isNull()) {
                // White is the transparent colour of the tree pictures.
                QImage withAlpha = picture.convertToFormat(QImage::Format_ARGB32);
                for (int y = 0; y < withAlpha.height(); ++y) {
                    auto* row = reinterpret_cast<QRgb*>(withAlpha.scanLine(y));
                    for (int x = 0; x < withAlpha.width(); ++x)
                        if ((row[x] & 0xFFFFFF) == 0xFFFFFF)
                            row[x] = 0;
                }
                QPainter painter(&cell);
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(QRect(0, 0, 30, 30), withAlpha);
            }
        }
        m_pictures << QIcon(cell);
    }
}

void TCommandTree::ConvertMainMenuToTreeView(QTreeWidget* tree, const TMenuNode& mainMenu,
                                             TCommandList& commands, const DesktopPaths& paths,
                                             int language) const {
    // Without commands no node could get a record, so the tree keeps its present contents.
    if (commands.isEmpty())
        return;
    tree->clear();
    // Links item and record both ways: the item gets the pointer, and the record takes over the
    // caption and the enabled state of the menu. The conversion thus changes the command list as
    // well as the tree.
    auto attach = [](QTreeWidgetItem* item, TCommandRecord* record, const TMenuNode& menuItem) {
        item->setData(0, Qt::UserRole, QVariant::fromValue(quintptr(record)));
        if (!menuItem.hint.isEmpty())
            item->setToolTip(0, menuItem.hint);
        record->name = item->text(0);
        record->enabled = menuItem.enabled;
    };
    auto shown = [](const TMenuNode* node) { return node && !node->separator && node->visible; };
    // The loops count every child, shown or not, because t, s and k are the very indexes that the
    // records carry.
    for (int t = 0; t < mainMenu.children.size(); ++t) {
        const TMenuNode& top = mainMenu.children[t];
        if (!shown(&top))
            continue;
        // A top-level menu without a marked record of its own is left out with everything below
        // it.
        TCommandRecord* topRecord = commands.GetCmdListPtr(t, -1, -1);
        if (!topRecord || topRecord->treeMark < 0)
            continue;
        auto* root = new QTreeWidgetItem(tree, {GetCaptionFromBtn(top.caption)});
        attach(root, topRecord, top);
        // Parent for the third level. A submenu that gets no node leaves it unchanged, so its
        // items join the node before, or the root when there is none yet.
        QTreeWidgetItem* last = root;
        for (int s = 0; s < top.children.size(); ++s) {
            const TMenuNode& sub = top.children[s];
            if (!shown(&sub))
                continue;
            // Entries of the tools menu share a single record, whatever their position.
            TCommandRecord* record = t == ToolsMenuIndex ? commands.GetCmdListPtr(11, 0, 104)
                                                         : commands.GetCmdListPtr(t, s, -1);
            if (record && record->treeMark >= 0) {
                last = new QTreeWidgetItem(root, {GetCaptionFromBtn(sub.caption)});
                attach(last, record, sub);
            }
            // Two nodes without a menu item follow the third help entry, when that entry is shown.
            // They take a default TMenuNode as their source, so they are enabled and have no hint.
            if (t == HelpMenuIndex && s == 2) {
                const TMenuNode enabledNode;
                if (TCommandRecord* help = commands.GetCmdListPtr(12, 3, -1);
                    help && help->treeMark >= 0) {
                    auto* item =
                        new QTreeWidgetItem(root, {msg("desktopmodel.howUseDesktop", language)});
                    attach(item, help, enabledNode);
                }
                if (TCommandRecord* update = commands.GetCmdListPtr(12, 4, -1);
                    update && update->treeMark >= 0) {
                    auto* item =
                        new QTreeWidgetItem(root, {msg("desktopmodel.updateTorvanik", language)});
                    attach(item, update, enabledNode);
                }
            }
            for (int k = 0; k < sub.children.size(); ++k) {
                const TMenuNode& item = sub.children[k];
                if (!shown(&item))
                    continue;
                TCommandRecord* r = nullptr;
                // The items of the first three settings submenus share one record per submenu: s
                // of 0, 1 and 2 gives 100, 102 and 103.
                if (t == OptionsMenuIndex && s <= 2)
                    r = commands.GetCmdListPtr(10, s, 100 + (s == 0 ? 0 : s + 1));
                else
                    r = commands.GetCmdListPtr(t, s, k);
                if (r && r->treeMark >= 0) {
                    auto* node = new QTreeWidgetItem(last, {GetCaptionFromBtn(item.caption)});
                    attach(node, r, item);
                }
            }
        }
    }
    // Node pictures.
    std::function<void(QTreeWidgetItem*)> picture = [&](QTreeWidgetItem* item) {
        if (TCommandRecord* record = recordOf(item)) {
            // This runs once the whole tree stands, as the choice depends on whether an item has
            // children.
            int index = 0;
            int line = -1;
            for (int n = 0; n < m_names.size() && line < 0; ++n)
                if (m_names[n].compare(record->treeIcon, Qt::CaseInsensitive) == 0)
                    line = n;
            if (!record->treeIcon.isEmpty() && line >= 0 &&
                !paths.GetUIFile(record->treeIcon + QStringLiteral(".bmp")).isEmpty())
                index = line + 3;
            else
                index = item->childCount() > 0 ? 1 : 0;
            // A disabled command shows the third fixed picture, even if it has an icon of its own.
            if (item->childCount() == 0 && !record->enabled)
                index = 2;
            // If ReadTreeViewIcons has not run, the list is empty and the items stay without
            // pictures.
            if (index < m_pictures.size())
                item->setIcon(0, m_pictures[index]);
            // Only leaves are disabled. Qt passes the disabled state of an item on to its
            // children, so a disabled parent would block commands that are allowed.
            item->setDisabled(item->childCount() == 0 && !record->enabled);
        }
        for (int i = 0; i < item->childCount(); ++i)
            picture(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        picture(tree->topLevelItem(i));
    tree->setCurrentItem(nullptr);
}

} // namespace orvel
