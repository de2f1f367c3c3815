/*
 * Opens the undo screen for one company connection, the session's own when the caller names none.
 */
#include "system/apundo_frm.h"

#include "foundation/datamodules.h"

namespace orvel {

Tapundo_frm::Tapundo_frm(QWidget* parent) : Tapundo_frm(openCompanyConnectionString(), parent) {}

Tapundo_frm::Tapundo_frm(const QString& companyConnection, QWidget* parent)
    : TUndoScreen(undoScreenSetup(true), companyConnection, parent) {}

} // namespace orvel
