/*
 * Checks that forms take their texts from language tables, and that help pages resolve to the
 * right address. TranslateTest creates a language database, fills an English and a French table
 * from rowsFor(), and its form tests run TranslateForm on a window and read the texts back from
 * the controls. The language, the Intl setting and the table cache are shared state outside the
 * windows, so the fixture clears the last two around each test, and tests set the language before
 * translating. The plain tests cover table names and help addresses without that database.
 */
#include "forms/tests/formstestutil.h"
#include "forms/translate.h"
#include "forms/veltmain.h"
#include "forms/widgets.h"
#include "foundation/connection.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "testsupport/testdb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// One row to store in a language table. `caption` holds a single text and `lines` holds several,
// parted by CRLF. `flag` names the one kind column to set; left empty, as for a label or the
// status bar, those columns are all 0.
struct LangRow {
    const char* control;
    QString caption;
    QString lines;
    const char* flag = ""; // "memo", "grid", "radio", "combo", "check"
    QString hint = {};
};

// Creates `table` and stores `rows` under the form name `form`. The row whose control is the form
// itself gets IsForm = 1, and its caption is the window title.
void createLanguageTable(Connection& db, const QString& table, const QString& form,
                         const QList<LangRow>& rows) {
    // A table name cannot be a bound parameter, so it is put into the SQL text, while the row
    // values below are bound.
    db.exec(QStringLiteral("CREATE TABLE %1 (FormName VARCHAR(20), ControlName VARCHAR(35), "
                           "Caption VARCHAR(55), Lines TEXT, IsForm SMALLINT, IsMemo SMALLINT, "
                           "IsDBGrid SMALLINT, IsRadioGroup SMALLINT, IsCombobox SMALLINT, "
                           "IsCheckList SMALLINT, Hint VARCHAR(40))")
                .arg(table));
    for (const LangRow& r : rows) {
        // As a QString the flag is compared by its text; comparing the two char pointers would not
        // do that.
        const QString f = r.flag;
        // The INSERT names no columns, so the values must keep the order of the CREATE TABLE. A
        // "grid" row that is not the form gives 0, 0, 1, 0, 0, 0 for IsForm to IsCheckList.
        db.exec(
            QStringLiteral("INSERT INTO %1 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)").arg(table),
            {form, QString(r.control), r.caption, r.lines, int(QString(r.control) == form),
             int(f == "memo"), int(f == "grid"), int(f == "radio"), int(f == "combo"),
             int(f == "check"), r.hint});
    }
}

// A module window with one control of every kind the translation knows.
class TranslatedWindow : public TfrmVeltMain {
public:
    // Texts start with "design", so one that translation missed is easy to tell. The object names
    // are the keys that rowsFor() uses and must stay in step with it. The status bar in those rows
    // comes from the base class.
    TranslatedWindow() {
        setObjectName("tt01_frm");
        setWindowTitle("design");
        auto* file = menuBar()->addMenu("design");
        file->setObjectName("File1");
        auto* exit = file->addAction("design");
        exit->setObjectName("Exit1");
        auto* tabs = new QTabWidget(this);
        auto* page = new QWidget;
        page->setObjectName("TabSheet1");
        // The text belongs to the tab widget, but the language row goes by the object name of the
        // page, "TabSheet1".
        tabs->addTab(page, "design");
        auto* layout = new QVBoxLayout(page);
        auto* label = new QLabel("design", page);
        label->setObjectName("Label1");
        auto* button = new QPushButton("design", page);
        button->setObjectName("Button1");
        auto* check = new QCheckBox("design", page);
        check->setObjectName("CheckBox1");
        auto* group = new QGroupBox("design", page);
        group->setObjectName("GroupBox1");
        auto* groupLayout = new QVBoxLayout(group);
        auto* memo = new QPlainTextEdit("design", group);
        memo->setObjectName("IntlStrings1");
        memo->setMaximumHeight(60);
        groupLayout->addWidget(memo);
        radio = new TRadioGroup(page);
        radio->setObjectName("RadioGroup1");
        radio->setItems({"design", "design", "design"});
        radio->setColumns(3);
        shortRadio = new TRadioGroup(page);
        shortRadio->setObjectName("RadioGroup2");
        // Two items against the one line that rowsFor() has for RadioGroup2, so the second has
        // nothing to change it.
        shortRadio->setItems({"design 1", "design 2"});
        shortRadio->setColumns(2);
        auto* combo = new QComboBox(page);
        combo->setObjectName("ComboBox1");
        combo->addItems({"design", "design"});
        // Left empty on purpose: its entries have to come from the table's lines.
        auto* list = new QListWidget(page);
        list->setObjectName("CheckListBox1");
        list->setMaximumHeight(50);
        grid = new QTableWidget(1, 3, page);
        grid->setObjectName("DBGrid1");
        grid->setHorizontalHeaderLabels({"design", "design", "design"});
        grid->setMaximumHeight(60);
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        // Two columns against the single title in rowsFor(), the case in which a grid keeps its
        // own headers.
        otherGrid = new QTableWidget(1, 2, page);
        otherGrid->setObjectName("DBGrid2");
        otherGrid->setHorizontalHeaderLabels({"Code", "Name"});
        otherGrid->setMaximumHeight(60);
        for (QWidget* w : std::initializer_list<QWidget*>{label, button, check, group, radio,
                                                          shortRadio, combo, list, grid, otherGrid})
            layout->addWidget(w);
        setCentralWidget(tabs);
        resize(680, 640);
    }
    TRadioGroup* radio;
    TRadioGroup* shortRadio;
    QTableWidget* grid;
    QTableWidget* otherGrid;
};

