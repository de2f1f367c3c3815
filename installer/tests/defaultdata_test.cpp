// The default data shipped with an installation: every table the installer loads must have a
// readable file in both languages, and the first company they make must hold together (the
// control row names only accounts of the chart, the periods cover one year, the first user can
// start without a password, the tax rates match DefaultTaxes.txt).

#include "foundation/connectionstring.h"
#include "foundation/dataload.h"
#include "installer/worklists.h"
#include "platform/error.h"
#include "platform/inifile.h"
#include "testsupport/testdb.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Language 1 reads the DefaultData folder itself, any other number the frdata folder inside it.
// The result ends with a slash because load() appends the bare table name.
QString dataFolder(int language) {
    const QString base = test::sourceDir() + QStringLiteral("/data/DefaultData/");
    return language == 1 ? base : base + QStringLiteral("frdata/");
}

// A file that cannot be read becomes a test failure and an empty DataFile instead of an exception,
// so a test that goes through many tables reports each bad one and goes on.
DataFile load(int language, const QString& table) {
    try {
        return readDataFile(dataFolder(language) + table);
    } catch (const Error& e) {
        ADD_FAILURE() << e.message().toStdString();
        return {};
    }
}

// One row of a table as column -> value (a file of a single-row table).
QHash<QString, QVariant> onlyRow(const DataFile& data) {
    QHash<QString, QVariant> row;
    // With no row or several there is no single answer, so the failure is recorded and an empty
    // hash returned. Lookups in it give invalid values, which read as 0 or empty text.
    if (data.rows.size() != 1) {
        ADD_FAILURE() << "expected one row, found " << data.rows.size();
        return row;
    }
    for (qsizetype i = 0; i < data.columns.size(); ++i)
        row.insert(data.columns[i], data.rows[0][i]);
    return row;
}

// Values of one column in the order of the rows. The name must match exactly, including case; an
// unknown name is reported as a failure and gives an empty list.
QList<QVariant> column(const DataFile& data, const QString& name) {
    const qsizetype at = data.columns.indexOf(name);
    QList<QVariant> out;
    if (at < 0) {
        ADD_FAILURE() << "no column " << name.toStdString();
        return out;
    }
    for (const auto& row : data.rows)
        out << row[at];
    return out;
}

// Account number -> type, from the chart of a language.
QMap<int, QString> chart(int language) {
    const DataFile glm = load(language, QStringLiteral("glm"));
    const auto accounts = column(glm, QStringLiteral("Glm_account"));
    const auto types = column(glm, QStringLiteral("Glm_type"));
    QMap<int, QString> out;
    for (qsizetype i = 0; i < accounts.size(); ++i) {
        bool ok = false;
        const int account = accounts[i].toString().toInt(&ok);
        // Zero is refused because the control row uses it for "no account", and because toInt()
        // also gives 0 for text that is not a number.
        EXPECT_TRUE(ok && account != 0) << accounts[i].toString().toStdString();
        // Checked before the insert, since QMap::insert() replaces the earlier entry and a
        // repeated number would go unnoticed.
        EXPECT_FALSE(out.contains(account)) << "account " << account << " twice";
        out.insert(account, types[i].toString());
    }
    return out;
}

// The ledger reads an account's kind from the first letter of its type, in either language.
QChar kindOf(const QString& type) {
    // Only the first letter counts, in either case: a type starting with "p" becomes P and then L,
    // one starting with "d" becomes D and then E. That brings the French letters to the ones the
    // tests compare with.
    const QChar first = type.isEmpty() ? QChar() : type.at(0).toUpper();
    if (first == u'P')
        return u'L';
    if (first == u'D')
        return u'E';
    // A, L, C, E and R stand for themselves. Any other letter, and the null character of an empty
    // type, gives a null QChar, which equals none of the expected kinds.
    return QStringLiteral("ALCER").contains(first) ? first : QChar();
}

// The parameter is the language number. Each TEST_P of this fixture runs once for 1 and once for
// 2, the values given at the end of the file.
class EachLanguage : public ::testing::TestWithParam<int> {};

} // namespace

TEST(DefaultData, EveryLoadedTableHasTheSameColumnsInBothLanguages) {
    const QStringList tables = installer::systemDataTables() + installer::companyDataTables();
    for (const QString& table : tables) {
        SCOPED_TRACE(table.toStdString());
        const DataFile en = load(1, table);
        const DataFile fr = load(2, table);
        EXPECT_FALSE(en.columns.isEmpty());
        // The lists are compared in order, so the same columns in another order fail too.
        EXPECT_EQ(en.columns, fr.columns);
        // A set drops repeats: columns a, b, a make a set of 2 against a list of 3.
        EXPECT_EQ(QSet<QString>(en.columns.begin(), en.columns.end()).size(), en.columns.size())
            << "a column is named twice";
        for (const QString& c : en.columns)
            EXPECT_TRUE(isSafeIdentifier(c)) << c.toStdString();
    }
}

