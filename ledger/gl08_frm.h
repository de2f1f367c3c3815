#pragma once

#include "ledger/gl08_report.h"
#include "ledger/ledgerreport_frm.h"

namespace orvel::ledger {

// "Trial balance": the debit and credit balances of the accounts for a period (from the
// period totals) or up to a date (from the ledger lines), for the current or a closed year.
class Tgl08_frm : public TLedgerReport_frm {
    Q_OBJECT
public:
    explicit Tgl08_frm(const QString& companyConnection, QWidget* parent = nullptr);
    // On the session's company.
    explicit Tgl08_frm(QWidget* parent = nullptr);
    ~Tgl08_frm() override;

    TrialBalanceOptions options() const;
    Tgl08_qrfrm& periodReport() { return m_periodReport; }
    Tgl08_qrfrm& dateReport() { return m_dateReport; }

    QCheckBox* ZeroCheck;

protected:
    int currentYearLine() const override { return 1; }
    int periodMessageLine() const override { return 0; }
    void settingsRead() override;
    report::Report& prepare(Use use) override;

private:
    Tgl08_qrfrm m_periodReport{false};
    Tgl08_qrfrm m_dateReport{true};
};

} // namespace orvel::ledger
