#pragma once

#include "layouts/layoutreader.h"

#include <QString>
#include <optional>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::layouts {

// The style row of an element row: 0 plain, 1 bold, 2 underlined; size in points; width in
// pixels at 96 per inch (0: the width of the text); the font name, which designers keep as read.
struct StoredStyle {
    int style = 0;
    int size = 0;
    int width = 0;
    QString fontname;
};

// One row of a layout's element table as stored, with its style row when it has one.
struct StoredRow {
    int index = 0; // as read; a save numbers the rows anew
    QString field;
    QString band;
    double line = 0; // inches from the top of the section
    double pos = 0;  // inches from the left edge
    std::optional<StoredStyle> style;
};

// The options row of a cheque layout: the kind of each section (0 cheque, 1 stub), the blank
// lines printed before the stubs and the line that carries the cheque's details.
struct ChequeOptions {
    int band1 = 0;
    int band2 = 1;
    int band3 = 1;
    int lines = 0;
    int whichLine = 1;
};

// The designer's section of a band: 0 header, 1 detail, 2 footer. Statements and purchase
// orders read "E", "H", "h", "e" as the header, "D", "d" the detail and "F", "f", "B", "b" the
// footer; cheques "1", "2", "3". Any other band is not shown (and is kept as stored).
std::optional<int> designSectionOfBand(const QString& band, bool cheque);
// The band a designer writes for a section: "H", "D", "F"; cheques "1", "2", "3".
QString bandOfDesignSection(int section, bool cheque);

// The options table of cheque layout `number` (0: the base table).
QString chequeOptionsTable(int number);

// Every row of an element table in table order, each with the first style row of its index.
std::vector<StoredRow> readStoredRows(Connection& company, const LayoutTables& tables);
// The options row of a cheque layout; when the table has none, a row with the defaults (the
// header the cheque, detail and footer stubs, no blank line, details on line 1) is written.
ChequeOptions readChequeOptions(Connection& company, const QString& table);

// What a designer writes at a save.
struct SavedLayout {
    std::vector<StoredRow> rows; // in the order to write; the stored index is not kept
    std::optional<LayoutPage> page;
    std::optional<ChequeOptions> options;
    std::optional<QString> picture; // the picture file the layout shows, when it shows one
};

// Replaces the layout in one transaction: the element and style tables are emptied and
// written again row by row (each style row takes the index the element's insert returns), the
// page row and the options row are updated or inserted. After the commit, when the layout shows
// a picture, the picture list file is replaced whole (written beside it, then renamed over it).
// An error leaves the previous layout and picture list as they were.
void saveLayout(Connection& company, const LayoutTables& tables, const QString& optionsTable,
                const SavedLayout& layout, const QString& pictureListFile);

// Writes a picture list file naming `picture`: one comma-text line "path","1","1".
void writePictureList(const QString& listFile, const QString& picture);

} // namespace orvel::layouts
