#include "app/screens.h"
#include "desktop/desktopconfig.h"
#include "forms/dateedit.h"
#include "forms/reportscreen.h"
#include "forms/skin.h"
#include "forms/translate.h"
#include "forms/veltmain.h"
#include "foundation/connection.h"
#include "foundation/dates.h"
#include "foundation/locks.h"
#include "foundation/messagechannel.h"
#include "foundation/sessionlock.h"
#include "layouts/ut11_frm.h"
#include "report/preview.h"
#include "reportwriter/gl18_frm.h"
#include "reportwriter/gl19_frm.h"
#include "shell/launcher.h"
#include "shell/tests/shellfixture.h"
#include "system/mtools_frm.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace orvel;
using orvel::test::ShellFixture;

namespace {

void processPosted() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class ModuleScreens : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        start();
        ASSERT_TRUE(LogoAppForm->FormActivate());
        ScreenRegistry::instance().clearFactories();
        registerModuleScreens();
        m_language = MainLink.language;
        m_langStr = MainLink.LangStr;
        // Help pages are recorded, never opened.
        setUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override {
        MainLink.language = ModuleLink.language = m_language;
        MainLink.LangStr = ModuleLink.LangStr = m_langStr;
        setUrlOpener({});
        ScreenRegistry::instance().clearFactories();
        ShellFixture::TearDown();
    }
    Launcher* launcher() const { return LogoAppForm->findChild<Launcher*>(); }
    // Chooses a command of the menu and lets what it posts run; the command's window set while
    // it stays open, else null.
    FormSet* execute(const QString& code) {
        LogoAppForm->ExecuteOption(code, QStringLiteral("Caption"));
        processPosted();
        return launcher()->openForms(code);
    }
    // The messages shown so far, for the note of a failed check.
    std::string shownMessages() { return messages->texts().join('\n').toStdString(); }
    // The session's language, English (1) or French (2), until the test ends.
    static void useLanguage(int language, const char* langStr) {
        MainLink.language = ModuleLink.language = language;
        MainLink.LangStr = ModuleLink.LangStr = QString::fromLatin1(langStr);
    }
    // F1 as the user presses it: to the focused control of the window, which is made active.
    static void pressF1(QWidget* window) {
        QApplication::setActiveWindow(window);
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == window ? focus : window, Qt::Key_F1);
    }
    // The shown top-level window of a screen class, else null.
    template <typename Screen> static Screen* shownScreen() {
        Screen* shown = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* s = qobject_cast<Screen*>(w); s && s->isVisible())
                shown = s;
        return shown;
    }
    QStringList openedPages() const {
        QStringList pages;
        for (const QUrl& url : opened)
            pages << url.toString();
        return pages;
    }
    QList<QUrl> opened;

private:
    int m_language = 0;
    QString m_langStr;
};

