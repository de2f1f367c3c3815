#include "system/mcomp_dm.h"

#include "foundation/companydata.h"
#include "foundation/connectionstring.h"
#include "foundation/defaultinfo.h"
#include "foundation/schemascripts.h"
#include "foundation/schemaupgrade.h"
#include "foundation/sessionlock.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "system/usersecurity.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>

namespace orvel {

void CreateCompanyDatabase(Connection& system, const QString& sqlFolder, int company,
                           const SchemaProgress& progress) {
    const QString target = companyConnectionString(system.connectionString(), company);
    if (Connection::catalogExists(system, target))
        throw Error(QStringLiteral("The database Vorn%1 already exists.").arg(company));
    // The table scripts start only once the database script has made the catalog.
    bool made = false;
    try {
        createDatabaseFromScripts(system, sqlFolder, SchemaDatabase::AddedCompany, company,
                                  [&](int done, int total, const QString& script) {
                                      made = true;
                                      if (progress)
                                          progress(done, total, script);
                                  });
    } catch (...) {
        // The scripts ran in one transaction, but the catalog itself (file or schema) was made
        // before it. One that this call did not make (another program made it meanwhile) is
        // never dropped.
        try {
            if (made)
                Connection::dropCatalog(target);
        } catch (const Error&) {
        }
        throw;
    }
}

Tmcomp_dm::Tmcomp_dm(const QString& systemConnection, int language)
    : m_system(systemConnection), m_language(language) {}

std::optional<int> Tmcomp_dm::companyNumber(const QString& typed) {
    bool ok = false;
    const int n = typed.trimmed().toInt(&ok);
    if (!ok || n == 0)
        return std::nullopt;
    return n;
}

bool Tmcomp_dm::companyExists(int company) {
    return m_system.scalar(QStringLiteral("SELECT 1 FROM comp WHERE Comp_Code = ?"), {company})
        .isValid();
}

QString Tmcomp_dm::folderOf(const QString& dataFolder, int company) const {
    // Without the data folder the company folder would be taken from the root of the disk.
    if (dataFolder.trimmed().isEmpty())
        throw Error(msg("mcomp.dataFolderInstallationNotKnown", m_language));
    return companyFolder(dataFolder, QString::number(company));
}

std::unique_ptr<CompanyHold> Tmcomp_dm::holdCompany(int company) {
    std::unique_ptr<CompanyHold> hold = takeCompanyHold(m_system, company);
    if (!hold)
        throw Error(msg("common.companyBusyElsewhere", m_language).arg(company));
    return hold;
}

void Tmcomp_dm::checkName(const CompanyEntry& entry) const {
    if (entry.name.trimmed().isEmpty())
        throw Error(msg("mcomp.youMustEnterCompanyName", m_language));
}

void Tmcomp_dm::insertCreatorRights(int company, const CompanyCreation& how) {
    if (m_system
            .scalar(QStringLiteral("SELECT 1 FROM usercomp WHERE User_code = ? AND "
                                   "User_companyIdx = ?"),
                    {how.creator, company})
            .isValid())
        return; // a rights row left by an earlier company of that number stays as it is
    QSqlQuery q = m_system.exec(
        QStringLiteral("SELECT glsec, arsec, apsec, ivsec, cfsec, fasec, utsec FROM usercomp "
                       "WHERE User_code = ? AND User_companyIdx = ?"),
        {how.creator, how.openCompany});
    QVariantList values{how.creator, company};
    const bool found = q.next();
    for (int i = 0; i < 7; ++i)
        values << (found ? q.value(i).toString() : QString());
    m_system.exec(QStringLiteral("INSERT INTO usercomp (User_code, User_companyIdx, glsec, arsec, "
                                 "apsec, ivsec, cfsec, fasec, utsec, pasec, jcsec, tksec) VALUES "
                                 "(?, ?, ?, ?, ?, ?, ?, ?, ?, '', '', '')"),
                  values);
}

int Tmcomp_dm::retainedEarningsAccount(const CompanyCreation& how) {
    // A company filled from another takes its retained-earnings account, whatever chart it
    // got; otherwise the account of the default chart.
    if (how.copy) {
        const QVariant account = m_system.scalar(
            QStringLiteral("SELECT Comp_Ret_Earn_accnt FROM comp WHERE Comp_Code = ?"),
            {how.copy->source});
        if (account.isValid() && !account.isNull())
            return account.toInt();
    }
    return 3100;
}

void Tmcomp_dm::addCompany(const CompanyEntry& entry, const CompanyCreation& how) {
    if (entry.code <= 0)
        throw Error(msg("mcomp.companyNumberMustWholeNumber", m_language));
    checkName(entry);
    // Two workstations adding the same number take turns: the second finds the company.
    const std::unique_ptr<CompanyHold> hold = holdCompany(entry.code);
    if (companyExists(entry.code))
        throw Error(msg("mcomp.companyAlreadyExists", m_language).arg(entry.code));
    const QString companyString = companyConnectionString(m_system.connectionString(), entry.code);
    if (Connection::catalogExists(m_system, companyString))
        throw Error(msg("mcomp.databaseVornAlreadyExistsBelongs", m_language).arg(entry.code));
    const QString folder = folderOf(how.dataFolder, entry.code);
    const bool folderWasThere = QFileInfo(folder).isDir();
    if (!folderWasThere && !QDir().mkpath(folder))
        throw Error(msg("common.cannotCreateFolder", m_language).arg(folder));
    const QString password = entry.password ? hashCompanyPassword(*entry.password) : QString();
    bool created = false;
    try {
        CreateCompanyDatabase(m_system, QDir(how.programFolder).filePath(QStringLiteral("sql")),
                              entry.code, how.progress);
        created = true;
        if (how.copy) {
            Connection company(companyString);
            CompanyCopyPlace place{how.programFolder, how.dataFolder, how.language};
            copyCompanyData(company, entry.code, *how.copy, place, how.progress);
        } else if (how.defaultData) {
            Connection company(companyString);
            Transaction loading(company);
            loadDefaultCompanyData(company, how.programFolder, how.language, entry.code);
            loading.commit();
        }
        {
            Connection company(companyString);
            addRecurringLayouts(company, QDir(how.programFolder).filePath(QStringLiteral("sql")));
        }
        const int retainedEarnings = retainedEarningsAccount(how);
        Transaction transaction(m_system);
        m_system.exec(
            QStringLiteral("INSERT INTO comp (Comp_Code, Comp_Name, Comp_Adr1, Comp_adr2, "
                           "Comp_city, Comp_Prov, Comp_Country, Comp_Postal_code, Comp_telephone, "
                           "Comp_Contact, Comp_Passwd, Comp_Ret_Earn_accnt) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {entry.code, entry.name, entry.adr1, entry.adr2, entry.city, entry.province,
             entry.country, entry.postalCode, entry.telephone, entry.contact, password,
             retainedEarnings});
        insertCreatorRights(entry.code, how);
        transaction.commit();
    } catch (...) {
        try {
            // Made by this add (CreateCompanyDatabase drops its own failures, and refuses
            // before making anything when the catalog exists).
            if (created)
                Connection::dropCatalog(companyString);
        } catch (const Error&) {
        }
        if (!folderWasThere)
            QDir(folder).removeRecursively();
        throw;
    }
}

void Tmcomp_dm::updateCompany(const CompanyEntry& entry) {
    checkName(entry);
    Transaction transaction(m_system);
    m_system.exec(QStringLiteral("UPDATE comp SET Comp_Name = ?, Comp_Adr1 = ?, Comp_adr2 = ?, "
                                 "Comp_city = ?, Comp_Prov = ?, Comp_Country = ?, "
                                 "Comp_Postal_code = ?, Comp_telephone = ?, Comp_Contact = ? "
                                 "WHERE Comp_Code = ?"),
                  {entry.name, entry.adr1, entry.adr2, entry.city, entry.province, entry.country,
                   entry.postalCode, entry.telephone, entry.contact, entry.code});
    if (entry.password)
        m_system.exec(QStringLiteral("UPDATE comp SET Comp_Passwd = ? WHERE Comp_Code = ?"),
                      {hashCompanyPassword(*entry.password), entry.code});
    transaction.commit();
}

void Tmcomp_dm::deleteCompany(int company, const QString& dataFolder, int openCompany,
                              int ownSession) {
    if (company == 1)
        throw Error(msg("mcomp.company1CannotDeleted", m_language));
    if (company == openCompany)
        throw Error(msg("mcomp.companyOpenCannotDeletedOpen", m_language));
    const QDir folder(folderOf(dataFolder, company));
    // Held before the sessions are counted: a program starting meanwhile either is counted
    // or finds the company busy and does not open it.
    std::unique_ptr<CompanyHold> hold = holdCompany(company);
    if (anotherSessionLive(m_system, ownSession))
        throw Error(msg("mcomp.companyCannotDeletedWhileAnother", m_language));
    // The row goes first: until it is gone the company stays listed with its database
    // whole, so a failure leaves it usable. The users' rights to it go with it: a later
    // company of the number starts with the rights its creator is given, none inherited.
    {
        Transaction transaction(m_system);
        m_system.exec(QStringLiteral("DELETE FROM comp WHERE Comp_Code = ?"), {company});
        m_system.exec(QStringLiteral("DELETE FROM usercomp WHERE User_companyIdx = ?"), {company});
        transaction.commit();
    }
    try {
        Connection::dropCatalog(companyConnectionString(m_system.connectionString(), company));
    } catch (const Error& e) {
        throw Error(
            msg("mcomp.companyDeletedButDatabaseKept", m_language).arg(company).arg(e.message()));
    }
    QStringList kept;
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
        if (!QFile::remove(f.absoluteFilePath()))
            kept << f.fileName();
    releaseDeletedCompanyHold(m_system, company, std::move(hold));
    if (!kept.isEmpty())
        throw Error(msg("mcomp.companyDeletedButTheseFiles", m_language)
                        .arg(folder.path(), kept.join(QStringLiteral(", "))));
}

} // namespace orvel
