#pragma once

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "inventory/iv19_report.h"

#include <QDate>
#include <memory>

namespace orvel::inventory {

// "List of serial numbers": the serial numbers in stock and sold of every serial product and
// store, with their counts against the quantity on hand.
class Tiv19_frm : public TReportScreen {
    Q_OBJECT
public:
    explicit Tiv19_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company (Co_DataModule).
    explicit Tiv19_frm(QWidget* parent = nullptr);
    ~Tiv19_frm() override;

    report::Report& report() { return m_report.report(); }
    // The choices as typed. The dates bound the list only once changed from the day the screen
    // opened: "From date" alone as a lower bound, both when "To date" changed too. Throws
    // orvel::Error for a store that is not a number.
    SerialListChoice choice() const;

    TVeltranaMaskEdit* store;
    TRadioGroup* RadioGroup1;         // "Which date"
    QCheckBox *CheckBox2, *CheckBox3; // "Available", "Used"

protected:
    // The report captions and the dates of today (a date left at today is no bound).
    void activated() override;
    report::Report& prepare(Use use) override;

private:
    CodeBox m_line, m_store;
    CodeRange m_items, m_serials;
    DateRange m_dates;
    ListChoice m_products;
    Tiv19_qrfrm m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
    QDate m_marker;
};

} // namespace orvel::inventory
