/*
 * Reads, builds, checks and stores the cheques of the cheque list: a header row in apchqh, invoice
 * lines in apchqd and tax rows in apchVAT. A cheque usually starts in newCheque or readAll, is
 * changed by setSupplier and applyPicker, then goes through check, which recomputes its amount,
 * distribution and words, and last through save. The methods share the company connection and the
 * settings loaded by readSettings, which has to run before new cheques, payables accounts, amount
 * words or tax work are asked for. Reading and writing rely on one column order, so both sides
 * must change together.
 */
#include "payables/cheques.h"

#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "foundation/periods.h"
#include "foundation/rowcolumns.h"
#include "payables/openitems.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QSqlQuery>
#include <algorithm>

namespace orvel::payables {

namespace {

// This order is a contract with chequeHeaderValues, which binds by position, and with readAll,
// which reads by index: 0 to 10 the identity and payee, 11 the amount, 12 to 21 the accounts, 22
// to 31 the distribution, 32 the words, 33 the tax mark, 34 to 41 the date digits.
const QString HeaderColumns = QStringLiteral(
    "Apchqh_seq, Apchqh_fou, Apchqh_date_imp, Apchqh_nom, Apchqh_adr1, Apchqh_adr2, "
    "Apchqh_city, Apchqh_code_postal, Apchqh_prov, Apchqh_country, Apchqh_cheque, "
    "Apchqh_Montant, Apchqh_accnt1, Apchqh_accnt2, Apchqh_accnt3, Apchqh_accnt4, "
    "Apchqh_accnt5, Apchqh_accnt6, Apchqh_accnt7, Apchqh_accnt8, Apchqh_accnt9, "
    "Apchqh_accnt10, Apchqh_dist1, Apchqh_dist2, Apchqh_dist3, Apchqh_dist4, Apchqh_dist5, "
    "Apchqh_dist6, Apchqh_dist7, Apchqh_dist8, Apchqh_dist9, Apchqh_dist10, Apchqh_desc, "
    "Apchqh_TaxPayment, Apchqh_Day1, Apchqh_Day2, Apchqh_Month1, Apchqh_Month2, "
    "Apchqh_Year1, Apchqh_Year2, Apchqh_Year3, Apchqh_Year4");
// 12 leading columns, 10 accounts, 10 amounts, the words, the tax mark and 8 date digits make 42.
// It must follow any change to HeaderColumns, or the insert gets the wrong number of marks.
constexpr int HeaderColumnCount = 42;

QString placeholders(int n) {
    QStringList marks;
    for (int i = 0; i < n; ++i)
        marks << QStringLiteral("?");
    return marks.join(QLatin1Char(','));
}

// A NULL amount in the database counts as zero instead of going through the conversion.
Currency moneyOf(const QVariant& v) {
    return v.isNull() ? Currency() : Currency::fromVariant(v);
}

} // namespace

QString chequeHeaderInsert() {
    return QStringLiteral("INSERT INTO apchqh (%1) VALUES (%2)")
        .arg(HeaderColumns, placeholders(HeaderColumnCount));
}

// Values in the order of HeaderColumns. The date is written twice, as a date and as eight separate
// digits, and both come from `c.date`, so they cannot disagree.
QVariantList chequeHeaderValues(const Cheque& c) {
    QVariantList v{c.seq,      c.supplier, c.date,   c.name,
                   c.address1, c.address2, c.city,   c.postalCode,
                   c.province, c.country,  c.number, QVariant::fromValue(c.amount)};
    for (int a : c.accounts)
        v << a;
    for (Currency d : c.distribution)
        v << QVariant::fromValue(d);
    v << c.words << (c.taxPayment ? 1 : 0);
    for (const QString& digit : chequeDateDigits(c.date).digits)
        v << digit;
    return v;
}

// The insert without its source of rows; whatever is appended must supply the eight columns in
// this order. Built once, on first use.
const QString& chequeLineInto() {
    static const QString sql =
        QStringLiteral("INSERT INTO apchqd (Apchqd_seq, Apchqd_fou, Apchqd_invoice, Apchqd_date, "
                       "Apchqd_du_date, Apchqd_montant, Apchqd_esc, Apchqd_payment)");
    return sql;
}

const QString& chequeLineInsert() {
    static const QString sql = chequeLineInto() + QStringLiteral(" VALUES (?,?,?,?,?,?,?,?)");
    return sql;
}

// The payment is stored beside the amount and discount, but readAll does not read it back: a
// loaded line works it out again through payment().
QVariantList chequeLineValues(int seq, const QString& supplier, const ChequeLine& l) {
    return {seq,
            supplier,
            l.invoice,
            l.date,
            l.dueDate,
            QVariant::fromValue(l.amount),
            QVariant::fromValue(l.discount),
            QVariant::fromValue(l.payment())};
}

// Splits a date into day, month and year digits: 7 March 2024 becomes "07032024", so digits 0 and
// 1 are the day, 2 and 3 the month, 4 to 7 the year. An invalid date returns the digits as they
// are by default.
ChequeDateDigits chequeDateDigits(const QDate& date) {
    ChequeDateDigits out;
    if (!date.isValid())
        return out;
    // The year is padded to four characters so that the loop below finds eight digits.
    const QString text = date.toString(QStringLiteral("ddMM")) +
                         QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    for (int i = 0; i < 8; ++i)
        out.digits[i] = text.mid(i, 1);
    return out;
}

Currency Cheque::linesPayment() const {
    Currency sum;
    for (const ChequeLine& l : lines)
        sum += l.payment();
    return sum;
}

Currency Cheque::linesAmount() const {
    Currency sum;
    for (const ChequeLine& l : lines)
        sum += l.amount;
    return sum;
}

void fixDistribution(Cheque& cheque) {
    cheque.distribution.fill(Currency());
    const int amountLine = cheque.supplier.isEmpty() ? 3 : 0;
    for (const ChequeLine& l : cheque.lines) {
        cheque.distribution[amountLine] += l.amount;
        cheque.distribution[1] -= l.payment();
        cheque.distribution[2] -= l.discount;
    }
}

// The bank accounts a cheque can be drawn on, from the first control record. A slot with no
// account, or whose account is not in the chart, is skipped, so the position in the result is not
// the slot: use the `slot` member.
std::vector<ChequeBank> chequeBanks(Connection& company) {
    QSqlQuery q = company.exec(QStringLiteral(
        "SELECT Ctrl_bank_accnt1, Ctrl_bank_accnt2, Ctrl_bank_accnt3, Ctrl_bank_accnt4, "
        "Ctrl_bank_accnt5, Ctrl_ap_chqno1, Ctrl_ap_chqno2, Ctrl_ap_chqno3, Ctrl_ap_chqno4, "
        "Ctrl_ap_chqno5 FROM ctrl ORDER BY Ctrl_record_no"));
    std::vector<ChequeBank> out;
    if (!q.next())
        return out;
    for (int slot = 0; slot < 5; ++slot) {
        const int account = q.value(slot).toInt();
        if (account == 0)
            continue;
        QSqlQuery g = company.exec(
            QStringLiteral("SELECT Glm_description FROM glm WHERE Glm_account = ?"), {account});
        if (!g.next())
            continue;
        // The second group of five columns holds the cheque numbers, hence 5 + slot.
        out.push_back({slot, account, g.value(0).toString(), q.value(5 + slot).toInt()});
    }
    return out;
}

// Reads the first control record by position: 0 to 4 payables by currency, 5 to 9 banks, 10 to 16
// default accounts, 17 the tax system. Without a control record these keep their initial values,
// and the currency words are still read.
ChequeSettings ChequeSettings::read(Connection& company) {
    ChequeSettings s;
    QSqlQuery q = company.exec(QStringLiteral(
        "SELECT Ctrl_ap_accnt, Ctrl_ap_curr2, Ctrl_ap_curr3, Ctrl_ap_curr4, Ctrl_ap_curr5, "
        "Ctrl_bank_accnt1, Ctrl_bank_accnt2, Ctrl_bank_accnt3, Ctrl_bank_accnt4, "
        "Ctrl_bank_accnt5, Ctrl_ap_disb_accnt2, Ctrl_ap_disb_accnt3, Ctrl_ap_disb_accnt4, "
        "Ctrl_ap_disb_accnt5, Ctrl_ap_disb_accnt6, Ctrl_ap_disb_accnt7, Ctrl_ap_disb_accnt8, "
        "Ctrl_TaxSystem FROM ctrl ORDER BY Ctrl_record_no"));
    if (q.next()) {
        for (int i = 0; i < 5; ++i) {
            s.payables[i] = q.value(i).toInt();
            s.banks[i] = q.value(5 + i).toInt();
        }
        for (int i = 0; i < 7; ++i)
            s.defaults[i] = q.value(10 + i).toInt();
        s.taxSystem = q.value(17).toInt();
    }
    s.words = readCurrencyWords(company);
    return s;
}

// An index outside 0 to 4 gives 0, which stands for no account throughout this code.
int ChequeSettings::payablesOf(int currency) const {
    return currency >= 0 && currency < 5 ? payables[currency] : 0;
}

// Unused slots hold 0, so without this test account 0 would be taken for a bank or payables
// account.
bool ChequeSettings::isBankOrPayables(int account) const {
    if (account == 0)
        return false;
    return std::find(banks.begin(), banks.end(), account) != banks.end() ||
           std::find(payables.begin(), payables.end(), account) != payables.end();
}

// Identifies an invoice together with its amount, the tab keeping the two apart. pickerRows and
// applyPicker must both build their keys here, or ticks and cheque lines would stop matching.
QString chequeLineKey(const QString& invoice, Currency amount) {
    return invoice + QLatin1Char('\t') + amount.toString(2);
}

// ---- ChequeRecords

ChequeRecords::ChequeRecords(Connection& company, int language)
    : m_company(company), m_language(language) {}

// Loads the settings the other methods use from memory. Changes to the control record are not seen
// until this is called again.
void ChequeRecords::readSettings() {
    m_settings = ChequeSettings::read(m_company);
}

QList<int> ChequeRecords::sequences() {
    QSqlQuery q =
        m_company.exec(QStringLiteral("SELECT Apchqh_seq FROM apchqh ORDER BY Apchqh_seq"));
    QList<int> out;
    while (q.next())
        out << q.value(0).toInt();
    return out;
}

// Reads with the dialect's row-lock clause. The hold lasts as long as the transaction it is taken
// in, so the caller should already have one open.
std::optional<Cheque> ChequeRecords::loadHeld(int seq) {
    return read(seq, m_company.dialect().forUpdate());
}

std::optional<Cheque> ChequeRecords::load(int seq) {
    return read(seq, QString());
}

std::vector<Cheque> ChequeRecords::loadAll(const QList<int>& seqs) {
    return readAll(seqs, QString());
}

std::vector<Cheque> ChequeRecords::loadHeldAll(const QList<int>& seqs) {
    return readAll(seqs, m_company.dialect().forUpdate());
}

// Goes through readAll so that one cheque and a batch are read by the same code; a number not in
// the list gives nothing.
std::optional<Cheque> ChequeRecords::read(int seq, const QString& hold) {
    std::vector<Cheque> found = readAll({seq}, hold);
    if (found.empty())
        return std::nullopt;
    return std::move(found.front());
}

namespace {

// "?, ?, ?" for `n` values.
QString marksOf(qsizetype n) {
    // Starts from one mark, so `n` must be at least 1; the batch loops ensure it by stopping when
    // no number is left.
    QString marks = QStringLiteral("?");
    for (qsizetype k = 1; k < n; ++k)
        marks += QStringLiteral(", ?");
    return marks;
}

// Cheques read or removed together: a few texts to keep prepared, far below either engine's
// limit of bound values.
constexpr qsizetype ChequesPerStatement = 100;

} // namespace

// Returns the cheques found in ascending number order. Repeated numbers are read once and missing
// ones are left out without notice, so the result cannot be matched to `sequences` by position;
// match on `seq`.
std::vector<Cheque> ChequeRecords::readAll(const QList<int>& sequences, const QString& hold) {
    // Held (with `hold`) in the order of the numbers, several cheques a statement, then their
    // lines.
    QList<int> seqs = sequences;
    // A fixed order also makes two sessions that hold overlapping cheques wait for one another in
    // turn instead of each blocking the other. The removal of duplicates below needs it too, since
    // std::unique drops only adjacent equals.
    std::sort(seqs.begin(), seqs.end());
    seqs.erase(std::unique(seqs.begin(), seqs.end()), seqs.end());
    std::vector<Cheque> cheques;
    // Sequence number to index in `cheques`. Indexes are kept rather than pointers because the
    // vector moves its elements as it grows.
    QHash<int, size_t> place;
    // 250 numbers are read as batches of 100, 100 and 50, so at most two statement texts are
    // prepared for the headers and two for the lines.
    for (qsizetype from = 0; from < seqs.size(); from += ChequesPerStatement) {
        const qsizetype n = std::min(ChequesPerStatement, seqs.size() - from);
        const QVariantList keys(seqs.begin() + from, seqs.begin() + from + n);
        // Kept prepared: the cheque run reads every cheque again while it posts.
        QSqlQuery& q = m_company.queryPrepared(
            QStringLiteral("SELECT %1 FROM apchqh WHERE Apchqh_seq IN (%2) ORDER BY Apchqh_seq")
                    .arg(HeaderColumns, marksOf(n)) +
                hold,
            keys);
        while (q.next()) {
            Cheque c;
            readColumns(q, 0, c.seq, c.supplier, c.date, c.name, c.address1, c.address2, c.city,
                        c.postalCode, c.province, c.country, c.number);
            // The fixed offsets follow HeaderColumns. The date digits from 34 on are not read,
            // being derived from the date when written.
            c.amount = moneyOf(q.value(11));
            for (int i = 0; i < ChequeDistributionLines; ++i) {
                c.accounts[i] = q.value(12 + i).toInt();
                c.distribution[i] = moneyOf(q.value(22 + i));
            }
            c.words = q.value(32).toString();
            c.taxPayment = q.value(33).toInt() != 0;
            // Must come before the push_back: the current size is the index this cheque is about
            // to get, and `c` is moved from afterwards.
            place.insert(c.seq, cheques.size());
            cheques.push_back(std::move(c));
        }
        // The statement is kept for reuse, so its result set is closed before the lines are read.
        q.finish();
        // Apchqd_inc is not among the inserted columns and is left to the database; ordering by it
        // keeps a cheque's lines in a steady order.
        QSqlQuery& l = m_company.queryPrepared(
            QStringLiteral("SELECT Apchqd_seq, Apchqd_invoice, Apchqd_date, Apchqd_du_date, "
                           "Apchqd_montant, Apchqd_esc FROM apchqd WHERE Apchqd_seq IN (%1) "
                           "ORDER BY Apchqd_seq, Apchqd_inc")
                .arg(marksOf(n)),
            keys);
        while (l.next()) {
            const auto found = place.constFind(l.value(0).toInt());
            // A line whose header was not read in this call is ignored.
            if (found != place.constEnd())
                cheques[*found].lines.push_back({l.value(1).toString(), l.value(2).toDate(),
                                                 l.value(3).toDate(), moneyOf(l.value(4)),
                                                 moneyOf(l.value(5))});
        }
        l.finish();
    }
    return cheques;
}

// Builds a cheque in memory and reserves nothing: the number is one above the highest (1 for an
// empty list) and save checks it again. The bank line takes the first usable bank account.
Cheque ChequeRecords::newCheque(const QDate& today) {
    Cheque c;
    c.seq = m_company.scalar(QStringLiteral("SELECT MAX(Apchqh_seq) FROM apchqh")).toInt() + 1;
    const std::vector<ChequeBank> banks = chequeBanks(m_company);
    if (!banks.empty())
        c.accounts[1] = banks.front().account;
    for (int i = 0; i < 7; ++i)
        c.accounts[2 + i] = m_settings.defaults[i];
    c.date = today;
    return c;
}

// Must stay in step with supplierOfRow, which reads these columns by position from the start of
// the row.
const QString& ChequeRecords::supplierColumns() {
    static const QString columns = QStringLiteral(
        "Sup_code, Sup_name, Sup_adr1, Sup_adr2, Sup_city, Sup_postal_code, Sup_prov, "
        "Sup_country, Sup_currency, Sup_bank_account");
    return columns;
}

ChequeRecords::Supplier ChequeRecords::supplierOfRow(const QSqlQuery& q) {
    Supplier s;
    readColumns(q, 0, s.code, s.name, s.address1, s.address2, s.city, s.postalCode, s.province,
                s.country);
    // Keeps the currency within the five slots, since it is later used as an index into the
    // payables accounts and currency words.
    s.currency = std::clamp(q.value(8).toInt(), 0, 4);
    s.bankAccount = q.value(9).toInt();
    return s;
}

std::optional<ChequeRecords::Supplier> ChequeRecords::supplier(const QString& code) {
    if (code.isEmpty())
        return std::nullopt;
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT %1 FROM sup WHERE Sup_code = ?").arg(supplierColumns()), {code});
    if (!q.next())
        return std::nullopt;
    return supplierOfRow(q);
}

// Copies name and address only. The supplier code and the payables account are set by setSupplier,
// so choosing a payee takes both calls.
void ChequeRecords::copyPayee(Cheque& cheque, const Supplier& s) {
    cheque.name = s.name;
    cheque.address1 = s.address1;
    cheque.address2 = s.address2;
    cheque.city = s.city;
    cheque.postalCode = s.postalCode;
    cheque.province = s.province;
    cheque.country = s.country;
}

void ChequeRecords::setSupplier(Cheque& cheque, const QString& code) {
    cheque.supplier = code;
    const std::optional<Supplier> s = supplier(code);
    cheque.accounts[0] = s ? m_settings.payablesOf(s->currency) : 0;
}

// The invoice and due dates of the supplier's item for this invoice, the one with the lowest
// Cap_seq when there are several. Nothing means that the supplier has no such item, which is how
// check tests a line.
std::optional<std::pair<QDate, QDate>> ChequeRecords::openItem(const QString& supplier,
                                                               const QString& invoice) {
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT Cap_date, Cap_du_date FROM cap WHERE Cap_supplier = ? AND "
                       "Cap_invoice = ? ORDER BY Cap_seq"),
        {supplier, invoice});
    if (!q.next())
        return std::nullopt;
    return std::pair{q.value(0).toDate(), q.value(1).toDate()};
}

