/*
 * Tests the money field on its own, then the navigator, edits and grid of a maintenance window
 * over records held in memory. The binding keeps one edit buffer beside its rows: controls read
 * the buffer during an edit, and a post checks it and copies it into the rows. Its change signal,
 * sent after each step, is what lets the controls show the new state. Navigator tests press
 * buttons through BtnClick, which passes errors to the caller, while a real press hands them to
 * the application handler.
 */
#include "forms/dbcontrols.h"
#include "forms/tests/formstestutil.h"
#include "forms/tests/recordwindow.h"
#include "forms/translate.h"
#include "forms/veltmain.h"
#include "platform/messages.h"

#include <QApplication>
#include <QStandardItemModel>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <gtest/gtest.h>

using namespace orvel;

// A true tie goes to the even cent: 2.125 is exact in binary and gives 2.12, and 2.375 gives 2.38.
// Other values only look like ties: 1.005 is stored slightly below and gives 1.00, 0.005 slightly
// above and gives 0.01.
TEST(CurrencyField, RoundsToCentsHalvesToEvenOnTheRealDouble) {
    struct Case {
        double in;
        double out;
    } cases[] = {{2.125, 2.12},    {2.375, 2.38}, {10.625, 10.62}, {-2.125, -2.12},
                 {0.005, 0.01},    {1.005, 1.00}, {2.675, 2.67},   {19.999, 20.00},
                 {0.125, 0.12},    {0.375, 0.38}, {-0.125, -0.12}, {1234567.891, 1234567.89},
                 {-19.999, -20.0}, {0.0, 0.0}};
    for (const Case& c : cases) {
        TVeltranaCurrencyField f("Amount");
        f.SetAsFloat(c.in);
        EXPECT_EQ(f.AsCurrency(), Currency::fromDouble(c.out)) << c.in;
        EXPECT_DOUBLE_EQ(f.AsFloat(), c.out) << c.in;
    }
    TVeltranaCurrencyField huge("Amount");
    // An amount this large is refused with an error, not stored.
    EXPECT_THROW(huge.SetAsFloat(3e9), Error);
}

TEST(CurrencyField, TextTrailingMinusNullAndRange) {
    test::SessionFixture session;
    TVeltranaCurrencyField f("Cli_balance");
    // A minus after the digits counts as the sign, so this reads as -12.50.
    f.SetAsString("12.50-");
    EXPECT_EQ(f.AsCurrency(), Currency::parse("-12.50"));
    f.SetAsString("100-");
    EXPECT_EQ(f.AsString(), "-100.00");
    // Empty text makes the field null, which is not the same as zero.
    f.SetAsString("");
    EXPECT_TRUE(f.IsNull());
    // Stored as 7.12, since the tie goes to the even cent; the check after the refused text relies
    // on this value.
    f.SetAsString("7.125");
    try {
        f.SetAsString("-");
        FAIL() << "a lone minus is no number";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "'-' is not a valid floating point value for field 'Cli_balance'");
    }
    EXPECT_EQ(f.AsString(), "7.12"); // a refused text leaves the field as it was
    EXPECT_THROW(f.SetAsString("12,5x"), Error);
    // A decimal comma, as French users type amounts, reads as the point; a comma before
    // three digits separates thousands.
    for (const auto& [typed, read] : {std::pair{"12,50", "12.50"}, {"12,5", "12.50"},
                                      {"0,05-", "-0.05"}, {"1,234", "1234.00"}}) {
        // The digits after the comma decide: two in 12,50 make it a decimal, three in 1,234 make
        // it a thousands separator.
        f.SetAsString(typed);
        EXPECT_EQ(f.AsString(), read) << typed;
    }

    TVeltranaCurrencyField limited("Rate");
    limited.MinValue = 0;
    limited.MaxValue = 100;
    // 100.004 would round to 100.00 and fit, so the limit has to be tested on the raw value.
    EXPECT_THROW(limited.SetAsFloat(100.004), Error); // checked before rounding
    // The trailing minus is applied before the range check, so this is -5 and below the minimum of
    // 0.
    EXPECT_THROW(limited.SetAsString("5-"), Error);
    // Within the limits as given, and rounding may carry it up to the maximum itself.
    limited.SetAsFloat(99.995);
    EXPECT_EQ(limited.AsString(), "100.00");
}

