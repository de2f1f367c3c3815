/*
 * Tests how open payables items become a list of cheques for one bank account. Each test fills sup
 * and cap, calls createChequeList, and compares the resulting headers in apchqh and lines in
 * apchqd as text. Covered are which invoices are picked, the discount, the numbering, replacing an
 * earlier list and the order of the lines. A failing run must leave the previous list in place,
 * and the last test prints a list through the report engine.
 */
#include "foundation/connection.h"
#include "payables/chequelist.h"
#include "platform/error.h"
#include "report/engine.h"
#include "testsupport/installation.h"
#include "testsupport/masterfiles.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::payables;

namespace {

// Serves as the limit for the discount as well as the date printed on the cheque: an invoice due
// before it earns no discount.
const QDate ChequeDay(2026, 3, 20);

class ChequeListTest : public ::testing::Test {
protected:
    static constexpr int Payables = 2100;
    static constexpr int Bank = 1010;
    // A second bank, so that tests can show that one bank's list leaves the other's suppliers and
    // cheques alone.
    static constexpr int OtherBank = 1;
    static constexpr int Discount = 5900;
    void SetUp() override {
        for (int account : {Payables, Bank, OtherBank, Discount}) {
            // Deleted first so that each account exists once and with a known description, whether
            // or not the installation already had it.
            db.exec("DELETE FROM glm WHERE Glm_account = ?", {account});
            db.exec("INSERT INTO glm (Glm_account, Glm_description) VALUES (?, ?)",
                    {account, QStringLiteral("Account %1").arg(account)});
        }
        // Clears the remaining bank accounts and names the payables, bank and discount accounts;
        // the currency words are the ones used when the amount is spelled out.
        db.exec("UPDATE ctrl SET Ctrl_bank_accnt3 = 0, Ctrl_bank_accnt4 = 0, Ctrl_bank_accnt5 = 0, "
                "Ctrl_ap_accnt = ?, Ctrl_bank_accnt1 = ?, Ctrl_bank_accnt2 = ?, "
                "Ctrl_ap_disb_accnt2 = ?, Ctrl_dollars1 = 'dollars', Ctrl_cents1 = 'cents'",
                {Payables, Bank, OtherBank, Discount});
    }
    void supplier(const char* code, int bank = Bank, double discount = 2) {
        db.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_currency, Sup_bank_account, "
                "Sup_pmt_discount) VALUES (?, ?, 0, ?, ?)",
                {QString::fromLatin1(code), QStringLiteral("Name %1").arg(code), bank, discount});
    }
    // The default due date, 10 April, lies after the cheque date and before the last due date of
    // 30 April, so such an item is listed and earns the discount. Payments and credits are passed
    // as negative amounts.
    void item(const char* supplier, const char* invoice, const char* type, const char* amount,
              QDate due = QDate(2026, 4, 10)) {
        db.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_date, Cap_du_date, Cap_type, "
                "Cap_amount) VALUES (?, ?, ?, ?, ?, ?)",
                {QString::fromLatin1(supplier), QString::fromLatin1(invoice), QDate(2026, 3, 1),
                 due, QString::fromLatin1(type), QVariant::fromValue(test::money(amount))});
    }
    // No supplier range or list is set, so the choice rests on bank account and due date.
    ChequeListOptions options(int bank = Bank) {
        ChequeListOptions o;
        o.bankAccount = bank;
        o.chequeDate = ChequeDay;
        o.dueBefore = QDate(2026, 4, 30);
        return o;
    }
    // Each cheque as "seq supplier amount dist1 dist2 dist3" and each of its lines as
    // "invoice amount discount payment".
    QStringList cheques() {
        QStringList out;
        QSqlQuery q = db.exec("SELECT Apchqh_seq, Apchqh_fou, Apchqh_Montant, Apchqh_dist1, "
                              "Apchqh_dist2, Apchqh_dist3 FROM apchqh ORDER BY Apchqh_seq");
        while (q.next()) {
            QStringList parts{q.value(0).toString(), q.value(1).toString()};
            // Columns 2 to 5 are the amount and its three distributions; going through Currency
            // gives them all two decimals.
            for (int i = 2; i < 6; ++i)
                parts << Currency::fromVariant(q.value(i)).toString();
            out << parts.join(' ');
            // Sorted by the lines' own counter, so the text shows the order in which they were
            // written rather than a sorted one.
            QSqlQuery l = db.exec("SELECT Apchqd_invoice, Apchqd_montant, Apchqd_esc, "
                                  "Apchqd_payment FROM apchqd WHERE Apchqd_seq = ? ORDER BY "
                                  "Apchqd_inc",
                                  {q.value(0)});
            while (l.next())
                out << QStringLiteral("  %1 %2 %3 %4")
                           .arg(l.value(0).toString(), Currency::fromVariant(l.value(1)).toString(),
                                Currency::fromVariant(l.value(2)).toString(),
                                Currency::fromVariant(l.value(3)).toString());
        }
        return out;
    }
    // Every cheque balances and pays the sum of its lines.
    void expectChequesBalance() {
        // Rows without a supplier are bare headers that some tests insert to occupy a number; they
        // have no lines and would not balance.
        QSqlQuery q = db.exec("SELECT Apchqh_seq, Apchqh_Montant, Apchqh_dist1, Apchqh_dist2, "
                              "Apchqh_dist3 FROM apchqh WHERE Apchqh_fou IS NOT NULL");
        while (q.next()) {
            const Currency amount = Currency::fromVariant(q.value(1));
            // Payables, bank and discount cancel out, as in 1000.00 - 980.00 - 20.00 = 0.
            EXPECT_TRUE((Currency::fromVariant(q.value(2)) + Currency::fromVariant(q.value(3)) +
                         Currency::fromVariant(q.value(4)))
                            .isZero());
            // The second distribution is the bank's share, so the cheque's amount is that figure
            // with its sign reversed.
            EXPECT_EQ(amount, -Currency::fromVariant(q.value(3)));
            EXPECT_EQ(amount, Currency::fromVariant(db.scalar(
                                  "SELECT SUM(Apchqd_payment) FROM apchqd WHERE Apchqd_seq = ?",
                                  {q.value(0)})));
        }
    }

    // Order matters: the company module is built from the installation and the connection is taken
    // from the module, and they are destroyed in reverse.
    test::Installation installation;
    test::CompanyModule shared{installation};
    Connection& db = shared.company();
};

} // namespace

