#pragma once

#include "picklists/pick.h"

#include <functional>

class QObject;
class QToolButton;
class QWidget;

namespace orvel {
class TVeltranaMaskEdit;
}

namespace orvel::receivables {

// The client range and territory boxes of a receivables screen's choices (from client, to
// client, which territory) with their search buttons: the range boxes pick a client, the
// territory box a territory.
struct ClientRangeBoxes {
    TVeltranaMaskEdit *from, *to, *territory;
    QToolButton *fromSearch, *toSearch, *territorySearch;
};

// How a screen picks into one of the boxes.
using ClientRangePick = std::function<void(TVeltranaMaskEdit*, PickKind)>;

// Each search button picks its box's list through `pick`, its failures reaching the exception
// log.
void connectClientRangeSearches(QObject* screen, const ClientRangeBoxes& boxes,
                                const ClientRangePick& pick);
// F2: picks the list of the box that is `focus`; false when it is none of them.
bool pickFocusedClientRangeBox(const ClientRangeBoxes& boxes, const QWidget* focus,
                               const ClientRangePick& pick);

} // namespace orvel::receivables
