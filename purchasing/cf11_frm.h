#pragma once

#include "forms/actionmap.h"
#include "forms/inquiryscreen.h"
#include "forms/screenfwd.h"
#include "purchasing/purchasestatistics.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace orvel {
class Connection;
class TVeltranaMaskEdit;
struct StatisticsGraphSetup;
} // namespace orvel

namespace orvel::purchasing {

// "Detail information": the twelve monthly costs and quantities of a statistics row with its
// key, and on request the same row's figures of the year before.
class Tcf11_frmd : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit Tcf11_frmd(QWidget* parent = nullptr);

    // The key pairs shown (caption, value); up to five, the others hidden.
    void setKey(const QList<std::pair<QString, QString>>& pairs);
    // The figures of the current year; shows them with the current captions.
    void setCurrent(const PurchaseStatisticsRow& row);
    // Reads the same row a year earlier; `noRowMessage` is told when it has no such row.
    std::function<std::variant<std::optional<PurchaseStatisticsRow>, PurchaseStatisticsRefusal>()>
        readLastYear;
    QString noRowMessage;
    bool showingLastYear() const { return m_lastYear; }

    void Button2Click(); // "Last year" / "Current"

    std::array<QLabel*, 5> KeyLabels{};
    std::array<QLineEdit*, 5> KeyValues{};
    std::array<QLabel*, 12> MonthLabels{};
    std::array<QLineEdit*, 12> CostEdits{};
    std::array<QLineEdit*, 12> QtyEdits{};
    QLabel *CostLabel, *QtyLabel, *DollarsLabel, *TotCostLabel, *TotQtyLabel;
    QLineEdit *TotDollars, *TotCost, *TotQty;
    QGroupBox *GroupBox1, *GroupBox2;
    QPushButton *Button1, *Button2;

private:
    void showFigures(const PurchaseStatisticsRow& row);
    PurchaseStatisticsRow m_current;
    bool m_lastYear = false;
};

// "Display of purchase statistics": the purchase statistics by supplier, product, store and
// product, supplier and product, and product and supplier, of the current year or a closed
// one, filtered on one column, with the details of a row and its graph. Reads only.
class Tcf11_frm : public TInquiryScreen {
    Q_OBJECT
public:
    explicit Tcf11_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company.
    explicit Tcf11_frm(QWidget* parent = nullptr);
    ~Tcf11_frm() override;

    // Pages in the order shown.
    enum Page { SupplierPage, ProductPage, StorePage, SupplierProductPage, ProductSupplierPage };

    void Button3Click(); // Refresh
    void PageControl2Change();
    void ComboBox3Change(); // year
    void Button1Click();    // Details
    void graph_btnClick();

    // The rows of a page as listed, and its current row.
    const QList<PurchaseStatisticsRow>& rows(int page) const;
    const PurchaseStatisticsRow* currentRow() const;
    // The year shown (none: the current one).
    std::optional<int> year() const { return m_year; }
    // The graph's set-up for the active page (the graph button shows it).
    StatisticsGraphSetup graphSetup();

    QLabel *Label1, *Label2, *Label3, *Label4;
    QComboBox *ComboBox1, *ComboBox2, *ComboBox3;
    TVeltranaMaskEdit* VeltranaMaskEdit1;
    QPushButton *Button3, *Button1;
    QToolButton* graph_btn;
    QTabWidget* PageControl2;
    std::array<QWidget*, 5> TabSheets{};
    std::array<QTableWidget*, 5> Grids{};
    QPushButton *Exit_btn, *Help_btn;
    Tcf11_frmd* Details;

protected:
    // The details' texts, the currencies and years, the supplier page read.
    void activated() override;

private:
    struct PageState {
        PurchaseStatisticsKind kind;
        PurchaseStatisticsOrder order;
        QList<PurchaseStatisticsRow> rows{};
        PurchaseStatisticsFilter filter{};
        bool loaded = false;
    };
    bool read(int page, const PurchaseStatisticsFilter& filter);
    void showRows(int page);
    void fillFields();
    void selectPageSymbol();
    QString refusalText(const PurchaseStatisticsRefusal& refusal) const;
    std::unique_ptr<Connection> m_company;
    std::unique_ptr<PurchaseStatisticsReader> m_reader;
    std::array<PageState, 5> m_pages;
    std::optional<int> m_year;
    int m_yearIndex = 0;
};

} // namespace orvel::purchasing