TEST(ChequeListRules, DiscountsAndSupplierSelection) {
    // 2 % of 10.26 is 0.2052, which rounds to the nearest cent as 0.21; a negative amount gives
    // the same figure with its sign.
    EXPECT_EQ(paymentDiscount(test::money("10.26"), 2), test::money("0.21"));
    EXPECT_EQ(paymentDiscount(test::money("-10.26"), 2), test::money("-0.21"));
    EXPECT_EQ(paymentDiscount(test::money("1000"), 2), test::money("20"));
    ChequeListOptions o;
    // With only a lower limit, A9 sorts before B and is left out, while C1 has no upper limit to
    // fail.
    o.fromSupplier = QStringLiteral("B");
    EXPECT_FALSE(chequeListIncludes(o, QStringLiteral("A9")));
    EXPECT_TRUE(chequeListIncludes(o, QStringLiteral("C1")));
    // The upper limit is compared as a whole code and not as a prefix, so C1 already lies beyond
    // C.
    o.toSupplier = QStringLiteral("C");
    EXPECT_FALSE(chequeListIncludes(o, QStringLiteral("C1")));
    // Resets the range, so that the list of codes alone decides; its codes match in either case.
    o = {};
    o.suppliers = QStringList{QStringLiteral("abc")};
    EXPECT_TRUE(chequeListIncludes(o, QStringLiteral("ABC")));
    EXPECT_FALSE(chequeListIncludes(o, QStringLiteral("ABD")));
}

