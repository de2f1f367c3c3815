#pragma once

// Small helpers the tests of every folder share.
#include "foundation/money.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

namespace orvel::test {

// An amount written as the tests write them ("12.3456"); the text is known to be valid.
inline Currency money(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

// Writes text as UTF-8 to path, making its folder first.
inline void writeFile(const QString& path, const QString& text) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

} // namespace orvel::test
