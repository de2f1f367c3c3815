/*
 * Adds bold labels and column titles to a report and later fills in its captions, currency masks
 * and header texts. The later steps look controls up by name and skip names the report lacks, so
 * they must run after the controls were added. Spreadsheet titles carry an "x" after the name,
 * which lets one translation row reach both copies.
 */
#include "report/reportlayout.h"

#include "foundation/connection.h"
#include "foundation/money.h"
#include "platform/texts.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace orvel::ledger {

using namespace orvel::report;

// The font is a copy of the report's, so making it bold leaves the other labels alone. The band
// must already belong to a report.
ReportControl& addBoldLabel(Band& band, const QString& name, const QString& caption,
                            QRectF geometry, Qt::Alignment align) {
    ReportControl& c = band.addLabel(name, caption, geometry, align);
    QFont f = band.report()->font;
    f.setBold(true);
    c.font = f;
    return c;
}

Band* addColumnTitles(Report& r, Band& header, double top, const ColumnTitles& titles,
                      double height, double bandTop) {
    // The same callback runs twice; the suffix keeps the names of the second set apart, so each
    // label can still be found by name.
    titles(header, QString(), top);
    Band& excel = r.addBand(BandType::ColumnHeader, QStringLiteral("ExcelTitles"), height);
    titles(excel, QStringLiteral("x"), bandTop);
    excel.enabled = false;
    return &excel;
}

void applyReportCurrency(Report& r, const QStringList& amountControls, int target) {
    QStringList masks(amountControls.size(), AmountMask);
    // The masks are changed in place and matched back by position, so the list must keep the order
    // of amountControls.
    ApplyCurrencyToReport(masks, target);
    for (int i = 0; i < amountControls.size(); ++i)
        if (ReportControl* c = r.control(amountControls[i]))
            c->mask = masks[i];
}

void translateReportCaptions(Report& r, Connection& languages, const QString& table) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_]+$"));
    // The table name becomes part of the SQL text, as a name cannot be a bound value. One that
    // does not fit the pattern leaves the report untouched, header words included.
    if (!plain.match(table).hasMatch())
        return;
    // The page header's own words, in the session's language, unless the table gives them.
    const std::pair<const char*, const char*> headerWords[] = {{"QRLabelDate", "report.dateLabel"},
                                                               {"QRLabelTime", "report.timeLabel"},
                                                               {"QRLabelPage", "report.pageLabel"}};
    // Set before the table is read, so a row for the same control replaces the general word.
    for (const auto& [control, key] : headerWords)
        if (ReportControl* c = r.control(QString::fromLatin1(control));
            c && c->kind == ControlKind::Label)
            c->caption = msg(key);
    QSqlQuery q = languages.exec(
        QStringLiteral("SELECT ControlName, Caption FROM %1 WHERE FormName = ?").arg(table),
        {r.name});
    while (q.next()) {
        const QString name = q.value(0).toString();
        // A row for "Amount" also sets "Amountx". Controls that are not labels keep their content
        // even when the name matches.
        for (const QString& n : {name, name + QLatin1Char('x')})
            if (ReportControl* c = r.control(n); c && c->kind == ControlKind::Label)
                c->caption = q.value(1).toString();
    }
}

// Each text is set on its own, so a report without one of these controls still gets the others.
void setHeaderTexts(Report& r, const QString& company, const QString& user, const QString& range) {
    if (ReportControl* c = r.control(QStringLiteral("CompanyName")))
        c->caption = company;
    if (ReportControl* c = r.control(QStringLiteral("UserName")))
        c->caption = user;
    if (ReportControl* c = r.control(QStringLiteral("RangeText")))
        c->caption = range;
}

} // namespace orvel::ledger
