#pragma once

#include "receivables/ar04_dm.h"
#include "report/reportmodel.h"

#include <QHash>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>

namespace orvel::receivables {

// What the inquiry's printouts take from the screen: the client, the texts of its message
// lines, the company's settings and the look-ups of descriptions.
struct InquiryPrintContext {
    QString clientCode, clientName, adr1, adr2, city, province;
    QStringList messageLines; // the inquiry's lines: types 0-4 and 10, yes 8, no 9
    int taxSystem = 0;        // Ctrl_TaxSystem
    int language = 1;
    int clientCurrency = 0;               // the symbol of the sale and receipt amounts
    std::array<QString, 10> paymentNames; // Ctrl_pmt_name1 .. 10
    std::function<QString(int account)> accountDescription;
    std::function<QString(int terms)> termsDescription;
};

// One printout of a document behind an open item: the sale (Tar04_qrfrm, distribution lines
// 1 to 11), the receipt (Tar04_qrfrm2, lines 1 to 20 and the invoices paid), the current
// invoice (Tar04_fa03_qrfrm) and the history invoice (Tar04_fa03_qrfrm2), with their totals,
// margins and markups.
class InquiryPrintout {
public:
    InquiryPrintout(const ItemDocument& document, const InquiryPrintContext& context);
    ~InquiryPrintout();
    report::Report& report() { return *m_report; }
    // Captions from the screen's table ar04<langCode> (rows of the printout's name).
    void translate(Connection& languages, const QString& langCode);
    // The totals band's values of an invoice (named as its controls): "TotalSales",
    // "TotalCost", "Margin", "Markup".
    QString total(const QString& name) const;

private:
    void buildDistribution(const ItemDocument& d, const InquiryPrintContext& c, bool receipt);
    void buildInvoice(const ItemDocument& d, const InquiryPrintContext& c, bool history);
    // Under another tax system the invoices' tax titles are numbered.
    void applyTaxTitles();

    std::unique_ptr<report::Report> m_report;
    std::vector<std::unique_ptr<report::ListRowSource>> m_sources;
    QHash<QString, QString> m_totals;
    QStringList m_taxTitles;
};

// The margin and markup of an invoice's totals: the current invoice prints "##0.00" ("0.00"
// when the divisor is 0), the history invoice plain decimal text ("0").
QString invoiceRatio(Currency total, Currency cost, bool markup, bool history);

} // namespace orvel::receivables
