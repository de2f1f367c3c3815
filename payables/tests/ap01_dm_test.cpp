/*
 * Runs the supplier data module, and at the end the territory module, against a company database.
 * Most tests follow one path: startInsert or startEdit, changes to the record in memory, then save
 * or cancelEdit. They then read the tables back by SQL, so that what was stored is checked apart
 * from what the module shows. The fixture opens two supplier modules for two users, which lets one
 * hold a supplier's lock while the other tries to edit or delete it.
 */
#include "foundation/connection.h"
#include "foundation/countries.h"
#include "foundation/datamodules.h"
#include "foundation/locks.h"
#include "foundation/money.h"
#include "payables/ap01_dm.h"
#include "payables/apterr_dm.h"
#include "testsupport/installation.h"
#include "testsupport/masterfiles.h"
#include "platform/texts.h"

#include <QSet>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::payables;

namespace {

// Company 1 (Canada, Ontario) with the session's data module for the remote-copy queue, and
// two supplier screens of two sessions (ADMIN and CLERK).
class SupplierFile : public ::testing::Test, public test::TwoWorkstations {
protected:
    // The modules are opened last, when S1 is already stored. It is the sole supplier, so tests
    // can call startEdit or copyCurrent on it without locating it first.
    void SetUp() override {
        // The order makes the three accounts the lowest numbers of the ledger, the same ones on
        // each run.
        QSqlQuery q = company().exec("SELECT Glm_account FROM glm ORDER BY Glm_account");
        while (q.next() && accounts.size() < 3)
            accounts << q.value(0).toInt();
        // Tests index accounts up to 2, so a ledger with fewer accounts must stop the setup here.
        ASSERT_EQ(accounts.size(), 3);
        test::setCompanyAddress(system, 1, "Canada", "Ontario");
        // The balance of 500 and the purchases of 1200 are the figures that the later balance test
        // counts from.
        company().exec("INSERT INTO sup (Sup_code, Sup_name, Sup_current_bal, Sup_purch_ytd, "
                       "Sup_accnt1, Sup_accnt2, Sup_accnt3, Sup_inactive) "
                       "VALUES ('S1', 'Supplier one', 500, 1200, 0, 0, 0, 0)");
        dm.open(&system, 1);
        second.open(&system, 1);
    }
    // Leaves a valid insert open and unsaved; the caller ends it with save or cancelEdit. The code
    // is set and then announced through newCodeEntered, which must answer true for a code not yet
    // on file.
    void newSupplier(Tap01_dm& d, const QString& code) {
        d.startInsert(QDate(2026, 1, 5));
        d.sup().setValue("Sup_code", code);
        ASSERT_TRUE(d.newCodeEntered(code));
        d.sup().setValue("Sup_name", "Supplier " + code);
    }
    // Counts the stored rows, whereas dm.contacts() is the list being edited in memory; the
    // contact tests depend on that difference.
    int contacts(const QString& code) {
        return company()
            .scalar("SELECT COUNT(*) FROM SupCon WHERE SupCon_Supplier = ?", {code})
            .toInt();
    }
    // The column name is joined into the SQL because a bound parameter can carry a value but not a
    // name. For a supplier that is gone the result is an invalid QVariant, which the delete tests
    // look for.
    QVariant stored(const QString& column, const QString& code = "S1") {
        return company().scalar("SELECT " + column + " FROM sup WHERE Sup_code = ?", {code});
    }

    // The two modules have their own lock objects and users. The second also answers in French, as
    // the account check shows.
    Tap01_dm dm{installation.companyConnection(1), locks1, 1, "ADMIN", 1};
    Tap01_dm second{installation.companyConnection(1), locks2, 2, "CLERK", 2};
    QList<int> accounts;
};

} // namespace

