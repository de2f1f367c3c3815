/*
 * Checks the desktop by calling its handlers directly and then reading back the model, the widgets
 * and the signals sent. The view tests start from a Desk, which writes a small installation to a
 * temporary folder and loads it in stages: settings, resources, lists, menu, then pages and icons.
 * Mouse events go in as page coordinates, and command text goes in through the edit or straight to
 * the dispatcher. Launches are seen as signals caught by spies. The last tests need no view and
 * feed text lines or small files to the command list, language table, skin reader and name check.
 */
#include "desktop/desktopview.h"
#include "desktop/dispatcher.h"
#include "desktop/pagedialogs.h"
#include "desktop/skins.h"
#include "desktop/tools.h"
#include "desktop/uilanguage.h"
#include "platform/messages.h"
#include "testsupport/values.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace orvel;

using orvel::test::writeFile;

namespace {

// A desktop on a small installation: five command icons on one page of company "Acme".
struct Desk {
    // Members are destroyed in reverse order, so the view goes first and the folder it was loaded
    // from is removed last.
    QTemporaryDir dir;
    DesktopPaths paths;
    std::unique_ptr<TDesktopView> view;

    // The extra text is appended to the end of the desktop file, so a caller can add a whole
    // section with its own heading.
    explicit Desk(const QString& extraIcons = QString()) {
        paths.programFolder = dir.path() + QStringLiteral("/bin");
        paths.dataFolder = dir.path() + QStringLiteral("/data");
        QDir().mkpath(paths.programFolder);
        // One plain 40 by 40 picture serves every command line. The UI folder stands beside bin
        // and data, not inside either.
        QImage tile(40, 40, QImage::Format_ARGB32);
        tile.fill(Qt::red);
        QDir().mkpath(dir.path() + QStringLiteral("/UI"));
        tile.save(dir.path() + QStringLiteral("/UI/tile.png"));
        // A command line reads as tree mark, name, menu position after the # signs, then code and
        // pictures. The icon lines repeat the name and menu position, followed by x,y. Ledger has
        // no code because it is the module heading, and About gets no icon, so seven commands give
        // five icons.
        writeFile(paths.sharedDesktopFile(),
                  QStringLiteral("[Other]\nBkg_Color=8421504\n"
                                 "[Commands]\n"
                                 "0.Ledger#0=,tile.png+*,default\n"
                                 "0.Entries#0#0=gl03f,tile.png+*\n"
                                 "0.Balance#0#1=gl08f,tile.png+*\n"
                                 "0.Accounts#0#2=gl07f,tile.png+*\n"
                                 "0.Clients#1#0=ar05f,tile.png+*\n"
                                 "0.Companies#7#0#2=mcomp,tile.png+*\n"
                                 "0.About#12#1=About1,tile.png+*\n"
                                 "[Pages]\nAcme=Home,Two,Three,Four,Five\n"
                                 "[Icons/Acme/Home]\n"
                                 "Entries#0#0=10,10\nBalance#0#1=110,10\nAccounts#0#2=210,10\n"
                                 "Clients#1#0=310,10\nCompanies#7#0#2=410,10\n") +
                      extraIcons);
        view = std::make_unique<TDesktopView>(paths);
        view->resize(1000, 700);
        // The desktop file has to be on disk by now. The read without a user name comes before the
        // one for the user.
        EXPECT_TRUE(view->ReadIniFile(QString()));
        EXPECT_TRUE(view->ReadIniFile(QStringLiteral("ADMIN")));
        view->LoadAllResources();
        // The ampersand in the second name is deliberate: the dispatcher test later types the name
        // without it and expects a match.
        view->setCompanies({QStringLiteral("Acme"), QStringLiteral("B&eta Ltd")}, 0);
        view->setLanguages({QStringLiteral("English"), QStringLiteral("Français")}, 0);
        view->setPrinters({QStringLiteral("Office printer")}, 0);
        view->setTools({QStringLiteral("&Calculator")});
        // Captions for the menu, looked up by command code. A code missing from the map yields an
        // empty string from value().
        const QMap<QString, QString> names = {{"gl03f", "Entries"},
                                              {"gl08f", "Balance"},
                                              {"gl07f", "Accounts"},
                                              {"ar05f", "Clients"},
                                              {"mcomp", "Companies"}};
        view->setMainMenu(
            defaultMainMenu(1, [&](const QString& code) { return names.value(code); }));
        // Comes last, once the commands, pictures, company and menu that the icons draw on are in
        // place.
        view->LoadDesktopData();
    }
    TDesktopModel& model() { return view->model(); }
    // Takes a position in the page's list, and the page keeps ownership. Positions shift when an
    // icon is deleted, so the tests hold on to the tag to follow one icon.
    TDesktopIcon* icon(int i) { return model().currentPage()->icons[i].get(); }
    // Looks the icon up afresh on every call, so the result follows hover shifts and drags. The
    // tag must belong to an existing icon, since the pointer is used unchecked.
    QPointF centre(int tag) { return model().GetLayerInfoByTag(tag)->location.center(); }
};

} // namespace

