/*
 * Connects the trial balance screen to its two report layouts, one for a period and one for a
 * date. The choices on the screen are gathered into one options structure, the data functions turn
 * them into rows or a work table, and the chosen layout takes these before its headings are set.
 */
#include "ledger/gl08_frm.h"

#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/money.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>

#include "forms/maskedit.h"

namespace orvel::ledger {

Tgl08_frm::Tgl08_frm(QWidget* parent) : Tgl08_frm(openCompanyConnectionString(), parent) {}

Tgl08_frm::Tgl08_frm(const QString& companyConnection, QWidget* parent)
    : TLedgerReport_frm(QStringLiteral("gl08"), companyConnection, Parts{true, true, true, 13},
                        parent) {
    setObjectName(QStringLiteral("Tgl08_frm"));
    setWindowTitle(QStringLiteral("Trial balance"));
    ZeroCheck =
        new QCheckBox(QStringLiteral("Include the accounts with a zero balance"), centralWidget());
    ZeroCheck->setObjectName(QStringLiteral("ZeroCheck"));
    extraGrid()->addWidget(ZeroCheck, 0, 0);
    // The order of these lines matters: periodMessageLine returns 0 and currentYearLine returns 1,
    // which are positions in this text.
    IntlStrings1->setPlainText(QStringLiteral("The period number is not valid.\nCurrent year"));
}

Tgl08_frm::~Tgl08_frm() = default;

// Both layouts are translated here because the mode can change between runs, and prepare does not
// translate.
void Tgl08_frm::settingsRead() {
    translateReport(m_periodReport.report());
    translateReport(m_dateReport.report());
}

TrialBalanceOptions Tgl08_frm::options() const {
    TrialBalanceOptions o;
    o.accounts = selection();
    o.zeroAccounts = ZeroCheck->isChecked();
    o.conversion = conversion();
    o.year = year();
    return o;
}

// Rows go in before the headings, and the returned reference points into a member of this form, so
// it is valid only while the form lives.
report::Report& Tgl08_frm::prepare(Use) {
    // The spreadsheet titles of an Excel export are the screen base's.
    const bool excel = false;
    Tgl08_qrfrm& r = dateMode() ? m_dateReport : m_periodReport;
    if (dateMode())
        r.setRows(company(), buildTrialBalanceToDate(company(), sqlFolder(), MainLink.session_id,
                                                     ModuleLink.comp, options(), DateEdit1->date(),
                                                     currentCurrencyRates()));
    else
        r.setRows(periodTrialBalance(company(), options(), Period->Text().trimmed().toInt(),
                                     currentCurrencyRates()));
    r.prepare(ModuleLink.comp_name, dateMode() ? ModuleLink.user : ModuleLink.username, rangeText(),
              conversion(), excel);
    return r.report();
}

} // namespace orvel::ledger
