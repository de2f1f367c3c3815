/*
 * Plays a user's keys and clicks on a date box in a shown window and checks when the typed text
 * becomes a date. A test sets the short date format, builds a window, brings the focus in through
 * one of three routes, and types at whatever holds the focus. Leaving by Tab or Return, or
 * pressing the save key, is what makes the box read its text. The window records both date signals
 * and the date its save key saw, so the tests can tell a date being shown from one being taken.
 */
#include "forms/dateedit.h"
#include "forms/maskedit.h"
#include "forms/tests/formstestutil.h"
#include "forms/veltmain.h"
#include "foundation/dates.h"
#include "platform/messages.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace orvel;

namespace {
// A module window with a box before the date, the date box and a box after it; F7 records
// the date the window sees, as a screen's save key reads it.
class DateWindow : public TfrmVeltMain {
public:
    DateWindow() {
        auto* central = new QWidget(this);
        setCentralWidget(central);
        auto* column = new QVBoxLayout(central);
        before = new QLineEdit(central);
        box = new TDateEdit(QDate(2026, 1, 10), central);
        after = new QLineEdit(central);
        for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(box),
                           static_cast<QWidget*>(after)})
            column->addWidget(w);
        // Connected after the box got its start date of 2026-01-10, so that date is not recorded
        // and a test can compare the list with the typed date alone.
        connect(box, &QDateEdit::dateChanged, this, [this](const QDate& d) { changes << d; });
        connect(box, &TDateEdit::dateAccepted, this, [this](const QDate& d) { accepted << d; });
        setScreenKey([this](QKeyEvent* key) {
            if (key->key() != Qt::Key_F7)
                return false;
            // Holds the typed date only if the box has taken its text before this handler runs;
            // the focus has not left the box at this point.
            savedDate = box->date();
            return true;
        });
    }
    QLineEdit *before, *after;
    TDateEdit* box;
    QList<QDate> changes, accepted;
    QDate savedDate;
};

// The ways into the box. Opening means that the box already has the focus when the window first
// appears.
enum class Entry { Tab, Click, Opening };

// Brings the focus into the date box the way a user does.
void enter(DateWindow& w, Entry entry) {
    // The ASSERT macros need a void function and return from this one only, so the calling test
    // runs on after a failure here.
    switch (entry) {
    case Entry::Opening:
        // Set before the window is shown: Qt remembers the widget and gives it the focus once the
        // window is active.
        w.box->setFocus();
        ASSERT_TRUE(test::showActive(&w));
        break;
    case Entry::Tab:
        ASSERT_TRUE(test::showActive(&w));
        w.before->setFocus();
        QTest::keyClick(w.before, Qt::Key_Tab);
        break;
    case Entry::Click:
        ASSERT_TRUE(test::showActive(&w));
        w.before->setFocus();
        // Four pixels from the left edge and half way down, so the press lands at the start of the
        // text.
        QTest::mouseClick(w.box->lineEdit(), Qt::LeftButton, {},
                          QPoint(4, w.box->lineEdit()->height() / 2));
        break;
    }
    ASSERT_TRUE(w.box->hasFocus());
}

// Sends the keys to the focused widget, not to a named one, so the focus must be in the date box
// before this is called.
void type(const QString& text) {
    QTest::keyClicks(QApplication::focusWidget(), text);
}
} // namespace

TEST(DateEdit, AWholeDateTypedAfterEnteringByTabClickOrOpeningIsTheDate) {
    test::SessionFixture session;
    ScriptedMessagesGuard messages;
    setShortDateFormat(QStringLiteral("yyyy/mm/dd"));
    // Each way in is tried twice, and the typed text comes both with separators and as eight bare
    // digits.
    struct Case {
        Entry entry;
        const char* typed;
        QDate date;
    } cases[] = {
        {Entry::Tab, "2026/03/15", QDate(2026, 3, 15)},
        {Entry::Click, "2025/11/03", QDate(2025, 11, 3)},
        {Entry::Opening, "2026/12/20", QDate(2026, 12, 20)},
        {Entry::Tab, "20270131", QDate(2027, 1, 31)},
        {Entry::Click, "2027/01/31", QDate(2027, 1, 31)},
        {Entry::Opening, "20261105", QDate(2026, 11, 5)},
    };
    for (const Case& c : cases) {
        DateWindow w;
        enter(w, c.entry);
        // Entering selects the whole text, so the first typed character replaces the old date
        // instead of being inserted into it.
        ASSERT_EQ(w.box->lineEdit()->selectedText(), w.box->lineEdit()->text()) << c.typed;
        type(QString::fromLatin1(c.typed));
        EXPECT_TRUE(w.changes.isEmpty()) << "no date is taken while typing: " << c.typed;
        QTest::keyClick(w.box, Qt::Key_Tab);
        EXPECT_EQ(w.box->date(), c.date) << c.typed;
        // Bare digits are shown again in the set format: 20270131 becomes 2027/01/31.
        EXPECT_EQ(w.box->lineEdit()->text(), formatDate(c.date)) << c.typed;
        // One entry only, so no half-typed date was signalled on the way.
        EXPECT_EQ(w.changes, QList<QDate>{c.date}) << c.typed;
        EXPECT_EQ(w.accepted, QList<QDate>{c.date}) << c.typed;
        EXPECT_TRUE(w.after->hasFocus()) << "Tab leaves the box: " << c.typed;
        EXPECT_TRUE(messages->shown().empty()) << c.typed;
    }
}

