#include "forms/datasetbinding.h"
#include "forms/datasetmodel.h"
#include "forms/dbcontrols.h"
#include "platform/messages.h"
#include "testsupport/testdb.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

class DatasetModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        Connection::createCatalog(server.connectionString());
        db.setConnectionString(server.connectionString());
        db.executeBatch("CREATE TABLE cli (Cli_code {{TEXT 10}} NOT NULL PRIMARY KEY, Cli_name "
                        "{{TEXT 40}}, Cli_balance {{MONEY}})");
        for (int i = 1; i <= 5; ++i)
            db.exec("INSERT INTO cli VALUES (?, ?, ?)",
                    {QString("C%1").arg(i), QString("Client %1").arg(i),
                     QVariant::fromValue(Currency::fromUnits(i))});
        ds.setTableName("cli");
        ds.setOrderBy("Cli_code");
        ds.open();
        ds.field("Cli_code").setDisplayLabel("Code");
        ds.field("Cli_name").setDisplayWidth(30);
    }

    test::TestServer server;
    Connection db;
    Dataset ds{db};
};

TEST_F(DatasetModelTest, ShowsTheRowsAndFollowsTheCursorBothWays) {
    DatasetModel model(ds);
    QTableView view;
    model.attach(&view);
    view.resize(600, 300);
    view.show();
    ASSERT_EQ(model.rowCount(), 5);
    ASSERT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Code");
    EXPECT_EQ(model.data(model.index(2, 2)).toString(), "3.00");
    EXPECT_TRUE(model.data(model.index(2, 2), Qt::TextAlignmentRole)
                    .value<Qt::Alignment>()
                    .testFlag(Qt::AlignRight));
    EXPECT_GT(view.columnWidth(1), view.columnWidth(0));

    view.selectionModel()->setCurrentIndex(model.index(3, 1), QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
    EXPECT_EQ(ds.field("Cli_code").asString(), "C4");
    ds.first();
    EXPECT_EQ(view.currentIndex().row(), 0);

    // Only the chosen columns, in the chosen order.
    model.setColumns({"Cli_balance", "Cli_code"});
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.data(model.index(4, 0)).toString(), "5.00");
}

