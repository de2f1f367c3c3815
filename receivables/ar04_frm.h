#pragma once

#include "forms/inquiryscreen.h"
#include "forms/searchrow.h"
#include "receivables/ar04_dm.h"
#include "receivables/inquiryprints.h"
#include "report/chart.h"

#include <memory>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;

namespace orvel {
class TChartBox;
}

namespace orvel::receivables {

// The message lines of the screen's memo.
enum class Ar04Line : int {
    Invoice = 0, // type texts 0-4 and 10
    SearchFailed = 6,
    NoDocument = 7,
    Yes = 8,
    No = 9,
    Reserved = 10,
    January = 11, // the months, January to December
};

// "Display of clients": the read-only inquiry of the client file: a searchable list, the
// client's master data, its items with a running balance and their documents, its sales
// statistics by year, the aging chart, its contacts and the e-mails sent to it.
class Tar04_frm : public TInquiryScreen, public SearchRowControls {
    Q_OBJECT
public:
    explicit Tar04_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tar04_frm(QWidget* parent = nullptr);
    ~Tar04_frm() override;

    void Button2Click(); // Refresh: the search
    void PageControl1Change();
    void ClientChanged();
    void Button3Click(); // Detail: the document of the item
    void ComboBox4Change();
    void Button4Click(); // print the chart
    void SpeedButton3Click();
    void dbgEmailDblClick() { openAttachment(currentMail()); }
    void CheckBox1Click();

    Tar04_dm& dm() { return *m_dm; }
    const std::vector<InquiryItem>& statementItems() const { return m_items; }
    const std::array<Currency, 5>& chartAmounts() const { return m_buckets; }
    // The printout of the current item's document (nullptr when it has none).
    std::unique_ptr<InquiryPrintout> itemPrintout();

    QComboBox *ComboBox3, *ComboBox4;
    QPushButton* Button2;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4, *TabSheet5, *TabSheet6, *TabSheet7,
        *TabSheet9, *TabSheet10;
    QTableWidget *DBGrid1, *DBGrid2, *StatGrid, *ContactGrid, *dbgEmail;
    QPushButton *Button3, *Button4;
    QCheckBox *CheckBox1, *CheckBox2;
    QLabel* YearLabel;
    QGroupBox* GroupBox1;
    QLabel *TotalSales, *TotalCost, *TotalQuantity;
    std::array<QLabel*, 5> AgingLabels{};
    TChartBox* Chart1;
    QPlainTextEdit* EmailMemo;
    QListWidget* TaxList;
    QComboBox* CurrencyCombo;
    QPushButton *ExitBtn, *HelpBtn, *SpeedButton3;

protected:
    void activated() override;

private:
    struct InfoField {
        QWidget* editor;
        QString column;
        enum Kind { Text, Date, Money, Number, Flag, Memo } kind;
    };
    QWidget* addInfoPage(
        QWidget* page,
        const QList<std::tuple<const char*, const char*, const char*, InfoField::Kind>>& fields,
        int columns);
    void fillClients();
    void fillMasterData();
    void fillStatement();
    void fillStatistics();
    void fillChart();
    // The aging chart of the current client; `amounts` adds each column's amount to its label.
    report::ChartData agingChart(const QString& client, bool amounts) const;
    void fillContacts();
    void fillEmail();
    QString currentClient() const;
    int currentMail() const;
    InquiryPrintContext printContext();

    std::unique_ptr<Tar04_dm> m_dm;
    std::vector<InfoField> m_info;
    std::vector<InquiryItem> m_items;
    std::vector<ClientMailRow> m_mail;
    std::array<Currency, 5> m_buckets{};
    std::array<QString, 9> m_priceLists;
    std::array<QString, 10> m_paymentNames;
    QList<int> m_years;
    int m_taxSystem = 0;
};

} // namespace orvel::receivables
