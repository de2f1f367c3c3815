// The first hour of a new user, on the very main window the program builds at start-up
// (startOrvel, as main() runs it), on a fresh installation made by the installer's code from
// the real scripts and default data.
#include "app/startup.h"
#include "app/tests/desktoptree.h"
#include "desktop/desktopview.h"
#include "forms/dbcontrols.h"
#include "forms/reportscreen.h"
#include "forms/screenhooks.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connection.h"
#include "foundation/linksection.h"
#include "inventory/tests/inventorytestdata.h"
#include "invoicing/fa020_dialogs.h"
#include "invoicing/fa020_frm.h"
#include "invoicing/fa02_frm.h"
#include "invoicing/fa05_frm.h"
#include "invoicing/documentoutput.h"
#include "invoicing/fa02_output_frm.h"
#include "invoicing/tests/invoicecompany.h"
#include "installer/installer.h"
#include "ledger/gl01_frm.h"
#include "ledger/ledgerreport_frm.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "purchasing/cf01_frm.h"
#include "purchasing/purchaseorderoutput.h"
#include "receivables/ar01_frm.h"
#include "report/engine.h"
#include "shell/launcher.h"
#include "shell/mainmenu.h"
#include "shell/mainwindow.h"
#include "shell/modal.h"
#include "shell/screenregistry.h"
#include "system/firstrunsetup.h"
#include "system/welcome.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/printjobs.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Runs the event queue several times over, because handling one event can post others that need a
// further pass. processEvents() returns when nothing is pending and does not wait, so a timer that
// is not yet due is not waited for here.
void settle() {
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
}

// Every command code a caption could wrongly show: the items of the command model, the
// shortcut codes, and the codes of the desktop's own commands.
QSet<QString> commandCodes() {
    QSet<QString> codes;
    // The qualified name is needed: inside this function the plain name finds the function itself,
    // which takes no argument. Every code is stored in lower case because captions are lowered
    // before they are looked up.
    for (const QString& code : orvel::commandCodes(LogoAppForm->MainMenu))
        codes << code.toLower();
    // Actions without an object name are left out; an empty code in the set would make an empty
    // caption count as a command code.
    for (QAction* a : LogoAppForm->MainMenu->findChildren<QAction*>())
        if (!a->objectName().isEmpty())
            codes << a->objectName().toLower();
    // These literals go in as they stand, so a code added here has to be written in lower case
    // already.
    for (const char* code : {"helptopics1", "about1", "contactus1", "desktophelp", "quit1", "mcomp",
                             "backup", "mtools"})
        codes << QString::fromLatin1(code);
    return codes;
}

using test::treeItems;

// Finds a node by its exact caption in the first column, case included. The search goes depth
// first with parents ahead of children, so the first of two equal captions wins, and the result is
// null when there is none. Captions follow the language, so a search after a switch needs the
// French text.
QTreeWidgetItem* treeItem(QTreeWidget* tree, const QString& text) {
    for (QTreeWidgetItem* item : treeItems(tree))
        if (item->text(0) == text)
            return item;
    return nullptr;
}

// The icons of the desktop's current page that carry a command.
QStringList iconLabels(TDesktopView* desktop) {
    // Stays empty when the desktop has no current page. An icon is named by its label, or by its
    // caption when the label is empty; entries of kind -1 are passed over, as they are in
    // clickIcon.
    QStringList out;
    if (TDesktopPage* page = desktop->model().currentPage())
        for (const auto& icon : page->icons)
            if (icon->data.kind != -1)
                out << (icon->data.label.isEmpty() ? icon->data.caption : icon->data.label);
    return out;
}

// The page's icons that do not lie wholly inside the visible part of the page, when the main
// window has the size a new user's first window has on a 1280 x 800 screen (0.8 of it).
QStringList clippedIcons(TDesktopView* desktop) {
    // 0.8 of 1280 x 800 is 1024 x 640. The size is not put back afterwards, so whatever the test
    // does next, shots and snapshots included, happens in a window of this size.
    LogoAppForm->resize(1024, 640);
    for (int i = 0; i < 8; ++i)
        QCoreApplication::processEvents();
    QStringList out;
    // Read after the resize and its events, since the viewport gets its new size through them. The
    // rectangle starts at 0,0 and the icon locations are compared with it as they are, with no
    // scroll offset added.
    const QRect visible = desktop->Panel3->viewport()->rect();
    if (TDesktopPage* page = desktop->model().currentPage())
        for (const auto& icon : page->icons) {
            // toRect() rounds to whole pixels, so an overhang of less than half a pixel is not
            // reported. An icon that just touches the edge counts as inside.
            const QRect r = (icon->location.toRect());
            if (!visible.contains(r))
                out << icon->data.caption;
        }
    return out;
}

