#pragma once

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "inventory/iv06_report.h"
#include "report/reportchoices.h"

#include <memory>

namespace orvel::inventory {

// "List of transactions": the movement history of a period, grouped by product, printed,
// previewed or exported.
class Tiv06_frm : public TReportScreen {
    Q_OBJECT
public:
    explicit Tiv06_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company (Co_DataModule).
    explicit Tiv06_frm(QWidget* parent = nullptr);
    ~Tiv06_frm() override;

    report::Report& report() { return m_report.report(); }
    // The choices as typed; throws orvel::Error for a store that is not a number.
    TransactionListChoice choice() const;

    QCheckBox* critical;
    TRadioGroup* RadioGroup1;

protected:
    // The report captions, the dates of today and the currency conversions.
    void activated() override;
    report::Report& prepare(Use use) override;

private:
    DateRange m_dates;
    CodeBox m_store, m_line;
    CodeRange m_items;
    ListChoice m_productType, m_conversion;
    Tiv06_qrfrm m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
    ledger::CompanyCurrencies m_currencies;
    QList<ledger::CurrencyChoice> m_conversions;
};

} // namespace orvel::inventory