namespace {

// A small dataset of (code, amount) rows behind the binding the controls use.
class MemoryBinding : public DataBinding {
public:
    MemoryBinding() {
        m_rows = {{"A100", 10.0}, {"B200", 20.5}, {"C300", 0.0}};
        m_model.setHorizontalHeaderLabels({"Code", "Amount"});
        syncModel();
    }
    State state() const override { return m_state; }
    // True on the first row already, without a further move, and eof works likewise on the last;
    // with one row both are true.
    bool bof() const override { return m_row <= 0; }
    bool eof() const override { return m_row >= m_rows.size() - 1; }
    QVariant value(const QString& field) const override {
        // While editing this reads the buffer, so controls see unposted values. The expression
        // yields a copy, which the reference keeps alive until the return. If no row is left,
        // value() gives an empty row.
        const Row& r = isEditing() ? m_buffer : m_rows.value(m_row);
        // Any name other than "code" is taken as the amount.
        return field == "code" ? QVariant(r.code) : QVariant(r.amount);
    }
    QString displayText(const QString& field) const override {
        if (field != "amount")
            return value(field).toString();
        // Goes through Currency to get two decimals, so 20.5 is shown as 20.50.
        return Currency::fromDouble(value(field).toDouble()).toString(2);
    }
    Qt::Alignment alignment(const QString& field) const override {
        return field == "amount" ? Qt::AlignRight : Qt::AlignLeft;
    }
    QString editMask(const QString& field) const override {
        // One letter, turned to upper case, and three digits, all required: b234 becomes B234, and
        // Q1 is refused as incomplete.
        return field == "code" ? ">L000;0;_" : QString();
    }
    void setText(const QString& field, const QString& text) override {
        // A caller must start an edit or insert first, since there is no buffer to write to while
        // browsing.
        if (!isEditing())
            throw Error("not in edit mode");
        if (field == "code") {
            m_buffer.code = text;
        } else {
            // Uses the real field for parsing and rounding, so "2.125-" is stored as -2.12. A bad
            // text throws here, before the buffer or the write count changes.
            TVeltranaCurrencyField f("amount");
            f.SetAsString(text);
            m_buffer.amount = f.AsFloat();
        }
        ++writes;
        emit recordChanged();
    }
    void first() override { moveTo(0); }
    void prior() override { moveTo(m_row - 1); }
    void next() override { moveTo(m_row + 1); }
    void last() override { moveTo(static_cast<int>(m_rows.size()) - 1); }
    void insert() override {
        // Only the buffer is cleared. The current row stays where it was, so a cancel shows it
        // again.
        m_buffer = {};
        m_state = State::Insert;
        emit recordChanged();
    }
    void remove() override {
        m_rows.removeAt(m_row);
        // After the last row is deleted the one before it becomes current: with three rows,
        // removing row 2 leaves row 1.
        m_row = std::min<int>(m_row, static_cast<int>(m_rows.size()) - 1);
        syncModel();
        emit recordChanged();
    }
    void edit() override {
        // A second call during an edit must not reload the buffer, or what was typed so far would
        // be lost.
        if (m_state != State::Browse)
            return;
        m_buffer = m_rows.value(m_row);
        m_state = State::Edit;
        emit recordChanged();
    }
    void cancel() override {
        // Leaving the edit state is enough to drop the changes, because values are then read from
        // the stored row and the next edit or insert refills the buffer.
        m_state = State::Browse;
        emit recordChanged();
    }
    void refresh() override { emit recordChanged(); }
    QAbstractItemModel* model() override { return &m_model; }
    int currentRow() const override { return m_row; }
    void setCurrentRow(int row) override { moveTo(row); }