TEST_P(EachLanguage, TheControlRowNamesOnlyAccountsOfTheChart) {
    const int language = GetParam();
    const QMap<int, QString> accounts = chart(language);
    const auto ctrl = onlyRow(load(language, QStringLiteral("ctrl")));
    // Chooses the account columns by name, ignoring case. "accnt" may stand anywhere, so
    // Ctrl_ar_accnt matches; the other forms are tied to the start, so Ctrl_ar_curr1 and
    // Ctrl_cash12 match, and so does any name that begins with Ctrl_GL_Act_.
    static const QRegularExpression accountColumn(
        QStringLiteral("accnt|^Ctrl_(ar|ap)_curr\\d$|^Ctrl_cash\\d+$|^Ctrl_GL_Act_|"
                       "^Ctrl_InterestRevAcc$|^Ctrl_FreightAccount$"),
        QRegularExpression::CaseInsensitiveOption);
    int named = 0;
    for (auto it = ctrl.begin(); it != ctrl.end(); ++it) {
        if (!accountColumn.match(it.key()).hasMatch())
            continue;
        bool ok = false;
        const int account = it.value().toString().toInt(&ok);
        EXPECT_TRUE(ok) << it.key().toStdString() << " is not a number";
        // 0 means that the column names no account, so there is nothing to look up in the chart.
        if (account == 0)
            continue;
        ++named;
        EXPECT_TRUE(accounts.contains(account))
            << it.key().toStdString() << " names " << account << ", not in the chart";
    }
    // Guards the loop itself: if the pattern matched no columns or nearly every value were 0, the
    // checks above would pass without having tested much.
    EXPECT_GT(named, 20);

    // What the company parameters screen would refuse at its first save.
    const int ar = ctrl.value("Ctrl_ar_accnt").toInt();
    const int ap = ctrl.value("Ctrl_ap_accnt").toInt();
    EXPECT_NE(ctrl.value("Ctrl_ap_disb_accnt2").toInt(), 0);
    // Columns 1 to 8 of each group are compared with one control account: no Ctrl_cr_accnt may
    // equal Ctrl_ar_accnt, and no Ctrl_ap_disb_accnt may equal Ctrl_ap_accnt.
    for (int i = 1; i <= 8; ++i) {
        EXPECT_NE(ctrl.value(QString("Ctrl_cr_accnt%1").arg(i)).toInt(), ar) << i;
        EXPECT_NE(ctrl.value(QString("Ctrl_ap_disb_accnt%1").arg(i)).toInt(), ap) << i;
    }
    // The control accounts are of the kind the ledger expects.
    EXPECT_EQ(kindOf(accounts.value(ar)), u'A');
    // accounts.value() gives an empty type for a number the chart lacks, and kindOf() turns that
    // into a null QChar, so these checks also fail when the account is missing.
    EXPECT_EQ(kindOf(accounts.value(ctrl.value("Ctrl_bank_accnt1").toInt())), u'A');
    EXPECT_EQ(kindOf(accounts.value(ap)), u'L');
    EXPECT_EQ(kindOf(accounts.value(ctrl.value("Ctrl_fed_tax_accnt").toInt())), u'L');
    EXPECT_EQ(kindOf(accounts.value(ctrl.value("Ctrl_general_sales_accnt").toInt())), u'R');
    // The retained-earnings account the setup gives the company.
    EXPECT_EQ(kindOf(accounts.value(3100)), u'C');

    const auto ivctrl = onlyRow(load(language, QStringLiteral("ivctrl")));
    EXPECT_TRUE(accounts.contains(ivctrl.value("Ivctrl_inv_accnt").toInt()));
    const DataFile stores = load(language, QStringLiteral("ivmag"));
    // Without rows the loop below would check nothing and pass.
    ASSERT_FALSE(stores.rows.isEmpty());
    for (const QVariant& a : column(stores, QStringLiteral("Ivmag_inv_account")))
        EXPECT_TRUE(accounts.contains(a.toInt())) << a.toString().toStdString();
}

