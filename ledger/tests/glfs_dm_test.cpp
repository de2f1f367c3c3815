/*
 * Runs the statement layout data module against the company database of a test installation, and
 * checks how layout texts, field definitions and statement pages are stored, copied and read back.
 * The usual path is startInsert or startEdit, then newDefinition and setWorkingDefinition on the
 * session's working copy, then save, which stores the text with the definitions whose tags stand
 * in it. The fixture looks at the same tables through a second connection with plain SQL, so the
 * tests see what was stored and not just what the module reports. Injected insert failures and a
 * second session cover the cases where a save breaks off or two sessions work side by side.
 */
#include "foundation/connection.h"
#include "ledger/glfs_dm.h"
#include "ledger/tagutils.h"
#include "platform/error.h"
#include "report/rtf.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::ledger;

namespace {

// Members are built in the order written and destroyed in reverse. The installation has to stay
// first, because both the connection and the module's session are made from it.
class StatementLayouts : public ::testing::Test {
protected:
    test::Installation installation;
    Connection company{installation.companyConnection(1)};
    std::unique_ptr<Tglfs_dm> dm = session(1);

    // Gives back an opened module on a connection of its own to company 1. Calling it with another
    // number puts a second session at work in the same company.
    std::unique_ptr<Tglfs_dm> session(int number) {
        auto d = std::make_unique<Tglfs_dm>(installation.companyConnection(1), number,
                                            installation.programFolder() + "/sql", "1");
        d->open();
        return d;
    }
    void SetUp() override { company.open(); }

    // A layout "Title" then a navy tag per number given.
    static void layout(QTextDocument& doc, QList<int> numbers) {
        // Clearing first lets one document serve for an edited text: after {1, 2, 3}, a call with
        // {1, 3} gives what remains once tag 2 is deleted. The definitions are not touched here.
        doc.clear();
        QTextCursor c(&doc);
        c.insertText("Title ");
        for (int n : numbers) {
            tags::InsertFieldTag(n, c);
            c.insertText(" ");
        }
    }
    // Reads the numbers from the stored definitions, not from the working copy. The lists are
    // compared in order, so a change in the order of savedDefinitions fails the tests too.
    QList<int> savedTags(const QString& name) {
        QList<int> out;
        for (const FieldDefinition& d : dm->savedDefinitions(name))
            out << d.tag;
        return out;
    }
    // A report with fields 1, 2, 3 (1 and 3 with account lists) saved as "BALANCE".
    void saveBalance(QTextDocument& doc) {
        // startInsert has to come first: it begins a working copy numbered from 1, and the fixed
        // {1, 2, 3} given to layout below relies on that.
        dm->startInsert();
        for (const char* list : {"1000", "2000", "-4000\n@4999"}) {
            const int n = dm->newDefinition();
            dm->setWorkingDefinition({n, "04 Year to Date", true, 1, list});
        }
        layout(doc, {1, 2, 3});
        // An ASSERT in a helper leaves only the helper. If this save fails, the failure is
        // recorded but the calling test still runs on.
        ASSERT_EQ(dm->save({}, "balance", doc), Tglfs_dm::NameOutcome::Done);
    }
};

} // namespace