// In the box already, the user clicks into its date (the caret at the click, nothing
// selected) and types a whole date, with or without separators: it overwrites the date shown.
// A digit typed with the caret moved into the middle changes that digit only.
TEST(DateEdit, ADateTypedAfterAClickIntoTheBoxItIsInOverwritesTheDateShown) {
    test::SessionFixture session;
    ScriptedMessagesGuard messages;
    setShortDateFormat(QStringLiteral("yyyy/mm/dd"));
    // The box starts at 2026/01/10. With the caret at 8, typing 2 replaces the 1 of the day and
    // gives 2026/01/20; at 3, typing 7 turns 2026 into 2027. At 0 a whole date overwrites
    // everything, and bare digits pass over the separators.
    struct Case {
        int caret;
        const char* typed;
        QDate date;
    } cases[] = {
        {0, "2027/01/31", QDate(2027, 1, 31)},
        {0, "20270131", QDate(2027, 1, 31)},
        {8, "2", QDate(2026, 1, 20)},
        {3, "7", QDate(2027, 1, 10)},
    };
    for (const Case& c : cases) {
        DateWindow w;
        enter(w, Entry::Tab);
        QLineEdit* text = w.box->lineEdit();
        // Entering by Tab selected the text; this second press, in a box that has the focus, drops
        // the selection and puts the caret at 0.
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(2, text->height() / 2));
        for (int i = 0; i < c.caret; ++i)
            QTest::keyClick(text, Qt::Key_Right);
        ASSERT_EQ(text->cursorPosition(), c.caret) << c.typed;
        ASSERT_FALSE(text->hasSelectedText()) << c.typed;
        type(QString::fromLatin1(c.typed));
        QTest::keyClick(w.box, Qt::Key_Tab);
        EXPECT_EQ(w.box->date(), c.date) << c.typed;
        EXPECT_TRUE(messages->shown().empty()) << c.typed;
    }
}

TEST(DateEdit, ReadsTheCompanysOrderAndCompletesAPartialDate) {
    test::SessionFixture session;
    ScriptedMessagesGuard messages;
    // Cases typed without a year expect the current one, so their dates cannot be constants.
    const int year = QDate::currentDate().year();
    // The format decides how the parts are read: 3/15 is month then day under yyyy/mm/dd, while
    // 15-3 is day then month under dd-mm-yyyy. A two-digit year 26 becomes 2026.
    struct Case {
        const char* format;
        const char* typed;
        QDate date;
    } cases[] = {
        {"dd/mm/yyyy", "15/03/2026", QDate(2026, 3, 15)},
        {"dd/mm/yyyy", "15032026", QDate(2026, 3, 15)},
        {"mm/dd/yyyy", "03/15/2026", QDate(2026, 3, 15)},
        {"yyyy/mm/dd", "26/3/5", QDate(2026, 3, 5)},
        {"yyyy/mm/dd", "3/15", QDate(year, 3, 15)},
        {"dd-mm-yyyy", "15-3", QDate(year, 3, 15)},
    };
    for (const Case& c : cases) {
        setShortDateFormat(QString::fromLatin1(c.format));
        DateWindow w;
        enter(w, Entry::Tab);
        type(QString::fromLatin1(c.typed));
        QTest::keyClick(w.box, Qt::Key_Tab);
        EXPECT_EQ(w.box->date(), c.date) << c.format << " " << c.typed;
    }
    // The format outlives the test, so it is put back to the one the other tests here use.
    setShortDateFormat(QStringLiteral("yyyy/mm/dd"));
}

