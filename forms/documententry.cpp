/*
 * Builds and runs the part that document posting screens share: partner, type, dates, invoice,
 * memo, account rows and totals, with names and texts taken from DocumentEntryParts. The
 * constructor creates and connects the controls; layOut then places them, adds the screen's own
 * rows and installs the focus filter. Choosing a partner goes through startPartner, which resets
 * the document and then fills it from the partner's data. m_partner is empty while no partner is
 * chosen, and several defaults depend on it. m_filling marks the stretches where code writes the
 * controls, so that the focus filter keeps still.
 */
#include "forms/documententry.h"

#include "forms/widgets.h"
#include "platform/messages.h"
#include "platform/texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace orvel {

TDocumentEntry::TDocumentEntry(const QString& code, const DocumentEntryParts& parts,
                               const EntryButtons& buttons, QWidget* parent)
    : TEntryScreen(code, buttons, parent), m_parts(parts) {
    QWidget* central = this->central();
    partnerCaption = namedLabel("Label1", parts.partnerCaption);
    dueDateCaption = namedLabel("Label4", parts.dueDateCaption);
    referenceCaption = namedLabel("Label6", parts.referenceCaption);
    memoCaption = namedLabel(parts.memoCaption.name, parts.memoCaption.text);
    typeCaption = namedLabel("Label2", "Transaction type");
    dateCaption = namedLabel("Label3", "Transaction date");
    invoiceCaption = namedLabel("Label5", "Invoice number");
    totalsCaption = namedLabel("Label8", "Totals");
    periodCaption = namedLabel("Label9", "Period");
    // The labels are flattened in row order. layOut walks them with a running index and
    // showAddress matches them to texts by position, so the order in addressRows is also the order
    // of the address texts.
    for (const std::vector<const char*>& row : parts.addressRows)
        for (const char* name : row)
            addressLabels.push_back(namedLabel(name, ""));
    debitTotal = amountLabel(parts.names.totalDebit);
    creditTotal = amountLabel(parts.names.totalCredit);
    // The partner box picks through the list the screen sets (setPartnerPick).
    const PartnerBox box =
        makePartnerBox(parts.names.partnerBox, parts.names.partnerList, parts.partnerListHint, {});
    partnerCode = box.code;
    partnerListButton = box.list;
    cashDocument =
        withObjectName(new QCheckBox(QString::fromUtf8(parts.cashText), central), "CheckBox1");
    documentType = withObjectName(new QComboBox(central), "TransType");
    for (const char* text : parts.typeTexts)
        documentType->addItem(QString::fromUtf8(text));
    documentDate = dateBox("TransDate");
    documentDueDate = dateBox(parts.names.dueDate);
    invoiceNumber = withObjectName(new QComboBox(central), "InvoiceNum");
    invoiceNumber->setEditable(true);
    // A number that is not in the list may be typed, and is not added to the list.
    invoiceNumber->setInsertPolicy(QComboBox::NoInsert);
    invoiceNumber->lineEdit()->setMaxLength(10);
    reference = textBox("DebCreRef", 10);
    comments = memoBox(parts.names.memo, 56);
    periodButton = makePeriodButton("SpeedButton4");
    lines = withObjectName(new DistributionGrid(parts.rows, parts.shownRows, central), "DBGrid1");
    mailButton = namedButton(parts.names.mail, "E-Mail to");

    // clicked and activated fire for the user's actions only, so resetDocument can untick the box
    // and set the type without running CashClick or TypeExit.
    connect(cashDocument, &QCheckBox::clicked, this,
            guardedHandler(this, &TDocumentEntry::CashClick));
    connect(documentType, &QComboBox::activated, this,
            guardedHandler(this, &TDocumentEntry::TypeExit));
    connect(reference, &QLineEdit::editingFinished, this,
            guardedHandler(this, &TDocumentEntry::ReferenceExit));
    connect(documentDate, &QDateEdit::editingFinished, this,
            guardedHandler(this, &TDocumentEntry::DateExit));
    connect(mailButton, &QPushButton::clicked, this,
            guardedHandler(this, &TDocumentEntry::MailClick));
    connect(invoiceNumber->lineEdit(), &QLineEdit::editingFinished, this,
            guardedHandler(this, &TDocumentEntry::InvoiceNumExit));
    setAccountGrid(lines, DistributionGrid::AccountColumn);
    lines->lookupAccount = [this](int number) { return account(number); };
    lines->refuse = [this](const QString& text) { showInformation(text, this); };
    // Only an amount above 0 on a ledger account can be refused, and only in the column and type
    // that the parts name. Zero and negative amounts pass.
    lines->refuseAmount = [this](int row, int column, Currency amount) {
        const int type = documentType->currentIndex();
        if (amount <= Currency() || !isLedgerAccount(lines->rows()[size_t(row)].account))
            return QString();
        if (column == DistributionGrid::DebitColumn && type == m_parts.debitRefused.type)
            return message(m_parts.debitRefused.line);
        if (column == DistributionGrid::CreditColumn && type == m_parts.creditRefused.type)
            return message(m_parts.creditRefused.line);
        return QString();
    };
    connect(lines, &DistributionGrid::totalsChanged, this, [this] {
        debitTotal->setText(lines->totalDebit().toString(2));
        creditTotal->setText(lines->totalCredit().toString(2));
    });
}

