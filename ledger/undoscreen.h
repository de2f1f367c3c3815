#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "foundation/connection.h"
#include "ledger/postedundo.h"
#include "ledger/undoreport.h"
#include "ledger/undosetup.h"
#include "report/document.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace orvel::ledger {

// The window of an undo of posted transactions: the list of owners (suppliers or clients), the
// chosen owner's statement with the undo button, and its undone transactions with the journal
// lines kept for each and their printed list. Read-only grids; Enter in the list opens the
// statement, Delete in the statement presses the undo button.
class TUndoScreen : public TfrmVeltMain {
    Q_OBJECT
public:
    TUndoScreen(UndoScreenSetup setup, const QString& companyConnection, QWidget* parent = nullptr);
    ~TUndoScreen() override;

    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;
    void PageControl1Change();
    void Button1Click(); // the undo
    void Button2Click(); // the report of undone transactions

    // The owner shown on the statement and undone pages (empty when the list is empty).
    QString currentOwner() const;
    void selectOwner(int row);
    const std::vector<UndoItem>& statement() const { return m_statement; }
    const std::vector<UndoneItem>& undone() const { return m_undone; }
    // The report of the current owner's undone transactions, laid out.
    report::RenderedDocument render();
    UndoneTransactionsReport& report() { return m_report; }
    QString message(int line) const;

    // How the report is shown (tests record it instead).
    std::function<void(report::Report&, const report::RenderedDocument&)> showDocument;

    QTabWidget *PageControl1, *PageControl2;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4, *TabSheet5;
    QTableWidget *DBGrid1, *DBGrid2, *DBGrid3, *DBGrid4;
    QPushButton *Button1, *Button2, *Help_btn, *Exit_btn;
    QPlainTextEdit* IntlStrings1;

private:
    void build();
    void showOwner();
    void showStatement();
    void showUndone();
    void showJournalLines();

    UndoScreenSetup m_setup;
    Connection m_company;
    std::unique_ptr<PostedTransactionUndo> m_dm;
    UndoneTransactionsReport m_report;
    std::vector<UndoOwner> m_owners;
    std::vector<UndoItem> m_statement;
    std::vector<UndoneItem> m_undone;
};

} // namespace orvel::ledger