// The fixed texts a window shows (labels, buttons, group titles, tabs), by object path.
QMap<QString, QString> shownTexts(QWidget* window) {
    // The keys are bare object names, so of several widgets with the same name the last one found
    // gives the text. Two snapshots of the same window can be compared key by key, as stillEnglish
    // does.
    QMap<QString, QString> out;
    out.insert(QStringLiteral("#title"), window->windowTitle());
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (QWidget* w : widgets) {
        // isVisibleTo() asks whether the widget would show if the window did, so it works for a
        // window that is not on screen. Pages behind the current tab are hidden explicitly and
        // drop out. Names starting with qt_ belong to Qt's own inner widgets.
        if (!w->isVisibleTo(window) || w->objectName().isEmpty() ||
            w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            text = group->title();
        // A separate test and not part of the chain above: a tab widget gives one entry for each
        // tab, such as name#tab0, and then also an entry of its own with an empty text, which
        // sameInBothLanguages lets pass.
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                out.insert(w->objectName() + QStringLiteral("#tab") + QString::number(i),
                           tabs->tabText(i));
        // The mnemonic mark is dropped, so "&Print" is recorded as "Print" and a shortcut that
        // merely moved to another letter does not look like a translation. Tab captions and the
        // window title were stored before this and keep theirs.
        text.remove(QLatin1Char('&'));
        out.insert(w->objectName(), text.trimmed());
    }
    return out;
}

// Words that French writes as English does.
bool sameInBothLanguages(const QString& text) {
    // The empty string belongs to the list: widgets without text are in the snapshots too and
    // would otherwise be reported as untranslated.
    static const QStringList same = {
        "",         "OK",       "Menu",         "Transactions", "Clients",     "Documents",
        "Budgets",  "Budget",   "Orvel Mobile", "Provinces",    "Description", "Type",
        "Capital",  "Code",     "Date",         "Format",       "Total",       "Page",
        "Options",  "Notes",    "Version",      "Compagnie",    "Solde",       "Imprimante",
        "Actif",    "Province", "Transaction",  "Pages",        "Courriel",    "Fax",
        "Site web", "Message",  "Note",         "Taxes",        "Alpha",       "Information",
        "English",  "Français"};
    const QString t = text.trimmed();
    // The whole text has to match, in any case of letters: "TOTAL" passes, while "Total:" with its
    // colon does not and has to differ between the languages or be listed itself.
    if (same.contains(t, Qt::CaseInsensitive))
        return true;
    // Numbers, codes of data and the version line carry no language.
    bool letters = false;
    // A text without a single letter, such as "1,234.50", has nothing to translate and is
    // accepted. isLetter() knows accented letters, so French words are recognised as words.
    for (QChar c : t)
        letters = letters || c.isLetter();
    return !letters || t.startsWith(QLatin1String("Version ")) ||
           t.contains(QLatin1String("Maple Leaf"));
}

// Texts of a window that did not change language.
QStringList stillEnglish(const QMap<QString, QString>& english,
                         const QMap<QString, QString>& french) {
    // Only keys present in both snapshots are compared; a widget visible in just one of the
    // languages is passed over. Each finding reads "name: text", so the expected result is an
    // empty list and a failure prints the offending widgets.
    QStringList out;
    for (auto it = french.cbegin(); it != french.cend(); ++it)
        if (english.contains(it.key()) && english.value(it.key()) == it.value() &&
            !sameInBothLanguages(it.value()))
            out << it.key() + QStringLiteral(": ") + it.value();
    return out;
}

// The fixture prepares the installation and the scripted answers but does not start the program: a
// test queues the answers for the start-up dialogs first and then calls startOrvel and
// activateOrvel itself. The helpers below reach through LogoAppForm and need a running program.
class FirstHour : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps a browser from opening and records the address instead; true reports success to
        // the caller. The lambda holds this fixture's pointer, which is why TearDown has to take
        // the opener away again.
        setUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override {
        // The program stops first, while the installation it works on still exists, as the members
        // are destroyed after TearDown. The registry, the pick list and the URL opener live
        // outside the fixture, so they are reset here to keep one test from reaching into the
        // next.
        stopOrvel();
        ScreenRegistry::instance().clearFactories();
        setAccountPickList({});
        setUrlOpener({});
    }

    // Looked up anew at each call and not stored, because the main window, and the launcher with
    // it, exists only while the program runs.
    Launcher* launcher() const { return LogoAppForm->findChild<Launcher*>(); }
    TDesktopView* desktop() const { return orvelDesktop(); }
    QTreeWidget* tree() const { return desktop()->TreeView1; }

    // Runs a tree node as a user does: a double click on a node not yet selected.
    void doubleClick(const QString& text) {
        QTreeWidgetItem* item = treeItem(tree(), text);
        // A fatal assertion in a helper leaves the helper and not the test. The callers therefore
        // check for themselves that the screen is there before they use it.
        ASSERT_TRUE(item) << text.toStdString();
        tree()->setCurrentItem(nullptr);
        // A node under a collapsed parent has no visible rectangle, and the click would miss it.
        // All ancestors are opened, not just the nearest one.
        for (QTreeWidgetItem* p = item->parent(); p; p = p->parent())
            p->setExpanded(true);
        tree()->scrollToItem(item);
        // Expanding and scrolling both move the rows, so the events are handled before the node's
        // rectangle is read.
        settle();
        // As the window system delivers a double click: press, release, double click, release.
        const QPoint at = tree()->visualItemRect(item).center();
        // The events go to the viewport, because that is the widget on which an item view receives
        // the mouse and to which the rectangle's coordinates belong.
        QTest::mousePress(tree()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(tree()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(tree()->viewport(), Qt::LeftButton, {}, at);
        settle();
    }
    // Runs a tree node with Enter.
    void enter(const QString& text) {
        QTreeWidgetItem* item = treeItem(tree(), text);
        ASSERT_TRUE(item) << text.toStdString();
        // The key acts on the current node, so here it is selected beforehand, unlike in
        // doubleClick, which begins with no current node.
        tree()->setCurrentItem(item);
        QTest::keyClick(tree(), Qt::Key_Return);
        settle();
    }
    // Null has two causes that callers need not tell apart: no forms are open under the code, or
    // the forms have no screen.
    QWidget* openScreen(const QString& code) const {
        FormSet* forms = launcher()->openForms(code);
        return forms ? forms->screen() : nullptr;
    }
    // The lookup is repeated after the events have run, so a screen that refuses to close fails
    // here. A code with nothing open passes. Pointers taken to the screen earlier must not be used
    // after this call.
    void closeScreen(const QString& code) {
        if (QWidget* screen = openScreen(code))
            screen->close();
        settle();
        EXPECT_EQ(openScreen(code), nullptr) << code.toStdString();
    }
    // A modal window a command opens (a screen that runs its own loop): its title is read and
    // it is closed from inside its loop.
    QString closeModalScreen(const char* className, const std::function<void()>& run) {
        // Remains empty when no visible window of the class was found, which makes the callers'
        // checks on the title fail. The class name has to carry its namespace, as in
        // "orvel::TBackup", because inherits() compares full names.
        QString title;
        // The timer is set before run(), which does not return until the window's own loop ends;
        // the shot fires inside that loop. The callback refers to locals of this method, so run
        // must open a window that stays until the callback closes it.
        QTimer::singleShot(50, qApp, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->inherits(className)) {
                    // The title is read before close(), since closing may destroy the window.
                    title = w->windowTitle();
                    w->close();
                }
        });
        run();
        settle();
        return title;
    }

    // Clicks the icon of the current page labelled `label` as the mouse does; the command of
    // the icon runs.
    void clickIcon(const QString& label) {
        // Labels are compared in the current language, and the first icon that matches is clicked.
        // The handlers of the desktop are called directly with page positions, so no window system
        // event and no scrolling take part.
        TDesktopPage* page = desktop()->model().currentPage();
        ASSERT_TRUE(page);
        for (const auto& icon : page->icons) {
            const QString shown =
                icon->data.label.isEmpty() ? icon->data.caption : icon->data.label;
            if (shown != label || icon->data.kind == -1)
                continue;
            const QPointF at = icon->location.center();
            // The pointer first moves over the icon with no button held, then presses, so the
            // desktop passes through its hover state as it would under a real mouse.
            desktop()->PageViewMouseMove(Qt::NoButton, Qt::NoModifier, at);
            desktop()->PageViewMouseDown(Qt::LeftButton, at);
            desktop()->PageViewMouseUp(
                Qt::LeftButton, desktop()->model().GetLayerInfoByTag(icon->tag)->location.center());
            settle();
            // Leaves the loop at once. Hovering can change the order of the page's icons, so going
            // on would walk a list that moved underneath the loop.
            return;
        }
        FAIL() << "no icon " << label.toStdString() << " among "
               << iconLabels(desktop()).join(", ").toStdString();
    }

    // Declared first and so destroyed last: the guards and the recorded addresses go before the
    // databases and folders of the installation. The 1 matches the company number that the tests
    // pass to companyConnection.
    test::Installation inst{1};
    ScriptedMessagesGuard messages;
    // Queued answers are used up in the order they were given, one for each dialog. A dialog that
    // comes without a queued answer is still listed in shown(), which several tests rely on when
    // they just count dialogs.
    ScriptedDialogsGuard dialogs;
    QList<QUrl> opened;
};

