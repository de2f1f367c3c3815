#pragma once

#include "forms/actionmap.h"
#include "forms/screenfwd.h"
#include "forms/veltmain.h"

#include <memory>

namespace orvel::purchasing {

// "Purge purchase orders": deletes one order with its lines, keys and receipts, or the
// receipts without order up to a day.
class Tcf07_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    Tcf07_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tcf07_frm(QWidget* parent = nullptr);
    ~Tcf07_frm() override;

    void FormActivate();
    void loadOrders();
    void orderChosen(int row);
    void Delete_btnClick();
    void Button1Click(); // the packing-slip purge

    QList<QLabel*> Labels;
    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    QTableWidget* DBGrid1;
    TVeltranaMaskEdit* Order_number;
    QPushButton *Delete_btn, *Button2, *Exit_btn, *Help_btn;
    QLabel *SupCode, *SupName, *SupAdr1, *SupAdr2, *SupCity, *TotalCost;
    QDateEdit* DateTimePicker1;
    QProgressBar* ProgressBar1;

private:
    void build();

    std::unique_ptr<Connection> m_company;
    RecordLocks& m_locks;
};

} // namespace orvel::purchasing
