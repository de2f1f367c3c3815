/*
 * Checks the program's date and money formatting: turning one format text into an edit mask and a
 * Qt format, loading the regional settings from an ini file, and reading dates that users type or
 * that go into SQL. The short date format, the date separator and the currency format are shared
 * by the whole process, so the tests that change them run in a fixture that puts the defaults
 * back. Most tests walk a table of inputs and expected results. The last test covers zero padding
 * and length conversion, which need no shared state.
 */
#include "foundation/dates.h"
#include "foundation/money.h"
#include "platform/error.h"
#include "platform/inifile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;

// The program-wide formats, restored after each test.
class RegionalSettings : public ::testing::Test {
protected:
    void TearDown() override {
        setShortDateFormat(QStringLiteral("yyyy/mm/dd"));
        setDateSeparator(QLatin1Char('/'));
        currencyFormat() = CurrencyFormat();
    }
};

// The two converters treat the letter m differently. The edit mask turns each m into M, even for
// minutes and inside am/pm, so hh:mm:ss becomes hh:MM:ss. The Qt format looks at the context: mm
// after an hour stays minutes, elsewhere it becomes the month MM.
TEST_F(RegionalSettings, FormatLettersAreConvertedInOnePlace) {
    struct Case {
        const char* original;
        const char* editMask;
        const char* qt;
    } cases[] = {
        {"dd/mm/yyyy", "dd/MM/yyyy", "dd/MM/yyyy"},
        {"YYYY-MM-DD", "yyyy-MM-dd", "yyyy-MM-dd"},
        {"mm/dd/yy", "MM/dd/yy", "MM/dd/yy"},
        {"d.m.Y", "d.M.y", "d.M.yy"},
        {"dd mmm yyyy", "dd MMM yyyy", "dd MMM yyyy"},
        {"hh:mm:ss", "hh:MM:ss", "hh:mm:ss"},    // minutes after an hour
        {"hh:nn", "hh:nn", "hh:mm"},             // n is always minutes
        {"h:nn am/pm", "h:nn aM/pM", "h:mm AP"}, // the hour is 12-hour with AP in Qt too
        {"'Day' d", "'day' d", "'Day 'd"},       // quotes: literal in Qt
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateFormatToEditMask(c.original), c.editMask) << c.original;
        EXPECT_EQ(toQtDateTimeFormat(c.original), c.qt) << c.original;
    }
    // A slash in a format stands for the current separator and is not literal text, so with '-'
    // set, dd/mm/yyyy prints 5 January 2024 as 05-01-2024.
    setDateSeparator(QLatin1Char('-'));
    EXPECT_EQ(toQtDateTimeFormat("dd/mm/yyyy"), "dd-MM-yyyy");
    EXPECT_EQ(formatDate(QDate(2024, 1, 5), "dd/mm/yyyy"), "05-01-2024");
}

TEST_F(RegionalSettings, SettingsFileGivesDateAndMoneyFormats) {
    QTemporaryDir dir;
    const QString settings = dir.filePath("Defaultinfo.txt");
    LoadRegionalSettings(settings); // no file: the defaults
    EXPECT_EQ(shortDateFormat(), "yyyy/mm/dd");
    EXPECT_EQ(formatDate(QDate(2024, 3, 9)), "2024/03/09");
    EXPECT_EQ(currencyFormat().symbol, "$");
    EXPECT_EQ(currencyFormat().placement, 0);

    IniFile ini(settings);
    ini.setValue("settings", "datefmt", "dd/mm/yyyy");
    ini.setValue("settings", "currsmbl", "€");
    ini.setValue("settings", "curralign", "R");
    ini.save();
    LoadRegionalSettings(settings);
    EXPECT_EQ(formatDate(QDate(2024, 3, 9)), "09/03/2024");
    // The alignment R gives placement 1, the symbol after the amount, and brings negative pattern
    // 4 with it, so -5 prints as (5.00€).
    EXPECT_EQ(currencyFormat().placement, 1);
    EXPECT_EQ(currencyFormat().negativePattern, 4);
    EXPECT_EQ(formatCurrency(*Currency::parse("-5")), "(5.00€)");

    // Only a mask that starts with the symbol is rewritten. With placement 1 the $ leaves the
    // front and € goes to the end, while a mask without a symbol, or with one after other text,
    // stays as it is.
    QStringList masks = {"$#,###,##0.00", "#,##0.00", "Total $0"};
    InitReportCurrencyMasks(masks);
    EXPECT_EQ(masks, QStringList({"#,###,##0.00€", "#,##0.00", "Total $0"}));
    currencyFormat().placement = 0;
    masks = {"$#,###,##0.00"};
    InitReportCurrencyMasks(masks);
    EXPECT_EQ(masks[0], "€#,###,##0.00");
}

