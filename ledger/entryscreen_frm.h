#pragma once

#include "foundation/connection.h"
#include "ledger/entryscreens.h"

#include <QString>
#include <functional>

class QLabel;
class QToolButton;
class QWidget;

namespace orvel::ledger {

class TEntryGrid;

// What the two ledger entry screens share on the screen side.

// Gives the line grid its account lookup (an unknown account refused with `unknownText`, an
// inactive one with the inactive text), its pick list (only while `mayPick`) and its
// information box.
void connectEntryGrid(TEntryGrid& grid, Connection& company, std::function<QString()> unknownText,
                      std::function<bool()> mayPick, QWidget* owner);
// The totals of the grid's lines in the two labels.
void showEntryTotals(const TEntryGrid& grid, QLabel* debit, QLabel* credit);
// The period dialog on `period`, up to the company's number of periods; -1 when cancelled.
int askScreenPeriod(QWidget* owner, int period, int maxPeriod);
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
// A tool button under its object name with its hint and text before translation.
QToolButton* entryToolButton(QWidget* parent, const char* name, const char* hint, const char* text);

} // namespace orvel::ledger
