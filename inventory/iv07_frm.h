#pragma once

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "inventory/iv07_report.h"

#include <memory>

namespace orvel::inventory {

// The base of the count sheet and the count analysis: the choices they share, declared by
// `declareCountChoices` after the screen's store choices (the two orders, the line code and
// the items with their lists, the bins and the status of the products), read into the
// report's ranges by `fill`.
class TCountReport_frm : public TReportScreen {
    Q_OBJECT
public:
    QRadioButton *byItem = nullptr, *byBin = nullptr;

protected:
    TCountReport_frm(const QString& code, const QString& companyConnection, QWidget* parent);

    // From `row` of the choices on, their captions named Label<firstLabel> on as the screen's
    // text table has them; `binsOnlyByBin`: the bins are chosen only in bin order.
    void declareCountChoices(int row, int firstLabel, bool binsOnlyByBin);
    void fill(CountRanges& ranges) const;
    // "Active" at every activation.
    void showEvent(QShowEvent* event) override;

    CodeBox m_line;
    CodeRange m_items, m_bins;
    ListChoice m_status;

private:
    // Enables the boxes of the chosen order.
    void orderChanged(bool binsOnlyByBin) const;
};

// "Physical count report": count sheets of tags, three across, one per stock row.
class Tiv07_frm : public TCountReport_frm {
    Q_OBJECT
public:
    explicit Tiv07_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company (Co_DataModule).
    explicit Tiv07_frm(QWidget* parent = nullptr);
    ~Tiv07_frm() override;

    report::Report& report() { return m_report.report(); }
    CountSheetChoice choice() const;

    QCheckBox* CheckBox10; // the book quantity on each tag

protected:
    void activated() override { translateReport(report()); }
    report::Report& prepare(Use use) override;

private:
    CodeBox m_store;
    Tiv07_qrfrm m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel::inventory
