// The record screens as a user works them, by mouse and keyboard on the real windows: a
// record added with the Add button and saved by F7 with the cursor still in a box, edited and
// saved by the Save button, an edit cancelled, the records moved through, a stored code and
// an empty code refused, a record deleted; in English and in French. Every save is read back
// from the database.
#include "app/tests/realprogram.h"
#include "forms/dbcontrols.h"
#include "forms/maskedit.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "foundation/money.h"
#include "forms/maintenancescreen.h"
#include "inventory/iv15_frm.h"
#include "invoicing/fa25_frm.h"
#include "ledger/gl01_frm.h"
#include "layouts/iv11_frm.h"
#include "layouts/labelformat.h"
#include "layouts/namedformats.h"
#include "layouts/ut09_frm.h"
#include "layouts/ut11_frm.h"
#include "ledger/gl20_frm.h"
#include "payables/apterr_frm.h"
#include "platform/messages.h"
#include "platform/texts.h"
#include "receivables/ar02_frm.h"
#include "receivables/codetables_frm.h"
#include "system/mcomp_frm.h"
#include "system/ut02_frm.h"
#include "system/tests/sessions.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace orvel;

namespace {

// A record screen of the sweep: how it is made, the table and code column it keeps, a text
// box of the record and its column (none where the code is the record's only box: its
// steps type the code and read the code back), the two records it starts with (codes in
// order) and the message lines of its refusals.
struct RecordScreen {
    const char* code;
    std::function<TMaintenanceScreen*()> make;
    const char* table;
    const char* codeColumn;
    const char* textBox;
    const char* textColumn;
    const char* seed; // rows of its own in place of the installation's; none: those kept
    const char *storedCode, *newCode;
    // The refusals of a stored code and of an empty one, in the session's language.
    std::function<QString(const QString& code)> duplicate;
    std::function<QString()> noCode;
    bool codeSearches = false; // the code box is a search field while browsing
    // A stored code typed while adding opens that record for editing (after its message)
    // rather than refusing the addition.
    bool storedCodeEdits = false;
};

QString codeTableDuplicate(const QString& code) {
    return msg("codetable.duplicate").arg(code);
}
QString codeTableNoCode() {
    return msg("codetable.emptyCode");
}

const RecordScreen Screens[] = {
    {"arterms", [] { return new receivables::Tarterms_frm(); }, "arterms", "Arterms_code",
     "DBEdit3", "Arterms_desc",
     "INSERT INTO arterms (Arterms_code, Arterms_desc, Arterms_days) VALUES (2, 'Net 15', 15), "
     "(6, 'Net 60', 60)",
     "2", "4", codeTableDuplicate, codeTableNoCode},
    {"arterr", [] { return new receivables::Tarterr_frm(); }, "arterr", "Arterr_code", "DBEdit2",
     "Arterr_desc",
     "INSERT INTO arterr (Arterr_code, Arterr_desc) VALUES ('EST', 'East'), ('WST', 'West')",
     "EST", "NTH", codeTableDuplicate, codeTableNoCode},
    {"apterr", [] { return new payables::Tapterr_frm(); }, "apterr", "Apterr_code", "DBEdit2",
     "Apterr_desc",
     "INSERT INTO apterr (Apterr_code, Apterr_desc) VALUES ('EST', 'East'), ('WST', 'West')",
     "EST", "NTH", codeTableDuplicate, codeTableNoCode},
    {"ar02", [] { return new receivables::Tar02_frm(); }, "slsm", "Slsm_code", "DBEdit2",
     "Slsm_nom",
     "INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_inactive) VALUES ('ANN', 'Ann', 0), "
     "('ZOE', 'Zoe', 0)",
     "ANN", "BOB", [](const QString&) { return msg("ar02.codeTakenMeanwhile"); },
     [] { return msg("ar02.codeRequired"); }, true},
    {"gl01", [] { return new ledger::Tgl01_frm(); }, "glm", "Glm_account", "DBEdit2", "Glm_description",
     nullptr, "1000", "1016",
     [](const QString&) { return QString(); }, {}, true, true},
    {"iv15", [] { return new inventory::Tiv15_frm(); }, "ivmag", "Ivmag_store_number", "DBEdit2",
     "Ivmag_store_name",
     "INSERT INTO ivmag (Ivmag_store_number, Ivmag_store_name, Ivmag_inv_account) "
     "SELECT 1, 'Main', Ivctrl_inv_accnt FROM ivctrl UNION ALL "
     "SELECT 5, 'East', Ivctrl_inv_accnt FROM ivctrl",
     "1", "3", [](const QString&) { return QString(); },
     [] { return msg("iv15.numberRequired"); }},
    {"fa25", [] { return new invoicing::Tfa25_frm(); }, "ShipVias", "Name", nullptr, nullptr,
     "INSERT INTO ShipVias (Name) VALUES ('Loomis'), ('Purolator')", "Loomis", "Dicom",
     [](const QString& code) { return msg("fa25.duplicate").arg(code); },
     [] { return msg("fa25.emptyName"); }},
};

// How a sweep opens its screen: made directly on a session of the test, or as a user opens
// it, through the program's own start-up and the desktop's tree.
enum class Opened { Directly, FromTheProgram };

// The steps of the sweep on a record screen, whichever screen it is.
class RecordScreenSteps : public ::testing::Test {
protected:
    explicit RecordScreenSteps(int language, Opened opened = Opened::Directly)
        : language(language), opened(opened) {
        if (opened == Opened::Directly) {
            session.emplace(installation, language);
            openConnections();
        }
    }
    void TearDown() override {
        frm = nullptr;
        window = nullptr;
        owned.reset();
        if (opened == Opened::FromTheProgram)
            test::stopTheProgram();
    }
    // The program started on the fresh installation, its first-run setup answered, the
    // session's language chosen in the desktop's language box.
    void startTheProgram() {
        test::startTheProgramForANewCompany(dialogs, installation.settingsPath(),
                                            QStringLiteral("Sweep Ltd"),
                                            QStringLiteral("Ontario"));
        if (HasFatalFailure())
            return;
        if (language == 2) {
            QComboBox* box = orvelDesktop()->MyLanguageComboBox;
            box->setCurrentIndex(box->findText(QString::fromUtf8("Français")));
            emit box->activated(box->currentIndex());
            test::letEventsRun();
            ASSERT_EQ(MainLink.language, 2);
        }
        openConnections();
    }
    void openConnections() {
        system.emplace(installation.systemConnection());
        company.emplace(installation.companyConnection(1));
    }
    QVariant value(const QString& sql, const QVariantList& params = {}) {
        return company->scalar(sql, params);
    }
    // The screen opened and shown as the active window: made here, or chosen in the
    // program's tree by its command `code`.
    template <typename Screen> Screen* open(Screen* screen) {
        owned.reset(screen);
        window = screen;
        screen->FormActivate();
        screen->show();
        QApplication::setActiveWindow(screen);
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen));
        return screen;
    }
    template <typename Screen> Screen* open(const char* code, const std::function<Screen*()>& make) {
        if (opened == Opened::Directly)
            return open(make());
        auto* screen = test::openFromTheTree<Screen>(code, [this] {
            return messages->texts().join(QStringLiteral(" | "));
        });
        window = screen;
        return screen;
    }

    // A key pressed where the cursor is.
    void key(int k, Qt::KeyboardModifiers modifiers = {}) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == window ? focus : window,
                        Qt::Key(k), modifiers);
    }
    void typeHere(const QString& text) { QTest::keyClicks(QApplication::focusWidget(), text); }
    // A click into a box, its text selected as the user selects it, the new text typed; the
    // cursor stays there.
    void typeInto(QWidget* edit, const QString& text) {
        QTest::mouseClick(edit, Qt::LeftButton);
        ASSERT_TRUE(edit->hasFocus()) << edit->objectName().toStdString();
        key(Qt::Key_Home);
        key(Qt::Key_End, Qt::ShiftModifier);
        if (text.isEmpty())
            key(Qt::Key_Delete);
        typeHere(text);
    }
    void click(QWidget* button) { QTest::mouseClick(button, Qt::LeftButton); }
    TMaintenanceScreen::State state() const { return frm->state(); }
    std::string shown() { return messages->texts().join(" | ").toStdString(); }

    const int language;
    const Opened opened;
    test::Installation installation{1};
    std::optional<Connection> system, company;
    std::optional<test::Session> session;
    ScriptedMessagesGuard messages;
    ScriptedDialogsGuard dialogs;
    QWidget* window = nullptr;         // the screen
    std::unique_ptr<QWidget> owned;    // the screen where the test made it
    TMaintenanceScreen* frm = nullptr; // the screen, where it is a record screen
};

