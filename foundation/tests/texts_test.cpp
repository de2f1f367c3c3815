/*
 * Checks the table of program texts, the choice of a text by language, and the translated place
 * names. The first test compares the shipped table with the texts built into the program and with
 * the keys quoted in its sources. The later ones ask msg, placeName and placeNames for texts under
 * different languages, settings and loaded tables. The session language, the international setting
 * and the loaded texts outlive a test, so a test that changes them first creates a LanguageGuard.
 */
#include "foundation/connection.h"
#include "foundation/countries.h"
#include "foundation/linksection.h"
#include "foundation/texts.h"
#include "testsupport/installation.h"
#include "testsupport/testdb.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

QString shippedTable() {
    QFile f(test::sourceDir() + "/data/DefaultData/LangData/Messages");
    // EXPECT only records a failed open, as ASSERT cannot be used in a function that returns a
    // value. The text is then empty, and the row count in the first test fails too.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return QString::fromUtf8(f.readAll());
}

// Every source of the program (tests aside) with its text.
QList<std::pair<QString, QString>> programSources() {
    QList<std::pair<QString, QString>> out;
    const QDir root(test::sourceDir());
    for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (folder.startsWith("build") || folder == "cmake" || folder == "bench" ||
            folder == "data" || folder == "sql")
            continue;
        QDirIterator it(root.filePath(folder), {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = root.relativeFilePath(path);
            // Test sources must stay out: this file calls msg with "no.suchKey", which would be
            // reported as a key missing from the table.
            if (relative.contains("/tests/"))
                continue;
            QFile f(path);
            if (f.open(QIODevice::ReadOnly))
                out.push_back({relative, QString::fromUtf8(f.readAll())});
        }
    }
    return out;
}

// Gives the distinct placeholders of a text in sorted order, so translations may reorder or repeat
// them: "%2 of %1" and "%1, %2, %1" both give %1 and %2. One digit is read after the percent sign.
QStringList markers(const QString& text) {
    QStringList found;
    QRegularExpressionMatchIterator it = QRegularExpression("%\\d").globalMatch(text);
    while (it.hasNext())
        found << it.next().captured();
    found.sort();
    found.removeDuplicates();
    return found;
}

// Saves the session section and the international setting when created and puts them back when
// destroyed, also when an ASSERT leaves the test early. It must be created before the first
// change, or it would save the changed values. The reset drops texts loaded from an installation's
// table, which later tests would otherwise see.
class LanguageGuard {
public:
    LanguageGuard() : m_main(MainLink), m_intl(intlSetting()) {}
    ~LanguageGuard() {
        MainLink = m_main;
        setIntlSetting(m_intl);
        resetProgramTexts();
    }

private:
    TLinkSection m_main;
    QString m_intl;
};

} // namespace

