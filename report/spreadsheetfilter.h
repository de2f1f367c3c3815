#pragma once

#include "report/exportfilter.h"

#include <map>

namespace orvel::report {

// A report as a grid: each printed line of the chosen bands becomes a row, each text the
// cell of the column of the label that printed it. Page headers and footers never reach
// the sheet; column titles, group headers and child bands always do.
class TSpreadSheetFilter : public TVeltranaExportToSinkFilter {
public:
    static constexpr quint16 DefaultBands =
        bandBit(BandType::Detail) | bandBit(BandType::GroupFooter) | bandBit(BandType::SubDetail);

    TSpreadSheetFilter(QString fileName, bool startTargetApp, bool spaceBands, quint16 bandSet,
                       int lastPage, int firstPage, const Report* report);

    void start(double paperWidth, double paperHeight, const QFont& font) override;
    void processPage(int pageNumber) override;
    void finish() override;

    bool SpaceBands;
    quint16 BandSet;
    bool exportsBand(const Band* band) const;

protected:
    virtual void writePage();
    virtual void putCell(int row, int column, const QString& text) = 0;
    virtual void finishSheet() = 0;

    int m_nextRow = 1;
    int m_linesWritten = 0;
    int m_pageLines = 0;
};

// The spreadsheet product: an .xlsx workbook written with libxlsxwriter. Texts that are
// plain amounts or numbers ("1,234.56", "$12.00", "US$5", "1,234.56 €", "(5.00)") become
// numbers with a matching format (the currency symbol where it stood), as a spreadsheet
// application turns typed amounts into numbers; codes with leading zeros and other texts
// stay texts. The symbols are those of the company's currency table and the usual ones.
class TExcelFilter : public TSpreadSheetFilter {
public:
    using TSpreadSheetFilter::TSpreadSheetFilter;
    QString description() const override;
    QString extension() const override { return QStringLiteral("xlsx"); }
    QString filterName() const override { return QStringLiteral("Excel"); }

    // The cells written so far (row and column from 1), for a look before saving.
    const std::map<std::pair<int, int>, QString>& cells() const { return m_cells; }

protected:
    void loadSink(bool) override {}
    void quitSink() override {}
    void newDocument() override { m_cells.clear(); }
    void saveDocument(const QString& path) override;
    void putCell(int row, int column, const QString& text) override;
    void finishSheet() override {}

private:
    std::map<std::pair<int, int>, QString> m_cells;
};

// A spreadsheet number read from a printed text, with the number format that shows it
// the same way; nullopt for a text that must stay text.
struct SheetNumber {
    double value = 0;
    QString format;
};
std::optional<SheetNumber> sheetNumber(const QString& text);

} // namespace orvel::report