class RecordScreens : public RecordScreenSteps,
                      public ::testing::WithParamInterface<std::tuple<int, int, Opened>> {
protected:
    RecordScreens() : RecordScreenSteps(std::get<1>(GetParam()), std::get<2>(GetParam())) {}
    void SetUp() override {
        if (opened == Opened::FromTheProgram) {
            ASSERT_NO_FATAL_FAILURE(startTheProgram());
        }
        if (c().seed) {
            company->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(c().table)));
            company->exec(QString::fromLatin1(c().seed));
        }
        frm = open<TMaintenanceScreen>(c().code, c().make);
        ASSERT_TRUE(frm);
    }
    static const RecordScreen& c() { return Screens[std::get<0>(GetParam())]; }

    TVeltranaDBEdit* box(const char* name) const {
        return frm->findChild<TVeltranaDBEdit*>(QString::fromLatin1(name));
    }
    TVeltranaDBEdit* codeBox() const { return frm->Edits.first(); }
    // The record's text box: the code box where the code is its only one.
    TVeltranaDBEdit* textBox() const { return c().textBox ? box(c().textBox) : codeBox(); }
    // The code of the record `code` after `text` was typed into its text box.
    static QString codeAfter(const QString& code, const QString& text) {
        return c().textBox ? code : text;
    }
    // The stored text of record `code` (its code where that is its only box).
    QString stored(const QString& code) {
        return value(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                         .arg(QLatin1String(c().textColumn ? c().textColumn : c().codeColumn),
                              QLatin1String(c().table),
                              QLatin1String(c().codeColumn)),
                     {code})
            .toString();
    }
    int rows(const QString& where = QStringLiteral("1 = 1")) {
        return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                         .arg(QLatin1String(c().table), where))
            .toInt();
    }
    int rowsOf(const QString& code) {
        return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                         .arg(QLatin1String(c().table), QLatin1String(c().codeColumn)),
                     {code})
            .toInt();
    }
    // The first and the last code in the screen's order.
    QString firstCode() { return endCode("MIN"); }
    QString lastCode() { return endCode("MAX"); }
    QString endCode(const char* end) {
        return value(QStringLiteral("SELECT %1(%2) FROM %3")
                         .arg(QLatin1String(end), QLatin1String(c().codeColumn),
                              QLatin1String(c().table)))
            .toString()
            .trimmed();
    }
    // Add with the mouse, the code typed and Tab, the text typed and F7 with the cursor still
    // in its box (the text typed as the code where the code is the only box).
    void addByF7(const QString& code, const QString& text) {
        QTest::mouseClick(frm->AddBtn, Qt::LeftButton);
        ASSERT_EQ(state(), TMaintenanceScreen::State::Insert);
        ASSERT_TRUE(codeBox()->hasFocus());
        typeHere(c().textBox ? code : text);
        if (c().textBox) {
            key(Qt::Key_Tab);
            typeInto(textBox(), text);
        }
        key(Qt::Key_F7);
    }
};

std::string caseName(const ::testing::TestParamInfo<std::tuple<int, int, Opened>>& info) {
    return std::string(Screens[std::get<0>(info.param)].code) +
           (std::get<1>(info.param) == 2 ? "_fr" : "_en") +
           (std::get<2>(info.param) == Opened::FromTheProgram ? "_fromTheProgram" : "");
}

// A case of a screen of its own in one language.
std::string languageOf(const ::testing::TestParamInfo<int>& info) {
    return info.param == 2 ? "fr" : "en";
}

// A case of a screen of its own: its language, and how it was opened.
std::string languageAndOpening(const ::testing::TestParamInfo<std::tuple<int, Opened>>& info) {
    return std::string(std::get<0>(info.param) == 2 ? "fr" : "en") +
           (std::get<1>(info.param) == Opened::FromTheProgram ? "_fromTheProgram" : "");
}

// The place of screen `code` in the sweep's table.
int screenOf(const char* code) {
    for (int i = 0; i < int(std::size(Screens)); ++i)
        if (qstrcmp(Screens[i].code, code) == 0)
            return i;
    return -1;
}

} // namespace

