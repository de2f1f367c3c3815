#include "forms/dbcontrols.h"
#include "foundation/linksection.h"
#include "platform/messages.h"
#include "system/mcomp_copy_frm.h"
#include "system/mcomp_frm.h"
#include "system/tests/screensupport.h"
#include "system/tests/sessions.h"
#include "testsupport/installation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Runs `answer` on the modal dialog of type T as soon as it is shown (the caller then opens
// it). A dialog that does not show up within 10 s fails the test; one left open by a failed
// answer is closed, so the test never hangs.
template <typename T> void whenShown(std::function<void(T&)> answer) {
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [answer, tries, poll] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++*tries < 200)
                QTimer::singleShot(50, *poll);
            else
                ADD_FAILURE() << "no dialog " << T::staticMetaObject.className();
            return;
        }
        dialog->activateWindow();
        QApplication::setActiveWindow(dialog);
        answer(*dialog);
        if (dialog->isVisible() && ::testing::Test::HasFailure())
            dialog->reject();
    };
    QTimer::singleShot(0, *poll);
}

// A key typed into the dialog on top, which has the keyboard once an inner dialog closed.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    if (QApplication::activeWindow() != modal)
        QApplication::setActiveWindow(modal);
    QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

} // namespace

class CopyDialogs : public ::testing::TestWithParam<int> {};

// From the companies screen: Save of a new company asks how to fill it; Other opens the copy
// from another company with every box ticked; its Cancel comes back; the keys untick the
// clients and OK copies the rest from company 1.
TEST_P(CopyDialogs, KeysChooseTheCopyFromTheCompaniesScreen) {
    const int language = GetParam();
    const QString lang = language == 2 ? "fr" : "en";
    test::Installation inst(language);
    test::addFirstCompanyRow(inst.systemConnection());
    Connection sys(inst.systemConnection());
    sys.exec("UPDATE comp SET Comp_Ret_Earn_accnt = 3550 WHERE Comp_Code = 1");
    Connection source(inst.companyConnection(1));
    source.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal) VALUES ('C1', 'Roy', 50)");
    source.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_current_bal) VALUES ('S1', 'Nord', 75)");
    source.exec("UPDATE glm SET Glm_current3 = 99");
    test::ScreenSession session(inst, language);
    ScriptedMessagesGuard messages;
    Tmcomp_frm screen;
    screen.FormActivate();
    screen.AddClick();
    screen.DBEdit1->SetText("2");
    screen.NumberExit();
    screen.DBEdit2->SetText("Copied company");
    screen.DBEdit2->SetModified(true);

    bool copyDialogSeen = false;
    whenShown<TCopy_data>([&](TCopy_data& data) {
        test::expectEveryCaptionTranslated(data, "mcomp", lang);
        EXPECT_EQ(data.windowTitle(),
                  language == 2 ? "Copier les données par défaut dans la nouvelle compagnie"
                                : "Copy default data to new company");
        EXPECT_TRUE(data.LabelMsg->text().startsWith(language == 2 ? "Cliquez" : "Click"));
        test::saveShot(data, "mcomp_copydata_" + lang);
        EXPECT_EQ(QApplication::focusWidget(), data.OKBtn);
        press(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), data.btnOther);

        // Other, then Cancel in the copy dialog: back to this dialog.
        whenShown<Tmcomp_SelTablesF>([&](Tmcomp_SelTablesF& sel) {
            for (QCheckBox* box : sel.findChildren<QCheckBox*>())
                EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
            press(Qt::Key_Escape);
        });
        press(Qt::Key_Space);
        EXPECT_TRUE(data.isVisible());

        whenShown<Tmcomp_SelTablesF>([&](Tmcomp_SelTablesF& sel) {
            copyDialogSeen = true;
            test::expectEveryCaptionTranslated(sel, "mcomp", lang);
            EXPECT_EQ(sel.windowTitle(), language == 2 ? "Choisir les données d'une autre compagnie"
                                                       : "Select data from another company");
            EXPECT_FALSE(sel.chkParameters->isVisible());
            EXPECT_FALSE(sel.chkRecurrentFormat->isVisible());
            test::saveShot(sel, "mcomp_seltables_" + lang);
            EXPECT_EQ(QApplication::focusWidget(), sel.ComboBox1);
            EXPECT_EQ(sel.ComboBox1->currentText(), "First");
            for (int i = 0; i < 4; ++i)
                press(Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), sel.chkClients);
            press(Qt::Key_Space);
            EXPECT_FALSE(sel.chkClients->isChecked());
            // Enter goes from box to box down to OK, and presses it.
            for (int i = 0; i < 20 && QApplication::focusWidget() != sel.btnOk; ++i)
                press(Qt::Key_Return);
            ASSERT_EQ(QApplication::focusWidget(), sel.btnOk);
            EXPECT_FALSE(sel.chkClients->isChecked());
            press(Qt::Key_Return);
            EXPECT_FALSE(sel.isVisible());
        });
        press(Qt::Key_Space);
    });
    screen.SaveClick();
    EXPECT_TRUE(copyDialogSeen);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(" / ").toStdString();
    EXPECT_EQ(screen.shownCompany(), 2);

    Connection target(inst.companyConnection(2));
    EXPECT_EQ(target.scalar("SELECT COUNT(*) FROM cli").toInt(), 0);
    EXPECT_EQ(target.scalar("SELECT COUNT(*) FROM sup").toInt(), 1);
    EXPECT_EQ(target.scalar("SELECT Sup_current_bal FROM sup").toInt(), 0);
    EXPECT_EQ(target.scalar("SELECT COUNT(*) FROM glm").toInt(),
              source.scalar("SELECT COUNT(*) FROM glm").toInt());
    EXPECT_EQ(target.scalar("SELECT COUNT(*) FROM glm WHERE Glm_current3 <> 0").toInt(), 0);
    EXPECT_EQ(sys.scalar("SELECT Comp_Ret_Earn_accnt FROM comp WHERE Comp_Code = 2").toInt(), 3550);
}

INSTANTIATE_TEST_SUITE_P(Languages, CopyDialogs, ::testing::Values(1, 2));

// OK of the default-data dialog loads the default data; its Cancel makes the company with
// its empty tables.
TEST(CopyDialogsDefault, OkLoadsTheDefaultDataAndCancelNothing) {
    test::Installation inst(1);
    test::addFirstCompanyRow(inst.systemConnection());
    test::ScreenSession session(inst, 1);
    ScriptedMessagesGuard messages;
    Tmcomp_frm screen;
    screen.FormActivate();
    for (int company : {2, 3}) {
        screen.AddClick();
        screen.DBEdit1->SetText(QString::number(company));
        screen.NumberExit();
        screen.DBEdit2->SetText("Company");
        screen.DBEdit2->SetModified(true);
        whenShown<TCopy_data>(
            [company](TCopy_data&) { press(company == 2 ? Qt::Key_Return : Qt::Key_Escape); });
        screen.SaveClick();
        EXPECT_EQ(screen.shownCompany(), company);
    }
    EXPECT_GT(Connection(inst.companyConnection(2)).scalar("SELECT COUNT(*) FROM glm").toInt(), 50);
    EXPECT_EQ(Connection(inst.companyConnection(3)).scalar("SELECT COUNT(*) FROM glm").toInt(), 0);
}