// Every registered command opens its own screen (not the placeholder) from the session, and
// closing the screen frees it and its slot.
TEST_F(ModuleScreens, EachCommandOpensItsScreenAndClosingFreesIt) {
    const struct {
        const char* code;
        const char* className;
    } cases[] = {{"gl01", "Tgl01_frm"},    {"gl15", "Tgl15_frm"},     {"ut02", "Tut02_frm"},
                 {"ut03", "Tut03_frm"},    {"ut13", "Tut13_frm"},     {"ut06", "Tut06_frm"},
                 {"ut07", "Tut07_frm"},    {"gl22", "Tgl22_frm"},     {"gl03", "Tgl03_frm"},
                 {"gl04", "Tgl04_frm"},    {"gl08", "Tgl08_frm"},     {"gl09", "Tgl09_frm"},
                 {"gl23", "Tgl23_frm"},    {"iv01", "Tiv01_frm"},     {"iv14", "Tiv14_frm"},
                 {"iv15", "Tiv15_frm"},    {"iv16", "Tiv16_frm"},     {"gl20", "Tgl20_frm"},
                 {"gl25", "Tgl25_frm"},    {"gl12", "Tgl12_frm"},     {"gl07", "Tgl07_frm"},
                 {"glfs", "Tglfs_frm"},    {"iv02", "Tiv02_frm"},     {"gl16", "Tgl16_frm"},
                 {"ar05", "Tar05_frm"},    {"fa01", "Tfa01_frm"},     {"gl18", "Tgl18_frm"},
                 {"ap01", "Tap01_frm"},    {"ap02", "Tap02_frm"},     {"apterr", "Tapterr_frm"},
                 {"ar08", "Tar08_frm"},    {"cf01", "Tcf01_frm"},     {"cf02", "Tcf02_frm"},
                 {"cf12", "Tcf12_frm"},    {"cf07", "Tcf07_frm"},     {"iv08", "Tiv08_frm"},
                 {"iv10", "Tiv10_frm"},    {"iv12", "Tiv12_frm"},     {"iv07", "Tiv07_frm"},
                 {"iv09", "Tiv09_frm"},    {"gl10", "Tgl10_frm"},     {"ar06", "Tar06_frm"},
                 {"ar15", "Tar15_frm"},    {"ap04", "Tap04_frm"},     {"ut08", "Tut08_frm"},
                 {"iv04", "Tiv04_frm"},    {"iv06", "Tiv06_frm"},     {"iv18", "Tiv18_frm"},
                 {"iv19", "Tiv19_frm"},    {"iv20", "Tiv20_frm"},     {"ar07", "Tar07_frm"},
                 {"ar04", "Tar04_frm"},    {"ap09", "Tap09_frm"},     {"fa020", "Tfa020_frm"},
                 {"fa02", "Tfa02_frm"},    {"ap05", "Tap05_frm"},     {"ap11", "Tap11_frm"},
                 {"ar11", "Tar11_frm"},    {"ar14", "Tar14_frm"},     {"ar17", "Tar17_frm"},
                 {"gl14", "Tgl14_frm"},    {"ap06", "Tap06_frm"},     {"ap03", "Tap03_Frm"},
                 {"ut09", "Tut09_frm"},    {"ut10", "Tut10_frm"},     {"ut12", "Tut12_frm"},
                 {"ut11", "TSelForm_frm"}, {"apundo", "TUndoScreen"}, {"undoar", "TUndoScreen"},
                 {"fa03", "Tfa03_frm"},    {"fa16", "Tfa16_frm"},     {"fa13", "Tfa13_frm"},
                 {"fa06", "Tfa06_frm"},    {"fa07", "Tfa07_frm"},     {"fa11", "Tfa11_frm"},
                 {"fa25", "Tfa25_frm"},    {"cf04", "Tcf04_frm"},     {"cf05", "Tcf05_frm"},
                 {"cf03", "Tcf03_frm"},    {"cf11", "Tcf11_frm"},     {"gl19", "Tgl19_frm"},
                 {"fa05", "Tfa05_frm"},    {"fa14", "Tfa14_frm"},     {"ar10", "Tar10_frm"},
                 {"ap13", "Tap13_frm"},    {"cf06", "Tcf06_frm"},     {"fa04", "Tfa04_frm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        EXPECT_TRUE(ScreenRegistry::instance().hasRealScreen(code));
        // A layout designer opens once a format is chosen (a closed chooser opens nothing).
        if (code == "ut09" || code == "ut10" || code == "ut12")
            dialogs.answer([](QDialog& d) {
                d.accept();
                return d.result();
            });
        FormSet* forms = execute(code);
        ASSERT_NE(forms, nullptr) << shownMessages();
        QPointer<QWidget> screen = forms->screen();
        ASSERT_TRUE(screen);
        EXPECT_TRUE(QString::fromLatin1(screen->metaObject()->className())
                        .endsWith(QLatin1String("::") + QLatin1String(c.className)));
        EXPECT_TRUE(launcher()->isListed(code));
        EXPECT_TRUE(messages->texts().isEmpty()) << shownMessages();
        // Every date box is the program's date box.
        for (QDateTimeEdit* box : screen->findChildren<QDateTimeEdit*>())
            EXPECT_TRUE(qobject_cast<TDateEdit*>(box)) << box->objectName().toStdString();

        screen->close();
        processPosted();
        EXPECT_FALSE(screen);
        EXPECT_EQ(launcher()->openForms(code), nullptr);
        EXPECT_FALSE(launcher()->isListed(code));
    }
}

namespace {
// The control before `box` in the Tab order that Tab leaves for the box.
QWidget* beforeInTabOrder(QWidget* box) {
    for (QWidget* w = box->previousInFocusChain(); w && w != box; w = w->previousInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisible() &&
            w->isEnabled() && w->window() == box->window() && !box->isAncestorOf(w))
            return w;
    return nullptr;
}
} // namespace

// A date typed in full into a date box of an entry screen, after the box is entered by Tab,
// by a click or as the screen opens, is that date, written with or without separators.
TEST_F(ModuleScreens, ADateTypedIntoTheDateBoxesOfTheEntryScreensIsTheDate) {
    const int year = QDate::currentDate().year();
    // Dates the screens take (a document's date lies in the fiscal year); the cheque list's
    // "due up to" takes a date of next year.
    const QDate inYear(year, 3, 15), byTab(year, 2, 14), nextYear(year + 1, 1, 31);
    // Each screen, and the box a screen wants filled before the user may leave it.
    const struct {
        const char* code;
        std::vector<std::pair<const char*, const char*>> required;
    } entryScreens[] = {{"gl03", {}},
                        {"gl22", {}},
                        {"ar05", {}},
                        {"ar06", {}},
                        {"ap04", {}},
                        {"ap05", {}},
                        {"fa02", {}},
                        {"fa020", {}},
                        {"cf01", {}},
                        {"cf02", {}},
                        {"iv02", {{"reference", "ADJ-1"}, {"StoreEdit", "1"}}},
                        {"iv04", {}},
                        {"ap09", {}}};
    for (const auto& entry : entryScreens) {
        const char* c = entry.code;
        SCOPED_TRACE(c);
        FormSet* forms = execute(QString::fromLatin1(c));
        ASSERT_NE(forms, nullptr) << shownMessages();
        QWidget* screen = forms->screen();
        screen->show();
        QApplication::setActiveWindow(screen);
        screen->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen)) << c;
        processPosted();
        const auto typeAndLeave = [&](TDateEdit* box, const QString& text, const QDate& date,
                                      const char* how) {
            SCOPED_TRACE(how);
            ASSERT_TRUE(box->hasFocus()) << box->objectName().toStdString() << shownMessages();
            EXPECT_EQ(box->lineEdit()->selectedText(), box->lineEdit()->text());
            QTest::keyClicks(box, text);
            QTest::keyClick(box, Qt::Key_Tab);
            processPosted();
            EXPECT_EQ(box->date(), date) << box->objectName().toStdString();
        };
        if (auto* opening = qobject_cast<TDateEdit*>(QApplication::focusWidget()))
            typeAndLeave(opening, formatDate(inYear), inYear, "on opening");
        for (const auto& [name, text] : entry.required) {
            auto* box = screen->findChild<QLineEdit*>(QString::fromLatin1(name));
            ASSERT_TRUE(box) << name;
            box->setFocus(Qt::TabFocusReason);
            QTest::keyClicks(box, QString::fromLatin1(text));
        }
        for (TDateEdit* box : screen->findChildren<TDateEdit*>()) {
            if (!box->isVisible() || !box->isEnabled())
                continue;
            QWidget* before = beforeInTabOrder(box);
            ASSERT_TRUE(before) << box->objectName().toStdString();
            before->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(before, Qt::Key_Tab);
            const QDate typed = box->objectName() == QLatin1String("Due_before") ? nextYear : byTab;
            if (box->hasFocus()) // a box Tab reaches
                typeAndLeave(box, formatDate(typed).remove(QLatin1Char('/')), typed, "by Tab");
            if (!box->isEnabled())
                continue;
            // Clicked into from the control the user is in.
            if (box->hasFocus())
                QTest::keyClick(box, Qt::Key_Tab);
            ASSERT_FALSE(box->hasFocus()) << box->objectName().toStdString();
            QTest::mouseClick(box->lineEdit(), Qt::LeftButton, {},
                              QPoint(4, box->lineEdit()->height() / 2));
            const QDate clicked =
                box->objectName() == QLatin1String("Due_before") ? nextYear : inYear;
            typeAndLeave(box, formatDate(clicked), clicked, "by a click");
        }
        messages->clear();
        screen->close();
        processPosted();
    }
}

