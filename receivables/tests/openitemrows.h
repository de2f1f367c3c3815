#pragma once

#include "foundation/connection.h"
#include "receivables/openitems.h"
#include "testsupport/values.h"

#include <QDate>
#include <QString>

namespace orvel::test {

// An open item of `client` due on its date, as a sale ("1") or a payment ("2") leaves it.
inline void postOpenItem(Connection& company, const char* client, const char* invoice, QDate date,
                         const char* amount, const char* type = "1", const char* ref = "") {
    receivables::OpenItem i;
    i.client = QString::fromLatin1(client);
    i.invoice = QString::fromLatin1(invoice);
    i.ref = QString::fromLatin1(ref);
    i.type = QString::fromLatin1(type);
    i.date = date;
    i.dueDate = date;
    i.amount = money(amount);
    receivables::OpenItemWriter(company, "ADMIN", 1).post({i});
}

} // namespace orvel::test
