/*
 * Lays out and fills the printed list of created orders. The constructor fixes the bands and their
 * fields once; prepare() then supplies the rows and header texts and has to run before the report
 * is shown, since no row source is attached until then. The field names tie the two together.
 */
#include "purchasing/cf12_report.h"

#include "report/masterlist.h"

#include <QLocale>
#include <algorithm>

namespace orvel::purchasing {

using namespace orvel::report;

Tcf12_qrfrm::Tcf12_qrfrm() : m_report(QStringLiteral("Tcf12_qrfrm")) {
    Report& r = m_report;
    r.page.pageSize = QPageSize(QPageSize::Letter);
    r.page.orientation = QPageLayout::Landscape;
    r.font = QFont(QStringLiteral("Arial"), 8);
    r.printIfEmpty = false;
    Band& header = report::addPageHeader(r, report::PageHeaderStyle::MasterList,
                                         QStringLiteral("List of automatic purchase orders"), 104);
    header.addLabel(QStringLiteral("QRLabel5"), QStringLiteral("Date"), {0, 66, 60, 14});
    header.addLabel(QStringLiteral("OrderDate"), QString(), {62, 66, 200, 14});
    // The last two numbers of each title are its left edge and width, the same as those of the
    // detail field below it (Supplier: 100, 100), so both must be moved together. The export
    // function is passed by address, so it can still be set after construction.
    addListTitles(r, header,
                  {{"QRLabel6", "P.O.", 0, 90},
                   {"QRLabel7", "Supplier", 100, 100},
                   {"QRLabel8", "Name", 210, 400}},
                  84, &spreadsheetExport);
    header.addShape(QStringLiteral("QRShape2"), ShapeKind::HorizontalLine, {0, 98, 960, 4});
    Band& d = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 15);
    // The second name is the column to print and must match one given to ListRowSource in
    // prepare().
    d.addField(QStringLiteral("QRDBText1"), QStringLiteral("Cfhdr_order_number"), {0, 0, 90, 14});
    d.addField(QStringLiteral("QRDBText2"), QStringLiteral("Cfhdr_supplier"), {100, 0, 100, 14});
    d.addField(QStringLiteral("QRDBText3"), QStringLiteral("Cfhdr_SupplierName"),
               {210, 0, 400, 14});
}

void Tcf12_qrfrm::prepare(const QList<CreatedOrder>& orders, const QDate& date,
                          const QString& companyName, const QString& userName) {
    QList<CreatedOrder> sorted = orders;
    // As text, "10" comes before "9". The sort works on a copy, so the caller's list keeps its
    // order.
    std::sort(sorted.begin(), sorted.end(), [](const CreatedOrder& a, const CreatedOrder& b) {
        return a.number < b.number; // compared as text, as the list has always sorted them
    });
    m_rows = std::make_unique<ListRowSource>(QStringList{QStringLiteral("Cfhdr_order_number"),
                                                         QStringLiteral("Cfhdr_supplier"),
                                                         QStringLiteral("Cfhdr_SupplierName")});
    for (const CreatedOrder& o : sorted)
        m_rows->addRow({o.number, o.supplier, o.supplierName});
    // The report holds a bare pointer to rows owned by m_rows. A repeated prepare() destroys the
    // old rows, so the source has to be set again each time.
    m_report.source = m_rows.get();
    m_report.control(QStringLiteral("CompanyName"))->caption = companyName;
    m_report.control(QStringLiteral("UserName"))->caption = userName;
    m_report.control(QStringLiteral("OrderDate"))->caption =
        QLocale().toString(date, QLocale::ShortFormat);
}

void Tcf12_qrfrm::translate(Connection& languages, const QString& table) {
    translateListCaptions(m_report, languages, table);
}

} // namespace orvel::purchasing
