#pragma once

#include <QMetaType>

namespace orvel {

// Whether a value of this type (a QMetaType id) is a whole number of any width or sign.
inline bool isIntegerType(int metaTypeId) {
    switch (metaTypeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

} // namespace orvel
