#pragma once

// The books the ledger report tests read: an opening entry, three periods of sales and an
// account 25 that sorts above 2000 as text.

#include "foundation/connection.h"
#include "foundation/periods.h"
#include "foundation/yearlists.h"
#include "ledger/journalwriter.h"
#include "testsupport/installation.h"
#include "testsupport/values.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace orvel::test {

class LedgerReportFixture : public ::testing::Test {
protected:
    Installation installation;
    Connection db{installation.companyConnection(1)};

    // One entry; an amount above 0 is a debit, below 0 a credit.
    void post(int journal, int period, const QString& reference, const QDate& date,
              const std::vector<std::pair<int, const char*>>& lines,
              const QString& memo = QString()) {
        ledger::JournalEntry e;
        e.journal = journal;
        e.period = period;
        e.reference = reference;
        e.date = date;
        e.memo = memo.isEmpty() ? QStringLiteral("Memo ") + reference : memo;
        e.user = QStringLiteral("ADMIN");
        for (const auto& [account, text] : lines) {
            const Currency a = money(text);
            ledger::JournalLine l;
            l.account = account;
            (a > Currency() ? l.debit : l.credit) = a > Currency() ? a : -a;
            e.lines.push_back(l);
        }
        ledger::JournalWriter(db).post(e);
    }

    void addAccount25() {
        QStringList columns, zeros;
        for (int p = 1; p <= 14; ++p)
            columns << QStringLiteral("Glm_current%1").arg(p), zeros << QStringLiteral("0");
        db.exec(QStringLiteral("INSERT INTO glm (Glm_account, Glm_description, Glm_type, "
                               "Glm_currency, Glm_inactive, %1) VALUES (25, 'Twenty-five', "
                               "'Asset', 0, 0, %2)")
                    .arg(columns.join(", "), zeros.join(", ")));
    }

    // 1000 opens at 500 (period 0) and takes 100, 50 and 30 in periods 1 to 3; 25 takes 20
    // on 20 February.
    void postYear() {
        addAccount25();
        post(0, 0, "OPEN", QDate(2026, 1, 1), {{1000, "500"}, {3000, "-500"}});
        post(1, 1, "S1", QDate(2026, 1, 10), {{1000, "100"}, {4000, "-100"}});
        post(1, 2, "S2", QDate(2026, 2, 10), {{1000, "50"}, {4000, "-50"}});
        post(1, 2, "S3", QDate(2026, 2, 20), {{25, "20"}, {4000, "-20"}});
        post(1, 3, "S4", QDate(2026, 3, 10), {{1000, "30"}, {4000, "-30"}});
    }

    // A year end as far as the reports see it: the archives of the year, the balances
    // brought forward into Glm_current14, the periods moved a year on; the journals and gla
    // keep the closed year's lines.
    void closeYear(int year) {
        const QString sql = installation.programFolder() + QStringLiteral("/sql");
        for (const char* table : {"glm", "gla", "PeriodRanges"})
            ledger::createYearArchive(db, sql, QString::fromLatin1(table), year);
        QStringList sum{QStringLiteral("Glm_current14")}, zero;
        for (int p = 1; p <= 13; ++p) {
            sum << QStringLiteral("Glm_current%1").arg(p);
            zero << QStringLiteral("Glm_current%1 = 0").arg(p);
        }
        db.exec(QStringLiteral("UPDATE glm SET Glm_current14 = %1, %2")
                    .arg(sum.join(" + "), zero.join(", ")));
        for (const PeriodRange& r : readPeriodRanges(db))
            db.exec(QStringLiteral("UPDATE PeriodRanges SET FromDate = ?, ToDate = ? "
                                   "WHERE Period = ?"),
                    {r.from.addYears(1), r.to.addYears(1), r.period});
    }
};

} // namespace orvel::test
