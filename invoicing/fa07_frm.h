#pragma once

#include "forms/actionmap.h"
#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "invoicing/fa02_dm.h"

#include <memory>

namespace orvel::invoicing {

class Tfa07_dm;

// "Purge orders/quotes": the current orders (or quotes) in a list; the number box follows the
// list's row, and Delete purges the document numbered in the box (Tfa07_dm::purge).
class Tfa07_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    Tfa07_frm(const QString& companyConnection, RecordLocks& locks, QWidget* parent = nullptr);
    explicit Tfa07_frm(QWidget* parent = nullptr);
    ~Tfa07_frm() override;

    Tfa07_dm& dm() { return *m_dm; }
    void FormActivate();
    void RadioGroup1Click();
    void Table1AfterScroll(int row);
    void Delete_btnClick();
    void order_noPickList(); // F2 in the number box
    DocType chosenKind() const;

    QList<QLabel*> Labels;
    QTableWidget* DBGrid1;
    TRadioGroup* RadioGroup1;
    TVeltranaMaskEdit* order_no;
    QPushButton *Delete_btn, *Help_btn, *Exit_btn;
    QLabel *Client, *CliName, *CliAdr1, *CliAdr2, *CliCity;
    QLabel *SubTotal, *Gst, *Pst, *Taxes, *Total;

private:
    void build();
    void loadDocuments(int row = 0);
    void showTaxSystem();

    std::unique_ptr<Tfa07_dm> m_dm;
    RecordLocks& m_locks;
    QLabel *m_gstLabel = nullptr, *m_pstLabel = nullptr, *m_taxesLabel = nullptr;
};

} // namespace orvel::invoicing
