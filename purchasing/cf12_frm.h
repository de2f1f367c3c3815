#pragma once

#include "forms/actionmap.h"
#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "purchasing/autopurchaseorders.h"
#include "purchasing/cf12_report.h"

#include <memory>

namespace orvel::purchasing {

// The numbered message lines of the automatic orders (IntlStrings1).
enum class Cf12Line { NotAStore = 0, Done = 1, NotASupplier = 2, BadDate = 3, SupplierListed = 4 };

// "Automatic purchase orders": a store, the suppliers (discount and dates), the target and
// the cost; Accept writes one order per supplier with products short, shows the list of the
// orders created and closes.
class Tcf12_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    Tcf12_frm(const QString& companyConnection, Connection& system, RecordLocks& locks,
              QWidget* parent = nullptr);
    explicit Tcf12_frm(QWidget* parent = nullptr);
    ~Tcf12_frm() override;

    void FormActivate();
    bool which_storeExit();
    void speedbutton26Click(); // store list
    void supplierTyped(int row, int column);
    void pickSupplier(int row);
    void Button1Click(); // Accept
    QString message(Cf12Line line) const;
    // The suppliers of the grid, in grid order.
    QList<AutoOrderSupplier> suppliers() const;

    QLabel* Label1;
    TVeltranaMaskEdit* which_store;
    QToolButton* speedbutton26;
    TRadioGroup *QuantityGroup, *CostGroup;
    QTableWidget* DBGrid1;
    QProgressBar* ProgressBar1;
    QPushButton *Button1, *Exit_btn, *Help_btn;
    QPlainTextEdit* IntlStrings1;
    Tcf12_qrfrm List;
    QList<CreatedOrder> created; // the orders of the last run

private:
    void build();
    void appendBlankRow();
    void setRow(int row, const QStringList& texts);

    std::unique_ptr<Connection> m_company;
    Connection& m_system;
    RecordLocks& m_locks;
    QList<EntryStore> m_stores;
    bool m_filling = false;
};

} // namespace orvel::purchasing
