/*
 * Presents the records gathered by a label screen as rows for the sheet, stepping one position
 * through a vector it owns, and turns texts and quantities into label counts. Other helpers filter
 * and sort records by document number before they become rows.
 */
#include "layouts/labelrecords.h"

#include <QSet>

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace orvel::layouts {

QVariant LabelRecordRows::value(const QString& field) const {
    if (eof())
        return {};
    const LabelRecord& r = m_records[m_pos];
    // "upc" and "count" are tested first, so they hide an element text of the same name.
    if (field == QLatin1String("upc"))
        return r.upc;
    if (field == QLatin1String("count"))
        return r.count;
    return r.texts.value(field);
}

LabelRecordRows::LabelRecordRows(LabelRecords records) : m_records(std::move(records)) {
    QSet<QString> names;
    for (const LabelRecord& r : m_records)
        for (auto it = r.texts.keyBegin(); it != r.texts.keyEnd(); ++it)
            names.insert(*it);
    // Records may hold different texts, so the names are their union, sorted because a QSet has no
    // fixed order.
    m_fields = QStringList(names.begin(), names.end());
    m_fields.sort();
    m_fields << QStringLiteral("upc") << QStringLiteral("count");
}

int labelRecordCount(const report::RowSource& rows) {
    return rows.value(QStringLiteral("count")).toInt();
}

int labelCountOfText(const QString& text, int fallback) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::max(n, 0) : fallback;
}

int labelCountOfQuantity(double quantity) {
    if (!std::isfinite(quantity) || quantity <= 0)
        return 0;
    // nearbyint rounds by the current mode; make it the halves-to-even one whatever it is.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    // The cap at a million keeps the cast within int.
    const double n = std::nearbyint(std::min(quantity, 1e6));
    std::fesetround(mode);
    return static_cast<int>(n);
}

QString plainNumberText(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return QString();
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        return value.toString();
    // The comparison also catches negative zero, which would print as "-0".
    return QString::number(v == 0 ? 0.0 : v, 'g', 15);
}

// By character code "25" lies between "2" and "3", and "10" comes before "9".
bool numberInRange(const QString& number, const QString& from, const QString& to) {
    return (from.isEmpty() || QString::compare(number, from) >= 0) &&
           (to.isEmpty() || QString::compare(number, to) <= 0);
}

// The records are moved out, so the caller must not use their contents afterwards.
LabelRecords inNumberOrder(NumberedRecords& records) {
    std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) {
        return QString::compare(a.first, b.first) < 0;
    });
    LabelRecords out;
    out.reserve(records.size());
    for (auto& r : records)
        out.push_back(std::move(r.second));
    return out;
}

} // namespace orvel::layouts