// Seven suppliers, each with one situation, of which S1, S2 and S3 get a cheque. The others drop
// out for a negative total (300 - 500 = -200), a due date past the limit, a balance of zero or
// another bank.
TEST_F(ChequeListTest, OneChequePerSupplierWithItsDiscounts) {
    supplier("S1");
    item("S1", "A", "1", "1000");
    supplier("S2");
    item("S2", "B", "1", "1000", ChequeDay.addDays(-1)); // due before the cheque date
    supplier("S3");
    item("S3", "C", "1", "1000");
    item("S3", "C", "2", "-400");
    supplier("S4");
    item("S4", "D", "1", "300");
    item("S4", "E", "5", "-500"); // the cheque would be negative
    supplier("S5");
    item("S5", "F", "1", "100", QDate(2026, 5, 1)); // due after the last due date
    supplier("S6");
    item("S6", "G", "1", "250");
    item("S6", "G", "2", "-250"); // settled
    supplier("S7", OtherBank);
    item("S7", "H", "1", "70");

    EXPECT_EQ(createChequeList(db, options(), 1), 3);
    // S1 gets 2 % off 1000, which leaves 980. S2 pays in full because its invoice fell due the day
    // before the cheque date. S3 owes 1000 - 400 = 600, and the discount of 12 is taken on that
    // remainder, which leaves 588.
    EXPECT_EQ(cheques(),
              (QStringList{"1011 S1 980.00 1000.00 -980.00 -20.00", "  A 1000.00 20.00 980.00",
                           "1012 S2 1000.00 1000.00 -1000.00 0.00", "  B 1000.00 0.00 1000.00",
                           "1013 S3 588.00 600.00 -588.00 -12.00", "  C 600.00 12.00 588.00"}));
    expectChequesBalance();
    EXPECT_TRUE(db.scalar("SELECT Apchqh_desc FROM apchqh WHERE Apchqh_seq = 1011")
                    .toString()
                    .endsWith("dollars"));
    // The accounts run parallel to the distributions: the first is payables and the third the
    // discount.
    EXPECT_EQ(db.scalar("SELECT Apchqh_accnt1 FROM apchqh WHERE Apchqh_seq = 1011").toInt(),
              Payables);
    EXPECT_EQ(db.scalar("SELECT Apchqh_accnt3 FROM apchqh WHERE Apchqh_seq = 1011").toInt(),
              Discount);
    // The date is stored one digit to a column, including the leading zero of the month, so the
    // eight columns joined read 20, 03 and 2026.
    EXPECT_EQ(db.scalar("SELECT Apchqh_Day1 || Apchqh_Day2 || Apchqh_Month1 || Apchqh_Month2 || "
                        "Apchqh_Year1 || Apchqh_Year2 || Apchqh_Year3 || Apchqh_Year4 FROM "
                        "apchqh WHERE Apchqh_seq = 1011")
                  .toString(),
              "20032026");
}

// An invoice is listed by its own due date, for what all its items still owe: a payment or
// credit dated after the last due date counts, and an invoice not yet due is not listed for a
// credit of it that is.
TEST_F(ChequeListTest, AnInvoiceIsListedForWhatItStillOwesOverAllItsItems) {
    // Past the last due date of 30 April; the helper stores it as the item's due date, while the
    // item's own date stays 1 March.
    const QDate later(2026, 5, 15);
    supplier("S1");
    item("S1", "A", "1", "1000");
    item("S1", "A", "2", "-1000", later); // paid by a disbursement dated after the cut-off
    supplier("S2");
    item("S2", "B", "1", "1000");
    item("S2", "B", "2", "-400", later);
    supplier("S3");
    item("S3", "C", "1", "500", later);
    item("S3", "C", "4", "-100"); // a credit of an invoice not yet due
    // S1's items add up to zero and S3's invoice is due too late, although its credit is not. S2
    // remains with 1000 - 400 = 600, less 2 %.
    EXPECT_EQ(createChequeList(db, options(), 1), 1);
    EXPECT_EQ(cheques(), (QStringList{"1011 S2 588.00 600.00 -588.00 -12.00",
                                      "  B 600.00 12.00 588.00"}));
    expectChequesBalance();
}

