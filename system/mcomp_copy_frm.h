#pragma once

#include "forms/veltmain.h"
#include "system/companycopy.h"

#include <QStringList>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace orvel {

class SkinImage;

// "Select data from another company": the source company and what the new company takes
// from it. OK accepts the dialog with the choice; Cancel gives up the copy.
class Tmcomp_SelTablesF : public TfrmSubVeltMain {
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
    void FormKeyDown(QKeyEvent* key) override;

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
    SkinImage* ImgBkg_01;
    SkinImage* ImgBotFrm;

protected:
    void showEvent(QShowEvent* event) override;

private:
};

// "Copy default data to new company": how a new company is filled. OK loads the default
// data, Other opens the copy from another company, Cancel loads nothing.
class TCopy_data : public TfrmSubVeltMain {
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
    void FormKeyDown(QKeyEvent* key) override;

    QLabel* LabelMsg;
    QPlainTextEdit* Memo1;
    QPushButton *btnOther, *OKBtn, *CancelBtn;
    SkinImage* ImgBkg_01;
    SkinImage* ImgBotFrm;
    Tmcomp_SelTablesF* selTables;

protected:
    void showEvent(QShowEvent* event) override;

private:
    Fill m_fill = Fill::Nothing;
    CompanyCopyChoice m_copy;
};

} // namespace orvel
