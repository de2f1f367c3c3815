/*
 * Tests the data module behind the company parameters: the values it proposes for empty tables,
 * the checks that refuse a save, and what a save or a cancel leaves behind. The fixture gives each
 * test its own installation, with one connection to the company database and one to the system
 * database, and openDm() builds a module on them and takes the parameters lock. A test then edits
 * the module's buffers and public fields, calls save() or cancel(), and reads the result back with
 * SQL or from the settings file. save() returns no value on success and otherwise a refusal with
 * its message line, page, field and kind. Nothing is shown by the module itself, which is why
 * several tests check that the scripted messages stay empty.
 */
#include "foundation/connection.h"
#include "foundation/defaultinfo.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "system/ut02_dm.h"
#include "testsupport/installation.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

using namespace orvel;

namespace {

class CompanyParameters : public ::testing::Test {
protected:
    // The language is used twice, for the installation and for the session record, and the two
    // must agree for the French variant to work. The comp row is inserted here because the module
    // edits the retained-earnings account of company 1 in the system database, and the save tests
    // read that row back.
    explicit CompanyParameters(int language = 1)
        : inst(language), company(inst.companyConnection(1)), system(inst.systemConnection()) {
        link.comp = QStringLiteral("1");
        link.language = language;
        link.user = QStringLiteral("ADMIN");
        link.session_id = 7;
        system.exec(QStringLiteral("INSERT INTO comp (Comp_Code, Comp_Name, "
                                   "Comp_Ret_Earn_accnt) VALUES (1, 'Test company', 3100)"));
    }
    // The lock is set before open(), which is the call that takes it and throws when another live
    // session holds it. The module refers to the fixture's connections, so it must not outlive the
    // fixture.
    std::unique_ptr<Tut02_dm> openDm() {
        auto dm = std::make_unique<Tut02_dm>(company, system, link, inst.settingsPath());
        dm->setLock(makeParametersLock(system, link, liveSessions));
        dm->open();
        return dm;
    }
    // Reads through the fixture's connection and returns the stored value, not the one in the
    // module's buffer. The column name is pasted into the SQL, so pass only fixed names. The query
    // has no condition because ctrl holds a single row.
    QVariant ctrl(const QString& column) {
        return company.scalar(QStringLiteral("SELECT %1 FROM ctrl").arg(column));
    }

