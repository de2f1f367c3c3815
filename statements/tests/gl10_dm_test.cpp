/*
 * Runs whole statements through Tgl10_dm on a test installation and checks the printed text, the
 * amounts stored in glfstag, the pages and the clipboard. A test fills glm with account(), writes
 * a layout and its field definitions with report(), takes its settings from choices() and passes
 * them to run(); lines() and stored() then give the printed and the stored result. The formatting
 * of a single field is tested by calling fieldText() directly, without a run.
 */
#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "foundation/schemascripts.h"
#include "foundation/yearlists.h"
#include "ledger/tagutils.h"
#include "platform/error.h"
#include "report/rtf.h"
#include "statements/gl10_dm.h"
#include "testsupport/installation.h"

#include "testsupport/values.h"
#include <QSqlQuery>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::statements;
using orvel::ledger::FieldDefinition;
using orvel::test::money;

namespace {

// A layout written as the designer writes it: plain text with navy tags ("{n}" in the
// pattern is the tag of field n) and red page-break marks ("|").
QByteArray layoutRtf(const QString& pattern) {
    QTextDocument doc;
    QTextCursor c(&doc);
    for (int i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == QLatin1Char('{')) {
            // Moving i onto the closing brace lets the loop resume after it. Each brace must be
            // closed: with end at -1 the loop would go back to the start.
            const int end = int(pattern.indexOf(QLatin1Char('}'), i));
            ledger::tags::InsertFieldTag(pattern.mid(i + 1, end - i - 1).toInt(), c);
            i = end;
        } else if (pattern[i] == QLatin1Char('|')) {
            ledger::tags::InsertPageBreak(c);
        } else if (pattern[i] == QLatin1Char('\n')) {
            c.insertBlock();
        } else {
            c.insertText(QString(pattern[i]));
        }
    }
    return report::writeRtf(doc);
}

// Each test gets its own installation, a connection to company 1 and a data module opened on that
// company. Members are built in the order they are declared, so installation must stay ahead of
// db, which asks it for the connection.
class StatementRun : public ::testing::Test {
protected:
    test::Installation installation;
    Connection db{installation.companyConnection(1)};
    std::unique_ptr<Tgl10_dm> dm;

    void SetUp() override {
        db.open();
        db.exec("DELETE FROM glm");
        db.exec("DELETE FROM PeriodRanges");
        // Periods 1 to 12 are the months of 2026. The last day is the first of the next month less
        // one, so period 2 ends on February 28.
        for (int p = 1; p <= 12; ++p)
            db.exec("INSERT INTO PeriodRanges (Period, FromDate, ToDate) VALUES (?, ?, ?)",
                    {p, QDate(2026, p, 1), QDate(2026, p, 1).addMonths(1).addDays(-1)});
        InitCurrencySymbols(installation.settingsPath(), {"E", "F", "G", "H"});
        dm = std::make_unique<Tgl10_dm>(installation.systemConnection(), 1);
        dm->open();
    }

