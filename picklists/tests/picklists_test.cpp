/*
 * Drives the pick list windows against a test database: a test builds a list on a connection and
 * the shared link section, shows it, works its controls or calls their handlers, then checks the
 * rows and the code left in link.field. One installation is created and filled once for the suite,
 * so rows a test adds or deletes remain in it afterwards, while the connections, the link and the
 * message receiver are new for each test. The link goes both ways: the test puts in language,
 * detail and a starting code, and the list puts its answer in the same field. Command messages are
 * posted, so the event loop must run before the receiver can be checked.
 */
#include "forms/translate.h"
#include "foundation/connection.h"
#include "foundation/dataset.h"
#include "foundation/messagechannel.h"
#include "picklists/picklists.h"
#include "testsupport/installation.h"
#include "testsupport/screenshots.h"
#include "testsupport/testdb.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Records the command messages the lists post.
class Receiver : public QObject {
public:
    QStringList texts;
    bool event(QEvent* e) override {
        if (e->type() == CommandMessageEvent::EventType) {
            // The cast relies on the type check just above, since QEvent itself carries no text.
            texts << static_cast<CommandMessageEvent*>(e)->text();
            return true;
        }
        // Other events keep QObject's own handling; returning true for them would swallow timers
        // and deferred deletes.
        return QObject::event(e);
    }
};

// One installation for the suite, with clients, products and suppliers of our own.
class PickLists : public ::testing::Test {
protected:
    // GoogleTest calls this once, before the first test of the suite. The expected counts in the
    // tests rest on these rows: five clients of which four count as active, and three products of
    // which two do.
    static void SetUpTestSuite() {
        install = new test::Installation(1);
        Connection c(install->companyConnection(1));
        // Each row covers a case. C3 has a null inactive flag and must count as active, C2 is the
        // one inactive client, C4 has its city in capitals for the case-sensitive filter, and C5
        // has an apostrophe in its name.
        const QVariantList clients[] = {
            {"C1", "Alpha Ltée", "Montreal", 0},       {"C2", "Beta Inc.", "Montmagny", 1},
            {"C3", "Gamma Co.", "Québec", QVariant()}, {"C4", "Delta", "MONTREAL", 0},
            {"C5", "O'Brien & Sons", "Toronto", 0},
        };
        for (const QVariantList& row : clients)
            c.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_city, Cli_Inactive) VALUES (?,?,?,?)",
                   row);
        // Item 1002 is the one inactive product, so a list shows three rows without the active
        // condition and two with it.
        const QVariantList products[] = {{"AB", "1001", "Widget", 0},
                                         {"AB", "1002", "Old widget", 1},
                                         {"CD", "2001", "Gadget", 0}};
        for (const QVariantList& row : products)
            c.exec("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1, "
                   "Ivprod_inactive) VALUES (?,?,?,?)",
                   row);
    }
    static void TearDownTestSuite() {
        delete install;
        install = nullptr;
    }
    // Runs before each test, so a code, language or detail left in the link by one test can't
    // change what the next one sees.
    void SetUp() override {
        company = std::make_unique<Connection>(install->companyConnection(1));
        system = std::make_unique<Connection>(install->systemConnection());
        link = TLinkSection();
        // Language number and language code are separate fields and a test may change just one:
        // the product list test sets only the number, the store test only the code, and both
        // expect French.
        link.language = 1;
        link.LangStr = QStringLiteral("en");
        setCommandMessageReceiver(&receiver);
    }
    // The receiver is a member of the fixture and dies with it, so it is unregistered first;
    // otherwise a later message would be posted to a destroyed object.
    void TearDown() override { setCommandMessageReceiver(nullptr); }

    // Returns the values in the order shown, so comparing the result with a list checks the sort
    // order as well as which rows passed.
    static QStringList column(const TPickList& list, const QString& field) {
        QStringList values;
        for (int i = 0; i < list.rowCount(); ++i)
            values << list.cellText(i, field);
        return values;
    }
    // The user picks an item of the active/inactive chooser.
    static void chooseActive(TPickList& list, int item) {
        list.cbx_Active->setCurrentIndex(item);
        // Qt emits activated only when the user picks an item, not on setCurrentIndex, so the
        // signal is raised by hand to reach what the list has connected to it.
        emit list.cbx_Active->activated(item);
    }
    // Calls the Filter button's handler directly, so the rows can be checked as soon as this
    // returns. The item is an index and not a caption, which lets the same call work in both
    // languages.
    static void filterOn(TPickList& list, int item, const QString& text) {
        list.ComboBox1->setCurrentIndex(item);
        list.Filter_box->setText(text);
        list.Button1Click();
    }

    static test::Installation* install;
    // Lists are locals of the test body and are gone before these connections, which they were
    // built on, are destroyed.
    std::unique_ptr<Connection> company, system;
    // Tests change this after building a list and expect the next show to follow, so a list must
    // work on this very object and not on a copy taken at creation.
    TLinkSection link;
    Receiver receiver;
};
test::Installation* PickLists::install = nullptr;

