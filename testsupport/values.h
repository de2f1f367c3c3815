#pragma once

// Small helpers the tests of every folder share.
#include "foundation/distribution.h"
#include "foundation/money.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

// The text of a PDF file, page by page as laid out ("pdftotext -layout", poppler-utils);
// pages end with a form feed. Empty, with a test failure, when the tool cannot read the file.
inline QString pdfText(const QString& path) {
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!tool.waitForFinished(30000) || tool.exitStatus() != QProcess::NormalExit ||
        tool.exitCode() != 0) {
        ADD_FAILURE() << "pdftotext (poppler-utils) could not read " << path.toStdString() << ": "
                      << tool.errorString().toStdString();
        return {};
    }
    return QString::fromUtf8(tool.readAllStandardOutput());
}

} // namespace orvel::test