bool ChequeRecords::accountExists(int account) {
    return m_company
               .scalar(QStringLiteral("SELECT COUNT(*) FROM glm WHERE Glm_account = ?"), {account})
               .toInt() > 0;
}

// With a tax system set, the accounts come from the purchase tax rates; otherwise from the eleven
// tax accounts of the control record.
bool ChequeRecords::isTaxAccount(int account) {
    if (m_settings.taxSystem != 0) {
        for (const TaxRate& r : readTaxRates(m_company, TaxRepTable::Purchases))
            if (r.account == account)
                return true;
        return false;
    }
    QSqlQuery q = m_company.exec(QStringLiteral(
        "SELECT Ctrl_fed_tax_accnt, Ctrl_Pro_tax_accnt, Ctrl_pro_tax_accnt1, "
        "Ctrl_pro_tax_accnt2, Ctrl_pro_tax_accnt3, Ctrl_pro_tax_accnt4, Ctrl_pro_tax_accnt5, "
        "Ctrl_pro_tax_accnt6, Ctrl_pro_tax_accnt7, Ctrl_pro_tax_accnt8, Ctrl_pro_tax_accnt9 "
        "FROM ctrl ORDER BY Ctrl_record_no"));
    // Unused tax columns hold 0 and would otherwise match account 0.
    if (!q.next() || account == 0)
        return false;
    for (int i = 0; i < 11; ++i)
        if (q.value(i).toInt() == account)
            return true;
    return false;
}

