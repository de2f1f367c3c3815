#pragma once

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "ledger/gl16_report.h"
#include "report/reportchoices.h"

namespace orvel::ledger {

// The lines of the screen's message memo.
enum class Gl16Line {
    SalesInvoice = 0,
    SalesCreditNote = 1,
    PurchaseInvoice = 2,
    PurchaseCreditNote = 3,
    TaxOnlyTitle = 4,  // the summary of a company on tax system 2: title, tax column, tax on
    TaxOnlyColumn = 5, // sales, tax on purchases, tax due
    TaxOnlySales = 6,
    TaxOnlyPurchases = 7,
    TaxOnlyDue = 8,
    UnknownAccount = 9,
    FromGstDate = 10, // the period captions of a return by date
    ToGstDate = 11,
    FromQstDate = 12,
    ToQstDate = 13,
};

// "GST/HST and QST report": the sales-tax return. A company on the Canadian tax system
// (Ctrl_TaxSystem 0) gets the GST/HST and QST worksheet from the ledger, by period or by
// date (page "General"); a VAT company (1) the summary or detailed VAT report, and any other
// (2) the summary of its tax codes (page "VAT").
class Tgl16_frm : public TReportScreen {
    Q_OBJECT
public:
    explicit Tgl16_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company.
    explicit Tgl16_frm(QWidget* parent = nullptr);
    ~Tgl16_frm() override;

    // An account box is left: false (focus back) for a number that is no account.
    bool accountExit(int index);
    // A period box is left: false (focus back) for a blank box or an invalid period.
    bool periodExit(TVeltranaMaskEdit* box);

    int taxSystem() const { return m_taxSystem; }
    bool dateMode() const { return m_periodType != 0; }
    // The choices of the boxes as the settings row keeps them.
    TaxReturnSettings settings() const;
    Tgl16_qrfrm& worksheetReport() { return m_worksheet; }
    TqrfrmVAT& vatReport() { return m_vat; }
    TqrfrmVATDet& vatDetailReport() { return m_vatDetail; }
    // The worksheet of the last run.
    const TaxWorksheet& worksheet() const { return m_sheet; }

    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2; // "General", "VAT"
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5;
    TVeltranaMaskEdit *gst_in, *qst_in, *Gst_out, *Qst_out, *Gst_Paid;
    QToolButton *Search_btn, *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4;
    QLabel *lblGstPeriod, *lblGstFrom, *lblGstTo, *lblQstPeriod, *lblQstFrom, *lblQstTo;
    TVeltranaMaskEdit *Gst_from_period, *Gst_To_Period, *Qst_from_period, *Qst_To_Period;
    QWidget* pnlDateSensitive;
    QLabel *lblDateFrom, *lblDateTo, *lblDateGst, *lblDateQst;
    QDateEdit *dtpFromDateGST, *dtpToDateGST, *dtpFromDateQST, *dtpToDateQST;
    QLabel* lblConvert;
    QComboBox* ComboBox1;
    QLabel *lblFromDateVAT, *lblToDateVAT;
    QDateEdit *edtFromDateVAT, *edtToDateVAT;
    TRadioGroup* rgpDetLevel;
    QPlainTextEdit* IntlStrings1;

protected:
    void activated() override;
    // The worksheet computed (refused, with its message, for periods that are not valid or
    // have no figures) or the VAT report read.
    bool readRows(Use use) override;
    report::Report& prepare(Use) override { return *m_prepared; }
    // A worksheet run keeps its choices: a print that printed, a preview, an export however
    // its dialog ended.
    void afterRun(Use use, bool done) override;

private:
    QString messageLine(Gl16Line line) const;
    QList<TVeltranaMaskEdit*> accountBoxes() const;
    int conversion() const;
    // Computes the worksheet and sets its report; nullptr when refused (message shown).
    report::Report* prepareWorksheet();
    report::Report& prepareVat();
    void saveSettings();

    report::Report* m_prepared = nullptr;
    Tgl16_qrfrm m_worksheet;
    TqrfrmVAT m_vat;
    TqrfrmVATDet m_vatDetail;
    TaxWorksheet m_sheet;
    CompanyCurrencies m_currencies;
    QList<CurrencyChoice> m_conversions;
    QString m_federalNumber, m_provincialNumber;
    int m_taxSystem = 0;
    int m_periodType = 0;
    int m_periods = 12;
};

} // namespace orvel::ledger
