#pragma once

#include "ledger/postedundo.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// What tells the two undo screens apart: their names, texts before translation and data module.
struct UndoScreenSetup {
    QString code;       // apundo, undoar: the language tables and the command
    QString formName;   // Tapundo_frm, Tundoar_frm
    QString reportName; // Tundoap_qrfrm, Tundoar_qrfrm
    QString caption;
    QString listPage, statementPage;
    QStringList ownerTitles;     // code, name, telephone
    QStringList statementTitles; // owner, invoice, reference, date, type, due date, amount
    QStringList memo;            // the seven message lines
    QString reportTitle, reportOwner;
    // The undo service on the company's connection (the module undone gives it).
    std::function<std::unique_ptr<PostedTransactionUndo>(Connection&)> dataModule;
};

// The names and texts of the two windows, payables (apundo) and receivables (undoar), without
// their data module.
UndoScreenSetup undoScreenSetup(bool payables);

} // namespace orvel::ledger
