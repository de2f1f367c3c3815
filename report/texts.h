#pragma once

#include <QString>

namespace orvel::report {

// Until screens are translated from the language database, the report screens and
// messages carry their two texts: language 1 English, any other value French.
inline QString text(int language, const char* english, const char* french) {
    return language == 1 ? QString::fromUtf8(english) : QString::fromUtf8(french);
}

} // namespace orvel::report
