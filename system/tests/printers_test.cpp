/*
 * Checks how printer bin names map to bin numbers, how printer and tray choices are stored in a
 * settings file, and how a document type leads to an installed printer and a paper source. The
 * tests that need settings write a small file in a temporary directory, close it and open a
 * DefaultInfo on its path, then hand that object to the load, save and lookup functions. The
 * lookup test passes its own list of installed printers, so its results do not depend on the
 * machine.
 */
#include "foundation/defaultinfo.h"
#include "platform/inifile.h"
#include "report/printersettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace orvel;

// Case does not matter ("uPPeR" gives 1) but spacing can: "LargeCapacity" gives 11, while "Large
// Capacity" gives 7, the same number as the empty name and the unknown "Tray 2".
TEST(Printers, BinNameToIndex) {
    const std::pair<const char*, int> cases[] = {
        {"Envelope Manual", 4}, {"Autoselect", 7},     {"", 7},
        {"Upper tray", 1},      {"uPPeR", 1},          {"Cassette 3", 12},
        {"EnvManual", 4},       {"Envelope", 5},       {"Tractor feed", 8},
        {"Small format", 9},    {"Last", 13},          {"First tray", 0},
        {"LargeCapacity", 11},  {"Large Capacity", 7}, {"Largeformat", 10},
        {"Tray 2", 7},          {"Lower", 2},          {"Middle", 3},
    };
    for (const auto& [name, bin] : cases)
        EXPECT_EQ(BinNameToIndex(name), bin) << name;
}

TEST(Printers, SettingsKeysRoundTripInTheirOrder) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Defaultinfo.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[settings]\nintl=N\n");
    // Closing flushes the text to disk; DefaultInfo opens the file by its path and would otherwise
    // find it empty.
    f.close();
    const DefaultInfo settings(path);
    const PrinterChoices empty = LoadPrinterSettings(settings);
    for (const PrinterChoice& c : empty)
        EXPECT_TRUE(c.printer.isEmpty() && c.tray.isEmpty());

    PrinterChoices choices;
    // Odd rows get an empty tray, so the round trip covers blank values next to filled ones: row 2
    // is P2 with T2, row 3 is P3 with no tray.
    for (int i = 0; i < PrinterRowCount; ++i)
        choices[i] = {QStringLiteral("P%1").arg(i),
                      i % 2 ? QString() : QStringLiteral("T%1").arg(i)};
    SavePrinterSettings(settings, choices);
    const PrinterChoices read = LoadPrinterSettings(settings);
    for (int i = 0; i < PrinterRowCount; ++i) {
        EXPECT_EQ(read[i].printer, choices[i].printer);
        EXPECT_EQ(read[i].tray, choices[i].tray);
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    QStringList keys;
    for (const QString& line : text.split('\n'))
        if (line.contains('=') && !line.startsWith("intl"))
            keys << line.section('=', 0, 0);
    // The list is compared in file order. The bins follow a different order from the printers, so
    // one index cannot be used for both halves of the file.
    EXPECT_EQ(keys,
              QStringList({"invoiceprinter", "orderprinter", "quoteprinter", "statementprinter",
                           "apchequeprinter", "poprinter", "pachequeprinter", "boprinter",
                           "invoicebin", "statementsbin", "ordersbin", "quotesbin", "chequesapbin",
                           "chequespabin", "bobin", "pobin"}));
    // No printer on a test machine: an unknown printer lists no trays.
    EXPECT_TRUE(GetBinNames("no such printer").isEmpty());
}

TEST(Printers, EachDocumentTypeHasItsPrinterWhenInstalledAndItsBin) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Defaultinfo.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[settings]\ninvoiceprinter=Front\ninvoicebin=\norderprinter=orderprinter\n"
            "ordersbin=Lower tray\nquoteprinter=Gone\nboprinter=Back office\nbobin=Manual feed\n"
            "apchequeprinter=front\nchequesapbin=Upper tray\n");
    f.close();
    const DefaultInfo settings(path);
    // The second name differs from the stored "orderprinter" in case only, and the result must
    // carry the installed spelling. "Gone" is left out on purpose, which gives type 3 index -1 and
    // an empty printer name.
    const QStringList installed{"Front", "ORDERPRINTER", "Back office"};
    struct Case {
        int type;
        int index;
        const char* printer;
        const char* bin;
        const char* source; // the engine's paper source of the bin
    };
    const Case cases[] = {
        {1, 0, "Front", "Auto", "Auto"},               // an empty bin is "Auto"
        {2, 1, "ORDERPRINTER", "Lower tray", "Lower"}, // names match without regard to case
        {3, -1, "", "Auto", "Auto"},                   // not installed: the session's printer
        {4, 2, "Back office", "Manual feed", "Manual"},
        {7, 0, "Front", "Auto", "Auto"}, // any other type prints as an invoice
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const DocumentPrinter p = GetDocumentPrinter(settings, c.type, installed);
        EXPECT_EQ(p.index, c.index);
        EXPECT_EQ(p.printer, QString::fromLatin1(c.printer));
        EXPECT_EQ(p.bin, QString::fromLatin1(c.bin));
        EXPECT_EQ(paperSourceOfBinName(p.bin), QString::fromLatin1(c.source));
    }
    // The supplier cheques' row, found the same way.
    const DocumentPrinter cheques = printerOfRow(settings, SupplierChequesRow, installed);
    // The file stores "front" for this row, so the expected "Front" again comes from the installed
    // list.
    EXPECT_EQ(cheques.printer, "Front");
    EXPECT_EQ(paperSourceOfBinName(cheques.bin), "Upper");
    EXPECT_EQ(QString::fromLatin1(printerRows()[SupplierChequesRow].printerKey), "apchequeprinter");
}