// Filter text and active choice work together. With "Mont" on City, Montreal (C1) and Montmagny
// (C2) match while MONTREAL (C4) does not, and the active choice then decides which of the two is
// shown.
TEST_F(PickLists, ClientListFiltersCaseSensitivelyWithinTheActiveChoice) {
    Tclient_lookfrm list(*company, link);
    list.show();
    const QString code = QStringLiteral("Cli_code");
    // By name the order is Alpha, Delta, Gamma, O'Brien, hence C4 before C3. C3 is here although
    // its flag is null.
    EXPECT_EQ(column(list, code), (QStringList{"C1", "C4", "C3", "C5"})); // by name, active
    EXPECT_EQ(list.ComboBox1->currentText(), "Code");

    filterOn(list, 5, QStringLiteral("Mont")); // City
    EXPECT_EQ(list.ComboBox1->currentText(), "City");
    EXPECT_EQ(column(list, code), QStringList{"C1"});
    filterOn(list, 5, QStringLiteral("mont"));
    EXPECT_TRUE(column(list, code).isEmpty());

    filterOn(list, 5, QStringLiteral("Mont"));
    // Changing the chooser alone reads the rows again with the filter still in force; the Filter
    // button is not pressed between these checks.
    chooseActive(list, PickFilter::All);
    EXPECT_EQ(column(list, code), (QStringList{"C1", "C2"}));
    chooseActive(list, PickFilter::Inactive);
    EXPECT_EQ(column(list, code), QStringList{"C2"});

    // Refresh shows every row while the chooser still reads what it read.
    chooseActive(list, PickFilter::Active);
    list.Button2Click();
    EXPECT_EQ(list.cbx_Active->currentText(), "Active");
    EXPECT_EQ(column(list, code).size(), 5);
    EXPECT_TRUE(column(list, code).contains("C2"));

    // Empty text: every row of the active choice.
    filterOn(list, 1, QString());
    EXPECT_EQ(column(list, code).size(), 4);

    test::saveShot(list, "client_lookfrm_en");
}

// Filter text and the code in the link must reach the database as plain data. A quote in them may
// match a quote in a name but must not change the statement.
TEST_F(PickLists, FilterTextIsNeverSql) {
    Tclient_lookfrm list(*company, link);
    list.show();
    for (const char* text : {"'", "' OR '1'='1", "'; DROP TABLE cli; --", "O'B"}) {
        SCOPED_TRACE(text);
        filterOn(list, 2, QString::fromUtf8(text)); // Name
        const QStringList found = column(list, "Cli_code");
        // Length stands in for the expected result: the two texts that match have one and three
        // characters, the others are longer. A new short text without a match would need another
        // rule here.
        const bool matches = std::strlen(text) <= 3; // "'" and "O'B" are in "O'Brien"
        EXPECT_EQ(found, matches ? QStringList{"C5"} : QStringList{});
    }
    // Fails if the DROP TABLE text was run, and also if any client row was lost.
    EXPECT_EQ(company->scalar("SELECT COUNT(*) FROM cli").toInt(), 5);

    TFaDoc_lookfrm docs(*company, link);
    // The document list selects by the code in the link when it opens. Read as SQL this text would
    // hold for every row; as a value it fits none.
    link.field = QStringLiteral("1' OR '1'='1");
    docs.show();
    EXPECT_EQ(docs.rowCount(), 0);
}

