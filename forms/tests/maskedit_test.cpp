#include "forms/maskedit.h"
#include "forms/tests/formstestutil.h"
#include "forms/veltmain.h"
#include "platform/messages.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace orvel;

namespace {
// A dialog with a masked code, a second edit to move to, and the hook's record.
class MaskScreen : public TfrmSubVeltMain {
public:
    explicit MaskScreen(const QString& mask) {
        auto* layout = new QVBoxLayout(this);
        code = new TVeltranaMaskEdit(this);
        code->setObjectName("CodeEdit");
        code->SetEditMask(mask);
        next = new TVeltranaMaskEdit(this);
        next->setObjectName("NextEdit");
        layout->addWidget(code);
        layout->addWidget(next);
        code->OnValidate = [this](TVeltranaCustomMaskEdit* sender, QString& value, bool& valid) {
            EXPECT_EQ(sender, code);
            ++hookCalls;
            seenValid = valid;
            seenValue = value;
            if (hook)
                hook(value, valid);
        };
        connect(code, &TVeltranaCustomMaskEdit::exited, this, [this] { ++exits; });
    }
    void enterCode() {
        code->setFocus();
        QCoreApplication::processEvents();
    }
    // Leaves the code with Enter, as a user does, and lets a reported error arrive.
    void leave() {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    TVeltranaMaskEdit* code;
    TVeltranaMaskEdit* next;
    std::function<void(QString&, bool&)> hook;
    int hookCalls = 0;
    int exits = 0;
    bool seenValid = false;
    QString seenValue;
};

const QString invalidInput = "Invalid input value.  Use escape key to abandon changes";
} // namespace

TEST(MaskEdit, AFilledTextPassesAndTheHookRunsOnceWithValidTrue) {
    test::SessionFixture session;
    test::CapturedExceptions errors;
    MaskScreen s("000-00;0;_");
    ASSERT_TRUE(test::showActive(&s));
    s.enterCode();
    QTest::keyClicks(s.code, "12x345"); // the letter does not fit and is dropped
    EXPECT_EQ(s.code->EditText(), "123-45");
    EXPECT_EQ(s.code->Text(), "12345");
    s.leave();
    EXPECT_EQ(s.hookCalls, 1);
    EXPECT_TRUE(s.seenValid);
    EXPECT_EQ(s.seenValue, "123-45");
    EXPECT_EQ(QApplication::focusWidget(), s.next);
    EXPECT_EQ(s.exits, 1);
    EXPECT_EQ(errors.count(), 0);
}

TEST(MaskEdit, AMissingPositionKeepsTheFocusAndRaisesTheEditError) {
    test::SessionFixture session;
    test::CapturedExceptions errors;
    MaskScreen s("000-00;0;_");
    ASSERT_TRUE(test::showActive(&s));
    s.enterCode();
    QTest::keyClicks(s.code, "12");
    s.leave();
    EXPECT_EQ(s.hookCalls, 1);
    EXPECT_FALSE(s.seenValid);
    EXPECT_EQ(QApplication::focusWidget(), s.code);
    EXPECT_EQ(s.code->cursorPosition(), 2);
    EXPECT_EQ(s.exits, 0);
    EXPECT_EQ(errors.messages, QStringList{invalidInput});
    EXPECT_EQ(s.code->palette().color(QPalette::Base), TVeltranaCustomMaskEdit::focusedColor());
    test::saveShot(s, "mask_edit_failed");

    // Escape gives back the text of the moment the control was entered.
    QTest::keyClick(s.code, Qt::Key_Escape);
    EXPECT_EQ(s.code->EditText(), "___-__");
    EXPECT_FALSE(s.code->Modified());
    s.leave();
    EXPECT_EQ(QApplication::focusWidget(), s.next);
    EXPECT_EQ(s.hookCalls, 1); // unmodified: not validated
}

TEST(MaskEdit, TheHookDecidesTheVerdictAndItsTextIsWrittenBack) {
    test::SessionFixture session;
    {
        // Valid set on a failing text: no error, the focus moves on, the text stays.
        test::CapturedExceptions errors;
        MaskScreen s("00000;0;_");
        s.hook = [](QString&, bool& valid) { valid = true; };
        ASSERT_TRUE(test::showActive(&s));
        s.enterCode();
        QTest::keyClicks(s.code, "12");
        s.leave();
        EXPECT_EQ(errors.count(), 0);
        EXPECT_EQ(QApplication::focusWidget(), s.next);
        EXPECT_EQ(s.code->Text(), "12");
        EXPECT_EQ(s.hookCalls, 1);
    }
    {
        // The hook pads a code: the control shows the padded text after leaving.
        test::CapturedExceptions errors;
        MaskScreen s("99999;0;_");
        s.hook = [](QString& value, bool&) { value = value.remove('_').rightJustified(5, '0'); };
        ASSERT_TRUE(test::showActive(&s));
        s.enterCode();
        QTest::keyClicks(s.code, "42");
        s.leave();
        EXPECT_EQ(s.code->Text(), "00042");
        EXPECT_EQ(errors.count(), 0);
    }
    {
        // Valid cleared on a text the mask accepts: the focus stays, the edit error.
        test::CapturedExceptions errors;
        MaskScreen s("00;0;_");
        s.hook = [](QString& value, bool& valid) { valid = value != "99"; };
        ASSERT_TRUE(test::showActive(&s));
        s.enterCode();
        QTest::keyClicks(s.code, "99");
        s.leave();
        EXPECT_EQ(QApplication::focusWidget(), s.code);
        EXPECT_EQ(errors.messages, QStringList{invalidInput});
        EXPECT_EQ(s.hookCalls, 1);
    }
}

TEST(MaskEdit, LeavingAnUnmodifiedControlNeverValidates) {
    test::SessionFixture session;
    test::CapturedExceptions errors;
    MaskScreen s("00000;0;_");
    s.code->SetText("12"); // does not fit, but was not typed
    ASSERT_TRUE(test::showActive(&s));
    s.enterCode();
    s.leave();
    EXPECT_EQ(s.hookCalls, 0);
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), s.next);
}

