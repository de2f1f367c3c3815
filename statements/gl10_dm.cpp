/*
 * Computes a financial statement from a stored RTF layout and the ledger figures of one or more
 * companies. Tgl10_dm::run reads the layout and the figures, replaces each defined tag by the text
 * fieldText makes of its amount, and then stores the amounts in one transaction. The document it
 * returns is cut into pages or turned into clipboard formats by ComputedStatement. open() has to
 * come before run, as it opens the company's connection and reads the currencies whose rates the
 * calculation uses.
 */
#include "statements/gl10_dm.h"

#include "foundation/connectionstring.h"
#include "ledger/tagutils.h"
#include "platform/error.h"
#include "report/rtf.h"

#include <QSqlQuery>
#include <QTextCursor>
#include <QTextDocument>
#include <map>

namespace orvel::statements {

namespace {

constexpr int AmountWidth = 17;
constexpr int PercentWidth = 8;

// A percentage to 2 decimals in its shortest decimal form ("25", "12.5", "33.33").
QString shortestPercent(double percentage) {
    QString text = RoundTo2Decimals(percentage).toString(2);
    // Zeros are cut only behind a decimal point, so "100" keeps its own; "25.00" becomes "25." and
    // then "25".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace

// An entry outside 0 to 5, such as the -1 of a combo box with nothing selected, leaves the amounts
// undivided.
qint64 unitsDivisor(int entry) {
    static constexpr qint64 divisors[] = {1, 100, 1000, 10000, 100000, 1000000};
    return entry >= 0 && entry < 6 ? divisors[entry] : 1;
}

QString alignAmount(const QString& text) {
    if (text.size() == 1)
        return QString(16, QLatin1Char(' ')) + text;
    if (text.isEmpty())
        return QString(15, QLatin1Char(' '));
    // Text longer than 17 characters is kept whole and pushes what follows to the right, since
    // rightJustified does not cut.
    return text.rightJustified(AmountWidth, QLatin1Char(' '));
}

QString percentageColumn(int type, Currency amount, std::optional<double> percentage) {
    if (!fieldtype::hasPercentage(type) || !percentage)
        return QString(PercentWidth, QLatin1Char(' '));
    // The amount decides first: with an amount of 0 the column reads "0%" whatever the percentage.
    // Otherwise 25.5 gives "25.5%", 5 characters behind 3 blanks.
    const QString text =
        amount.isZero() ? QStringLiteral("0%") : shortestPercent(*percentage) + QLatin1Char('%');
    return text.rightJustified(PercentWidth, QLatin1Char(' '));
}

QString fieldText(int type, bool debit, Currency amount, std::optional<double> percentage,
                  const FieldTextSettings& s) {
    if (type == fieldtype::PresentationDate)
        return alignAmount(s.presentationDate);
    if (type == fieldtype::Period)
        return alignAmount(s.periodText);
    QString text;
    // A field of type Percentage keeps its text empty, so it comes out as the 15 blanks
    // alignAmount gives an empty text, with no percentage column after them.
    if (type != fieldtype::Percentage) {
        // A credit field turns the sign round, so an amount of -1500 is written as 1500.
        const Currency value = debit ? amount : -amount;
        // With a divisor the amount is rounded to whole units, halves away from zero, and the
        // fractions setting has no effect: by 1000, 2,500 gives 3 and -2,500 gives -3.
        if (s.divisor > 1)
            text = formatCurrency(
                Currency::divide(value.raw(), s.divisor, Rounding::HalfAwayFromZero, 0), 0);
        else
            text = formatCurrency(value, s.fractions ? 2 : 0);
    }
    text = alignAmount(text);
    // The column gets the amount before division, so one that rounds to 0 in units still shows its
    // percentage.
    if (s.percentages && type != fieldtype::Percentage)
        text += percentageColumn(type, amount, percentage);
    return text;
}

QList<QByteArray> ComputedStatement::pages() const {
    return ledger::tags::statementPages(*text, true);
}

ComputedStatement::Clipboard ComputedStatement::clipboard() const {
    // Works on a clone so that the statement keeps its page-break marks and can still be cut into
    // pages.
    std::unique_ptr<QTextDocument> copy(text->clone());
    QTextCharFormat black;
    black.setForeground(QColor(Qt::black));
    const QString blanks(ledger::tags::PageBreakLength, QLatin1Char(' '));
    QTextCursor found(copy.get());
    for (;;) {
        // Each search goes on from the end of the last replacement. insertText replaces the
        // selected mark by as many blanks, so the text behind it on the line does not move.
        found = copy->find(ledger::tags::PageBreakText, found, QTextDocument::FindCaseSensitively);
        if (found.isNull())
            break;
        QTextCharFormat f = found.charFormat();
        f.setForeground(QColor(Qt::black));
        found.insertText(blanks, f);
    }
    Clipboard c;
    c.rtf = report::writeRtf(*copy);
    c.html = copy->toHtml();
    c.plain = copy->toPlainText();
    return c;
}

// Sets up the connection and the report list without opening either. m_company is made from
// m_system, as the parameter has been moved from by then; m_system must therefore stay declared
// before m_company.
Tgl10_dm::Tgl10_dm(QString systemConnection, int company, QObject* parent)
    : QObject(parent), m_system(std::move(systemConnection)), m_companyNumber(company),
      m_company(companyConnectionString(m_system, company)) {
    m_reports = std::make_unique<Dataset>(m_company);
    m_reports->setTableName(QStringLiteral("glfs"));
    m_reports->setOrderBy(QStringLiteral("Glfs_name"));
    m_reports->setKeyFields({QStringLiteral("Glfs_name")});
    m_reports->setReadOnly(true);
}

Tgl10_dm::~Tgl10_dm() {
    // An exception leaving a destructor would end the program, so a failure to close is dropped
    // here.
    try {
        close();
    } catch (...) {
    }
}

// The connection comes first, since the periods, the currencies and the report list are all read
// over it.
void Tgl10_dm::open() {
    m_company.open();
    const ledger::LedgerPeriods periods = ledger::LedgerPeriods::read(m_company);
    m_periodType = periods.periodType;
    m_glPeriod = periods.glPeriod;
    m_periods = periods.periods;
    m_currencies = ledger::CompanyCurrencies::read(m_company);
    m_reports->open();
}

void Tgl10_dm::close() {
    // The report list reads over the company's connection, so it is closed before it.
    if (m_reports)
        m_reports->close();
    m_company.close();
}

// Uses the connection passed in and not the company's own. Companies of the same name follow in
// order of their code.
QList<Tgl10_dm::CompanyEntry> Tgl10_dm::companies(Connection& system) {
    QList<CompanyEntry> list;
    QSqlQuery q = system.exec(
        QStringLiteral("SELECT Comp_Code, Comp_Name FROM comp ORDER BY Comp_Name, Comp_Code"));
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString().trimmed()});
    return list;
}

bool Tgl10_dm::dateInYear(const QDate& date, const ledger::ReportYear& year) {
    const ledger::YearSpan span = ledger::readYearSpan(m_company, year);
    // A year without a valid first and last day contains no date at all.
    if (!span.first.isValid() || !span.last.isValid())
        return false;
    return date >= span.first && date <= span.last;
}

std::optional<int> Tgl10_dm::periodOfDate(const QDate& date) {
    QSqlQuery q =
        m_company.exec(QStringLiteral("SELECT Period, FromDate FROM PeriodRanges ORDER BY Period"));
    // With ranges starting on 1 April and 1 May as periods 1 and 2, any date in May gives 2. When
    // two ranges start in the same month, the lower period number wins.
    while (q.next())
        if (q.value(1).toDate().month() == date.month())
            return q.value(0).toInt();
    return std::nullopt;
}

QList<ledger::FieldDefinition> Tgl10_dm::definitions(const QString& report) {
    QList<ledger::FieldDefinition> list;
    QSqlQuery q = m_company.exec(
        QStringLiteral("SELECT Glfstag_tag, Glfstag_field_type, Glfstag_dbcr, Glfstag_total_level, "
                       "Glfstag_account_list FROM glfstag WHERE Glfstag_name = ? "
                       "ORDER BY Glfstag_tag"),
        {report});
    // The columns are read by position, in the order in which FieldDefinition takes its values; a
    // change to the SELECT must be made here too. Any Glfstag_dbcr other than 0 means debit.
    while (q.next())
        list.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toInt() != 0,
                     q.value(3).toInt(), q.value(4).toString()});
    return list;
}

