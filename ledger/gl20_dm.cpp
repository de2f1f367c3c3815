/*
 * Keeps budgets in two tables: budgeth holds one row per budget name, and budgetd one line per
 * budget and account with fourteen period amounts. Tgl20_dm works on the lines in two ways,
 * through the dataset m_lines for the budget opened by openLines, whose name stays in m_open, and
 * by direct SQL for a name given by the caller. Direct writes reach the dataset only after a
 * refresh, which showAccount does itself. create fills a new budget from the chart of accounts,
 * while allocate spreads one amount over a range of periods and stores it with saveLine.
 */
#include "ledger/gl20_dm.h"

#include "foundation/dialect.h"
#include "foundation/money.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <QSqlQuery>

#include <array>
#include <utility>
#include <vector>

namespace orvel::ledger {

namespace {

// "Budgetd_period1, Budgetd_period2, ..." for the fourteen periods, or the chart's thirteen
// period columns of one block ("Glm_current1, ..., Glm_current13").
QString columnList(const QString& prefix, int count) {
    QStringList columns;
    for (int p = 1; p <= count; ++p)
        columns << prefix + QString::number(p);
    return columns.join(QStringLiteral(", "));
}

const QString& linePeriods() {
    static const QString columns = columnList(QStringLiteral("Budgetd_period"), 14);
    return columns;
}

// An empty result means that the base has no amounts in the chart. create then makes lines of
// zeros, or no lines at all for BudgetBase::Batch.
QString chartBlock(BudgetBase base) {
    switch (base) {
    case BudgetBase::Budget:
        return QStringLiteral("Glm_budget");
    case BudgetBase::Current:
        return QStringLiteral("Glm_current");
    case BudgetBase::LastYear:
        return QStringLiteral("Glm_ly");
    default:
        return {};
    }
}

// "INSERT INTO budgetd (...)": the columns of a line, as lineValues gives them.
const QString& lineColumns() {
    // The text stops before VALUES so that insertLine, the batched insert and the INSERT ...
    // SELECT of create can each add their own source of rows.
    static const QString insertInto =
        QStringLiteral("INSERT INTO budgetd (Budgetd_name, Budgetd_account, %1)")
            .arg(linePeriods());
    return insertInto;
}

QVariantList lineValues(const QString& name, const BudgetLine& line) {
    // The order must stay that of lineColumns: name, account, then periods 1 to 14, sixteen values
    // in all.
    QVariantList values{name, line.account};
    for (const Currency& amount : line.periods)
        values << QVariant::fromValue(amount);
    return values;
}

void insertLine(Connection& db, const QString& name, const BudgetLine& line) {
    // Two markers for name and account plus fourteen repeated ones match the sixteen values of
    // lineValues.
    static const QString sql =
        lineColumns() + QStringLiteral(" VALUES (?, ?%1)").arg(QStringLiteral(", ?").repeated(14));
    db.exec(sql, lineValues(name, line));
}

// Expects a query positioned on a row that selects the account first and then linePeriods, so
// period p is in column p.
BudgetLine lineFrom(const QSqlQuery& q) {
    BudgetLine line;
    line.account = q.value(0).toInt();
    for (int p = 0; p < 14; ++p)
        line.periods[p] = Currency::fromVariant(q.value(p + 1));
    return line;
}

// First key of the lock that create takes. The second is a hash of the trimmed, lower-case name,
// masked to 31 bits so that it fits a non-negative int. Two names with the same hash merely wait
// for each other, since the decision is made by comparing the names themselves.
constexpr int BudgetNameLockClass = 0x474C3230; // "GL20"

} // namespace

Currency BudgetLine::total() const {
    Currency sum;
    for (const Currency& amount : periods)
        sum += amount;
    return sum;
}

// Only the first letter after leading blanks counts, in either case. A blank type gives a null
// character, which matches none of the three, so the account is treated as credit-natured.
bool isDebitNatured(const QString& type) {
    const QChar first = type.trimmed().isEmpty() ? QChar() : type.trimmed().at(0).toUpper();
    return first == u'A' || first == u'E' || first == u'D';
}

// Gives equal shares in cents, with the rounding difference in the last period so that the sum is
// exactly the amount. 100.00 over periods 1 to 3 gives 33.33, 33.33 and 33.34; for a
// credit-natured account the same figures are negative. The other periods, the fourteenth among
// them, stay at zero.
std::optional<std::array<Currency, 14>> spreadBudget(Currency amount, int from, int to, int periods,
                                                     bool debitNatured) {
    // These checks also keep the count at 1 or more for the division and the last index at 12 or
    // less.
    if (from < 1 || to < from || to > periods || periods > 13)
        return std::nullopt;
    const int count = to - from + 1;
    const Currency signedAmount = debitNatured ? amount : -amount;
    const Currency share = Currency::divide(signedAmount.raw(), count, Rounding::HalfToEven, 2);
    std::array<Currency, 14> spread{};
    for (int p = from; p < to; ++p)
        spread[p - 1] = share;
    // Taken as a remainder, not as a share: 0.05 over ten periods has a share of 0.005, rounded to
    // 0.00, and the whole 0.05 lands here.
    spread[to - 1] = signedAmount - share * (count - 1);
    return spread;
}

Tgl20_dm::Tgl20_dm(const QString& companyConnection)
    : m_db(companyConnection), m_lines(std::make_unique<Dataset>(m_db)) {
    m_lines->setTableName(QStringLiteral("budgetd"));
    m_lines->setOrderBy(QStringLiteral("Budgetd_account"));
    m_lines->setKeyFields({QStringLiteral("Budgetd_name"), QStringLiteral("Budgetd_account")});
}

Tgl20_dm::~Tgl20_dm() = default;

std::optional<Tgl20_dm::AccountInfo> Tgl20_dm::account(int account) {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT Glm_description, Glm_type, Glm_currency FROM "
                                           "glm WHERE Glm_account = ?"),
                            {account});
    if (!q.next())
        return std::nullopt;
    return AccountInfo{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()};
}

