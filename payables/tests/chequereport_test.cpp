/*
 * Checks that a planned cheque run comes out on paper as its layout says. The layout is written to
 * the form tables and read back, while the plan is built by hand instead of from a cheque list.
 * Tap10_qrfrm1 joins the two, and the engine renders its report into pages of placed items, whose
 * texts are then compared. The report must get the same sections object that planOf filled,
 * because the plan's pages were cut by it.
 */
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "layouts/layoutreader.h"
#include "payables/chequereport.h"
#include "payables/chequerun.h"
#include "report/engine.h"
#include "testsupport/installation.h"
#include "testsupport/masterfiles.h"
#include "testsupport/values.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::payables;

namespace chequereport {

// A cheque of `invoices` invoices of 10.00 to supplier S1, cut by a layout of three sections of
// 3.5 inches, the cheque on top and three leading lines (the second the details line).
ChequeRunPlan planOf(int invoices, ChequePageLayout& sections) {
    // Also an output: the caller passes these sections on to the report. At six lines an inch a
    // stub of 3.5 inches has 21 lines, and the three leading ones leave room for 18 invoices.
    sections.header = sections.detail = sections.footer = 3.5;
    sections.kinds = {0, 1, 1};
    sections.leadingLines = 3;
    sections.detailsLine = 2;
    ChequeRunPlan plan;
    Cheque c;
    c.supplier = QStringLiteral("S1");
    c.name = QStringLiteral("Supplier One");
    c.date = QDate(2026, 3, 12);
    // Agrees with the amount only for 19 invoices, 19 x 10.00 = 190.00.
    c.words = QStringLiteral("One hundred ninety and 00/100");
    for (int i = 1; i <= invoices; ++i)
        c.lines.push_back({QStringLiteral("INV%1").arg(i), QDate(2026, 2, 1), QDate(2026, 3, 1),
                           test::money("10"), Currency()});
    c.amount = c.linesPayment();
    plan.cheques.push_back(c);
    // Page numbers run on from 1050, and a higher number marks a continuation. With 19 invoices,
    // page 1050 starts at index 0 with 18 of them and page 1051 at index 18 with one.
    int first = 0, number = 1050;
    for (int count : sections.pagesOf(invoices)) {
        plan.pages.push_back({0, QString::number(number), number > 1050, first, count});
        first += count;
        ++number;
    }
    return plan;
}

// Keeps repeated texts, so a caller can count how often one was placed.
QStringList textsOf(const report::RenderedPage& page) {
    QStringList out;
    for (const report::PlacedItem& item : page.items)
        if (!item.text.isEmpty())
            out << item.text;
    return out;
}

} // namespace chequereport

using namespace chequereport;

TEST(ChequeReport, ATwoPageChequePrintsTheWordsThenNotNegotiableAndLandscapeAboveEightAndAHalf) {
    test::Installation installation;
    test::CompanyModule shared{installation};
    Connection& db = shared.company();
    db.exec("DELETE FROM apchqfrm");
    db.exec("DELETE FROM apchqfrm1");
    db.exec("INSERT INTO apchqfrm1 (Apchqfrm1_page_len, Apchqfrm1_page_width, "
            "Apchqfrm1_header_len, Apchqfrm1_detail_len, Apchqfrm1_footer_len) "
            "VALUES (11, 9, 3.5, 3.5, 3.5)");
    // The cheque number stands in band 1 and again in band 2, the band of the invoice lines, to
    // show that it is not repeated for each invoice.
    const struct {
        const char* text;
        const char* band;
        double line, pos;
    } elements[] = {{"15- Cheque number", "1", 0.5, 7},        {"17- Cheque amount", "1", 1, 7},
                    {"18- Descriptive amount", "1", 1.5, 0.5}, {"02- Supplier name", "1", 2, 0.5},
                    {"09- Invoice number", "2", 0, 0.5},       {"12- Invoice amount", "2", 0, 3},
                    {"15- Cheque number", "2", 0, 6},          {"Remittance", "3", 0, 0.5}};
    for (const auto& e : elements)
        db.exec("INSERT INTO apchqfrm (Apchqfrm_field, Apchqfrm_band, Apchqfrm_line, "
                "Apchqfrm_pos) VALUES (?, ?, ?, ?)",
                {QString::fromLatin1(e.text), QString::fromLatin1(e.band), e.line, e.pos});
    const layouts::Layout layout = layouts::readLayout(
        db, layouts::chequeLayouts(ChequeCatalogueSize).base, ChequeCatalogueSize);
    ASSERT_EQ(layout.elements.size(), std::size(elements));
    EXPECT_TRUE(layout.page.landscape());

    ChequePageLayout sections;
    const ChequeRunPlan plan = planOf(19, sections);
    ASSERT_EQ(plan.pages.size(), 2u);
    Tap10_qrfrm1 qr(layout, sections, plan, {});
    ASSERT_FALSE(qr.nothingToPrint());
    const report::RenderedDocument doc = report::ReportEngine().generate(qr.report());
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_EQ(doc.page.orientation, QPageLayout::Landscape);

    const QStringList first = textsOf(doc.pages[0]);
    EXPECT_TRUE(first.contains("One hundred ninety and 00/100")) << first.join('|').toStdString();
    EXPECT_TRUE(first.contains("190.00")) << first.join('|').toStdString();
    EXPECT_TRUE(first.contains("INV18"));
    EXPECT_FALSE(first.contains("INV19"));
    EXPECT_FALSE(first.contains(NotNegotiable));
    // The stub's cheque number prints on the details line only: once on the stub, once on
    // the cheque.
    EXPECT_EQ(first.count("1050"), 2);
    EXPECT_TRUE(first.contains("Remittance"));

    const QStringList second = textsOf(doc.pages[1]);
    EXPECT_TRUE(second.contains(NotNegotiable)) << second.join('|').toStdString();
    EXPECT_TRUE(second.contains("INV19"));
    EXPECT_TRUE(second.contains("1051"));
    // The amount belongs to the first page; a second one here would make the continuation look
    // payable.
    EXPECT_FALSE(second.contains("190.00"));

    QTemporaryDir folder;
    const QString pdf = folder.filePath("cheques.pdf");
    report::writePdf(doc, pdf);
    EXPECT_GT(QFileInfo(pdf).size(), 1000);

    // The supplier range leaves the page out; 8.5 inches prints in portrait.
    layouts::Layout portrait = layout;
    portrait.page.width = 8.5;
    // The plan's only cheque is for S1, before the start of the range at S2. With nothing to
    // print, the report still carries its page setup.
    Tap10_qrfrm1 none(portrait, sections, plan, {QStringLiteral("S2"), QString(), {}, 1});
    EXPECT_TRUE(none.nothingToPrint());
    EXPECT_EQ(none.report().page.orientation, QPageLayout::Portrait);
}