    // Declaration order matters: both connections are initialised from the installation, so it has
    // to stand before them. Members are destroyed in reverse, which closes the connections before
    // the installation goes away.
    test::Installation inst;
    Connection company;
    Connection system;
    TLinkSection link;
    ScriptedMessagesGuard messages;
    // The sessions of these tests are held by this process.
    std::function<bool(int)> liveSessions = [](int session) {
        // Session 7 is the fixture's own and 8 is the rival used in the lock test. Both must count
        // as live, or a lock held by 7 could be taken for one left by a program that has ended.
        return session == 7 || session == 8;
    };
};

class CompanyParametersFrench : public CompanyParameters {
protected:
    CompanyParametersFrench() : CompanyParameters(2) {}
};

void expectNewRowDefaults(Tut02_dm& dm, bool french) {
    // hasRow() is false although the fields are filled: the defaults live only in the buffer until
    // a save writes them.
    const RowBuffer& c = dm.Ctrltable;
    EXPECT_FALSE(c.hasRow());
    EXPECT_EQ(c.integer("Ctrl_periods"), 12);
    for (const char* p : {"Ctrl_gl_period", "Ctrl_ar_period", "Ctrl_ap_period", "Ctrl_fa_period"})
        EXPECT_EQ(c.integer(p), 1) << p;
    // The headings run one step behind the day limits. The first limit, 30, is headed "Current",
    // the second, 60, is headed "30 Days", and the fifth, 999, stands for everything past 120
    // days.
    const int days[] = {30, 60, 90, 120, 999};
    const char* en[] = {"Current", "30 Days", "60 Days", "90 Days", "120 Days +"};
    const char* fr[] = {"Courant", "30 Jours", "60 Jours", "90 Jours", "120 Jours +"};
    for (int i = 0; i < 5; ++i) {
        for (const char* side : {"ar", "ap"}) {
            EXPECT_EQ(c.integer(QStringLiteral("Ctrl_%1_days%2").arg(side).arg(i + 1)), days[i]);
            EXPECT_EQ(c.text(QStringLiteral("Ctrl_%1_dname%2").arg(side).arg(i + 1)),
                      QString::fromUtf8(french ? fr[i] : en[i]));
        }
        EXPECT_EQ(c.integer(QStringLiteral("Ctrl_ap_chqno%1").arg(i + 1)), 1);
    }
    for (const char* counter : {"Ctrl_fa_invoice", "Ctrl_fa_order", "Ctrl_fa_quote",
                                "Ctrl_fa_backorder", "Ctrl_ar_invoiceno"})
        EXPECT_EQ(c.integer(counter), 1) << counter;
    const QStringList payments =
        french ? QStringList{"Charge", "Comptant", "Visa", "Master card", "Amex", "Carte débit"}
               : QStringList{"Charge", "Cash", "Visa", "Master card", "Amex", "Debit card"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(c.text(QStringLiteral("Ctrl_pmt_name%1").arg(i + 1)), payments[i]);
    // Only six payment names have a default; the seventh stays blank in both languages.
    EXPECT_EQ(c.text("Ctrl_pmt_name7"), QString());
    EXPECT_EQ(c.text("Ctrl_pl_name5"), french ? QString("Prix 5") : QString("Price 5"));
    EXPECT_EQ(c.text("Ctrl_alt_key2"), french ? QString("Clé Alt 2") : QString("Alt Key 2"));
    EXPECT_TRUE(c.flag("Ctrl_ar_histo"));
    EXPECT_TRUE(c.flag("Ctrl_ap_histo"));
    // Every other number starts at 0.
    for (const char* zero : {"Ctrl_fed_rate", "Ctrl_bank_accnt1", "Ctrl_curr1_rate",
                             "Ctrl_ApCopies", "Ctrl_UpdateType", "Ctrl_TaxSystem"})
        EXPECT_TRUE(!c.value(zero).isNull() && c.number(zero) == 0) << zero;
}

} // namespace

// Both control tables are emptied, so save() has to insert their rows instead of updating them.
// The counts of 1 show that it adds neither zero nor two.
TEST_F(CompanyParameters, AnEmptyControlTableGetsItsNewRowDefaults) {
    company.exec("DELETE FROM ctrl");
    company.exec("DELETE FROM ivctrl");
    auto dm = openDm();
    expectNewRowDefaults(*dm, false);
    EXPECT_EQ(dm->ivctrl.text("Ivctrl_pl_name9"), QString("Price 9"));
    EXPECT_TRUE(dm->ivctrl.flag("Ivctrl_auto_numbering"));
    EXPECT_EQ(dm->ivctrl.integer("Ivctrl_po_number"), 1);

    // Saving writes the one row (after the discount account is given).
    dm->Ctrltable.setText("Ctrl_ap_disb_accnt2", "5030");
    EXPECT_EQ(dm->save(), std::nullopt) << messages->texts().join("|").toStdString();
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM ctrl").toInt(), 1);
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM ivctrl").toInt(), 1);
    EXPECT_EQ(ctrl("Ctrl_ar_days5").toInt(), 999);
    EXPECT_EQ(ctrl("Ctrl_pmt_name6").toString(), QString("Debit card"));
    EXPECT_EQ(ctrl("Ctrl_ap_disb_accnt2").toInt(), 5030);
}

// Only ctrl is emptied, as the helper looks at no other table. The language of the session decides
// the headings.
TEST_F(CompanyParametersFrench, AnEmptyControlTableGetsFrenchHeadings) {
    company.exec("DELETE FROM ctrl");
    auto dm = openDm();
    expectNewRowDefaults(*dm, true);
}

TEST_F(CompanyParameters, AnEmptyPeriodsTableGetsThirteenRowsThatOutliveCancel) {
    company.exec("DELETE FROM Periods");
    auto dm = openDm();
    // The thirteen rows are written when the module opens, not when it saves, so a cancel does not
    // take them back. The query runs after cancel() to prove this.
    dm->cancel();
    QSqlQuery q = company.exec("SELECT Period_no, Period_mth FROM Periods ORDER BY Period_no");
    QStringList names;
    while (q.next())
        names << q.value(1).toString();
    // An assertion that stops the test here, because first() and at(11) need a filled list. Twelve
    // rows carry the months and a thirteenth follows; its name is not checked.
    ASSERT_EQ(names.size(), 13);
    EXPECT_EQ(names.first(), QString("January"));
    EXPECT_EQ(names.at(11), QString("December"));
}

TEST_F(CompanyParameters, ChecksRefuseInTheirOrder) {
    struct Case {
        const char* what;
        std::function<void(Tut02_dm&)> arrange;
        int line;
        Ut02Page page;
        QString field;
        MessageKind kind;
    } cases[] = {
        {"a date format that would add a section to the settings file",
         [](Tut02_dm& dm) {
             // The line breaks would end the date entry and start a section of their own in the
             // settings file, so the value must be refused before anything is written.
             dm.dateFormat = "dd/mm/yyyy\n[remotecopy]\nstr=Y";
             dm.Ctrltable.setText("Ctrl_ap_disb_accnt2", ""); // also wrong, checked later
         },
         18, Ut02Page::General, "cbxDateFormat", MessageKind::Error},
        {"a date format of other letters", [](Tut02_dm& dm) { dm.dateFormat = "hh:nn"; }, 18,
         Ut02Page::General, "cbxDateFormat", MessageKind::Error},
        {"a mail server holding a line break",
         [](Tut02_dm& dm) { dm.tblEmailMessages.setText("Host", "smtp.example.com\r\n[x]"); }, 19,
         Ut02Page::EMail, "Host", MessageKind::Error},
        {"blank discount account comes first",
         [](Tut02_dm& dm) {
             dm.Ctrltable.setText("Ctrl_cash3", "9999"); // also wrong, checked later
             dm.Ctrltable.setText("Ctrl_ap_disb_accnt2", "");
         },
         5, Ut02Page::Payables, "Ctrl_ap_disb_accnt2", MessageKind::Information},
        {"discount account 0",
         [](Tut02_dm& dm) { dm.Ctrltable.setText("Ctrl_ap_disb_accnt2", " 0 "); }, 5,
         Ut02Page::Payables, "Ctrl_ap_disb_accnt2", MessageKind::Information},
        {"receipt account is the receivables control account",
         [](Tut02_dm& dm) { dm.Ctrltable.setText("Ctrl_cr_accnt3", "1200"); }, 1,
         Ut02Page::Receivables, "Ctrl_cr_accnt3", MessageKind::Error},
        {"disbursement account is the payables control account",
         [](Tut02_dm& dm) { dm.Ctrltable.setText("Ctrl_ap_disb_accnt7", "2100"); }, 2,
         Ut02Page::Payables, "Ctrl_ap_disb_accnt7", MessageKind::Error},
        {"unknown retained-earnings account",
         [](Tut02_dm& dm) { dm.CompTable.setText("Comp_Ret_Earn_accnt", "3999"); }, 0,
         Ut02Page::General, "Comp_Ret_Earn_accnt", MessageKind::Error},
        {"unknown provincial account while the Canada tab is hidden",
         [](Tut02_dm& dm) {
             // The account is checked even when the tax system chosen hides its tab, so a refusal
             // can point at a field the user does not currently see.
             dm.Ctrltable.setValue("Ctrl_TaxSystem", 1);
             dm.Ctrltable.setText("Ctrl_GL_Act_11", "9999");
         },
         0, Ut02Page::TaxRates, "Ctrl_GL_Act_11", MessageKind::Error},
        {"unknown cash account on the page without a tab",
         [](Tut02_dm& dm) { dm.Ctrltable.setText("Ctrl_cash10", "12"); }, 0, Ut02Page::Cash,
         "Ctrl_cash10", MessageKind::Error},
        {"foreign currency in use with a rate of 0",
         [](Tut02_dm& dm) {
             // The rate matters only because the currency has a name. With a blank name a rate of
             // 0 passes, as the test of blank and zero accounts shows.
             dm.Ctrltable.setText("Ctrl_curr2_name", "Euro");
             dm.Ctrltable.setValue("Ctrl_curr2_rate", 0.0);
         },
         16, Ut02Page::Currencies, "Ctrl_curr2_rate", MessageKind::Error},
        {"ranges one day short of a year",
         [](Tut02_dm& dm) { dm.setRangeTo(11, QDate(2026, 12, 30)); }, 13, Ut02Page::General,
         "PeriodGrid", MessageKind::Information},
        {"two ranges share a day", [](Tut02_dm& dm) { dm.setRangeTo(0, QDate(2026, 2, 1)); }, 12,
         Ut02Page::General, "PeriodGrid", MessageKind::Information},
        {"unknown month name under month periods",
         [](Tut02_dm& dm) {
             // Month names are checked only under period type 0, so the type is set along with the
             // bad name to reach this check.
             dm.Ctrltable.setValue("Ctrl_PeriodType", 0);
             dm.periods.back().name = "Extra";
         },
         15, Ut02Page::General, "PeriodGrid", MessageKind::Information},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The guard is shared by the whole loop. Clearing it keeps a message from one case from
        // being counted in the next.
        messages->clear();
        auto dm = openDm();
        c.arrange(*dm);
        const auto refusal = dm->save();
        // Stops the test when save() succeeds, since the lines below read the refusal through the
        // optional.
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->line, c.line);
        EXPECT_EQ(refusal->page, c.page);
        EXPECT_EQ(refusal->field, c.field);
        EXPECT_EQ(refusal->kind, c.kind);
        EXPECT_FALSE(dm->message(c.line).isEmpty());
        EXPECT_TRUE(messages->shown().empty()); // the screen shows it, not the data module
        EXPECT_TRUE(dm->isOpen());              // still editing
        // A refused save leaves the module open with its lock held. Cancelling ends the visit so
        // that the next case can open the parameters again.
        dm->cancel();
    }
    // Nothing of the refused visits reached the database.
    EXPECT_EQ(ctrl("Ctrl_ap_disb_accnt2").toInt(), 5030);
    // Two of the cases set the tax system or the discount account in their buffers, so these
    // columns would show it if a refused save had written part of its work.
    EXPECT_EQ(ctrl("Ctrl_TaxSystem").toInt(), 0);
}