// The ways out differ in what they leave in the link: a double click gives the code of the current
// row, the Close button empties the field, and the window's close box leaves the C3 that was
// there.
TEST_F(PickLists, ChoosingClosingAndTheCloseBox) {
    Tclient_lookfrm list(*company, link);
    link.field = QStringLiteral("C3");
    list.show();
    // The double click handler takes the current row, so the row must be found first; going on
    // without it would check some other code.
    ASSERT_TRUE(list.selectRow("Cli_code", "C4"));
    list.DBGrid1DblClick();
    EXPECT_EQ(link.field, "C4");
    EXPECT_FALSE(list.isVisible());
    EXPECT_FALSE(list.dataset().active()); // the next use reads the table again

    list.show();
    list.Button3Click();
    EXPECT_EQ(link.field, "");

    link.field = QStringLiteral("C3");
    list.show();
    list.close(); // the title bar's close box
    EXPECT_EQ(link.field, "C3");
    EXPECT_FALSE(list.isVisible());

    // The filter text and column survive between uses; the column returns to "Code".
    list.show();
    // Toronto is the only city with "Tor". After closing and reopening, the column reads "Code"
    // but the rows still come from the City condition: no code holds "Tor", so filtering on Code
    // would show nothing.
    filterOn(list, 5, QStringLiteral("Tor"));
    list.close();
    list.show();
    EXPECT_EQ(list.Filter_box->text(), "Tor");
    EXPECT_EQ(list.ComboBox1->currentIndex(), 1);
    EXPECT_EQ(column(list, "Cli_code"), QStringList{"C5"}); // read with the last condition
    list.close();
}

// The link's detail value decides at each opening whether the client list offers its fourth
// button. The same window is opened with 0 and then with 1 to show that the value is read again.
TEST_F(PickLists, AddEditButtonFollowsDetail) {
    Tclient_lookfrm list(*company, link);
    link.detail = 0;
    list.show();
    // isVisibleTo tells whether the button itself is hidden, apart from the state of its window.
    EXPECT_FALSE(list.Button4->isVisibleTo(&list));
    list.Button4Click(); // even when a caller shows it, nothing happens without detail
    // A posted event arrives only when the loop runs. Without this call the receiver would be
    // empty even if the handler had posted something, and the next check would prove nothing.
    QCoreApplication::processEvents();
    EXPECT_TRUE(receiver.texts.isEmpty());
    EXPECT_TRUE(list.isVisible());
    list.close();

    link.detail = 1;
    link.field = QStringLiteral("C1");
    list.show();
    EXPECT_TRUE(list.Button4->isVisible());
    list.Button4Click();
    QCoreApplication::processEvents();
    // The button does three things together: it posts the command, empties the code and closes the
    // list, so the caller doesn't take C1 as a choice.
    EXPECT_EQ(receiver.texts, QStringList{"!ar01"});
    EXPECT_EQ(link.field, "");
    EXPECT_FALSE(list.isVisible());

    // The territory list's Add is always there and needs no detail.
    Tarterr_lookfrm territories(*company, link);
    link.detail = 0;
    territories.show();
    EXPECT_TRUE(territories.Button4->isVisible());
    territories.Button4Click();
    QCoreApplication::processEvents();
    // The receiver still holds "!ar01" from the client list, so only the last text is compared.
    EXPECT_EQ(receiver.texts.last(), "!arterr");
}

