#pragma once

#include "report/pageheader.h"
#include "report/reportmodel.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace orvel {
class Connection;
}

namespace orvel::ledger {

// Pieces the printed ledger reports share.

// The amount mask of the ledger reports; "$" becomes the chosen currency's symbol.
inline const QString AmountMask = QStringLiteral("$###,###,##0.00");

// A label in bold.
report::ReportControl& addBoldLabel(report::Band& band, const QString& name, const QString& caption,
                                    QRectF geometry, Qt::Alignment align = Qt::AlignLeft);

// The column titles `titles` lays out at `top` of the page header, and again (names suffixed
// "x", at `bandTop`) in the spreadsheet's title band "ExcelTitles" `height` high, off until an
// export turns it on; returns that band.
using ColumnTitles = std::function<void(report::Band& band, const QString& suffix, double top)>;
report::Band* addColumnTitles(report::Report& r, report::Band& header, double top,
                              const ColumnTitles& titles, double height = 18, double bandTop = 1);

// Sets the masks of the named amount controls for the currency choice `target` (0 none,
// 1 home, 2 to 5 the company currencies) with ApplyCurrencyToReport.
void applyReportCurrency(report::Report& r, const QStringList& amountControls, int target);

// The captions of the report's labels from the screen-text table `table` (gl08en, ...) of
// the Languages database (rows of FormName = the report's name); a label named like a
// caption followed by "x" (the spreadsheet's column titles) takes the same text.
void translateReportCaptions(report::Report& r, Connection& languages, const QString& table);

// The company name, user and range line of a report's page header.
void setHeaderTexts(report::Report& r, const QString& company, const QString& user,
                    const QString& range);

} // namespace orvel::ledger