TEST_P(RecordScreens, AddEditCancelMoveAndDeleteByMouseAndKeys) {
    const QString code = QString::fromLatin1(c().newCode);
    // Added by the Add button and F7, the cursor still in the text box.
    addByF7(code, "Typed last");
    EXPECT_EQ(state(), TMaintenanceScreen::State::Browse) << shown();
    EXPECT_EQ(stored(codeAfter(code, "Typed last")), "Typed last") << shown();

    // Edited (F6) and saved by the Save button, the cursor in the box until the click.
    key(Qt::Key_F6);
    ASSERT_EQ(state(), TMaintenanceScreen::State::Edit);
    if (!c().codeSearches && c().textBox) {
        EXPECT_FALSE(codeBox()->isEnabled()) << "a record's code is not changed in place";
    }
    typeInto(textBox(), "Edited");
    QTest::mouseClick(frm->SaveBtn, Qt::LeftButton);
    EXPECT_EQ(state(), TMaintenanceScreen::State::Browse) << shown();
    EXPECT_EQ(stored(codeAfter(code, "Edited")), "Edited") << shown();

    // Edited again, saved by F7, the cursor in the box.
    key(Qt::Key_F6);
    typeInto(textBox(), "Edited by F7");
    key(Qt::Key_F7);
    EXPECT_EQ(state(), TMaintenanceScreen::State::Browse) << shown();
    EXPECT_EQ(stored(codeAfter(code, "Edited by F7")), "Edited by F7") << shown();
    if (!c().textBox) {
        EXPECT_EQ(rowsOf("Edited"), 0) << "a renamed record is not kept twice";
    }

    // An edit cancelled leaves the record as stored, on the screen too.
    key(Qt::Key_F6);
    typeInto(textBox(), "Dropped");
    QTest::mouseClick(frm->CancelBtn, Qt::LeftButton);
    EXPECT_EQ(state(), TMaintenanceScreen::State::Browse);
    EXPECT_EQ(stored(codeAfter(code, "Edited by F7")), "Edited by F7");
    if (!c().textBox) {
        EXPECT_EQ(rowsOf("Dropped"), 0);
    }
    EXPECT_EQ(textBox()->text(), "Edited by F7");
    EXPECT_TRUE(messages->texts().isEmpty()) << shown();

    // A copy of the record shown, where the screen copies.
    if (frm->CopyBtn) {
        QTest::mouseClick(frm->CopyBtn, Qt::LeftButton);
        EXPECT_EQ(state(), TMaintenanceScreen::State::Insert);
        QTest::mouseClick(frm->CancelBtn, Qt::LeftButton);
    }

    // The records moved through by the keys, in code order.
    frm->activateWindow();
    const QString first = firstCode();
    key(Qt::Key_Home);
    EXPECT_EQ(codeBox()->text().trimmed(), first);
    key(Qt::Key_End);
    EXPECT_EQ(codeBox()->text().trimmed(), lastCode());
    key(Qt::Key_Home);
    key(Qt::Key_Down);
    EXPECT_NE(codeBox()->text().trimmed(), first);

    // A code typed in the code box that searches: a stored one is opened for editing, a
    // missing one is said.
    if (c().codeSearches) {
        typeInto(codeBox(), c().storedCode);
        key(Qt::Key_Tab);
        EXPECT_EQ(state(), TMaintenanceScreen::State::Edit);
        EXPECT_EQ(box(c().textBox)->text(), stored(c().storedCode));
        key(Qt::Key_F8);
        ASSERT_EQ(state(), TMaintenanceScreen::State::Browse);
        const qsizetype before = messages->texts().size();
        typeInto(codeBox(), "987654");
        key(Qt::Key_Tab);
        EXPECT_EQ(messages->texts().size(), before + 1) << "a missing code is said";
        EXPECT_EQ(state(), TMaintenanceScreen::State::Browse);
        EXPECT_EQ(rowsOf("987654"), 0);
    }

    // Deleted after the question.
    const int before = rows();
    key(Qt::Key_Home);
    messages->reply(QMessageBox::Ok);
    QTest::mouseClick(frm->DeleteBtn, Qt::LeftButton);
    EXPECT_EQ(rowsOf(first), 0) << shown();
    EXPECT_EQ(rows(), before - 1);
}

TEST_P(RecordScreens, AStoredCodeOrNoCodeIsRefusedAndWhatWasTypedKept) {
    // A stored code typed on a new record and F7 with the cursor in the code box: refused,
    // the addition kept as typed.
    QTest::mouseClick(frm->AddBtn, Qt::LeftButton);
    ASSERT_TRUE(codeBox()->hasFocus());
    typeHere(c().storedCode);
    const int before = rows();
    key(Qt::Key_F7);
    EXPECT_EQ(rowsOf(c().storedCode), 1);
    ASSERT_FALSE(messages->texts().isEmpty()) << "a stored code typed again is said";
    if (const QString said = c().duplicate(c().storedCode); !said.isEmpty()) {
        EXPECT_EQ(messages->texts().last(), said);
    }
    EXPECT_EQ(state(), c().storedCodeEdits ? TMaintenanceScreen::State::Edit
                                           : TMaintenanceScreen::State::Insert);
    EXPECT_EQ(codeBox()->text().trimmed(), c().storedCode);
    QTest::mouseClick(frm->CancelBtn, Qt::LeftButton);
    EXPECT_EQ(state(), TMaintenanceScreen::State::Browse);

    // A new record without a code: refused, said, nothing stored.
    messages->clear();
    QTest::mouseClick(frm->AddBtn, Qt::LeftButton);
    // A code that is also a search field keeps the cursor until it is typed.
    if (!c().codeSearches && c().textBox)
        typeInto(textBox(), "No code");
    key(Qt::Key_F7);
    if (c().noCode) {
        ASSERT_FALSE(messages->texts().isEmpty()) << "a record without a code is refused aloud";
        EXPECT_EQ(messages->texts().last(), c().noCode());
    }
    EXPECT_EQ(rows(), before);
    EXPECT_NE(state(), TMaintenanceScreen::State::Browse);
    key(Qt::Key_F8);
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 IS NULL")
                        .arg(QLatin1String(c().table), QLatin1String(c().codeColumn)))
                  .toInt(),
              0);
}

TEST_P(RecordScreens, BrowsingLooksAndActsReadOnly) {
    // A closed box looks closed where it shows no text, also after it had the cursor in an
    // edit, and unlike an open one.
    TVeltranaDBEdit* text = nullptr; // the first box closed while browsing, open in an edit
    for (TVeltranaDBEdit* e : frm->Edits)
        if (!text && !e->isEnabled() && e != codeBox())
            text = e;
    if (!text)
        text = textBox();
    const auto blankOf = [](QWidget* w) {
        return w->grab().toImage().pixelColor(w->width() - 6, w->height() / 2).name().toStdString();
    };
    key(Qt::Key_F6);
    ASSERT_TRUE(text->isEnabled()) << text->objectName().toStdString();
    QTest::mouseClick(text, Qt::LeftButton);
    ASSERT_TRUE(text->hasFocus());
    key(Qt::Key_F8);
    ASSERT_EQ(state(), TMaintenanceScreen::State::Browse);
    ASSERT_FALSE(text->isEnabled());
    const std::string closed = blankOf(text);
    key(Qt::Key_F6);
    ASSERT_TRUE(text->isEnabled());
    frm->SaveBtn->setFocus(); // the open box without the cursor's colour
    EXPECT_NE(blankOf(text), closed) << "a closed box looks like an open one";
    key(Qt::Key_F8);

    // A click on a closed box and typing change nothing: the code box does not take the keys.
    const QString code = codeBox()->text();
    const QString shownText = text->text();
    const int before = rows();
    QTest::mouseClick(text, Qt::LeftButton);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClicks(focus && focus->window() == window ? focus : window, "Typed");
    EXPECT_EQ(state(), TMaintenanceScreen::State::Browse);
    EXPECT_EQ(codeBox()->text(), code);
    EXPECT_EQ(text->text(), shownText);
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(messages->texts().isEmpty()) << shown();
    // The keys of browsing still move through the records.
    key(Qt::Key_End);
    EXPECT_EQ(codeBox()->text().trimmed(), lastCode());
}

INSTANTIATE_TEST_SUITE_P(EveryRecordScreen, RecordScreens,
                         ::testing::Combine(::testing::Range(0, int(std::size(Screens))),
                                            ::testing::Values(1, 2),
                                            ::testing::Values(Opened::Directly)),
                         caseName);
// A screen of each base opened as a user opens it, from the desktop's tree of the started
// program: a code table (couriers) and a record screen of its own (salesreps).
INSTANTIATE_TEST_SUITE_P(OpenedFromTheProgram, RecordScreens,
                         ::testing::Combine(::testing::Values(screenOf("fa25"),
                                                              screenOf("ar02")),
                                            ::testing::Values(1, 2),
                                            ::testing::Values(Opened::FromTheProgram)),
                         caseName);

