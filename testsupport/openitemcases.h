#pragma once

// What the open-item tests of both ledgers share: the table of the terms rule and an open item
// of a client or a supplier.
#include "testsupport/values.h"

#include <QDate>
#include <QString>
#include <gtest/gtest.h>
#include <initializer_list>

namespace orvel::test {

// A document dated `date` under `terms` (days after it, 9DD a day of the next month, 900 its
// last day) falls due on `due`.
struct TermsCase {
    QDate date;
    int terms;
    QDate due;
};

// Expects `dueDate(date, terms)` of every case of the rule both ledgers share.
template <class DueDate> void expectTermsRule(DueDate dueDate) {
    for (const TermsCase& c : std::initializer_list<TermsCase>{
             {QDate(2024, 1, 15), 30, QDate(2024, 2, 14)},
             {QDate(2026, 1, 15), 30, QDate(2026, 2, 14)},
             {QDate(2026, 1, 15), 0, QDate(2026, 1, 15)},
             {QDate(2024, 5, 2), 0, QDate(2024, 5, 2)},
             {QDate(2024, 12, 20), 910, QDate(2025, 1, 10)},
             {QDate(2025, 12, 20), 915, QDate(2026, 1, 15)},
             {QDate(2026, 1, 31), 910, QDate(2026, 2, 10)},
             {QDate(2026, 1, 10), 930, QDate(2026, 2, 28)},
             {QDate(2028, 1, 10), 930, QDate(2028, 2, 29)},
             {QDate(2025, 1, 15), 929, QDate(2025, 2, 28)},
             {QDate(2024, 1, 15), 931, QDate(2024, 2, 29)},
             {QDate(2026, 1, 31), 931, QDate(2026, 2, 28)},
             {QDate(2024, 3, 31), 931, QDate(2024, 4, 30)},
             {QDate(2026, 3, 31), 931, QDate(2026, 4, 30)},
             {QDate(2024, 5, 2), 900, QDate(2024, 6, 1)},
             {QDate(2026, 5, 2), 900, QDate(2026, 6, 1)},
             {QDate(2026, 12, 2), 999, QDate(2027, 1, 31)},
         }) {
        SCOPED_TRACE(
            QStringLiteral("%1 +%2").arg(c.date.toString(Qt::ISODate)).arg(c.terms).toStdString());
        EXPECT_EQ(dueDate(c.date, c.terms), c.due);
    }
}

// An open item of `partner` (the client or supplier member of `Item`) dated `date` and due 30
// days later.
template <class Item>
Item openItemOf(QString Item::*partner, const QString& code, const QString& invoice,
                const QString& ref, const QDate& date, const char* type, const char* amount) {
    Item i;
    i.*partner = code;
    i.invoice = invoice;
    i.ref = ref;
    i.date = date;
    i.type = QString::fromLatin1(type);
    i.dueDate = date.addDays(30);
    i.amount = money(amount);
    return i;
}

} // namespace orvel::test