TEST_F(CompanyParameters, ADateFormatHoldingALineBreakLeavesTheSettingsFileUnchanged) {
    QFile file(inst.settingsPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The whole file is kept as bytes, so even a rewrite that only changed spacing or the order of
    // keys would be noticed.
    const QByteArray before = file.readAll();
    file.close();
    auto dm = openDm();
    dm->dateFormat = "yyyy/mm/dd\n[remotecopy]\nstr=Y";
    ASSERT_TRUE(dm->save().has_value());
    dm->cancel();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compared after both the refusal and the cancel, since either could have touched the file.
    EXPECT_EQ(file.readAll(), before);
    file.close();
    EXPECT_EQ(DefaultInfo(inst.settingsPath()).plain("remotecopy"), QString());
    // Nothing else can write such a value either.
    EXPECT_THROW(DefaultInfo(inst.settingsPath()).writeSetting("datefmt", "x\n[remotecopy]"),
                 Error);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(CompanyParameters, AccountsThatAreBlankOrZeroPass) {
    auto dm = openDm();
    // Unused receipt and disbursement lines never count as the control account, even when
    // that account is not set either.
    dm->Ctrltable.setText("Ctrl_ar_accnt", "");
    // A plain comparison would find the blank receipt line equal to the blank control account and
    // refuse it. The payables pair below repeats this with "0" on both sides.
    dm->Ctrltable.setText("Ctrl_cr_accnt5", "");
    dm->Ctrltable.setText("Ctrl_ap_accnt", "0");
    dm->Ctrltable.setText("Ctrl_ap_disb_accnt5", "0");
    dm->Ctrltable.setText("Ctrl_cash4", "0");
    dm->Ctrltable.setText("Ctrl_curr3_name", ""); // unused currency, rate 0
    EXPECT_EQ(dm->save(), std::nullopt) << messages->texts().join("|").toStdString();
    // A blank account is stored as NULL, not as 0 or an empty text.
    EXPECT_TRUE(ctrl("Ctrl_ar_accnt").isNull());
}

TEST_F(CompanyParameters, MonthNamesGiveTheirMonthAtSave) {
    auto dm = openDm();
    dm->Ctrltable.setValue("Ctrl_PeriodType", 0);
    // The session is in English, yet a French month name is accepted. The month comes from the
    // name and not from the row: period 8 named "août" gives 8, but period 12 named "janvier"
    // gives 1. The name itself is stored as typed.
    dm->periods[7].name = QString::fromUtf8("août");
    dm->periods[11].name = "janvier";
    EXPECT_EQ(dm->save(), std::nullopt);
    EXPECT_EQ(company.scalar("SELECT MonthNum FROM Periods WHERE Period_no = 8").toInt(), 8);
    EXPECT_EQ(company.scalar("SELECT Period_mth FROM Periods WHERE Period_no = 8").toString(),
              QString::fromUtf8("août"));
    EXPECT_EQ(company.scalar("SELECT MonthNum FROM Periods WHERE Period_no = 12").toInt(), 1);
}

// Guards against a save that writes back every value read at opening. The counters moved by the
// other session must keep their new values, while the two fields edited here are written beside
// them in the same rows.
TEST_F(CompanyParameters, CountersAdvancedByAnotherSessionSurviveSave) {
    auto dm = openDm();
    dm->Ctrltable.setText("Ctrl_pl_name1", "Retail");
    dm->ivctrl.setValue("Ivctrl_fifo", 1);
    // Another session issues invoices, a cheque and a purchase order meanwhile.
    {
        // A second connection with its own transaction stands for the other session. It commits
        // before save() runs, so the module's buffers are out of date by then.
        Connection other(inst.companyConnection(1));
        Transaction t(other);
        other.exec("UPDATE ctrl SET Ctrl_fa_invoice = Ctrl_fa_invoice + 5, "
                   "Ctrl_ap_chqno1 = 120");
        other.exec("UPDATE ivctrl SET Ivctrl_po_number = 42");
        other.exec("UPDATE Fiscal_year SET Fiscal_year = 2027");
        t.commit();
    }
    // Editing holds no transaction: the other session never waited.
    EXPECT_FALSE(company.inTransaction());
    EXPECT_EQ(dm->save(), std::nullopt);
    // The counter stood at 1 when the module read it and the other session added 5. A result of 1
    // would mean that the old value was written back.
    EXPECT_EQ(ctrl("Ctrl_fa_invoice").toInt(), 6);
    EXPECT_EQ(ctrl("Ctrl_ap_chqno1").toInt(), 120);
    EXPECT_EQ(ctrl("Ctrl_pl_name1").toString(), QString("Retail"));
    EXPECT_EQ(company.scalar("SELECT Ivctrl_po_number FROM ivctrl").toInt(), 42);
    EXPECT_EQ(company.scalar("SELECT Ivctrl_fifo FROM ivctrl").toInt(), 1);
    EXPECT_EQ(company.scalar("SELECT Fiscal_year FROM Fiscal_year").toInt(), 2027);
}

// One save reaches the company database, the system database and the settings file. The date
// format and the currency symbol are stored twice, in ctrl and in the file, and both copies are
// checked because they must stay equal.
TEST_F(CompanyParameters, SaveWritesBothDatabasesAndTheSettingsFile) {
    auto dm = openDm();
    dm->CompTable.setText("Comp_Ret_Earn_accnt", "3000");
    dm->dateFormat = "dd/mm/yyyy";
    dm->currencySymbol = "Fr";
    dm->alignRight = true;
    dm->usEnglish = true;
    dm->displayPassword = true;
    dm->arCopies = 3;
    dm->tblEmailMessages.setText("Sender", "books@example.com");
    EXPECT_EQ(dm->save(), std::nullopt) << messages->texts().join("|").toStdString();
    EXPECT_FALSE(dm->isOpen());
    EXPECT_EQ(system.scalar("SELECT Comp_Ret_Earn_accnt FROM comp WHERE Comp_Code = 1").toInt(),
              3000);
    EXPECT_EQ(ctrl("Ctrl_ArCopies").toInt(), 3);
    EXPECT_EQ(ctrl("Ctrl_Date_Frmt").toString(), QString("dd/mm/yyyy"));
    EXPECT_EQ(ctrl("Ctrl_CurrSymbol").toString(), QString("Fr"));
    EXPECT_EQ(company.scalar("SELECT Sender FROM EMailMessages").toString(),
              QString("books@example.com"));
    // Opened after the save, so the values come from the file as it was written. Flags are stored
    // as letters whose case differs by key: "R" and "Y" are capitals, while intl takes a small
    // "y".
    DefaultInfo info(inst.settingsPath());
    EXPECT_EQ(info.setting("datefmt"), QString("dd/mm/yyyy"));
    EXPECT_EQ(info.setting("currsmbl"), QString("Fr"));
    EXPECT_EQ(info.setting("curralign"), QString("R"));
    EXPECT_EQ(info.setting("intl"), QString("y"));
    EXPECT_EQ(info.plain("displaypw"), QString("Y"));
    EXPECT_EQ(info.setting("emailuser"), QString("books@example.com"));
    // The lock went with the visit.
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM Locks").toInt(), 0);
}

TEST_F(CompanyParameters, SettingsAreReadWithTheirDefaults) {
    DefaultInfo info(inst.settingsPath());
    // Written in the opposite case from the one save() uses. Reading has to accept "N" and "l",
    // and the save then stores them as "n" and "L".
    info.writeSetting("intl", "N");
    info.writeSetting("curralign", "l");
    auto dm = openDm();
    EXPECT_FALSE(dm->usEnglish);
    EXPECT_FALSE(dm->alignRight);
    dm->alignRight = false;
    EXPECT_EQ(dm->save(), std::nullopt);
    EXPECT_EQ(info.setting("curralign"), QString("L"));
    EXPECT_EQ(info.setting("intl"), QString("n"));
}

TEST_F(CompanyParameters, CancelWritesNothingAndTheLockKeepsOthersOut) {
    auto dm = openDm();
    dm->Ctrltable.setText("Ctrl_pl_name1", "Changed");
    dm->setRangeTo(0, QDate(2026, 1, 20));

    // A copy of the session record with another number and user. The number makes it a different
    // session to the lock, even though both share this process and its connections.
    TLinkSection otherLink = link;
    otherLink.session_id = 8;
    otherLink.user = "BOB";
    Tut02_dm second(company, system, otherLink, inst.settingsPath());
    second.setLock(makeParametersLock(system, otherLink, liveSessions));
    // open() reports a held lock by throwing an Error whose text names the holder. FAIL() returns
    // from the test, so a successful open cannot go unnoticed.
    try {
        second.open();
        FAIL() << "a second session opened the parameters";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("ADMIN"));
    }
    // Cancelling drops the edits and releases the lock, so the same second module, refused above,
    // can open at the end without being rebuilt.
    dm->cancel();
    EXPECT_EQ(ctrl("Ctrl_pl_name1").toString(), QString("Price 1"));
    EXPECT_EQ(system.scalar("SELECT COUNT(*) FROM Locks").toInt(), 0);
    // The edited range lives only in memory until a save: the table still ends the first period on
    // 31 January, not on the 20th.
    EXPECT_EQ(company.scalar("SELECT ToDate FROM PeriodRanges WHERE Period = 1").toDate(),
              QDate(2026, 1, 31));
    second.open();
    EXPECT_TRUE(second.isOpen());
}

TEST_F(CompanyParameters, FreightFlagsFollowTheListOfTaxCodes) {
    // Flag n belongs to the nth tax code in the list. Flags 4 and 13 are set although only three
    // codes exist, to show later that a save leaves flags past the end of the list alone.
    company.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1, Ctrl_FreightTax1 = 1, "
                 "Ctrl_FreightTax2 = 0, Ctrl_FreightTax3 = 1, Ctrl_FreightTax4 = 1, "
                 "Ctrl_FreightTax13 = 1");
    company.exec("DELETE FROM taxrates");
    for (const auto& [account, description] :
         {std::pair{2300, "VAT 20%"}, {2310, "VAT 5%"}, {2320, "Eco tax"}})
        company.exec("INSERT INTO taxrates (TaxRates_Account, TaxRates_Description, "
                     "TaxRates_Rate, TaxRates_Code) VALUES (?, ?, 1, 1)",
                     {account, description});
    auto dm = openDm();
    ASSERT_EQ(dm->freightDescriptions, (QStringList{"VAT 20%", "VAT 5%", "Eco tax"}));
    // Three codes give three checks, read from flags 1 to 3 as 1, 0 and 1. Flags 4 and 13 do not
    // appear.
    EXPECT_EQ(dm->freightChecks, (std::vector<bool>{true, false, true}));
    dm->freightChecks = {false, true, false};
    // A code added during the visit is not in the list.
    EXPECT_EQ(dm->addTaxCode(true), 3);
    // The new code needs an account before the save can accept it.
    EXPECT_EQ(dm->setTaxAccount(true, 3, "2330"), std::nullopt);
    EXPECT_EQ(dm->save(), std::nullopt) << messages->texts().join("|").toStdString();
    EXPECT_FALSE(ctrl("Ctrl_FreightTax1").toBool());
    EXPECT_TRUE(ctrl("Ctrl_FreightTax2").toBool());
    EXPECT_FALSE(ctrl("Ctrl_FreightTax3").toBool());
    // The added code is the fourth, but the freight list still has three entries, so flag 4 keeps
    // its stored 1. Writing a value for each code instead would have cleared or replaced it.
    EXPECT_TRUE(ctrl("Ctrl_FreightTax4").toBool());
    EXPECT_TRUE(ctrl("Ctrl_FreightTax13").toBool());
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM taxrates").toInt(), 4);
}

