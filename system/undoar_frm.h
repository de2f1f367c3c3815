#pragma once

#include "system/undoscreen.h"

namespace orvel {

// "Undo accounts receivable transactions": takes back a posted invoice with every open item of
// it and the receipts that paid it, and what the invoice did to stock and statistics, or a
// receipt whole (Tundoar_dm).
class Tundoar_frm : public TUndoScreen {
    Q_OBJECT
public:
    explicit Tundoar_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company (Co_DataModule).
    explicit Tundoar_frm(QWidget* parent = nullptr);
};

} // namespace orvel
