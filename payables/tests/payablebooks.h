#pragma once

#include "foundation/connection.h"
#include "foundation/locks.h"
#include "foundation/money.h"
#include "testsupport/companybooks.h"
#include "testsupport/installation.h"
#include "testsupport/invariants.h"
#include "testsupport/masterfiles.h"

#include <QString>
#include <gtest/gtest.h>
#include <initializer_list>

namespace orvel::test {

// The books the payables postings write to (see CompanyBooks), and a company connection of its
// own (`company`) for the service under test.
class PayableBooks : public CompanyBooks {
protected:
    // Suppliers "Supplier <code>" in `currency` owing `balance`, with nothing bought yet and 30
    // days to pay.
    void addSuppliers(std::initializer_list<const char*> codes, int currency = 0, int balance = 0) {
        for (const char* code : codes)
            db.exec("INSERT INTO sup (Sup_code, Sup_name, Sup_current_bal, Sup_purch_mth, "
                    "Sup_purch_ytd, Sup_last_purch, Sup_du_days, Sup_currency) "
                    "VALUES (?, ?, ?, 0, 0, 0, 30, ?)",
                    {QString::fromLatin1(code), QStringLiteral("Supplier %1").arg(code), balance,
                     currency});
    }
    // An account of the chart, kept in `currency`.
    void addAccount(int account, const QString& description, int currency = 0) {
        db.exec("INSERT INTO glm (Glm_account, Glm_description, Glm_currency) VALUES (?, ?, ?)",
                {account, description, currency});
    }
    // A money column of a supplier.
    Currency supplierValue(const char* column, const char* supplier = "S1") {
        return Currency::fromVariant(
            db.scalar(QStringLiteral("SELECT %1 FROM sup WHERE Sup_code = ?").arg(column),
                      {QString::fromLatin1(supplier)}));
    }
    int count(const QString& table) {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }
    // The ledger's invariants and the payables' own: each balance is the sum of its open items.
    void expectBooksSound() {
        EXPECT_TRUE(checkLedgerInvariants(db));
        EXPECT_TRUE(checkPayableInvariants(db));
    }

    Connection company{installation.companyConnection(1)};
};

} // namespace orvel::test
