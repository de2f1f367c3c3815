/*
 * Puts the texts of the session's language database on a screen's objects, and finds and opens its
 * help pages. A translation first settles the table name, then reads the table once into a cache
 * shared by all screens, then walks the object tree, applying to each named object the row found
 * under the form's and the object's names. The row's flags, and after them the object's class or
 * name, decide how its texts are used. Help pages are looked up without that cache, and their
 * addresses go through one replaceable opener, so the system browser can be swapped out.
 */
#include "forms/translate.h"

#include "forms/dbcontrols.h"
#include "forms/skin.h"
#include "forms/widgets.h"
#include "foundation/connection.h"
#include "foundation/linksection.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextEdit>
#include <QUrl>
#include <map>
#include <memory>

#include "forms/maskedit.h"

namespace orvel {

namespace {

// The flags tell applyRow whether the texts are in `lines` (memo, grid, combo box, check list) or
// in `caption`; a radio group uses both. A NULL flag in the database reads as 0, hence as not set.
struct Row {
    QString caption;
    QString lines;
    bool isMemo = false;
    bool isDBGrid = false;
    bool isRadioGroup = false;
    bool isCombobox = false;
    bool isCheckList = false;
    QString hint;
};
using Table = QHash<QString, Row>; // key: formname "\n" controlname, lower case

// The line break keeps the two names apart: without it, "ab" with "c" and "a" with "bc" would give
// the same key. Both loading and lookup go through here, so case and outer blanks never matter.
QString rowKey(const QString& form, const QString& control) {
    return form.trimmed().toLower() + QLatin1Char('\n') + control.trimmed().toLower();
}

std::map<QString, std::shared_ptr<const Table>>& cache() {
    static std::map<QString, std::shared_ptr<const Table>> tables;
    return tables;
}

// `table` is pasted into the SQL text, since a table name cannot be a bound parameter. It must
// therefore come from languageTableName, which throws for a name that fails isSafeIdentifier.
std::shared_ptr<const Table> loadTable(const QString& table) {
    const QString connection = languageConnectionString(MainLink.connection);
    // The connection is part of the key, so tables of the same name in two language databases stay
    // apart.
    const QString key = connection + QLatin1Char('\n') + table.toLower();
    auto found = cache().find(key);
    if (found != cache().end())
        return found->second;
    Connection languages(connection);
    QSqlQuery q = languages.exec(
        QStringLiteral("SELECT FormName, ControlName, Caption, Lines, IsMemo, IsDBGrid, "
                       "IsRadioGroup, IsCombobox, IsCheckList, Hint FROM %1")
            .arg(table));
    auto rows = std::make_shared<Table>();
    while (q.next()) {
        const QString k = rowKey(q.value(0).toString(), q.value(1).toString());
        if (rows->contains(k))
            continue; // the first row of a control counts
        Row r;
        r.caption = q.value(2).toString();
        r.lines = q.value(3).toString();
        r.isMemo = q.value(4).toInt() != 0;
        r.isDBGrid = q.value(5).toInt() != 0;
        r.isRadioGroup = q.value(6).toInt() != 0;
        r.isCombobox = q.value(7).toInt() != 0;
        r.isCheckList = q.value(8).toInt() != 0;
        r.hint = q.value(9).toString();
        rows->insert(k, r);
    }
    languages.close();
    // Stored only after the whole table is read: an exception on the way leaves no half-filled
    // entry, and the next call reads again.
    cache()[key] = rows;
    return rows;
}

void setTableTitles(QAbstractItemView* view, const QStringList& titles) {
    if (auto* grid = qobject_cast<TVeltranaDBGrid*>(view)) {
        grid->SetTitles(titles);
        return;
    }
    // Other views have their titles set through the model, all or none: 4 titles for 5 columns
    // change nothing, as they could land on the wrong columns.
    QAbstractItemModel* model = view->model();
    if (!model || model->columnCount() != titles.size())
        return; // a grid whose columns do not match keeps its titles
    for (int i = 0; i < titles.size(); ++i)
        model->setHeaderData(i, Qt::Horizontal, titles[i]);
}

// The text or caption of any other object.
void setCaption(QObject* object, const QString& caption) {
    // The order matters: labels, buttons and boxes are QWidgets too, so the plain QWidget test has
    // to come last. An object that is no widget is left alone.
    if (auto* edit = qobject_cast<TVeltranaCustomMaskEdit*>(object))
        edit->SetText(caption);
    else if (auto* label = qobject_cast<QLabel*>(object))
        label->setText(caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(object))
        button->setText(caption);
    else if (auto* group = qobject_cast<QGroupBox*>(object))
        group->setTitle(caption);
    else if (auto* line = qobject_cast<QLineEdit*>(object))
        line->setText(caption);
    else if (auto* widget = qobject_cast<QWidget*>(object)) {
        // A page of a tab set: its caption is the tab's text.
        auto* stack = qobject_cast<QStackedWidget*>(widget->parentWidget());
        // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
        // grandparent, not its parent.
        auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(widget) >= 0)
            tabs->setTabText(tabs->indexOf(widget), caption);
        else if (widget->isWindow())
            widget->setWindowTitle(caption);
    }
}

void setHint(QObject* object, const QString& hint) {
    if (auto* widget = qobject_cast<QWidget*>(object))
        widget->setToolTip(hint);
    else if (auto* action = qobject_cast<QAction*>(object))
        action->setToolTip(hint);
}

// The first flag set decides, and its branch returns even when the object is of another class, so
// a mismatched row changes nothing. The hint is applied only to objects that reach the end.
void applyRow(QObject* object, const Row& row) {
    const QStringList lines = memoLines(row.lines);
    if (row.isMemo) {
        if (auto* memo = qobject_cast<QPlainTextEdit*>(object))
            memo->setPlainText(lines.join(QLatin1Char('\n')));
        else if (auto* rich = qobject_cast<QTextEdit*>(object))
            rich->setPlainText(lines.join(QLatin1Char('\n')));
        return;
    }
    if (row.isDBGrid) {
        if (auto* grid = qobject_cast<QTableView*>(object))
            setTableTitles(grid, lines);
        return;
    }
    if (row.isRadioGroup) {
        if (auto* group = qobject_cast<TRadioGroup*>(object)) {
            group->setTitle(row.caption);
            // Items without a line keep their text.
            for (int i = 0; i < group->itemCount() && i < lines.size(); ++i)
                group->setItemText(i, lines[i]);
        } else if (auto* box = qobject_cast<QGroupBox*>(object)) {
            box->setTitle(row.caption);
        }
        return;
    }
    if (row.isCombobox) {
        if (auto* combo = qobject_cast<QComboBox*>(object)) {
            // clear() loses the selection, so the index is kept and restored if it still exists:
            // index 2 survives three new lines but not two. Signals are not blocked, so handlers
            // of index changes run meanwhile.
            const int chosen = combo->currentIndex();
            combo->clear();
            combo->addItems(lines);
            if (chosen >= 0 && chosen < combo->count())
                combo->setCurrentIndex(chosen);
        }
        return;
    }
    if (row.isCheckList) {
        if (auto* list = qobject_cast<QListWidget*>(object)) {
            // The old items go with their check marks, so a screen must tick its entries after the
            // translation.
            list->clear();
            for (const QString& line : lines) {
                // Passing the list to the constructor adds the item and makes the list its owner.
                // The box is drawn only once a check state is set, hence the explicit Unchecked.
                auto* item = new QListWidgetItem(line, list);
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
            }
        }
        return;
    }
    if (auto* action = qobject_cast<QAction*>(object)) {
        action->setText(row.caption);
        return;
    }
    if (auto* menu = qobject_cast<QMenu*>(object)) {
        menu->setTitle(row.caption);
        return;
    }
    if (object->objectName() == QLatin1String("DBNavigator1")) {
        // Setting an undeclared property would silently create a dynamic one on the object, so the
        // class is asked first.
        if (object->metaObject()->indexOfProperty("hints") >= 0)
            object->setProperty("hints", lines);
        return;
    }
    if (object->objectName().contains(QLatin1String("StatusBar"))) {
        if (auto* bar = qobject_cast<TStatusBar*>(object))
            for (int i = 0; i < lines.size() && i < bar->panelCount(); ++i)
                bar->setPanelText(i, lines[i]);
        return;
    }
    setCaption(object, row.caption);
    if (!row.hint.isEmpty())
        setHint(object, row.hint);
}

// `formName` stays the same at every depth: rows are found by object name alone, wherever the
// object sits in the tree. Unnamed objects and Qt's own "qt_" parts take no row, but their
// children are still visited.
void translateChildren(QObject* parent, const QString& formName, const Table& table) {
    for (QObject* child : parent->children()) {
        // A QMenu is a window to Qt as well; without the exception, menus and their actions would
        // be skipped along with the dialogs.
        if (auto* widget = qobject_cast<QWidget*>(child);
            widget && widget->isWindow() && !qobject_cast<QMenu*>(widget))
            continue; // a dialog of the screen is a form of its own
        const QString name = child->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_"))) {
            auto row = table.constFind(rowKey(formName, name));
            if (row != table.constEnd())
                applyRow(child, *row);
        }
        translateChildren(child, formName, table);
    }
}

