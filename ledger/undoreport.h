#pragma once

#include "ledger/postedundo.h"
#include "report/reportmodel.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// The printed list of the undone transactions of one supplier or client (both undo screens):
// letter landscape; page header with the title, date, time, page, user and company; a group
// header with the owner and the column titles; one detail row per undone open item with its
// kept journal lines under it; the count of rows in the summary.
class UndoneTransactionsReport {
public:
    // `formName` is the report's name in the screen's language table (Tundoap_qrfrm,
    // Tundoar_qrfrm); `title` and `ownerCaption` its texts before translation.
    UndoneTransactionsReport(const QString& formName, const QString& title,
                             const QString& ownerCaption);
    report::Report& report() { return m_report; }

    // The rows: the owner, its undone items with the type names of the screen's memo (lines 0
    // to 4) and the journal lines kept with each item.
    void setRows(const UndoOwner& owner, const std::vector<UndoneItem>& items,
                 const std::vector<std::vector<UndoneJournalLine>>& lines,
                 const QStringList& typeNames);
    // The session's texts; a tax system other than 0 titles the tax columns "Tax 1" and
    // "Tax 2" in the language (1 English, other French).
    void prepare(const QString& companyName, const QString& user, int taxSystem, int language);
    // Captions from the screen's language table (`table`: apundoen, undoarfr, ...).
    void translate(Connection& languages, const QString& table);

private:
    report::Report m_report;
    std::unique_ptr<report::ListRowSource> m_items;
    std::unique_ptr<report::RowSource> m_lines;
};

} // namespace orvel::ledger
