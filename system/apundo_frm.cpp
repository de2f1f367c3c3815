#include "system/apundo_frm.h"

#include "foundation/datamodules.h"
#include "foundation/linksection.h"
#include "payables/apundo_dm.h"

namespace orvel {

namespace {

UndoScreenSetup apundoSetup() {
    UndoScreenSetup s;
    s.code = QStringLiteral("apundo");
    s.formName = QStringLiteral("Tapundo_frm");
    s.reportName = QStringLiteral("Tundoap_qrfrm");
    s.caption = QStringLiteral("Undo A/P transactions");
    s.listPage = QStringLiteral("List of suppliers");
    s.statementPage = QStringLiteral("Supplier statement");
    s.ownerTitles = {"Supplier code", "Name", "Telephone"};
    s.statementTitles = {"Supplier", "Invoice", "Reference", "Date", "Type", "Date due", "Amount"};
    s.memo = {"Purchase",
              "Debit",
              "Credit",
              "Adjustment",
              "Payment",
              "Undo the selected transaction and every entry that goes with it? This cannot be "
              "reversed.",
              "The selected transaction cannot be undone: it is closed, reconciled, selected for "
              "payment or part of another transaction."};
    s.reportTitle = QStringLiteral("Deleted transactions - accounts payable");
    s.reportOwner = QStringLiteral("Supplier");
    s.dataModule = [](Connection& company) -> std::unique_ptr<ledger::PostedTransactionUndo> {
        return std::make_unique<payables::Tapundo_dm>(company, ModuleLink.user, MainLink.language);
    };
    return s;
}

} // namespace

Tapundo_frm::Tapundo_frm(QWidget* parent) : Tapundo_frm(openCompanyConnectionString(), parent) {}

Tapundo_frm::Tapundo_frm(const QString& companyConnection, QWidget* parent)
    : TUndoScreen(apundoSetup(), companyConnection, parent) {}

} // namespace orvel