int ChequeRecords::currencyOf(const Cheque& cheque) {
    if (!cheque.supplier.isEmpty()) {
        const std::optional<Supplier> s = supplier(cheque.supplier);
        return s ? std::clamp(s->currency, 0, 4) : 0;
    }
    for (const ChequeBank& b : chequeBanks(m_company))
        if (b.account == cheque.accounts[1])
            return b.slot;
    return 0;
}

// Returns false and leaves the old words in place when the amount cannot be put in words.
bool ChequeRecords::rebuildWords(Cheque& cheque, const NumberWords& english) {
    const int currency = currencyOf(cheque);
    AmountWordsSetting setting;
    setting.french = m_language == 2;
    setting.english = english;
    setting.currency = m_settings.words[currency];
    // Below one unit the cent word is the supplier's currency's, or the home currency's.
    setting.centsOnlyWord = m_settings.words[cheque.supplier.isEmpty() ? 0 : currency].cent;
    const std::optional<QString> words = amountInWords(cheque.amount, setting);
    if (!words)
        return false;
    cheque.words = *words;
    return true;
}

// Prepares the cheque for saving as well as checking it: blank lines go, and the amount,
// distribution and words are recomputed in place, even if a later test refuses. The first refusal
// found is returned, and its line indexes refer to the cheque as changed here. `asksTaxPayment` is
// set when a line from 2 on with an amount uses a tax account.
std::optional<ChequeRefusal> ChequeRecords::check(Cheque& cheque, bool& linesChanged,
                                                  bool& asksTaxPayment,
                                                  const NumberWords& english) {
    asksTaxPayment = false;
    // Lines without an invoice are not kept.
    std::erase_if(cheque.lines, [](const ChequeLine& l) { return l.invoice.trimmed().isEmpty(); });
    if (!cheque.supplier.isEmpty()) {
        for (size_t i = 0; i < cheque.lines.size(); ++i)
            if (!openItem(cheque.supplier, cheque.lines[i].invoice)) {
                ChequeRefusal r;
                r.messageLine = int(Ap09Line::NotAnOpenItem);
                r.chequeLine = int(i);
                return r;
            }
    }
    cheque.amount = cheque.linesPayment();
    // Recomputing only after a change of lines keeps a distribution typed by hand. With a supplier
    // the checks go straight on and the flag stays set.
    if (linesChanged) {
        fixDistribution(cheque);
        if (cheque.supplier.isEmpty()) {
            // The recomputed distribution is shown first; the next save goes on.
            linesChanged = false;
            ChequeRefusal r;
            r.silent = true;
            return r;
        }
    }
    for (int i = 2; i < ChequeDistributionLines; ++i) {
        if (cheque.distribution[i].isZero())
            continue;
        if (!accountExists(cheque.accounts[i])) {
            ChequeRefusal r;
            r.messageLine = int(Ap09Line::UnknownAccount);
            r.distributionLine = i;
            return r;
        }
        if (isTaxAccount(cheque.accounts[i]))
            asksTaxPayment = true;
    }
    // A payables amount has to belong to a supplier, because the posting moves that supplier's
    // balance by it.
    if (!cheque.distribution[0].isZero() && cheque.supplier.isEmpty()) {
        ChequeRefusal r;
        r.messageLine = int(Ap09Line::PayablesWithoutSupplier);
        r.distributionLine = 0;
        return r;
    }
    for (int i = 0; i < ChequeDistributionLines; ++i)
        if (!cheque.distribution[i].isZero() && cheque.accounts[i] == 0) {
            ChequeRefusal r;
            r.messageLine = int(Ap09Line::AmountWithoutAccount);
            r.distributionLine = i;
            return r;
        }
    // The signed amounts must cancel out: +100.00, -98.00 and -2.00 pass, while +100.00 and -98.00
    // alone leave 2.00 and are refused.
    Currency sum;
    for (Currency d : cheque.distribution)
        sum += d;
    if (!sum.isZero()) {
        ChequeRefusal r;
        r.messageLine = int(Ap09Line::Unbalanced);
        return r;
    }
    // The posting moves the supplier's balance by the payables line and its open items by the
    // lines: the two must agree.
    if (!cheque.supplier.isEmpty() && cheque.distribution[0] != cheque.linesAmount()) {
        ChequeRefusal r;
        r.text = msg("cheques.payablesNotLines", m_language)
                     .arg(cheque.distribution[0].toString(), cheque.linesAmount().toString());
        r.distributionLine = 0;
        return r;
    }
    // Comes last so that the words are made from the final amount of a cheque that passed the
    // other tests.
    if (!rebuildWords(cheque, english)) {
        ChequeRefusal r;
        r.text = msg("cheques.amountTooLarge", m_language);
        return r;
    }
    return std::nullopt;
}