TEST(ProgramTexts, EveryKeyOfTheSourcesIsInTheTableInEnglishFrenchAndUsEnglish) {
    const std::vector<ProgramText> rows = parseProgramTexts(shippedTable());
    // Guards the loops below, which would pass on an empty table without checking anything.
    ASSERT_GT(rows.size(), 250u);
    QSet<QString> keys;
    for (const ProgramText& row : rows) {
        SCOPED_TRACE(row.key.toStdString());
        EXPECT_FALSE(keys.contains(row.key)) << "twice in the table";
        keys.insert(row.key);
        EXPECT_TRUE(
            QRegularExpression("^[a-z][a-z0-9_]*\\.[a-z][A-Za-z0-9]*$").match(row.key).hasMatch());
        EXPECT_FALSE(row.en.trimmed().isEmpty());
        EXPECT_FALSE(row.fr.trimmed().isEmpty());
        EXPECT_FALSE(row.enu.trimmed().isEmpty());
        // A text that places values places the same ones in every language.
        EXPECT_EQ(markers(row.fr), markers(row.en));
        EXPECT_EQ(markers(row.enu), markers(row.en));
        EXPECT_FALSE(row.fr.startsWith("??"));
    }

    // The program carries the shipped table as it is.
    const std::vector<ProgramText> builtIn = programTexts();
    // Rows are compared by index, so the built-in texts must keep the order of the shipped file as
    // well as its length.
    ASSERT_EQ(builtIn.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(builtIn[i].fr, rows[i].fr) << rows[i].key.toStdString();

    // Every key the sources ask for is in the table, and every row is asked for.
    const QRegularExpression call("\\bmsg\\(\"([^\"]+)\"");
    // A key may reach msg through a variable, as the place lists do further down, so a row counts
    // as used when its key is quoted anywhere in the sources. The pattern has the same shape as
    // the key check above; a key of another form would never be found here.
    const QRegularExpression literal("\"([a-z][a-z0-9_]*\\.[a-z][A-Za-z0-9]*)\"");
    QSet<QString> quoted;
    int calls = 0;
    for (const auto& [path, text] : programSources()) {
        QRegularExpressionMatchIterator it = call.globalMatch(text);
        while (it.hasNext()) {
            const QString key = it.next().captured(1);
            ++calls;
            EXPECT_TRUE(keys.contains(key))
                << path.toStdString() << " asks for " << key.toStdString();
        }
        it = literal.globalMatch(text);
        while (it.hasNext())
            quoted.insert(it.next().captured(1));
    }
    // If the call pattern stopped matching, the check inside the loop would pass without looking
    // at a single key; this floor catches that.
    EXPECT_GT(calls, 300);
    for (const QString& key : keys)
        EXPECT_TRUE(quoted.contains(key)) << key.toStdString() << " is used nowhere";
}

TEST(ProgramTexts, FollowTheSessionLanguageAndTheInternationalSetting) {
    LanguageGuard guard;
    struct Case {
        int language;
        const char* intl;
        const char* expected;
    };
    // This key reads the same in both English forms, so language 1 expects one sentence under "N"
    // and "y". The spelling difference is tested after the loop with another key.
    const Case cases[] = {
        {1, "N", "The transaction was rolled back."},
        {2, "N", "La transaction a été annulée."},
        {2, "Y", "La transaction a été annulée."}, // French ignores the setting
        {1, "y", "The transaction was rolled back."},
        {0, "N", "The transaction was rolled back."}, // no session yet: English
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        MainLink.language = c.language;
        setIntlSetting(c.intl);
        // Without a language msg follows MainLink.language; with one it goes by the argument. Both
        // must agree here.
        EXPECT_EQ(msg("connection.transactionRolledBack"), QString::fromUtf8(c.expected));
        EXPECT_EQ(msg("connection.transactionRolledBack", c.language),
                  QString::fromUtf8(c.expected));
    }
    // US English differs where the spelling does.
    setIntlSetting("Y");
    // Neither "canceled" nor "cancelled" contains the other, so each check accepts only its own
    // spelling.
    EXPECT_EQ(msg("locks.stillInUse", 1).contains("canceled"), true);
    setIntlSetting("N");
    EXPECT_EQ(msg("locks.stillInUse", 1).contains("cancelled"), true);
    // An unknown key comes back as its own text.
    EXPECT_EQ(msg("no.suchKey"), "no.suchKey");
}

TEST(ProgramTexts, AnInstallationsTableTakesPrecedence) {
    // Declared first and so destroyed last, after the transaction has been undone and the
    // connection and installation are gone.
    LanguageGuard guard;
    test::Installation inst;
    Connection languages(inst.languageConnection());
    const int shipped = static_cast<int>(parseProgramTexts(shippedTable()).size());
    EXPECT_EQ(languages.scalar("SELECT COUNT(*) FROM Messages").toInt(), shipped);

    languages.exec("UPDATE Messages SET fr = ? WHERE MsgKey = ?",
                   {QString::fromUtf8("Transaction annulée."), "connection.transactionRolledBack"});
    // A row without its French keeps the built-in texts.
    languages.exec("UPDATE Messages SET fr = '' WHERE MsgKey = ?", {"locks.stillInUse"});
    // The row with the blank French still counts as loaded, so the result equals the full number
    // of rows.
    EXPECT_EQ(loadProgramTexts(languages), shipped);
    EXPECT_EQ(msg("connection.transactionRolledBack", 2),
              QString::fromUtf8("Transaction annulée."));
    EXPECT_TRUE(msg("locks.stillInUse", 2).contains(QString::fromUtf8("utilisée")));

    // Without the table (dropped in a transaction left undone, so the installation's
    // structure is as it was for the next test): the built-in texts.
    Transaction without(languages);
    languages.exec("DROP TABLE Messages");
    // The earlier load left "Transaction annulée." in effect. The reset brings back the built-in
    // sentence, and the load that finds no table returns 0 and must leave it alone.
    resetProgramTexts();
    EXPECT_EQ(loadProgramTexts(languages), 0);
    EXPECT_EQ(msg("connection.transactionRolledBack", 2),
              QString::fromUtf8("La transaction a été annulée."));
}

// The lists of addresses show stored English names under the names of each language.
TEST(PlaceNames, EveryListedPlaceHasItsNameInEachLanguageAndTheUnlistedKeepTheirs) {
    for (const char* key : {"place.countries", "place.provinces", "place.states"}) {
        SCOPED_TRACE(key);
        // Each list is one text with its names joined by '|'. Equal counts are needed for the
        // entries of two languages to pair up by position.
        const qsizetype n = msg(key, TextLanguage::English).split('|').size();
        EXPECT_EQ(msg(key, TextLanguage::French).split('|').size(), n);
        EXPECT_EQ(msg(key, TextLanguage::UsEnglish).split('|').size(), n);
    }
    for (const QStringList& list : {countryNames(), setupProvinces(), usStates()}) {
        // first() needs a list with at least one entry.
        SCOPED_TRACE(list.first().toStdString());
        const QStringList english = placeNames(list, TextLanguage::English);
        const QStringList french = placeNames(list, TextLanguage::French);
        EXPECT_EQ(english, list);
        EXPECT_EQ(placeNames(list, TextLanguage::UsEnglish), list);
        // Each stored name has a row (it would be shown in English otherwise), and the French
        // names tell the entries apart.
        const QString rows = msg("place.countries", TextLanguage::English) + '|' +
                             msg("place.provinces", TextLanguage::English) + '|' +
                             msg("place.states", TextLanguage::English);
        // The three lists are searched together, so a name may stand in any of them. Splitting
        // compares whole entries: "Virginia" is not found merely because "West Virginia" is there.
        for (const QString& name : list)
            EXPECT_TRUE(rows.split('|').contains(name)) << name.toStdString();
        // Two stored names with the same French name would make the set smaller than the list.
        EXPECT_EQ(QSet<QString>(french.begin(), french.end()).size(), list.size());
    }
    const std::pair<const char*, const char*> names[] = {
        {"British Columbia", "Colombie-Britannique"},
        {"Prince Edward Island", "Île-du-Prince-Édouard"},
        {"Newfoundland and Labrador", "Terre-Neuve-et-Labrador"},
        {"Northwest Territories", "Territoires du Nord-Ouest"},
        {"Québec", "Québec"},
        {"United States", "États-Unis"},
        {"North Carolina", "Caroline du Nord"},
        {"Germany", "Allemagne"},
        {"Bretagne", "Bretagne"}, // none of the lists: as stored
    };
    for (const auto& [english, french] : names) {
        // The literals hold accented letters in UTF-8, so they are decoded explicitly before the
        // lookup and the comparison.
        EXPECT_EQ(placeName(QString::fromUtf8(english), TextLanguage::French),
                  QString::fromUtf8(french));
        EXPECT_EQ(placeName(QString::fromUtf8(english), TextLanguage::English),
                  QString::fromUtf8(english));
    }
}
