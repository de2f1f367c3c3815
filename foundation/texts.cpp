#include "foundation/texts.h"

#include "foundation/connection.h"
#include "foundation/dataload.h"
#include "foundation/linksection.h"
#include "platform/error.h"

#include <QHash>
#include <QMutex>
#include <QSqlQuery>

namespace orvel {

// The text of data/DefaultData/LangData/Messages, built into the program (generated file).
extern const char* const BuiltInProgramTexts;

namespace {

QString& intlValue() {
    static QString intl = QStringLiteral("N");
    return intl;
}

struct TextTable {
    std::vector<ProgramText> rows;
    QHash<QString, qsizetype> byKey;

    void put(const ProgramText& row) {
        const auto it = byKey.constFind(row.key);
        if (it != byKey.constEnd()) {
            rows[static_cast<size_t>(*it)] = row;
        } else {
            byKey.insert(row.key, static_cast<qsizetype>(rows.size()));
            rows.push_back(row);
        }
    }
};

QMutex& tableMutex() {
    static QMutex mutex;
    return mutex;
}

TextTable builtInTable() {
    TextTable table;
    // The built-in file is checked by the tests; a fault in it must not take every message
    // of the program with it, so the rows read before the fault are kept.
    try {
        for (const ProgramText& row :
             parseProgramTexts(QString::fromUtf8(BuiltInProgramTexts)))
            table.put(row);
    } catch (const Error& e) {
        qWarning("Built-in program texts: %s", qPrintable(e.message()));
    }
    return table;
}

TextTable& table() {
    static TextTable t = builtInTable();
    return t;
}

} // namespace

void setIntlSetting(const QString& intl) {
    intlValue() = intl;
}

QString intlSetting() {
    return intlValue();
}

bool intlOn(const QString& intl) {
    return intl == QLatin1String("Y") || intl == QLatin1String("y");
}

TextLanguage textLanguage(int language, const QString& intl) {
    if (language == 2)
        return TextLanguage::French;
    return intlOn(intl) ? TextLanguage::UsEnglish : TextLanguage::English;
}

QString msg(std::string_view key) {
    return msg(key, textLanguage(MainLink.language));
}

QString msg(std::string_view key, int language) {
    return msg(key, textLanguage(language));
}

QString msg(std::string_view key, TextLanguage language) {
    const QString k = QString::fromLatin1(key.data(), static_cast<qsizetype>(key.size()));
    QMutexLocker lock(&tableMutex());
    const TextTable& t = table();
    const auto it = t.byKey.constFind(k);
    if (it == t.byKey.constEnd())
        return k;
    const ProgramText& row = t.rows[static_cast<size_t>(*it)];
    switch (language) {
    case TextLanguage::French:
        return row.fr;
    case TextLanguage::UsEnglish:
        return row.enu.isEmpty() ? row.en : row.enu;
    case TextLanguage::English:
        break;
    }
    return row.en;
}

std::vector<ProgramText> parseProgramTexts(const QString& fileText) {
    const DataFile data = parseDataText(fileText, QStringLiteral("Messages"));
    const qsizetype key = data.columns.indexOf(QStringLiteral("MsgKey"));
    const qsizetype en = data.columns.indexOf(QStringLiteral("en"));
    const qsizetype fr = data.columns.indexOf(QStringLiteral("fr"));
    const qsizetype enu = data.columns.indexOf(QStringLiteral("enu"));
    if (key < 0 || en < 0 || fr < 0 || enu < 0)
        throw Error(QStringLiteral("The program texts need the columns MsgKey, en, fr and enu."));
    std::vector<ProgramText> rows;
    rows.reserve(static_cast<size_t>(data.rows.size()));
    for (const QList<QVariant>& r : data.rows)
        rows.push_back({r[key].toString(), r[en].toString(), r[fr].toString(), r[enu].toString()});
    return rows;
}

const std::vector<ProgramText>& programTexts() {
    QMutexLocker lock(&tableMutex());
    return table().rows;
}

int loadProgramTexts(Connection& languages) {
    if (!languages.tableExists(QStringLiteral("Messages")))
        return 0;
    std::vector<ProgramText> rows;
    QSqlQuery q = languages.exec(QStringLiteral("SELECT MsgKey, en, fr, enu FROM Messages"));
    while (q.next()) {
        ProgramText row{q.value(0).toString().trimmed(), q.value(1).toString(),
                        q.value(2).toString(), q.value(3).toString()};
        // A row the installation left incomplete keeps the built-in texts.
        if (!row.key.isEmpty() && !row.en.isEmpty() && !row.fr.isEmpty())
            rows.push_back(row);
    }
    QMutexLocker lock(&tableMutex());
    for (const ProgramText& row : rows)
        table().put(row);
    return static_cast<int>(rows.size());
}

void resetProgramTexts() {
    QMutexLocker lock(&tableMutex());
    table() = builtInTable();
}

} // namespace orvel