TEST_F(ChequeListTest, WithoutTheDiscountAccountNoDiscountIsTaken) {
    // Only the account itself is removed: ctrl still names it and the supplier keeps 2 %. With
    // nowhere to book the discount, the full 1000 is paid and the third distribution stays zero.
    db.exec("DELETE FROM glm WHERE Glm_account = ?", {Discount});
    supplier("S1");
    item("S1", "A", "1", "1000");
    createChequeList(db, options(), 1);
    EXPECT_EQ(cheques(),
              (QStringList{"1011 S1 1000.00 1000.00 -1000.00 0.00", "  A 1000.00 0.00 1000.00"}));
}

TEST_F(ChequeListTest, NumbersFollowTheListAndNeverRepeat) {
    supplier("S1");
    item("S1", "A", "1", "100");
    supplier("S2");
    item("S2", "B", "1", "200");
    // Three cheques of another bank account. Their amount is not zero, because creating a list
    // removes zero cheques of other banks too.
    for (int seq : {1, 2, 3})
        db.exec("INSERT INTO apchqh (Apchqh_seq, Apchqh_accnt2, Apchqh_Montant) VALUES (?, ?, 5)",
                {seq, 2});
    createChequeList(db, options(), 1);
    // Numbering starts after the bank account plus the cheques already present: 1010 + 3 + 1 =
    // 1014, and the second supplier gets 1015.
    EXPECT_EQ(
        db.scalar("SELECT MIN(Apchqh_seq) FROM apchqh WHERE Apchqh_accnt2 = ?", {Bank}).toInt(),
        1014);
    EXPECT_EQ(
        db.scalar("SELECT MAX(Apchqh_seq) FROM apchqh WHERE Apchqh_accnt2 = ?", {Bank}).toInt(),
        1015);
    // With bank 1010's cheques moved to 6 and 7, the list of bank 1 would number 7, 8 and 9
    // (the cheques so far plus 2): a taken number moves to the next free one.
    for (const char* code : {"T1", "T2", "T3"}) {
        supplier(code, OtherBank);
        item(code, "X", "1", "10");
    }
    // Turns 1014 and 1015 into 6 and 7. The lines are moved by the same amount as the headers, or
    // they would lose their cheques and the balance check at the end would fail.
    db.exec("UPDATE apchqd SET Apchqd_seq = Apchqd_seq - 1008");
    db.exec("UPDATE apchqh SET Apchqh_seq = Apchqh_seq - 1008 WHERE Apchqh_accnt2 = ?", {Bank});
    createChequeList(db, options(OtherBank), 1); // would number 6, 7, 8
    // A number used twice would make the distinct count smaller than the count of rows.
    EXPECT_EQ(db.scalar("SELECT COUNT(DISTINCT Apchqh_seq) FROM apchqh").toInt(),
              db.scalar("SELECT COUNT(*) FROM apchqh").toInt());
    // Three bare headers, two cheques of the first bank and three of the other; creating the
    // second list removed none of them.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM apchqh").toInt(), 8);
    expectChequesBalance();
}

