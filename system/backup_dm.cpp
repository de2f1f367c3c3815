#include "system/backup_dm.h"

#include "foundation/connectionstring.h"
#include "foundation/dialect.h"
#include "foundation/sessionlock.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "system/usersecurity.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>
#include <tuple>

namespace orvel {

QString backupSuffix(const QDate& day) {
    return QStringLiteral("%1-%2").arg(day.year()).arg(day.dayOfYear());
}

BackupKind backupKindOf(const QString& fileName, int* company) {
    const QString head = fileName.left(4).toUpper();
    if (company)
        *company = 0;
    if (head == QLatin1String("MAIN"))
        return BackupKind::Main;
    if (head == QLatin1String("LANG"))
        return BackupKind::Languages;
    if (head != QLatin1String("DATA"))
        return BackupKind::None;
    // The company number runs from the fifth character to the first "-" (or to the
    // extension when there is no "-").
    QString rest = fileName.mid(4);
    const qsizetype dash = rest.indexOf(QLatin1Char('-'));
    rest = dash >= 0 ? rest.left(dash) : QFileInfo(rest).completeBaseName();
    bool ok = false;
    const int n = rest.toInt(&ok);
    if (!ok || n <= 0)
        return BackupKind::None;
    if (company)
        *company = n;
    return BackupKind::Data;
}

namespace {
// The day and number of the backup a file belongs to, read from the end of its name
// ("...2024-5.bak" is day 5 of 2024, number 1; "...2024-5-3.bak" number 3); a name without
// them counts as the first backup of the day it was last written.
std::tuple<int, int, int> backupOrderKey(const BackupFile& file) {
    static const QRegularExpression tail(QStringLiteral("(\\d{4})-(\\d{1,3})(?:-(\\d+))?\\.bak$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = tail.match(file.file);
    if (m.hasMatch())
        return {m.captured(1).toInt(), m.captured(2).toInt(),
                m.captured(3).isEmpty() ? 1 : m.captured(3).toInt()};
    return {file.date.year(), file.date.dayOfYear(), 1};
}
} // namespace

TBackup_dm::TBackup_dm(const QString& systemConnection, int language)
    : m_system(systemConnection), m_language(language),
      m_run([](const std::function<void()>& step) { step(); }) {}

QString TBackup_dm::connectionOf(BackupKind kind, int company) const {
    const QString system = m_system.connectionString();
    switch (kind) {
    case BackupKind::Main:
        return system;
    case BackupKind::Languages:
        return languageConnectionString(system);
    case BackupKind::Data:
        return companyConnectionString(system, company);
    case BackupKind::None:
        break;
    }
    return {};
}

void TBackup_dm::backupAll(const QString& folder, const QDate& day,
                           const std::function<void(const QString&)>& status,
                           const std::function<void(int, int)>& advance) {
    const QDir dir(folder);
    if (folder.trimmed().isEmpty() || !dir.exists())
        throw Error(msg("backup.backupFolderDoesNotExist", m_language).arg(folder));
    const SqlDialect& dialect = m_system.dialect();
    QList<QPair<int, QString>> companies;
    {
        QSqlQuery q = m_system.exec(QStringLiteral("SELECT Comp_Code, Comp_Name FROM comp"));
        while (q.next())
            companies.append({q.value(0).toInt(), q.value(1).toString()});
    }
    // The first backup of a day has the day's names; a later one the same day takes the next
    // free number after them ("Main2024-5-2.bak"), so every backup of the day is kept.
    auto namesOf = [&](const QString& suffix) {
        QStringList names{QStringLiteral("Main%1.bak").arg(suffix),
                          QStringLiteral("Languages%1.bak").arg(suffix)};
        for (const auto& company : companies)
            names << QStringLiteral("Data%1-%2.bak").arg(company.first).arg(suffix);
        return names;
    };
    auto taken = [&](const QStringList& names) {
        return std::any_of(names.begin(), names.end(),
                           [&](const QString& name) { return dir.exists(name); });
    };
    QString suffix = backupSuffix(day);
    for (int n = 2; taken(namesOf(suffix)); ++n)
        suffix = QStringLiteral("%1-%2").arg(backupSuffix(day)).arg(n);
    const int total = int(companies.size()) + 2;
    int done = 0;
    auto step = [&](const QString& label, const QString& cs, const QString& file) {
        if (status)
            status(label);
        if (advance)
            advance(done, total);
        const ConnectionString source = ConnectionString::parse(cs);
        const QString target = dir.filePath(file);
        m_run([&] { dialect.backupCatalog(source, target); });
        ++done;
    };
    step(msg("backup.backupMainDatabase", m_language), connectionOf(BackupKind::Main, 0),
         QStringLiteral("Main%1.bak").arg(suffix));
    step(msg("backup.backupLanguagesDatabase", m_language), connectionOf(BackupKind::Languages, 0),
         QStringLiteral("Languages%1.bak").arg(suffix));
    for (const auto& [n, name] : companies)
        step(msg("backup.backupCompanyDatabase", m_language).arg(name),
             connectionOf(BackupKind::Data, n), QStringLiteral("Data%1-%2.bak").arg(n).arg(suffix));
    if (advance)
        advance(done, total);
    if (status)
        status(QString());
}

QList<BackupFile> TBackup_dm::listBackups(const QString& folder) {
    QList<BackupFile> files;
    const QDir dir(folder);
    if (!folder.trimmed().isEmpty() && dir.exists()) {
        const QFileInfoList entries = dir.entryInfoList({QStringLiteral("*.bak")}, QDir::Files,
                                                        QDir::Name | QDir::IgnoreCase);
        for (const QFileInfo& f : entries) {
            BackupFile b;
            b.kind = backupKindOf(f.fileName(), &b.company);
            if (b.kind == BackupKind::None)
                continue;
            b.file = f.fileName();
            b.date = f.lastModified().date();
            if (b.kind == BackupKind::Data)
                b.companyName = m_system
                                    .scalar(QStringLiteral("SELECT Comp_Name FROM comp WHERE "
                                                           "Comp_Code = ?"),
                                            {b.company})
                                    .toString();
            files << b;
        }
    }
    // Newest backup first: by the day and number its name carries, then by name, so the files
    // of one backup stay together; a file whose name carries none goes by its own date.
    std::stable_sort(files.begin(), files.end(), [](const BackupFile& a, const BackupFile& b) {
        const auto ka = backupOrderKey(a), kb = backupOrderKey(b);
        if (ka != kb)
            return ka > kb;
        return a.file.compare(b.file, Qt::CaseInsensitive) < 0;
    });
    Transaction transaction(m_system);
    m_system.truncateTable(QStringLiteral("BackupList"));
    for (const BackupFile& b : files)
        m_system.exec(QStringLiteral("INSERT INTO BackupList (Bk_Date, Bk_File, Bk_Company) "
                                     "VALUES (?, ?, ?)"),
                      {b.date, b.file, b.companyName});
    transaction.commit();
    return files;
}

void TBackup_dm::restore(const QString& path, int ownSession,
                         const std::function<void()>& beforeReplace) {
    int company = 0;
    const BackupKind kind = backupKindOf(QFileInfo(path).fileName(), &company);
    if (kind == BackupKind::None)
        throw Error(msg("backup.notBackupFileSystem", m_language).arg(path));
    // A company is held while it is restored, before the sessions are counted: a program
    // starting meanwhile either is counted or finds the company busy and does not open it.
    std::unique_ptr<CompanyHold> hold;
    if (kind == BackupKind::Data && !(hold = takeCompanyHold(m_system, company)))
        throw Error(msg("common.companyBusyElsewhere", m_language).arg(company));
    if (anotherSessionLive(m_system, ownSession))
        throw Error(msg("backup.databaseCannotRestoredWhileAnother", m_language));
    // A table every backup of that kind of database holds.
    const QString table = kind == BackupKind::Main        ? QStringLiteral("userdb")
                          : kind == BackupKind::Languages ? QStringLiteral("help")
                                                          : QStringLiteral("ctrl");
    const ConnectionString cs = ConnectionString::parse(connectionOf(kind, company));
    if (!Connection::catalogExists(m_system, cs.toString()))
        throw Error(msg("backup.databaseDoesNotExistAdd", m_language).arg(cs.catalog()));
    const SqlDialect& dialect = m_system.dialect();
    try {
        m_run([&] { dialect.checkBackup(cs, path, table); });
    } catch (const Error& e) {
        throw Error(msg("backup.fileCannotRestored", m_language).arg(path, e.message()));
    }
    if (beforeReplace)
        beforeReplace();
    // The system connection is one of those the restore replaces under.
    m_system.close();
    m_run([&] { dialect.restoreCatalog(cs, path); });
}

} // namespace orvel