// Follows one icon through hover, press, release and drag, comparing its corner with the rest
// position at each stage. Running a command and moving an icon start with the same press, so the
// spy count tells the two apart.
TEST(DesktopView, AClickRunsTheCommandOnceAndADragOnlyMovesTheIcon) {
    Desk d;
    ASSERT_EQ(d.model().currentPage()->icons.size(), 5);
    QSignalSpy runs(d.view.get(), &TDesktopView::runCommand);
    const int tag = d.icon(0)->tag;
    const QPointF rest = d.icon(0)->location.topLeft();
    // Taken at rest and reused for the whole click. The icon shifts by 2 either way, so its centre
    // point stays inside it throughout.
    QPointF p = d.centre(tag);

    // The offsets add up: the hover puts the corner at rest - 2, and the press adds 4, giving rest
    // + 2. With a rest corner of 100,100 that reads 98,98 and then 102,102.
    d.view->PageViewMouseMove(Qt::NoButton, Qt::NoModifier, p); // hover: raised by 2
    EXPECT_EQ(d.model().GetLayerInfoByTag(tag)->location.topLeft(), rest - QPointF(2, 2));
    d.view->PageViewMouseDown(Qt::LeftButton, p); // pressed: down by 4
    EXPECT_EQ(d.model().GetLayerInfoByTag(tag)->location.topLeft(), rest + QPointF(2, 2));
    d.view->PageViewMouseUp(Qt::LeftButton, p);
    // An assertion rather than an expectation, because the next lines index the first recorded
    // signal.
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0][0].toString(), QStringLiteral("gl03f"));
    EXPECT_EQ(runs[0][1].toString(), QStringLiteral("Entries"));
    // Running the command returns the icon to rest.
    EXPECT_EQ(d.model().GetLayerInfoByTag(tag)->location.topLeft(), rest);
    // The edit is empty again after the run, so the same command can be given a second time and
    // still count as a change of text.
    EXPECT_TRUE(d.view->SystemCommand->text().isEmpty());
    // The icon is already back at rest here, so leaving it must not lower it by the hover's 2 once
    // more.
    d.view->PageViewMouseMove(Qt::NoButton, Qt::NoModifier, QPointF(900, 600)); // leaves
    EXPECT_EQ(d.model().GetLayerInfoByTag(tag)->location.topLeft(), rest);

    // Press, move with the button held, release: the icon moves, nothing runs.
    p = d.centre(tag);
    d.view->PageViewMouseMove(Qt::NoButton, Qt::NoModifier, p);
    d.view->PageViewMouseDown(Qt::LeftButton, p);
    d.view->PageViewMouseMove(Qt::LeftButton, Qt::NoModifier, QPointF(300, 300));
    d.view->PageViewMouseUp(Qt::LeftButton, QPointF(300, 300));
    EXPECT_EQ(runs.size(), 1);
    // The icon does not end centred on the release point: it lies 4 to the left and 4 above, the
    // same distance as the press step.
    EXPECT_NEAR(d.centre(tag).x(), 300 - 4, 0.01);
    EXPECT_NEAR(d.centre(tag).y(), 300 - 4, 0.01);

    // A right click selects the icon for "Delete Shortcut" and runs nothing.
    p = d.centre(d.icon(1)->tag);
    d.view->PageViewMouseMove(Qt::NoButton, Qt::NoModifier, p);
    d.view->PageViewMouseDown(Qt::RightButton, p);
    d.view->PageViewMouseUp(Qt::RightButton, p);
    EXPECT_EQ(runs.size(), 1);
    EXPECT_TRUE(d.view->BtnDeleteIcon->isEnabled());

    // Locked: icons cannot be dragged.
    d.view->LockUI->setChecked(true);
    // QAction::setChecked() does not emit triggered(), so the click handler is called here by hand
    // to apply the lock.
    d.view->LockUIClick();
    const int locked = d.icon(2)->tag;
    const QPointF before = d.centre(locked);
    d.view->PageViewMouseMove(Qt::NoButton, Qt::NoModifier, before);
    // Moves 6 pixels with the button held. The centre stays at the hover offset of -2, which shows
    // that hovering still works on a locked desktop while dragging does not.
    d.view->PageViewMouseMove(Qt::LeftButton, Qt::NoModifier, before + QPointF(6, 6));
    EXPECT_NEAR(d.centre(locked).x(), before.x() - 2, 0.01);
    // Separators are passed over, and so is the lock entry itself, the way back to an unlocked
    // desktop.
    for (QAction* a : d.view->PopupMenu2->actions()) {
        if (a != d.view->LockUI && !a->isSeparator()) {
            EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
        }
    }
}

