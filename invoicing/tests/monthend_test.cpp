/*
 * Runs the invoicing month end on a company database made for each test and compares the tables
 * before and after. The helpers fill whole rows with values derived from a running number, read
 * rows back as text and match a history row with the current row it came from. The tests then
 * cover which documents move, how the period steps on, what batch update holds back, which core
 * bank rows go, what is queued for the remote copy, and that a failed run changes nothing.
 */
#include "foundation/connection.h"
#include "foundation/dialect.h"
#include "inventory/tests/inventorytestdata.h"
#include "invoicing/monthend.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>
#include <map>

using namespace orvel;
using namespace orvel::invoicing;

namespace {

using Row = std::map<QString, QString>; // lower-cased column -> value as read

// Current documents whose every column holds a value of its own (so a column copied to the
// wrong place, converted or left out shows), and the checks of the history against them.
class InvoicingMonthEnd : public ::testing::Test {
protected:
    test::Installation installation;
    // Built from the installation, so it must stay declared after it: members are constructed in
    // the order of their declaration and destroyed in reverse.
    Connection company{installation.companyConnection(1)};
    const QDate day{2026, 3, 10};
    // Goes on counting over the whole test and is not reset per row, so two documents do not get
    // the same numbers or texts.
    int seed = 0;

    // Period 5 of 12 is the starting point that the checks on the period count from; update type 0
    // holds no invoice back.
    void SetUp() override {
        company.open();
        company.exec("UPDATE ctrl SET Ctrl_fa_period = 5, Ctrl_periods = 12, Ctrl_UpdateType = 0");
    }

    // A value for each column of `table` by its type (dates by name: SQLite keeps them as text).
    QVariant valueFor(const TableColumn& c) {
        // The order of the cases matters. Dates come first because a text column may hold one, and
        // SMALLINT comes before the general test for INT, which it would also match. A SMALLINT
        // gets just 0 or 1, so there the values of two columns can be equal.
        const QString name = c.name.toLower();
        const QString type = c.declaredType.toUpper();
        ++seed;
        if (type.startsWith("DATE") || type.startsWith("TIMESTAMP") ||
            (type.startsWith("TEXT") &&
             (name.contains("date") || name.contains("time") || name.contains("stamp"))))
            return QDate(2025, 1, 1).addDays(seed);
        if (type == "SMALLINT")
            return seed % 2;
        if (type.contains("INT"))
            return seed;
        // Passed as text with four decimals, so that no digit is lost through a double: 12 gives
        // \"12.0012\". A copy that rounds to two decimals would show.
        if (type.startsWith("NUMERIC"))
            return QStringLiteral("%1.%2").arg(seed).arg(seed % 10000, 4, 10, QChar('0'));
        // 0.125 is exact in binary, so the value reads back unchanged.
        if (type.contains("REAL") || type.contains("DOUBLE") || type.contains("FLOAT"))
            return seed + 0.125;
        return QStringLiteral("v%1").arg(seed);
    }
    // Fills every column except those the database numbers itself. The keys of `fixed` must be in
    // lower case, as the column name is lowered before the search; a key in another case would be
    // passed over and the column given a made-up value.
    void insertFilled(const QString& table, const std::map<QString, QVariant>& fixed) {
        QStringList names;
        QVariantList values;
        for (const TableColumn& c : company.dialect().tableColumns(company, table)) {
            if (c.autoIncrement)
                continue;
            const auto f = fixed.find(c.name.toLower());
            names << c.name;
            values << (f != fixed.end() ? f->second : valueFor(c));
        }
        company.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(table, names.join(", "), QStringList(names.size(), "?").join(", ")),
                     values);
    }
    // A document of `doc` numbered `number` with `lines` lines of products AB/1, AB/2, ...
    void document(const QString& doc, const QString& number, const QVariant& date, int lines = 2,
                  const QVariant& updated = 1, const QString& client = "C1") {
        insertFilled("fahdr", {{"fahdr_doc", doc},
                               {"fahdr_invoice", number},
                               {"fahdr_date", date},
                               {"fahdr_updated", updated},
                               {"fahdr_client", client}});
        // The item codes start again at 1 for each document, so two documents can carry the same
        // product. With `lines` at 0 only the header is written.
        for (int i = 1; i <= lines; ++i)
            insertFilled("fadet", {{"fadet_doc", doc},
                                   {"fadet_invoice", number},
                                   {"fadet_line_code", "AB "},
                                   {"fadet_item_code", QString::number(i)}});
    }

