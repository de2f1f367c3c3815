#pragma once

#include "foundation/dialect.h"
#include "remote/remoteserver.h"
#include "remote/remotetables.h"

#include <QString>
#include <atomic>
#include <functional>

namespace orvel {
class Connection;
}

namespace orvel::remote {

// The value a local column gives in the remote copy: text as it stands (null: empty), whole
// numbers and doubles (null: 0), dates (null: 30 December 1899). Bound, never formatted.
QVariant remoteValue(const RemoteColumn& column, const QVariant& local);

// What an upload did, table by table.
struct UploadResult {
    int rows = 0;
    int failed = 0;
    QStringList failures; // "table key: reason", the first few
};

// Fills the mobile copy of company 1 from scratch: drops and creates the ten remote tables,
// then inserts every local row (invoices of type "1" with at least one line, each once).
// A row that cannot be inserted is counted and the upload goes on with the next.
class MobileUpload {
public:
    MobileUpload(Connection& company, RemoteConnection& remote, int customerId)
        : m_company(company), m_remote(remote), m_customerId(customerId) {}

    // The step under way: a label key of the text table ("remote.uploadClients", ...), the
    // rows done and the rows of the step.
    std::function<void(const QString& step, int done, int total)> progress;

    void createTables();
    UploadResult upload();

private:
    void uploadTable(const RemoteTable& table, const QString& where, const QString& step,
                     UploadResult& result);

    Connection& m_company;
    RemoteConnection& m_remote;
    int m_customerId;
};

// One queued change as the replay reads it.
struct QueuedChange {
    qint64 id = 0;
    QString table;
    int action = 0;
    QString key;
};

struct ReplayResult {
    int applied = 0;
    int kept = 0;         // failed or waiting behind a failed row of the same key
    bool reached = false; // the remote server was reached
    bool stopped = false; // a stop was requested before the end
};

// The process lock a replay pass holds for its computer name (see RemoteReplay::pass), and the
// number of a name.
inline constexpr ProcessLockKind RemotePassLockKind{"remotepass", 0x4F525250}; // "ORRP"
int remotePassNumber(const QString& computer);

// One replay pass: the rows this computer queued in RemoteUpd, in the order they were queued,
// brought into the remote copy of company 1. Each applied row is deleted from the queue; a row
// that fails stays and the rows of its key after it wait for a later pass. Connections are the
// pass's own, made from the strings given; it throws nothing. A pass of another program with
// the same computer name under way: this one does nothing (its rows are that pass's).
class RemoteReplay {
public:
    RemoteReplay(RemoteServer server, QString systemConnection, QString companyConnection,
                 QString computer);

    // busy is 1 while the remote and company connections are open; stop is asked between rows.
    ReplayResult pass(std::atomic<int>& busy, const std::function<bool()>& stop = {});

    // Called after each row handled (tests stop the server there).
    std::function<void(const QueuedChange&)> afterRow;
    // The first failure of the last pass (for the error log), empty when none.
    QString lastFailure;

private:
    void apply(const QueuedChange& change, Connection& company, RemoteConnection& remote);

    RemoteServer m_server;
    QString m_system;
    QString m_company;
    QString m_computer;
};

// The mobile login of this installation, kept in the Customer table of the customer database.
// A login another customer uses is refused (the password plays no part: it would tell whose
// password was typed); otherwise this customer's row gets the login and password.
enum class MobileLoginOutcome { Saved, LoginTaken, NoCustomerRow };
MobileLoginOutcome setMobileLogin(RemoteConnection& customers, int customerId, const QString& login,
                                  const QString& password);

} // namespace orvel::remote
