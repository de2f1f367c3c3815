#pragma once

#include "forms/rangeform.h"
#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "purchasing/cf02_dm.h"
#include "purchasing/purchaseentryscreen.h"

#include <functional>
#include <memory>
#include <optional>

namespace orvel::purchasing {

// "Which store": the store that receives a receipt without purchase order. It cannot be
// cancelled (neither Escape nor the close box).
class TStore_frm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit TStore_frm(QWidget* parent = nullptr);
    // Refills the list and selects `selected` (the first store when it is not listed).
    void fill(const QList<EntryStore>& stores, int selected);
    int store() const;

    QLabel* Label1;
    QComboBox* ComboBox1;
    QPushButton* OKBtn;

protected:
    void reject() override {} // a store must be chosen
};

// The receive-by dialog: item by item (nothing received yet) or the complete order.
class Tcf02_frm2 : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit Tcf02_frm2(QWidget* parent = nullptr);
    ReceiveBy receiveBy() const;

    TRadioGroup* RadioGroup1;
    QPushButton* OKBtn;

protected:
    void reject() override {} // OK is the only way out
};

// "Enter serial numbers": one number per unit of a receipt line.
class Tcf02_serial_frm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    explicit Tcf02_serial_frm(QWidget* parent = nullptr);
    // The line the dialog numbers next, and the screen's message lines.
    void setLine(Tcf02_dm* dm, int row, std::function<QString(Cf02Line)> message);
    bool cancelled() const { return m_cancelled; }

    void Button1Click(); // Accept
    void Button2Click(); // Cancel
    void Button3Click(); // Range
    void serialTyped(int row);

    QLabel *Label1, *Label2, *Label3, *ProductCode, *Description, *Units;
    QTableWidget* DBGrid1;
    QPushButton *Button3, *Button1, *Button2;
    TRangeFrm* RangeFrm;

protected:
    void reject() override {} // no close box: Accept or Cancel

private:
    void showSerials();

    Tcf02_dm* m_dm = nullptr;
    int m_row = 0;
    std::function<QString(Cf02Line)> m_message;
    bool m_cancelled = false;
    bool m_filling = false;
};

// "Stock receipts entry": goods received from a supplier, against a purchase order or
// without one; Accept asks for the serial numbers and posts the receipt.
class Tcf02_frm : public TEntryScreenOf<Tcf02_dm, TPurchaseEntryScreen> {
    Q_OBJECT
public:
    Tcf02_frm(const QString& companyConnection, Connection& system, RecordLocks& locks,
              QWidget* parent = nullptr);
    // On the session's company, system connection and shared record locks (Co_DataModule).
    explicit Tcf02_frm(QWidget* parent = nullptr);
    ~Tcf02_frm() override;

    void Client_codeExit() override;
    void Order_noExit() override;
    void packing_slipEnter();
    void packing_slipExit();
    void SpeedButton2Click(); // e-mail to the supplier
    void Set_Fields_State(bool enabled);
    bool CheckReceiptSerials();

    void cellTyped(int row, int column) override;
    void deleteCurrentLine() override;

    QString message(Cf02Line line) const;

    TVeltranaMaskEdit* packing_slip;
    QToolButton *BitBtn2, *BitBtn1;
    QLabel *DBText1, *DBText2, *DBText3, *DBText4, *DBText5, *DBText7;
    QDateEdit* VeltranaDBEdit2;
    QPlainTextEdit* DBMemo1;
    QPushButton* SpeedButton2;
    TStore_frm* Store_frm;
    Tcf02_frm2* ReceiveBy_frm;
    Tcf02_serial_frm* Serial_frm;

protected:
    void activated() override;
    void newEntry() override;
    void cancelEntry() override;
    bool readyToSave() override { return dm().hasLines(); }
    std::optional<Refusal> check() override;
    bool confirm() override { return CheckReceiptSerials(); }
    std::optional<Refusal> save() override;
    void showLine(int row) override;
    bool supplierMayChange() const override { return !dm().hasLines() && !dm().hasOrder(); }
    bool orderMayChange() const override { return !dm().hasOrder() && !dm().hasLines(); }
    bool mayPickProduct(int row) const override;
    bool screenKey(QKeyEvent* key) override;

private:
    Tcf02_frm(const std::shared_ptr<Connection>& company, Connection& system, RecordLocks& locks,
              QWidget* parent);
    void build();
    void newReceipt();
    void showSupplier();
    void showLines();
    void showTotal();
    void showStoreCaption();
    void chooseStore();

    QString m_caption; // the caption without its store
};

} // namespace orvel::purchasing
