/*
 * Packs named byte blocks into a zip container and reads entry names or one entry's bytes back,
 * through libzip. Writing queues the entries in the order given and produces the file when the
 * archive is closed, so a failure before that point discards the whole job. A reading call opens
 * the archive for itself and holds it in a scope-bound owner, so calls share no handle.
 */
#include "report/ziparchive.h"

#include "platform/error.h"

#include <QFile>
#include <cstdlib>
#include <cstring>
#include <zip.h>

namespace orvel::report {

namespace {
QString zipError(zip_t* z) {
    return QString::fromUtf8(zip_strerror(z));
}

// Owns a read-only handle for one reading call. When opening fails the constructor throws, so the
// destructor does not run and there is no handle to release.
struct Reader {
    zip_t* z = nullptr;
    explicit Reader(const QString& path) {
        int err = 0;
        z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
        if (!z) {
            zip_error_t e;
            zip_error_init_with_code(&e, err);
            const QString reason = QString::fromUtf8(zip_error_strerror(&e));
            zip_error_fini(&e);
            throw Error(QStringLiteral("%1: %2").arg(path, reason));
        }
    }
    ~Reader() { zip_discard(z); }
};
} // namespace

void writeZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& entries,
              bool firstStored) {
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, err);
        const QString reason = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        throw Error(QStringLiteral("%1: %2").arg(path, reason));
    }
    bool first = true;
    for (const auto& [name, data] : entries) {
        // libzip reads the buffer as late as zip_close, so the source gets a heap copy, which it
        // frees itself (the last argument, 1). An empty entry still asks for 1 byte, as malloc(0)
        // may return null.
        void* copy = std::malloc(std::max<qsizetype>(1, data.size()));
        std::memcpy(copy, data.constData(), data.size());
        zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(data.size()), 1);
        if (!src) {
            std::free(copy);
            const QString reason = zipError(z);
            zip_discard(z);
            throw Error(QStringLiteral("%1: %2").arg(path, reason));
        }
        const zip_int64_t index =
            zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        // The archive takes over the source only when the add succeeds, so a failure has to free
        // it here. The reason is fetched before zip_discard, which destroys the handle holding it.
        if (index < 0) {
            zip_source_free(src);
            const QString reason = zipError(z);
            zip_discard(z);
            throw Error(QStringLiteral("%1: %2").arg(path, reason));
        }
        if (first && firstStored)
            zip_set_file_compression(z, zip_uint64_t(index), ZIP_CM_STORE, 0);
        first = false;
    }
    // A failed close leaves the handle open, so it still has to be discarded.
    if (zip_close(z) != 0) {
        const QString reason = zipError(z);
        zip_discard(z);
        throw Error(QStringLiteral("%1: %2").arg(path, reason));
    }
}

QStringList zipEntries(const QString& path) {
    Reader r(path);
    QStringList names;
    const zip_int64_t n = zip_get_num_entries(r.z, 0);
    for (zip_int64_t i = 0; i < n; ++i)
        names << QString::fromUtf8(zip_get_name(r.z, zip_uint64_t(i), 0));
    return names;
}

QByteArray readZipEntry(const QString& path, const QString& name) {
    Reader r(path);
    zip_stat_t st;
    if (zip_stat(r.z, name.toUtf8().constData(), 0, &st) != 0)
        return {};
    zip_file_t* f = zip_fopen(r.z, name.toUtf8().constData(), 0);
    if (!f)
        return {};
    QByteArray data(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t got = zip_fread(f, data.data(), st.size);
    zip_fclose(f);
    if (got < 0)
        return {};
    data.truncate(qsizetype(got));
    return data;
}

} // namespace orvel::report
