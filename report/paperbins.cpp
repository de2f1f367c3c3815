/*
 * Maps a printer's bin name to a bin index by keyword, and that index to a paper source name.
 */
#include "report/paperbins.h"

#include <algorithm>
#include <iterator>

namespace orvel {

int BinNameToIndex(const QString& name) {
    // Order matters: "MANUAL" is tested before "ENVMANUAL", as the documents always were.
    static const char* const keywords[] = {
        "FIRST", "UPPER",   "LOWER", "MIDDLE",      "MANUAL",        "ENVELOPE", "ENVMANUAL",
        "AUTO",  "TRACTOR", "SMALL", "LARGEFORMAT", "LARGECAPACITY", "CASSETTE", "LAST"};
    const QString upper = name.toUpper();
    for (int i = 0; i < int(std::size(keywords)); ++i)
        if (upper.contains(QLatin1String(keywords[i])))
            return i;
    // Reached when no keyword occurs in the name, an empty name included.
    return int(TQRBin::Auto);
}

QString paperSourceOfBinName(const QString& name) {
    // Runs parallel to `keywords`, so both tables must keep the same order: "Lower tray" contains
    // "LOWER", index 2, and yields "Lower".
    static const char* const sources[] = {
        "OnlyOne",     "Upper",          "Lower",    "Middle",  "Manual",
        "Envelope",    "EnvelopeManual", "Auto",     "Tractor", "SmallFormat",
        "LargeFormat", "LargeCapacity",  "Cassette", "Auto"};
    // The clamp keeps the index inside the table.
    const int index = std::clamp(BinNameToIndex(name), 0, int(std::size(sources)) - 1);
    return QString::fromLatin1(sources[index]);
}

} // namespace orvel
