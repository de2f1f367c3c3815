/*
 * Reads the settings that account statements need from the company and system databases and turns
 * them, with the caller's choices, into printable reports. open has to run first, because options
 * and the mail texts come from the members it fills. A caller then builds one set of options,
 * fetches a client's layout and passes both to makeReport, which divides the lines into pages for
 * that same layout. Mail traces are written through the same company connection.
 */
#include "receivables/ar08_dm.h"

#include "foundation/dates.h"
#include "foundation/mailurl.h"
#include "receivables/emailtrace.h"

#include <QSqlQuery>

namespace orvel::receivables {

Tar08_dm::Tar08_dm(const QString& companyConnection, int language, QString user)
    : m_company(companyConnection), m_language(language), m_user(std::move(user)) {}

void Tar08_dm::open(const QString& systemConnection, int company) {
    m_company.open();
    m_currencies = ledger::CompanyCurrencies::read(m_company);
    // Just the first row by record number is used. Without a row the members keep what they held,
    // at first the limits 30, 60, 90 and 120 and zeros for the other two.
    QSqlQuery c = m_company.exec(
        QStringLiteral("SELECT Ctrl_InterestRevAcc, Ctrl_EmailDocType, Ctrl_ar_days1, "
                       "Ctrl_ar_days2, Ctrl_ar_days3, Ctrl_ar_days4 FROM ctrl "
                       "ORDER BY Ctrl_record_no"));
    if (c.next()) {
        m_revenueAccount = c.value(0).toInt();
        m_emailDocType = c.value(1).toInt();
        for (int i = 0; i < 4; ++i)
            m_agingDays[i] = c.value(2 + i).toInt();
    }
    QSqlQuery m =
        m_company.exec(QStringLiteral("SELECT ARSubject, ARMemo, Sender FROM EMailMessages"));
    // The sender is trimmed so that one made of spaces is empty for callers that test isEmpty.
    if (m.next())
        m_mail = {m.value(0).toString(), m.value(1).toString(), m.value(2).toString().trimmed()};
    if (!systemConnection.isEmpty()) {
        Connection system(systemConnection);
        QSqlQuery q = system.exec(
            QStringLiteral("SELECT Comp_Name, Comp_Adr1, Comp_adr2, Comp_city, Comp_Prov, "
                           "Comp_Postal_code, Comp_telephone FROM comp WHERE Comp_Code = ?"),
            {company});
        if (q.next())
            for (int i = 0; i < 7; ++i)
                m_companyRow[i] = q.value(i).toString();
    }
}

StatementOptions Tar08_dm::options(const QDateTime& printDate, double ratePercent, int conversion,
                                   int printCurrency, bool byDate) const {
    StatementOptions o;
    o.printDate = printDate;
    o.ratePercent = ratePercent;
    o.conversion = conversion;
    o.printCurrency = printCurrency;
    o.byDate = byDate;
    o.rates = m_currencies.currencyRates();
    // Symbol 0 is the home currency's; the company's signs 0 to 3 move up by one, so currency 2
    // finds its sign at symbols[2].
    o.symbols[0] = currencySymbol(0);
    for (int i = 0; i < 4; ++i)
        o.symbols[i + 1] = m_currencies.signs[i].trimmed();
    o.agingDays = m_agingDays;
    o.dateFormat = shortDateFormat();
    o.company = m_companyRow;
    return o;
}

layouts::Layout Tar08_dm::layoutOf(const StatementClient* client, const QString& companyFolder) {
    const layouts::LayoutFamily family = layouts::statementLayouts();
    const int number =
        client ? layouts::layoutNumber(m_company, family, client->statementFormat) : 0;
    layouts::Layout layout = layouts::readLayout(m_company, family, number, companyFolder);
    // Both conditions are needed: a layout with a page row but no elements is kept as it is. The
    // picture path is saved first, since the assignment replaces the whole layout.
    if (layout.elements.empty() && !layout.hasPageRow) {
        const QString picture = layout.picturePath;
        layout = defaultStatementLayout();
        layout.picturePath = picture;
    }
    return layout;
}

std::unique_ptr<Tar08_qrfrm> Tar08_dm::makeReport(const std::vector<StatementClient>& clients,
                                                  const StatementOptions& options,
                                                  const layouts::Layout& layout) {
    // The line count per page depends on the layout, so lines made for one layout must not be
    // printed in another.
    const int perPage = linesPerPage(layout.page, detailLineHeight(layout));
    return std::make_unique<Tar08_qrfrm>(layout,
                                         statementLines(m_company, clients, options, perPage));
}

void Tar08_dm::writeTrace(const StatementClient& client, const QString& subject,
                          const QString& message, const QString& attachmentName,
                          const QByteArray& attachment) {
    writeClientMailTrace(m_company,
                         {client.code, client.email, client.name, client.contact, message, subject,
                          attachmentName, attachment, QStringLiteral("2")});
}

QString statementFileName(const QString& clientCode, bool pdf) {
    return attachmentFileName(QStringLiteral("stmt"), clientCode, pdf);
}

} // namespace orvel::receivables