TEST(DefaultData, TheFrenchChartHasTheSameAccountsOfTheSameKinds) {
    const QMap<int, QString> en = chart(1);
    const QMap<int, QString> fr = chart(2);
    // QMap returns its keys sorted, so the two files may list the accounts in different orders.
    EXPECT_EQ(en.keys(), fr.keys());
    for (auto it = en.begin(); it != en.end(); ++it) {
        // Needed before the comparison below, where two unknown kinds would be equal and pass.
        EXPECT_FALSE(kindOf(it.value()).isNull()) << it.key();
        EXPECT_EQ(kindOf(it.value()), kindOf(fr.value(it.key()))) << it.key();
    }
    // Every amount column starts at 0, not NULL: the journal triggers add to them.
    const DataFile glm = load(1, QStringLiteral("glm"));
    // The name must end in digits, so Glm_current1 and Glm_budget12 are checked while a name with
    // text after the number is not. Unlike the pattern for the control row, this one heeds case.
    static const QRegularExpression amount(QStringLiteral("^Glm_(current|budget|ly)\\d+$"));
    for (qsizetype c = 0; c < glm.columns.size(); ++c) {
        if (!amount.match(glm.columns[c]).hasMatch())
            continue;
        for (const auto& row : glm.rows)
            EXPECT_EQ(row[c].toString(), QStringLiteral("0")) << glm.columns[c].toStdString();
    }
}

TEST_P(EachLanguage, TheFirstUserStartsWithoutAPasswordAndMayRunEveryOption) {
    const int language = GetParam();
    const auto user = onlyRow(load(language, QStringLiteral("userdb")));
    EXPECT_TRUE(user.value("User_Password").toString().isEmpty());
    EXPECT_EQ(user.value("User_language").toInt(), language);
    EXPECT_EQ(user.value("User_company").toInt(), 1);

    const auto rights = onlyRow(load(language, QStringLiteral("usercomp")));
    // The rights row belongs to the user by this code, so the two files of a language must be
    // changed together.
    EXPECT_EQ(rights.value("User_code"), user.value("User_code"));
    EXPECT_EQ(rights.value("User_companyIdx").toInt(), 1);
    for (const char* module : {"glsec", "arsec", "apsec", "ivsec", "cfsec", "fasec", "utsec",
                               "pasec", "jcsec", "tksec"}) {
        const QString text = rights.value(module).toString();
        // The rights are held twice, in the user's row and in the row for company 1, and must be
        // the same text in both.
        EXPECT_EQ(text, user.value(module).toString()) << module;
        EXPECT_LE(text.size(), 200) << module;
    }
    // Each code must appear in the joined text of seven of the ten modules above; pasec, jcsec and
    // tksec are left out. The colon is part of the search, so "ut08:" is not found in a longer
    // code such as "ut081:".
    for (const char* code : {"gl01:", "gl14:", "ar091:", "ap09:", "iv20:", "cf07:", "fa020:",
                             "ut03:", "mcomp:", "ut08:"})
        EXPECT_TRUE((rights.value("glsec").toString() + rights.value("arsec").toString() +
                     rights.value("apsec").toString() + rights.value("ivsec").toString() +
                     rights.value("cfsec").toString() + rights.value("fasec").toString() +
                     rights.value("utsec").toString())
                        .contains(code))
            << code;

    const DataFile languages = load(language, QStringLiteral("languages"));
    // Order counts here and in the next line: key 1 goes with en and key 2 with fr, the numbering
    // dataFolder() follows.
    EXPECT_EQ(column(languages, "LangKey"), QList<QVariant>({"1", "2"}));
    EXPECT_EQ(column(languages, "LangCode"), QList<QVariant>({"en", "fr"}));
}

TEST_P(EachLanguage, ThePeriodsCoverOneCalendarYear) {
    const int language = GetParam();
    const DataFile ranges = load(language, QStringLiteral("PeriodRanges"));
    ASSERT_EQ(ranges.rows.size(), 12);
    const auto periods = column(ranges, "Period");
    const auto from = column(ranges, "FromDate");
    const auto to = column(ranges, "ToDate");
    // The year is taken from the first row, so the test holds for whatever year the files carry. A
    // date that cannot be read has day-of-year 0 and fails the next check.
    QDate expected(QDate::fromString(from[0].toString(), Qt::ISODate));
    EXPECT_EQ(expected.dayOfYear(), 1);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(periods[i].toInt(), i + 1);
        EXPECT_EQ(QDate::fromString(from[i].toString(), Qt::ISODate), expected) << i + 1;
        const QDate end = QDate::fromString(to[i].toString(), Qt::ISODate);
        // A period is a whole month: one starting on 1 February must end a day before 1 March,
        // which gives the 28th or the 29th according to the year.
        EXPECT_EQ(end, expected.addMonths(1).addDays(-1)) << i + 1;
        // The next period must start on the day after this one ends, so a gap or an overlap fails
        // in the next round. After the twelfth round this is 1 January of the following year.
        expected = end.addDays(1);
    }
    EXPECT_EQ(expected.dayOfYear(), 1);

    const DataFile months = load(language, QStringLiteral("Periods"));
    EXPECT_EQ(months.rows.size(), 12);
    const auto ctrl = onlyRow(load(language, QStringLiteral("ctrl")));
    EXPECT_EQ(ctrl.value("Ctrl_periods").toInt(), 12);
}

