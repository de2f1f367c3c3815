/*
 * Covers the printed lists of users and of companies, from the choice of rows to the screens that
 * preview, print and export them. A row source is handed to a report, the engine turns the report
 * into a rendered document, and the tests read the texts back by control name. The screens do the
 * same through render(), with their range boxes or the kind of output deciding what appears.
 * Dialogs would wait for a person, so each answer is set up before the click that opens the
 * dialog.
 */
#include "forms/maskedit.h"
#include "foundation/connection.h"
#include "picklists/picklists.h"
#include "platform/messages.h"
#include "report/engine.h"
#include "report/exportdialog.h"
#include "report/listpage.h"
#include "report/preview.h"
#include "shell/modal.h"
#include "system/tests/screensupport.h"
#include "system/tests/sessions.h"
#include "system/userlists.h"
#include "system/ut06_frm.h"
#include "system/ut07_frm.h"
#include "testsupport/installation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

// Collects the texts of one control in page order, so a control on the detail line gives one entry
// per row. A row with nothing to show still gives an empty entry, while an empty list means that
// the control was not printed at all.
QStringList printed(const report::RenderedDocument& doc, const QString& control) {
    QStringList texts;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items)
            if (item.control && item.control->name == control)
                texts << item.text;
    return texts;
}

// Leaves the source at its end. The report made later from the same rows still prints the first
// user, so generating starts from the first row again.
QStringList codes(report::ListRowSource& rows) {
    QStringList list;
    for (rows.first(); !rows.eof(); rows.next())
        list << rows.value("User_code").toString();
    return list;
}

QString lang(int language) {
    return language == 2 ? QStringLiteral("fr") : QStringLiteral("en");
}

// Answers the export dialog the screen runs: Excel into `file`, or Cancel when file is empty.
void answerExport(const QString& file) {
    // The click that opens the dialog does not return until the dialog is closed. The timer fires
    // in the dialog's own event loop, so this must be called before the click, and file is
    // captured by value because the lambda runs after this function has returned.
    QTimer::singleShot(0, [file] {
        auto* dialog = qobject_cast<report::TExportDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (file.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->ProductCombo->setCurrentIndex(dialog->ProductCombo->findText("Excel"));
        // Called by hand because Qt signals no index change when Excel is already the current
        // entry.
        dialog->ProductComboChange();
        dialog->TargetAppButton->setChecked(false);
        dialog->FileNameEdit->setText(file);
        dialog->OKButtonClick();
    });
}

} // namespace

TEST(UserList, RangeRules) {
    // Bounds are trimmed and inclusive, and an upper bound before the lower one matches nobody. An
    // empty upper bound also cancels the lower one: the list below from "BOB" to "" includes
    // ADMIN.
    EXPECT_TRUE(userInRange("ZED", "MMM", ""));
    EXPECT_TRUE(userInRange("BOB", " BOB ", " CAROL "));
    EXPECT_FALSE(userInRange("bob", "BOB", "CAROL")); // "b" sorts after "C"
    EXPECT_FALSE(userInRange("BOB", "CAROL", "ADMIN"));
}

TEST(UserList, PrintsUsersWithTheirCompanyAndCountsLines) {
    test::Installation inst(2);
    test::addFirstCompanyRow(inst.systemConnection());
    Connection sys(inst.systemConnection());
    sys.exec("INSERT INTO userdb (User_code, User_name, User_language, User_company, "
             "User_store) VALUES ('BOB', 'Bob', 1, 9, 3), ('CAROL', 'Carol', 5, 1, 1)");
    auto all = userListRows(sys, "BOB", "");
    EXPECT_EQ(codes(*all), QStringList({"ADMIN", "BOB", "CAROL"}));
    // Bounds need not be existing codes: ADMIN sorts before "B", CAROL after "BZ", and BOB lies
    // between them.
    auto some = userListRows(sys, "B", "BZ");
    EXPECT_EQ(codes(*some), QStringList({"BOB"}));

    Tut06_qrfrm qr;
    Connection languages(inst.languageConnection());
    translateReport(qr.report(), languages, "ut06", "fr");
    // The last argument asks for the spreadsheet column titles, QRLabel5x. They are absent with
    // false here and appear once with true further down.
    qr.prepare("Compagnie", "Administrateur", false);
    qr.setSource(all.get());
    const report::RenderedDocument doc = report::ReportEngine().generate(qr.report());
    EXPECT_EQ(printed(doc, "QRDBText1"), QStringList({"ADMIN", "BOB", "CAROL"}));
    // The installation is French: ADMIN works in French.
    EXPECT_EQ(printed(doc, "QRDBText3"),
              QStringList({QString::fromUtf8("Français"), "English", ""}));
    // A start-up company without a comp row prints an empty name.
    EXPECT_EQ(printed(doc, "QRDBText5"), QStringList({"First", "", "First"}));
    EXPECT_EQ(printed(doc, "QRSysData4"), QStringList({"3"}));
    EXPECT_EQ(printed(doc, "QRLabelTitle"), QStringList({"Liste des usagers"}));
    EXPECT_TRUE(printed(doc, "QRLabel5x").isEmpty());

    qr.prepare("Compagnie", "Administrateur", true);
    // A reversed range gives no rows. The report must still make one page with its titles and a
    // count of 0.
    auto none = userListRows(sys, "Z", "A");
    qr.setSource(none.get());
    const report::RenderedDocument empty = report::ReportEngine().generate(qr.report());
    EXPECT_EQ(empty.pageCount(), 1);
    EXPECT_EQ(printed(empty, "QRSysData4"), QStringList({"0"}));
    EXPECT_EQ(printed(empty, "QRLabel5x"), QStringList({"Usager"}));
}

