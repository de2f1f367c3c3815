/*
 * Checks that a new company can be filled from an existing one, wholly or not at all.
 * fillCompanies builds the installation the fixture starts from: company 1 has figures that a
 * reset must clear beside data it must keep, and company 2 has the tables without the rows. Four
 * tests work on company 2 and one lets Tmcomp_dm add a company 3; they compare target and source
 * by counts, sums and single values. The expected numbers follow from fillCompanies, so a figure
 * changed there must be changed in the tests as well.
 */
#include "foundation/connection.h"
#include "foundation/dataload.h"
#include "foundation/defaultinfo.h"
#include "layouts/layoutreader.h"
#include "layouts/namedformats.h"
#include "platform/error.h"
#include "system/companycopy.h"
#include "system/mcomp_dm.h"
#include "system/tests/sessions.h"
#include "testsupport/faultinjection.h"
#include "testsupport/installation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace orvel;

namespace {

// Tables the copy may write, each checked empty in a company that got nothing.
const QStringList copiedTables = {
    "glm",           "cli",          "sup",           "faps",          "ivprod",
    "ivinv",         "slsm",         "arfrm",         "arecfrm",       "arecfrm1",
    "arecfrm2",      "apfrm",        "apchqfrm",      "fafrm1",        "fa1frm",
    "cffrm",         "cf1frm",       "ctrl",          "PeriodRanges",  "Fiscal_year",
    "taxratesP",     "taxrates",     "factrl",        "EMailMessages", "glfs",
    "glfstag",       "Periods",      "arterms",       "ivmag",         "ivctrl",
    "falabs",        "arlabs",       "aplabs",        "cflabs",        "ivlabs",
    "budgetd",       "budgeth",      "faLabelFormat", "arLabelFormat", "apLabelFormat",
    "cfLabelFormat", "ivLabelFormat"};

// The table name is pasted into the SQL because a name cannot be bound as a parameter, so pass
// just the fixed names of these tests.
int count(Connection& c, const QString& table) {
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

// Builds 42 column names, Glm_current1 to Glm_ly14. The same list fills the source and later makes
// up the sum that must be zero.
QStringList glmAmounts() {
    QStringList columns;
    for (const char* prefix : {"Glm_current", "Glm_budget", "Glm_ly"})
        for (int i = 1; i <= 14; ++i)
            columns << QString::fromLatin1(prefix) + QString::number(i);
    return columns;
}

// Company 1 of a fresh installation with running figures in every table the copy resets,
// a named statement format with its picture list, and company 2 made empty beside it. Made
// once, as the template of the tests' installations: its making is not what they test.
void fillCompanies(const test::Installation& inst) {
    const auto require = [](bool holds, const char* what) {
        if (!holds)
            throw std::runtime_error(what);
    };
    // The UPDATE of comp below needs a row with code 1 to change. Its 3550 is what company 3 must
    // inherit in the test of the unticked keys.
    test::addFirstCompanyRow(inst.systemConnection());
    Connection sys(inst.systemConnection());
    Connection source(inst.companyConnection(1));
    sys.exec("UPDATE comp SET Comp_Ret_Earn_accnt = 3550 WHERE Comp_Code = 1");
    QStringList sets;
    // 12.5 in each amount of each account: a single column missed by the reset leaves a sum above
    // zero.
    for (const QString& c : glmAmounts())
        sets << c + " = 12.5";
    source.exec("UPDATE glm SET " + sets.join(", "));
    source.exec("UPDATE ctrl SET Ctrl_fa_invoice = 61234, Ctrl_fa_order = 20555, "
                "Ctrl_fa_quote = 10777, Ctrl_fa_backorder = 100888, "
                "Ctrl_recuring_doc = 1000999");
    // C1 has a value in each column that the reset clears, next to terms and a credit limit that
    // must survive. C2 has 0 in Cli_credit_hold and Cli_block_orders, and since the test wants
    // NULL there, the reset must write NULL over a 0 as well as over a 1.
    source.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_terms, Cli_credit_limit, "
                "Cli_current_bal, Cli_sales_mth, Cli_sales_ytd, Cli_last_sale, "
                "Cli_AvgDaysPay, Cli_AvgNumInvoices, Cli_MaxCredit, Cli_date_last_sale, "
                "Cli_date_last_pmt, Cli_nsf_date, Cli_credit_hold, Cli_block_orders, "
                "Cli_DateMaxCredit) VALUES ('C1', 'Garage Tremblay', 30, 5000, 812.45, "
                "100, 900, 55, 31, 4, 1200, '2026-03-01', '2026-03-02', '2026-01-05', 1, 1, "
                "'2026-02-01'), ('C2', 'Ferme Roy', 15, 800, 0, 0, 0, 0, 0, 0, 0, NULL, "
                "NULL, NULL, 0, 0, NULL)");
    source.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_current_bal, Sup_last_purch, "
                "Sup_purch_mth, Sup_purch_ytd, Sup_date_last_purch, Sup_date_last_pmt) "
                "VALUES ('S1', 'Acier Nord', 300, 40, 50, 600, '2026-03-04', '2026-03-05')");
    source.exec("INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_vente_cumul, Slsm_vente_mois, "
                "Slsm_dern_vente, Slsm_taux1) VALUES ('R1', 'Julie', 9000, 800, 70, 2.5)");
    source.exec("INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1) "
                "VALUES ('AAA', 'BOLT', 'Bolt')");
    // One row per store gives the totals used later: minimum and maximum 3 x (5 + 50) = 165,
    // quantity on hand 3 x 20 = 60. Store 3 is also the row at which the failure test makes the
    // insert break off.
    for (int store = 1; store <= 3; ++store)
        source.exec("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, "
                    "Ivinv_min, Ivinv_max, Ivinv_on_hand, Ivinv_qty1, Ivinv_cost1, "
                    "Ivinv_date_cost1, Ivinv_ytd_sold, Ivinv_mth_dols_sold, Ivinv_qty_hist12, "
                    "Ivinv_date_lst_sale, Ivinv_TempQty) VALUES ('AAA', 'BOLT', ?, 5, 50, 20, "
                    "20, 1.25, '2026-02-02', 80, 99.5, 7, '2026-03-03', 4)",
                    {store});
    source.exec("INSERT INTO faps (Faps_client, Faps_line_code, Faps_item_code, Faps_price1) "
                "VALUES ('C1', 'AAA', 'BOLT', '0.99')");
    source.exec("INSERT INTO budgeth (Budgeth_name) VALUES ('Plan')");
    source.exec("INSERT INTO budgetd (Budgetd_name, Budgetd_account, Budgetd_period1) "
                "VALUES ('Plan', 4000, 1500)");
    source.exec("INSERT INTO taxrates (TaxRates_Account, TaxRates_Description, "
                "TaxRates_Rate, TaxRates_Code) VALUES (2300, 'GST', 5, 1)");
    source.exec("INSERT INTO factrl (Factrl_Account, Factrl_Description) VALUES "
                "(4100, 'Freight'), (4110, 'Handling')");

