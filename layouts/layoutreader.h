#pragma once

#include <QFont>
#include <QString>
#include <optional>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::layouts {

// The tables of one document layout: its placed elements, its one-row page and its text
// styles, with the column prefixes of the first two (the style columns are bare).
struct LayoutTables {
    QString elements;      // arecfrm
    QString page;          // arecfrm1
    QString styles;        // arecfrm2
    QString elementPrefix; // Arecfrm_
    QString pagePrefix;    // Arecfrm1_
    // The elements name their section "1", "2" or "3" (top to bottom) by the band's first
    // character: the cheque layouts.
    bool numberedSections = false;
    // Invoice layouts: VAT entries 900-919 beside the catalogue, and the page row's
    // orientation and long-description columns.
    bool invoice = false;
};

// A kind of printed document whose look the user designs: its registry of named layouts, its
// base tables and the base name of its picture list file.
struct LayoutFamily {
    QString registry; // arfrm: Number, Name
    LayoutTables base;
    QString pictureList; // arecfrmI: the file arecfrmI.dat of the company folder
    int catalogueSize = 0;
};

// Client statements (35 catalogue entries), cheques, the invoice document types (1 to 4, and
// 5 the recurring documents, which have no named formats and print the invoices' picture)
// and purchase orders.
LayoutFamily statementLayouts();
LayoutFamily chequeLayouts(int catalogueSize);
LayoutFamily invoiceLayouts(int documentType, int catalogueSize);
LayoutFamily purchaseOrderLayouts(int catalogueSize);

// The layout a partner names (Cli_StatementFormat, Cli_format1, Sup_POFormat): the registry
// number of a named copy, or 0 for the base tables (an empty name, the registry's first
// entry, a name not in the registry).
int layoutNumber(Connection& company, const LayoutFamily& family, const QString& name);
// The tables of layout `number` (0: the base tables; n: each base name followed by "_n").
LayoutTables layoutTables(const LayoutFamily& family, int number);
// The picture list file of layout `number` in the company folder.
QString pictureListPath(const QString& companyFolder, const LayoutFamily& family, int number);

// Where an element prints.
enum class Section { Header, Detail, Footer };
// The section of a band letter: "H", "h", "E", "e" header; "D", "d" detail; "F", "f", "B",
// "b" footer; nothing for any other text (such a row is not placed).
// With `numbered`, the first character "1", "2" or "3" names header, detail or footer.
std::optional<Section> sectionOfBand(const QString& band, bool numbered = false);

enum class ElementKind { Picture, Field, Text };
// What an element's text prints: "~" the layout's picture; two digits and a hyphen naming an
// entry of the catalogue (1 to catalogueSize) that field; with `vat`, three digits and a hyphen
// naming 900 to 919 that VAT entry; anything else the text itself.
struct ElementText {
    ElementKind kind = ElementKind::Text;
    int field = 0; // catalogue entry, 1-based; VAT entries keep their number (900-919)
};
ElementText readElementText(const QString& text, int catalogueSize, bool vat = false);

struct LayoutElement {
    int index = 0;
    QString text; // as stored
    ElementKind kind = ElementKind::Text;
    int field = 0;
    Section section = Section::Header;
    double top = 0;   // inches from the top of the section
    double left = 0;  // inches from the left edge
    int style = 0;    // 0 normal, 1 bold, 2 underline
    int size = 0;     // points; 0: the report's size
    double width = 0; // inches; 0: sized to the text
    bool bold() const { return style == 1; }
    bool underline() const { return style == 2; }
};

// How an element prints: its size and style over the report's font, the line height of that
// font, and its width in pixels; a width of 0 sizes it to its text: a text by itself, a field
// by the widest it prints (an amount when right-aligned, else `fieldLetters` wide letters).
struct ElementBox {
    QFont font;
    double height = 0;
    double width = 0;
};
ElementBox elementBox(const QFont& reportFont, const LayoutElement& e, bool field,
                      bool rightAligned, int fieldLetters);

// The page row, in inches.
struct LayoutPage {
    double length = 11;
    double width = 8.5;
    double header = 0;
    double detail = 0;
    double footer = 0;
    // Invoice layouts: the orientation column (none when null) and whether the long
    // description prints on the detail line.
    std::optional<bool> landscapeColumn = std::nullopt;
    bool longDescriptionOnDetailLine = false;
    // Wider than 8.5 inches prints landscape, unless an invoice layout's orientation column
    // is set (true or false: portrait).
    bool landscape() const { return width > 8.5 && !landscapeColumn.has_value(); }
};

struct Layout {
    LayoutPage page;
    std::vector<LayoutElement> elements; // in table order; rows of no section left out
    bool hasPageRow = false;
    QString picturePath; // from the picture list; empty when there is none
};

// The page row of a layout's page table (nothing when the table has no row).
std::optional<LayoutPage> readLayoutPage(Connection& company, const LayoutTables& tables);

// Reads a layout's three tables (elements in table order, styles matched by element number;
// an element without a style row reads size, style and width 0).
Layout readLayout(Connection& company, const LayoutTables& tables, int catalogueSize);
// Reads layout `number` of a family with its picture: the named layout's own picture list
// when it has one, otherwise the base list.
Layout readLayout(Connection& company, const LayoutFamily& family, int number,
                  const QString& companyFolder);

// The file of `path`'s folder whose name matches path's name without regard to case
// ("apChqfrm.dat", "apchqfrm.dat"): path itself when it exists or nothing matches.
QString existingFileIgnoringCase(const QString& path);

// The first item of a picture list file (one comma-text line: "path","1","1"); empty when the
// file cannot be read or holds no item.
QString pictureOfList(const QString& listFile);
// The first item of a comma-text line; an item in double quotes may hold commas and doubled
// quotes.
QString firstCommaTextItem(const QString& line);

} // namespace orvel::layouts