// The budget list follows other rules than the client list: an empty filter text lets no row pass,
// where the client list then shows every row of the active choice.
TEST_F(PickLists, BudgetListFiltersOnTheNameAndOffersTheMaintenance) {
    // Leaves just the three names below in the table, so the row counts are exact. The first two
    // differ only in the case of one letter, which is what the "Qc" filter tells apart.
    company->exec("DELETE FROM budgeth");
    for (const char* name : {"2024 Qc", "2024 QC", "Plan"})
        company->exec("INSERT INTO budgeth (Budgeth_name) VALUES (?)", {QString::fromUtf8(name)});
    Tbudget_lookupfrm list(*company, link);
    link.detail = 0;
    list.show();
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.ComboBox1->currentIndex(), 1); // "Budget name" on every activation
    EXPECT_FALSE(list.Button4->isVisibleTo(&list));
    list.Filter_box->setText(QStringLiteral("Qc"));
    list.Button1Click();
    EXPECT_EQ(column(list, "Budgeth_name"), QStringList{"2024 Qc"}); // case-sensitive
    list.Filter_box->clear();
    list.Button1Click();
    EXPECT_EQ(list.rowCount(), 0); // no text: nothing passes
    // Refresh drops the filter and brings back the three rows after the empty result.
    list.Button2Click();
    EXPECT_EQ(list.rowCount(), 3);
    ASSERT_TRUE(list.selectRow("Budgeth_name", "Plan"));
    list.DBGrid1DblClick();
    EXPECT_EQ(link.field, "Plan");

    link.detail = 1;
    list.show();
    EXPECT_TRUE(list.Button4->isVisible());
    list.Button4Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.texts.last(), "!gl20");
    EXPECT_EQ(link.field, "");
    // The button before this closed the list, so it is opened again to try Close.
    list.show();
    list.Button3Click();
    EXPECT_EQ(link.field, ""); // Close gives nothing
}

// The product list answers with two columns joined, line code then item code, so "AB" and "1001"
// come back as "AB1001".
TEST_F(PickLists, ProductListReturnsLineAndItemCode) {
    TLineCode_lookfrm list(*company, link);
    link.field = QStringLiteral("XX");
    list.show();
    EXPECT_EQ(link.field, ""); // emptied on opening
    // Filtering was on from creation: the opening reads every row, inactive ones too.
    EXPECT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), "Item Code");
    EXPECT_EQ(list.DBGrid1->model()->headerData(0, Qt::Horizontal).toString(), "Cat");
    EXPECT_EQ(list.ComboBox1->currentText(), "Item code");
    // Filter with "None" still applies the active part.
    list.ComboBox1->setCurrentIndex(0);
    list.Button1Click();
    EXPECT_EQ(list.rowCount(), 2);
    test::saveShot(list, "ivgetlc_en");
    ASSERT_TRUE(list.selectRow("Ivprod_item_code", "1001"));
    list.DBGrid1DblClick();
    EXPECT_EQ(link.field, "AB1001");

    // Only the number changes, and the window already exists: the headings must be set at each
    // opening and not once at creation.
    link.language = 2;
    list.show();
    EXPECT_EQ(list.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), "Code de produit");
    list.Button3Click();
    EXPECT_EQ(link.field, "");
}

// Account numbers are matched as text, anywhere in their digits: "40" would fit 4010 and 1400 but
// not 4100.
TEST_F(PickLists, AccountListMatchesTheDecimalFormOfTheNumber) {
    Tglm_lookfrm list(*company, link);
    list.show();
    filterOn(list, 1, QStringLiteral("40"));
    const QStringList accounts = column(list, "Glm_account");
    // An empty result would make the loop further down pass without checking anything.
    ASSERT_FALSE(accounts.isEmpty());
    int expected = 0;
    QSqlQuery q = company->exec("SELECT Glm_account, Glm_inactive FROM glm");
    // Works out the expected count from the table by the same rule, so the test doesn't depend on
    // which accounts the installation holds. A null flag reads as 0 here and counts as active.
    while (q.next())
        if (q.value(0).toString().contains("40") && q.value(1).toInt() == 0)
            ++expected;
    EXPECT_EQ(accounts.size(), expected);
    for (const QString& a : accounts)
        EXPECT_TRUE(a.contains("40")) << a.toStdString();
    // With a numeric code, "nothing chosen" is "0", where the client list gives an empty text.
    list.Button3Click();
    EXPECT_EQ(link.field, "0");
    // Choosing on an empty list gives "0" for a numeric code.
    list.show();
    filterOn(list, 2, QStringLiteral("no such account"));
    list.DBGrid1DblClick();
    EXPECT_EQ(link.field, "0");
}

