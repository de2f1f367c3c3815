/*
 * Builds MIME messages and delivers them over SMTP with libcurl, or hands them to the desktop's
 * mail program. TAFQuickMail::SendMail fills a MailMessage from its own fields, gives it to the
 * desktop sender when ShowDialog is set and to the installed MailSender otherwise, and turns a
 * failure code into an event or an error box. The SMTP sender builds the complete message in
 * memory before it connects, then lets libcurl pull it through readUpload. Senders report failure
 * as a code with optional detail text; buildMimeMessage throws MailError, which the SMTP sender
 * converts to that form.
 */
#include "report/mail.h"

#include "foundation/errorslog.h"
#include "foundation/linksection.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"

#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QSysInfo>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <curl/curl.h>

namespace orvel::report {

namespace {

// Control characters other than tab count as not ASCII, so encodeWords encodes a text with a line
// break instead of writing it raw into a header.
bool isAscii(const QString& s) {
    for (QChar c : s)
        if (c.unicode() > 126 || (c.unicode() < 32 && c != u'\t'))
            return false;
    return true;
}

// Header text: RFC 2047 base64 words for anything outside printable ASCII, folded.
QByteArray encodeWords(const QString& text) {
    if (isAscii(text))
        return text.toUtf8();
    QByteArrayList words;
    QByteArray chunk;
    for (QChar c : text) {
        const QByteArray bytes = QString(c).toUtf8();
        // 45 bytes become 60 base64 characters, and the 12 characters around them make a word of
        // 72, within the 75 that RFC 2047 allows.
        if (chunk.size() + bytes.size() > 45) {
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
    // The blank after the line break marks a continuation of the same header; readers drop it
    // between two encoded words.
    return words.join("\r\n ");
}

// MIME limits a base64 line to 76 characters. 100 bytes encode to 136 characters, written as lines
// of 76 and 60; empty data gives no line at all.
QByteArray base64Lines(const QByteArray& data) {
    const QByteArray b = data.toBase64();
    QByteArray out;
    for (qsizetype i = 0; i < b.size(); i += 76)
        out += b.mid(i, 76) + "\r\n";
    return out;
}

// An address must be one plain mailbox: no line breaks, brackets, commas or blanks.
bool validAddress(const QString& a) {
    // Addresses go unquoted into comma-separated headers and between angle brackets, so any
    // character that could end or split one there is refused. Blanks at the ends are refused too,
    // hence the callers' trimmed().
    if (a.isEmpty() || !a.contains(u'@'))
        return false;
    for (QChar c : a)
        if (c.unicode() <= 32 || c == u'<' || c == u'>' || c == u',' || c == u';' || c == u'"')
            return false;
    return true;
}

// The C locale keeps day and month names English, as mail headers require. The offset is taken in
// minutes, with the sign written apart from the digits: -12600 seconds is -210 minutes and prints
// as -0330.
QString rfc2822Date(const QDateTime& t) {
    const int offset = t.offsetFromUtc() / 60;
    return QLocale::c().toString(t, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss ")) +
           QStringLiteral("%1%2%3")
               .arg(QChar(offset < 0 ? u'-' : u'+'))
               .arg(std::abs(offset) / 60, 2, 10, QLatin1Char('0'))
               .arg(std::abs(offset) % 60, 2, 10, QLatin1Char('0'));
}

QByteArray quotedName(const QString& name) {
    QString n = name;
    // Backslashes are doubled first; the other way round, the ones added before quotes would be
    // doubled as well.
    n.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return "\"" + n.toUtf8() + "\"";
}

} // namespace

// Throws MailError for a bad address or attachment, so a caller never gets a partial message. Bcc
// addresses are checked here but not written to any header; they reach the server only through the
// recipient list that SmtpMailSender::send builds.
QByteArray buildMimeMessage(const MailMessage& m) {
    for (const QStringList* list : {&m.to, &m.cc, &m.bcc})
        for (const QString& a : *list)
            if (!validAddress(a.trimmed()))
                throw MailError{MailInvalidRecipients, QStringLiteral("invalid address")};
    if (!validAddress(m.from.trimmed()))
        throw MailError{MailFailure, QStringLiteral("no valid sender address")};
    QString subject = m.subject;
    // A line break in the subject would start a new header, so each CR or LF becomes a blank
    // before encoding.
    subject.replace(u'\r', u' ').replace(u'\n', u' ');

    // Every part's content is base64, whose alphabet has no underscore, so no content line can be
    // mistaken for this boundary.
    const QByteArray boundary = "=_orvel_" + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray out;
    auto header = [&](const char* name, const QByteArray& value) {
        out += name;
        out += ": ";
        out += value;
        out += "\r\n";
    };
    auto join = [](const QStringList& list) {
        QStringList trimmed;
        for (const QString& a : list)
            trimmed << a.trimmed();
        return trimmed.join(QStringLiteral(", ")).toUtf8();
    };
    header("From", m.from.trimmed().toUtf8());
    if (!m.to.isEmpty())
        header("To", join(m.to));
    if (!m.cc.isEmpty())
        header("Cc", join(m.cc));
    header("Subject", encodeWords(subject));
    header("Date", rfc2822Date(QDateTime::currentDateTime()).toUtf8());
    const QString host = QSysInfo::machineHostName().isEmpty() ? QStringLiteral("localhost")
                                                               : QSysInfo::machineHostName();
    header("Message-ID",
           ("<" + QUuid::createUuid().toString(QUuid::WithoutBraces) + "@" + host + ">").toUtf8());
    if (m.receiptRequested) {
        header("Disposition-Notification-To", m.from.trimmed().toUtf8());
        header("Return-Receipt-To", m.from.trimmed().toUtf8());
    }
    header("MIME-Version", "1.0");
    header("Content-Type", "multipart/mixed; boundary=\"" + boundary + "\"");
    out += "\r\n";
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    QString body = m.body;
    // Line ends are first reduced to LF and then expanded, so a CRLF already in the text does not
    // turn into CR CR LF.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(u'\n', QStringLiteral("\r\n"));
    out += base64Lines(body.toUtf8());

    QMimeDatabase mimes;
    for (const QString& path : m.attachments) {
        QFileInfo info(path);
        // A missing file and an unreadable one carry different codes because SendMail raises a
        // separate event for each.
        if (!info.exists())
            throw MailError{MailAttachmentNotFound,
                            QStringLiteral("attachment not found: ") + path};
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw MailError{MailAttachmentOpenFailure,
                            QStringLiteral("attachment cannot be read: ") + path};
        const QByteArray data = f.readAll();
        const QString name = info.fileName();
        // The type comes from the file name's extension alone; the content is not examined.
        QByteArray type =
            mimes.mimeTypeForFile(info, QMimeDatabase::MatchExtension).name().toUtf8();
        if (type.isEmpty())
            type = "application/octet-stream";
        // The name is sent twice in different encodings. Outside ASCII this parameter holds
        // encoded words, while the disposition below holds the percent form: é.pdf becomes
        // filename*=UTF-8''%C3%A9.pdf.
        QByteArray nameParam = isAscii(name) ? quotedName(name) : "\"" + encodeWords(name) + "\"";
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + type + "; name=" + nameParam + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        // A name outside ASCII as an RFC 2231 extended parameter: filename*=UTF-8''...
        out += "Content-Disposition: attachment; " +
               (isAscii(name) ? "filename=" + quotedName(name)
                              : "filename*=UTF-8''" + QUrl::toPercentEncoding(name)) +
               "\r\n\r\n";
        out += base64Lines(data);
    }
    // The two trailing dashes close the multipart; without attachments it holds just the text
    // part.
    out += "--" + boundary + "--\r\n";
    return out;
}

// ----- Senders -----

namespace {
// A local static, so it exists at first use whatever the order of static initialisation. It stays
// null until install or instance fills it.
std::unique_ptr<MailSender>& installed() {
    static std::unique_ptr<MailSender> sender;
    return sender;
}

struct Upload {
    QByteArray data;
    qsizetype pos = 0;
};

// libcurl calls this repeatedly, and a return of 0 tells it that the message is complete. With a
// 16384-byte buffer, 40000 bytes go out as 16384, 16384 and 7232, then 0. `pos` never passes the
// end of the data, so the subtraction cannot go negative.
size_t readUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    const size_t n = std::min<size_t>(size * count, size_t(up->data.size() - up->pos));
    std::memcpy(buffer, up->data.constData() + up->pos, n);
    up->pos += qsizetype(n);
    return n;
}

// The cause of a failed transfer. A refused command of the mail exchange is told apart by
// libcurl's error text ("RCPT failed: 550"); a server that wants a login before MAIL says 530.
int curlResult(CURLcode code, const QString& error) {
    switch (code) {
    case CURLE_OK:
        return MailSuccess;
    case CURLE_LOGIN_DENIED:
        return MailLoginFailure;
    case CURLE_ABORTED_BY_CALLBACK:
        return MailUserAbort;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_GOT_NOTHING:
        return MailNetworkFailure;
    // Certificate problems are kept apart from a failed or refused TLS session, since
    // mailFailureCause has a separate text for each.
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return MailCertificateNotTrusted;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CERTPROBLEM:
        return MailSecureConnectionRefused;
    // Here only the start of the text tells the cases apart, so `error` must be libcurl's own
    // wording with nothing put before it. "MAIL failed: 530" is a login failure, while "MAIL
    // failed: 552" stays a general one.
    case CURLE_SEND_ERROR:
        if (error.startsWith(QLatin1String("RCPT failed")))
            return MailUnknownRecipient;
        if (error.startsWith(QLatin1String("MAIL failed: 530")))
            return MailLoginFailure;
        return MailFailure;
    default:
        return MailFailure;
    }
}
} // namespace

// Without an installed sender, the first call creates an SMTP sender with default settings and an
// empty password.
MailSender& MailSender::instance() {
    auto& s = installed();
    if (!s)
        s = std::make_unique<SmtpMailSender>(SmtpSettings{}, QString());
    return *s;
}

// Destroys the previous sender, so a reference obtained from instance() must not be kept across
// this call. Installing null makes the next instance() create the default again.
void MailSender::install(std::unique_ptr<MailSender> sender) {
    installed() = std::move(sender);
}

int SmtpMailSender::send(const MailMessage& original, QString* detail) {
    // A copy, because the sender address may be filled in from the settings.
    MailMessage message = original;
    if (message.from.trimmed().isEmpty())
        message.from = m_settings.senderAddress;
    if (m_settings.host.isEmpty()) {
        if (detail)
            *detail = QStringLiteral("no mail server is configured");
        return MailNoServer;
    }
    // The envelope list: all three kinds of recipient get the message, though Bcc appears in no
    // header.
    QStringList recipients = message.to + message.cc + message.bcc;
    if (recipients.isEmpty()) {
        if (detail)
            *detail = QStringLiteral("the message has no recipient");
        return MailInvalidRecipients;
    }
    Upload upload;
    try {
        upload.data = buildMimeMessage(message);
    } catch (const MailError& e) {
        if (detail)
            *detail = e.detail;
        return e.code;
    }

    // Runs once per process and its result is remembered, so after a failed initialisation every
    // later send that gets this far returns MailFailure.
    static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!initialised)
        return MailFailure;
    CURL* curl = curl_easy_init();
    if (!curl)
        return MailFailure;
    // Tls encrypts from the first byte under the smtps scheme. StartTls connects with plain smtp
    // and upgrades through CURLOPT_USE_SSL below.
    const bool tls = m_settings.security == SmtpSettings::Security::Tls;
    // The host goes into the address as a plain name; the URL parser rejects anything else.
    QUrl url;
    url.setScheme(tls ? QStringLiteral("smtps") : QStringLiteral("smtp"));
    url.setHost(m_settings.host);
    url.setPort(m_settings.port);
    const QByteArray urlText = url.toEncoded();
    const QByteArray from = "<" + message.from.trimmed().toUtf8() + ">";
    curl_slist* rcpt = nullptr;
    // curl_slist_append copies the string, so the temporary may go, but the list itself has to
    // live until the transfer ends.
    for (const QString& r : recipients)
        rcpt = curl_slist_append(rcpt, ("<" + r.trimmed().toUtf8() + ">").constData());
    const QByteArray user = m_settings.user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    // libcurl keeps pointers to this buffer and to `upload` instead of copying them, so both must
    // outlive the handle. Zeroed so that error[0] shows whether a message was written.
    char error[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, urlText.constData());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Connecting may take at most 30 seconds of the total: a setting of 60 gives 30 and 60, a
    // setting of 10 gives 10 for both.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(std::min(30, m_settings.timeoutSeconds)));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, long(m_settings.timeoutSeconds));
    // CURLUSESSL_ALL makes the transfer fail when the server will not upgrade, instead of going on
    // unencrypted; curlResult reports that as MailSecureConnectionRefused.
    if (m_settings.security == SmtpSettings::Security::StartTls)
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // An empty user name means that no login is set up.
    if (!user.isEmpty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    // The buffer holds the more exact cause, such as the server's reply; the general text for the
    // code stands in when it is empty.
    const QString errorText = QString::fromUtf8(error[0] ? error : curl_easy_strerror(code));
    if (code != CURLE_OK && detail)
        *detail = QStringLiteral("%1 (server %2:%3, libcurl %4)")
                      .arg(errorText, m_settings.host)
                      .arg(m_settings.port)
                      .arg(int(code));
    return curlResult(code, errorText);
}

int RecordingMailSender::send(const MailMessage& message, QString* detail) {
    // Recorded before the result is looked at, so a message that is to fail is kept too.
    sent.push_back(message);
    if (result != MailSuccess && detail)
        *detail = QStringLiteral("refused by the test");
    return result;
}

// MailSuccess means that a mail program was started or the link was opened, not that the message
// was sent. xdg-email is tried first, a mailto link second.
int DesktopMailSender::send(const MailMessage& m, QString* detail) {
    for (const QString& path : m.attachments)
        if (!QFileInfo::exists(path))
            return MailAttachmentNotFound;
    const QString xdg = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    // A launcher set beforehand is kept; the default starts the program detached and does not wait
    // for it.
    if (!launch)
        launch = [](const QString& program, const QStringList& args) {
            return QProcess::startDetached(program, args);
        };
    if (!xdg.isEmpty()) {
        QStringList args;
        for (const QString& c : m.cc)
            args << QStringLiteral("--cc") << c;
        for (const QString& b : m.bcc)
            args << QStringLiteral("--bcc") << b;
        if (!m.subject.isEmpty())
            args << QStringLiteral("--subject") << m.subject;
        if (!m.body.isEmpty())
            args << QStringLiteral("--body") << m.body;
        // Absolute, so the path does not depend on the working directory of the program that
        // receives it.
        for (const QString& a : m.attachments)
            args << QStringLiteral("--attach") << QFileInfo(a).absoluteFilePath();
        // The double dash ends the options, so a recipient that begins with a dash is not read as
        // one.
        args << QStringLiteral("--") << m.to;
        if (launch(xdg, args))
            return MailSuccess;
    }
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(m.to.join(u','));
    QUrlQuery q;
    if (!m.cc.isEmpty())
        q.addQueryItem(QStringLiteral("cc"), m.cc.join(u','));
    if (!m.bcc.isEmpty())
        q.addQueryItem(QStringLiteral("bcc"), m.bcc.join(u','));
    // Encoded beforehand so that an ampersand cannot split the query: "A & B" travels as
    // A%20%26%20B.
    q.addQueryItem(QStringLiteral("subject"),
                   QString::fromUtf8(QUrl::toPercentEncoding(m.subject)));
    q.addQueryItem(QStringLiteral("body"), QString::fromUtf8(QUrl::toPercentEncoding(m.body)));
    url.setQuery(q);
    if (QDesktopServices::openUrl(url))
        return MailSuccess;
    if (detail)
        *detail = QStringLiteral("no mail program");
    return MailFailure;
}

// ----- Password store -----

// ----- The component -----

TAFQuickMail::TAFQuickMail(QObject* parent) : QObject(parent) {}

void TAFQuickMail::setComboAccounts(QComboBox* combo, const QStringList& accounts,
                                    const QString& current) {
    if (!combo)
        return;
    combo->clear();
    combo->addItems(accounts);
    const int i = int(accounts.indexOf(current));
    // An account that is not in the list leaves the selection as the combo box set it.
    if (i >= 0)
        combo->setCurrentIndex(i);
}

bool TAFQuickMail::SendMail() {
    MailMessage m;
    m.from = FromEmail;
    m.subject = Subject;
    m.body = TextToSend.join(u'\n');
    m.to = ToEmail;
    m.cc = ToCCEmail;
    m.bcc = ToBCCEmail;
    m.attachments = FileNames;
    m.receiptRequested = ReceiptRequested;
    QString detail;
    int code;
    if (ShowDialog) {
        // Created on first need, so a sender assigned earlier is used instead.
        if (!desktopSender)
            desktopSender = std::make_unique<DesktopMailSender>();
        code = desktopSender->send(m, &detail);
    } else {
        code = MailSender::instance().send(m, &detail);
    }
    // Stored before any handler or error box runs, so it is already current when they do.
    m_lastResult = code;
    if (code == MailSuccess)
        return true;
    // The technical detail goes to the session's error log; the user reads the cause.
    if (!ModuleLink.pgmdrive.isEmpty())
        appendErrorLogEntry(QStringLiteral("E-mail not sent (%1)%2")
                                .arg(code)
                                .arg(detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
    // Pointers to the members, so nothing is copied and an unset handler can be recognised. A
    // handler that is set replaces the error box; without one, the code falls through to the box
    // below.
    const std::pair<int, std::function<void()>*> events[] = {
        {MailUserAbort, &OnUserAbort},
        {MailTooManyFiles, &OnTooManyFiles},
        {MailTooManyRecipients, &OnTooManyRecips},
        {MailAttachmentNotFound, &OnAttachmentNotFound},
        {MailAttachmentOpenFailure, &OnAttachmentOpenFailure},
        {MailTextTooLarge, &OnTextTooLarge}};
    for (const auto& [c, handler] : events) {
        if (c == code && *handler) {
            (*handler)();
            return false;
        }
    }
    // ErrorMessage replaces only the opening sentence; the code and the cause are still added.
    // "Not sent" with code 5 shows as "Not sent (5).".
    const QString base =
        ErrorMessage.isEmpty() ? msg("mail.errorSendingMail", language) : ErrorMessage;
    QString text = base + QStringLiteral(" (") + QString::number(code) + QStringLiteral(").");
    if (const QString cause = mailFailureCause(code, language); !cause.isEmpty())
        text += QLatin1Char('\n') + cause;
    showError(text);
    return false;
}

// An empty result means there is no special text for the code, and SendMail then leaves out the
// second line. Codes with an event of their own and the general MailFailure end up there.
QString mailFailureCause(int code, int language) {
    switch (code) {
    case MailNetworkFailure:
        return msg("mail.serverNotReached", language);
    case MailSecureConnectionRefused:
        return msg("mail.secureConnectionRefused", language);
    case MailCertificateNotTrusted:
        return msg("mail.certificateNotTrusted", language);
    case MailLoginFailure:
        return msg("mail.loginRefused", language);
    case MailUnknownRecipient:
        return msg("mail.recipientRefused", language);
    case MailInvalidRecipients:
        return msg("mail.invalidRecipient", language);
    case MailNoServer:
        return msg("mail.noServer", language);
    default:
        return {};
    }
}

} // namespace orvel::report
