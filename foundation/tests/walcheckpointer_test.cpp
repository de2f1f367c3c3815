#include "foundation/connection.h"
#include "foundation/walcheckpointer.h"
#include "testsupport/testdb.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Pages the log of `file` holds (its header, then frames of a page and a header each).
qint64 logPages(const QString& file) {
    const qint64 size = QFileInfo(file + "-wal").size();
    return size <= 32 ? 0 : (size - 32) / (4096 + 24);
}

// Polls (at most 10 s) until `done` holds.
bool waitFor(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 10000)
            return false;
        QThread::msleep(10);
    }
    return true;
}

class WalCheckpointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (test::onPostgres())
            GTEST_SKIP() << "the log and its checkpoints are SQLite's";
        Connection::createCatalog(server.connectionString());
        Connection c(server.connectionString());
        c.exec("CREATE TABLE walrows (w_id INT, w_count INT, w_data BLOB)");
        c.exec("INSERT INTO walrows VALUES (1, 0, NULL)");
        file = c.scalar("SELECT file FROM pragma_database_list WHERE name = 'main'").toString();
    }
    // One commit of about 50 pages (a 200 KB value rewritten) that counts itself.
    static void commit(Connection& c) {
        c.exec("UPDATE walrows SET w_count = w_count + 1, w_data = randomblob(200000)");
    }
    // Commits until the log has passed the threshold and the thread has copied it.
    int commitUntilCopied(Connection& a, Connection& b) {
        int commits = 0;
        while (logPages(file) < kWalCheckpointPages) {
            commit(++commits % 2 ? a : b);
            if (commits > 4 * kWalCheckpointPages / 50)
                return commits;
        }
        EXPECT_TRUE(waitFor([&] { return walCheckpointerState(file).checkpoints > 0; }));
        return commits;
    }

    test::TestServer server;
    QString file;
};

} // namespace

// Two connections of one file share its one thread; once the thread has copied the log, the
// log stops growing however many pages are committed; the thread ends with the file's last
// connection, and every commit is read back by a fresh connection.
TEST_F(WalCheckpointerTest, TwoConnectionsShareOneThreadAndTheLogStopsGrowing) {
    const int threadsBefore = walCheckpointerThreads();
    int commits = 0;
    {
        Connection a(server.connectionString());
        Connection b(server.connectionString());
        a.open();
        b.open();
        EXPECT_EQ(walCheckpointerState(file).connections, 2);
        EXPECT_FALSE(walCheckpointerState(file).running);
        commits = commitUntilCopied(a, b);
        EXPECT_TRUE(walCheckpointerState(file).running);
        EXPECT_EQ(walCheckpointerThreads(), threadsBefore + 1);

        // Six times the threshold: a log never started over would hold all of it and more.
        // How far below that the log stays depends on how soon the thread is scheduled (a
        // copy under way on a busy machine makes the committing connection's own copy wait
        // for the next commit), so the test holds the start-over, not a size.
        qint64 largest = 0;
        for (int i = 0; i < 6 * kWalCheckpointPages / 50; ++i) {
            commit(++commits % 2 ? a : b);
            largest = std::max(largest, logPages(file));
        }
        EXPECT_LT(largest, qint64(6 * kWalCheckpointPages));
        EXPECT_TRUE(waitFor([&] { return walCheckpointerState(file).checkpoints >= 2; }));
    }
    EXPECT_EQ(walCheckpointerState(file).connections, 0);
    EXPECT_EQ(walCheckpointerThreads(), threadsBefore);
    EXPECT_FALSE(QFileInfo::exists(file + "-wal")) << "the last close copies and removes the log";
    Connection fresh(server.connectionString());
    EXPECT_EQ(fresh.scalar("SELECT w_count FROM walrows").toInt(), commits);
    EXPECT_EQ(fresh.scalar("SELECT length(w_data) FROM walrows").toInt(), 200000);
}

// A connection closed while its file's thread runs (or copies) and opened again gets a new
// thread; what it committed before and after is there.
TEST_F(WalCheckpointerTest, ClosingAndReopeningWhileTheThreadRunsKeepsEveryCommit) {
    Connection c(server.connectionString());
    int commits = commitUntilCopied(c, c);
    commit(c);
    ++commits;
    c.close();
    EXPECT_EQ(walCheckpointerState(file).connections, 0);
    c.open();
    EXPECT_EQ(walCheckpointerState(file).connections, 1);
    commits += commitUntilCopied(c, c);
    Connection reader(server.connectionString());
    EXPECT_EQ(reader.scalar("SELECT w_count FROM walrows").toInt(), commits);
    c.close();
    reader.close();
    Connection fresh(server.connectionString());
    EXPECT_EQ(fresh.scalar("SELECT w_count FROM walrows").toInt(), commits);
}