TEST_F(SupplierFile, ANewSupplierTakesTheDefaultsOfTheFileAndTheCompanyAddress) {
    company().exec("UPDATE ctrl SET Ctrl_ApCopies = 3");
    // Closed and opened again so that the module works with the changed number of copies.
    dm.close();
    dm.open(&system, 1);
    newSupplier(dm, "N1");
    Dataset& s = dm.sup();
    EXPECT_EQ(s.field("Sup_country").asString(), "Canada");
    EXPECT_EQ(s.field("Sup_prov").asString(), "Ontario");
    EXPECT_EQ(s.field("Sup_date_created").asDate(), QDate(2026, 1, 5));
    EXPECT_EQ(s.field("Sup_copies").asInteger(), 3);
    ASSERT_EQ(dm.save(false), Tap01_dm::SaveOutcome::Saved);
    QSqlQuery q = company().exec("SELECT Sup_current_bal, Sup_purch_ytd, Sup_credit_limit, "
                                 "Sup_pmt_discount, Sup_inactive, Sup_email_po, Sup_po_req "
                                 "FROM sup WHERE Sup_code = 'N1'");
    ASSERT_TRUE(q.next());
    for (int i = 0; i < 7; ++i) {
        // The null test is needed as well, because a NULL would also convert to 0.0 and pass the
        // next check.
        EXPECT_FALSE(q.value(i).isNull()) << i;
        EXPECT_EQ(q.value(i).toDouble(), 0.0) << i;
    }
    // A code that exists is not added again: the screen edits the existing supplier.
    dm.startInsert();
    EXPECT_FALSE(dm.newCodeEntered("S1"));
    dm.cancelEdit();
    // Canada and the United States stand ahead of the list that then runs from Abkhazia to
    // Zimbabwe.
    EXPECT_EQ(supplierCountries().mid(0, 3), (QStringList{"Canada", "United States", "Abkhazia"}));
    EXPECT_EQ(supplierCountries().last(), "Zimbabwe");
    EXPECT_TRUE(supplierCountries().contains(QString::fromUtf8("Côte d'Ivoire")));
    EXPECT_TRUE(supplierCountries().contains("Bahamas, The"));
    // Each has its French name, and no two are shown alike.
    const QStringList english = msg("place.countries", TextLanguage::English).split('|');
    for (const QString& name : supplierCountries())
        EXPECT_TRUE(english.contains(name)) << name.toStdString();
    const QStringList french = placeNames(supplierCountries(), TextLanguage::French);
    EXPECT_EQ(QSet<QString>(french.begin(), french.end()).size(), supplierCountries().size());
    // The French names keep the order of the English list, so the position of Germany there finds
    // Allemagne here.
    EXPECT_EQ(french.value(supplierCountries().indexOf("Germany")), "Allemagne");
}