// Everything that reads or computes comes before the transaction, so an exception on the way
// leaves the stored amounts as they were. The money symbol has to be selected before the tags are
// replaced, because fieldText formats with it.
ComputedStatement Tgl10_dm::run(const StatementChoices& choices,
                                const std::function<void(int, int)>& progress) {
    ComputedStatement result;
    result.text = std::make_shared<QTextDocument>();
    QTextDocument& doc = *result.text;
    const QVariant layout = m_company.scalar(
        QStringLiteral("SELECT Glfs_text FROM glfs WHERE Glfs_name = ?"), {choices.report});
    report::readRtf(layout.toByteArray(), doc);

    // The symbol of the conversion chosen: none, the home symbol or the currency's own.
    SelectCurrencySymbol(choices.conversion - 1);

    // The figures of every company chosen, read once: its chart of the year and its budget.
    const QString chartTable = choices.year.table(QStringLiteral("glm"));
    std::vector<CompanyFigures> figures;
    figures.reserve(static_cast<std::size_t>(choices.companies.size()));
    for (int code : choices.companies) {
        if (code == m_companyNumber) {
            figures.push_back(CompanyFigures::read(m_company, chartTable, choices.budget));
        } else {
            // Another company gets a connection just for this turn of the loop; the open one is
            // read over the connection already there.
            Connection other(companyConnectionString(m_system, code));
            figures.push_back(CompanyFigures::read(other, chartTable, choices.budget));
        }
    }
    // The pointers are taken only once the figures are all in place, because adding to the vector
    // could move its elements.
    std::vector<const CompanyFigures*> companies;
    for (const CompanyFigures& f : figures)
        companies.push_back(&f);

    std::map<int, ledger::FieldDefinition> fields;
    for (const ledger::FieldDefinition& d : definitions(choices.report))
        fields.emplace(d.tag, d); // the first definition of a number
    std::map<int, StatementCalculator::Result> computed;

    int maximum = 0;
    // NextFieldTag moves p to the tag it finds, or below 0 when there are no more; the extra ++p
    // keeps the same tag from being found again. Tags without a definition count too, as the loop
    // below reports a step for them as well.
    for (int p = 0; p >= 0;) {
        if (ledger::tags::IsFieldNumber(ledger::tags::NextFieldTag(doc, p)))
            ++maximum;
        if (p >= 0)
            ++p;
    }
    if (progress)
        progress(0, maximum);

    CalcSettings settings;
    settings.period = choices.period;
    settings.namedBudget = !choices.budget.isEmpty();
    settings.conversion = choices.conversion;
    settings.fractions = choices.text.fractions;
    settings.rates = m_currencies.currencyRates();
    // One calculator serves the whole text and receives the fields in the order of their tags
    // there, not of their numbers.
    StatementCalculator calculator(settings);

    QTextCursor editor(&doc);
    int step = 0;
    for (int position = 0; position >= 0;) {
        const int number = ledger::tags::NextFieldTag(doc, position);
        if (position < 0)
            break;
        if (ledger::tags::IsFieldNumber(number)) {
            const auto it = fields.find(number);
            if (it != fields.end()) {
                const ledger::FieldDefinition& field = it->second;
                const int type = ledger::tags::fieldTypeNumber(field.fieldType);
                StatementCalculator::Result r;
                // The date and the period are texts and need no calculation; they only get their
                // level, where 0 becomes 1 and 3 stays 3.
                if (type != fieldtype::PresentationDate && type != fieldtype::Period)
                    r = calculator.compute(field, companies);
                else
                    r.level = field.totalLevel <= 0 ? 1 : field.totalLevel;
                computed[number] = r;
                ledger::tags::ReplaceFieldTag(
                    fieldText(type, field.debit, r.amount, r.percentage, choices.text), position,
                    editor);
                // Counts replacements: a field met twice counts twice, a tag without a definition
                // not at all.
                ++result.fields;
            }
            if (progress)
                progress(++step, maximum);
        }
        // Past the tag (a tag without a definition stays as its own text).
        ++position;
    }

    // The amounts are written once, at the end: a field met twice keeps its last amount.
    Transaction t(m_company);
    // Goes through the definitions and not the tags met, so a definition without a tag has its old
    // amount cleared and keeps its level. Definitions sharing a number also share one UPDATE and
    // get the same amount.
    for (const auto& [tag, field] : fields) {
        const auto it = computed.find(tag);
        const Currency amount = it == computed.end() ? Currency() : it->second.amount;
        const int level = it == computed.end() ? field.totalLevel : it->second.level;
        m_company.exec(QStringLiteral("UPDATE glfstag SET Glfstag_amount = ?, "
                                      "Glfstag_total_level = ? WHERE Glfstag_name = ? AND "
                                      "Glfstag_tag = ?"),
                       {m_company.dialect().moneyValue(amount), level, choices.report, tag});
    }
    t.commit();
    return result;
}

} // namespace orvel::statements