TEST_F(ChequeListTest, RecreatingReplacesTheBankListAndItsTaxLines) {
    supplier("S1");
    item("S1", "A", "1", "100");
    createChequeList(db, options(), 1);
    // Attached to the cheque of S1 just created, so it has to disappear when that list is
    // replaced.
    db.exec("INSERT INTO apchVAT (HeaderSeq, Description, Type) VALUES (1011, 'old', 4)");
    // A cheque of the other bank at 0 goes, with its tax lines; one at 5 stays.
    db.exec("INSERT INTO apchqh (Apchqh_seq, Apchqh_accnt2, Apchqh_Montant) VALUES (1, ?, 0)",
            {OtherBank});
    db.exec("INSERT INTO apchqh (Apchqh_seq, Apchqh_accnt2, Apchqh_Montant) VALUES (2, ?, 5)",
            {OtherBank});
    db.exec("INSERT INTO apchVAT (HeaderSeq, Description, Type) VALUES (1, 'zero', 4)");
    db.exec("INSERT INTO apchVAT (HeaderSeq, Description, Type) VALUES (2, 'kept', 4)");
    // Gives the new list a second line, so that it can be told apart from the old one.
    item("S1", "B", "1", "50");
    createChequeList(db, options(), 1);
    // The cheque of 5 that was kept and the new one of S1.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM apchqh").toInt(), 2);
    EXPECT_EQ(db.scalar("SELECT Description FROM apchVAT").toString(), "kept");
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM apchVAT").toInt(), 1);
    // The new lines for A and B; if the old line for A had been left behind there would be three.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM apchqd").toInt(), 2);
}

// Lines of several cheques written across several statements: every line lands under its
// cheque, in the order of its invoices.
TEST_F(ChequeListTest, ALongListKeepsEveryChequesLinesInOrder) {
    // 67 lines in all, in unequal groups, so that a break between statements can fall in the
    // middle of a cheque.
    const std::vector<std::pair<const char*, int>> invoicesOf{{"S1", 20}, {"S2", 30}, {"S3", 17}};
    for (const auto& [code, count] : invoicesOf) {
        supplier(code);
        // The number is padded to two digits so that the text order equals the counting order: I02
        // comes before I10, which I2 would not.
        for (int i = 0; i < count; ++i)
            item(code, qPrintable(QStringLiteral("I%1").arg(i, 2, 10, QLatin1Char('0'))), "1",
                 "10");
    }
    ASSERT_EQ(createChequeList(db, options(), 1), 3);
    const QStringList list = cheques();
    // Three headers plus the lines. As an assertion it ends the test before the loop below could
    // index past the end.
    ASSERT_EQ(list.size(), 3 + 20 + 30 + 17);
    qsizetype at = 0;
    // Walks through the text with one running position: a header naming the supplier, then exactly
    // that supplier's lines, counting up from I00.
    for (const auto& [code, count] : invoicesOf) {
        EXPECT_TRUE(list[at++].contains(QString::fromLatin1(code)));
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(list[at++].startsWith(
                QStringLiteral("  I%1 ").arg(i, 2, 10, QLatin1Char('0'))));
    }
    expectChequesBalance();
}

