/*
 * Drives the setup of the first company, both by calling commitFirstRunSetup with ready choices
 * and through the pages of TfrmDefaultInfo. Either way the answers end up in three places, which
 * the tests read back: ctrl in the company database, comp and userdb in the system database, and
 * the settings file. The wizard must write no company before it is closed with valid answers;
 * after that the entry point has nothing left to do. The last test covers the switch of the
 * welcome window.
 */
#include "foundation/connection.h"
#include "foundation/countries.h"
#include "foundation/defaultinfo.h"
#include "foundation/passwords.h"
#include "platform/messages.h"
#include "system/firstrunsetup.h"
#include "system/welcome.h"
#include "testsupport/installation.h"
#include "testsupport/screenshots.h"
#include "testsupport/testdb.h"

#include "foundation/periods.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

class FirstRunSetup : public ::testing::Test {
protected:
    FirstRunSetup()
        : company(inst.companyConnection(1)), system(inst.systemConnection()),
          taxes(inst.programFolder() + "/DefaultTaxes.txt") {}
    // ctrl has a single row, so no WHERE is needed; the column name becomes part of the SQL and
    // cannot be a parameter.
    QVariant ctrl(const QString& column) {
        return company.scalar(QStringLiteral("SELECT %1 FROM ctrl").arg(column));
    }
    // The list keeps its names as UTF-8 in a character type other than char, hence the cast. The
    // index found serves both as the country of FirstRunChoices and as the position in the country
    // box; -1 means that the name is not listed.
    int countryIndex(const char* name) {
        const auto& list = countryCurrencies();
        for (std::size_t i = 0; i < list.size(); ++i)
            if (QString::fromUtf8(reinterpret_cast<const char*>(list[i].country)) ==
                QLatin1String(name))
                return static_cast<int>(i);
        return -1;
    }

    // Declared before the connections and the path, which the constructor derives from it: members
    // are built in this order, whatever the initialiser list says.
    test::Installation inst;
    Connection company;
    Connection system;
    QString taxes;
    ScriptedMessagesGuard messages;
};

} // namespace

TEST_F(FirstRunSetup, CanadaWritesEveryProvinceAndTheCompany) {
    FirstRunChoices c;
    c.companyName = "Maple Books";
    c.province = "Ontario";
    c.hst = "13";
    c.dateFormat = "dd/mm/yyyy";
    c.symbol = "$";
    // The two spellings differ in their first letter and are accepted, because the password counts
    // in capitals.
    c.adminPassword = "Sesame";
    c.adminConfirmation = "sesame";
    // The date is passed in, so the test can choose a leap year for the period ranges.
    commitFirstRunSetup(company, system, inst.settingsPath(), taxes, c, QDate(2028, 5, 4));

    EXPECT_DOUBLE_EQ(ctrl("Ctrl_pro_rate1").toDouble(), 9.975); // Québec
    EXPECT_DOUBLE_EQ(ctrl("Ctrl_HST_Rate_6").toDouble(), 13);   // Ontario
    EXPECT_TRUE(ctrl("Ctrl_pro_rate6").isNull());               // no PST in Ontario
    EXPECT_DOUBLE_EQ(ctrl("Ctrl_fed_rate").toDouble(), 5);      // from the first province
    EXPECT_DOUBLE_EQ(ctrl("Ctrl_pro_rate2").toDouble(), 13);
    EXPECT_EQ(ctrl("Ctrl_TaxSystem").toInt(), 0);
    // QST and the PST of Prince Edward Island on the amount alone.
    EXPECT_EQ(ctrl("Ctrl_PstOnTax1").toString(), "0");
    EXPECT_EQ(ctrl("Ctrl_PeriodType").toInt(), 1);
    EXPECT_EQ(ctrl("Ctrl_Date_Frmt").toString(), QString("dd/mm/yyyy"));
    // The setup changes the row that is there; a second one would make the reads above ambiguous.
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM ctrl").toInt(), 1);
    // The administrator's password, kept as a hash of its capitals.
    const QString admin =
        system.scalar("SELECT User_Password FROM userdb WHERE User_code = 'ADMIN'").toString();
    EXPECT_TRUE(verifyPassword(admin, normaliseUserPassword("sesame")));
    EXPECT_FALSE(admin.contains("SESAME"));

    QSqlQuery q = system.exec("SELECT Comp_Code, Comp_Name, Comp_Prov, Comp_Country, "
                              "Comp_Ret_Earn_accnt FROM comp");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    EXPECT_EQ(q.value(1).toString(), QString("Maple Books"));
    EXPECT_EQ(q.value(2).toString(), QString("Ontario"));
    EXPECT_EQ(q.value(3).toString(), QString("Canada"));
    EXPECT_EQ(q.value(4).toInt(), 3100);
    EXPECT_FALSE(q.next());

    // Twelve months of the current year; February of a leap year ends on the 29th.
    const auto ranges = readPeriodRanges(company);
    // Stops here on a wrong size, since the lines below index up to 11.
    ASSERT_EQ(ranges.size(), 12u);
    EXPECT_EQ(ranges[0].from, QDate(2028, 1, 1));
    EXPECT_EQ(ranges[1].to, QDate(2028, 2, 29));
    EXPECT_EQ(ranges[11].to, QDate(2028, 12, 31));
    DefaultInfo info(inst.settingsPath());
    EXPECT_EQ(info.setting("intl"), QString("n"));
    EXPECT_EQ(info.setting("curralign"), QString("L"));
    EXPECT_EQ(info.setting("datefmt"), QString("dd/mm/yyyy"));
}

