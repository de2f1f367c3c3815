/*
 * Builds three printed forms: layout pages as rich text, a list of fields with their accounts, and
 * a list of missing accounts. The constructors lay out bands and controls once; a later setRows or
 * setPages call refills the row list that the report reads, and values reach the controls by
 * column name. The report keeps a pointer to the form's own row list, so a form has to stay at its
 * address while its report is in use. Two of the forms can also replace their label captions from
 * a language table.
 */
#include "ledger/glfs_report.h"

#include "foundation/connection.h"
#include "report/pageheader.h"
#include "report/rtf.h"

#include <QFont>
#include <QSqlQuery>
#include <QTextDocument>

namespace orvel::ledger {

using namespace report;

namespace {

// Margins are held in inches, so millimetre values are divided by this: 10 mm is about 0.394 inch
// and 12.7 mm is exactly 0.5.
constexpr double MillimetresPerInch = 25.4;

// Captions of a report's labels from the designer's table glfs<langCode>.
void translateLabels(Report& r, Connection& languages, const QString& langCode) {
    // The code becomes part of a table name, which SQL cannot take as a bound value, so just these
    // three codes reach the statement. With another code the captions stay as they are.
    if (langCode != QLatin1String("en") && langCode != QLatin1String("fr") &&
        langCode != QLatin1String("enu"))
        return;
    // For example, "TqrfrmMissingAccounts" has 21 characters, so its rows are looked up under
    // "TqrfrmMissingAccount".
    QSqlQuery q = languages.exec(
        QStringLiteral("SELECT ControlName, Caption FROM glfs%1 WHERE FormName = ?").arg(langCode),
        {r.name.left(20)}); // form names are kept to 20 characters
    // Rows that name a control this report lacks, or one that is not a label, are skipped, so a
    // language table need not match the form exactly.
    while (q.next())
        if (ReportControl* c = r.control(q.value(0).toString()); c && c->kind == ControlKind::Label)
            c->caption = q.value(1).toString();
}

// Gives the accounts column the RTF its rich text control prints. Each line feed in the text
// starts a new paragraph of the document.
QByteArray plainRtf(const QString& text) {
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Courier New"), 9));
    doc.setPlainText(text);
    return writeRtf(doc);
}

// Starts at 560, to the right of the title labels, which end at 400 in the accounts list and at
// 540 in the missing accounts list.
void addHeaderStamp(Band& header) {
    report::addHeaderStampColumn(header, {560, 0}, 50, 110, 16, 18);
}

} // namespace

Tglfs_qrfrmfs_frm::Tglfs_qrfrmfs_frm(const QString& name) : m_report(name) {
    Report& r = m_report;
    r.page.pageSize = QPageSize(QPageSize::Letter);
    const double m = 10 / MillimetresPerInch;
    r.page.margins = QMarginsF(m, m, m, m);
    r.source = &m_rows;
    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 1);
    // Each row holds one layout page, so a new sheet per detail band keeps two layout pages from
    // sharing one.
    detail.forceNewPage = true;
    // The rectangle is left empty because the width depends on the orientation, which is known
    // only in setPages.
    detail.addRichText(QStringLiteral("QRRichText1"), QStringLiteral("Glfsptmp_rtf"), {});
}

void Tglfs_qrfrmfs_frm::setPages(const QList<QByteArray>& pages, bool landscape) {
    // Set before the width is worked out below, so that the width belongs to the page about to be
    // printed. In portrait, Letter leaves 8.5 - 2 * 0.394, about 7.71 inches.
    m_report.page.orientation = landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    // The rich text is as wide as its band.
    const double width = (m_report.page.paperInches().width() - m_report.page.margins.left() -
                          m_report.page.margins.right()) *
                         PixelsPerInch;
    m_report.control(QStringLiteral("QRRichText1"))->geometry = QRectF(0, 0, width, 1);
    // A fresh list drops the pages of an earlier call. It is assigned into the same member, so the
    // source pointer set in the constructor still holds.
    m_rows = ListRowSource({QStringLiteral("Glfsptmp_rtf")});
    for (const QByteArray& page : pages)
        m_rows.addRow({page});
}