void TDocumentEntry::layOut(std::initializer_list<std::pair<QWidget*, QWidget*>> ownRows,
                            QLayout* beforeGrid) {
    auto* top = new QGridLayout;
    auto* code = new QHBoxLayout;
    code->addWidget(partnerCode);
    code->addWidget(partnerListButton);
    top->addWidget(partnerCaption, 0, 0);
    top->addLayout(code, 0, 1);
    top->addWidget(cashDocument, 0, 2);
    size_t label = 0;
    int row = 1;
    for (const std::vector<const char*>& names : m_parts.addressRows) {
        // A lone label spans columns 1 and 2 directly; several names share one line, packed to the
        // left by the stretch.
        if (names.size() == 1) {
            top->addWidget(addressLabels[label++], row++, 1, 1, 2);
            continue;
        }
        auto* line = new QHBoxLayout;
        for (size_t i = 0; i < names.size(); ++i)
            line->addWidget(addressLabels[label++]);
        line->addStretch();
        top->addLayout(line, row++, 1, 1, 2);
    }
    addRows(top, 0, 3,
            {{typeCaption, documentType},
             {dateCaption, documentDate},
             {dueDateCaption, documentDueDate},
             {invoiceCaption, invoiceNumber},
             {referenceCaption, reference}});
    // Starts at row 5, below the five common rows 0 to 4.
    addRows(top, 5, 3, ownRows);
    auto* period = new QHBoxLayout;
    period->addWidget(periodCaption);
    period->addWidget(periodButton);
    // At column 0 the period spans columns 0 to 2, the left side of the page; at any other column
    // it spans two, so column 3 would take 3 and 4.
    top->addLayout(period, 5, m_parts.periodColumn, 1, m_parts.periodColumn == 0 ? 3 : 2);
    top->setColumnStretch(2, 1);
    page()->addLayout(top);
    page()->addWidget(memoCaption);
    page()->addWidget(comments);
    if (beforeGrid)
        page()->addLayout(beforeGrid);
    page()->addWidget(lines, 1);
    page()->addLayout(totalsRow(totalsCaption, debitTotal, creditTotal));
    page()->addLayout(buttonRow({mailButton}));
    // The tab order follows the page: what the screen adds comes after the reference.
    QWidget* previous = reference;
    for (const auto& [caption, control] : ownRows) {
        setTabOrder(previous, control);
        previous = control;
    }
    setTabOrder(previous, comments);
    // The partner code, its list button and the cash box are left out: they are the ways to start
    // a document, so the focus must be able to rest there. The screen's own controls are filtered
    // like the common ones.
    for (QWidget* w :
         std::initializer_list<QWidget*>{documentType, comments, documentDueDate, documentDate,
                                         invoiceNumber, reference, lines})
        w->installEventFilter(this);
    for (const auto& own : ownRows)
        own.second->installEventFilter(this);
}

