/*
 * Gathers the amounts of printed journal lines per account and turns them into a text block with
 * totals, laid out under a report band. A run empties the work table with start, passes each
 * printed line to add, and collects the sorted rows with take. Those rows go through
 * accountSummaryBlock to become fixed-width text, which setSummaryBlockBands places one line per
 * band. Columns are made with blanks, so the widths in the text functions depend on each other and
 * on a fixed-pitch font.
 */
#include "ledger/journalsummary.h"

#include "foundation/connection.h"
#include "foundation/connectionstring.h"
#include "foundation/money.h"
#include "foundation/scriptrunner.h"
#include "report/reportmodel.h"

#include <QSqlQuery>

namespace orvel::ledger {

namespace {

// An amount longer than 15 characters is not cut and moves what follows it to the right.
QString amountText(Currency amount) {
    return formatCurrency(amount, 2).rightJustified(15, QLatin1Char(' '));
}

QString closingRule(SummaryStyle style) {
    if (style == SummaryStyle::GeneralByDate)
        return QString(98, QLatin1Char('_'));
    // The pieces add up to 97, the same as the totals line (67 + 15 + 15), so each run of 12
    // underscores ends at the last character of the amount below it.
    return QString(70, QLatin1Char(' ')) + QString(12, QLatin1Char('_')) +
           QString(3, QLatin1Char(' ')) + QString(12, QLatin1Char('_'));
}

} // namespace

QString accountSummaryLine(const AccountSummaryRow& row) {
    QString number = QString::number(row.account);
    // A normal line has 11 + 56 characters before the amounts, the same 67 blanks that open the
    // totals line. A ten-digit number gets no padding, so the description follows it directly.
    if (number.size() <= 9)
        number = number.leftJustified(11, QLatin1Char(' '));
    QString description = row.description;
    // A description of 55 or more gets no blanks after it: 55 characters move the amounts one
    // place left, and 60 move them four places right.
    if (description.size() <= 54)
        description = description.leftJustified(56, QLatin1Char(' '));
    return number + description + amountText(row.debit) + amountText(row.credit);
}

AccountSummaryBlock accountSummaryBlock(SummaryStyle style, const QStringList& captions,
                                        const std::vector<AccountSummaryRow>& rows) {
    AccountSummaryBlock block;
    if (style != SummaryStyle::GeneralByEntry) {
        const int last = style == SummaryStyle::GeneralByDate ? 16 : 14;
        const int widths[4] = {11, 66, 14, last};
        QString header;
        // A caption missing from the list counts as empty and becomes blanks, so fewer than four
        // captions still give a header.
        for (int i = 0; i < 4; ++i)
            header += captions.value(i).leftJustified(widths[i], QLatin1Char(' '));
        block.lines << header
                    << (style == SummaryStyle::GeneralByDate ? QString(98, QLatin1Char('_'))
                                                             : QString(97, QLatin1Char('-')));
    }
    for (const AccountSummaryRow& row : rows) {
        block.lines << accountSummaryLine(row);
        block.debit += row.debit;
        block.credit += row.credit;
    }
    // Added even when there are no rows, so an empty journal closes with a rule and zero totals.
    block.lines << closingRule(style)
                << QString(67, QLatin1Char(' ')) + amountText(block.debit) +
                       amountText(block.credit);
    return block;
}

QString JournalWorkTable::create(Connection& company, const QString& sqlFolder, int session,
                                 const QString& companyNumber) {
    // Both journal screens of a session share the table: one opened later keeps it.
    const QString table = runtimeTableName(QStringLiteral("gltmp"), session);
    if (company.tableExists(table))
        return table;
    return ScriptRunner(company).createWorkTable(sqlFolder + QStringLiteral("/gltmp.txt"),
                                                 QStringLiteral("gltmp"), QStringLiteral("gltmp"),
                                                 session, companyNumber);
}

// Has to run before the first add of a report, otherwise amounts left by a stopped run are counted
// again.
void JournalWorkTable::start() {
    m_company.exec(m_company.dialect().truncateStatement(m_table));
}

// Keeps one row per account: adding 50 debit and then 20 credit to account 1000 leaves a single
// row with 50 and 20.
void JournalWorkTable::add(int account, Currency debit, Currency credit) {
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT Tmp_debit, Tmp_credit FROM %1 WHERE Tmp_account = ?").arg(m_table),
        {account});
    if (q.next()) {
        // The sums are made in four decimals, then stored.
        const Currency d = Currency::fromDouble(q.value(0).toDouble()) + debit;
        const Currency c = Currency::fromDouble(q.value(1).toDouble()) + credit;
        // Ends the open select before the same connection updates the table it was reading.
        q.finish();
        m_company.exec(QStringLiteral("UPDATE %1 SET Tmp_debit = ?, Tmp_credit = ? "
                                      "WHERE Tmp_account = ?")
                           .arg(m_table),
                       {d.toDouble(), c.toDouble(), account});
        return;
    }
    q.finish();
    const QString description =
        m_company
            .scalar(QStringLiteral("SELECT Glm_description FROM glm WHERE Glm_account = ?"),
                    {account})
            .toString();
    m_company.exec(QStringLiteral("INSERT INTO %1 (Tmp_account, Tmp_desc, Tmp_debit, Tmp_credit) "
                                  "VALUES (?, ?, ?, ?)")
                       .arg(m_table),
                   {account, description, debit.toDouble(), credit.toDouble()});
}

std::vector<AccountSummaryRow> JournalWorkTable::take() {
    std::vector<AccountSummaryRow> rows;
    QSqlQuery q = m_company.exec(QStringLiteral("SELECT Tmp_account, Tmp_desc, Tmp_debit, "
                                                "Tmp_credit FROM %1 ORDER BY Tmp_account")
                                     .arg(m_table));
    while (q.next())
        rows.push_back({q.value(0).toInt(), q.value(1).toString(),
                        Currency::fromDouble(q.value(2).toDouble()),
                        Currency::fromDouble(q.value(3).toDouble())});
    // The rows are already copied, so the query can be closed and the table emptied; a second take
    // without new lines returns nothing.
    q.finish();
    start();
    return rows;
}

void setSummaryBlockBands(report::Band& band, const QStringList& lines, double points,
                          double width) {
    QFont font(QStringLiteral("Courier New"), int(points));
    font.setStyleHint(QFont::TypeWriter);
    font.setBold(true);
    // Points become pixels at 96 per inch, plus 3 for spacing: 7 points give 9.33 + 3, about 12.3.
    const double height = points * 96.0 / 72.0 + 3;
    report::Band* previous = &band;
    int i = 0;
    for (; i < lines.size(); ++i) {
        // Each line's band is the child of the line before it. Bands from an earlier call are used
        // again, so repeated calls do not make the chain grow beyond the longest block.
        report::Band* line = previous->child;
        if (!line) {
            line = &previous->addChild(band.name + QStringLiteral("Line%1").arg(i), height);
            report::ReportControl& text =
                line->addLabel(QStringLiteral("SummaryText"), QString(), {0, 0, width, height});
            text.font = font;
        }
        // A band may have been switched off by an earlier, shorter block.
        line->enabled = true;
        line->control(QStringLiteral("SummaryText"))->caption = lines[i];
        previous = line;
    }
    // Only the first surplus band is switched off; the others hang below it in the chain. With no
    // lines at all, this is the first child of the given band.
    if (previous->child)
        previous->child->enabled = false;
}

} // namespace orvel::ledger
