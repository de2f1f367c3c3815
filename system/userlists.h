#pragma once

#include "report/reportmodel.h"

#include <QString>
#include <memory>

namespace orvel {

class Connection;

// A user is listed when "To user" is empty, or when its code is neither below "From user"
// nor above "To user" (both trimmed), comparing the texts character by character.
bool userInRange(const QString& code, const QString& fromUser, const QString& toUser);

// The rows of the list of users in code order: User_code, User_name, Language ("English",
// "Français", else empty), User_company, Comp_Name (empty when the company has no row),
// User_store.
std::unique_ptr<report::ListRowSource> userListRows(Connection& system, const QString& fromUser,
                                                    const QString& toUser);
// The rows of the list of companies in number order (every column of comp).
std::unique_ptr<report::ListRowSource> companyListRows(Connection& system);

// The printed list of users: letter, portrait, printed even without a line.
class Tut06_qrfrm {
public:
    Tut06_qrfrm();
    report::Report& report() { return m_report; }
    // The session's company and user names; excel turns on the column titles for a
    // spreadsheet.
    void prepare(const QString& companyName, const QString& userName, bool excel);
    void setSource(report::RowSource* source) { m_report.source = source; }

private:
    report::Report m_report{QStringLiteral("Tut06_qrfrm")};
};

// The printed list of companies: letter, portrait, printed even without a line. The user
// label holds the user code when printing and exporting, the user name when previewing.
class Tut07_qrfrm {
public:
    Tut07_qrfrm();
    report::Report& report() { return m_report; }
    void prepare(const QString& userLabel, int companyCount, bool excel);
    void setSource(report::RowSource* source) { m_report.source = source; }

private:
    report::Report m_report{QStringLiteral("Tut07_qrfrm")};
};

} // namespace orvel
