/*
 * Fills a session's cheque work tables with one made-up cheque for a test print. The two tables
 * are created from their scripts first, and the names that come back are used in the inserts. The
 * header row, the blank lines and the two invoices then go in within one transaction, so they
 * become visible together at the commit.
 */
#include "layouts/samplecheque.h"

#include "foundation/connection.h"
#include "foundation/currency.h"
#include "foundation/scriptrunner.h"

#include <QDir>

namespace orvel::layouts {

SampleChequeTables prepareSampleCheque(Connection& company, const QString& sqlFolder,
                                       const QString& companyNumber, int session,
                                       const ChequeOptions& options, const SampleChequeTexts& texts,
                                       const QDateTime& now) {
    ScriptRunner runner(company);
    const QDir sql(sqlFolder);
    SampleChequeTables t;
    t.header = runner.createWorkTable(sql.filePath(QStringLiteral("apchqhx.txt")),
                                      QStringLiteral("apchqhx"), QStringLiteral("apchqh"), session,
                                      companyNumber);
    t.detail = runner.createWorkTable(sql.filePath(QStringLiteral("apchqdx.txt")),
                                      QStringLiteral("apchqdx"), QStringLiteral("apchqd"), session,
                                      companyNumber);
    // The header and both invoices carry this same code and sequence 1, which ties them together.
    const QString supplier = QStringLiteral("SupFou1");
    const QVariant hundred = company.dialect().moneyValue(Currency::fromUnits(100));
    Transaction tx(company);
    // The amount of 200 must stay the sum of the two invoice payments of 100 below. The words for
    // it come ready-made from the caller and are not derived from the number.
    company.exec(QStringLiteral("INSERT INTO %1 (Apchqh_seq, Apchqh_fou, Apchqh_date_imp, "
                                "Apchqh_nom, Apchqh_adr1, Apchqh_adr2, Apchqh_city, Apchqh_prov, "
                                "Apchqh_country, Apchqh_code_postal, Apchqh_cheque, "
                                "Apchqh_Montant, Apchqh_desc) "
                                "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, ?, '1000', ?, ?)")
                     .arg(t.header),
                 {supplier, now.date(), texts.name + QStringLiteral(" 1"),
                  texts.address + QStringLiteral(" 1"), texts.address + QStringLiteral(" 2"),
                  texts.city, texts.province, texts.country, texts.postalCode,
                  company.dialect().moneyValue(Currency::fromUnits(200)), texts.amountInWords});
    // Blank lines hold nothing but the sequence number; a count of zero or less adds none.
    for (int i = 0; i < options.lines; ++i)
        company.exec(QStringLiteral("INSERT INTO %1 (Apchqd_seq) VALUES (1)").arg(t.detail));
    // The first pass gives invoice "001" dated 29 days before now, the second "002" dated 28 days
    // before. Both fall due today and are paid in full.
    for (int i = 1; i <= 2; ++i)
        company.exec(QStringLiteral("INSERT INTO %1 (Apchqd_seq, Apchqd_fou, Apchqd_invoice, "
                                    "Apchqd_date, Apchqd_du_date, Apchqd_montant, Apchqd_esc, "
                                    "Apchqd_payment) VALUES (1, ?, ?, ?, ?, ?, 0, ?)")
                         .arg(t.detail),
                     {supplier, QStringLiteral("00") + QString::number(i),
                      now.date().addDays(-30 + i), now.date(), hundred, hundred});
    tx.commit();
    return t;
}

} // namespace orvel::layouts