    // The default statement format and a named one with its picture list.
    const QString folder1 = companyFolder(inst.dataFolder(), "1");
    // Opening a QFile for writing does not create missing folders, so the folder has to exist
    // before the picture list is written.
    QDir().mkpath(folder1);
    // The default format goes first and takes number 1, which leaves number 2 for the named one;
    // the table names, the picture list and the tests count on that 2.
    layouts::ensureDefaultFormat(source, "arfrm", 1);
    // These two rows must be in arecfrm before createFormat runs: the table of the new format,
    // arecfrm_2, is expected to hold two rows.
    source.exec("INSERT INTO arecfrm (Arecfrm_field, Arecfrm_band, Arecfrm_line, "
                "Arecfrm_pos) VALUES ('ClientName', 'H', 1, 10), ('Balance', 'F', 2, 60)");
    const int named = layouts::createFormat(source, layouts::statementFormats(), "Monthly", 1,
                                            {inst.programFolder() + "/sql", "1", folder1});
    require(named == 2, "the named statement format is not number 2");
    // An order format: its tables are made from the invoice scripts.
    layouts::ensureDefaultFormat(source, "fafrm2", 1);
    require(layouts::createFormat(source, layouts::invoiceFormats(2), "Large", 1,
                                  {inst.programFolder() + "/sql", "1", folder1}) == 2,
            "the named order format is not number 2");
    QFile picture(layouts::pictureListPath(folder1, layouts::statementLayouts(), 2));
    require(picture.open(QIODevice::WriteOnly) && picture.write("pictures") == 8,
            "cannot write the picture list");
    picture.close();

    // Company 2 gets its tables but no data. The tests rely on that when they expect 0 rows in the
    // copied tables after a refused or failed copy.
    CreateCompanyDatabase(sys, inst.programFolder() + "/sql", 2);
}

} // namespace

