#pragma once

#include <QList>
#include <QString>
#include <functional>

namespace orvel {

class Connection;

// One entry of the Tools menu (a row of table apps).
struct TToolEntry {
    QString caption;
    QString hint;
    QString pgm;      // command code of an internal entry, program name of an external one
    QString security; // the command item whose enabled state the entry copies
    QString directory;
    bool internal = false;
};

// A name usable as the entry's name: letters, digits and "_", not beginning with a digit.
// Only such a name is ever started as a program, so a row cannot name a path or arguments.
bool isValidComponentName(const QString& name);

// The Tools entries in table order, captions in the session language (2 French, else
// English). A row whose program name is not a valid name ends the list there and sets error.
QList<TToolEntry> Load_applications(Connection& system, int language, QString* error = nullptr);

// Starts an external Tools program without a shell and without waiting: the program named
// pgm in the row's working folder, else beside the programs, else on the search path.
// starter (for tests) receives the resolved program and the working folder.
using ProgramStarter = std::function<bool(const QString& program, const QString& folder)>;
bool ExecuteExe(const QString& pgm, Connection& system, const QString& programFolder,
                const ProgramStarter& starter = {});

} // namespace orvel
