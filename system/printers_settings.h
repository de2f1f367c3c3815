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
// Writes the sixteen keys: the eight printers, then the eight trays.
void SavePrinterSettings(const DefaultInfo& settings, const PrinterChoices& choices);

} // namespace orvel
