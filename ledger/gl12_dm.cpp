/*
 * Supplies the figures of a bank reconciliation: the accounts and settings come from ctrl and glm,
 * the items of one account up to a date from concil, and the book balance from glm and, in date
 * mode, gla. open() has to run first, since it fills the account list, period and date that the
 * queries read. The grid and the SQL over concil share one condition, so what is listed, summed
 * and deleted follows the same account and date. Tags are posted to the table by setTag(), and the
 * totals are then read from the table, not from the grid.
 */
#include "ledger/gl12_dm.h"

#include "foundation/periods.h"
#include "platform/error.h"
#include "platform/texts.h"
#include "report/reportchoices.h"

#include <QSqlQuery>
#include <algorithm>

namespace orvel::ledger {

// Only adds, because the amounts carry their own signs. With a statement of 1000, a charge of 15,
// an income kept as -5, deposits of 200 and cheques of -300, subTotal is 15, totalItems 1010 and
// adjusted 910; a book balance of 900 leaves a difference of 10.
void ReconciliationAmounts::recompute() {
    subTotal = Currency();
    for (const Currency& c : less)
        subTotal += c;
    totalItems = statement + subTotal;
    for (const Currency& c : plus)
        totalItems += c;
    adjusted = totalItems + deposits + cheques;
    difference = adjusted - bookBalance;
}

Tgl12_dm::Tgl12_dm(const QString& companyConnection, QObject* parent)
    : QObject(parent), m_connection(companyConnection),
      m_items(std::make_unique<Dataset>(m_connection)) {
    m_items->setUpdateTable(QStringLiteral("concil"));
    m_items->setKeyFields({QStringLiteral("Concil_seq")});
    m_items->declareField(QStringLiteral("Concil_tag"), FieldType::Bool)
        .setDisplayFormat(QStringLiteral("X;"));
    m_items->declareField(QStringLiteral("Concil_date"), FieldType::Date);
}

Tgl12_dm::~Tgl12_dm() = default;

void Tgl12_dm::open() {
    if (!m_connection.isOpen())
        m_connection.open();
    QSqlQuery q = m_connection.exec(QStringLiteral(
        "SELECT Ctrl_bank_accnt1, Ctrl_bank_accnt2, Ctrl_bank_accnt3, Ctrl_bank_accnt4, "
        "Ctrl_bank_accnt5, Ctrl_gl_period, Ctrl_periods, Ctrl_PeriodType, Ctrl_curr1_sign, "
        "Ctrl_curr2_sign, Ctrl_curr3_sign, Ctrl_curr4_sign FROM ctrl ORDER BY Ctrl_record_no"));
    QList<int> numbers;
    if (q.next()) {
        for (int i = 0; i < 5; ++i)
            numbers << q.value(i).toInt();
        m_period = q.value(5).toInt();
        // Any stored value other than 13 counts as 12, so periods() is one or the other.
        m_periods = q.value(6).toInt() == 13 ? 13 : 12;
        m_periodType = q.value(7).toInt();
        for (int i = 0; i < 4; ++i)
            m_signs[std::size_t(i)] = q.value(8 + i).toString();
    }
    // Each entry stands for its own account: a blank or unknown number leaves no gap.
    m_accounts.clear();
    for (int number : numbers) {
        if (number == 0)
            continue;
        QSqlQuery a = m_connection.exec(
            QStringLiteral("SELECT Glm_description, Glm_currency FROM glm WHERE Glm_account = ?"),
            {number});
        if (a.next())
            m_accounts << BankAccount{number, a.value(0).toString().trimmed(), a.value(1).toInt()};
    }
    m_date = QDate::currentDate();
    m_printed = false;
    // Comes last because it reads the items, which needs m_accounts and m_date. With an empty
    // list, index 0 is out of range and no account is chosen.
    chooseAccount(0);
}

void Tgl12_dm::close() {
    if (m_items->active()) {
        m_items->checkBrowseMode();
        m_items->close();
    }
    m_connection.close();
}

const BankAccount* Tgl12_dm::account() const {
    return m_chosen >= 0 && m_chosen < m_accounts.size() ? &m_accounts[m_chosen] : nullptr;
}

void Tgl12_dm::chooseAccount(int index) {
    m_chosen = index >= 0 && index < m_accounts.size() ? index : -1;
    readItems();
}

void Tgl12_dm::setDate(const QDate& date) {
    m_date = date;
    readItems();
}

// The cut-off excludes the day after the date, so an item carrying a time of day on the date
// itself is still listed: 31 March becomes "before 1 April". The two placeholders take
// listedValues() in the same order.
QString Tgl12_dm::listedCondition() const {
    return QStringLiteral("Concil_account = ? AND Concil_date < ?");
}

QVariantList Tgl12_dm::listedValues() const {
    const BankAccount* a = account();
    // Without a chosen account, -1 fills the placeholder so that the query still receives two
    // values.
    return {a ? a->account : -1, dayAfter(m_date)};
}

void Tgl12_dm::readItems() {
    if (m_items->active()) {
        m_items->checkBrowseMode();
        m_items->close();
    }
    m_items->setQuery(QStringLiteral("SELECT * FROM concil WHERE %1 ORDER BY Concil_date, "
                                     "Concil_seq")
                          .arg(listedCondition()),
                      listedValues());
    m_items->open();
}

void Tgl12_dm::setTag(bool tagged) {
    if (m_items->isEmpty())
        return;
    // Posted at once, because itemsInCirculation() and clearTaggedItems() look at the table.
    m_items->edit();
    m_items->field(QStringLiteral("Concil_tag")).setAsBool(tagged);
    m_items->post();
}

void Tgl12_dm::tagType(ConcilType type) {
    m_items->checkBrowseMode();
    m_items->disableControls();
    m_items->first();
    while (!m_items->eof()) {
        // Items already tagged are skipped, which spares a write; tagging by type never removes a
        // tag.
        if (m_items->field(QStringLiteral("Concil_type")).asInteger() == int(type) &&
            !m_items->field(QStringLiteral("Concil_tag")).asBool())
            setTag(true);
        m_items->next();
    }
    m_items->first();
    m_items->enableControls();
}

QList<ConcilItem> Tgl12_dm::itemsInCirculation() {
    m_items->checkBrowseMode();
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT Concil_seq, Concil_account, Concil_type, Concil_reference, "
                       "Concil_fou_cli_emp, Concil_nom, Concil_date, Concil_montant FROM concil "
                       "WHERE %1 AND (Concil_tag IS NULL OR Concil_tag = 0)")
            .arg(listedCondition()),
        listedValues());
    QList<ConcilItem> out;
    while (q.next())
        out << ConcilItem{q.value(0).toInt(),
                          q.value(1).toInt(),
                          ConcilType(q.value(2).toInt()),
                          q.value(3).toString(),
                          q.value(4).toString(),
                          q.value(5).toString(),
                          dateOf(q.value(6)),
                          Currency::fromVariant(q.value(7)),
                          false};
    // Type comes first so that the report's group on Concil_type gets its rows together.
    // References compare by character code, so "10" precedes "9", and seq settles equal
    // references.
    std::sort(out.begin(), out.end(), [](const ConcilItem& a, const ConcilItem& b) {
        if (a.type != b.type)
            return a.type < b.type;
        const int c = QString::compare(a.reference, b.reference, Qt::CaseSensitive);
        return c != 0 ? c < 0 : a.seq < b.seq;
    });
    return out;
}

