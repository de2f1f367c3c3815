#pragma once

#include "foundation/connection.h"
#include "foundation/dataset.h"
#include "ledger/glfs_dm.h"
#include "report/reportchoices.h"
#include "statements/statementcalc.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QTextDocument;

namespace orvel::statements {

// The financial statements run: a layout's tags replaced by their amounts in a copy of its
// text (the stored report never changes), the amounts kept in Glfstag_amount, and the
// computed text cut into pages or given as clipboard formats.

// How an amount field is written: the presentation date (type 13), the period text (type 14),
// the units and decimals, the percentage column.
struct FieldTextSettings {
    QString presentationDate; // in the short date format
    QString periodText;       // the period box as typed
    qint64 divisor = 1;       // "Print in units": 1 for "Default"
    bool fractions = false;   // 2 decimals with "Default" units
    bool percentages = false; // the percentage column
};

// The text put in place of a field's tag: the date, the period, or the amount (signed by
// Debit/Credit, divided, written with the program's money format set by SelectCurrencySymbol)
// aligned to 17 characters, followed with percentages by a column of 8 ("  25.5%").
QString fieldText(int type, bool debit, Currency amount, std::optional<double> percentage,
                  const FieldTextSettings& settings);
// The blanks before a text: a text of one character gets 16, an empty one 15, any other as
// many as make it 17 characters.
QString alignAmount(const QString& text);
// The percentage column: the percentage to 2 decimals in its shortest form and "%", or "0%"
// for an amount of 0, right-aligned in 8 characters; 8 blanks for a type without percentage.
QString percentageColumn(int type, Currency amount, std::optional<double> percentage);

// "Print in units": the divisor of each entry ("Default", "100", "1,000", ... "1,000,000").
qint64 unitsDivisor(int entry);

// The choices of one run.
struct StatementChoices {
    QString report;          // Glfs_name
    int period = 1;          // period mode; in date mode periodOfDate(date) is passed
    QString budget;          // named budget, trimmed; empty: the chart's budget columns
    ledger::ReportYear year; // current or archived
    int conversion = 0;      // 0 none, 1 home, 2 to 5 the currencies 1 to 4
    QList<int> companies;    // the checked companies (Comp_Code), in list order
    FieldTextSettings text;
};

// The computed statement: the layout's copy with every defined tag replaced.
struct ComputedStatement {
    std::shared_ptr<QTextDocument> text;
    int fields = 0; // tags replaced
    // The pages for printing: cut at the page-break marks, the text black.
    QList<QByteArray> pages() const;
    // The whole text for the clipboard: each page-break mark replaced by 12 blanks in black,
    // as RTF, HTML and plain text.
    struct Clipboard {
        QByteArray rtf;
        QString html;
        QString plain;
    };
    Clipboard clipboard() const;
};

class Tgl10_dm : public QObject {
    Q_OBJECT
public:
    static constexpr const char* Option = "gl10";

    // systemConnection: the session's system string (the other companies' strings are made
    // from it); company: the open company's number.
    Tgl10_dm(QString systemConnection, int company, QObject* parent = nullptr);
    ~Tgl10_dm() override;

    // Opens the company and the report list (Table3, by name) and reads ctrl.
    void open();
    void close();
    Connection& connection() { return m_company; }
    Dataset& Table3() { return *m_reports; }

    int periodType() const { return m_periodType; }
    int glPeriod() const { return m_glPeriod; }
    int periods() const { return m_periods; }
    const ledger::CompanyCurrencies& currencies() const { return m_currencies; }

    struct CompanyEntry {
        int code = 0;
        QString name;
    };
    // The companies of comp by name (the system connection given).
    QList<CompanyEntry> companies(Connection& system);

    // Date mode: the date lies in the chosen year's periods (PeriodRanges or its yearly copy).
    bool dateInYear(const QDate& date, const ledger::ReportYear& year);
    // Date mode: the period of the first current-year range whose first day is in the date's
    // month (day and year not compared); nothing when there is none.
    std::optional<int> periodOfDate(const QDate& date);

    // The report's field definitions.
    QList<ledger::FieldDefinition> definitions(const QString& report);

    // Computes the statement: every field in the order of its tag in the text, the amounts
    // of the companies chosen, then Glfstag_amount (and a level 0 as 1) of every definition
    // written once, in one transaction (0 for a definition without a tag). `progress` is told
    // the number of tags first (maximum) and then each step. Sets the money symbol for the
    // conversion chosen. Throws orvel::Error when a chart, budget or company cannot be read;
    // nothing is then written.
    ComputedStatement run(const StatementChoices& choices,
                          const std::function<void(int step, int maximum)>& progress = {});

private:
    QString m_system;
    int m_companyNumber;
    Connection m_company;
    std::unique_ptr<Dataset> m_reports;
    int m_periodType = 0;
    int m_glPeriod = 1;
    int m_periods = 12;
    ledger::CompanyCurrencies m_currencies;
};

} // namespace orvel::statements
