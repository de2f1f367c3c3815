#include "system/ut02_frm.h"

#include "foundation/connection.h"
#include "foundation/dates.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "system/ut02_periods.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace orvel {

namespace {

constexpr int AccountWidth = 90;

QString dateText(const QDate& d, const QString& format) {
    return d.isValid() ? formatDate(d, format.isEmpty() ? shortDateFormat() : format) : QString();
}

// The ledger account pick list: the accounts of the chart, by number.
std::optional<int> accountPickList(Connection& company, int language, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("AccountPickList"));
    dialog.setWindowTitle(language == 1 ? QStringLiteral("List of accounts")
                                        : QStringLiteral("Liste des comptes"));
    auto* table = new QTableWidget(&dialog);
    table->setColumnCount(2);
    table->setHorizontalHeaderLabels(
        {language == 1 ? QStringLiteral("Account") : QStringLiteral("Compte"),
         QStringLiteral("Description")});
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Glm_account, Glm_description FROM glm ORDER BY Glm_account"));
    while (q.next()) {
        const int r = table->rowCount();
        table->insertRow(r);
        table->setItem(r, 0, new QTableWidgetItem(q.value(0).toString()));
        table->setItem(r, 1, new QTableWidgetItem(q.value(1).toString()));
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(table, &QTableWidget::cellDoubleClicked, &dialog, &QDialog::accept);
    auto* l = new QVBoxLayout(&dialog);
    l->addWidget(table);
    l->addWidget(buttons);
    dialog.resize(460, 420);
    if (dialog.exec() != QDialog::Accepted || table->currentRow() < 0)
        return std::nullopt;
    return table->item(table->currentRow(), 0)->text().toInt();
}

} // namespace

const QStringList& currencySymbolList() {
    static const QStringList list =
        QString::fromUtf8("$,€,£,¥,¢,L,Fr,Kz,Br,Nu,Bs,KM,P,R$,Ks,kn,Kc,kr,Nf,D,Q,G,"
                          "Ft,Rp,Sh,Ls,Lt,Ar,MK,RM,UM,MT,C$,K,S/,zl,T,Db,din,Le,Sh,"
                          "Rs,T$,m,Vt,Bs,ZK")
            .split(QLatin1Char(','));
    return list;
}

