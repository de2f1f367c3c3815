#pragma once

#include "forms/screenfwd.h"
#include "foundation/connection.h"
#include "ledger/entryscreens.h"

#include <QDialog>
#include <optional>
#include <vector>

namespace orvel::ledger {

// "List of Journal Entries": the entries of a journal header table with "Date",
// "Reference", "Debit", "Credit" and a filter panel. A double click or Enter chooses the
// current entry (chosen() and "Y" in ModuleLink.field); "Close" closes with no choice. The
// list opens unfiltered; the filter dates start at the first and last day of the entries
// listed.
class TEntryList_lookfrm : public QDialog {
    Q_OBJECT
public:
    TEntryList_lookfrm(Connection& company, QString headerTable, bool withJournal,
                       QWidget* parent = nullptr);

    // Reads the rows again, through the filter when it is applied.
    void reread();
    const std::vector<EntryListRow>& rows() const { return m_rows; }
    const std::optional<EntryKey>& chosen() const { return m_chosen; }
    bool selectRow(int row);

    void FilterBtnClick(); // shows the filter panel
    void OkBtnClick();     // applies the filter
    void CancelFilterBtnClick();
    void RefreshBtnClick();
    void CloseBtnClick();
    void choose();

    QTableWidget* DBGrid1;
    QPushButton *FilterBtn, *RefreshBtn, *CloseBtn, *OkBtn, *CancelBtn;
    QGroupBox* FilterPanel;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    QDateEdit *FromDate, *ToDate;
    QLineEdit *RefEdit, *AmountEdit;
    QComboBox* JournalCombo = nullptr; // transaction journals only

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    Connection& m_company;
    QString m_table;
    std::optional<EntryListFilter> m_filter;
    std::vector<EntryListRow> m_rows;
    std::optional<EntryKey> m_chosen;
};

// The list of the transaction journals' entries, with "Which Journal".
class TTj_lookfrm : public TEntryList_lookfrm {
    Q_OBJECT
public:
    explicit TTj_lookfrm(Connection& company, QWidget* parent = nullptr);
};

// The list of general journal entries (jglh) or recurring models (jglhr).
class TGj_lookfrm : public TEntryList_lookfrm {
    Q_OBJECT
public:
    TGj_lookfrm(Connection& company, const QString& headerTable, QWidget* parent = nullptr);
};

} // namespace orvel::ledger
