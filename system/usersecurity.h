#pragma once

#include <QString>

namespace orvel {

class Connection;

// The few security services the system screens call, kept behind one function each.

// The stored form of a user password typed on a screen: the hash of the text in capitals
// (login upper-cases what is typed). Never empty.
QString hashUserPassword(const QString& typed);
// The stored form of a company password (kept as typed: the company dialog does not change
// its case); empty for no password.
QString hashCompanyPassword(const QString& typed);
// True when a typed user password matches a stored hash.
bool userPasswordMatches(const QString& stored, const QString& typed);

// True when a session of the installation other than ownSession is held by a running
// program (on any workstation).
bool anotherSessionLive(Connection& system, int ownSession);

} // namespace orvel
