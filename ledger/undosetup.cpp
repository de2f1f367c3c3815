/*
 * Fills one setup object with the names and untranslated texts of an undo window, for suppliers or
 * for clients as a single flag decides. The data module stays an empty function, so the caller has
 * to set it before it can create the undo service.
 */
#include "ledger/undosetup.h"

namespace orvel::ledger {

UndoScreenSetup undoScreenSetup(bool payables) {
    UndoScreenSetup s;
    s.code = payables ? QStringLiteral("apundo") : QStringLiteral("undoar");
    s.formName = payables ? QStringLiteral("Tapundo_frm") : QStringLiteral("Tundoar_frm");
    s.reportName = payables ? QStringLiteral("Tundoap_qrfrm") : QStringLiteral("Tundoar_qrfrm");
    s.caption = payables ? QStringLiteral("Undo A/P transactions")
                         : QStringLiteral("Undo accounts receivable transactions");
    // Shared by the statement page, the code column, the statement's first title and the report,
    // so payables give "Supplier statement" and "Supplier code" from this one word.
    const QString owner = payables ? QStringLiteral("Supplier") : QStringLiteral("Client");
    s.listPage = payables ? QStringLiteral("List of suppliers") : QStringLiteral("List of clients");
    s.statementPage = owner + QStringLiteral(" statement");
    s.ownerTitles = {owner + QStringLiteral(" code"), QStringLiteral("Name"),
                     QStringLiteral("Telephone")};
    s.statementTitles = {owner, "Invoice", "Reference", "Date", "Type", "Due date", "Amount"};
    // The lines carry no keys, so their order matters: five transaction kinds, then the
    // confirmation, then the refusal.
    s.memo = {payables ? QStringLiteral("Purchase") : QStringLiteral("Invoice"),
              QStringLiteral("Debit"),
              QStringLiteral("Credit"),
              QStringLiteral("Adjustment"),
              QStringLiteral("Payment"),
              QStringLiteral("Undo the selected transaction and every entry that goes with it? "
                             "This cannot be reversed."),
              QStringLiteral("The selected transaction cannot be undone.")};
    s.reportTitle = payables ? QStringLiteral("Deleted transactions - accounts payable")
                             : QStringLiteral("Deleted transactions - accounts receivable");
    s.reportOwner = owner;
    return s;
}

} // namespace orvel::ledger
