#pragma once

#include "ledger/entryscreens.h"

#include <QString>
#include <functional>

class QWidget;

namespace orvel {
class Connection;
}

namespace orvel::payables {

// What the payables entry screens (purchases, disbursements) share on the screen side.

// The texts of a posting-period caption: the start line, the part naming the period a company
// without a payables period was moved to, and the name of period 0.
struct PostingCaptionTexts {
    QString start, noPeriodPart, periodZero;
};
// The caption naming the posting period: the start line, then the period and its month name,
// or "0 : " and the name of period 0; for a company whose payables period is 0, "0", the
// no-period part and the period chosen (when that part is given).
QString postingPeriodCaption(Connection& company, const ledger::PeriodSettings& settings,
                             int period, const PostingCaptionTexts& texts);
// The period dialog on `period`, up to the company's number of periods; -1 when cancelled.
int askPostingPeriod(QWidget* owner, int period, int maxPeriod);
// The date question a save asks before it writes: a refused date is told, an asked one goes on
// with Yes. False when the save stops (the screen puts the focus on the date).
bool confirmEntryDate(QWidget* owner, ledger::DateWarning warning,
                      const ledger::DateWarningLines& lines,
                      const std::function<QString(int line)>& lineText);
// A new message to `address` in the user's e-mail program; nothing without an address.
void mailTo(const QString& address);

} // namespace orvel::payables