    std::vector<Row> read(const QString& sql, const QVariantList& params = {}) {
        std::vector<Row> out;
        for (QSqlQuery q = company.exec(sql, params); q.next();) {
            Row r;
            // A null is given a text of its own, as it would otherwise read as an empty string and
            // a null copied as empty would pass.
            for (int i = 0; i < q.record().count(); ++i)
                r[q.record().fieldName(i).toLower()] =
                    q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString();
            out.push_back(r);
        }
        return out;
    }
    std::vector<Row> headers(const QString& doc, const QString& number) {
        return read("SELECT * FROM fahdr WHERE Fahdr_doc = ? AND Fahdr_invoice = ?", {doc, number});
    }
    // Ordered by line number so that the n-th row can be set against the n-th row of the history.
    std::vector<Row> lines(const QString& doc, const QString& number) {
        return read("SELECT * FROM fadet WHERE Fadet_doc = ? AND Fadet_invoice = ? ORDER BY "
                    "Fadet_line",
                    {doc, number});
    }
    // The history row holds every value of the current one under its history name.
    static void expectCopied(const Row& history, const Row& current, const QString& historyPrefix,
                             const QString& currentPrefix, const QStringList& skipped) {
        // The name is turned back to its source: fahdra_client is looked for as fahdr_client, and
        // a column without the history prefix under its own name. The count at the end catches a
        // name in `skipped` that the history does not have, which would otherwise go unnoticed.
        int compared = 0;
        for (const auto& [column, value] : history) {
            QString source = column;
            if (column.startsWith(historyPrefix))
                source = currentPrefix + column.mid(historyPrefix.size());
            if (skipped.contains(column))
                continue;
            const auto c = current.find(source);
            ASSERT_NE(c, current.end()) << column.toStdString();
            EXPECT_EQ(value, c->second) << column.toStdString();
            ++compared;
        }
        EXPECT_EQ(compared + skipped.size(), static_cast<int>(history.size()));
    }
    int count(const QString& sql, const QVariantList& params = {}) {
        return company.scalar(sql, params).toInt();
    }
    int period() { return count("SELECT Ctrl_fa_period FROM ctrl"); }
};

} // namespace

TEST_F(InvoicingMonthEnd, EveryCurrentColumnButTheWorkColumnsHasItsHistoryColumn) {
    auto names = [&](const QString& table) {
        QStringList n;
        for (const TableColumn& c : company.dialect().tableColumns(company, table))
            n << c.name.toLower();
        return n;
    };
    const QStringList headerHistory = names("fahdra"), lineHistory = names("fadeta");
    // Goes from the current table to the history, so a column added to the current table alone
    // fails here. mid(6) cuts the prefix, which is six characters long in both tables:
    // fahdr_client becomes client, then fahdra_client.
    for (const QString& c : names("fahdr"))
        if (!QStringList{"fahdr_onhold", "fahdr_updated", "fahdr_bonumber", "fahdr_batchupdate"}
                 .contains(c)) {
            EXPECT_TRUE(headerHistory.contains("fahdra_" + c.mid(6))) << c.toStdString();
        }
    for (const QString& c : names("fadet"))
        if (!QStringList{"onhand", "canbeinvoiced", "fadet_elem", "fadet_line"}.contains(c)) {
            // Some line columns may carry the same name in both tables, so the plain name is
            // accepted as well.
            EXPECT_TRUE(lineHistory.contains("fadeta_" + c.mid(6)) || lineHistory.contains(c))
                << c.toStdString();
        }
    // The fixed sizes cover the other direction: a column added only to the history passes the
    // loops above but changes these numbers.
    EXPECT_EQ(headerHistory.size(), 66);
    EXPECT_EQ(lineHistory.size(), 83);
}

