/*
 * Tests the data module behind service invoices directly, without its screen, on a company
 * database written by the fixture. A test starts an invoice, takes a client and types lines, and
 * the header totals follow as amounts, tax flags and deletions change. Accepting has a fixed
 * order: reconcileTaxes settles the rounding, proposedPayments spreads the total, setPayments
 * stores the spread, and save numbers and writes the invoice. The module works on a current line,
 * so a helper that moves it decides which line the next call changes.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "invoicing/fa020_dm.h"
#include "invoicing/tests/invoicecompany.h"
#include "platform/error.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/masterfiles.h"
#include "testsupport/values.h"

#include <gtest/gtest.h>
#include <memory>

using namespace orvel;
using namespace orvel::invoicing;
using test::money;

namespace {

// A Canadian company (GST 5 %, Québec 9.975 %) with client C1 (both taxes, ship-to in Québec,
// 30 days), C2 charged to C1, and the service invoice data modules of two sessions.
class ServiceInvoiceEntry : public ::testing::Test {
protected:
    // The tests compute with these figures, among them the 900 already used of a credit limit of
    // 1000. Cli_tax_pro is 0 for C1, so new lines start with their second tax off.
    void SetUp() override {
        db.exec("UPDATE ctrl SET Ctrl_TaxSystem = 0, Ctrl_fed_rate = 5, Ctrl_HST_Rate_5 = 0, "
                "Ctrl_pro_rate1 = 9.975, Ctrl_fa_invoice = 0, Ctrl_general_sales_accnt = 4010");
        db.exec("INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_taux1) VALUES ('R1', 'Rep', 2.5)");
        db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_postal_code, Cli_current_bal, "
                "Cli_credit_limit, Cli_currency, Cli_salesrep, Cli_tax_fed, Cli_tax_pro, "
                "Cli_du_days, Cli_terms, Cli_AphaKey) VALUES ('C1', 'Client One', 'H2X 1Y4', "
                "900, 1000, 0, 'R1', 1, 0, 30, 0, 'ONE')");
        db.exec("INSERT INTO cli (Cli_code, Cli_name, Cli_postal_code, Cli_current_bal, "
                "Cli_credit_limit, Cli_currency, Cli_salesrep, Cli_tax_fed, Cli_tax_pro, "
                "Cli_charge_to) VALUES ('C2', 'Branch', 'M5V', 0, 0, 0, '', 0, 0, 'C1')");
        dm = openModule(db, 7);
    }
    void TearDown() override {
        for (auto* m : {dm.get(), other.get()})
            if (m)
                m->close();
    }
    std::unique_ptr<Tfa020_dm> openModule(Connection& c, int session) {
        auto o = test::entryOptions<Tfa020_dm>(installation, session);
        o.lineText = [](Fa020Line line) { return QStringLiteral("line %1").arg(int(line)); };
        return test::openEntryModel<Tfa020_dm>(c, o);
    }
    void startInvoice(Tfa020_dm& m, const char* client = "C1") {
        m.newInvoice();
        m.takeClient(*m.findClient(client));
        m.setDate(QDate(2026, 3, 5));
    }
    // The second tax's flag is written before setAmount, because setting the amount is what works
    // out the line's taxes. Without pst the line keeps the flag the client gave it.
    void typeLine(Tfa020_dm& m, const char* amount, bool pst = true) {
        m.newLine();
        m.setDescription("Repair");
        if (pst) {
            m.lines().field("Fadet_tax2_code").setAsBool(true);
        }
        m.setAmount(money(amount).toDouble());
    }
    Currency header(const char* column) { return dm->header().field(column).asCurrency(); }
    // Leaves the module on the given row, so a following setAmount or setTaxFlag changes that row.
    Currency line(int row, const char* column) {
        dm->lines().setRecNo(row);
        return dm->lines().field(column).asCurrency();
    }

    // Declared first because the connections are built from it. The modules come last and are
    // therefore destroyed before the connections they use.
    test::Installation installation;
    test::CompanyModule shared{installation};
    Connection& db = shared.company();
    Connection otherDb{installation.companyConnection(1)};
    Connection system{installation.systemConnection()};
    RecordLocks locks{system, [](int) { return true; }};
    std::unique_ptr<Tfa020_dm> dm, other;
};

} // namespace

TEST_F(ServiceInvoiceEntry, LinesKeepTheirTaxesAndTheHeaderTotalsInStep) {
    startInvoice(*dm);
    EXPECT_EQ(dm->header().field("Fahdr_slsm").asString(), "R1");
    EXPECT_DOUBLE_EQ(dm->header().field("Fahdr_comm").asFloat(), 2.5);
    EXPECT_EQ(dm->header().field("Fahdr_shp_cp").asString(), "H2X 1Y4");

    dm->newLine();
    EXPECT_TRUE(dm->lines().field("Fadet_tax1_code").asBool());
    EXPECT_FALSE(dm->lines().field("Fadet_tax2_code").asBool());
    EXPECT_EQ(dm->lines().field("Fadet_sales_accnt").asInteger(), 4010);
    dm->lines().cancel();

    typeLine(*dm, "100.00");
    EXPECT_EQ(line(1, "Fadet_tax1"), money("5.00"));
    EXPECT_EQ(line(1, "Fadet_tax2"), money("9.98"));
    typeLine(*dm, "100.00");
    dm->setAmount(150); // the amount changed again on the same line
    EXPECT_EQ(header("Fahdr_total"), money("250.00"));
    EXPECT_EQ(line(2, "Fadet_tax2"), money("14.96"));
    EXPECT_EQ(header("Fahdr_tax1"), money("12.50"));
    EXPECT_EQ(header("Fahdr_tax2"), money("24.94"));
    EXPECT_EQ(header("Fahdr_g_total"), money("287.44"));
    EXPECT_EQ(dm->taxTotal(), money("37.44"));

    // Clearing a flag takes its tax off; an amount of 0 clears the line.
    dm->lines().setRecNo(1);
    // 24.94 less the first line's 9.98 leaves 14.96. Row 1 stays current, so the amount of 0 below
    // clears that same line.
    dm->setTaxFlag(2, false);
    EXPECT_EQ(line(1, "Fadet_tax2"), Currency());
    EXPECT_EQ(header("Fahdr_tax2"), money("14.96"));
    dm->setAmount(0);
    EXPECT_EQ(line(1, "Fadet_total"), Currency());
    EXPECT_EQ(line(1, "Fadet_tax1"), Currency());
    EXPECT_EQ(header("Fahdr_total"), money("150.00"));

    // Deleting the 150.00 line takes off 150.00, 7.50, 14.96 and 172.46.
    dm->lines().setRecNo(2);
    dm->deleteLine();
    EXPECT_EQ(header("Fahdr_total"), Currency());
    EXPECT_EQ(header("Fahdr_tax1"), Currency());
    EXPECT_EQ(header("Fahdr_tax2"), Currency());
    EXPECT_EQ(header("Fahdr_g_total"), Currency());
}

// The callback gets the balance before this invoice, 900, and is called again when a later change
// still passes the limit: 1005.00 and then 1026.00 give two warnings.
TEST_F(ServiceInvoiceEntry, CreditLimitWarnsAndAccountsAreChecked) {
    startInvoice(*dm);
    QList<Currency> warnings;
    dm->onCreditLimit = [&](Currency balance) { warnings << balance; };
    typeLine(*dm, "50.00", false); // 900 + 52.50
    EXPECT_TRUE(warnings.isEmpty());
    dm->setAmount(100); // 900 + 105.00 passes 1000
    dm->setAmount(120);
    EXPECT_EQ(warnings, (QList<Currency>{money("900"), money("900")}));

    db.exec("UPDATE glm SET Glm_inactive = 1 WHERE Glm_account = 4000");
    try {
        dm->setSalesAccount(9999);
        FAIL() << "an unknown account was accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "line 6");
    }
    EXPECT_THROW(dm->setSalesAccount(4000), Error);
    EXPECT_EQ(dm->lines().field("Fadet_sales_accnt").asInteger(), 4010);
    dm->setSalesAccount(0); // accepted without a check
    dm->setAccountDialogOpen(true);
    dm->setSalesAccount(4000); // the dialog checks by itself
    EXPECT_TRUE(dm->accountExists(4000));
    EXPECT_FALSE(dm->accountExists(0));
    dm->setAccountDialogOpen(false);
}

// chargeTo replaces the billed client and brings its sales rep, while the ship-to name stays the
// branch's and lastClientCode keeps C2.
TEST_F(ServiceInvoiceEntry, ClientsChargeToAndDueDates) {
    dm->newInvoice();
    ASSERT_TRUE(dm->findClient("one")); // by its alpha key
    EXPECT_FALSE(dm->findClient("NOPE"));
    const ServiceClient branch = *dm->findClient("C2");
    dm->takeClient(branch);
    dm->chargeTo(*dm->findClient(branch.chargeTo));
    EXPECT_EQ(dm->header().field("Fahdr_client").asString(), "C1");
    EXPECT_EQ(dm->header().field("Fahdr_shp_nom").asString(), "Branch");
    EXPECT_EQ(dm->header().field("Fahdr_slsm").asString(), "R1");
    EXPECT_EQ(dm->lastClientCode(), "C2");

    // Cli_du_days holds a number of days or, from 900, a day of the following month: 915 on 20
    // December gives 15 January. 930 in January is cut to 28 February, 900 gives the 1st, and 1200
    // or -3 leave the invoice date as the due date.
    struct Case {
        int days;
        QDate date;
        QDate due;
    };
    for (const Case& c : {Case{915, QDate(2026, 12, 20), QDate(2027, 1, 15)},
                          Case{30, QDate(2026, 3, 5), QDate(2026, 4, 4)},
                          Case{1200, QDate(2026, 3, 5), QDate(2026, 3, 5)},
                          Case{-3, QDate(2026, 3, 5), QDate(2026, 3, 5)},
                          Case{930, QDate(2026, 1, 10), QDate(2026, 2, 28)},
                          Case{900, QDate(2026, 1, 10), QDate(2026, 2, 1)}}) {
        SCOPED_TRACE(c.days);
        db.exec("UPDATE cli SET Cli_du_days = ? WHERE Cli_code = 'C1'", {c.days});
        dm->takeClient(*dm->findClient("C1"));
        dm->setDate(c.date);
        dm->setDueDateFromClient();
        EXPECT_EQ(dm->header().field("Fahdr_du_date").asDate(), c.due);
    }
    // Terms of 30 days follow the invoice date.
    db.exec("INSERT INTO arterms (Arterms_code, Arterms_desc, Arterms_days) VALUES (77, 'Net 30', "
            "30)");
    dm->setTerms(77);
    dm->setDate(QDate(2024, 1, 31));
    EXPECT_EQ(dm->header().field("Fahdr_du_date").asDate(), QDate(2024, 3, 1));
}

// The lines' rounded second taxes, 9.98 and 4.99, make 14.97, while 9.975 % of 150.00 is 14.96.
// reconcileTaxes takes the cent off the first line, and it runs before the payments are proposed
// because it changes the total they share out.
TEST_F(ServiceInvoiceEntry, AcceptReconcilesPaysAndSavesWhileAnotherSessionSaves) {
    db.exec("UPDATE cli SET Cli_current_bal = 0");
    startInvoice(*dm);
    typeLine(*dm, "100.00");
    typeLine(*dm, "50.00");
    EXPECT_EQ(header("Fahdr_tax2"), money("14.97"));

    // Another workstation saves an invoice while this one is typed.
    other = openModule(otherDb, 8);
    startInvoice(*other);
    typeLine(*other, "10.00", false);
    other->setPayments(other->proposedPayments());
    // An empty result means the invoice was written. The number is given at the save, so the
    // invoice begun second becomes 1 and the earlier one 2.
    ASSERT_FALSE(other->save({}, &locks));
    EXPECT_EQ(other->savedNumber(), "1");

    dm->reconcileTaxes();
    EXPECT_EQ(line(1, "Fadet_tax2"), money("9.97"));
    EXPECT_EQ(header("Fahdr_g_total"), money("172.46"));
    std::array<Currency, 10> payments = dm->proposedPayments();
    EXPECT_EQ(payments[0], money("172.46")); // mode 1 is on the receivable account
    EXPECT_TRUE(payments[1].isZero());
    // The split must still add up to 172.46. The 100.00 left in the first mode goes to the
    // receivable account, so that is the amount car holds.
    payments[0] = money("100.00");
    payments[1] = money("72.46");
    dm->setPayments(payments);
    EXPECT_EQ(dm->header().field("total").asCurrency(), money("172.46"));
    ASSERT_FALSE(dm->save({}, &locks));
    EXPECT_EQ(dm->savedNumber(), "2");
    EXPECT_EQ(
        Currency::fromVariant(db.scalar("SELECT Car_amount FROM car WHERE Car_invoice = '2'")),
        money("100.00"));
    EXPECT_EQ(db.scalar("SELECT COUNT(*) FROM fadet WHERE Fadet_invoice = '2'").toInt(), 2);
    EXPECT_TRUE(test::checkLedgerInvariants(db));
    EXPECT_TRUE(test::checkReceivableInvariants(db));
}
