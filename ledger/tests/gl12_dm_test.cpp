/*
 * Checks the arithmetic and the clearing rules of a bank reconciliation against a real company
 * database. Items and bank settings are written first, then the module is opened, given a date or
 * period, and asked to recompute. Untagged items up to the date count as still in circulation;
 * tagged ones leave the amounts and are deleted by the update, which is refused until a print has
 * been noted. The book balance is taken by period or by date, depending on the period type.
 */
#include "ledger/gl12_dm.h"
#include "ledger/tests/reportfixture.h"
#include "platform/error.h"
#include "testsupport/invariants.h"

#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::money;
using namespace orvel::ledger;

namespace {

class Gl12Dm : public test::LedgerReportFixture {
protected:
    // Writes the outstanding items that the module under test later lists.
    BankReconciliationItems items{db};
    Tgl12_dm dm{installation.companyConnection(1)};

    // Bank accounts 1000, a blank one, one missing from the chart, then 4000.
    void setUpBanks(int periodType) {
        db.exec("UPDATE ctrl SET Ctrl_bank_accnt1 = 1000, Ctrl_bank_accnt2 = 0, "
                "Ctrl_bank_accnt3 = 999999, Ctrl_bank_accnt4 = 4000, Ctrl_bank_accnt5 = NULL, "
                "Ctrl_PeriodType = ?, Ctrl_gl_period = 3",
                {periodType});
        // Comes after the control record is written, so that the module opens with these banks,
        // this period and this mode.
        dm.open();
    }
    int remaining(const QString& reference) {
        return db.scalar("SELECT COUNT(*) FROM concil WHERE Concil_reference = ?", {reference})
            .toInt();
    }
    void tag(const QString& reference) {
        // Moves the module's cursor to the item, because setTag works on the current record.
        ASSERT_TRUE(dm.items().locate("Concil_reference", reference));
        dm.setTag(true);
    }
};

} // namespace

TEST_F(Gl12Dm, BankAccountsKeepTheirOwnNumbers) {
    setUpBanks(0);
    ASSERT_EQ(dm.bankAccounts().size(), 2);
    EXPECT_EQ(dm.bankAccounts()[0].account, 1000);
    EXPECT_EQ(dm.bankAccounts()[1].account, 4000);
    EXPECT_EQ(dm.period(), 3);
    // The index counts the usable accounts, not the five slots: 1 is account 4000 although it
    // stands in slot 4.
    dm.chooseAccount(1);
    EXPECT_EQ(dm.account()->account, 4000);
}

TEST_F(Gl12Dm, StatementAmountsGiveTheAdjustedBalanceAndDifference) {
    // With period 0 the book balance is this opening amount alone, so it has to equal the adjusted
    // balance of 905 for the difference to be zero.
    db.exec("UPDATE glm SET Glm_current14 = 905 WHERE Glm_account = 1000");
    items.addReceipt(1000, "", "D1", QDate(2026, 3, 1), money("150.00"), "C1", "Client", "");
    items.addDisbursement(1000, "C1", QDate(2026, 3, 2), money("-250.00"), "S1", "Supplier", "");
    setUpBanks(0);
    dm.setPeriod(0);
    dm.setDate(QDate(2026, 3, 31));

    ReconciliationAmounts a;
    a.statement = money("1000.00");
    a.less[0] = money("10.00");
    a.plus[0] = money("5.00"); // typed positive, kept negative
    // Works on the structure in place: it reads the typed amounts, corrects their signs and fills
    // in the results. Here 1000 + 10 - 5 = 1005, and 1005 + 150 - 250 = 905.
    dm.recompute(a);
    EXPECT_EQ(a.plus[0], money("-5.00"));
    EXPECT_EQ(a.deposits, money("150.00"));
    EXPECT_EQ(a.cheques, money("-250.00"));
    EXPECT_EQ(a.subTotal, money("10.00"));
    EXPECT_EQ(a.totalItems, money("1005.00"));
    EXPECT_EQ(a.adjusted, money("905.00"));
    EXPECT_EQ(a.bookBalance, money("905.00"));
    EXPECT_EQ(a.difference, money("0.00"));
}

