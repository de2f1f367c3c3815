#pragma once

// The figures of the purchasing inquiries (cf03, cf11).

#include <QString>

namespace orvel::purchasing {

// A quantity as the inquiries show it.
inline QString inquiryQuantity(double v) {
    return QString::number(v, 'f', 2);
}

} // namespace orvel::purchasing