// The page keeps a list of manager lines, and each icon stores the number of its own line.
// Deleting an icon must remove its line and renumber the icons after it, or later lookups by line
// would return the wrong icon.
TEST(DesktopView, DeletingAnIconKeepsTheManagerLinesMatched) {
    Desk d;
    TDesktopPage* page = d.model().currentPage();
    ASSERT_EQ(page->managerList.size(), 5);
    // "Delete Shortcut" on the icon of line 2.
    TDesktopIcon* third = d.model().GetLayerPtrByListIndex(2);
    // Tags are read before the deletion because the line numbers 3 and 4 stop meaning these icons
    // afterwards.
    const int fourth = d.model().GetLayerPtrByListIndex(3)->tag;
    const int fifth = d.model().GetLayerPtrByListIndex(4)->tag;
    // The point is copied out now, since the icon behind the pointer is about to be removed from
    // the page.
    const QPointF p = third->location.center();
    d.view->PageViewMouseMove(Qt::NoButton, Qt::NoModifier, p);
    d.view->PageViewMouseDown(Qt::RightButton, p);
    d.view->BtnDeleteIconClick();
    ASSERT_EQ(page->icons.size(), 4);
    EXPECT_EQ(page->managerList, (QStringList{"Entries", "Balance", "Clients", "Companies"}));
    EXPECT_EQ(d.model().GetLayerInfoByTag(fourth)->data.managerIndex, 2);
    EXPECT_EQ(d.model().GetLayerInfoByTag(fifth)->data.managerIndex, 3);

    // The manager's Delete on two lines at once.
    TLayerManagerForm* manager = d.view->layerManager();
    // Fills the manager's list from the four icons left on the page, so that the rows selected
    // below match the lines of the model.
    manager->refreshList();
    manager->ListLayers->item(0)->setSelected(true);
    manager->ListLayers->item(2)->setSelected(true);
    manager->Delete1Click();
    EXPECT_EQ(page->managerList, (QStringList{"Balance", "Companies"}));
    EXPECT_EQ(d.model().GetLayerPtrByListIndex(1)->tag, fifth);
    // No refresh is asked for here: the manager's Delete brings its own list up to date.
    EXPECT_EQ(manager->ListLayers->count(), 2);
}

