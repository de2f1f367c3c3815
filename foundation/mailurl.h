#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace orvel {

// The "mailto:" link that opens a new message in the desktop's mail program: to `to`, with
// `subject` and a copy to each of `copies` when given. Every part is percent-encoded (only
// the "@" of an address stays as typed), so a stored address such as
// "x@y.com?bcc=z@w.org&subject=x" stays one recipient and adds no header to the message.
QUrl mailtoUrl(const QString& to, const QString& subject = {}, const QStringList& copies = {});

// The file a document is attached as: `prefix` and the document's code or number, ".pdf" or
// ".doc". Anything but ASCII letters, digits, "-" and "_" in the code becomes "_", so a code
// never names a path outside the folder the file is written in.
QString attachmentFileName(const QString& prefix, const QString& code, bool pdf);

} // namespace orvel