// The companies of the installation, swept like the other record screens: a company's
// number is typed only while adding, a stored number typed there opens that company, and
// a company goes with its database after a second question.
class CompaniesSweep : public RecordScreenSteps, public ::testing::WithParamInterface<int> {
protected:
    CompaniesSweep() : RecordScreenSteps(GetParam()) {}
    void SetUp() override {
        test::addFirstCompanyRow(installation.systemConnection());
        mcomp = new Tmcomp_frm();
        // The default-data dialog answered with its first choice, the default data.
        mcomp->chooseData = [](CompanyCreation&) {};
        frm = open(mcomp);
    }
    QString stored(int company, const char* column) {
        return system
            ->scalar(QStringLiteral("SELECT %1 FROM comp WHERE Comp_Code = ?")
                        .arg(QLatin1String(column)),
                    {company})
            .toString()
            .trimmed();
    }
    int companies() { return system->scalar("SELECT COUNT(*) FROM comp").toInt(); }
    QString said(int line) { return mcomp->message(line); }

    Tmcomp_frm* mcomp = nullptr;
};

TEST_P(CompaniesSweep, AddEditCancelMoveRefuseAndDeleteByMouseAndKeys) {
    using State = TMaintenanceScreen::State;
    // Added by the Add button: the number typed and Tab, the name typed and F7 with the
    // cursor still in its box.
    click(mcomp->btnAdd);
    ASSERT_EQ(state(), State::Insert);
    ASSERT_TRUE(mcomp->DBEdit1->hasFocus());
    typeHere("2");
    key(Qt::Key_Tab);
    ASSERT_TRUE(mcomp->DBEdit2->hasFocus()) << shown();
    typeHere("Second company");
    key(Qt::Key_F7);
    EXPECT_EQ(state(), State::Browse) << shown();
    EXPECT_EQ(stored(2, "Comp_Name"), "Second company") << shown();
    EXPECT_EQ(mcomp->shownCompany(), 2);
    EXPECT_TRUE(Connection::catalogExists(installation.companyConnection(2)));

    // Edited (F6) and saved by the Save button, the cursor in the address until the click.
    key(Qt::Key_F6);
    ASSERT_EQ(state(), State::Edit);
    EXPECT_FALSE(mcomp->DBEdit1->isEnabled()) << "a company's number is not changed";
    typeInto(mcomp->DBEdit3, "12 Main Street");
    click(mcomp->btnSave);
    EXPECT_EQ(state(), State::Browse) << shown();
    EXPECT_EQ(stored(2, "Comp_Adr1"), "12 Main Street");
    EXPECT_EQ(stored(2, "Comp_Name"), "Second company");

    // Edited again, saved by F7 with the cursor in the name.
    key(Qt::Key_F6);
    typeInto(mcomp->DBEdit2, "Second company Ltd");
    key(Qt::Key_F7);
    EXPECT_EQ(state(), State::Browse) << shown();
    EXPECT_EQ(stored(2, "Comp_Name"), "Second company Ltd");

    // An edit cancelled leaves the company as stored, on the screen too.
    key(Qt::Key_F6);
    typeInto(mcomp->DBEdit2, "Dropped");
    click(mcomp->btnCancel);
    EXPECT_EQ(state(), State::Browse);
    EXPECT_EQ(stored(2, "Comp_Name"), "Second company Ltd");
    EXPECT_EQ(mcomp->DBEdit2->text(), "Second company Ltd");
    EXPECT_TRUE(messages->texts().isEmpty()) << shown();

    // The companies moved through by the keys, in number order.
    mcomp->activateWindow();
    key(Qt::Key_Home);
    EXPECT_EQ(mcomp->shownCompany(), 1);
    EXPECT_EQ(mcomp->DBEdit1->text().trimmed(), "1");
    EXPECT_EQ(mcomp->DBEdit2->text(), "First");
    key(Qt::Key_End);
    EXPECT_EQ(mcomp->shownCompany(), 2);
    EXPECT_EQ(mcomp->DBEdit1->text().trimmed(), "2");

    // A stored number typed while adding opens that company for editing; a number that
    // names no folder is refused where it was typed.
    click(mcomp->btnAdd);
    typeHere("1");
    key(Qt::Key_Tab);
    EXPECT_EQ(state(), State::Edit) << shown();
    EXPECT_EQ(mcomp->shownCompany(), 1);
    EXPECT_EQ(mcomp->DBEdit2->text(), "First");
    key(Qt::Key_F8);
    ASSERT_EQ(state(), State::Browse);
    click(mcomp->btnAdd);
    typeHere("0");
    key(Qt::Key_Tab);
    EXPECT_EQ(messages->texts().value(messages->texts().size() - 1), said(5)) << shown();
    EXPECT_EQ(state(), State::Insert);
    EXPECT_TRUE(mcomp->DBEdit1->hasFocus());
    click(mcomp->btnCancel);
    EXPECT_EQ(state(), State::Browse);
    EXPECT_EQ(companies(), 2);

    // A name emptied: refused aloud, nothing changed.
    key(Qt::Key_End);
    key(Qt::Key_F6);
    typeInto(mcomp->DBEdit2, "");
    messages->clear();
    key(Qt::Key_F7);
    EXPECT_EQ(messages->texts(), QStringList{said(0)});
    EXPECT_EQ(state(), State::Edit);
    EXPECT_EQ(stored(2, "Comp_Name"), "Second company Ltd");
    key(Qt::Key_F8);

    // Company 1 is kept; the second goes with its database after both questions.
    key(Qt::Key_Home);
    messages->clear();
    messages->reply(QMessageBox::Ok);
    click(mcomp->btnDelete);
    EXPECT_EQ(messages->texts().value(messages->texts().size() - 1), said(1)) << shown();
    EXPECT_EQ(companies(), 2);
    key(Qt::Key_End);
    messages->reply(QMessageBox::Ok);
    messages->reply(QMessageBox::Ok);
    click(mcomp->btnDelete);
    EXPECT_EQ(companies(), 1) << shown();
    EXPECT_TRUE(stored(2, "Comp_Name").isEmpty());
    EXPECT_FALSE(Connection::catalogExists(installation.companyConnection(2)));
    EXPECT_EQ(mcomp->shownCompany(), 1);
}

INSTANTIATE_TEST_SUITE_P(EnglishAndFrench, CompaniesSweep, ::testing::Values(1, 2),
                         languageOf);

// The budgets, a record screen of their own: a budget opened or made by its name, its lines
// moved through account by account, a line written by Save, Previous, Next, Change and by
// closing the window with the cursor still in an amount, a budget deleted after the question.
class BudgetsSweep : public RecordScreenSteps,
                     public ::testing::WithParamInterface<std::tuple<int, Opened>> {
protected:
    BudgetsSweep() : RecordScreenSteps(std::get<0>(GetParam()), std::get<1>(GetParam())) {}
    void SetUp() override {
        if (opened == Opened::FromTheProgram) {
            ASSERT_NO_FATAL_FAILURE(startTheProgram());
        }
        first = value("SELECT MIN(Glm_account) FROM glm").toInt();
        second = value("SELECT MIN(Glm_account) FROM glm WHERE Glm_account > ?", {first}).toInt();
        gl20 = openBudgets();
        ASSERT_TRUE(gl20);
    }
    ledger::Tgl20_frm* openBudgets() {
        return open<ledger::Tgl20_frm>("gl20", [] { return new ledger::Tgl20_frm(); });
    }
    // The Create Budget dialog answered with the first two accounts and no base amounts.
    void answerCreate() {
        dialogs.answer([this](QDialog& d) {
            auto& create = static_cast<ledger::Tgl20_frm1&>(d);
            create.from_accnt->SetText(QString::number(first));
            create.to_accnt->SetText(QString::number(second));
            create.RadioGroup1->setItemIndex(4); // None
            create.Button1->click();
            return d.result();
        });
    }
    // The budget's name typed and opened with the Open button.
    void openBudget(const QString& name) {
        typeInto(gl20->Budget_name, name);
        click(gl20->Load_budget);
    }
    QString amount(const char* budget, int account, int period) {
        return Currency::fromVariant(
                   value(QStringLiteral("SELECT Budgetd_period%1 FROM budgetd WHERE "
                                        "Budgetd_name = ? AND Budgetd_account = ?")
                             .arg(period),
                         {QString::fromUtf8(budget), account}))
            .toString(2);
    }
    int budgets() { return value("SELECT COUNT(*) FROM budgeth").toInt(); }
    int lines() { return value("SELECT COUNT(*) FROM budgetd").toInt(); }

    ledger::Tgl20_frm* gl20 = nullptr;
    int first = 0, second = 0;
};

