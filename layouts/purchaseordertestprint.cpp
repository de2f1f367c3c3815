/*
 * Turns a purchase-order layout into a report, all within the constructor. The page and its three
 * bands are set up first, then each row that may be placed becomes a label or a picture in one of
 * them. Layout measures are in inches and are multiplied by PixelsPerInch on the way.
 */
#include "layouts/purchaseordertestprint.h"

#include "layouts/testprints.h"

#include <QImage>

namespace orvel::layouts {

namespace {

// The detail section of the test print: 40 pixels at 96 an inch.
constexpr double TestPrintDetailHeight = 40;

} // namespace

Tut12_qrfrm1::Tut12_qrfrm1(const Layout& layout, const QString& pictureListFile)
    : m_report(std::make_unique<report::Report>(QStringLiteral("Tut12_qrfrm1"))) {
    using namespace report;
    Report& r = *m_report;
    r.font = QFont(QStringLiteral("Arial"), 10);
    const LayoutPage& page = layout.page;
    setTestPrintPage(r.page, page);

    Band& header =
        r.addBand(BandType::Title, QStringLiteral("Header_band"), page.header * PixelsPerInch);
    // As a child of the title band, the detail section prints along with it and needs no data
    // rows.
    Band& detail = header.addChild(QStringLiteral("Detail_band"), TestPrintDetailHeight);
    Band& footer =
        r.addBand(BandType::PageFooter, QStringLiteral("Footer_band"), page.footer * PixelsPerInch);

    const QImage picture = testPrintPicture(pictureListFile);
    int counter = 0;
    for (const LayoutElement& e : layout.elements) {
        if (!placedInTestPrint(e))
            continue;
        // The counter moves before the picture is checked, so a picture left out leaves a gap in
        // the names and the last number can exceed m_placed.
        const QString name = QStringLiteral("Element%1").arg(++counter);
        const double left = e.left * PixelsPerInch;
        const double top = e.top * PixelsPerInch;
        // A picture goes into the header band whatever its section, at its own pixel size.
        if (e.kind == ElementKind::Picture) {
            if (picture.isNull())
                continue; // an unreadable picture is left out
            header.addPicture(name, picture, QRectF(left, top, picture.width(), picture.height()));
            ++m_placed;
            continue;
        }
        Band& band = e.section == Section::Header   ? header
                     : e.section == Section::Detail ? detail
                                                    : footer;
        // A detail row keeps its left position, but its top is forced to 0.
        const auto [font, height, width] = elementBox(r.font, e, false, false, 0);
        ReportControl& c = band.addLabel(
            name, e.text, QRectF(left, e.section == Section::Detail ? 0 : top, width, height));
        c.font = font;
        ++m_placed;
    }
}

} // namespace orvel::layouts
