/*
 * Lets the user choose an account range and an account status, then feeds the matching chart rows
 * to the printed report. Activation translates the report's captions, and prepare rebuilds the
 * rows from the current choices each time a report is asked for.
 */
#include "ledger/gl15_frm.h"

#include "ledger/accountbox.h"

#include "forms/maskedit.h"
#include "forms/translate.h"
#include "forms/widgets.h"
#include "foundation/connectionstring.h"
#include "foundation/datamodules.h"
#include "platform/texts.h"
#include "report/engine.h"

#include <QGridLayout>
#include <QLabel>

namespace orvel::ledger {

Tgl15_frm::Tgl15_frm(QWidget* parent) : Tgl15_frm(openCompanyConnectionString(), parent) {}

Tgl15_frm::Tgl15_frm(const QString& companyConnection, QWidget* parent)
    : TReportScreen(QStringLiteral("gl15"), companyConnection, parent) {
    setObjectName(QStringLiteral("Tgl15_frm"));
    setWindowTitle(QStringLiteral("Chart of accounts"));
    QWidget* central = centralWidget();
    takeAccountRange(declare(accountRangeChoice()));
    choices()->setColumnStretch(3, 1);

    RadioGroup1 = accountsGroup(central, "RadioGroup1", 3);
    addBeforePrinterChoice(RadioGroup1);
    // The word the list prints for an account in the default currency (translated).
    DefaultLabel = withObjectName(new QLabel(QStringLiteral("Default"), central), "DefaultLabel");
    DefaultLabel->hide();
}

Tgl15_frm::~Tgl15_frm() = default;

void Tgl15_frm::activated() {
    const QString table = code() + MainLink.LangStr;
    Connection languages(languageConnectionString(MainLink.connection));
    // The first four characters, "gl15", are cut off because translate wants the language code
    // alone: "gl15fr" gives "fr".
    m_report.translate(languages,
                       languageTableName(table, MainLink.language, intlSetting()).mid(4));
}

ChartSelection Tgl15_frm::selection() const {
    ChartSelection s;
    // With no button selected the index is -1, which the bound turns into 0, Active.
    s.accounts = static_cast<ChartAccounts>(qBound(0, RadioGroup1->itemIndex(), 2));
    s.fromAccount = m_accounts.from();
    s.toAccount = m_accounts.to();
    return s;
}

report::Report& Tgl15_frm::prepare(Use) {
    // The report keeps only a plain pointer to its source, so the rows live in a member. Assigning
    // new rows frees the previous ones, and setSource must follow before the report is used again.
    m_rows = chartRows(connection(), selection(), DefaultLabel->text());
    m_report.setSource(m_rows.get());
    m_report.prepare(ModuleLink.comp_name, ModuleLink.username, false);
    return m_report.report();
}

} // namespace orvel::ledger