TEST_F(FirstRunSetup, OutsideCanadaKeepsTheRatesAndCutsTheSymbol) {
    // Read before the commit: the 20 given as c.gst below must not reach these rates, which stay
    // at what the new company had.
    const double fedBefore = ctrl("Ctrl_fed_rate").toDouble();
    const double quebecBefore = ctrl("Ctrl_pro_rate1").toDouble();
    struct Case {
        const char* country;
        const char* symbol;
        int taxSystem;
        const char* intl;
    } cases[] = {{"Switzerland", "CHF", 1, "n"}, {"United States", "$", 2, "y"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.country);
        // Removes the company of the round before, so that the reads of comp below see this
        // country's row.
        system.exec("DELETE FROM comp");
        FirstRunChoices c;
        c.companyName = "Abroad";
        c.inCanada = false;
        c.country = countryIndex(k.country);
        ASSERT_GE(c.country, 0);
        c.symbol = k.symbol;
        c.alignRight = true;
        c.gst = "20";
        c.adminPassword = c.adminConfirmation = "Abroad";
        commitFirstRunSetup(company, system, inst.settingsPath(), taxes, c, QDate(2027, 1, 1));
        EXPECT_EQ(ctrl("Ctrl_TaxSystem").toInt(), k.taxSystem);
        // ctrl takes two characters, CH for CHF, while the settings file below keeps the whole
        // symbol.
        EXPECT_EQ(ctrl("Ctrl_CurrSymbol").toString(), QString(k.symbol).left(2));
        EXPECT_DOUBLE_EQ(ctrl("Ctrl_fed_rate").toDouble(), fedBefore);
        EXPECT_DOUBLE_EQ(ctrl("Ctrl_pro_rate1").toDouble(), quebecBefore);
        EXPECT_EQ(system.scalar("SELECT Comp_Country FROM comp").toString(), QString(k.country));
        EXPECT_TRUE(system.scalar("SELECT Comp_Prov FROM comp").toString().isEmpty());
        DefaultInfo info(inst.settingsPath());
        EXPECT_EQ(info.setting("currsmbl"), QString(k.symbol));
        EXPECT_EQ(info.setting("intl"), QString(k.intl));
        EXPECT_EQ(info.setting("curralign"), QString("R"));
        EXPECT_EQ(readPeriodRanges(company)[1].to, QDate(2027, 2, 28));
    }
}

TEST_F(FirstRunSetup, WizardWalksItsPagesAndWritesOnClose) {
    TfrmDefaultInfo w(company, system, inst.programFolder(), 1);
    w.show();
    w.btnNext1Click();
    EXPECT_EQ(messages->texts(), QStringList{"You must enter your company name"});
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsInOrNotInCanada);

    w.Edit1->setText("Wizard Co");
    w.btnNext1Click();
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsWhichProv);
    EXPECT_EQ(w.cbxProvinces->currentText(), QString("Alberta"));
    w.cbxProvinces->setCurrentText(QString::fromUtf8("Québec"));
    w.btnNext2Click();
    // Titles are compared through the form's own captions, so the test does not depend on their
    // wording.
    EXPECT_EQ(w.grpTax->title(), w.caption(7));
    EXPECT_EQ(w.lblPST->text(), w.caption(8));
    EXPECT_EQ(w.edtPST->text(), QString("9.975"));
    EXPECT_TRUE(w.edtHST->isHidden()); // Québec has no HST
    // An empty symbol is not refused: the next click puts $ in its place.
    w.edtSymbol->clear();
    w.btnNext3Click();
    EXPECT_EQ(w.edtSymbol->text(), QString("$"));
    EXPECT_EQ(w.cbxAlignment->currentText(), QString("Left"));
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsCurrencyInfo);

    // Given here because on PostgreSQL the wizard does not close without a password.
    w.edtAdminPassword->setText("Sesame");
    w.edtAdminConfirm->setText("Sesame");
    w.btnCloseClick();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(system.scalar("SELECT Comp_Prov FROM comp").toString(), QString::fromUtf8("Québec"));
    // The setup runs once: with a company, the entry point does nothing.
    EXPECT_FALSE(runFirstCompanySetup(nullptr, system, inst.programFolder(), 1));
}

