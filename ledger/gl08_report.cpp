/*
 * Lays out the trial balance and feeds it with rows. The constructor fixes the columns for one
 * mode, a setRows overload then supplies the matching data, and prepare sets the headings and
 * currency for the run. One list of amount names per mode ties together the row columns, the
 * detail fields and the totals.
 */
#include "ledger/gl08_report.h"

#include "foundation/connection.h"
#include "report/reportlayout.h"

#include <QSqlQuery>

namespace orvel::ledger {

using namespace orvel::report;

namespace {
// These names serve as source columns and as control names, and their order must match both the
// captions in the constructor and the values that setRows adds.
const QStringList PeriodAmounts{"CurrentDebit", "CurrentCredit", "YtdDebit", "YtdCredit"};
const QStringList DateAmounts{"Debit", "Credit"};
} // namespace

// Amount columns start at 330 and repeat every 98 units with a width of 94. The fourth period
// column therefore runs from 624 to 718, just inside the 720 wide rule, so a fifth would not fit.
Tgl08_qrfrm::Tgl08_qrfrm(bool dateMode)
    : m_dateMode(dateMode),
      m_report(dateMode ? QStringLiteral("Tgl08qrfrmDate") : QStringLiteral("Tgl08_qrfrm")) {
    Report& r = m_report;
    r.font = QFont(QStringLiteral("Arial"), 8);
    r.printIfEmpty = true;
    Band& header = report::addPageHeader(r, report::PageHeaderStyle::Ledger,
                                         QStringLiteral("Trial Balance"), 100);
    const QStringList& amounts = dateMode ? DateAmounts : PeriodAmounts;
    // The suffix keeps control names distinct when the same captions are placed on more than one
    // band.
    auto titles = [&](Band& band, const QString& suffix, double top) {
        addBoldLabel(band, "QRLabelAccount" + suffix, "Account #", {0, top, 70, 16});
        addBoldLabel(band, "QRLabelDesc" + suffix, "Description", {75, top, 250, 16});
        const QStringList captions =
            dateMode ? QStringList{"Debit", "Credit"}
                     : QStringList{"Current Debit", "Current Credit", "YTD Debit", "YTD Credit"};
        for (int i = 0; i < amounts.size(); ++i)
            addBoldLabel(band, "QRLabel" + amounts[i] + suffix, captions[i],
                         {330.0 + 98 * i, top, 94, 16}, Qt::AlignRight);
    };
    m_titles = addColumnTitles(r, header, 60, titles);
    header.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {0, 80, 720, 4});

    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 15);
    detail.addField(QStringLiteral("QRDBText1"), QStringLiteral("Account"), {0, 0, 70, 14});
    detail.addField(QStringLiteral("QRDBText2"), QStringLiteral("Description"), {75, 0, 250, 14});
    Band& summary = r.addBand(BandType::Summary, QStringLiteral("SummaryBand1"), 24);
    summary.addShape(QStringLiteral("QRShape2"), ShapeKind::HorizontalLine, {330, 0, 390, 4});
    for (int i = 0; i < amounts.size(); ++i) {
        detail.addField(amounts[i], amounts[i], {330.0 + 98 * i, 0, 94, 14}, AmountMask,
                        Qt::AlignRight);
        summary.addExpression("Sum" + amounts[i], {330.0 + 98 * i, 6, 94, 14}, Aggregate::Sum,
                              amounts[i], AmountMask);
    }
}

// For the period layout only, since the row source carries the four period columns. Replacing
// m_rows destroys the earlier source, so the report must be pointed at the new one before it is
// used again.
void Tgl08_qrfrm::setRows(const std::vector<TrialBalanceRow>& rows) {
    m_rows = std::make_unique<ListRowSource>(QStringList{"Account", "Description"} + PeriodAmounts);
    for (const TrialBalanceRow& t : rows)
        m_rows->addRow({t.account, t.description, QVariant::fromValue(t.currentDebit),
                        QVariant::fromValue(t.currentCredit), QVariant::fromValue(t.ytdDebit),
                        QVariant::fromValue(t.ytdCredit)});
    m_report.source = m_rows.get();
}

// For the date layout only. The work table is copied into memory here, so later changes to it do
// not reach the report until this is called again.
void Tgl08_qrfrm::setRows(Connection& company, const QString& workTable) {
    m_rows = std::make_unique<ListRowSource>(QStringList{"Account", "Description"} + DateAmounts);
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Account, Description, Debit, Credit FROM %1 ORDER BY Account")
            .arg(workTable));
    while (q.next())
        m_rows->addRow({q.value(0).toInt(), q.value(1).toString(),
                        QVariant::fromValue(Currency::fromVariant(q.value(2))),
                        QVariant::fromValue(Currency::fromVariant(q.value(3)))});
    m_report.source = m_rows.get();
}

void Tgl08_qrfrm::prepare(const QString& company, const QString& user, const QString& range,
                          int conversion, bool excel) {
    setHeaderTexts(m_report, company, user, range);
    QStringList controls;
    // Each amount contributes its detail field and its total, for example Debit and SumDebit, so
    // these names must stay the same as those given in the constructor. The row amounts themselves
    // were already converted when the data was built.
    for (const QString& a : m_dateMode ? DateAmounts : PeriodAmounts)
        controls << a << "Sum" + a;
    applyReportCurrency(m_report, controls, conversion);
    m_titles->enabled = excel;
}

} // namespace orvel::ledger