class CompanyCopyTest : public ::testing::Test {
protected:
    // Has to stay the first member: the connections and the place below are built from it, and
    // being destroyed last it outlives them.
    test::Installation inst{QStringLiteral("company copy"), fillCompanies};
    Connection sys{inst.systemConnection()};
    Connection source{inst.companyConnection(1)};
    CompanyCopyPlace place{inst.programFolder(), inst.dataFolder(), 1};

    // Sets just the source, so the choice keeps its default ticks; the full copy in the first test
    // shows that they stand for everything.
    CompanyCopyChoice everything() const {
        CompanyCopyChoice choice;
        choice.source = 1;
        return choice;
    }
};

TEST_F(CompanyCopyTest, TickedKeysCopyTheirTablesAndResetWhatTheyCarry) {
    Connection target(inst.companyConnection(2));
    QStringList progress;
    // done is the number of keys reported before this call, so with 32 keys it runs from 0 to 31.
    copyCompanyData(target, 2, everything(), place, [&](int done, int total, const QString& key) {
        EXPECT_EQ(total, 32);
        EXPECT_EQ(done, progress.size());
        progress << key;
    });
    EXPECT_EQ(progress, companyCopyKeys());

    // Every table comes once, whole.
    for (const QString& table : copiedTables)
        EXPECT_EQ(count(target, table), count(source, table)) << table.toStdString();
    // Equal counts would also hold for two empty tables, hence a minimum here and fixed counts for
    // the next two.
    EXPECT_GT(count(target, "glm"), 50);
    EXPECT_EQ(count(target, "ivinv"), 3);
    EXPECT_EQ(count(target, "Fiscal_year"), 1);

    // The reset of each table: the figures cleared, the master data kept.
    struct Expect {
        const char* query;
        QVariant value;
    };
    // ABS keeps balances of opposite sign from cancelling out to a false zero. Rows such as the
    // credit limit of 5000 or the 165 of Ivinv_min and Ivinv_max guard the opposite case, a reset
    // that clears too much.
    const QList<Expect> expected = {
        {"SELECT SUM(ABS(%1)) FROM glm", 0},
        {"SELECT Ctrl_fa_invoice FROM ctrl", 60000},
        {"SELECT Ctrl_fa_order FROM ctrl", 20000},
        {"SELECT Ctrl_fa_quote FROM ctrl", 10000},
        {"SELECT Ctrl_fa_backorder FROM ctrl", 100000},
        {"SELECT Ctrl_recuring_doc FROM ctrl", 1000000},
        {"SELECT SUM(ABS(Cli_current_bal) + ABS(Cli_sales_mth) + ABS(Cli_sales_ytd) + "
         "ABS(Cli_last_sale) + ABS(Cli_AvgDaysPay) + ABS(Cli_AvgNumInvoices) + "
         "ABS(Cli_MaxCredit)) FROM cli",
         0},
        {"SELECT COUNT(*) FROM cli WHERE Cli_date_last_sale IS NOT NULL OR Cli_date_last_pmt "
         "IS NOT NULL OR Cli_nsf_date IS NOT NULL OR Cli_credit_hold IS NOT NULL OR "
         "Cli_block_orders IS NOT NULL OR Cli_DateMaxCredit IS NOT NULL",
         0},
        {"SELECT Cli_credit_limit FROM cli WHERE Cli_code = 'C1'", 5000},
        {"SELECT Cli_terms FROM cli WHERE Cli_code = 'C1'", 30},
        {"SELECT Slsm_vente_cumul + Slsm_vente_mois + Slsm_dern_vente FROM slsm", 0},
        {"SELECT Slsm_taux1 FROM slsm", 2.5},
        {"SELECT Sup_current_bal + Sup_last_purch + Sup_purch_mth + Sup_purch_ytd FROM sup", 0},
        {"SELECT COUNT(*) FROM sup WHERE Sup_date_last_purch IS NOT NULL OR Sup_date_last_pmt "
         "IS NOT NULL",
         0},
        {"SELECT SUM(Ivinv_on_hand + Ivinv_qty1 + Ivinv_cost1 + Ivinv_ytd_sold + "
         "Ivinv_mth_dols_sold + Ivinv_qty_hist12 + Ivinv_TempQty) FROM ivinv",
         0},
        {"SELECT COUNT(*) FROM ivinv WHERE Ivinv_date_cost1 IS NOT NULL OR "
         "Ivinv_date_lst_sale IS NOT NULL",
         0},
        {"SELECT SUM(Ivinv_min + Ivinv_max) FROM ivinv", 165},
        {"SELECT Faps_price1 FROM faps", "0.99"},
        {"SELECT Budgetd_period1 FROM budgetd", 1500},
    };
    // The separator closes one ABS and opens the next: with the SUM(ABS(%1)) of the query, two
    // columns a and b would give SUM(ABS(a) + ABS(b)).
    const QString glmSum = glmAmounts().join(") + ABS(");
    for (const Expect& e : expected) {
        const QString sql = QString::fromLatin1(e.query).contains("%1")
                                ? QString::fromLatin1(e.query).arg(glmSum)
                                : QString::fromLatin1(e.query);
        const QVariant got = target.scalar(sql);
        EXPECT_DOUBLE_EQ(got.toDouble(), e.value.toDouble()) << e.query;
        // As numbers 0.99 and 0.990 are the same; the price must also keep its exact text.
        if (e.value.typeId() == QMetaType::QString) {
            EXPECT_EQ(got.toString(), e.value.toString()) << e.query;
        }
    }

    // The formats keep their registry numbers; the named one gets its own tables and picture
    // list, and the numbering goes on after the copied rows.
    QSqlQuery formats = target.exec("SELECT Number, Name FROM arfrm ORDER BY Number");
    QStringList names;
    while (formats.next())
        names << formats.value(0).toString() + " " + formats.value(1).toString();
    EXPECT_EQ(names, QStringList({"1 Default", "2 Monthly"}));
    for (const char* t :
         {"arecfrm_2", "arecfrm1_2", "arecfrm2_2", "fa2frm_2", "fa2frm1_2", "fa2frm2_2"}) {
        ASSERT_TRUE(target.tableExists(t)) << t;
        EXPECT_EQ(count(target, t), count(source, t)) << t;
    }
    EXPECT_EQ(count(target, "arecfrm_2"), 2);
    EXPECT_EQ(count(target, "fafrm2"), 2);
    // Equal counts would not show rows numbered anew, so the highest index must agree as well.
    EXPECT_EQ(target.scalar("SELECT MAX(Arecfrm_index) FROM arecfrm_2").toInt(),
              source.scalar("SELECT MAX(Arecfrm_index) FROM arecfrm_2").toInt());
    const QString folder2 = companyFolder(inst.dataFolder(), "2");
    QFile copied(layouts::pictureListPath(folder2, layouts::statementLayouts(), 2));
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), QByteArray("pictures"));
    // Numbers 1 and 2 were copied as given values, and in PostgreSQL such inserts do not move a
    // sequence. Unless it is moved on, this insert would get a number already in use instead of 3.
    EXPECT_EQ(target.scalar("INSERT INTO arfrm (Name) VALUES ('Next') RETURNING Number").toInt(),
              3);
    // The same check for factrl. The expected number is read from the source because the target
    // may already contain the new row by then.
    EXPECT_EQ(target
                  .scalar("INSERT INTO factrl (Factrl_Account) VALUES (4200) RETURNING "
                          "Factrl_Inc")
                  .toInt(),
              source.scalar("SELECT MAX(Factrl_Inc) FROM factrl").toInt() + 1);

    // The source company is left as it was.
    EXPECT_EQ(source.scalar("SELECT Ctrl_fa_invoice FROM ctrl").toInt(), 61234);
    EXPECT_EQ(source.scalar("SELECT SUM(Ivinv_on_hand) FROM ivinv").toInt(), 60);
}