// With account 1000 described as "Cash" in the chart, "1000\r\nTotal" becomes "1000 Cash\nTotal".
// Lines that are not a whole number, and numbers the chart lacks, keep their text apart from
// carriage returns.
QString describedAccountList(const QString& list, const QList<MissingAccount>& chart) {
    QStringList out;
    for (const QString& line : list.split(QLatin1Char('\n'))) {
        QString shown = line;
        // Without this a carriage return would stand between the number and the description
        // appended to it.
        shown.remove(QLatin1Char('\r'));
        bool ok = false;
        // Trimming affects the number only; the printed line keeps its own blanks. The search does
        // not stop at the first match, so an account that is in the chart twice gets both
        // descriptions.
        const int account = line.trimmed().toInt(&ok);
        if (ok)
            for (const MissingAccount& a : chart)
                if (a.account == account)
                    shown += QLatin1Char(' ') + a.description;
        out << shown;
    }
    return out.join(QLatin1Char('\n'));
}

Tglfs_qrfrm1::Tglfs_qrfrm1() {
    Report& r = m_report;
    r.page.pageSize = QPageSize(QPageSize::Letter);
    const double m = 12.7 / MillimetresPerInch;
    r.page.margins = QMarginsF(m, m, m, m);
    r.font = QFont(QStringLiteral("Arial"), 9);
    r.source = &m_rows;
    QFont bold = r.font;
    bold.setBold(true);
    Band& header = r.addBand(BandType::PageHeader, QStringLiteral("PageHeaderBand1"), 90);
    header.addLabel(QStringLiteral("QRLabel1"), QStringLiteral("List of Accounts"), {0, 0, 400, 24})
        .font = QFont(QStringLiteral("Arial"), 14, QFont::Bold);
    addHeaderStamp(header);
    header.addLabel(QStringLiteral("QRLabel2"), QStringLiteral("Field type"), {130, 66, 250, 16})
        .font = bold;
    header.addLabel(QStringLiteral("QRLabel3"), QStringLiteral("Balance"), {390, 66, 80, 16}).font =
        bold;
    header.addLabel(QStringLiteral("QRLabel4"), QStringLiteral("Total level:"), {480, 66, 100, 16})
        .font = bold;
    header.addShape(QStringLiteral("QRShape1"), ShapeKind::HorizontalLine, {0, 84, 700, 4});

    // Two rows per field: the values at 4, under the header titles at the same left positions
    // (130, 390, 480), and the account list at 24. The column names used here have to match those
    // in setRows.
    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 44);
    detail.addLabel(QStringLiteral("QRLabel5"), QStringLiteral("Field number:"), {0, 4, 80, 16});
    detail.addField(QStringLiteral("QRDBText1"), QStringLiteral("Glfstag_tag"), {82, 4, 46, 16});
    detail.addField(QStringLiteral("QRDBText2"), QStringLiteral("Glfstag_field_type"),
                    {130, 4, 250, 16});
    detail.addField(QStringLiteral("QRDBText3"), QStringLiteral("balance"), {390, 4, 80, 16});
    detail.addField(QStringLiteral("QRDBText4"), QStringLiteral("Glfstag_total_level"),
                    {480, 4, 40, 16});
    detail.addLabel(QStringLiteral("QRLabel6"), QStringLiteral("Accounts"), {0, 24, 80, 16}).font =
        bold;
    detail.addRichText(QStringLiteral("QRRichText1"), QStringLiteral("accounts"),
                       {82, 24, 600, 16});
}

void Tglfs_qrfrm1::setRows(const QList<FieldDefinition>& fields, const QList<MissingAccount>& chart,
                           const QString& debitWord, const QString& creditWord) {
    // The values added below follow the order of these names, so a new column has to be put at the
    // same place in both lists.
    m_rows = ListRowSource({QStringLiteral("Glfstag_tag"), QStringLiteral("Glfstag_field_type"),
                            QStringLiteral("balance"), QStringLiteral("Glfstag_total_level"),
                            QStringLiteral("accounts")});
    for (const FieldDefinition& f : fields)
        m_rows.addRow({f.tag, f.fieldType, f.debit ? debitWord : creditWord, f.totalLevel,
                       plainRtf(describedAccountList(f.accountList, chart))});
}