TEST_F(CompanyParameters, TaxCodesCheckTheirAccountAndKeepTheirOrder) {
    auto dm = openDm();
    dm->taxRates.clear();
    // addTaxCode() returns the index of the new row, counting from 0, or -1 when the list is full.
    // Starting from a cleared list makes the index equal to the loop counter.
    for (int i = 0; i < 12; ++i)
        ASSERT_EQ(dm->addTaxCode(true), i);
    EXPECT_EQ(dm->addTaxCode(true), -1);        // a thirteenth sales code
    const int purchase = dm->addTaxCode(false); // purchase codes have no limit
    EXPECT_EQ(purchase, static_cast<int>(dm->taxRatesP.size()) - 1);
    EXPECT_EQ(dm->taxRates[0].rate, 0);

    // A refused account comes back as a refusal and is not shown as a message; the caller decides
    // how to show it. An accepted account also fills in the description of the row.
    const auto unknown = dm->setTaxAccount(true, 0, "9999");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->line, Ut02Line::UnknownAccount);
    EXPECT_EQ(unknown->kind, MessageKind::Error);
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_EQ(dm->setTaxAccount(true, 0, "2310"), std::nullopt);
    EXPECT_EQ(dm->taxRates[0].account.toInt(), 2310);
    EXPECT_FALSE(dm->taxRates[0].description.isEmpty());
    // Row 0 received its account above; the others need a known one too, or the save would be
    // refused. The codes run from 2 to 12, so the middle of the stored list can be checked against
    // 2, 3 and 4.
    for (int i = 1; i < 12; ++i) {
        dm->taxRates[static_cast<size_t>(i)].account = 2300;
        dm->taxRates[static_cast<size_t>(i)].code = i + 1;
    }
    EXPECT_EQ(dm->save(), std::nullopt);
    QSqlQuery q = company.exec("SELECT TaxRates_Account, TaxRates_Code FROM taxrates");
    QList<int> codes;
    while (q.next())
        codes << q.value(1).toInt();
    EXPECT_EQ(codes.size(), 12);
    EXPECT_EQ(codes.mid(1, 3), (QList<int>{2, 3, 4}));
}