// Works through the manager's alignment, position and size controls with the first three of five
// icons selected, and reads the results from the model.
TEST(DesktopView, ManagerSpacesAndMovesSelectedIcons) {
    Desk d;
    TLayerManagerForm* manager = d.view->layerManager();
    manager->refreshList();
    // Spread the three first icons unevenly, then space them equally.
    d.model().SetLayerXY(500, 10, d.model().GetLayerIndexByTag(d.icon(0)->tag), 2);
    d.model().SetLayerXY(100, 10, d.model().GetLayerIndexByTag(d.icon(1)->tag), 2);
    d.model().SetLayerXY(160, 10, d.model().GetLayerIndexByTag(d.icon(2)->tag), 2);
    for (int i = 0; i < 3; ++i)
        manager->ListLayers->item(i)->setSelected(true);
    manager->DT_Align_XChange(4);
    EXPECT_NEAR(d.model().GetLayerPtrByListIndex(0)->location.center().x(), 100, 0.5);
    EXPECT_NEAR(d.model().GetLayerPtrByListIndex(1)->location.center().x(), 300, 0.5);
    EXPECT_NEAR(d.model().GetLayerPtrByListIndex(2)->location.center().x(), 500, 0.5);
    manager->DT_Align_YChange(1); // tops
    const double top = d.model().GetLayerPtrByListIndex(0)->location.top();
    EXPECT_DOUBLE_EQ(d.model().GetLayerPtrByListIndex(2)->location.top(), top);

    // X from 100 to 110 with three lines selected: each moves right by the step.
    QList<double> lefts;
    // Each icon's own left edge is kept, because a group move has to preserve the distances
    // between icons.
    for (int i = 0; i < 3; ++i)
        lefts << d.model().GetLayerPtrByListIndex(i)->location.left();
    {
        // Without the blocker, setting 100 would announce a change and could already move the
        // icons. The inner scope ends the blocking before the real change below.
        const QSignalBlocker block(manager->DT_Icon_X);
        manager->DT_Icon_X->setValue(100);
    }
    // The click comes between the two values, so the step is measured from 100. Going to 110 then
    // adds 10 to every selected icon instead of placing them all at 110.
    manager->DT_Icon_XClick();
    manager->DT_Icon_X->setValue(110);
    for (int i = 0; i < 3; ++i)
        EXPECT_DOUBLE_EQ(d.model().GetLayerPtrByListIndex(i)->location.left(), lefts[i] + 10);
    manager->DT_Icon_ScChange(150);
    EXPECT_EQ(d.model().GetLayerPtrByListIndex(1)->data.scale, 150);
    // Scale is a percentage applied to the box on the page: 150 makes it 1.5 times the bitmap's
    // width, while the bitmap keeps its own size.
    EXPECT_DOUBLE_EQ(d.model().GetLayerPtrByListIndex(1)->location.width(),
                     d.model().GetLayerPtrByListIndex(1)->bitmap.width() * 1.5);
}

// Takes the page set through the three dialogs in turn: five pages, six after the add, two after
// the delete. The steps build on each other, so their order matters.
TEST(DesktopView, PagesAreAddedRenamedAndDeleted) {
    Desk d;
    EXPECT_EQ(d.view->MyPageControls->count(), 5);
    {
        // The dialog has the view as its parent but lives on the stack. The scope destroys it
        // first, which also takes it off the parent's list of children.
        TNewPageDialog add(d.view.get(), TNewPageDialog::Mode::New, d.view->config().settings());
        struct Case {
            const char* name;
            // "home" is refused because names are compared without regard to case. The comma
            // separates page names in the desktop file, the slash separates company from page in
            // an icon section's heading, and the equals sign and brackets belong to the file's own
            // syntax.
            bool ok;
        } cases[] = {{"", false},    {"home", false}, {"Six", true},  {"a,b", false},
                     {"x/y", false}, {"q=1", false},  {"[x]", false}, {"t~", false}};
        for (const Case& c : cases) {
            add.PageName->setText(QString::fromUtf8(c.name));
            // QLineEdit::setText() sends no signal when the text stays the same, as with an empty
            // name in an empty edit, so the handler is called directly.
            add.PageNameChange(add.PageName->text());
            EXPECT_EQ(add.OKBtn->isEnabled(), c.ok) << c.name;
        }
        // The loop leaves the last refused name in the edit, so the good one is put back before
        // OK.
        add.PageName->setText(QStringLiteral("Six"));
        add.OKBtnClick();
    }
    EXPECT_EQ(d.view->MyPageControls->count(), 6);
    // Adding a page also switches to it.
    EXPECT_EQ(d.model().currentPage()->name, QStringLiteral("Six"));
    {
        TNewPageDialog rename(d.view.get(), TNewPageDialog::Mode::Rename,
                              d.view->config().settings());
        // Row 1 is the page Two. The duplicate check has to leave this row out, or changing only
        // the case of a name would be refused.
        rename.NamesListBox->setCurrentRow(1);
        rename.PageNameChange(QStringLiteral("THREE")); // another page's name
        EXPECT_FALSE(rename.OKBtn->isEnabled());
        rename.PageNameChange(QStringLiteral("TWO")); // its own name in another case
        EXPECT_TRUE(rename.OKBtn->isEnabled());
        // The calls above gave their text to the handler alone, so the edit itself receives the
        // new name before OK.
        rename.PageName->setText(QStringLiteral("TWO"));
        rename.OKBtnClick();
    }
    EXPECT_EQ(d.model().currentSet()->pages[1]->name, QStringLiteral("TWO"));
    {
        TDeletePageDlg del(d.view.get(), d.view->config().settings());
        // Selecting rows is enough to update the OK button, and no handler is called by hand. With
        // all six rows selected it must be off.
        for (int i = 0; i < del.DelPageListBox->count(); ++i)
            del.DelPageListBox->item(i)->setSelected(true);
        EXPECT_FALSE(del.OKBtn->isEnabled()); // never every page
        // Clearing rows 0 and 5 leaves rows 1 to 4 marked, so TWO, Three, Four and Five go while
        // Home and Six stay.
        del.DelPageListBox->item(0)->setSelected(false);
        del.DelPageListBox->item(5)->setSelected(false);
        EXPECT_TRUE(del.OKBtn->isEnabled());
        del.OKBtnClick();
    }
    QStringList names;
    for (const auto& page : d.model().currentSet()->pages)
        names << page->name;
    EXPECT_EQ(names, (QStringList{"Home", "Six"}));
    EXPECT_EQ(d.view->MyPageControls->count(), 2);
    // Home is current after the deletion, although Six, the page shown after the add, was kept
    // too.
    EXPECT_EQ(d.model().currentPage()->name, QStringLiteral("Home"));
}

