#pragma once

#include "layouts/layoutreader.h"
#include "report/reportmodel.h"

#include <QString>
#include <memory>

namespace orvel::layouts {

// The test print of a purchase-order layout: the layout's page (landscape when wider than 8.5
// inches, no margins), its header section printed once with the section below it 40 pixels
// high, and its footer; every row prints its own text as written (a catalogue reference
// included) and the picture of the picture list in the header. A header or footer row is
// placed only when its line and pos are both above 0, a detail row only when its pos is (at
// the top of the detail section). A picture that cannot be read is left out.
class Tut12_qrfrm1 {
public:
    Tut12_qrfrm1(const Layout& layout, const QString& pictureListFile);
    report::Report& report() { return *m_report; }
    int placed() const { return m_placed; }

private:
    std::unique_ptr<report::Report> m_report;
    int m_placed = 0;
};

} // namespace orvel::layouts
