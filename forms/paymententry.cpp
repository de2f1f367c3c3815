/*
 * Builds the controls shared by payment entry screens, lays them out and supplies the steps of a
 * save. The constructor makes the widgets from the parts table, and layOut must be called
 * afterwards to place them on the page. Whether a partner is shown is kept in one flag, set by
 * showPartnerTexts, which both readyToSave and check read. The save steps rely on the subclass:
 * check ends in checkPayment, confirm works from what questions returns, and afterSave clears the
 * way for the next payment through newEntry.
 */
#include "forms/paymententry.h"

#include "forms/perioddialogs.h"
#include "forms/widgets.h"
#include "foundation/linksection.h"
#include "platform/messages.h"
#include "platform/texts.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel {

TPaymentEntry::TPaymentEntry(const QString& code, const PaymentEntryParts& parts,
                             const EntryButtons& buttons, QWidget* parent)
    : TEntryScreen(code, buttons, parent), m_parts(parts) {
    setWindowTitle(QString::fromUtf8(parts.title));
    // The order must match PaymentEntryParts::captions, since texts are paired with labels by
    // index alone: entry 0 is the partner's caption, entry 7 the period's.
    QLabel** captions[] = {&partnerCaption, &dateCaption,    &referenceCaption, &memoCaption,
                           &totalsCaption,  &balanceCaption, &invoicesCaption,  &periodCaption};
    for (size_t i = 0; i < parts.captions.size(); ++i)
        *captions[i] = namedLabel(parts.captions[i].name, parts.captions[i].text);
    const PaymentEntryParts::Names& n = parts.names;
    partnerName = namedLabel(n.name, "");
    partnerAddress = namedLabel(n.address, "");
    partnerCity = namedLabel(n.city, "");
    partnerBalance = parts.sizes.balanceWidth > 0 ? amountLabel(n.balance, parts.sizes.balanceWidth)
                                                  : namedLabel(n.balance, "");
    debitTotal = amountLabel(n.totalDebit, parts.sizes.amountWidth);
    creditTotal = amountLabel(n.totalCredit, parts.sizes.amountWidth);
    // The partner box picks through the list the screen sets (setPartnerPick).
    const PartnerBox box = makePartnerBox(n.partnerBox, n.partnerList, parts.partnerListHint, {});
    partnerCode = box.code;
    partnerListButton = box.list;
    notPartner = withObjectName(new QCheckBox(QString::fromUtf8(parts.notPartnerText), central()),
                                n.notPartner);
    paymentDate = dateBox("TransDate");
    reference = textBox(n.reference, 10);
    comments = memoBox(n.memo, parts.sizes.memoHeight);
    periodButton = makePeriodButton("SpeedButton4");
    invoices = withObjectName(new PaymentGrid(central()), "DBGrid1");
    // Leaving the partner box accepts the code typed, as a pick does.
    connect(partnerCode, &QLineEdit::editingFinished, this,
            [this] { runGuarded([this] { partnerChosen(); }); });
}

QGridLayout* TPaymentEntry::layOut(std::initializer_list<std::pair<QWidget*, QWidget*>> ownRows,
                                   int periodRow, bool periodLeft) {
    auto* top = new QGridLayout;
    auto* code = new QHBoxLayout;
    code->addWidget(partnerCode);
    code->addWidget(partnerListButton);
    code->addWidget(notPartner);
    code->addStretch();
    top->addWidget(partnerCaption, 0, 0);
    top->addLayout(code, 0, 1);
    top->addWidget(partnerName, 1, 1);
    top->addWidget(partnerAddress, 2, 1);
    top->addWidget(partnerCity, 3, 1);
    auto* balance = new QHBoxLayout;
    balance->addWidget(balanceCaption);
    balance->addWidget(partnerBalance);
    balance->addStretch();
    top->addLayout(balance, 4, 1);
    addRows(top, 0, 2, {{dateCaption, paymentDate}, {referenceCaption, reference}});
    // The date and reference fill rows 0 and 1 of the right side, so own rows begin at 2; with two
    // of them, rows 2 and 3 are taken and the period belongs on row 4 or lower.
    addRows(top, 2, 2, ownRows);
    auto* period = new QHBoxLayout;
    period->addWidget(periodCaption);
    period->addWidget(periodButton);
    if (periodLeft)
        period->addStretch();
    top->addLayout(period, periodRow, 2, 1, 2);
    top->setColumnStretch(1, 1);
    page()->addLayout(top);
    page()->addWidget(memoCaption);
    page()->addWidget(comments);
    page()->addWidget(invoicesCaption);
    page()->addWidget(invoices, 1);
    return top;
}

void TPaymentEntry::showPeriodChoice(bool shown, const QDate& firstDate, const QDate& lastDate) {
    periodButton->setVisible(shown);
    periodCaption->setVisible(shown);
    // The range is widened by a year at both ends: 2024-01-01 to 2024-12-31 accepts 2023-01-01 to
    // 2025-12-31. An invalid first date leaves the box's range as it was.
    if (firstDate.isValid())
        paymentDate->setDateRange(firstDate.addYears(-1), lastDate.addYears(1));
    setCaption();
}

void TPaymentEntry::showPartnerTexts(bool shown, const std::array<QString, 4>& texts) {
    m_partnerShown = shown;
    // Same order as the texts showPartner passes. With no partner these are four empty strings, so
    // the name label is emptied but stays visible while the others are hidden.
    QLabel* const labels[] = {partnerName, partnerAddress, partnerCity, partnerBalance};
    for (size_t i = 0; i < texts.size(); ++i)
        labels[i]->setText(texts[i]);
    for (QWidget* w : std::initializer_list<QWidget*>{partnerAddress, partnerCity, partnerBalance,
                                                      balanceCaption})
        w->setVisible(shown);
}

bool TPaymentEntry::readyToSave() {
    // Nothing to save before a partner is chosen or the not-a-partner box ticked.
    return m_partnerShown || notPartner->isChecked();
}

std::optional<Refusal> TPaymentEntry::check() {
    if (reference->text().trimmed().isEmpty())
        return Refusal{message(m_parts.lines.noReference), reference};
    // Asked only without a partner and with a blank memo. Answering yes stops the save with a
    // refusal that has no text and points at the memo; answering no goes on to the screen's own
    // checks.
    if (!m_partnerShown && comments->toPlainText().trimmed().isEmpty() &&
        askYesNo(message(m_parts.lines.noMemo), this))
        return Refusal{QString(), comments};
    return checkPayment();
}

bool TPaymentEntry::confirm() {
    PaymentQuestions q = questions();
    // A negative line means there is no date question.
    if (q.dateLine >= 0 && !confirmDate(message(q.dateLine), q.dateRefused, paymentDate))
        return false;
    // Emptied before the dialog fills it, so lines confirmed for an earlier payment cannot mix
    // with this one's.
    m_taxes.clear();
    if (!TaxLinesDialog::confirm(MainLink.language, this, q.company, q.vat, q.taxes,
                                 message(m_parts.lines.taxMismatch), m_parts.exec, m_taxes))
        return false;
    // Called on every save that gets this far, so the screen must set asksTaxPayment. The answer
    // goes through the pointer into the screen's data, which stays untouched when the question is
    // not asked.
    if (q.asksTaxPayment(!m_taxes.empty()))
        *q.taxPayment = askYesNo(message(m_parts.lines.taxPayment), this);
    return true;
}

void TPaymentEntry::afterSave() {
    // The reference is read here, before newEntry starts the next payment.
    showInformation(msg(m_parts.postedText).arg(reference->text().trimmed()), this);
    setCaption();
    newEntry();
}

} // namespace orvel
