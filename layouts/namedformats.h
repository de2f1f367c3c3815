#pragma once

#include "layouts/layoutreader.h"

#include <QString>
#include <vector>

namespace orvel {
class Connection;
}

namespace orvel::layouts {

// One table of a layout format and the script that creates a copy of it: the script's table
// word is replaced by the copy's name.
struct FormatTable {
    QString base;   // arecfrm1
    QString script; // arecfrm1x.txt, in the sql folder
    QString word;   // arecfrm1x
};

// A document whose layouts are kept as named formats: its registry, tables and picture list.
struct FormatDocument {
    LayoutFamily family;
    std::vector<FormatTable> tables; // the element table first
    // Invoices, orders, quotes and service formats made from the default all start from the
    // Invoices default tables (fa1frm, Fa1frm1, fa1frm2); service formats use the base tables.
    int invoiceType = 0; // 1 to 4; 0 for the other documents
};

FormatDocument statementFormats();
FormatDocument chequeFormats();
FormatDocument purchaseOrderFormats();
FormatDocument invoiceFormats(int documentType); // 1 invoices, 2 orders, 3 quotes, 4 service

struct NamedFormat {
    int number = 0;
    QString name;
};

// The registry's formats in registry order; the first is the default format.
std::vector<NamedFormat> listFormats(Connection& company, const QString& registry);
// Gives an empty registry its default format "Default" ("Défaut" in French); true when it did.
bool ensureDefaultFormat(Connection& company, const QString& registry, int language);

// The tables of format `number` of a document: the base tables for the default format (1 or
// less) and for every service format, otherwise each base name followed by "_" and the number.
QStringList formatTableNames(const FormatDocument& document, int number);
// The picture list file of format `number` in the company folder.
QString formatPictureList(const FormatDocument& document, int number, const QString& companyFolder);

// Where a format is made: the program's sql folder, the company number that names the
// company database in the scripts, and the company folder of the picture lists.
struct FormatPlace {
    QString sqlFolder;
    QString companyNumber;
    QString companyFolder;
};

// Creates the format `name` in one transaction: its registry row (whose number the insert
// returns), then each table from its script, filled from the tables of format `copyFrom` with
// every row's index kept (style rows name their element by it). After the commit the source's
// picture list is copied to the new format's, unless that file exists or the source has none.
// A name the registry holds already is refused (orvel::Error). Returns the new number.
int createFormat(Connection& company, const FormatDocument& document, const QString& name,
                 int copyFrom, const FormatPlace& place);
// Deletes format `number` in one transaction: its tables that exist are dropped and its
// registry row deleted. The default format (1) is refused. The picture list file stays.
void deleteFormat(Connection& company, const FormatDocument& document, int number);

// Copies `source` of the company folder to `target` there, unless target exists (in any case
// of its name) or there is no source.
void copyFormatFile(const QString& companyFolder, const QString& source, const QString& target);

} // namespace orvel::layouts
