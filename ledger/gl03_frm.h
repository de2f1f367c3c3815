#pragma once

#include "forms/screenfwd.h"
#include "ledger/entryscreen_frm.h"
#include "ledger/gl03_dm.h"

#include <memory>

namespace orvel::ledger {

class TEntryGrid;

// "General journal entries current period is": general journal entries with an optional
// reversing entry one month later, the recurring entry models, and the posting of chosen
// models on a date. The screen opens ready for a new entry.
class Tgl03_frm : public TEntryScreenOf<Tgl03_dm, TLedgerEntryForm> {
    Q_OBJECT
public:
    Tgl03_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tgl03_frm(QWidget* parent = nullptr);

    bool isNew() const { return !m_editedKey.has_value(); }
    const std::optional<EntryKey>& editedKey() const { return m_editedKey; }

    void PostBtnClick() { SaveBtnClick(); }
    void DeleteBtnClick();
    void RecurringBtnClick();
    void GeneralBtnClick();
    void UpdateRecurringBtnClick();
    void ListBtnClick();
    void PeriodBtnClick();
    void MovePeriodBtnClick();
    void editChosen(const EntryKey& key);
    void AddModelBtnClick();
    void addModel(const EntryKey& model);
    void DeleteModelBtnClick();
    void ClearBtnClick();
    void PostEntriesBtnClick();
    void CancelRecurringBtnClick();
    void newEntry() override;
    void recomputePeriod();
    // Leaving the reference: empty is refused; a key already in the journal (or the archive)
    // cancels the entry.
    void ReferenceExit();

    QString message(Gl03Line line) const;

    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    QLabel *Label7, *RecurringDateLabel;
    QDateEdit* DateTimePicker2; // recurring date
    QCheckBox* PeriodZeroBox;
    QCheckBox* ReversingBox;
    QComboBox* TypeCombo;  // hidden
    QTableWidget* DBGrid2; // update list
    QPushButton *&PostBtn = SaveButton;
    QPushButton *DeleteBtn, *RecurringBtn, *GeneralBtn, *UpdateRecurringBtn;
    QPushButton *CancelRecurringBtn, *PostEntriesBtn, *AddModelBtn, *DeleteModelBtn, *ClearBtn;

protected:
    void activated() override;
    std::optional<Refusal> check() override;
    bool confirm() override;
    std::optional<Refusal> save() override;
    void afterSave() override;
    void cancelEntry() override;
    void changePeriod() override { PeriodBtnClick(); }

private:
    void build();
    void setCaption();
    void showEntry(const EntryKey& key);
    void showUpdateList();
    void backToGeneral();

    // The entry Save checks, asks about and saves.
    JournalEntry m_entry;
    std::optional<EntryKey> m_editedKey;
    int m_period = 0;
    QDate m_defaultDate = QDate::currentDate();
    int m_monthNumber = 99;
};

} // namespace orvel::ledger
