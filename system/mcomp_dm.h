#pragma once

#include "foundation/connection.h"
#include "foundation/schemascripts.h"
#include "foundation/sessionlock.h"
#include "system/companycopy.h"

#include <QString>
#include <memory>
#include <optional>

namespace orvel {

// The fields of a company row that the companies screen edits.
struct CompanyEntry {
    int code = 0;
    QString name;
    QString adr1, adr2, city, province, country, postalCode, telephone, contact;
    // The company password as typed: nothing keeps the stored one, an empty text removes it.
    std::optional<QString> password;
};

// How a company is added: where the program and data folders are, who adds it and from
// which open company, and whether the default data is loaded into it.
struct CompanyCreation {
    QString programFolder; // holds sql/ and DefaultData/
    QString dataFolder;  // the installation's data folder; company n's folder is data<n> beside it
    QString creator;     // user code of the logged-in user
    int openCompany = 1; // the company whose rights the creator's new rights row copies
    bool defaultData = true;
    // Data taken from another company instead of the default data (the copy dialog).
    std::optional<CompanyCopyChoice> copy;
    int language = 1; // language of the default data
    SchemaProgress progress;
};

// Creates the database Vorn<n> from the script files (database script, then the added
// company's script list) in one transaction. A creation that fails drops what it made, so the
// number can simply be tried again. Throws orvel::Error naming the script and batch.
void CreateCompanyDatabase(Connection& system, const QString& sqlFolder, int company,
                           const SchemaProgress& progress = {});

// The companies screen's data module: the comp table, and the folder and database of each
// company.
class Tmcomp_dm {
public:
    Tmcomp_dm(const QString& systemConnection, int language);
    Connection& system() { return m_system; }

    // A company number as typed: a whole number other than 0.
    static std::optional<int> companyNumber(const QString& typed);
    bool companyExists(int company);

    // Adds a company: its folder, its database with its tables, the default data when asked
    // or the data of another company (whose retained-earnings account the new company takes),
    // then its comp row and the creator's rights row (a copy of the creator's rights in the
    // open company, without the plug-in modules' rights) in one transaction. Any failure
    // undoes all of it: no database, and no folder unless it was there before. The company
    // is held meanwhile (CompanyHold): another workstation adding the same number is refused.
    void addCompany(const CompanyEntry& entry, const CompanyCreation& how);
    void updateCompany(const CompanyEntry& entry);
    // Deletes company n: refused for company 1, for the open company, while another session
    // runs and while another workstation holds the company; removes the row, then drops the
    // database, then removes the files of the company folder (its sub-folders and the folder
    // itself stay). The company is held meanwhile, so no program opens it.
    void deleteCompany(int company, const QString& dataFolder, int openCompany, int ownSession);

private:
    QString folderOf(const QString& dataFolder, int company) const;
    std::unique_ptr<CompanyHold> holdCompany(int company);
    void checkName(const CompanyEntry& entry) const;
    void insertCreatorRights(int company, const CompanyCreation& how);
    int retainedEarningsAccount(const CompanyCreation& how);

    Connection m_system;
    int m_language;
};

} // namespace orvel
