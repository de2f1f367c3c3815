#include "receivables/clientrange.h"

#include "forms/exceptionlog.h"
#include "forms/maskedit.h"

#include <QToolButton>
#include <array>
#include <utility>

namespace orvel::receivables {

namespace {

struct BoxPick {
    QToolButton* search;
    TVeltranaMaskEdit* box;
    PickKind kind;
};

std::array<BoxPick, 3> picksOf(const ClientRangeBoxes& b) {
    return {BoxPick{b.fromSearch, b.from, PickKind::Client},
            BoxPick{b.toSearch, b.to, PickKind::Client},
            BoxPick{b.territorySearch, b.territory, PickKind::ClientTerritory}};
}

} // namespace

void connectClientRangeSearches(QObject* screen, const ClientRangeBoxes& boxes,
                                const ClientRangePick& pick) {
    for (const BoxPick& p : picksOf(boxes))
        QObject::connect(
            p.search, &QToolButton::clicked, screen,
            [pick, box = p.box, kind = p.kind] { runGuarded([&] { pick(box, kind); }); });
}

bool pickFocusedClientRangeBox(const ClientRangeBoxes& boxes, const QWidget* focus,
                               const ClientRangePick& pick) {
    for (const BoxPick& p : picksOf(boxes))
        if (p.box == focus) {
            pick(p.box, p.kind);
            return true;
        }
    return false;
}

} // namespace orvel::receivables
