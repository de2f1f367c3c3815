#pragma once

#include "forms/actionmap.h"
#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "payables/ap09_dm.h"
#include "payables/chequelist.h"
#include "report/document.h"

#include <QDialog>
#include <QStandardItemModel>
#include <array>
#include <functional>
#include <memory>

class QTableView;

namespace orvel::payables {

class ChequeListBinding;

// "List of invoices": the open items of the cheque's supplier, an invoice with its balance and
// each credit apart; the ticked rows become the cheque's lines when it closes.
class Tap09_frm2 : public QDialog {
    Q_OBJECT
public:
    explicit Tap09_frm2(QWidget* parent = nullptr);
    // The rows to show; their ticks as the cheque holds them.
    void FillInvoicePicker(const std::vector<PickerRow>& rows);
    // The rows with the ticks of the user.
    std::vector<PickerRow> rows() const;
    void setTick(int row, bool ticked);
    void Button1Click();

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
    QTableView* DBCtrlGrid1;
    QPushButton* Button1;

private:
    QStandardItemModel m_model;
    std::vector<PickerRow> m_rows;
};

// "End of printing": whether the printed cheques are to be posted (OK) or not (Cancel).
class TUpdate_dlg : public QDialog {
    Q_OBJECT
public:
    explicit TUpdate_dlg(QWidget* parent = nullptr);
    QLabel* Label1;
    QPushButton *OKBtn, *CancelBtn;
};

// "Cheque printing": the cheque list of a bank account is created from the open payables and
// listed (first page), its cheques are edited one at a time with their invoices and
// distribution (second page), and printed (third page). The data module keeps no cheque in an
// open transaction: a cheque is edited in memory and saved in one transaction. The window's
// form name stays "Tap08_frm": the language tables (ap08en, ap08fr, ...) of the installations
// key its texts by it.
class Tap09_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit Tap09_frm(QWidget* parent = nullptr);
    Tap09_frm(const QString& companyConnection, QWidget* parent = nullptr);
    ~Tap09_frm() override;

    Tap09_dm& dm() { return *m_dm; }

    void FormActivate();
    Q_INVOKABLE void InitDateFields(const QString& format);

    // Create page.
    void Create_New_List0Click();
    void next_report_dateExit();
    void Button1Click();
    void Button2Click();
    void ExportButtonClick();
    void AddBtnClick();
    void RemoveBtnClick();
    ChequeListOptions listOptions() const;

    // Edit page.
    void PageControl1Change();
    void Buttonadd();
    void Buttonedit();
    void Buttondelete();
    void Buttonsave();
    void Buttoncancel_();
    void VeltranaDBEdit31Exit();
    void BitBtn7Click();
    void BitBtn8Click();
    void ComboBox2Change();
    void VeltranaDBEdit37Exit();
    void VeltranaDBEdit9Exit();
    void AccountListClick(int line);
    void InvoicePicker();
    void GridCellChanged(int row, int column);
    void DeleteLine(int row);
    void Set_Fields_State(int flag);

    // Print page.
    void ComboBox3Change();
    void btnPRINTClick();
    void btnPREVIEWClick();

    // The cheque shown on the edit page, as the controls hold it.
    const Cheque& cheque() const { return m_cheque; }
    bool isEditing() const { return m_editing; }
    int chequeCount() const { return int(m_sequences.size()); }
    void moveTo(int index);
    QString message(int list, int line) const;

    QTabWidget* PageControl1;
    QWidget *TabSheet1, *TabSheet2, *TabSheet3;
    // Create page.
    QCheckBox* Create_New_List0;
    QLabel *Create_New_List, *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
    QDateEdit *next_report_date, *Due_before;
    QComboBox* ComboBox1;
    QLineEdit *FromSupplier, *Tosupplier;
    QToolButton *BitBtn1, *BitBtn2;
    QListWidget* SupplierList;
    QPushButton *AddBtn, *RemoveBtn;
    // Edit page.
    QLabel *Label7, *DBText1, *Label8, *Label9, *Label10, *Label11, *Label12, *Label13, *Label14,
        *Label15, *Label16, *Label17, *Label18, *DBText2, *Label19, *Label20, *Label21, *Label22,
        *Label23;
    QLineEdit* VeltranaDBEdit31;
    QToolButton *BitBtn7, *BitBtn8, *InvoiceBtn;
    std::array<QLineEdit*, 7> payee{};
    QDateEdit* VeltranaDBEdit9;
    QLineEdit* VeltranaDBEdit10;
    QComboBox* ComboBox2;
    std::array<QLineEdit*, ChequeDistributionLines> accountBoxes{};
    std::array<QLineEdit*, ChequeDistributionLines> amountBoxes{};
    std::array<QToolButton*, 7> accountButtons{};
    QTableWidget* DBGrid1;
    // Print page.
    QLabel *Label24, *Label25, *Label26;
    QComboBox *ComboBox3, *cbxFormat;
    QLineEdit* Cheque_number;
    QPushButton* btnPRINT;
    QPushButton* btnPREVIEW;
    QCheckBox* PrintDialog2;
    // Bottom bar.
    QPushButton *Button1, *Button2, *ExportButton, *Buttonadd_, *Buttonedit_, *Buttondelete_,
        *Buttonsave_, *Buttoncancel, *Exit_btn, *Help_btn;
    QCheckBox* PrintDialog;
    TDBNavigator* DBNavigator1;
    QPlainTextEdit *IntlStrings1, *IntlStrings2, *IntlStrings3, *IntlStrings4;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void buildCreatePage();
    void buildEditPage();
    void buildPrintPage();
    // The run of the print page: planned and checked, then printed or previewed; numbered
    // and offered for posting only once printed.
    void runCheques(bool preview);
    void fillBanks();
    void reloadSequences();
    void showCheque();
    void showLines();
    void showDistribution();
    void collect();
    void setPageState();
    void updateEditButtons();
    // The keys: the list's, the cheque's (enabled for the page and state) and P on the print page.
    void connectActions();
    void enableActions();
    void selectBank(QComboBox* box, int account);
    int chosenBankSlot(QComboBox* box) const;
    int chosenBank(QComboBox* box) const;
    NumberWords chequeWords() const;
    void rebuildWords();
    void loadListReport();
    bool dateRefused(QDateEdit* box);
    ListReportSteps steps();

    std::unique_ptr<Tap09_dm> m_dm;
    std::unique_ptr<ChequeListBinding> m_binding;
    Tap08_qrfrm m_qr;
    std::unique_ptr<report::ListRowSource> m_rows;
    QList<int> m_sequences;
    int m_index = -1;
    Cheque m_cheque;
    bool m_editing = false;
    bool m_isNew = false;
    bool m_linesChanged = false;
    bool m_filling = false;
    QString m_enteredSupplier;
};

} // namespace orvel::payables