TEST_F(FirstHour, ANewUserStartsTheProgramAndWorksInEnglishThenFrench) {
    // Compared as text on purpose: a query that gave nothing would become an empty string and
    // fail, whereas read as a number it would become 0 and look like an empty table.
    const QString sql = Connection(inst.systemConnection())
                            .scalar(QStringLiteral("SELECT COUNT(*) FROM comp"))
                            .toString();
    ASSERT_EQ(sql, "0") << "a new installation has no company yet";

    // First-run setup: the company's name, then each page as it comes.
    dialogs.answer([](QDialog& d) {
        auto* wizard = qobject_cast<TfrmDefaultInfo*>(&d);
        // EXPECT with a plain return is used here, because ASSERT returns without a value and this
        // lambda has to give a dialog result.
        EXPECT_TRUE(wizard) << d.objectName().toStdString();
        if (!wizard)
            return 2;
        EXPECT_EQ(wizard->lblAlignment->text(), "Currency alignment");
        EXPECT_TRUE(wizard->lblEnd->text().contains("Files group"))
            << wizard->lblEnd->text().toStdString();
        wizard->Edit1->setText("Maple Leaf Supplies Ltd");
        // The pages are passed in order through their own buttons, so whatever each page checks or
        // stores on leaving happens as it does for a user. The password is typed twice, as the
        // last page has a confirmation field.
        wizard->btnNext1->click();
        wizard->btnNext2->click();
        wizard->btnNext3->click();
        wizard->btnNext4->click();
        wizard->edtAdminPassword->setText("Sesame");
        wizard->edtAdminConfirm->setText("Sesame");
        wizard->btnClose->click();
        // The result that the wizard set itself is handed on, not a fixed value, so a wizard that
        // did not accept its last page does not pass for a completed one.
        return wizard->result();
    });
    dialogs.answer([](QDialog& d) {
        EXPECT_EQ(d.objectName(), "frmWelcome");
        EXPECT_EQ(d.windowTitle(), "Welcome");
        return 0;
    });
    // Both answers are already queued at this point, because the dialogs come up while the program
    // starts and activates. The assertion on shown() then proves that exactly these two came, the
    // setup before the welcome.
    startOrvel(inst.settingsPath());
    ASSERT_TRUE(activateOrvel());
    settle();
    ASSERT_EQ(dialogs.shown(), (QStringList{"frmDefaultInfo", "frmWelcome"}));
    ASSERT_TRUE(desktop());
    test::saveShot(*LogoAppForm, "firsthour_desktop_en");
    // Gathered once and used for both languages: these are object names and command codes, not
    // captions, so the later French checks use the same set.
    const QSet<QString> codes = commandCodes();
    // The whole caption is compared after trimming and lowering. "Backup" would count as the code
    // "backup", while "Backup and restore" is accepted as a name.
    auto isCode = [&](const QString& text) { return codes.contains(text.trimmed().toLower()); };

    // ---- The desktop in English: one version, shown once; every caption a name.
    EXPECT_TRUE(LogoAppForm->windowTitle().startsWith(QString::fromUtf8("Orvel Accounting — ")))
        << LogoAppForm->windowTitle().toStdString();
    EXPECT_FALSE(LogoAppForm->windowTitle().contains("V6.0"));
    EXPECT_FALSE(LogoAppForm->statusBar()->isVisibleTo(LogoAppForm));
    int versions = 0;
    // Counts labels that would show with the main window, wherever they sit in it, so a second
    // version text in another panel would raise the count to 2.
    for (QLabel* label : LogoAppForm->findChildren<QLabel*>())
        if (label->isVisibleTo(LogoAppForm) && label->text().contains("Version"))
            ++versions;
    EXPECT_EQ(versions, 1);
    EXPECT_EQ(desktop()->MyCompanyComboBox->currentText(), "Maple Leaf Supplies Ltd");
    EXPECT_FALSE(desktop()->MyLanguageComboBox->isEditable());
    ASSERT_GE(desktop()->MyLanguageComboBox->count(), 2);
    EXPECT_EQ(desktop()->MyLanguageComboBox->currentText(), "English");
    EXPECT_EQ(desktop()->MyPageControls->tabText(0), "Home");
    // This call also brings the window to its small size. The same call comes before the French
    // snapshot, so both languages are read at equal window sizes.
    EXPECT_EQ(clippedIcons(desktop()), QStringList());

    // The order is kept, because the French labels are compared with these position by position
    // further down. Nothing in this test hovers over an icon in between, which could change the
    // order.
    const QStringList englishIcons = iconLabels(desktop());
    ASSERT_GE(englishIcons.size(), 20);
    for (const QString& label : englishIcons) {
        EXPECT_FALSE(label.trimmed().isEmpty());
        EXPECT_FALSE(isCode(label)) << "icon shows a command code: " << label.toStdString();
    }
    // Collected in walking order, parents first, for the same comparison by position with the
    // French tree.
    QStringList englishTree;
    for (QTreeWidgetItem* item : treeItems(tree())) {
        englishTree << item->text(0);
        EXPECT_FALSE(item->text(0).trimmed().isEmpty());
        EXPECT_FALSE(isCode(item->text(0)))
            << "tree item shows a command code: " << item->text(0).toStdString();
    }
    ASSERT_TRUE(treeItem(tree(), "Chart of accounts"));
    EXPECT_EQ(treeItem(tree(), "Chart of accounts")->parent()->text(0), "Files");
    // Taken while no screen has been opened yet; the French desktop is held against it right after
    // the switch.
    const QMap<QString, QString> englishDesktop = shownTexts(LogoAppForm);

    // ---- Commands from the tree: a double click on a node not yet selected runs it once,
    // and so does Enter; every window is titled by a name.
    QMap<QString, QMap<QString, QString>> englishScreens;
    // The node is the English caption to look for and the code is the launcher's key for the
    // screen. The French table below has other captions but the same codes, which are also the
    // keys of englishScreens.
    const struct {
        const char* node;
        const char* code;
    } screens[] = {{"Chart of accounts", "gl01"}, {"Users", "ut03"}, {"Printers", "ut13"}};
    for (const auto& s : screens) {
        SCOPED_TRACE(s.code);
        doubleClick(s.node);
        QWidget* screen = openScreen(s.code);
        ASSERT_TRUE(screen);
        EXPECT_TRUE(launcher()->isListed(s.code));
        EXPECT_FALSE(screen->windowTitle().isEmpty());
        EXPECT_FALSE(isCode(screen->windowTitle())) << screen->windowTitle().toStdString();
        // The snapshot has to be taken before the screen is closed on the next line.
        englishScreens.insert(s.code, shownTexts(screen));
        closeScreen(s.code);
    }
    // The inventory adjustments hold the history's table lock while they are open.
    {
        // A connection apart from the program's own, so the count is what another workstation
        // would find. The lock is a row with the key '.': one while the screen is open, none once
        // it has closed.
        Connection lockView(inst.systemConnection());
        auto tableLocks = [&lockView] {
            return lockView
                .scalar("SELECT COUNT(*) FROM Locks WHERE Lck_table = 'ivtrxhh' AND Lck_key = '.'")
                .toInt();
        };
        doubleClick("Inventory adjustments");
        ASSERT_TRUE(openScreen("iv02"));
        EXPECT_FALSE(isCode(openScreen("iv02")->windowTitle()));
        EXPECT_EQ(tableLocks(), 1);
        closeScreen("iv02");
        EXPECT_EQ(tableLocks(), 0);
    }
    enter("Company settings");
    ASSERT_TRUE(openScreen("ut02"));
    EXPECT_FALSE(isCode(openScreen("ut02")->windowTitle()));
    closeScreen("ut02");
    // Both lists are opened before either is checked, so the second has to open beside the first
    // and not in its place.
    for (const char* node : {"List of users", "List of companies"})
        enter(node);
    for (const char* code : {"ut06", "ut07"}) {
        ASSERT_TRUE(openScreen(code)) << code;
        EXPECT_FALSE(isCode(openScreen(code)->windowTitle()));
        closeScreen(code);
    }
    // Sales and adjustments opens from its tree node, captioned with its period.
    doubleClick("Sales");
    ASSERT_TRUE(openScreen("ar05"));
    EXPECT_TRUE(
        openScreen("ar05")->windowTitle().startsWith("Sales and adjustments current period"))
        << openScreen("ar05")->windowTitle().toStdString();
    closeScreen("ar05");
    // Cash receipts too.
    doubleClick("Cash receipts");
    ASSERT_TRUE(openScreen("ar06"));
    EXPECT_TRUE(openScreen("ar06")->windowTitle().startsWith("Cash receipts current period"))
        << openScreen("ar06")->windowTitle().toStdString();
    closeScreen("ar06");
    // The commissions report: one invoice of salesrep R1 at 5 %, its line at 7.5 %; "Item
    // code" laid out as PDF.
    {
        // The rows are written through a connection that lives in this block alone and is gone
        // before the report is opened.
        Connection company(inst.companyConnection(1));
        company.exec("INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_inactive) VALUES ('R1', "
                     "'Rep one', 0)");
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_currency) VALUES ('K1', 'Kappa', "
                     "0)");
        company.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_date, "
                     "Fahdr_slsm, Fahdr_comm) VALUES ('1', '5001', 'K1', ?, 'R1', 5)",
                     {QDate::currentDate()});
        // The two rates differ so that the report shows which one it used: 7.5 % of 200 is the
        // 15.00 expected below, while the invoice's 5 % would give 10.00.
        company.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, "
                     "Fadet_item_code, Fadet_desc, Fadet_qty_ship, Fadet_total, Fadet_perc_comm) "
                     "VALUES ('1', '5001', 'AB ', '100', 'Part', 1, 200, 7.5)");
    }
    doubleClick("Commissions report");
    auto* fa13 = qobject_cast<TReportScreen*>(openScreen("fa13"));
    ASSERT_TRUE(fa13);
    EXPECT_EQ(fa13->windowTitle(), "Commissions report");
    fa13->findChild<TRadioGroup*>("RadioGroup2")->setItemIndex(2);
    {
        // render() gives an optional, so its presence is asserted before it is dereferenced. The
        // text is then read back from the written PDF, which checks the laid-out document and not
        // just the data behind it.
        const auto doc = fa13->render(TReportScreen::Use::Preview);
        ASSERT_TRUE(doc.has_value());
        const QString pdf = QDir(inst.programFolder()).filePath("fa13.pdf");
        report::writePdf(*doc, pdf);
        const QString text = test::pdfText(pdf);
        for (const char* expected : {"Commissions report: product", "15.00", "Grand total:"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    }
    closeScreen("fa13");
    doubleClick("Display of sales statistics");
    ASSERT_TRUE(openScreen("fa14"));
    EXPECT_EQ(openScreen("fa14")->windowTitle(), "Display of sales statistics");
    closeScreen("fa14");
    // The report writer's print screen is captioned by the option the user chose.
    doubleClick("Print reports");
    QWidget* reports = openScreen("gl19");
    ASSERT_TRUE(reports);
    // The class name reported by Qt includes the namespace, so the end of it is compared.
    EXPECT_TRUE(QString::fromLatin1(reports->metaObject()->className()).endsWith("Tgl19_frm"));
    EXPECT_EQ(reports->windowTitle(), "Print reports");
    closeScreen("gl19");

    // ---- Help, About and Contact, from the tree and from the Help menu.
    enter("Help topics");
    // Guards last() on the next line and at the same time shows that nothing before this command
    // opened an address.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.last().toString().endsWith("OrvelAccounting.html"))
        << opened.last().toString().toStdString();
    // toLocalFile() is empty for an address that is not a file, so this also requires the help to
    // be a file present on the disk.
    EXPECT_TRUE(QFile::exists(opened.last().toLocalFile()));
    dialogs.answer([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "About");
        auto* version = d.findChild<QLabel*>("Version");
        // The label is tested for null first, so a missing label fails the expectation instead of
        // crashing the test.
        EXPECT_TRUE(version && version->text() == TLogoAppForm::versionText());
        return 1;
    });
    enter("About");
    EXPECT_EQ(dialogs.shown().last(), "TAboutBox");
    dialogs.answer([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Contact us");
        return 1;
    });
    enter("Contact us");
    EXPECT_EQ(dialogs.shown().last(), "TContactUs");
    // The menu entries must open the same dialogs as the tree nodes. No answer is queued for them;
    // the count has to rise by exactly one for each.
    for (const char* item : {"About1", "Contactus1"}) {
        const int before = int(dialogs.shown().size());
        LogoAppForm->MainMenu->findChild<QAction*>(item)->trigger();
        EXPECT_EQ(dialogs.shown().size(), before + 1) << item;
    }

    // ---- Tools: the entries of table apps, the backup among them.
    QTreeWidgetItem* tools = treeItem(tree(), "Tools");
    ASSERT_TRUE(tools);
    ASSERT_GE(tools->childCount(), 2);
    // The expected text is the window's own title, which differs from the caption of the node in
    // the capital of "Restore".
    EXPECT_EQ(closeModalScreen("orvel::TBackup", [&] { enter("Backup and restore"); }),
              "Backup and Restore");
    // An empty title would also mean that no window of the class appeared, so this checks the
    // opening as well as the title.
    EXPECT_FALSE(closeModalScreen("orvel::Tmtools_frm", [&] {
                     enter("Maintenance of Tools menu");
                 }).isEmpty());
    // Covers everything since the start: none of the commands run so far may have brought up a
    // message.
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join("\n").toStdString();

    // ---- The language box: French everywhere.
    QComboBox* languages = desktop()->MyLanguageComboBox;
    // setCurrentIndex() alone does not emit activated(), which Qt sends when the user picks an
    // entry. The signal is therefore emitted by hand on the next line; without it the language
    // would not change.
    languages->setCurrentIndex(languages->findText(QString::fromUtf8("Français")));
    emit languages->activated(languages->currentIndex());
    settle();
    test::saveShot(*LogoAppForm, "firsthour_desktop_fr");
    // The languages are numbered 1 for English and 2 for French, as the switch back at the end of
    // this test confirms.
    EXPECT_EQ(MainLink.language, 2);
    // The choice is also written to a file in the program folder. The text is trimmed, so a line
    // end after "fr" does not matter.
    QFile lang(QDir(inst.programFolder()).filePath("lang"));
    ASSERT_TRUE(lang.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(lang.readAll()).trimmed(), "fr");
    EXPECT_TRUE(LogoAppForm->windowTitle().startsWith(QString::fromUtf8("Orvel Comptabilité — ")))
        << LogoAppForm->windowTitle().toStdString();
    EXPECT_EQ(desktop()->MyPageControls->tabText(0), "Accueil");
    EXPECT_EQ(clippedIcons(desktop()), QStringList());
    EXPECT_EQ(desktop()->PageControl1->tabText(2), QString::fromUtf8("Système"));
    // French puts a space before the colon, and here it has to be the no-break space, so that the
    // colon cannot wrap to a line of its own. A plain space fails the comparison.
    EXPECT_EQ(desktop()->LabelLanguage->text(), QString::fromUtf8("Langue\u00a0:"));
    EXPECT_EQ(stillEnglish(englishDesktop, shownTexts(LogoAppForm)), QStringList());

    const QStringList frenchIcons = iconLabels(desktop());
    // The sizes must agree before the loop, which uses one index for both lists.
    ASSERT_EQ(frenchIcons.size(), englishIcons.size());
    for (int i = 0; i < frenchIcons.size(); ++i) {
        EXPECT_FALSE(isCode(frenchIcons[i])) << frenchIcons[i].toStdString();
        // Words that are the same in both languages, such as "Documents", are exempt; every other
        // label has to differ from the English one at its position.
        if (!sameInBothLanguages(frenchIcons[i])) {
            EXPECT_NE(frenchIcons[i], englishIcons[i]) << "icon left in English";
        }
    }
    const QList<QTreeWidgetItem*> frenchTree = treeItems(tree());
    ASSERT_EQ(frenchTree.size(), englishTree.size());
    for (int i = 0; i < frenchTree.size(); ++i) {
        const QString text = frenchTree[i]->text(0);
        EXPECT_FALSE(isCode(text)) << text.toStdString();
        if (!sameInBothLanguages(text)) {
            EXPECT_NE(text, englishTree[i]) << "tree item left in English";
        }
    }

    // Three screens in French, every fixed text translated.
    const struct {
        const char* node;
        const char* code;
    } french[] = {{"Plan comptable", "gl01"}, {"Usagers", "ut03"}, {"Imprimantes", "ut13"}};
    for (const auto& s : french) {
        SCOPED_TRACE(s.code);
        doubleClick(QString::fromUtf8(s.node));
        QWidget* screen = openScreen(s.code);
        ASSERT_TRUE(screen);
        EXPECT_EQ(stillEnglish(englishScreens.value(s.code), shownTexts(screen)), QStringList());
        // The chart of accounts stays open, because the checks on its amount field further down
        // use this French screen.
        if (QString::fromLatin1(s.code) != QLatin1String("gl01"))
            closeScreen(s.code);
    }

    doubleClick("Rapport des commissions");
    ASSERT_TRUE(openScreen("fa13"));
    EXPECT_EQ(openScreen("fa13")->windowTitle(), "Rapport des commissions");
    closeScreen("fa13");
    doubleClick("Affichage des statistiques de ventes");
    ASSERT_TRUE(openScreen("fa14"));
    EXPECT_EQ(openScreen("fa14")->windowTitle(), "Affichage des statistiques de ventes");
    closeScreen("fa14");

    // The chart of accounts refuses letters in an amount, in French, and shows a stored type
    // by its French name.
    auto* gl01 = qobject_cast<ledger::Tgl01_frm*>(openScreen("gl01"));
    ASSERT_TRUE(gl01);
    QStringList types;
    for (int i = 0; i < gl01->TypeCombo->count(); ++i)
        types << gl01->TypeCombo->itemText(i);
    // Compared as a list, so the order of the entries counts as well as their names.
    EXPECT_EQ(types,
              QStringList({"Actif", "Passif", "Capital", QString::fromUtf8("Dépense"), "Revenu"}));
    // Starts a new account so that the fields take input; CancelBtnClick below drops it again, so
    // no account is left behind by the typing.
    gl01->AddBtnClick();
    // DBEditB and LabelB are used with the same index: label 13 is the caption of field 13, and
    // the refusal has to name the field by that caption.
    TVeltranaDBEdit* opening = gl01->DBEditB.at(13);
    opening->setFocus();
    const QString before = opening->text();
    QTest::keyClicks(opening, "abc");
    EXPECT_EQ(opening->text(), before);
    EXPECT_TRUE(opening->lastRefusal().contains(QString::fromUtf8("est refusé")))
        << opening->lastRefusal().toStdString();
    EXPECT_TRUE(opening->lastRefusal().contains(gl01->LabelB.at(13)->text()))
        << opening->lastRefusal().toStdString();
    // Selecting everything makes the first digit replace the old content. Each key is judged
    // alone: 1, 2, the point and 5 are taken and the x is refused, which leaves 12.5 and not an
    // emptied field.
    opening->selectAll();
    QTest::keyClicks(opening, "12.5x");
    EXPECT_EQ(opening->text(), "12.5");
    gl01->CancelBtnClick();
    // The magnifier opens the account pick list.
    const int shown = int(dialogs.shown().size());
    gl01->SearchBtn->click();
    // Asserted before last() is read. The pick list has no queued answer, and its name in shown()
    // is enough to prove that the button opened it.
    ASSERT_EQ(dialogs.shown().size(), shown + 1);
    EXPECT_EQ(dialogs.shown().last(), "glm_lookfrm");
    closeScreen("gl01");

    // The Settings node of the tree switches the language back.
    enter("English");
    EXPECT_EQ(MainLink.language, 1);
    EXPECT_TRUE(LogoAppForm->windowTitle().startsWith(QString::fromUtf8("Orvel Accounting — ")));
    // The language was changed from the tree this time, so the box has to follow without having
    // been touched.
    EXPECT_EQ(desktop()->MyLanguageComboBox->currentText(), "English");
    EXPECT_EQ(desktop()->MyPageControls->tabText(0), "Home");
    EXPECT_TRUE(treeItem(tree(), "Chart of accounts"));
}