void TDocumentEntry::showPeriodChoice(bool shown, const QDate& firstDate, const QDate& lastDate,
                                      int periods) {
    m_periods = periods;
    periodButton->setVisible(shown);
    periodCaption->setVisible(shown);
    // One year is allowed on either side: a range of one calendar year lets three be entered.
    // Without a valid first date the former range stays.
    if (firstDate.isValid())
        documentDate->setDateRange(firstDate.addYears(-1), lastDate.addYears(1));
    setCaption();
}

QString TDocumentEntry::typeCode() const {
    // An index of -1 (nothing selected) counts as 0 and anything above 3 as 3, so typeCodes needs
    // four entries.
    return QString::fromLatin1(
        m_parts.typeCodes[size_t(std::clamp(documentType->currentIndex(), 0, 3))]);
}

// Labels beyond the given texts are emptied. Visibility follows m_partner, not the texts, so
// m_partner must be set or dropped before this call.
void TDocumentEntry::showAddress(const QStringList& texts) {
    for (size_t i = 0; i < addressLabels.size(); ++i) {
        addressLabels[i]->setText(i < size_t(texts.size()) ? texts[qsizetype(i)] : QString());
        addressLabels[i]->setVisible(m_partner.has_value());
    }
}

// Clears the controls but keeps m_partner, whose currency picks the default accounts at the end.
// For a blank document dropPartner has to run first, as newEntry does.
void TDocumentEntry::resetDocument() {
    m_filling = true;
    partnerCode->clear();
    partnerCode->setEnabled(true);
    partnerListButton->setEnabled(true);
    showAddress({});
    documentType->setCurrentIndex(0);
    invoiceNumber->clear();
    invoiceNumber->setEditText(QString());
    comments->clear();
    reference->clear();
    // The document date starts from resetDay, while the due date is counted from today.
    documentDate->setDate(resetDay());
    documentDueDate->setDate(dueDateFrom(QDate::currentDate()));
    cashDocument->setChecked(false);
    clearOwn();
    m_filling = false;
    fillRows(defaultAccounts(m_partner ? m_partner->currency : 0));
}

void TDocumentEntry::dropPartner() {
    m_partner.reset();
    showAddress({});
}

void TDocumentEntry::startPartner(const DocumentPartner& partner) {
    // Set before the reset, which already uses the partner's currency and shows the address
    // labels.
    m_partner = partner;
    resetDocument();
    m_filling = true;
    // Written after resetDocument, which clears the code.
    partnerCode->setText(partner.code);
    m_filling = false;
    showAddress(partner.address);
    documentDate->setDate(documentDay());
    documentDueDate->setDate(dueDateFrom(documentDay()));
    std::vector<int> accounts = defaultAccounts(partner.currency);
    // The first row keeps its default; the partner's account i replaces row i + 1 unless it is 0.
    // Defaults 1100, 4000, 0 with partner accounts 0, 4200 give 1100, 4000, 4200. Accounts beyond
    // the default rows are dropped.
    for (size_t i = 0; i < partner.accounts.size() && i + 1 < accounts.size(); ++i)
        if (partner.accounts[i] != 0)
            accounts[i + 1] = partner.accounts[i];
    fillRows(accounts);
}

void TDocumentEntry::fillRows(const std::vector<int>& accounts) {
    // Fetched at each fill and kept in the grid, which needs them when it refuses an account.
    lines->unknownAccountText = message(m_parts.unknownAccountLine);
    lines->inactiveAccountText = msg(m_parts.inactiveAccountText);
    lines->setAccounts(accounts);
}

void TDocumentEntry::CashClick() {
    // Unticking changes nothing. Ticking makes the document due on its own day and starts the rows
    // afresh, dropping typed amounts.
    if (!cashDocument->isChecked())
        return;
    documentDate->setDate(documentDay());
    documentDueDate->setDate(documentDay());
    fillRows(defaultAccounts(m_partner ? m_partner->currency : 0));
}

void TDocumentEntry::TypeExit() {
    invoiceNumber->clear();
    // The first type offers no invoices; the others list those of the partner, if there is one.
    if (documentType->currentIndex() > 0 && m_partner)
        invoiceNumber->addItems(invoicesOf(m_partner->code));
    // Adding items to an empty box selects the first one; without this the document would seem to
    // refer to that invoice.
    invoiceNumber->setEditText(QString());
}