TEST_F(FirstRunSetup, TheAdministratorsPasswordIsTypedTwiceAndRequiredOnAServer) {
    // The 2 makes the wizard speak French, against 1 in the other tests, so the messages below are
    // French.
    TfrmDefaultInfo w(company, system, inst.programFolder(), 2);
    w.show();
    // focusWidget() returns nothing while the application has no active window, so the focus
    // checks need this.
    QApplication::setActiveWindow(&w);
    QTest::keyClicks(w.Edit1, "Serveur commun");
    for (QPushButton* next : {w.btnNext1, w.btnNext2, w.btnNext3, w.btnNext4})
        QTest::mouseClick(next, Qt::LeftButton);
    ASSERT_EQ(w.pcMain->currentWidget(), w.tsEnd);
    // The last page opens in the password box; Tab goes on to its confirmation.
    ASSERT_EQ(QApplication::focusWidget(), w.edtAdminPassword);
    test::saveShot(w, "setup_administrator");
    QTest::keyClicks(w.edtAdminPassword, "Sesame");
    QTest::keyClick(w.edtAdminPassword, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.edtAdminConfirm);
    // One wrong letter: the wizard must stay open, write no company and put the cursor back in the
    // confirmation.
    QTest::keyClicks(w.edtAdminConfirm, "Sesamx");
    QTest::mouseClick(w.btnClose, Qt::LeftButton);
    EXPECT_EQ(messages->texts().value(0),
              "Le mot de passe et sa confirmation ne sont pas identiques.");
    EXPECT_NE(w.result(), QDialog::Accepted);
    EXPECT_EQ(QApplication::focusWidget(), w.edtAdminConfirm);
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM comp").toInt(), 0);

    // Without a password: refused where several workstations share the databases.
    w.edtAdminPassword->clear();
    if (test::onPostgres()) {
        QTest::mouseClick(w.btnClose, Qt::LeftButton);
        EXPECT_EQ(messages->texts().value(1), "Plusieurs postes partagent cette installation : "
                                              "donnez un mot de passe à l'administrateur.");
        EXPECT_NE(w.result(), QDialog::Accepted);
        EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM comp").toInt(), 0);
    }
    QTest::keyClicks(w.edtAdminPassword, "Sesame");
    // Reaching a QLineEdit by Tab selects its text, so what is typed next replaces an earlier
    // confirmation.
    QTest::keyClick(w.edtAdminPassword, Qt::Key_Tab);
    QTest::keyClicks(w.edtAdminConfirm, "sesame");
    QTest::mouseClick(w.btnClose, Qt::LeftButton);
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_TRUE(verifyPassword(
        system.scalar("SELECT User_Password FROM userdb WHERE User_code = 'ADMIN'").toString(),
        normaliseUserPassword("SESAME")));
}

TEST_F(FirstRunSetup, ChoosingACountryFillsItsCurrency) {
    TfrmDefaultInfo w(company, system, inst.programFolder(), 1);
    w.rbOutside->setChecked(true);
    // Works because the box lists the countries in the order of countryCurrencies(); selecting one
    // fills symbol and description.
    w.cbxCountry->setCurrentIndex(countryIndex("Switzerland"));
    EXPECT_EQ(w.edtSymbol->text(), QString("CHF"));
    EXPECT_EQ(w.edtCurrDescription->text(), QString("Francs"));
    w.Edit1->setText("Alpine");
    // Outside Canada there is no province to choose, so the wizard goes straight to the taxes,
    // without the HST box.
    w.btnNext1Click();
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsTaxInfo);
    EXPECT_TRUE(w.edtHST->isHidden());
    EXPECT_EQ(w.lblGST->text(), w.caption(2));
    w.edtGST->setText("abc");
    w.btnNext3Click();
    EXPECT_EQ(w.pcMain->currentWidget(), w.tsTaxInfo); // not a number: stays
}

TEST_F(FirstRunSetup, WelcomeCanBeSwitchedOff) {
    for (bool off : {false, true}) {
        // Sets the start value again, so that neither round depends on the other.
        DefaultInfo(inst.settingsPath()).writePlain("showwelcome", "Y");
        TfrmWelcome w(QString(), inst.settingsPath());
        // Ticked means that the window stays away: true must give N, false Y.
        w.chkAlwaysShow->setChecked(off);
        w.btnNo->click();
        EXPECT_EQ(DefaultInfo(inst.settingsPath()).plain("showwelcome"),
                  off ? QString("N") : QString("Y"));
    }
}
