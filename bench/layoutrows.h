#pragma once

#include "foundation/connection.h"

#include <QString>
#include <QStringList>

namespace orvel::bench {

// Places `texts` in the band `band` of a layout's rows table (`rows`, its columns prefixed
// `prefix`: Fafrm_, Cffrm_) with a style row each in `styles`: across the page `step` inches
// apart from 0.3, a new line every 7.5 inches.
inline void placeLayoutRows(Connection& db, const QString& rows, const QString& prefix,
                            const QString& styles, const QStringList& texts, const char* band,
                            double step, int size, int width) {
    double pos = 0.3;
    double line = 0.2;
    for (const QString& text : texts) {
        const int index =
            db.scalar(QStringLiteral("INSERT INTO %1 (%2field, %2band, %2line, %2pos) VALUES (?, "
                                     "?, ?, ?) RETURNING %2index")
                          .arg(rows, prefix),
                      {text, QString::fromLatin1(band), line, pos})
                .toInt();
        db.exec(QStringLiteral("INSERT INTO %1 (\"index\", Style, Size, Width) VALUES (?, 0, ?, ?)")
                    .arg(styles),
                {index, size, width});
        pos += step;
        if (pos > 7.5) {
            pos = 0.3;
            line += 0.2;
        }
    }
}

} // namespace orvel::bench