TfrmCurrency::TfrmCurrency(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmCurrency"));
    setWindowTitle(QStringLiteral("Warning"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    memList = new QPlainTextEdit(this);
    memList->setObjectName(QStringLiteral("memList"));
    memList->setReadOnly(true);
    memList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(memList);
    l->addWidget(btnOK, 0, Qt::AlignCenter);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    resize(420, 320);
}

// A line edit bound to one column of a row being edited.
struct Tut02_frm::Binding {
    RowBuffer* row;
    QString column;
    QLineEdit* edit;
};

Tut02_frm::Tut02_frm(Connection& company, Connection& system, const TLinkSection& link,
                     const QString& settingsPath, QWidget* parent)
    : QWidget(parent), m_dm(std::make_unique<Tut02_dm>(company, system, link, settingsPath)) {
    setObjectName(QStringLiteral("ut02_frm"));
    setWindowTitle(QStringLiteral("Company parameters"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    pickAccount = [&company, language = link.language](QWidget* parent) {
        return accountPickList(company, language, parent);
    };

    lblHeader = label(QStringLiteral("lblHeader"),
                      link.pgmName.isEmpty() ? QStringLiteral("Company parameters") : link.pgmName);
    lblHeader->setStyleSheet(QStringLiteral(
        "QLabel { font-size: 15pt; font-weight: bold; padding: 6px; color: white; "
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #27496d, stop:1 #5c88b8); }"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto addPage = [this](const char* name, const QString& caption) {
        auto* content = new QWidget;
        content->setObjectName(QString::fromLatin1(name));
        PageControl1->addTab(content, caption);
        return content;
    };
    tsGeneral = addPage("tsGeneral", QStringLiteral("General"));
    tsReceivables = addPage("tsReceivables", QStringLiteral("Receivables"));
    tsPayables = addPage("tsPayables", QStringLiteral("Payables"));
    tsInvoicing = addPage("tsInvoicing", QStringLiteral("Invoicing"));
    tsInventory = addPage("tsInventory", QStringLiteral("Inventory"));
    tsCurrencies = addPage("tsCurrencies", QStringLiteral("Currencies and banks"));
    tsTaxRates = addPage("tsTaxRates", QStringLiteral("Tax rates"));
    tsEMail = addPage("tsEMail", QStringLiteral("E-mail"));
    tsCash = addPage("tsCash", QStringLiteral("Cash"));
    // The cash page has no tab: it comes forward only to show a refused cash account.
    PageControl1->setTabVisible(PageControl1->count() - 1, false);

    IntlStrings1 = new QPlainTextEdit(this);
    IntlStrings1->setObjectName(QStringLiteral("IntlStrings1"));
    IntlStrings1->setPlainText(m_dm->IntlStrings1.join(QLatin1Char('\n')));
    IntlStrings1->hide();
    IntlStrings2 = new QPlainTextEdit(this);
    IntlStrings2->setObjectName(QStringLiteral("IntlStrings2"));
    IntlStrings2->setPlainText(m_dm->IntlStrings2.join(QLatin1Char('\n')));
    IntlStrings2->hide();

    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setMinimumWidth(100);
        return b;
    };
    btnSave = button("btnSave", QStringLiteral("Save"));
    btnCancel = button("btnCancel", QStringLiteral("Cancel"));
    btnHelp = button("btnHelp", QStringLiteral("Help"));
    btnQuit = button("btnQuit", QStringLiteral("Quit"));
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &Tut02_frm::btnCancelClick);
    connect(btnQuit, &QPushButton::clicked, this, &Tut02_frm::btnQuitClick);

    buildGeneral();
    buildReceivables();
    buildPayables();
    buildInvoicing();
    buildInventory();
    buildCurrencies();
    buildTaxRates();
    buildEMail();
    buildCash();

    auto* footer = new QHBoxLayout;
    footer->addStretch();
    for (QPushButton* b : {btnSave, btnCancel, btnHelp, btnQuit})
        footer->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 6);
    main->addWidget(lblHeader);
    main->addWidget(PageControl1, 1);
    main->addLayout(footer);
    resize(900, 619);

    frmCurrency = new TfrmCurrency(this);
}

Tut02_frm::~Tut02_frm() = default;

QLabel* Tut02_frm::label(const QString& name, const QString& text) {
    auto* l = new QLabel(text);
    l->setObjectName(name);
    return l;
}

QLineEdit* Tut02_frm::bindEdit(RowBuffer& row, const QString& column, int maxLength) {
    auto* e = new QLineEdit;
    e->setObjectName(column);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    auto b = std::make_unique<Binding>(Binding{&row, column, e});
    Binding* raw = b.get();
    m_bindings.push_back(std::move(b));
    connect(e, &QLineEdit::editingFinished, this, [this, raw] {
        if (m_filling || !m_dm->isOpen())
            return;
        try {
            raw->row->setText(raw->column, raw->edit->text());
        } catch (const Error& err) {
            showError(err.message(), this);
            raw->edit->setText(raw->row->text(raw->column));
        }
    });
    return e;
}

QWidget* Tut02_frm::accountField(RowBuffer& row, const QString& column) {
    auto* box = new QWidget;
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    QLineEdit* e = bindEdit(row, column, 10);
    e->setFixedWidth(AccountWidth);
    e->installEventFilter(this);
    auto* pick = new QPushButton(QStringLiteral("..."));
    pick->setObjectName(QStringLiteral("btn") + column);
    pick->setFixedWidth(26);
    pick->setFocusPolicy(Qt::NoFocus);
    pick->setToolTip(QStringLiteral("List of accounts"));
    connect(pick, &QPushButton::clicked, this, [this, column] { pickButtonClick(column); });
    l->addWidget(e);
    l->addWidget(pick);
    l->addStretch();
    m_accountColumns << column;
    return box;
}

QCheckBox* Tut02_frm::bindCheck(const QString& column, const QString& caption) {
    auto* c = new QCheckBox(caption);
    c->setObjectName(column);
    connect(c, &QCheckBox::toggled, this, [this, column](bool on) {
        if (!m_filling && m_dm->isOpen())
            m_dm->Ctrltable.setValue(column, on);
    });
    return c;
}

void Tut02_frm::buildGeneral() {
    RowBuffer& c = m_dm->Ctrltable;
    auto* grid = new QGridLayout;
    int r = 0;
    auto row = [&](const char* name, const QString& caption, QWidget* w) {
        grid->addWidget(label(QString::fromLatin1(name), caption), r, 0);
        grid->addWidget(w, r++, 1);
    };
    row("lblArAccnt", QStringLiteral("Receivables control account"),
        accountField(c, QStringLiteral("Ctrl_ar_accnt")));
    row("lblApAccnt", QStringLiteral("Payables control account"),
        accountField(c, QStringLiteral("Ctrl_ap_accnt")));
    row("lblGeneralSales", QStringLiteral("General sales account"),
        accountField(c, QStringLiteral("Ctrl_general_sales_accnt")));
    QWidget* retained = accountField(m_dm->CompTable, QStringLiteral("Comp_Ret_Earn_accnt"));
    row("lblRetEarn", QStringLiteral("Retained earnings account"), retained);
    row("lblInvAccnt", QStringLiteral("Inventory account"),
        accountField(m_dm->ivctrl, QStringLiteral("Ivctrl_inv_accnt")));
    cbxDateFormat = new QComboBox;
    cbxDateFormat->setObjectName(QStringLiteral("cbxDateFormat"));
    cbxDateFormat->setEditable(true);
    cbxDateFormat->addItems(
        {QStringLiteral("yyyy/mm/dd"), QStringLiteral("dd/mm/yyyy"), QStringLiteral("mm/dd/yyyy")});
    connect(cbxDateFormat, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!m_filling)
            m_dm->dateFormat = t.trimmed();
    });
    row("lblDateFormat", QStringLiteral("Date format"), cbxDateFormat);
    edtFiscalYear = bindEdit(m_dm->FiscalYear, QStringLiteral("Fiscal_year"), 4);
    edtFiscalYear->setFixedWidth(AccountWidth);
    row("lblFiscalYear", QStringLiteral("Fiscal Year"), edtFiscalYear);
    chkDisplayPW = new QCheckBox(QStringLiteral("Display password dialog"));
    chkDisplayPW->setObjectName(QStringLiteral("chkDisplayPW"));
    connect(chkDisplayPW, &QCheckBox::toggled, this,
            [this](bool on) { m_dm->displayPassword = on; });
    chkUSEnglish = new QCheckBox(QStringLiteral("U.S. English"));
    chkUSEnglish->setObjectName(QStringLiteral("chkUSEnglish"));
    connect(chkUSEnglish, &QCheckBox::toggled, this, [this](bool on) { m_dm->usEnglish = on; });
    grid->addWidget(chkDisplayPW, r++, 0, 1, 2);
    grid->addWidget(chkUSEnglish, r++, 0, 1, 2);
    rgpTaxSystem = new QGroupBox(QStringLiteral("Tax system"));
    rgpTaxSystem->setObjectName(QStringLiteral("rgpTaxSystem"));
    auto* tl = new QHBoxLayout(rgpTaxSystem);
    const QStringList systems{QStringLiteral("Canadian"), QStringLiteral("VAT"),
                              QStringLiteral("Other")};
    for (int i = 0; i < systems.size(); ++i) {
        auto* rb = new QRadioButton(systems[i]);
        rb->setObjectName(QStringLiteral("rbTaxSystem%1").arg(i));
        connect(rb, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && !m_filling && m_dm->isOpen())
                m_dm->Ctrltable.setValue(QStringLiteral("Ctrl_TaxSystem"), i);
        });
        tl->addWidget(rb);
    }
    grid->addWidget(rgpTaxSystem, r++, 0, 1, 2);
    grid->setRowStretch(r, 1);

    grdPeriods = new QTableWidget;
    grdPeriods->setObjectName(QStringLiteral("grdPeriods"));
    grdPeriods->verticalHeader()->hide();
    grdPeriods->horizontalHeader()->setStretchLastSection(true);
    connect(grdPeriods, &QTableWidget::cellChanged, this, &Tut02_frm::periodCellChanged);
    auto* addRange = new QPushButton(QStringLiteral("Add a period"));
    addRange->setObjectName(QStringLiteral("btnAddPeriod"));
    auto* removeRange = new QPushButton(QStringLiteral("Delete the period"));
    removeRange->setObjectName(QStringLiteral("btnDeletePeriod"));
    connect(addRange, &QPushButton::clicked, this, [this] {
        if (m_dm->periodTypeAtOpen() == 1 && m_dm->addPeriodRange() >= 0)
            fillPeriodGrid();
    });
    connect(removeRange, &QPushButton::clicked, this, [this] {
        if (m_dm->periodTypeAtOpen() == 1 && m_dm->removePeriodRange(grdPeriods->currentRow()))
            fillPeriodGrid();
    });
    auto* right = new QVBoxLayout;
    right->addWidget(grdPeriods, 1);
    auto* rangeButtons = new QHBoxLayout;
    rangeButtons->addWidget(addRange);
    rangeButtons->addWidget(removeRange);
    right->addLayout(rangeButtons);
    auto* page = new QHBoxLayout(tsGeneral);
    page->addLayout(grid, 1);
    page->addLayout(right, 1);
}