TEST_F(SupplierFile, TheSaveChecksRunInOrder) {
    company().exec("UPDATE glm SET Glm_inactive = 1 WHERE Glm_account = ?", {accounts[1]});
    struct Case {
        const char* name;
        std::function<void(Dataset&)> change;
        int line; // -1: a fixed text
        const char* field;
    };
    // Local copies, since a lambda can capture a local variable by value but not a member of the
    // fixture.
    const int inactive = accounts[1];
    const int known = accounts[0];
    const QList<Case> cases{
        {"empty code", [](Dataset& s) { s.setValue("Sup_code", ""); }, -1, "Sup_code"},
        {"unknown account", [](Dataset& s) { s.setValue("Sup_accnt2", 999999); },
         Ap01Line::UnknownAccount, "Sup_accnt2"},
        {"negative account", [](Dataset& s) { s.setValue("Sup_accnt1", -5); },
         Ap01Line::UnknownAccount, "Sup_accnt1"},
        {"inactive account", [inactive](Dataset& s) { s.setValue("Sup_accnt3", inactive); }, -1,
         "Sup_accnt3"},
        {"e-mail orders without address", [](Dataset& s) { s.setValue("Sup_email_po", true); },
         Ap01Line::EmailRequired, "Sup_email"},
    };
    // Each case spoils one thing in an otherwise valid supplier, so the refusal must come from
    // that check. The code C1 can be used again each time because a refused save stores nothing
    // and cancelEdit drops the record; the count afterwards is still 1, for S1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newSupplier(dm, "C1");
        c.change(dm.sup());
        Ap01Refusal r;
        EXPECT_EQ(dm.save(false, &r), Tap01_dm::SaveOutcome::Refused);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.field, c.field);
        if (c.line == -1) {
            EXPECT_FALSE(r.text.isEmpty());
        }
        dm.cancelEdit();
    }
    EXPECT_EQ(company().scalar("SELECT COUNT(*) FROM sup").toInt(), 1);

    // The box checks: empty refused, 0 and a known account accepted.
    EXPECT_EQ(dm.checkAccount(1, "")->line, Ap01Line::UnknownAccount);
    EXPECT_FALSE(dm.checkAccount(1, "0"));
    EXPECT_FALSE(dm.checkAccount(2, QString::number(known)));
    EXPECT_EQ(dm.checkAccount(3, QString::number(inactive))->text, "This account is inactive.");
    EXPECT_EQ(second.checkAccount(3, QString::number(inactive))->text, "Ce compte est inactif.");

    // A typed code still in the box of an edit is refused.
    ASSERT_FALSE(dm.startEdit());
    Ap01Refusal r;
    EXPECT_EQ(dm.save(true, &r), Tap01_dm::SaveOutcome::Refused);
    EXPECT_EQ(r.line, Ap01Line::UnknownSupplier);
    // The refused save left the edit open, so these changes need no second startEdit. With an
    // address given, the e-mail order flag refused above is now accepted.
    dm.sup().setValue("Sup_accnt1", known);
    dm.sup().setValue("Sup_email", "orders@s1.ca");
    dm.sup().setValue("Sup_email_po", true);
    EXPECT_EQ(dm.save(false), Tap01_dm::SaveOutcome::Saved);
    EXPECT_EQ(stored("Sup_accnt1").toInt(), known);
}

TEST_F(SupplierFile, ALockedSupplierIsNeitherEditedNorDeleted) {
    // startEdit returns nothing when the edit began and otherwise the user who holds the lock, so
    // a false result is the success.
    ASSERT_FALSE(second.startEdit());
    EXPECT_EQ(dm.startEdit(), std::optional<QString>("CLERK"));
    EXPECT_FALSE(dm.editing());
    QString holder;
    EXPECT_EQ(dm.deleteCurrent(&holder), Tap01_dm::DeleteOutcome::Locked);
    EXPECT_EQ(holder, "CLERK");
    EXPECT_EQ(company().scalar("SELECT COUNT(*) FROM sup").toInt(), 1);
    // Ending the edit gives up the lock, and the first module can then edit the same supplier.
    second.cancelEdit();
    ASSERT_FALSE(dm.startEdit());
    dm.cancelEdit();
}

TEST_F(SupplierFile, SavesAndDeletesQueueTheSupplierWithTheirChange) {
    module.RemoteCopyOn = true;
    // Lists the actions queued so far for a code: 0 for an added supplier, 1 for a changed one, 2
    // for a deleted one. The queue is read from the system database, not the company's. Sorting
    // makes the comparison independent of row order, and comparing the whole list also shows that
    // a step queued exactly one row.
    auto actions = [&](const QString& code) {
        QSqlQuery q = system.exec(
            "SELECT Action FROM RemoteUpd WHERE TableName = 'sup' AND keyvalue = ?", {code});
        QList<int> out;
        while (q.next())
            out << q.value(0).toInt();
        std::sort(out.begin(), out.end());
        return out;
    };
    newSupplier(dm, "Q1");
    ASSERT_EQ(dm.save(false), Tap01_dm::SaveOutcome::Saved);
    EXPECT_EQ(actions("Q1"), (QList<int>{0}));
    ASSERT_FALSE(dm.startEdit());
    dm.sup().setValue("Sup_name", "Changed");
    ASSERT_EQ(dm.save(false), Tap01_dm::SaveOutcome::Saved);
    EXPECT_EQ(actions("Q1"), (QList<int>{0, 1}));
    // No locate is needed: the supplier just saved is still the current one.
    EXPECT_EQ(dm.deleteCurrent(), Tap01_dm::DeleteOutcome::Deleted);
    EXPECT_EQ(actions("Q1"), (QList<int>{0, 1, 2}));
    EXPECT_FALSE(stored("Sup_code", "Q1").isValid());

    // A refused save queues nothing.
    newSupplier(dm, "Q2");
    dm.sup().setValue("Sup_accnt1", -1);
    EXPECT_EQ(dm.save(false), Tap01_dm::SaveOutcome::Refused);
    dm.cancelEdit();
    EXPECT_TRUE(actions("Q2").isEmpty());
}