namespace {
// A new line of the open budget with every period at 0 and no account.
void insertBlankLine(Dataset& lines, const QString& name) {
    // The dataset is left in the Insert state with a null account, which is how writeLine
    // recognises a line that was never filled in.
    lines.insert();
    lines.setValue(QStringLiteral("Budgetd_name"), name);
    for (int p = 1; p <= 14; ++p)
        lines.setValue(QStringLiteral("Budgetd_period%1").arg(p), QVariant::fromValue(Currency()));
}
} // namespace

// Opens the lines of one budget for editing; a budget without lines shows a blank one that is not
// yet in the table.
void Tgl20_dm::openLines(const QString& name) {
    m_lines->close();
    m_open = name;
    m_lines->setWhere(QStringLiteral("Budgetd_name = ?"), {name});
    m_lines->open();
    if (m_lines->isEmpty())
        insertBlankLine(*m_lines, name);
}

void Tgl20_dm::closeLines() {
    // A pending edit is dropped here, so a caller that wants to keep it has to call writeLine
    // first.
    if (m_lines->active() && m_lines->state() != Dataset::State::Browse)
        m_lines->cancel();
    m_lines->close();
    m_open.clear();
}

void Tgl20_dm::writeLine() {
    Dataset& d = *m_lines;
    if (!d.active() || d.state() == Dataset::State::Browse)
        return;
    // The account is tested as well as the modified flag because insertBlankLine sets values
    // itself; a line without an account is never posted.
    if (!d.modified() || d.fieldByName(QStringLiteral("Budgetd_account")).isNull())
        d.cancel();
    else
        d.post();
}

void Tgl20_dm::showAccount(int account) {
    // The pending line goes first: the lookup below reads the table, and the refresh would
    // otherwise meet an unfinished edit.
    writeLine();
    // An account without a line gets one of zeros in the table, so that locate has a row to find
    // after the refresh. saveLine throws if the budget itself is gone.
    if (!line(m_open, account))
        saveLine(m_open, BudgetLine{account, {}});
    m_lines->refresh();
    m_lines->locate(QStringLiteral("Budgetd_account"), {account});
}

