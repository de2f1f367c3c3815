#pragma once

#include "ledger/journalreport.h"
#include "ledger/ledgerreport_frm.h"

namespace orvel::ledger {

// Message lines of the general journal report screen (IntlStrings1).
namespace Gl04Line {
inline constexpr int InvalidPeriod = 1;
inline constexpr int Title = 2;
inline constexpr int RecurringTitle = 3;
inline constexpr int CurrentYear = 7;
} // namespace Gl04Line

// "General journal": the general journal's entries of a period (by entry) or its lines
// between two dates (by date), or the recurring entries, with the account summary.
class Tgl04_frm : public TLedgerReport_frm {
    Q_OBJECT
public:
    explicit Tgl04_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tgl04_frm(QWidget* parent = nullptr);
    ~Tgl04_frm() override;

    JournalReport& byEntryReport() { return m_byEntry; }
    JournalReport& byDateReport() { return m_byDate; }

    QCheckBox* RecurringCheck;

protected:
    int currentYearLine() const override { return Gl04Line::CurrentYear; }
    int periodMessageLine() const override { return Gl04Line::InvalidPeriod; }
    void settingsRead() override;
    bool choicesAccepted(Use use) override;
    report::Report& prepare(Use use) override;

private:
    JournalReport m_byEntry{JournalReportKind::GeneralByEntry};
    JournalReport m_byDate{JournalReportKind::GeneralByDate};
    QString m_workTable;
};

} // namespace orvel::ledger
