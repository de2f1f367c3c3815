#pragma once

#include "report/document.h"

#include <QStringList>

namespace orvel::test {

// The texts printed by the controls named `control` of a laid-out report, in page order.
inline QStringList printedTexts(const report::RenderedDocument& doc, const QString& control) {
    QStringList out;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items)
            if (item.control && item.control->name == control)
                out << item.text;
    return out;
}

// Every text of a laid-out report, in page order.
inline QStringList printedTexts(const report::RenderedDocument& doc) {
    QStringList out;
    for (const auto& page : doc.pages)
        for (const auto& item : page.items)
            out << item.text;
    return out;
}

} // namespace orvel::test
