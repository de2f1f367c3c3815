#pragma once

// EAN-13 barcodes of product UPC codes, drawn from zint's vectors when the page is painted.
//
//   ean13Code("400638133393")  -> "4006381333931" (12 digits: the check digit added)
//   ean13Code("4006381333932") -> none (13 digits must carry the right check digit)
//   ean13Drawing(code)         -> a report::ItemDrawing stretched to the label's picture

#include "report/reportmodel.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace orvel::layouts {

// The 13 digits an EAN-13 barcode encodes for a UPC code (trimmed): 12 digits get their check
// digit, 13 digits must end in the right one; anything else has no barcode.
std::optional<QString> ean13Code(const QString& upc);

// The barcode of an EAN-13 code (bars, guard bars and the human-readable digits, 50 modules
// high), drawn stretched into the picture's rectangle; null when the code is no valid EAN-13.
std::shared_ptr<const report::ItemDrawing> ean13Drawing(const QString& code);

// A cache of drawings by code for one sheet run: a product printed many times encodes once.
class BarcodeCache {
public:
    // The drawing of a UPC code (ean13Code first); null when it has none.
    std::shared_ptr<const report::ItemDrawing> forUpc(const QString& upc);

private:
    QHash<QString, std::shared_ptr<const report::ItemDrawing>> m_drawings;
};

} // namespace orvel::layouts