TEST_F(InvoicingMonthEnd, MovesTheInvoicesUpToTheDayColumnForColumnAndNothingElse) {
    document("1", "101", day, 3);                                    // on the day: moves
    document("1", "102", QDateTime(day, QTime(23, 59)), 1);          // late on the day: moves
    document("1", "103", day.addDays(1), 2);                         // the day after: stays
    document("1", "104", QVariant(QMetaType::fromType<QDate>()), 2); // without date: moves
    document("2", "101", day.addDays(-9), 2); // an order of the same number: stays
    // Like the order above, these are nine days older than the day, so only their kind can keep
    // them where they are.
    document("3", "301", day.addDays(-9), 1);
    document("5", "501", day.addDays(-9), 1);
    const int headersBefore = count("SELECT COUNT(*) FROM fahdr");
    const int linesBefore = count("SELECT COUNT(*) FROM fadet");
    // The rows are read before the run, as afterwards they are gone from the current tables and
    // could not be compared.
    std::map<QString, std::pair<std::vector<Row>, std::vector<Row>>> moved;
    for (const char* n : {"101", "102", "104"})
        moved[n] = {headers("1", n), lines("1", n)};
    const auto stays = [&] {
        return std::vector{headers("1", "103"), lines("1", "103"),   headers("2", "101"),
                           lines("2", "101"),   headers("3", "301"), lines("5", "501")};
    };
    // Taken with the same function before and after the run, so the two sides hold the same
    // documents in the same order.
    const auto kept = stays();
    std::vector<std::pair<int, int>> steps;

    const InvoicingMonthEndResult r = runInvoicingMonthEnd(company, day, [&](int done, int of) {
        steps.push_back({done, of});
    });

    EXPECT_EQ(r.moved, 3);
    // 3 lines of invoice 101, 1 of 102 and 2 of 104.
    EXPECT_EQ(r.lines, 6);
    EXPECT_EQ(r.period, 6);
    EXPECT_EQ(period(), 6);
    // Progress is counted in invoices, not lines, and the last report must reach the total.
    EXPECT_EQ(steps.back(), std::make_pair(3, 3));
    EXPECT_EQ(stays(), kept);
    for (const auto& [number, current] : moved) {
        SCOPED_TRACE(number.toStdString());
        EXPECT_TRUE(headers("1", number).empty());
        EXPECT_TRUE(lines("1", number).empty());
        const auto h = read("SELECT * FROM fahdra WHERE Fahdra_invoice = ?", {number});
        ASSERT_EQ(h.size(), 1u);
        expectCopied(h[0], current.first[0], "fahdra_", "fahdr_", {});
        const auto l =
            read("SELECT * FROM fadeta WHERE Fadeta_invoice = ? ORDER BY Fadeta_line", {number});
        ASSERT_EQ(l.size(), current.second.size());
        // The line number is left out because the history does not have to keep it. The rows are
        // still paired in line order, so lines copied in another order would fail on their values.
        for (size_t i = 0; i < l.size(); ++i)
            expectCopied(l[i], current.second[i], "fadeta_", "fadet_", {"fadeta_line"});
    }
    // History and current together hold what the current tables held.
    EXPECT_EQ(count("SELECT COUNT(*) FROM fahdr") + count("SELECT COUNT(*) FROM fahdra"),
              headersBefore);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fadet") + count("SELECT COUNT(*) FROM fadeta"),
              linesBefore);
    // Six lines with six different numbers: no two moved lines share one, even across invoices.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT Fadeta_line) FROM fadeta"), 6);
}

