#include "report/pageheader.h"

#include "platform/texts.h"

namespace orvel::report {

QString headerWord(HeaderWord word) {
    switch (word) {
    case HeaderWord::Date:
        return msg("report.dateLabel");
    case HeaderWord::Time:
        return msg("report.timeLabel");
    case HeaderWord::Page:
        break;
    }
    return msg("report.pageLabel");
}

namespace {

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
    h.addLabel(QStringLiteral("QRLabelDate"), headerWord(HeaderWord::Date), {0, 0, 50, 16});
    h.addSystemData(QStringLiteral("QRSysData1"), SystemDataKind::Date, {50, 0, 100, 16});
    h.addLabel(QStringLiteral("QRLabelTime"), headerWord(HeaderWord::Time), {0, 18, 50, 16});
    h.addSystemData(QStringLiteral("QRSysData2"), SystemDataKind::Time, {50, 18, 100, 16});
    h.addLabel(QStringLiteral("QRLabelPage"), headerWord(HeaderWord::Page), {600, 0, 50, 16});
    h.addSystemData(QStringLiteral("QRSysData3"), SystemDataKind::PageNumber, {650, 0, 70, 16});
    h.addLabel(QStringLiteral("UserName"), QString(), {560, 18, 160, 16});
    h.addLabel(QStringLiteral("RangeText"), QString(), {150, 38, 420, 16}, Qt::AlignHCenter);
}

void addMasterListPieces(Band& h, const QString& title) {
    h.addLabel(QStringLiteral("QRLabel1"), headerWord(HeaderWord::Date), {0, 0, 50, 14});
    h.addSystemData(QStringLiteral("QRSysData1"), SystemDataKind::Date, {50, 0, 110, 14});
    h.addLabel(QStringLiteral("QRLabel2"), headerWord(HeaderWord::Time), {0, 16, 50, 14});
    h.addSystemData(QStringLiteral("QRSysData2"), SystemDataKind::Time, {50, 16, 110, 14});
    h.addLabel(QStringLiteral("CompanyName"), QString(), {180, 0, 360, 20}, Qt::AlignHCenter).font =
        QFont(QStringLiteral("Arial"), 12, QFont::Bold);
    h.addLabel(QStringLiteral("QRLabel3"), title, {180, 22, 360, 18}, Qt::AlignHCenter).font =
        QFont(QStringLiteral("Arial"), 11, QFont::Bold);
    h.addLabel(QStringLiteral("UserName"), QString(), {180, 42, 360, 14}, Qt::AlignHCenter);
    h.addLabel(QStringLiteral("QRLabel4"), headerWord(HeaderWord::Page), {600, 0, 50, 14});
    h.addSystemData(QStringLiteral("QRSysData3"), SystemDataKind::PageNumber, {650, 0, 70, 14});
    h.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {0, 60, 720, 4});
}

void addCompanyListPieces(Report& r, Band& h, const QString& title) {
    h.addLabel(QStringLiteral("CompanyName"), QString(), {0, 0, 450, 22}).font =
        QFont(QStringLiteral("Arial"), 14, QFont::Bold);
    h.addLabel(QStringLiteral("QRLabelTitle"), title, {0, 26, 450, 20}).font = boldOf(r);
    h.addLabel(QStringLiteral("QRLabelDate"), headerWord(HeaderWord::Date), {520, 0, 60, 16});
    h.addSystemData(QStringLiteral("QRSysData1"), SystemDataKind::Date, {580, 0, 140, 16});
    h.addLabel(QStringLiteral("QRLabelTime"), headerWord(HeaderWord::Time), {520, 18, 60, 16});
    h.addSystemData(QStringLiteral("QRSysData2"), SystemDataKind::Time, {580, 18, 140, 16});
    h.addLabel(QStringLiteral("QRLabelPage"), headerWord(HeaderWord::Page), {520, 36, 60, 16});
    h.addSystemData(QStringLiteral("QRSysData3"), SystemDataKind::PageNumber, {580, 36, 140, 16});
    h.addLabel(QStringLiteral("UserName"), QString(), {0, 50, 300, 16});
    h.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {0, 70, 720, 4});
}

} // namespace

Band& addPageHeader(Report& r, PageHeaderStyle style, const QString& title, double height) {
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
