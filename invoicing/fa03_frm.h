#pragma once

#include "forms/veltmain.h"
#include "invoicing/fa03_dm.h"
#include "invoicing/fa03_report.h"
#include "report/document.h"

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace orvel {
struct ListReportSteps;
class TRadioGroup;
class TVeltranaMaskEdit;
} // namespace orvel

namespace orvel::invoicing {

// "Invoice/order/quote register": lists the invoices, orders or quotes of a selection, or the
// invoice history, with their lines, totals, margins and the totals per payment method;
// printed, previewed or exported. It never writes.
class Tfa03_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Tfa03_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tfa03_frm(QWidget* parent = nullptr);
    ~Tfa03_frm() override;

    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;
    void Button1Click();      // Print
    void Button2Click();      // Preview
    void ExportButtonClick(); // Export
    void RadioDocClick();
    void CheckBox1Click();
    void CheckBox2Click();
    void chkSummaryClick();

    RegisterSelection selection() const;
    // The report of the current choices loaded for a run (the current or the history twin);
    // nothing when a check refused the run (its message shown, the focus placed).
    Tfa03_qrfrm* prepareRun();
    // The report laid out for the current choices (tests, PDF).
    std::optional<report::RenderedDocument> render();
    Tfa03_dm& dm() { return *m_dm; }
    Tfa03_qrfrm& currentReport() { return *m_current; }
    Tfa03_qrfrm& historyReport() { return *m_history; }

    TRadioGroup* RadioDoc;
    QLabel *lblAccounts, *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8,
        *Label9, *Label10;
    QComboBox *cbx_Active, *ComboBox1, *ComboBox2;
    TVeltranaMaskEdit *FromClient, *ToClient, *FromNumber, *ToNumber, *which_store, *edtRep;
    QToolButton *SearchBtn1, *SearchBtn2, *SearchBtn3, *SearchBtn4, *SearchBtn5, *SearchBtn6;
    QDateEdit *From_date_IOQ, *To_date_IOQ;
    QCheckBox *chkCurrent, *chkDetail, *CheckBox1, *CheckBox2, *chkShipTo, *chkSummary,
        *ServiceInvoice, *PrintDialog;
    QPlainTextEdit* IntlStrings1;
    QPushButton *Button1, *Button2, *ExportButton, *Help_btn, *Exit_btn;

private:
    enum class Pick { Client, Document, Store, Salesrep };
    void pick(TVeltranaMaskEdit* box, Pick kind);
    QList<QWidget*> runButtons() const;
    // The buttons off, the run's report prepared and handed to `step`; false when a check
    // refused the run or the step said so.
    bool runReport(const std::function<bool(const ListReportSteps&)>& step);
    QString line(int n) const;

    std::unique_ptr<Tfa03_dm> m_dm;
    std::unique_ptr<Tfa03_qrfrm> m_current;
    std::unique_ptr<Tfa03_qrfrm> m_history;
    bool m_activated = false;
};

} // namespace orvel::invoicing