// Every text a user sees on the window, by where it is.
QMap<QString, QString> screenTexts(TranslatedWindow& w) {
    // Keys name the place, not the control, so maps taken before and after a translation can be
    // compared entry by entry.
    QMap<QString, QString> t;
    t["caption"] = w.windowTitle();
    t["menu"] = w.findChild<QMenu*>("File1")->title();
    t["action"] = w.findChild<QAction*>("Exit1")->text();
    t["tab"] = w.findChild<QTabWidget*>()->tabText(0);
    t["label"] = w.findChild<QLabel*>("Label1")->text();
    t["button"] = w.findChild<QPushButton*>("Button1")->text();
    t["hint"] = w.findChild<QPushButton*>("Button1")->toolTip();
    t["check"] = w.findChild<QCheckBox*>("CheckBox1")->text();
    t["group"] = w.findChild<QGroupBox*>("GroupBox1")->title();
    t["memo"] = w.findChild<QPlainTextEdit*>("IntlStrings1")->toPlainText();
    // Title first, then the items, with no bar at the end: "Trier par|Code|Nom|Ville". The lists
    // below put a bar after each item instead: "Ouverts|Fermés|Tous|".
    t["radio"] = w.radio->title() + "|" + w.radio->items().join("|");
    auto* combo = w.findChild<QComboBox*>("ComboBox1");
    for (int i = 0; i < combo->count(); ++i)
        t["combo"] += combo->itemText(i) + "|";
    auto* list = w.findChild<QListWidget*>("CheckListBox1");
    // Before translation the list has no items, so "checklist" gets no key at all; value() on that
    // map then gives an empty string to compare with.
    for (int i = 0; i < list->count(); ++i)
        t["checklist"] += list->item(i)->text() + "|";
    for (int i = 0; i < w.grid->columnCount(); ++i)
        t["grid"] += w.grid->horizontalHeaderItem(i)->text() + "|";
    for (int i = 0; i < 3; ++i)
        t["status"] += w.StatusBar1->panelText(i) + "|";
    return t;
}

// Builds both languages from one list, so controls, flags and order cannot drift apart. The form's
// own row must stay first, because a test changes us[0] to alter the window title. A caption or
// block of lines must differ between the languages as a whole, though single lines such as "Code"
// may be equal.
QList<LangRow> rowsFor(bool french) {
    auto l = [french](const char* en, const char* fr) { return QString(french ? fr : en); };
    return {
        {"tt01_frm", l("Customers", "Clients"), ""},
        {"File1", l("&File", "&Fichier"), ""},
        {"Exit1", l("E&xit", "&Quitter"), ""},
        {"TabSheet1", l("General", "Général"), ""},
        {"Label1", l("Customer code", "Code du client"), ""},
        {"Button1", l("Save", "Enregistrer"), "", "",
         l("Save the customer", "Enregistrer le client")},
        {"CheckBox1", l("Inactive", "Inactif"), ""},
        {"GroupBox1", l("Messages", "Messages du client"), ""},
        {"IntlStrings1", "",
         l("Code is missing.\r\nName is missing.\r\n", "Le code manque.\r\nLe nom manque.\r\n"),
         "memo"},
        {"RadioGroup1", l("Sort by", "Trier par"),
         l("Code\r\nName\r\nCity", "Code\r\nNom\r\nVille"), "radio"},
        {"RadioGroup2", l("Print", "Imprimer"), l("Screen", "Écran"), "radio"},
        {"ComboBox1", "", l("Open\r\nClosed\r\nAll", "Ouverts\r\nFermés\r\nTous"), "combo"},
        {"CheckListBox1", "", l("Invoices\r\nCredits", "Factures\r\nCrédits"), "check"},
        {"DBGrid1", "", l("Code\r\nName\r\nBalance", "Code\r\nNom\r\nSolde"), "grid"},
        {"DBGrid2", "", l("Only one title", "Un seul titre"), "grid"},
        {"StatusBar1", "",
         l("Company\r\nUser\r\nVersion", "Société\r\nUtilisateur\r\nVersion du programme"), ""},
    };
}

