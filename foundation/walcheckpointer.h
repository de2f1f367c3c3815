#pragma once

#include <QString>

struct sqlite3;

namespace orvel {

// The log of a SQLite database in WAL mode is copied into the database (checkpointed) once it
// holds this many pages (40 MB of 4 KB pages).
constexpr int kWalCheckpointPages = 10000;
// Past this many pages the committing connection checkpoints itself, as SQLite's automatic
// checkpoint does: the log never grows without bound when the background copy falls behind.
constexpr int kWalForegroundCheckpointPages = 4 * kWalCheckpointPages;

// Moves the checkpoints of the connection h off its committing thread: its automatic
// checkpoint is turned off, and a commit that leaves the log at kWalCheckpointPages or more
// wakes one thread per database file in the process, which runs a passive checkpoint (it never
// waits for or blocks a reader or a writer; a busy log is copied at the next wake) on a
// connection of its own. Once its last copy left at most 1,000 pages behind, the next commit
// copies that rest itself, so that SQLite can start the log over. The thread starts at its first
// wake and ends, closing its connection, when the file's last attached connection closes, and at
// program exit. Commits keep WAL semantics: what a commit returned from is in the log, whichever
// thread copies it. False (and the connection keeps SQLite's own automatic checkpoint) when h has
// no file.
bool attachWalCheckpointer(sqlite3* h);

// What this process holds for one database file (tests).
struct WalCheckpointerState {
    int connections = 0;  // attached connections open on the file
    bool running = false; // its thread started and not yet stopped
    int checkpoints = 0;  // passive checkpoints the thread completed
};
WalCheckpointerState walCheckpointerState(const QString& file);
// Threads of checkpoints running in the process, over all files (tests).
int walCheckpointerThreads();

} // namespace orvel
