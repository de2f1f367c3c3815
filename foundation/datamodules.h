#pragma once

#include "foundation/connection.h"
#include "foundation/locks.h"

#include <memory>

namespace orvel {

// The shared data module of the session: the connections to the open company (Database1),
// the system database (Database2) and the language database (Languages_db). Created once at
// start-up, usable without any screen.
class TCo_DataModule {
public:
    TCo_DataModule() = default;
    TCo_DataModule(const TCo_DataModule&) = delete;
    TCo_DataModule& operator=(const TCo_DataModule&) = delete;

    Connection Database1;
    Connection Database2;
    Connection Languages_db;

    // Points the three connections at an installation (the system connection string).
    void setSystemConnection(const QString& systemString);
    // Re-points Database1 at company n of the installation and connects it.
    void openCompany(const QString& company);
    const QString& systemConnection() const { return m_system; }

    // The record locks of the installation, on Database2.
    RecordLocks& recordLocks();

    // Remote copy is switched on for this installation (the main window's RemoteCopyOn):
    // changes of company 1 are then queued for the remote database.
    bool RemoteCopyOn = false;

private:
    QString m_system;
    std::unique_ptr<RecordLocks> m_locks;
};

// The users data module: the users, their rights per company and the language list, all on
// the system database. Its tables are opened by the shell at first activation.
class TUserDataModule {
public:
    explicit TUserDataModule(TCo_DataModule& co) : m_co(co) {}
    TUserDataModule(const TUserDataModule&) = delete;
    TUserDataModule& operator=(const TUserDataModule&) = delete;
    Connection& connection() { return m_co.Database2; }

private:
    TCo_DataModule& m_co;
};

// The process-wide instances, created by the program's start-up in its fixed order.
extern TCo_DataModule* Co_DataModule;
extern TUserDataModule* UserDataModule;

// The connection string of the company the session has open (ModuleLink.comp), for a module
// screen that opens its own connection; an error when the session's data module is not made.
QString openCompanyConnectionString();
// The connection string of the session's system database, likewise.
QString sessionSystemConnectionString();
// The record locks of the session's data module, for a module screen's postings; an error when
// the session's data module is not made.
RecordLocks& sessionRecordLocks();

} // namespace orvel
