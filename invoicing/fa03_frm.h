#pragma once

#include "forms/reportscreen.h"
#include "invoicing/fa03_dm.h"
#include "invoicing/fa03_report.h"

#include <memory>

namespace orvel::invoicing {

// "Invoice/order/quote register": lists the invoices, orders or quotes of a selection, or the
// invoice history, with their lines, totals, margins and the totals per payment method;
// printed, previewed or exported. It never writes.
class Tfa03_frm : public TReportScreen {
    Q_OBJECT
public:
    explicit Tfa03_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tfa03_frm(QWidget* parent = nullptr);
    ~Tfa03_frm() override;

    void RadioDocClick();
    void CheckBox1Click();
    void CheckBox2Click();
    void chkSummaryClick();

    RegisterSelection selection() const;
    Tfa03_dm& dm() { return *m_dm; }
    Tfa03_qrfrm& currentReport() { return *m_current; }
    Tfa03_qrfrm& historyReport() { return *m_history; }

    TRadioGroup* RadioDoc;
    // The captions of the number range, which name the documents of the type chosen.
    QLabel *Label3, *Label4;
    QComboBox *ComboBox1, *ComboBox2; // converted to, printed
    TVeltranaMaskEdit *FromClient, *ToClient, *FromNumber, *ToNumber, *which_store;
    QDateEdit *From_date_IOQ, *To_date_IOQ;
    QCheckBox *chkCurrent, *chkDetail, *CheckBox1, *CheckBox2, *chkShipTo, *chkSummary,
        *ServiceInvoice;
    QPlainTextEdit* IntlStrings1;

protected:
    void activated() override;
    // The ranges and the store (each refusal says why and takes the focus to its box).
    bool choicesAccepted(Use use) override;
    // The documents of the selection; none: nothing runs.
    bool readRows(Use use) override;
    // The documents read, loaded into the current or the history report.
    report::Report& prepare(Use use) override;

private:
    QString line(int n) const;

    std::unique_ptr<Tfa03_dm> m_dm;
    std::unique_ptr<Tfa03_qrfrm> m_current;
    std::unique_ptr<Tfa03_qrfrm> m_history;
    ListChoice m_clients, m_printed, m_conversion;
    CodeRange m_clientRange, m_numbers;
    CodeBox m_store, m_salesrep;
    DateRange m_dates;
    RegisterSelection m_selection;
    Register m_register;
};

} // namespace orvel::invoicing
