/*
 * Builds a ready-made report with its data for tests, and reads printed texts back out of a
 * rendered page. Constructing LedgerReport fills the row source, points the report at it and adds
 * five bands, whose addresses stay in the struct so that a test can reach and alter a band before
 * rendering. textsOf then picks out what a control printed, using the control names given here.
 */
#pragma once

#include "foundation/currency.h"
#include "report/engine.h"
#include "report/reportmodel.h"

#include <QTemporaryDir>
#include <memory>

namespace orvel::report::test {

// A ledger listing: page header with its title and page number, column headings, one
// detail row per entry (account, description, amount), a total in the summary and a
// page footer with the page number.
struct LedgerReport {
    // Declared before the report, which keeps a pointer to it, so that the rows are destroyed
    // after the report.
    ListRowSource rows{{"Account", "Description", "Amount"}};
    Report report{QStringLiteral("Tgl99_qrfrm")};
    Band* pageHeader = nullptr;
    Band* columnHeader = nullptr;
    Band* detail = nullptr;
    Band* summary = nullptr;
    Band* pageFooter = nullptr;

    explicit LedgerReport(int rowCount) {
        // Row i has account 1000 + i and raw amount i * 10050: three rows give 10050, 20100 and
        // 30150, a raw sum of 60300. A count of zero adds no rows.
        for (int i = 1; i <= rowCount; ++i)
            rows.addRow({QStringLiteral("%1").arg(1000 + i), QStringLiteral("Entry %1").arg(i),
                         QVariant::fromValue(orvel::Currency::fromRaw(i * 10050))});
        report.title = QStringLiteral("General ledger");
        report.source = &rows;
        pageHeader = &report.addBand(BandType::PageHeader, "PageHeaderBand", 40);
        pageHeader->addLabel("TitleLabel", "General ledger", {0, 4, 200, 20});
        pageHeader->addSystemData("PageNumber", SystemDataKind::PageNumber, {600, 4, 100, 20},
                                  "Page ", Qt::AlignRight);
        columnHeader = &report.addBand(BandType::ColumnHeader, "ColumnHeaderBand", 24);
        columnHeader->addLabel("AccountLabel", "Account", {0, 2, 80, 18});
        columnHeader->addLabel("DescriptionLabel", "Description", {100, 2, 250, 18});
        columnHeader->addLabel("AmountLabel", "Amount", {500, 2, 150, 18}, Qt::AlignRight);
        columnHeader->addShape("HeaderRule", ShapeKind::HorizontalLine, {0, 20, 650, 4});
        detail = &report.addBand(BandType::Detail, "DetailBand", 20);
        detail->addField("AccountField", "Account", {0, 2, 80, 18});
        detail->addField("DescriptionField", "Description", {100, 2, 250, 18});
        detail->addField("AmountField", "Amount", {500, 2, 150, 18}, "$#,###,##0.00",
                         Qt::AlignRight);
        summary = &report.addBand(BandType::Summary, "SummaryBand", 30);
        summary->addLabel("TotalLabel", "Total", {100, 6, 100, 18});
        summary->addExpression("TotalExpr", {500, 6, 150, 18}, Aggregate::Sum, "Amount",
                               "$#,###,##0.00");
        pageFooter = &report.addBand(BandType::PageFooter, "PageFooterBand", 24);
        pageFooter->addSystemData("FooterPage", SystemDataKind::PageNumber, {300, 2, 100, 18},
                                  "Page ", Qt::AlignHCenter);
    }
};

// The printed texts of a page, by control name.
inline QStringList textsOf(const RenderedPage& page, const QString& control) {
    // The result follows the order of the page's items, with one entry per match, so a control
    // printed for several rows gives several texts. An unknown name gives an empty list.
    QStringList out;
    for (const PlacedItem& i : page.items)
        if (i.control->name == control)
            out << i.text;
    return out;
}

} // namespace orvel::report::test
