/*
 * Builds page headers out of word labels and system-data controls placed at fixed pixel positions.
 * addPageHeader creates the band and hands it to one layout function per style; these compose it
 * from addHeaderStamp, which pairs a translated word with its value, and from plain labels. The
 * company and user labels start empty and are found by name later, so their names must not change.
 * Fonts are copied while the pieces are added, so the report's font has to be set first.
 */
#include "report/pageheader.h"

#include "platform/texts.h"

namespace orvel::report {

namespace {

std::string_view headerWordKey(HeaderWord word) {
    switch (word) {
    case HeaderWord::Date:
        return "report.dateLabel";
    case HeaderWord::Time:
        return "report.timeLabel";
    case HeaderWord::Page:
        // Page leaves the switch for the final return, which also gives a result for a value
        // outside the enum.
        break;
    }
    return "report.pageLabel";
}

} // namespace

QString headerWord(HeaderWord word) {
    return msg(headerWordKey(word));
}

QString headerWord(HeaderWord word, int language) {
    return msg(headerWordKey(word), language);
}

ReportControl& addHeaderWord(Band& h, HeaderWord word, const QString& name, const QRectF& at) {
    return h.addLabel(name, headerWord(word), at);
}

ReportControl& addHeaderStamp(Band& h, HeaderWord word, const QString& wordName,
                              const QRectF& wordAt, const QString& valueName,
                              const QRectF& valueAt) {
    addHeaderWord(h, word, wordName, wordAt);
    // Page number is the starting value, so only the date and the time need a test.
    SystemDataKind kind = SystemDataKind::PageNumber;
    if (word == HeaderWord::Date)
        kind = SystemDataKind::Date;
    else if (word == HeaderWord::Time)
        kind = SystemDataKind::Time;
    return h.addSystemData(valueName, kind, valueAt);
}

void addHeaderStampColumn(Band& h, QPointF at, double wordWidth, double valueWidth,
                          double height, double step, const StampWords& words) {
    // The order here fixes both the stacking and the numbering: date gets "QRSysData1", time
    // "QRSysData2" and page "QRSysData3". The pointers refer to strings in `words`, which lives
    // until the call ends.
    const std::pair<HeaderWord, const QString*> stamps[] = {
        {HeaderWord::Date, &words.date}, {HeaderWord::Time, &words.time},
        {HeaderWord::Page, &words.page}};
    double top = at.y();
    int n = 1;
    for (const auto& [word, name] : stamps) {
        // The value starts where the word ends. With the company list's numbers (x 520, widths 60
        // and 140, step 18), words stand at x 520, values at 580 up to 720, and the rows at y 0,
        // 18 and 36.
        addHeaderStamp(h, word, *name, {at.x(), top, wordWidth, height},
                       QStringLiteral("QRSysData") + QString::number(n++),
                       {at.x() + wordWidth, top, valueWidth, height});
        top += step;
    }
}

namespace {

// Works on a copy, so the report's own font stays as it is for the other controls.
QFont boldOf(const Report& r) {
    QFont f = r.font;
    f.setBold(true);
    return f;
}

void addLedgerPieces(Report& r, Band& h, const QString& title) {
    h.addLabel(QStringLiteral("CompanyName"), QString(), {150, 0, 420, 20}, Qt::AlignHCenter).font =
        QFont(QStringLiteral("Arial"), 10, QFont::Bold);
    h.addLabel(QStringLiteral("QRTitle"), title, {150, 20, 420, 18}, Qt::AlignHCenter).font =
        boldOf(r);
    addHeaderStamp(h, HeaderWord::Date, QStringLiteral("QRLabelDate"), {0, 0, 50, 16},
                   QStringLiteral("QRSysData1"), {50, 0, 100, 16});
    addHeaderStamp(h, HeaderWord::Time, QStringLiteral("QRLabelTime"), {0, 18, 50, 16},
                   QStringLiteral("QRSysData2"), {50, 18, 100, 16});
    addHeaderStamp(h, HeaderWord::Page, QStringLiteral("QRLabelPage"), {600, 0, 50, 16},
                   QStringLiteral("QRSysData3"), {650, 0, 70, 16});
    h.addLabel(QStringLiteral("UserName"), QString(), {560, 18, 160, 16});
    // Left empty here; the report fills in its range by this name.
    h.addLabel(QStringLiteral("RangeText"), QString(), {150, 38, 420, 16}, Qt::AlignHCenter);
}

// Needs no Report because its bold fonts are fixed Arial sizes, unlike the ledger title, which
// follows the report's font.
void addMasterListPieces(Band& h, const QString& title) {
    addHeaderStamp(h, HeaderWord::Date, QStringLiteral("QRLabel1"), {0, 0, 50, 14},
                   QStringLiteral("QRSysData1"), {50, 0, 110, 14});
    addHeaderStamp(h, HeaderWord::Time, QStringLiteral("QRLabel2"), {0, 16, 50, 14},
                   QStringLiteral("QRSysData2"), {50, 16, 110, 14});
    h.addLabel(QStringLiteral("CompanyName"), QString(), {180, 0, 360, 20}, Qt::AlignHCenter).font =
        QFont(QStringLiteral("Arial"), 12, QFont::Bold);
    h.addLabel(QStringLiteral("QRLabel3"), title, {180, 22, 360, 18}, Qt::AlignHCenter).font =
        QFont(QStringLiteral("Arial"), 11, QFont::Bold);
    h.addLabel(QStringLiteral("UserName"), QString(), {180, 42, 360, 14}, Qt::AlignHCenter);
    addHeaderStamp(h, HeaderWord::Page, QStringLiteral("QRLabel4"), {600, 0, 50, 14},
                   QStringLiteral("QRSysData3"), {650, 0, 70, 14});
    h.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {0, 60, 720, 4});
}

void addCompanyListPieces(Report& r, Band& h, const QString& title) {
    h.addLabel(QStringLiteral("CompanyName"), QString(), {0, 0, 450, 22}).font =
        QFont(QStringLiteral("Arial"), 14, QFont::Bold);
    h.addLabel(QStringLiteral("QRLabelTitle"), title, {0, 26, 450, 20}).font = boldOf(r);
    addHeaderStampColumn(h, {520, 0}, 60, 140, 16, 18);
    h.addLabel(QStringLiteral("UserName"), QString(), {0, 50, 300, 16});
    h.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {0, 70, 720, 4});
}

} // namespace

Band& addPageHeader(Report& r, PageHeaderStyle style, const QString& title, double height) {
    // The lowest piece ends at y 54 for Ledger, 64 for MasterList and 74 for CompanyList, which
    // `height` has to allow for.
    Band& h = r.addBand(BandType::PageHeader, QStringLiteral("PageHeaderBand1"), height);
    switch (style) {
    case PageHeaderStyle::Ledger:
        addLedgerPieces(r, h, title);
        break;
    case PageHeaderStyle::MasterList:
        addMasterListPieces(h, title);
        break;
    case PageHeaderStyle::CompanyList:
        addCompanyListPieces(r, h, title);
        break;
    }
    return h;
}

} // namespace orvel::report
