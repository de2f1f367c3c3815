/*
 * Moves a label format between its family's table and the LabelFormat struct, and turns the texts
 * of the sheet boxes into bounded numbers for the label area and the printed page. Loading takes
 * the sheet settings from the first row and an element from each row with a name; saving empties
 * the table and writes the settings again beside each named element. The boxes stay texts in
 * between, so each use parses them with its own fallback through the helpers in the second half.
 * Lengths are bounded by the measure, which must therefore be known before a length is read.
 */
#include "layouts/labelformat.h"

#include "foundation/connection.h"
#include "foundation/dates.h"
#include "foundation/money.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace orvel::layouts {

// The name is joined to the SQL text as it is, so it must stay a fixed identifier.
QString labelFormatTable(LabelFamily family) {
    switch (family) {
    case LabelFamily::Inventory:
        return QStringLiteral("ivLabelFormat");
    case LabelFamily::Receipts:
        return QStringLiteral("cfLabelFormat");
    case LabelFamily::Shipping:
        return QStringLiteral("faLabelFormat");
    case LabelFamily::Clients:
        return QStringLiteral("arLabelFormat");
    case LabelFamily::Suppliers:
        return QStringLiteral("apLabelFormat");
    }
    return {};
}

// The first match wins, whatever its case. The pointer leads into `elements` and holds only until
// that list changes or the format goes away.
const LabelElement* LabelFormat::element(const QString& name) const {
    for (const LabelElement& e : elements)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return &e;
    return nullptr;
}

namespace {

// These words are stored in `Comp` and compared exactly by elementFromComp, so both places must
// change together.
QString kindName(LabelElement::Kind k) {
    switch (k) {
    case LabelElement::Kind::Picture:
        return QStringLiteral("picture");
    case LabelElement::Kind::Handles:
        return QStringLiteral("handles");
    case LabelElement::Kind::Text:
        break;
    }
    return QStringLiteral("text");
}

} // namespace

