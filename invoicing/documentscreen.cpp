/*
 * Builds the widgets that the document entry screens share and holds the small rules they have in
 * common. The builders take a struct of references to the screen's own pointers, so a control
 * created here lands straight in the screen's members, and they also return or fill in what the
 * caller needs to go on laying out. The show functions later write the header record's amounts
 * into those labels, through documentAmountText for one format. TDocumentScreen adds the
 * connection and turns line grid keys into the appendLine and deleteLine that each screen
 * supplies.
 */
#include "invoicing/documentscreen.h"

#include "forms/widgets.h"
#include "foundation/connection.h"
#include "foundation/datamodules.h"
#include "foundation/dataset.h"
#include "foundation/linksection.h"
#include "foundation/masterfile.h"
#include "foundation/money.h"
#include "foundation/salestaxsetup.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QUrl>

namespace orvel::invoicing {

TDocumentScreen::TDocumentScreen(const QString& code, const DocumentConnection& company,
                                 const EntryButtons& buttons, QWidget* parent)
    : TEntryScreen(code, buttons, parent), m_connection(company.connection) {
    // The condition is a function that reads CancelButton when it is called, so the action follows
    // the button's enabled state without being told of each change.
    actions().setEnabledWhen(ScreenAction::Cancel, [this] { return CancelButton->isEnabled(); });
}

// The result tells the caller whether the key was used up. It is true even if the guarded action
// changed nothing, so the grid should not handle the same key a second time.
bool TDocumentScreen::lineGridKey(const QKeyEvent* key, bool onLastLine) {
    // Insert appends from whichever line is current, while Down does so only on the last line;
    // elsewhere Down returns false and stays an ordinary cursor move.
    if (key->key() == Qt::Key_Insert || (key->key() == Qt::Key_Down && onLastLine)) {
        runGuarded([this] { appendLine(); });
        return true;
    }
    // Only the Control bit is tested, so Ctrl+Shift+Delete counts too. Delete without Ctrl falls
    // through to false and is left to the cell being edited.
    if (key->key() == Qt::Key_Delete && key->modifiers() & Qt::ControlModifier) {
        runGuarded([this] { deleteLine(); });
        return true;
    }
    return false;
}

QFrame* documentStartPanel(QWidget* parent, std::initializer_list<QPushButton*> buttons,
                           int buttonWidth) {
    // The panel is made a child of `parent` but put in no layout; the caller places it.
    auto* panel = withObjectName(new QFrame(parent), "Start_Panel");
    panel->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(panel);
    // One stretch before the buttons and one after share the spare width equally, which is what
    // centres them.
    row->addStretch();
    for (QPushButton* b : buttons) {
        b->setMinimumWidth(buttonWidth);
        row->addWidget(b);
    }
    row->addStretch();
    return panel;
}

// The controls struct is passed by value, but its members are references, so each assignment to
// `c` writes the screen's own pointer.
DocumentClientBox addDocumentClientBox(QGridLayout* header, QWidget* parent,
                                       const QString& listHint, DocumentClientControls c) {
    c.caption = namedLabel("Label1", "Client");
    c.code = withObjectName(new QLineEdit(parent), "Client_code");
    c.code->setMaxLength(10);
    c.code->setMaximumWidth(130);
    c.search = withObjectName(new QToolButton(parent), "Search_btn");
    c.search->setIcon(searchIcon());
    c.search->setToolTip(listHint);
    // Without a focus policy a click on the button leaves the focus in the code box, so the click
    // by itself does not make the user leave the box.
    c.search->setFocusPolicy(Qt::NoFocus);
    auto* codeRow = new QHBoxLayout;
    codeRow->addWidget(c.code);
    codeRow->addWidget(c.search);
    header->addWidget(c.caption, 0, 0);
    header->addLayout(codeRow, 0, 1);
    // `row` is both the grid row and, less one, the index into `names`: row 1 takes DBText1 and
    // row 5 DBText5. The loop ends with 6, which is returned as the next free row. The two lists
    // must keep the same length and order.
    int row = 1;
    const char* names[] = {"DBText1", "DBText2", "DBText3", "DBText4", "DBText5"};
    for (QLabel** l : {&c.name, &c.address1, &c.address2, &c.city, &c.postalCode}) {
        *l = namedLabel(names[row - 1], "");
        header->addWidget(*l, row++, 1);
    }
    return {codeRow, row};
}

QLabel* documentAmountLabel(const char* name) {
    QLabel* l = namedLabel(name, "");
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(110);
    l->setFrameShape(QFrame::StyledPanel);
    // sizePolicy() returns a copy, so the retained size takes effect only once the copy is set
    // back. Without it, hiding an amount would shift the rest of its row.
    QSizePolicy policy = l->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    l->setSizePolicy(policy);
    return l;
}

DocumentFreight documentFreight(QWidget* parent, const char* captionName, const char* editName) {
    DocumentFreight f;
    f.caption = namedLabel(captionName, "Freight");
    f.amount = withObjectName(new QLineEdit(parent), editName);
    f.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f.amount->setMaxLength(14);
    f.amount->setMinimumWidth(100);
    f.amount->setMaximumWidth(120);
    // The same retained size as the amount labels have, so hiding the freight edit does not move
    // the totals that follow it.
    QSizePolicy policy = f.amount->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    f.amount->setSizePolicy(policy);
    return f;
}

namespace {

// Caption and amount pairs in one row of `grid`, from column 0; the freight goes after the
// first pair when there is one.
int addTotalsRow(QGridLayout* grid, std::initializer_list<std::pair<QLabel*, QWidget*>> pairs,
                 DocumentFreight freight) {
    // `column` ends as the first free column. Three pairs give 6, or 8 with a freight, and the VAT
    // panel puts its Details button there.
    int column = 0;
    bool first = true;
    for (auto [caption, amount] : pairs) {
        grid->addWidget(caption, 0, column++);
        grid->addWidget(amount, 0, column++);
        // A null caption means no freight. The edit is not tested on its own, so a freight must
        // come with both controls or with neither.
        if (first && freight.caption) {
            grid->addWidget(freight.caption, 0, column++);
            grid->addWidget(freight.amount, 0, column++);
        }
        first = false;
    }
    return column;
}

} // namespace

void addDocumentTotals(QGridLayout* grid, DocumentTotalsControls c, DocumentFreight freight) {
    c.subTotalCaption = namedLabel("Label8", "Sub-Total");
    c.tax1Caption = namedLabel("Label9", "G.S.T");
    c.tax2Caption = namedLabel("Label10", "P.S.T.");
    c.totalCaption = namedLabel("Label11", "TOTAL");
    c.subTotal = documentAmountLabel("SubTotal");
    c.tax1 = documentAmountLabel("Gst");
    c.tax2 = documentAmountLabel("Pst");
    c.total = documentAmountLabel("Total");
    addTotalsRow(grid,
                 {{c.subTotalCaption, c.subTotal},
                  {c.tax1Caption, c.tax1},
                  {c.tax2Caption, c.tax2},
                  {c.totalCaption, c.total}},
                 freight);
}

void addDocumentVatTotals(QWidget* parent, DocumentVatControls c, DocumentFreight freight) {
    // The frame is only parented here, and the caller adds it to the page. The grid belongs to the
    // frame, so hiding the frame hides the whole VAT row at once.
    c.panel = withObjectName(new QFrame(parent), "pnlVat");
    auto* grid = new QGridLayout(c.panel);
    c.subTotalCaption = namedLabel("Label12", "Sub-Total");
    c.taxesCaption = namedLabel("Label13", "Taxes");
    c.totalCaption = namedLabel("Label14", "TOTAL");
    c.subTotal = documentAmountLabel("VatSubTotal");
    c.taxes = documentAmountLabel("VatTaxes");
    c.total = documentAmountLabel("VatTotal");
    c.details = namedButton("btnVATDetails", "&Details");
    const int column = addTotalsRow(
        grid,
        {{c.subTotalCaption, c.subTotal}, {c.taxesCaption, c.taxes}, {c.totalCaption, c.total}},
        freight);
    grid->addWidget(c.details, 0, column);
}

QString documentAmountText(Currency amount, AmountShown shown) {
    return shown == AmountShown::WithSymbol ? formatCurrency(amount) : amount.toString(2);
}

void showDocumentTotals(const Dataset& h, QLabel* subTotal, QLabel* tax1, QLabel* tax2,
                        QLabel* total, AmountShown shown) {
    // Reads from the record the header dataset is on at the moment of the call; the labels do not
    // follow later changes, so the screen must call again after each recalculation.
    auto money = [&h, shown](const char* f) {
        return documentAmountText(h.field(QString::fromLatin1(f)).asCurrency(), shown);
    };
    subTotal->setText(money("Fahdr_total"));
    tax1->setText(money("Fahdr_tax1"));
    tax2->setText(money("Fahdr_tax2"));
    total->setText(money("Fahdr_g_total"));
}

void showDocumentVatTotals(const Dataset& h, Currency taxTotal, QLabel* subTotal, QLabel* taxes,
                           QLabel* total, AmountShown shown) {
    subTotal->setText(
        documentAmountText(h.field(QStringLiteral("Fahdr_total")).asCurrency(), shown));
    // The taxes are shown as one sum that the caller works out, since this panel has a single
    // label for however many VAT taxes apply.
    taxes->setText(documentAmountText(taxTotal, shown));
    total->setText(
        documentAmountText(h.field(QStringLiteral("Fahdr_g_total")).asCurrency(), shown));
}

void addDocumentButtonBar(QBoxLayout* page, QWidget* parent, const char* emailName,
                          DocumentButtonControls c) {
    c.email = namedButton(emailName, "E-Mail to");
    c.print = withObjectName(new QCheckBox(QStringLiteral("Print document"), parent),
                             "Print_document_check");
    c.copiesCaption = namedLabel("Label15", "# Copies");
    c.copies = withObjectName(new QSpinBox(parent), "SpinEdit1");
    c.copies->setRange(1, 10);
    auto* row = new QHBoxLayout;
    // The element type is spelled out because the four pointers have different classes and a plain
    // braced list could not settle on one.
    for (QWidget* w : std::initializer_list<QWidget*>{c.email, c.print, c.copiesCaption, c.copies})
        row->addWidget(w);
    row->addStretch();
    // Help comes before Exit on screen, but the struct declares exit before help. A caller filling
    // the struct by position must follow the declaration, or the two buttons swap places.
    for (QPushButton* b : {c.accept, c.cancel, c.help, c.exit})
        row->addWidget(b);
    page->addLayout(row);
}

bool opensPickList(QObject* watched, QEvent* event, const QWidget* box) {
    if (watched != box)
        return false;
    if (event->type() == QEvent::MouseButtonDblClick)
        return true;
    // The cast is valid only because the type test stands before it; && stops there for other
    // events.
    return event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2;
}

bool focusGoesTo(std::initializer_list<const QWidget*> controls) {
    // focusWidget() is null when no widget of the application has the focus. The result is then
    // false, provided the list holds no null pointer.
    const QWidget* next = QApplication::focusWidget();
    for (const QWidget* c : controls)
        if (next == c)
            return true;
    return false;
}

int sessionCompanyProvince() {
    // Without the company data module there is no database to look in, so the test must come
    // before Database2 is used.
    if (!Co_DataModule)
        return UnknownProvince;
    return provinceFromName(
        companyPlace(Co_DataModule->Database2, ModuleLink.comp.toInt()).province);
}

} // namespace orvel::invoicing
