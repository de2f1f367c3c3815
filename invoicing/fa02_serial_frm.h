#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "invoicing/fa02_serials.h"

#include <QObject>

namespace orvel {
class TRangeFrm;
} // namespace orvel

namespace orvel::invoicing {

// "Serial Number": the serials in stock of the line's product that no order reserved; a double
// click or Enter on a row chooses it, "Close" chooses nothing.
class TSerialFrm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit TSerialFrm(QWidget* parent = nullptr);
    // Shows the serials and empties the choice.
    void FormActivate(const QStringList& serials);
    QString chosen() const { return m_chosen; }
    // Shows the free serials of the current line's product: the serial chosen, or empty.
    QString choose(DocumentSerials& serials);
    void DBGrid1DblClick();
    void Button3Click();

    QTableWidget* DBGrid1;
    QPushButton* Button3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString m_chosen;
};

// "Enter serial number": the serial of one unit sold or credited on the current line. "Ok"
// keeps the dialog open on a refused serial; "Cancel" puts the text back.
class Tfa02_serialout_frm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    Tfa02_serialout_frm(TSerialFrm& list, QWidget* parent = nullptr);
    // Before it is shown: the document's serials, type and store, the text the box starts with
    // and whether a recurring run (which cannot cancel) is entering the line.
    void FormActivate(DocumentSerials& serials, DocType type, int store, const QString& text,
                      bool recurringRun = false);
    bool cancelled() const { return m_cancelled; }
    QString serial() const;
    SerialTransaction transaction() const;

    void Button1Click(); // Ok
    void Button2Click(); // Cancel
    void Search_btnClick();

    QLabel* Label1;
    TVeltranaMaskEdit* VeltranaMaskEdit1;
    QToolButton* Search_btn;
    TRadioGroup* RadioGroup1;
    QPushButton *Button1, *Button2;

protected:
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TSerialFrm& m_list;
    DocumentSerials* m_serials = nullptr;
    int m_store = 0;
    QString m_remembered;
    bool m_cancelled = true;
};

// "Enter serial numbers": one row per unit of the current line, typed, chosen from the list
// or filled by a range; "OK" checks every row.
class Tfa02_serial_frm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    Tfa02_serial_frm(TSerialFrm& list, TRangeFrm& range, QWidget* parent = nullptr);
    // Adds the missing rows of the current line and shows them, the first row current.
    void FillSerialRows(DocumentSerials& serials, int store, double units);
    bool cancelled() const { return m_cancelled; }

    void Button1Click(); // OK
    void Button2Click(); // Cancel
    void Button3Click(); // Range
    void Search_btnClick();
    void serialTyped(int row);

    QLabel *Label1, *ProductCode, *Label3, *Label4;
    QTableWidget* DBGrid1;
    QToolButton* Search_btn;
    QPushButton *Button3, *Button1, *Button2;

protected:
    void reject() override {} // Esc is ignored: OK or Cancel
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRows();
    void commitEdit();

    TSerialFrm& m_list;
    TRangeFrm& m_range;
    DocumentSerials* m_serials = nullptr;
    QList<SerialRow> m_rows;
    int m_store = 0;
    bool m_cancelled = true;
    bool m_filling = false;
};

// The serial dialogs of the invoice entry screen, created with it: the unit's serial when a
// serialized product is entered on a line, and the serials of every unit before an invoice is
// saved.
class Fa02SerialDialogs : public QObject {
    Q_OBJECT
public:
    Fa02SerialDialogs(Connection& company, Tfa02_dm& dm, QWidget* screen);
    ~Fa02SerialDialogs() override;
    // Translates the four dialogs from the screen's language table.
    void translate(const QString& table);
    // After a product rule of the current line: a serialized unit asks its serial.
    void lineEntered(const Tfa02_dm::LineOutcome& outcome, int store);
    // "Enter serial number" for the current line (also the line menu's "Change serial
    // number"): false when cancelled.
    bool askUnitSerial(int store);
    // The same, the serial box starting with `text`.
    bool askUnitSerial(int store, const QString& text);
    // Before an invoice is saved: false when the user cancelled "Enter serial numbers".
    bool checkInvoiceSerials(int store);
    // The screen's serial list (item code followed by serial).
    QStringList serialList() const { return m_serials.serialList(); }
    DocumentSerials& serials() { return m_serials; }

    TSerialFrm* SerialFrm;
    Tfa02_serialout_frm* SerialOutFrm;
    Tfa02_serial_frm* SerialsFrm;
    TRangeFrm* RangeFrm;
    bool recurringRun = false;

private:
    Tfa02_dm& m_dm;
    DocumentSerials m_serials;
    QWidget* m_screen;
};

} // namespace orvel::invoicing