Currency Tgl12_dm::bookBalance() {
    const BankAccount* a = account();
    if (!a)
        return {};
    // Glm_current14 is the opening balance and is read in both modes. Period 3 adds columns 1 to
    // 3, a period above 13 is cut to 13, and date mode adds none because the gla lines take their
    // place.
    const int through = dateMode() ? 0 : std::clamp(m_period, 0, 13);
    QStringList columns{QStringLiteral("Glm_current14")};
    for (int p = 1; p <= through; ++p)
        columns << QStringLiteral("Glm_current%1").arg(p);
    QSqlQuery q = m_connection.exec(
        QStringLiteral("SELECT %1 FROM glm WHERE Glm_account = ?").arg(columns.join(", ")),
        {a->account});
    Currency balance;
    if (q.next())
        for (int i = 0; i < columns.size(); ++i)
            balance += Currency::fromVariant(q.value(i));
    if (!dateMode())
        return balance;
    // The lines of the current year only: a year end leaves the earlier years' lines in gla.
    SqlConditions c;
    c.add(QStringLiteral("Gla_accnt = ?"), {a->account});
    c.add(QStringLiteral("Gla_date < ?"), {dayAfter(m_date)});
    c.add(QStringLiteral("Gla_period > 0"));
    c.addYear(QStringLiteral("Gla_date"), readYearSpan(m_connection, ReportYear{}), ReportYear{});
    const QVariant sum = m_connection.scalar(
        QStringLiteral("SELECT %1 FROM gla%2")
            .arg(m_connection.dialect().exactMoneySum(QStringLiteral("Gla_amount")), c.where()),
        c.params);
    // The sum arrives in Currency's raw integer units, hence fromRaw(). With no matching line it
    // is null, which converts to 0 and leaves the opening balance.
    return balance + Currency::fromRaw(sum.toLongLong());
}

void Tgl12_dm::recompute(ReconciliationAmounts& amounts) {
    amounts.deposits = Currency();
    amounts.cheques = Currency();
    for (const ConcilItem& item : itemsInCirculation())
        (item.type == ConcilType::Deposit ? amounts.deposits : amounts.cheques) += item.amount;
    // Safe to repeat on each refresh: 50 becomes -50, and -50 stays as it is.
    for (Currency& income : amounts.plus)
        income = ReconciliationAmounts::keptNegative(income);
    amounts.bookBalance = bookBalance();
    amounts.recompute();
}

int Tgl12_dm::clearTaggedItems() {
    if (!m_printed)
        throw Error(msg("gl12.printBeforeUpdate"));
    // A tag still being edited has to be settled before the delete, which tests Concil_tag in the
    // table.
    m_items->checkBrowseMode();
    int count = 0;
    {
        // The block ends the transaction before readItems() queries the table again.
        Transaction t(m_connection);
        QSqlQuery q = m_connection.exec(
            QStringLiteral("DELETE FROM concil WHERE %1 AND Concil_tag = 1").arg(listedCondition()),
            listedValues());
        count = q.numRowsAffected();
        t.commit();
    }
    readItems();
    return count;
}

} // namespace orvel::ledger
