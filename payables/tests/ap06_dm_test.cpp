#include "foundation/agingbuckets.h"
#include "foundation/connection.h"
#include "foundation/linksection.h"
#include "payables/ap06_dm.h"
#include "testsupport/installation.h"
#include "testsupport/values.h"

#include <QScopeGuard>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::payables;

namespace {

const QDate AgingDay(2026, 6, 30);

AgingRules rules(int olderThan = 5, bool subsequent = false, bool byDue = false) {
    AgingRules r;
    r.agingDate = AgingDay;
    r.limits.days = {30, 60, 90, 120, 150};
    r.olderThan = olderThan;
    r.includeSubsequent = subsequent;
    r.byDueDate = byDue;
    return r;
}

TEST(AgingBuckets, AgeToColumnAndTheOlderThanChoice) {
    struct Case {
        int age;
        int olderThan;
        std::optional<int> column; // nothing: left out
    };
    for (const Case& c :
         {Case{0, 5, 1}, Case{30, 5, 1}, Case{31, 5, 2}, Case{60, 5, 2}, Case{61, 5, 3},
          Case{120, 5, 4}, Case{121, 5, 5}, Case{400, 5, 5}, Case{60, 1, std::nullopt},
          Case{61, 1, 3}, Case{150, 4, std::nullopt}, Case{151, 4, 5}, Case{30, 0, std::nullopt}}) {
        AgingWalk walk(rules(c.olderThan));
        const auto aged = walk.take({"S", QString::number(c.age), AgingDay.addDays(-c.age), {}});
        ASSERT_EQ(aged.has_value(), c.column.has_value()) << c.age << " " << c.olderThan;
        if (aged) {
            EXPECT_EQ(aged->column, *c.column) << c.age;
            EXPECT_EQ(aged->days, c.age);
        }
    }
}

TEST(AgingBuckets, FollowingRowsAgeWithTheirInvoiceOfTheSameOwnerOnly) {
    AgingWalk walk(rules());
    // An invoice 100 days old and its payment 10 days old: both 100 days, column 4.
    EXPECT_EQ(walk.take({"A", "100", AgingDay.addDays(-100), {}})->days, 100);
    const auto payment = walk.take({"A", "100", AgingDay.addDays(-10), {}});
    EXPECT_EQ(payment->days, 100);
    EXPECT_EQ(payment->column, 4);
    // B's invoice of the same number ages from its own date, and B's payment from B's invoice.
    EXPECT_EQ(walk.take({"B", "100", AgingDay.addDays(-20), {}})->days, 20);
    EXPECT_EQ(walk.take({"B", "100", AgingDay.addDays(-5), {}})->days, 20);
    // A row left out is not remembered: the next row of its invoice ages from its own date.
    EXPECT_FALSE(walk.take({"C", "7", AgingDay.addDays(3), {}}));
    EXPECT_EQ(walk.take({"C", "7", AgingDay.addDays(-2), {}})->days, 2);
}

TEST(AgingBuckets, DueDatesAndSubsequentRows) {
    AgingWalk byDue(rules(5, false, true));
    // No due date: the row's date; a due date: from it, for the rows that follow too.
    EXPECT_EQ(byDue.take({"A", "1", AgingDay.addDays(-40), {}})->days, 40);
    EXPECT_EQ(byDue.take({"A", "2", AgingDay.addDays(-40), AgingDay.addDays(-10)})->days, 10);
    EXPECT_EQ(byDue.take({"A", "2", AgingDay.addDays(-1), {}})->days, 10);
    // A row dated after the aging date only with subsequent transactions, aged negative.
    EXPECT_FALSE(byDue.take({"A", "3", AgingDay.addDays(1), {}}));
    AgingWalk subsequent(rules(5, true));
    const auto later = subsequent.take({"A", "3", AgingDay.addDays(1), {}});
    ASSERT_TRUE(later);
    EXPECT_EQ(later->days, -1);
    EXPECT_EQ(later->column, 1);
}

TEST(AgingBuckets, DefaultTitlesFollowTheSessionLanguageAndTitlesAUserWroteStay) {
    const int before = MainLink.language;
    const auto restore = qScopeGuard([before] { MainLink.language = before; });
    struct Case {
        int language, column;
        const char* stored;
        const char* shown;
    };
    for (const Case& c : {Case{2, 1, "Current", "Courant"}, Case{2, 5, "120 Days +", "120 Jours +"},
                          Case{2, 1, " CURRENT ", "Courant"}, Case{1, 2, "30 Jours", "30 Days"},
                          Case{1, 1, "Current", "Current"}, Case{2, 3, "Due soon", "Due soon"},
                          // another column's default is a name the user chose for this one
                          Case{2, 2, "Current", "Current"}, Case{2, 4, "", ""}}) {
        MainLink.language = c.language;
        EXPECT_EQ(agingColumnTitle(c.column, QString::fromUtf8(c.stored)),
                  QString::fromUtf8(c.shown))
            << c.language << " " << c.column << " " << c.stored;
    }
}

class PayableAgingRun : public ::testing::Test {
protected:
    void SetUp() override {
        db.open();
        db.exec("UPDATE ctrl SET Ctrl_ap_days1 = 30, Ctrl_ap_days2 = 60, Ctrl_ap_days3 = 90, "
                "Ctrl_ap_days4 = 120, Ctrl_ap_days5 = 150, Ctrl_ap_dname1 = 'Current', "
                "Ctrl_ap_dname2 = '31-60', Ctrl_ap_dname3 = '61-90', Ctrl_ap_dname4 = '91-120', "
                "Ctrl_ap_dname5 = 'Older', Ctrl_curr1_name = '', Ctrl_curr1_rate = 2, "
                "Ctrl_curr2_name = 'EURO', Ctrl_curr2_rate = 1.5");
        supplier("A", 0, 0, "60");
        supplier("B", 0, 0, "100");
        supplier("Z", 0, 0, "0");
        supplier("Y", 1, 0, "0");
        supplier("E", 0, 2, "0");
        item("A", "100", "1", "100", -100);
        item("A", "100", "2", "-40", -10);
        item("B", "100", "1", "100", -20);
        item("Z", "5", "1", "10", -40);
        item("Z", "5", "2", "-10", -5);
        item("E", "9", "1", "150", -3);
    }
    void supplier(const char* code, int inactive, int currency, const char* balance) {
        db.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_inactive, Sup_currency, "
                "Sup_current_bal, Sup_comments) VALUES (?, ?, ?, ?, ?, ?)",
                {QString::fromLatin1(code), QStringLiteral("Supplier %1").arg(code), inactive,
                 currency, QVariant::fromValue(test::money(balance)), QStringLiteral("Note")});
    }
    void item(const char* supplier, const char* invoice, const char* type, const char* amount,
              int daysFromAging, const char* table = "cap") {
        const QDate date = AgingDay.addDays(daysFromAging);
        db.exec(QStringLiteral("INSERT INTO %1 (Cap_supplier, Cap_invoice, Cap_ref, Cap_date, "
                               "Cap_type, Cap_du_date, Cap_amount, Cap_PO) VALUES (?, ?, ?, ?, ?, "
                               "?, ?, 'PO1')")
                    .arg(QLatin1String(table)),
                {QString::fromLatin1(supplier), QString::fromLatin1(invoice),
                 QStringLiteral("R%1").arg(amount), date, QString::fromLatin1(type),
                 date.addDays(30), QVariant::fromValue(test::money(amount))});
    }
    PayableAging run(const PayableAgingSelection& s) {
        return payableAging(db, PayableAgingSettings::read(db), s,
                            {"Pur", "Pay", "Adj", "Deb", "Cre", "Dis"});
    }
    PayableAgingSelection selection() {
        PayableAgingSelection s;
        s.agingDate = AgingDay;
        s.today = AgingDay.addDays(5);
        return s;
    }
    static QStringList codes(const PayableAging& a) {
        QStringList out;
        for (const AgedSupplier& s : a.suppliers)
            out << s.code;
        return out;
    }
    test::Installation installation;
    Connection db{installation.companyConnection()};
};