// A company of thousands of clients and stock rows (on PostgreSQL their tables' indexes are
// dropped and made again around the copy): every row comes once with its reset, and the new
// company's keys are there again, each refusing a taken code as before.
TEST_F(CompanyCopyTest, ALargeCompanyKeepsItsKeysAndResets) {
    // Makes 6000 clients whose codes run downwards, K9000 for i = 0 to K3001 for i = 5999, so they
    // are not inserted in key order. The credit limit i differs from row to row and checks that
    // values come through the copy.
    source.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 5999) "
                "INSERT INTO cli (Cli_code, Cli_name, Cli_current_bal, Cli_credit_limit, "
                "Cli_nsf_date) SELECT 'K' || CAST(9000 - i AS TEXT), 'Client ' || CAST(i AS "
                "TEXT), 10.25, i, '2026-01-05' FROM n");
    // Makes 4000 products; i = 3 gives line L3 and item P8997, the pair that is tried again at the
    // end.
    source.exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 3999) "
                "INSERT INTO ivprod (Ivprod_line_code, Ivprod_item_code, Ivprod_desc_1) SELECT "
                "'L' || CAST(i % 7 AS TEXT), 'P' || CAST(9000 - i AS TEXT), 'Part' FROM n");
    // Three stores for each new product, 12000 rows. The LIKE leaves out the AAA product, whose
    // three store rows are there already and would clash with the key.
    source.exec("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store, Ivinv_min, "
                "Ivinv_on_hand, Ivinv_qty1) SELECT Ivprod_line_code, Ivprod_item_code, s.n, 2, "
                "7, 7 FROM ivprod CROSS JOIN (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT "
                "3) s WHERE Ivprod_line_code LIKE 'L%'");
    const QStringList keys = {"cli_k1", "ivprod_k1", "ivprod_k2", "ivprod_k3", "ivinv_k1"};
    const auto indexes = [&](Connection& c) {
        QStringList found;
        for (const QString& k : keys)
            if (c.scalar(c.engine() == Engine::SQLite
                             ? "SELECT name FROM sqlite_master WHERE type = 'index' AND name = ?"
                             : "SELECT indexname FROM pg_indexes WHERE schemaname = "
                               "current_schema() AND indexname = ?",
                         {k})
                    .isValid())
                found << k;
        return found;
    };

    Connection target(inst.companyConnection(2));
    copyCompanyData(target, 2, everything(), place);
    for (const char* t : {"cli", "ivprod", "ivinv"})
        EXPECT_EQ(count(target, t), count(source, t)) << t;
    EXPECT_EQ(count(target, "ivinv"), 12003);
    EXPECT_EQ(target.scalar("SELECT COUNT(*) FROM cli WHERE Cli_current_bal <> 0 OR "
                            "Cli_nsf_date IS NOT NULL")
                  .toInt(),
              0);
    EXPECT_EQ(target.scalar("SELECT SUM(Cli_credit_limit) FROM cli").toLongLong(),
              source.scalar("SELECT SUM(Cli_credit_limit) FROM cli").toLongLong());
    EXPECT_EQ(target.scalar("SELECT SUM(Ivinv_on_hand + Ivinv_qty1) FROM ivinv").toInt(), 0);
    // 12000 x 2 + 3 x 5 = 24015: the minimum is kept while the quantities beside it go to 0.
    EXPECT_EQ(target.scalar("SELECT SUM(Ivinv_min) FROM ivinv").toInt(),
              source.scalar("SELECT SUM(Ivinv_min) FROM ivinv").toInt());
    EXPECT_EQ(indexes(target), keys);
    // K8999 exists, from i = 1. The lower-case spelling must be refused too, so the key has to
    // ignore case; an index made again without that would let it in.
    EXPECT_THROW(target.exec("INSERT INTO cli (Cli_code) VALUES ('k8999')"), Error);
    EXPECT_THROW(target.exec("INSERT INTO ivinv (Ivinv_Line_Code, Ivinv_item_code, Ivinv_store) "
                             "VALUES ('l3', 'p8997', 1)"),
                 Error);
    // K8000 comes from i = 1000, so the name shows that the row kept its own values and that the
    // search ignores case.
    EXPECT_EQ(target.scalar("SELECT Cli_name FROM cli WHERE Cli_code = 'k8000'").toString(),
              "Client 1000");
}