TEST_F(StatementLayouts, ASaveKeepsTheDefinitionsOfTheTagsInTheText) {
    QTextDocument doc;
    saveBalance(doc);
    EXPECT_EQ(dm->currentName(), "BALANCE");
    EXPECT_EQ(savedTags("BALANCE"), QList<int>({1, 2, 3}));
    EXPECT_TRUE(dm->workingDefinitions().isEmpty());

    // Edit: tag 2 is deleted from the text; the save keeps 1 and 3, numbering goes on at 4.
    dm->startEdit("BALANCE");
    // The counter is 3 straight after startEdit, so a new field cannot take the number of a tag
    // already in the text.
    EXPECT_EQ(dm->fieldCounter(), 3);
    layout(doc, {1, 3});
    const int cancelled = dm->newDefinition(); // made and left without a tag
    EXPECT_EQ(cancelled, 4);
    ASSERT_EQ(dm->save("BALANCE", "BALANCE", doc), Tglfs_dm::NameOutcome::Done);
    EXPECT_EQ(savedTags("BALANCE"), QList<int>({1, 3}));
    // The 4 handed out in the last edit had no tag and was not stored, so the highest saved number
    // is still 3 and 4 is given again.
    dm->startEdit("BALANCE");
    EXPECT_EQ(dm->newDefinition(), 4);
    dm->cancelEdit();
    EXPECT_TRUE(dm->workingDefinitions().isEmpty());

    // The stored layout is RTF that reads back with its navy tags.
    QTextDocument stored;
    report::readRtf(dm->currentLayout(), stored);
    EXPECT_EQ(stored.toPlainText(), doc.toPlainText());
    // The search starts at position 0, so the first tag found must be 1, the one right after
    // "Title ".
    int p = 0;
    EXPECT_EQ(tags::NextFieldTag(stored, p), 1);
}

TEST_F(StatementLayouts, NamesAreCheckedOnSaveAndCopy) {
    QTextDocument doc;
    saveBalance(doc);
    // Names are compared without surrounding spaces and without regard to case: "   " counts as no
    // name, and " Balance " meets the stored "BALANCE".
    const QList<std::tuple<QString, Tglfs_dm::NameOutcome>> cases = {
        {"", Tglfs_dm::NameOutcome::NoName},
        {"   ", Tglfs_dm::NameOutcome::NoName},
        {"balance", Tglfs_dm::NameOutcome::Duplicate},
        {" Balance ", Tglfs_dm::NameOutcome::Duplicate},
    };
    for (const auto& [name, outcome] : cases) {
        // Each case begins a new insert, so that a refused save does not carry its state into the
        // next name. Save and copy must give the same outcome for the same name.
        dm->startInsert();
        EXPECT_EQ(dm->save({}, name, doc), outcome) << name.toStdString();
        EXPECT_EQ(dm->copyReport("BALANCE", name), outcome) << name.toStdString();
    }
    // One row is left after four refused saves and four refused copies: a refusal must come before
    // anything is written.
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM glfs").toInt(), 1);

    // The copy takes the text and the definitions under the upper-cased name.
    ASSERT_EQ(dm->copyReport("BALANCE", " income "), Tglfs_dm::NameOutcome::Done);
    EXPECT_EQ(dm->currentName(), "INCOME");
    // The two lists can be equal because a FieldDefinition holds the tag number, type, debit flag,
    // a number and the account list, but not the report it belongs to.
    EXPECT_EQ(dm->savedDefinitions("INCOME"), dm->savedDefinitions("BALANCE"));
    EXPECT_EQ(dm->currentLayout(), company
                                       .scalar("SELECT Glfs_text FROM glfs WHERE Glfs_name = "
                                               "'BALANCE'")
                                       .toByteArray());

    // The unique key refuses what a check made before another session's save would miss.
    EXPECT_THROW(company.exec("INSERT INTO glfs (Glfs_name) VALUES ('Income')"), Error);

    // The deleted report is not the current one: the copy made INCOME current, and it must stay
    // so. The definitions in glfstag have to go along with the row in glfs.
    dm->deleteReport("BALANCE");
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM glfs").toInt(), 1);
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM glfstag WHERE Glfstag_name = 'BALANCE'").toInt(),
              0);
    EXPECT_EQ(dm->currentName(), "INCOME");
}

