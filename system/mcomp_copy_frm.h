#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "system/companycopy.h"

#include <QStringList>
#include <optional>

class QHBoxLayout;

namespace orvel {

class SkinImage;

// The dialogs of a company's creation: the skinned body `ImgBkg_01` with its column `body()`
// above the skinned footer `ImgBotFrm` with its buttons (right-aligned, in the order added).
// Their texts come from the companies screen's tables at the first activation; Enter presses
// the button that has the focus and moves on from any other control.
class TCompanyDialog : public TfrmSubVeltMain {
    Q_OBJECT
public:
    SkinImage* ImgBkg_01;
    SkinImage* ImgBotFrm;

protected:
    TCompanyDialog(const char* name, const char* title, QWidget* parent);
    QVBoxLayout* body() const { return m_body; }
    QPushButton* addFooterButton(const char* name, const char* text);
    // The skin and the form style, once the controls are made.
    void dress();
    // The companies screen's text table, applied the first time only.
    void translateOnce();

private:
    QVBoxLayout* m_body;
    QHBoxLayout* m_buttons;
};

// "Select data from another company": the source company and what the new company takes
// from it. OK accepts the dialog with the choice; Cancel gives up the copy.
class Tmcomp_SelTablesF : public TCompanyDialog {
    Q_OBJECT
public:
    explicit Tmcomp_SelTablesF(QWidget* parent = nullptr);

    // The companies offered: names shown, numbers kept in the same order.
    void setCompanies(const QStringList& names, const QList<int>& numbers);
    // Ticks every box (the default-data dialog's "Other").
    void tickAll();
    // The choice made by the boxes and the company selected.
    CompanyCopyChoice choice() const;

    void FormActivate();
    void btnOkClick();

    QLabel* Label1;
    QComboBox* ComboBox1;
    QList<int> lbCompanyNums;
    QGroupBox *gbLedger, *gbClients, *gbSuppliers, *gbInvoicing, *gbSystem;
    QCheckBox *chkAccounts, *chkFStatements, *chkBudgets, *chkClients, *chkReps, *chkSuppliers,
        *chkProducts, *chkSpecialPrices, *chkStatement, *chkCheque, *chkInvoice, *chkOrder,
        *chkQuote, *chkServiceFormat, *chkPO;
    // Never shown: the parameters always come from the source company; the e-mail and
    // recurrent-invoice formats are neither copied nor loaded.
    QCheckBox *chkParameters, *chkEmail, *chkRecurrentFormat;
    QPushButton *btnOk, *btnClose;

protected:
    void showEvent(QShowEvent* event) override;

private:
};

// "Copy default data to new company": how a new company is filled. OK loads the default
// data, Other opens the copy from another company, Cancel loads nothing.
class TCopy_data : public TCompanyDialog {
    Q_OBJECT
public:
    enum class Fill { Default, Copy, Nothing };

    explicit TCopy_data(QWidget* parent = nullptr);

    void setCompanies(const QStringList& names, const QList<int>& numbers);
    Fill fill() const { return m_fill; }
    // The copy chosen when fill() is Copy.
    const CompanyCopyChoice& copy() const { return m_copy; }

    void FormActivate();
    void OKBtnClick();
    void btnOtherClick();
    void CancelBtnClick();

    QLabel* LabelMsg;
    QPlainTextEdit* Memo1;
    QPushButton *btnOther, *OKBtn, *CancelBtn;
    Tmcomp_SelTablesF* selTables;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Fill m_fill = Fill::Nothing;
    CompanyCopyChoice m_copy;
};

} // namespace orvel
