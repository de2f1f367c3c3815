#pragma once

#include "forms/screenfwd.h"
#include "ledger/journalreport.h"
#include "ledger/ledgerreport_frm.h"

#include <array>
#include <memory>

namespace orvel::ledger {

// Message lines of the transaction journal report screen (IntlStrings1).
namespace Gl23Line {
inline constexpr int InvalidPeriod = 4;
inline constexpr int CurrentYear = 7;
inline constexpr int SummaryCaptions = 8; // 8 to 11: account, description, debit, credit
inline constexpr int Title = 12;
} // namespace Gl23Line

// "Transaction journals": one transaction journal in one currency for a period, dates,
// references and accounts, in one of six sort orders, with the account summary.
class Tgl23_frm : public TLedgerReport_frm {
    Q_OBJECT
public:
    explicit Tgl23_frm(const QString& companyConnection, QWidget* parent = nullptr);
    explicit Tgl23_frm(QWidget* parent = nullptr);
    ~Tgl23_frm() override;

    TransactionJournalOptions options() const;
    JournalReport& layout(JournalLayout l) { return *m_layouts[std::size_t(l)]; }

    QLabel *JournalLabel, *RefLabel1, *RefLabel2, *SortLabel, *PrintedLabel;
    QComboBox *JournalCombo, *SortCombo, *PrintedCombo;
    QLineEdit *RefEdit1, *RefEdit2;
    QCheckBox* SubtotalCheck;

protected:
    int currentYearLine() const override { return Gl23Line::CurrentYear; }
    int periodMessageLine() const override { return Gl23Line::InvalidPeriod; }
    void settingsRead() override;
    report::Report& prepare(Use use) override;

private:
    std::array<std::unique_ptr<JournalReport>, 3> m_layouts;
    QList<CurrencyChoice> m_printed;
    QString m_workTable;
};

} // namespace orvel::ledger
