#pragma once

#include "report/rowsource.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class QPainter;

namespace orvel::report {

// Band types, numbered as the export band sets count them (bit 2 detail, bit 6 group
// footer, bit 7 sub-detail).
enum class BandType : int {
    Title = 0,
    PageHeader = 1,
    Detail = 2,
    PageFooter = 3,
    Summary = 4,
    GroupHeader = 5,
    GroupFooter = 6,
    SubDetail = 7,
    ColumnHeader = 8,
    Child = 10,
};
constexpr quint16 bandBit(BandType t) {
    return quint16(1u << int(t));
}

// Report layouts are designed in screen pixels.
constexpr double PixelsPerInch = 96.0;

// RichText: a field (or function) of the band's row holding RTF, laid out at the control's
// width; the band stretches downward to the text's length and runs over as many pages as it
// takes, each page cut between two lines.
enum class ControlKind { Label, DataField, Expression, SystemData, Shape, Picture, RichText };

enum class SystemDataKind { Time, Date, DateTime, PageNumber, ReportTitle, DetailCount, DetailNo };

// Shape kinds as the layouts store them: 3 is a horizontal line, 4 lines at top and bottom.
enum class ShapeKind : int {
    Rectangle = 0,
    Circle = 1,
    VerticalLine = 2,
    HorizontalLine = 3,
    TopAndBottom = 4,
    RightAndLeft = 5,
    RoundRect = 6,
};

enum class Aggregate { None, Sum, Count, Min, Max, Average };

class Band;
class Report;

// A picture a placed item draws itself when the page is painted (a barcode from its vectors):
// sharp on any device, and no bitmap held per label.
class ItemDrawing {
public:
    virtual ~ItemDrawing() = default;
    // Draws into `target`, in the painter's device units.
    virtual void paint(QPainter& painter, const QRectF& target) const = 0;
};

// What an expression sees while a band prints: the row of its band, the page, the report.
struct EvalContext {
    const RowSource* row = nullptr;
    int pageNumber = 0;
    int detailNumber = 0;
    const Report* report = nullptr;
    bool lastPage = false; // set while the page footer of the report's last page prints
    QVariant field(const QString& name) const { return row ? row->value(name) : QVariant(); }
};

// One control of a band. Geometry is in screen pixels (96 per inch) from the band's
// top-left corner, as report layouts are designed; fonts in points.
class ReportControl {
public:
    ControlKind kind = ControlKind::Label;
    QString name;
    QRectF geometry;
    std::optional<QFont> font; // none: the report's font
    QColor color;              // invalid: window text (black)
    Qt::Alignment alignment = Qt::AlignLeft;
    bool enabled = true;
    bool wordWrap = false;

    // Label
    QString caption;
    // Data field and expression: a field of the band's row, or a function of the context.
    QString field;
    std::function<QVariant(const EvalContext&)> function;
    QString mask; // number mask for numbers
    Aggregate aggregate = Aggregate::None;
    bool resetAfterPrint = false;
    const Band* master = nullptr; // the band whose rows an aggregate counts (default: detail)
    // System data: the text printed before the value ("Page ").
    SystemDataKind systemData = SystemDataKind::PageNumber;
    QString text;
    // Shape
    ShapeKind shape = ShapeKind::HorizontalLine;
    double penWidth = 1; // pixels
    QColor penColor = Qt::black;
    QColor brushColor; // invalid: not filled
    // Picture
    QImage picture;
    bool stretch = true;
    // A picture drawn per placed item at paint time (a label's barcode); a null drawing
    // leaves the item out.
    std::function<std::shared_ptr<const ItemDrawing>(const EvalContext&)> drawing;
    // Whether the control prints for this row (none: always); one that does not is not placed.
    std::function<bool(const EvalContext&)> printIf;

    // Last word on a printed text (the report screens change captions while printing).
    std::function<void(QString&)> onPrint;

    Band* parent = nullptr;