QGroupBox* Tut02_frm::agingGroup(const QString& side) {
    // side is "ar" or "ap": the five day limits and headings of that ledger's aging.
    RowBuffer& c = m_dm->Ctrltable;
    const QString name = side == QLatin1String("ar") ? QStringLiteral("Ar") : QStringLiteral("Ap");
    auto* aging = new QGroupBox(QStringLiteral("Aging periods"));
    aging->setObjectName(QStringLiteral("grp%1Aging").arg(name));
    auto* ag = new QGridLayout(aging);
    for (int n = 1; n <= 5; ++n) {
        ag->addWidget(
            label(QStringLiteral("lbl%1Aging%2").arg(name).arg(n), QStringLiteral("%1-").arg(n)), n,
            0);
        QLineEdit* days = bindEdit(c, QStringLiteral("Ctrl_%1_days%2").arg(side).arg(n), 4);
        days->setFixedWidth(60);
        ag->addWidget(days, n, 1);
        ag->addWidget(bindEdit(c, QStringLiteral("Ctrl_%1_dname%2").arg(side).arg(n), 12), n, 2);
    }
    ag->setRowStretch(6, 1);
    return aging;
}

void Tut02_frm::buildReceivables() {
    RowBuffer& c = m_dm->Ctrltable;
    QGroupBox* aging = agingGroup(QStringLiteral("ar"));
    auto* sales = new QGroupBox(QStringLiteral("Sales accounts"));
    sales->setObjectName(QStringLiteral("grpSalesAccounts"));
    auto* sg = new QGridLayout(sales);
    auto* receipts = new QGroupBox(QStringLiteral("Receipt accounts"));
    receipts->setObjectName(QStringLiteral("grpReceiptAccounts"));
    auto* rg = new QGridLayout(receipts);
    for (int n = 1; n <= 8; ++n) {
        sg->addWidget(accountField(c, QStringLiteral("Ctrl_sales_accnt%1").arg(n)), (n - 1) % 4,
                      (n - 1) / 4);
        rg->addWidget(accountField(c, QStringLiteral("Ctrl_cr_accnt%1").arg(n)), (n - 1) % 4,
                      (n - 1) / 4);
    }
    auto* interest = new QHBoxLayout;
    interest->addWidget(
        label(QStringLiteral("lblInterestRevAcc"), QStringLiteral("Interest revenue account")));
    interest->addWidget(accountField(c, QStringLiteral("Ctrl_InterestRevAcc")));
    auto* page = new QGridLayout(tsReceivables);
    page->addWidget(aging, 0, 0, 2, 1);
    page->addWidget(sales, 0, 1);
    page->addWidget(receipts, 1, 1);
    page->addLayout(interest, 2, 1);
    page->setRowStretch(3, 1);
}

void Tut02_frm::buildPayables() {
    RowBuffer& c = m_dm->Ctrltable;
    QGroupBox* aging = agingGroup(QStringLiteral("ap"));
    auto* cheques = new QGroupBox(QStringLiteral("Cheque numbers"));
    cheques->setObjectName(QStringLiteral("grpCheques"));
    auto* cg = new QGridLayout(cheques);
    cg->addWidget(label(QStringLiteral("lblChqBank"), QStringLiteral("Bank account")), 0, 0);
    cg->addWidget(label(QStringLiteral("lblChqLast"), QStringLiteral("Last cheque number")), 0, 1);
    for (int n = 1; n <= 5; ++n) {
        cg->addWidget(label(QStringLiteral("lblChq%1").arg(n), QString::number(n)), n, 0);
        QLineEdit* e = bindEdit(c, QStringLiteral("Ctrl_ap_chqno%1").arg(n), 9);
        e->setFixedWidth(AccountWidth);
        cg->addWidget(e, n, 1);
    }
    auto* purchases = new QGroupBox(QStringLiteral("Purchase accounts"));
    purchases->setObjectName(QStringLiteral("grpPurchaseAccounts"));
    auto* pg = new QGridLayout(purchases);
    auto* disb = new QGroupBox(QStringLiteral("Disbursement accounts"));
    disb->setObjectName(QStringLiteral("grpDisbAccounts"));
    auto* dg = new QGridLayout(disb);
    for (int n = 1; n <= 8; ++n) {
        pg->addWidget(accountField(c, QStringLiteral("Ctrl_ap_purch_accnt%1").arg(n)), (n - 1) % 4,
                      (n - 1) / 4);
        dg->addWidget(accountField(c, QStringLiteral("Ctrl_ap_disb_accnt%1").arg(n)), (n - 1) % 4,
                      (n - 1) / 4);
    }
    auto* page = new QGridLayout(tsPayables);
    page->addWidget(aging, 0, 0);
    page->addWidget(cheques, 1, 0);
    page->addWidget(purchases, 0, 1);
    page->addWidget(disb, 1, 1);
    page->setRowStretch(2, 1);
}

