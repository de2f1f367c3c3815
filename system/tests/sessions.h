#pragma once

#include "foundation/connection.h"

namespace orvel::test {

// Another program's session on the installation while the object lives.
class OtherSession {
public:
    explicit OtherSession(const QString& systemConnection) : m_system(systemConnection) {
        m_system.exec(QStringLiteral("UPDATE session SET Session_lock = 1 WHERE Session_id = 2"));
    }
    ~OtherSession() {
        m_system.exec(QStringLiteral("UPDATE session SET Session_lock = 0 WHERE Session_id = 2"));
    }

private:
    Connection m_system;
};

// The company row of company 1, which the first start's company setup writes.
inline void addFirstCompanyRow(const QString& systemConnection) {
    Connection(systemConnection)
        .exec(QStringLiteral("INSERT INTO comp (Comp_Code, Comp_Name) VALUES (1, 'First')"));
}

// The session number the tests' own program holds.
inline constexpr int OwnSession = 1;

} // namespace orvel::test