UrlOpener& opener() {
    static UrlOpener open = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return open;
}

} // namespace

// With the international setting on, "ab.cd" gives "abcdu" for language 1 and "abcd" for any
// other. The check runs on the finished name, the one that reaches the SQL.
QString languageTableName(const QString& tableName, int language, const QString& intl) {
    QString name = tableName;
    const int dot = static_cast<int>(name.indexOf(QLatin1Char('.')));
    if (dot >= 0)
        name.remove(dot, 1);
    if (intlOn(intl) && language == 1)
        name += QLatin1Char('u');
    if (!isSafeIdentifier(name))
        throw Error(msg("translate.notValidLanguageTableName").arg(name));
    return name;
}

QStringList memoLines(const QString& text) {
    if (text.isEmpty())
        return {};
    QString t = text;
    // The pairs go first; otherwise each "\r\n" would become two line breaks. "a\r\nb\r" becomes
    // "a\nb\n", splits into "a", "b" and an empty piece, and loses that last piece below. Only one
    // is dropped, so "a\n\n" keeps its empty second line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    return lines;
}

void TranslateForm(QObject* target, const QString& tableName) {
    const QString table = languageTableName(tableName, MainLink.language, intlSetting());
    // The shared pointer keeps the table alive during the walk, even if clearTranslationCache
    // empties the cache meanwhile.
    const auto rows = loadTable(table);
    const QString formName = target->objectName().left(20);
    if (formName.toUpper() != QLatin1String("LOGOAPPFORM")) {
        // The form's own row carries the cut form name as its control name too. A target that is
        // no widget, such as a data module, has no title to set.
        auto row = rows->constFind(rowKey(formName, formName));
        if (row != rows->constEnd())
            if (auto* widget = qobject_cast<QWidget*>(target))
                widget->setWindowTitle(row->caption);
    }
    translateChildren(target, formName, *rows);
}