TEST_F(InvoicingMonthEnd, ThePeriodMovesOnOnceAndStopsAtTheLastPeriod) {
    // The result is the smaller of the next period and the last one: 5 of 12 gives 6, 12 of 12
    // stays at 12, and 13 of 12 comes back to 12. With 13 periods, 12 still goes on to 13.
    struct Case {
        int before, periods, after;
    } cases[] = {{5, 12, 6}, {11, 12, 12}, {12, 12, 12}, {13, 12, 12}, {12, 13, 13}};
    for (const Case& c : cases) {
        company.exec("UPDATE ctrl SET Ctrl_fa_period = ?, Ctrl_periods = ?", {c.before, c.periods});
        // Nothing to move: the period moves all the same.
        EXPECT_EQ(runInvoicingMonthEnd(company, day).moved, 0);
        EXPECT_EQ(period(), c.after) << c.before << " of " << c.periods;
    }
}

TEST_F(InvoicingMonthEnd, UnderBatchUpdateAnInvoiceNotUpdatedWaits) {
    // A null of integer type, for an invoice whose updated mark was never filled in.
    const QVariant none(QMetaType::fromType<int>());
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        company.exec("UPDATE ctrl SET Ctrl_UpdateType = ?", {mode});
        document("1", "1", day, 1, 0);
        document("1", "2", day, 1, 1);
        document("1", "3", day, 1, none);
        const InvoicingMonthEndResult r = runInvoicingMonthEnd(company, day);
        // In mode 0 all three invoices move. In the other modes only the one marked 0 waits: the
        // null counts as updated and moves along with the one marked 1.
        EXPECT_EQ(r.moved, mode == 0 ? 3 : 2);
        EXPECT_EQ(r.heldBack, mode == 0 ? 0 : 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM fahdr"), mode == 0 ? 0 : 1);
        EXPECT_EQ(count("SELECT COUNT(*) FROM fadet"), mode == 0 ? 0 : 1);
        // Both the current and the history tables are emptied, as the next mode uses the invoice
        // numbers 1 to 3 again and counts from nothing.
        company.exec("DELETE FROM fahdr");
        company.exec("DELETE FROM fadet");
        company.exec("DELETE FROM fahdra");
        company.exec("DELETE FROM fadeta");
    }
}

TEST_F(InvoicingMonthEnd, TheCoreBankOfAMovedProductGoesWhenItIsSettled) {
    // Invoice 1 of C1 carries AB/1 and AB/2, invoice 3 of the same client written "c1" carries
    // AB/1 again; invoice 2 of C2 (the day after) carries AB/1.
    document("1", "1", day, 2, 1, "C1");
    document("1", "3", day, 1, 1, "c1");
    document("1", "2", day.addDays(1), 1, 1, "C2");
    // Settled means that as much came back as was sold: 3 and 3 is settled, 3 and 2 leaves one
    // owed.
    auto core = [&](const char* client, const char* item, double sold, double returned) {
        company.exec("INSERT INTO facore (Facore_cli, Facore_line_code, Facore_item_code, "
                     "Facore_qty_sold, Facore_qty_ret) VALUES (?, 'AB ', ?, ?, ?)",
                     {client, item, sold, returned});
    };
    core("C1", "1", 3, 3); // settled and moved: goes
    core("C1", "2", 3, 2); // moved but still owed: stays
    core("C1", "3", 3, 3); // settled, not on a moved line: stays
    core("C2", "1", 3, 3); // settled, its invoice stays current: stays
    const InvoicingMonthEndResult r = runInvoicingMonthEnd(company, day);
    // C1/1 is on two moved invoices, one of them with the client written \"c1\", yet its row is
    // dropped and counted once.
    EXPECT_EQ(r.coreRowsDropped, 1);
    QStringList left;
    for (QSqlQuery q = company.exec("SELECT Facore_cli, Facore_item_code FROM facore ORDER BY "
                                    "Facore_cli, Facore_item_code");
         q.next();)
        left << q.value(0).toString() + "/" + q.value(1).toString();
    EXPECT_EQ(left, QStringList({"C1/2", "C1/3", "C2/1"}));
}

