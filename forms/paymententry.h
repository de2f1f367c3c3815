#pragma once

#include "forms/entryscreen.h"
#include "forms/paymentgrid.h"
#include "foundation/taxlines.h"

#include <QDate>
#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QCheckBox;
class QDialog;

namespace orvel {

class Connection;

// What a payment entry screen (cash receipts, disbursements) is made of besides its own
// controls: the object names of its controls (its text table's names) with their English
// texts, and the message lines its checks tell.
struct PaymentEntryParts {
    struct Caption {
        const char *name, *text;
    };
    // The captions of the partner, date, reference, memo, totals, balance, invoices and period.
    std::array<Caption, 8> captions;
    // The object names of the partner box and its list, the not-a-partner box, the partner's
    // name, address, city and balance, the reference, the memo and the debit and credit totals.
    struct Names {
        const char *partnerBox, *partnerList, *notPartner, *name, *address, *city, *balance,
            *reference, *memo, *totalDebit, *totalCredit;
    } names;
    // The window's title before the caption, the partner list's hint and the not-a-partner
    // box's text.
    const char *title, *partnerListHint, *notPartnerText;
    // The memo's height, the totals' least width and the balance's (0: a plain label).
    struct Sizes {
        int memoHeight, amountWidth, balanceWidth;
    } sizes;
    // The message lines of a missing reference, a missing memo (asked), a tax total other than
    // the expected, the tax payment question; the text id of "posted" (the reference in %1).
    struct Lines {
        int noReference, noMemo, taxMismatch, taxPayment;
    } lines;
    const char* postedText;
    // How a dialog is shown modally (the shell's execModal).
    int (*exec)(QDialog&);
};

// What a save asks about a payment, as the screen's data module gives it: the tax lines, where
// the answer to the tax payment question goes and whether it is asked (`hasTaxLines` once the
// lines are confirmed), the date question (its message line, below 0 for none, and whether it
// refuses).
struct PaymentQuestions {
    Connection& company;
    VatWorkTable& vat;
    TaxWork taxes;
    bool* taxPayment;
    std::function<bool(bool hasTaxLines)> asksTaxPayment;
    int dateLine = -1;
    bool dateRefused = false;
};

// The layer of the payment entry screens on the entry base: one payment from a partner (client
// or supplier) with its open invoices, or not from a partner. It makes and lays out the shared
// controls, shows the partner (name, address, balance), shows the period choice on activation,
// and runs the save: a missing reference refused, a payment not from a partner without a memo
// asked, the screen's own checks, the date question, the tax lines, the tax payment question,
// the save, "posted" told and a new entry. The screen gives its data through the hooks below.
class TPaymentEntry : public TEntryScreen {
    Q_OBJECT
public:
    QString message(int line) const { return memoLine(line); }

    QLineEdit* partnerCode;
    QToolButton *partnerListButton, *periodButton;
    QCheckBox* notPartner;
    QDateEdit* paymentDate;
    QLineEdit* reference;
    QPlainTextEdit* comments;
    PaymentGrid* invoices;
    QLabel *partnerCaption, *dateCaption, *referenceCaption, *memoCaption, *totalsCaption,
        *balanceCaption, *invoicesCaption, *periodCaption;
    QLabel *partnerName, *partnerAddress, *partnerCity, *partnerBalance;
    QLabel *debitTotal, *creditTotal;

protected:
    TPaymentEntry(const QString& code, const PaymentEntryParts& parts, const EntryButtons& buttons,
                  QWidget* parent);

    // Lays out the partner block with the date, the reference and the screen's `ownRows` on
    // its right, the period caption on `periodRow` (`periodLeft`: packed to the left), then the
    // memo and the invoices. Returns the top grid for what the screen places there.
    QGridLayout* layOut(std::initializer_list<std::pair<QWidget*, QWidget*>> ownRows, int periodRow,
                        bool periodLeft);
    // The shared part of the first activation: the period shown only for a period type 0, the
    // dates the entry takes, the caption.
    void showPeriodChoice(bool shown, const QDate& firstDate, const QDate& lastDate);
    // The partner's name, address, city and balance (none: cleared and hidden).
    template <class Partner> void showPartner(const std::optional<Partner>& partner) {
        showPartnerTexts(partner.has_value(),
                         partner ? std::array{partner->name, partner->address1, partner->city,
                                              partner->balance.toString(2)}
                                 : std::array<QString, 4>{});
    }

    bool readyToSave() override;
    std::optional<Refusal> check() override;
    bool confirm() override;
    void afterSave() override;

    // Hooks: the screen's own checks (the payment read from the page); the questions of the
    // payment checked; the caption.
    virtual std::optional<Refusal> checkPayment() = 0;
    virtual PaymentQuestions questions() = 0;
    virtual void setCaption() = 0;

    // The tax lines confirmed by the last save.
    std::vector<TaxWorkRow> m_taxes;

private:
    void showPartnerTexts(bool shown, const std::array<QString, 4>& texts);

    PaymentEntryParts m_parts;
    bool m_partnerShown = false;
};

} // namespace orvel
