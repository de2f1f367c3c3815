/*
 * Checks that a client's code changes everywhere or nowhere. SetUp puts C001 into each column of
 * ClientColumns, and holding() lists the columns that still contain a given code, so one
 * comparison with allColumns() covers the whole set. Bank rows are compared apart, because their
 * code column also serves suppliers. The tests take a full change, the refused ones and a failure
 * halfway through.
 */
#include "foundation/connection.h"
#include "foundation/openitems.h"
#include "platform/error.h"
#include "receivables/clientcodechange.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

// Every column that names a client, one row each for client C001; C002 bills to C001, and a
// supplier's bank row that happens to carry the code C001 too.
struct Named {
    const char* table;
    const char* column;
};
// holding() and allColumns() both walk this array in order, so their lists compare directly. A
// table appears twice when it names a client in two columns, as fahdr does with its client and its
// charge-to. A row added here is also filled by SetUp, with that column alone unless the table
// falls under one of its special cases.
const Named ClientColumns[] = {
    {"cli", "Cli_code"},
    {"CliCon", "CliCon_Client"},
    {"car", "Car_client"},
    {"carh", "Car_client"},
    {"arori", "Client"},
    {"crorihdr", "Client"},
    {"croridet", "Client"},
    {"fahdr", "Fahdr_client"},
    {"fahdra", "Fahdra_client"},
    {"faps", "Faps_client"},
    {"ivserout", "Ivserout_client"},
    {"svstatc", "Svstatc_client"},
    {"svstatcp", "Svstatcp_client"},
    {"fapkey", "Fapkey_client"},
    {"FaCylinder", "FaCylinder_Client"},
    {"FaCylinderH", "FaCylinder_Client"},
    {"cfahdr", "Fahdr_client"},
    {"fahdr", "Fahdr_charge_to"},
    {"fahdra", "Fahdra_charge_to"},
    {"cfahdr", "Fahdr_charge_to"},
    {"EMailClientTrace", "EMailClient"},
};

class ClientCodeChangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // C002's bill-to is not in ClientColumns, so the first test reads it on its own.
        db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_charge_to) VALUES "
                "('C001', 'Alder Ltd', ''), ('C002', 'Birch Inc', 'C001')");
        for (const Named& n : ClientColumns) {
            const QString table = QString::fromLatin1(n.table);
            // The cli rows exist already, and a charge-to is written together with the client of
            // its document, so neither needs an insert of its own.
            if (table == "cli" || QString::fromLatin1(n.column).contains("charge_to"))
                continue;
            const bool document = table == "fahdr" || table == "fahdra" || table == "cfahdr";
            // fahdra has its own column prefix, while cfahdr uses the same Fahdr_ names as fahdr.
            const QString charge = table == "fahdra" ? "Fahdra_charge_to" : "Fahdr_charge_to";
            // Matches car and carh, whose rows also carry a sort key made from the client code; a
            // change that left the key alone would keep them sorted under the old code.
            if (table.startsWith("car"))
                db.exec(QStringLiteral("INSERT INTO %1 (Car_client, Car_invoice, Car_CliSort) "
                                       "VALUES ('C001', '1001', ?)")
                            .arg(table),
                        {openItemSortKey("C001")});
            else if (document)
                db.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES ('C001', 'C001')")
                            .arg(table, QString::fromLatin1(n.column), charge));
            else
                db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES ('C001')")
                            .arg(table, QString::fromLatin1(n.column)));
        }
        // Two rows with the same code, told apart only by type: the deposit (1) is the client's,
        // the cheque (2) a supplier's.
        db.exec("INSERT INTO concil (Concil_account, Concil_type, Concil_reference, "
                "Concil_fou_cli_emp, Concil_montant, Concil_tag) VALUES "
                "(1020, 1, 'R1', 'C001', 50, 0), (1020, 2, 'CHQ1', 'C001', -20, 0)");
    }
    // "table.column" of every client column still holding `code`.
    QStringList holding(const QString& code) {
        QStringList out;
        for (const Named& n : ClientColumns)
            if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                              .arg(QLatin1String(n.table), QLatin1String(n.column)),
                          {code})
                    .toInt() > 0)
                out << QStringLiteral("%1.%2").arg(QLatin1String(n.table), QLatin1String(n.column));
        return out;
    }
    QStringList allColumns() {
        QStringList out;
        for (const Named& n : ClientColumns)
            out << QStringLiteral("%1.%2").arg(QLatin1String(n.table), QLatin1String(n.column));
        return out;
    }
    QString bankRows() {
        QStringList out;
        // Sorted by type to give a fixed text, "1 C001, 2 C001" at the start.
        QSqlQuery q = db.exec("SELECT Concil_type, Concil_fou_cli_emp FROM concil ORDER BY "
                              "Concil_type");
        while (q.next())
            out << q.value(0).toString() + " " + q.value(1).toString();
        return out.join(", ");
    }

    // Declared before the connection, which is opened from it; destruction runs the other way, so
    // the connection goes first.
    test::Installation installation;
    Connection db{installation.companyConnection(1)};
};

} // namespace