TEST_F(DatasetModelTest, CellsEditThroughTheDatasetAndFollowItsChanges) {
    ScriptedMessagesGuard messages;
    DatasetModel model(ds);
    QTableView view;
    model.attach(&view);
    int beforePost = 0;
    ds.BeforePost = [&](Dataset&) { ++beforePost; };

    EXPECT_TRUE(model.flags(model.index(1, 2)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(model.setData(model.index(1, 2), "12.345"));
    EXPECT_EQ(ds.state(), Dataset::State::Edit);
    EXPECT_EQ(model.data(model.index(1, 2)).toString(), "12.35");
    EXPECT_FALSE(model.setData(model.index(1, 2), "twelve"));
    EXPECT_EQ(messages->shown().size(), 1u);

    // Moving to another row in the grid posts the edited one.
    view.selectionModel()->setCurrentIndex(model.index(4, 0), QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
    EXPECT_EQ(beforePost, 1);
    EXPECT_EQ(Currency::fromVariant(db.scalar("SELECT Cli_balance FROM cli WHERE Cli_code = 'C2'")),
              *Currency::parse("12.345"));

    // Inserted, deleted and refreshed rows reach the grid.
    ds.insert();
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(view.currentIndex().row(), 4);
    ds.cancel();
    EXPECT_EQ(model.rowCount(), 5);
    ds.remove();
    EXPECT_EQ(model.rowCount(), 4);
    db.exec("INSERT INTO cli VALUES ('C0', 'Zero', 0)");
    ds.refresh();
    EXPECT_EQ(model.rowCount(), 5);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Zero");

    // A key refused by the database: the message is shown, the grid stays on the row.
    EXPECT_TRUE(model.setData(model.index(1, 0), "C2"));
    view.selectionModel()->setCurrentIndex(model.index(3, 0), QItemSelectionModel::ClearAndSelect |
                                                                  QItemSelectionModel::Rows);
    EXPECT_EQ(messages->shown().size(), 2u);
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_EQ(view.currentIndex().row(), 1);
    ds.cancel();
}

} // namespace

// A grid over a large table shows the rows read so far and reads on as it is scrolled or the
// cursor moves past them, the model's rows growing with the dataset's.
TEST(DatasetModelLarge, AGridReadsOnAsItScrollsAndAsTheCursorMoves) {
    test::TestServer server;
    Connection::createCatalog(server.connectionString());
    Connection db(server.connectionString());
    db.executeBatch("CREATE TABLE big (Big_id INT NOT NULL PRIMARY KEY, Big_name {{TEXT 20}})");
    {
        Transaction t(db);
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                "INSERT INTO big SELECT i, 'Row ' || CAST(i AS TEXT) FROM n");
        t.commit();
    }
    Dataset ds(db);
    ds.setTableName("big");
    ds.setOrderBy("Big_id");
    ds.open();
    DatasetModel model(ds);
    QTableView view;
    model.attach(&view);
    view.resize(400, 300);
    view.show();
    const int first = model.rowCount();
    EXPECT_EQ(first, ds.fetchedCount());
    EXPECT_LT(first, 5000);
    ASSERT_TRUE(model.canFetchMore(QModelIndex()));

    int inserted = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex&, int from, int to) { inserted += to - from + 1; });
    QCoreApplication::processEvents();
    view.scrollToBottom();
    QCoreApplication::processEvents();
    EXPECT_GT(model.rowCount(), first);
    EXPECT_EQ(model.rowCount(), first + inserted);
    EXPECT_EQ(model.data(model.index(model.rowCount() - 1, 1)).toString(),
              QStringLiteral("Row %1").arg(model.rowCount()));

    ds.last();
    EXPECT_EQ(model.rowCount(), 5000);
    EXPECT_EQ(model.rowCount(), first + inserted);
    EXPECT_EQ(view.currentIndex().row(), 4999);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
}

// A grid translated before its dataset opens shows the translated titles once it opens, and a
// list of titles that does not match the columns changes nothing.
TEST_F(DatasetModelTest, GridTitlesGivenBeforeTheDatasetOpensApplyWhenItDoes) {
    ds.close();
    DatasetBinding binding(ds);
    TVeltranaDBGrid grid;
    grid.SetDataSource(&binding);
    grid.SetTitles({"Code du client", "Nom", "Solde"});
    ds.open();
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), "Code du client");
    EXPECT_EQ(grid.model()->headerData(2, Qt::Horizontal).toString(), "Solde");

    // The fields took the titles as their labels (the messages about them name them so): a
    // second grid of the binding shows them, and a list that does not match changes nothing.
    EXPECT_EQ(ds.field("Cli_name").displayLabel(), "Nom");
    TVeltranaDBGrid other;
    other.SetDataSource(&binding);
    other.SetTitles({"Code", "Name"});
    EXPECT_EQ(other.model()->headerData(1, Qt::Horizontal).toString(), "Nom");
}

// The data grid writes a cell back only when its editor changed it: tabbing over a cell leaves
// the row alone and runs none of the field's rules.
TEST_F(DatasetModelTest, TheGridWritesOnlyACellWhoseEditorChanged) {
    ScriptedMessagesGuard messages;
    DatasetBinding binding(ds);
    TVeltranaDBGrid grid;
    grid.SetDataSource(&binding);
    QStringList written;
    ds.field("Cli_name").OnSetText = [&](Field& f, const QString& text) {
        written << text;
        f.setValue(text);
    };
    grid.show();
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    const QModelIndex name = grid.model()->index(1, 1);
    grid.setCurrentIndex(name);
    grid.edit(name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(ds.state(), Dataset::State::Browse);

    grid.setCurrentIndex(name);
    grid.edit(name);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    QTest::keyClicks(QApplication::focusWidget(), " Inc.");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(written, QStringList{"Client 2 Inc."});
    EXPECT_EQ(ds.field("Cli_name").asString(), "Client 2 Inc.");
    ds.cancel();
}
