#pragma once

#include <QString>

namespace orvel {

// The report pack's paper bins, in their order (a document printer's output bin).
enum class TQRBin {
    First,
    Upper,
    Lower,
    Middle,
    Manual,
    Envelope,
    EnvManual,
    Auto,
    Tractor,
    SmallFormat,
    LargeFormat,
    LargeCapacity,
    Cassette,
    Last
};

// The paper bin of a tray name: the first of the keywords FIRST, UPPER, LOWER, MIDDLE,
// MANUAL, ENVELOPE, ENVMANUAL, AUTO, TRACTOR, SMALL, LARGEFORMAT, LARGECAPACITY, CASSETTE,
// LAST that the name holds (without regard to case) gives its bin; none gives Auto (7).
int BinNameToIndex(const QString& name);
// The report engine's paper source of a tray name (its BinNameToIndex bin): "Auto", "Upper",
// "Lower", ...
QString paperSourceOfBinName(const QString& name);

} // namespace orvel
