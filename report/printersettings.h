#pragma once

#include "report/paperbins.h"

#include <QString>
#include <QStringList>
#include <array>

namespace orvel {

class DefaultInfo;

// The tray names (media sources) of a printer of the system, in the order the printer gives
// them (empty when the printer is unknown or reports none).
QStringList GetBinNames(const QString& printerName);
// The names of the system's printers, in the order the printing system lists them.
QStringList availablePrinters();

// One document kind of the printers screen.
struct PrinterRow {
    const char* label;     // English caption
    const char* labelName; // object names of the row's controls
    const char* printerBox;
    const char* trayBox;
    const char* printerKey; // keys of section "settings" of the settings file
    const char* trayKey;
    bool shown;
};
inline constexpr int PrinterRowCount = 8;
// The rows by what they print.
enum PrinterRowOf : int {
    StatementsRow,
    InvoicesRow,
    OrdersRow,
    QuotesRow,
    BackOrdersRow,
    SupplierChequesRow,
    PurchaseOrdersRow,
    PayrollChequesRow
};
// Top to bottom: statements, invoicing, order, quote, back orders, supplier cheques, purchase
// orders, payroll cheques (never shown; its keys are kept all the same).
const std::array<PrinterRow, PrinterRowCount>& printerRows();

struct PrinterChoice {
    QString printer;
    QString tray;
};
using PrinterChoices = std::array<PrinterChoice, PrinterRowCount>;

// The stored choices of every row (empty texts for keys that are missing).
PrinterChoices LoadPrinterSettings(const DefaultInfo& settings);
// The printer of a document type of invoicing: 1 invoice, 2 order, 3 quote, 4 back order (any
// other an invoice). `index` is its position among the installed printers and `printer` its
// name as installed, -1 and empty when the settings name none or one not installed (the
// session's printer then serves); `bin` the type's paper bin, "Auto" when none is set.
struct DocumentPrinter {
    int index = -1;
    QString printer;
    QString bin = QStringLiteral("Auto");
};
DocumentPrinter GetDocumentPrinter(const DefaultInfo& settings, int type);
DocumentPrinter GetDocumentPrinter(const DefaultInfo& settings, int type,
                                   const QStringList& installed);
// The same for any row of the printers screen.
DocumentPrinter printerOfRow(const DefaultInfo& settings, int row, const QStringList& installed);
DocumentPrinter printerOfRow(const DefaultInfo& settings, int row);

// Writes the sixteen keys: the eight printers, then the eight trays.
void SavePrinterSettings(const DefaultInfo& settings, const PrinterChoices& choices);

} // namespace orvel