TEST_P(BudgetsSweep, MadeTypedMovedThroughSearchedAndDeletedByMouseAndKeys) {
    ASSERT_GT(second, first) << "the chart has two accounts";
    // A name that is required: nothing opens without one.
    ASSERT_TRUE(gl20->Budget_name->hasFocus());
    EXPECT_FALSE(gl20->Load_budget->isEnabled());

    // A new name makes the budget through the Create Budget dialog; its first line opens
    // with the cursor in the first period.
    answerCreate();
    openBudget("Plan 2027");
    ASSERT_TRUE(gl20->budgetOpen()) << shown();
    EXPECT_EQ(budgets(), 1);
    const qsizetype asked = dialogs.shown().size();
    EXPECT_EQ(gl20->Edit_account->text().trimmed(), QString::number(first));
    ASSERT_TRUE(gl20->periodEdits[0]->hasFocus());

    // Amounts typed, Save clicked with the cursor still in the second period.
    typeHere("100");
    typeInto(gl20->periodEdits[1], "200");
    click(gl20->Button1);
    EXPECT_EQ(amount("Plan 2027", first, 1), "100.00") << shown();
    EXPECT_EQ(amount("Plan 2027", first, 2), "200.00") << shown();

    // An amount with cents as the session's language writes it.
    typeInto(gl20->periodEdits[5], language == 2 ? "12,50" : "12.50");
    click(gl20->Button1);
    EXPECT_EQ(amount("Plan 2027", first, 6), "12.50") << shown();
    typeInto(gl20->periodEdits[5], "0");

    // Next and Previous write the line the cursor is in.
    typeInto(gl20->periodEdits[2], "30");
    click(gl20->Next);
    EXPECT_EQ(amount("Plan 2027", first, 3), "30.00");
    EXPECT_EQ(gl20->Edit_account->text().trimmed(), QString::number(second));
    typeInto(gl20->periodEdits[0], "50");
    click(gl20->Previous);
    EXPECT_EQ(amount("Plan 2027", second, 1), "50.00");
    EXPECT_EQ(gl20->Edit_account->text().trimmed(), QString::number(first));

    // Change writes the line the cursor is in and closes the budget.
    typeInto(gl20->periodEdits[3], "40");
    click(gl20->save_budget);
    EXPECT_EQ(amount("Plan 2027", first, 4), "40.00");
    EXPECT_FALSE(gl20->budgetOpen());
    EXPECT_TRUE(gl20->Budget_name->text().isEmpty());
    EXPECT_TRUE(gl20->Budget_name->hasFocus());

    // A stored name opens its budget without a question, its amounts shown.
    openBudget("plan 2027");
    ASSERT_TRUE(gl20->budgetOpen());
    EXPECT_EQ(dialogs.shown().size(), asked) << "no second budget made";
    EXPECT_EQ(typedAmount(gl20->periodEdits[0]->text()).toString(2), "100.00")
        << gl20->periodEdits[0]->text().toStdString();
    EXPECT_EQ(gl20->amount->Text(), formatAmount(Currency::fromUnits(370)));
    click(gl20->save_budget);

    // A missing name asks to make it; refused, nothing is made and the name keeps the cursor.
    dialogs.answer([](QDialog&) { return int(QDialog::Rejected); });
    openBudget("Nothing");
    EXPECT_FALSE(gl20->budgetOpen());
    EXPECT_EQ(budgets(), 1);
    EXPECT_TRUE(gl20->Budget_name->hasFocus());

    // An amount still in its box when the window closes is written.
    openBudget("Plan 2027");
    ASSERT_TRUE(gl20->budgetOpen());
    typeInto(gl20->periodEdits[4], "5");
    gl20->close();
    EXPECT_EQ(amount("Plan 2027", first, 5), "5.00");
    EXPECT_EQ(lines(), 2);

    // Deleted after the question, with its lines.
    test::letEventsRun();
    gl20 = openBudgets();
    ASSERT_TRUE(gl20);
    openBudget("Plan 2027");
    ASSERT_TRUE(gl20->budgetOpen());
    messages->reply(QMessageBox::Yes);
    click(gl20->Delete_budget);
    EXPECT_EQ(budgets(), 0) << shown();
    EXPECT_EQ(lines(), 0);
    EXPECT_FALSE(gl20->budgetOpen());
}

INSTANTIATE_TEST_SUITE_P(EnglishAndFrench, BudgetsSweep,
                         ::testing::Combine(::testing::Values(1, 2),
                                            ::testing::Values(Opened::Directly,
                                                              Opened::FromTheProgram)),
                         languageAndOpening);

// The company parameters, the one record of the company's settings: a text typed and saved by
// F7 and by the Save button with the cursor still in its box (both close the screen), an edit
// cancelled by F8, a number field holding text refused where it was typed.
class CompanyParametersSweep : public RecordScreenSteps,
                               public ::testing::WithParamInterface<std::tuple<int, Opened>> {
protected:
    CompanyParametersSweep()
        : RecordScreenSteps(std::get<0>(GetParam()), std::get<1>(GetParam())) {}
    void SetUp() override {
        if (opened == Opened::FromTheProgram) {
            ASSERT_NO_FATAL_FAILURE(startTheProgram());
        } else {
            test::addFirstCompanyRow(installation.systemConnection());
        }
    }
    Tut02_frm* openParameters() {
        owned.reset(); // a screen the test made and closed
        test::letEventsRun();
        ut02 = open<Tut02_frm>("ut02", [this] {
            return new Tut02_frm(*company, *system, ModuleLink, installation.settingsPath());
        });
        return ut02;
    }
    // The box of `column` clicked, on its page brought forward by a click on its tab.
    void typeIntoField(const char* column, const QString& text) {
        TVeltranaDBEdit* edit = ut02->editOf(QString::fromLatin1(column));
        ASSERT_TRUE(edit) << column;
        QWidget* page = edit;
        while (page && ut02->PageControl1->indexOf(page) < 0)
            page = page->parentWidget();
        ASSERT_TRUE(page) << column;
        QTabBar* tabs = ut02->PageControl1->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, {},
                          tabs->tabRect(ut02->PageControl1->indexOf(page)).center());
        ASSERT_EQ(ut02->PageControl1->currentWidget(), page);
        typeInto(edit, text);
    }
    QString stored(const char* column) {
        return value(QStringLiteral("SELECT %1 FROM ctrl").arg(QLatin1String(column)))
            .toString()
            .trimmed();
    }

    Tut02_frm* ut02 = nullptr;
};

