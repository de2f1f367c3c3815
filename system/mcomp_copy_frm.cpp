/*
 * Builds the two modal dialogs that decide how a newly created company is filled, on a shared base
 * that lays out a skinned body above a skinned footer. No company data is read or written: the
 * dialogs only record an answer. TCopy_data owns the table-selection dialog, passes the company
 * list on to it and opens it from its Other button. The list has to be set before the dialog runs;
 * afterwards the caller reads fill(), and copy() when the answer is Copy. Both dialogs can be
 * shown repeatedly, and each showing goes through showEvent and FormActivate.
 */
#include "system/mcomp_copy_frm.h"

#include "forms/skin.h"
#include "forms/translate.h"
#include "foundation/linksection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvel {

namespace {

// Enter on a button presses it; elsewhere it moves to the next control, as in every window.
bool enterPressesButton(QWidget* dialog, QKeyEvent* key) {
    // Qt reports the main key as Key_Return and the keypad key as Key_Enter, so both are tested.
    // Returning false leaves the key unhandled here.
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    auto* button = qobject_cast<QPushButton*>(dialog->focusWidget());
    if (!button || !button->isEnabled())
        return false;
    // The key is marked handled before the click because click() runs the connected slot at once,
    // and the slot of Other returns only when the second dialog has closed.
    key->accept();
    button->click();
    return true;
}

} // namespace

TCompanyDialog::TCompanyDialog(const char* name, const char* title, QWidget* parent)
    : TfrmSubVeltMain(parent) {
    setObjectName(QString::fromLatin1(name));
    setWindowTitle(QString::fromUtf8(title));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ImgBkg_01 = new SkinImage(this);
    ImgBkg_01->setObjectName(QStringLiteral("ImgBkg_01"));
    m_body = new QVBoxLayout(ImgBkg_01);
    // Stretch 1 gives the body all the spare height, so the footer keeps its own when the dialog
    // grows.
    layout->addWidget(ImgBkg_01, 1);
    ImgBotFrm = new SkinImage(this);
    ImgBotFrm->setObjectName(QStringLiteral("ImgBotFrm"));
    m_buttons = new QHBoxLayout(ImgBotFrm);
    // The leading stretch takes up the free width and so pushes the buttons added later to the
    // right.
    m_buttons->addStretch(1);
    layout->addWidget(ImgBotFrm);
    setScreenKey([this](QKeyEvent* key) { return enterPressesButton(this, key); });
}

QPushButton* TCompanyDialog::addFooterButton(const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromLatin1(text), ImgBotFrm);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumWidth(100);
    // In a dialog, push buttons are auto-default and would take over the default role when
    // focused. Turning that off leaves it with the button given setDefault(true).
    b->setAutoDefault(false);
    m_buttons->addWidget(b);
    return b;
}

void TCompanyDialog::dress() {
    ApplySkinBackground(ImgBkg_01);
    ApplySkinFooter(ImgBotFrm);
    applyFormStyle(this);
}

void TCompanyDialog::translateOnce() {
    // With LangStr empty the texts set in the constructors stay. Both dialogs use the same table
    // name, "mcomp" followed by LangStr.
    if (firstActivation() && !MainLink.LangStr.isEmpty())
        TranslateForm(this, QStringLiteral("mcomp") + MainLink.LangStr);
}

