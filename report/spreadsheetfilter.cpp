/*
 * Turns the laid-out pages of a report into sheet cells and writes them as an .xlsx workbook. Each
 * page is walked band by band: rows come from a counter that runs on across pages, columns from
 * the tab position of the label that printed the text. TExcelFilter only collects the texts in a
 * map while pages arrive. Their conversion to numbers by sheetNumber and the library calls wait
 * until saveDocument, so nothing is on disk before then.
 */
#include "report/spreadsheetfilter.h"

#include "foundation/money.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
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
    // Reset here and not in processPage, so the rows of page 2 follow those of page 1.
    m_nextRow = 1;
}

void TSpreadSheetFilter::processPage(int pageNumber) {
    TVeltranaExportToSinkFilter::processPage(pageNumber);
    if (pageNumber == m_firstPage && OnSection)
        OnSection(1);
    writePage();
}

// An Error from finishSheet becomes fail(2, ...) so that the base class still gets its finish
// call. After an abort finishSheet is left out, but the base call is not.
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
    // The column titles head every page's block of rows, as printed.
    case BandType::ColumnHeader:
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
                // A text whose label has no tab goes one column right of the last one: with 4
                // tabs, column 5. from moves only on a hit, so such a text does not disturb the
                // search for the next.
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
    // A second text for the same cell replaces the first. The key order, row before column, later
    // gives saveDocument the cells row by row.
    m_cells[{row, column}] = text;
}

namespace {

// The currency symbols an amount may carry: those of the company's currency table and the
// usual ones of the currencies it may hold, longest first ("US$" before "$").
QStringList amountSymbols() {
    QStringList symbols = {QStringLiteral("$"),   QStringLiteral("US$"), QStringLiteral("CA$"),
                           QStringLiteral("C$"),  QStringLiteral("€"),   QStringLiteral("£"),
                           QStringLiteral("¥")};
    for (int i = 0; i <= 4; ++i) {
        const QString symbol = currencySymbol(i).trimmed();
        // A symbol with a double quote is left out because symbolFormat puts symbols in quotes,
        // and an inner quote would end the literal early.
        if (!symbol.isEmpty() && !symbol.contains(QLatin1Char('"')) && !symbols.contains(symbol))
            symbols << symbol;
    }
    std::stable_sort(symbols.begin(), symbols.end(),
                     [](const QString& a, const QString& b) { return a.size() > b.size(); });
    return symbols;
}

// True for an empty string as well, so sheetNumber first tests that there is a symbol; otherwise a
// bare "100" would stay text.
bool lettersOnly(const QString& s) {
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c.isLetter(); });
}

// The symbol as a number format shows it: "$" as it stands, any other in quotes.
QString symbolFormat(const QString& symbol) {
    return symbol == QLatin1String("$") ? symbol : QLatin1Char('"') + symbol + QLatin1Char('"');
}

} // namespace

// Peels the text from the outside in: parentheses, minus, one symbol, a minus behind it; what
// remains must match the digit pattern. "(1,234.50)" gives -1234.5 with the format
// "#,##0.00;(#,##0.00)". Wrong grouping ("1,23") or a missing whole part (".5") leaves the text a
// text.
std::optional<SheetNumber> sheetNumber(const QString& raw) {
    static const QRegularExpression digits(
        QStringLiteral("^(\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.(\\d+))?$"));
    QString s = raw.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    const bool paren = s.startsWith(QLatin1Char('(')) && s.endsWith(QLatin1Char(')'));
    if (paren)
        s = s.mid(1, s.size() - 2).trimmed();
    bool minus = false;
    // Called before and after the symbol, so "-$5" and "$-5" both give -5. Only one sign is taken:
    // in "-$-5" the second stays and the digit pattern refuses the text.
    auto takeMinus = [&] {
        if (!s.startsWith(QLatin1Char('-')) || minus)
            return;
        minus = true;
        s = s.mid(1).trimmed();
    };
    takeMinus();
    // One currency symbol, before the amount or after it, with or without a blank between.
    QString before, after;
    const QStringList symbols = amountSymbols();
    for (const QString& symbol : symbols) {
        if (s.startsWith(symbol)) {
            before = symbol;
            s = s.mid(symbol.size());
            if (s.startsWith(QLatin1Char(' ')))
                before += QLatin1Char(' ');
            s = s.trimmed();
            break;
        }
    }
    takeMinus();
    if (before.isEmpty()) {
        for (const QString& symbol : symbols) {
            if (s.endsWith(symbol)) {
                s.chop(symbol.size());
                after = s.endsWith(QLatin1Char(' ')) ? QStringLiteral(" ") + symbol : symbol;
                s = s.trimmed();
                break;
            }
        }
    }
    s.remove(QLatin1Char(' '));
    const auto m = digits.match(s);
    if (!m.hasMatch() || (paren && minus))
        return std::nullopt;
    QString intPart = m.captured(1);
    const bool grouped = intPart.contains(QLatin1Char(','));
    intPart.remove(QLatin1Char(','));
    // Codes keep their leading zeros; long digit strings are identifiers, not amounts.
    if ((intPart.size() > 1 && intPart.startsWith(QLatin1Char('0'))) || intPart.size() > 15)
        return std::nullopt;
    const QString frac = m.captured(2);
    // A symbol made of letters ("E", "CHF") marks an amount only with its cents: "P100" is
    // a code.
    const QString symbol = (before + after).trimmed();
    if (!symbol.isEmpty() && lettersOnly(symbol) && frac.isEmpty())
        return std::nullopt;
    bool ok = false;
    double v = (intPart + (frac.isEmpty() ? QString() : QStringLiteral(".") + frac)).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    if (paren || minus)
        v = -v;
    QString body = grouped ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (!frac.isEmpty())
        body += QLatin1Char('.') + QString(frac.size(), QLatin1Char('0'));
    if (!before.isEmpty())
        body.prepend(symbolFormat(before.trimmed()) +
                     (before.endsWith(QLatin1Char(' ')) ? QStringLiteral(" ") : QString()));
    if (!after.isEmpty())
        body.append((after.startsWith(QLatin1Char(' ')) ? QStringLiteral(" ") : QString()) +
                    symbolFormat(after.trimmed()));
    SheetNumber n;
    n.value = v;
    // The second section of a number format applies to negative values and shows them without a
    // sign, so -5 appears as "(5.00)" again.
    n.format = paren ? body + QStringLiteral(";(") + body + QLatin1Char(')') : body;
    // A plain whole number needs no format; the empty string makes saveDocument pass a null one.
    if (n.format == QLatin1String("0"))
        n.format.clear();
    return n;
}

void TExcelFilter::saveDocument(const QString& path) {
    lxw_workbook_options options = {};
    // With constant_memory on, the library writes strings into the sheet itself instead of
    // xl/sharedStrings.xml, which dialog_test.cpp reads.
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
    // The library writes the file only in this call, so a path that cannot be written shows up
    // here. It also frees the workbook with its sheet and formats: wb, ws and the pointers in
    // formats must not be used afterwards, not even on an error.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR)
        throw Error(msg("spreadsheetfilter.cannotWriteFile", language)
                        .arg(path, QString::fromUtf8(lxw_strerror(err))));
}

} // namespace orvel::report
