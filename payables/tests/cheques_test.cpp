/*
 * Drives the cheque code through a real company database: cheques are built, given invoice lines,
 * distributed over accounts, checked, saved, reloaded and removed. In a distribution, index 0 is
 * payables, 1 the bank, 2 the discount, and the tests type free amounts from 3 on; the amounts
 * must add up to zero. Checking and wording write into the cheque they are given, so later steps
 * of a test build on earlier ones. The settings are read from the ctrl table on request, so a test
 * that changes a setting the checks use has to read them again.
 */
#include "foundation/connection.h"
#include "payables/cheques.h"
#include "testsupport/installation.h"
#include "testsupport/masterfiles.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::payables;

namespace {

// Built on an empty word list, because the assertions on the words look only at the currency names
// and the digits of the cents.
NumberWords noWords() {
    return englishNumberWords(QStringList(), 0);
}

// What a line pays is its amount less its discount: lineOf("A", "500", "10") pays 490. The fixed
// dates match those of the invoices inserted in SetUp.
ChequeLine lineOf(const char* invoice, const char* amount, const char* discount = "0") {
    return {QString::fromLatin1(invoice), QDate(2026, 3, 1), QDate(2026, 4, 1), test::money(amount),
            test::money(discount)};
}

// A company with the payables, bank, discount and expense accounts, supplier S1 in home
// currency with invoices A (1000) and B (500), supplier U2 in currency 1.
class ChequeRecordsTest : public ::testing::Test {
protected:
    static constexpr int Payables = 2100;
    static constexpr int PayablesUsd = 2101;
    static constexpr int Bank = 1010;
    static constexpr int BankUsd = 1030;
    static constexpr int Discount = 5900;
    static constexpr int Expense = 5010;
    static constexpr int TaxAccount = 2310;
    void SetUp() override {
        // The delete comes first so that an account already in the chart does not clash with the
        // insert or stay behind with other values. Both bank accounts get currency 0 here, yet the
        // words test expects them to be worded differently.
        for (int account : {Payables, PayablesUsd, Bank, BankUsd, Discount, Expense, TaxAccount}) {
            db.exec("DELETE FROM glm WHERE Glm_account = ?", {account});
            db.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_currency) VALUES (?, ?, 0)",
                    {account, QStringLiteral("Account %1").arg(account)});
        }
        // Bank slots 3 to 5 are zeroed so that the fixture starts with two banks. The second set
        // of accounts and currency words serves currency 1, the currency of supplier U2.
        db.exec("UPDATE ctrl SET Ctrl_bank_accnt3 = 0, Ctrl_bank_accnt4 = 0, Ctrl_bank_accnt5 = 0, "
                "Ctrl_ap_accnt = ?, Ctrl_ap_curr2 = ?, Ctrl_bank_accnt1 = ?, "
                "Ctrl_bank_accnt2 = ?, Ctrl_ap_disb_accnt2 = ?, Ctrl_TaxSystem = 0, "
                "Ctrl_fed_tax_accnt = ?, Ctrl_dollars1 = 'DOLLARS', Ctrl_cents1 = 'CENTS', "
                "Ctrl_dollars2 = 'US DOLLARS', Ctrl_cents2 = 'US CENTS'",
                {Payables, PayablesUsd, Bank, BankUsd, Discount, TaxAccount});
        db.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_adr1, Sup_currency, Sup_bank_account) "
                "VALUES ('S1', 'Supplier one', '1 Main', 0, ?)",
                {Bank});
        db.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_currency, Sup_bank_account) "
                "VALUES ('U2', 'Supplier two', 1, ?)",
                {BankUsd});
        for (auto [invoice, amount] : {std::pair{"A", "1000"}, {"B", "500"}})
            db.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_date, Cap_du_date, "
                    "Cap_type, Cap_amount) VALUES ('S1', ?, ?, ?, '1', ?)",
                    {QString::fromLatin1(invoice), QDate(2026, 3, 1), QDate(2026, 4, 1),
                     QVariant::fromValue(test::money(amount))});
        // Has to follow the ctrl update, or the records would work with the settings from before
        // it.
        records.readSettings();
    }
    // A supplier cheque of S1 with the given lines, its distribution recomputed.
    Cheque supplierCheque(std::vector<ChequeLine> lines) {
        Cheque c = records.newCheque(QDate(2026, 3, 20));
        records.setSupplier(c, QStringLiteral("S1"));
        c.lines = std::move(lines);
        c.amount = c.linesPayment();
        fixDistribution(c);
        return c;
    }
    // A table name cannot be bound as a parameter, so it goes into the SQL text; pass only literal
    // table names.
    int count(const char* table) {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }

    // The order of these four members matters: each is built from the one before it, and
    // destruction runs in reverse, so the records go before the connection they use.
    test::Installation installation;
    test::CompanyModule shared{installation};
    Connection& db = shared.company();
    ChequeRecords records{db, 1};
};

} // namespace

