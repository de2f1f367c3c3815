#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

namespace orvel::report {

// Writes a zip container (the office document formats) with libzip. The entries go in the
// order given; throws orvel::Error with libzip's reason when the file cannot be written.
void writeZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& entries,
              bool firstStored = false);
// The names of a container's entries, and one entry's bytes (empty when absent); throws
// orvel::Error when the file is not a readable zip container.
QStringList zipEntries(const QString& path);
QByteArray readZipEntry(const QString& path, const QString& name);

} // namespace orvel::report
