#include "system/undoar_frm.h"

#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "invoicing/undoar_dm.h"

namespace orvel {

namespace {

UndoScreenSetup undoarSetup() {
    UndoScreenSetup s;
    s.code = QStringLiteral("undoar");
    s.formName = QStringLiteral("Tundoar_frm");
    s.reportName = QStringLiteral("Tundoar_qrfrm");
    s.caption = QStringLiteral("Undo accounts receivable transactions");
    s.listPage = QStringLiteral("List of clients");
    s.statementPage = QStringLiteral("Client statement");
    s.ownerTitles = {"Client code", "Name", "Telephone"};
    s.statementTitles = {"Client", "Invoice", "Reference", "Date", "Type", "Due date", "Amount"};
    s.memo = {"Invoice",
              "Debit",
              "Credit",
              "Adjustment",
              "Payment",
              "Undo the selected transaction and every entry that goes with it? This cannot be "
              "reversed.",
              "The selected transaction cannot be undone: it is closed, reconciled, has no invoice "
              "or stock record, or is part of another transaction."};
    s.reportTitle = QStringLiteral("Deleted transactions - accounts receivable");
    s.reportOwner = QStringLiteral("Client");
    s.dataModule = [](Connection& company) -> std::unique_ptr<ledger::PostedTransactionUndo> {
        return std::make_unique<invoicing::Tundoar_dm>(company, ModuleLink.user, MainLink.language);
    };
    return s;
}

} // namespace

Tundoar_frm::Tundoar_frm(QWidget* parent) : Tundoar_frm(openCompanyConnectionString(), parent) {}

Tundoar_frm::Tundoar_frm(const QString& companyConnection, QWidget* parent)
    : TUndoScreen(undoarSetup(), companyConnection, parent) {}

} // namespace orvel
