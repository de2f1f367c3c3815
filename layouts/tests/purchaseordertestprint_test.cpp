/*
 * Builds the purchase order test print from layouts made in memory and renders it to see where
 * each text lands. Rows become LayoutElement records, the print's constructor turns them into a
 * report, and the report engine places the items whose rectangles are compared with the rows in
 * inches. No database takes part.
 */
#include "layouts/purchaseordertestprint.h"
#include "report/engine.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::layouts;

namespace {

// Takes only the kind from the text, with 53 as the highest field number; the field number itself
// is not set.
LayoutElement row(const QString& text, Section section, double top, double left) {
    LayoutElement e;
    e.text = text;
    e.kind = readElementText(text, 53).kind;
    e.section = section;
    e.top = top;
    e.left = left;
    e.size = 10;
    return e;
}

// The placed texts of the one page, with their rectangles (inches).
std::map<QString, QRectF> placed(Tut12_qrfrm1& print) {
    // The result is keyed by text, so two items with the same text would become one entry. Each
    // row in a test needs a text of its own.
    const report::RenderedDocument doc = report::ReportEngine().generate(print.report());
    EXPECT_EQ(doc.pageCount(), 1);
    std::map<QString, QRectF> texts;
    for (const report::PlacedItem& i : doc.pages.at(0).items)
        if (!i.text.isEmpty())
            texts[i.text] = i.rect;
    return texts;
}

TEST(PurchaseOrderTestPrint, EveryPlacedRowPrintsItsOwnTextWhereTheRowSays) {
    Layout layout;
    layout.page = {11, 8.5, 2, 3, 1};
    // A zero left position or, in the footer, a zero top keeps a row off the page. In the detail
    // section a zero top is valid, and "25- Quantity ordered" prints.
    layout.elements = {row("01- Order number", Section::Header, 0.5, 0.1),
                       row("Left out at pos 0", Section::Header, 0.5, 0),
                       row("Left out at line 0", Section::Footer, 0, 1),
                       row("25- Quantity ordered", Section::Detail, 0, 1),
                       row("Footer text", Section::Footer, 0.2, 3),
                       row("~", Section::Header, 0.1, 0.1)};
    Tut12_qrfrm1 print(layout, QStringLiteral("/nowhere/cffrmI.dat"));
    EXPECT_EQ(print.report().page.orientation, QPageLayout::Portrait);
    // Of six rows, two are dropped for a zero position and the picture for its missing file.
    EXPECT_EQ(print.placed(), 3); // the picture that cannot be read is left out
    const std::map<QString, QRectF> texts = placed(print);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_NEAR(texts.at("01- Order number").top(), 0.5, 0.01);
    EXPECT_NEAR(texts.at("01- Order number").left(), 0.1, 0.01);
    // The detail row at the top of the 40-pixel section below the header.
    EXPECT_NEAR(texts.at("25- Quantity ordered").top(), 2, 0.01);
    EXPECT_NEAR(texts.at("25- Quantity ordered").left(), 1, 0.01);
    // The footer is held at the bottom of the page, so its row is at 10.2 inches however short the
    // detail is.
    EXPECT_NEAR(texts.at("Footer text").top(), 11 - 1 + 0.2, 0.01);
}

TEST(PurchaseOrderTestPrint, APageWiderThanEightAndAHalfInchesTurnsLandscape) {
    Layout layout;
    layout.page = {8.5, 8.51, 1, 1, 1};
    layout.elements = {row("Title", Section::Header, 0.2, 0.2)};
    Tut12_qrfrm1 print(layout, QString());
    EXPECT_EQ(print.report().page.orientation, QPageLayout::Landscape);
    EXPECT_EQ(placed(print).size(), 1u);
}

} // namespace