void Tglfs_qrfrm1::translate(Connection& languages, const QString& langCode) {
    translateLabels(m_report, languages, langCode);
}

TqrfrmMissingAccounts::TqrfrmMissingAccounts() {
    Report& r = m_report;
    r.page.pageSize = QPageSize(QPageSize::Letter);
    const double m = 10 / MillimetresPerInch;
    r.page.margins = QMarginsF(m, m, m, m);
    // A fixed-pitch font is needed because setRows lines up its columns with blanks.
    r.font = QFont(QStringLiteral("Courier New"), 9);
    // With nothing missing the page still prints its header, which shows that the list was made
    // and is empty.
    r.printIfEmpty = true;
    r.source = &m_rows;
    Band& header = r.addBand(BandType::PageHeader, QStringLiteral("PageHeaderBand1"), 96);
    header
        .addLabel(QStringLiteral("QRLabel1"),
                  QStringLiteral("List of missing financial statements accounts"), {0, 0, 540, 24})
        .font = QFont(QStringLiteral("Arial"), 14, QFont::Bold);
    header.addLabel(QStringLiteral("ReportName"), QString(), {0, 28, 540, 18});
    header.addLabel(QStringLiteral("CompanyName"), QString(), {0, 48, 540, 18});
    header.addLabel(QStringLiteral("UserCode"), QString(), {0, 66, 300, 18});
    addHeaderStamp(header);
    Band& titles = r.addBand(BandType::ColumnHeader, QStringLiteral("ColumnHeaderBand1"), 34);
    titles.addLabel(QStringLiteral("Heading"), QString(), {0, 0, 700, 16});
    titles.addLabel(QStringLiteral("Rule"), QString(100, QLatin1Char('_')), {0, 14, 720, 16});
    Band& detail = r.addBand(BandType::Detail, QStringLiteral("DetailBand1"), 16);
    detail.addField(QStringLiteral("Line"), QStringLiteral("line"), {0, 0, 720, 16});
}

void TqrfrmMissingAccounts::setRows(const QString& reportName, const QList<MissingAccount>& missing,
                                    const QString& caption, const QString& accountTitle,
                                    const QString& descriptionTitle, const QString& companyName,
                                    const QString& user) {
    m_report.control(QStringLiteral("ReportName"))->caption =
        caption.trimmed() + QLatin1Char(' ') + reportName;
    m_report.control(QStringLiteral("CompanyName"))->caption = companyName;
    m_report.control(QStringLiteral("UserCode"))->caption = user;
    // Padding to 11 puts descriptions in one column: 1000 is followed by seven blanks. A title
    // longer than 11 is not cut and pushes the description title to the right.
    const QString heading = accountTitle.leftJustified(11) + descriptionTitle;
    m_report.control(QStringLiteral("Heading"))->caption = heading;
    // Set on every call, so titles hidden for an empty list come back when a later list has rows.
    m_report.band(BandType::ColumnHeader)->enabled = !missing.isEmpty();
    m_rows = ListRowSource({QStringLiteral("line")});
    // Collects the same heading, rule and lines as plain text for listText; it stays empty when no
    // account is missing.
    QStringList text;
    if (!missing.isEmpty())
        text << heading << QString(100, QLatin1Char('_'));
    for (const MissingAccount& a : missing) {
        const QString line = QString::number(a.account).leftJustified(11) + a.description;
        m_rows.addRow({line});
        text << line;
    }
    m_text = text.join(QLatin1Char('\n'));
}

// The report name, company, user and heading are labels too, so if the table has rows for them,
// the later of this call and setRows decides their text.
void TqrfrmMissingAccounts::translate(Connection& languages, const QString& langCode) {
    translateLabels(m_report, languages, langCode);
}

} // namespace orvel::ledger