TEST_F(SupplierFile, ContactsCommitWithTheSupplierAndACancelDropsThem) {
    company().exec("INSERT INTO SupCon (SupCon_Supplier, SupCon_Name, SupCon_Tel) "
                   "VALUES ('S1', 'Pat', '555-1000')");
    dm.rereadCurrent();
    ASSERT_EQ(dm.contacts().size(), 1);

    ASSERT_FALSE(dm.startEdit());
    // The leading 0 is the contact's inc, the key of a row not yet stored.
    dm.contacts() << Contact{0, "Lee", "555-2000", "", "", ""};
    dm.contacts()[0].tel = "changed";
    // Nothing is written while the user types.
    EXPECT_EQ(contacts("S1"), 1);
    // An open edit must not hold a transaction, since it lasts as long as the user takes.
    EXPECT_FALSE(dm.connection().inTransaction());
    dm.cancelEdit();
    EXPECT_EQ(contacts("S1"), 1);
    EXPECT_EQ(company().scalar("SELECT SupCon_Tel FROM SupCon").toString(), "555-1000");
    // The cancel also restores the list in memory: Lee is gone and Pat has the old number again.
    ASSERT_EQ(dm.contacts().size(), 1);
    EXPECT_EQ(dm.contacts()[0].tel, "555-1000");

    ASSERT_FALSE(dm.startEdit());
    dm.contacts() << Contact{0, "Lee", "555-2000", "lee@s1.ca", "12", ""};
    dm.contacts()[0].tel = "555-3000";
    ASSERT_EQ(dm.save(false), Tap01_dm::SaveOutcome::Saved);
    // Two rows, not three: Pat was updated in place and Lee was added.
    EXPECT_EQ(contacts("S1"), 2);
    EXPECT_EQ(
        company().scalar("SELECT SupCon_Tel FROM SupCon WHERE SupCon_Name = 'Pat'").toString(),
        "555-3000");
    // After the save the new contact carries its stored key in memory too.
    EXPECT_NE(dm.contacts()[1].inc, 0);
}

// The save must not write back the totals as they were when the edit began. The balance goes 500 -
// 100 = 400 in between; storing the record as first read would return it to 500 and lose the
// payment.
TEST_F(SupplierFile, SavingKeepsTheBalanceAPostingMovedDuringTheEdit) {
    ASSERT_FALSE(dm.startEdit());
    dm.sup().setValue("Sup_name", "Renamed");
    // A cheque run does not wait for the lock row.
    Connection cheques(installation.companyConnection(1));
    // A second connection changes the row directly while the edit still holds the lock.
    cheques.open();
    cheques.exec("UPDATE sup SET Sup_current_bal = Sup_current_bal - 100, "
                 "Sup_purch_mth = 40, Sup_last_purch = 40 WHERE Sup_code = 'S1'");
    ASSERT_EQ(dm.save(false), Tap01_dm::SaveOutcome::Saved);
    EXPECT_EQ(stored("Sup_name").toString(), "Renamed");
    EXPECT_EQ(Currency::fromVariant(stored("Sup_current_bal")), Currency::fromUnits(400));
    EXPECT_EQ(Currency::fromVariant(stored("Sup_purch_mth")), Currency::fromUnits(40));
    EXPECT_EQ(Currency::fromVariant(stored("Sup_purch_ytd")), Currency::fromUnits(1200));
    // The record shown now holds the posted balance.
    EXPECT_EQ(dm.sup().field("Sup_current_bal").asCurrency(), Currency::fromUnits(400));
}