TEST_F(RegionalSettings, SqlDateTextAndTypedDates) {
    struct Case {
        const char* format;
        const char* text;
        const char* sql;
    } cases[] = {
        {"dd/mm/yyyy", "31/12/2023", "12/31/2023"}, {"yyyy/mm/dd", "2024/01/05", "1/5/2024"},
        {"mm/dd/yyyy", "2/29/2024", "2/29/2024"},   {"dd/mm/yy", "1/2/99", "2/1/1999"},
        {"dd/mm/yy", "1/2/24", "2/1/2024"},         {"yyyy-mm-dd", "2024-07-04", "7/4/2024"},
    };
    // The SQL text is month/day/year without leading zeros, whatever the input format: 2024/01/05
    // becomes 1/5/2024. Two-digit years are widened, 99 to 1999 and 24 to 2024.
    for (const auto& c : cases) {
        setShortDateFormat(c.format);
        EXPECT_EQ(GetSQLDate(c.text, 1), c.sql) << c.format << " " << c.text;
    }
    setShortDateFormat("dd/mm/yyyy");
    // A day the month lacks, empty text, a missing field, letters, trailing text and a separator
    // other than the format's are all refused.
    for (const char* bad : {"31/02/2023", "", "12/2023/", "aa/bb/cccc", "1/1/2024 x", "13-01-2024"})
        EXPECT_THROW(GetSQLDate(bad, 1), Error) << bad;
    try {
        // The second argument picks the language of the error message, and 2 gives French.
        GetSQLDate("30/02/2024", 2);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "'30/02/2024' n'est pas une date valide");
    }
    // Day and month alone: the current year.
    EXPECT_EQ(parseDate("5/6", "dd/mm/yyyy", 1, QDate(2025, 1, 1)), QDate(2025, 6, 5));
    // Typed without separators: the fields side by side in the format's order.
    struct Typed {
        const char* text;
        const char* format;
        QDate date;
    } typed[] = {
        {"20260315", "yyyy/mm/dd", QDate(2026, 3, 15)}, {"15032026", "dd/mm/yyyy", QDate(2026, 3, 15)},
        {"03152026", "mm/dd/yyyy", QDate(2026, 3, 15)}, {"260315", "yyyy/mm/dd", QDate(2026, 3, 15)},
        {"0315", "yyyy/mm/dd", QDate(2025, 3, 15)},     {"1503", "dd/mm/yyyy", QDate(2025, 3, 15)},
        {"2027/01/31", "yyyy/mm/dd", QDate(2027, 1, 31)}, {"27/1/31", "yyyy/mm/dd", QDate(2027, 1, 31)},
    };
    // Eight digits hold a full year, six a two-digit year, and four only month and day, whose year
    // then comes from the reference date: 0315 gives 15 March 2025.
    for (const Typed& t : typed)
        EXPECT_EQ(parseDate(t.text, t.format, 1, QDate(2025, 1, 1)), t.date) << t.text;
    // Seven, nine or three digits fit no layout, and 20261315 would need a month 13.
    for (const char* bad : {"2026031", "202603155", "20261315", "315"})
        EXPECT_THROW(parseDate(bad, "yyyy/mm/dd", 1, QDate(2025, 1, 1)), Error) << bad;
}

TEST(TextHelpers, PaddingAndLengths) {
    struct Case {
        const char* text;
        int width;
        const char* padded;
    } cases[] = {{"", 2, "00"}, {"7", 3, "007"}, {"1234", 3, "1234"}, {"1001", 10, "0000001001"}};
    // The width is a minimum: 1234 at width 3 keeps its four digits, and empty text becomes all
    // zeroes.
    for (const auto& c : cases)
        EXPECT_EQ(PadWithZeroes(c.text, c.width), c.padded) << c.text;
    EXPECT_DOUBLE_EQ(InchesToCm(1), 2.54);
    EXPECT_DOUBLE_EQ(CmToInches(2.54), 1.0);
}