TEST_F(ClientCodeChangeTest, TheNewCodeReachesEveryTableThatNamesTheClient) {
    // Proves that each column was filled. Without it, an empty table would pass the later check
    // that nothing is left on C001.
    ASSERT_EQ(holding("C001"), allColumns());
    int lastDone = 0, total = 0;
    EXPECT_EQ(changeClientCode(db, "C001", "D001",
                               [&](int done, int of) {
                                   // Progress must rise by exactly one from 1, with no step
                                   // skipped or repeated, and end at the announced total.
                                   EXPECT_EQ(done, lastDone + 1);
                                   lastDone = done;
                                   total = of;
                               }),
              ClientCodeChange::Changed);
    EXPECT_EQ(lastDone, total);
    EXPECT_EQ(total, clientCodeTableCount());
    EXPECT_EQ(holding("C001"), QStringList());
    EXPECT_EQ(holding("D001"), allColumns());
    // Another client's bill-to follows; its own code does not.
    EXPECT_EQ(db.scalar("SELECT Cli_charge_to FROM cli WHERE Cli_code = 'C002'").toString(),
              "D001");
    // The deposit row of the client follows; the supplier's row of the same code stays.
    EXPECT_EQ(bankRows(), "1 D001, 2 C001");
    // The history row must carry the key computed from D001, not the one SetUp stored for C001.
    EXPECT_EQ(
        db.scalar("SELECT COUNT(*) FROM carh WHERE Car_CliSort = ?", {openItemSortKey("D001")})
            .toInt(),
        1);
    EXPECT_EQ(clientNameOf(db, "D001"), "Alder Ltd");
    // A code that is not in the client file gives an empty name, not an error.
    EXPECT_EQ(clientNameOf(db, "C001"), "");
    // A ten-character code, typed in full, is taken as it is.
    EXPECT_EQ(changeClientCode(db, "D001", "ABCDEFGHIJ"), ClientCodeChange::Changed);
    EXPECT_EQ(holding("ABCDEFGHIJ"), allColumns());
}

TEST_F(ClientCodeChangeTest, ARefusedChangeChangesNothing) {
    struct Case {
        const char *from, *to;
        ClientCodeChange expected;
    };
    // Changing C001 to itself counts as a taken code, and two blanks count as an empty one. For
    // X999 the new code D001 is free, so only the missing old code can cause the refusal.
    for (const Case& c : {Case{"C001", "C002", ClientCodeChange::NewCodeTaken},
                          Case{"C001", "C001", ClientCodeChange::NewCodeTaken},
                          Case{"X999", "D001", ClientCodeChange::OldCodeMissing},
                          Case{"C001", "  ", ClientCodeChange::NewCodeEmpty}}) {
        SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
        EXPECT_EQ(changeClientCode(db, c.from, c.to), c.expected);
        EXPECT_EQ(holding("C001"), allColumns());
        EXPECT_EQ(bankRows(), "1 C001, 2 C001");
    }
}

TEST_F(ClientCodeChangeTest, AFailureAtTheTenthTableLeavesEveryTableOnTheOldCode) {
    {
        // Lives only inside this block, so the retry below runs without it. faps is the tenth
        // entry of ClientColumns, which leaves tables on both sides of the failing one.
        test::InjectedUpdateFailure failure(db, "faps", "Faps_client", "D001");
        EXPECT_THROW(changeClientCode(db, "C001", "D001"), Error);
    }
    // Both codes are checked: all columns back on C001, and none left on D001.
    EXPECT_EQ(holding("C001"), allColumns());
    EXPECT_EQ(holding("D001"), QStringList());
    EXPECT_EQ(bankRows(), "1 C001, 2 C001");
    // The same change must then succeed, which shows that the failed attempt left nothing behind
    // to block it.
    EXPECT_EQ(changeClientCode(db, "C001", "D001"), ClientCodeChange::Changed);
    EXPECT_EQ(holding("D001"), allColumns());
}