    struct Row {
        QString code;
        double amount = 0;
    };
    // Public so that tests can compare the posted rows with what the controls show.
    QList<Row> m_rows;
    // Counts accepted texts only, so zero proves that a refused input never reached the record.
    int writes = 0;
    int posts = 0;

protected:
    void doPost() override {
        // Thrown before anything changes, so the buffer and the edit state survive and the user
        // can correct the entry.
        if (m_buffer.code.trimmed().isEmpty())
            throw Error("The code is required.");
        if (m_state == State::Insert) {
            // A new row goes to the end, wherever the cursor was, and becomes the current one.
            m_rows.append(m_buffer);
            m_row = static_cast<int>(m_rows.size()) - 1;
        } else {
            m_rows[m_row] = m_buffer;
        }
        ++posts;
        // Must come before the signal, so that controls rereading the record get the stored row
        // and the browse state.
        m_state = State::Browse;
        syncModel();
        emit recordChanged();
    }

private:
    void moveTo(int row) {
        // Moving away posts a pending edit. If the post throws, the move does not happen and the
        // row stays current.
        if (isEditing())
            post();
        // Keeps the row within the list, so prior on the first row and next on the last stay put.
        m_row = std::clamp(row, 0, static_cast<int>(m_rows.size()) - 1);
        emit recordChanged();
    }
    void syncModel() {
        // Sized first, which drops surplus rows after a delete. The model owns the items set below
        // and deletes those they replace.
        m_model.setRowCount(static_cast<int>(m_rows.size()));
        for (int i = 0; i < m_rows.size(); ++i) {
            m_model.setItem(i, 0, new QStandardItem(m_rows[i].code));
            m_model.setItem(i, 1, new QStandardItem(QString::number(m_rows[i].amount, 'f', 2)));
        }
    }
    QStandardItemModel m_model;
    State m_state = State::Browse;
    int m_row = 0;
    Row m_buffer;
};

// A maintenance screen of code and amount over the memory dataset.
class MaintenanceWindow : public test::RecordWindow {
public:
    MaintenanceWindow() : RecordWindow("tt02_frm") { bind(data, "code", "amount"); }
    MemoryBinding data;
    // References to the base window's pointers, giving its two edits the names of the fields they
    // show.
    TVeltranaDBEdit*& code = first;
    TVeltranaDBEdit*& amount = second;
};

} // namespace

TEST(Navigator, ARefusedPostLeavesTheRowUnpostedAfterBeforeActionAndWithoutOnClick) {
    test::SessionFixture session;
    MaintenanceWindow w;
    QList<int> before, clicks;
    w.DBNavigator1->BeforeAction = [&](TDBNavigator*, TDBNavigator::TNavigateBtn b) {
        before << b;
    };
    w.DBNavigator1->OnClick = [&](TDBNavigator*, TDBNavigator::TNavigateBtn b) { clicks << b; };
    // This hook can veto the action through its bool; the other two are only told about it.
    w.DBNavigator1->VeltranaBeforeAction = [](TDBNavigator*, TDBNavigator::TNavigateBtn b,
                                              bool& allow) {
        if (b == TDBNavigator::nbPost)
            allow = false;
    };
    // Puts the binding into edit state, without which the setText below would throw.
    w.DBNavigator1->BtnClick(TDBNavigator::nbEdit);
    w.data.setText("code", "Z999");
    w.DBNavigator1->BtnClick(TDBNavigator::nbPost);
    EXPECT_EQ(w.data.state(), DataBinding::State::Edit);
    EXPECT_EQ(w.data.posts, 0);
    EXPECT_EQ(w.data.m_rows[0].code, "A100");
    // BeforeAction heard of the post although it was vetoed, while OnClick, which comes after the
    // action, did not.
    EXPECT_EQ(before, (QList<int>{TDBNavigator::nbEdit, TDBNavigator::nbPost}));
    EXPECT_EQ(clicks, (QList<int>{TDBNavigator::nbEdit}));

    w.DBNavigator1->VeltranaBeforeAction = nullptr;
    // The buffer still holds Z999 from the vetoed attempt, so the same press now stores it.
    w.DBNavigator1->BtnClick(TDBNavigator::nbPost);
    EXPECT_EQ(w.data.m_rows[0].code, "Z999");
    EXPECT_EQ(clicks.last(), TDBNavigator::nbPost);
}