// Inserts only: it neither clears older rows nor opens a transaction. save does both around it.
void ChequeRecords::writeCheque(const Cheque& cheque) {
    m_company.exec(chequeHeaderInsert(), chequeHeaderValues(cheque));
    for (const ChequeLine& l : cheque.lines)
        m_company.execPrepared(chequeLineInsert(),
                               chequeLineValues(cheque.seq, cheque.supplier, l));
}

// Replaces the stored cheque by deleting and inserting it in one transaction. A new cheque may be
// given another number, so the caller must use `cheque.seq` as it stands afterwards. Rows of
// apchVAT are not touched; writeTaxLines replaces those.
void ChequeRecords::save(Cheque& cheque, bool isNew) {
    Transaction t(m_company);
    if (isNew) {
        // Another user may have taken the number meanwhile: the next free one.
        const int highest =
            m_company.scalar(QStringLiteral("SELECT MAX(Apchqh_seq) FROM apchqh")).toInt();
        // A number above the highest is free without a second query. If this cheque was numbered 8
        // and others have since saved 8 and 9, it becomes 10; if 8 is free again, it keeps 8.
        if (cheque.seq <= highest &&
            m_company
                    .scalar(QStringLiteral("SELECT COUNT(*) FROM apchqh WHERE Apchqh_seq = ?"),
                            {cheque.seq})
                    .toInt() > 0)
            cheque.seq = highest + 1;
    } else {
        m_company.exec(QStringLiteral("DELETE FROM apchqh WHERE Apchqh_seq = ?"), {cheque.seq});
    }
    // Done for new cheques too: lines left under a reused number would otherwise show up on this
    // cheque, since readAll joins them by number alone.
    m_company.exec(QStringLiteral("DELETE FROM apchqd WHERE Apchqd_seq = ?"), {cheque.seq});
    writeCheque(cheque);
    t.commit();
}

