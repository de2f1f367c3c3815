/*
 * Holds a settings file in memory as its list of lines and answers each request by scanning them,
 * which is how comments, blank lines and order survive a save. A lookup first finds the section's
 * header line, then the key between that line and the next header; changes and removals use the
 * same two steps. Changes stay in memory until save writes all the lines back with the line ending
 * noted when the file was read.
 */
#include "platform/inifile.h"

#include "platform/error.h"
#include "platform/texts.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace orvel {

IniFile::IniFile(const QString& path) : m_path(path) {
    QFile file(path);
    // A missing file is not an error: there are no lines, and existed() stays false.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw Error(msg("common.cannotReadFile")
                        .arg(QFileInfo(path).absoluteFilePath(), file.errorString()));
    m_existed = true;
    QByteArray data = file.readAll();
    // A leading UTF-8 byte order mark is dropped, and save doesn't write it back.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QString text = QString::fromUtf8(data);
    // One CRLF anywhere is enough: a file with mixed endings gets CRLF on all its lines when
    // saved.
    m_crlf = text.contains(QLatin1String("\r\n"));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_lines = text.split(QLatin1Char('\n'));
    // Text ending in a line break splits into one empty part too many: "a\n" gives "a" and "".
    // Since toText ends each line with a break, keeping that part would add a blank line at every
    // save.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

// Text after the closing bracket is ignored, so "[ Main ] x" is the section "Main". Without a
// closing bracket the line is no header and can be read as a key.
bool IniFile::isSectionHeader(const QString& text, QString* name) {
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const int close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    if (name)
        *name = t.mid(1, close - 1).trimmed();
    return true;
}

// Returns false for blank lines and comments. The first "=" separates, so "a=b=c" is key "a" with
// value "b=c"; a line without "=" is a key with an empty value.
bool IniFile::splitKey(const QString& text, QString* key, QString* value) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')))
        return false;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq < 0) {
        if (key)
            *key = t;
        if (value)
            value->clear();
        return true;
    }
    if (key)
        *key = t.left(eq).trimmed();
    if (value) {
        QString v = t.mid(eq + 1).trimmed();
        // The size check keeps a single quote character from serving as both ends of a pair.
        if (v.size() >= 2 && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')) &&
            v.back() == v.front())
            v = v.mid(1, v.size() - 2);
        *value = v;
    }
    return true;
}

int IniFile::sectionLine(const QString& section) const {
    QString name;
    for (int i = 0; i < m_lines.size(); ++i)
        if (isSectionHeader(m_lines[i], &name) &&
            name.compare(section.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Gives the index just past the section: the next header, or the number of lines for the last
// section.
int IniFile::sectionEnd(int headerLine) const {
    int i = headerLine + 1;
    while (i < m_lines.size() && !isSectionHeader(m_lines[i]))
        ++i;
    return i;
}

int IniFile::keyLine(int headerLine, const QString& key) const {
    const int end = sectionEnd(headerLine);
    QString k;
    for (int i = headerLine + 1; i < end; ++i)
        if (splitKey(m_lines[i], &k, nullptr) && k.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An absent key gives nullopt, but a key with nothing after "=" gives an empty string, so value()
// uses its default only for the former.
std::optional<QString> IniFile::find(const QString& section, const QString& key) const {
    const int s = sectionLine(section);
    if (s < 0)
        return std::nullopt;
    const int k = keyLine(s, key);
    if (k < 0)
        return std::nullopt;
    QString v;
    splitKey(m_lines[k], nullptr, &v);
    return v;
}

QString IniFile::value(const QString& section, const QString& key,
                       const QString& defaultValue) const {
    return find(section, key).value_or(defaultValue);
}

bool IniFile::hasSection(const QString& section) const {
    return sectionLine(section) >= 0;
}

QStringList IniFile::sections() const {
    QStringList out;
    QString name;
    for (const QString& line : m_lines)
        if (isSectionHeader(line, &name))
            out << name;
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    const int s = sectionLine(section);
    if (s < 0)
        return out;
    const int end = sectionEnd(s);
    QString k;
    for (int i = s + 1; i < end; ++i)
        if (splitKey(m_lines[i], &k, nullptr))
            out << k;
    return out;
}

QStringList IniFile::sectionLines(const QString& section) const {
    QStringList out;
    const int s = sectionLine(section);
    if (s < 0)
        return out;
    const int end = sectionEnd(s);
    for (int i = s + 1; i < end; ++i)
        if (!m_lines[i].trimmed().isEmpty())
            out << m_lines[i].trimmed();
    return out;
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    // A line break would end the line early: the rest could become keys or sections of its
    // own. Such a text is refused and the file keeps its shape.
    for (const QString* text : {&section, &key, &value})
        for (const QChar c : *text)
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar(0x85) ||
                c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                throw Error(msg("common.settingHoldsLineBreak")
                                .arg(key, section, QFileInfo(m_path).fileName()));
    int s = sectionLine(section);
    if (s < 0) {
        // Sets a new section off with one blank line, unless the file is empty or already ends
        // with one.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines << QString();
        m_lines << QLatin1Char('[') + section + QLatin1Char(']');
        m_lines << key + QLatin1Char('=') + value;
        return;
    }
    const int k = keyLine(s, key);
    if (k >= 0) {
        // Keeps the key's spelling from the file: setting "path" on "Path = x" writes "Path=y".
        QString existingKey;
        splitKey(m_lines[k], &existingKey, nullptr);
        m_lines[k] = existingKey + QLatin1Char('=') + value;
        return;
    }
    // Append after the last non-blank line of the section.
    int insertAt = sectionEnd(s);
    // Steps back over the blank lines before the next header. With the header at 0, a key at 1, a
    // blank at 2 and the next header at 3, the new key goes in at 2.
    while (insertAt > s + 1 && m_lines[insertAt - 1].trimmed().isEmpty())
        --insertAt;
    m_lines.insert(insertAt, key + QLatin1Char('=') + value);
}

void IniFile::removeKey(const QString& section, const QString& key) {
    const int s = sectionLine(section);
    if (s < 0)
        return;
    const int k = keyLine(s, key);
    // Only the first match goes; a second line with the same key is then the one that find
    // returns.
    if (k >= 0)
        m_lines.removeAt(k);
}

void IniFile::removeSection(const QString& section) {
    const int s = sectionLine(section);
    if (s < 0)
        return;
    const int end = sectionEnd(s);
    // Comments and blank lines up to the next header go with the section.
    m_lines.remove(s, end - s);
}

QString IniFile::toText() const {
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString out;
    for (const QString& line : m_lines)
        out += line + eol;
    return out;
}

void IniFile::save() const {
    QSaveFile file(m_path);
    // QSaveFile writes to a temporary file and commit puts it in place, so a failure at any of
    // these steps leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(toText().toUtf8()) < 0 || !file.commit())
        throw Error(msg("common.cannotWriteFileBecause")
                        .arg(QFileInfo(m_path).absoluteFilePath(), file.errorString()));
}

void IniFile::saveAs(const QString& path) {
    // The new path stays with the object, so later calls to save go there too.
    m_path = path;
    save();
}

QString IniFile::read(const QString& path, const QString& section, const QString& key,
                      const QString& defaultValue) {
    return IniFile(path).value(section, key, defaultValue);
}

void IniFile::write(const QString& path, const QString& section, const QString& key,
                    const QString& value) {
    IniFile ini(path);
    // A refused line break throws here, before save, and the file on disk is not touched.
    ini.setValue(section, key, value);
    ini.save();
}

} // namespace orvel