// In these lists the filter needs both a column and a text; if either is missing no row is shown,
// until Refresh or, for the terms, the next opening brings the rows back.
TEST_F(PickLists, SimpleListsShowNothingWithoutAColumnAndAText) {
    Tarterms_lookfrm terms(*company, link);
    terms.show();
    // The installation supplies the terms, so their number is read here and used for the later
    // comparisons.
    const int all = terms.rowCount();
    ASSERT_GT(all, 0);
    filterOn(terms, 1, QString());
    EXPECT_EQ(terms.rowCount(), 0);
    terms.Button2Click();
    EXPECT_EQ(terms.rowCount(), all);
    filterOn(terms, 2, QStringLiteral("Net"));
    EXPECT_GT(terms.rowCount(), 0);
    terms.Button3Click();
    EXPECT_EQ(link.field, "0");
    // The terms list always opens with every row.
    terms.show();
    EXPECT_EQ(terms.rowCount(), all);
    terms.close();

    Treport_lookfrm reports(*system, link);
    // For the report list the incoming code selects the table to read. "ap" gives suprpt, and the
    // unknown "zz" must still leave a usable table.
    link.field = QStringLiteral("ap");
    reports.show();
    EXPECT_EQ(reports.currentTable(), "suprpt");
    reports.Filter_box->setText(QStringLiteral("a"));
    reports.Button1Click(); // no column chosen yet
    EXPECT_EQ(reports.rowCount(), 0);
    reports.close();
    link.field = QStringLiteral("zz");
    reports.show();
    EXPECT_EQ(reports.currentTable(), "suprpt");
    reports.close();

    Tcomp_lookfrm companies(*system, link);
    link.field = QStringLiteral("7");
    companies.show();
    companies.Button3Click();
    // Close keeps the incoming company number, unlike the client list, which empties the field.
    EXPECT_EQ(link.field, "7");
}

TEST_F(PickLists, StoreAndDocumentLists) {
    Tivstore_lookfrm stores(*company, link);
    // Only the code is switched to French and the number stays 1, so the store list's own texts
    // must follow LangStr.
    link.LangStr = QStringLiteral("fr");
    link.detail = 1;
    stores.show();
    EXPECT_EQ(stores.windowTitle(), " Liste des magasins");
    EXPECT_EQ(stores.Button3->text(), "Fermer");
    EXPECT_TRUE(stores.Button4->isVisible());
    ASSERT_GT(stores.rowCount(), 0);
    // No row is selected beforehand: the list must open with a current row. An empty field or "0"
    // would mean that nothing was picked.
    stores.DBGrid1DblClick();
    EXPECT_FALSE(link.field.isEmpty());
    EXPECT_NE(link.field, "0");

    company->exec("INSERT INTO fahdra (Fahdra_doc, Fahdra_invoice, Fahdra_client) VALUES (?,?,?)",
                  {"4", "R-1", "C1"});
    company->exec("INSERT INTO fahdra (Fahdra_doc, Fahdra_invoice, Fahdra_client) VALUES (?,?,?)",
                  {"1", "I-9", "C1"});
    TFaDoc_lookfrm docs(*company, link);
    docs.setWindowTitle(QStringLiteral("previous caption"));
    docs.FromCurrent = false;
    // The field has two meanings here. Going in it is the Fahdra_doc value to show, so "4" leaves
    // out I-9, which has "1"; coming back it is the invoice number, R-1.
    link.field = QStringLiteral("4");
    docs.show();
    // The caller's caption survives the opening; the document list doesn't put in one of its own.
    EXPECT_EQ(docs.windowTitle(), "previous caption");
    EXPECT_EQ(column(docs, "Fahdra_invoice"), QStringList{"R-1"});
    docs.DBGrid1DblClick();
    EXPECT_EQ(link.field, "R-1");
}

