/*
 * Describes the client range and territory criteria of a screen as data: both functions only fill
 * in a ChoiceSpec. Their control names do not overlap, Edit1 and Edit2 against Edit3, so one
 * screen can use both.
 */
#include "receivables/clientrange.h"

namespace orvel::receivables {

ChoiceSpec clientRangeChoice(const char* fromCaption, const char* toCaption, bool buttonColumn) {
    return {.kind = ChoiceKind::CodeRange,
            .name = "Edit1",
            .captionName = fromCaption,
            .caption = "From client",
            .length = 10,
            .width = 110,
            .pick = sessionList(PickKind::Client),
            .button = "SearchBtn1",
            .toName = "Edit2",
            .toCaptionName = toCaption,
            .toCaption = "To client",
            .toButton = "SearchBtn2",
            .buttonColumn = buttonColumn,
            .buttonGap = -1};
}

// Length and width come from the caller here, while the client range fixes them at 10 and 110.
ChoiceSpec territoryChoice(const char* caption, int length, int width, bool buttonColumn) {
    return {.kind = ChoiceKind::Code,
            .name = "Edit3",
            .captionName = caption,
            .caption = "Which territory",
            .length = length,
            .width = width,
            .pick = sessionList(PickKind::ClientTerritory),
            .button = "SearchBtn3",
            .buttonColumn = buttonColumn,
            .buttonGap = -1};
}

} // namespace orvel::receivables