TEST_F(StatementLayouts, AFailedSaveLeavesTextAndDefinitionsAsTheyWere) {
    QTextDocument doc;
    saveBalance(doc);
    const QByteArray before = dm->currentLayout();
    const QList<FieldDefinition> definitions = dm->savedDefinitions("BALANCE");

    dm->startEdit("BALANCE");
    layout(doc, {1, 3});
    {
        // The second definition written (field 3) fails.
        test::InjectedInsertFailure failure(company, "glfstag", "Glfstag_tag", "3");
        EXPECT_THROW(dm->save("BALANCE", "BALANCE", doc), Error);
    }
    EXPECT_EQ(
        company.scalar("SELECT Glfs_text FROM glfs WHERE Glfs_name = 'BALANCE'").toByteArray(),
        before);
    EXPECT_EQ(dm->savedDefinitions("BALANCE"), definitions);
    // The working copy is still there: the save can be made again.
    EXPECT_EQ(dm->workingDefinitions().size(), 3);
    EXPECT_EQ(dm->save("BALANCE", "BALANCE", doc), Tglfs_dm::NameOutcome::Done);
    EXPECT_EQ(savedTags("BALANCE"), QList<int>({1, 3}));

    // A copy that fails at its second definition leaves no report behind.
    test::InjectedInsertFailure failure(company, "glfstag", "Glfstag_tag", "3");
    EXPECT_THROW(dm->copyReport("BALANCE", "COPY"), Error);
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM glfs WHERE Glfs_name = 'COPY'").toInt(), 0);
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM glfstag WHERE Glfstag_name = 'COPY'").toInt(),
              0);
}

TEST_F(StatementLayouts, PasteSpecialGivesPastedTagsNewNumbersAndDefinitions) {
    dm->startInsert();
    // Field i gets the account 1000 * i and is a debit when i is even. That makes each copied
    // definition recognisable: 4 is a debit with "4000", 7 is not a debit and has "7000".
    for (int i = 1; i <= 7; ++i)
        dm->setWorkingDefinition(
            {dm->newDefinition(), "03 Current month", i % 2 == 0, 1, QString::number(1000 * i)});
    ASSERT_EQ(dm->fieldCounter(), 7);
    QTextDocument clip;
    layout(clip, {4, 7});
    QTextCursor c(&clip);
    c.movePosition(QTextCursor::End);
    c.insertText("<field#0000005>");  // typed in black: still a tag number to renumber
    c.insertText(" <field#00x0001>"); // not a tag: left alone
    tags::InsertFieldTag(42, c);      // a tag from another report: a new empty definition
    // Numbers go on from the counter in the order of the text: 4 becomes 8, 7 becomes 9, 5 becomes
    // 10 and 42 becomes 11. The result 4 is the count of tags changed.
    EXPECT_EQ(dm->renumberPastedTags(clip), 4);
    EXPECT_EQ(clip.toPlainText(),
              "Title <field#0000008> <field#0000009> <field#0000010> <field#00x0001>"
              "<field#0000011>");
    // "Title " takes positions 0 to 5, so position 8 lies inside the first renumbered tag.
    EXPECT_EQ(tags::colorAt(clip, 8), tags::tagColor()); // formatting kept
    const auto eight = dm->workingDefinition(8);
    ASSERT_TRUE(eight);
    EXPECT_EQ(eight->accountList, "4000");
    EXPECT_TRUE(eight->debit);
    EXPECT_EQ(dm->workingDefinition(9)->accountList, "7000");
    EXPECT_EQ(dm->workingDefinition(10)->accountList, "5000");
    // The working copy has no field 42 to copy from, so the new number gets a blank definition.
    // Without one, the tag would stand in the text with nothing behind it.
    EXPECT_EQ(dm->workingDefinition(11), (FieldDefinition{11, "", false, 0, ""}));
    EXPECT_EQ(dm->fieldCounter(), 11);
}