TEST_F(CompanyParameters, PeriodRangesRebuildFromANewStart) {
    auto dm = openDm();
    ASSERT_EQ(dm->periodRanges.size(), 12u);
    // The data module only says that the rebuild question applies; the screen asks it.
    EXPECT_TRUE(dm->setRangeFrom(0, QDate(2026, 4, 15)));
    EXPECT_EQ(dm->periodRanges[0].range.to, QDate(2026, 1, 31));
    EXPECT_EQ(dm->periodRanges[1].range.from, QDate(2026, 2, 1));

    // Row 1 is given the start it already has, so there is no reason to rebuild.
    EXPECT_FALSE(dm->setRangeFrom(1, QDate(2026, 2, 1)));
    EXPECT_TRUE(dm->setRangeFrom(0, QDate(2026, 4, 15)));
    dm->rebuildRanges();
    EXPECT_FALSE(dm->message(Ut02Line1::RebuildPeriods, true).isEmpty());
    EXPECT_TRUE(messages->texts().isEmpty());
    // The first range runs to the end of its month and each later one covers a whole month. From
    // 15 April 2026 the second starts on 1 May, and the twelfth is March 2027.
    EXPECT_EQ(dm->periodRanges[0].range.to, QDate(2026, 4, 30));
    EXPECT_EQ(dm->periodRanges[1].range.from, QDate(2026, 5, 1));
    EXPECT_EQ(dm->periodRanges[11].range.from, QDate(2027, 3, 1));
    EXPECT_EQ(dm->periodRanges[11].range.to, QDate(2027, 3, 31));
    // 15 April to 31 March holds 351 days: Save refuses until a thirteenth range is added.
    auto refusal = dm->save();
    // The first range holds 16 days and the eleven whole months 335, which makes the 351. Adding
    // April 2027 brings the total to 381 and the save passes.
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->line, 13);
    const int row = dm->addPeriodRange(QDate(2027, 4, 1));
    ASSERT_EQ(row, 12);
    // A period number may be used by one range only. The refused call must leave the row usable,
    // since it accepts 13 just after.
    const auto used = dm->setRangePeriod(row, 5); // already used
    ASSERT_TRUE(used);
    EXPECT_EQ(used->line, Ut02Line::PeriodNumberUsed);
    EXPECT_EQ(dm->setRangePeriod(row, 13), std::nullopt);
    dm->setRangeTo(row, QDate(2027, 4, 30));
    EXPECT_EQ(dm->addPeriodRange(), -1); // a fourteenth
    EXPECT_EQ(dm->save(), std::nullopt) << messages->texts().join("|").toStdString();
    // Read from the database and not from the module, so this also shows that the thirteenth range
    // was inserted.
    const auto ranges = readPeriodRanges(company);
    ASSERT_EQ(ranges.size(), 13u);
    EXPECT_EQ(ranges[0].from, QDate(2026, 4, 15));
    EXPECT_EQ(ranges[12].to, QDate(2027, 4, 30));
}

