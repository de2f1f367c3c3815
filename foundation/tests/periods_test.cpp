/*
 * Checks the fiscal period rules on lists of ranges built in memory, and the tax report totals on
 * a real database. The date rules get today as an argument where they need it, so their results
 * don't depend on the clock. The database tests write through UpdateTaxRepTable and read the rows
 * back in the order they were inserted. They hold that amounts add up to the cent, that they
 * follow the caller's transaction, and that two sessions adding at once both count.
 */
#include "foundation/connection.h"
#include "foundation/periods.h"
#include "platform/error.h"
#include "testsupport/testdb.h"
#include "testsupport/twosessions.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Each last day is found by going one month on and one day back: February 2024 gives 1 March less
// a day, 29 February, so leap years need no case of their own.
std::vector<PeriodRange> calendarYear(int year) {
    std::vector<PeriodRange> r;
    for (int m = 1; m <= 12; ++m)
        r.push_back({m, QDate(year, m, 1), QDate(year, m, 1).addMonths(1).addDays(-1)});
    return r;
}

} // namespace

TEST(FiscalPeriods, PeriodOfADate) {
    // The two periods lie in different years, 2023 and 2024. Dates from 1999 and 2020 must still
    // find them, so it is the day and month that count, not the year.
    const std::vector<PeriodRange> janFeb = {{1, QDate(2023, 1, 1), QDate(2023, 1, 31)},
                                             {2, QDate(2024, 2, 1), QDate(2024, 2, 29)}};
    // A year running from 15 December: its first period crosses the year end.
    std::vector<PeriodRange> december;
    for (int p = 1; p <= 12; ++p) {
        // Counting from 15 December 2023 leaves no gap between periods: the first runs to 14
        // January 2024 and the twelfth from 15 November to 14 December 2024.
        const QDate from = QDate(2023, 12, 15).addMonths(p - 1);
        december.push_back({p, from, from.addMonths(1).addDays(-1)});
    }
    // 31 January 2024 is in both ranges, and the case below expects 2: the later period wins over
    // the first match.
    const std::vector<PeriodRange> overlapping = {{1, QDate(2024, 1, 1), QDate(2024, 1, 31)},
                                                  {2, QDate(2024, 1, 31), QDate(2024, 2, 29)}};
    struct Case {
        const std::vector<PeriodRange>* ranges;
        QDate date;
        std::optional<int> period;
    } cases[] = {
        {&janFeb, QDate(2023, 2, 28), 2},     {&janFeb, QDate(2020, 2, 29), 2},
        {&janFeb, QDate(1999, 1, 31), 1},     {&janFeb, QDate(2023, 3, 1), std::nullopt},
        {&december, QDate(2025, 1, 3), 1},    {&december, QDate(2023, 12, 15), 1},
        {&december, QDate(2024, 1, 14), 1},   {&december, QDate(2024, 1, 15), 2},
        {&december, QDate(2024, 12, 14), 12}, {&overlapping, QDate(2024, 1, 31), 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PeriodOfDate(*c.ranges, c.date), c.period) << c.date.toString().toStdString();

    EXPECT_EQ(postingPeriodOfDate(janFeb, QDate(2023, 1, 10), 1), 1);
    // PeriodOfDate answers a date in no period with an empty optional, while postingPeriodOfDate
    // throws. FAIL leaves the test if nothing is thrown.
    try {
        postingPeriodOfDate(janFeb, QDate(2023, 3, 1), 1);
        FAIL() << "a date in no period must be reported";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains("is not in any fiscal period"))
            << e.message().toStdString();
    }
}