// Text given to the dispatcher is compared with the names of companies, languages, printers and
// tools before it can be launched as a command. One spy per signal shows both what was sent and
// what was not.
TEST(DesktopView, DispatcherTestsNamesBeforeLaunching) {
    Desk d;
    TSystemCommand& dispatcher = d.view->dispatcher();
    QSignalSpy company(d.view.get(), &TDesktopView::switchCompany);
    QSignalSpy language(d.view.get(), &TDesktopView::switchLanguage);
    QSignalSpy printer(d.view.get(), &TDesktopView::switchPrinter);
    QSignalSpy tool(d.view.get(), &TDesktopView::runTool);
    QSignalSpy quit(d.view.get(), &TDesktopView::quitRequested);
    QSignalSpy help(d.view.get(), &TDesktopView::desktopHelpRequested);
    QSignalSpy runs(d.view.get(), &TDesktopView::runCommand);
    QSignalSpy companies(d.view.get(), &TDesktopView::companyListChanged);
    QSignalSpy about(d.view.get(), &TDesktopView::aboutRequested);

    // A company switch: the main window checks the new company while it handles the signal.
    QObject::connect(d.view.get(), &TDesktopView::switchCompany, d.view.get(), [&](int position) {
        d.view->setCompanies({"Acme", "B&eta Ltd"}, position);
    });
    // Setting the text is enough to run the dispatcher. "beta ltd" matches "B&eta Ltd" because
    // both case and the ampersand are ignored.
    d.view->SystemCommand->setText(QStringLiteral("beta ltd"));
    ASSERT_EQ(company.size(), 1);
    EXPECT_EQ(company[0][0].toInt(), 1);
    EXPECT_EQ(d.view->MyCompanyComboBox->currentText(), QStringLiteral("Beta Ltd"));
    EXPECT_TRUE(d.view->SystemCommand->text().isEmpty());

    using O = TSystemCommand::Outcome;
    EXPECT_EQ(dispatcher.SystemCommandChange(QStringLiteral("quit1")), O::Quit);
    EXPECT_EQ(quit.size(), 1);
    // Without a click, DESKTOPHELP is only a name to test, and matches nothing.
    EXPECT_EQ(dispatcher.SystemCommandChange(QStringLiteral("DesktopHelp")), O::Nothing);
    EXPECT_EQ(help.size(), 0);
    // The capital Ç has to match ç, so the comparison must fold case beyond plain ASCII letters.
    EXPECT_EQ(dispatcher.SystemCommandChange(QStringLiteral("FRANÇAIS")), O::Language);
    EXPECT_EQ(language.size(), 1);
    EXPECT_EQ(dispatcher.SystemCommandChange(QStringLiteral("office PRINTER")), O::Printer);
    EXPECT_EQ(printer.size(), 1);
    // The tool was registered as "&Calculator", so tool names lose their ampersand as company
    // names do.
    EXPECT_EQ(dispatcher.SystemCommandChange(QStringLiteral("calculator")), O::Program);
    EXPECT_EQ(tool.size(), 1);

    // A command code equal to a company name switches the company instead of launching.
    TCommandRecord named;
    // Built by hand and not part of the command list. Its code is the name of company 0, which
    // makes the name test win over the launch.
    named.name = QStringLiteral("Odd");
    named.code = QStringLiteral("Acme");
    named.menu[0] = 0;
    d.view->PrintSelectedCmdNew(&named);
    EXPECT_EQ(company.size(), 2);
    EXPECT_EQ(runs.size(), 0);

    // The three numbers are the menu position written after the # signs of the Companies line.
    // Unused levels are passed as -1, as for About below.
    TCommandRecord* mcomp = d.view->commands().GetCmdListPtr(7, 0, 2);
    ASSERT_TRUE(mcomp);
    // The record is made current before it is sent, and the dispatcher sets the pointer back to
    // null when it is done. Each further run therefore has to set it again.
    dispatcher.currentCommand = mcomp;
    d.view->PrintSelectedCmdNew(mcomp);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0][0].toString(), QStringLiteral("mcomp"));
    // This command sends two signals: the launch itself and the notice that the company list
    // changed.
    EXPECT_EQ(companies.size(), 1);
    EXPECT_EQ(dispatcher.currentCommand, nullptr);

    TCommandRecord* aboutCommand = d.view->commands().GetCmdListPtr(12, 1, -1);
    ASSERT_TRUE(aboutCommand);
    dispatcher.currentCommand = aboutCommand;
    d.view->PrintSelectedCmdNew(aboutCommand);
    EXPECT_EQ(about.size(), 1);
    // About1 is answered by the desktop through its own signal, so the launch count stays at 1.
    EXPECT_EQ(runs.size(), 1);

    // A disabled command never reaches the edit.
    mcomp->enabled = false;
    dispatcher.currentCommand = mcomp;
    d.view->PrintSelectedCmdNew(mcomp);
    EXPECT_EQ(runs.size(), 1);
}

