#pragma once

#include "forms/screenfwd.h"
#include "ledger/gl09_report.h"
#include "ledger/ledgerreport_frm.h"

namespace orvel::ledger {

// Message lines of the general ledger screen (IntlStrings1).
namespace Gl09Line {
inline constexpr int GeneralJournal = 1;
inline constexpr int SalesStem = 2; // 2 to 5: the stems of journals 1 to 4
inline constexpr int Journal5 = 6;
inline constexpr int Journal6 = 7;
inline constexpr int StemSuffix = 8;
inline constexpr int InvalidPeriod = 9;
inline constexpr int CurrentYear = 10;
} // namespace Gl09Line

// "General ledger": per account its opening balance and its ledger lines (the listing) or
// its amounts per period and journal (the summary), for a period or dates.
class Tgl09_frm : public TLedgerReport_frm {
    Q_OBJECT
public:
    explicit Tgl09_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tgl09_frm(QWidget* parent = nullptr);
    ~Tgl09_frm() override;

    LedgerOptions options() const;
    QString journalCaption(int journal) const;
    Tgl09_qrfrm& listingReport() { return m_listing; }
    Tgl09_qrfrm& summaryReport() { return m_summary; }

    QCheckBox* SummaryCheck;
    // Steps once per account while the listing is built.
    QProgressBar* ProgressBar1;

protected:
    int currentYearLine() const override { return Gl09Line::CurrentYear; }
    int periodMessageLine() const override { return Gl09Line::InvalidPeriod; }
    void settingsRead() override;
    report::Report& prepare(Use use) override;

private:
    Tgl09_qrfrm m_listing{false};
    Tgl09_qrfrm m_summary{true};
    QString m_summaryTable;
};

} // namespace orvel::ledger