// Gives each test fresh English and French tables for the form "tt01_frm" and an open connection,
// `languages`, for adding or dropping more.
class TranslateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The link has to be set first, because the address of the language database is derived
        // from it.
        MainLink.connection = server.connectionString();
        ModuleLink.connection = MainLink.connection;
        // The catalog must exist before the connection to it is opened on the next line.
        Connection::createCatalog(languageConnectionString(MainLink.connection));
        languages = std::make_unique<Connection>(languageConnectionString(MainLink.connection));
        createLanguageTable(*languages, "tt01en", "tt01_frm", rowsFor(false));
        createLanguageTable(*languages, "tt01fr", "tt01_frm", rowsFor(true));
        // Tests reuse the same table names, so a table kept from an earlier one would hide what
        // this one creates.
        clearTranslationCache();
        setIntlSetting("N");
    }
    void TearDown() override {
        clearTranslationCache();
        setIntlSetting("N");
        // Closes the connection while the server member still exists.
        languages.reset();
    }
    test::SessionFixture session;
    test::TestServer server;
    std::unique_ptr<Connection> languages;
};

} // namespace

// With the setting at "y" or "Y", language 1 gets a "u" at the end, so "ap01en" gives "ap01enu";
// language 2 keeps "ap01fr". A dot in the code is dropped: "gl.04en" gives "gl04en".
TEST(TranslationTables, NamesComeFromTheCodeTheLanguageAndTheIntlSetting) {
    EXPECT_EQ(languageTableName("ap01en", 1, "y"), "ap01enu");
    EXPECT_EQ(languageTableName("ap01en", 1, "Y"), "ap01enu");
    EXPECT_EQ(languageTableName("ap01en", 1, "n"), "ap01en");
    EXPECT_EQ(languageTableName("ap01fr", 2, "y"), "ap01fr");
    EXPECT_EQ(languageTableName("gl.04en", 1, ""), "gl04en");
}

// What is left after dropping one dot must be a plain name: "a.b.cen" becomes "ab.cen", which
// still has a dot and throws. An empty name throws too.
TEST(TranslationTables, NamesThatAreNotPlainTableNamesAreRefused) {
    test::SessionFixture session;
    EXPECT_THROW(languageTableName("a.b.cen", 2, ""), Error); // only the first dot goes
    EXPECT_THROW(languageTableName("ap01 where 1=1; drop table help; --", 1, ""), Error);
    EXPECT_THROW(languageTableName("", 1, ""), Error);
}