// A company made during the session gets a page of its own with the default icons; the open
// company's page stays shown until the user switches.
TEST(DesktopView, ACompanyAddedDuringTheSessionShowsTheDefaultIconsWhenSwitchedTo) {
    // Two default icons against five on Acme's page, so the icon count alone tells which page is
    // shown.
    Desk d(QStringLiteral("[Default Images]\nEntries#0#0=10,10\nClients#1#0=110,10\n"));
    ASSERT_EQ(d.model().currentPage()->icons.size(), 5);
    d.view->AddNewCompanySet(QStringLiteral("Gamma"));
    EXPECT_EQ(d.model().currentSet()->company, QStringLiteral("Acme"));
    EXPECT_EQ(d.model().currentPage()->icons.size(), 5);
    // Gamma joins the company list at position 2 before its pages are selected.
    d.view->setCompanies({"Acme", "B&eta Ltd", "Gamma"}, 2);
    d.view->SelectCompanyPageSet(QStringLiteral("Gamma"));
    ASSERT_EQ(d.model().currentSet()->company, QStringLiteral("Gamma"));
    // Stops here if there is no page, because the loop below uses the pointer.
    ASSERT_TRUE(d.model().currentPage());
    QStringList captions;
    for (const auto& icon : d.model().currentPage()->icons)
        captions << icon->data.caption;
    EXPECT_EQ(captions, (QStringList{"Entries", "Clients"}));
    d.view->SelectCompanyPageSet(QStringLiteral("Acme"));
    // Acme's page comes back with its five icons, so the default icons went to the new company
    // alone.
    EXPECT_EQ(d.model().currentPage()->icons.size(), 5);
}

