#pragma once

// Helpers of the ledger report screens' tests.

#include "forms/screenhooks.h"
#include "foundation/connection.h"
#include "foundation/linksection.h"
#include "ledger/journalwriter.h"
#include "report/document.h"
#include "testsupport/printedtexts.h"
#include "testsupport/session.h"
#include "testsupport/values.h"

#include <QDate>
#include <QStringList>

namespace orvel::test {

// An entry of two lines, `amount` from `credit` to `debit`, by ADMIN; both lines marked as a
// tax payment when asked (transaction journals).
inline void postTwoLines(Connection& company, int journal, int period, const QString& reference,
                         const QDate& date, int debit, int credit, const char* amount,
                         bool taxPayment = false) {
    ledger::JournalEntry e;
    e.journal = journal;
    e.period = period;
    e.reference = reference;
    e.date = date;
    e.memo = QStringLiteral("Memo ") + reference;
    e.user = QStringLiteral("ADMIN");
    e.lines = {{debit, money(amount), Currency(), QString(), std::nullopt, taxPayment},
               {credit, Currency(), money(amount), QString(), std::nullopt, taxPayment}};
    ledger::JournalWriter(company).post(e);
}

// The session of a report screen's tests: entries of two lines posted to its company.
class LedgerPostingSession : public SessionTest {
protected:
    explicit LedgerPostingSession(int language) : SessionTest(language) {}
    void post(int journal, int period, const QString& reference, const QDate& date, int debit,
              int credit, const char* amount, bool taxPayment = false) {
        postTwoLines(company, journal, period, reference, date, debit, credit, amount, taxPayment);
    }
};

// The account list of the screens while it lives: each list shown counts in `shown` and gives
// `next` as the account chosen ("0": none).
struct AccountListAnswers {
    AccountListAnswers() {
        setAccountPickList([this](QWidget*) {
            ++shown;
            ModuleLink.field = next;
        });
    }
    ~AccountListAnswers() { setAccountPickList({}); }
    AccountListAnswers(const AccountListAnswers&) = delete;
    AccountListAnswers& operator=(const AccountListAnswers&) = delete;

    int shown = 0;
    QString next;
};

} // namespace orvel::test