TEST_F(PayableAgingRun, SuppliersAgeTheirOwnInvoicesIntoTheColumns) {
    const PayableAging a = run(selection());
    ASSERT_EQ(codes(a), (QStringList{"A", "B", "E"}));
    const AgedSupplier& sa = a.suppliers[0];
    ASSERT_EQ(sa.rows.size(), 2u);
    EXPECT_EQ(sa.rows[0].type, "Pur");
    EXPECT_EQ(sa.rows[1].type, "Pay");
    for (const auto& r : sa.rows) {
        EXPECT_EQ(r.age.days, 100);
        EXPECT_EQ(r.age.column, 4);
    }
    EXPECT_EQ(sa.totals.columns[3], test::money("60"));
    // B printed after A with the same invoice number ages from its own date.
    EXPECT_EQ(a.suppliers[1].rows[0].age.days, 20);
    EXPECT_EQ(a.suppliers[1].totals.columns[0], test::money("100"));
    EXPECT_EQ(a.total.amount, test::money("310"));
}

TEST_F(PayableAgingRun, TheFiltersOfARun) {
    // Older than the second title (60): the 100-day rows stay, the 20- and 3-day rows go, and
    // the suppliers whose kept rows sum to 0 drop out.
    PayableAgingSelection s = selection();
    s.olderThan = 1;
    EXPECT_EQ(codes(run(s)), QStringList{"A"});
    // Zero balances kept on demand; an inactive supplier only with Inactive or All.
    s = selection();
    s.zeroBalance = true;
    EXPECT_EQ(codes(run(s)), (QStringList{"A", "B", "E", "Z"}));
    s.accounts = report::AccountStatus::All;
    EXPECT_EQ(codes(run(s)), (QStringList{"A", "B", "E", "Y", "Z"}));
    // On the day itself the stored balance decides: B's and E's stored 0 drop them whatever
    // their rows add up to.
    s = selection();
    s.today = AgingDay;
    db.exec("UPDATE sup SET Sup_current_bal = 0 WHERE Sup_code = 'B'");
    EXPECT_EQ(codes(run(s)), QStringList{"A"});
    // Range and currency.
    s = selection();
    s.fromSupplier = "B";
    s.toSupplier = "E";
    EXPECT_EQ(codes(run(s)), (QStringList{"B", "E"}));
    s = selection();
    s.printCurrency = 2;
    EXPECT_EQ(codes(run(s)), QStringList{"E"});
    // A row dated after the aging date only with subsequent transactions.
    item("B", "101", "1", "7", 2);
    s = selection();
    EXPECT_EQ(run(s).suppliers[1].rows.size(), 1u);
    s.includeSubsequent = true;
    EXPECT_EQ(run(s).suppliers[1].rows.size(), 2u);
}

