#pragma once

#include "forms/dateedit.h"
#include "forms/entryscreen.h"
#include "forms/screenfwd.h"
#include "foundation/connection.h"
#include "ledger/entryscreens.h"

#include <QString>
#include <functional>

namespace orvel::ledger {

class TEntryGrid;

// What the two ledger entry screens share on the screen side.

// Gives the line grid its account lookup (an unknown account refused with `unknownText`, an
// inactive one with the inactive text), its pick list (only while `mayPick`) and its
// information box.
void connectEntryGrid(TEntryGrid& grid, Connection& company, std::function<QString()> unknownText,
                      std::function<bool()> mayPick, QWidget* owner);
// The caption naming the screen period: the start line, then the period and its month name,
// or the period-0 name, or (company period 0) the no-period part and the period.
struct PeriodCaptionTexts {
    QString start, noPeriodPart, periodZero, zeroSeparator;
};
QString screenPeriodCaption(Connection& company, const PeriodSettings& settings, int period,
                            const PeriodCaptionTexts& texts);
// The date warning when a date lies outside the valid date range (from a year before the
// first period to the end of the last): shown, nothing refused.
void warnOutsideValidRange(const PeriodSettings& settings, const QDate& date, QWidget* owner);
// The controls both ledger entry screens have on the entry base (the screen lays them out):
// the date, the reference, the period, the memo, the line grid, the totals, and the list and
// period buttons.
class TLedgerEntryForm : public TEntryScreen {
    Q_OBJECT
public:
    QLabel *Label1, *Label2, *Label4, *Label5, *Label6, *PeriodText, *TotalDebit, *TotalCredit;
    TDateEdit* DateTimePicker1;
    QLineEdit* DBEdit1; // reference
    QPlainTextEdit* DBMemo1;
    TEntryGrid* DBGrid1;
    QToolButton *ListBtn, *PeriodBtn, *MovePeriodBtn;
    QPushButton *&HelpBtn = HelpButton, *&ExitBtn = ExitButton, *&CancelBtn = CancelButton;

protected:
    TLedgerEntryForm(const QString& code, const EntryButtons& buttons, QWidget* parent);
    // The memo, the grid and the totals row, in that order, at the end of `page`.
    void addEntryBody(QVBoxLayout* page);
    void showTotals();
    // The period controls, shown for period-sensitive companies only.
    void showPeriodControls(bool byPeriod);
    // The text of the data module's refusal: its message line, or the journal writer's text.
    QString refusalText(const EntryRefusal& refusal) const;
    // A refused check, the focus on the reference or the date for the screen's lines of those
    // (`noReference`, `noDate`), on the grid for any other.
    Refusal checkRefusal(const EntryRefusal& refusal, int noReference, int noDate) const;
    // The memo and the grid's lines into `entry`.
    void takeBody(JournalEntry& entry) const;
    // The data module's check of an entry: nothing when it passes, else as checkRefusal.
    std::optional<Refusal> checkOutcome(const std::optional<EntryRefusal>& refusal, int noReference,
                                        int noDate) const;
};
// A label under its object name with its text before translation.
QLabel* entryLabel(QWidget* parent, const char* name, const char* text);
// A tool button under its object name with its hint and text before translation.
QToolButton* entryToolButton(QWidget* parent, const char* name, const char* hint, const char* text);

} // namespace orvel::ledger
