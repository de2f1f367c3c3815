#pragma once

#include "system/undoscreen.h"

namespace orvel {

// "Undo A/P transactions": takes back a posted purchase with every open item of its invoice
// and the cheques that paid it, or a cheque whole (Tapundo_dm).
class Tapundo_frm : public TUndoScreen {
    Q_OBJECT
public:
    explicit Tapundo_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company (Co_DataModule).
    explicit Tapundo_frm(QWidget* parent = nullptr);
};

} // namespace orvel