TEST_P(CompanyParametersSweep, TypedSavedByF7AndButtonCancelledAndRefusedByMouseAndKeys) {
    // F7 with the cursor still in the box saves what it holds and closes the screen.
    ASSERT_TRUE(openParameters());
    typeIntoField("Ctrl_pl_name2", "Wholesale");
    key(Qt::Key_F7);
    test::letEventsRun();
    EXPECT_EQ(stored("Ctrl_pl_name2"), "Wholesale") << shown();
    EXPECT_TRUE(messages->texts().isEmpty()) << shown();

    // The Save button clicked with the cursor in the box.
    ASSERT_TRUE(openParameters());
    EXPECT_EQ(ut02->editOf("Ctrl_pl_name2")->text().trimmed(), "Wholesale");
    typeIntoField("Ctrl_pl_name3", "Retail");
    click(ut02->btnSave);
    test::letEventsRun();
    EXPECT_EQ(stored("Ctrl_pl_name3"), "Retail") << shown();

    // F8 drops what was typed.
    ASSERT_TRUE(openParameters());
    typeIntoField("Ctrl_pl_name2", "Dropped");
    key(Qt::Key_F8);
    test::letEventsRun();
    EXPECT_EQ(stored("Ctrl_pl_name2"), "Wholesale") << shown();

    // Text in a number box, F7 with the cursor there: refused aloud, nothing written, the
    // screen open with what was typed.
    ASSERT_TRUE(openParameters());
    const QString invoice = stored("Ctrl_fa_invoice");
    typeIntoField("Ctrl_pl_name2", "Not saved");
    typeIntoField("Ctrl_fa_invoice", "12a");
    messages->clear();
    key(Qt::Key_F7);
    test::letEventsRun();
    ASSERT_EQ(messages->texts().size(), 1) << shown();
    EXPECT_TRUE(messages->texts()[0].contains("12a")) << shown();
    EXPECT_EQ(stored("Ctrl_fa_invoice"), invoice);
    EXPECT_EQ(stored("Ctrl_pl_name2"), "Wholesale");
    ASSERT_TRUE(ut02->isVisible());
    EXPECT_EQ(ut02->editOf("Ctrl_fa_invoice")->text(), "12a");
    typeIntoField("Ctrl_fa_invoice", "120");
    key(Qt::Key_F7);
    test::letEventsRun();
    EXPECT_EQ(stored("Ctrl_fa_invoice"), "120") << shown();
    EXPECT_EQ(stored("Ctrl_pl_name2"), "Not saved");
}

INSTANTIATE_TEST_SUITE_P(EnglishAndFrench, CompanyParametersSweep,
                         ::testing::Combine(::testing::Values(1, 2),
                                            ::testing::Values(Opened::Directly,
                                                              Opened::FromTheProgram)),
                         languageAndOpening);

// The steps of the sweep on the named formats of a document, kept in its format registry.
class FormatRecordSteps : public RecordScreenSteps {
protected:
    explicit FormatRecordSteps(int language)
        : RecordScreenSteps(language, Opened::FromTheProgram) {}
    virtual QString registry() const = 0;
    int numberOf(const QString& name) {
        return value(QStringLiteral("SELECT Number FROM %1 WHERE Name = ?").arg(registry()),
                     {name})
            .toInt();
    }
    int formats() {
        return value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(registry())).toInt();
    }
};

// The layouts' records: the invoice formats of the layouts window, opened from the tree of
// the started program. A format is made by Create as a copy of another, refused without a
// name or under a stored one, dropped by Cancel, and deleted after the question; the
// default format is kept.
class LayoutsSweep : public FormatRecordSteps, public ::testing::WithParamInterface<int> {
protected:
    LayoutsSweep() : FormatRecordSteps(GetParam()) {}
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startTheProgram());
        ut11 = open<layouts::TSelForm_frm>("ut11", {});
        ASSERT_TRUE(ut11);
    }
    // A format made with Create: its name typed, the format it copies chosen, OK clicked
    // with the cursor still in the name.
    void create(const QString& name, const QString& copyFrom) {
        click(ut11->CreateBtn);
        ASSERT_TRUE(ut11->Panel1->isVisible());
        ASSERT_TRUE(ut11->Edit1->hasFocus());
        if (!copyFrom.isEmpty())
            ut11->Formats->setCurrentIndex(ut11->Formats->findText(copyFrom));
        ut11->Edit1->setFocus();
        typeHere(name);
        click(ut11->OKBtn);
    }
    // The rows of the element table of format `number`.
    int elements(int number) {
        return value(QStringLiteral("SELECT COUNT(*) FROM %1")
                         .arg(layouts::formatTableNames(layouts::invoiceFormats(1), number)
                                  .first()))
            .toInt();
    }
    QString registry() const override { return layouts::invoiceFormats(1).family.registry; }
    QStringList listed() {
        QStringList names;
        for (int i = 0; i < ut11->DBGrid1->count(); ++i)
            names << ut11->DBGrid1->item(i)->text();
        return names;
    }

    layouts::TSelForm_frm* ut11 = nullptr;
};

TEST_P(LayoutsSweep, FormatsMadeCopiedRefusedCancelledAndDeletedByMouseAndKeys) {
    ASSERT_EQ(formats(), 1) << "the default format";
    const QString byDefault = listed().value(0);
    EXPECT_EQ(byDefault, language == 2 ? QString::fromUtf8("Défaut") : QStringLiteral("Default"));

    // A format made from the default, then a second as a copy of the first.
    create("Counter", {});
    EXPECT_FALSE(ut11->Panel1->isVisible()) << shown();
    const int counter = numberOf("Counter");
    ASSERT_GT(counter, 1) << shown();
    EXPECT_EQ(elements(counter), elements(1));
    EXPECT_EQ(ut11->DBGrid1->currentItem()->text(), "Counter");
    create("Counter copy", "Counter");
    const int copy = numberOf("Counter copy");
    ASSERT_GT(copy, counter) << shown();
    EXPECT_EQ(elements(copy), elements(counter));
    EXPECT_EQ(listed(), (QStringList{byDefault, "Counter", "Counter copy"}));
    EXPECT_TRUE(messages->texts().isEmpty()) << shown();

    // Cancel drops the name typed.
    click(ut11->CreateBtn);
    typeHere("Dropped");
    click(ut11->CancelBtn);
    EXPECT_FALSE(ut11->Panel1->isVisible());
    EXPECT_EQ(formats(), 3);

    // Without a name, or under a stored one: refused aloud, the name kept for a change.
    create("", {});
    EXPECT_EQ(messages->texts().value(messages->texts().size() - 1),
              msg("layouts.formatNameEmpty"));
    EXPECT_TRUE(ut11->Panel1->isVisible());
    click(ut11->CancelBtn);
    create(" counter copy ", {});
    EXPECT_EQ(messages->texts().value(messages->texts().size() - 1),
              msg("layouts.formatNameExists"));
    EXPECT_EQ(formats(), 3) << "a name is stored once";
    EXPECT_TRUE(ut11->Panel1->isVisible());
    EXPECT_EQ(ut11->Edit1->text(), " counter copy ");
    click(ut11->CancelBtn);

    // The formats moved through by the keys.
    ut11->DBGrid1->setFocus();
    key(Qt::Key_Home);
    EXPECT_EQ(ut11->DBGrid1->currentRow(), 0);
    key(Qt::Key_End);
    EXPECT_EQ(ut11->DBGrid1->currentItem()->text(), "Counter copy");

    // Deleted after the question, with its tables; the default is kept.
    messages->clear();
    messages->reply(QMessageBox::Yes);
    click(ut11->DeleteBtn);
    EXPECT_EQ(numberOf("Counter copy"), 0) << shown();
    EXPECT_FALSE(company->tableExists(
        layouts::formatTableNames(layouts::invoiceFormats(1), copy).first()));
    EXPECT_EQ(listed(), (QStringList{byDefault, "Counter"}));
    ut11->DBGrid1->setFocus();
    key(Qt::Key_Home);
    messages->clear();
    click(ut11->DeleteBtn);
    EXPECT_EQ(messages->texts(), QStringList{msg("layouts.defaultFormatKept")});
    EXPECT_EQ(formats(), 2);
}