// Adds company 3 with no box ticked. Its tables then fall into three groups: loaded from the
// default files, left empty, or copied from company 1 whatever the ticks say.
TEST_F(CompanyCopyTest, UntickedKeysLoadDefaultsOrStayEmptyAndTheAccountIsTheSources) {
    Tmcomp_dm dm(inst.systemConnection(), 1);
    // Company 3 is made by the add, with the data of company 1.
    CompanyCopyChoice none;
    // A source is still needed: Comp_Ret_Earn_accnt and the tables without a tick come from it.
    none.source = 1;
    // Clears the 15 flags through their addresses. A flag added to CompanyCopyChoice later would
    // keep its default here until it joins this list.
    for (bool* box :
         {&none.accounts, &none.financialStatements, &none.budgets, &none.clients, &none.salesreps,
          &none.suppliers, &none.products, &none.specialPrices, &none.statementFormat,
          &none.chequeFormat, &none.invoiceFormat, &none.orderFormat, &none.quoteFormat,
          &none.serviceFormat, &none.purchaseOrderFormat})
        *box = false;
    CompanyEntry entry;
    entry.code = 3;
    entry.name = "Copy";
    CompanyCreation how;
    how.programFolder = inst.programFolder();
    how.dataFolder = inst.dataFolder();
    how.creator = "ADMIN";
    how.copy = none;
    dm.addCompany(entry, how);
    // entry does not set this account, so the 3550 must have come from company 1.
    EXPECT_EQ(sys.scalar("SELECT Comp_Ret_Earn_accnt FROM comp WHERE Comp_Code = 3").toInt(), 3550);

    Connection target(inst.companyConnection(3));
    const QString defaults = inst.programFolder() + "/DefaultData/";
    for (const char* t :
         {"glm", "glfs", "glfstag", "arecfrm", "apchqfrm", "fa1frm", "fa2frm", "fa3frm", "fa4frm"})
        EXPECT_EQ(count(target, t), readDataFile(defaults + t).rows.size()) << t;
    EXPECT_GT(count(target, "glm"), 50);
    for (const char* t :
         {"cli", "sup", "faps", "ivprod", "ivinv", "slsm", "budgetd", "budgeth", "cffrm", "cf1frm"})
        EXPECT_EQ(count(target, t), 0) << t;
    for (const char* t : {"ctrl", "PeriodRanges", "Fiscal_year", "taxrates", "factrl", "Periods",
                          "arterms", "ivmag", "ivctrl", "falabs", "ivlabs", "arLabelFormat"})
        EXPECT_EQ(count(target, t), count(source, t)) << t;
    EXPECT_EQ(target.scalar("SELECT Ctrl_fa_invoice FROM ctrl").toInt(), 60000);
}