bool ChequeRecords::remove(int seq) {
    return removeAll({seq});
}

// True when as many headers were deleted as numbers given, so a cheque already gone, or a number
// listed twice, gives false. The deletions found possible are committed all the same. An empty
// list deletes nothing and gives true.
bool ChequeRecords::removeAll(const QList<int>& seqs) {
    Transaction t(m_company);
    int removed = 0;
    for (qsizetype from = 0; from < seqs.size(); from += ChequesPerStatement) {
        const qsizetype n = std::min(ChequesPerStatement, seqs.size() - from);
        const QVariantList keys(seqs.begin() + from, seqs.begin() + from + n);
        const QString in = marksOf(n);
        // Lines and tax rows go before their header, and only the headers count towards the
        // result.
        m_company.execPrepared(
            QStringLiteral("DELETE FROM apchqd WHERE Apchqd_seq IN (%1)").arg(in), keys);
        m_company.execPrepared(
            QStringLiteral("DELETE FROM apchVAT WHERE HeaderSeq IN (%1)").arg(in), keys);
        removed += m_company.execPrepared(
            QStringLiteral("DELETE FROM apchqh WHERE Apchqh_seq IN (%1)").arg(in), keys);
    }
    t.commit();
    return removed == seqs.size();
}

TaxWork ChequeRecords::taxWork(const Cheque& cheque) {
    TaxWork work;
    if (m_settings.taxSystem == 0)
        return work;
    const std::vector<TaxRate> rates = readTaxRates(m_company, TaxRepTable::Purchases);
    Currency purchase;
    for (int i = 0; i < ChequeDistributionLines; ++i) {
        const Currency amount = cheque.distribution[i];
        const auto rate = std::find_if(rates.begin(), rates.end(), [&](const TaxRate& r) {
            return r.account == cheque.accounts[i];
        });
        // Negative amounts, such as the bank line, do not reduce the purchase total.
        if (rate == rates.end()) {
            if (amount > Currency())
                purchase += amount;
            continue;
        }
        // A zero amount makes a row only for a tax whose rate is 0; for other rates it means the
        // tax was not used. Negative tax amounts make no row.
        if (amount > Currency() || (amount.isZero() && rate->rate == 0)) {
            TaxWorkRow row;
            row.description = rate->description;
            row.rate = rate->rate;
            row.taxAmount = amount;
            row.type = 4;
            work.rows.push_back(row);
        }
    }
    // The net serves to compare with the tax rows, so without rows it is zero.
    work.expectedNet = work.rows.empty() ? Currency() : purchase;
    return work;
}

