/*
 * Turns the lines of a caption file into values for a fixed table of keys. Loading only splits the
 * text; matching happens in applyTo on each call, so lines given to setLines follow the same rules
 * as lines from a file. The lookup of a single caption is built on applyTo too and scans the whole
 * table and all lines per call. A key's position in the table is the index handed to callers,
 * which ties them to the table's order.
 */
#include "desktop/uilanguage.h"

#include <QFile>

namespace orvel {

// Menu is index 0, Desktop 1, Info 2; an insertion in the middle shifts the index of the keys
// after it.
const QStringList& TDesktopLanguage::keys() {
    static const QStringList table = {QStringLiteral("Menu"),
                                      QStringLiteral("Desktop"),
                                      QStringLiteral("Info"),
                                      QStringLiteral("Open"),
                                      QStringLiteral("Save"),
                                      QStringLiteral("Image Properties"),
                                      QStringLiteral("Name"),
                                      QStringLiteral("Group Align"),
                                      QStringLiteral("Left Sides"),
                                      QStringLiteral("Centers"),
                                      QStringLiteral("Right Sides"),
                                      QStringLiteral("Space Equally"),
                                      QStringLiteral("Tops"),
                                      QStringLiteral("Bottoms"),
                                      QStringLiteral("Delete"),
                                      QStringLiteral("Increment"),
                                      QStringLiteral("Scale"),
                                      QStringLiteral("Alpha"),
                                      QStringLiteral("Appearance"),
                                      QStringLiteral("Normal"),
                                      QStringLiteral("Glow"),
                                      QStringLiteral("Transparent"),
                                      QStringLiteral("Confirm"),
                                      QStringLiteral("Exit Program?"),
                                      QStringLiteral("Yes"),
                                      QStringLiteral("No"),
                                      QStringLiteral("Rename Page"),
                                      QStringLiteral("Add Page"),
                                      QStringLiteral("Delete Page"),
                                      QStringLiteral("Page Name"),
                                      QStringLiteral("Ok"),
                                      QStringLiteral("Cancel"),
                                      QStringLiteral("Background"),
                                      QStringLiteral("Image"),
                                      QStringLiteral("Colour"),
                                      QStringLiteral("Insert Image"),
                                      QStringLiteral("Fonts"),
                                      QStringLiteral("Headers"),
                                      QStringLiteral("Labels"),
                                      QStringLiteral("Tabs"),
                                      QStringLiteral("Reset Desktop"),
                                      QStringLiteral("Hide/Show Menu"),
                                      QStringLiteral("Delete Shortcut"),
                                      QStringLiteral("Lock Desktop"),
                                      QStringLiteral("Collapse All"),
                                      QStringLiteral("Expand All"),
                                      QStringLiteral("Desktop Manager"),
                                      QStringLiteral("Tabs Position"),
                                      QStringLiteral("Status Bar Position"),
                                      QStringLiteral("Status Bar"),
                                      QStringLiteral("Panels"),
                                      QStringLiteral("Graphic Tabs"),
                                      QStringLiteral("Skins"),
                                      QStringLiteral("Keywords"),
                                      QStringLiteral("Apply"),
                                      QStringLiteral("System"),
                                      QStringLiteral("Home"),
                                      QStringLiteral("Print"),
                                      QStringLiteral("Upgrade"),
                                      QStringLiteral("Options")};
    return table;
}

// Both early returns come before m_lines is touched, which keeps the previous lines when the file
// is not found or cannot be opened.
bool TDesktopLanguage::load(const QString& languageName, const DesktopPaths& paths) {
    const QString path = paths.GetUIFile(languageName + QStringLiteral(".txt"));
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromUtf8(file.readAll());
    // A byte order mark left in the text would become part of the first key and keep it from
    // matching.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_lines = text.split(QLatin1Char('\n'));
    // Text ending in a line break splits into an extra empty part, which is dropped: two ended
    // lines give three parts and leave two. An empty file leaves no lines.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
    return true;
}

void TDesktopLanguage::applyTo(const std::function<void(int, const QString&)>& apply) const {
    const QStringList& table = keys();
    for (int k = 0; k < table.size(); ++k)
        for (const QString& raw : m_lines) {
            // The limit of 255 characters covers the whole line, key and equals sign included,
            // after the outer blanks are gone.
            const QString line = raw.trimmed().left(255);
            // The first equals sign divides the line, so Open=a=b gives the value a=b.
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            // Case is ignored, so open=Ouvrir matches Open, but a blank before the equals sign
            // counts as part of the key.
            if (line.left(eq).compare(table[k], Qt::CaseInsensitive) != 0)
                continue;
            const QString value = line.mid(eq + 1).trimmed();
            apply(k, value.isEmpty() ? table[k] : value);
        }
}

// Each later match overwrites out, so the last one stays. The key must be spelled as in the table,
// since indexOf respects case; an unknown key gives index -1, which no k equals, and the fallback
// is returned. A line such as Open= yields Open, not the fallback.
QString TDesktopLanguage::text(const QString& key, const QString& fallback) const {
    QString out = fallback;
    const int index = int(keys().indexOf(key));
    applyTo([&](int k, const QString& value) {
        if (k == index)
            out = value;
    });
    return out;
}

} // namespace orvel
