/*
 * Checks the data side of the supplier inquiry without a form: search, statement, yearly
 * statistics, aging graph and mail log. Four suppliers are stored before a test runs, and the
 * functions work on the company connection, so their results can be compared with figures worked
 * out by hand. The statement fills a work table named after its session number, and the statistics
 * switch to a table named after the year. The search and aging data are dated relative to the
 * current day, so the expected results hold whenever the tests run.
 */
#include "foundation/connection.h"
#include "foundation/yearlists.h"
#include "payables/ap03_dm.h"
#include "testsupport/installation.h"
#include "testsupport/values.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::payables;

namespace {

class SupplierInquiryData : public ::testing::Test {
protected:
    void SetUp() override {
        db.open();
        struct S {
            const char* code;
            const char* name;
            QVariant inactive;
            QDate created;
        };
        // OB lies 400 days back and PC three days ahead, so a search by today's date has one
        // supplier on either side, while AC and NU fall on the day itself.
        const QDate today = QDate::currentDate();
        for (const S& s :
             {S{"OB", "O'Brien Supply", 0, today.addDays(-400)},
              S{"PC", "100% Paper", 0, today.addDays(3)}, S{"AC", "Acme Tools", 1, today},
              S{"NU", "Acme Null", QVariant(), today}})
            db.exec(
                "INSERT INTO sup (Sup_code, Sup_name, Sup_inactive, Sup_date_created, "
                "Sup_credit_limit) VALUES (?, ?, ?, ?, 500)",
                {QString::fromLatin1(s.code), QString::fromUtf8(s.name), s.inactive, s.created});
    }
    // Runs one search and returns its codes sorted, so row order plays no part. A search that
    // gives no result becomes the word "refused", which no supplier here has as its code.
    QStringList found(int column, FilterOperator op, const QString& text,
                      report::AccountStatus status = report::AccountStatus::Active) {
        SupplierSearch s;
        s.column = column;
        s.op = op;
        s.text = text;
        s.status = status;
        s.dateFormat = QStringLiteral("yyyy/MM/dd");
        s.today = QDate::currentDate();
        const auto rows = searchSuppliers(db, s);
        if (!rows)
            return {QStringLiteral("refused")};
        QStringList out;
        for (const SupplierListRow& r : *rows)
            out << r.code;
        out.sort();
        return out;
    }
    // Declared before db because members are built in this order, and the connection is made from
    // the installation.
    test::Installation installation;
    Connection db{installation.companyConnection()};
};

TEST_F(SupplierInquiryData, TheSearchBindsItsValueAndTakesItsColumnFromTheList) {
    using Op = FilterOperator;
    using St = report::AccountStatus;
    struct Case {
        int column;
        Op op;
        const char* text;
        St status;
        QStringList expected;
    };
    // Going by the stored rows, column 0 is the code, 1 the name, 15 the creation date and 20 the
    // credit limit, which is 500 for the four suppliers. Column 99 is outside the list. NU has a
    // NULL flag and is missing even under All, unlike in the printed list, where NULL counts as
    // active.
    const QList<Case> cases{
        {1, Op::Equal, "O'Brien Supply", St::Active, {"OB"}},
        {1, Op::Containing, "o'brien", St::Active, {"OB"}},
        {1, Op::Containing, "%", St::Active, {"PC"}}, // only a literal "%"
        {1, Op::Containing, "_", St::Active, {}},     // only a literal "_"
        {1, Op::Containing, "acme", St::All, {"AC"}}, // a never-set flag meets no status
        {1, Op::Containing, "acme", St::Inactive, {"AC"}},
        {0, Op::Equal, "", St::All, {"AC", "OB", "PC"}}, // blank text: every supplier of the status
        {0, Op::NotEqual, "OB", St::Active, {"PC"}},
        {20, Op::Greater, "100", St::Active, {"OB", "PC"}},
        {20, Op::Equal, "x';drop table sup;--", St::Active, {"refused"}}, // not a number
        {15, Op::Greater, "not a date", St::Active, {"PC"}}, // read as today, any status
        {15, Op::Less, "not a date", St::Active, {"OB"}},
        {15, Op::Containing, "2026", St::Active, {"refused"}},
        {99, Op::Equal, "x", St::Active, {"refused"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(found(c.column, c.op, QString::fromUtf8(c.text), c.status), c.expected)
            << c.column << " " << int(c.op) << " " << c.text;
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM sup").toInt(), 4);
}

TEST_F(SupplierInquiryData, TheStatementRunsItsBalancesThroughTheSessionWorkTable) {
    const QDate d(2026, 3, 1);
    // The current items go into cap and the history into caph. Negative amounts make the running
    // balance go down as well as up.
    for (const auto& [table, amount] : QList<std::pair<QString, QString>>{
             {"cap", "100"}, {"cap", "-40"}, {"cap", "25"}, {"caph", "7.5"}, {"caph", "-2.25"}})
        db.exec(QStringLiteral("INSERT INTO %1 (Cap_supplier, Cap_invoice, Cap_ref, Cap_date, "
                               "Cap_type, Cap_amount) VALUES ('OB', 'I1', '', ?, '6', ?)")
                    .arg(table),
                {d, QVariant::fromValue(test::money(amount.toLatin1().constData()))});
    SupplierStatement statement(db, installation.programFolder() + "/sql", 77, "1");
    EXPECT_EQ(statement.table(), "Captmp77");
    // The type number picks the label by its position: type 6 gives the sixth, "Disc".
    const StatementTypeLabels labels{"P", "D", "A", "Db", "Cr", "Disc"};
    auto balances = [&](bool history) {
        QStringList out;
        for (const StatementLine& l : statement.rebuild("OB", history, labels))
            out << l.balance.toString(2) + l.typeLabel;
        return out;
    };
    // 100, then 100 - 40 = 60, then 60 + 25 = 85.
    EXPECT_EQ(balances(false), (QStringList{"100.00Disc", "60.00Disc", "85.00Disc"}));
    // The history starts again from 0, and a type "6" has no label there.
    EXPECT_EQ(balances(true), (QStringList{"7.50", "5.25"}));
    // A rebuild replaces the rows of the work table; had the second run been added to the first,
    // there would be 3 + 2 = 5.
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM Captmp77").toInt(), 2);
}

TEST_F(SupplierInquiryData, StatisticsOfAYearAndTheYearList) {
    QTemporaryDir folder;
    QFile list(folder.filePath(ledger::yearListFileName(ledger::YearList::Sastat)));
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write("2021\r\n2022\r\nx;drop\r\n");
    list.close();
    // The line that is not a year drops out, and the years follow the word for the current one
    // with the newest first.
    EXPECT_EQ(ledger::yearChoices("Current",
                                  ledger::readYearList(folder.path(), ledger::YearList::Sastat)),
              (QStringList{"Current", "2022", "2021"}));
    db.exec("INSERT INTO sastats (Supplier, Cost1, Cost12, Qty1, Qty12) VALUES ('OB', 10, 5.5, 2, "
            "1)");
    // The year's table is a copy that is changed afterwards, so the 99 must come from sastats2022
    // and not from sastats, where Cost1 is 10.
    db.exec("CREATE TABLE sastats2022 AS SELECT * FROM sastats");
    db.exec("UPDATE sastats2022 SET Cost1 = 99");
    const PurchaseStatistics now = readPurchaseStatistics(db, "OB", std::nullopt);
    ASSERT_TRUE(now.found);
    // 10 + 5.5 = 15.5 for the cost and 2 + 1 = 3 for the quantity; the months left unset add
    // nothing.
    EXPECT_EQ(now.totalCost, test::money("15.5"));
    EXPECT_DOUBLE_EQ(now.totalQuantity, 3);
    EXPECT_EQ(readPurchaseStatistics(db, "OB", 2022).cost[0], test::money("99"));
    EXPECT_FALSE(readPurchaseStatistics(db, "PC", std::nullopt).found);
}

TEST_F(SupplierInquiryData, TheAgingGraphPlotsWholeAmountsAndPrintsThemInFull) {
    const QDate today = QDate::currentDate();
    auto item = [&](const char* invoice, const char* amount, int daysAgo) {
        db.exec("INSERT INTO cap (Cap_supplier, Cap_invoice, Cap_ref, Cap_date, Cap_type, "
                "Cap_amount) VALUES ('OB', ?, '', ?, '1', ?)",
                {QString::fromLatin1(invoice), today.addDays(-daysAgo),
                 QVariant::fromValue(test::money(amount))});
    };
    item("A", "1234.99", 10);
    item("B", "300", 45);
    item("B", "-50", 2); // follows its invoice: 45 days, total 2
    item("C", "80", 200);
    AgingLimits limits;
    limits.days = {30, 60, 90, 120, 150};
    const AgingTotals totals = supplierAgingTotals(db, "OB", limits, today);
    EXPECT_EQ(totals.columns[0], test::money("1234.99"));
    // 300 - 50 = 250 falls in the second column; the first would lose 50 if the later item were
    // aged by its own date.
    EXPECT_EQ(totals.columns[1], test::money("250"));
    EXPECT_EQ(totals.columns[4], test::money("80"));
    const std::array<QString, 5> titles{"Current", "31-60", "61-90", "91-120", "Older"};
    const report::ChartData chart = agingChart(totals, titles, "Aging of accounts");
    // The graph cuts the cents off instead of rounding, as 1234.99 would round to 1235.
    EXPECT_EQ(chart.series[0].values.value(0), 1234);
    EXPECT_EQ(chart.labels.value(0), "Current");
    const report::ChartData printed =
        agingChartForPrint(totals, titles, "Aging of accounts", "O'Brien Supply");
    EXPECT_EQ(printed.labels.value(0), "Current: 1,234.99");
    EXPECT_EQ(printed.title, "Aging of accounts\nO'Brien Supply");
    QByteArray png;
    QBuffer buffer(&png);
    // The picture is encoded in memory, and the first bytes of the PNG signature show that this
    // worked.
    ASSERT_TRUE(report::chartPicture(chart, 640, 400).save(&buffer, "PNG"));
    EXPECT_TRUE(png.startsWith("\x89PNG"));
}

TEST_F(SupplierInquiryData, TheMailLogAndItsAttachments) {
    // The later mail is inserted first, so finding S1 at index 0 shows that the log is ordered by
    // the time sent.
    db.exec("INSERT INTO EMailSuppTrace (EMailSupplier, EMailSentAddress, EMailDateTimeSent, "
            "EMailTextOnEMail, EMailAttatchment, EMailAttatchmentType, EMailSubject) VALUES "
            "(?, 'a@b.c', ?, 'second', ?, 'exe', 'S2'), (?, 'a@b.c', ?, 'first', ?, 'pdf', 'S1'), "
            "('PC', 'x@y.z', ?, 'other', NULL, 'pdf', 'S3')",
            {"OB", QDateTime(QDate(2026, 3, 2), QTime(9, 0)), QByteArray("MZ"), "OB",
             QDateTime(QDate(2026, 3, 1), QTime(9, 0)), QByteArray("%PDF-1.4"),
             QDateTime(QDate(2026, 3, 1), QTime(8, 0))});
    const auto mails = supplierMailLog(db, "OB");
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0].subject, "S1");
    QTemporaryDir folder;
    const QStringList allowed{"pdf", "xlsx", "rtf"};
    // The file takes the fixed name ap03 with the stored type as its extension, and that type must
    // be in the allowed list.
    const QString pdf = saveMailAttachment(mails[0], folder.path(), allowed);
    EXPECT_EQ(QFileInfo(pdf).fileName(), "ap03.pdf");
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("%PDF-1.4"));
    // A program file is never written, so never opened.
    EXPECT_TRUE(saveMailAttachment(mails[1], folder.path(), allowed).isEmpty());
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"ap03.pdf"});
}

} // namespace
