/*
 * Builds the descriptions of three kinds of report choice: a store, a line code and a range of
 * item codes. Nothing is shown or read from the database here; each function fills a ChoiceSpec
 * with names, sizes and a pick list and returns it by value. The screen passed in is used just for
 * its style, so it must not be null.
 */
#include "inventory/productchoices.h"

#include "forms/maskedit.h"
#include "inventory/productkey.h"
#include "picklists/pick.h"

#include <QStyle>
#include <QWidget>

namespace orvel::inventory {

namespace {
int buttonGap(const QWidget* screen) {
    return screen->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
}
} // namespace

// Designated initialisers have to follow the order in which ChoiceSpec declares its members, so a
// new one goes in at its declared place.
ChoiceSpec storeChoice(const QWidget* screen, const char* name, const char* captionName,
                       const char* caption, const char* button, int column) {
    return {.kind = ChoiceKind::Code,
            .name = name,
            .captionName = captionName,
            .caption = caption,
            .length = 6,
            .width = 80,
            .pick = choiceList(PickKind::Store),
            .button = button,
            .column = column,
            .buttonGap = buttonGap(screen)};
}

ChoiceSpec lineChoice(const QWidget* screen, const char* name, const char* captionName) {
    return {.kind = ChoiceKind::Code,
            .name = name,
            .captionName = captionName,
            .caption = "Line code",
            .length = 3,
            .width = 60,
            .pick = choiceList(PickKind::ProductLine),
            .button = "LineBtn",
            .buttonGap = buttonGap(screen)};
}

ChoiceSpec itemRangeChoice(const QWidget* screen, const char* fromName, const char* fromCaptionName,
                           const char* toName, const char* toCaptionName, const CodeBox& line) {
    // The line box is captured by reference and must outlive the returned spec. Its text is read
    // at each call, so a line code changed later counts: "AB" with "100" in the item box gives "AB
    // 100".
    const auto items = [&line](const TVeltranaCustomMaskEdit* box) {
        return productKey(line.text(), box->Text());
    };
    return {.kind = ChoiceKind::CodeRange,
            .name = fromName,
            .captionName = fromCaptionName,
            .caption = "From item code",
            .length = 20,
            .width = 200,
            .pick = choiceList(PickKind::ProductItem, items),
            .button = "FromItemBtn",
            .toName = toName,
            .toCaptionName = toCaptionName,
            .toCaption = "To item code",
            .toButton = "ToItemBtn",
            .buttonGap = buttonGap(screen)};
}

} // namespace orvel::inventory
