/*
 * Keeps a printer and a tray for each kind of document in the settings and finds the matching
 * installed printer when something is to be printed. The table of rows ties it together: loading,
 * saving and lookup all take their setting keys from it by row number. The lookup starts from a
 * document type or a row, reads the stored names and compares the printer with the installed ones.
 * Tray names come from CUPS.
 */
#include "report/printersettings.h"

#include "foundation/defaultinfo.h"

#include <QPrinterInfo>
#include <cups/cups.h>

namespace orvel {

QStringList availablePrinters() {
    return QPrinterInfo::availablePrinterNames();
}

// An empty name, an unknown printer or one without media sources gives an empty list. The
// destination and its info are CUPS allocations released here.
QStringList GetBinNames(const QString& printerName) {
    // The trays are the printer's media sources as the printing system (CUPS) reports them.
    QStringList names;
    if (printerName.isEmpty())
        return names;
    const QByteArray name = printerName.toUtf8();
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!dest)
        return names;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        // The attribute belongs to the destination info, so its strings are copied out before that
        // info is freed.
        if (ipp_attribute_t* sources =
                cupsFindDestSupported(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_SOURCE))
            for (int i = 0; i < ippGetCount(sources); ++i)
                names << QString::fromUtf8(ippGetString(sources, i, nullptr)).left(24);
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, dest);
    // Runs after the names were cut to 24 characters, so two sources that differ only beyond that
    // point become one entry.
    names.removeDuplicates();
    return names;
}

// The position of a row is its identity: it must agree with PrinterRowOf, with the index into
// PrinterChoices and with the numbers in SavePrinterSettings. The digits in the control names do
// not follow it; Order is row 2 but uses ComboBox6.
const std::array<PrinterRow, PrinterRowCount>& printerRows() {
    static const std::array<PrinterRow, PrinterRowCount> rows = {{
        {"Account statements", "Label1", "ComboBox1", "cbxPrinterBinStatements", "statementprinter",
         "statementsbin", true},
        {"Invoicing", "Label2", "ComboBox2", "cbxPrinterBinInvoices", "invoiceprinter",
         "invoicebin", true},
        {"Order", "Label6", "ComboBox6", "cbxPrinterBinOrders", "orderprinter", "ordersbin", true},
        {"Quote", "Label7", "ComboBox7", "cbxPrinterBinQuotes", "quoteprinter", "quotesbin", true},
        {"Back orders", "Label8", "cbxBackOrders", "cbxPrinterBinBOs", "boprinter", "bobin", true},
        {"Supplier cheques", "Label3", "ComboBox3", "cbxPrinterBinChequesAP", "apchequeprinter",
         "chequesapbin", true},
        {"Purchase orders", "Label4", "ComboBox4", "cbxPrinterBinPOs", "poprinter", "pobin", true},
        {"Payroll cheques", "Label5", "ComboBox5", "cbxPrinterBinChequesPA", "pachequeprinter",
         "chequespabin", false},
    }};
    return rows;
}

// Texts are taken as stored, blanks included; trimming happens only in printerOfRow.
PrinterChoices LoadPrinterSettings(const DefaultInfo& settings) {
    PrinterChoices choices;
    for (int i = 0; i < PrinterRowCount; ++i) {
        choices[i].printer = settings.setting(QString::fromLatin1(printerRows()[i].printerKey));
        choices[i].tray = settings.setting(QString::fromLatin1(printerRows()[i].trayKey));
    }
    return choices;
}

// Asks the system for its printers now, so the returned index refers to the list as it was at this
// call.
DocumentPrinter GetDocumentPrinter(const DefaultInfo& settings, int type) {
    return GetDocumentPrinter(settings, type, availablePrinters());
}

DocumentPrinter GetDocumentPrinter(const DefaultInfo& settings, int type,
                                   const QStringList& installed) {
    // Types 2, 3 and 4 happen to equal their row numbers, but type 1 and anything else, such as 0
    // or 9, go to the invoice row.
    return printerOfRow(settings,
                        type == 2   ? OrdersRow
                        : type == 3 ? QuotesRow
                        : type == 4 ? BackOrdersRow
                                    : InvoicesRow,
                        installed);
}

DocumentPrinter printerOfRow(const DefaultInfo& settings, int row) {
    return printerOfRow(settings, row, availablePrinters());
}

// The row is not checked and must lie from 0 to 7. The tray is filled in even when the printer is
// not found.
DocumentPrinter printerOfRow(const DefaultInfo& settings, int row, const QStringList& installed) {
    DocumentPrinter p;
    const QString name =
        settings.setting(QString::fromLatin1(printerRows()[row].printerKey)).trimmed();
    const QString bin = settings.setting(QString::fromLatin1(printerRows()[row].trayKey)).trimmed();
    if (!bin.isEmpty())
        p.bin = bin;
    // The first match without regard to case wins, and the installed spelling is returned: a
    // stored " office " against Front, Office gives index 1 and "Office".
    if (!name.isEmpty())
        for (int i = 0; i < installed.size(); ++i)
            if (installed.at(i).compare(name, Qt::CaseInsensitive) == 0) {
                p.index = i;
                p.printer = installed.at(i);
                break;
            }
    return p;
}

void SavePrinterSettings(const DefaultInfo& settings, const PrinterChoices& choices) {
    // Rows by position in printerRows(), in the order the keys are written.
    static const int printerOrder[] = {1, 2, 3, 0, 5, 6, 7, 4};
    // Both lists must name each row from 0 to 7 exactly once, or a key would stay unwritten. A new
    // row needs an entry in both.
    static const int trayOrder[] = {1, 0, 2, 3, 5, 7, 4, 6};
    for (int row : printerOrder)
        settings.writeSetting(QString::fromLatin1(printerRows()[row].printerKey),
                              choices[row].printer);
    for (int row : trayOrder)
        settings.writeSetting(QString::fromLatin1(printerRows()[row].trayKey), choices[row].tray);
}

} // namespace orvel
