#pragma once

#include "forms/veltmain.h"
#include "ledger/gl03_dm.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace orvel::ledger {

class TEntryGrid;

// "General journal entries current period is": general journal entries with an optional
// reversing entry one month later, the recurring entry models, and the posting of chosen
// models on a date. The screen opens ready for a new entry.
class Tgl03_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    Tgl03_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tgl03_frm(QWidget* parent = nullptr);
    ~Tgl03_frm() override;

    Tgl03_dm& dm() { return *m_dm; }
    void FormActivate();
    // The session's date format on the date pickers (asked by the launcher).
    Q_INVOKABLE void InitDateFields(const QString& format);
    void FormKeyDown(QKeyEvent* key) override;

    bool isNew() const { return !m_editedKey.has_value(); }
    const std::optional<EntryKey>& editedKey() const { return m_editedKey; }

    void PostBtnClick();
    void DeleteBtnClick();
    void CancelBtnClick();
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
    void newEntry();
    void recomputePeriod();
    // Leaving the reference: empty is refused; a key already in the journal (or the archive)
    // cancels the entry.
    void ReferenceExit();

    QString message(Gl03Line line) const;

    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    QLabel *Label1, *Label2, *Label4, *Label5, *Label6, *Label7, *PeriodText, *TotalDebit,
        *TotalCredit, *RecurringDateLabel;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2; // recurring date
    QLineEdit* DBEdit1;
    QCheckBox* PeriodZeroBox;
    QCheckBox* ReversingBox;
    QComboBox* TypeCombo; // hidden
    QPlainTextEdit* DBMemo1;
    TEntryGrid* DBGrid1;
    QTableWidget* DBGrid2; // update list
    QToolButton *ListBtn, *PeriodBtn, *MovePeriodBtn;
    QPushButton *PostBtn, *DeleteBtn, *CancelBtn, *RecurringBtn, *GeneralBtn, *UpdateRecurringBtn,
        *ExitBtn, *HelpBtn;
    QPushButton *CancelRecurringBtn, *PostEntriesBtn, *AddModelBtn, *DeleteModelBtn, *ClearBtn;
    QPlainTextEdit* IntlStrings1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void setCaption();
    void showEntry(const EntryKey& key);
    void showTotals();
    void showUpdateList();
    void backToGeneral();

    std::unique_ptr<Tgl03_dm> m_dm;
    std::optional<EntryKey> m_editedKey;
    int m_period = 0;
    QDate m_defaultDate = QDate::currentDate();
    int m_monthNumber = 99;
    bool m_activated = false;
};

} // namespace orvel::ledger
