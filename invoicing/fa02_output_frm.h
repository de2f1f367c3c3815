#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "invoicing/documentreprint.h"

#include <QString>
#include <functional>

namespace orvel::invoicing {

// Fills a format list with the kind's named formats and selects the client's usual format,
// else the first entry; for kind "5" (recurring documents) the list is disabled and left.
void fillFormatList(QComboBox& list, Connection& company, const QString& kind,
                    const QString& clientFormat);

// "Which format?": the layout an order, a quote or a back order prints with.
class TfrmFormat : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit TfrmFormat(QWidget* parent = nullptr);
    void prepare(Connection& company, const QString& kind, const QString& clientFormat);
    // The format the selected entry stands for (0: the base layout).
    int formatNumber(Connection& company) const;
    QLabel* Label1;
    QComboBox* cbxFormat;
    QPushButton* btnOk;

private:
    QString m_kind;
};

// What the Reprint dialog asks for.
struct ReprintChoice {
    QString kind; // "1", "2", "3"
    QString number;
    bool history = false;
    int formatNumber = 0;
    int copies = 1;
};

// "Reprint": one saved invoice, order or quote printed again, from the current or the history
// documents, in a chosen format and number of copies. `reprint` does the work and tells why it
// refused; a refused number is cleared and the dialog stays open.
class Tfa02_doc_frm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    using Reprint = std::function<ReprintResult(const ReprintChoice&)>;
    Tfa02_doc_frm(Connection& company, Reprint reprint, QWidget* parent = nullptr);
    void FormActivate();
    void BitBtn1Click(); // the document list
    void Button1Click(); // Ok
    void Button2Click(); // Close
    QString kind() const;

    TRadioGroup *Doc_type, *rgpCurrent;
    QLabel *Label1, *Label2, *Label3;
    QLineEdit* Edit1;
    QToolButton* BitBtn1;
    QComboBox* cbxFormat;
    QSpinBox* SpinEdit1;
    QPushButton *Button1, *Button2;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;

private:
    Connection& m_company;
    Reprint m_reprint;
};

// "Reprint" of the service invoice entry: the invoice typed ("Invoice to print") or picked
// from the list of current invoices, reprinted by `reprint` (the kind is always "1").
class Tfa020_doc_frm : public Tfa02_doc_frm {
    Q_OBJECT
public:
    Tfa020_doc_frm(Connection& company, Reprint reprint, QWidget* parent = nullptr);
    QLabel* Reprint_label;
};

} // namespace orvel::invoicing
