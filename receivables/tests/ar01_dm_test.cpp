/*
 * Exercises the client file's data module against test tables: clients are started, copied,
 * edited, saved and deleted, and the outcome is compared with what the database then holds. The
 * usual path is newClient for a valid entry, changes on its dataset, then save, with SQL on the
 * company connection showing what was stored. `dm` and `second` work on the same company through
 * separate connections and locks, so one test can play two users. Where rows are inserted by SQL
 * and then located, the dataset is refreshed in between.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "platform/texts.h"
#include "receivables/ar01_dm.h"
#include "receivables/ar01_rules.h"
#include "receivables/openitems.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/masterfiles.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::receivables;

namespace {

// Company 1 with two salesreps (R2 inactive), its default terms and territories, and the
// session's data module (for the remote-copy queue); two client screens of two sessions.
class ClientFile : public ::testing::Test, public test::TwoWorkstations {
protected:
    void SetUp() override {
        company().exec(
            "INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_inactive) VALUES ('R1', 'Ann', 0)");
        company().exec(
            "INSERT INTO slsm (Slsm_code, Slsm_nom, Slsm_inactive) VALUES ('R2', 'Bob', 1)");
        // The address is set before the modules open. It is where the country and province of a
        // new client come from, Canada and Ontario here.
        test::setCompanyAddress(system, 1, "Canada", "Ontario");
        dm.open(&system, 1);
        second.open(&system, 1);
    }
    void TearDown() override {
        dm.close();
        second.close();
    }

    // A new client that passes every check.
    void newClient(Tar01_dm& d, const QString& code) {
        // A fixed creation date keeps the results independent of the day the tests run. An ASSERT
        // that fails in this helper ends the helper alone, not the test that called it.
        d.startInsert(QDate(2026, 1, 5));
        Dataset& c = d.cli();
        c.setValue("Cli_code", code);
        ASSERT_TRUE(d.newCodeEntered(code));
        c.setValue("Cli_name", "Client " + code);
        c.setValue("Cli_postal_code", "M1A 1A1");
        c.setValue("Cli_salesrep", "R1");
        ASSERT_TRUE(d.setTerms(1));
    }
    // Saves with the country and province the record itself holds. Tests that need another pair,
    // or a code box typed into and not left (the first argument), call d.save directly.
    Tar01_dm::SaveOutcome save(Tar01_dm& d, Ar01Refusal* r = nullptr) {
        return d.save(false, d.cli().field("Cli_country").asString(),
                      d.cli().field("Cli_prov").asString(), r);
    }
    // Counts rows of the remote-copy queue, which is in the system database and not in the
    // company's. The condition is pasted into the SQL as it stands, so text values need their own
    // quotes.
    int queued(const QString& where) {
        return system.scalar("SELECT COUNT(*) FROM RemoteUpd WHERE " + where).toInt();
    }

    Tar01_dm dm{installation.companyConnection(1), locks1, 1, "ADMIN", 1};
    Tar01_dm second{installation.companyConnection(1), locks2, 2, "CLERK", 2};
};

} // namespace

TEST_F(ClientFile, ANewClientTakesTheDefaultsOfTheFile) {
    newClient(dm, "C100");
    Dataset& c = dm.cli();
    EXPECT_EQ(c.field("Cli_salesrep").asString(), "R1");
    EXPECT_EQ(c.field("Cli_terms").asInteger(), 1);
    // Nothing sets the days directly: they belong to terms 1, which newClient chose through
    // setTerms.
    EXPECT_EQ(c.field("Cli_du_days").asInteger(), 30);
    EXPECT_EQ(c.field("Cli_date_created").asDate(), QDate(2026, 1, 5));
    EXPECT_EQ(c.field("Cli_country").asString(), "Canada");
    EXPECT_EQ(c.field("Cli_prov").asString(), "Ontario");
    EXPECT_TRUE(c.field("Cli_tax_fed").asBool());
    EXPECT_TRUE(c.field("Cli_tax_pro").asBool());
    EXPECT_EQ(c.field("Cli_language").asString(), "1");
    ASSERT_EQ(save(dm), Tar01_dm::SaveOutcome::Saved);
    QSqlQuery q =
        company().exec("SELECT Cli_current_bal, Cli_credit_limit, Cli_discount, Cli_Inactive "
                       "FROM cli WHERE Cli_code = 'C100'");
    ASSERT_TRUE(q.next());
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(q.value(i).isNull()) << i;
        EXPECT_EQ(q.value(i).toDouble(), 0.0) << i;
    }
    // A code that exists is not added again: the screen edits the existing client.
    dm.startInsert();
    // The stored code is C100 and the typed one c100: the lookup has to find it in spite of the
    // case.
    EXPECT_FALSE(dm.newCodeEntered("c100"));
    dm.cancelEdit();
}

// A new client starts in the territory of the company's province when the table has it, else
// in the first territory.
TEST_F(ClientFile, ANewClientStartsInTheTerritoryOfTheCompanysProvince) {
    // The default territories are replaced so that the first one is known: AB, which is what a
    // province without a territory must fall back to.
    company().exec("DELETE FROM arterr");
    company().exec("INSERT INTO arterr (Arterr_code, Arterr_desc) VALUES ('AB', 'Alberta'), "
                   "('ON', 'Ontario'), ('QC', 'Quebec')");
    // Québec has to reach QC although the table describes it without the accent. Yukon is in no
    // row of the table, so the first territory, AB, is expected.
    for (const auto& [province, territory] :
         {std::pair{"Ontario", "ON"}, std::pair{"Québec", "QC"}, std::pair{"Yukon", "AB"}}) {
        SCOPED_TRACE(province);
        test::setCompanyAddress(system, 1, "Canada", QString::fromUtf8(province));
        // The module is closed and opened again so that the new company address is the one in
        // force when the entry starts.
        dm.close();
        dm.open(&system, 1);
        dm.startInsert(QDate(2026, 1, 5));
        EXPECT_EQ(dm.cli().field("Cli_terr").asString().trimmed(), territory);
        dm.cancelEdit();
    }
}

TEST_F(ClientFile, PostalCodesAreCheckedForCanadaOnly) {
    struct Case {
        const char* country;
        const char* province;
        const char* postal;
        int line; // -1: a fixed text, -2: accepted
    };
    // The same lower-case code passes for Ontario and fails for Québec, whose codes begin with G,
    // H or J. An empty code is refused for Ontario but accepted abroad, and with no province
    // chosen even "123" passes.
    for (const Case& c :
         {Case{"Canada", "Ontario", "m1a 1a1", -2}, Case{"Canada", "Québec", "m1a 1a1", -1},
          Case{"Canada", "Québec", "h2x 1y4", -2},
          Case{"Canada", "Ontario", "", Ar01Line::PostalCodeEmpty}, Case{"Canada", "", "123", -2},
          Case{"France", "Bretagne", "", -2}, Case{"United States", "Alaska", "", -2}}) {
        SCOPED_TRACE(std::string(c.province) + " " + c.postal);
        newClient(dm, "P1");
        dm.cli().setValue("Cli_postal_code", QString::fromUtf8(c.postal));
        Ar01Refusal r;
        // Country and province are passed directly, as the screen's lists would give them, so the
        // Ontario default in the record does not decide the check.
        const auto outcome =
            dm.save(false, QString::fromUtf8(c.country), QString::fromUtf8(c.province), &r);
        if (c.line == -2) {
            EXPECT_EQ(outcome, Tar01_dm::SaveOutcome::Saved);
            // The stored P1 is removed and the dataset reread; otherwise the next case could not
            // enter P1 as a new code.
            company().exec("DELETE FROM cli");
            dm.cli().refresh();
            continue;
        }
        EXPECT_EQ(outcome, Tar01_dm::SaveOutcome::Refused);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.field, "Cli_postal_code");
        if (c.line == -1) {
            EXPECT_EQ(r.text, "The postal code for Québec should begin with G or H or J");
        }
        dm.cancelEdit();
    }
    // The second argument is the language, 1 for English and 2 for French. The province name is
    // put into the sentence as passed, while its letters depend on the province.
    EXPECT_EQ(postalLetterMessage(QString::fromUtf8("Québec"), 2),
              QString::fromUtf8("Le code postal pour Québec doit débuter par G ou H ou J"));
    EXPECT_EQ(postalLetterMessage("Ontario", 1),
              "The postal code for Ontario should begin with K or L or M or N or P");
    EXPECT_EQ(canadianProvinces().size(), 13);
    EXPECT_EQ(clientCountries().mid(0, 2), (QStringList{"Canada", "United States"}));
}

// Each case takes a valid entry, spoils it and expects the refusal to name the right message and
// field. This guards both the checks themselves and, with the last case, their order.
TEST_F(ClientFile, TheSaveChecksRunInOrder) {
    // OLD is an inactive client to be named as bill-to, and account 1040 becomes an inactive
    // account. Both exist, so their cases get past the unknown-code checks and reach the inactive
    // ones.
    company().exec("INSERT INTO cli (Cli_code, Cli_Inactive) VALUES ('OLD', 1)");
    company().exec("UPDATE glm SET Glm_inactive = 1 WHERE Glm_account = 1040");
    // Terms 0 must exist in the table; without this row the "terms 0" case could be refused as
    // unknown terms instead of TermsZero.
    company().exec(
        "INSERT INTO arterms (Arterms_code, Arterms_desc, Arterms_days) VALUES (0, 'Zero', 0)");
    const QString salesrepInactive = msg("ar01.salesrepInactive", 1);
    const QString clientInactive = msg("ar01.clientInactive", 1);
    const QString accountInactive = msg("ar01.accountInactive", 1);
    // A refusal is expected either as a message line with empty text, or as line -1 with the text
    // itself. The blank code case expects -1 and no text, so there the field alone tells what was
    // refused.
    struct Case {
        const char* what;
        std::function<void(Dataset&)> change;
        int line;
        QString text;
        const char* field;
    };
    const std::vector<Case> cases{
        {"no salesrep",
         [](Dataset& c) { c.setValue("Cli_salesrep", ""); },
         Ar01Line::SalesrepEmpty,
         {},
         "Cli_salesrep"},
        {"unknown salesrep",
         [](Dataset& c) { c.setValue("Cli_salesrep", "ZZ"); },
         Ar01Line::UnknownSalesrep,
         {},
         "Cli_salesrep"},
        {"inactive salesrep", [](Dataset& c) { c.setValue("Cli_salesrep", "R2"); }, -1,
         salesrepInactive, "Cli_salesrep"},
        {"unknown territory",
         [](Dataset& c) { c.setValue("Cli_terr", "QQ"); },
         Ar01Line::UnknownTerritory,
         {},
         "Cli_terr"},
        {"unknown terms",
         [](Dataset& c) { c.setValue("Cli_terms", 77); },
         Ar01Line::UnknownTerms,
         {},
         "Cli_terms"},
        {"unknown bill-to",
         [](Dataset& c) { c.setValue("Cli_charge_to", "NOBODY"); },
         Ar01Line::UnknownBillTo,
         {},
         "Cli_charge_to"},
        {"inactive bill-to", [](Dataset& c) { c.setValue("Cli_charge_to", "OLD"); }, -1,
         clientInactive, "Cli_charge_to"},
        {"terms 0",
         [](Dataset& c) { c.setValue("Cli_terms", 0); },
         Ar01Line::TermsZero,
         {},
         "Cli_terms"},
        {"unknown account",
         [](Dataset& c) { c.setValue("Cli_accnt2", 999999); },
         Ar01Line::UnknownAccount,
         {},
         "Cli_accnt2"},
        {"empty account",
         [](Dataset& c) { c.field("Cli_accnt3").clear(); },
         Ar01Line::UnknownAccount,
         {},
         "Cli_accnt3"},
        {"inactive account", [](Dataset& c) { c.setValue("Cli_accnt1", 1040); }, -1,
         accountInactive, "Cli_accnt1"},
        {"e-mail needed",
         [](Dataset& c) { c.setValue("Cli_email_invoice", true); },
         Ar01Line::EmailRequired,
         {},
         "Cli_email"},
        {"blank code", [](Dataset& c) { c.setValue("Cli_code", " X"); }, -1, {}, "Cli_code"},
        {"e-mail without dot",
         [](Dataset& c) { c.setValue("Cli_email", "a@b"); },
         Ar01Line::EmailInvalid,
         {},
         "Cli_email"},
        // The first failing check wins: the salesrep is checked before the e-mail.
        {"two faults",
         [](Dataset& c) {
             c.setValue("Cli_email", "a@b");
             c.setValue("Cli_salesrep", "");
         },
         Ar01Line::SalesrepEmpty,
         {},
         "Cli_salesrep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh valid V1, so a fault from one case cannot carry over into
        // the next.
        newClient(dm, "V1");
        c.change(dm.cli());
        Ar01Refusal r;
        EXPECT_EQ(save(dm, &r), Tar01_dm::SaveOutcome::Refused);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.field, c.field);
        // The entry stays as typed.
        EXPECT_TRUE(dm.inserting());
        dm.cancelEdit();
    }
    // The one row left is OLD, inserted above: none of the refused saves stored V1.
    EXPECT_EQ(company().scalar("SELECT COUNT(*) FROM cli").toInt(), 1);

    // Accepted: account 0, a negative account (only accounts above 0 are looked up), an
    // address with both "@" and ".".
    newClient(dm, "V2");
    dm.cli().setValue("Cli_accnt2", -5);
    dm.cli().setValue("Cli_email", "a@b.ca");
    dm.cli().setValue("Cli_email_statement", true);
    EXPECT_EQ(save(dm), Tar01_dm::SaveOutcome::Saved);

    // An edited client whose code field was typed into and not left.
    ASSERT_TRUE(dm.locateClient("V2"));
    // startEdit gives back the name of the user holding the lock, or nothing when the edit has
    // begun. ASSERT_FALSE therefore means that the client is now being edited.
    ASSERT_FALSE(dm.startEdit());
    Ar01Refusal r;
    EXPECT_EQ(dm.save(true, "Canada", "Ontario", &r), Tar01_dm::SaveOutcome::Refused);
    EXPECT_EQ(r.line, Ar01Line::UnknownClient);
    dm.cancelEdit();
}

TEST_F(ClientFile, TermsGiveTheirDaysWhenChosenAndWhenSaved) {
    // 915 is not a plain count of days. Counted as days from 20 January 2026 it would end in 2028,
    // whereas dueDate, checked at the end of this test, gives 15 February 2026.
    company().exec(
        "INSERT INTO arterms (Arterms_code, Arterms_desc, Arterms_days) VALUES (9, '15th', 915)");
    newClient(dm, "T1");
    EXPECT_TRUE(dm.setTerms(9));
    EXPECT_EQ(dm.cli().field("Cli_du_days").asInteger(), 915);
    // Terms 55 are not in the table, so setTerms reports failure.
    EXPECT_FALSE(dm.setTerms(55));
    // Writing the fields directly goes round setTerms and leaves terms 9 with a wrong 1 day. The
    // save has to replace it with the 915 of the terms.
    dm.cli().setValue("Cli_terms", 9);
    dm.cli().setValue("Cli_du_days", 1);
    ASSERT_EQ(save(dm), Tar01_dm::SaveOutcome::Saved);
    EXPECT_EQ(company().scalar("SELECT Cli_du_days FROM cli WHERE Cli_code = 'T1'").toInt(), 915);
    EXPECT_EQ(dueDate(QDate(2026, 1, 20), 915), QDate(2026, 2, 15));
}

TEST_F(ClientFile, ListsStoreTheNumberOfTheEntryChosen) {
    // Gaps are left on purpose: of the price lists only 1, 2, 4 and 7 have a name, and empty and
    // NULL names both count as unused. The list then has four entries whose position and number
    // differ.
    company().exec("UPDATE ctrl SET Ctrl_pl_name1 = 'Retail', Ctrl_pl_name2 = 'Dealer', "
                   "Ctrl_pl_name3 = '', Ctrl_pl_name4 = 'Export', Ctrl_pl_name5 = NULL, "
                   "Ctrl_curr1_name = '', Ctrl_curr2_name = 'US dollar', Ctrl_curr3_name = NULL, "
                   "Ctrl_curr4_name = NULL, Ctrl_pmt_name1 = 'Cash', Ctrl_pmt_accnt1 = 1020, "
                   "Ctrl_pmt_name2 = 'Cheque', Ctrl_pmt_accnt2 = 0");
    company().exec("UPDATE ivctrl SET Ivctrl_pl_name6 = NULL, Ivctrl_pl_name7 = 'Staff', "
                   "Ivctrl_pl_name8 = NULL, Ivctrl_pl_name9 = NULL");
    // The names were changed behind an open module, so it is reopened before its lists are read.
    dm.close();
    dm.open(&system, 1);
    const QList<NumberedChoice>& lists = dm.priceLists();
    ASSERT_EQ(lists.size(), 4);
    // Position 2 holds price list 4 and position 3 holds price list 7, as the unnamed ones are
    // skipped.
    EXPECT_EQ(lists[2].text, "Export");
    EXPECT_EQ(lists[2].number, 4);
    EXPECT_EQ(lists[3].number, 7);
    const QList<NumberedChoice> currencies = dm.currencies("Home");
    ASSERT_EQ(currencies.size(), 2);
    // The US dollar keeps its number 2 although the first currency has no name.
    EXPECT_EQ(currencies[1].number, 2);
    // A payment mode needs a name and an account.
    EXPECT_EQ(dm.paymentModes().value(0), "Cash");
    EXPECT_FALSE(dm.paymentModes().contains("Cheque"));

    newClient(dm, "L1");
    dm.cli().setValue("Cli_price_list", lists[2].number);
    dm.cli().setValue("Cli_currency", currencies[1].number);
    ASSERT_EQ(save(dm), Tar01_dm::SaveOutcome::Saved);
    QSqlQuery q =
        company().exec("SELECT Cli_price_list, Cli_currency FROM cli WHERE Cli_code = 'L1'");
    ASSERT_TRUE(q.next());
    // The stored value is the number 4, not the position 2 the entry had in the list.
    EXPECT_EQ(q.value(0).toInt(), 4);
    EXPECT_EQ(q.value(1).toInt(), 2);
}

TEST_F(ClientFile, ACopyKeepsTheTermsButNotTheHistory) {
    // The source has a value in each field the copy must drop (balance, sales, dates) and in those
    // it must keep (average days, highest credit, credit hold), so a field treated the wrong way
    // shows.
    company().exec(
        "INSERT INTO cli (Cli_code, Cli_name, Cli_salesrep, Cli_terms, Cli_du_days, "
        "Cli_current_bal, "
        "Cli_sales_ytd, Cli_sales_mth, Cli_last_sale, Cli_date_last_sale, Cli_date_last_pmt, "
        "Cli_nsf_date, Cli_date_created, Cli_AvgDaysPay, Cli_MaxCredit, Cli_credit_hold, "
        "Cli_country, "
        "Cli_prov, Cli_postal_code, Cli_accnt1, Cli_accnt2, Cli_accnt3) VALUES ('SRC', 'Source', "
        "'R1', "
        "1, 30, 250, 900, 50, 75, ?, ?, ?, ?, 44, 1200.5, 1, 'Canada', 'Ontario', 'K1A 0B1', 0, 0, "
        "0)",
        {QDate(2025, 5, 1), QDate(2025, 6, 1), QDate(2025, 7, 1), QDate(2020, 1, 1)});
    company().exec("INSERT INTO CliCon (CliCon_Client, CliCon_Name) VALUES ('SRC', 'Pat')");
    // SRC was inserted by SQL, so the dataset is reread before the client can be located.
    dm.cli().refresh();
    ASSERT_TRUE(dm.locateClient("SRC"));
    dm.copyCurrent(QDate(2026, 2, 2));
    Dataset& c = dm.cli();
    EXPECT_TRUE(dm.inserting());
    EXPECT_TRUE(c.field("Cli_code").asString().isEmpty());
    EXPECT_EQ(c.field("Cli_date_created").asDate(), QDate(2026, 2, 2));
    for (const char* date : {"Cli_date_last_sale", "Cli_date_last_pmt", "Cli_nsf_date"})
        EXPECT_TRUE(c.field(date).isNull()) << date;
    for (const char* amount :
         {"Cli_current_bal", "Cli_sales_ytd", "Cli_sales_mth", "Cli_last_sale"})
        EXPECT_TRUE(c.field(amount).asCurrency().isZero()) << amount;
    EXPECT_EQ(c.field("Cli_name").asString(), "Source");
    // Not everything about past behaviour is dropped: the average days to pay, the highest credit
    // and the credit hold come along with the copy.
    EXPECT_EQ(c.field("Cli_AvgDaysPay").asInteger(), 44);
    EXPECT_EQ(c.field("Cli_MaxCredit").asFloat(), 1200.5);
    EXPECT_TRUE(c.field("Cli_credit_hold").asBool());
    EXPECT_TRUE(dm.contacts().isEmpty());
    c.setValue("Cli_code", "DST");
    ASSERT_TRUE(dm.newCodeEntered("DST"));
    ASSERT_EQ(save(dm), Tar01_dm::SaveOutcome::Saved);
    // The source's contact Pat must stay with SRC; the copy is stored without contacts.
    EXPECT_EQ(company().scalar("SELECT COUNT(*) FROM CliCon WHERE CliCon_Client = 'DST'").toInt(),
              0);
    EXPECT_TRUE(Currency::fromVariant(company().scalar("SELECT Cli_current_bal FROM cli WHERE "
                                                       "Cli_code = 'DST'"))
                    .isZero());
}

TEST_F(ClientFile, ContactsAreSavedCancelledAndDeletedWithTheirClient) {
    newClient(dm, "K1");
    dm.contacts() << ClientContact{0, "Pat", "555-1000", "pat@k1.ca", "12", ""};
    ASSERT_EQ(save(dm), Tar01_dm::SaveOutcome::Saved);
    // Counts the stored contacts, as opposed to dm.contacts(), which is the list being edited in
    // memory.
    auto count = [&] {
        return company().scalar("SELECT COUNT(*) FROM CliCon WHERE CliCon_Client = 'K1'").toInt();
    };
    EXPECT_EQ(count(), 1);

    // Contacts added during an edit that is cancelled are gone; the stored ones stay.
    ASSERT_FALSE(dm.startEdit());
    dm.contacts() << ClientContact{0, "Lee", "", "", "", ""};
    // Changing a stored contact as well as adding one shows that cancelling restores the values
    // and not just the length of the list.
    dm.contacts()[0].tel = "changed";
    dm.cancelEdit();
    EXPECT_EQ(count(), 1);
    ASSERT_EQ(dm.contacts().size(), 1);
    EXPECT_EQ(dm.contacts()[0].tel, "555-1000");

    // An edit that is saved adds, changes and removes.
    ASSERT_FALSE(dm.startEdit());
    dm.contacts()[0].tel = "555-2000";
    dm.contacts() << ClientContact{0, "Lee", "", "", "", ""};
    ASSERT_EQ(save(dm), Tar01_dm::SaveOutcome::Saved);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(
        company().scalar("SELECT CliCon_Tel FROM CliCon WHERE CliCon_Name = 'Pat'").toString(),
        "555-2000");
    ASSERT_FALSE(dm.startEdit());
    // Taking an entry out of the list is all a removal needs: the save deletes the stored contact
    // that is no longer there.
    dm.contacts().removeFirst();
    ASSERT_EQ(save(dm), Tar01_dm::SaveOutcome::Saved);
    EXPECT_EQ(count(), 1);

    // Deleting the client deletes its contacts.
    ASSERT_TRUE(dm.locateClient("K1"));
    EXPECT_EQ(dm.deleteCurrent(), Tar01_dm::DeleteOutcome::Deleted);
    EXPECT_EQ(count(), 0);
}

TEST_F(ClientFile, ClientsWithItemsOrLockedElsewhereAreNotDeleted) {
    for (const char* code : {"OPEN", "HIST", "FREE"})
        company().exec("INSERT INTO cli (Cli_code, Cli_current_bal) VALUES (?, 0)",
                       {QString::fromLatin1(code)});
    // Balances are 0 for all three clients, so a balance cannot be what blocks the deletion. OPEN
    // has an item in car, even one of amount 0, and HIST has one in carh alone; either is enough.
    company().exec("INSERT INTO car (Car_client, Car_invoice, Car_amount) VALUES ('OPEN', '1', 0)");
    company().exec(
        "INSERT INTO carh (Car_client, Car_invoice, Car_amount) VALUES ('HIST', '1', 5)");
    dm.cli().refresh();
    second.cli().refresh();
    for (const char* code : {"OPEN", "HIST"}) {
        ASSERT_TRUE(dm.locateClient(code));
        EXPECT_EQ(dm.deleteCurrent(), Tar01_dm::DeleteOutcome::HasItems) << code;
    }
    ASSERT_TRUE(second.locateClient("FREE"));
    // The second user's edit holds the lock on FREE until cancelEdit below. Meanwhile the first
    // user can neither delete nor edit it, and both attempts name CLERK.
    ASSERT_FALSE(second.startEdit());
    ASSERT_TRUE(dm.locateClient("FREE"));
    QString holder;
    EXPECT_EQ(dm.deleteCurrent(&holder), Tar01_dm::DeleteOutcome::Locked);
    EXPECT_EQ(holder, "CLERK");
    EXPECT_EQ(dm.startEdit(), std::optional<QString>("CLERK"));
    second.cancelEdit();
    EXPECT_EQ(dm.deleteCurrent(), Tar01_dm::DeleteOutcome::Deleted);
    // OPEN and HIST remain; FREE went once its lock was released.
    EXPECT_EQ(company().scalar("SELECT COUNT(*) FROM cli").toInt(), 2);
}

TEST_F(ClientFile, SavesAndDeletesQueueTheClientForTheRemoteCopyOfCompanyOne) {
    module.RemoteCopyOn = true;
    newClient(dm, "Q1");
    ASSERT_EQ(save(dm), Tar01_dm::SaveOutcome::Saved);
    ASSERT_FALSE(dm.startEdit());
    dm.cli().setValue("Cli_name", "Changed");
    ASSERT_EQ(save(dm), Tar01_dm::SaveOutcome::Saved);
    EXPECT_EQ(dm.deleteCurrent(), Tar01_dm::DeleteOutcome::Deleted);
    QSqlQuery q =
        system.exec("SELECT Action FROM RemoteUpd WHERE TableName = 'cli' AND keyvalue = 'Q1'");
    QList<int> actions;
    while (q.next())
        actions << q.value(0).toInt();
    // The query sets no order, so the actions are sorted before comparing. The add, the edit and
    // the delete must each have queued one row, with three different action numbers.
    std::sort(actions.begin(), actions.end());
    EXPECT_EQ(actions, (QList<int>{0, 1, 2}));

    // A refused save queues nothing.
    newClient(dm, "Q2");
    dm.cli().setValue("Cli_salesrep", "");
    EXPECT_EQ(save(dm), Tar01_dm::SaveOutcome::Refused);
    dm.cancelEdit();
    EXPECT_EQ(queued("keyvalue = 'Q2'"), 0);

    // Another company open: nothing is queued.
    module.Database1.close();
    // The session's module is pointed at company 2 while `dm` keeps its own connection to company
    // 1. The queue therefore depends on the company the session has open, not on where the client
    // is written.
    module.Database1.setConnectionString(companyConnectionString(module.systemConnection(), "2"));
    newClient(dm, "Q3");
    ASSERT_EQ(save(dm), Tar01_dm::SaveOutcome::Saved);
    EXPECT_EQ(dm.deleteCurrent(), Tar01_dm::DeleteOutcome::Deleted);
    EXPECT_EQ(queued("keyvalue = 'Q3'"), 0);
}

TEST_F(ClientFile, TwoWorkstationsAddingOneCodeGetOneClient) {
    module.RemoteCopyOn = true;
    newClient(dm, "C900");
    // Both entries pass the code check because C900 is not stored yet. The clash can be found only
    // when the second one is saved.
    newClient(second, "C900");
    second.cli().setValue("Cli_name", "Typed on the second workstation");
    second.contacts() << ClientContact{0, "Kim", "", "", "", ""};
    EXPECT_EQ(save(dm), Tar01_dm::SaveOutcome::Saved);
    EXPECT_EQ(save(second), Tar01_dm::SaveOutcome::CodeTaken);
    EXPECT_EQ(company().scalar("SELECT COUNT(*) FROM cli WHERE Cli_code = 'C900'").toInt(), 1);
    // Kim was entered with the refused client, so a contact left here would mean that the save had
    // been undone only in part.
    EXPECT_EQ(company().scalar("SELECT COUNT(*) FROM CliCon").toInt(), 0);
    // The refused save's remote-copy row went with it.
    EXPECT_EQ(queued("keyvalue = 'C900'"), 1);
    // The second entry is kept as typed, to be saved under another code.
    EXPECT_TRUE(second.inserting());
    EXPECT_EQ(second.cli().field("Cli_name").asString(), "Typed on the second workstation");
    ASSERT_EQ(second.contacts().size(), 1);
    // A new code is all the kept entry needs: the second save stores the client together with the
    // contact typed before the refusal.
    second.cli().setValue("Cli_code", "C901");
    EXPECT_EQ(save(second), Tar01_dm::SaveOutcome::Saved);
    EXPECT_EQ(company().scalar("SELECT COUNT(*) FROM CliCon WHERE CliCon_Client = 'C901'").toInt(),
              1);
}

TEST_F(ClientFile, AClientShownIsReadAgainWithOtherUsersChanges) {
    newClient(dm, "A1");
    ASSERT_EQ(save(dm), Tar01_dm::SaveOutcome::Saved);
    // The posting is done as the other user, with the second workstation's locks. prepare is
    // called for the client before each post.
    OpenItemWriter writer(company(), locks2, "CLERK", 1);
    writer.prepare("A1");
    OpenItem sale;
    sale.client = "A1";
    sale.invoice = "9";
    sale.date = QDate(2026, 1, 1);
    sale.amount = *Currency::parse("12.34");
    writer.post({sale});
    dm.rereadCurrent();
    EXPECT_EQ(dm.cli().field("Cli_current_bal").asCurrency(), *Currency::parse("12.34"));
    // A posting while the screen shows the client; an edit saved afterwards writes what was
    // changed, never the balance it read earlier.
    sale.invoice = "10";
    sale.amount = *Currency::parse("5.00");
    writer.prepare("A1");
    writer.post({sale});
    ASSERT_FALSE(dm.startEdit());
    dm.cli().setValue("Cli_name", "Renamed");
    ASSERT_EQ(save(dm), Tar01_dm::SaveOutcome::Saved);
    // 12.34 + 5.00 = 17.34. Had the edit written back the balance reread before the second
    // posting, 12.34 would be stored and the 5.00 lost.
    EXPECT_EQ(Currency::fromVariant(
                  company().scalar("SELECT Cli_current_bal FROM cli WHERE Cli_code = 'A1'")),
              *Currency::parse("17.34"));
    EXPECT_TRUE(test::checkReceivableInvariants(company()));
}
