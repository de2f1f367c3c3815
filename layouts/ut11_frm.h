#pragma once

#include "forms/screenfwd.h"
#include "forms/veltmain.h"
#include "layouts/namedformats.h"
#include "layouts/ut09_frm.h"

#include <functional>
#include <memory>

class QFrame;

namespace orvel::layouts {

// What the invoice designer is opened on: the document type (0 invoices, 1 orders, 2 quotes,
// 3 service), the format's number and name, and the field list of its label dialog.
struct InvoiceDesignRequest {
    int documentType = 0;
    int number = 1;
    QString name;
    QStringList fields;
};

// The window of the invoice, order, quote and service formats: lists them by document type,
// creates one (a copy of the format chosen), deletes one, and opens the invoice designer.
class TSelForm_frm : public TfrmVeltMain {
    Q_OBJECT
public:
    explicit TSelForm_frm(QWidget* parent = nullptr);
    ~TSelForm_frm() override;

    // The invoice designer, set where it is built.
    static void setInvoiceDesigner(std::function<void(QWidget*, const InvoiceDesignRequest&)> open);

    void FormActivate();
    void FormTypeChange();
    void ModifyClick();
    void CreateClick();
    void CreateOkClick();
    void CancelClick();
    void DeleteClick();
    void ExitClick();
    void HelpClick();
    int documentType() const; // 1 to 4
    const QStringList& invoiceFields() const { return m_fields; }

    QLabel *Banner, *Label1;
    QComboBox* FormType;
    QListWidget* DBGrid1;
    QPushButton *ModifyBtn, *CreateBtn, *DeleteBtn, *ExitBtn, *HelpBtn;
    QFrame* Panel1;
    QLabel *Label2, *Label3;
    QLineEdit* Edit1;
    QComboBox* Formats;
    QPushButton *OKBtn, *CancelBtn;
    QPlainTextEdit* IntlStrings1;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void fillGrid(int select = 0);
    void enableBrowsing(bool enable);
    std::unique_ptr<Connection> m_company;
    std::vector<NamedFormat> m_formats;
    QStringList m_fields;
};

// The invoice layout designer: the designer of the other documents on the invoice, order,
// quote or service layout the formats window names, opened modally on its page dialog; "Save"
// writes the layout and closes, "Close" closes and keeps what "Test print" wrote.
class Tut11_frm : public TLayoutDesigner {
    Q_OBJECT
public:
    explicit Tut11_frm(QWidget* parent = nullptr);
    // Opens the layout of the request (caption the format's name, the label dialog's field
    // list the request's): the page dialog, then the sections and the elements.
    void OpenDesign(const InvoiceDesignRequest& request);
    // Shows the window modally until it closes.
    void showModally();
    int documentType() const { return m_type; } // 0 invoices ... 3 service

private:
    int m_type = 0;
};

} // namespace orvel::layouts