TEST(Navigator, DeleteAskedAndCancelledDeletesNothingButStillClicks) {
    test::SessionFixture session;
    ScriptedMessagesGuard messages;
    MaintenanceWindow w;
    QList<int> clicks;
    w.DBNavigator1->OnClick = [&](TDBNavigator*, TDBNavigator::TNavigateBtn b) { clicks << b; };
    // The answer is queued before the press, because the question is asked and answered inside
    // BtnClick.
    messages->reply(QMessageBox::Cancel);
    w.DBNavigator1->BtnClick(TDBNavigator::nbDelete);
    EXPECT_EQ(w.data.m_rows.size(), 3);
    EXPECT_EQ(messages->texts(), QStringList{"Delete record?"});
    // OnClick fires even though the user declined, unlike for a vetoed or failing post.
    EXPECT_EQ(clicks, QList<int>{TDBNavigator::nbDelete});
    messages->reply(QMessageBox::Ok);
    w.DBNavigator1->BtnClick(TDBNavigator::nbDelete);
    EXPECT_EQ(w.data.m_rows.size(), 2);

    // Without a data source: no action, no pre-action events, but OnClick.
    TDBNavigator lone;
    int beforeCalls = 0, loneClicks = 0;
    lone.BeforeAction = [&](TDBNavigator*, TDBNavigator::TNavigateBtn) { ++beforeCalls; };
    lone.OnClick = [&](TDBNavigator*, TDBNavigator::TNavigateBtn) { ++loneClicks; };
    lone.BtnClick(TDBNavigator::nbNext);
    EXPECT_EQ(beforeCalls, 0);
    EXPECT_EQ(loneClicks, 1);
}

TEST(Navigator, AFailingPostReachesTheCallerAndOnClickDoesNotFire) {
    test::SessionFixture session;
    MaintenanceWindow w; // installs the exception log, which the capture replaces
    test::CapturedExceptions errors;
    int clicks = 0;
    w.DBNavigator1->OnClick = [&](TDBNavigator*, TDBNavigator::TNavigateBtn) { ++clicks; };
    // This press succeeds and accounts for the one click counted below; the post that follows
    // fails on the empty code.
    w.DBNavigator1->BtnClick(TDBNavigator::nbInsert);
    EXPECT_THROW(w.DBNavigator1->BtnClick(TDBNavigator::nbPost), Error);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(w.data.state(), DataBinding::State::Insert);
    // A press reports the same error through the application handler.
    w.DBNavigator1->button(TDBNavigator::nbPost)->click();
    // One message only: the earlier error went to the caller and never reached the handler.
    EXPECT_EQ(errors.messages, QStringList{"The code is required."});
    // The record is still being inserted, so it can be posted again, but a new edit cannot be
    // started.
    EXPECT_EQ(w.DBNavigator1->button(TDBNavigator::nbPost)->isEnabled(), true);
    EXPECT_EQ(w.DBNavigator1->button(TDBNavigator::nbEdit)->isEnabled(), false);
}

