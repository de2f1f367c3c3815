#include "foundation/mailurl.h"

namespace orvel {

namespace {

QString encodedAddress(const QString& address) {
    return QString::fromLatin1(QUrl::toPercentEncoding(address.trimmed(), "@"));
}

} // namespace

QUrl mailtoUrl(const QString& to, const QString& subject, const QStringList& copies) {
    QStringList encodedCopies;
    for (const QString& copy : copies)
        if (!copy.trimmed().isEmpty())
            encodedCopies << encodedAddress(copy);
    QStringList query;
    if (!encodedCopies.isEmpty())
        query << QStringLiteral("cc=") + encodedCopies.join(QLatin1Char(','));
    if (!subject.isEmpty())
        query << QStringLiteral("subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject));
    QString text = QStringLiteral("mailto:") + encodedAddress(to);
    if (!query.isEmpty())
        text += QLatin1Char('?') + query.join(QLatin1Char('&'));
    return QUrl(text, QUrl::StrictMode);
}

} // namespace orvel