// Shows the lists in both languages with texts taken from the language tables, and checks that
// translating changes captions and headings but not which rows a filter finds.
TEST_F(PickLists, TranslatedFromTheLanguageDatabase) {
    MainLink = TLinkSection();
    // MainLink is global to the program, so it is set up here and put back at the end of the test,
    // for the tests that follow.
    MainLink.connection = install->systemConnection();
    for (int language : {1, 2}) {
        MainLink.language = language;
        const QString code = language == 1 ? QStringLiteral("en") : QStringLiteral("fr");
        link.language = language;
        link.LangStr = code;
        link.detail = 1;

        Tclient_lookfrm clients(*company, link);
        // The table name is the list's own prefix followed by the language code, so one definition
        // serves both languages. The texts are applied before the window is shown.
        TranslateForm(&clients, clients.definition().translation + code);
        clients.show();
        filterOn(clients, 5, QStringLiteral("Mont"));
        chooseActive(clients, PickFilter::All);
        EXPECT_EQ(clients.windowTitle(), language == 1 ? "List of clients" : "Liste des clients");
        EXPECT_EQ(clients.Button1->text(), language == 1 ? "Filter" : "Filtrer");
        EXPECT_EQ(clients.ComboBox1->currentText(), language == 1 ? "City" : "Ville");
        EXPECT_EQ(clients.cbx_Active->currentText(), language == 1 ? "All" : "Tous");
        EXPECT_EQ(clients.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(),
                  language == 1 ? "Name" : "Nom");
        // Filtering goes by item position, so "City" and "Ville" must give the same two clients.
        EXPECT_EQ(column(clients, "Cli_code"), (QStringList{"C1", "C2"}));
        test::saveShot(clients, "client_lookfrm_" + code);
        clients.close();

        TLineCode_lookfrm products(*company, link);
        TranslateForm(&products, products.definition().translation + code);
        products.show();
        test::saveShot(products, "ivgetlc_" + code);
        products.close();

        Tivstore_lookfrm stores(*company, link);
        TranslateForm(&stores, stores.definition().translation + code);
        stores.show();
        test::saveShot(stores, "ivgetstore_" + code);
        stores.close();
    }
    clearTranslationCache();
    MainLink = TLinkSection();
}

// Compares the language files with the windows they translate: a line must name an existing
// control, and a text for a chooser or grid must have as many parts as that control has items or
// columns.
TEST_F(PickLists, ScreenTextsNameTheControlsOfEachList) {
    std::vector<std::unique_ptr<TPickList>> lists;
    lists.emplace_back(new Tarterms_lookfrm(*company, link));
    lists.emplace_back(new Tarterr_lookfrm(*company, link));
    lists.emplace_back(new Tclient_lookfrm(*company, link));
    lists.emplace_back(new Tglm_lookfrm(*company, link));
    lists.emplace_back(new TSalesMan_lookfrm(*company, link));
    lists.emplace_back(new Trichreport_lookform(*company, link));
    lists.emplace_back(new TFaDoc_lookfrm(*company, link));
    lists.emplace_back(new TLineCode_lookfrm(*company, link));
    lists.emplace_back(new TSupplier_lookfrm(*company, link));
    lists.emplace_back(new TApterr_lookfrm(*company, link));
    lists.emplace_back(new TcfDoc_lookfrm(*company, link));
    lists.emplace_back(new Tivstore_lookfrm(*company, link));
    // The report, company and user lists read the system database; the others here read the
    // company's.
    lists.emplace_back(new Treport_lookfrm(*system, link));
    lists.emplace_back(new Tbudget_lookupfrm(*company, link));
    lists.emplace_back(new Tcomp_lookfrm(*system, link));
    lists.emplace_back(new Tuser_lookfrm(*system, link));
    const QString folder =
        test::sourceDir() +
        "/data/DefaultData/LangData/";
    for (const auto& list : lists) {
        for (const char* lang : {"en", "fr", "enu"}) {
            const QString table = list->definition().translation + QString::fromLatin1(lang);
            SCOPED_TRACE(table.toStdString());
            QFile file(folder + table);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
            // Dropping empty parts keeps the file's final line break from giving a line without
            // cells, on which cells[1] would fail.
            const QStringList lines =
                QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
            ASSERT_GT(lines.size(), 2);
            // The first line is a heading and is skipped. In the rest, cell 0 is the window, cell
            // 1 the control and cell 3 its text.
            for (const QString& line : lines.mid(1)) {
                const QStringList cells = line.split('\t');
                EXPECT_EQ(cells[0], list->objectName());
                const QString control = cells[1];
                // A line may carry the window's own text; findChild looks only below the window
                // and would not find it.
                if (control == list->objectName())
                    continue;
                auto* child = list->findChild<QObject*>(control);
                ASSERT_NE(child, nullptr) << control.toStdString();
                // A chooser's lines are its items: translation must not change their number.
                if (auto* combo = qobject_cast<QComboBox*>(child)) {
                    // The separator is a backslash followed by the letter n, as written in the
                    // file, not a line break. A text of "A\nB" therefore counts as two items.
                    EXPECT_EQ(cells[3].split("\\n").size(), combo->count())
                        << control.toStdString();
                }
                // Here the parts are column headings, and one too few or too many would put
                // headings over the wrong columns.
                if (auto* grid = qobject_cast<QTableView*>(child)) {
                    EXPECT_EQ(cells[3].split("\\n").size(), grid->model()->columnCount());
                }
            }
        }
    }
}

} // namespace

