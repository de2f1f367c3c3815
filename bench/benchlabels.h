#pragma once

// The label format the label benchmarks print: three across on a letter sheet, six texts and
// the barcode picture "Image1" on each label.
#include "layouts/labelformat.h"

#include <QFont>
#include <QRect>
#include <array>

namespace orvel::bench {

inline layouts::LabelFormat benchLabelFormat(const std::array<const char*, 6>& texts) {
    using layouts::LabelElement;
    layouts::LabelFormat format;
    format.sheet.height = QStringLiteral("1");
    format.sheet.top = QStringLiteral("0.5");
    format.sheet.left = QStringLiteral("0.1875");
    format.sheet.right = QStringLiteral("0.1875");
    format.sheet.gap = QStringLiteral("0.125");
    format.sheet.across = QStringLiteral("3");
    format.sheet.down = QStringLiteral("10");
    const QRect places[] = {{6, 2, 100, 13},  {6, 16, 100, 13}, {6, 30, 100, 13},
                            {6, 44, 100, 13}, {6, 58, 60, 13},  {6, 72, 60, 13}};
    for (int i = 0; i <= 6; ++i) {
        LabelElement e;
        e.name = i < 6 ? QString::fromLatin1(texts[size_t(i)]) : QStringLiteral("Image1");
        e.kind = i < 6 ? LabelElement::Kind::Text : LabelElement::Kind::Picture;
        e.geometry = i < 6 ? places[i] : QRect(120, 4, 113, 58);
        e.font = QFont(QStringLiteral("Liberation Sans"), 7);
        format.elements << e;
    }
    return format;
}

} // namespace orvel::bench