void Tut02_frm::buildInvoicing() {
    RowBuffer& c = m_dm->Ctrltable;
    auto* options = new QVBoxLayout;
    options->addWidget(
        bindCheck(QStringLiteral("Ctrl_RepeatLineCode"), QStringLiteral("Repeat line code")));
    options->addWidget(bindCheck(QStringLiteral("Ctrl_PrInvKit"),
                                 QStringLiteral("Print kit details on invoices")));
    options->addWidget(
        bindCheck(QStringLiteral("Ctrl_PrOrKit"), QStringLiteral("Print kit details on orders")));
    options->addWidget(
        bindCheck(QStringLiteral("Ctrl_PrQuotKit"), QStringLiteral("Print kit details on quotes")));
    options->addWidget(bindCheck(QStringLiteral("Ctrl_Manual_Numbering"),
                                 QStringLiteral("Manual numbering of invoices")));
    options->addWidget(bindCheck(QStringLiteral("Ctrl_Manual_Numbering_O"),
                                 QStringLiteral("Manual numbering of orders")));
    options->addWidget(bindCheck(QStringLiteral("Ctrl_Manual_Numbering_Q"),
                                 QStringLiteral("Manual numbering of quotes")));
    auto* numbers = new QGridLayout;
    int r = 0;
    auto row = [&](const char* name, const QString& caption, QWidget* w) {
        numbers->addWidget(label(QString::fromLatin1(name), caption), r, 0);
        numbers->addWidget(w, r++, 1);
    };
    QLineEdit* decimals = bindEdit(c, QStringLiteral("Ctrl_Decimal"), 1);
    decimals->setFixedWidth(40);
    row("lblDecimal", QStringLiteral("Number of decimals for quantity and price"), decimals);
    for (const auto& [column, caption] : {std::pair{"Ctrl_fa_invoice", "Last invoice number"},
                                          {"Ctrl_fa_order", "Last order number"},
                                          {"Ctrl_fa_quote", "Last quote number"},
                                          {"Ctrl_fa_backorder", "Last back order number"}}) {
        QLineEdit* e = bindEdit(c, QString::fromLatin1(column), 9);
        e->setFixedWidth(AccountWidth);
        row(QByteArray("lbl").append(column).constData(), QString::fromLatin1(caption), e);
    }
    speArCopies = new QSpinBox;
    speArCopies->setObjectName(QStringLiteral("speArCopies"));
    speArCopies->setRange(0, 99);
    speArCopies->setFixedWidth(70);
    connect(speArCopies, &QSpinBox::valueChanged, this, [this](int v) { m_dm->arCopies = v; });
    row("lblArCopies", QStringLiteral("Default number of invoice copies"), speArCopies);
    row("lblFreightAccount", QStringLiteral("Freight revenue account"),
        accountField(c, QStringLiteral("Ctrl_FreightAccount")));
    options->addLayout(numbers);

    grpFreight = new QGroupBox(QStringLiteral("Freight taxes"));
    grpFreight->setObjectName(QStringLiteral("grpFreight"));
    auto* fl = new QVBoxLayout(grpFreight);
    fl->addWidget(bindCheck(QStringLiteral("Ctrl_FreightTax1"), QStringLiteral("GST applicable")));
    fl->addWidget(bindCheck(QStringLiteral("Ctrl_FreightTax2"), QStringLiteral("PST applicable")));
    lbTaxes = new QListWidget;
    lbTaxes->setObjectName(QStringLiteral("lbTaxes"));
    connect(lbTaxes, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const int i = lbTaxes->row(item);
        if (!m_filling && i >= 0 && i < static_cast<int>(m_dm->freightChecks.size()))
            m_dm->freightChecks[static_cast<size_t>(i)] = item->checkState() == Qt::Checked;
    });
    fl->addWidget(lbTaxes);
    options->addWidget(grpFreight);
    options->addStretch();

    auto* payments = new QGroupBox(QStringLiteral("Payment modes"));
    payments->setObjectName(QStringLiteral("grpPayments"));
    auto* pg = new QGridLayout(payments);
    for (int n = 1; n <= 10; ++n) {
        pg->addWidget(label(QStringLiteral("lblPmt%1").arg(n), QStringLiteral("%1-").arg(n)), n, 0);
        pg->addWidget(bindEdit(c, QStringLiteral("Ctrl_pmt_name%1").arg(n), 15), n, 1);
        pg->addWidget(accountField(c, QStringLiteral("Ctrl_pmt_accnt%1").arg(n)), n, 2);
    }
    auto* page = new QHBoxLayout(tsInvoicing);
    page->addLayout(options, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(payments);
    right->addStretch();
    page->addLayout(right, 1);
}

void Tut02_frm::buildInventory() {
    auto* grid = new QGridLayout;
    for (int n = 1; n <= 9; ++n) {
        grid->addWidget(
            label(QStringLiteral("lblPriceList%1").arg(n), QStringLiteral("Price list %1").arg(n)),
            n - 1, 0);
        grid->addWidget(n <= 5
                            ? bindEdit(m_dm->Ctrltable, QStringLiteral("Ctrl_pl_name%1").arg(n), 15)
                            : bindEdit(m_dm->ivctrl, QStringLiteral("Ivctrl_pl_name%1").arg(n), 15),
                        n - 1, 1);
    }
    rgpInventory = new QGroupBox(QStringLiteral("Inventory system"));
    rgpInventory->setObjectName(QStringLiteral("rgpInventory"));
    auto* il = new QVBoxLayout(rgpInventory);
    const QStringList methods{QStringLiteral("Average cost"), QStringLiteral("FIFO"),
                              QStringLiteral("LIFO")};
    for (int i = 0; i < methods.size(); ++i) {
        auto* rb = new QRadioButton(methods[i]);
        rb->setObjectName(QStringLiteral("rbCosting%1").arg(i));
        connect(rb, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && !m_filling && m_dm->isOpen())
                m_dm->ivctrl.setValue(QStringLiteral("Ivctrl_fifo"), i);
        });
        il->addWidget(rb);
    }
    auto* right = new QGridLayout;
    right->addWidget(rgpInventory, 0, 0, 1, 2);
    right->addWidget(
        label(QStringLiteral("lblPoNumber"), QStringLiteral("Last purchase order number")), 1, 0);
    QLineEdit* po = bindEdit(m_dm->ivctrl, QStringLiteral("Ivctrl_po_number"), 9);
    po->setFixedWidth(AccountWidth);
    right->addWidget(po, 1, 1);
    speApCopies = new QSpinBox;
    speApCopies->setObjectName(QStringLiteral("speApCopies"));
    speApCopies->setRange(0, 99);
    speApCopies->setFixedWidth(70);
    connect(speApCopies, &QSpinBox::valueChanged, this, [this](int v) { m_dm->apCopies = v; });
    right->addWidget(label(QStringLiteral("lblApCopies"),
                           QStringLiteral("Default number of purchase order copies")),
                     2, 0);
    right->addWidget(speApCopies, 2, 1);
    right->addWidget(bindCheck(QStringLiteral("Ctrl_PreserveSTDCost"),
                               QStringLiteral("Preserve standard cost upon reception")),
                     3, 0, 1, 2);
    right->setRowStretch(4, 1);
    grid->setRowStretch(9, 1);
    auto* page = new QHBoxLayout(tsInventory);
    page->addLayout(grid, 1);
    page->addLayout(right, 1);
}

