#pragma once

#include <cmath>

namespace orvel::layouts {

// A designer shows a layout in screen pixels and stores it in inches. The distance from the top
// of a section follows the screen's logical pixels per inch; the distance from the left edge is
// counted at 96 pixels per inch whatever the screen, as the printers read it.
constexpr double kLeftPixelsPerInch = 96.0;

inline double lineOfTop(int top, double pixelsPerInch) {
    return pixelsPerInch > 0 ? top / pixelsPerInch : 0.0;
}
inline double posOfLeft(int left) {
    return left / kLeftPixelsPerInch;
}

// Back to pixels, truncated toward zero. The product is first nudged by far less than a pixel,
// so a stored quotient that lands a hair under its whole number (29 / 120 * 120) comes back
// as the pixel it was saved from instead of moving the element by one pixel at every save.
inline int pixelsOfInches(double inches, double pixelsPerInch) {
    const double px = inches * pixelsPerInch;
    return static_cast<int>(std::trunc(px + (px < 0 ? -1e-6 : 1e-6)));
}
inline int topOfLine(double line, double pixelsPerInch) {
    return pixelsOfInches(line, pixelsPerInch);
}
inline int leftOfPos(double pos) {
    return pixelsOfInches(pos, kLeftPixelsPerInch);
}

// The style number of a label's font: 0 plain, 1 bold, 2 underlined (underline wins when both).
inline int styleOfFont(bool bold, bool underline) {
    return underline ? 2 : bold ? 1 : 0;
}

} // namespace orvel::layouts