INSTANTIATE_TEST_SUITE_P(EnglishAndFrench, LayoutsSweep, ::testing::Values(1, 2),
                         languageOf);

// The label layouts' record: the product labels' format, kept when the window closes with
// "Save the label format" ticked, the cursor still in a sheet box; lengths typed as the
// session's language writes them.
class LabelLayoutsSweep : public RecordScreenSteps, public ::testing::WithParamInterface<int> {
protected:
    LabelLayoutsSweep() : RecordScreenSteps(GetParam(), Opened::FromTheProgram) {}
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startTheProgram()); }
    layouts::Tiv11_frm* openLabels() {
        test::letEventsRun();
        return open<layouts::Tiv11_frm>("iv11", {});
    }
    QString decimal(const char* english) const {
        return language == 2 ? QString::fromLatin1(english).replace('.', ',')
                             : QString::fromLatin1(english);
    }
    static double number(const QString& text) { return QLocale::c().toDouble(text); }
};

TEST_P(LabelLayoutsSweep, TheFormatIsKeptWithWhatTheBoxesHoldAtClosing) {
    auto* iv11 = openLabels();
    ASSERT_TRUE(iv11);
    typeInto(iv11->edtHeight, decimal("1.5"));
    typeInto(iv11->edtAcross, "3");
    if (!iv11->SaveFormat->isChecked())
        click(iv11->SaveFormat);
    ASSERT_TRUE(iv11->SaveFormat->isChecked());
    typeInto(iv11->edtWidth, decimal("2.75"));
    iv11->close(); // the cursor still in the width
    test::letEventsRun();
    EXPECT_TRUE(messages->texts().isEmpty()) << shown();
    const layouts::LabelSheetSettings saved =
        layouts::loadLabelFormat(*company, layouts::LabelFamily::Inventory).sheet;
    EXPECT_EQ(number(saved.height), 1.5) << saved.height.toStdString();
    EXPECT_EQ(number(saved.width), 2.75) << saved.width.toStdString();
    EXPECT_EQ(saved.across, "3");

    // Opened again, the boxes show the format kept; a length beyond the page is brought
    // back to it and said.
    iv11 = openLabels();
    ASSERT_TRUE(iv11);
    EXPECT_EQ(number(iv11->edtHeight->text()), 1.5) << iv11->edtHeight->text().toStdString();
    EXPECT_EQ(number(iv11->edtWidth->text()), 2.75);
    typeInto(iv11->edtHeight, "40");
    key(Qt::Key_Tab);
    EXPECT_EQ(messages->texts().size(), 1) << shown();
    EXPECT_EQ(number(iv11->edtHeight->text()), 11.0);
}

INSTANTIATE_TEST_SUITE_P(EnglishAndFrench, LabelLayoutsSweep, ::testing::Values(1, 2),
                         languageOf);

// The format records of the statement, cheque and purchase-order designers: the format chooser
// each shows as it opens from the tree of the started program, driven as a user drives it. A
// format is made from the default and a second after it, refused without a name or under a
// stored one, dropped by Cancel, chosen by the keys, and deleted after the question; the
// default format is kept. The list follows the registry, also where another workstation made a
// format meanwhile; the designer opens on the format chosen and writes to its tables.
namespace {

struct DesignedFormats {
    const char* code;
    layouts::FormatDocument (*formats)();
    int deleteLine, keptLine; // the designer's lines of the delete question and refusal
};

const DesignedFormats Designers[] = {
    {"ut09", layouts::statementFormats, 1, 2},
    {"ut10", layouts::chequeFormats, 13, 14},
    {"ut12", layouts::purchaseOrderFormats, 1, 2},
};

std::string designerCase(const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
    return std::string(Designers[std::get<0>(info.param)].code) +
           (std::get<1>(info.param) == 2 ? "_fr" : "_en");
}

} // namespace

class FormatChoosersSweep : public FormatRecordSteps,
                            public ::testing::WithParamInterface<std::tuple<int, int>> {
protected:
    FormatChoosersSweep() : FormatRecordSteps(std::get<1>(GetParam())) {}
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startTheProgram()); }
    static const DesignedFormats& d() { return Designers[std::get<0>(GetParam())]; }
    static layouts::FormatDocument document() { return d().formats(); }

    // The designer chosen in the desktop's tree; its chooser, shown as to a user, is found as
    // the window on top and `work` done on it there.
    layouts::TLayoutDesigner* openDesigner(
        const std::function<void(layouts::TFormatChooser&)>& work) {
        dialogs.showNext();
        bool worked = false;
        auto tries = std::make_shared<int>(0);
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [&, tries, poll] {
            auto* chooser =
                qobject_cast<layouts::TFormatChooser*>(QApplication::activeModalWidget());
            if (!chooser || !chooser->isVisible()) {
                if (++*tries < 250)
                    QTimer::singleShot(20, *poll);
                return;
            }
            worked = true;
            QApplication::setActiveWindow(chooser);
            EXPECT_TRUE(QTest::qWaitForWindowActive(chooser));
            EXPECT_TRUE(chooser->screen()->availableGeometry().contains(
                chooser->frameGeometry()));
            work(*chooser);
            if (chooser->isVisible()) {
                ADD_FAILURE() << "the chooser was left open";
                chooser->reject();
            }
        };
        QTimer::singleShot(0, *poll);
        auto* designer = test::openFromTheTree<layouts::TLayoutDesigner>(d().code, [this] {
            return messages->texts().join(QStringLiteral(" | "));
        });
        EXPECT_TRUE(worked) << "no format chooser shown";
        return designer;
    }
    // A format made with Create: its name typed, OK of the panel clicked.
    void create(layouts::TFormatChooser& chooser, const QString& name) {
        click(chooser.btnCreate);
        ASSERT_TRUE(chooser.Panel1->isVisible());
        ASSERT_TRUE(chooser.Edit1->hasFocus());
        EXPECT_FALSE(chooser.btnOk->isEnabled());
        EXPECT_FALSE(chooser.btnCreate->isEnabled());
        QTest::keyClicks(chooser.Edit1, name);
        click(chooser.btnPanelOk);
    }
    static QStringList listed(const layouts::TFormatChooser& chooser) {
        QStringList names;
        for (int i = 0; i < chooser.cbxFormat->count(); ++i)
            names << chooser.cbxFormat->itemText(i);
        return names;
    }
    QString registry() const override { return document().family.registry; }
    // The rows of the tables of format `number`, each table's count in turn.
    QList<int> rowsOf(int number) {
        QList<int> counts;
        for (const QString& table : layouts::formatTableNames(document(), number))
            counts << (company->tableExists(table)
                           ? value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt()
                           : -1);
        return counts;
    }
    // The elements of format `number` whose text is `text`.
    int elementsSaying(int number, const QString& text) {
        const layouts::LayoutTables tables =
            layouts::layoutTables(document().family, number <= 1 ? 0 : number);
        return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2field = ?")
                         .arg(tables.elements, tables.elementPrefix),
                     {text})
            .toInt();
    }
    QString lastSaid() { return messages->texts().value(messages->texts().size() - 1); }
};