TEST_F(InvoicingMonthEnd, EachMovedInvoiceIsQueuedForTheRemoteCopy) {
    document("1", "1", day, 1);
    document("1", "2", day, 2);
    document("1", "3", day.addDays(1), 1);
    document("2", "9", day, 1);
    {
        // Remote copy off: nothing queued.
        runInvoicingMonthEnd(company, day.addDays(-30));
    }
    test::RemoteCopySession remote(installation.systemConnection());
    EXPECT_EQ(remote.queuedRows(), 0);
    runInvoicingMonthEnd(company, day);
    const QStringList queued = remote.queuedChanges();
    // One entry for each moved header, ending in the invoice number, and none for the lines,
    // though invoice 2 has two. Invoice 3 and the order stay and are not queued.
    EXPECT_EQ(queued, QStringList({"fahdr 2 1", "fahdr 2 2"}));
}

TEST_F(InvoicingMonthEnd, AFailureInTheMiddleLeavesEverythingAsItWas) {
    // More invoices than one statement takes and more settled core banks than the deletes sent
    // before their answers are read; the failure in a later copied line, or in a later drop
    // of a core bank (whose answer comes after the run sent the rest).
    for (int n = 1; n <= 450; ++n)
        document("1", QString::number(n), day, 1, 1, QStringLiteral("C%1").arg(n % 300));
    for (int c = 0; c < 300; ++c)
        company.exec("INSERT INTO facore (Facore_cli, Facore_line_code, Facore_item_code, "
                     "Facore_qty_sold, Facore_qty_ret) VALUES (?, 'AB ', '1', 1, 1)",
                     {QStringLiteral("C%1").arg(c)});
    // Each snapshot is ordered by a fixed column, so that the comparison does not hang on the
    // order in which the database returns rows.
    const auto before = read("SELECT * FROM fahdr ORDER BY Fahdr_invoice");
    const auto linesBefore = read("SELECT * FROM fadet ORDER BY Fadet_line");
    const auto coresBefore = read("SELECT * FROM facore ORDER BY Facore_cli");
    // Each case is kept as a function so that its failure is set up only when its turn comes. The
    // failure object lives inside that function and ends as the exception leaves it, before the
    // tables are read.
    const std::vector<std::pair<const char*, std::function<void()>>> failures = {
        {"a line's copy",
         [&] {
             test::InjectedInsertFailure failure(company, "fadeta", "Fadeta_invoice", "420");
             runInvoicingMonthEnd(company, day);
         }},
        {"a core bank's drop",
         [&] {
             test::InjectedDeleteFailure failure(company, "facore", "Facore_cli", "C280");
             runInvoicingMonthEnd(company, day);
         }},
    };
    for (const auto& [where, run] : failures) {
        SCOPED_TRACE(where);
        EXPECT_ANY_THROW(run());
        // Both cases are held against the same snapshot, so the second also starts from what the
        // first has to leave intact.
        EXPECT_EQ(read("SELECT * FROM fahdr ORDER BY Fahdr_invoice"), before);
        EXPECT_EQ(read("SELECT * FROM fadet ORDER BY Fadet_line"), linesBefore);
        EXPECT_EQ(read("SELECT * FROM facore ORDER BY Facore_cli"), coresBefore);
        EXPECT_EQ(count("SELECT COUNT(*) FROM fahdra"), 0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM fadeta"), 0);
        // The period belongs to the same transaction as the rows: if it had moved, running again
        // would skip a period.
        EXPECT_EQ(period(), 5);
    }
    // Run again, it moves them all.
    const InvoicingMonthEndResult r = runInvoicingMonthEnd(company, day);
    EXPECT_EQ(r.moved, 450);
    // 300 and not 450: a client with two moved invoices has a single core bank row for the
    // product.
    EXPECT_EQ(r.coreRowsDropped, 300);
    EXPECT_EQ(count("SELECT COUNT(*) FROM fadeta"), 450);
    EXPECT_EQ(count("SELECT COUNT(*) FROM facore"), 0);
    // One step from 5, so the two failed runs left no trace in the period either.
    EXPECT_EQ(period(), 6);
}