// Replaces the cheque's whole set of tax rows; an empty `rows` simply clears them.
void ChequeRecords::writeTaxLines(int seq, const std::vector<TaxWorkRow>& rows) {
    Transaction t(m_company);
    m_company.exec(QStringLiteral("DELETE FROM apchVAT WHERE HeaderSeq = ?"), {seq});
    for (const TaxWorkRow& r : rows)
        m_company.exec(
            QStringLiteral("INSERT INTO apchVAT (HeaderSeq, Description, Rate, "
                           "TaxAmount, TotalAmount, Type) VALUES (?,?,?,?,?,?)"),
            {seq, r.description, r.rate, r.taxAmount.toDouble(), r.taxTotal.toDouble(), r.type});
    t.commit();
}

std::vector<TaxWorkRow> ChequeRecords::taxLines(int seq) {
    QSqlQuery q = m_company.exec(QStringLiteral("SELECT Description, Rate, TaxAmount, "
                                                "TotalAmount, Type FROM apchVAT WHERE "
                                                "HeaderSeq = ? ORDER BY Seq"),
                                 {seq});
    std::vector<TaxWorkRow> out;
    while (q.next()) {
        TaxWorkRow r;
        r.description = q.value(0).toString();
        r.rate = q.value(1).toDouble();
        // The amounts are stored as floating-point numbers, which may come back a tiny fraction
        // off; rounding restores the exact cents.
        r.taxAmount = Currency::fromDouble(q.value(2).toDouble()).roundedToCents();
        r.taxTotal = Currency::fromDouble(q.value(3).toDouble()).roundedToCents();
        r.type = q.value(4).toInt();
        out.push_back(r);
    }
    return out;
}