TEST(FiscalPeriods, FiscalRangeAndOverlaps) {
    // April to March: the range runs 365 days past the last day.
    std::vector<PeriodRange> aprilYear;
    for (int p = 1; p <= 12; ++p) {
        const QDate from = QDate(2023, 4, 1).addMonths(p - 1);
        aprilYear.push_back({p, from, from.addMonths(1).addDays(-1)});
    }
    const QDate today(2023, 6, 15);
    // With 1 the date is held against the periods. The last one ends on 31 March 2024, and 365
    // days more reach 31 March 2025, so 30 March 2025 is in and 1 April 2025 is out. There is no
    // such margin before the first day.
    EXPECT_TRUE(IsDateInFiscalRange(1, aprilYear, QDate(2023, 4, 1), today));
    EXPECT_TRUE(IsDateInFiscalRange(1, aprilYear, QDate(2025, 3, 30), today));
    EXPECT_FALSE(IsDateInFiscalRange(1, aprilYear, QDate(2025, 4, 1), today));
    EXPECT_FALSE(IsDateInFiscalRange(1, aprilYear, QDate(2023, 3, 31), today));
    // Without periods no fiscal range exists, so the date is refused.
    EXPECT_FALSE(IsDateInFiscalRange(1, {}, QDate(2023, 5, 1), today));
    // With 0 the periods don't decide: 1 January 2023 is before the first of them and passes, 1
    // January 2024 is inside one and fails. Both results fit the calendar year of today, 2023.
    EXPECT_TRUE(IsDateInFiscalRange(0, aprilYear, QDate(2023, 1, 1), today));
    EXPECT_FALSE(IsDateInFiscalRange(0, aprilYear, QDate(2024, 1, 1), today));
    // With 1 the month must be that of today and the year is ignored, so June 2019 passes in June
    // 2023. With 0 a date in another month of the same year passes too.
    EXPECT_TRUE(IsCurrentPeriodDate(1, QDate(2019, 6, 1), today));
    EXPECT_FALSE(IsCurrentPeriodDate(1, QDate(2023, 7, 1), today));
    EXPECT_TRUE(IsCurrentPeriodDate(0, QDate(2023, 12, 31), today));
    EXPECT_TRUE(IsSameMonth(2, QDate(2021, 2, 28)));
    EXPECT_FALSE(IsSameMonth(3, QDate(2021, 2, 28)));

    // 99 is a marker: a list that passes must leave the caller's row as it was.
    std::size_t row = 99;
    EXPECT_TRUE(CheckPeriodRanges(calendarYear(2024), &row));
    EXPECT_EQ(row, 99u);
    auto ranges = calendarYear(2024);
    ranges[5].to = ranges[5].to.addDays(1); // June now holds 1 July
    EXPECT_FALSE(CheckPeriodRanges(ranges, &row));
    EXPECT_EQ(row, 6u);
    ranges = calendarYear(2024);
    // A range that ends before it starts holds no day, so it overlaps nothing, though both its
    // dates lie in period 12.
    ranges.push_back({13, QDate(2024, 12, 31), QDate(2024, 12, 1)}); // ends before it starts
    EXPECT_TRUE(CheckPeriodRanges(ranges));
}

class TaxRepTest : public ::testing::Test {
protected:
    void SetUp() override {
        const QString cs = server.connectionString(QStringLiteral("Vorn1"));
        Connection::createCatalog(cs);
        company.setConnectionString(cs);
        // Both tables get the same columns, so rows() can read either. TaxRep_Inc numbers the rows
        // as they are inserted and gives the tests a fixed order.
        for (const char* table : {"TaxRep", "TaxRepP"})
            company.executeBatch(
                QStringLiteral(
                    "CREATE TABLE %1 (TaxRep_Code INT, TaxRep_Reference {{TEXT 10}}, "
                    "TaxRep_Inc {{IDENTITY}}, TaxRep_Date {{DATE}}, TaxRep_Gross {{FLOAT}}, "
                    "TaxRep_VAT {{FLOAT}}, TaxRep_TypeCode INT, TaxRep_Purchase {{BIT}});")
                    .arg(table));
        company.executeBatch(QStringLiteral(
            "CREATE TABLE PeriodRanges (Period INT, FromDate {{DATE}}, ToDate {{DATE}});"));
    }

    struct Row {
        int code;
        QString reference;
        int type;
        Currency gross;
        Currency vat;
        bool purchase;
        QDate date;
    };
    // The table name is pasted into the statement because a name can't be bound as a parameter;
    // callers pass literals.
    std::vector<Row> rows(const char* table) {
        std::vector<Row> out;
        QSqlQuery q = company.exec(QStringLiteral("SELECT TaxRep_Code, TaxRep_Reference, "
                                                  "TaxRep_TypeCode, TaxRep_Gross, TaxRep_VAT, "
                                                  "TaxRep_Purchase, TaxRep_Date FROM %1 "
                                                  "ORDER BY TaxRep_Inc")
                                       .arg(table));
        // Only the first ten characters of the date are parsed, yyyy-MM-dd, so a time after them
        // does no harm.
        while (q.next())
            out.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt(),
                           Currency::fromVariant(q.value(3)), Currency::fromVariant(q.value(4)),
                           q.value(5).toInt() != 0,
                           QDate::fromString(q.value(6).toString().left(10), Qt::ISODate)});
        return out;
    }
    // The parse result is dereferenced without a check, so the text must be a valid amount.
    static Currency money(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

    // The server is declared before the connection, so it is destroyed after it and outlives its
    // use.
    test::TestServer server;
    Connection company;
};