// The copy is all or nothing: a failure part of the way must take back rows, tables and files, so
// that it can be run again.
TEST_F(CompanyCopyTest, AFailureInTheMiddleLeavesTheNewCompanyAsItWas) {
    Connection target(inst.companyConnection(2));
    {
        // The stock rows come after the chart, clients, suppliers, prices and products.
        test::InjectedInsertFailure failure(target, "ivinv", "Ivinv_store", "3");
        // The insert of the store 3 row is made to fail. The failure lasts until the end of this
        // block, so the second copy below runs without it.
        EXPECT_THROW(copyCompanyData(target, 2, everything(), place), Error);
    }
    for (const QString& table : copiedTables)
        EXPECT_EQ(count(target, table), 0) << table.toStdString();
    EXPECT_FALSE(target.tableExists("arecfrm_2"));
    // A rolled back transaction does not undo a file, so the picture list is checked separately.
    EXPECT_FALSE(QFileInfo::exists(layouts::pictureListPath(companyFolder(inst.dataFolder(), "2"),
                                                            layouts::statementLayouts(), 2)));

    // Once the cause is gone the same copy goes through.
    copyCompanyData(target, 2, everything(), place);
    EXPECT_EQ(count(target, "ivinv"), 3);
    EXPECT_EQ(count(target, "cli"), 2);
}

// Company 7 does not exist and company 2 is the target itself; both must be refused before
// anything is written.
TEST_F(CompanyCopyTest, RefusesAMissingSourceAndResetsOnlyItsTables) {
    Connection target(inst.companyConnection(2));
    CompanyCopyChoice choice = everything();
    choice.source = 7;
    EXPECT_THROW(copyCompanyData(target, 2, choice, place), Error);
    choice.source = 2;
    EXPECT_THROW(copyCompanyData(target, 2, choice, place), Error);
    for (const QString& table : copiedTables)
        EXPECT_EQ(count(target, table), 0) << table.toStdString();

    // Tables without a reset, and the name in any case.
    source.exec("UPDATE slsm SET Slsm_vente_mois = 5");
    // faps has no reset, so the call must leave the 5 alone instead of failing.
    ResetCopiedBalances(source, 1, "faps");
    ResetCopiedBalances(source, 1, "");
    EXPECT_EQ(source.scalar("SELECT Slsm_vente_mois FROM slsm").toInt(), 5);
    ResetCopiedBalances(source, 1, "SLSM");
    EXPECT_EQ(source.scalar("SELECT Slsm_vente_mois FROM slsm").toInt(), 0);
}