// The element's name is not in the object, because it has its own column. A colour is written as
// #rrggbb, so transparency is not kept.
QByteArray elementToComp(const LabelElement& e) {
    QJsonObject font{{QStringLiteral("family"), e.font.family()},
                     {QStringLiteral("pointSize"), e.font.pointSizeF()},
                     {QStringLiteral("bold"), e.font.bold()},
                     {QStringLiteral("italic"), e.font.italic()},
                     {QStringLiteral("underline"), e.font.underline()},
                     {QStringLiteral("strikeOut"), e.font.strikeOut()}};
    QJsonObject o{{QStringLiteral("kind"), kindName(e.kind)},
                  {QStringLiteral("left"), e.geometry.x()},
                  {QStringLiteral("top"), e.geometry.y()},
                  {QStringLiteral("width"), e.geometry.width()},
                  {QStringLiteral("height"), e.geometry.height()},
                  {QStringLiteral("caption"), e.caption},
                  {QStringLiteral("font"), font},
                  {QStringLiteral("color"), e.color.name()},
                  {QStringLiteral("background"), e.background.name()},
                  {QStringLiteral("tag"), e.tag}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Only a blob that is no JSON object leaves `e` wholly untouched. Otherwise members are applied
// one by one, and an unknown kind keeps the one `e` has.
bool elementFromComp(const QByteArray& comp, LabelElement& e) {
    const QJsonDocument doc = QJsonDocument::fromJson(comp);
    if (!doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    const QString kind = o.value(QStringLiteral("kind")).toString();
    if (kind == QLatin1String("picture"))
        e.kind = LabelElement::Kind::Picture;
    else if (kind == QLatin1String("handles"))
        e.kind = LabelElement::Kind::Handles;
    else if (kind == QLatin1String("text"))
        e.kind = LabelElement::Kind::Text;
    // Places and sizes within a page's long side in pixels either way (a stored 1e300 too).
    constexpr int page = 11 * 96;
    // A member that is no JSON number, the string "12" for instance, gives the fallback. With page
    // at 1056, a left of -2000 becomes -1056, a width of -5 becomes 0 and 12.7 becomes 12.
    auto num = [&](const char* key, int fallback, int lo, int hi) {
        const QJsonValue v = o.value(QLatin1String(key));
        return v.isDouble() ? boundedInt(v.toDouble(), lo, hi, fallback) : fallback;
    };
    e.geometry = QRect(num("left", e.geometry.x(), -page, page),
                       num("top", e.geometry.y(), -page, page),
                       num("width", e.geometry.width(), 0, page),
                       num("height", e.geometry.height(), 0, page));
    // Testing for the member, not for its text, lets a stored empty caption clear the one `e` has.
    if (o.contains(QStringLiteral("caption")))
        e.caption = o.value(QStringLiteral("caption")).toString();
    if (o.value(QStringLiteral("font")).isObject()) {
        const QJsonObject f = o.value(QStringLiteral("font")).toObject();
        QFont font = e.font;
        if (f.contains(QStringLiteral("family")))
            font.setFamily(f.value(QStringLiteral("family")).toString());
        // A missing size reads as 0. A font sized in pixels is stored as -1, its point size in Qt.
        // Both are passed over, since setPointSizeF needs a size above 0.
        const double size = f.value(QStringLiteral("pointSize")).toDouble();
        if (size > 0)
            font.setPointSizeF(size);
        font.setBold(f.value(QStringLiteral("bold")).toBool());
        font.setItalic(f.value(QStringLiteral("italic")).toBool());
        font.setUnderline(f.value(QStringLiteral("underline")).toBool());
        font.setStrikeOut(f.value(QStringLiteral("strikeOut")).toBool());
        e.font = font;
    }
    // A missing or unreadable colour makes an invalid QColor, and the element keeps its own.
    const QColor color(o.value(QStringLiteral("color")).toString());
    if (color.isValid())
        e.color = color;
    const QColor background(o.value(QStringLiteral("background")).toString());
    if (background.isValid())
        e.background = background;
    e.tag = num("tag", e.tag, -1, 1);
    return true;
}

LabelFormat loadLabelFormat(Connection& db, LabelFamily family) {
    LabelFormat f;
    bool first = true;
    // The element name is the key; rows come in the table's own order (the order they were
    // written in).
    auto rows = db.readRows(QStringLiteral("SELECT Name, Comp, Height, Width, Top, Bottom, "
                                           "\"left\", \"right\", Across, Down, Gap, "
                                           "Orientation, Measure FROM ") +
                            labelFormatTable(family));
    // Stored numbers come through the bounds of the boxes: a format saved with a count or a
    // length that does not fit a page opens with the nearest bound.
    auto text = [](const QVariant& v, int measure) {
        // A null column gives an empty box, not "0", so later uses apply their own default.
        if (v.isNull())
            return QString();
        const QString t = QLocale::c().toString(v.toDouble(), 'g', 12);
        // boundedLengthText answers only for a number out of bounds: 14 inches opens as "11",
        // while 2.5 gives none and stays "2.5".
        return boundedLengthText(t, measure).value_or(t);
    };
    auto count = [](const QVariant& v) {
        return v.isNull() ? QString()
                          : QString::number(boundedInt(v.toDouble(), 0, MaxLabelCount, 1));
    };
    while (rows->next()) {
        // The first row sets the sheet even when its name is blank, because the name is checked
        // further down.
        if (first) {
            LabelSheetSettings& s = f.sheet;
            // The measure comes first because the lengths below are bounded by it. The upper bound
            // of 2 makes a stored 7 read as 0; a bound of 1 would turn it into centimetres.
            s.measure = boundedInt(rows->value(12).toDouble(), 0, 2, 0) == 1 ? 1 : 0;
            s.height = text(rows->value(2), s.measure);
            s.width = text(rows->value(3), s.measure);
            s.top = text(rows->value(4), s.measure);
            s.bottom = text(rows->value(5), s.measure);
            s.left = text(rows->value(6), s.measure);
            s.right = text(rows->value(7), s.measure);
            s.across = count(rows->value(8));
            s.down = count(rows->value(9));
            s.gap = text(rows->value(10), s.measure);
            s.orientation = boundedInt(rows->value(11).toDouble(), 0, 2, 0) == 1 ? 1 : 0;
            first = false;
        }
        LabelElement e;
        e.name = rows->value(0).toString().trimmed();
        if (e.name.isEmpty())
            continue;
        // When the blob cannot be read, `e` keeps its defaults and the row still gives an element
        // under its name.
        elementFromComp(rows->value(1).toByteArray(), e);
        f.elements << e;
    }
    return f;
}

// The sheet has no row of its own, so a format with no named element leaves the table empty and
// its settings are not stored.
void saveLabelFormat(Connection& db, LabelFamily family, const LabelFormat& format) {
    const QString table = labelFormatTable(family);
    const LabelSheetSettings& s = format.sheet;
    auto length = [&s](const QString& t) { return sheetLength(t, s.measure, 0); };
    // Unlike labelCount, this keeps 0 and takes whole-number texts only: "300" is stored as 110,
    // "0" and "abc" as 0.
    auto count = [](const QString& t) {
        bool ok = false;
        const int n = t.trimmed().toInt(&ok);
        return ok ? std::clamp(n, 0, MaxLabelCount) : 0;
    };
    // The delete and the inserts share one transaction; apart, a failed insert would lose the old
    // format.
    Transaction tx(db);
    db.exec(QStringLiteral("DELETE FROM ") + table);
    const QString insert = QStringLiteral("INSERT INTO ") + table +
                           QStringLiteral(" (Name, Comp, Height, Width, Top, Bottom, \"left\", "
                                          "\"right\", Across, Down, Gap, Orientation, Measure) "
                                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const LabelElement& e : format.elements) {
        if (e.name.isEmpty())
            continue;
        db.execPrepared(insert,
                        {e.name.left(20), elementToComp(e), length(s.height), length(s.width),
                         length(s.top), length(s.bottom), length(s.left), length(s.right),
                         count(s.across), count(s.down), length(s.gap), s.orientation, s.measure});
    }
    tx.commit();
}

// The sheet boxes read a decimal comma as the point, as French users type lengths ("1,5").
double boxNumber(const QString& text, double fallback) {
    bool ok = false;
    const double v = QLocale::c().toDouble(withDecimalPoint(text), &ok);
    // The finite test matters because std::clamp in the callers would let a NaN through.
    return ok && std::isfinite(v) ? v : fallback;
}

int boxCount(const QString& text, int fallback) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

double maxSheetLength(int measure) {
    return measure == 1 ? InchesToCm(11) : 11.0;
}

// Parsing as a double lets "3,0" count as 3 and a huge whole number end at 110. "2.5" gives the
// fallback, which is returned unbounded, and "0" gives 1.
int labelCount(const QString& text, int fallback) {
    bool ok = false;
    const double v = QLocale::c().toDouble(withDecimalPoint(text), &ok);
    if (!ok || !std::isfinite(v) || v != std::trunc(v))
        return fallback;
    // Clamping comes before the cast, since casting a double outside the range of int is
    // undefined.
    return int(std::clamp(v, 1.0, double(MaxLabelCount)));
}

// The fallback is clamped as well. "30" gives 11 in inches and 27.94 in centimetres; a negative
// length gives 0.
double sheetLength(const QString& text, int measure, double fallback) {
    const double v = boxNumber(text, fallback);
    return std::clamp(v, 0.0, maxSheetLength(measure));
}

// "200" gives "110" and "-3" gives "1". Zero counts as within bounds here; countBoxLeft is what
// replaces it.
std::optional<QString> boundedCountText(const QString& text) {
    bool ok = false;
    const double v = QLocale::c().toDouble(withDecimalPoint(text), &ok);
    if (!ok || std::isnan(v) || v != std::trunc(v) || (v >= 0 && v <= MaxLabelCount))
        return std::nullopt;
    return QString::number(v < 0 ? 1 : MaxLabelCount);
}

std::optional<QString> boundedLengthText(const QString& text, int measure) {
    bool ok = false;
    const double v = QLocale::c().toDouble(withDecimalPoint(text), &ok);
    if (!ok || std::isnan(v) || (v >= 0 && v <= maxSheetLength(measure)))
        return std::nullopt;
    return QLocale::c().toString(v < 0 ? 0.0 : maxSheetLength(measure), 'g', 12);
}

// Infinity goes to the nearer bound and only NaN gives the fallback. Clamping before the cast
// keeps 1e300 convertible, and fractions drop toward zero: 2.9 gives 2.
int boundedInt(double value, int lo, int hi, int fallback) {
    if (std::isnan(value))
        return fallback;
    return int(std::trunc(std::clamp(value, double(lo), double(hi))));
}

double pixelsPerUnit(int measure) {
    return measure == 1 ? 96.0 / InchesToCm(1) : 96.0;
}

std::optional<int> areaPixels(const QString& length, int measure) {
    const double v = sheetLength(length, measure, 0);
    if (v <= 0)
        return std::nullopt;
    const double inches = measure == 1 ? CmToInches(v) : v;
    // The small addend keeps a product that should be 96 but comes out as 95.9999999999 from being
    // cut to 95. "1,5" inches gives 144.
    return int(std::trunc(inches * 96 + 1e-9));
}

// The direction follows `toMeasure` alone and the sheet's present measure is not compared, so call
// this only on a real change: a second call to centimetres would turn "2.54" into "6.4516".
void convertMeasure(LabelSheetSettings& sheet, int toMeasure) {
    for (QString* box : {&sheet.height, &sheet.width, &sheet.top, &sheet.bottom, &sheet.left,
                         &sheet.right, &sheet.gap}) {
        const double v = boxNumber(*box, 0);
        const double converted = toMeasure == 1 ? InchesToCm(v) : CmToInches(v);
        *box = QLocale::c().toString(converted, 'g', 12);
    }
    sheet.measure = toMeasure;
}

QString countBoxLeft(const QString& text) {
    return text.trimmed() == QLatin1String("0") ? QStringLiteral("1") : text;
}

// An empty margin or height counts as 1 unit of the measure, so 1 cm in a centimetre sheet, and an
// empty gap as 0. The left margin gets 10 pixels more: 1 inch gives 106.
SheetGeometry sheetGeometry(const LabelSheetSettings& s) {
    const double u = pixelsPerUnit(s.measure);
    SheetGeometry g;
    g.columns = labelCount(s.across, 1);
    g.columnSpace = sheetLength(s.gap, s.measure, 0) * u;
    g.top = sheetLength(s.top, s.measure, 1) * u;
    g.left = sheetLength(s.left, s.measure, 1) * u + 10;
    g.right = sheetLength(s.right, s.measure, 1) * u;
    g.labelHeight = int(std::trunc(sheetLength(s.height, s.measure, 1) * u + 1e-9));
    return g;
}

// Column 2, row 3 with "10" down gives 2 x 10 + 3 + 1 = 24. Bounding both indexes keeps the
// product small and the result at 1 or more.
int startPosition(int column, int row, const QString& down) {
    const int d = labelCount(down, 1);
    return std::max(1, std::clamp(column, 0, MaxLabelCount) * d + std::clamp(row, 0, MaxLabelCount) + 1);
}

} // namespace orvel::layouts