TEST_F(FirstHour, ASecondWorkstationJoinsTheInstallationAndWorksInIt) {
    // The first workstation's installation has its company; a second one lays out the same
    // program with a settings file naming the same databases and joins them.
    Connection(inst.systemConnection())
        .exec("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (1, 'Maple Leaf Supplies Ltd')");
    QTemporaryDir second;
    const QString root = second.path() + "/ws2";
    // The second folder gets the first installation's system connection, so both workstations
    // share the databases and differ in their program folder and settings file.
    test::layOutInstallation(root, inst.systemConnection(), 1);
    // The installer requires a receiver for its progress. This one ignores every report, as the
    // test looks at the result alone.
    struct : installer::Progress {
        void heading(const QString&) override {}
        void status(const QString&) override {}
        void setRange(int) override {}
        void advance() override {}
    } progress;
    installer::Options options{root + "/bin/Defaultinfo.txt"};
    // Has to be set before run(), which is given the options through the installer's constructor.
    options.workstation = true;
    installer::Installer(options, progress).run();

    // Started with the second workstation's own settings file. The company's name can then come
    // from the shared system database alone, as it was never typed on this workstation.
    startOrvel(root + "/bin/Defaultinfo.txt");
    ASSERT_TRUE(activateOrvel());
    settle();
    ASSERT_TRUE(desktop());
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(" | ").toStdString();
    EXPECT_EQ(MainLink.comp_name, "Maple Leaf Supplies Ltd");
    EXPECT_GT(tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(iconLabels(desktop()).isEmpty());
}

// The labels of the current page's icons that run a command of their own (a module's group icon
// has none).
QStringList commandIconLabels(TDesktopView* desktop) {
    // Stricter than iconLabels: kind has to be 0 here, while that function accepts everything
    // except -1. The result can therefore be shorter than the full list of labels.
    QStringList out;
    if (TDesktopPage* page = desktop->model().currentPage())
        for (const auto& icon : page->icons)
            if (icon->data.kind == 0)
                out << (icon->data.label.isEmpty() ? icon->data.caption : icon->data.label);
    return out;
}

// A Québec bakery's first day: the company set up for Québec charges QST on the price alone
// and writes its currency words in the plural; every icon of the page opens its screen.
class QuebecBakery : public FirstHour {
protected:
    // Each test of this fixture calls this first. It answers the setup wizard and the welcome,
    // starts the program, and then sets the timer that closes modal windows going.
    void start() {
        dialogs.answer([](QDialog& d) {
            auto* wizard = qobject_cast<TfrmDefaultInfo*>(&d);
            EXPECT_TRUE(wizard);
            if (!wizard)
                return 2;
            EXPECT_EQ(wizard->windowTitle(), "Orvel setup wizard");
            wizard->Edit1->setText(QString::fromUtf8("Boulangerie Saint-Roch"));
            wizard->btnNext1->click();
            // The province is chosen before its page is left, because the following page names the
            // provincial tax after it: the label read next has to say QST.
            wizard->cbxProvinces->setCurrentText(QString::fromUtf8("Québec"));
            wizard->btnNext2->click();
            EXPECT_EQ(wizard->lblPST->text(), "QST rate");
            wizard->btnNext3->click();
            EXPECT_EQ(wizard->edtCurrDescription->text(), "Dollars");
            EXPECT_EQ(wizard->edtFractDescription->text(), "Cents");
            wizard->btnNext4->click();
            wizard->edtAdminPassword->setText("Pain");
            wizard->edtAdminConfirm->setText("Pain");
            wizard->btnClose->click();
            return wizard->result();
        });
        // Answers the dialog after the wizard, whichever it is, with 0, the code for a rejected
        // dialog.
        dialogs.answer([](QDialog&) { return 0; });
        startOrvel(inst.settingsPath());
        ASSERT_TRUE(activateOrvel());
        settle();
        ASSERT_TRUE(desktop());
        // A window an icon opens with its own loop is closed from inside that loop.
        QObject::connect(&closer, &QTimer::timeout, qApp, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                // Counted before closing, so that everyIconOpens can tell that a modal window had
                // come up even though it is gone by the time the click returns.
                ++closedModals;
                modal->close();
            }
        });
        // Started after the start-up dialogs are over. It ticks every 100 ms and also runs inside
        // the loop of a modal window, which is what gets a blocked click to return.
        closer.start(100);
    }
    // Clicks every icon of the page that runs a command: each opens a screen, a dialog or a
    // message, and what it opened is closed again.
    void everyIconOpens(const QString& language) {
        SCOPED_TRACE(language.toStdString());
        // The labels are copied before the first click, since hovering changes the order of the
        // icons; each one is then found again by its label.
        const QStringList labels = commandIconLabels(desktop());
        // A minimum, because with an empty page the loop below would pass without having tested
        // anything.
        ASSERT_GE(labels.size(), 15);
        for (const QString& label : labels) {
            // The state is noted afresh before each click, so what an earlier icon opened cannot
            // count for this one.
            const QStringList before = launcher()->OpenOptions();
            const int dialogsBefore = int(dialogs.shown().size());
            const qsizetype messagesBefore = messages->texts().size();
            const int urlsBefore = int(opened.size());
            const int modalsBefore = closedModals;
            clickIcon(label);
            const QStringList after = launcher()->OpenOptions();
            // Any one of five signs is enough: another set of open options, a further dialog,
            // message or address, or a modal window closed by the timer.
            EXPECT_TRUE(after != before || int(dialogs.shown().size()) > dialogsBefore ||
                        messages->texts().size() > messagesBefore ||
                        int(opened.size()) > urlsBefore || closedModals > modalsBefore)
                << "icon opens nothing: " << label.toStdString();
            // Closes just what this click opened. A screen left open would not change the list
            // when another icon with the same code is clicked, and that icon would be reported as
            // opening nothing.
            for (const QString& code : after)
                if (!before.contains(code))
                    if (FormSet* forms = launcher()->openForms(code); forms && forms->screen())
                        forms->screen()->close();
            settle();
        }
    }
    // Takes the name as the box shows it, in the language's own spelling. The signal is emitted by
    // hand, as choosing an index from code does not send it.
    void switchTo(const QString& language) {
        QComboBox* languages = desktop()->MyLanguageComboBox;
        languages->setCurrentIndex(languages->findText(language));
        emit languages->activated(languages->currentIndex());
        settle();
    }
    // As a member of the derived fixture it is destroyed before the base's members, and its
    // connection ends with it, so the callback does not run on a fixture that is gone.
    QTimer closer;
    int closedModals = 0;
};

