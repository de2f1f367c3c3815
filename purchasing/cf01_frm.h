#pragma once

#include "forms/veltmain.h"
#include "purchasing/cf01_dm.h"

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QToolButton;

namespace orvel {
class Connection;
class TRadioGroup;
class TVeltranaMaskEdit;
} // namespace orvel

namespace orvel::purchasing {

class PurchaseOrderOutput;

// "Select products needed": fills an order that has no lines yet with the products of its
// supplier that are short in the order's store.
class TSelect_frm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit TSelect_frm(QWidget* parent = nullptr);
    // The entry's data module the dialog fills; set by the entry before it shows the dialog.
    void setDataModule(Tcf01_dm* dm, Connection* company);

    void FormActivate();
    void LineCodeExit();
    void BitBtn1Click(); // product list
    void OKBtnClick();
    void CancelBtnClick();
    bool ValidateLineCode();
    int appended() const { return m_appended; }

    QLabel* Label1;
    TVeltranaMaskEdit* LineCode;
    QToolButton* BitBtn1;
    TRadioGroup *RadioGroup1, *RadioGroup2;
    QProgressBar* ProgressBar1;
    QPushButton *OKBtn, *CancelBtn;
    QPlainTextEdit* Memo1;

private:
    Tcf01_dm* m_dm = nullptr;
    Connection* m_company = nullptr;
    int m_appended = 0;
};

// "Purchase order entry": the supplier, the ship-to, the store and the lines of an order;
// Accept posts it (a new number, or the recalled order replaced).
class Tcf01_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    Tcf01_frm(const QString& companyConnection, Connection& system, RecordLocks& locks,
              QWidget* parent = nullptr);
    // On the session's company, system connection and shared record locks (Co_DataModule).
    explicit Tcf01_frm(QWidget* parent = nullptr);
    ~Tcf01_frm() override;

    Tcf01_dm& dm() { return *m_dm; }
    void FormActivate();
    void FormKeyDown(QKeyEvent* key) override;

    void Client_codeExit();
    void Search_btnClick(); // supplier list
    void Order_noExit();
    void BitBtn1Click(); // order list
    void charge_toExit();
    void BitBtn2Click(); // client list
    void ComboBox1Change();
    void SelectProductsClick();
    void AcceptClick();
    void CancelClick();
    void Email_btnClick();   // "E-Mail to": a new message to the supplier in the mail program
    void Reprint_btnClick(); // a stored order printed or mailed again
    // The order just posted printed, or mailed to a supplier who takes orders by mail.
    void PrintPurchaseOrder(const QString& number, int copies);
    PurchaseOrderOutput& output();
    void Set_Fields_State(bool enabled);

    // The grid: a typed cell runs its line rule (the last row is the new line).
    void cellTyped(int row, int column);
    void deleteCurrentLine();
    void ShowLineStockStatus(int row);

    QString message(Cf01Line line) const;

    QList<QLabel*> Labels;
    TVeltranaMaskEdit *Client_code, *Order_no, *charge_to;
    QToolButton *Search_btn, *BitBtn1, *BitBtn2;
    QCheckBox* chkDisplayPO;
    QGroupBox *GroupBox1, *GroupBox2;
    QLineEdit *shpName, *shpAdr1, *shpAdr2, *shpCity, *shpProv, *shpPostal, *shpCountry, *shpTel;
    QLabel *supName, *supAdr1, *supAdr2, *supCity;
    QDateEdit *DateTimePicker1, *DateTimePicker2, *DateTimePicker3;
    QComboBox *ComboBox2, *ComboBox1; // ship via, store
    QLabel* lblTotal;
    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2;
    QTableWidget* DBGrid3;
    QPlainTextEdit* DBMemo1;
    QAction* SelectProducts;
    QPushButton *Accept_btn, *Cancel_btn, *Exit_btn, *Help_btn;
    QPushButton *Email_btn, *Reprint_btn;
    QCheckBox* Print_document_check;
    QSpinBox* SpinEdit1; // "# Copies"
    TStatusBar* StatusBar2;
    QPlainTextEdit* IntlStrings1;
    TSelect_frm* Select_frm;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void showOrder();
    void showHeader();
    void showLines();
    void showLine(int row);
    void readHeader();
    void showTotal();
    void acceptSupplier();
    bool leavingToSkipped() const;
    void newOrder();

    void enableButtons(bool enabled);

    std::unique_ptr<Connection> m_company;
    Connection& m_system;
    std::unique_ptr<Tcf01_dm> m_dm;
    std::unique_ptr<PurchaseOrderOutput> m_output;
    bool m_activated = false;
    bool m_filling = false;
};

} // namespace orvel::purchasing