TEST(DBEdit, TypingEditsTheRecordAndLeavingWritesTheField) {
    test::SessionFixture session;
    MaintenanceWindow w; // installs the exception log, which the capture replaces
    test::CapturedExceptions errors;
    // The edits write when the focus leaves them, so the window must really be active for the key
    // presses to move it.
    ASSERT_TRUE(test::showActive(&w));
    EXPECT_EQ(w.code->Text(), "A100");
    EXPECT_EQ(w.amount->Text(), "10.00");
    EXPECT_TRUE(w.amount->alignment() & Qt::AlignRight);
    w.code->setFocus();
    QTest::keyClicks(w.code, "b234");
    // Typing alone started the edit, without the navigator's Edit button.
    EXPECT_EQ(w.data.state(), DataBinding::State::Edit);
    EXPECT_EQ(w.code->Text(), "B234");
    QTest::keyClick(w.code, Qt::Key_Return); // to the amount
    EXPECT_EQ(QApplication::focusWidget(), w.amount);
    // Leaving the edit wrote the code to the buffer; the stored row changes only with the post
    // further down.
    EXPECT_EQ(w.data.value("code").toString(), "B234");
    QTest::keyClicks(w.amount, "2.125-");
    QTest::keyClick(w.amount, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(w.data.value("amount").toDouble(), -2.12);
    w.DBNavigator1->BtnClick(TDBNavigator::nbPost);
    EXPECT_EQ(w.data.m_rows[0].code, "B234");
    EXPECT_DOUBLE_EQ(w.data.m_rows[0].amount, -2.12);
    EXPECT_EQ(w.amount->Text(), "-2.12");
    EXPECT_EQ(errors.count(), 0);
    test::saveShot(w, "maintenance_en");
    // The grid follows the record and shows it.
    EXPECT_EQ(w.grid->model()->index(0, 0).data().toString(), "B234");
}

TEST(DBEdit, AnIncompleteCodeOrABadAmountKeepsTheFocusAndWritesNothing) {
    test::SessionFixture session;
    MaintenanceWindow w; // installs the exception log, which the capture replaces
    test::CapturedExceptions errors;
    ASSERT_TRUE(test::showActive(&w));
    w.code->setFocus();
    QTest::keyClicks(w.code, "Q1");
    QTest::keyClick(w.code, Qt::Key_Return);
    // Lets queued events run first, so that a focus change made late would be caught by the next
    // check.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.code);
    EXPECT_EQ(errors.messages,
              QStringList{"Invalid input value.  Use escape key to abandon changes"});
    EXPECT_EQ(w.data.writes, 0);
    // A post also validates what the control holds.
    EXPECT_THROW(w.DBNavigator1->BtnClick(TDBNavigator::nbPost), Error);
    EXPECT_EQ(w.data.posts, 0);
    // Brings back the stored code, after which the focus can leave this edit for the amount.
    QTest::keyClick(w.code, Qt::Key_Escape);
    EXPECT_EQ(w.code->Text(), "A100");

    w.amount->setFocus();
    QTest::keyClicks(w.amount, "1.2.3");
    QTest::keyClick(w.amount, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), w.amount);
    EXPECT_EQ(errors.messages.last(),
              "'1.2.3' is not a valid floating point value for field 'amount'");
    // The refused text is left selected, so typing replaces it.
    EXPECT_EQ(w.amount->selectedText(), "1.2.3");
}

TEST(DBGrid, MouseDownFiresForEveryPressAndTheRowFollowsTheRecord) {
    test::SessionFixture session;
    MaintenanceWindow w;
    ASSERT_TRUE(test::showActive(&w));
    int presses = 0;
    w.grid->OnMouseDown = [&](TVeltranaDBGrid* sender, Qt::MouseButton b, Qt::KeyboardModifiers,
                              int, int) {
        EXPECT_EQ(sender, w.grid);
        EXPECT_EQ(b, Qt::LeftButton);
        ++presses;
    };
    // The rectangle is in viewport coordinates, so the mouse events are sent to the viewport and
    // not to the grid.
    const QRect cell = w.grid->visualRect(w.grid->model()->index(1, 0));
    QTest::mouseClick(w.grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w.grid->viewport(), Qt::LeftButton, {}, cell.center());
    // A lower bound, since a double click may deliver more than one press.
    EXPECT_GE(presses, 2);
    // The click in the grid moved the record, and the code edit followed; the Last button then
    // checks the opposite direction, from record to grid.
    EXPECT_EQ(w.data.currentRow(), 1);
    EXPECT_EQ(w.code->Text(), "B200");
    w.DBNavigator1->BtnClick(TDBNavigator::nbLast);
    EXPECT_EQ(w.grid->currentIndex().row(), 2);
}

TEST(DBControls, TranslationReachesGridTitlesAndNavigatorHints) {
    test::SessionFixture session;
    MaintenanceWindow w;
    w.grid->model()->setHeaderData(0, Qt::Horizontal, "Code du client");
    EXPECT_EQ(w.grid->model()->headerData(0, Qt::Horizontal).toString(), "Code du client");
    // Two hints go to the first two buttons in order; the buttons beyond the list keep their own,
    // as Next shows.
    w.DBNavigator1->setProperty("hints", QStringList{"Premier", "Précédent"});
    EXPECT_EQ(w.DBNavigator1->button(TDBNavigator::nbPrior)->toolTip(), "Précédent");
    EXPECT_EQ(w.DBNavigator1->button(TDBNavigator::nbNext)->toolTip(), "Next record");
}