// Builds one row per invoice from the supplier's items, adding up those that are not credits,
// while each credit keeps its own row. Items of 500.00 and -200.00 on one invoice show as 300.00.
// When `workTable` is named, its contents are replaced by the same rows.
std::vector<PickerRow> ChequeRecords::pickerRows(const Cheque& cheque, const QStringList& typeTexts,
                                                 const QString& workTable) {
    std::vector<PickerRow> rows;
    QSet<QString> keys;
    for (const ChequeLine& l : cheque.lines)
        keys.insert(chequeLineKey(l.invoice, l.amount));
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT Cap_invoice, Cap_ref, Cap_date, Cap_du_date, Cap_amount, "
                       "Cap_memo, Cap_type FROM cap WHERE Cap_supplier = ? ORDER BY "
                       "Cap_invoice, Cap_seq"),
        {cheque.supplier});
    while (q.next()) {
        const QString invoice = q.value(0).toString();
        const QString type = q.value(6).toString();
        const Currency amount = moneyOf(q.value(4));
        const bool credit = type == QLatin1String(CapType::Credit);
        if (!credit) {
            // The first item met, lowest Cap_seq first, gives the row its reference, dates, memo
            // and type; later ones add only their amount.
            auto row = std::find_if(rows.begin(), rows.end(), [&](const PickerRow& r) {
                return !r.credit && r.invoice == invoice;
            });
            if (row != rows.end()) {
                row->amount += amount;
                continue;
            }
        }
        PickerRow r;
        r.invoice = invoice;
        r.ref = q.value(1).toString();
        r.date = q.value(2).toDate();
        r.dueDate = q.value(3).toDate();
        r.amount = amount;
        r.memo = q.value(5).toString();
        r.type =
            type == QLatin1String(CapType::Purchase) ? QStringLiteral("2") : QStringLiteral("5");
        r.credit = credit;
        rows.push_back(r);
    }
    // An invoice that adds up to zero or less has nothing to pay and is dropped, but rows of type
    // "5", credits included, stay whatever their amount.
    std::erase_if(rows, [](const PickerRow& r) {
        return r.amount <= Currency() && r.type != QLatin1String("5");
    });
    // Ticks are set once the amounts are complete, as the key includes the amount. A cheque line
    // whose amount differs from the invoice's present total is therefore not ticked.
    for (PickerRow& r : rows)
        r.ticked = keys.contains(chequeLineKey(r.invoice, r.amount));
    if (!workTable.isEmpty()) {
        // A table name cannot be bound as a value and is put into the SQL text, so anything but a
        // plain identifier is refused before the table is emptied.
        if (!isSafeIdentifier(workTable))
            throw Error(msg("cheques.badWorkTable", m_language).arg(workTable));
        const QString& table = workTable;
        m_company.truncateTable(table);
        // The type text is the first of `typeTexts` for type "2", else the second, cut to 10
        // characters; a list too short gives an empty text.
        for (const PickerRow& r : rows)
            m_company.execPrepared(
                QStringLiteral("INSERT INTO %1 (Car_client, Car_invoice, Car_ref, Car_date, "
                               "Car_du_date, Car_amount, Car_memo, Car_Payment, Car_type, "
                               "Car_user, Car_tag) VALUES (?,?,?,?,?,?,?,0,?,?,?)")
                    .arg(table),
                {cheque.supplier, r.invoice, r.ref, r.date, r.dueDate,
                 QVariant::fromValue(r.amount), r.memo, r.type,
                 typeTexts.value(r.type == QLatin1String("2") ? 0 : 1).left(10), r.ticked ? 1 : 0});
    }
    return rows;
}

