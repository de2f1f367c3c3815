#pragma once

#include "foundation/connection.h"
#include "foundation/sessionlock.h"
#include "system/mcomp_dm.h"
#include "testsupport/installation.h"
#include "testsupport/session.h"

#include <memory>

namespace orvel::test {

// Another running program's session on the installation while the object lives: it holds
// the first free session, as a program does at start-up.
class OtherSession {
public:
    explicit OtherSession(const QString& systemConnection)
        : m_system(systemConnection), m_hold(SessionHold::acquire(m_system)) {}
    int id() const { return m_hold ? m_hold->sessionId() : 0; }

private:
    Connection m_system;
    std::unique_ptr<SessionHold> m_hold;
};

// The company row of company 1, which the first start's company setup writes.
inline void addFirstCompanyRow(const QString& systemConnection) {
    Connection(systemConnection)
        .exec(QStringLiteral("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (1, 'First')"));
}

// A company added by the data module in a test: the installation's folders, ADMIN adding it
// from company 1.
inline CompanyCreation companyCreation(const Installation& inst) {
    CompanyCreation how;
    how.programFolder = inst.programFolder();
    how.dataFolder = inst.dataFolder();
    how.creator = QStringLiteral("ADMIN");
    how.openCompany = 1;
    return how;
}

} // namespace orvel::test
