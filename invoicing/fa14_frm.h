#pragma once

#include "forms/actionmap.h"
#include "forms/inquiryscreen.h"
#include "invoicing/fa14_dm.h"

#include <QList>
#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace orvel {
class DatasetBinding;
class TVeltranaDBGrid;
class TVeltranaMaskEdit;
} // namespace orvel

namespace orvel::invoicing {

// The captions of the detail window's key slots (IntlStrings1).
enum class Fa14Caption { Client = 0, Salesrep = 1, Name = 2, LineCode = 3, ItemCode = 4,
                         Description = 5, Store = 6 };

// The message lines of the sales statistics display (IntlStrings2).
enum class Fa14Line {
    NoLastYearClient = 0,
    NoLastYearProduct = 1,
    NoLastYearSalesrep = 2,
    NoLastYearLine = 3,
    NoLastYearCombination = 4,
    QueryRefused = 5,
    NoLastYearStore = 6,
    ProductNotOnFile = 7,
    YearNotReadable = 8,
    ListTotalsQuestion = 9,
    RowChartTitle = 10
};

// "Detail information": the twelve periods of a statistics row (amount sold, cost, quantity),
// its keys and names, its totals, and the switch between the year shown and the year before.
class Tfa14_frmd : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit Tfa14_frmd(QWidget* parent = nullptr);

    // Shows a row's figures; each key slot i (0 to 4) takes its caption and its text, a slot
    // without caption is hidden.
    void showFigures(const StatisticsFigures& figures, const QList<std::pair<QString, QString>>& keys);
    // The captions of the year shown (true) or of the year before.
    void setCurrentState(bool current);
    bool isCurrentState() const { return m_current; }

    QLabel *SoldHead, *CostHead, *QuantityHead;
    std::array<QLabel*, 12> PeriodLabels;           // Label26 .. Label38
    std::array<QLineEdit*, 12> Sold, Cost, Quantity; // the slots 1-12, 21-32, 41-52
    std::array<QLabel*, 5> KeyLabels;                // Label1 .. Label5 (81 .. 85)
    std::array<QLineEdit*, 5> KeyTexts;              // DBText4 .. DBText8 (71 .. 75)
    QGroupBox* GroupBox1;
    QLabel *Label55, *Label56, *Label57;             // "Sales:", "Quantity:", "Cost:"
    QLineEdit *DBText1, *DBText2, *DBText3;          // totals sold, cost, quantity
    QPushButton *BitBtn1, *YearBtn;                  // return, year switch

private:
    bool m_current = true;
};

// "Display of sales statistics": the nine sales statistics tables on ten pages for the
// current or a closed year, with the client activity, a filter row, a row's details with its
// year before, and its graph. Reads only.
class Tfa14_frm : public TInquiryScreen {
    Q_OBJECT
public:
    explicit Tfa14_frm(QWidget* parent = nullptr); // on the session's company
    explicit Tfa14_frm(const QString& companyConnection, QWidget* parent = nullptr);
    ~Tfa14_frm() override;

    void Button3Click(); // Refresh (also the client activity)
    void PageControl2Change(int index);
    void ComboBox3Change(int index); // the year
    void Button1Click();             // Details
    void DetailYearClick();          // the detail window's year switch
    void graph_btnClick();           // the graph of the row or of the list

    StatisticsPage page() const;
    Tfa14_dm& dm() { return *m_dm; }
    TVeltranaDBGrid* grid(StatisticsPage page) const { return Grids[std::size_t(page)]; }

    QLabel *lbl_Active, *Label18, *Label90, *Label89, *Label1;
    QComboBox *cbx_Active, *ComboBox1, *ComboBox2, *ComboBox3;
    TVeltranaMaskEdit* VeltranaMaskEdit1;
    QPushButton *Button3, *Button1, *graph_btn, *Exit_btn, *Help_btn;
    QTabWidget* PageControl2;
    std::array<QWidget*, StatisticsPageCount> TabSheets{};
    std::array<TVeltranaDBGrid*, StatisticsPageCount> Grids;
    QPlainTextEdit* IntlStrings2;
    Tfa14_frmd* Detail;

protected:
    // The detail window's texts, the data opened, the years and the first page's fields.
    void activated() override;

private:
    QString caption(Fa14Caption line) const;
    QString messageLine(Fa14Line line) const;
    void showPageFields();
    void selectListSymbol();
    QList<std::pair<QString, QString>> detailKeys(const StatisticsFigures& figures) const;
    std::optional<int> chosenYear() const;

    std::unique_ptr<Tfa14_dm> m_dm;
    std::unique_ptr<Tfa14_frmd> m_detail; // a window of its own, translated from its rows
    std::array<DatasetBinding*, StatisticsPageCount> m_bindings{};
    QList<int> m_years;
};

} // namespace orvel::invoicing