void Tgl20_dm::deleteCurrentLine() {
    Dataset& d = *m_lines;
    // A line still being inserted has no row in the table, so cancelling it is the whole deletion.
    if (d.state() == Dataset::State::Insert) {
        d.cancel();
        return;
    }
    if (d.state() == Dataset::State::Edit)
        d.cancel();
    if (d.isEmpty())
        return;
    d.remove();
    if (d.isEmpty())
        insertBlankLine(d, m_open);
}

int Tgl20_dm::periods() {
    const int periods = m_db.scalar(QStringLiteral("SELECT Ctrl_periods FROM ctrl")).toInt();
    // Any value other than 13 counts as 12, a missing or null one included.
    return periods == 13 ? 13 : 12;
}

namespace {
// The stored name among `stored` that is `name` as typed (without regard to case or the
// blanks around it).
std::optional<QString> budgetNamed(const QStringList& stored, const QString& name) {
    const QString wanted = name.trimmed();
    for (const QString& s : stored)
        if (s.trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return s;
    return std::nullopt;
}
} // namespace

// Returns the name as stored, not as typed. The other queries compare names with a plain SQL
// equality, so they should be given this spelling.
std::optional<QString> findBudget(Connection& company, const QString& name) {
    return budgetNamed(budgetNames(company), name);
}

QStringList budgetNames(Connection& company) {
    QStringList names;
    QSqlQuery q = company.exec(QStringLiteral("SELECT Budgeth_name FROM budgeth"));
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QList<int> Tgl20_dm::accounts(const AccountRange& range) {
    QList<int> accounts;
    SqlConditions bounds;
    bounds.addAccounts(QStringLiteral("Glm_account"), range);
    QSqlQuery q = m_db.exec(
        QStringLiteral("SELECT Glm_account FROM glm%1 ORDER BY Glm_account").arg(bounds.where()),
        bounds.params);
    while (q.next())
        accounts << q.value(0).toInt();
    return accounts;
}

// Makes the budget's header row and its lines in one transaction. With BudgetBase::Batch only the
// header is written; otherwise each account in the range gets a line, computed by the server or by
// the program. Both ways fill periods 1 to 13 and leave the fourteenth at zero. The percentage is
// a change on the chart's amount: 5 gives a factor of 1.05.
void Tgl20_dm::create(const QString& name, const AccountRange& range, BudgetBase base,
                      double percent) {
    // Nothing is read through the driver between the BEGIN and the commit: the writes go
    // without waiting, answered with the commit.
    const Writes how = m_db.writesOfNewTransaction();
    Transaction t(m_db, how);
    // The name taken first: of two workstations making one budget, the later finds it made.
    if (const QString serialize = m_db.dialect().transactionLock(); !serialize.isEmpty())
        m_db.execWrite(
            how, serialize,
            {BudgetNameLockClass, static_cast<int>(qHash(name.trimmed().toLower()) & 0x7fffffff)});
    // The budgets' names and the chart's accounts in one round trip, behind the lock.
    const QString block = chartBlock(base);
    QStringList names;
    // Each account of the chart with the amounts of its block (none without a block).
    std::vector<std::pair<int, std::array<Currency, 13>>> chart;
    // The callbacks fill names and chart by reference, and both stay empty until readTogether has
    // run.
    std::vector<KeptRead> reads{
        {QStringLiteral("SELECT Budgeth_name FROM budgeth"), {}, [&](QSqlQuery& q) {
             while (q.next())
                 names << q.value(0).toString();
         }}};
    SqlConditions bounds;
    bounds.addAccounts(QStringLiteral("Glm_account"), range);
    // The percentage as typed (its shortest decimal text), the product exact, rounded once to
    // cents with halves to even, as the currency field stores an amount.
    const ExactDecimal factor =
        ExactDecimal::whole(1) + ExactDecimal::fromDouble(percent).percent();
    // Where the engine's numbers are exact decimals, the server makes the lines from the chart
    // in one statement, rounding as the program does: no amount goes through the program.
    const SqlDialect& dialect = m_db.dialect();
    // The "0" is only a probe: an empty answer means that the dialect has no such rounding
    // expression, and the program then computes the lines.
    const bool madeByServer =
        base != BudgetBase::Batch && !dialect.centsHalfEven(QStringLiteral("0")).isEmpty();
    if (base != BudgetBase::Batch && !madeByServer) {
        reads.push_back(
            {QStringLiteral("SELECT Glm_account%1 FROM glm%2 ORDER BY Glm_account")
                 .arg(block.isEmpty() ? QString() : QStringLiteral(", ") + columnList(block, 13),
                      bounds.where()),
             bounds.params, [&](QSqlQuery& q) {
                 while (q.next()) {
                     auto& [account, amounts] = chart.emplace_back();
                     account = q.value(0).toInt();
                     if (!block.isEmpty())
                         for (int p = 0; p < 13; ++p)
                             amounts[p] = Currency::fromVariant(q.value(p + 1));
                 }
             }});
    }
    m_db.readTogether(reads);
    // Compared in the program without regard to case or outer blanks, which an SQL equality would
    // not promise. The check has to follow both the lock and the read.
    if (budgetNamed(names, name))
        throw Error(msg("gl20.budgetExists").arg(name.trimmed()));
    // The header takes the name exactly as passed, and the lines below use the same value, so that
    // they match on equality.
    m_db.execWrite(how, QStringLiteral("INSERT INTO budgeth (Budgeth_name) VALUES (?)"), {name});
    if (madeByServer) {
        // "v1" ... "v13": the block's amounts times the factor, exact, computed once each.
        QStringList periods, amounts;
        // The values must follow the order of the markers in the statement: the name, then the
        // factor if there is a block, then the account bounds.
        QVariantList values{name};
        for (int p = 1; p <= 13; ++p) {
            periods << (block.isEmpty() ? QStringLiteral("0")
                                        : dialect.centsHalfEven(QStringLiteral("x.v%1").arg(p)));
            // For Glm_budget and period 1 this gives "COALESCE(Glm_budget1, 0) * k.f AS v1"; a
            // null amount in the chart thus becomes zero instead of a null period.
            amounts << QStringLiteral(", COALESCE(%1%2, 0) * k.f AS v%2").arg(block).arg(p);
        }
        if (!block.isEmpty())
            values << factor.toText();
        values << bounds.params;
        // OFFSET 0 keeps the planner from merging the subquery into the outer select, so a
        // rounding expression that names x.v1 several times does not repeat the product. The
        // literal 0 after the periods is the fourteenth.
        m_db.execWrite(
            how,
            lineColumns() +
                QStringLiteral(" SELECT ?, x.Glm_account, %1, 0 FROM (SELECT Glm_account%2 FROM "
                               "glm%3%4 OFFSET 0) x ORDER BY x.Glm_account")
                    .arg(periods.join(QStringLiteral(", ")),
                         block.isEmpty() ? QString() : amounts.join(QString()),
                         block.isEmpty()
                             ? QString()
                             : QStringLiteral(" CROSS JOIN (SELECT CAST(? AS NUMERIC) AS f) k"),
                         bounds.where()),
            values);
        t.commit();
        return;
    }
    // The lines are computed a statement's rows at a time, each statement sent before the next
    // rows are computed: the server writes the lines while the program computes the next ones.
    QList<QVariantList> rows;
    rows.reserve(Connection::RowsPerInsert);
    for (std::size_t i = 0; i < chart.size(); ++i) {
        BudgetLine line;
        line.account = chart[i].first;
        for (int p = 0; p < 13; ++p) {
            // A period without an amount stays at zero, whatever the rate.
            const Currency amount = chart[i].second[p];
            // With a factor of 1.05, 10.50 becomes exactly 11.025 and rounds to the even cent,
            // 11.02, while 10.30 becomes 10.815 and rounds to 10.82.
            line.periods[p] =
                amount.isZero()
                    ? amount
                    : (ExactDecimal::of(amount) * factor).rounded(2, Rounding::HalfToEven);
        }
        rows << lineValues(name, line);
        // The second condition sends the last, partly filled batch. An empty chart never enters
        // the loop, and the budget is then committed without lines.
        if (rows.size() == Connection::RowsPerInsert || i + 1 == chart.size()) {
            m_db.insertRowsWrite(how, lineColumns(), rows, {});
            rows.clear();
        }
    }
    t.commit();
}

QList<BudgetLine> budgetLines(Connection& company, const QString& name) {
    QList<BudgetLine> lines;
    QSqlQuery q = company.exec(QStringLiteral("SELECT Budgetd_account, %1 FROM budgetd WHERE "
                                              "Budgetd_name = ? ORDER BY Budgetd_account")
                                   .arg(linePeriods()),
                               {name});
    while (q.next())
        lines << lineFrom(q);
    return lines;
}

std::optional<BudgetLine> Tgl20_dm::line(const QString& name, int account) {
    QSqlQuery q = m_db.exec(QStringLiteral("SELECT Budgetd_account, %1 FROM budgetd WHERE "
                                           "Budgetd_name = ? AND Budgetd_account = ?")
                                .arg(linePeriods()),
                            {name, account});
    if (!q.next())
        return std::nullopt;
    return lineFrom(q);
}

// Writes all fourteen periods of one account, replacing its line or adding it, and throws if the
// budget has no header row.
void Tgl20_dm::saveLine(const QString& name, const BudgetLine& line) {
    Transaction t(m_db);
    // The header is read with the dialect's row-lock clause, so that where there is one the header
    // row cannot be deleted before this transaction ends.
    if (!m_db.scalar(QStringLiteral("SELECT Budgeth_name FROM budgeth WHERE Budgeth_name = ?") +
                         m_db.dialect().forUpdate(),
                     {name})
             .isValid())
        throw Error(msg("gl20.budgetGone").arg(name.trimmed()));
    // The parameter hides the method of the same name, hence the explicit this.
    if (this->line(name, line.account)) {
        QStringList sets;
        QVariantList values;
        for (int p = 0; p < 14; ++p) {
            sets << QStringLiteral("Budgetd_period%1 = ?").arg(p + 1);
            values << QVariant::fromValue(line.periods[p]);
        }
        // Name and account come after the fourteen amounts, as their markers do in the WHERE
        // clause.
        values << name << line.account;
        m_db.exec(QStringLiteral("UPDATE budgetd SET %1 WHERE Budgetd_name = ? AND "
                                 "Budgetd_account = ?")
                      .arg(sets.join(QStringLiteral(", "))),
                  values);
    } else {
        insertLine(m_db, name, line);
    }
    t.commit();
}

// Works on the table directly, without m_lines; an account that has no line is not an error.
void Tgl20_dm::deleteLine(const QString& name, int account) {
    m_db.exec(QStringLiteral("DELETE FROM budgetd WHERE Budgetd_name = ? AND Budgetd_account = ?"),
              {name, account});
}

void Tgl20_dm::remove(const QString& name) {
    // One transaction for both deletes, so that a failure between them does not leave a header
    // stripped of its lines.
    Transaction t(m_db);
    m_db.exec(QStringLiteral("DELETE FROM budgetd WHERE Budgetd_name = ?"), {name});
    m_db.exec(QStringLiteral("DELETE FROM budgeth WHERE Budgeth_name = ?"), {name});
    t.commit();
}

// Replaces the account's whole line: periods outside the range are set to zero, not kept. An
// unknown account or a bad range is reported before anything is written, whereas a missing budget
// comes as the error thrown by saveLine.
Tgl20_dm::AllocateOutcome Tgl20_dm::allocate(const QString& name, int account, Currency amount,
                                             int from, int to) {
    const QVariant type =
        m_db.scalar(QStringLiteral("SELECT Glm_type FROM glm WHERE Glm_account = ?"), {account});
    if (!type.isValid())
        return AllocateOutcome::NoAccount;
    const auto spread = spreadBudget(amount, from, to, periods(), isDebitNatured(type.toString()));
    if (!spread)
        return AllocateOutcome::BadRange;
    saveLine(name, BudgetLine{account, *spread});
    return AllocateOutcome::Allocated;
}

} // namespace orvel::ledger