    // An account with its columns: "current3" => "300" and so on.
    static void account(Connection& c, int number, const std::map<QString, const char*>& columns,
                        int currency = 0) {
        // Columns not named in the map stay out of the INSERT and take the table's defaults. Names
        // and values must grow in step, since the marks are matched by position.
        QStringList names{"Glm_account", "Glm_description", "Glm_type", "Glm_currency"};
        QVariantList values{number, "Account", "Asset", currency};
        for (const auto& [column, amount] : columns) {
            names << "Glm_" + column;
            values << c.dialect().moneyValue(money(amount));
        }
        QStringList marks;
        for (int i = 0; i < names.size(); ++i)
            marks << "?";
        c.exec(QString("INSERT INTO glm (%1) VALUES (%2)").arg(names.join(", "), marks.join(", ")),
               values);
    }
    // Each definition starts with an amount of 99.99, which no test expects, so a different value
    // from stored() shows that a run has written it.
    void report(const QString& name, const QString& pattern, const QList<FieldDefinition>& fields) {
        db.exec("INSERT INTO glfs (Glfs_name, Glfs_text) VALUES (?, ?)",
                {name, layoutRtf(pattern)});
        for (const FieldDefinition& f : fields)
            db.exec("INSERT INTO glfstag (Glfstag_name, Glfstag_tag, Glfstag_field_type, "
                    "Glfstag_dbcr, Glfstag_total_level, Glfstag_account_list, Glfstag_amount) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)",
                    {name, f.tag, f.fieldType, f.debit ? 1 : 0, f.totalLevel, f.accountList,
                     db.dialect().moneyValue(money("99.99"))});
    }
    Currency stored(const QString& name, int tag) {
        return Currency::fromVariant(db.scalar(
            "SELECT Glfstag_amount FROM glfstag WHERE Glfstag_name = ? AND Glfstag_tag = ?",
            {name, tag}));
    }
    // A plain run to start from: company 1, two decimals, the current year and no named budget.
    // Tests change single choices on their copy.
    StatementChoices choices(const QString& name, int period) {
        StatementChoices c;
        c.report = name;
        c.period = period;
        c.companies = {1};
        c.text.fractions = true;
        c.text.periodText = QString::number(period);
        c.text.presentationDate = "2026-12-31";
        return c;
    }
    // The computed text, each line with the blanks the alignment put in it made single.
    static QStringList lines(const ComputedStatement& s) {
        QStringList out;
        for (const QString& l : s.text->toPlainText().split(QChar::ParagraphSeparator))
            for (const QString& part : l.split('\n'))
                out << part.simplified();
        return out;
    }
};

} // namespace

// Account 1000 at period 3 gives 1000 + 100 + 200 + 300 = 1600 to date, 300 for the month, 300 -
// 250 = 50 against last year and 200 for the period before. Tag 9 has no definition, and
// definition 7 has no tag.
TEST_F(StatementRun, FieldsPrintTheirAmountsAndStoreThemWithoutChangingTheReport) {
    account(db, 1000,
            {{"current14", "1000"},
             {"current1", "100"},
             {"current2", "200"},
             {"current3", "300"},
             {"ly3", "250"},
             {"ly12", "75"}});
    report("BALANCE",
           "Year {1}\nMonth {2}\nLast year {3}\nPrevious {4}\nPeriod {5}\nDate {6}\nUndefined {9}",
           {{1, "04 Year to Date", true, 1, "1000"},
            {2, "03 Mois courant", true, 0, "1000"},
            {3, "17 Current vs. last year MTD", true, 1, "1000"},
            {4, "24 Previous", true, 1, "1000"},
            {5, "14 Période", true, 1, ""},
            {6, "13 Presentation date", true, 1, ""},
            {7, "04 Year to Date", true, 1, "1000"}}); // no tag in the text
    const QByteArray before = db.scalar("SELECT Glfs_text FROM glfs").toByteArray();
    int maximum = -1, steps = 0;
    const ComputedStatement s =
        dm->run(choices("BALANCE", 3), [&](int step, int max) { maximum = max, steps = step; });
    // The progress covers all seven definitions, while s.fields counts the six whose tags stand in
    // the text.
    EXPECT_EQ(maximum, 7);
    EXPECT_EQ(steps, 7);
    EXPECT_EQ(s.fields, 6);
    EXPECT_EQ(lines(s),
              QStringList({"Year 1,600.00", "Month 300.00", "Last year 50.00", "Previous 200.00",
                           "Period 3", "Date 2026-12-31", "Undefined <field#0000009>"}));
    // Amounts are set to the right in 17 places: nine blanks and the eight characters of 1,600.00.
    EXPECT_TRUE(s.text->toPlainText().contains("Year " + QString(9, ' ') + "1,600.00"));
    EXPECT_EQ(stored("BALANCE", 1), money("1600"));
    EXPECT_EQ(stored("BALANCE", 2), money("300"));
    EXPECT_EQ(stored("BALANCE", 3), money("50"));
    EXPECT_EQ(stored("BALANCE", 7), Currency()); // zeroed: no tag
    // Field 2 was defined with level 0; the run writes it back as 1.
    EXPECT_EQ(db.scalar("SELECT Glfstag_total_level FROM glfstag WHERE Glfstag_tag = 2").toInt(),
              1);
    EXPECT_EQ(db.scalar("SELECT Glfs_text FROM glfs").toByteArray(), before);

    // Period 1: type 24 is last year's twelfth period; period 14 adds nothing.
    EXPECT_TRUE(lines(dm->run(choices("BALANCE", 1))).contains("Previous 75.00"));
    EXPECT_EQ(stored("BALANCE", 4), money("75"));
    EXPECT_TRUE(lines(dm->run(choices("BALANCE", 14))).contains("Previous 0.00"));
}

