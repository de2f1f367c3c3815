/*
 * Runs the general journal report screen, which owns two layouts, one by entry and one by date,
 * and fills one of them for each print. settingsRead translates both layouts and creates the work
 * table whose name prepare later needs, so it has to run first. prepare copies the screen's
 * choices into GeneralJournalOptions, fetches the rows, sets the headings and then attaches the
 * account summary. The report it returns belongs to the screen.
 */
#include "ledger/gl04_frm.h"

#include "forms/maskedit.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "foundation/money.h"
#include "ledger/gl04_dm.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QPlainTextEdit>

namespace orvel::ledger {

Tgl04_frm::Tgl04_frm(QWidget* parent) : Tgl04_frm(openCompanyConnectionString(), parent) {}

Tgl04_frm::Tgl04_frm(const QString& companyConnection, QWidget* parent)
    : TLedgerReport_frm(QStringLiteral("gl04"), companyConnection, Parts{false, false, false, 13},
                        parent) {
    setObjectName(QStringLiteral("Tgl04_frm"));
    setWindowTitle(QStringLiteral("General journal"));
    RecurringCheck = new QCheckBox(QStringLiteral("Recurring Entries"), centralWidget());
    RecurringCheck->setObjectName(QStringLiteral("RecurringCheck"));
    extraGrid()->addWidget(RecurringCheck, 0, 0);
    // messageLine picks these lines by the Gl04Line numbers, counted from 0. The three blank lines
    // hold places 4 to 6, so that "Current year" stays at 7.
    IntlStrings1->setPlainText(
        QStringLiteral("General journal\nThe period number is not valid.\nGeneral Journal\n"
                       "Recurring Entries\n\n\n\nCurrent year"));
}

Tgl04_frm::~Tgl04_frm() = default;

void Tgl04_frm::settingsRead() {
    translateReport(m_byEntry.report());
    translateReport(m_byDate.report());
    m_workTable =
        JournalWorkTable::create(company(), sqlFolder(), MainLink.session_id, ModuleLink.comp);
}

bool Tgl04_frm::choicesAccepted(Use use) {
    // The by-entry layout uses no dates, and recurring entries have none to check.
    if (!dateMode() || RecurringCheck->isChecked())
        return true;
    return TLedgerReport_frm::choicesAccepted(use);
}

report::Report& Tgl04_frm::prepare(Use) {
    // The spreadsheet titles of an Excel export are the screen base's.
    const bool excel = false;
    GeneralJournalOptions o;
    o.recurring = RecurringCheck->isChecked();
    o.period = Period->Text();
    o.from = DateEdit1->date();
    o.to = DateEdit2->date();
    o.conversion = conversion();
    o.year = readYearSpan(company(), year());
    o.archivedYear = year().archived.has_value();
    const QString title = messageLine(o.recurring ? Gl04Line::RecurringTitle : Gl04Line::Title);
    if (!dateMode()) {
        // The query writes the printed lines into this table and work.take() reads the summary
        // from it, so the summary block can only be built after the rows.
        JournalWorkTable work(company(), m_workTable);
        m_byEntry.setRows(generalJournalByEntry(company(), o, currentCurrencyRates(), work));
        // The number is printed as parsed, so " 07 " shows 7 and text that is no number shows 0,
        // as in the options.
        m_byEntry.prepare(ModuleLink.comp_name, ModuleLink.username, title,
                          QString::number(o.period.trimmed().toInt()), QString(), o.conversion,
                          true, excel);
        m_byEntry.setSummaryBlock(
            accountSummaryBlock(SummaryStyle::GeneralByEntry, {}, work.take()).lines);
        return m_byEntry.report();
    }
    std::vector<AccountSummaryRow> totals;
    m_byDate.setRows(generalJournalByDate(company(), o, currentCurrencyRates(), totals));
    QStringList captions;
    // The by-date summary borrows its four captions from the by-entry layout, which settingsRead
    // has already translated.
    for (const char* name :
         {"QRLabelSumAccount", "QRLabelSumDesc", "QRLabelSumDebit", "QRLabelSumCredit"})
        captions << m_byEntry.report().control(QString::fromLatin1(name))->caption;
    // A conversion of 0 or less goes to this layout as 1, while the by-entry layout receives the
    // value unchanged.
    m_byDate.prepare(ModuleLink.comp_name, ModuleLink.username, title, QString(),
                     o.recurring ? QString() : rangeText(), o.conversion > 0 ? o.conversion : 1,
                     true, excel);
    m_byDate.setSummaryBlock(
        accountSummaryBlock(SummaryStyle::GeneralByDate, captions, totals).lines);
    return m_byDate.report();
}

} // namespace orvel::ledger
