#pragma once

#include "foundation/currency.h"
#include "foundation/taxlines.h"

#include <QColor>
#include <QDialog>
#include <QStandardItemModel>
#include <vector>

class QAbstractItemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QPlainTextEdit;

namespace orvel {

class CaptionProxy;

// "Change period number": the caller puts the current period in the edit and the number of
// periods of the year in MaxPeriod, shows it modally and reads the number back.
class Tperiod_frm : public QDialog {
    Q_OBJECT
public:
    explicit Tperiod_frm(int language, QWidget* parent = nullptr);

    void setLanguage(int language);
    // The number in the edit (valid once the dialog was accepted).
    int period() const;

    quint8 MaxPeriod = 13;
    QLabel* Label1;
    QLineEdit* MaskEdit1;
    QPushButton* OKBtn;

    // Accepts 0 to 13 and not above MaxPeriod; anything else is refused with a message and
    // the dialog stays open.
    void OKBtnClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_language = 1;
};

// The end-of-year notice: a message panel over a rounded frame.
class TEoy_dlg : public QDialog {
    Q_OBJECT
public:
    explicit TEoy_dlg(int language, QWidget* parent = nullptr);
    void setLanguage(int language);

    // The panel's colours (the skin's message panel colours).
    QColor msgColor = QColor(255, 251, 230);
    QColor msgFontColor = QColor(40, 40, 40);

    QPlainTextEdit* Memo1; // hidden: holds the text shown on activation
    QLabel* lblMessage;
    QPushButton* OKBtn;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_frame;
};

// The columns of the caller's VAT work rows.
struct VatColumns {
    int description = -1;
    int rate = -1;
    int taxAmount = -1;
    int netAmount = -1; // TaxTotal or TotalAmount
    // Finds the columns by the field names of the model's horizontal header
    // (Description, Rate, TaxAmount and the net-amount field).
    static VatColumns byFieldName(const QAbstractItemModel* model, const QString& netField);
};

// "Enter total sales amount per tax rate": spreads a document's net amount over its tax
// rates. Only the net amounts can be edited; OK is refused until they add up, to the cent,
// to ExpectedTotal.
class TfrmVAT : public QDialog {
    Q_OBJECT
public:
    explicit TfrmVAT(int language, QWidget* parent = nullptr);
    void setLanguage(int language);

    // Binds the grid to the work rows; the running total follows every change of the model.
    void bind(QAbstractItemModel* model, const VatColumns& columns);
    // Shows the expected total and the running total, selects the net amount of the first row.
    void prepare();
    Currency netTotal() const;

    double ExpectedTotal = 0;
    QString MismatchMessage;

    QTableView* dbgTaxes;
    QLabel* Label1;
    QLabel* lblPurchaseAmount;
    QLabel* Label2;
    QLabel* lblTotalNetAmounts;
    QPushButton* btnOk;
    QPushButton* btnCancel;

    void btnOkClick();

private:
    void updateTotal();
    QAbstractItemModel* m_model = nullptr;
    CaptionProxy* m_proxy = nullptr;
    VatColumns m_columns;
    int m_language = 1;
};

// The tax dialog of a document over its tax lines (the rows of the session's work table): the
// lines in a model bound to the dialog, the expected net total and the refusal text set. The
// screen shows dialog() modally; once accepted, rows() gives the lines with the net amounts
// typed, rounded to cents.
class TaxLinesDialog {
public:
    TaxLinesDialog(int language, QWidget* parent, const std::vector<TaxWorkRow>& rows,
                   Currency expectedNet, const QString& mismatchMessage);
    TfrmVAT& dialog() { return m_dialog; }
    std::vector<TaxWorkRow> rows() const;

    // Confirms a document's tax lines (none: nothing is asked): they go through the session's
    // work table, the dialog is shown by `exec` (the shell's execModal) and refuses totals other
    // than the expected net with `mismatchMessage`; the confirmed lines are written back and
    // read into `rows`. False when the dialog was cancelled.
    static bool confirm(int language, QWidget* parent, Connection& company, VatWorkTable& table,
                        const TaxWork& work, const QString& mismatchMessage,
                        int (*exec)(QDialog&), std::vector<TaxWorkRow>& rows);

private:
    std::vector<TaxWorkRow> m_rows;
    QStandardItemModel m_model;
    TfrmVAT m_dialog;
};

} // namespace orvel
