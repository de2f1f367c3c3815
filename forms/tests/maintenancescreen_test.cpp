/*
 * Drives a maintenance screen over a small zone table on a test server, by key events, button
 * clicks and direct calls to its handlers, and compares the controls, the screen's state and the
 * stored rows. The fixture creates the language database first, then the zone table, then the
 * screen, and activates it before a test body runs. Zones_dm decides whether an edit may start and
 * whether a save is refused; Tzz01_frm counts what the screen calls on it. Messages are scripted,
 * so a question gets its answer from a reply set beforehand.
 */
#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/maintenancescreen.h"
#include "forms/screenhooks.h"
#include "forms/tests/formstestutil.h"
#include "foundation/codetable.h"
#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "forms/translate.h"
#include "foundation/linksection.h"
#include "platform/messages.h"
#include "testsupport/testdb.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Types over an edit's text and leaves it, as a user does.
void type(TVeltranaDBEdit* edit, const QString& text) {
    // The Delete makes an empty text work too: it clears the box, where typing nothing over the
    // selection would leave the old text. No focus moves here, so UpdateRecord is called in place
    // of leaving the box.
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
    edit->UpdateRecord();
}

// Zones: a code typed only while adding, a name, and an account picked from the chart. A
// name "locked" plays a record another session holds; an empty name is refused.
class Zones_dm : public TCodeTable_dm {
public:
    explicit Zones_dm(const QString& connection)
        : TCodeTable_dm(connection, QStringLiteral("zone"), QStringLiteral("code")) {}
    // The test is on the current record's name, before the base class is asked. Returning false
    // keeps the screen in Browse, and the counter shows that the refusal came from here.
    bool startEdit() override {
        if (table().field(QStringLiteral("name")).asString() == QLatin1String("locked")) {
            ++lockNotices;
            return false;
        }
        return TCodeTable_dm::startEdit();
    }
    // A text returned here refuses the save and is shown to the user; an empty string lets it go
    // on. Because of the trim, a name of blanks only is refused like an empty one.
    QString refusalOfSave() override {
        return table().field(QStringLiteral("name")).asString().trimmed().isEmpty()
                   ? QStringLiteral("Enter the name of the zone.")
                   : QString();
    }
    int lockNotices = 0;
};

// The order here is the order of Edits and Labels: Edits[0] is the code, Edits[1] the name,
// Edits[2] the account. The lengths 3 and 20 match the VARCHAR columns of the zone table, so a box
// cannot take more than its column holds. Label1's caption differs on purpose from the one in the
// text table, which shows whether the translation ran.
const QList<FieldSpec> ZoneFields = {
    {.name = "DBEdit1", .captionName = "Label1", .caption = "Zone", .field = "code", .row = 0,
     .width = 60, .length = 3, .opens = FieldSpec::Opens::WhileAdding},
    {.name = "DBEdit2", .captionName = "Label2", .caption = "Name", .field = "name", .row = 1,
     .width = 200, .length = 20, .opens = FieldSpec::Opens::WhileEditing},
    {.name = "DBEdit3", .captionName = "Label3", .caption = "Account", .field = "account",
     .row = 1, .column = 1, .width = 80, .alignment = Qt::AlignRight,
     .pick = FieldSpec::Pick::Account, .pickButton = "SpeedButton1"},
};

class Tzz01_frm : public TMaintenanceScreenOf<Zones_dm> {
public:
    // The data module is handed over as a unique_ptr, and tests reach it again through dm(). Of
    // the options only the navigator is set, so the screen has no print button.
    explicit Tzz01_frm(const QString& connection)
        : TMaintenanceScreenOf(QStringLiteral("zz01"), std::make_unique<Zones_dm>(connection),
                               ZoneFields, {.navigator = true}, nullptr) {}
    // Stays at 1 however often FormActivate is called.
    int activations = 0;
    int shown = 0;
    // An account the screen's own control holds, put into the record as a save begins.
    QVariant ownAccount;

protected:
    void activated() override { ++activations; }
    // Runs as a save begins. With ownAccount left invalid, as it is by default, nothing is written
    // and the record keeps its own account.
    void takeControls() override {
        if (ownAccount.isValid())
            dm().table().setValue(QStringLiteral("account"), ownAccount);
    }
    void showRecord() override { ++shown; }
};

class MaintenanceScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen's text table: its title and one caption.
        MainLink.connection = server.connectionString();
        // The catalog has to exist before the connection on the next line can open it. Its
        // connection string is derived from MainLink.connection, which is why that is set first.
        Connection::createCatalog(languageConnectionString(MainLink.connection));
        Connection languages(languageConnectionString(MainLink.connection));
        languages.exec("CREATE TABLE zz01en (FormName VARCHAR(20), ControlName VARCHAR(35), "
                       "Caption VARCHAR(55), Lines TEXT, IsForm SMALLINT, IsMemo SMALLINT, "
                       "IsDBGrid SMALLINT, IsRadioGroup SMALLINT, IsCombobox SMALLINT, "
                       "IsCheckList SMALLINT, Hint VARCHAR(40))");
        // The window's title is stored under the form's own name with IsForm 1; Label1 gets 0.
        // Label2 and Label3 have no row and keep their declared captions.
        for (const auto& [control, caption] : {std::pair{"Tzz01_frm", "Maintenance of zones"},
                                               std::pair{"Label1", "Zone code"}})
            languages.exec("INSERT INTO zz01en VALUES ('Tzz01_frm', ?, ?, '', ?, 0, 0, 0, 0, 0, '')",
                           {QString::fromLatin1(control), QString::fromLatin1(caption),
                            int(QLatin1String(control) == QLatin1String("Tzz01_frm"))});
        // Texts kept from an earlier test would hide the rows just inserted. TearDown clears them
        // again so that these do not reach a later test.
        clearTranslationCache();
        Connection::createCatalog(server.connectionString("Zones"));
        db = std::make_unique<Connection>(server.connectionString("Zones"));
        db->exec("CREATE TABLE zone (code VARCHAR(3) NOT NULL PRIMARY KEY, name VARCHAR(20), "
                 "account INTEGER)");
        db->exec("INSERT INTO zone VALUES ('E', 'East', 1000)");
        db->exec("INSERT INTO zone VALUES ('N', 'North', 1100)");
        // The name makes startEdit refuse this record. By code it is also the last of the three,
        // where the End key lands.
        db->exec("INSERT INTO zone VALUES ('W', 'locked', 1200)");
        frm = std::make_unique<Tzz01_frm>(server.connectionString("Zones"));
        // The window is not shown here, so the activation is called by hand; it must follow the
        // inserts, since it translates the texts and the tests expect the first record to be on
        // screen.
        frm->FormActivate();
    }
    void TearDown() override { clearTranslationCache(); }
    QVariant value(const QString& sql) { return db->scalar(sql); }
    Dataset& records() { return frm->dm().table(); }
    // Hands the key straight to the form's handler. No focus or visible window is needed, and a
    // key the handler leaves alone does not go on to an edit.
    void press(int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        frm->FormKeyDown(&event);
    }
    // Compared as a whole, so one expectation covers the five buttons, in the order add, edit,
    // remove, save, cancel.
    struct Buttons {
        bool add, edit, remove, save, cancel;
        bool operator==(const Buttons&) const = default;
    };
    Buttons buttons() const {
        return {frm->AddBtn->isEnabled(), frm->EditBtn->isEnabled(), frm->DeleteBtn->isEnabled(),
                frm->SaveBtn->isEnabled(), frm->CancelBtn->isEnabled()};
    }

    // Members are destroyed in reverse order: the screen and the connection go before the server
    // they use, and the session goes last.
    test::SessionFixture session;
    ScriptedMessagesGuard messages;
    test::TestServer server;
    std::unique_ptr<Connection> db;
    std::unique_ptr<Tzz01_frm> frm;
};

} // namespace

TEST_F(MaintenanceScreenTest, TheDeclaredFieldsAreLaidOutNamedAndBound) {
    EXPECT_EQ(frm->objectName(), "Tzz01_frm");
    ASSERT_EQ(frm->Edits.size(), 3);
    // The text table translated the window at its activation.
    EXPECT_EQ(frm->windowTitle(), "Maintenance of zones");
    // The text table's caption has replaced the declared "Zone".
    EXPECT_EQ(frm->Labels[0]->text(), "Zone code");
    EXPECT_EQ(frm->Labels[2]->objectName(), "Label3");
    EXPECT_EQ(frm->Labels[2]->text(), "Account");
    TVeltranaDBEdit* account = frm->findChild<TVeltranaDBEdit*>("DBEdit3");
    ASSERT_EQ(account, frm->Edits[2]);
    EXPECT_EQ(account->width(), 80);
    // The alignment may carry a vertical flag as well, so only the horizontal part is compared.
    EXPECT_EQ(account->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(frm->Edits[0]->maxLength(), 3);
    EXPECT_EQ(frm->Edits[1]->text(), "East");
    EXPECT_NE(frm->findChild<QToolButton*>("SpeedButton1"), nullptr);
    EXPECT_NE(frm->findChild<TDBNavigator*>("DBNavigator1"), nullptr);
    EXPECT_EQ(frm->PrintBtn, nullptr);
    // Activation runs once, whoever asks again.
    frm->FormActivate();
    // SetUp made the first activation; the call above adds none.
    EXPECT_EQ(frm->activations, 1);
}

TEST_F(MaintenanceScreenTest, EachStateOpensItsFieldsButtonsAndKeys) {
    using State = TMaintenanceScreen::State;
    // Browsing: the record moves, the code and name closed.
    EXPECT_EQ(buttons(), (Buttons{true, true, true, false, false}));
    EXPECT_FALSE(frm->Edits[0]->isEnabled());
    EXPECT_FALSE(frm->Edits[1]->isEnabled());
    press(Qt::Key_Down);
    EXPECT_EQ(frm->Edits[1]->text(), "North");
    press(Qt::Key_End);
    EXPECT_EQ(frm->Edits[0]->text(), "W");
    press(Qt::Key_Home);
    EXPECT_EQ(frm->Edits[0]->text(), "E");
    press(Qt::Key_F7);
    EXPECT_EQ(frm->state(), State::Browse) << "nothing to save while browsing";

    // Editing: F6 edits the name only; the moves and Delete are the edit's own keys again.
    press(Qt::Key_F6);
    EXPECT_EQ(frm->state(), State::Edit);
    EXPECT_EQ(buttons(), (Buttons{false, false, false, true, true}));
    EXPECT_FALSE(frm->Edits[0]->isEnabled());
    EXPECT_TRUE(frm->Edits[1]->isEnabled());
    // While browsing these keys move, delete or add. Here the state must stay Edit and the code
    // must stay "E" after each of them.
    for (int key : {Qt::Key_Down, Qt::Key_End, Qt::Key_Delete, Qt::Key_Insert}) {
        press(key);
        EXPECT_EQ(frm->state(), State::Edit) << key;
        EXPECT_EQ(frm->Edits[0]->text(), "E") << key;
    }
    EXPECT_TRUE(messages->texts().isEmpty()) << "no delete question while editing";
    type(frm->Edits[1], "East end");
    press(Qt::Key_F7);
    EXPECT_EQ(frm->state(), State::Browse);
    EXPECT_EQ(value("SELECT name FROM zone WHERE code = 'E'").toString(), "East end");

    // Adding: Insert opens the code; F8 drops the addition.
    press(Qt::Key_Insert);
    EXPECT_EQ(frm->state(), State::Insert);
    EXPECT_TRUE(frm->Edits[0]->isEnabled());
    type(frm->Edits[0], "S");
    press(Qt::Key_F8);
    EXPECT_EQ(frm->state(), State::Browse);
    // The three rows of SetUp: the dropped "S" never reached the table.
    EXPECT_EQ(value("SELECT COUNT(*) FROM zone").toInt(), 3);
    EXPECT_GT(frm->shown, 0);
}

TEST_F(MaintenanceScreenTest, ARefusedSaveAndALockedRecordChangeNothing) {
    // A refused save keeps the addition as typed, the focus back on the page.
    frm->AddBtnClick();
    // Only the code is filled, so refusalOfSave finds an empty name.
    type(frm->Edits[0], "S");
    frm->SaveBtnClick();
    EXPECT_EQ(messages->texts(), QStringList{"Enter the name of the zone."});
    EXPECT_EQ(frm->state(), TMaintenanceScreen::State::Insert);
    EXPECT_EQ(frm->Edits[0]->text(), "S");
    // Filling in the name is enough for the next save, because the refused one left the addition
    // open with its code.
    type(frm->Edits[1], "South");
    frm->SaveBtnClick();
    EXPECT_EQ(value("SELECT name FROM zone WHERE code = 'S'").toString(), "South");

    // A record another session holds: the notice, and the screen stays browsing.
    ASSERT_TRUE(records().locate("code", "W"));
    frm->EditBtnClick();
    EXPECT_EQ(frm->dm().lockNotices, 1);
    EXPECT_EQ(frm->state(), TMaintenanceScreen::State::Browse);
    EXPECT_EQ(buttons(), (Buttons{true, true, true, false, false}));

    // A delete asked and cancelled keeps the record; confirmed removes it.
    messages->reply(QMessageBox::Cancel);
    frm->DeleteBtnClick();
    EXPECT_EQ(value("SELECT COUNT(*) FROM zone WHERE code = 'W'").toInt(), 1);
    messages->reply(QMessageBox::Ok);
    frm->DeleteBtnClick();
    EXPECT_EQ(value("SELECT COUNT(*) FROM zone WHERE code = 'W'").toInt(), 0);
}

TEST_F(MaintenanceScreenTest, AStoredCodeTypedWhileAddingEditsThatRecord) {
    frm->AddBtnClick();
    type(frm->Edits[0], "N");
    // Called by hand, as no focus leaves the box in this test. "N" is already stored, so the
    // screen turns from Insert to Edit on that record and closes the code box.
    frm->CodeExit();
    EXPECT_EQ(frm->state(), TMaintenanceScreen::State::Edit);
    EXPECT_EQ(frm->Edits[1]->text(), "North");
    EXPECT_FALSE(frm->Edits[0]->isEnabled());
    frm->CancelBtnClick();
    EXPECT_EQ(value("SELECT COUNT(*) FROM zone").toInt(), 3);
}

TEST_F(MaintenanceScreenTest, F2PicksAnAccountIntoTheFocusedFieldWhileEditingOnly) {
    // F2 acts on the focused field, and a widget gets the focus only in an active window.
    ASSERT_TRUE(test::showActive(frm.get()));
    int picks = 0;
    // Replaces the account list for this test. The choice goes back through ModuleLink.field, not
    // as a return value.
    setAccountPickList([&](QWidget*) {
        ++picks;
        ModuleLink.field = QStringLiteral("4500");
    });
    frm->Edits[2]->setFocus();
    press(Qt::Key_F2);
    EXPECT_EQ(picks, 0) << "browsing: the record list, which this screen has not";
    frm->EditBtnClick();
    // Set again because starting the edit may have put the cursor in another box.
    frm->Edits[2]->setFocus();
    press(Qt::Key_F2);
    EXPECT_EQ(picks, 1);
    frm->findChild<QToolButton*>("SpeedButton1")->click();
    EXPECT_EQ(picks, 2);
    frm->SaveBtnClick();
    // The list is held outside the test and its lambda refers to the local counter, so it must be
    // removed before the test returns.
    setAccountPickList({});
    EXPECT_EQ(value("SELECT account FROM zone WHERE code = 'E'").toInt(), 4500);
}

// Every save takes the text of the box that still has the cursor, also when the screen's own
// controls write into the record as the save begins: F7 and the Save button, adding and
// editing.
TEST_F(MaintenanceScreenTest, EverySaveTakesTheTextOfTheBoxWithTheCursor) {
    ASSERT_TRUE(test::showActive(frm.get()));
    // Makes takeControls write the account during each save, while the typed name may still be
    // only in its box.
    frm->ownAccount = 1300;
    // Unlike type(), this does not call UpdateRecord, so the save itself has to fetch the text. A
    // failed ASSERT leaves only the lambda, not the test.
    const auto typeInFocused = [](const QString& text) {
        QWidget* box = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<TVeltranaDBEdit*>(box));
        QTest::keyClicks(box, text);
    };
    // Sent to the focused widget, so the key travels as a user's does, through the box first,
    // unlike press().
    const auto key = [](int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); };

    QTest::mouseClick(frm->AddBtn, Qt::LeftButton);
    typeInFocused("S");
    key(Qt::Key_Tab);
    typeInFocused("South");
    key(Qt::Key_F7);
    EXPECT_EQ(frm->state(), TMaintenanceScreen::State::Browse) << messages->texts().join("|").toStdString();
    EXPECT_EQ(value("SELECT name FROM zone WHERE code = 'S'").toString(), "South");
    EXPECT_EQ(value("SELECT account FROM zone WHERE code = 'S'").toInt(), 1300);

    key(Qt::Key_F6);
    // In Edit, End belongs to the box: it puts the cursor after "South", so the typed text gives
    // "South coast".
    key(Qt::Key_End);
    typeInFocused(" coast");
    key(Qt::Key_F7);
    EXPECT_EQ(value("SELECT name FROM zone WHERE code = 'S'").toString(), "South coast");

    // The Save button pressed by the keyboard's accelerator keeps the focus in the box.
    key(Qt::Key_F6);
    key(Qt::Key_Home);
    // Home and then Shift+End select the whole name, so the next typing replaces it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End, Qt::ShiftModifier);
    typeInFocused("South shore");
    frm->SaveBtn->animateClick();
    // animateClick releases the button from a timer, so the click arrives only while events are
    // being processed.
    QTest::qWait(300);
    EXPECT_EQ(value("SELECT name FROM zone WHERE code = 'S'").toString(), "South shore");
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join("|").toStdString();
}
