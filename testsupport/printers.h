#pragma once

// Lets GoogleTest print Qt values in failure messages; every test executable includes this
// through a forced include (-include, orvel_test_code in cmake/Orvel.cmake).
#include <QString>
#include <QVariant>
#include <ostream>

inline std::ostream& operator<<(std::ostream& os, const QString& s) {
    return os << s.toStdString();
}
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QVariant& v, std::ostream* os) {
    *os << "QVariant(" << v.typeName() << ", " << v.toString().toStdString() << ")";
}
