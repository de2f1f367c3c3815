#pragma once

// A document as the entry screens of both ledgers type it, for the tests of their postings.
#include "testsupport/values.h"

#include <QDate>
#include <QString>
#include <vector>

namespace orvel::test {

// A document of partner `code` (the entry's client or supplier member `partner`), numbered
// `invoice`, of `type`, dated `date` and due 30 days later, with `memo` and the typed rows at
// the top of its distribution (`rows`).
template <class Entry, class Rows>
Entry typedDocument(QString Entry::*partner, Rows Entry::*rows, const QString& code,
                    const QString& invoice, const std::vector<TypedRow>& typed, const char* type,
                    const QDate& date, const QString& memo) {
    Entry e;
    e.*partner = code;
    e.invoice = invoice;
    e.type = QString::fromLatin1(type);
    e.date = date;
    e.dueDate = date.addDays(30);
    e.memo = memo;
    typeRows(e.*rows, typed);
    return e;
}

} // namespace orvel::test
