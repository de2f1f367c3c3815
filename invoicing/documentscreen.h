#pragma once

#include "forms/entryscreen.h"
#include "forms/screenfwd.h"
#include "foundation/currency.h"
#include "foundation/linksection.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>

class QBoxLayout;
class QEvent;
class QFrame;
class QKeyEvent;
class QObject;

namespace orvel {
class Dataset;
} // namespace orvel

namespace orvel::invoicing {

// The company connection of a document screen, made before its data module (which works on
// it) and kept by the screen after it.
struct DocumentConnection {
    std::shared_ptr<Connection> connection;
};

// A document model's options for the session: its id, SQL folder, company number, user and
// language.
template <class Options> Options sessionDocumentOptions() {
    Options o;
    o.session = ModuleLink.session_id;
    o.sqlFolder = ModuleLink.pgmdrive + QStringLiteral("/sql");
    o.companyNumber = ModuleLink.comp.isEmpty() ? QStringLiteral("1") : ModuleLink.comp;
    o.user = ModuleLink.user;
    o.language = MainLink.language;
    return o;
}

// The invoicing layer of the entry base for the document screens: the company connection the
// screen's data module and services work on (the screens pass `AcceptEntryButtons`). F8
// cancels only while Cancel is enabled (a document is being entered).
class TDocumentScreen : public TEntryScreen {
public:
    // Accept (F7) and Cancel (F8): the entry base's Save cycle and Cancel.
    void Accept_btnClick() { SaveBtnClick(); }
    void Cancel_btnClick() { CancelBtnClick(); }
    // A new line after the last one (the grid's Down on its last row, or Insert); the current
    // line deleted (Ctrl+Delete).
    virtual void appendLine() = 0;
    virtual void deleteLine() = 0;

    // The entry base's buttons under the language tables' names.
    QPushButton *&Accept_btn = SaveButton, *&Cancel_btn = CancelButton;
    QPushButton *&Exit_btn = ExitButton, *&Help_btn = HelpButton;

protected:
    TDocumentScreen(const QString& code, const DocumentConnection& company,
                    const EntryButtons& buttons, QWidget* parent);
    // The line grid's keys: Insert, or Down on the last line, appends a line; Ctrl+Delete
    // deletes the current one. True when `key` was one of them.
    bool lineGridKey(const QKeyEvent* key, bool onLastLine);

    std::shared_ptr<Connection> m_connection;
};

// Pieces shared by the document entry screens (invoices, service invoices): the start panel,
// the client box, the totals, the bottom bar and the keys they answer alike. Each builder
// names its controls with the names both screens' language tables use.

// The start panel: its buttons centred, each at least `buttonWidth` wide.
QFrame* documentStartPanel(QWidget* parent, std::initializer_list<QPushButton*> buttons,
                           int buttonWidth);

// The client box in the first two columns of `header`: "Client" (Label1), the code
// (Client_code, ten characters) with its list button (Search_btn, not in the tab order), then
// one row for each of the five client labels (DBText1 .. DBText5, name, two address lines,
// city, postal code). The controls made are put into the screen's members given.
struct DocumentClientControls {
    QLabel*& caption;
    QLineEdit*& code;
    QToolButton*& search;
    QLabel *&name, *&address1, *&address2, *&city, *&postalCode;
};
struct DocumentClientBox {
    QBoxLayout* codeRow = nullptr; // takes more controls after the list button
    int nextRow = 0;               // the first free row of `header` below the box
};
DocumentClientBox addDocumentClientBox(QGridLayout* header, QWidget* parent,
                                       const QString& listHint, DocumentClientControls controls);

// A right-aligned framed amount of the totals panel; hidden, it keeps its place beside its
// caption.
QLabel* documentAmountLabel(const char* name);

// The freight of a totals panel: its caption and the edit of the amount (right-aligned). Both
// panels of a screen have one; a screen without freight passes none.
struct DocumentFreight {
    QLabel* caption = nullptr;
    QLineEdit* amount = nullptr;
};
DocumentFreight documentFreight(QWidget* parent, const char* captionName, const char* editName);

// The Canadian totals in one row of `grid`: "Sub-Total" (Label8, SubTotal), the freight when
// given, "G.S.T" (Label9, Gst), "P.S.T." (Label10, Pst) and "TOTAL" (Label11, Total).
struct DocumentTotalsControls {
    QLabel *&subTotalCaption, *&tax1Caption, *&tax2Caption, *&totalCaption;
    QLabel *&subTotal, *&tax1, *&tax2, *&total;
};
void addDocumentTotals(QGridLayout* grid, DocumentTotalsControls controls,
                       DocumentFreight freight = {});

// How the totals show their amounts: to cents, or with the currency symbol selected
// (`formatCurrency`).
enum class AmountShown { Plain, WithSymbol };
QString documentAmountText(Currency amount, AmountShown shown);

// The header's sub-total, first and second taxes and grand total, to cents.
void showDocumentTotals(const Dataset& header, QLabel* subTotal, QLabel* tax1, QLabel* tax2,
                        QLabel* total, AmountShown shown = AmountShown::Plain);

// The VAT system's totals panel (pnlVat): "Sub-Total" (Label12, VatSubTotal), the freight when
// given, "Taxes" (Label13, VatTaxes), "TOTAL" (Label14, VatTotal) and "&Details"
// (btnVATDetails), in one row.
struct DocumentVatControls {
    QFrame*& panel;
    QLabel *&subTotalCaption, *&taxesCaption, *&totalCaption;
    QLabel *&subTotal, *&taxes, *&total;
    QPushButton*& details;
};
void addDocumentVatTotals(QWidget* parent, DocumentVatControls controls,
                          DocumentFreight freight = {});
// The VAT panel's amounts: the header's sub-total and grand total, and `taxTotal` (the
// header's TaxTotal: grand total - total - freight).
void showDocumentVatTotals(const Dataset& header, Currency taxTotal, QLabel* subTotal,
                           QLabel* taxes, QLabel* total, AmountShown shown = AmountShown::Plain);

// The bottom bar: "E-Mail to" (named `emailName`), "Print document", "# Copies" (1 .. 10), then
// on the right the entry base's Accept, Cancel, Help and Exit (given).
struct DocumentButtonControls {
    QPushButton*& email;
    QCheckBox*& print;
    QLabel*& copiesCaption;
    QSpinBox*& copies;
    QPushButton *accept, *cancel, *exit, *help;
};
void addDocumentButtonBar(QBoxLayout* page, QWidget* parent, const char* emailName,
                          DocumentButtonControls controls);

// The province of the session's company (its row in the system's companies), which names the
// taxes of a document until a client is chosen; the unknown province when there is none.
int sessionCompanyProvince();

// ---- Keys ------------------------------------------------------------------------------------

// F2 in a code box, or a double click on it: the event opens the box's pick list.
bool opensPickList(QObject* watched, QEvent* event, const QWidget* box);
// Leaving a box towards one of these controls (the pick-list, Cancel and Exit buttons) skips
// its exit check.
bool focusGoesTo(std::initializer_list<const QWidget*> controls);

} // namespace orvel::invoicing