TEST_F(StatementRun, FieldTextsFollowTheUnitsDecimalsSignAndPercentages) {
    SelectCurrencySymbol(-1); // "No conversion": no symbol, negatives in parentheses
    FieldTextSettings s;
    s.fractions = true;
    // The second argument is the debit flag: a negative amount prints as a plain figure on a
    // credit field and in parentheses on a debit field.
    EXPECT_EQ(fieldText(3, false, money("-1234.56"), 0.0, s), QString(9, ' ') + "1,234.56");
    EXPECT_EQ(fieldText(3, true, money("-500"), 0.0, s), QString(9, ' ') + "(500.00)");
    s.divisor = unitsDivisor(2); // "1,000"
    // In thousands, 1234.56 becomes 1.23 and prints as 1: the decimals go although fractions is
    // still on.
    EXPECT_EQ(fieldText(3, false, money("-1234.56"), 0.0, s), QString(16, ' ') + "1");
    s.divisor = 1;
    s.fractions = false;
    EXPECT_EQ(fieldText(3, true, money("12.5"), 0.0, s), QString(15, ' ') + "13");
    EXPECT_EQ(fieldText(3, true, money("-12.5"), 0.0, s), QString(13, ' ') + "(13)");
    s.percentages = true;
    s.fractions = true;
    // Percentages add a column of eight after the 17 places, hence the size of 25 below. A
    // percentage of 0 prints 0%, while a missing one leaves eight blanks.
    EXPECT_TRUE(fieldText(3, true, money("250"), 25.0, s).endsWith("     25%"));
    EXPECT_EQ(fieldText(3, true, money("250"), 25.0, s).size(), 25);
    EXPECT_TRUE(fieldText(3, true, Currency(), 0.0, s).endsWith("      0%"));
    EXPECT_TRUE(fieldText(9, true, money("1"), 33.3333, s).endsWith("  33.33%"));
    EXPECT_TRUE(fieldText(24, true, money("1"), std::nullopt, s).endsWith(QString(8, ' ')));
    EXPECT_EQ(fieldText(23, true, Currency(), std::nullopt, s), QString(15, ' '));
    EXPECT_EQ(fieldText(14, true, Currency(), std::nullopt, {"", "7", 1, true, true}),
              QString(16, ' ') + "7");
    // The home symbol ("$" by default) for "Default".
    SelectCurrencySymbol(0);
    // Default settings print no decimals, so the amount is four characters after 13 blanks, still
    // 17 places with the symbol.
    EXPECT_EQ(fieldText(3, true, money("-5"), std::nullopt, {}), QString(13, ' ') + "($5)");
}

