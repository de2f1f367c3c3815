/*
 * Fills a company's bank table with deposits, drives the deposit list form through its controls
 * and compares what the rendered report prints. The fixture inserts the rows, activateFor
 * activates the form and sets its date range, and render gives a document that lines() turns into
 * one string per deposit. Most expectations are whole lists, so a missing row, an extra row and a
 * wrong order each fail. A derived fixture repeats the setup in language 2.
 */
#include "receivables/ar15_frm.h"
#include "report/engine.h"
#include "testsupport/printedtexts.h"
#include "testsupport/screenshots.h"
#include "testsupport/session.h"

#include <QComboBox>
#include <QDateEdit>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

// Deposits on bank 1020 (slot 1) from 1 to 3 March 2026 and one on another account; clients
// A1 (active) and B2 (inactive); a deposit of a client no longer in the file, and a deposit
// number that gathered several receipts (no client).
class DepositList : public test::SessionTest {
protected:
    // The form is a member, so it is built before this body inserts the rows; the tests reach the
    // data through FormActivate and render, which run later.
    explicit DepositList(int language = 1) : test::SessionTest(language) {
        company.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_Inactive) VALUES "
                     "('A1', 'Alder Ltd', 0), ('B2', 'Birch Inc', 1)");
        struct D {
            int account;
            const char* reference;
            const char* client;
            const char* name;
            int day;
            const char* amount;
        };
        // The stored name of R1, R2 and R4 is the word "stored", which no expected line contains:
        // a printed "Alder Ltd" therefore comes from the client file. D1 and R3 have no client to
        // look up and show the name kept in the bank row.
        for (const D& d :
             {D{1020, "R1", "A1", "stored", 1, "50"}, D{1020, "R2", "B2", "stored", 2, "75"},
              D{1020, "D1", "", "D1", 3, "300"}, D{1020, "R3", "GONE", "Gone Co", 3, "20"},
              D{1000, "R4", "A1", "stored", 2, "999"}})
            company.exec("INSERT INTO concil (Concil_account, Concil_type, Concil_reference, "
                         "Concil_fou_cli_emp, Concil_nom, Concil_date, Concil_montant, Concil_tag) "
                         "VALUES (?, 1, ?, ?, ?, ?, ?, 0)",
                         {d.account, QString::fromLatin1(d.reference),
                          QString::fromLatin1(d.client), QString::fromLatin1(d.name),
                          QDate(2026, 3, d.day), QString::fromLatin1(d.amount)});
        // A cheque on the bank is no deposit.
        company.exec("INSERT INTO concil (Concil_account, Concil_type, Concil_reference, "
                     "Concil_date, Concil_montant, Concil_tag) VALUES (1020, 2, 'C1', ?, -5, 0)",
                     {QDate(2026, 3, 2)});
    }
    // "reference description amount" of each line a document prints, in order.
    static QStringList lines(const report::RenderedDocument& doc) {
        // Relies on the print order within a deposit: QRDBText1 starts the line, QRDBText3 extends
        // it and QRDBText5 adds it to the result. A deposit whose QRDBText5 did not print would be
        // missing from the list.
        QStringList out;
        QString line;
        for (const auto& page : doc.pages)
            for (const auto& item : page.items) {
                // An item may come without a control, and the name is read through that pointer.
                if (!item.control)
                    continue;
                const QString name = item.control->name;
                if (name == "QRDBText1")
                    line = item.text;
                else if (name == "QRDBText3")
                    line += " " + item.text;
                else if (name == "QRDBText5")
                    out << line + " " + item.text.trimmed();
            }
        return out;
    }
    // The first text printed by the control.
    static QString printed(const report::RenderedDocument& doc, const QString& control) {
        // value(0) gives an empty string when the control printed nothing, so the comparison fails
        // instead of the access.
        return test::printedTexts(doc, control).value(0);
    }
    void activateFor(int fromDay, int toDay) {
        // Activation comes first, so the dates set below stand whatever it leaves in the two
        // edits.
        frm.FormActivate();
        frm.DateEdit1->setDate(QDate(2026, 3, fromDay));
        frm.DateEdit2->setDate(QDate(2026, 3, toDay));
    }
    Tar15_frm frm;
};

class FrenchDepositList : public DepositList {
protected:
    FrenchDepositList() : DepositList(2) {}
};

} // namespace