TEST(ChequeDateDigits, DayMonthAndTheYearsOwnFourDigits) {
    // Single-digit days and months need a leading zero: 5 March 2024 gives 05032024. The 1999 case
    // shows that the century comes from the date too.
    const struct {
        QDate date;
        const char* digits;
    } cases[] = {
        {QDate(2024, 3, 5), "05032024"},
        {QDate(1999, 12, 31), "31121999"},
        {QDate(2031, 10, 1), "01102031"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        QString digits;
        for (const QString& d : chequeDateDigits(c.date).digits)
            digits += d;
        EXPECT_EQ(digits.toStdString(), c.digits);
    }
}

TEST(FixDistribution, LinesGoToPayablesBankAndDiscount) {
    Cheque c;
    c.supplier = QStringLiteral("S1");
    c.lines = {lineOf("A", "500", "10")};
    // A leftover amount on a free line, to show that recomputing clears it.
    c.distribution[5] = test::money("77");
    fixDistribution(c);
    EXPECT_EQ(c.linesPayment(), test::money("490"));
    // The invoice is posted in full, and the payment and discount are taken off: 500 - 490 - 10 =
    // 0.
    EXPECT_EQ(c.distribution[0], test::money("500"));
    EXPECT_EQ(c.distribution[1], test::money("-490"));
    EXPECT_EQ(c.distribution[2], test::money("-10"));
    EXPECT_TRUE(c.distribution[5].isZero()); // typed free amounts are replaced
    // Without a supplier the amounts go to the first free line.
    c.supplier.clear();
    fixDistribution(c);
    EXPECT_TRUE(c.distribution[0].isZero());
    EXPECT_EQ(c.distribution[3], test::money("500"));
    EXPECT_EQ(c.distribution[1], test::money("-490"));
}

TEST_F(ChequeRecordsTest, TheSaveChecksRefuseInOrder) {
    // Each case starts from a sound cheque with 500 on payables, -490 on the bank and -10 on
    // discount, and breaks one thing in it.
    struct Case {
        const char* what;
        std::function<void(Cheque&)> change;
        int line;         // message line, -1: a text of its own
        int distribution; // the distribution line at fault
    };
    const std::vector<Case> cases = {
        {"a distribution off by a cent",
         [](Cheque& c) { c.distribution[1] -= test::money("0.01"); }, 0, -1},
        {"a free line on an unknown account",
         [](Cheque& c) {
             // The 50 is taken from the bank as well, so the sum stays zero (500 - 540 - 10 + 50)
             // and the refusal must come from the account, not from the balance.
             c.accounts[4] = 9999;
             c.distribution[4] = test::money("50");
             c.distribution[1] -= test::money("50");
         },
         1, 4},
        {"a free line without account is looked up first",
         [](Cheque& c) {
             // Account 0 with an amount gets the same message as an unknown account.
             c.accounts[4] = 0;
             c.distribution[4] = test::money("50");
             c.distribution[1] -= test::money("50");
         },
         1, 4},
        {"a payables line without account", [](Cheque& c) { c.accounts[0] = 0; }, 9, 0},
        {"a payables line typed as 400 against lines of 500",
         [](Cheque& c) {
             // Balanced on purpose, 400 - 390 - 10 = 0, so that only the comparison with the
             // invoice lines can refuse it.
             c.distribution[0] = test::money("400");
             c.distribution[1] = test::money("-390");
         },
         -1, 0},
        {"an invoice that is not an open item",
         [](Cheque& c) { c.lines.push_back(lineOf("Z", "5")); }, 8, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh cheque for every case keeps the changes apart. The case with invoice Z adds its
        // line after the distribution was computed, so the lines total 505 against 500 on
        // payables, yet the open item refusal is the one expected.
        Cheque cheque = supplierCheque({lineOf("B", "500", "10")});
        c.change(cheque);
        // With changed false, check judges the distribution as typed, which these cases depend on.
        bool changed = false, asks = false;
        const std::optional<ChequeRefusal> r = records.check(cheque, changed, asks, noWords());
        // ASSERT leaves the test here if there is no refusal, so the empty optional is not
        // dereferenced below.
        ASSERT_TRUE(r);
        EXPECT_EQ(r->messageLine, c.line);
        EXPECT_EQ(r->distributionLine, c.distribution);
        if (c.line == -1) {
            EXPECT_FALSE(r->text.isEmpty());
        }
    }
    // The sound cheque passes and its words are written.
    Cheque cheque = supplierCheque({lineOf("B", "500", "10")});
    bool changed = false, asks = false;
    // An empty result means the cheque passed.
    EXPECT_FALSE(records.check(cheque, changed, asks, noWords()));
    EXPECT_EQ(cheque.amount, test::money("490"));
    EXPECT_TRUE(cheque.words.endsWith("DOLLARS")) << cheque.words.toStdString();
    EXPECT_FALSE(asks);
}

TEST_F(ChequeRecordsTest, ACheckWithoutSupplierStopsOnceToShowTheRecomputedLines) {
    Cheque c = records.newCheque(QDate(2026, 3, 20));
    c.accounts[3] = Expense;
    // X1 is no open item of anyone; without a supplier that does not stop the cheque.
    c.lines = {lineOf("X1", "500")};
    // changed true tells check that the lines were edited since the last distribution. It
    // recomputes, returns a refusal without a message and resets the flag, so the second call
    // below can pass.
    bool changed = true, asks = false;
    std::optional<ChequeRefusal> r = records.check(c, changed, asks, noWords());
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->silent);
    EXPECT_FALSE(changed);
    EXPECT_EQ(c.distribution[3], test::money("500"));
    EXPECT_FALSE(records.check(c, changed, asks, noWords()));
    // A payables amount on a cheque without supplier is refused.
    c.accounts[0] = Payables;
    // Still balanced, 500 + 10 - 510 = 0, so the refusal comes from the payables amount itself.
    c.distribution[0] = test::money("10");
    c.distribution[1] -= test::money("10");
    r = records.check(c, changed, asks, noWords());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->messageLine, int(Ap09Line::PayablesWithoutSupplier));
    // A free line on a tax account asks whether the cheque pays taxes.
    c.accounts[0] = 0;
    // The 10 moves from payables to the tax account while the bank stays at -510, which keeps the
    // sum at zero.
    c.distribution[0] = Currency();
    c.accounts[4] = TaxAccount;
    c.distribution[4] = test::money("10");
    EXPECT_FALSE(records.check(c, changed, asks, noWords()));
    // The question travels in the out parameter beside a passing result; it is not a refusal.
    EXPECT_TRUE(asks);
}

