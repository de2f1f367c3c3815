#pragma once

#include "forms/choicespec.h"
#include "picklists/pick.h"

namespace orvel::receivables {

// "From client" (Edit1, SearchBtn1) and "To client" (Edit2, SearchBtn2), captioned by the
// labels `fromCaption` and `toCaption`, each with the list of clients on the session's company
// (`sessionList`); `buttonColumn`: the buttons in a grid column of their own, else each right
// after its box at the grid's gap.
ChoiceSpec clientRangeChoice(const char* fromCaption, const char* toCaption, bool buttonColumn);
// "Which territory" (Edit3, SearchBtn3) of `length` characters and `width` pixels, with the
// list of territories.
ChoiceSpec territoryChoice(const char* caption, int length, int width, bool buttonColumn);

} // namespace orvel::receivables
