#pragma once

#include "forms/actionmap.h"
#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "foundation/currency.h"
#include "invoicing/fa02_dm.h"

#include <QString>
#include <array>
#include <functional>

namespace orvel::invoicing {

class Tfa020_dm;

// "Wrong total": the notice shown when the payments do not add up to the invoice total.
class Tfa020_frm2 : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit Tfa020_frm2(QWidget* parent = nullptr);
    void FormActivate();
    QPlainTextEdit* Memo1; // the notice's text, translated with the form
    QLabel* LabelMsg;
    QPushButton* OKBtn;

protected:
    void showEvent(QShowEvent* e) override;
};

// "Payment": spreads the invoice total over the company's payment modes. A mode without a
// name or an account is hidden. Ok accepts only amounts that add up to the total ("Wrong
// total" otherwise); `Label1` holds the result, "1" accepted, "2" cancelled.
class Tfa020payment_frm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    // What the dialog reads and writes of the document being paid.
    struct Document {
        std::function<std::array<Currency, 10>()> proposal;
        std::function<Currency()> grandTotal;
        std::function<void(const std::array<Currency, 10>&)> setPayments;
    };
    Tfa020payment_frm(Tfa020_dm& dm, Tfa020_frm2& wrongTotal, QWidget* parent = nullptr);
    Tfa020payment_frm(Document document, Tfa020_frm2& wrongTotal, QWidget* parent = nullptr);
    // The modes of the company (labels and visibility).
    void prepareModes(const std::array<PaymentMode, 10>& modes);
    void FormActivate();
    void Button1Click(); // Ok
    void Button2Click(); // Cancel
    bool accepted() const;
    // The amounts as typed (an amount that is not a number counts as 0).
    std::array<Currency, 10> amounts() const;

    QGroupBox* Pmt_box;
    std::array<QLabel*, 10> pmt{};
    std::array<QLineEdit*, 10> pmt_entry{};
    QLabel *Label2, *Label3, *DBText7, *DBText1;
    QLabel* Label1; // the result
    QPushButton *Button1, *Button2;
    // "Select format" (Label4, cbxFormat) in FormatBox, hidden unless the caller shows it.
    QWidget* FormatBox;
    QLabel* Label4;
    QComboBox* cbxFormat;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void showTotal();
    Document m_document;
    Tfa020_frm2& m_wrongTotal;
};

// The boxes of a "Change sales account" dialog (both entry screens have one): "Sales account
// number" with the account list button, and "Ok", wired to the two handlers.
class ChangeSalesAccountDialog : public TfrmSubVeltMain {
    Q_OBJECT
public:
    ChangeSalesAccountDialog(const char* name, QWidget* parent);
    virtual void Search_btnClick() = 0;
    virtual void Button1Click() = 0;
    QLabel* Label1;
    QLineEdit* DBEdit1;
    QToolButton* Search_btn;
    QPushButton* Button1;
};

// "Change sales account": the sales account of the current line, with the account list.
// Leaving the account (other than for the list) checks it against the chart of accounts;
// `refuse` shows the message.
class Tfa020Change_account : public ChangeSalesAccountDialog {
    Q_OBJECT
public:
    Tfa020Change_account(Tfa020_dm& dm, std::function<void(const QString&)> refuse,
                         std::function<QString()> unknownAccountText, QWidget* parent = nullptr);
    void FormShow();
    void Search_btnClick() override;
    // False (after the message) when the account typed is not in the chart.
    bool DBEdit1Exit();
    void Button1Click() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    Tfa020_dm& m_dm;
    std::function<void(const QString&)> m_refuse;
    std::function<QString()> m_unknownAccountText;
};

// "Enter document number": the number of an invoice under manual numbering.
class Tfa020_number_frm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit Tfa020_number_frm(QWidget* parent = nullptr);
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton *OKBtn, *CancelBtn;
};

} // namespace orvel::invoicing