TEST(MaskEdit, FocusColoursAreFixedWhateverTheScreenSets) {
    test::SessionFixture session;
    MaskScreen s("");
    s.code->OnEnterColor = Qt::black;
    s.code->OnExitColor = Qt::black;
    ASSERT_TRUE(test::showActive(&s));
    s.enterCode();
    EXPECT_EQ(s.code->palette().color(QPalette::Base), QColor(184, 208, 208));
    s.leave();
    EXPECT_EQ(s.code->palette().color(QPalette::Base),
              QApplication::palette(s.code).color(QPalette::Base));
    EXPECT_EQ(s.hookCalls, 0); // no mask: no hook
}

TEST(MaskEdit, EditingKeysWorkThroughTheMask) {
    test::SessionFixture session;
    test::CapturedExceptions errors;
    MaskScreen s("99/99/0000;1;_");
    ASSERT_TRUE(test::showActive(&s));
    s.enterCode();
    s.code->setCursorPosition(0);
    QTest::keyClicks(s.code, "0105/2024"); // the typed "/" steps over the literal
    EXPECT_EQ(s.code->EditText(), "01/05/2024");
    EXPECT_EQ(s.code->Text(), "01/05/2024");

    s.code->setCursorPosition(3);
    QTest::keyClick(s.code, Qt::Key_Backspace);
    EXPECT_EQ(s.code->EditText(), "0_/05/2024");
    s.code->setCursorPosition(3);
    QTest::keyClick(s.code, Qt::Key_Delete);
    EXPECT_EQ(s.code->EditText(), "0_/_5/2024");
    // Ctrl+Delete is not a mask edit and changes nothing.
    s.code->setCursorPosition(6);
    QTest::keyClick(s.code, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(s.code->EditText(), "0_/_5/2024");
    // Shift+Delete cuts through the mask: the selection becomes blanks, literals stay.
    s.code->setSelection(6, 4);
    QTest::keyClick(s.code, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(s.code->EditText(), "0_/_5/____");
    EXPECT_EQ(QApplication::clipboard()->text(), "2024");
    // Pasting goes through the mask as typing does.
    QApplication::clipboard()->setText("19x99");
    s.code->setCursorPosition(6);
    QTest::keyClick(s.code, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(s.code->EditText(), "0_/_5/1999");

    s.code->setReadOnly(true);
    QTest::keyClicks(s.code, "7");
    EXPECT_EQ(s.code->EditText(), "0_/_5/1999");
}

// A code range typed backwards is emptied; a range in order, or open at its end, is kept.
TEST(MaskEdit, AReversedRangeIsEmptiedAndAnOrderedOneKept) {
    struct Case {
        const char *from, *to;
        bool reversed;
    };
    for (const Case& c : {Case{"B100", "A100", true}, Case{"A100", "B100", false},
                          Case{"B100", "", false}, Case{"a100", "B100", true}}) {
        SCOPED_TRACE(std::string(c.from) + "-" + c.to);
        TVeltranaMaskEdit from, to;
        from.SetText(QString::fromLatin1(c.from));
        to.SetText(QString::fromLatin1(c.to));
        EXPECT_EQ(clearReversedRange(&from, &to), c.reversed);
        EXPECT_EQ(from.Text(), c.reversed ? QString() : QString::fromLatin1(c.from));
        EXPECT_EQ(to.Text(), c.reversed ? QString() : QString::fromLatin1(c.to));
    }
}