TEST_F(StatementRun, AmountsAddInMemoryOverRangesAndRoundOnceWithoutFractions) {
    account(db, 1000, {{"current3", "-12.50"}});
    account(db, 1500, {{"current3", "-10.25"}});
    account(db, 2000, {{"current3", "-1000"}});
    report("RANGES", "{1}\n{2}\n{3}\n{4}",
           {{1, "03 Current month", false, 1, "1000"},
            {2, "03 Current month", false, 1, "1500"},
            {3, "09 Total Current month", false, 1, ""},
            {4, "03 Current month", false, 1, "-1000\n@1999"}});
    StatementChoices c = choices("RANGES", 3);
    c.text.fractions = false;
    EXPECT_EQ(lines(dm->run(c)), QStringList({"13", "10", "23", "23"}));
    EXPECT_EQ(stored("RANGES", 3), money("-23"));
    c.text.fractions = true;
    // Each run starts with empty totals; the -23 of the run before would otherwise show up in the
    // third line.
    EXPECT_EQ(lines(dm->run(c)), QStringList({"12.50", "10.25", "22.75", "22.75"}));
}

// Company 2 needs a database of its own as well as a row in comp. Its 40.50 and the 100 of company
// 1 make 140.50; a total taken once per company would print 281.00.
TEST_F(StatementRun, TwoCompaniesAddInDetailsAndOnceInTotals) {
    Connection system(installation.systemConnection());
    createDatabaseFromScripts(system, installation.programFolder() + "/sql",
                              SchemaDatabase::Company, 2);
    system.exec("DELETE FROM comp");
    system.exec("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (1, 'Zeta books')");
    system.exec("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (2, 'Another')");
    Connection second(installation.companyConnection(2));
    account(db, 1000, {{"current3", "100"}});
    account(second, 1000, {{"current3", "40.50"}});
    report("MERGED", "{1}\n{2}",
           {{1, "03 Current month", true, 1, "1000"}, {2, "09 Total Current month", true, 1, ""}});
    StatementChoices c = choices("MERGED", 3);
    c.companies = {2, 1};
    EXPECT_EQ(lines(dm->run(c)), QStringList({"140.50", "140.50"}));
    const auto companies = dm->companies(system);
    ASSERT_EQ(companies.size(), 2);
    EXPECT_EQ(companies[0].code, 2); // by name
    EXPECT_EQ(companies[1].name, "Zeta books");
    // No company checked: every amount is 0.
    c.companies.clear();
    EXPECT_EQ(lines(dm->run(c)), QStringList({"0.00", "0.00"}));
}

TEST_F(StatementRun, AnArchivedYearReadsItsChartAndRefusesDatesOfAnotherYear) {
    account(db, 1000, {{"current3", "300"}});
    const QString sql = installation.programFolder() + "/sql";
    ledger::createYearArchive(db, sql, "glm", 2025);
    ledger::createYearArchive(db, sql, "PeriodRanges", 2025);
    // The yearly copy now differs from glm, 111 against 300, so the printed amount shows which
    // chart a run has read.
    db.exec("UPDATE Glm2025 SET Glm_current3 = 111");
    // Periods 1 and 12 are the rows given dates in 2025 here, and that is enough for April 10,
    // 2025 to be accepted below.
    db.exec("UPDATE PeriodRanges2025 SET FromDate = ?, ToDate = ? WHERE Period = 1",
            {QDate(2025, 1, 1), QDate(2025, 1, 31)});
    db.exec("UPDATE PeriodRanges2025 SET FromDate = ?, ToDate = ? WHERE Period = 12",
            {QDate(2025, 12, 1), QDate(2025, 12, 31)});
    report("YEAR", "{1}", {{1, "03 Current month", true, 1, "1000"}});
    StatementChoices c = choices("YEAR", 3);
    c.year.archived = 2025;
    EXPECT_EQ(lines(dm->run(c)), QStringList({"111.00"}));
    c.year.archived.reset();
    EXPECT_EQ(lines(dm->run(c)), QStringList({"300.00"}));

    EXPECT_FALSE(dm->dateInYear(QDate(2026, 4, 10), ledger::ReportYear{2025}));
    EXPECT_TRUE(dm->dateInYear(QDate(2025, 4, 10), ledger::ReportYear{2025}));
    EXPECT_TRUE(dm->dateInYear(QDate(2026, 4, 10), ledger::ReportYear{}));
    EXPECT_EQ(dm->periodOfDate(QDate(2031, 4, 30)), 4); // the month alone counts

    // A yearly copy that does not exist ends the run and writes nothing.
    c.year.archived = 2019;
    EXPECT_THROW(dm->run(c), Error);
    // The 300 was stored by the last run that succeeded, on the current chart.
    EXPECT_EQ(stored("YEAR", 1), money("300"));
}

