/*
 * Keeps the session's global module pointers and derives every connection from the one system
 * string given to setSystemConnection, which therefore has to run before openCompany or the free
 * functions are used.
 */
#include "foundation/datamodules.h"

#include "foundation/connectionstring.h"
#include "foundation/linksection.h"
#include "platform/error.h"

namespace orvel {

TCo_DataModule* Co_DataModule = nullptr;
TUserDataModule* UserDataModule = nullptr;

void TCo_DataModule::setSystemConnection(const QString& systemString) {
    m_system = systemString;
    Database2.setConnectionString(systemString);
    Languages_db.setConnectionString(languageConnectionString(systemString));
}

RecordLocks& TCo_DataModule::recordLocks() {
    // Made at first use and then kept, so every caller shares the one object bound to Database2.
    if (!m_locks)
        m_locks = std::make_unique<RecordLocks>(Database2);
    return *m_locks;
}

void TCo_DataModule::openCompany(const QString& company) {
    // The string is replaced before open, so Database1 connects to the new company.
    Database1.setConnectionString(companyConnectionString(m_system, company));
    Database1.open();
}

QString openCompanyConnectionString() {
    if (!Co_DataModule)
        throw Error(QStringLiteral("The session's data module does not exist."));
    // ModuleLink.comp is read at each call, so the result follows a change of company.
    return companyConnectionString(Co_DataModule->systemConnection(), ModuleLink.comp);
}

QString sessionSystemConnectionString() {
    if (!Co_DataModule)
        throw Error(QStringLiteral("The session's data module does not exist."));
    return Co_DataModule->systemConnection();
}

RecordLocks& sessionRecordLocks() {
    if (!Co_DataModule)
        throw Error(QStringLiteral("The session's data module does not exist."));
    return Co_DataModule->recordLocks();
}

} // namespace orvel