void Tut02_frm::buildCurrencies() {
    RowBuffer& c = m_dm->Ctrltable;
    auto* home = new QGridLayout;
    cbxCurrSymbol = new QComboBox;
    cbxCurrSymbol->setObjectName(QStringLiteral("cbxCurrSymbol"));
    cbxCurrSymbol->setEditable(true);
    cbxCurrSymbol->addItems(currencySymbolList());
    connect(cbxCurrSymbol, &QComboBox::currentTextChanged, this, [this](const QString& t) {
        if (!m_filling)
            m_dm->currencySymbol = t.trimmed();
    });
    cbxAlignment = new QComboBox;
    cbxAlignment->setObjectName(QStringLiteral("cbxAlignment"));
    cbxAlignment->addItems({QStringLiteral("Left"), QStringLiteral("Right")});
    connect(cbxAlignment, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_filling)
            m_dm->alignRight = i == 1;
    });
    int r = 0;
    auto row = [&](const char* name, const QString& caption, QWidget* w) {
        home->addWidget(label(QString::fromLatin1(name), caption), r, 0);
        home->addWidget(w, r++, 1);
    };
    row("lblCurrSymbol", QStringLiteral("Currency symbol"), cbxCurrSymbol);
    row("lblAlignment", QStringLiteral("Currency alignment"), cbxAlignment);
    row("lblDollars1", QStringLiteral("Currency description"),
        bindEdit(c, QStringLiteral("Ctrl_dollars1"), 20));
    row("lblCents1", QStringLiteral("Fraction description"),
        bindEdit(c, QStringLiteral("Ctrl_cents1"), 20));
    row("lblBank1", QStringLiteral("Bank account"),
        accountField(c, QStringLiteral("Ctrl_bank_accnt1")));
    for (int n = 2; n <= 5; ++n)
        row(QByteArray("lblBank").append(QByteArray::number(n)).constData(),
            QStringLiteral("Bank account # %1").arg(n),
            accountField(c, QStringLiteral("Ctrl_bank_accnt%1").arg(n)));
    home->setRowStretch(r, 1);

    auto* foreign = new QGroupBox(QStringLiteral("Foreign currencies"));
    foreign->setObjectName(QStringLiteral("grpForeign"));
    auto* fg = new QGridLayout(foreign);
    const char* headings[][2] = {{"lblFcName", "Name"},
                                 {"lblFcSign", "Symbol"},
                                 {"lblFcRate", "Rate"},
                                 {"lblFcAr", "Receivables account"},
                                 {"lblFcAp", "Payables account"},
                                 {"lblFcDollars", "Currency description"},
                                 {"lblFcCents", "Fraction description"}};
    for (int i = 0; i < 7; ++i)
        fg->addWidget(
            label(QString::fromLatin1(headings[i][0]), QString::fromLatin1(headings[i][1])), 0,
            i + 1);
    for (int n = 1; n <= 4; ++n) {
        fg->addWidget(label(QStringLiteral("lblFc%1").arg(n), QStringLiteral("%1-").arg(n)), n, 0);
        QLineEdit* name = bindEdit(c, QStringLiteral("Ctrl_curr%1_name").arg(n), 30);
        connect(name, &QLineEdit::editingFinished, this, [this, n] { currencyNameChanged(n); });
        fg->addWidget(name, n, 1);
        QLineEdit* sign = bindEdit(c, QStringLiteral("Ctrl_curr%1_sign").arg(n), 2);
        sign->setFixedWidth(40);
        fg->addWidget(sign, n, 2);
        QLineEdit* rate = bindEdit(c, QStringLiteral("Ctrl_curr%1_rate").arg(n), 12);
        rate->setFixedWidth(70);
        fg->addWidget(rate, n, 3);
        fg->addWidget(accountField(c, QStringLiteral("Ctrl_ar_curr%1").arg(n + 1)), n, 4);
        fg->addWidget(accountField(c, QStringLiteral("Ctrl_ap_curr%1").arg(n + 1)), n, 5);
        fg->addWidget(bindEdit(c, QStringLiteral("Ctrl_dollars%1").arg(n + 1), 20), n, 6);
        fg->addWidget(bindEdit(c, QStringLiteral("Ctrl_cents%1").arg(n + 1), 20), n, 7);
    }
    auto* page = new QVBoxLayout(tsCurrencies);
    page->addLayout(home);
    page->addWidget(foreign);
    page->addStretch();
}

QTableWidget* Tut02_frm::taxGrid(const QString& name, bool sales) {
    auto* grid = new QTableWidget;
    grid->setObjectName(name);
    grid->setColumnCount(4);
    grid->setHorizontalHeaderLabels({QStringLiteral("Account"), QStringLiteral("Description"),
                                     QStringLiteral("Rate %"), QStringLiteral("Code")});
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    grid->verticalHeader()->hide();
    connect(grid, &QTableWidget::cellChanged, this,
            [this, grid, sales](int row, int column) { taxCellChanged(grid, sales, row, column); });
    return grid;
}

void Tut02_frm::buildTaxRates() {
    RowBuffer& c = m_dm->Ctrltable;
    pcTaxes = new QTabWidget;
    pcTaxes->setObjectName(QStringLiteral("pcTaxes"));
    auto* canada = new QWidget;
    canada->setObjectName(QStringLiteral("tsCanada"));
    auto* cg = new QGridLayout(canada);
    cg->addWidget(label(QStringLiteral("lblFedTaxNo"), QStringLiteral("Federal tax number")), 0, 0);
    cg->addWidget(bindEdit(c, QStringLiteral("Ctrl_fed_tax_no"), 20), 0, 1);
    cg->addWidget(label(QStringLiteral("lblProTaxNo"), QStringLiteral("Provincial tax number")), 0,
                  2);
    cg->addWidget(bindEdit(c, QStringLiteral("Ctrl_pro_tax_no"), 20), 0, 3);
    cg->addWidget(label(QStringLiteral("lblFedRate"), QStringLiteral("GST rate")), 1, 0);
    QLineEdit* fedRate = bindEdit(c, QStringLiteral("Ctrl_fed_rate"), 8);
    fedRate->setFixedWidth(70);
    cg->addWidget(fedRate, 1, 1);
    cg->addWidget(label(QStringLiteral("lblFedAccnt"), QStringLiteral("GST account")), 1, 2);
    cg->addWidget(accountField(c, QStringLiteral("Ctrl_fed_tax_accnt")), 1, 3);
    const char* headings[][2] = {{"lblProvince", "Province"},
                                 {"lblHstRate", "HST Rate"},
                                 {"lblPstRate", "PST Rate"},
                                 {"lblGlAccount", "GL Account"}};
    for (int i = 0; i < 4; ++i)
        cg->addWidget(
            label(QString::fromLatin1(headings[i][0]), QString::fromLatin1(headings[i][1])), 2, i);
    int r = 3;
    int number = 1;
    for (const ProvinceTaxColumns& p : provinceTaxColumns()) {
        cg->addWidget(
            label(QStringLiteral("lblProvince%1").arg(number++), QString::fromLatin1(p.caption)), r,
            0);
        QLineEdit* hst = bindEdit(c, QString::fromLatin1(p.hstRate), 8);
        hst->setFixedWidth(70);
        QLineEdit* pst = bindEdit(c, QString::fromLatin1(p.pstRate), 8);
        pst->setFixedWidth(70);
        cg->addWidget(hst, r, 1);
        cg->addWidget(pst, r, 2);
        cg->addWidget(accountField(c, QString::fromLatin1(p.account)), r++, 3);
    }
    cg->setRowStretch(r, 1);
    pcTaxes->addTab(canada, QStringLiteral("Canada"));
    grdSalesVat = taxGrid(QStringLiteral("grdSalesVat"), true);
    grdSalesOther = taxGrid(QStringLiteral("grdSalesOther"), true);
    grdPurchVat = taxGrid(QStringLiteral("grdPurchVat"), false);
    grdPurchOther = taxGrid(QStringLiteral("grdPurchOther"), false);
    auto tab = [this](QTableWidget* grid, const char* name, const QString& caption, bool sales) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(w);
        l->addWidget(grid);
        auto* add = new QPushButton(QStringLiteral("Add a tax"));
        add->setObjectName(QStringLiteral("btnAdd") + grid->objectName());
        connect(add, &QPushButton::clicked, this, [this, grid, sales] {
            if (m_dm->addTaxCode(sales) >= 0)
                fillTaxGrid(grid, sales);
        });
        l->addWidget(add, 0, Qt::AlignLeft);
        pcTaxes->addTab(w, caption);
    };
    tab(grdSalesVat, "tsVatSales", QStringLiteral("VAT on sales"), true);
    tab(grdSalesOther, "tsOtherSales", QStringLiteral("Other sales"), true);
    tab(grdPurchVat, "tsVatPurchases", QStringLiteral("VAT on purchases"), false);
    tab(grdPurchOther, "tsOtherPurchases", QStringLiteral("Other purchases"), false);
    auto* page = new QVBoxLayout(tsTaxRates);
    page->addWidget(pcTaxes);
}

