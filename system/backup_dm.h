#pragma once

#include "foundation/connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

namespace orvel {

// The kind of a backup file, from the first four letters of its name.
enum class BackupKind { None, Main, Languages, Data };

// One backup file of the backup folder.
struct BackupFile {
    QDate date;   // the date it was last written
    QString file; // its name, without folder
    BackupKind kind = BackupKind::None;
    int company = 0; // for a company backup
    QString companyName;
};

// The suffix of the files of one backup day: the year, "-" and the day of the year.
QString backupSuffix(const QDate& day);
// The kind and company number of a file name; BackupKind::None for a file that is not a
// backup (or a company backup whose name carries no company number).
BackupKind backupKindOf(const QString& fileName, int* company = nullptr);

// The backup screen's work: full backups of every database of the installation into one
// folder, the list of the backups of a folder, and the restore of one database.
class TBackup_dm {
public:
    // Runs one step of the engine: the copy of a database to or from a file, or the check of
    // a file. Such a step opens handles of its own and touches no connection of the session,
    // so a screen may run it away from the window's thread. By default it runs at once.
    using StepRunner = std::function<void(const std::function<void()>& step)>;

    TBackup_dm(const QString& systemConnection, int language);
    Connection& system() { return m_system; }
    void setStepRunner(StepRunner runner) { m_run = std::move(runner); }
    const StepRunner& stepRunner() const { return m_run; }

    // Writes Main<suffix>.bak, Languages<suffix>.bak and Data<n>-<suffix>.bak for each
    // company of comp, in that order (a later backup of the same day adds "-2", "-3"... to
    // the suffix and replaces no file); status (when given) receives the text of each step and
    // advance the number of databases done out of the total. A failing step ends the backup
    // with orvel::Error; the files written before it stay.
    void backupAll(const QString& folder, const QDate& day,
                   const std::function<void(const QString&)>& status = {},
                   const std::function<void(int done, int total)>& advance = {});

    // The backup files of a folder, newest backup first, also written to the scratch table
    // BackupList.
    QList<BackupFile> listBackups(const QString& folder);

    // Restores the database a backup file is of. Refused while a session other than
    // ownSession runs; the file is checked before anything is replaced. The caller closes its
    // own connections to that database in beforeReplace, which runs once every check has
    // passed, and ends the program afterwards.
    void restore(const QString& path, int ownSession,
                 const std::function<void()>& beforeReplace = {});

private:
    QString connectionOf(BackupKind kind, int company) const;

    Connection m_system;
    int m_language;
    StepRunner m_run;
};

} // namespace orvel
