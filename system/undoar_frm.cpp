/*
 * Sets up TUndoScreen with undoScreenSetup(false); without a given connection, it uses the open
 * company's connection string.
 */
#include "system/undoar_frm.h"

#include "foundation/datamodules.h"

namespace orvel {

Tundoar_frm::Tundoar_frm(QWidget* parent) : Tundoar_frm(openCompanyConnectionString(), parent) {}

Tundoar_frm::Tundoar_frm(const QString& companyConnection, QWidget* parent)
    : TUndoScreen(undoScreenSetup(false), companyConnection, parent) {}

} // namespace orvel
