#pragma once

#include "invoicing/fa02_dm.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace orvel::invoicing {

// Which way the unit of "Enter serial number" goes: a sale takes it out of the stock, a credit
// brings a unit sold earlier back.
enum class SerialTransaction { Sale, Credit };

// One captured serial row of a line (the session's serial work table).
struct SerialRow {
    int seq = 0;   // Ivserout_seq
    int count = 0; // the unit's number within its line, 1 upwards
    QString serial;
};

// A refused serial row: its index among the line's rows and the message line.
struct SerialRowRefusal {
    int row = 0;
    Fa02Line message = Fa02Line::SerialMissing;
};

// The serial numbers of the document being entered, checked against the serials in stock
// (`ivserin`), the serials sold (`ivserout`) and the serials the document already holds (the
// lines' `Fadet_Serial` and the captured rows). Every read goes by product key or by line; no
// check writes `ivserin` or `ivserout`: the serials are posted with the document.
class DocumentSerials {
public:
    DocumentSerials(Connection& company, Tfa02_dm& dm) : m_company(company), m_dm(dm) {}
    Dataset& lines() { return m_dm.lines(); }

    // Whether the product is sold by serial number (`Ivprod_serial_no`).
    bool serialized(const QString& lineCode, const QString& itemCode) const;
    // The serials in stock of a product that no order has reserved, in serial order.
    QStringList availableSerials(const QString& lineCode, const QString& itemCode) const;

    // The serial list of the document: item code immediately followed by the serial, one entry
    // per serial chosen on a line or captured for one of its units.
    QStringList serialList() const;
    // Whether the serial list holds the item code followed by the serial for a line other than
    // `exceptLine` (0: any line).
    bool inDocument(const QString& itemCode, const QString& serial, int exceptLine = 0) const;

    // "Enter serial number": the check of one unit's serial for the current line of a document
    // kept in `store`. Sale: in stock in another store 32, reserved 44, already sold 35, else
    // unknown 23; credit: never sold 23; then a serial the document already holds 24.
    std::optional<Fa02Line> checkUnit(const QString& serial, SerialTransaction transaction,
                                      int store) const;
    // Takes the serial of the current line: `Fadet_Serial`, `Fadet_IsACredit` (a credit makes
    // the line's quantities negative) and, on an invoice, the line's first captured row.
    void takeUnit(const QString& serial, SerialTransaction transaction);

    // "Enter serial numbers": the captured rows of a line, in unit order.
    QList<SerialRow> rows(int line) const;
    // Adds the missing rows of the current line (one per unit shipped) and drops the rows of
    // units it no longer ships, so that a save never moves more serials than the line ships.
    void fillRows();
    void setRowSerial(int seq, const QString& serial);
    // A serial typed on a row of the current line: none when accepted (refused: 24 already in
    // the document, 23 a sale not in stock, 41 a return never sold).
    std::optional<Fa02Line> checkTypedRow(int seq, const QString& serial);
    // The rows of the current line receive the run's numbers from the first row on.
    void fillRange(const QStringList& run);
    // The check before the rows of the current line are accepted, every row in turn: a sold
    // unit in stock in another store 32; an empty serial 40; a sold unit not in stock 23, a
    // returned unit never sold 41; a serial given twice 24.
    std::optional<SerialRowRefusal> checkRows(int store) const;

private:
    QString lineText(const char* column) const;
    int currentLine() const;

    Connection& m_company;
    Tfa02_dm& m_dm;
};

} // namespace orvel::invoicing