void Tut02_frm::buildEMail() {
    RowBuffer& m = m_dm->tblEmailMessages;
    auto* top = new QGridLayout;
    top->addWidget(label(QStringLiteral("lblSender"), QStringLiteral("Sent by")), 0, 0);
    top->addWidget(bindEdit(m, QStringLiteral("Sender"), 40), 0, 1);
    QLabel* hostLabel = label(QStringLiteral("lblHost"), QStringLiteral("Server"));
    QLineEdit* host = bindEdit(m, QStringLiteral("Host"), 40);
    QLabel* replyLabel =
        label(QStringLiteral("lblSenderAddress"), QStringLiteral("Sender address"));
    QLineEdit* reply = bindEdit(m, QStringLiteral("SenderAddress"), 40);
    top->addWidget(hostLabel, 1, 0);
    top->addWidget(host, 1, 1);
    top->addWidget(replyLabel, 2, 0);
    top->addWidget(reply, 2, 1);
    for (QWidget* w : {static_cast<QWidget*>(hostLabel), static_cast<QWidget*>(host),
                       static_cast<QWidget*>(replyLabel), static_cast<QWidget*>(reply)})
        w->hide();
    auto* format = new QComboBox;
    format->setObjectName(QStringLiteral("Ctrl_EmailDocType"));
    format->addItems({QStringLiteral("MS Word"), QStringLiteral("Adobe Acrobat Reader")});
    connect(format, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (!m_filling && m_dm->isOpen())
            m_dm->Ctrltable.setValue(QStringLiteral("Ctrl_EmailDocType"), i);
    });
    top->addWidget(label(QStringLiteral("lblEmailFormat"), QStringLiteral("Format")), 3, 0);
    top->addWidget(format, 3, 1);
    auto* texts = new QTabWidget;
    texts->setObjectName(QStringLiteral("pcEmailTexts"));
    const char* kinds[][3] = {{"AR", "tsEmailStatements", "Statements"},
                              {"FA", "tsEmailInvoices", "Invoices"},
                              {"PO", "tsEmailPurchaseOrders", "Purchase orders"},
                              {"QO", "tsEmailQuotes", "Quotes"}};
    for (const auto& k : kinds) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(k[1]));
        auto* l = new QGridLayout(w);
        const QString prefix = QString::fromLatin1(k[0]);
        l->addWidget(label(QStringLiteral("lbl") + prefix + QStringLiteral("Subject"),
                           QStringLiteral("Subject")),
                     0, 0);
        l->addWidget(bindEdit(m, prefix + QStringLiteral("Subject"), 40), 0, 1);
        l->addWidget(label(QStringLiteral("lbl") + prefix + QStringLiteral("Memo"),
                           QStringLiteral("Message")),
                     1, 0, Qt::AlignTop);
        auto* memo = new QPlainTextEdit;
        memo->setObjectName(prefix + QStringLiteral("Memo"));
        connect(memo, &QPlainTextEdit::textChanged, this, [this, memo, prefix] {
            if (!m_filling && m_dm->isOpen())
                m_dm->tblEmailMessages.setValue(prefix + QStringLiteral("Memo"),
                                                memo->toPlainText());
        });
        l->addWidget(memo, 1, 1);
        texts->addTab(w, QString::fromLatin1(k[2]));
    }
    auto* page = new QVBoxLayout(tsEMail);
    page->addLayout(top);
    page->addWidget(texts, 1);
}

void Tut02_frm::buildCash() {
    RowBuffer& c = m_dm->Ctrltable;
    auto* grid = new QGridLayout(tsCash);
    grid->addWidget(label(QStringLiteral("lblCashAccount"), QStringLiteral("Account #")), 0, 1);
    grid->addWidget(label(QStringLiteral("lblCashDescription"), QStringLiteral("Description")), 0,
                    2);
    for (int n = 1; n <= 10; ++n) {
        grid->addWidget(label(QStringLiteral("lblCash%1").arg(n), QStringLiteral("Cash %1").arg(n)),
                        n, 0);
        const QString column = QStringLiteral("Ctrl_cash%1").arg(n);
        QWidget* field = accountField(c, column);
        // Leaving a cash account fills its description from the chart.
        connect(editOf(column), &QLineEdit::editingFinished, this, [this, n, column] {
            if (!m_filling && m_dm->isOpen()) {
                m_dm->setCashAccount(n, editOf(column)->text());
                editOf(QStringLiteral("Ctrl_desc%1").arg(n))
                    ->setText(m_dm->Ctrltable.text(QStringLiteral("Ctrl_desc%1").arg(n)));
            }
        });
        grid->addWidget(field, n, 1);
        grid->addWidget(bindEdit(c, QStringLiteral("Ctrl_desc%1").arg(n), 30), n, 2);
    }
    grid->setRowStretch(11, 1);
    grid->setColumnStretch(2, 1);
}

QLineEdit* Tut02_frm::editOf(const QString& column) const {
    for (const auto& b : m_bindings)
        if (b->column.compare(column, Qt::CaseInsensitive) == 0)
            return b->edit;
    return nullptr;
}

QWidget* Tut02_frm::pageOf(Ut02Page page) const {
    switch (page) {
    case Ut02Page::General:
        return tsGeneral;
    case Ut02Page::Receivables:
        return tsReceivables;
    case Ut02Page::Payables:
        return tsPayables;
    case Ut02Page::Invoicing:
        return tsInvoicing;
    case Ut02Page::Inventory:
        return tsInventory;
    case Ut02Page::Currencies:
        return tsCurrencies;
    case Ut02Page::TaxRates:
        return tsTaxRates;
    case Ut02Page::EMail:
        return tsEMail;
    case Ut02Page::Cash:
        return tsCash;
    }
    return tsGeneral;
}