TEST_P(FormatChoosersSweep, FormatsMadeRefusedCancelledChosenAndDeletedByMouseAndKeys) {
    const QList<int> byDefault = rowsOf(1);
    int spring = 0, summer = 0, winter = 0;
    QString defaultName, deleteQuestion, keptRefusal;
    auto* designer = openDesigner([&](layouts::TFormatChooser& chooser) {
        // The registry's default format, made as the chooser opens.
        ASSERT_EQ(formats(), 1);
        defaultName = listed(chooser).value(0);
        EXPECT_EQ(defaultName,
                  language == 2 ? QString::fromUtf8("Défaut") : QStringLiteral("Default"));
        EXPECT_EQ(chooser.btnCreate->text(),
                  language == 2 ? QString::fromUtf8("Créer") : QStringLiteral("Create"));

        // Meanwhile another workstation makes a format of its own.
        spring = layouts::createFormat(*company, document(), "Spring", 1,
                                       {ModuleLink.pgmdrive + QStringLiteral("/sql"),
                                        ModuleLink.comp,
                                        companyFolder(MainLink.drive, ModuleLink.comp)});

        // A format made from the default, then a second one; the list shows the registry.
        create(chooser, "Summer");
        EXPECT_EQ(messages->texts(), QStringList{msg("layouts.formatCreated")});
        EXPECT_FALSE(chooser.Panel1->isVisible());
        EXPECT_TRUE(chooser.btnOk->isEnabled());
        summer = numberOf("Summer");
        ASSERT_GT(summer, 1) << shown();
        EXPECT_EQ(rowsOf(summer), byDefault);
        create(chooser, "Winter");
        winter = numberOf("Winter");
        ASSERT_GT(winter, summer) << shown();
        EXPECT_EQ(rowsOf(winter), byDefault);
        EXPECT_EQ(listed(chooser), (QStringList{defaultName, "Spring", "Summer", "Winter"}));

        // Cancel drops the name typed.
        click(chooser.btnCreate);
        QTest::keyClicks(chooser.Edit1, "Dropped");
        test::saveShot(chooser, QStringLiteral("%1_chooser_%2")
                                    .arg(QLatin1String(d().code), language == 2 ? "fr" : "en"));
        click(chooser.btnCancel);
        EXPECT_FALSE(chooser.Panel1->isVisible());
        EXPECT_TRUE(chooser.btnCreate->isEnabled());
        EXPECT_EQ(formats(), 4);

        // Without a name, or a stored one between blanks: refused aloud, the panel kept open
        // with what was typed.
        messages->clear();
        create(chooser, "");
        EXPECT_EQ(messages->texts(), QStringList{msg("layouts.formatNameEmpty")});
        EXPECT_TRUE(chooser.Panel1->isVisible());
        click(chooser.btnCancel);
        create(chooser, " summer ");
        EXPECT_EQ(lastSaid(), msg("layouts.formatNameExists"));
        EXPECT_TRUE(chooser.Panel1->isVisible());
        EXPECT_EQ(chooser.Edit1->text(), " summer ");
        click(chooser.btnCancel);
        EXPECT_EQ(formats(), 4) << "a name is stored once";
        EXPECT_EQ(listed(chooser).size(), 4);

        // The formats moved through by the keys.
        chooser.cbxFormat->setFocus();
        QTest::keyClick(chooser.cbxFormat, Qt::Key_End);
        EXPECT_EQ(chooser.cbxFormat->currentText(), "Winter");
        QTest::keyClick(chooser.cbxFormat, Qt::Key_Home);
        EXPECT_EQ(chooser.cbxFormat->currentText(), defaultName);

        // The default is kept; Winter goes with its tables after the question.
        messages->clear();
        click(chooser.btnDelete);
        ASSERT_EQ(messages->texts().size(), 1);
        keptRefusal = messages->texts().value(0);
        EXPECT_EQ(formats(), 4);
        QTest::keyClick(chooser.cbxFormat, Qt::Key_End);
        messages->clear();
        messages->reply(QMessageBox::Yes);
        click(chooser.btnDelete);
        deleteQuestion = messages->texts().value(0);
        EXPECT_EQ(numberOf("Winter"), 0) << shown();
        EXPECT_EQ(rowsOf(winter), (QList<int>(byDefault.size(), -1)));
        EXPECT_EQ(listed(chooser), (QStringList{defaultName, "Spring", "Summer"}));
        EXPECT_EQ(rowsOf(spring), byDefault);

        // Summer chosen and opened.
        QTest::keyClick(chooser.cbxFormat, Qt::Key_End);
        EXPECT_EQ(chooser.cbxFormat->currentText(), "Summer");
        click(chooser.btnOk);
    });
    ASSERT_TRUE(designer) << shown();
    EXPECT_TRUE(dialogs.shown().contains(designer->Chooser->objectName()));
    EXPECT_EQ(keptRefusal, designer->message(d().keptLine));
    EXPECT_EQ(deleteQuestion, designer->message(d().deleteLine));
    EXPECT_FALSE(keptRefusal.isEmpty());
    ASSERT_EQ(designer->formatNumber(), summer);

    // A label added by the section's menu is written to Summer's tables as the designer closes;
    // the default format stays as it was.
    const QPoint at(300, 20);
    bool added = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        menu->setActiveAction(designer->AddLabel1);
        QTest::keyClick(menu, Qt::Key_Return);
        added = true;
    });
    // The right button on the header, and the menu the window system asks for with it.
    QTest::mousePress(designer->Header_section, Qt::RightButton, {}, at);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at,
                           designer->Header_section->mapToGlobal(at));
    QApplication::sendEvent(designer->Header_section, &menu);
    QTest::mouseRelease(designer->Header_section, Qt::RightButton, {}, at);
    test::letEventsRun();
    ASSERT_TRUE(added) << "no section menu";
    const QString label = designer->Header_section->elements().last()->text();
    click(designer->ExitBtn);
    test::letEventsRun();
    EXPECT_EQ(elementsSaying(summer, label), 1) << shown();
    EXPECT_EQ(rowsOf(summer).value(0), byDefault.value(0) + 1) << "every element kept";
    EXPECT_EQ(elementsSaying(1, label), 0);
    EXPECT_EQ(rowsOf(1), byDefault);
    EXPECT_EQ(elementsSaying(spring, label), 0) << "another workstation's format is kept";
    EXPECT_EQ(rowsOf(spring), byDefault);
}

INSTANTIATE_TEST_SUITE_P(EveryDesigner, FormatChoosersSweep,
                         ::testing::Combine(::testing::Range(0, int(std::size(Designers))),
                                            ::testing::Values(1, 2)),
                         designerCase);