TEST(DefaultData, TheControlRowHoldsTheRatesOfDefaultTaxes) {
    const IniFile taxes(test::sourceDir() + QStringLiteral("/data/DefaultTaxes.txt"));
    // Stops here when there is no file, since each lookup below would otherwise fail with a
    // message about a missing key.
    ASSERT_TRUE(taxes.existed());
    // The sections new companies read, with the control columns they fill (HST, PST).
    const QList<std::tuple<QString, QString, QString>> provinces = {
        {"Newfoundland and Labrador", "Ctrl_HST_Rate_1", "Ctrl_PST_Rate_1"},
        {"Prince Edward Island", "Ctrl_HST_Rate_2", "Ctrl_pro_rate3"},
        {"Nova Scotia", "Ctrl_HST_Rate_3", "Ctrl_PST_Rate_3"},
        {"New Brunswick", "Ctrl_HST_Rate_4", "Ctrl_PST_Rate_4"},
        {"Québec", "Ctrl_HST_Rate_5", "Ctrl_pro_rate1"},
        {"Manitoba", "Ctrl_HST_Rate_7", "Ctrl_pro_rate7"},
        {"Saskatchewan", "Ctrl_HST_Rate_8", "Ctrl_pro_rate8"},
        {"Alberta", "Ctrl_HST_Rate_9", "Ctrl_pro_rate9"},
        {"British Columbia", "Ctrl_HST_Rate_10", "Ctrl_pro_rate10"},
        {"Yukon", "Ctrl_HST_Rate_11", "Ctrl_PST_Rate_11"},
        {"North West Territories", "Ctrl_HST_Rate_12", "Ctrl_PST_Rate_12"},
        {"Ontario", "Ctrl_HST_Rate_6", "Ctrl_pro_rate6"},
    };
    // A rate is empty or a plain number with "." decimals, whatever the locale.
    auto rate = [&](const QString& section, const QString& key) {
        const auto text = taxes.find(section, key);
        // A missing key is a failure, but a key with an empty value is allowed and counts as 0.
        EXPECT_TRUE(text.has_value()) << section.toStdString() << " " << key.toStdString();
        if (!text || text->trimmed().isEmpty())
            return 0.0;
        bool ok = false;
        const double value = text->trimmed().toDouble(&ok);
        EXPECT_TRUE(ok && value >= 0 && value < 100) << text->toStdString();
        return value;
    };
    for (int language : {1, 2}) {
        const auto ctrl = onlyRow(load(language, QStringLiteral("ctrl")));
        for (const auto& [section, hst, pst] : provinces) {
            SCOPED_TRACE(section.toStdString());
            // An empty control value reads as 0 and so agrees with a rate left empty in the file.
            // Both languages are held to the same tax file.
            EXPECT_DOUBLE_EQ(ctrl.value(hst).toString().toDouble(), rate(section, "HST"));
            EXPECT_DOUBLE_EQ(ctrl.value(pst).toString().toDouble(), rate(section, "PST"));
            // One control column is compared with the GST of every section in the list, so all
            // twelve must carry the same rate.
            EXPECT_DOUBLE_EQ(ctrl.value("Ctrl_fed_rate").toString().toDouble(),
                             rate(section, "GST"));
        }
        EXPECT_EQ(ctrl.value("Ctrl_TaxSystem").toInt(), 0);
    }
    // The setup wizard lists these names too.
    for (const char* section : {"Northwest Territories", "Nunavut"})
        EXPECT_TRUE(taxes.hasSection(section)) << section;
}

// The last argument names the cases, which then end in /English and /French instead of the index.
INSTANTIATE_TEST_SUITE_P(DefaultData, EachLanguage, ::testing::Values(1, 2), [](const auto& info) {
    return info.param == 1 ? std::string("English") : std::string("French");
});