TEST_F(Gl12Dm, ItemsAfterTheDateAreNeitherListedCountedNorCleared) {
    items.addReceipt(1000, "", "D1", QDate(2026, 3, 1), money("150"), "C1", "Client", "");
    items.addReceipt(1000, "", "D2", QDate(2026, 3, 5), money("40"), "C1", "Client", "");
    items.addDisbursement(1000, "C1", QDate(2026, 3, 2), money("-250"), "S1", "Supplier", "");
    items.addPrintedCheque(1000, "P1", QDate(2026, 3, 3), money("75"), "S1", "Payee");
    items.addReceipt(1000, "", "LATE", QDate(2026, 4, 1), money("999"), "C1", "Client", "");
    items.addReceipt(4000, "", "OTHER", QDate(2026, 3, 1), money("1"), "C1", "Client", "");
    setUpBanks(0);
    dm.setDate(QDate(2026, 3, 31));
    // D1, D2, C1 and P1; LATE is past the date and OTHER belongs to account 4000, while 1000 is
    // the account in use without being chosen.
    EXPECT_EQ(dm.items().recordCount(), 4);

    tag("D2");
    dm.tagType(ConcilType::Cheque); // C1 and P1
    ReconciliationAmounts a;
    dm.recompute(a);
    // D2 is tagged, so of 150 + 40 just the 150 of D1 remains; with both cheques tagged their
    // total is zero.
    EXPECT_EQ(a.deposits, money("150"));
    EXPECT_EQ(a.cheques, money("0"));
    const QList<ConcilItem> open = dm.itemsInCirculation();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0].reference, "D1");

    // The update waits for a print or an export, then clears the tagged listed items only.
    EXPECT_THROW(dm.clearTaggedItems(), Error);
    EXPECT_EQ(remaining("D2"), 1);
    // A tagged item after the date stays too.
    db.exec("UPDATE concil SET Concil_tag = 1 WHERE Concil_reference = 'LATE'");
    dm.notePrinted();
    EXPECT_EQ(dm.clearTaggedItems(), 3);
    for (const char* gone : {"D2", "C1", "P1"})
        EXPECT_EQ(remaining(gone), 0) << gone;
    for (const char* kept : {"D1", "LATE", "OTHER"})
        EXPECT_EQ(remaining(kept), 1) << kept;
    EXPECT_EQ(dm.items().recordCount(), 1);
}

TEST_F(Gl12Dm, BookBalanceInPeriodAndDateMode) {
    postYear(); // 1000: 500 opening, 100, 50, 30 in periods 1 to 3
    setUpBanks(0);
    struct Case {
        int period;
        const char* balance;
    };
    // A period's balance is the opening amount plus the movements up to it: 500 + 100 + 50 = 650
    // for period 2. Period 0 is the opening amount alone.
    for (const Case& c : {Case{0, "500"}, Case{3, "680"}, Case{2, "650"}}) {
        dm.setPeriod(c.period);
        EXPECT_EQ(dm.bookBalance(), money(c.balance)) << c.period;
    }

    // Opens the module again with the other period type; from here the date decides and not the
    // period.
    setUpBanks(1);
    dm.setDate(QDate(2026, 2, 15));
    // The entry of 2026/02/10 is in and the 30 of period 3 is not: 500 + 100 + 50.
    EXPECT_EQ(dm.bookBalance(), money("650"));
    dm.setDate(QDate(2026, 3, 10));
    EXPECT_EQ(dm.bookBalance(), money("680"));
    EXPECT_TRUE(test::checkLedgerInvariants(db));

    // After the year end gla still holds 2026; the book balance of 2027 leaves it out.
    closeYear(2026);
    post(1, 1, "J27", QDate(2027, 1, 12), {{1000, "7"}, {4000, "-7"}});
    dm.setDate(QDate(2027, 1, 31));
    // The 680 carried over plus the 7 of January 2027. Adding the 2026 lines again would count
    // them twice.
    EXPECT_EQ(dm.bookBalance(), money("687"));
}