// One row in caph is enough to keep a supplier, even with nothing else on file for it. The refusal
// comes before anything is removed, so the contact of HIST is still there.
TEST_F(SupplierFile, OnlyASupplierWithoutItemsIsDeletedAndItsContactsGoWithIt) {
    company().exec("INSERT INTO sup (Sup_code, Sup_name) VALUES ('HIST', 'History only')");
    company().exec("INSERT INTO sup (Sup_code, Sup_name) VALUES ('FREE', 'No items')");
    company().exec("INSERT INTO caph (Cap_supplier, Cap_invoice) VALUES ('HIST', 'I1')");
    for (const char* code : {"HIST", "FREE"})
        company().exec("INSERT INTO SupCon (SupCon_Supplier, SupCon_Name) VALUES (?, 'Pat')",
                       {QString::fromLatin1(code)});
    // The two suppliers were inserted by SQL after the module opened, so the dataset is refreshed
    // before they are located.
    dm.sup().refresh();
    ASSERT_TRUE(dm.locateSupplier("HIST"));
    EXPECT_EQ(dm.deleteCurrent(), Tap01_dm::DeleteOutcome::HasItems);
    EXPECT_EQ(contacts("HIST"), 1);
    ASSERT_TRUE(dm.locateSupplier("FREE"));
    EXPECT_EQ(dm.deleteCurrent(), Tap01_dm::DeleteOutcome::Deleted);
    EXPECT_FALSE(stored("Sup_code", "FREE").isValid());
    EXPECT_EQ(contacts("FREE"), 0);
    EXPECT_TRUE(stored("Sup_code", "HIST").isValid());
}

TEST_F(SupplierFile, ACopyClearsTheCodeDatesAndTotals) {
    company().exec("UPDATE sup SET Sup_date_created = ?, Sup_date_last_purch = ?, "
                   "Sup_date_last_pmt = ?, Sup_last_purch = 75, Sup_purch_mth = 50, "
                   "Sup_du_days = 45, Sup_pmt_discount = 2.5, Sup_terr = 'E1', "
                   "Sup_POFormat = 'Standard' WHERE Sup_code = 'S1'",
                   {QDate(2020, 1, 1), QDate(2025, 6, 1), QDate(2025, 7, 1)});
    company().exec("INSERT INTO SupCon (SupCon_Supplier, SupCon_Name) VALUES ('S1', 'Pat')");
    // copyCurrent opens an insert and stores nothing yet. Terms such as the 45 due days and the
    // 2.5 discount carry over, the creation date is the one passed in, and the code must be typed
    // anew.
    dm.copyCurrent(QDate(2026, 2, 2));
    Dataset& s = dm.sup();
    ASSERT_TRUE(dm.inserting());
    EXPECT_TRUE(s.field("Sup_code").asString().isEmpty());
    EXPECT_EQ(s.field("Sup_date_created").asDate(), QDate(2026, 2, 2));
    // The last purchase and payment dates become null, while the totals below become zero.
    for (const char* date : {"Sup_date_last_purch", "Sup_date_last_pmt"})
        EXPECT_TRUE(s.field(date).isNull()) << date;
    for (const char* amount :
         {"Sup_current_bal", "Sup_last_purch", "Sup_purch_mth", "Sup_purch_ytd"})
        EXPECT_TRUE(s.field(amount).asCurrency().isZero()) << amount;
    EXPECT_EQ(s.field("Sup_name").asString(), "Supplier one");
    EXPECT_EQ(s.field("Sup_du_days").asInteger(), 45);
    EXPECT_EQ(s.field("Sup_pmt_discount").asFloat(), 2.5);
    EXPECT_EQ(s.field("Sup_terr").asString(), "E1");
    // S1 has a contact, yet the copy starts with none, and saving it stores none.
    EXPECT_TRUE(dm.contacts().isEmpty());
    s.setValue("Sup_code", "S2");
    ASSERT_TRUE(dm.newCodeEntered("S2"));
    ASSERT_EQ(dm.save(false), Tap01_dm::SaveOutcome::Saved);
    EXPECT_TRUE(Currency::fromVariant(stored("Sup_current_bal", "S2")).isZero());
    EXPECT_EQ(stored("Sup_date_created", "S2").toDate(), QDate(2026, 2, 2));
    EXPECT_EQ(contacts("S2"), 0);
}