TEST_F(ChequeRecordsTest, SavedChequesKeepTheirLinesAndUniqueNumbers) {
    Cheque first = supplierCheque({lineOf("A", "1000", "20"), lineOf("B", "500")});
    bool changed = false, asks = false;
    ASSERT_FALSE(records.check(first, changed, asks, noWords()));
    records.save(first, true);
    EXPECT_EQ(first.seq, 1);
    // The number is only proposed here, not reserved: it becomes final when the cheque is saved as
    // new.
    Cheque second = supplierCheque({lineOf("B", "500")});
    EXPECT_EQ(second.seq, 2);
    // Another cheque took number 2 meanwhile.
    Cheque other = records.newCheque(QDate(2026, 3, 20));
    // Saved without a check, and with neither supplier nor lines: save does not insist on them.
    records.save(other, true);
    // Invoice B is already on saved cheque 1 and still counts as an open item.
    ASSERT_FALSE(records.check(second, changed, asks, noWords()));
    records.save(second, true);
    EXPECT_EQ(second.seq, 3);
    EXPECT_EQ(records.sequences(), (QList<int>{1, 2, 3}));

    const std::optional<Cheque> read = records.load(1);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->supplier, "S1");
    // 1000 - 20 for A plus 500 for B.
    EXPECT_EQ(read->amount, test::money("1480"));
    EXPECT_EQ(read->accounts[0], Payables);
    EXPECT_EQ(read->accounts[2], Discount);
    ASSERT_EQ(read->lines.size(), 2u);
    EXPECT_EQ(read->lines[0].payment(), test::money("980"));
    // The year is stored one digit to a column, so 2026 has 0 in the second and 2 in the third.
    EXPECT_EQ(db.scalar("SELECT Apchqh_Year2 FROM apchqh WHERE Apchqh_seq = 1").toString(), "0");
    EXPECT_EQ(db.scalar("SELECT Apchqh_Year3 FROM apchqh WHERE Apchqh_seq = 1").toString(), "2");

    // Changing a cheque replaces its lines; deleting takes its lines and tax lines.
    Cheque changedCheque = *read;
    // Dropping B leaves 980 to pay, so the amount and the distribution have to be redone before
    // saving.
    changedCheque.lines.pop_back();
    changedCheque.amount = changedCheque.linesPayment();
    fixDistribution(changedCheque);
    // With false the cheque is saved under its existing number, so the header count stays at 3.
    records.save(changedCheque, false);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM apchqd WHERE Apchqd_seq = 1").toInt(), 1);
    EXPECT_EQ(count("apchqh"), 3);
    // Gives the cheque a tax line, so that the empty apchVAT table below proves remove deleted it.
    records.writeTaxLines(
        1, {TaxWorkRow{QStringLiteral("GST"), 5, test::money("5"), test::money("100"), 4}});
    records.remove(1);
    EXPECT_EQ(count("apchqh"), 2);
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM apchqd WHERE Apchqd_seq = 1").toInt(), 0);
    EXPECT_EQ(count("apchVAT"), 0);
}