// French is applied to the window that already shows English, so this also proves that a second
// translation finds its controls again and replaces translated texts, not just the design ones.
TEST_F(TranslateTest, EveryScreenTextChangesBetweenEnglishAndFrench) {
    TranslatedWindow w;
    const auto design = screenTexts(w);
    MainLink.language = 1;
    TranslateForm(&w, "tt01en");
    const auto english = screenTexts(w);
    test::saveShot(w, "translated_form_en");
    MainLink.language = 2;
    TranslateForm(&w, "tt01fr");
    const auto french = screenTexts(w);
    test::saveShot(w, "translated_form_fr");
    // Whole joined strings are compared, so "Code|Name|Balance|" and "Code|Nom|Solde|" count as
    // different although their first title is the same.
    for (auto it = english.begin(); it != english.end(); ++it) {
        EXPECT_NE(it.value(), design.value(it.key())) << "untranslated: " << it.key().toStdString();
        EXPECT_NE(it.value(), french.value(it.key()))
            << "same in French: " << it.key().toStdString();
    }
    EXPECT_EQ(english["caption"], "Customers");
    // The stored lines end with CRLF, yet the memo shows plain line breaks and no empty last line.
    EXPECT_EQ(french["memo"], "Le code manque.\nLe nom manque.");
    EXPECT_EQ(french["radio"], "Trier par|Code|Nom|Ville");
    EXPECT_EQ(french["combo"], "Ouverts|Fermés|Tous|");
    EXPECT_EQ(french["grid"], "Code|Nom|Solde|");
    EXPECT_EQ(french["status"], "Société|Utilisateur|Version du programme|");
    EXPECT_EQ(french["hint"], "Enregistrer le client");
    EXPECT_EQ(w.findChild<QListWidget*>("CheckListBox1")->item(0)->checkState(), Qt::Unchecked);

    // A grid whose title count differs keeps its titles; a radio group with fewer lines than
    // items changes what it has lines for.
    EXPECT_EQ(w.otherGrid->horizontalHeaderItem(0)->text(), "Code");
    EXPECT_EQ(w.otherGrid->horizontalHeaderItem(1)->text(), "Name");
    EXPECT_EQ(w.shortRadio->title(), "Imprimer");
    EXPECT_EQ(w.shortRadio->items(), (QStringList{"Écran", "design 2"}));
}

// The US table differs from the English one in the window title alone, so the title tells which
// table was read. Asking for "tt01en" must read "tt01enu", while "tt01fr" is read under its own
// name.
TEST_F(TranslateTest, TheIntlSettingReadsTheUsTablesForEnglishOnly) {
    QList<LangRow> us = rowsFor(false);
    us[0].caption = "Customers (US)";
    createLanguageTable(*languages, "tt01enu", "tt01_frm", us);
    setIntlSetting("y");
    TranslatedWindow w;
    MainLink.language = 1;
    TranslateForm(&w, "tt01en");
    EXPECT_EQ(w.windowTitle(), "Customers (US)");
    MainLink.language = 2;
    TranslateForm(&w, "tt01fr");
    EXPECT_EQ(w.windowTitle(), "Clients");
}