Tmcomp_SelTablesF::Tmcomp_SelTablesF(QWidget* parent)
    : TCompanyDialog("Tmcomp_SelTablesF", "Select data from another company", parent) {
    QVBoxLayout* body = this->body();
    body->setContentsMargins(16, 14, 16, 10);
    body->setSpacing(10);

    Label1 = new QLabel(QStringLiteral("Select a Company to copy data from"), ImgBkg_01);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(ImgBkg_01);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMinimumWidth(320);
    Label1->setBuddy(ComboBox1);
    auto* source = new QHBoxLayout;
    source->addWidget(Label1);
    source->addWidget(ComboBox1, 1);
    body->addLayout(source);

    auto group = [&](const char* name, const char* title) {
        auto* g = new QGroupBox(QString::fromLatin1(title), ImgBkg_01);
        g->setObjectName(QString::fromLatin1(name));
        // The layout installs itself on the group, which is how box() finds it through
        // parentBox->layout().
        new QVBoxLayout(g);
        return g;
    };
    auto box = [&](QWidget* parentBox, const char* name, const char* text) {
        auto* c = new QCheckBox(QString::fromLatin1(text), parentBox);
        c->setObjectName(QString::fromLatin1(name));
        // A box goes to the end of its parent's layout. For the three boxes placed directly on
        // ImgBkg_01 that is the body column; being hidden, they take no room there.
        if (parentBox->layout())
            parentBox->layout()->addWidget(c);
        return c;
    };
    gbLedger = group("gbLedger", "General ledger");
    chkAccounts = box(gbLedger, "chkAccounts", "Chart of accounts");
    chkFStatements = box(gbLedger, "chkFStatements", "Financial statements");
    chkBudgets = box(gbLedger, "chkBudgets", "Budgets");
    gbClients = group("gbClients", "Clients");
    chkClients = box(gbClients, "chkClients", "Clients");
    chkReps = box(gbClients, "chkReps", "Salesreps");
    gbSuppliers = group("gbSuppliers", "Suppliers");
    chkSuppliers = box(gbSuppliers, "chkSuppliers", "Suppliers");
    gbInvoicing = group("gbInvoicing", "Invoicing");
    chkProducts = box(gbInvoicing, "chkProducts", "Products");
    chkSpecialPrices = box(gbInvoicing, "chkSpecialPrices", "Special prices");
    gbSystem = group("gbSystem", "System manager");
    chkStatement = box(gbSystem, "chkStatement", "Client statement format");
    chkCheque = box(gbSystem, "chkCheque", "Cheque format");
    chkInvoice = box(gbSystem, "chkInvoice", "Invoice format");
    chkOrder = box(gbSystem, "chkOrder", "Order format");
    chkQuote = box(gbSystem, "chkQuote", "Quote format");
    chkServiceFormat = box(gbSystem, "chkServiceFormat", "Service invoice format");
    chkPO = box(gbSystem, "chkPO", "Purchase order format");
    // The stretch keeps the boxes at the top when a group is taller than its contents. gbSystem
    // goes without one: it has the longest list and spans both rows of the grid.
    for (QGroupBox* g : {gbLedger, gbClients, gbSuppliers, gbInvoicing})
        static_cast<QVBoxLayout*>(g->layout())->addStretch(1);
    chkParameters = box(ImgBkg_01, "chkParameters", "Parameters");
    chkEmail = box(ImgBkg_01, "chkEmail", "Include e-mail formats");
    chkRecurrentFormat = box(ImgBkg_01, "chkRecurrentFormat", "Recurrent invoice format");
    // choice() does not read these three, so their state has no effect on the answer.
    for (QCheckBox* hidden : {chkParameters, chkEmail, chkRecurrentFormat}) {
        hidden->hide();
        hidden->setChecked(true);
    }

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    grid->addWidget(gbLedger, 0, 0);
    grid->addWidget(gbClients, 0, 1);
    grid->addWidget(gbSuppliers, 1, 0);
    grid->addWidget(gbInvoicing, 1, 1);
    grid->addWidget(gbSystem, 0, 2, 2, 1);
    body->addLayout(grid);
    body->addStretch(1);
    btnOk = addFooterButton("btnOk", "&OK");
    btnOk->setDefault(true);
    btnClose = addFooterButton("btnClose", "&Cancel");

    // Keyboard order: the company, then the boxes group by group, then the buttons.
    QWidget* previous = ComboBox1;
    for (QWidget* w : std::initializer_list<QWidget*>{
             chkAccounts, chkFStatements, chkBudgets, chkClients, chkReps, chkSuppliers,
             chkProducts, chkSpecialPrices, chkStatement, chkCheque, chkInvoice, chkOrder, chkQuote,
             chkServiceFormat, chkPO, btnOk, btnClose}) {
        setTabOrder(previous, w);
        previous = w;
    }
    connect(btnOk, &QPushButton::clicked, this, &Tmcomp_SelTablesF::btnOkClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    dress();
}

void Tmcomp_SelTablesF::setCompanies(const QStringList& names, const QList<int>& numbers) {
    // The position is read first because clear() resets it to -1. With position 3 kept, a list of
    // four names selects 3 again, while a list of three falls back to 0.
    const int kept = ComboBox1->currentIndex();
    ComboBox1->clear();
    ComboBox1->addItems(names);
    lbCompanyNums = numbers;
    // The source chosen last time stays chosen.
    ComboBox1->setCurrentIndex(kept >= 0 && kept < names.size() ? kept : 0);
}

void Tmcomp_SelTablesF::tickAll() {
    // findChildren searches recursively, so it reaches the boxes inside the groups and the hidden
    // ones too. Ticks removed in an earlier opening are therefore set again.
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setChecked(true);
}

CompanyCopyChoice Tmcomp_SelTablesF::choice() const {
    CompanyCopyChoice c;
    // With no company selected the index is -1, and value() then gives 0 instead of failing.
    // btnOkClick relies on this to refuse the choice, so company numbers must be above 0.
    c.source = lbCompanyNums.value(ComboBox1->currentIndex());
    c.accounts = chkAccounts->isChecked();
    c.financialStatements = chkFStatements->isChecked();
    c.budgets = chkBudgets->isChecked();
    c.clients = chkClients->isChecked();
    c.salesreps = chkReps->isChecked();
    c.suppliers = chkSuppliers->isChecked();
    c.products = chkProducts->isChecked();
    c.specialPrices = chkSpecialPrices->isChecked();
    c.statementFormat = chkStatement->isChecked();
    c.chequeFormat = chkCheque->isChecked();
    c.invoiceFormat = chkInvoice->isChecked();
    c.orderFormat = chkOrder->isChecked();
    c.quoteFormat = chkQuote->isChecked();
    c.serviceFormat = chkServiceFormat->isChecked();
    c.purchaseOrderFormat = chkPO->isChecked();
    return c;
}

void Tmcomp_SelTablesF::FormActivate() {
    translateOnce();
    ComboBox1->setFocus();
}

void Tmcomp_SelTablesF::showEvent(QShowEvent* event) {
    // This runs at each showing, so the focus returns to the company list every time, while the
    // translation is applied once.
    TfrmSubVeltMain::showEvent(event);
    FormActivate();
}

void Tmcomp_SelTablesF::btnOkClick() {
    // Without a company to copy from there is nothing to accept.
    if (choice().source <= 0)
        return;
    accept();
}

TCopy_data::TCopy_data(QWidget* parent)
    : TCompanyDialog("TCopy_data", "Copy default data to new company", parent) {
    QVBoxLayout* body = this->body();
    body->setContentsMargins(60, 40, 60, 40);
    Memo1 = new QPlainTextEdit(ImgBkg_01);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setPlainText(QStringLiteral("Click on the Ok button to copy all of \n"
                                       "the default data to the newly created \n"
                                       "company.  Or, click on the \"Other\"\n"
                                       "button to copy the data from another\n"
                                       "company."));
    // The memo is never displayed; it only carries the message text, which FormActivate reads into
    // LabelMsg.
    Memo1->hide();
    LabelMsg = new QLabel(ImgBkg_01);
    LabelMsg->setObjectName(QStringLiteral("LabelMsg"));
    LabelMsg->setAlignment(Qt::AlignCenter);
    LabelMsg->setWordWrap(true);
    LabelMsg->setFrameShape(QFrame::StyledPanel);
    LabelMsg->setMinimumSize(469, 137);
    LabelMsg->setMaximumHeight(180);
    LabelMsg->setMargin(12);
    body->addStretch(1);
    body->addWidget(LabelMsg);
    body->addStretch(1);
    btnOther = addFooterButton("btnOther", "O&ther");
    OKBtn = addFooterButton("OKBtn", "&OK");
    OKBtn->setDefault(true);
    CancelBtn = addFooterButton("CancelBtn", "&Cancel");
    // Tab order differs from the order on screen: the footer shows Other, OK, Cancel, but Tab goes
    // from OK to Other to Cancel.
    setTabOrder(OKBtn, btnOther);
    setTabOrder(btnOther, CancelBtn);

    // Created once as a child and reused, so the company selected there survives from one opening
    // to the next.
    selTables = new Tmcomp_SelTablesF(this);
    connect(OKBtn, &QPushButton::clicked, this, &TCopy_data::OKBtnClick);
    connect(btnOther, &QPushButton::clicked, this, &TCopy_data::btnOtherClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TCopy_data::CancelBtnClick);
    dress();
    resize(666, 444);
}

void TCopy_data::setCompanies(const QStringList& names, const QList<int>& numbers) {
    selTables->setCompanies(names, numbers);
}

void TCopy_data::FormActivate() {
    translateOnce();
    // Read after translateOnce(), so a translated memo reaches the label. The fixed line breaks
    // become spaces and simplified() collapses runs of them: "company.  Or, click" turns into
    // "company. Or, click". The label then wraps the text to its own width.
    LabelMsg->setText(memoLines(Memo1->toPlainText()).join(QLatin1Char(' ')).simplified());
    OKBtn->setFocus();
}

void TCopy_data::showEvent(QShowEvent* event) {
    TfrmSubVeltMain::showEvent(event);
    m_fill = Fill::Nothing; // closed by Escape or its frame: Cancel
    FormActivate();
}

void TCopy_data::OKBtnClick() {
    // Set before accept(), which emits its signals at once, so a connected slot already sees the
    // final answer.
    m_fill = Fill::Default;
    accept();
}

void TCopy_data::btnOtherClick() {
    selTables->tickAll();
    // Cancelling the copy comes back here, so the company still gets its data one way or
    // the other.
    if (selTables->exec() != QDialog::Accepted)
        return;
    m_fill = Fill::Copy;
    // The dialog is only hidden by now, so its boxes still hold what was accepted. If it was
    // cancelled this point is not reached, and m_fill keeps the Nothing set by showEvent.
    m_copy = selTables->choice();
    accept();
}

void TCopy_data::CancelBtnClick() {
    m_fill = Fill::Nothing;
    // Only Cancel ends with a rejected result; OK and Other both accept, and fill() tells those
    // two apart.
    reject();
}

} // namespace orvel
