#pragma once

#include "foundation/connection.h"
#include "layouts/layoutreader.h"
#include "receivables/ar08_report.h"
#include "receivables/statements.h"
#include "report/reportchoices.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace orvel::receivables {

// The data module of the account statements: the company's settings and mail texts, the
// statement clients, the layout of each client, the interest passes and the e-mail trace.
class Tar08_dm {
public:
    Tar08_dm(const QString& companyConnection, int language, QString user);

    // Reads the company settings, the mail texts and the company's address (comp of the
    // system database `systemConnection`, row `company`).
    void open(const QString& systemConnection, int company);
    Connection& connection() { return m_company; }

    struct MailTexts {
        QString subject;
        QString message;
        QString sender;
    };
    const MailTexts& mailTexts() const { return m_mail; }
    const ledger::CompanyCurrencies& currencies() const { return m_currencies; }
    bool hasRevenueAccount() const { return m_revenueAccount != 0; }
    // Ctrl_EmailDocType not 0: statements are e-mailed as PDF, otherwise as word-processor
    // files.
    bool emailAsPdf() const { return m_emailDocType != 0; }

    StatementOptions options(const QDateTime& printDate, double ratePercent, int conversion,
                             int printCurrency, bool byDate) const;
    // The layout a client's statement prints in: its named layout, or the base one (nullptr);
    // a company whose base layout is still empty prints the built-in statement.
    layouts::Layout layoutOf(const StatementClient* client, const QString& companyFolder);
    // The report of the clients' statements in a layout.
    std::unique_ptr<Tar08_qrfrm> makeReport(const std::vector<StatementClient>& clients,
                                            const StatementOptions& options,
                                            const layouts::Layout& layout);

    // The e-mail trace of a statement sent: the attachment kept as bytes.
    void writeTrace(const StatementClient& client, const QString& subject, const QString& message,
                    const QString& attachmentName, const QByteArray& attachment);

    InterestPasses passes() { return InterestPasses(m_company, m_user, m_language); }

private:
    Connection m_company;
    int m_language;
    QString m_user;
    MailTexts m_mail;
    ledger::CompanyCurrencies m_currencies;
    int m_revenueAccount = 0;
    int m_emailDocType = 0;
    std::array<int, 4> m_agingDays{30, 60, 90, 120};
    std::array<QString, 7> m_companyRow;
};

// The attachment file name of a client's statement: "stmt" and the client code, with every
// character that is not a letter, a digit, "-" or "_" replaced by "_".
QString statementFileName(const QString& clientCode, bool pdf);

} // namespace orvel::receivables