// Every screen of the registry opens wholly inside the screen it opens on, in English and in
// French: a window whose controls need more room scrolls inside instead of reaching past the
// bottom of the screen, where its buttons could not be reached.
TEST_F(ModuleScreens, EveryScreenOpensInsideTheScreen) {
    for (const auto& [language, langStr] : {std::pair{1, "en"}, std::pair{2, "fr"}}) {
        useLanguage(language, langStr);
        for (const CommandSpec& command : ScreenRegistry::instance().commands()) {
            if (command.noScreen || !ScreenRegistry::instance().hasRealScreen(command.code))
                continue;
            SCOPED_TRACE(command.code.toStdString() + " " + langStr);
            QStringList outside;
            auto check = [&outside](QWidget* w) {
                const QRect free = w->screen()->availableGeometry();
                const QRect frame = w->frameGeometry();
                if (!free.contains(frame) || frame.width() > 1280 || frame.height() > 800)
                    outside << QStringLiteral("%1 %2x%3 at %4,%5 on %6x%7")
                                   .arg(QString::fromLatin1(w->metaObject()->className()))
                                   .arg(frame.width())
                                   .arg(frame.height())
                                   .arg(frame.x())
                                   .arg(frame.y())
                                   .arg(free.width())
                                   .arg(free.height());
            };
            // A modal command is checked and closed from inside its own loop.
            QTimer modal;
            QObject::connect(&modal, &QTimer::timeout, [&] {
                if (QWidget* w = QApplication::activeModalWidget()) {
                    if (!qobject_cast<QDialog*>(w) || command.modal)
                        check(w);
                    w->close();
                }
            });
            modal.start(100);
            FormSet* forms = execute(command.code);
            modal.stop();
            if (forms && forms->screen()) {
                check(forms->screen());
                forms->screen()->close();
                processPosted();
            }
            EXPECT_EQ(outside, QStringList());
            messages->clear();
        }
    }
}

// The report-design commands of the modules open the report maintenance on their family's
// tables.
TEST_F(ModuleScreens, ReportDesignCommandsOpenTheirFamilysDefinitions) {
    const struct {
        const char* code;
        const char* table;
    } cases[] = {{"gl18", "glmrpt"},   {"ar091", "clirpt"}, {"ap071", "suprpt"},
                 {"iv051", "prodrpt"}, {"fa18", "svrpt"},   {"cf10", "sarpt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        execute(QString::fromLatin1(c.code));
        auto* screen = shownScreen<reportwriter::Tgl18_frm>();
        ASSERT_NE(screen, nullptr) << shownMessages();
        EXPECT_EQ(screen->dm().family().definitionTable, QLatin1String(c.table));
        QPointer<QWidget> open = screen;
        screen->close();
        processPosted();
        EXPECT_FALSE(open);
    }
}

// The report commands of the modules open the print screen on their family, captioned.
TEST_F(ModuleScreens, ReportCommandsOpenThePrintScreenOnTheirFamily) {
    const struct {
        const char* code;
        const char* family;
        const char* caption;
    } cases[] = {{"gl19", "gl", "Caption"},
                 {"ar09", "ar", "Caption"},
                 {"ap07", "ap", "Caption"},
                 {"iv05", "iv", "Caption"},
                 {"fa15", "sv", "Sales statistics reports"},
                 {"cf08", "sa", "Purchase statistics reports"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        execute(QString::fromLatin1(c.code));
        auto* screen = shownScreen<reportwriter::Tgl19_frm>();
        ASSERT_NE(screen, nullptr) << shownMessages();
        screen->FormActivate();
        EXPECT_EQ(screen->family(), QLatin1String(c.family));
        EXPECT_EQ(screen->windowTitle(), QLatin1String(c.caption));
        EXPECT_EQ(screen->PageControl1->count(), 2);
        // The family's page, built once the window is shown, leaves it inside the screen.
        processPosted();
        EXPECT_TRUE(screen->screen()->availableGeometry().contains(screen->frameGeometry()))
            << screen->frameGeometry().height() << " high";
        QPointer<QWidget> open = screen;
        screen->close();
        processPosted();
        EXPECT_FALSE(open);
    }
}

// The stand-alone commands run modally: the launch returns once the screen is closed, and the
// screen is freed then. F1 on the company and backup screens opens their help page.
TEST_F(ModuleScreens, StandAloneCommandsRunModallyAndAreFreedAfterwards) {
    const struct {
        const char* code;
        const char* className;
        bool help;
    } cases[] = {{"mcomp", "Tmcomp_frm", true},
                 {"Backup", "TBackup", true},
                 {"mtools", "Tmtools_frm", false},
                 {"repair", "Trepair", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        QPointer<QWidget> shown;
        bool found = false;
        QTimer::singleShot(200, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() &&
                    QString::fromLatin1(w->metaObject()->className())
                        .endsWith(QLatin1String("::") + QLatin1String(c.className)))
                    shown = w;
            found = shown;
            // The Tools entries choose their security among the commands of the menu.
            if (auto* tools = qobject_cast<Tmtools_frm*>(shown.data())) {
                EXPECT_GT(tools->ComboBox1->count(), 20);
                EXPECT_EQ(tools->SecurityCodes.size(), tools->ComboBox1->count());
                EXPECT_TRUE(tools->SecurityCodes.contains(QStringLiteral("gl01")));
            }
            if (shown && c.help) {
                opened.clear();
                pressF1(shown.data());
                EXPECT_EQ(opened.size(), 1);
            }
            if (shown)
                shown->close();
        });
        LogoAppForm->ExecuteOption(code, QStringLiteral("Caption"));
        EXPECT_TRUE(messages->texts().isEmpty()) << shownMessages();
        processPosted();
        EXPECT_TRUE(found);
        EXPECT_FALSE(shown);
        EXPECT_EQ(launcher()->openForms(code), nullptr);
        EXPECT_FALSE(launcher()->isListed(code));
    }
}

// Company parameters already open in another screen: the second one reports who holds them
// and closes instead of staying open without data.
TEST_F(ModuleScreens, AScreenWhoseActivationFailsClosesAfterTheMessage) {
    // Another workstation's program: a session of its own, holding the parameters' lock.
    Connection otherSystem(inst.systemConnection());
    auto other = SessionHold::acquire(otherSystem);
    ASSERT_TRUE(other);
    RecordLocks locks(otherSystem);
    ASSERT_TRUE(locks.LockRecord(QStringLiteral("ctrl"), QStringLiteral("1"),
                                 QStringLiteral("ut02"), other->sessionId(),
                                 QStringLiteral("CLERK")));
    LogoAppForm->ExecuteOption(QStringLiteral("ut02"), QStringLiteral("Caption"));
    FormSet* forms = launcher()->openForms(QStringLiteral("ut02"));
    ASSERT_NE(forms, nullptr);
    QPointer<QWidget> screen = forms->screen();
    processPosted();
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts().front().contains(QStringLiteral("CLERK")))
        << messages->texts().front().toStdString();
    EXPECT_FALSE(screen);
    EXPECT_FALSE(launcher()->isListed(QStringLiteral("ut02")));
}

// The Help button and F1 of a screen open that screen's own page of the help table on the
// session's help site, whichever screen was opened last.
TEST_F(ModuleScreens, HelpOpensTheScreensOwnPage) {
    setSetting(QStringLiteral("helpsite1"), QStringLiteral("https://help.example/en/"));
    const struct {
        const char* code;
        const char* form;
    } cases[] = {
        {"fa01", "fa01_frm"}, {"iv01", "iv01_frm"}, {"iv02", "iv02_frm"}, {"iv15", "iv15_frm"},
        {"cf01", "cf01_frm"}, {"cf02", "cf02_frm"}, {"cf07", "cf07_frm"}, {"cf12", "cf12_frm"},
        {"iv14", "iv14_frm"}, {"ut06", "ut06_frm"}, {"ut11", "ut11_frm"}, {"cf04", "cf04_frm"},
        {"cf05", "cf05_frm"}, {"cf03", "cf03_frm"}, {"cf11", "cf11_frm"}, {"fa05", "fa05_frm"}};
    Connection languages(inst.languageConnection());
    for (const auto& c : cases)
        languages.exec("INSERT INTO help (app, helpen, helpfr) VALUES (?, ?, ?)",
                       {QString::fromLatin1(c.form), QString::fromLatin1(c.code) + ".html",
                        QString::fromLatin1(c.code) + "_fr.html"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        FormSet* forms = execute(code);
        ASSERT_NE(forms, nullptr) << shownMessages();
        QPointer<QWidget> screen = forms->screen();
        // Another screen shown after it changes nothing.
        LogoAppForm->ExecuteOption(QStringLiteral("gl01"), QStringLiteral("Caption"));
        processPosted();
        QPushButton* help = nullptr;
        for (QPushButton* b : screen->findChildren<QPushButton*>())
            if (b->text().remove(QLatin1Char('&')) == QLatin1String("Help"))
                help = b;
        ASSERT_NE(help, nullptr);
        opened.clear();
        help->click();
        pressF1(screen.data());
        const QString page = QStringLiteral("https://help.example/en/") + code + ".html";
        EXPECT_EQ(openedPages(), (QStringList{page, page}));
        EXPECT_TRUE(messages->texts().isEmpty()) << shownMessages();
        screen->close();
        processPosted();
    }
}

// The displays and lists of purchase orders and statistics open from the program captioned in
// the session's language.
TEST_F(ModuleScreens, PurchaseOrderListsOpenCaptionedInTheSessionsLanguage) {
    const struct {
        int language;
        const char* langStr;
        const char *cf03, *cf04, *cf05, *cf11;
    } cases[] = {{1, "en", "Display of purchase orders", "List of orders received",
                  "List of orders to receive", "Display of purchase statistics"},
                 {2, "fr", "Affichage des bons de commande", "Liste des commandes reçues",
                  "Liste des commandes à recevoir", "Affichage des statistiques d'achat"}};
    for (const auto& c : cases) {
        useLanguage(c.language, c.langStr);
        for (const auto& [code, title] : {std::pair{"cf03", c.cf03}, std::pair{"cf04", c.cf04},
                                          std::pair{"cf05", c.cf05}, std::pair{"cf11", c.cf11}}) {
            SCOPED_TRACE(code);
            FormSet* forms = execute(QString::fromLatin1(code));
            ASSERT_NE(forms, nullptr) << shownMessages();
            QPointer<QWidget> screen = forms->screen();
            EXPECT_EQ(screen->windowTitle(), QString::fromUtf8(title));
            screen->close();
            processPosted();
        }
    }
}

// "Modify Format" of the invoice formats window opens the invoice designer modally on the
// chosen format, in the session's language, with its page dialog first.
TEST_F(ModuleScreens, ModifyFormatOpensTheInvoiceDesigner) {
    const struct {
        int language;
        const char *langStr, *save, *shot;
    } cases[] = {{1, "en", "Save", "ut11_designer_en"},
                 {2, "fr", "Sauvegarder", "ut11_designer_fr"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.langStr);
        useLanguage(c.language, c.langStr);
        FormSet* forms = execute(QStringLiteral("ut11"));
        ASSERT_NE(forms, nullptr) << shownMessages();
        QPointer<QWidget> screen = forms->screen();
        auto* formats = qobject_cast<layouts::TSelForm_frm*>(screen.data());
        ASSERT_NE(formats, nullptr);
        QString title, save;
        bool modal = false;
        int pageDialogs = 0;
        dialogs.answer([&](QDialog& d) {
            pageDialogs += d.objectName() == QLatin1String("Tut11_frm1");
            d.accept();
            return d.result();
        });
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* designer = qobject_cast<layouts::Tut11_frm*>(w);
                if (!designer || !designer->isVisible())
                    continue;
                title = designer->windowTitle();
                save = designer->SaveBtn->text();
                modal = designer->isModal();
                test::saveShot(*designer, QString::fromLatin1(c.shot));
                watch.stop();
                designer->close();
            }
        });
        watch.start();
        formats->ModifyBtn->click();
        watch.stop();
        EXPECT_EQ(pageDialogs, 1);
        EXPECT_TRUE(modal);
        EXPECT_EQ(title, "Default"); // the format's name, made by the first opening
        EXPECT_EQ(save, QString::fromUtf8(c.save));
        screen->close();
        processPosted();
    }
}

// The statement and cheque designers of the program show their test prints in the preview.
TEST_F(ModuleScreens, DesignersShowTheirTestPrintsInThePreview) {
    for (const char* code : {"ut09", "ut10"}) {
        SCOPED_TRACE(code);
        const auto accept = [](QDialog& d) {
            d.accept();
            return d.result();
        };
        dialogs.answer(accept); // the format chooser
        dialogs.answer(accept); // the page dialog
        FormSet* forms = execute(QString::fromLatin1(code));
        ASSERT_NE(forms, nullptr) << shownMessages();
        QPointer<QWidget> screen = forms->screen();
        auto* designer = qobject_cast<layouts::TLayoutDesigner*>(screen.data());
        ASSERT_NE(designer, nullptr);
        QString shown;
        int pages = 0;
        dialogs.answer([&](QDialog& d) {
            shown = QString::fromLatin1(d.metaObject()->className());
            if (auto* preview = qobject_cast<report::TReportPreview*>(&d))
                pages = preview->PageLabel->text().isEmpty() ? 0 : 1;
            d.accept();
            return d.result();
        });
        designer->TestPrintClick();
        EXPECT_TRUE(shown.endsWith("TReportPreview")) << shown.toStdString();
        EXPECT_EQ(pages, 1);
        EXPECT_TRUE(messages->texts().isEmpty()) << shownMessages();
        screen->close();
        processPosted();
    }
}

// The inventory labels open from the program in the session's language, with their help page
// on F1 and Help; closing saves the label format and frees the screen.
TEST_F(ModuleScreens, InventoryLabelsOpenInEnglishAndFrench) {
    setSetting(QStringLiteral("helpsite1"), QStringLiteral("https://help.example/en/"));
    Connection languages(inst.languageConnection());
    languages.exec("INSERT INTO help (app, helpen, helpfr) VALUES ('iv11_frm', 'iv11.html', "
                   "'iv11_fr.html')");
    const struct {
        int language;
        const char* langStr;
        const char* title;
    } cases[] = {{1, "en", "Inventory labels"}, {2, "fr", "Étiquettes d'inventaire"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.langStr);
        useLanguage(c.language, c.langStr);
        EXPECT_TRUE(ScreenRegistry::instance().hasRealScreen(QStringLiteral("iv11")));
        FormSet* forms = execute(QStringLiteral("iv11"));
        ASSERT_NE(forms, nullptr) << shownMessages();
        QPointer<QWidget> screen = forms->screen();
        EXPECT_TRUE(QString::fromLatin1(screen->metaObject()->className()).endsWith("Tiv11_frm"));
        EXPECT_EQ(screen->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_TRUE(messages->texts().isEmpty()) << shownMessages();
        if (c.language == 1) {
            opened.clear();
            pressF1(screen.data());
            EXPECT_EQ(openedPages(), QStringList{"https://help.example/en/iv11.html"});
        }
        screen->close();
        processPosted();
        EXPECT_FALSE(screen);
        EXPECT_FALSE(launcher()->isListed(QStringLiteral("iv11")));
    }
    Connection company(inst.companyConnection(1));
    EXPECT_GT(company.scalar("SELECT COUNT(*) FROM ivLabelFormat").toInt(), 0);
}

// The client, supplier, stock-receipt and shipping labels open from the program captioned in
// the session's language.
TEST_F(ModuleScreens, LabelScreensOpenCaptionedInTheSessionsLanguage) {
    const struct {
        int language;
        const char* langStr;
        const char *ar10, *ap13, *cf06, *fa04;
    } cases[] = {
        {1, "en", "Client labels", "Supplier labels", "Stock receipt labels", "Shipping labels"},
        {2, "fr", "Étiquettes de clients", "Étiquettes de fournisseurs",
         "Étiquettes des réceptions", "Étiquettes d'expédition"}};
    for (const auto& c : cases) {
        useLanguage(c.language, c.langStr);
        for (const auto& [code, title] : {std::pair{"ar10", c.ar10}, std::pair{"ap13", c.ap13},
                                          std::pair{"cf06", c.cf06}, std::pair{"fa04", c.fa04}}) {
            SCOPED_TRACE(code);
            FormSet* forms = execute(QString::fromLatin1(code));
            ASSERT_NE(forms, nullptr) << shownMessages();
            QPointer<QWidget> screen = forms->screen();
            EXPECT_EQ(screen->windowTitle(), QString::fromUtf8(title));
            EXPECT_TRUE(messages->texts().isEmpty()) << shownMessages();
            screen->close();
            processPosted();
        }
    }
}

// Every report screen shows its texts in the session's language as it opens from its own first
// activation, the report base applying the screen's text table: the screens are made by their
// factories, without the launcher, which translates whatever it opens.
TEST_F(ModuleScreens, EveryReportScreenShowsItsTextsInTheSessionsLanguage) {
    Connection languages(inst.languageConnection());
    const char* codes[] = {"gl04", "gl08", "gl09", "gl15", "gl16", "gl19", "gl23", "gl25",
                           "ar03", "ar07", "ar08", "ar10", "ar15", "ap02", "ap06", "ap13",
                           "fa03", "fa04", "fa06", "fa13", "fa16", "iv06", "iv07", "iv09",
                           "iv11", "iv14", "iv16", "iv19", "cf04", "cf05", "cf06", "ut06",
                           "ut07"};
    for (const auto& [language, langStr] : {std::pair{1, "en"}, std::pair{2, "fr"}}) {
        useLanguage(language, langStr);
        for (const char* code : codes) {
            SCOPED_TRACE(code);
            MainLink.datadir = QString::fromLatin1(code);
            ModuleLink = MainLink; // as a launch makes it
            FormSet forms(QString::fromLatin1(code));
            QWidget* made = ScreenRegistry::instance().screenFactory(forms.code())(forms);
            forms.setScreen(QString::fromLatin1(made->metaObject()->className()), made);
            auto* screen = qobject_cast<TReportScreen*>(made);
            ASSERT_NE(screen, nullptr);
            try {
                screen->FormActivate();
            } catch (const std::exception& e) {
                ADD_FAILURE() << "activation failed: " << e.what();
            }
            test::expectReadable(languages, screen, forms.code());
            EXPECT_TRUE(messages->texts().isEmpty()) << shownMessages();
            forms.release();
            processPosted();
        }
    }
}

// A screen that keeps itself open (unsaved changes the user wants to keep) stays listed.
class RefusingScreen : public QWidget {
protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

TEST_F(ModuleScreens, ARefusedCloseKeepsTheScreenOpen) {
    ScreenRegistry::instance().add(QStringLiteral("gl03"), [](FormSet&) -> QWidget* {
        auto* screen = new RefusingScreen;
        postCodeOnClose(screen, QStringLiteral("gl03"));
        return screen;
    });
    LogoAppForm->ExecuteOption(QStringLiteral("gl03"), QStringLiteral("Caption"));
    FormSet* forms = launcher()->openForms(QStringLiteral("gl03"));
    ASSERT_NE(forms, nullptr);
    QPointer<QWidget> screen = forms->screen();
    EXPECT_FALSE(screen->close());
    processPosted();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isVisible());
    EXPECT_TRUE(launcher()->isListed(QStringLiteral("gl03")));
}

} // namespace

// The desktop's options reach the module windows made afterwards.
TEST(SkinOptionsOfTheDesktop, ReachTheModuleWindows) {
    const SkinOptions saved = skinOptions();
    DesktopSettings settings;
    settings.optionsPresent = true;
    settings.Options_Form_Color = 0x0000FF; // red, as the desktop file writes colours
    settings.Options_Msg_Color = 0x00FF00;
    settings.Options_Alpha = 200;
    publishSkinOptions(settings);
    EXPECT_EQ(skinOptions().Options_Msg_Color, QColor(0, 255, 0));
    {
        TfrmVeltMain window;
        EXPECT_EQ(window.palette().color(QPalette::Window), QColor(255, 0, 0));
        EXPECT_NEAR(window.windowOpacity(), 200 / 255.0, 0.01);
    }
    // The button face colour and a file without options keep the platform's window colour.
    settings.Options_Form_Color = clBtnFace;
    publishSkinOptions(settings);
    EXPECT_FALSE(skinOptions().Options_Form_Color.isValid());
    settings.optionsPresent = false;
    settings.Options_Form_Color = 0x0000FF;
    publishSkinOptions(settings);
    EXPECT_FALSE(skinOptions().Options_Form_Color.isValid());
    EXPECT_EQ(skinOptions().Options_Alpha, 255);
    skinOptions() = saved;
}
