#pragma once

// Small helpers the tests of every folder share.
#include "foundation/distribution.h"
#include "foundation/money.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace orvel::test {

// An amount written as the tests write them ("12.3456"); the text is known to be valid.
inline Currency money(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

// A distribution row as the tests type it: an account, its debit and its credit ("0" for none).
struct TypedRow {
    int account;
    const char* debit;
    const char* credit;
};
// Puts the typed rows into the first rows of a document's distribution.
template <typename Rows> void typeRows(Rows& rows, const std::vector<TypedRow>& typed) {
    for (size_t i = 0; i < typed.size(); ++i)
        rows[i] = {typed[i].account, QString(), money(typed[i].debit), money(typed[i].credit)};
}

// Writes text as UTF-8 to path, making its folder first.
inline void writeFile(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

} // namespace orvel::test