TEST_F(ChequeRecordsTest, TheWordsFollowTheSupplierOrTheBankCurrency) {
    Cheque c = records.newCheque(QDate(2026, 3, 20));
    c.amount = test::money("0.45");
    c.accounts[1] = BankUsd;
    ASSERT_TRUE(records.rebuildWords(c, noWords()));
    EXPECT_EQ(c.words, "45 CENTS"); // below one unit: the home cent word without supplier
    c.amount = test::money("1.45");
    // From one unit up, the bank decides when there is no supplier: BankUsd brings the US words
    // for both dollars and cents.
    ASSERT_TRUE(records.rebuildWords(c, noWords()));
    EXPECT_TRUE(c.words.endsWith("US DOLLARS 45 US CENTS")) << c.words.toStdString();
    records.setSupplier(c, QStringLiteral("U2"));
    EXPECT_EQ(c.accounts[0], PayablesUsd);
    // A home bank under a currency 1 supplier: the supplier wins, so the same 0.45 now reads US
    // CENTS.
    c.accounts[1] = Bank;
    c.amount = test::money("0.45");
    ASSERT_TRUE(records.rebuildWords(c, noWords()));
    EXPECT_EQ(c.words, "45 US CENTS");
    // One thousand million is too large to be put into words, which rebuildWords reports by
    // returning false.
    c.amount = test::money("1000000000");
    EXPECT_FALSE(records.rebuildWords(c, noWords()));
}

TEST_F(ChequeRecordsTest, BankListsKeepTheirSlots) {
    db.exec("DELETE FROM glm WHERE Glm_account = 1040");
    db.exec("INSERT INTO glm (Glm_account, Glm_description) VALUES (1040, 'Euro bank')");
    // A slot is the zero-based position of the ctrl field, not of the list entry. With field 2
    // empty, BankUsd in field 3 is the second entry but keeps slot 2 and takes its next cheque
    // number, 300, from the third number field. The settings need no rereading, as chequeBanks is
    // handed the connection itself.
    db.exec("UPDATE ctrl SET Ctrl_bank_accnt2 = 0, Ctrl_bank_accnt3 = ?, Ctrl_bank_accnt4 = 1040, "
            "Ctrl_bank_accnt5 = 7777, Ctrl_ap_chqno1 = 100, Ctrl_ap_chqno3 = 300, "
            "Ctrl_ap_chqno4 = 400",
            {BankUsd});
    const std::vector<ChequeBank> banks = chequeBanks(db);
    ASSERT_EQ(banks.size(), 3u); // 7777 is not in the chart of accounts
    EXPECT_EQ(banks[1].account, BankUsd);
    EXPECT_EQ(banks[1].slot, 2);
    EXPECT_EQ(banks[1].nextCheque, 300);
    EXPECT_EQ(banks[2].slot, 3);
    EXPECT_EQ(banks[2].description, "Euro bank");
}

