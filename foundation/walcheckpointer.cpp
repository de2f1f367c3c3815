#include "foundation/walcheckpointer.h"

#include <QFileInfo>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <sqlite3.h>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace orvel {

namespace {

// The checkpoints of one database file: a thread started at the first wake, with its own
// connection to the file, opened when first needed and closed when the thread ends.
class FileCheckpointer {
public:
    static constexpr int kCatchUpPages = 1000;

    explicit FileCheckpointer(std::string path) : m_path(std::move(path)) {}
    ~FileCheckpointer() { stop(); }

    const std::string& path() const { return m_path; }

    // What a commit that left `pages` pages in the log (at least kWalCheckpointPages) does.
    // The thread copies the log while the committing connections go on writing, so a passive
    // copy never catches up with a busy writer, and SQLite starts the log over only once all of
    // it is copied. When the thread's last copy left at most kCatchUpPages behind, the
    // committing connection copies that rest itself (a short copy), and the next transaction
    // starts the log over. True when the caller is to checkpoint itself.
    bool checkpointHereAfterCommit(int pages) {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return true;
        if (pages < m_lastPages) // the log was started over since
            m_cycle = false;
        m_lastPages = pages;
        if (m_wanted || m_copying)
            return false;
        if (m_cycle && m_copied >= pages - kCatchUpPages) {
            m_cycle = false;
            return true;
        }
        if (!m_thread.joinable()) {
            try {
                m_thread = std::thread([this] { run(); });
            } catch (const std::system_error&) {
                return true;
            }
        }
        if (!m_cycle) {
            m_cycle = true;
            m_copied = 0;
        }
        m_wanted = true;
        m_wakeUp.notify_one();
        return false;
    }

    // Ends the thread (after a checkpoint under way) and closes its connection. Never called
    // on the thread itself.
    void stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            m_wakeUp.notify_one();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

    bool running() {
        std::lock_guard lock(m_mutex);
        return m_thread.joinable() && !m_stopping;
    }
    int checkpoints() const { return m_checkpoints.load(); }

private:
    void run() {
        sqlite3* own = nullptr;
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wakeUp.wait(lock, [this] { return m_stopping || m_wanted; });
            if (m_stopping)
                break;
            m_wanted = false;
            m_copying = true;
            lock.unlock();
            if (!own)
                own = openOwn();
            int log = 0, copied = 0;
            const bool done =
                own && sqlite3_wal_checkpoint_v2(own, "main", SQLITE_CHECKPOINT_PASSIVE, &log,
                                                 &copied) == SQLITE_OK;
            lock.lock();
            m_copying = false;
            if (done) {
                m_copied = copied;
                ++m_checkpoints;
            }
        }
        lock.unlock();
        // The file's last connection of the process closes here: SQLite copies the rest of
        // the log and removes it, as the last of the program's connections did before.
        sqlite3_close(own);
    }

