/*
 * Checks a DatasetBinding against a real database. CustomerWindow ties two boxes, a navigator and
 * a grid to a Dataset on the table cust: typed text goes through the binding into the current
 * record and reaches the table when the navigator posts it. Each test starts with the customers
 * AB10 and CD20 and reads the stored result back with SQL, so a value that got no further than the
 * dataset would be noticed.
 */
#include "forms/datasetbinding.h"
#include "forms/dbcontrols.h"
#include "forms/tests/formstestutil.h"
#include "forms/tests/recordwindow.h"
#include "forms/veltmain.h"
#include "foundation/connection.h"
#include "foundation/dataset.h"
#include "platform/messages.h"
#include "testsupport/testdb.h"

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// A customer screen on a real dataset: code and balance.
class CustomerWindow : public test::RecordWindow {
public:
    explicit CustomerWindow(Dataset& ds) : RecordWindow("tt03_frm"), binding(ds) {
        // The mask takes two letters, raised to upper case, and two digits, so typing ef30 gives
        // EF30.
        binding.setEditMask("code", ">LL00;0;_");
        binding.setMoneyRange("balance", -1000, 1000);
        bind(binding, "code", "balance");
    }
    DatasetBinding binding;
    // References to the base class's pointers, not copies, so they also show what is assigned to
    // first and second after this member was initialised.
    TVeltranaDBEdit*& code = first;
    TVeltranaDBEdit*& balance = second;
};

class DatasetBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Connection::createCatalog(server.connectionString("Vorn1"));
        db = std::make_unique<Connection>(server.connectionString("Vorn1"));
        db->exec("CREATE TABLE cust (code VARCHAR(10) NOT NULL PRIMARY KEY, "
                 "balance NUMERIC(19,4))");
        db->exec("INSERT INTO cust VALUES (?, ?)", {"AB10", 12.5});
        db->exec("INSERT INTO cust VALUES (?, ?)", {"CD20", 0});
        ds = std::make_unique<Dataset>(*db);
        ds->setTableName("cust");
        ds->setOrderBy("code");
        // The field type is declared before open, so that the NUMERIC column is treated as money
        // from the first record on.
        ds->declareField("balance", FieldType::Money);
        ds->open();
    }
    Currency stored(const QString& code) {
        return Currency::fromVariant(db->scalar("SELECT balance FROM cust WHERE code = ?", {code}));
    }
    // Members are destroyed in reverse order: the dataset goes before its connection, and the
    // connection before the server.
    test::SessionFixture session;
    test::TestServer server;
    std::unique_ptr<Connection> db;
    std::unique_ptr<Dataset> ds;
};

} // namespace

TEST_F(DatasetBindingTest, TypedRecordIsPostedThroughTheNavigator) {
    CustomerWindow w(*ds);
    test::CapturedExceptions errors;
    ASSERT_TRUE(test::showActive(&w));
    EXPECT_EQ(w.code->Text(), "AB10");
    w.DBNavigator1->BtnClick(TDBNavigator::nbInsert);
    w.code->setFocus();
    QTest::keyClicks(w.code, "ef30");
    EXPECT_EQ(w.code->Text(), "EF30");
    QTest::keyClick(w.code, Qt::Key_Return);
    // Enter has already put the code into the record, although nothing has been posted yet.
    EXPECT_EQ(ds->value("code").toString(), "EF30");
    EXPECT_EQ(QApplication::focusWidget(), w.balance);
    QTest::keyClicks(w.balance, "10.625-");
    QTest::keyClick(w.balance, Qt::Key_Return);
    w.DBNavigator1->BtnClick(TDBNavigator::nbPost);
    EXPECT_EQ(errors.count(), 0) << errors.messages.join("; ").toStdString();
    // The trailing minus makes the amount negative, and with two decimals kept 10.625 is stored as
    // 10.62, not 10.63.
    EXPECT_EQ(stored("EF30"), Currency::parse("-10.62"));
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM cust").toInt(), 3);
    EXPECT_EQ(w.grid->model()->rowCount(), 3);
}

TEST_F(DatasetBindingTest, RefusedPostCancelledDeleteAndAnOutOfRangeAmountChangeNothing) {
    CustomerWindow w(*ds);
    ScriptedMessagesGuard messages;
    // Just the post is refused; edit, cancel and delete still go through.
    w.DBNavigator1->VeltranaBeforeAction = [](TDBNavigator*, TDBNavigator::TNavigateBtn b,
                                              bool& allow) { allow = b != TDBNavigator::nbPost; };
    w.DBNavigator1->BtnClick(TDBNavigator::nbEdit);
    w.binding.setText("balance", "99");
    w.DBNavigator1->BtnClick(TDBNavigator::nbPost);
    // A refused post keeps the record in edit with its 99, while the table still holds 12.5.
    EXPECT_EQ(ds->state(), Dataset::State::Edit);
    EXPECT_EQ(stored("AB10"), Currency::parse("12.5"));
    // 1000.004 would be 1000.00 at two decimals, yet it must be refused, so the limit applies to
    // the amount as typed.
    EXPECT_THROW(w.binding.setText("balance", "1000.004"), Error);
    // Drops the 99 and ends the edit, so that the delete below starts from an unchanged record.
    w.DBNavigator1->BtnClick(TDBNavigator::nbCancel);

    // Queued before the delete, which asks for confirmation; with Cancel as the answer both rows
    // stay.
    messages->reply(QMessageBox::Cancel);
    w.DBNavigator1->BtnClick(TDBNavigator::nbDelete);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM cust").toInt(), 2);
}
