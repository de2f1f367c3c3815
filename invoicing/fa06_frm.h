#pragma once

#include "forms/reportscreen.h"
#include "invoicing/fa06_dm.h"
#include "invoicing/fa06_report.h"
#include "report/reportchoices.h"

#include <memory>

namespace orvel::invoicing {

// The message lines of the screen's memo.
enum class Fa06Line : int {
    Invoice = 0, // the names of the kinds: invoice, order, quote
    Order = 1,
    Quote = 2,
    Allocation = 4, // the notice before a back-order allocation
    From = 5,       // "From " and "To " of the number range
    To = 6,
    All = 7, // the currency lists
    Default = 8,
    NoConversion = 9,
    UnknownStore = 18,
};

// "List of invoices/orders/quotes": prints, previews or exports the current lines of the
// invoices, orders or quotes, or allocates the stock on hand to the open orders and lists the
// order lines that can be delivered.
class Tfa06_frm : public TReportScreen {
    Q_OBJECT
public:
    explicit Tfa06_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tfa06_frm(QWidget* parent = nullptr);
    ~Tfa06_frm() override;

    void Print_sortClick();
    // Leaving the store box: a store that is not on file is refused (false, focus back).
    bool which_storeExit();

    bool backOrders() const;
    LineListSelection lineSelection() const;
    BackOrderSelection backOrderSelection() const;
    QString message(Fa06Line line) const;

    TRadioGroup *cbx_Active, *Print_sort;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9,
        *Label10, *Label11;
    TVeltranaMaskEdit *FromClient, *ToClient, *FromLineCode, *ToLineCode, *FromItemCode,
        *ToItemCode, *FromOrder, *ToOrder, *which_store;
    QToolButton *SpeedButton1, *SpeedButton2, *SpeedButton3, *SpeedButton4, *SpeedButton5,
        *SpeedButton6, *SpeedButton7, *SpeedButton8, *SpeedButton9;
    QComboBox *ComboBox1, *ComboBox2;
    QPlainTextEdit* IntlStrings1;
    Tfa06_qrfrm LineReport;
    TqrfrmBackOrders BackOrderReport;
    BackOrderOutcome lastAllocation;

protected:
    void activated() override;
    // A reversed range is emptied (focus on its first box): false then.
    bool choicesAccepted(Use use) override;
    // The chosen report for the current choices (back orders: allocated first).
    report::Report& prepare(Use use) override;
    QString helpPage() const override { return QStringLiteral("fa06_frm"); }

private:
    std::optional<int> store() const;

    ledger::CompanyCurrencies m_currencies;
    std::unique_ptr<report::ListRowSource> m_rows;
    QList<int> m_stores;
};

} // namespace orvel::invoicing
