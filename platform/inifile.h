#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace orvel {

// A profile (ini) file with the semantics the settings and desktop files rely on:
// section and key names match without regard to case, the first match wins, a write
// changes only its own line and keeps every other line, its order and its comments,
// "/" "#" and "@" are plain characters, and saving replaces the file atomically.
// Lines starting with ";" are comments. A value enclosed in a pair of matching quotes
// is read without them.
class IniFile {
public:
    IniFile() = default;
    // Reads the file; a missing file gives an empty profile (every read yields its default).
    // A file that exists but cannot be read throws orvel::Error naming the file.
    explicit IniFile(const QString& path);

    const QString& path() const { return m_path; }
    bool existed() const { return m_existed; }

    QString value(const QString& section, const QString& key,
                  const QString& defaultValue = QString()) const;
    std::optional<QString> find(const QString& section, const QString& key) const;
    bool hasSection(const QString& section) const;
    QStringList sections() const;
    // Keys of a section in file order (the first section of that name).
    QStringList keys(const QString& section) const;
    // The lines of a section as written (trimmed), comments included, blank lines left out,
    // in file order (the first section of that name): for sections read as lists of lines.
    QStringList sectionLines(const QString& section) const;

    // Throws orvel::Error, changing nothing, when the section, key or value holds a line
    // break (it would let a value add keys or sections to the file).
    void setValue(const QString& section, const QString& key, const QString& value);
    void removeKey(const QString& section, const QString& key);
    void removeSection(const QString& section);

    // Writes the lines atomically; throws orvel::Error naming the file on failure.
    void save() const;
    void saveAs(const QString& path);

    QString toText() const;

    // One-call profile functions: each opens, reads or writes, and closes the file.
    static QString read(const QString& path, const QString& section, const QString& key,
                        const QString& defaultValue = QString());
    static void write(const QString& path, const QString& section, const QString& key,
                      const QString& value);

private:
    struct Line {
        QString text;
    };
    int sectionLine(const QString& section) const;
    int sectionEnd(int headerLine) const;
    int keyLine(int headerLine, const QString& key) const;
    static bool isSectionHeader(const QString& text, QString* name = nullptr);
    static bool splitKey(const QString& text, QString* key, QString* value);

    QString m_path;
    QStringList m_lines;
    bool m_existed = false;
    bool m_crlf = false;
};

} // namespace orvel