    bool isText() const {
        return kind != ControlKind::Shape && kind != ControlKind::Picture &&
               kind != ControlKind::RichText;
    }
    QFont effectiveFont() const;
};

class Band {
public:
    Band(Report* report, BandType type, QString name, double height)
        : type(type), name(std::move(name)), height(height), m_report(report) {}
    BandType type;
    QString name;
    double height; // pixels
    bool enabled = true;
    // Printed right after this band whenever this band prints.
    Band* child = nullptr;
    // Group header: the key that starts a new group when it changes, and its footer.
    QString groupField;
    std::function<QVariant(const RowSource&)> groupKey;
    Band* groupFooter = nullptr;
    // Group header, and detail: starts on a new page unless nothing is on this one yet.
    bool forceNewPage = false;
    // Sub-detail: its own rows, rewound for every master row.
    RowSource* source = nullptr;
    // Page header and footer.
    bool printOnFirstPage = true;
    bool printOnLastPage = true;
    // Return false to leave the band out this time.
    std::function<bool(Band&, const EvalContext&)> beforePrint;

    std::vector<std::unique_ptr<ReportControl>> controls;

    ReportControl& addLabel(const QString& name, const QString& caption, QRectF geometry,
                            Qt::Alignment align = Qt::AlignLeft);
    ReportControl& addField(const QString& name, const QString& field, QRectF geometry,
                            const QString& mask = {}, Qt::Alignment align = Qt::AlignLeft);
    ReportControl& addExpression(const QString& name, QRectF geometry, Aggregate aggregate,
                                 const QString& field, const QString& mask = {},
                                 Qt::Alignment align = Qt::AlignRight);
    ReportControl& addSystemData(const QString& name, SystemDataKind kind, QRectF geometry,
                                 const QString& text = {}, Qt::Alignment align = Qt::AlignLeft);
    ReportControl& addShape(const QString& name, ShapeKind shape, QRectF geometry,
                            double penWidth = 1);
    ReportControl& addPicture(const QString& name, const QImage& picture, QRectF geometry);
    // Rich text (RTF) from a field of the row; one a band.
    ReportControl& addRichText(const QString& name, const QString& field, QRectF geometry);
    // A child band, printed after this one.
    Band& addChild(const QString& name, double height);
    ReportControl* control(const QString& name) const;
    Report* report() const { return m_report; }

private:
    // A new control of this band, of that kind, name and place.
    ReportControl& add(ControlKind kind, const QString& name, QRectF geometry);
    Report* m_report;
};

struct PageSetup {
    QPageSize pageSize{QPageSize::Letter};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{0.5, 0.5, 0.5, 0.5}; // inches: left, top, right, bottom
    QSizeF paperInches() const;
};

// A banded report: its page, its font, its bands and the rows it reads.
class Report {
public:
    explicit Report(QString name = {});
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    QString name;
    QString title;
    PageSetup page;
    QFont font;
    // Prints its page (headers, title, summary) even when there is no row.
    bool printIfEmpty = false;
    RowSource* source = nullptr;
    // The document's printer and paper bin; empty: the session's default printer.
    QString printerName;
    QString paperBin;
    // The report's own progress display (the export dialog switches it off while exporting).
    bool showProgress = true;
    // Columns (label sheets): the bands below the page header fill a column from the top
    // down, then the next column, then a new page. Each column is
    // Round((page width - left - right margins - (columns - 1) x space) / columns) pixels
    // wide and column k starts at the left margin + k x (width + space).
    int columns = 1;
    double columnSpace = 0; // pixels
    int columnWidthPixels() const;
    double columnLeftPixels(int column) const; // from the left margin

    Band& addBand(BandType type, const QString& name, double height);
    // A group: its header (with the key field) and its footer.
    Band& addGroup(const QString& name, const QString& field, double headerHeight,
                   double footerHeight = 0);
    const std::vector<std::unique_ptr<Band>>& bands() const { return m_bands; }
    Band* band(BandType type) const; // the first of that type
    Band* band(const QString& name) const;
    bool hasBand(BandType type) const { return band(type) != nullptr; }
    std::vector<ReportControl*> controls() const;
    ReportControl* control(const QString& name) const;

private:
    friend class Band;
    std::vector<std::unique_ptr<Band>> m_bands;
};

} // namespace orvel::report
