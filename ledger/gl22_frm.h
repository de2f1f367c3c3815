#pragma once

#include "ledger/entryscreen_frm.h"
#include "ledger/gl22_dm.h"

#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orvel::ledger {

class TEntryGrid;

// "Transaction journals entries current period is": the entries of the sales, receipts,
// purchases and disbursements journals, one at a time. An entry is corrected under its lock
// (Edit, or chosen in the list of entries), added with Insert, deleted with Delete, and moved
// to another period; each write is one transaction.
class Tgl22_frm : public TLedgerEntryForm {
    Q_OBJECT
public:
    Tgl22_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tgl22_frm(QWidget* parent = nullptr);
    ~Tgl22_frm() override;

    Tgl22_dm& dm() { return *m_dm; }

    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;

    enum class State { Browse, Edit, Insert };
    State state() const { return m_state; }
    // The entry shown (none when the list is empty).
    std::optional<EntryKey> current() const;

    void EditBtnClick();
    void SaveBtnClick();
    void CancelBtnClick();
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
    QPushButton *EditBtn, *SaveBtn, *CancelBtn;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void reread(const std::optional<EntryKey>& keep = std::nullopt);
    void showEntry();
    void setCaption();
    void setState(State state);

    std::unique_ptr<Tgl22_dm> m_dm;
    std::vector<EntryListRow> m_rows;
    int m_index = -1;
    std::optional<EntryKey> m_shownKey; // an entry chosen outside the screen's period
    State m_state = State::Browse;
    QDate m_defaultDate = QDate::currentDate();
    int m_lastPosition = 0;
    int m_keptJournal = 0;
    int m_monthNumber = 99;
    bool m_activated = false;
};

} // namespace orvel::ledger
