#pragma once

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "inventory/iv07_report.h"

#include <memory>

namespace orvel {
class TVeltranaMaskEdit;
}

namespace orvel::inventory {

// The choices the count sheet and the count analysis share: the two orders, line code and
// items with their lists, bins and the status of the products.
struct CountReportBoxes {
    QRadioButton *byItem, *byBin;
    TVeltranaMaskEdit *line, *fromItem, *toItem, *fromBin, *toBin;
    QToolButton *lineButton, *fromItemButton, *toItemButton;
    QComboBox* status;
    // Enables the boxes of the chosen order.
    void orderChanged(bool binsOnlyByBin) const;
    // The order, boxes and status as chosen.
    void fill(CountRanges& ranges) const;
    // The store list for a store box of the screen.
    void storeList(TVeltranaMaskEdit* box) const;
    // F2 in one of the store boxes, the line code or an item box opens its list.
    bool listKey(QKeyEvent* key, std::initializer_list<TVeltranaMaskEdit*> stores) const;

    TReportScreen* screen = nullptr;
    Connection* company = nullptr;
};
// Lays the shared boxes out from `row` of the screen's choices and wires their lists.
CountReportBoxes addCountReportBoxes(TReportScreen* screen, QGridLayout* grid, int row,
                                     QList<QLabel*>& labels, Connection& company);

// "Physical count report": count sheets of tags, three across, one per stock row.
class Tiv07_frm : public TReportScreen {
    Q_OBJECT
public:
    explicit Tiv07_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company (Co_DataModule).
    explicit Tiv07_frm(QWidget* parent = nullptr);
    ~Tiv07_frm() override;

    report::Report& report() { return m_report.report(); }
    CountSheetChoice choice() const;
    void storeListClick();

    QList<QLabel*> Labels;
    TVeltranaMaskEdit* store_no;
    QToolButton* StoreBtn;
    CountReportBoxes boxes;
    QCheckBox* CheckBox10; // the book quantity on each tag

protected:
    void activated() override { translateReport(report()); }
    report::Report& prepare(Use use) override;
    bool screenKey(QKeyEvent* key) override;
    void showEvent(QShowEvent* event) override;

private:
    Tiv07_qrfrm m_report;
    std::unique_ptr<report::ListRowSource> m_rows;
};

} // namespace orvel::inventory