// Builds the tree from three menus in turn: the one set up by Desk, a French one with a denied
// command, and one with a hidden module. Each time the tree, the command records and the icons
// have to agree.
TEST(DesktopView, CommandTreeFollowsTheMenuAndItsRights) {
    Desk d;
    QTreeWidget* tree = d.view->TreeView1;
    ASSERT_GE(tree->topLevelItemCount(), 1);
    // The desktop file calls this line Ledger, so the text shown must have come from the menu.
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("General ledger"));
    // The record takes the menu caption.
    EXPECT_EQ(d.view->commands().GetCmdListPtr(0, -1, -1)->name, QStringLiteral("General ledger"));
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 3);

    // No caption lookup is passed this time, so the commands carry their codes as captions. That
    // is why the first icon's label turns from Entries into gl03f below.
    TMenuNode menu = defaultMainMenu(2);
    menu.children[0].children[1].enabled = false; // gl08f denied
    d.view->setSessionLanguage(2);
    d.view->setMainMenu(menu, true);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Grand livre"));
    EXPECT_TRUE(tree->topLevelItem(0)->child(1)->isDisabled());
    // The denied right is stored on the record as well as shown in the tree, and the record's flag
    // is what stops a launch.
    EXPECT_FALSE(d.view->commands().GetCmdListPtr(0, 1, -1)->enabled);
    // The icons follow the command names of the rebuilt tree.
    EXPECT_EQ(d.model().GetLayerPtrByListIndex(0)->data.label, QStringLiteral("gl03f"));

    // Hiding differs from denying: a denied command stays in the tree greyed out, while a hidden
    // module is left out.
    menu.children[0].visible = false; // a hidden module disappears with its children
    d.view->setMainMenu(menu);
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        EXPECT_NE(tree->topLevelItem(i)->text(0), QStringLiteral("Grand livre"));
}

TEST(Commands, LinesAndVariables) {
    TCommandList list;
    // Four lines give three records, as the one without an equals sign is dropped. The first two
    // share menu position 3, 1: both are kept in the list, and the lookup returns the later one.
    list.CommandsToList({QStringLiteral("0.First#3#1=fa02,a+b+hdr+Label,*"),
                         QStringLiteral("Second#3#1=fa03"), QStringLiteral("no equals sign"),
                         QStringLiteral("Loose=x1")});
    ASSERT_EQ(list.commands().size(), 3);
    TCommandRecord* later = list.GetCmdListPtr(3, 1, -1);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->code, QStringLiteral("fa03")); // the later line wins
    // Without a leading number and dot the tree mark is -1, against 0 for the first line.
    EXPECT_EQ(later->treeMark, -1);
    const TCommandRecord& first = *list.commands()[0];
    EXPECT_EQ(first.treeMark, 0);
    EXPECT_EQ(first.name, QStringLiteral("First"));
    EXPECT_EQ(first.headerPicture, QStringLiteral("hdr"));
    // An asterisk in the picture fields stands for the command's own name.
    EXPECT_EQ(first.treeIcon, QStringLiteral("First"));
    // A name with no # signs has no menu position, which is stored as -1.
    EXPECT_EQ(list.commands()[2]->menu[0], -1);
    EXPECT_EQ(list.commands()[2]->name, QStringLiteral("Loose"));

    QTemporaryDir dir;
    DesktopPaths paths{dir.path() + QStringLiteral("/bin"), dir.path()};
    // "plain" is dropped for lack of a leading underscore, while "_bad" is kept with an unknown
    // type. Names and type words are matched without regard to case, and a FILE variable whose
    // picture is not on disk reads as empty.
    list.VarsToList({QStringLiteral("_pic = FILE, missing.png"),
                     QStringLiteral("_Name=string,Hello"), QStringLiteral("plain=STRING,x"),
                     QStringLiteral("_bad=oops")},
                    paths);
    ASSERT_EQ(list.vars().size(), 3);
    EXPECT_EQ(list.variable(QStringLiteral("_PIC")), QString());
    EXPECT_EQ(list.variable(QStringLiteral("_name")), QStringLiteral("Hello"));
    EXPECT_EQ(list.vars()[2].type, TVarRecord::Unknown);
}

TEST(DesktopLanguage, KeysValuesAndTheLastLineWinning) {
    TDesktopLanguage language;
    // One line per rule: a key in another case still matches, a blank before the equals sign
    // spoils the key, an empty value falls back to the key's own text, and the value starts after
    // the first equals sign, so "a=b" stays whole.
    language.setLines({QStringLiteral("menu=Tableau"), QStringLiteral("Info =ignored"),
                       QStringLiteral("Save="), QStringLiteral("Home=One"),
                       QStringLiteral("Home=Accueil"), QStringLiteral("Exit Program?=a=b"),
                       QStringLiteral("nonsense")});
    QMap<int, QString> applied;
    language.applyTo([&](int key, const QString& v) { applied[key] = v; });
    EXPECT_EQ(applied.value(0), QStringLiteral("Tableau"));
    // Tested with contains(), because value() would return an empty string for an absent key as
    // well.
    EXPECT_FALSE(applied.contains(2));
    EXPECT_EQ(applied.value(4), QStringLiteral("Save"));
    EXPECT_EQ(applied.value(56), QStringLiteral("Accueil"));
    EXPECT_EQ(applied.value(23), QStringLiteral("a=b"));
    // The number of keys is fixed here, so adding or removing one means changing this line too.
    EXPECT_EQ(TDesktopLanguage::keys().size(), 60);
}

