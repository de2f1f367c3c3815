#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "inventory/iv08_dm.h"

#include <QList>
#include <memory>

namespace orvel::inventory {

// The numbered message lines of the count entry (IntlStrings1).
enum class Iv08Line { StoreRequired = 0, StoreNotFound = 1, NoDelete = 2 };

// "Physical count entry": the counted quantities of the stock rows of one store, by line code
// and item range or by bin range.
class Tiv08_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    Tiv08_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    // On the session's company and shared record locks (Co_DataModule).
    explicit Tiv08_frm(QWidget* parent = nullptr);
    ~Tiv08_frm() override;

    Tiv08_dm& dm() { return *m_dm; }
    void FormActivate();
    void PageControl1Change(int page);
    void Button2Click(); // Accept
    void Button1Click(); // Cancel
    void RadioButtonClick();
    void store_noExit();
    void storeListClick();
    void lineListClick();
    void itemListClick(TVeltranaMaskEdit* edit);
    // Re-reads the rows of the boxes' selection.
    void refreshRows();

    QString message(Iv08Line line) const;

    QList<QLabel*> Labels;
    QTabWidget* PageControl1;
    TVeltranaMaskEdit *store_no, *VeltranaMaskEdit1, *VeltranaMaskEdit2, *VeltranaMaskEdit3,
        *VeltranaMaskEdit4, *VeltranaMaskEdit5;
    QRadioButton *RadioButton1, *RadioButton2;
    QToolButton *StoreBtn, *LineBtn, *FromItemBtn, *ToItemBtn;
    TVeltranaDBGrid* DBGrid1;
    QPushButton *Button2, *Button1, *HelpBtn, *ExitBtn;
    QPlainTextEdit* IntlStrings1;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CountSelection selection() const;
    bool leavingToButton() const;
    // The screen's own keys: no delete or insert in the grid, F2 the list of the focused box.
    bool countKey(QKeyEvent* key);
    void postCurrent();
    std::unique_ptr<Tiv08_dm> m_dm;
    DatasetBinding* m_binding = nullptr;
};

} // namespace orvel::inventory