TEST(CompanyList, PrintsEveryCompanyInNumberOrder) {
    test::Installation inst;
    Connection sys(inst.systemConnection());
    // Company 12 goes in first, so the order 1, 12 in the report comes from the query and not from
    // the inserts. The NULL contact has to print as an empty text.
    sys.exec("INSERT INTO comp (Comp_Code, Comp_Name, Comp_Contact, Comp_telephone) VALUES "
             "(12, 'Twelve', 'Ann', '555-1212'), (1, 'First', NULL, NULL)");
    auto rows = companyListRows(sys);
    Tut07_qrfrm qr;
    Connection languages(inst.languageConnection());
    translateReport(qr.report(), languages, "ut07", "en");
    // This report is told its number of lines, unlike the user list, whose prepare takes no count.
    qr.prepare("ADMIN", int(rows->rowCount()), false);
    qr.setSource(rows.get());
    const report::RenderedDocument doc = report::ReportEngine().generate(qr.report());
    EXPECT_EQ(printed(doc, "QRDBText1"), QStringList({"1", "12"}));
    EXPECT_EQ(printed(doc, "QRDBText10"), QStringList({"", "Ann"}));
    EXPECT_EQ(printed(doc, "CompanyCount"), QStringList({"2"}));
    EXPECT_EQ(printed(doc, "UserName"), QStringList({"ADMIN"}));
    EXPECT_EQ(printed(doc, "QRLabelTitle"), QStringList({"List of Companies"}));
}

class UserListScreen : public ::testing::TestWithParam<int> {};