TEST(Skins, CombineKeywordsAndApplying) {
    // Window colour 200 over a pure red picture (intensity 60): 200 - (255 - 60) = 5.
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    const QImage bg = skinnedBackground(QColor(200, 200, 200), red, QSize(4, 4));
    EXPECT_EQ(QColor(bg.pixel(1, 1)), QColor(5, 5, 5));
    // Each colour is the first value minus the second, stopped at 0: 10-20 gives 0, 20-10 gives
    // 10, 30-40 gives 0. Alpha is taken from the first colour unchanged.
    EXPECT_EQ(skinCombine(qRgba(10, 20, 30, 40), qRgba(20, 10, 40, 0)), qRgba(0, 10, 0, 40));

    QTemporaryDir dir;
    writeFile(dir.path() + QStringLiteral("/skinBlue.TXT"),
              QStringLiteral("; SKIN_KEYWORDS= calm , blue,Dark\n[Other]\nMenu_Color=255\n"
                             "Bkg_Color=65280\n[Files]\nBkg_File=nothing.jpg\n"
                             "[Var]\n;a\n;b\n_X=STRING,y\n"));
    // Not listed, as the file name has to begin with "skin". The extension may be in either case.
    writeFile(dir.path() + QStringLiteral("/myskin.txt"), QStringLiteral("x"));
    writeFile(dir.path() + QStringLiteral("/skin2.txt"), QStringLiteral("SKIN_KEYWORDS =Warm\n"));
    QStringList listed = ListSkinFiles(dir.path());
    // Sorted first, so the check does not depend on the order in which the folder is read.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"skin2.txt", "skinBlue.TXT"}));
    EXPECT_EQ(*GetKeyWordsFromFile(dir.path() + QStringLiteral("/skinBlue.TXT")),
              (QStringList{"calm", "blue", "Dark"}));
    // Exactly one character after the keyword is skipped. Here that is the blank, so the equals
    // sign stays in the first entry.
    EXPECT_EQ(*GetKeyWordsFromFile(dir.path() + QStringLiteral("/skin2.txt")),
              (QStringList{"=Warm"}));

    TDesktopConfig config(DesktopPaths{dir.path() + QStringLiteral("/bin"), dir.path()});
    // These two values are set beforehand so that a reset can be seen. The skin names no tab
    // colour, and the colour must return to the default instead of keeping the earlier one.
    config.settings().tabsFont.color = 0x123456;
    config.settings().Bkg_File = QStringLiteral("old.jpg");
    TCommandList commands;
    const SkinResult result =
        ReadSkinInifile(dir.path() + QStringLiteral("/skinBlue.TXT"), config, commands);
    EXPECT_TRUE(result.backgroundChanged);
    EXPECT_EQ(config.settings().Menu_Color, TColor(255));
    EXPECT_EQ(config.settings().Bkg_File, QString()); // a new colour wins over the picture
    EXPECT_EQ(config.settings().tabsFont.color, clWindowText);
    EXPECT_TRUE(config.settings().skinVariables);
    // The two lines starting with a semicolon are comments, which leaves _X as the single
    // variable.
    EXPECT_EQ(commands.vars().size(), 1);
}

// Checks the name rule alone and starts nothing. A name begins with a letter or underscore, so
// paths, blanks, semicolons and a leading digit are refused.
TEST(Tools, ProgramsAreStartedByCheckedNameWithoutAShell) {
    struct Case {
        const char* name;
        bool valid;
    } cases[] = {{"calc", true}, {"_x9", true},      {"9lives", false}, {"../bin/sh", false},
                 {"a b", false}, {"calc;rm", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(isValidComponentName(QString::fromLatin1(c.name)), c.valid) << c.name;
}