TEST_F(ChequeListTest, AChequesLinesComeInTheOrderItsInvoicesSortIn) {
    // Mixed-case and accented invoice numbers of two suppliers entered out of order, one with a
    // later payment: each cheque's lines come as the invoice column itself sorts them.
    supplier("S1");
    supplier("S2");
    const QStringList invoices{"b10", "É2", "a7", "B2", "é1", "Zèbre", "ecole", "École1", "10"};
    // The suppliers alternate, S2 before S1, so the order of entry is neither by supplier nor by
    // invoice.
    for (const QString& invoice : invoices)
        for (const char* code : {"S2", "S1"})
            db.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_date, Cap_du_date, "
                    "Cap_type, Cap_amount) VALUES (?, ?, ?, ?, '1', ?)",
                    {QString::fromLatin1(code), invoice, QDate(2026, 3, 1), QDate(2026, 4, 10),
                     QVariant::fromValue(test::money("10"))});
    // Leaves 6 of the 10 on a7 of S1, while the same invoice number of S2 keeps its full 10.
    db.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_date, Cap_du_date, Cap_type, "
            "Cap_amount) VALUES ('S1', 'a7', ?, ?, '2', ?)",
            {QDate(2026, 3, 5), QDate(2026, 3, 5), QVariant::fromValue(test::money("-4"))});
    ASSERT_EQ(createChequeList(db, options(), 1), 2);
    for (const char* code : {"S1", "S2"}) {
        QStringList expected;
        // The database supplies the expected order itself, so the test holds for whatever
        // collation the column has. DISTINCT folds a7's purchase and payment into one entry, as
        // the cheque has one line per invoice.
        QSqlQuery q = db.exec("SELECT DISTINCT Cap_invoice FROM cap WHERE Cap_supplier = ? "
                              "ORDER BY Cap_invoice",
                              {QString::fromLatin1(code)});
        while (q.next())
            expected << q.value(0).toString();
        QStringList lines;
        QSqlQuery l = db.exec("SELECT d.Apchqd_invoice, d.Apchqd_montant FROM apchqd d JOIN "
                              "apchqh h ON h.Apchqh_seq = d.Apchqd_seq WHERE h.Apchqh_fou = ? "
                              "ORDER BY d.Apchqd_inc",
                              {QString::fromLatin1(code)});
        while (l.next()) {
            lines << l.value(0).toString();
            // Both conditions are needed, because S2 also has an invoice a7 but no payment on it.
            const bool paidPart = l.value(0).toString() == QLatin1String("a7") &&
                                  QLatin1String(code) == QLatin1String("S1");
            EXPECT_EQ(Currency::fromVariant(l.value(1)), test::money(paidPart ? "6" : "10"))
                << code << " " << l.value(0).toString().toStdString();
        }
        EXPECT_EQ(lines, expected) << code;
    }
    expectChequesBalance();
}

TEST_F(ChequeListTest, AnAmountTooLargeForWordsWritesNothing) {
    supplier("S1");
    item("S1", "A", "1", "100");
    createChequeList(db, options(), 1);
    // Without a discount the cheque stays at the full 1000000000; at 2 % it would be 980000000, a
    // smaller amount than the one meant to fail.
    supplier("S2", Bank, 0);
    item("S2", "B", "1", "1000000000");
    EXPECT_THROW(createChequeList(db, options(), 1), Error);
    // S1's header and its one line, still there although the failed run was to replace them.
    EXPECT_EQ(cheques().size(), 2); // the list as it was
}

TEST_F(ChequeListTest, TheListReportShowsTheBankAccountsCheques) {
    supplier("S1");
    item("S1", "A", "1", "1000");
    item("S1", "B", "1", "200");
    supplier("S2");
    item("S2", "C", "1", "300");
    createChequeList(db, options(), 1);
    std::unique_ptr<report::ListRowSource> rows = chequeListRows(db, Bank);
    // One row for each invoice line, not for each cheque: two of S1 and one of S2.
    EXPECT_EQ(rows->rowCount(), 3u);
    Tap08_qrfrm qr;
    // The report gets a plain pointer, so the row source has to live until the document is
    // generated; here it is declared before the report and therefore destroyed after it.
    qr.setSource(rows.get());
    qr.prepare("Company", "ADMIN", ChequeDay,
               "Transactions due up to this date:", QDate(2026, 4, 30));
    qr.applyCurrency(1);
    report::ReportEngine engine;
    const auto document = engine.generate(qr.report());
    // Collects the text of each item on each page, so the checks do not depend on where a figure
    // is printed.
    QStringList texts;
    for (const auto& page : document.pages)
        for (const auto& item : page.items)
            texts << item.text;
    // S1's two payments after 2 %: 980 + 196. With the 294 of S2 the total comes to 1,470.00, paid
    // by two cheques.
    EXPECT_TRUE(texts.contains("1,176.00")) << texts.join('|').toStdString(); // S1's payments
    EXPECT_TRUE(texts.contains("1,470.00"))
        << texts.join('|').toStdString(); // the total of the cheques
    EXPECT_TRUE(texts.contains("2"));     // their number
}