void clearTranslationCache() {
    cache().clear();
}

HelpPages LoadHelpPages(const QString& formName) {
    HelpPages pages;
    QString key = formName;
    static const QStringList families = {QStringLiteral("gl"), QStringLiteral("ar"),
                                         QStringLiteral("ap"), QStringLiteral("iv"),
                                         QStringLiteral("sa"), QStringLiteral("sv")};
    if (formName == QLatin1String("gl18_frm") || formName == QLatin1String("gl19_frm")) {
        const QString family = MainLink.field.trimmed().toLower();
        // A report family without pages of its own (payroll) keeps the default pages.
        if (!families.contains(family))
            return pages;
        // For "gl18_frm" and the field "AR" the key becomes "gl18ar_frm".
        key = formName.left(4) + family + QStringLiteral("_frm");
    }
    // Every string starts with the empty one, so an empty key would match whichever row came
    // first.
    if (key.isEmpty())
        return pages;
    Connection languages(languageConnectionString(MainLink.connection));
    QSqlQuery q = languages.exec(QStringLiteral("SELECT app, helpen, helpfr FROM help"));
    while (q.next()) {
        // The key need only begin the app value, and case counts. Without a match the default
        // pages stay.
        if (q.value(0).toString().startsWith(key)) {
            pages.en = q.value(1).toString().trimmed();
            pages.fr = q.value(2).toString().trimmed();
            break;
        }
    }
    return pages;
}

QString helpTopicsAddress(int language, const QString& helpSite1, const QString& helpSite2) {
    return language == 1 ? helpSite1 + QStringLiteral("OrvelAccounting.html")
                         : helpSite2 + QStringLiteral("OrvelFrancais.html");
}

QString desktopHelpAddress(int language, const QString& helpSite1, const QString& helpSite2) {
    return language == 1 ? helpSite1 + QStringLiteral("TheDesktop.html")
                         : helpSite2 + QStringLiteral("LeBureau.html");
}

// Site and page are joined as they stand, so a site has to end with its own slash; the local
// folder gets one here.
QString helpPageAddress(const QString& site, const QString& page, const QString& programFolder,
                        int language) {
    QString base = site.trimmed();
    if (base.isEmpty())
        base = QUrl::fromLocalFile(QDir(programFolder).filePath(QStringLiteral("help")) +
                                   QLatin1Char('/'))
                   .toString();
    const QUrl address(base + page);
    // Only file addresses can be checked for existence, including a site that is itself a file
    // address; web pages are passed on unchecked.
    if (address.isLocalFile() && !QFileInfo::exists(address.toLocalFile()))
        return base + (language == 2 ? HelpPages().fr : HelpPages().en);
    return base + page;
}

bool ShowInHelpBrowser(const QString& address) {
    // fromUserInput completes loose input, such as a bare host name or an absolute path, so the
    // scheme is tested on the result, not on the text given.
    const QUrl url = QUrl::fromUserInput(address.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https") &&
                           scheme != QLatin1String("file"))) {
        showWarning(msg("translate.helpPageCannotShown").arg(address));
        return false;
    }
    if (!opener()(url)) {
        showWarning(msg("translate.helpPageCouldNotOpened").arg(address));
        return false;
    }
    return true;
}

// An empty function restores the desktop's opener, so the stored one can always be called.
void setUrlOpener(UrlOpener opener_) {
    opener() = opener_ ? std::move(opener_)
                       : UrlOpener([](const QUrl& url) { return QDesktopServices::openUrl(url); });
}

} // namespace orvel
