/*
 * Looks up program texts by key in a table that starts from the built-in data and can be overlaid
 * with an installation's rows. A lookup turns the session's language number and the international
 * setting into a text language, finds the row through a hash index and picks the column, or
 * returns the key when there is no row. One mutex guards the table, and the functions that use it
 * take that lock before touching it. Qt's own translator is switched separately.
 */
#include "platform/texts.h"

#include "platform/error.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QMutex>
#include <QTranslator>
#include <memory>

namespace orvel {

// The text of data/DefaultData/LangData/Messages, built into the program (generated file).
extern const char* const BuiltInProgramTexts;

namespace {

QString& intlValue() {
    static QString intl = QStringLiteral("N");
    return intl;
}

// byKey holds positions in rows, so rows are appended or replaced in place and never removed
// singly: replacing a key keeps its position and the index stays valid.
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
        for (const ProgramText& row : parseProgramTexts(QString::fromUtf8(BuiltInProgramTexts)))
            table.put(row);
    } catch (const Error& e) {
        qWarning("Built-in program texts: %s", qPrintable(e.message()));
    }
    return table;
}

// Built on the first call; callers hold tableMutex, since putProgramTexts and resetProgramTexts
// change the same object.
TextTable& table() {
    static TextTable t = builtInTable();
    return t;
}

std::function<int()>& languageSource() {
    static std::function<int()> source;
    return source;
}

} // namespace

void setIntlSetting(const QString& intl) {
    intlValue() = intl;
}

QString intlSetting() {
    return intlValue();
}

// An exact comparison: "Yes" or " Y" counts as off.
bool intlOn(const QString& intl) {
    return intl == QLatin1String("Y") || intl == QLatin1String("y");
}

// French is decided first, so the international setting has no effect on it.
TextLanguage textLanguage(int language, const QString& intl) {
    if (language == 2)
        return TextLanguage::French;
    return intlOn(intl) ? TextLanguage::UsEnglish : TextLanguage::English;
}

void setTextLanguageSource(std::function<int()> source) {
    languageSource() = std::move(source);
}

bool useQtTranslations(int language) {
    // The one translator the program installs into the application, kept between calls so
    // that a switch back to English can remove it.
    static std::unique_ptr<QTranslator> installed;
    // The old translator goes before anything is loaded, so a failed French load leaves none
    // installed. It is detached before it is destroyed because the application holds only a
    // pointer to it.
    if (installed) {
        QCoreApplication::removeTranslator(installed.get());
        installed.reset();
    }
    if (textLanguage(language) != TextLanguage::French)
        return true;
    auto french = std::make_unique<QTranslator>();
    if (!french->load(QStringLiteral("qtbase_fr"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    QCoreApplication::installTranslator(french.get());
    // Moving the owner keeps the object at the same address, so the pointer handed to the
    // application stays valid until the next call.
    installed = std::move(french);
    return true;
}

TextLanguage sessionTextLanguage() {
    const std::function<int()>& source = languageSource();
    // Without a source, number 1 stands in, which gives English, or US English when the
    // international setting is on.
    return textLanguage(source ? source() : 1);
}

QString msg(std::string_view key) {
    return msg(key, sessionTextLanguage());
}

QString msg(std::string_view key, int language) {
    return msg(key, textLanguage(language));
}

QString msg(std::string_view key, TextLanguage language) {
    // A string_view need not end in a null character, so the length is passed along.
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
        // US English may be left blank in a row and then falls back to English; the French column
        // has no such fallback.
        return row.enu.isEmpty() ? row.en : row.enu;
    case TextLanguage::English:
        break;
    }
    return row.en;
}

QString decodeDataText(const QString& field) {
    if (!field.contains(QLatin1Char('\\')))
        return field;
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        // A backslash that ends the field has nothing to escape and is kept.
        if (c != QLatin1Char('\\') || i + 1 == field.size()) {
            out += c;
            continue;
        }
        // The increment consumes the escaped character, so a doubled backslash followed by n
        // yields one backslash and the letter n, not a line feed. An unknown escape loses its
        // backslash and keeps the character.
        const QChar n = field.at(++i);
        if (n == QLatin1Char('t'))
            out += QLatin1Char('\t');
        else if (n == QLatin1Char('n'))
            out += QLatin1Char('\n');
        else if (n == QLatin1Char('r'))
            out += QLatin1Char('\r');
        else
            out += n;
    }
    return out;
}

std::vector<ProgramText> parseProgramTexts(const QString& fileText) {
    std::vector<ProgramText> rows;
    QStringList columns;
    int lineNo = 0;
    for (QString line : fileText.split(QLatin1Char('\n'))) {
        // Counted before any line is skipped, so the number in an error matches the line in the
        // file.
        ++lineNo;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // An empty columns list means the header is still to come; only until then are "#" lines
        // and lines of blanks skipped. Afterwards a line starting with "#" is parsed as a row.
        if (columns.isEmpty()) {
            if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
                continue;
            columns = line.split(QLatin1Char('\t'));
            if (columns != QStringList{QStringLiteral("MsgKey"), QStringLiteral("en"),
                                       QStringLiteral("fr"), QStringLiteral("enu")})
                throw Error(QStringLiteral("The program texts need the columns MsgKey, en, fr "
                                           "and enu, in this order."));
            continue;
        }
        if (line.isEmpty())
            continue;
        // split keeps empty parts, so a row with a blank last column still has four fields as long
        // as its final tab is there.
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 4)
            throw Error(QStringLiteral("The program texts are malformed at line %1.").arg(lineNo));
        rows.push_back({f[0], decodeDataText(f[1]), decodeDataText(f[2]), decodeDataText(f[3])});
    }
    return rows;
}

std::vector<ProgramText> programTexts() {
    QMutexLocker lock(&tableMutex());
    return table().rows;
}

// A row needs a key, English and French to be taken. It then replaces the existing row whole, a
// blank US English included, or adds a key the table lacks.
void putProgramTexts(const std::vector<ProgramText>& rows) {
    QMutexLocker lock(&tableMutex());
    for (const ProgramText& row : rows)
        if (!row.key.isEmpty() && !row.en.isEmpty() && !row.fr.isEmpty())
            table().put(row);
}

void resetProgramTexts() {
    QMutexLocker lock(&tableMutex());
    table() = builtInTable();
}

} // namespace orvel