TEST_F(PayableAgingRun, ConversionAndHistory) {
    PayableAgingSelection s = selection();
    s.conversion = 3; // to currency 2 (1.5): E's 150 in currency 2 stays, A's home 60 is 40
    const PayableAging a = run(s);
    EXPECT_EQ(a.suppliers[0].totals.amount, test::money("40"));
    EXPECT_EQ(a.suppliers[2].totals.amount, test::money("150"));
    s.conversion = 1; // home: E's 150 at 1.5 is 225
    EXPECT_EQ(run(s).suppliers[2].totals.amount, test::money("225"));
    // The history prints every supplier of the range, whatever its balance.
    item("A", "50", "1", "5", -200, "caph");
    s = selection();
    s.history = true;
    const PayableAging h = run(s);
    EXPECT_EQ(codes(h), (QStringList{"A", "B", "E", "Z"}));
    ASSERT_EQ(h.suppliers[0].rows.size(), 1u);
    EXPECT_EQ(h.suppliers[0].rows[0].age.column, 5);
}

TEST_F(PayableAgingRun, ReportRowsCarryTheSupplierSums) {
    auto rows = payableAgingRows(run(selection()));
    rows->first();
    EXPECT_EQ(rows->value("Sup_code").toString(), "A");
    EXPECT_EQ(rows->value("cap_col4").value<Currency>(), test::money("100"));
    EXPECT_FALSE(rows->value("cap_col1").isValid());
    EXPECT_EQ(rows->value("SupCol4").value<Currency>(), test::money("60"));
    EXPECT_EQ(rows->rowCount(), 4u);
}

} // namespace