// Keys are sent to the filter box throughout, as that is where the list opens; arrows, Enter and
// Escape must act on the list from there.
TEST_F(PickLists, EveryListWorksByKeyboardAlone) {
    const auto typeInto = [](QWidget* w, const QString& text) { QTest::keyClicks(w, text); };
    const auto key = [](QWidget* w, Qt::Key k) { QTest::keyClick(w, k); };
    // Down then Enter, from the text box the list opens in, picks the second row; Escape
    // closes as the close box does, giving nothing back.
    std::vector<std::unique_ptr<TPickList>> lists;
    lists.emplace_back(new Tclient_lookfrm(*company, link));
    lists.emplace_back(new TLineCode_lookfrm(*company, link));
    lists.emplace_back(new Tglm_lookfrm(*company, link));
    lists.emplace_back(new Tarterms_lookfrm(*company, link));
    for (auto& list : lists) {
        const QString name = list->metaObject()->className();
        list->show();
        QWidget* focus = list->Filter_box;
        ASSERT_GE(list->rowCount(), 2) << name.toStdString();
        key(focus, Qt::Key_Down);
        // The list opens on its first record, so one Down gives record 2. Two rows are required
        // above for this reason.
        EXPECT_EQ(list->dataset().recNo(), 2) << name.toStdString();
        key(focus, Qt::Key_Up);
        key(focus, Qt::Key_Down);
        key(focus, Qt::Key_Return);
        EXPECT_FALSE(list->isVisible()) << name.toStdString();
        EXPECT_FALSE(link.field.isEmpty()) << name.toStdString();
        EXPECT_NE(link.field, "0") << name.toStdString();

        link.field = QStringLiteral("kept");
        list->show();
        // Escape is compared with the field as it stood after opening, not with "kept", so a list
        // that empties it when shown is not counted as failing.
        const QString atOpening = link.field; // the product list empties it as it opens
        key(list->Filter_box, Qt::Key_Escape);
        EXPECT_FALSE(list->isVisible()) << name.toStdString();
        EXPECT_EQ(link.field, atOpening) << name.toStdString();
    }
    // The client list: Enter on an empty text picks the current row; typing searches the
    // column chosen, Enter filters by the text, and Enter again picks.
    Tclient_lookfrm& clients = static_cast<Tclient_lookfrm&>(*lists.front());
    clients.Filter_box->clear();
    clients.show();
    key(clients.Filter_box, Qt::Key_Return);
    // C1 is the first row by name, and with no text typed Enter picks instead of filtering.
    EXPECT_EQ(link.field, "C1");
    clients.show();
    clients.Filter_box->clear();
    // Typing moves to the matching row without regard to case, so "c4" finds C4. The filter does
    // regard case, which is why the text sent with Enter further down is "C5" in capitals.
    typeInto(clients.Filter_box, QStringLiteral("c4"));
    EXPECT_EQ(clients.dataset().field("Cli_code").asString(), "C4");
    clients.Filter_box->clear();
    typeInto(clients.Filter_box, QStringLiteral("C5"));
    // The first Enter applies the new text and leaves the window open with one row; the second
    // finds the text already applied and picks that row.
    key(clients.Filter_box, Qt::Key_Return);
    EXPECT_TRUE(clients.isVisible());
    EXPECT_EQ(column(clients, "Cli_code"), QStringList{"C5"});
    key(clients.Filter_box, Qt::Key_Return);
    EXPECT_FALSE(clients.isVisible());
    EXPECT_EQ(link.field, "C5");
}
