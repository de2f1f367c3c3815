#pragma once

#include "forms/screenfwd.h"
#include "ledger/entryscreen_frm.h"
#include "ledger/gl22_dm.h"

#include <memory>

namespace orvel::ledger {

class TEntryGrid;

// "Transaction journals entries current period is": the entries of the sales, receipts,
// purchases and disbursements journals, one at a time. An entry is corrected under its lock
// (Edit, or chosen in the list of entries), added with Insert, deleted with Delete, and moved
// to another period; each write is one transaction.
class Tgl22_frm : public TEntryScreenOf<Tgl22_dm, TLedgerEntryForm> {
    Q_OBJECT
public:
    Tgl22_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tgl22_frm(QWidget* parent = nullptr);

    enum class State { Browse, Edit, Insert };
    State state() const { return m_state; }
    // The entry shown (none when the list is empty).
    std::optional<EntryKey> current() const;

    void EditBtnClick();
    void AddEntry();    // Insert
    void DeleteEntry(); // Delete, confirmed
    void ListBtnClick();
    void PeriodBtnClick();
    void MovePeriodBtnClick();
    // Chooses an entry as the list of entries does: shown (of whatever period) and edited.
    void editChosen(const EntryKey& key);
    void goTo(int index);
    void DateChange();
    // Leaving the journal list, entering the memo or the grid of a new entry: an entry with
    // its key already there cancels the new entry (true).
    bool NewKeyTaken();
    // Leaving the reference of a new entry empty.
    void ReferenceExit();

    QString message(Gl22Line line) const;

    QLabel* Label3;
    QComboBox* ComboBox1; // journal list
    QPushButton* EditBtn;
    QPushButton*& SaveBtn = SaveButton;

protected:
    void activated() override;
    bool readyToSave() override { return m_state != State::Browse; }
    std::optional<Refusal> check() override;
    bool confirm() override;
    std::optional<Refusal> save() override;
    void afterSave() override;
    void cancelEntry() override;
    void changePeriod() override { PeriodBtnClick(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void reread(const std::optional<EntryKey>& keep = std::nullopt);
    void showEntry();
    void setCaption();
    void setState(State state);

    // The entry Save checks, asks about and saves.
    JournalEntry m_entry;
    std::vector<EntryListRow> m_rows;
    int m_index = -1;
    std::optional<EntryKey> m_shownKey; // an entry chosen outside the screen's period
    State m_state = State::Browse;
    QDate m_defaultDate = QDate::currentDate();
    int m_lastPosition = 0;
    int m_keptJournal = 0;
    int m_monthNumber = 99;
};

} // namespace orvel::ledger