TEST_F(QuebecBakery, IsSetUpForQuebecAndEveryIconOpensItsScreen) {
    start();
    Connection company(inst.companyConnection(1));
    // 0 means that QST is not charged on top of GST. The invoice in the first day's test shows the
    // effect in amounts.
    EXPECT_EQ(company.scalar("SELECT Ctrl_PstOnTax1 FROM ctrl").toString(), "0");
    EXPECT_EQ(company.scalar("SELECT Ctrl_dollars1 FROM ctrl").toString(), "Dollars");
    EXPECT_EQ(company.scalar("SELECT Ctrl_cents1 FROM ctrl").toString(), "Cents");
    everyIconOpens("English");
}

// After a switch to French and back every icon still opens its screen and the page follows
// the language (the icons kept their commands through the relabelling).
TEST_F(QuebecBakery, AfterALanguageSwitchEveryIconStillOpens) {
    start();
    const QStringList englishIcons = iconLabels(desktop());
    switchTo(QString::fromUtf8("Français"));
    test::saveShot(*LogoAppForm, "quebec_desktop_fr");
    EXPECT_EQ(MainLink.language, 2);
    // Compares the whole lists, so it asks for some change on the page; that each icon still works
    // is checked by the clicks that follow.
    EXPECT_NE(iconLabels(desktop()), englishIcons);
    everyIconOpens("French");
    switchTo("English");
    test::saveShot(*LogoAppForm, "quebec_desktop_en_again");
    EXPECT_EQ(MainLink.language, 1);
    // Sorted copies still reveal a label that is missing, doubled or left in French, and disregard
    // just the order.
    QStringList shown = iconLabels(desktop()), expected = englishIcons;
    shown.sort();
    expected.sort();
    EXPECT_EQ(shown, expected); // in the order the last hovered icon left them
    everyIconOpens("English again");
}