// Brings the cheque's lines in line with the ticks and updates its amount; lines that match no row
// stay. The distribution is not recomputed here, so the caller has to pass `linesChanged` as true
// to the next check.
void ChequeRecords::applyPicker(Cheque& cheque, const std::vector<PickerRow>& rows) {
    for (const PickerRow& r : rows) {
        const QString key = chequeLineKey(r.invoice, r.amount);
        const bool onCheque =
            std::any_of(cheque.lines.begin(), cheque.lines.end(), [&](const ChequeLine& l) {
                return chequeLineKey(l.invoice, l.amount) == key;
            });
        // A ticked row already on the cheque is left alone, which keeps any discount entered on
        // its line; a new line starts without discount.
        if (r.ticked) {
            if (!onCheque)
                cheque.lines.push_back({r.invoice, r.date, r.dueDate, r.amount, Currency()});
            continue;
        }
        // Removal matches on invoice and date, not on amount, and takes out the first such line.
        auto line =
            std::find_if(cheque.lines.begin(), cheque.lines.end(), [&](const ChequeLine& l) {
                return l.invoice == r.invoice && l.date == r.date;
            });
        if (line != cheque.lines.end())
            cheque.lines.erase(line);
    }
    cheque.amount = cheque.linesPayment();
}

} // namespace orvel::payables
