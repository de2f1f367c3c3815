#pragma once

#include "forms/entryscreen.h"
#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "inventory/iv02_dm.h"

#include <functional>
#include <memory>

namespace orvel::inventory {

// "Enter serial numbers": one row per unit of an incoming or transferred line. Save checks
// every unit (blank, typed twice in the batch, the unit's state) and stores the line's units.
class Tiv02_serial_frm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    Tiv02_serial_frm(Tiv02_dm& dm, std::function<QString(int)> message, QWidget* parent = nullptr);
    void setNeed(const Tiv02_dm::SerialNeed& need);
    void Button1Click();
    bool cancelled = true;

    QLabel *Label1, *Label2, *Label3, *lblProduct, *lblDescription, *lblQuantity;
    QTableWidget* DBGrid1;
    QPushButton *Button1, *Button2;

private:
    Tiv02_dm& m_dm;
    std::function<QString(int)> m_message;
    Tiv02_dm::SerialNeed m_need;
};

// The serial number (and, for a sale, the client) of a unit going out.
class Tiv02_client_frm : public TfrmSubVeltMain {
    Q_OBJECT
public:
    Tiv02_client_frm(Tiv02_dm& dm, std::function<QString(int)> message, QWidget* parent = nullptr);
    void setNeed(const Tiv02_dm::SerialNeed& need, bool sale);
    void Button1Click();
    void BitBtn1Click();
    bool cancelled = true;

    QLabel *Label1, *lblProduct, *Label2, *Label3;
    TVeltranaMaskEdit *Edit1, *Edit2; // client, serial number
    QToolButton* BitBtn1;
    QPushButton *Button1, *Button2;

private:
    Tiv02_dm& m_dm;
    std::function<QString(int)> m_message;
    Tiv02_dm::SerialNeed m_need;
    bool m_sale = false;
};

// "Inventory adjustments entry": a batch of stock movements of one type, one store (and a
// destination for a transfer), typed line by line into the session's work tables and posted
// as a whole by Save.
class Tiv02_frm : public TEntryScreenOf<Tiv02_dm> {
    Q_OBJECT
public:
    Tiv02_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    // On the session's company and shared record locks (Co_DataModule).
    explicit Tiv02_frm(QWidget* parent = nullptr);
    ~Tiv02_frm() override;

    void referenceExit();
    void DBComboBox1Exit();
    void StoreExit();
    void ToStoreExit();
    void BitBtn1Click(); // store list
    void BitBtn2Click(); // destination list
    void ProductBtnClick();
    void NewLineClick();
    // Save (F7) and Cancel (F8), run by the entry base.
    void ButtonsaveClick() { SaveBtnClick(); }
    void ButtoncancelClick() { CancelBtnClick(); }
    // The serial numbers the batch needs; false when the user cancelled a dialog.
    bool CollectBatchSerials();

    QString message(Iv02Line line) const;
    QString refusalText(const AdjustmentRefusal& refusal) const;

    QList<QLabel*> Labels;
    TVeltranaMaskEdit *reference, *StoreEdit, *ToStoreEdit;
    QComboBox* DBComboBox1;
    QDateEdit* DateTimePicker1;
    QToolButton *BitBtn1, *BitBtn2;
    QPlainTextEdit* DBMemo1;
    TVeltranaDBGrid* DBGrid1;
    QPushButton *ProductBtn, *NewLineBtn, *Buttonsave, *Buttoncancel, *Exit_btn, *Help_btn;
    Tiv02_serial_frm* SerialForm;
    Tiv02_client_frm* ClientForm;

protected:
    // The entry base's hooks: the data opened and the grid bound once; a new batch after
    // activation, a save and Cancel; the header checked, the serial numbers asked, the batch
    // posted.
    void activated() override;
    void newEntry() override { resetHeader(); }
    std::optional<Refusal> check() override;
    bool confirm() override { return CollectBatchSerials(); }
    std::optional<Refusal> save() override;
    void cancelEntry() override;
    // F2 the list of the focused box (stores, products in the grid), Insert a new line.
    bool screenKey(QKeyEvent* key) override;

private:
    void build();
    void prepareGrid();
    void resetHeader();
    void typeChanged();
    void writeHeader();
    void productTyped();
    void quantityTyped();
    void applyProductOutcome(Tiv02_dm::ProductOutcome outcome);
    bool storeFrom(TVeltranaMaskEdit* edit, const char* column);

    DatasetBinding* m_binding = nullptr;
    bool m_filling = false;
};

} // namespace orvel::inventory
