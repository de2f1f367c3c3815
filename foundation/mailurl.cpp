/*
 * Builds mailto links and attachment file names from stored text, encoding or replacing the
 * characters that would have a meaning in a URL or a path.
 */
#include "foundation/mailurl.h"

namespace orvel {

namespace {

QString encodedAddress(const QString& address) {
    return QString::fromLatin1(QUrl::toPercentEncoding(address.trimmed(), "@"));
}

} // namespace

QUrl mailtoUrl(const QString& to, const QString& subject, const QStringList& copies) {
    QStringList encodedCopies;
    // Blank copies are dropped, so a list of blanks adds no cc part.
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
    // The text is already percent-encoded; strict parsing takes it as it stands instead of
    // repairing it.
    return QUrl(text, QUrl::StrictMode);
}

// Code " A/12.3 " with prefix "INV" and pdf gives "INVA_12_3.pdf"; the prefix itself is not
// filtered.
QString attachmentFileName(const QString& prefix, const QString& code, bool pdf) {
    QString name = code.trimmed();
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('-') &&
            c != QLatin1Char('_'))
            c = QLatin1Char('_');
    return prefix + name + (pdf ? QStringLiteral(".pdf") : QStringLiteral(".doc"));
}

} // namespace orvel
