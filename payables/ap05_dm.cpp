/*
 * Holds the supplier, its open invoices and the payments typed on them from start() until clear()
 * or a successful post(), and turns them into distribution amounts and a finished Disbursement.
 * The sup, cap and ctrl tables are read over the company connection, while checking, date warnings
 * and posting go to the DisbursementPosting. readSettings must have run before startingAccounts,
 * which uses the defaults it loads. Rows in setPayment are positions in the list start() built, so
 * that list keeps its order while payments are typed.
 */
#include "payables/ap05_dm.h"

#include "foundation/periods.h"
#include "foundation/rowcolumns.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

namespace orvel::payables {

std::vector<DisbursementInvoice> openInvoicesOf(Connection& company, const QString& supplier) {
    std::vector<DisbursementInvoice> list;
    // Maps an invoice number to its position in the list. A position stays right when push_back
    // moves the elements, which a pointer would not. Rows of 100.00 and -30.00 on invoice A give
    // one entry of 70.00, while a discount row on A gets an entry beside it.
    QHash<QString, size_t> byInvoice;
    QSqlQuery q = company.exec(
        QStringLiteral("SELECT Cap_invoice, Cap_type, Cap_date, Cap_du_date, Cap_amount "
                       "FROM cap WHERE Cap_supplier = ? ORDER BY Cap_seq"),
        {supplier});
    while (q.next()) {
        const QString invoice = q.value(0).toString();
        const bool discount = q.value(1).toString().trimmed() == QLatin1String(CapType::Discount);
        const Currency amount = Currency::fromVariant(q.value(4));
        if (!discount) {
            const auto found = byInvoice.constFind(invoice);
            if (found != byInvoice.constEnd()) {
                list[*found].amount += amount;
                continue;
            }
            // The size is taken before the push_back below, so it is the position the new entry
            // will get. Discount rows are not entered here, so later rows of the same invoice
            // cannot be added to a discount.
            byInvoice.insert(invoice, list.size());
        }
        DisbursementInvoice entry;
        entry.invoice = invoice;
        if (discount)
            entry.type = QString::fromLatin1(CapType::Discount);
        entry.date = dateOf(q.value(2));
        entry.dueDate = dateOf(q.value(3));
        entry.amount = amount;
        list.push_back(entry);
    }
    return list;
}

Tap05_dm::Tap05_dm(const QString& companyConnection, RecordLocks& locks, int session, QString user,
                   int language, QObject* parent)
    : DocumentDataModule(companyConnection, session, parent), m_locks(locks),
      m_user(std::move(user)), m_language(language),
      m_posting(std::make_unique<DisbursementPosting>(m_connection, m_locks, m_user, language)) {}

void Tap05_dm::readSettings() {
    m_posting->readSettings();
    // Cleared first, so that without a ctrl row all eight defaults are 0, which startingAccounts
    // skips.
    m_defaults = {};
    QSqlQuery q = m_connection.exec(QStringLiteral(
        "SELECT Ctrl_ap_disb_accnt1, Ctrl_ap_disb_accnt2, Ctrl_ap_disb_accnt3, "
        "Ctrl_ap_disb_accnt4, Ctrl_ap_disb_accnt5, Ctrl_ap_disb_accnt6, Ctrl_ap_disb_accnt7, "
        "Ctrl_ap_disb_accnt8 FROM ctrl ORDER BY Ctrl_record_no"));
    if (q.next())
        for (int i = 0; i < 8; ++i)
            m_defaults[size_t(i)] = q.value(i).toInt();
    q.finish();
}

// Replacing the object would lose the posting period the user chose, so it is read from the old
// posting and set on the new one. The new posting has not read its settings; readSettings does
// that.
void Tap05_dm::closing() {
    // The posting's prepared statements go before their connection does.
    const int period = m_posting->postingPeriod();
    m_posting = std::make_unique<DisbursementPosting>(m_connection, m_locks, m_user, m_language);
    m_posting->setPostingPeriod(period);
}

int Tap05_dm::monthNumber() {
    return ledger::monthOfScreenPeriod(m_connection, settings(), m_posting->postingPeriod());
}

// Finds inactive suppliers too and only flags them, which leaves the decision to the caller. The
// code returned is the stored one, not the typed text. Null numbers read as 0: home currency, no
// bank account, active.
std::optional<DisbursementSupplier> Tap05_dm::findSupplier(const QString& code) {
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT Sup_code, Sup_name, Sup_adr1, Sup_city, Sup_email, "
                       "Sup_current_bal, Sup_currency, Sup_bank_account, Sup_inactive "
                       "FROM sup WHERE Sup_code = ?"),
        {code.trimmed()});
    if (!q.next())
        return std::nullopt;
    DisbursementSupplier s;
    readColumns(q, 0, s.code, s.name, s.address1, s.city, s.email);
    s.balance = Currency::fromVariant(q.value(5));
    s.currency = q.value(6).toInt();
    s.bankAccount = q.value(7).toInt();
    s.inactive = q.value(8).toInt() != 0;
    return s;
}

std::optional<ledger::AccountInfo> Tap05_dm::account(int number) {
    return ledger::lookUpAccount(m_connection, number);
}

