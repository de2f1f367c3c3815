#pragma once

#include "desktop/desktopconfig.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace orvel {

// The desktop's own captions come from a text file per language in the UI folder (named after
// the language as the language box shows it, plus ".txt"): lines "key=value", keys from a
// fixed table. A missing file keeps the lines read last.
class TDesktopLanguage {
public:
    // The keys in table order.
    static const QStringList& keys();

    // Reads the file of a language name; returns whether a file was found (the previous lines
    // are kept otherwise).
    bool load(const QString& languageName, const DesktopPaths& paths);
    void setLines(const QStringList& lines) { m_lines = lines; }
    const QStringList& lines() const { return m_lines; }

    // Calls apply(key index, value) for every line of a known key, table order first, then
    // file order; an empty value stands for the key as the table spells it.
    void applyTo(const std::function<void(int, const QString&)>& apply) const;

    // The value the lines give a key (the last line wins), or the fallback.
    QString text(const QString& key, const QString& fallback) const;

private:
    QStringList m_lines;
};

} // namespace orvel