TEST_F(SupplierFile, TheListsOfBanksCurrenciesAndFormats) {
    company().exec("UPDATE ctrl SET Ctrl_bank_accnt1 = ?, Ctrl_bank_accnt2 = 0, "
                   "Ctrl_bank_accnt3 = ?, Ctrl_bank_accnt4 = 0, Ctrl_bank_accnt5 = 0, "
                   "Ctrl_curr1_name = 'US', Ctrl_curr2_name = 'Euro', Ctrl_curr3_name = ' ', "
                   "Ctrl_curr4_name = NULL",
                   {accounts[0], accounts[2]});
    company().exec("INSERT INTO cffrm (Name) VALUES ('Standard')");
    company().exec("INSERT INTO cffrm (Name) VALUES ('Short')");
    dm.close();
    dm.open(&system, 1);
    // Bank accounts set to 0 are left out of the list, so the third one moves up to index 1.
    ASSERT_EQ(dm.banks().size(), 2);
    EXPECT_EQ(dm.banks()[1].number, accounts[2]);
    // Home, US and Euro make three; the blank name and the NULL one give no entry. The number
    // stays that of the currency's place in ctrl, 2 for Euro.
    EXPECT_EQ(dm.currencies("Home").size(), 3);
    EXPECT_EQ(dm.currencies("Home")[2].number, 2);
    // The formats come in the order they were added, not by name.
    EXPECT_EQ(dm.poFormats(), (QStringList{"Standard", "Short"}));
    // A new supplier starts on the first bank; the second entry stores bank account 3.
    newSupplier(dm, "B1");
    EXPECT_EQ(dm.sup().field("Sup_bank_account").asInteger(), accounts[0]);
    dm.sup().setValue("Sup_bank_account", dm.banks()[1].number);
    ASSERT_EQ(dm.save(false), Tap01_dm::SaveOutcome::Saved);
    EXPECT_EQ(stored("Sup_bank_account", "B1").toInt(), accounts[2]);
}

TEST_F(SupplierFile, TerritoriesAreAddedEditedAndDeletedAsTyped) {
    Tapterr_dm terr(installation.companyConnection(1));
    terr.open();
    // Taken before the first insert, so that the equal count at the end shows that Z9 was added
    // once and then removed.
    const int before = company().scalar("SELECT COUNT(*) FROM apterr").toInt();
    terr.startInsert();
    terr.table().setValue("Apterr_code", "Z9");
    terr.table().setValue("Apterr_desc", "North");
    terr.save();
    // Adding an existing code edits that territory instead.
    terr.startInsert();
    // True means the insert was dropped for an edit of the existing territory. For an unknown code
    // such as Z8 the answer is false.
    EXPECT_TRUE(terr.switchToExisting("Z9"));
    EXPECT_FALSE(terr.inserting());
    EXPECT_EQ(terr.table().field("Apterr_desc").asString(), "North");
    terr.table().setValue("Apterr_desc", "Northern");
    terr.save();
    terr.startInsert();
    EXPECT_FALSE(terr.switchToExisting("Z8"));
    terr.cancelEdit();
    // A territory still named by a supplier is deleted; the supplier keeps the code.
    company().exec("UPDATE sup SET Sup_terr = 'Z9'");
    ASSERT_TRUE(terr.table().locate("Apterr_code", "Z9"));
    // Unlike a supplier with items, a territory in use is not protected from deletion.
    terr.deleteCurrent();
    EXPECT_EQ(company().scalar("SELECT COUNT(*) FROM apterr").toInt(), before);
    EXPECT_EQ(stored("Sup_terr").toString(), "Z9");
    terr.close();
}
