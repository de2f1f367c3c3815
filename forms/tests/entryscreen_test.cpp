/*
 * Drives a small entry screen by keyboard and buttons against a service that only records. F7 or
 * Save goes through readyToSave(), check(), confirm() and save(), and a success ends in
 * newEntry(); a refusal at any step leaves the page as typed. The screen counts the hooks the base
 * class calls, and the tests compare those counters with the service's records and the scripted
 * messages. Texts come from a table that SetUp() writes before the screen is built.
 */
#include "forms/entryscreen.h"
#include "forms/tests/formstestutil.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "platform/messages.h"
#include "testsupport/testdb.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <vector>

using namespace orvel;

namespace {

// What the fixture screen saves: a reference and the accounts of its lines.
struct SmallEntry {
    QString reference;
    std::vector<int> accounts;
    bool operator==(const SmallEntry&) const = default;
};

// The save service of the fixture: no widget, records what it saved, refuses when told to
// with a text and the line at fault.
struct SmallEntryService {
    struct Refused {
        QString text;
        int line = -1;
    };
    // Stays set until a test assigns it again, so one value refuses every save in between. A
    // refused entry is not added to saved.
    std::optional<Refused> refuse;
    std::vector<SmallEntry> saved;
    int closes = 0;

    std::optional<Refused> save(const SmallEntry& entry) {
        if (refuse)
            return refuse;
        saved.push_back(entry);
        return std::nullopt;
    }
    void close() { ++closes; }
};

// A small entry screen: a partner box with its list, a reference in the header, three lines
// whose first column is an account, Save asking one question before it saves.
class SmallEntryScreen : public TEntryScreenOf<SmallEntryService> {
public:
    SmallEntryScreen()
        : TEntryScreenOf(QStringLiteral("zz"), std::make_unique<SmallEntryService>(),
                         {.save = "SaveBtn", .saveText = "Save"}, nullptr) {
        // The callback stands for the list window: it notes the text it was opened with and
        // returns partnerReply. An empty reply means that nothing was chosen.
        Partner = makePartnerBox("Partner", "PartnerList", "List of partners",
                                 [this](const QString& preset) {
                                     partnerPicks << preset;
                                     return partnerReply;
                                 })
                      .code;
        Reference = textBox("Reference", 10);
        Lines = withObjectName(new QTableWidget(3, 2, central()), "Lines");
        // Column 0 is where F2 leads to pickAccount().
        setAccountGrid(Lines, 0);
        auto* header = new QGridLayout;
        addRows(header, 0, 0,
                {{namedLabel("Label1", "Partner"), Partner},
                 {namedLabel("Label2", "Reference"), Reference}});
        page()->addLayout(header);
        page()->addWidget(Lines, 1);
        page()->addLayout(buttonRow());
    }

    // A line as the screen would hold it once typed.
    void setLine(int row, int account) {
        // The table owns the new item and deletes the one it replaces.
        Lines->setItem(row, 0, new QTableWidgetItem(QString::number(account)));
    }

    QLineEdit *Partner, *Reference;
    QTableWidget* Lines;
    QString partnerReply;
    QStringList partnerPicks;
    int activations = 0, newEntries = 0, partnersChosen = 0, cancels = 0;
    std::vector<int> accountPicks;

protected:
    void activated() override { ++activations; }
    // Counts the calls from the base class and those from cancelEntry() alike. clearContents()
    // deletes the items but keeps the three rows, so item() gives null afterwards.
    void newEntry() override {
        ++newEntries;
        Partner->clear();
        Reference->clear();
        Lines->clearContents();
        Reference->setFocus();
    }
    // While this is false, F7 and Save end silently: no check, no question, no message.
    bool readyToSave() override { return !Partner->text().isEmpty(); }
    // Besides checking, this builds the m_entry that save() sends, so it must run first. The
    // reference is trimmed, which makes "  " count as missing.
    std::optional<Refusal> check() override {
        if (Reference->text().trimmed().isEmpty())
            return Refusal{memoLine(0), Reference};
        // Starts from an empty account list, so accounts gathered by an earlier refused attempt
        // are not sent twice. Rows without an item are skipped: accounts in rows 0 and 2 give a
        // list of two, and the row number is not kept.
        m_entry = {Reference->text().trimmed(), {}};
        for (int row = 0; row < Lines->rowCount(); ++row)
            if (QTableWidgetItem* item = Lines->item(row, 0))
                m_entry.accounts.push_back(item->text().toInt());
        return std::nullopt;
    }
    bool confirm() override { return askYesNo(memoLine(1), this); }
    // Hands the service's line on as the grid row to go to; -1 means no particular line.
    std::optional<Refusal> save() override {
        if (std::optional<SmallEntryService::Refused> refused = dm().save(m_entry))
            return Refusal{refused->text, Lines, refused->line};
        return std::nullopt;
    }
    void cancelEntry() override {
        ++cancels;
        newEntry();
    }
    void partnerChosen() override { ++partnersChosen; }
    void pickAccount(int row) override { accountPicks.push_back(row); }

private:
    SmallEntry m_entry;
};

// Members are destroyed in reverse order, so the screen goes first, while the server, the scripted
// messages and the session still exist. The session goes last and puts back the MainLink that
// SetUp() changed.
class EntryBase : public ::testing::Test {
protected:
    void SetUp() override {
        // The screen's text table: its title, a caption and its message lines.
        MainLink.connection = server.connectionString();
        // The language catalog has its own connection string, derived from the main one, so
        // MainLink.connection must be set before this.
        Connection::createCatalog(languageConnectionString(MainLink.connection));
        Connection languages(languageConnectionString(MainLink.connection));
        languages.exec("CREATE TABLE zzen (FormName VARCHAR(20), ControlName VARCHAR(35), "
                       "Caption VARCHAR(55), Lines TEXT, IsForm SMALLINT, IsMemo SMALLINT, "
                       "IsDBGrid SMALLINT, IsRadioGroup SMALLINT, IsCombobox SMALLINT, "
                       "IsCheckList SMALLINT, Hint VARCHAR(40))");
        struct Row {
            const char *control, *caption, *lines;
            int isForm, isMemo;
        };
        // IntlStrings1 holds the messages, one per line: memoLine(0) is the missing reference and
        // memoLine(1) the question. Label1 has no row here.
        for (const Row& r :
             {Row{"Tzz_frm", "Small entries", "", 1, 0}, Row{"Label2", "Reference no.", "", 0, 0},
              Row{"IntlStrings1", "", "A reference is needed.\nSave this entry?", 0, 1}})
            languages.exec("INSERT INTO zzen VALUES ('Tzz_frm', ?, ?, ?, ?, ?, 0, 0, 0, 0, '')",
                           {QString::fromLatin1(r.control), QString::fromLatin1(r.caption),
                            QString::fromLatin1(r.lines), r.isForm, r.isMemo});
        // Texts cached by an earlier test would otherwise hide the rows just written.
        clearTranslationCache();
        screen = std::make_unique<SmallEntryScreen>();
        // Focus checks and keys sent to the focus widget need an active window, so the test stops
        // here if it does not become one.
        ASSERT_TRUE(test::showActive(screen.get()));
        screen->FormActivate();
        QApplication::processEvents();
    }
    // Runs before the members are destroyed, so this table's texts do not reach the next test.
    void TearDown() override { clearTranslationCache(); }
    // Types a partner and a reference with the keyboard, then two lines.
    void typeEntry(const QString& reference) {
        // A filled partner makes readyToSave() true. Keys are added to what a box already holds,
        // so the boxes must be empty before the call. Row 1 is left empty on purpose to have a gap
        // between the lines.
        screen->Partner->setFocus();
        QTest::keyClicks(screen->Partner, "P100");
        screen->Reference->setFocus();
        QTest::keyClicks(screen->Reference, reference);
        screen->setLine(0, 4000);
        screen->setLine(2, 5100);
    }
    // The key goes to whichever control has the focus, so some control must have it and the tests
    // set it with care.
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }

    test::SessionFixture session;
    ScriptedMessagesGuard messages;
    test::TestServer server;
    std::unique_ptr<SmallEntryScreen> screen;
};

} // namespace

TEST_F(EntryBase, ActivatedOnceWithItsTextTableThenANewEntryWithTheFocusInTheHeader) {
    // SetUp() has already activated the screen; this repeat must not raise the counters checked
    // below.
    screen->FormActivate();
    EXPECT_EQ(screen->windowTitle(), "Small entries");
    // The caption given in the constructor was "Reference"; the table's row replaces it.
    EXPECT_EQ(screen->findChild<QLabel*>("Label2")->text(), "Reference no.");
    EXPECT_EQ(screen->memoLine(1), "Save this entry?");
    EXPECT_FALSE(screen->IntlStrings1->isVisible());
    EXPECT_EQ(screen->activations, 1);
    EXPECT_EQ(screen->newEntries, 1);
    EXPECT_EQ(screen->objectName(), "Tzz_frm");
    EXPECT_TRUE(screen->Reference->hasFocus());
    EXPECT_EQ(screen->Reference->maxLength(), 10);
    EXPECT_EQ(screen->SaveButton->objectName(), "SaveBtn");
    EXPECT_EQ(screen->SaveButton->text(), "Save");
    EXPECT_EQ(screen->CancelButton->objectName(), "CancelBtn");
}

TEST_F(EntryBase, F7ChecksAsksAndSavesThroughTheServiceThenStartsANewEntry) {
    typeEntry("INV-1");
    // The answer is prepared before the key, because the question is asked and answered while F7
    // is being handled.
    messages->reply(QMessageBox::Yes);
    key(Qt::Key_F7);
    EXPECT_EQ(messages->texts(), QStringList{"Save this entry?"});
    ASSERT_EQ(screen->dm().saved.size(), 1u);
    // The empty row 1 leaves no entry between the two accounts.
    EXPECT_EQ(screen->dm().saved[0], (SmallEntry{"INV-1", {4000, 5100}}));
    // A new entry: the page cleared, the focus back in the header.
    EXPECT_EQ(screen->newEntries, 2);
    EXPECT_TRUE(screen->Reference->text().isEmpty());
    EXPECT_EQ(screen->Lines->item(0, 0), nullptr);
    EXPECT_TRUE(screen->Reference->hasFocus());
    // The Save button does the same; nothing typed (not ready) saves nothing and asks nothing.
    messages->clear();
    // newEntry() emptied Partner, so the click stops at readyToSave(). Had it gone on to check(),
    // the empty reference would have shown a message.
    screen->SaveButton->click();
    EXPECT_TRUE(messages->shown().empty());
    EXPECT_EQ(screen->dm().saved.size(), 1u);
}

TEST_F(EntryBase, ARefusalIsToldFocusesItsControlAndKeepsWhatWasTyped) {
    struct Case {
        const char* name;
        QString reference;
        std::optional<SmallEntryService::Refused> serviceRefuses;
        QMessageBox::StandardButton answer;
        QStringList told;
        const char* focus;
        // Zero-based grid row expected to be current, or -1 when the case does not look at the
        // grid.
        int row;
    };
    const Case cases[] = {
        {"no reference: the check refuses before any question",
         "  ",
         std::nullopt,
         QMessageBox::Yes,
         {"A reference is needed."},
         "Reference",
         -1},
        {"the question answered No: nothing saved, nothing more said",
         "INV-2",
         std::nullopt,
         QMessageBox::No,
         {"Save this entry?"},
         nullptr,
         -1},
        {"the service refuses a line: told, the focus on that line's account",
         "INV-3",
         SmallEntryService::Refused{"Account 5100 is closed.", 2},
         QMessageBox::Yes,
         {"Save this entry?", "Account 5100 is closed."},
         "Lines",
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the page left by the previous case; without it the typed keys would be added to
        // the old text and give "P100P100".
        screen->CancelButton->click();
        messages->clear();
        // Assigned in each round, also with no refusal, since the service keeps the last value.
        screen->dm().refuse = c.serviceRefuses;
        typeEntry(c.reference);
        // Starts away from both controls a refusal points to, so focus on Reference or Lines
        // proves that it was moved, and focus still here after No proves that it was not.
        screen->Partner->setFocus();
        messages->reply(c.answer);
        key(Qt::Key_F7);
        EXPECT_EQ(messages->texts(), c.told);
        // Holds over the whole loop, as no case gets as far as a recorded save.
        EXPECT_TRUE(screen->dm().saved.empty());
        // Everything stays as typed.
        EXPECT_EQ(screen->Partner->text(), "P100");
        EXPECT_EQ(screen->Reference->text(), c.reference);
        ASSERT_NE(screen->Lines->item(2, 0), nullptr);
        EXPECT_EQ(screen->Lines->item(2, 0)->text(), "5100");
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (c.focus)
            EXPECT_EQ(focus->objectName(), c.focus);
        else
            EXPECT_EQ(focus, screen->Partner);
        if (c.row >= 0) {
            EXPECT_EQ(screen->Lines->currentRow(), c.row);
            EXPECT_EQ(screen->Lines->currentColumn(), 0);
        }
    }
}

TEST_F(EntryBase, F2PicksIntoThePartnerBoxOrTheLineAccountAndTheGridKeepsItsOwnKeys) {
    // F2 in the partner box: the list opens on what is typed; a code chosen goes in the box.
    screen->Partner->setFocus();
    QTest::keyClicks(screen->Partner, "P1");
    screen->partnerReply = "P100";
    key(Qt::Key_F2);
    // The list got the two typed characters, and its reply replaced them as a whole rather than
    // being added.
    EXPECT_EQ(screen->partnerPicks, QStringList{"P1"});
    EXPECT_EQ(screen->Partner->text(), "P100");
    EXPECT_EQ(screen->partnersChosen, 1);
    // The list left without a code: the box as it was, the focus back in it.
    screen->partnerReply.clear();
    // The button carries the second name given to makePartnerBox() and opens the same list. An
    // empty reply changes no text and does not call partnerChosen(), so the count stays at 1.
    QTest::mouseClick(screen->findChild<QToolButton*>("PartnerList"), Qt::LeftButton);
    EXPECT_EQ(screen->Partner->text(), "P100");
    EXPECT_EQ(screen->partnersChosen, 1);
    EXPECT_TRUE(screen->Partner->hasFocus());
    // F2 in the account column picks for the current line; in another column, nothing.
    screen->Lines->setFocus();
    screen->Lines->setCurrentCell(1, 0);
    key(Qt::Key_F2);
    screen->Lines->setCurrentCell(1, 1);
    key(Qt::Key_F2);
    // Two presses of F2 but one pick: row 1 from column 0, nothing from column 1.
    EXPECT_EQ(screen->accountPicks, std::vector<int>{1});
    // Arrows stay the grid's: they move between lines, not between controls.
    screen->Lines->setCurrentCell(0, 0);
    key(Qt::Key_Down);
    EXPECT_TRUE(screen->Lines->hasFocus());
    EXPECT_EQ(screen->Lines->currentRow(), 1);
}

TEST_F(EntryBase, F8CancelsEscapeLosesNothingAndExitClosesTheData) {
    typeEntry("INV-4");
    // Escape is no command on an entry: what is typed stays, the window stays.
    key(Qt::Key_Escape);
    EXPECT_EQ(screen->Reference->text(), "INV-4");
    EXPECT_TRUE(screen->isVisible());
    key(Qt::Key_F8);
    // F8 goes to cancelEntry(), which clears the page through newEntry() without a question.
    EXPECT_EQ(screen->cancels, 1);
    EXPECT_TRUE(screen->Reference->text().isEmpty());
    EXPECT_TRUE(messages->shown().empty());
    // Cancelling drops the entry but leaves the service open; leaving by Exit closes it, once.
    EXPECT_EQ(screen->dm().closes, 0);
    screen->ExitButton->click();
    EXPECT_FALSE(screen->isVisible());
    EXPECT_EQ(screen->dm().closes, 1);
    EXPECT_TRUE(screen->dm().saved.empty());
}
