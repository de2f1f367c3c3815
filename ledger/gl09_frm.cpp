/*
 * Runs the general ledger report from the user's choices on the screen. options() gathers the
 * choices, and prepare() uses them to fill either the listing or the summary and hands back the
 * finished report. The two reports live as long as the screen and are refilled on each run.
 * settingsRead() has to come before a summary run, because it makes the work table that run writes
 * to.
 */
#include "ledger/gl09_frm.h"

#include "forms/maskedit.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/money.h"
#include "ledger/journalwriter.h"
#include "platform/texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>

namespace orvel::ledger {

Tgl09_frm::Tgl09_frm(QWidget* parent) : Tgl09_frm(openCompanyConnectionString(), parent) {}

Tgl09_frm::Tgl09_frm(const QString& companyConnection, QWidget* parent)
    : TLedgerReport_frm(QStringLiteral("gl09"), companyConnection, Parts{true, true, false, 14},
                        parent) {
    setObjectName(QStringLiteral("Tgl09_frm"));
    setWindowTitle(QStringLiteral("General ledger"));
    PeriodHint->setText(QStringLiteral("Enter 14 for all periods"));
    SummaryCheck = new QCheckBox(QStringLiteral("Summary report"), centralWidget());
    SummaryCheck->setObjectName(QStringLiteral("SummaryCheck"));
    extraGrid()->addWidget(SummaryCheck, 0, 0);
    ProgressBar1 = new QProgressBar(centralWidget());
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setValue(0);
    extraGrid()->addWidget(ProgressBar1, 1, 0, 1, 2);
    IntlStrings1->setPlainText(QStringLiteral(
        "General ledger\nGeneral journal\nSales\nCash receipts\nPurchases\nCash disbursements\n"
        "Journal 5\nJournal 6\n journal\nThe period number is not valid.\nCurrent year"));
}

Tgl09_frm::~Tgl09_frm() = default;

void Tgl09_frm::settingsRead() {
    translateReport(m_listing.report());
    translateReport(m_summary.report());
    // The summary's table is made here and reused, whereas buildLedgerListing makes its own afresh
    // for each run.
    m_summaryTable =
        createLedgerSummaryTable(company(), sqlFolder(), MainLink.session_id, ModuleLink.comp);
}

LedgerOptions Tgl09_frm::options() const {
    LedgerOptions o;
    o.accounts = selection();
    o.conversion = conversion();
    o.year = year();
    o.dateMode = dateMode();
    // An empty period field means every period. The dates below are filled in either mode, but the
    // queries look at them only when dateMode is set.
    o.period = Period->Text().trimmed().isEmpty() ? 14 : Period->Text().trimmed().toInt();
    o.from = DateEdit1->date();
    o.to = DateEdit2->date();
    return o;
}

QString Tgl09_frm::journalCaption(int journal) const {
    const int kind = journal >= 10 ? journal / 10 : journal;
    QString caption;
    if (kind == 0)
        caption = messageLine(Gl09Line::GeneralJournal);
    else if (kind >= 1 && kind <= 4)
        caption = messageLine(Gl09Line::SalesStem + kind - 1) + messageLine(Gl09Line::StemSuffix);
    else if (kind == 5)
        caption = messageLine(Gl09Line::Journal5);
    else if (kind == 6)
        caption = messageLine(Gl09Line::Journal6);
    // A foreign-currency journal names its currency.
    if (const int currency = currencyOfJournal(journal); currency > 0)
        caption += QStringLiteral(" (%1)").arg(m_currencies.names[std::size_t(currency - 1)]);
    return caption;
}

report::Report& Tgl09_frm::prepare(Use) {
    // The spreadsheet titles of an Excel export are the screen base's.
    const bool excel = false;
    const LedgerOptions o = options();
    Tgl09_qrfrm& r = SummaryCheck->isChecked() ? m_summary : m_listing;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor gives the cursor back however the method is left, even when a query throws.
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    if (r.summary()) {
        // The table must be filled before setSummary reads it. Both calls get the same options, so
        // the openings fit the sums.
        buildLedgerSummary(company(), m_summaryTable, o, currentCurrencyRates());
        r.setSummary(company(), ledgerAccounts(company(), o, currentCurrencyRates()),
                     m_summaryTable, [this](int journal) { return journalCaption(journal); });
    } else {
        r.setListing(company(), buildLedgerListing(company(), sqlFolder(), MainLink.session_id,
                                                   ModuleLink.comp, o, currentCurrencyRates(),
                                                   msg("ledger.openingReference")));
    }
    // Comes last, because it writes the totals that setListing or setSummary has just left in the
    // report object.
    r.prepare(ModuleLink.comp_name, r.summary() ? ModuleLink.username : ModuleLink.user,
              rangeText(), o.conversion, !dateMode(), excel);
    return r.report();
}

} // namespace orvel::ledger
