#pragma once

#include "ledger/gl16_dm.h"
#include "ledger/vatreport.h"
#include "report/reportmodel.h"

#include <QStringList>
#include <memory>

namespace orvel::ledger {

// The printed reports of the sales-tax screen.

// "Detailed Calculations": the GST/HST and QST worksheet, one page in portrait.
class Tgl16_qrfrm {
public:
    Tgl16_qrfrm();
    report::Report& report() { return m_report; }
    // The worksheet's texts and amounts. `periods` are the four values printed after the
    // period captions (GST/HST from and to, QST from and to); `dateCaptions`, when given, are
    // the four captions of a return by date in place of the period captions.
    struct Run {
        QString company;
        QString federalNumber, provincialNumber;
        QStringList periods;
        QStringList dateCaptions;
        TaxWorksheet sheet;
        int conversion = 0; // the currency whose symbol the amounts carry
    };
    void prepare(const Run& run);

private:
    report::Report m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
    QStringList m_periodCaptions; // the translated captions, kept while dates replace them
};

// The heading of both VAT reports: title, company, the dates of the run.
struct VatRun {
    QString company;
    QString from, to; // in the user's date format
};

// "Summary VAT report": a line per tax code and side, then the totals and the tax due.
// Landscape. The column titles repeat in a band only a spreadsheet export turns on.
class TqrfrmVAT {
public:
    TqrfrmVAT();
    report::Report& report() { return m_report; }
    // A company on tax system 2 (not VAT): the tax column alone, in the place of the gross
    // column, and the five captions given (title, tax column, tax on sales, tax on purchases,
    // tax due).
    void showTaxOnly(const QStringList& captions);
    void prepare(const VatRun& run, const VatSummary& summary);

private:
    report::Report m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
    VatSummary m_summary;
};

// "Detailed VAT report": the tax-report rows grouped by tax code, with the code's totals.
class TqrfrmVATDet {
public:
    TqrfrmVATDet();
    report::Report& report() { return m_report; }
    // `kinds`: the names of the document types 3, 5, 4 and 6 (sales invoice and credit note,
    // purchase invoice and credit note).
    void prepare(const VatRun& run, const std::vector<VatDetailRow>& rows,
                 const QStringList& kinds);

private:
    report::Report m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel::ledger
