#include "report/spreadsheetfilter.h"

#include "platform/error.h"
#include "platform/texts.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>
#include <xlsxwriter.h>

namespace orvel::report {

TSpreadSheetFilter::TSpreadSheetFilter(QString fileName, bool startTargetApp, bool spaceBands,
                                       quint16 bandSet, int lastPage, int firstPage,
                                       const Report* report)
    : TVeltranaExportToSinkFilter(std::move(fileName), startTargetApp, lastPage, firstPage, true,
                                  report),
      SpaceBands(spaceBands), BandSet(bandSet) {}

void TSpreadSheetFilter::start(double paperWidth, double paperHeight, const QFont& font) {
    TVeltranaExportToSinkFilter::start(paperWidth, paperHeight, font);
    m_nextRow = 1;
}

void TSpreadSheetFilter::processPage(int pageNumber) {
    TVeltranaExportToSinkFilter::processPage(pageNumber);
    if (pageNumber == m_firstPage && OnSection)
        OnSection(1);
    writePage();
}

void TSpreadSheetFilter::finish() {
    try {
        if (!m_aborted)
            finishSheet();
    } catch (const Error& e) {
        fail(2, e.message());
    }
    TVeltranaExportToSinkFilter::finish();
}

bool TSpreadSheetFilter::exportsBand(const Band* band) const {
    if (!band)
        return false;
    switch (band->type) {
    case BandType::GroupHeader:
    case BandType::Child:
        return true;
    case BandType::PageHeader:
    case BandType::PageFooter:
        return false;
    default:
        return (BandSet & bandBit(band->type)) != 0;
    }
}

void TSpreadSheetFilter::writePage() {
    m_linesWritten = 0;
    m_pageLines = m_layout->totalLines();
    for (int b = 0; b < m_layout->bandCount(); ++b) {
        const TLayoutBand& band = *m_layout->band(b);
        if (!exportsBand(band.band))
            continue;
        for (std::size_t l = 0; l < band.lines.size(); ++l) {
            const TLayoutLine& line = *band.lines[l];
            const TTabs& tabs = *band.tabs[l];
            int from = 0;
            for (const auto& e : line.elements) {
                auto t = dynamic_cast<const TTextElem*>(e.get());
                if (!t)
                    continue;
                const int found = tabs.indexOf(t->control(), from);
                int column = tabs.count() + 1;
                if (found >= 0) {
                    column = found + 1;
                    from = found;
                }
                putCell(m_nextRow, column, t->text);
            }
            ++m_nextRow;
            ++m_linesWritten;
            if (m_linesWritten % 5 == 0 && OnProgress && m_pageLines > 0)
                OnProgress(qRound(double(m_linesWritten) / m_pageLines * 100));
        }
        if (SpaceBands)
            ++m_nextRow;
    }
}

QString TExcelFilter::description() const {
    return msg("spreadsheetfilter.exportExcelDocument", language);
}

void TExcelFilter::putCell(int row, int column, const QString& text) {
    m_cells[{row, column}] = text;
}

std::optional<SheetNumber> sheetNumber(const QString& raw) {
    static const QRegularExpression re(QStringLiteral(
        "^(\\()?(-)?(\\$)?(-)?(\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.(\\d+))?(\\$)?(\\))?$"));
    QString s = raw.trimmed();
    s.remove(QLatin1Char(' '));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return std::nullopt;
    const bool paren = !m.captured(1).isEmpty();
    if (paren != !m.captured(8).isEmpty())
        return std::nullopt;
    const bool minus = !m.captured(2).isEmpty() || !m.captured(4).isEmpty();
    if (paren && minus)
        return std::nullopt;
    QString intPart = m.captured(5);
    const bool grouped = intPart.contains(QLatin1Char(','));
    intPart.remove(QLatin1Char(','));
    // Codes keep their leading zeros; long digit strings are identifiers, not amounts.
    if ((intPart.size() > 1 && intPart.startsWith(QLatin1Char('0'))) || intPart.size() > 15)
        return std::nullopt;
    const QString frac = m.captured(6);
    bool ok = false;
    double v = (intPart + (frac.isEmpty() ? QString() : QStringLiteral(".") + frac)).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    if (paren || minus)
        v = -v;
    QString body = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (!frac.isEmpty())
        body += QLatin1Char('.') + QString(frac.size(), QLatin1Char('0'));
    if (!m.captured(3).isEmpty())
        body.prepend(QLatin1Char('$'));
    if (!m.captured(7).isEmpty())
        body.append(QLatin1Char('$'));
    SheetNumber n;
    n.value = v;
    n.format = paren ? body + QStringLiteral(";(") + body + QLatin1Char(')') : body;
    if (n.format == QLatin1String("0"))
        n.format.clear();
    return n;
}

void TExcelFilter::saveDocument(const QString& path) {
    lxw_workbook_options options = {};
    options.constant_memory = LXW_FALSE;
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!wb)
        throw Error(msg("common.cannotWriteFileNamed", language).arg(path));
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    std::map<QString, lxw_format*> formats;
    std::map<int, int> widths;
    for (const auto& [pos, value] : m_cells) {
        const auto [row, column] = pos;
        widths[column] = std::max(widths[column], int(value.size()));
        if (auto n = sheetNumber(value)) {
            lxw_format* f = nullptr;
            if (!n->format.isEmpty()) {
                auto& slot = formats[n->format];
                if (!slot) {
                    slot = workbook_add_format(wb);
                    format_set_num_format(slot, n->format.toUtf8().constData());
                }
                f = slot;
            }
            worksheet_write_number(ws, lxw_row_t(row - 1), lxw_col_t(column - 1), n->value, f);
        } else {
            worksheet_write_string(ws, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                   value.toUtf8().constData(), nullptr);
        }
    }
    // Columns as wide as their longest text.
    for (const auto& [column, chars] : widths)
        worksheet_set_column(ws, lxw_col_t(column - 1), lxw_col_t(column - 1),
                             std::clamp(chars + 2, 8, 80), nullptr);
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR)
        throw Error(msg("spreadsheetfilter.cannotWriteFile", language)
                        .arg(path, QString::fromUtf8(lxw_strerror(err))));
}

} // namespace orvel::report