TEST_P(UserListScreen, PreviewsTheChosenUsersAndPicksCodes) {
    const int language = GetParam();
    test::Installation inst(language);
    test::addFirstCompanyRow(inst.systemConnection());
    Connection(inst.systemConnection())
        .exec("INSERT INTO userdb (User_code, User_name, User_language, User_company, "
              "User_store) VALUES ('BOB', 'Bob', 1, 1, 3), ('CAROL', 'Carol', 2, 7, 1)");
    ScreenSession session(inst, language);
    ModuleLink.comp_name = MainLink.comp_name = "First";
    ScriptedMessagesGuard messages;
    ScriptedDialogsGuard dialogs;
    Tut06_frm screen(inst.systemConnection());
    TranslateForm(&screen, "ut06" + lang(language));
    screen.FormActivate();
    expectEveryCaptionTranslated(screen, "ut06", lang(language));
    EXPECT_TRUE(screen.PrintDialogBox->isChecked());
    saveShot(screen, "ut06_" + lang(language));

    // The range boxes as the user fills them: "To user" empty lists everyone.
    const struct {
        const char *from, *to;
        QStringList users;
    } ranges[] = {
        {"BOB", "", {"ADMIN", "BOB", "CAROL"}}, {" B ", " BZ ", {"BOB"}}, {"CAROL", "BOB", {}}};
    for (const auto& r : ranges) {
        screen.Edit1->SetText(r.from);
        screen.Edit2->SetText(r.to);
        // render() reads the range boxes as they stand, so each pass prints the range just typed.
        const report::RenderedDocument doc = *screen.render();
        EXPECT_EQ(printed(doc, "QRDBText1"), r.users) << r.from << "-" << r.to;
        EXPECT_EQ(doc.pageCount(), 1);
    }
    screen.Edit1->SetText("");
    screen.Edit2->SetText("");
    const report::RenderedDocument doc = *screen.render();
    EXPECT_EQ(printed(doc, "QRLabelTitle"),
              QStringList{language == 2 ? "Liste des usagers" : "List of Users"});
    EXPECT_EQ(printed(doc, "CompanyName"), QStringList{"First"});
    // CAROL's start-up company has no row.
    EXPECT_EQ(printed(doc, "QRDBText5"), QStringList({"First", "First", ""}));

    // Preview shows the report's own preview window; the buttons come back afterwards.
    bool previewed = false;
    dialogs.answer([&](QDialog& d) {
        previewed = qobject_cast<report::TReportPreview*>(&d) != nullptr;
        d.show();
        saveShot(d, "ut06_preview_" + lang(language));
        d.hide();
        return int(QDialog::Rejected);
    });
    screen.PreviewBtnClick();
    EXPECT_TRUE(previewed);
    // Print asks for the printer first; cancelled, nothing is printed.
    screen.PrintBtnClick();
    // The two dialogs are the preview and the printer choice, which appears because PrintDialogBox
    // is ticked.
    EXPECT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(screen.PrintBtn->isEnabled() && screen.PreviewBtn->isEnabled());

    // The pick list puts the chosen code into its box.
    dialogs.answer([](QDialog& d) {
        auto& list = dynamic_cast<TPickList&>(d);
        list.FormActivate();
        EXPECT_TRUE(list.selectRow("User_code", "CAROL"));
        list.DBGrid1DblClick();
        return int(QDialog::Accepted);
    });
    screen.SearchBtn2Click();
    EXPECT_EQ(screen.Edit2->Text(), "CAROL");
    EXPECT_TRUE(messages->shown().empty()) << messages->texts().join(" / ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, UserListScreen, ::testing::Values(1, 2));

TEST(CompanyListScreen, UserLabelByUseAndExportClosesOnOk) {
    test::Installation inst;
    Connection(inst.systemConnection())
        .exec("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (2, 'Second'), (1, 'First')");
    // Session and screen live for one pass only, so the second language starts with new ones.
    for (const int language : {1, 2}) {
        ScreenSession session(inst, language);
        ModuleLink.username = "Administrator";
        Tut07_frm screen(inst.systemConnection());
        TranslateForm(&screen, "ut07" + lang(language));
        screen.FormActivate();
        expectEveryCaptionTranslated(screen, "ut07", lang(language));
        saveShot(screen, "ut07_" + lang(language));
    }

    ScreenSession session(inst, 1);
    ModuleLink.username = "Administrator";
    ScriptedMessagesGuard messages;
    ScriptedDialogsGuard dialogs;
    Tut07_frm screen(inst.systemConnection());
    screen.show();
    screen.FormActivate();
    const report::RenderedDocument preview = *screen.render(TReportScreen::Use::Preview);
    EXPECT_EQ(printed(preview, "QRDBText1"), QStringList({"1", "2"}));
    EXPECT_EQ(printed(preview, "CompanyCount"), QStringList{"2"});
    EXPECT_EQ(printed(preview, "UserName"), QStringList{"Administrator"});
    // The preview shows the user's name, while the print shows the user's code.
    EXPECT_EQ(printed(*screen.render(TReportScreen::Use::Print), "UserName"), QStringList{"ADMIN"});

    // Cancelling the export keeps the screen; an export made closes it.
    answerExport(QString());
    screen.ExportBtnClick();
    EXPECT_TRUE(screen.isVisible());
    QTemporaryDir dir;
    // The name is given without an extension; the export adds ".xlsx".
    answerExport(dir.filePath("companies"));
    screen.ExportBtnClick();
    EXPECT_FALSE(screen.isVisible());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("companies.xlsx")));
    // Closing only hides the screen, which lives until the end of the test, so its buttons and
    // render() can still be used.
    EXPECT_TRUE(screen.ExportBtn->isEnabled());
    // The export says where it wrote.
    EXPECT_EQ(messages->texts(),
              QStringList{"The file was written: " +
                          QDir::toNativeSeparators(dir.filePath("companies.xlsx"))});

    // The spreadsheet titles follow the product of the export being made, never a preview.
    const report::RenderedDocument excel = *screen.render(TReportScreen::Use::Export);
    EXPECT_EQ(printed(excel, "QRLabel5x"), QStringList{"Company"});
    dialogs.answer([](QDialog& d) {
        d.show();
        saveShot(d, "ut07_preview_en");
        d.hide();
        return int(QDialog::Rejected);
    });
    // The export before this chose Excel. A preview made afterwards must not keep the spreadsheet
    // titles.
    screen.PreviewBtnClick();
    EXPECT_TRUE(printed(*screen.render(), "QRLabel5x").isEmpty());
}