    // A connection that only checkpoints; null when the file cannot be opened (the next wake
    // tries again, and the committing connections checkpoint at the hard limit meanwhile).
    sqlite3* openOwn() const {
        sqlite3* h = nullptr;
        if (sqlite3_open_v2(m_path.c_str(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            sqlite3_close(h);
            return nullptr;
        }
        // A first read opens the log (a connection that never read checkpoints nothing).
        if (sqlite3_exec(h,
                         "PRAGMA synchronous=NORMAL; PRAGMA busy_timeout=1000; "
                         "SELECT count(*) FROM sqlite_schema;",
                         nullptr, nullptr, nullptr) != SQLITE_OK) {
            sqlite3_close(h);
            return nullptr;
        }
        return h;
    }

    const std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_wakeUp;
    bool m_wanted = false; // a copy was asked for
    bool m_stopping = false;
    bool m_copying = false; // the thread is copying
    bool m_cycle = false;   // the log passed the threshold and was not yet started over
    int m_lastPages = 0;    // the log's pages at the last call past the threshold
    int m_copied = 0;       // pages of the log the thread's last copy left in the database
    std::thread m_thread;
    std::atomic<int> m_checkpoints{0};
};

struct FileEntry {
    std::shared_ptr<FileCheckpointer> checkpointer;
    int connections = 0;
};

struct Registry {
    std::mutex mutex;
    std::unordered_map<std::string, FileEntry> byFile;
    bool exiting = false;
};

// Never destroyed: connections may close while the program's statics go.
Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

// Stops every thread at program exit, before the statics they could outlive go.
struct StopAtExit {
    ~StopAtExit() {
        std::vector<std::shared_ptr<FileCheckpointer>> all;
        {
            Registry& r = registry();
            std::lock_guard lock(r.mutex);
            r.exiting = true;
            for (const auto& [path, entry] : r.byFile)
                all.push_back(entry.checkpointer);
        }
        for (const auto& c : all)
            c->stop();
    }
};
StopAtExit stopAtExit;

// What each attached connection holds; given back by SQLite when the connection closes.
struct Attachment {
    std::shared_ptr<FileCheckpointer> checkpointer;
};

void detach(void* p) {
    std::unique_ptr<Attachment> attachment(static_cast<Attachment*>(p));
    std::shared_ptr<FileCheckpointer> last;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        const auto it = r.byFile.find(attachment->checkpointer->path());
        if (it != r.byFile.end() && it->second.checkpointer == attachment->checkpointer &&
            --it->second.connections == 0) {
            last = it->second.checkpointer;
            r.byFile.erase(it);
        }
    }
    if (last)
        last->stop();
}

// Called by SQLite after each commit with the pages the log of `schema` then holds.
int committed(void* p, sqlite3* h, const char* schema, int pages) {
    if (pages < kWalCheckpointPages)
        return SQLITE_OK;
    // An attached database, a log past the hard limit, a short rest left by the thread or a
    // thread that cannot run: the committing connection copies the log itself, as SQLite's
    // automatic checkpoint does.
    if (std::strcmp(schema, "main") != 0 || pages >= kWalForegroundCheckpointPages ||
        static_cast<Attachment*>(p)->checkpointer->checkpointHereAfterCommit(pages))
        sqlite3_wal_checkpoint_v2(h, schema, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return SQLITE_OK;
}

// SQLite's destructor of a function's data runs when the connection closes: an SQL function of
// no use but that destructor tells the file's checkpointer that this connection is gone.
void unused(sqlite3_context* context, int, sqlite3_value**) {
    sqlite3_result_null(context);
}

} // namespace

bool attachWalCheckpointer(sqlite3* h) {
    const char* file = sqlite3_db_filename(h, "main");
    if (!file || !*file)
        return false;
    const std::string path(file);
    auto attachment = std::make_unique<Attachment>();
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        if (r.exiting)
            return false;
        FileEntry& entry = r.byFile[path];
        if (!entry.checkpointer)
            entry.checkpointer = std::make_shared<FileCheckpointer>(path);
        ++entry.connections;
        attachment->checkpointer = entry.checkpointer;
    }
    Attachment* held = attachment.release();
    // On failure SQLite calls detach itself, which gives the attachment back.
    if (sqlite3_create_function_v2(h, "orvel_wal_checkpointer", 0, SQLITE_UTF8, held, unused,
                                   nullptr, nullptr, detach) != SQLITE_OK)
        return false;
    sqlite3_wal_autocheckpoint(h, 0);
    sqlite3_wal_hook(h, committed, held);
    return true;
}

WalCheckpointerState walCheckpointerState(const QString& file) {
    const QString wanted = QFileInfo(file).canonicalFilePath();
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const auto& [path, entry] : r.byFile)
        if (QFileInfo(QString::fromStdString(path)).canonicalFilePath() == wanted)
            return {entry.connections, entry.checkpointer->running(),
                    entry.checkpointer->checkpoints()};
    return {};
}

int walCheckpointerThreads() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    int threads = 0;
    for (const auto& [path, entry] : r.byFile)
        threads += entry.checkpointer->running() ? 1 : 0;
    return threads;
}

} // namespace orvel