TEST_F(StatementLayouts, MissingAccountsReadTheListsAsTheStatementRunDoes) {
    // The chart is emptied first, so that the expected list depends on these eight accounts alone.
    company.exec("DELETE FROM glm");
    for (int a : {1000, 2000, 4000, 4100, 4500, 4999, 5000, 6000})
        company.exec("INSERT INTO glm (Glm_account, Glm_description) VALUES (?, ?)",
                     {a, QString("Account %1").arg(a)});
    dm->startInsert();
    const QStringList lists = {" 01000 ", "-4050\n@4999", "5000\n-6000"};
    for (const QString& list : lists)
        dm->setWorkingDefinition({dm->newDefinition(), "04 Year to Date", true, 1, list});
    QTextDocument doc;
    layout(doc, {1, 2, 3});
    ASSERT_EQ(dm->save({}, "INCOME", doc), Tglfs_dm::NameOutcome::Done);
    QList<int> missing;
    for (const MissingAccount& m : dm->missingAccounts("INCOME"))
        missing << m.account;
    // 01000 is 1000; the range starts at an account the chart lacks: all of it is missing;
    // the last line starts a range and says nothing.
    EXPECT_EQ(missing, QList<int>({2000, 4000, 4100, 4500, 4999, 6000}));
    EXPECT_EQ(dm->missingAccounts("INCOME").value(0).description, "Account 2000");
    // Another report lists its own.
    dm->startInsert();
    // Both ends are in the chart and belong to the range, so 1000 to 6000 covers all eight
    // accounts.
    dm->setWorkingDefinition({dm->newDefinition(), "04 Year to Date", true, 1, "-1000\n@6000"});
    layout(doc, {1});
    ASSERT_EQ(dm->save({}, "ALL", doc), Tglfs_dm::NameOutcome::Done);
    EXPECT_TRUE(dm->missingAccounts("ALL").isEmpty());
}

TEST_F(StatementLayouts, EachSessionReadsBackOnlyItsOwnPagesAndWorkingCopy) {
    std::unique_ptr<Tglfs_dm> other = session(2);
    QTextDocument one, two;
    QTextCursor c1(&one), c2(&two);
    c1.insertText("first A");
    tags::InsertPageBreak(c1);
    c1.insertText("first B");
    c2.insertText("second only");
    // The writes are interleaved on purpose: with a shared page table, the second run of one
    // session would wipe or mix in the pages of the other.
    dm->writeStatementPages(one, false);
    other->writeStatementPages(two, true);
    dm->writeStatementPages(one, false); // a second run starts from an empty table
    auto texts = [](const QList<QByteArray>& pages) {
        QStringList out;
        for (const QByteArray& p : pages) {
            QTextDocument d;
            report::readRtf(p, d);
            out << d.toPlainText();
        }
        return out;
    };
    // Two pages and not four, so the second run replaced the first. The page break splits the text
    // and leaves no mark in either page.
    EXPECT_EQ(texts(dm->statementPages()), QStringList({"first A", "first B"}));
    EXPECT_EQ(texts(other->statementPages()), QStringList({"second only"}));
    EXPECT_NE(dm->pagesTable(), other->pagesTable());

    dm->startInsert();
    other->startInsert();
    dm->newDefinition();
    other->newDefinition();
    other->newDefinition();
    // Both sessions number their fields from 1 in the working table, so a cancel has to remove the
    // rows of its own session only: one goes, the other session's two stay.
    dm->cancelEdit();
    EXPECT_TRUE(dm->workingDefinitions().isEmpty());
    EXPECT_EQ(other->workingDefinitions().size(), 2);

    // Closing drops the session's page table and empties its working copy.
    const QString table = other->pagesTable();
    other->close();
    EXPECT_FALSE(company.tableExists(table));
    // Zero is right only because the first session has already cancelled. The two rows left before
    // the close belonged to the closed session.
    EXPECT_EQ(company.scalar("SELECT COUNT(*) FROM glfstagtmp").toInt(), 0);
}