TEST_F(TaxRepTest, SameCodeAndReferenceAddUpWhileTheTypeMatches) {
    const QDate day(2024, 3, 15);
    Transaction t(company);
    struct Call {
        int code;
        int type;
        const char* reference;
        const char* net;
        const char* tax;
    } calls[] = {
        {1, 3, "INV1001", "100.10", "5.01"},  {1, 3, "INV1001", "200.20", "10.01"}, // summed
        {1, 5, "INV1001", "-50.00", "-2.50"}, // another type: a second row
        {1, 5, "INV1001", "-25.00", "-1.25"}, // the first row still has type 3: a third row
        {1, 3, "inv1001", "1.00", "0.05"},    // the reference is compared exactly
        {2, 3, "INV1001", "0.1", "0.2"},      // another code
    };
    for (const auto& c : calls)
        UpdateTaxRepTable(company, TaxRepTable::Sales, c.code, c.type, day, c.reference,
                          money(c.net), money(c.tax), false);
    t.commit();

    const auto r = rows("TaxRep");
    ASSERT_EQ(r.size(), 5u);
    // The first two calls share code, reference and type: 100.10 + 200.20 = 300.30 and 5.01 +
    // 10.01 = 15.02.
    EXPECT_EQ(r[0].gross, money("300.30"));
    EXPECT_EQ(r[0].vat, money("15.02"));
    EXPECT_EQ(r[1].type, 5);
    EXPECT_EQ(r[1].gross, money("-50"));
    EXPECT_EQ(r[2].type, 5);
    EXPECT_EQ(r[2].vat, money("-1.25"));
    EXPECT_EQ(r[3].reference, "inv1001");
    EXPECT_EQ(r[4].code, 2);
    // Invariant: the rows hold every amount passed, to the cent.
    Currency net, tax;
    for (const auto& row : r) {
        net += row.gross;
        tax += row.vat;
        EXPECT_EQ(row.date, day);
        EXPECT_FALSE(row.purchase);
    }
    // The net rows are 300.30 - 50.00 - 25.00 + 1.00 + 0.10 = 226.40, the tax rows 15.02 - 2.50 -
    // 1.25 + 0.05 + 0.20 = 11.52.
    EXPECT_EQ(net, money("226.40"));
    EXPECT_EQ(tax, money("11.52"));
    EXPECT_TRUE(rows("TaxRepP").empty());
}

TEST_F(TaxRepTest, PurchasesGoToTheirTableAndRollBackWithThePosting) {
    {
        // The transaction goes out of scope without a commit, which rolls the row back. The same
        // call after the block, with no transaction around it, does store its row.
        Transaction t(company);
        UpdateTaxRepTable(company, TaxRepTable::Purchases, 7, 4, QDate(2024, 5, 1), "P-1",
                          money("80"), money("12"), true);
        // The posting fails after this: nothing stays.
    }
    EXPECT_TRUE(rows("TaxRepP").empty());
    UpdateTaxRepTable(company, TaxRepTable::Purchases, 7, 4, QDate(2024, 5, 1), "P-1", money("80"),
                      money("12"), true);
    const auto r = rows("TaxRepP");
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].purchase);
    EXPECT_EQ(r[0].vat, money("12"));
}

// Two workstations add to one tax-report row at once: each takes the row before it writes
// the new totals, so neither session's amounts are lost.
TEST_F(TaxRepTest, TwoSessionsAddingToOneRowLoseNothing) {
    // The row is made beforehand with zero amounts, so both sessions find it and neither has to
    // insert it.
    UpdateTaxRepTable(company, TaxRepTable::Sales, 1, 3, QDate(2024, 3, 15), "INV1", money("0"),
                      money("0"), false);
    const QString cs = server.connectionString(QStringLiteral("Vorn1"));
    const int rounds = test::concurrencyRounds(40);
    test::TwoSessions::run(
        rounds, [](int) {},
        [&](int) {
            // Each session needs a connection of its own, or the two would share one transaction.
            // The returned function holds it by shared_ptr, so it stays open as long as that
            // function is kept.
            auto own = std::make_shared<Connection>(cs);
            return [own](int) {
                Transaction t(*own);
                UpdateTaxRepTable(*own, TaxRepTable::Sales, 1, 3, QDate(2024, 3, 15), "INV1",
                                  money("1.25"), money("0.10"), false);
                t.commit();
            };
        },
        [&](int round, const test::RoundOutcome& outcome) {
            EXPECT_TRUE(test::refusals(outcome).isEmpty())
                << "round " << round << ": " << test::refusals(outcome).toStdString();
            const auto r = rows("TaxRep");
            ASSERT_EQ(r.size(), 1u);
            // Nothing clears the row between rounds, and each round adds two calls. After round 9,
            // counted from 0, twenty calls must have made 25.00 gross and 2.00 tax.
            EXPECT_EQ(r[0].gross, money("1.25") * (2 * (round + 1))) << "round " << round;
            EXPECT_EQ(r[0].vat, money("0.10") * (2 * (round + 1))) << "round " << round;
        });
}

TEST_F(TaxRepTest, PeriodRangesAreReadInPeriodOrder) {
    // Period 2 goes in before period 1, so reading them back as 1, 2 shows that the rows are
    // sorted and not just returned as stored.
    company.exec("INSERT INTO PeriodRanges (Period, FromDate, ToDate) VALUES (?, ?, ?)",
                 {2, QDate(2024, 2, 1), QDate(2024, 2, 29)});
    company.exec("INSERT INTO PeriodRanges (Period, FromDate, ToDate) VALUES (?, ?, ?)",
                 {1, QDate(2023, 12, 15), QDate(2024, 1, 31)});
    const auto ranges = readPeriodRanges(company);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].period, 1);
    EXPECT_EQ(ranges[0].from, QDate(2023, 12, 15));
    EXPECT_EQ(ranges[1].to, QDate(2024, 2, 29));
    EXPECT_EQ(PeriodOfDate(ranges, QDate(2025, 1, 3)), 1);
}
