#pragma once

#include "forms/choicespec.h"

class QWidget;

namespace orvel::inventory {

// The choices the inventory reports share: a store, a line code and a range of item codes,
// each box with its list button right after it, as far from it as `screen`'s style sets the
// controls of a row apart.

// A store box (6 characters) with the list of stores, its caption at `column` of the grid.
ChoiceSpec storeChoice(const QWidget* screen, const char* name, const char* captionName,
                       const char* caption, const char* button, int column = 0);
// "Line code" (3 characters) with the list of products giving a line code; its button
// "LineBtn".
ChoiceSpec lineChoice(const QWidget* screen, const char* name, const char* captionName);
// "From item code" and "To item code" (20 characters), their buttons "FromItemBtn" and
// "ToItemBtn": a list starts at the product of the line code that `line` holds as it opens.
ChoiceSpec itemRangeChoice(const QWidget* screen, const char* fromName, const char* fromCaptionName,
                           const char* toName, const char* toCaptionName, const CodeBox& line);

} // namespace orvel::inventory
