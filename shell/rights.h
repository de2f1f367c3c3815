#pragma once

#include "foundation/connection.h"

#include <QHash>
#include <QString>
#include <optional>

class QMenuBar;

namespace orvel {

// The rights of a user in a company: one rights string per module column ("glsec" ...),
// each the granted command codes, every one followed by ":".
using RightsRow = QHash<QString, QString>;

// The ten rights columns of usercomp, in the order the rights are applied.
const QStringList& rightsColumns();

// True when code is one of the codes of rights (exact membership: "ar091:" grants ar091
// and nothing else).
bool hasRight(const QString& rights, const QString& code);

// The usercomp row of a user and a company, or nothing when the user has no rights there.
std::optional<RightsRow> readRightsRow(Connection& system, const QString& user, int company);

// Enables every command item of the module menus that the row grants and disables the rest.
// A shortcut item at the top of a module menu ("gl03f") follows the right of its command.
void ApplyMenuSecurity(QMenuBar* menu, const RightsRow& rights);

// The one rights check of every way of starting a command (menu, desktop, "!" request, the
// pick lists' Add button): the command's item in the command model is enabled. A leading
// "!" and the trailing letter of a shortcut ("f"), classic-desktop ("S") or report ("p")
// code are ignored. Codes that no module menu holds (territories, terms, tools, backup ...)
// are governed by no rights string and are allowed.
bool isCommandAllowed(QMenuBar* menu, const QString& code);
// The same on the main window's command model; false while there is no main window.
bool isCommandAllowed(const QString& code);

} // namespace orvel