// Rebuilds the invoice list even for the same supplier, so payments typed before are dropped.
void Tap05_dm::start(const std::optional<DisbursementSupplier>& supplier) {
    m_supplier = supplier;
    m_invoices = supplier ? openInvoicesOf(m_connection, supplier->code)
                          : std::vector<DisbursementInvoice>{};
}

void Tap05_dm::clear() {
    m_supplier.reset();
    m_invoices.clear();
}

// The payables account goes in first because the loop compares the defaults with front(). With
// payables account 2100, defaults 5100, 2100 and 0, and bank 1010, the result is 1010, 2100, 5100.
// A bank account that is already listed stays where it is. The bank is inserted before the cut to
// DisbursementLines, so a cut takes accounts from the end.
std::vector<int> Tap05_dm::startingAccounts() {
    std::vector<int> accounts{m_posting->payableAccount(m_supplier ? m_supplier->currency : 0)};
    for (int number : m_defaults)
        if (number != 0 && number != accounts.front() && account(number))
            accounts.push_back(number);
    const int bank = m_supplier ? m_supplier->bankAccount : 0;
    if (bank != 0 && std::find(accounts.begin(), accounts.end(), bank) == accounts.end())
        accounts.insert(accounts.begin(), bank);
    if (accounts.size() > size_t(DisbursementLines))
        accounts.resize(size_t(DisbursementLines));
    return accounts;
}

// A row outside the list is ignored. Rounding here means that paymentTotal, and the lines derived
// from it, add up amounts in whole cents.
void Tap05_dm::setPayment(int row, Currency payment) {
    if (row >= 0 && row < int(m_invoices.size()))
        m_invoices[size_t(row)].payment = payment.roundedToCents();
}

Currency Tap05_dm::paymentTotal() const {
    Currency total;
    for (const DisbursementInvoice& invoice : m_invoices)
        total += invoice.payment;
    return total;
}

std::vector<FollowedLine>
Tap05_dm::followPayments(const std::vector<DistributionRow>& lines) const {
    // A total of 150.00 debits the payables line and credits the bank line with 150.00; a total of
    // -40.00 credits payables and debits the bank with 40.00. A total of zero still returns both
    // lines, with zero amounts, so taking back the last payment empties them. The lines passed in
    // are not changed; the caller applies the result.
    const Currency total = paymentTotal();
    const bool positive = total > Currency();
    const Currency side = positive ? total : -total;
    std::vector<FollowedLine> moved;
    const auto payable = std::find_if(lines.begin(), lines.end(), [&](const DistributionRow& l) {
        return m_posting->isPayableAccount(l.account);
    });
    if (payable != lines.end())
        moved.push_back({int(payable - lines.begin()), positive ? side : Currency(),
                         positive ? Currency() : side});
    // The supplier's own bank account is looked for on every line before another bank account is
    // accepted, so a different bank line higher up does not win. The test for 0 keeps an empty
    // line, whose account is also 0, from matching a supplier without a bank account.
    const int supplierBank = m_supplier ? m_supplier->bankAccount : 0;
    auto bank = std::find_if(lines.begin(), lines.end(), [&](const DistributionRow& l) {
        return supplierBank != 0 && l.account == supplierBank;
    });
    if (bank == lines.end())
        bank = std::find_if(lines.begin(), lines.end(), [&](const DistributionRow& l) {
            return m_posting->isBankAccount(l.account);
        });
    if (bank != lines.end())
        moved.push_back({int(bank - lines.begin()), positive ? Currency() : side,
                         positive ? side : Currency()});
    return moved;
}

// The supplier and invoices come from this module and replace whatever the caller put in those
// fields. Empty lines between used ones stay, so the remaining positions still match the rows
// passed in.
Disbursement Tap05_dm::disbursement(const Disbursement& fields) const {
    Disbursement d = fields;
    d.notToSupplier = !m_supplier;
    d.supplier = m_supplier ? m_supplier->code : QString();
    d.invoices = m_invoices;
    // Lines past the last one with an account or an amount are not part of it.
    while (!d.lines.empty() && d.lines.back().account == 0 && !d.lines.back().hasAmount())
        d.lines.pop_back();
    return d;
}

ledger::DateWarning Tap05_dm::dateWarning(const Disbursement& disbursement, const QDate& today) {
    return m_posting->dateWarning(disbursement, monthNumber(), today);
}

bool Tap05_dm::asksTaxPayment(const Disbursement& disbursement, bool hasTaxLines) const {
    return m_posting->taxSystem() == 0 ? m_posting->touchesTaxAccount(disbursement) : hasTaxLines;
}

std::optional<Ap05Refusal> Tap05_dm::check(const Disbursement& disbursement) {
    return m_posting->check(disbursement);
}

std::optional<Ap05Refusal> Tap05_dm::post(const Disbursement& disbursement,
                                          const std::vector<TaxWorkRow>& taxRows) {
    if (std::optional<Ap05Refusal> refusal = m_posting->post(disbursement, taxRows))
        return refusal;
    clear();
    return std::nullopt;
}

} // namespace orvel::payables