TEST(DateEdit, ASaveKeyTypedInTheBoxSeesTheTypedDate) {
    test::SessionFixture session;
    ScriptedMessagesGuard messages;
    setShortDateFormat(QStringLiteral("yyyy/mm/dd"));
    DateWindow w;
    enter(w, Entry::Opening);
    type(QStringLiteral("2026/03/15"));
    // The key goes to the box while its text is still unread, and the window's handler must
    // already get 15 March.
    QTest::keyClick(w.box, Qt::Key_F7);
    EXPECT_EQ(w.savedDate, QDate(2026, 3, 15));
    EXPECT_EQ(w.accepted, QList<QDate>{QDate(2026, 3, 15)});
    // Enter takes the date and moves on, as between the other controls.
    QTest::keyClick(w.box, Qt::Key_Tab, Qt::ShiftModifier);
    // Going out and back in by Tab selects the text again, so the next date replaces the first.
    QTest::keyClick(w.before, Qt::Key_Tab);
    type(QStringLiteral("2026/04/01"));
    QTest::keyClick(w.box, Qt::Key_Return);
    EXPECT_EQ(w.box->date(), QDate(2026, 4, 1));
    EXPECT_TRUE(w.after->hasFocus());
}

TEST(DateEdit, ATextThatIsNoDateIsRefusedAndTheDateCanBeTypedAgain) {
    // Runs once for each language, in a fresh session, because the wording of the refusal depends
    // on it.
    for (int language : {1, 2}) {
        test::SessionFixture session(language);
        ScriptedMessagesGuard messages;
        setShortDateFormat(QStringLiteral("yyyy/mm/dd"));
        DateWindow w;
        enter(w, Entry::Tab);
        type(QStringLiteral("2026/13/45"));
        QTest::keyClick(w.box, Qt::Key_Tab);
        // An ASSERT, since the next check reads the first message and needs one to be there.
        ASSERT_EQ(messages->texts().size(), 1);
        EXPECT_EQ(messages->texts().front(), language == 1
                                                 ? QStringLiteral("'2026/13/45' is not a valid date")
                                                 : QStringLiteral("'2026/13/45' n'est pas une date valide"));
        EXPECT_TRUE(w.box->hasFocus()) << "the focus stays in the box";
        EXPECT_EQ(w.box->lineEdit()->text(), QStringLiteral("2026/13/45")) << "the text is kept";
        // The refused text stays visible, but the date behind it is still the start date.
        EXPECT_EQ(w.box->date(), QDate(2026, 1, 10));
        EXPECT_TRUE(w.changes.isEmpty());
        // Typed again over the selected text.
        type(QStringLiteral("2026/12/01"));
        QTest::keyClick(w.box, Qt::Key_Tab);
        EXPECT_EQ(w.box->date(), QDate(2026, 12, 1));
        EXPECT_TRUE(w.after->hasFocus());
        // Backspace and digits edit the text after a check warned, and Escape puts back the
        // date of entry.
        QTest::keyClick(w.after, Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_TRUE(w.box->hasFocus());
        QTest::keyClick(w.box, Qt::Key_End);
        // End drops the selection, so Backspace removes only the last 1 and the 9 takes its place:
        // 2026/12/01, 2026/12/0, 2026/12/09.
        QTest::keyClick(w.box, Qt::Key_Backspace);
        type(QStringLiteral("9"));
        EXPECT_EQ(w.box->lineEdit()->text(), QStringLiteral("2026/12/09"));
        QTest::keyClick(w.box, Qt::Key_Escape);
        // Escape returns to the date held at this entry, not to the window's start date.
        EXPECT_EQ(w.box->lineEdit()->text(), QStringLiteral("2026/12/01"));
        EXPECT_EQ(w.box->date(), QDate(2026, 12, 1));
    }
}

TEST(DateEdit, LettersAreNotTypedAndLeavingUnchangedChecksNothing) {
    test::SessionFixture session;
    ScriptedMessagesGuard messages;
    setShortDateFormat(QStringLiteral("yyyy/mm/dd"));
    DateWindow w;
    enter(w, Entry::Click);
    type(QStringLiteral("2026a/03x/15"));
    // The a and the x are dropped as they are typed, and the digits and separators around them
    // stay.
    EXPECT_EQ(w.box->lineEdit()->text(), QStringLiteral("2026/03/15"));
    QTest::keyClick(w.box, Qt::Key_Tab);
    EXPECT_EQ(w.accepted.size(), 1);
    QTest::keyClick(w.after, Qt::Key_Tab, Qt::ShiftModifier);
    QTest::keyClick(w.box, Qt::Key_Tab);
    EXPECT_EQ(w.accepted.size(), 1) << "a date left as it was is not checked again";
    EXPECT_TRUE(messages->shown().empty());
}