TEST_F(CompanyParameters, RangeRowsKeepBetweenTwelveAndThirteen) {
    auto dm = openDm();
    // Removing a row is refused when fewer than twelve would remain, so only an added thirteenth
    // can go. The call answers false and gives no message.
    EXPECT_FALSE(dm->removePeriodRange(11)); // the twelfth
    const int row = dm->addPeriodRange();
    EXPECT_EQ(dm->setRangePeriod(row, 13), std::nullopt);
    EXPECT_TRUE(dm->removePeriodRange(row));
    // A number used once in the visit stays used.
    const int again = dm->addPeriodRange();
    EXPECT_TRUE(dm->setRangePeriod(again, 13).has_value());
}

TEST_F(CompanyParameters, CurrencyWarningListsWhoUsesACurrency) {
    for (const char* name : {"Alpha Ltd", "Beta Inc", "Gamma Co"})
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_currency) VALUES (?, ?, 2)",
                     {QString(name).left(5), name});
    company.exec("UPDATE glm SET Glm_currency = 2 WHERE Glm_account = 1020");
    const QString account =
        company.scalar("SELECT Glm_description FROM glm WHERE Glm_account = 1020").toString();
    auto dm = openDm();
    // The expected lines are a general heading, a blank line, the clients under their heading,
    // another blank line, and the ledger accounts under theirs. The clients come in order of name.
    // A currency nobody uses, such as 3 here, gives an empty list, so a caller can test for that
    // before warning.
    EXPECT_EQ(dm->currencyWarningLines(2),
              (QStringList{dm->message(7), "", dm->message(9), "Alpha Ltd", "Beta Inc", "Gamma Co",
                           "", dm->message(10), account}));
    EXPECT_TRUE(dm->currencyWarningLines(3).isEmpty());
}

TEST_F(CompanyParameters, CashAccountGivesItsDescription) {
    auto dm = openDm();
    // The first argument is the number in the column name, counting from 1, not an index: 3 fills
    // Ctrl_desc3. Account "0" means that the line is unused, and its description becomes blank.
    dm->setCashAccount(3, "1020");
    EXPECT_EQ(dm->Ctrltable.text("Ctrl_desc3"), dm->accountDescription("1020"));
    dm->setCashAccount(4, "0");
    EXPECT_TRUE(dm->Ctrltable.text("Ctrl_desc4").isEmpty());
}