TEST_F(ChequeRecordsTest, TaxLinesOfAChequeUnderAVatSystem) {
    db.exec("UPDATE ctrl SET Ctrl_TaxSystem = 1");
    // Emptied first so that the rate inserted below is the only one that can match.
    db.exec("DELETE FROM taxratesP");
    db.exec("INSERT INTO taxratesP (TaxRates_Account, TaxRates_Description, TaxRates_Rate, "
            "TaxRates_Code) VALUES (?, 'VAT 5', 5, 1)",
            {TaxAccount});
    // SetUp read the settings with tax system 0; without this call the records would still use
    // that.
    records.readSettings();
    Cheque c = records.newCheque(QDate(2026, 3, 20));
    c.accounts[3] = Expense;
    // A net of 2000 with 5% tax of 100 makes the 2100 paid by the bank.
    c.distribution[3] = test::money("2000");
    c.accounts[4] = TaxAccount;
    c.distribution[4] = test::money("100");
    c.distribution[1] = test::money("-2100");
    bool changed = false, asks = false;
    ASSERT_FALSE(records.check(c, changed, asks, noWords()));
    EXPECT_TRUE(asks);
    const TaxWork work = records.taxWork(c);
    ASSERT_EQ(work.rows.size(), 1u);
    EXPECT_EQ(work.rows[0].taxAmount, test::money("100"));
    EXPECT_EQ(work.rows[0].type, 4);
    // The net that belongs to the tax: 100 / 5% = 2000, equal to the expense line.
    EXPECT_EQ(work.expectedNet, test::money("2000"));
    // Saving comes before writing the tax lines because it can change the number they are stored
    // under.
    records.save(c, true);
    std::vector<TaxWorkRow> rows = work.rows;
    rows[0].taxTotal = test::money("2000");
    records.writeTaxLines(c.seq, rows);
    const std::vector<TaxWorkRow> read = records.taxLines(c.seq);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].taxTotal, test::money("2000"));
    EXPECT_EQ(read[0].description, "VAT 5");
}

TEST_F(ChequeRecordsTest, ThePickerListsInvoiceBalancesAndCreditsApart) {
    // Adds a further cap row for S1; rows with the same invoice may be netted in the picker,
    // depending on their type.
    auto item = [&](const char* invoice, const char* type, const char* amount) {
        db.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_date, Cap_du_date, Cap_type, "
                "Cap_amount) VALUES ('S1', ?, ?, ?, ?, ?)",
                {QString::fromLatin1(invoice), QDate(2026, 3, 2), QDate(2026, 4, 2),
                 QString::fromLatin1(type), QVariant::fromValue(test::money(amount))});
    };
    item("A", "2", "-400"); // A: 1000 - 400
    item("A", "5", "-50");  // a credit of its own
    item("C", "1", "300");
    item("C", "2", "-300"); // settled: not listed
    Cheque c = supplierCheque({lineOf("B", "500")});
    const std::vector<PickerRow> rows =
        records.pickerRows(c, {QStringLiteral("Purchase"), QStringLiteral("Other")});
    QStringList seen;
    for (const PickerRow& r : rows)
        seen << QStringLiteral("%1 %2 %3 %4")
                    .arg(r.invoice, r.type, r.amount.toString(), r.ticked ? "x" : "-");
    // Type 2 rows are netted into their invoice, so A shows 600 and C, at zero, drops out, while
    // the type 5 credit keeps its own row. The type shown for a balance is 2 even for B, whose
    // only cap row is of type 1. B is ticked because it is on the cheque.
    EXPECT_EQ(seen, (QStringList{"A 2 600.00 -", "A 5 -50.00 -", "B 2 500.00 x"}));

    // Ticking A and unticking B: A becomes a line, B goes.
    std::vector<PickerRow> ticked = rows;
    // The indexes rely on the order asserted above: 0 is the balance of A, 1 its credit, 2 is B.
    ticked[0].ticked = true;
    ticked[2].ticked = false;
    ChequeRecords::applyPicker(c, ticked);
    ASSERT_EQ(c.lines.size(), 1u);
    EXPECT_EQ(c.lines[0].invoice, "A");
    EXPECT_EQ(c.lines[0].amount, test::money("600"));
    // applyPicker also brings the cheque amount into step with the new lines.
    EXPECT_EQ(c.amount, test::money("600"));
    // Ticking again what is on the cheque adds nothing.
    ChequeRecords::applyPicker(c, ticked);
    // Row 1 also carries invoice A and is unticked, yet the line for the balance of A stays.
    EXPECT_EQ(c.lines.size(), 1u);
}