TEST_F(DepositList, TheChoicesSelectTheDepositsOfTheBankInTheirOrder) {
    activateFor(1, 3);
    Connection languages(installation.languageConnection());
    test::expectCaptionsTranslated(languages, &frm, "ar15");
    // ASSERT rather than EXPECT, since the next line reads element 0.
    ASSERT_EQ(frm.banks().size(), 1u);
    EXPECT_EQ(frm.banks()[0].account, 1020);

    // Active (the default): the inactive client's deposit is left out; a client no longer in
    // the file counts as active and keeps its stored name.
    report::RenderedDocument doc = *frm.render();
    EXPECT_EQ(lines(doc), (QStringList{"D1 D1 300.00", "R1 Alder Ltd 50.00", "R3 Gone Co 20.00"}));
    // Three deposits make 300 + 50 + 20 = 370. The 75 of inactive B2, the 999 on account 1000 and
    // the cheque of -5 stay out of both the count and the total.
    EXPECT_EQ(printed(doc, "DepositCount"), "3");
    EXPECT_TRUE(printed(doc, "DepositTotal").contains("370.00"));

    struct Case {
        const char* name;
        int order, accounts, fromDay, toDay;
        const char* fromClient;
        QStringList expected;
    };
    // In the second choice, 1 keeps only inactive clients and 2 takes both kinds. From 2 to 3
    // March, R1 of the 1st drops out while both deposits of the 3rd stay. From client "A", the
    // empty client of D1 sorts before it and is dropped, whereas A1, B2 and GONE sort after it.
    const std::vector<Case> cases{
        {"amount, largest first",
         3,
         2,
         1,
         3,
         "",
         {"D1 D1 300.00", "R2 Birch Inc 75.00", "R1 Alder Ltd 50.00", "R3 Gone Co 20.00"}},
        {"inactive only", 0, 1, 1, 3, "", {"R2 Birch Inc 75.00"}},
        {"to date included, by date",
         2,
         2,
         2,
         3,
         "",
         {"R2 Birch Inc 75.00", "D1 D1 300.00", "R3 Gone Co 20.00"}},
        {"from client drops the deposit without client",
         1,
         2,
         1,
         3,
         "A",
         {"R1 Alder Ltd 50.00", "R2 Birch Inc 75.00", "R3 Gone Co 20.00"}},
    };
    // The same form serves each case, so each control is set again; a choice left from the case
    // before would change the list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frm.RadioGroup1->setItemIndex(c.order);
        frm.RadioGroup2->setItemIndex(c.accounts);
        frm.DateEdit1->setDate(QDate(2026, 3, c.fromDay));
        frm.DateEdit2->setDate(QDate(2026, 3, c.toDay));
        frm.Edit1->SetText(QString::fromLatin1(c.fromClient));
        EXPECT_EQ(lines(*frm.render()), c.expected);
    }
}

TEST_F(DepositList, TheOnlyBankOfSlotTwoPrintsInCurrencyOne) {
    // Slot 1 at 0 and slot 3 at 999999 both give no bank, which leaves slot 2 alone. The entry
    // must keep its slot number, 2, although it stands first in the list.
    company.exec("UPDATE ctrl SET Ctrl_bank_accnt1 = 0, Ctrl_bank_accnt2 = 1000, "
                 "Ctrl_bank_accnt3 = 999999, Ctrl_curr1_sign = 'US$'");
    activateFor(1, 3);
    ASSERT_EQ(frm.banks().size(), 1u);
    EXPECT_EQ(frm.banks()[0].slot, 2);
    EXPECT_EQ(frm.ComboBox1->count(), 1);
    const report::RenderedDocument doc = *frm.render();
    // The bank is now account 1000, so R4 of 2 March is the only deposit, and the four on 1020 no
    // longer print.
    EXPECT_EQ(lines(doc), (QStringList{"R4 Alder Ltd 999.00"}));
    EXPECT_TRUE(printed(doc, "DepositTotal").contains("US$"))
        << printed(doc, "DepositTotal").toStdString();
}

TEST_F(DepositList, InEnglish) {
    activateFor(1, 3);
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ar15");
    test::saveShot(frm, "ar15-en");
}

TEST_F(FrenchDepositList, InFrench) {
    activateFor(1, 3);
    EXPECT_EQ(frm.windowTitle(), "Liste des dépôts");
    Connection languages(installation.languageConnection());
    test::expectReadable(languages, &frm, "ar15");
    test::saveShot(frm, "ar15-fr");
}