// A statement layout of twenty paragraphs, most of them in the format of the one before
// (so their text follows the paragraph's control word directly), saved and opened again five
// times keeps every character, format and alignment, in English and in French.
TEST_F(StatementLayouts, ALayoutSavedAndOpenedAgainAndAgainStaysTheSame) {
    // The first characters are chosen for RTF: a digit or hyphen right after a control word reads
    // as its number, a single space there is swallowed as its end, and braces and backslashes need
    // escaping. "12 months" straight after \ql would read as \ql12.
    const QStringList english = {
        "Income statement", "For the period", "Sales", "4000 Sales, net", " Less returns",
        "\tDiscounts", "{Cost of goods sold}", "\\Purchases", "Freight-in", "12 months",
        "Gross profit", "", "Expenses", "Rent", "Salaries & wages", "  Insurance", "Total",
        "-", "Net income", "End"};
    // The French texts add accented letters, guillemets and the euro sign, which have to be
    // escaped in a 7-bit RTF text and come back as the same characters.
    const QStringList french = {
        QString::fromUtf8("État des résultats"), QString::fromUtf8("Pour la période"), "Ventes",
        "4000 Ventes nettes", QString::fromUtf8(" Moins : retours"), "\tEscomptes",
        QString::fromUtf8("{Coût des marchandises vendues}"), "\\Achats",
        QString::fromUtf8("Élément d'actif"), "12 mois", QString::fromUtf8("Bénéfice brut"), "",
        QString::fromUtf8("Dépenses"), "Loyer", "Salaires", QString::fromUtf8("  Assurances « auto »"),
        "Total", "-", QString::fromUtf8("Bénéfice net €"), "Fin"};
    for (const QStringList* texts : {&english, &french}) {
        SCOPED_TRACE(texts->first().toStdString());
        const QString name = texts == &english ? "ENGLISH" : "FRENCH";
        QTextDocument doc;
        QTextCursor c(&doc);
        QTextBlockFormat centred, left;
        centred.setAlignment(Qt::AlignHCenter);
        left.setAlignment(Qt::AlignLeft);
        QTextCharFormat title, body;
        title.setFontFamilies({QStringLiteral("Arial")});
        title.setFontPointSize(14);
        title.setFontWeight(QFont::Bold);
        body.setFontFamilies({QStringLiteral("Arial")});
        body.setFontPointSize(10);
        c.setBlockFormat(centred);
        for (int i = 0; i < texts->size(); ++i) {
            // A new document already has one block, so the first text goes into it and twenty
            // texts give twenty blocks. The character format is passed to insertBlock as well, so
            // that the empty paragraph has a font size to check.
            if (i > 0)
                c.insertBlock(i < 2 ? centred : left, i < 2 ? title : body);
            c.insertText((*texts)[i], i < 2 ? title : body);
        }
        dm->startInsert();
        ASSERT_EQ(dm->save({}, name, doc), Tglfs_dm::NameOutcome::Done);
        const QString first = doc.toPlainText();
        ASSERT_EQ(doc.blockCount(), 20);
        // Each round saves the document it has just read, not the original, so a small loss would
        // add up. Round 5 reads a text that has been saved again four times, and still has to
        // match the first.
        for (int generation = 1; generation <= 5; ++generation) {
            SCOPED_TRACE(generation);
            QTextDocument opened;
            report::readRtf(company
                                .scalar("SELECT Glfs_text FROM glfs WHERE Glfs_name = ?",
                                        {name})
                                .toByteArray(),
                            opened);
            EXPECT_EQ(opened.toPlainText(), first);
            ASSERT_EQ(opened.blockCount(), 20);
            for (int i = 0; i < 20; ++i) {
                const QTextBlock b = opened.findBlockByNumber(i);
                EXPECT_EQ(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                          i < 2 ? Qt::AlignHCenter : Qt::AlignLeft)
                    << i;
                // An empty paragraph, such as number 11, has no fragment to ask, so its format
                // comes from the block itself.
                const QTextCharFormat f = b.begin().atEnd() ? b.charFormat()
                                                            : b.begin().fragment().charFormat();
                EXPECT_EQ(f.fontPointSize(), i < 2 ? 14 : 10) << i;
                EXPECT_EQ(f.fontWeight() >= QFont::Bold, i < 2) << i;
            }
            dm->startEdit(name);
            ASSERT_EQ(dm->save(name, name, opened), Tglfs_dm::NameOutcome::Done);
        }
    }
}