void Tut02_frm::FormActivate() {
    if (m_activated)
        return;
    // The translated message lists replace the data module's texts.
    m_dm->IntlStrings1 = IntlStrings1->toPlainText().split(QLatin1Char('\n'));
    m_dm->IntlStrings2 = IntlStrings2->toPlainText().split(QLatin1Char('\n'));
    m_dm->open();
    m_activated = true;
    fillControls();
}

void Tut02_frm::fillControls() {
    m_filling = true;
    for (const auto& b : m_bindings)
        b->edit->setText(b->row->text(b->column));
    const RowBuffer& c = m_dm->Ctrltable;
    for (QCheckBox* box : findChildren<QCheckBox*>())
        if (c.hasColumn(box->objectName()))
            box->setChecked(c.flag(box->objectName()));
    chkDisplayPW->setChecked(m_dm->displayPassword);
    chkUSEnglish->setChecked(m_dm->usEnglish);
    cbxDateFormat->setCurrentText(m_dm->dateFormat);
    cbxCurrSymbol->setCurrentText(m_dm->currencySymbol);
    cbxAlignment->setCurrentIndex(m_dm->alignRight ? 1 : 0);
    speArCopies->setValue(m_dm->arCopies);
    speApCopies->setValue(m_dm->apCopies);
    const int taxSystem = m_dm->taxSystemAtOpen();
    if (auto* rb = findChild<QRadioButton*>(QStringLiteral("rbTaxSystem%1").arg(taxSystem)))
        rb->setChecked(true);
    if (auto* rb = findChild<QRadioButton*>(
            QStringLiteral("rbCosting%1").arg(m_dm->ivctrl.integer(QStringLiteral("Ivctrl_fifo")))))
        rb->setChecked(true);
    if (auto* format = findChild<QComboBox*>(QStringLiteral("Ctrl_EmailDocType")))
        format->setCurrentIndex(c.integer(QStringLiteral("Ctrl_EmailDocType")) == 0 ? 0 : 1);
    const RowBuffer& m = m_dm->tblEmailMessages;
    for (const char* prefix : {"AR", "FA", "PO", "QO"}) {
        const QString memo = QString::fromLatin1(prefix) + QStringLiteral("Memo");
        if (auto* edit = findChild<QPlainTextEdit*>(memo))
            edit->setPlainText(m.text(memo));
    }
    // Tabs follow the tax system read at activation.
    pcTaxes->setTabVisible(0, taxSystem == 0);
    pcTaxes->setTabVisible(1, taxSystem == 1);
    pcTaxes->setTabVisible(3, taxSystem == 1);
    pcTaxes->setTabVisible(2, taxSystem == 2);
    pcTaxes->setTabVisible(4, taxSystem == 2);
    if (m_dm->taxSystemAtOpen() != 0) {
        // Outside the Canadian system the Canada tab's first fields name taxes 1 and 2.
        const bool fr = m_dm->language() != 1;
        findChild<QLabel*>(QStringLiteral("lblFedTaxNo"))
            ->setText(fr ? QStringLiteral("Numéro de taxe 1") : QStringLiteral("Tax 1 number"));
        findChild<QLabel*>(QStringLiteral("lblProTaxNo"))
            ->setText(fr ? QStringLiteral("Numéro de taxe 2") : QStringLiteral("Tax 2 number"));
        findChild<QLabel*>(QStringLiteral("lblFedAccnt"))
            ->setText(fr ? QStringLiteral("Compte taxe 1") : QStringLiteral("Tax 1 account"));
        findChild<QLabel*>(QStringLiteral("lblFedRate"))
            ->setText(fr ? QStringLiteral("Taux taxe 1") : QStringLiteral("Tax 1 rate"));
        for (int row : {2, 6, 7, 8, 9, 10}) {
            const ProvinceTaxColumns& p = provinceTaxColumns()[static_cast<size_t>(row - 1)];
            for (const char* column : {p.pstRate, p.account}) {
                editOf(QString::fromLatin1(column))->hide();
                if (auto* pick = findChild<QPushButton*>(QStringLiteral("btn") +
                                                         QString::fromLatin1(column)))
                    pick->hide();
            }
        }
    }
    for (QTableWidget* grid : {grdSalesVat, grdSalesOther})
        fillTaxGrid(grid, true);
    for (QTableWidget* grid : {grdPurchVat, grdPurchOther})
        fillTaxGrid(grid, false);
    // The freight list of the VAT and Other systems covers the two Canadian boxes.
    lbTaxes->clear();
    for (int i = 0; i < m_dm->freightDescriptions.size(); ++i) {
        auto* item = new QListWidgetItem(m_dm->freightDescriptions[i], lbTaxes);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(m_dm->freightChecks[static_cast<size_t>(i)] ? Qt::Checked
                                                                        : Qt::Unchecked);
    }
    lbTaxes->setVisible(taxSystem > 0);
    findChild<QCheckBox*>(QStringLiteral("Ctrl_FreightTax1"))->setVisible(taxSystem == 0);
    findChild<QCheckBox*>(QStringLiteral("Ctrl_FreightTax2"))->setVisible(taxSystem == 0);
    m_filling = false;
    fillPeriodGrid();
}

void Tut02_frm::fillPeriodGrid() {
    m_filling = true;
    grdPeriods->clear();
    const bool ranges = m_dm->periodTypeAtOpen() == 1;
    const bool fr = m_dm->language() != 1;
    if (ranges) {
        grdPeriods->setColumnCount(3);
        grdPeriods->setHorizontalHeaderLabels(
            {fr ? QStringLiteral("Pér") : QStringLiteral("Per"),
             fr ? QStringLiteral("Date de début") : QStringLiteral("From date"),
             fr ? QStringLiteral("Date de fin") : QStringLiteral("To date")});
        grdPeriods->setRowCount(static_cast<int>(m_dm->periodRanges.size()));
        for (int r = 0; r < grdPeriods->rowCount(); ++r) {
            const RangeRow& row = m_dm->periodRanges[static_cast<size_t>(r)];
            grdPeriods->setItem(r, 0,
                                new QTableWidgetItem(row.pending && row.range.period == 0
                                                         ? QString()
                                                         : QString::number(row.range.period)));
            grdPeriods->setItem(r, 1,
                                new QTableWidgetItem(dateText(row.range.from, m_dm->dateFormat)));
            grdPeriods->setItem(r, 2,
                                new QTableWidgetItem(dateText(row.range.to, m_dm->dateFormat)));
        }
    } else {
        grdPeriods->setColumnCount(2);
        grdPeriods->setHorizontalHeaderLabels(
            {fr ? QStringLiteral("Pér") : QStringLiteral("Per"),
             fr ? QStringLiteral("Mois") : QStringLiteral("Month")});
        grdPeriods->setRowCount(static_cast<int>(m_dm->periods.size()));
        for (int r = 0; r < grdPeriods->rowCount(); ++r) {
            const MonthPeriod& p = m_dm->periods[static_cast<size_t>(r)];
            auto* number = new QTableWidgetItem(QString::number(p.number));
            number->setFlags(number->flags() & ~Qt::ItemIsEditable);
            grdPeriods->setItem(r, 0, number);
            grdPeriods->setItem(r, 1, new QTableWidgetItem(p.name));
        }
    }
    grdPeriods->resizeColumnToContents(0);
    m_filling = false;
}

