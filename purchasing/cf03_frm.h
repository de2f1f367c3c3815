#pragma once

#include "forms/inquiryscreen.h"
#include "forms/screenfwd.h"
#include "forms/searchrow.h"
#include "purchasing/cf03_dm.h"

#include <QList>
#include <memory>

namespace orvel {
class Connection;
}

namespace orvel::purchasing {

// "Display of purchase orders": the orders of a search on one header column, the current
// order's supplier, shipping, comments and totals, and its lines; "E-Mail to" writes to the
// order's supplier. Reads only.
class Tcf03_frm : public TInquiryScreen, public SearchRowControls {
    Q_OBJECT
public:
    explicit Tcf03_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company.
    explicit Tcf03_frm(QWidget* parent = nullptr);
    ~Tcf03_frm() override;

    void Button1Click(); // Refresh
    void PageControl1Change();
    void SpeedButton2Click(); // E-Mail to
    const QList<OrderListed>& orders() const { return m_orders; }
    // The order of the current row of the list, if any.
    const OrderListed* currentOrder() const;

    QPushButton* Button1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3;
    QTableWidget *DBGrid1, *DBGrid2;
    QGroupBox *GroupBox1, *GroupBox2, *GroupBox3, *GroupBox4;
    QList<QLabel*> InfoLabels;
    QLineEdit *Supplier, *SupName, *SupAddr1, *SupAddr2, *SupCity, *SupProvince, *SupContact,
        *SupTel, *ShipName, *ShipAdr1, *ShipAdr2, *ShipCity, *ShipPostal, *ShipVia, *Total,
        *DateReq, *DateProm;
    QPlainTextEdit* Memo;
    QToolButton* SpeedButton2;
    QPushButton *Exit_btn, *Help_btn;

protected:
    void activated() override;

private:
    void showOrders();
    void showOrder();
    std::unique_ptr<Connection> m_company;
    std::unique_ptr<Tcf03_dm> m_dm;
    QList<OrderListed> m_orders;
};

} // namespace orvel::purchasing