TEST_F(StatementRun, TheClipboardHoldsTheWholeTextWithBlanksForThePageBreaks) {
    account(db, 1000, {{"current3", "5"}});
    report("PAGES", "One {1}|Two", {{1, "03 Current month", true, 1, "1000"}});
    const ComputedStatement s = dm->run(choices("PAGES", 3));
    const QList<QByteArray> pages = s.pages();
    ASSERT_EQ(pages.size(), 2);
    QTextDocument page;
    report::readRtf(pages[1], page);
    EXPECT_EQ(page.toPlainText(), "Two");
    const ComputedStatement::Clipboard clip = s.clipboard();
    // Four characters, the amount in 17 places and 12 blanks for the page break put "Two" at
    // position 33.
    EXPECT_EQ(clip.plain, "One " + QString(13, ' ') + "5.00" + QString(12, ' ') + "Two");
    EXPECT_TRUE(clip.rtf.startsWith("{\\rtf"));
    EXPECT_TRUE(clip.html.contains("Two"));
    QTextDocument back;
    report::readRtf(clip.rtf, back);
    EXPECT_EQ(back.toPlainText(), clip.plain);
    QTextCursor blank(&back);
    // A cursor without a selection reports the format of the character before it, so here it looks
    // at the eleventh of the twelve blanks. The page-break mark was red; the blanks that replace
    // it must be black.
    blank.setPosition(int(clip.plain.indexOf("Two")) - 1);
    EXPECT_EQ(blank.charFormat().foreground().color(), QColor(Qt::black));
}

// The chart's own budgets of 1 and 2 differ from the named lines, so each sum shows where its
// budget came from. Account 2000 has a line under OTHER alone, whose 70 must not appear.
TEST_F(StatementRun, ANamedBudgetIsReadFromItsOwnLines) {
    account(db, 1000, {{"current3", "300"}, {"budget3", "1"}});
    account(db, 2000, {{"current3", "50"}, {"budget3", "2"}});
    db.exec("INSERT INTO budgetd (Budgetd_name, Budgetd_account, Budgetd_period1, "
            "Budgetd_period3) VALUES ('PLAN', 1000, 10, 30)");
    db.exec("INSERT INTO budgetd (Budgetd_name, Budgetd_account, Budgetd_period3) "
            "VALUES ('OTHER', 2000, 70)");
    report("BUDGET", "{1}\n{2}\n{3}",
           {{1, "01 Budget current month", true, 1, "1000\n2000"},
            {2, "15 Current vs. budget MTD", true, 1, "1000\n2000"},
            {3, "16 Current vs. budget YTD", true, 1, "1000\n2000"}});
    StatementChoices c = choices("BUDGET", 3);
    c.budget = "plan"; // names compare without case
    // Without a PLAN line account 2000 is left out of types 01 and 15, giving 30 and 300 - 30 =
    // 270. Type 16 still counts its 50: 300 - (10 + 30) + 50 = 310.
    EXPECT_EQ(lines(dm->run(c)), QStringList({"30.00", "270.00", "310.00"}));
    c.budget.clear(); // the chart's own budget columns
    // Both accounts count now: 1 + 2 = 3 and 350 - 3 = 347. The figure to date is the same because
    // period 3 is the one period filled.
    EXPECT_EQ(lines(dm->run(c)), QStringList({"3.00", "347.00", "347.00"}));
}