TEST_F(TranslateTest, LongFormNamesTheMainWindowAndUnknownTables) {
    // FormName holds 20 characters, so the rows are stored under A to T, and the 26-letter object
    // name below must be matched by its first 20.
    createLanguageTable(*languages, "longen", "ABCDEFGHIJKLMNOPQRST",
                        {{"ABCDEFGHIJKLMNOPQRST", "Long one", ""}, {"Label1", "Found", ""}});
    QWidget longForm;
    longForm.setObjectName("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    auto* label = new QLabel("design", &longForm);
    label->setObjectName("Label1");
    // A dialog owned by the form is a form of its own and keeps its texts.
    QDialog dialog(&longForm);
    // It has the same object name as the form's label, so belonging to the dialog is what keeps
    // its text. The dialog is declared after its parent and so is destroyed first, which keeps the
    // parent from deleting a stack object.
    auto* dialogLabel = new QLabel("design", &dialog);
    dialogLabel->setObjectName("Label1");
    MainLink.language = 1;
    TranslateForm(&longForm, "longen");
    EXPECT_EQ(longForm.windowTitle(), "Long one");
    EXPECT_EQ(label->text(), "Found");
    EXPECT_EQ(dialogLabel->text(), "design");

    // The table does hold a title for LogoAppForm, but the main window keeps the one it was given;
    // its controls are translated as usual.
    createLanguageTable(*languages, "MainMenuen", "LogoAppForm",
                        {{"LogoAppForm", "Never shown", ""}, {"Label1", "Menu label", ""}});
    QWidget mainWindow;
    mainWindow.setObjectName("LogoAppForm");
    mainWindow.setWindowTitle("Orvel - Demo");
    auto* mainLabel = new QLabel(&mainWindow);
    mainLabel->setObjectName("Label1");
    TranslateForm(&mainWindow, "MainMenuen");
    EXPECT_EQ(mainWindow.windowTitle(), "Orvel - Demo");
    EXPECT_EQ(mainLabel->text(), "Menu label");

    // A missing table is an error, not a form quietly left untranslated.
    EXPECT_THROW(TranslateForm(&mainWindow, "nosuchtableen"), Error);
}

TEST_F(TranslateTest, TablesReadOnceAreKeptForTheSession) {
    TranslatedWindow first;
    MainLink.language = 1;
    TranslateForm(&first, "tt01en");
    // With the table gone, the second window can get its texts from the cache alone. Clearing the
    // cache forces a new read, which then fails.
    languages->exec("DROP TABLE tt01en");
    TranslatedWindow second;
    TranslateForm(&second, "tt01en");
    EXPECT_EQ(second.windowTitle(), "Customers");
    clearTranslationCache();
    EXPECT_THROW(TranslateForm(&second, "tt01en"), Error);
}

TEST_F(TranslateTest, HelpPagesComeFromTheHelpTableByPrefix) {
    languages->exec("CREATE TABLE help (app VARCHAR(20), helpen VARCHAR(50), helpfr VARCHAR(50))");
    // The stored name has trailing blanks, and the look-up by the bare name must still find it.
    languages->exec("INSERT INTO help VALUES (?, ?, ?)",
                    {"ap01_frm            ", "Suppliers.html", "Fournisseurs.html"});
    languages->exec("INSERT INTO help VALUES (?, ?, ?)",
                    {"gl18ar_frm", "ArReports.html", "RapportsCC.html"});
    HelpPages p = LoadHelpPages("ap01_frm");
    EXPECT_EQ(p.en, "Suppliers.html");
    EXPECT_EQ(p.fr, "Fournisseurs.html");
    // No row matches this form, so both languages fall back to the default pages.
    p = LoadHelpPages("zz99_frm");
    EXPECT_EQ(p.en, "OrvelAccounting.html");
    EXPECT_EQ(p.fr, "OrvelFrancais.html");
    // The field takes part in the look-up: with "ar", asking for "gl18_frm" finds the row
    // "gl18ar_frm".
    MainLink.field = "ar";
    EXPECT_EQ(LoadHelpPages("gl18_frm").en, "ArReports.html");
    MainLink.field = "pa"; // a family without pages of its own keeps the default pages
    EXPECT_EQ(LoadHelpPages("gl18_frm").en, "OrvelAccounting.html");
}

TEST(HelpBrowser, AddressesAreEncodedAndOnlyWebOrFilePagesOpen) {
    test::SessionFixture session;
    ScriptedMessagesGuard messages;
    QList<QUrl> opened;
    // Replaces the real opener, so addresses are collected and no browser starts.
    setUrlOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    // The language picks the site and the page name together: 1 takes the first address and the
    // English page, 2 the second and the French one.
    EXPECT_EQ(helpTopicsAddress(1, "https://help.example/en/", "https://help.example/fr/"),
              "https://help.example/en/OrvelAccounting.html");
    EXPECT_EQ(desktopHelpAddress(2, "https://help.example/en/", "https://help.example/fr/"),
              "https://help.example/fr/LeBureau.html");
    EXPECT_TRUE(ShowInHelpBrowser("https://help.example/fr/Les pages.html"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toEncoded(), "https://help.example/fr/Les%20pages.html");
    // Another scheme never reaches the opener: the call returns false, the list stays at one
    // address and the user gets one message.
    EXPECT_FALSE(ShowInHelpBrowser("javascript:alert(1)"));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(messages->shown().size(), 1u);
    // The opener holds a reference to the local list, so it must be taken out before the list
    // goes.
    setUrlOpener(nullptr);
}

// Without a help site the installation's own pages are opened; a screen page the installation
// does not hold gives its help topics in the user's language, never an address like
// "http://gl08.html".
TEST(HelpBrowser, WithoutASiteTheInstalledPagesOpen) {
    QTemporaryDir program;
    QDir(program.path()).mkpath("help");
    // An empty file will do, since the look-up depends on the page being there and not on its
    // content.
    QFile page(program.filePath("help/gl08.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    // The slash at the end lets page names be appended directly.
    const QString local = QUrl::fromLocalFile(program.filePath("help") + "/").toString();
    EXPECT_EQ(helpPageAddress("", "gl08.html", program.path(), 1), local + "gl08.html");
    // A site of blanks counts as none. ap09.html is not installed, so language 2 gives the French
    // topics page, whose address is returned although that file is not there either.
    EXPECT_EQ(helpPageAddress(" ", "ap09.html", program.path(), 2), local + "OrvelFrancais.html");
    // A site that is itself a local folder gets the same check for the page as the installation.
    EXPECT_EQ(helpPageAddress(local, "ap09.html", program.path(), 1),
              local + "OrvelAccounting.html");
    // For a web site the page name is simply appended, even though the installation has no such
    // page.
    EXPECT_EQ(helpPageAddress("https://help.example/en/", "ap09.html", program.path(), 1),
              "https://help.example/en/ap09.html");
}
