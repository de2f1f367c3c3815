#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace orvel::reportwriter {

// A report family: the definition and catalogue tables in the system database that its code
// picks, and the code the report pick list takes. Any code but ar, ap, iv, sv and sa is the
// ledger family (gl).
struct ReportFamily {
    QString code;
    QString definitionTable;
    QString catalogueTable;
};
ReportFamily reportFamily(const QString& code);

// The usable width in pixels of a row of columns: portrait 816, landscape 1057 on letter and
// 1344 on legal paper.
int pageWidth(bool landscape, bool legal);

// A sample of a column of `width` pixels: `letter` as many times as the smallest whole number
// not below width / 7.
QString sampleText(QChar letter, int width);

// Splits a line by the comma-list rule: commas and blanks outside double quotes separate the
// items, a quoted item keeps its commas and blanks, and two double quotes inside it stand for
// one.
QStringList splitCommaList(const QString& line);

// One element of a strip: its name, left and width; headings also carry their caption.
struct StripItem {
    QString name;
    QString caption;
    int left = 0;
    int width = 0;
    bool operator==(const StripItem&) const = default;
};

// The columns of a definition as its three strips: headings (named by the field), detail
// fields (field + "f") and totals (field + "total"), each in the order of its lines.
struct ColumnLayout {
    QList<StripItem> headings, details, totals;
    bool operator==(const ColumnLayout&) const = default;
};

// The three line lists of a definition (Glmrpt_objects, Glmrpt_objects2, Glmrpt_objects3).
struct ColumnLines {
    QString headings, details, totals;
};

// The writer: heading lines name,"caption",left,width (a double quote of the caption doubled,
// so the reader gives the caption back whole); detail and total lines name,left,width; the
// lines of a list joined by line breaks.
QString headingLine(const StripItem& item);
QString placedLine(const StripItem& item);
ColumnLines writeLayout(const ColumnLayout& layout);
// The reader: empty lines are skipped; an item that is not a number reads as 0.
ColumnLayout readLayout(const ColumnLines& lines);

// The column toggle. `hasColumn`: a heading element named `field` exists.
bool hasColumn(const ColumnLayout& layout, const QString& field);
// Removes the field's three elements; each strip closes its own gap (the elements after it
// packed at width + 5 from the removed one's left), then every total takes the left of its
// heading.
void removeColumn(ColumnLayout& layout, const QString& field);
// The left of a new column: 0 on an empty strip, else the last heading's left + width + 5.
int nextLeft(const ColumnLayout& layout);
// Whether a column of `width` still ends within the page.
bool columnFits(const ColumnLayout& layout, int width, int pageWidth);
// Adds a column at nextLeft (heading, detail field and, when asked, its total); false, with
// nothing added, when it would end past the page.
bool addColumn(ColumnLayout& layout, const QString& field, const QString& caption, int width,
               bool withTotal, int pageWidth);

// A field offered by a catalogue.
struct CatalogueRow {
    QString name;
    QString title;
    QString titleFr;
    QString titleSa;
    QString titleUs;
    int width = 0;
    bool total = false;
    bool operator==(const CatalogueRow&) const = default;
};
// The rows the maintenance screen adds to the catalogue of a family (iv, sv, sa), in their
// order, that no existing field name begins with (letter case ignored).
QList<CatalogueRow> missingCatalogueRows(const QString& familyCode, const QStringList& names);

} // namespace orvel::reportwriter
