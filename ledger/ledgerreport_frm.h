#pragma once

#include "forms/reportscreen.h"
#include "forms/screenfwd.h"
#include "ledger/accountbox.h"
#include "ledger/gl15_report.h"
#include "report/document.h"
#include "report/reportchoices.h"

#include <optional>

namespace orvel::report {
class Report;
}

namespace orvel::ledger {

// The window the ledger report screens (trial balance, general ledger, general and
// transaction journals) share: the account activity and bounds, the period or the dates, the
// currency conversion and the year, on the report screen base. A screen says which of the
// choices it shows, adds its own, and prepares its report for a run.
class TLedgerReport_frm : public TReportScreen, public AccountRangeBoxes {
    Q_OBJECT
public:
    struct Parts {
        bool accounts = true;     // "Accounts": Active, Inactive, All
        bool accountRange = true; // "From account", "To account"
        bool singleDate = false;  // one date ("Up to which date") instead of a range
        int highestPeriod = 13;   // the period box accepts 0 to this
        bool alwaysDates = false; // the dates show in period mode too
        bool periodOnly = false;  // always the period: no dates and no year
    };
    TLedgerReport_frm(const QString& code, const QString& companyConnection, Parts parts,
                      QWidget* parent = nullptr);
    ~TLedgerReport_frm() override;

    // The period box is left: false (focus back) for a blank or invalid period.
    bool PeriodExit();

    ChartSelection selection() const;
    ReportYear year() const;
    int conversion() const; // 0 none, 1 home, 2 to 5
    bool dateMode() const { return m_periodType != 0 && !m_parts.periodOnly; }
    Connection& company() { return connection(); }

    QLabel *PeriodLabel, *PeriodHint, *DateLabel1, *DateLabel2, *ConvertLabel, *YearLabel;
    TVeltranaMaskEdit* Period;
    QDateEdit *DateEdit1, *DateEdit2;
    QComboBox *ConvertCombo, *YearCombo;
    TRadioGroup* RadioGroup1;
    QPlainTextEdit* IntlStrings1;

protected:
    // The screen's own choices go here, between the common ones and the printer choice.
    QGridLayout* extraGrid() { return m_extra; }
    // The grid of the common choices, whose row 0 is free for a choice that comes before
    // the account range (label in column 0, box in 1, its button in 2).
    QGridLayout* topGrid() { return m_top; }
    // The screen's message lines (IntlStrings1) and its texts' table code ("gl08").
    QString messageLine(int line) const;
    // The line of the memo that is the current year's entry, and the one of the period message.
    virtual int currentYearLine() const = 0;
    virtual int periodMessageLine() const = 0;
    // The date check before a run (the checks of the year's span); true to go on. A screen
    // with checks of its own overrides choicesAccepted and ends with this one.
    bool datesAccepted();
    // Called once the company's settings are read (first activation), for the screen's own
    // lists.
    virtual void settingsRead() {}
    QString rangeText() const;
    QString sqlFolder() const;

    void activated() override;
    bool choicesAccepted(Use) override { return datesAccepted(); }
    QString helpPage() const override { return code() + QStringLiteral("_frm"); }
    int m_periodType = 0;
    int m_glPeriod = 0;
    int m_periods = 12;
    CompanyCurrencies m_currencies;

private:
    Parts m_parts;
    QList<CurrencyChoice> m_conversions;
    QList<int> m_years;
    QGridLayout* m_extra = nullptr;
    QGridLayout* m_top = nullptr;
};

} // namespace orvel::ledger