// When editingFinished comes from a loss of focus, the new control already has it. The exit
// handlers use this to stay silent while the user closes the screen or goes back to the partner.
bool TDocumentEntry::leaving() const {
    return ExitButton->hasFocus() || partnerCode->hasFocus();
}

// Gives an empty text while leaving, whatever is typed. Otherwise the number is trimmed, put in
// capitals and written back: " ab12 " becomes "AB12".
QString TDocumentEntry::typedInvoice() {
    if (leaving())
        return QString();
    const QString invoice = invoiceNumber->currentText().trimmed().toUpper();
    if (!invoice.isEmpty())
        invoiceNumber->setEditText(invoice);
    return invoice;
}

void TDocumentEntry::ReferenceExit() {
    if (leaving())
        return;
    // Only a reminder: the focus is not brought back.
    if (documentType->currentIndex() > 0 && reference->text().trimmed().isEmpty())
        showInformation(message(m_parts.noReferenceLine), this);
}

void TDocumentEntry::DateExit() {
    const QDate date = documentDate->date();
    // A refused date stays in the box with the focus on it, and the due date is not touched.
    if (!takesDate(date)) {
        showInformation(msg("ledger.dateOutsideValidRange"), this);
        documentDate->setFocus();
        return;
    }
    // Replaces a due date entered by hand as well. Without a partner there are no terms to count
    // from, so it equals the document date.
    documentDueDate->setDate(m_partner ? dueDateFrom(date) : date);
}

void TDocumentEntry::setCaption() {
    const QString caption = periodCaptionText();
    setWindowTitle(caption);
    periodCaption->setText(caption);
}

void TDocumentEntry::newEntry() {
    // Dropped first, so that the reset fills the accounts for currency 0 and hides the address.
    // The reset also enables the partner code, which could not take the focus while disabled.
    dropPartner();
    resetDocument();
    partnerCode->setFocus();
}

void TDocumentEntry::afterSave() {
    setCaption();
    newEntry();
}

void TDocumentEntry::changePeriod() {
    const int period = askPeriod(postingPeriod(), m_periods);
    // A negative answer leaves the posting period as it was.
    if (period < 0)
        return;
    setPostingPeriod(period);
    setCaption();
}

void TDocumentEntry::MailClick() {
    if (m_partner)
        mailTo(m_partner->email);
}

Refusal TDocumentEntry::refusal(int line, const QString& text, QWidget* focus, int row) {
    // A line of 0 or more selects the message and `text` is ignored; a negative line uses `text`.
    // The row is kept only when the focus goes to the grid, otherwise it is -1.
    Refusal r{line >= 0 ? message(line) : text, focus, focus == lines ? row : -1};
    // A disabled control cannot take the focus, so the partner box is enabled before the refusal
    // sends the user there.
    if (focus == partnerCode) {
        partnerCode->setEnabled(true);
        partnerListButton->setEnabled(true);
    }
    return r;
}

bool TDocumentEntry::cashWithoutMemo(int line) {
    // The question is reached only for a cash document with a blank memo. True means the user
    // answered yes and now has the focus in the memo.
    if (!cashDocument->isChecked() || !comments->toPlainText().trimmed().isEmpty() ||
        !askYesNo(message(line), this))
        return false;
    comments->setFocus();
    return true;
}

bool TDocumentEntry::eventFilter(QObject* watched, QEvent* event) {
    // Nothing is typed before a partner is chosen or the cash box is ticked.
    if (event->type() == QEvent::FocusIn && isActivated() && !m_filling &&
        !cashDocument->isChecked() && !mayLeavePartner() && watched != partnerCode) {
        // Queued because the focus change is still under way here; the partner code takes the
        // focus once this event is done. Returning false lets the watched control handle its own
        // FocusIn normally.
        QMetaObject::invokeMethod(partnerCode, qOverload<>(&QWidget::setFocus),
                                  Qt::QueuedConnection);
        return false;
    }
    return TfrmVeltMain::eventFilter(watched, event);
}

} // namespace orvel