// A Québec bakery's first day of work through the screens the program opens: the trial
// balance printed to a PDF file with no printer, a client whose chosen province stays while
// another field is typed, and an invoice whose totals are the same before and after Accept,
// which ends with its number.
TEST_F(QuebecBakery, PurchaseOrderEntryPrintsAndMailsOrdersInEitherLanguage) {
    start();
    {
        // The order is written straight to the tables: one supplier, and order 77 with a single
        // line whose total of 123.45 equals the header's. The connection closes with the block,
        // before the screen opens.
        Connection company(inst.companyConnection(1));
        company.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_copies, Sup_email_po, "
                     "Sup_inactive) VALUES ('S1', 'Paper Mill', 2, 0, 0)");
        company.exec("INSERT INTO cfhdr (Cfhdr_doc, Cfhdr_order_number, Cfhdr_supplier, "
                     "Cfhdr_date, Cfhdr_total, Cfhdr_Sort) VALUES ('2', '77', 'S1', ?, 123.45, "
                     "'0000000077')",
                     {QDate(2026, 3, 2)});
        company.exec("INSERT INTO cfdet (Cfdet_doc, Cfdet_order_number, Cfdet_desc, "
                     "Cfdet_qty_order, Cfdet_price, Cfdet_total) VALUES ('2', '77', 'Flour', 1, "
                     "123.45, 123.45)");
    }
    struct Case {
        const char* language;
        const char* email;
        const char* reprint;
        const char* print;
        const char* copies;
    };
    QTemporaryDir folder;
    for (const Case& c :
         {Case{"English", "E-Mail to", "Reprint", "Print document", "# Copies"},
          Case{"Français", "Courriel à", "Réimpression", "Imprimer le document", "Nb copies"}}) {
        SCOPED_TRACE(c.language);
        // The program starts in English, so the first pass leaves the language alone and the
        // second one switches.
        if (QString::fromUtf8(c.language) != "English")
            switchTo(QString::fromUtf8(c.language));
        // Opens the screen by its code, without tree or icon. The caption passed is the English
        // one in both passes; the texts checked are those of the controls.
        LogoAppForm->ExecuteOption("cf01", "Purchase order entry");
        settle();
        auto* cf01 = qobject_cast<purchasing::Tcf01_frm*>(openScreen("cf01"));
        ASSERT_TRUE(cf01);
        EXPECT_EQ(cf01->Email_btn->text(), QString::fromUtf8(c.email));
        EXPECT_EQ(cf01->Reprint_btn->text(), QString::fromUtf8(c.reprint));
        EXPECT_EQ(cf01->Print_document_check->text(), QString::fromUtf8(c.print));
        auto* copies = cf01->findChild<QLabel*>("Label17");
        ASSERT_TRUE(copies);
        EXPECT_EQ(copies->text(), QString::fromUtf8(c.copies));
        EXPECT_EQ(cf01->SpinEdit1->maximum(), 10);
        EXPECT_TRUE(cf01->Reprint_btn->isEnabled());
        test::saveShot(*cf01, QStringLiteral("cf01_frm_") + QString::fromUtf8(c.language).left(2));
        // The order as it is printed or mailed: its number, supplier and total.
        std::unique_ptr<layouts::PurchaseOrderPrintForm> form = cf01->output().form("77");
        ASSERT_TRUE(form);
        // The first two letters of the language name the file, En.pdf and Fr.pdf, so the second
        // pass does not read the first one's output.
        const QString file = folder.filePath(QString::fromUtf8(c.language).left(2) + ".pdf");
        report::writePdf(report::ReportEngine().generate(form->report()), file);
        const QString text = test::pdfText(file);
        EXPECT_TRUE(text.contains("77"));
        EXPECT_TRUE(text.contains("Paper Mill"));
        EXPECT_TRUE(text.contains("123.45"));
        // Closed in each pass, so the French texts are checked on a screen opened after the
        // switch.
        closeScreen("cf01");
    }
}

TEST_F(QuebecBakery, AFirstDayOfWorkThroughTheScreens) {
    start();
    closer.stop(); // every window of this day is answered by the test
    Connection company(inst.companyConnection(1));

    // ---- The trial balance, printed without any printer: the print dialog's PDF file.
    const QString sessionPrinter = std::exchange(MainLink.printer, QString());
    QTemporaryDir folder;
    const QString pdf = folder.filePath("trial balance.pdf");
    {
        // Replaces the print dialog for this block alone. A file name ending in .pdf makes
        // QPrinter write a PDF file, so no device is needed, and true stands for a user who
        // confirmed.
        report::PrintChooserGuard chooser([&](QPrinter& printer, QWidget*) {
            printer.setOutputFileName(pdf);
            return true;
        });
        LogoAppForm->ExecuteOption("gl08", "Trial balance");
        settle();
        auto* gl08 = qobject_cast<ledger::TLedgerReport_frm*>(openScreen("gl08"));
        ASSERT_TRUE(gl08);
        gl08->PrintDialogBox->setChecked(false);
        gl08->PrintBtn->click();
        settle();
        closeScreen("gl08");
    }
    MainLink.printer = sessionPrinter;
    // contains() on the list wants one message that equals this text entirely, full path included.
    EXPECT_TRUE(messages->texts().contains("The PDF file was written: " + pdf))
        << messages->texts().join("|").toStdString();
    EXPECT_TRUE(test::pdfText(pdf).contains(QString::fromUtf8("Boulangerie Saint-Roch")));

    // ---- A client: the tax boxes named as in Québec; a province chosen stays chosen while
    // the phone is typed, and is the one saved.
    LogoAppForm->ExecuteOption("ar01", "Clients");
    settle();
    auto* ar01 = qobject_cast<receivables::Tar01_frm*>(openScreen("ar01"));
    ASSERT_TRUE(ar01);
    EXPECT_EQ(ar01->DBCheckBox1->text(), "Charge GST");
    EXPECT_EQ(ar01->DBCheckBox2->text(), "Charge QST");
    ar01->AddBtnClick();
    test::type(ar01->DBEdit1, "CAFE");
    // The handler for leaving the code field is called directly, since typing alone does not say
    // that the user has finished the code.
    ar01->CodeExit();
    test::type(ar01->DBEdit2, "Cafe du Coin");
    test::type(ar01->DBEdit6, "H2X 1Y4");
    EXPECT_EQ(ar01->provinceShown(), QString::fromUtf8("Québec")) << "the company's province";
    // Chooses as a user does: the index is set, and activated() is emitted as well because Qt does
    // not send it for a change made by code.
    auto choose = [&](const QString& province) {
        const int index = ar01->cbProvince->findText(province);
        ASSERT_GE(index, 0) << province.toStdString();
        ar01->cbProvince->setCurrentIndex(index);
        emit ar01->cbProvince->activated(index);
    };
    // Ontario is tried first because it differs from the company's province: if typing the phone
    // brought the default back, it would show here, while with Québec it would go unnoticed.
    choose("Ontario");
    test::type(ar01->DBEdit7, "514-555-0101");
    EXPECT_EQ(ar01->provinceShown(), "Ontario");
    choose(QString::fromUtf8("Québec"));
    test::type(ar01->DBEdit7, "514-555-0102");
    EXPECT_EQ(ar01->provinceShown(), QString::fromUtf8("Québec"));
    ar01->SaveBtnClick();
    // A record still in editing means the save was refused; the messages then give the reason in
    // the failure text.
    EXPECT_FALSE(ar01->dm().editing()) << messages->texts().join("|").toStdString();
    EXPECT_EQ(company.scalar("SELECT Cli_prov FROM cli WHERE Cli_code = 'CAFE'").toString(),
              QString::fromUtf8("Québec"));
    EXPECT_EQ(company.scalar("SELECT Cli_tel FROM cli WHERE Cli_code = 'CAFE'").toString(),
              "514-555-0102");
    closeScreen("ar01");

    // ---- An invoice of 100.00: GST 5.00, QST 9.98 on the price alone, 114.98, shown before
    // Accept and posted so; Accept ends with the invoice's number.
    test::addTaxedProduct(company);
    LogoAppForm->ExecuteOption("fa02", "Invoices");
    settle();
    auto* fa02 = qobject_cast<invoicing::Tfa02_frm*>(openScreen("fa02"));
    ASSERT_TRUE(fa02);
    fa02->startDocument(invoicing::DocType::Invoice);
    ASSERT_TRUE(fa02->documentOpen());
    QTest::keyClicks(fa02->Client_code, "CAFE");
    fa02->Client_codeExit();
    fa02->appendLine();
    // The first pair spells out its type and the others take it from there. The quantity is given
    // both as ordered and as shipped.
    for (auto [column, text] : {std::pair{"Fadet_line_code", "AB"},
                                {"Fadet_item_code", "100"},
                                {"Fadet_qty_order", "1"},
                                {"Fadet_qty_ship", "1"}})
        fa02->dm()
            .lines()
            .field(QString::fromLatin1(column))
            .setAsString(QString::fromLatin1(text));
    // The line leaves its editing state before the totals are read, so the amounts below are those
    // of a finished line.
    fa02->dm().lines().checkBrowseMode();
    EXPECT_EQ(fa02->Label9->text(), "GST");
    EXPECT_EQ(fa02->Label10->text(), "QST");
    EXPECT_EQ(fa02->Gst->text(), "$5.00");
    // QST is 9.975 % of the price alone: 100.00 gives 9.975, rounded to 9.98, and 100.00 + 5.00 +
    // 9.98 makes 114.98. Charged on the price with GST, 105.00 would give 10.47.
    EXPECT_EQ(fa02->Pst->text(), "$9.98");
    EXPECT_EQ(fa02->Total->text(), "$114.98");
    // Filled in by the payment dialog's answer while Accept runs. It stays empty if that dialog
    // never comes, and the comparison below then fails.
    QString proposed;
    dialogs.answer([&](QDialog& d) {
        auto* payment = qobject_cast<invoicing::Tfa020payment_frm*>(&d);
        EXPECT_TRUE(payment) << d.objectName().toStdString();
        if (!payment)
            return 0;
        proposed = payment->DBText7->text();
        payment->Button1Click();
        return payment->result();
    });
    // Drops the messages of the earlier sections, so the one looked for afterwards can come from
    // this Accept alone.
    messages->clear();
    fa02->Accept_btn->click();
    EXPECT_EQ(proposed, "114.98");
    // No condition is needed, as this invoice is the first one in the new company.
    const QVariant number = company.scalar("SELECT Fahdr_invoice FROM fahdr");
    ASSERT_TRUE(number.isValid());
    EXPECT_TRUE(
        messages->texts().join("|").contains(msg("fa02.savedNumber").arg(number.toString())))
        << messages->texts().join("|").toStdString();
    // Goes through Currency with two decimals, so the comparison does not depend on how the
    // database writes the number: 5 and 5.0000 both read 5.00.
    auto stored = [&](const char* sql) {
        return Currency::fromVariant(company.scalar(QString::fromLatin1(sql))).toString(2);
    };
    EXPECT_EQ(stored("SELECT Fahdr_tax1 FROM fahdr"), "5.00");
    EXPECT_EQ(stored("SELECT Fahdr_tax2 FROM fahdr"), "9.98");
    EXPECT_EQ(stored("SELECT Fahdr_g_total FROM fahdr"), "114.98");
    EXPECT_EQ(stored("SELECT Car_amount FROM car"), "114.98");
    // After the single amounts, the books as a whole are checked for what this invoice posted to
    // them.
    EXPECT_TRUE(test::checkLedgerInvariants(company));
    closeScreen("fa02");
}

} // namespace

namespace {

// Invoice entry opened from the desktop offers its Reprint, "Which format?" and "Payment"
// dialogs in the user's language.
TEST_F(QuebecBakery, InvoiceEntryOffersReprintAndItsFormatsInEitherLanguage) {
    start();
    struct Case {
        const char* language;
        const char* reprint;
        const char* format;
        const char* payment;
        const char* reprintDialog;
    };
    // The button and the title of the dialog are kept apart because French has a noun on the one
    // and a verb on the other, while English says "Reprint" for both.
    for (const Case& c :
         {Case{"English", "Reprint", "Which format?", "Payment", "Reprint"},
          Case{"Français", "Réimpression", "Quel format?", "Paiement", "Réimprimer"}}) {
        SCOPED_TRACE(c.language);
        if (QString::fromUtf8(c.language) != "English")
            switchTo(QString::fromUtf8(c.language));
        LogoAppForm->ExecuteOption("fa02", "Invoices");
        settle();
        auto* fa02 = qobject_cast<invoicing::Tfa02_frm*>(openScreen("fa02"));
        ASSERT_TRUE(fa02);
        // The mnemonic mark is taken out of a copy of the text, so the button itself keeps it.
        EXPECT_EQ(fa02->SpeedButton5->text().remove('&'), QString::fromUtf8(c.reprint));
        // The three dialogs belong to the screen and are read without being shown, so no answer
        // has to be queued for them.
        EXPECT_EQ(fa02->FormatForm->windowTitle(), QString::fromUtf8(c.format));
        EXPECT_EQ(fa02->PaymentForm->windowTitle(), QString::fromUtf8(c.payment));
        EXPECT_EQ(fa02->ReprintForm->windowTitle(), QString::fromUtf8(c.reprintDialog));
        closeScreen("fa02");
    }
}

// Service invoice entry opened from the desktop offers "Reprint" on its start panel, and its
// dialog asks for the invoice to print, in the user's language.
TEST_F(QuebecBakery, ServiceInvoiceEntryOffersReprintInEitherLanguage) {
    start();
    struct Case {
        const char* language;
        const char* button;
        const char* dialog;
        const char* label;
    };
    for (const Case& c : {Case{"English", "Reprint", "Reprint", "Invoice to print"},
                          Case{"Français", "Réimpression", "Réimprimer", "Facture à imprimer"}}) {
        SCOPED_TRACE(c.language);
        if (QString::fromUtf8(c.language) != "English")
            switchTo(QString::fromUtf8(c.language));
        LogoAppForm->ExecuteOption("fa020", "Service invoices");
        settle();
        auto* fa020 = qobject_cast<invoicing::Tfa020_frm*>(openScreen("fa020"));
        ASSERT_TRUE(fa020);
        // Asks for real visibility, so the button must be on the panel that shows as soon as the
        // screen opens, before a document is started.
        EXPECT_TRUE(fa020->SpeedButton4->isVisible());
        EXPECT_EQ(fa020->SpeedButton4->text(), QString::fromUtf8(c.button));
        EXPECT_EQ(fa020->ReprintForm->windowTitle(), QString::fromUtf8(c.dialog));
        EXPECT_EQ(fa020->ReprintForm->Reprint_label->text(), QString::fromUtf8(c.label));
        closeScreen("fa020");
    }
}

// The document browser opens from the desktop in either language, and its reprint of invoice
// 100 has the text of the invoice as it was first printed.
TEST_F(QuebecBakery, TheDocumentBrowserOpensInEitherLanguageAndReprintsAnInvoiceAsFirstPrinted) {
    start();
    Connection company(inst.companyConnection(1));
    // The doubled quote is SQL's way of writing one, so the stored name is O'Brien.
    company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_inactive) VALUES ('OBR', 'O''Brien', "
                 "0)");
    company.exec("INSERT INTO fahdr (Fahdr_doc, Fahdr_invoice, Fahdr_client, Fahdr_date, "
                 "Fahdr_total, Fahdr_g_total, Fahdr_Sort) VALUES ('1', '100', 'OBR', "
                 "'2026-03-02', 40, 46, '0000000100')");
    // The line agrees with the header written above: 8 shipped at 5 make 40, the total before the
    // further 6 that lead to the grand total of 46.
    company.exec("INSERT INTO fadet (Fadet_doc, Fadet_invoice, Fadet_line_code, Fadet_item_code, "
                 "Fadet_desc, Fadet_qty_order, Fadet_qty_ship, Fadet_price, Fadet_total) VALUES "
                 "('1', '100', 'AAA', 'W1', 'Sourdough loaves', 8, 8, 5, 40)");
    // Collects the print jobs in the order they are made; the checks at the end rely on that
    // order.
    test::PrintJobs jobs;
    for (const auto& [language, title] :
         {std::pair{"English", "Display invoices/orders/quotes"},
          std::pair{"Français", "Afficher les factures/commandes/soumissions"}}) {
        SCOPED_TRACE(language);
        if (QString::fromUtf8(language) != "English")
            switchTo(QString::fromUtf8(language));
        LogoAppForm->ExecuteOption("fa05", QString::fromUtf8(title));
        settle();
        auto* fa05 = qobject_cast<invoicing::Tfa05_frm*>(openScreen("fa05"));
        ASSERT_TRUE(fa05);
        EXPECT_EQ(fa05->windowTitle(), QString::fromUtf8(title));
        test::saveShot(*fa05, QString::fromUtf8(language) == "English" ? "fa05_desktop_en"
                                                                         : "fa05_desktop_fr");
        // True in the English pass alone. The original becomes job 0, and the browser's reprints
        // follow as job 1 in English and job 2 in French.
        if (jobs.count() == 0) {
            // The invoice as invoice entry prints it, in the session the browser runs in.
            invoicing::DocumentOutput first(company, invoicing::sessionOutputPlace(nullptr));
            first.print({"1", "100", false, std::nullopt}, 0, false, {}, {}, 1);
            ASSERT_EQ(jobs.count(), 1);
        }
        // Nothing is selected first: invoice 100 is the single document in this company.
        fa05->btnPrint->click();
        closeScreen("fa05");
    }
    // One original and two reprints. The count is checked first, as the texts are then fetched by
    // index.
    ASSERT_EQ(jobs.count(), 3);
    const QString firstPrint = jobs.text(0);
    EXPECT_TRUE(firstPrint.contains("Sourdough loaves"));
    EXPECT_EQ(jobs.text(1), firstPrint);
    // The French session's reprint has to equal a first print made in the English session, so the
    // switch of language must not change the text of an invoice already issued.
    EXPECT_EQ(jobs.text(2), firstPrint);
}

} // namespace
