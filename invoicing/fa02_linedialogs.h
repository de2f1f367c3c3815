#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "invoicing/fa020_dialogs.h"

#include <QObject>
#include <QString>
#include <array>

class QKeyEvent;

namespace orvel {
class DatasetModel;
} // namespace orvel

namespace orvel::invoicing {

class Tfa02_dm;
class Tfa02_frm;

// "Change sales account": the sales account of the current document line, with the account
// list. Leaving the box (other than for the list) checks the account in the chart; "Ok"
// writes it into the line.
class TChange_account : public ChangeSalesAccountDialog {
    Q_OBJECT
public:
    TChange_account(Connection& company, Tfa02_dm& dm, QWidget* parent = nullptr);
    void FormShow();
    void Search_btnClick() override;
    // False (after message 21, focus back in the box) when the account is not in the chart.
    bool DBEdit1Exit();
    void Button1Click() override;

private:
    Connection& m_company;
    Tfa02_dm& m_dm;
};

// "Previous invoices for client and product": the client's earlier invoice lines of the
// product, with their prices, read when the dialog is activated.
class TRecent_frm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit TRecent_frm(Connection& company, QWidget* parent = nullptr);
    void setSubject(const QString& client, const QString& lineCode, const QString& itemCode,
                    const QString& description);
    void FormActivate();

    QLabel *Label1, *Label2, *DBText1, *DBText2;
    QTableWidget* DBGrid1;
    QPushButton* btnOk;

private:
    Connection& m_company;
    QString m_client, m_line, m_item;
};

// "Cost": the unit cost of a line without product. A text that is not a number is refused
// (message 16) and the dialog stays open on "0.00".
class TfrmNonstock : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit TfrmNonstock(QWidget* parent = nullptr);
    // The box shows "0.00" with the focus; it is shown only for a line without item code.
    void FormShow(const QString& itemCode);
    // True when the box holds a number (now the cost entered); else refused, stays open.
    bool FormClose();
    double cost() const { return m_cost; }

    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* OKBtn;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    double m_cost = 0;
};

// The line grid of the invoice entry beyond typing: its keys (Esc kept, F2 product list,
// Delete clearing a cell), the core flag rule, what happens when the grid is left (cost of a
// non-stock line, credit-limit warning), the department offset, the stock status of the
// current line in the status bar and the pop-up menu with its dialogs.
class Fa02LineGrid : public QObject {
    Q_OBJECT
public:
    Fa02LineGrid(Tfa02_frm& frm, Connection& company, Tfa02_dm& dm);
    ~Fa02LineGrid() override;

    // Translates the dialogs and captions the price-list entries (first activation).
    void FormActivate(const QString& languageTable);
    // A document is started: department 0, no stock status.
    void startDocument();

    void DBGrid3EditButtonClick(); // the product list for the current line
    // The grid is left for the control next (the focus goes back to it after a question).
    void DBGrid3Exit(QWidget* next = nullptr);
    void DBGrid3ColEnter(int column);
    // Delete: the selected cell of the current line is cleared (the line stays).
    void clearSelectedCell();
    void DepartmentExit();
    void Changecost1Click();
    void Displaypriorinvoicesforclient1Click();
    void Settaxcode1Click();
    void priceListClick(int level); // N11Click .. N91Click
    void showStockStatus();

    QLabel* DepartmentLabel;
    QLineEdit* Department;
    QLabel* StockStatus; // in the status bar
    QMenu* PopupMenu1;
    QAction *Changecost1, *Displaypriorinvoicesforclient1, *Settaxcode1;
    QMenu* Pricelist1;
    std::array<QMenu*, 9> priceLists{};       // N1 .. N9, captioned with the list names
    std::array<QAction*, 9> priceListItems{}; // N11 .. N91

    TChange_account* ChangeAccountForm;
    TRecent_frm* RecentForm;
    TfrmNonstock* NonstockForm;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool gridKey(QKeyEvent* key);
    bool inGrid(const QWidget* w) const;
    QString columnOfCurrentCell() const;
    DatasetModel* columns() const; // the grid's columns

    Tfa02_frm& m_frm;
    Connection& m_company;
    Tfa02_dm& m_dm;
    bool m_lineTouched = false; // the lines changed since the grid was last left
};

} // namespace orvel::invoicing
