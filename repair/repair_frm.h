#pragma once

#include "forms/procedurescreen.h"
#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "foundation/connection.h"

#include <QList>
#include <memory>

namespace orvel {
class TRadioGroup;
}

namespace orvel::repair {

class Trepair_dm;

// The choices of the Rebuild group, by item.
enum class RepairChoice {
    LedgerBalances = 0,
    ClientBalances = 1,
    SupplierBalances = 2,
    StockQuantities = 3,
    ClientOrders = 4,
    SupplierOrders = 5,
    SalesStatistics = 6,
    All = 7,
};

// The message lines of the window (IntlStrings1) that it shows.
enum class RepairLine {
    InvalidPeriod = 15,
    StatisticsWarning = 16,
    NoRetainedEarningsAccount = 17,
    InvoicesWithoutPeriod = 18, // %1: how many
};

// "Orvel Repair Utility": rebuilds, for the open company, the totals the postings keep
// beside their detail rows (ledger balances, client and supplier balances, open-order
// quantities and keys, sales statistics), each in one transaction. A stand-alone screen: the
// launcher opens it only while no other screen is open.
class Trepair : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Trepair(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Trepair(QWidget* parent = nullptr);
    ~Trepair() override;

    void FormActivate();
    void RadioGroup1Click();
    void Button3Click(); // Start

    QString message(RepairLine line) const;
    Trepair_dm& dm() { return *m_dm; }

    TRadioGroup* RadioGroup1;
    QLineEdit* Edit1;           // the period of the ledger rebuild
    QWidget* Shape1;            // the instructions of the period box
    QDateEdit* DateTimePicker1; // the first invoice date of the statistics
    QList<QLabel*> Labels;
    QProgressBar* ProgressBar1;
    QPushButton *Button3, *Button1;
    QPlainTextEdit* IntlStrings1;

private:
    void runLedger();
    void runStatistics();
    void progress(int done, int total);

    ProcedureBar m_bar;
    Connection m_company;
    std::unique_ptr<Trepair_dm> m_dm;
};

} // namespace orvel::repair