void Tut02_frm::periodCellChanged(int row, int column) {
    if (m_filling || !m_dm->isOpen())
        return;
    const QString text = grdPeriods->item(row, column)->text().trimmed();
    if (m_dm->periodTypeAtOpen() != 1) {
        if (column == 1 && row < static_cast<int>(m_dm->periods.size()))
            m_dm->periods[static_cast<size_t>(row)].name = text;
        return;
    }
    if (column == 0) {
        bool ok = false;
        const int period = text.toInt(&ok);
        if (ok)
            m_dm->setRangePeriod(row, period);
    } else {
        try {
            const QDate date = parseDate(text, m_dm->dateFormat, m_dm->language());
            if (column == 1)
                m_dm->setRangeFrom(row, date, this);
            else
                m_dm->setRangeTo(row, date);
        } catch (const Error& e) {
            showError(e.message(), this);
        }
    }
    fillPeriodGrid();
}

void Tut02_frm::fillTaxGrid(QTableWidget* grid, bool sales) {
    m_filling = true;
    const std::vector<TaxCode>& codes = sales ? m_dm->taxRates : m_dm->taxRatesP;
    grid->setRowCount(static_cast<int>(codes.size()));
    for (int r = 0; r < grid->rowCount(); ++r) {
        const TaxCode& t = codes[static_cast<size_t>(r)];
        grid->setItem(r, 0, new QTableWidgetItem(t.account.toString()));
        auto* description = new QTableWidgetItem(t.description);
        description->setFlags(description->flags() & ~Qt::ItemIsEditable);
        grid->setItem(r, 1, description);
        grid->setItem(r, 2, new QTableWidgetItem(QString::number(t.rate, 'g', 10)));
        grid->setItem(r, 3, new QTableWidgetItem(t.code.toString()));
    }
    m_filling = false;
}

void Tut02_frm::taxCellChanged(QTableWidget* grid, bool sales, int row, int column) {
    if (m_filling || !m_dm->isOpen())
        return;
    std::vector<TaxCode>& codes = sales ? m_dm->taxRates : m_dm->taxRatesP;
    if (row < 0 || row >= static_cast<int>(codes.size()))
        return;
    const QString text = grid->item(row, column)->text().trimmed();
    TaxCode& t = codes[static_cast<size_t>(row)];
    bool ok = true;
    if (column == 0) {
        m_dm->setTaxAccount(sales, row, text);
    } else if (column == 2) {
        const double rate = text.isEmpty() ? 0 : text.toDouble(&ok);
        if (ok)
            t.rate = rate;
    } else if (column == 3) {
        t.code = text.isEmpty() ? QVariant() : QVariant(text.toInt(&ok));
    }
    if (!ok)
        showError(m_dm->language() == 1 ? QStringLiteral("\"%1\" is not a number.").arg(text)
                                        : QStringLiteral("« %1 » n'est pas un nombre.").arg(text),
                  this);
    fillTaxGrid(grid, sales);
}

void Tut02_frm::pickButtonClick(const QString& column) {
    QLineEdit* e = editOf(column);
    if (!e || !pickAccount)
        return;
    const auto chosen = pickAccount(this);
    if (!chosen)
        return; // closed without a choice: the account stays
    e->setText(QString::number(*chosen));
    emit e->editingFinished();
    e->setFocus();
}

void Tut02_frm::accountF2(const QString& column) {
    QLineEdit* e = editOf(column);
    if (!e || !pickAccount)
        return;
    const auto chosen = pickAccount(this);
    e->setText(QString::number(chosen.value_or(0)));
    emit e->editingFinished();
}

void Tut02_frm::currencyNameChanged(int n) {
    const QString column = QStringLiteral("Ctrl_curr%1_name").arg(n);
    if (!m_dm->isOpen() || !m_dm->Ctrltable.isChanged(column))
        return;
    const QStringList lines = m_dm->currencyWarningLines(n);
    if (lines.isEmpty())
        return;
    frmCurrency->memList->setPlainText(lines.join(QLatin1Char('\n')));
    frmCurrency->exec();
}

bool Tut02_frm::btnSaveClick() {
    if (!m_dm->isOpen())
        return false;
    // A field still being typed in reaches the data first.
    if (auto* focused = qobject_cast<QLineEdit*>(focusWidget()))
        emit focused->editingFinished();
    const auto refusal = m_dm->save(this);
    if (refusal) {
        QWidget* page = pageOf(refusal->page);
        const int index = PageControl1->indexOf(page);
        // The cash page shows its tab only while it holds a refused account.
        if (!PageControl1->isTabVisible(index))
            PageControl1->setTabVisible(index, true);
        PageControl1->setCurrentIndex(index);
        if (refusal->field == QLatin1String("PeriodGrid")) {
            fillPeriodGrid();
            grdPeriods->setFocus();
        } else if (QLineEdit* e = editOf(refusal->field); e && e->isVisible()) {
            e->setFocus();
        }
        return false;
    }
    closeScreen();
    return true;
}

void Tut02_frm::btnCancelClick() {
    m_dm->cancel();
    closeScreen();
}

void Tut02_frm::btnQuitClick() {
    btnCancelClick();
}

void Tut02_frm::closeScreen() {
    if (m_dm->isOpen())
        m_dm->cancel();
    close();
}

void Tut02_frm::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_F7:
        btnSaveClick();
        return;
    case Qt::Key_F8:
        btnCancelClick();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool Tut02_frm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        const QString column = watched->objectName();
        if (m_accountColumns.contains(column)) {
            // A cash account behaves like its pick button; the others take 0 without a choice.
            if (column.startsWith(QLatin1String("Ctrl_cash")))
                pickButtonClick(column);
            else
                accountF2(column);
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick &&
        watched->objectName() == QLatin1String("Comp_Ret_Earn_accnt")) {
        accountF2(QStringLiteral("Comp_Ret_Earn_accnt"));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvel
