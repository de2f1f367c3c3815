/*
 * Drives the company parameters screen, Tut02_frm, through its widgets and checks what reaches the
 * database, the settings file, the password store and the recorded mail. The fixture builds a
 * fresh installation per test and runs each test for language 1 and language 2. A test usually
 * calls openScreen(), edits, then saves or cancels, and reads the outcome back with plain SQL. One
 * last test works without the fixture and compares the captions of the built windows with the
 * screen-text files of the source tree. The helpers at the top read those files, put them on
 * windows and list a window's captions.
 */
#include "forms/dbcontrols.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connection.h"
#include "foundation/dataload.h"
#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "foundation/linksection.h"
#include "platform/messages.h"
#include "system/firstrunsetup.h"
#include "system/setupnotice.h"
#include "system/ut02_frm.h"
#include "system/welcome.h"
#include "testsupport/installation.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"
#include "testsupport/testdb.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <QTimer>
#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::type;

namespace {

// Every captioned object of a window: (object name, caption), the window's own row first.
QList<QPair<QString, QString>> captions(QWidget* window) {
    // The window's own row goes in unconditionally, so an empty title still turns up in the list;
    // the children below are filtered.
    QList<QPair<QString, QString>> out{{window->objectName(), window->windowTitle()}};
    for (QObject* o : window->findChildren<QObject*>()) {
        const QString name = o->objectName();
        // A control without a name cannot be matched to a text row, and "qt_" names belong to
        // parts Qt creates inside its own widgets.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(o))
            text = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(o))
            text = b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(o))
            text = g->title();
        else if (auto* w = qobject_cast<QWidget*>(o)) {
            // QTabWidget keeps its pages in an inner stacked widget, so a page's grandparent is
            // the tab widget. The caption sits on the tab and not on the page. This branch comes
            // last because labels, buttons and group boxes are QWidgets too and would be caught
            // here. For a widget that is no page, indexOf() gives -1 and the text stays empty.
            if (auto* tabs = qobject_cast<QTabWidget*>(
                    w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                text = tabs->tabText(tabs->indexOf(w));
        }
        // Account pick buttons ("...") and numbered row labels carry no words.
        if (text.isEmpty() || text == QLatin1String("...") ||
            text.contains(QRegularExpression(QStringLiteral("^[0-9]+-?$"))))
            continue;
        out << qMakePair(name, text);
    }
    return out;
}

// The rows of a screen-text file: control name -> caption (and lines of memos).
struct TextRow {
    QString caption;
    // Separated by newlines: the items of a combo box, or the whole text of a memo.
    QString lines;
    QString hint;
};
// Keys are stored in lower case, so every lookup has to use a lower-case name. A column absent
// from the file has index -1, for which value() gives an empty variant and so an empty string.
// When a control name occurs twice, the later row wins.
QHash<QString, TextRow> readTexts(const QString& file) {
    QHash<QString, TextRow> rows;
    const DataFile data = readDataFile(file);
    const int name = data.columns.indexOf(QStringLiteral("ControlName"));
    const int caption = data.columns.indexOf(QStringLiteral("Caption"));
    const int lines = data.columns.indexOf(QStringLiteral("Lines"));
    const int hint = data.columns.indexOf(QStringLiteral("Hint"));
    for (const QVariantList& r : data.rows)
        rows.insert(
            r.value(name).toString().toLower(),
            {r.value(caption).toString(), r.value(lines).toString(), r.value(hint).toString()});
    return rows;
}

// Puts the file's captions on the window, as the translation of screens does.
void applyTexts(QWidget* window, const QHash<QString, TextRow>& rows) {
    // Looks up one object by its lower-case name and leaves it untouched when the file has no row
    // for it. The type decides which property receives the text, with plain QWidget tested last
    // because the other types derive from it.
    auto apply = [&rows](QObject* o) {
        const auto it = rows.constFind(o->objectName().toLower());
        if (it == rows.constEnd())
            return;
        if (auto* l = qobject_cast<QLabel*>(o))
            l->setText(it->caption);
        else if (auto* b = qobject_cast<QAbstractButton*>(o))
            b->setText(it->caption);
        else if (auto* g = qobject_cast<QGroupBox*>(o))
            g->setTitle(it->caption);
        else if (auto* c = qobject_cast<QComboBox*>(o)) {
            // clear() drops the selection, so the index is remembered first and set again on the
            // translated items.
            const int index = c->currentIndex();
            c->clear();
            c->addItems(it->lines.split('\n'));
            c->setCurrentIndex(index);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(o))
            m->setPlainText(it->lines);
        else if (auto* w = qobject_cast<QWidget*>(o)) {
            // A tab page passes its caption to its tab. Only a widget that is no such page and is
            // a top-level window gets it as a title.
            if (auto* tabs = qobject_cast<QTabWidget*>(
                    w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
                tabs->setTabText(tabs->indexOf(w), it->caption);
            else if (w->isWindow())
                w->setWindowTitle(it->caption);
        }
        // A row without a hint keeps the tooltip the widget already has.
        if (auto* w = qobject_cast<QWidget*>(o); w && !it->hint.isEmpty())
            w->setToolTip(it->hint);
    };
    // findChildren() does not return the window itself, so it needs a call of its own.
    apply(window);
    // Refilling a combo box replaces objects of its own: each is looked at only while it lives.
    QList<QPointer<QObject>> objects;
    for (QObject* o : window->findChildren<QObject*>())
        objects << o;
    for (const QPointer<QObject>& o : objects)
        if (o)
            apply(o);
}

// The table name carries its language suffix, for example "ut02" + "fr".
QString langData(const QString& table) {
    return test::sourceDir() + QStringLiteral("/data/DefaultData/LangData/") + table;
}

void render(QWidget* w, const QString& name) {
    test::saveShot(*w, name);
}

// A session on a fresh installation (the session records point at it, so the screen reads
// its texts from the installation's language tables); the records are put back afterwards.
class CompanyParametersScreen : public ::testing::TestWithParam<int> {
protected:
    // The session member is already built when this body runs, so MainLink is read after the
    // session has been set up. The completed record is written back to both MainLink and
    // ModuleLink, which gives a screen built from the globals the same session as one that is
    // handed link directly.
    CompanyParametersScreen()
        : inst(GetParam()), company(inst.companyConnection(1)), system(inst.systemConnection()),
          session(inst, GetParam(), test::Session::Hold::No), passwords(dir.path()) {
        link = MainLink;
        link.comp_name = "Screen Co";
        link.session_id = 3;
        MainLink = link;
        ModuleLink = link;
        system.exec("INSERT INTO comp (Comp_Code, Comp_Name, Comp_Ret_Earn_accnt) VALUES (1, "
                    "'Screen Co', 3100)");
        // Mail is caught in memory from here on; mail() relies on this sender being the installed
        // one.
        report::MailSender::install(std::make_unique<report::RecordingMailSender>());
    }
    // The mail sender and the URL opener are shared by the whole process. An opener left behind
    // would keep a reference to a local list of the test that set it.
    ~CompanyParametersScreen() override {
        report::MailSender::install(nullptr);
        setUrlOpener(nullptr);
    }
    // Returns a shown and activated screen that the caller owns. The password store is swapped for
    // the one in the temporary directory before activation, so the screen works with that one from
    // then on.
    std::unique_ptr<Tut02_frm> openScreen() {
        auto f = std::make_unique<Tut02_frm>(company, system, link, inst.settingsPath());
        f->smtpPasswords = passwords;
        f->show();
        f->FormActivate();
        return f;
    }
    // The cast is unchecked: it holds only while the sender installed by the constructor is still
    // in place.
    report::RecordingMailSender& mail() {
        return static_cast<report::RecordingMailSender&>(report::MailSender::instance());
    }
    // The suffix of the text files: 1 gives "en", any other parameter "fr".
    QString lang() const { return GetParam() == 1 ? "en" : "fr"; }

    // Members are built in the order declared here, whatever the initialiser list says. The
    // installation must come before the connections and the session made from it, and dir before
    // passwords, which takes its path. Destruction runs in reverse, so the connections go before
    // the installation they point into.
    test::Installation inst;
    Connection company;
    Connection system;
    test::Session session;
    TLinkSection link;
    QTemporaryDir dir;
    report::SmtpPasswordStore passwords;
    ScriptedMessagesGuard messages;
};

} // namespace

TEST_P(CompanyParametersScreen, EditsAndSavesWithF7) {
    auto f = openScreen();
    TVeltranaDBEdit* name = f->editOf("Ctrl_pl_name2");
    ASSERT_NE(name, nullptr);
    // Activation must already have loaded the stored value before anything is typed.
    EXPECT_EQ(name->Text(), company.scalar("SELECT Ctrl_pl_name2 FROM ctrl").toString());
    type(name, "Wholesale");
    f->speArCopies->setValue(4);
    f->cbxAlignment->setCurrentIndex(1);
    QTest::keyClick(f.get(), Qt::Key_F7);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join("|").toStdString();
    // A successful save closes the window; the object lives on until the unique_ptr lets go of it.
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(company.scalar("SELECT Ctrl_pl_name2 FROM ctrl").toString(), QString("Wholesale"));
    EXPECT_EQ(company.scalar("SELECT Ctrl_ArCopies FROM ctrl").toInt(), 4);
}

TEST_P(CompanyParametersScreen, TheQstOnGstSettingIsSavedAndAnOlderCompanyKeepsIt) {
    company.exec("UPDATE ctrl SET Ctrl_PstOnTax1 = NULL"); // made before the setting
    const auto texts = readTexts(langData("ut02" + lang()));
    // Each round starts from what the one before it saved, so the order matters. With saved = 0
    // the column is still NULL, the box is ticked, the click clears it and 0 is written. With
    // saved = 1 the column holds 0, the box is clear, the click ticks it and 1 is written.
    for (const int saved : {0, 1}) {
        auto f = openScreen();
        auto* onTax1 = f->findChild<QCheckBox*>("Ctrl_PstOnTax1");
        ASSERT_NE(onTax1, nullptr);
        EXPECT_EQ(onTax1->text(), texts["ctrl_pstontax1"].caption);
        EXPECT_EQ(onTax1->isChecked(), saved == 0) << "empty or 1: ticked";
        onTax1->click();
        EXPECT_TRUE(f->btnSaveClick());
        EXPECT_EQ(company.scalar("SELECT Ctrl_PstOnTax1 FROM ctrl").toInt(), saved);
    }
}

TEST_P(CompanyParametersScreen, TextThatIsNoNumberIsRefusedWithAMessage) {
    auto f = openScreen();
    TVeltranaDBEdit* invoice = f->editOf("Ctrl_fa_invoice");
    // Selecting the old value first lets the typed keys replace it instead of adding to it.
    invoice->selectAll();
    QTest::keyClicks(invoice, "12a");
    EXPECT_FALSE(f->btnSaveClick());
    // Stops the test here if there is no message, since the next line indexes the list.
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts()[0].contains("12a"));
    // The refused save wrote nothing: the column still holds 1. The window stays usable, and the
    // corrected 120 goes through below.
    EXPECT_EQ(company.scalar("SELECT Ctrl_fa_invoice FROM ctrl").toInt(), 1);
    type(invoice, "120");
    EXPECT_TRUE(f->btnSaveClick());
    EXPECT_EQ(company.scalar("SELECT Ctrl_fa_invoice FROM ctrl").toInt(), 120);
}

TEST_P(CompanyParametersScreen, ARefusedCashAccountBringsItsPageForward) {
    // Sets up one account the save refuses, 4321, next to one it accepts, 1000. Ctrl_desc2 is
    // emptied so that a description found there later can only come from the account lookup.
    company.exec("UPDATE ctrl SET Ctrl_cash7 = 4321, Ctrl_cash2 = 1000, Ctrl_desc2 = NULL");
    auto f = openScreen();
    emit f->editOf("Ctrl_cash2")->exited(); // leaving an existing account names it
    EXPECT_FALSE(f->editOf("Ctrl_desc2")->Text().isEmpty());
    EXPECT_FALSE(f->btnSaveClick());
    // The refusal switches to the page that holds the field, so the user sees what the message is
    // about.
    EXPECT_EQ(f->PageControl1->currentWidget(), f->tsCash);
    EXPECT_EQ(messages->texts(), QStringList{f->dm().message(0)});
    TVeltranaDBEdit* cash = f->editOf("Ctrl_cash7");
    // Without an active window Qt reports no focus widget at all, and that case is accepted too.
    EXPECT_TRUE(cash->hasFocus() || !QApplication::focusWidget());
    type(cash, "1000");
    EXPECT_FALSE(f->editOf("Ctrl_desc7")->Text().isEmpty()); // from the chart
    EXPECT_TRUE(f->btnSaveClick());
    EXPECT_EQ(company.scalar("SELECT Ctrl_cash7 FROM ctrl").toInt(), 1000);
}

TEST_P(CompanyParametersScreen, PickListsAndF2) {
    auto f = openScreen();
    // The pick list is replaced by a function that returns this variable. It is captured by
    // reference, so changing it between clicks changes the next choice; an empty optional stands
    // for a list closed without choosing.
    std::optional<int> answer;
    f->pickAccount = [&answer](QWidget*) { return answer; };
    TVeltranaDBEdit* sales = f->editOf("Ctrl_sales_accnt1");
    const QString before = sales->Text();
    f->pickButtonClick("Ctrl_sales_accnt1"); // closed without a choice
    EXPECT_EQ(sales->Text(), before);
    answer = 4010;
    f->pickButtonClick("Ctrl_sales_accnt1");
    // Read from the screen's own data module, because the pick is not saved yet.
    EXPECT_EQ(f->dm().Ctrltable.integer("Ctrl_sales_accnt1"), 4010);
    answer.reset();
    QTest::keyClick(f->editOf("Ctrl_general_sales_accnt"), Qt::Key_F2);
    EXPECT_EQ(f->editOf("Ctrl_general_sales_accnt")->Text(), QString("0"));
    QTest::keyClick(f->edtFiscalYear, Qt::Key_F2); // not an account: nothing
    EXPECT_EQ(f->edtFiscalYear->Text(), QString("2026"));
    // Cancelling drops the picked 4010, and the database still has 4000.
    f->btnCancelClick();
    EXPECT_EQ(company.scalar("SELECT Ctrl_sales_accnt1 FROM ctrl").toInt(), 4000);
}

TEST_P(CompanyParametersScreen, TaxSystemChoosesTabsAndFreightList) {
    // Set before the screen opens, because the tabs are chosen from the stored value. With system
    // 1, only the middle one of the first three tabs remains.
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    auto f = openScreen();
    EXPECT_FALSE(f->pcTaxes->isTabVisible(0));
    EXPECT_TRUE(f->pcTaxes->isTabVisible(1));
    EXPECT_FALSE(f->pcTaxes->isTabVisible(2));
    // isHidden() reports an explicit hide. isVisible() would also be false for a control that
    // merely sits on a page not in front.
    EXPECT_FALSE(f->lbTaxes->isHidden());
    EXPECT_TRUE(f->editOf("Ctrl_pro_tax_accnt5")->isHidden()); // Ontario's account
    f->btnCancelClick();
}

TEST_P(CompanyParametersScreen, RendersEveryPage) {
    auto f = openScreen();
    for (int i = 0; i < f->PageControl1->count(); ++i) {
        // Tabs hidden by the company's settings are shown again, so that each page gets its
        // picture.
        f->PageControl1->setTabVisible(i, true);
        f->PageControl1->setCurrentIndex(i);
        render(f.get(), QStringLiteral("ut02_%1_%2_%3")
                            .arg(lang())
                            .arg(i)
                            .arg(f->PageControl1->widget(i)->objectName()));
    }
    f->btnCancelClick();
    // The warning text is put together by hand here, with a sample name as its last line, so the
    // dialog can be pictured without renaming a currency.
    f->frmCurrency->memList->setPlainText(
        (QStringList{f->dm().message(7), "", f->dm().message(9), "Alpha Ltd"}).join('\n'));
    render(f->frmCurrency, "ut02_" + lang() + "_currency_warning");

    Connection c1(inst.companyConnection(1));
    TfrmDefaultInfo wizard(c1, system, inst.programFolder(), GetParam());
    TfrmWelcome welcome(QString(), inst.settingsPath());
    // For language 2 the test itself lays the file's captions over both windows; for language 1
    // they are pictured as built.
    if (GetParam() != 1) {
        applyTexts(&wizard, readTexts(langData("MainMenufr")));
        applyTexts(&welcome, readTexts(langData("MainMenufr")));
    }
    wizard.show();
    for (int i = 0; i < wizard.pcMain->count(); ++i) {
        wizard.pcMain->setCurrentIndex(i);
        render(&wizard, QStringLiteral("setup_%1_%2").arg(lang()).arg(i));
    }
    welcome.show();
    render(&welcome, "welcome_" + lang());
}

// Covers the constructor without arguments, which takes its data from the global Co_DataModule and
// throws Error when that is null. The checks are all EXPECT, so a failed one still reaches the
// line that restores the previous pointer.
TEST_P(CompanyParametersScreen, MadeFromTheSessionAndTranslated) {
    TCo_DataModule* previous = Co_DataModule;
    Co_DataModule = nullptr;
    EXPECT_THROW(Tut02_frm(), Error);
    TCo_DataModule co;
    co.setSystemConnection(inst.systemConnection());
    co.openCompany("1");
    Co_DataModule = &co;
    {
        // The inner scope destroys the screen while co and the global pointer to it are still
        // valid.
        Tut02_frm f;
        f.show();
        f.FormActivate();
        EXPECT_EQ(f.editOf("Ctrl_sales_accnt1")->Text(), QString("4000"));
        // The expected texts come from the source tree, while the screen reads the installation's
        // language tables, so this also shows that the two agree.
        const auto texts = readTexts(langData("ut02" + lang()));
        EXPECT_EQ(f.btnSave->text(), texts["btnsave"].caption);
        EXPECT_EQ(f.windowTitle(), texts["ut02_frm"].caption);
        EXPECT_EQ(f.rgpTaxSystem->items().join('\n'), texts["rgptaxsystem"].lines);
        EXPECT_EQ(f.frmCurrency->windowTitle(), GetParam() == 1 ? "Warning" : "Avertissement");
        EXPECT_EQ(f.dm().message(17), ut02IntlStrings2(GetParam()).value(17));
        f.btnCancelClick();
    }
    Co_DataModule = previous;
}

TEST_P(CompanyParametersScreen, HelpShowsTheScreensPageOnTheSessionsSite) {
    Connection(inst.languageConnection())
        .exec("INSERT INTO help (app, helpen, helpfr) VALUES ('ut02_frm', 'Company.html', "
              "'Compagnie.html')");
    DefaultInfo(inst.settingsPath()).writePlain("helpsite1", "https://help.example/en/");
    DefaultInfo(inst.settingsPath()).writePlain("helpsite2", "https://help.example/fr/");
    QList<QUrl> opened;
    // Returning true reports the address as opened, and no browser is started.
    setUrlOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    auto f = openScreen();
    f->btnHelp->click();
    QTest::keyClick(f.get(), Qt::Key_F1);
    const QString page = GetParam() == 1 ? "https://help.example/en/Company.html"
                                         : "https://help.example/fr/Compagnie.html";
    // One entry comes from the button and one from F1: both ways must lead to the same page.
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(page), QUrl(page)}));
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join("|").toStdString();
    f->btnCancelClick();
}

TEST_P(CompanyParametersScreen, TestEmailGoesFromTheSenderToTheSender) {
    auto f = openScreen();
    type(f->editOf("Sender"), "books@example.com");
    type(f->editOf("ARSubject"), "Your statement");
    f->findChild<QPlainTextEdit*>("ARMemo")->setPlainText("Hello\nSee attached");
    EXPECT_TRUE(f->btnTestEmailClick());
    // Must hold before sent[0] is read.
    ASSERT_EQ(mail().sent.size(), 1u);
    const report::MailMessage& m = mail().sent[0];
    EXPECT_EQ(m.from, QString("books@example.com"));
    EXPECT_EQ(m.to, QStringList{"books@example.com"});
    EXPECT_EQ(m.subject, QString("Your statement"));
    EXPECT_EQ(m.body, QString("Hello\nSee attached"));
    // Changing the window flags of a shown widget hides it in Qt, so being on top is not enough:
    // the window must also be visible again.
    EXPECT_TRUE(f->windowFlags().testFlag(Qt::WindowStaysOnTopHint)); // back on top
    EXPECT_TRUE(f->isVisible());

    // A refused message is reported; nothing claims it was sent.
    mail().result = report::MailFailure;
    EXPECT_FALSE(f->btnTestEmailClick());
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts()[0].endsWith("(2).")) << messages->texts()[0].toStdString();

    // Without a sender there is nobody to send to.
    type(f->editOf("Sender"), "");
    EXPECT_FALSE(f->btnTestEmailClick());
    EXPECT_EQ(messages->texts().last(), f->dm().message(17));
    // The refused message was recorded as well, which makes two; the attempt without a sender
    // never reached the mail sender.
    EXPECT_EQ(mail().sent.size(), 2u);
    f->btnCancelClick();
}

TEST_P(CompanyParametersScreen, TheServerPasswordIsKeptOnlyInThePrivateFile) {
    auto f = openScreen();
    type(f->editOf("Host"), "smtp.example.com:465");
    type(f->editOf("Sender"), "books@example.com");
    f->edtSmtpPassword->setFocus();
    QTest::keyClicks(f->edtSmtpPassword, "s3cret-Pw");
    EXPECT_TRUE(f->btnSaveClick());
    // The password is filed under the server text as typed, port included.
    EXPECT_EQ(passwords.load("smtp.example.com:465"), QString("s3cret-Pw"));
    // Masks out the owner's bits: group and others may neither read nor write the file.
    EXPECT_EQ(QFile(passwords.path()).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    QFile settings(inst.settingsPath());
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray file = settings.readAll();
    EXPECT_FALSE(file.contains("s3cret-Pw"));
    // Finding the server shows that the mail settings did reach this file, which gives the missing
    // password above its meaning.
    EXPECT_TRUE(file.contains("smtp.example.com:465"));
    for (const char* column : {"Host", "Sender", "SenderAddress", "ARSubject", "ARMemo"})
        EXPECT_NE(company.scalar(QString("SELECT %1 FROM EMailMessages").arg(column)).toString(),
                  QString("s3cret-Pw"));

    // Another server: the saved password is not its own, and the screen asks for it again.
    auto again = openScreen();
    type(again->editOf("Host"), "mail.elsewhere.example");
    // Only messages of the next save should count.
    messages->clear();
    EXPECT_TRUE(again->btnSaveClick());
    // Asking for the password is a notice and no refusal, since the save returned true.
    EXPECT_EQ(messages->texts(), QStringList{ut02IntlStrings2(GetParam()).value(20)});
    EXPECT_EQ(passwords.load("mail.elsewhere.example"), QString());
}

TEST_P(CompanyParametersScreen, RenamingAUsedCurrencyShowsTheWarning) {
    // Puts one account into currency 2, so that renaming currency 2 affects something.
    company.exec("UPDATE glm SET Glm_currency = 2 WHERE Glm_account = 1000");
    const QString account =
        company.scalar("SELECT Glm_description FROM glm WHERE Glm_account = 1000").toString();
    auto f = openScreen();
    QStringList shown;
    // Keeps the memo's text each time the dialog closes, which also counts how often it came up.
    QObject::connect(f->frmCurrency, &QDialog::finished, f.get(),
                     [&] { shown << f->frmCurrency->memList->toPlainText(); });
    // Whatever dialog comes up is answered at once.
    QTimer answer;
    // The warning comes up while type() is still running, so a timer that fires in the event loop
    // every 10 ms has to accept it. Without that, nothing would answer the dialog.
    QObject::connect(&answer, &QTimer::timeout, f.get(), [&] {
        if (f->frmCurrency->isVisible())
            f->frmCurrency->accept();
    });
    answer.start(10);
    type(f->editOf("Ctrl_curr2_name"), "Euro");
    type(f->editOf("Ctrl_curr3_name"), "Yen"); // nothing uses currency 3
    ASSERT_EQ(shown.size(), 1);
    // Message 7, a blank line, message 10, then the description of the account that uses the
    // currency. The list still has one entry, so renaming currency 3 raised no warning.
    EXPECT_EQ(shown[0],
              QStringList({f->dm().message(7), "", f->dm().message(10), account}).join('\n'));
    f->btnCancelClick();
}

// Each TEST_P above runs twice: the run ending in /0 has language 1, the one ending in /1 language
// 2.
INSTANTIATE_TEST_SUITE_P(BothLanguages, CompanyParametersScreen, ::testing::Values(1, 2));

// Every captioned control of the screens has its text in both languages.
TEST(CompanyParametersTexts, EveryCaptionHasARowInBothLanguages) {
    test::Installation inst;
    Connection company(inst.companyConnection(1));
    Connection system(inst.systemConnection());
    TLinkSection link;
    link.comp = "1";
    link.language = 1;
    Tut02_frm screen(company, system, link, inst.settingsPath());
    TfrmDefaultInfo wizard(company, system, inst.programFolder(), 1);
    TfrmWelcome welcome(QString(), inst.settingsPath());
    TfrmSetup setup;
    const struct {
        QWidget* window;
        const char* table;
    } windows[] = {{&screen, "ut02"},
                   {screen.frmCurrency, "ut02"},
                   {&wizard, "MainMenu"},
                   {&welcome, "MainMenu"},
                   {&setup, "MainMenu"}};
    // When this variable names a directory, the texts are also written there as working lists; the
    // checks at the end run either way.
    const QString dump = qEnvironmentVariable("ORVEL_DUMP_TEXTS");
    for (const auto& w : windows) {
        if (!dump.isEmpty()) {
            QFile f(dump + QLatin1Char('/') + QLatin1String(w.table));
            // Several windows share one table name, so each adds its lines to the same file. A
            // second run into the same directory therefore adds them again.
            f.open(QIODevice::Append);
            QTextStream out(&f);
            for (const auto& [name, text] : captions(w.window))
                out << w.window->objectName() << '\t' << name << '\t' << text << '\n';
        }
    }
    if (!dump.isEmpty()) {
        for (int language : {1, 2}) {
            for (const auto& [name, lines] :
                 {std::pair{QString("intl1"), ut02IntlStrings1(language)},
                  std::pair{QString("intl2"), ut02IntlStrings2(language)}}) {
                // Gives four files, intl1en to intl2fr, each rewritten on every run.
                QFile f(dump + "/" + name + (language == 1 ? "en" : "fr"));
                f.open(QIODevice::WriteOnly);
                f.write(lines.join('\n').toUtf8());
            }
        }
        QFile f(dump + "/picks");
        f.open(QIODevice::WriteOnly);
        // captions() leaves out the "..." buttons, so their names are listed separately.
        for (QPushButton* b : screen.findChildren<QPushButton*>())
            if (b->text() == "...")
                f.write(b->objectName().toUtf8() + "\n");
    }
    for (const auto& w : windows) {
        // A third set of files, "enu", must be as complete as the two languages.
        for (const char* suffix : {"en", "fr", "enu"}) {
            // Only the presence of a row is checked, not its wording. The names are lowered
            // because readTexts() stores its keys that way.
            const auto rows = readTexts(langData(QLatin1String(w.table) + QLatin1String(suffix)));
            for (const auto& [name, text] : captions(w.window))
                EXPECT_TRUE(rows.contains(name.toLower()))
                    << w.table << suffix << ": no row for " << name.toStdString() << " \""
                    << text.toStdString() << "\"";
        }
    }
}
