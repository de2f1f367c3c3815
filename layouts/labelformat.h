#pragma once

// The label kit, its data side: the saved label format of a label family and the sheet it
// describes.
//
// Usage (a label screen, see labelscreen.h for the window side):
//   LabelFormat f = loadLabelFormat(db, LabelFamily::Inventory);   // at first activation
//   ... the designer edits f.sheet and f.elements ...
//   saveLabelFormat(db, LabelFamily::Inventory, f);                 // at close, one transaction
//   SheetGeometry g = sheetGeometry(f.sheet);                       // the printed page
//   int s = startPosition(column, row, f.sheet.down);               // first free place
// The sheet itself is built by LabelSheet (labelsheet.h).

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QString>
#include <optional>

namespace orvel {
class Connection;
}

namespace orvel::layouts {

// The five label families, each with its format table.
enum class LabelFamily { Inventory, Receipts, Shipping, Clients, Suppliers };
QString labelFormatTable(LabelFamily family); // "ivLabelFormat", "cfLabelFormat", ...

// The sheet boxes as the user typed them: seven lengths in the format's measure, two counts,
// and the orientation and measure choices. Texts, because a box that is not a number keeps
// its text and each use has its own default.
struct LabelSheetSettings {
    QString height, width, top, bottom, left, right, gap; // lengths
    QString across, down;                                 // counts
    int orientation = 0;                                  // 0 portrait, 1 landscape
    int measure = 0;                                      // 0 inches, 1 centimetres
};

// One element of the label area. Text elements print a field of the row; a red background
// means "not printed". The picture (the barcode) is not printed when its tag is 1. The
// handles of the picture are saved and restored like the others (kind Handles).
struct LabelElement {
    enum class Kind { Text, Picture, Handles };
    QString name; // Label1, Image1, StretchHandle1: the key of its row
    Kind kind = Kind::Text;
    QRect geometry; // pixels in the label area
    QString caption;
    QFont font;
    QColor color = Qt::black;      // the font's colour
    QColor background = Qt::white; // white: printed, red: not printed
    int tag = 0;                   // picture: 1 not printed

    bool printed() const {
        return kind == Kind::Picture ? tag != 1 : background != QColor(Qt::red);
    }
};

struct LabelFormat {
    LabelSheetSettings sheet;
    QList<LabelElement> elements; // in table order
    bool empty() const { return elements.isEmpty(); }
    const LabelElement* element(const QString& name) const;
};

// `Comp`: one element as a JSON object (UTF-8), documented in docs/architecture.md:
//   {"kind": "text" | "picture" | "handles", "left": px, "top": px, "width": px,
//    "height": px, "caption": "...", "font": {"family": "...", "pointSize": 8.0,
//    "bold": false, "italic": false, "underline": false, "strikeOut": false},
//    "color": "#000000", "background": "#ffffff", "tag": 0}
// Reading is lenient: a missing member keeps the element's own value.
QByteArray elementToComp(const LabelElement& e);
// Applies a `Comp` onto `e` (its name kept); false when the blob is no JSON object.
bool elementFromComp(const QByteArray& comp, LabelElement& e);

// The format of a family: the sheet settings of the first row, every row's element in table
// order. An empty table gives empty boxes, portrait, inches and no element.
LabelFormat loadLabelFormat(Connection& db, LabelFamily family);
// Rewrites the family's table in one transaction: every row repeats the sheet settings
// (lengths as floats and counts as integers, 0 when not a number). A failure leaves the
// table as it was and goes on as the exception.
void saveLabelFormat(Connection& db, LabelFamily family, const LabelFormat& format);

// ----- The sheet's numbers.

// A box's number, or `fallback` when its text is not one.
double boxNumber(const QString& text, double fallback);
int boxCount(const QString& text, int fallback);

// What fits a page. A sheet is a letter page, portrait or landscape: no length of the sheet
// boxes is longer than its long side (11 inches), and no label is narrower or lower than a
// tenth of an inch, so "Labels across" and "Labels down" are 1 to 110. Every use of the boxes
// and of a stored format reads them through these bounds.
inline constexpr int MaxLabelCount = 110;
// The longest length in the measure (0 inches, 1 centimetres).
double maxSheetLength(int measure);
// A count box's whole number within 1 to MaxLabelCount; `fallback` when its text is not one.
int labelCount(const QString& text, int fallback);
// A length box's number within 0 to maxSheetLength(measure); `fallback` when not a number.
double sheetLength(const QString& text, int measure, double fallback);
// The text a box takes when its number is out of bounds (the nearest bound), or none when it
// is within them or is no number.
std::optional<QString> boundedCountText(const QString& text);
std::optional<QString> boundedLengthText(const QString& text, int measure);
// A stored number as an int within lo to hi; `fallback` when it is none (null, not finite).
int boundedInt(double value, int lo, int hi, int fallback);

// Pixels per unit of the measure: 96 per inch, 96 / 2.54 per centimetre.
double pixelsPerUnit(int measure);
// The label area's side for a length box: Trunc(v x 96) pixels in inches,
// Trunc(CmToInches(v) x 96) in centimetres; none when the text is no number above 0.
std::optional<int> areaPixels(const QString& length, int measure);
// "Inches" <-> "CM": the seven lengths converted in place (a box that is not a number counts
// as 0), written in the general format ("2.54").
void convertMeasure(LabelSheetSettings& sheet, int toMeasure);
// Leaving "Labels across" / "Labels down": "0" becomes "1".
QString countBoxLeft(const QString& text);

// The printed page of a sheet, in pixels (96 per inch).
struct SheetGeometry {
    int columns = 1;
    double columnSpace = 0;
    double top = 96, left = 106, right = 96;
    int labelHeight = 96;
};
SheetGeometry sheetGeometry(const LabelSheetSettings& sheet);

// The start position of the grid cell at `column`, `row` (from 0): places count down the
// first column, then the next: column x down + row + 1 ("Labels down" not a number: 1).
int startPosition(int column, int row, const QString& down);

} // namespace orvel::layouts
