/*
 * Checks mail sending from the mail object down to the bytes on the wire, the message shown to the
 * user and the error log. The sending tests fill a TAFQuickMail, call SendMail and compare the
 * result with what a server thread, a recording sender or a launch hook received; others call
 * buildMimeMessage or the password store directly. The installed sender, the program folder and
 * the TZ variable are shared by the whole process, so tests that change them reset the sender to
 * none and restore the other two. Each server's destructor waits for its thread, so the sender is
 * uninstalled before the server goes away.
 */
#include "foundation/linksection.h"
#include "platform/messages.h"
#include "report/mail.h"

#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QEventLoop>
#include <QTcpServer>
#include <QTimer>
#include <QThread>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <ctime>
#include <future>
#include <optional>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <thread>

using namespace orvel;
using namespace orvel::report;

namespace {

// A small SMTP server on loopback, on a thread of its own (the sender blocks while it
// talks), taking one message.
class TestSmtpServer {
public:
    // What the server refuses: nothing, the login (535 to AUTH), a sender that has not logged
    // in (530 to MAIL) or the recipients (550).
    enum class Refuses { Nothing, Login, AnonymousSender, Recipients };
    // Returns only once the server is listening: get() blocks until run() has published the port,
    // so a client can connect straight away. The promise is a local held by reference, which works
    // because run() does not touch it after that point.
    explicit TestSmtpServer(Refuses refuses = Refuses::Nothing) : m_refuses(refuses) {
        std::promise<quint16> port;
        auto ready = port.get_future();
        m_thread = std::thread([this, &port] { run(port); });
        m_port = ready.get();
    }
    // Blocks until run() returns: after QUIT, a disconnect, or ten seconds without a connection or
    // further input.
    ~TestSmtpServer() { m_thread.join(); }
    quint16 port() const { return m_port; }
    // Written by the server thread without a lock. Tests read these fields after SendMail has
    // returned, when the commands that fill them have already been answered.
    QStringList envelopeTo;
    QString envelopeFrom;
    QByteArray data;

private:
    void run(std::promise<quint16>& port) {
        // Created inside the thread because Qt sockets belong to the thread that makes them. The
        // blocking waitFor calls do the work here, so no event loop is needed.
        QTcpServer server;
        // Port 0 lets the system choose a free port, so tests do not collide with a running
        // service. The real number is known only after listen, hence the order of these two lines.
        server.listen(QHostAddress::LocalHost, 0);
        port.set_value(server.serverPort());
        if (!server.waitForNewConnection(10000))
            return;
        QTcpSocket* s = server.nextPendingConnection();
        auto say = [s](const QByteArray& line) {
            s->write(line + "\r\n");
            s->waitForBytesWritten(2000);
        };
        say("220 test ESMTP");
        // Collects bytes across reads, since TCP may split a line between two reads or deliver
        // several lines in one.
        QByteArray buffer;
        bool inData = false;
        while (s->state() == QAbstractSocket::ConnectedState) {
            if (!s->waitForReadyRead(10000))
                break;
            buffer += s->readAll();
            // Handles everything complete in the buffer before waiting for more. Without this
            // loop, a second command that arrived in the same read would stay unanswered until the
            // client sent something else.
            while (true) {
                if (inData) {
                    const qsizetype end = buffer.indexOf("\r\n.\r\n");
                    if (end < 0)
                        break;
                    // Keeps the line end that belongs to the body and drops the closing dot. For
                    // "Hi\r\n.\r\n" the match is at 2, so data takes 4 bytes and 7 bytes leave the
                    // buffer.
                    data = buffer.left(end + 2);
                    buffer.remove(0, end + 5);
                    inData = false;
                    say("250 queued");
                    continue;
                }
                const qsizetype nl = buffer.indexOf("\r\n");
                if (nl < 0)
                    break;
                const QByteArray line = buffer.left(nl);
                buffer.remove(0, nl + 2);
                const QByteArray verb = line.left(4).toUpper();
                if (verb == "EHLO" || verb == "HELO") {
                    // AUTH is offered only when the login is to be refused. The hyphen after the
                    // first 250 marks a reply that continues; the space after the second marks its
                    // last line.
                    if (m_refuses == Refuses::Login)
                        say("250-test\r\n250 AUTH PLAIN LOGIN");
                    else
                        say("250 test");
                } else if (verb == "AUTH") {
                    say("535 5.7.8 Authentication credentials invalid");
                } else if (verb == "MAIL" && m_refuses == Refuses::AnonymousSender) {
                    say("530 5.7.0 Authentication required");
                } else if (verb == "RCPT" && m_refuses == Refuses::Recipients) {
                    say("550 5.1.1 No such user here");
                } else if (verb == "MAIL") {
                    // "MAIL FROM:" is 10 characters long, so the rest of the line is kept, angle
                    // brackets included. "RCPT TO:" below is 8 characters long and is cut the same
                    // way.
                    envelopeFrom = QString::fromUtf8(line.mid(10));
                    say("250 ok");
                } else if (verb == "RCPT") {
                    envelopeTo << QString::fromUtf8(line.mid(8));
                    say("250 ok");
                } else if (verb == "DATA") {
                    say("354 go on");
                    inData = true;
                } else if (verb == "QUIT") {
                    say("221 bye");
                    // Leaving run() here ends the thread at once, so the destructor need not sit
                    // out the ten-second read timeout.
                    s->disconnectFromHost();
                    return;
                } else {
                    say("250 ok");
                }
            }
        }
    }
    Refuses m_refuses;
    std::thread m_thread;
    quint16 m_port = 0;
};

// Cuts before the blank line that ends the headers. The last header therefore loses its own line
// end, so a check that includes "\r\n" can match only a header with another one after it.
QString headerBlock(const QByteArray& data) {
    return QString::fromUtf8(data.left(data.indexOf("\r\n\r\n")));
}

} // namespace

// Follows one message through a real SMTP conversation. The Bcc recipient must be named in the
// envelope, so that the server delivers to it, yet appear nowhere in the data the other recipients
// receive.
TEST(Mail, SendsBySmtpWithBccOnlyInTheEnvelope) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("Invoice 1042.pdf");
    {
        // The inner scope closes the file, which flushes its content to disk before the sender
        // reads it as an attachment.
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 test\n");
    }
    TestSmtpServer server;
    SmtpSettings settings;
    settings.host = "127.0.0.1";
    settings.port = server.port();
    settings.security = SmtpSettings::Security::None;
    // The mail sets no FromEmail, so the sender address in the envelope can come only from these
    // settings.
    settings.senderAddress = "billing@example.com";
    settings.timeoutSeconds = 15;
    MailSender::install(std::make_unique<SmtpMailSender>(settings, QString()));

    ScriptedMessagesGuard messages;
    TAFQuickMail mail;
    mail.Subject = "Facture n° 1042";
    mail.TextToSend = {"Hello,", "Your invoice is attached."};
    mail.ToEmail = {"ann@example.com", "bob@example.com"};
    mail.ToCCEmail = {"carol@example.com"};
    mail.ToBCCEmail = {"dave@example.com"};
    mail.FileNames = {pdf};
    EXPECT_TRUE(mail.SendMail());
    MailSender::install(nullptr);
    EXPECT_TRUE(messages->shown().empty());

    EXPECT_EQ(server.envelopeFrom, "<billing@example.com>");
    // One RCPT per recipient, in the order To, Cc, Bcc.
    EXPECT_EQ(server.envelopeTo, (QStringList{"<ann@example.com>", "<bob@example.com>",
                                              "<carol@example.com>", "<dave@example.com>"}));
    const QString headers = headerBlock(server.data);
    EXPECT_TRUE(headers.contains("To: ann@example.com, bob@example.com\r\n"));
    EXPECT_TRUE(headers.contains("Cc: carol@example.com\r\n"));
    EXPECT_FALSE(server.data.contains("dave@example.com")) << "no Bcc anywhere in the message";
    // No header field named Bcc (the boundary's random hex digits may spell "bcc").
    EXPECT_FALSE(headers.contains(
        QRegularExpression("(^|\r\n)Bcc:", QRegularExpression::CaseInsensitiveOption)));
    // The degree sign is not ASCII, so the subject must travel as an encoded word: the Base64 of
    // its UTF-8 bytes between "=?UTF-8?B?" and "?=".
    EXPECT_TRUE(headers.contains(
        "Subject: =?UTF-8?B?" +
        QString::fromLatin1(QString("Facture n° 1042").toUtf8().toBase64()) + "?="));
    EXPECT_TRUE(
        server.data.contains("Content-Type: application/pdf; name=\"Invoice 1042.pdf\"\r\n"));
    EXPECT_TRUE(
        server.data.contains("Content-Disposition: attachment; filename=\"Invoice 1042.pdf\""));
    // The 14 bytes encode to 20 characters, well within a 76-character MIME line, so no line break
    // can split the text searched for. The 33-byte body below gives 44 characters.
    EXPECT_TRUE(server.data.contains(QByteArray("%PDF-1.4 test\n").toBase64()));
    EXPECT_TRUE(server.data.contains(QByteArray("Hello,\r\nYour invoice is attached.").toBase64()));
}

TEST(Mail, FailuresGiveTheCodedMessage) {
    // No mail server configured.
    MailSender::install(nullptr);
    // Collects the messages that would be shown to the user, so the test can read them and no box
    // waits for an answer.
    ScriptedMessagesGuard messages;
    TAFQuickMail mail;
    mail.FromEmail = "me@example.com";
    mail.ToEmail = {"you@example.com"};
    EXPECT_FALSE(mail.SendMail());
    EXPECT_EQ(mail.lastResult(), MailNoServer);
    EXPECT_EQ(messages->texts(),
              QStringList{"Error sending mail (102).\nNo mail server is set. Enter it on the "
                          "E-mail page of the company parameters."});

    // A missing attachment is code 11; its event, when set, replaces the box.
    messages->clear();
    mail.FileNames = {"/nonexistent/report.pdf"};
    bool notFound = false;
    mail.OnAttachmentNotFound = [&] { notFound = true; };
    // The settings name a server, so the result can no longer be the missing-server code 102. Code
    // 11 further down shows that the missing attachment decides the outcome.
    SmtpSettings settings;
    settings.host = "127.0.0.1";
    settings.port = 25;
    MailSender::install(std::make_unique<SmtpMailSender>(settings, QString()));
    EXPECT_FALSE(mail.SendMail());
    EXPECT_TRUE(notFound);
    EXPECT_TRUE(messages->shown().empty());
    // With the event removed the box comes back. ErrorMessage replaces the standard opening words,
    // the code still follows in brackets, and this failure adds no cause on a second line.
    mail.OnAttachmentNotFound = nullptr;
    mail.ErrorMessage = "Mail failed";
    mail.SendMail();
    EXPECT_EQ(messages->texts(), QStringList{"Mail failed (11)."});
    MailSender::install(nullptr);
}

// Each way an SMTP send fails tells the user its cause in their language, keeps the server's
// own words in the error log and delivers nothing.
TEST(Mail, EachFailureOfTheServerShowsItsCause) {
    // Declared before the guard, so the program folder is restored before this temporary folder is
    // deleted.
    QTemporaryDir folder;
    // Errors.Log is written to the program folder, so pointing that at a temporary folder gives
    // the test a log holding only its own failures.
    const QString programFolder = std::exchange(ModuleLink.pgmdrive, folder.path());
    // Runs on every way out, including the early return of a failed ASSERT, so later tests do not
    // inherit the changed folder or the installed sender.
    const auto restore = qScopeGuard([&] {
        ModuleLink.pgmdrive = programFolder;
        MailSender::install(nullptr);
    });
    using Refuses = TestSmtpServer::Refuses;
    struct Case {
        const char* what;
        std::optional<Refuses> server; // none: nobody listens on the port
        SmtpSettings::Security security;
        const char* user;
        int code;
        const char* english;
        const char* french;
        const char* logged; // the server's or the library's words
    };
    // In the STARTTLS row the server's greeting reply offers no such extension. In the TLS row the
    // server opens with plain text, which is no TLS handshake. Both must end in the same code and
    // cause.
    const Case cases[] = {
        {"server down", std::nullopt, SmtpSettings::Security::None, "", MailNetworkFailure,
         "The mail server could not be reached.", "Le serveur de courriel est injoignable.",
         "127.0.0.1"},
        {"no STARTTLS", Refuses::Nothing, SmtpSettings::Security::StartTls, "",
         MailSecureConnectionRefused, "The mail server refused a secure connection.",
         "Le serveur de courriel a refusé une connexion sécurisée.", "STARTTLS"},
        {"TLS spoken to a plain server", Refuses::Nothing, SmtpSettings::Security::Tls, "",
         MailSecureConnectionRefused, "The mail server refused a secure connection.",
         "Le serveur de courriel a refusé une connexion sécurisée.", "127.0.0.1"},
        {"login refused", Refuses::Login, SmtpSettings::Security::None, "me",
         MailLoginFailure, "The mail server refused the login.",
         "Le serveur de courriel a refusé l'ouverture de session.", "127.0.0.1"},
        {"login required", Refuses::AnonymousSender, SmtpSettings::Security::None, "",
         MailLoginFailure, "The mail server refused the login.",
         "Le serveur de courriel a refusé l'ouverture de session.", "MAIL failed: 530"},
        {"recipient refused", Refuses::Recipients, SmtpSettings::Security::None, "",
         MailUnknownRecipient, "The mail server refused a recipient's address.",
         "Le serveur de courriel a refusé l'adresse d'un destinataire.", "RCPT failed: 550"},
    };
    for (const Case& c : cases) {
        // Six cases in two languages make twelve sends, each with a server, a sender and a mail
        // object of its own, since a server takes a single connection.
        for (const int language : {1, 2}) {
            SCOPED_TRACE(std::string(c.what) + (language == 1 ? " (en)" : " (fr)"));
            std::optional<TestSmtpServer> server;
            quint16 port;
            if (c.server) {
                server.emplace(*c.server);
                port = server->port();
            } else {
                // Asking for port 0 yields a number that was free a moment ago. The probe closes
                // at the end of this block, so a connection to that port is then refused.
                QTcpServer probe; // a port nobody listens on once it is closed
                probe.listen(QHostAddress::LocalHost, 0);
                port = probe.serverPort();
            }
            SmtpSettings settings;
            settings.host = "127.0.0.1";
            settings.port = port;
            settings.security = c.security;
            settings.user = c.user;
            settings.timeoutSeconds = 10;
            // The password is passed in every case, even where no user is set, so the checks that
            // it is neither shown nor logged cover each kind of failure.
            MailSender::install(std::make_unique<SmtpMailSender>(settings, "secret-pw"));
            ScriptedMessagesGuard messages;
            TAFQuickMail mail;
            mail.language = language;
            mail.FromEmail = "me@example.com";
            mail.ToEmail = {"you@example.com"};
            EXPECT_FALSE(mail.SendMail());
            MailSender::install(nullptr); // the server's thread may end
            EXPECT_EQ(mail.lastResult(), c.code);
            // An ASSERT rather than an EXPECT, because first() on the next line needs a list that
            // is not empty.
            ASSERT_EQ(messages->texts().size(), 1);
            const QString shown = messages->texts().first();
            // The first line carries the translated opening and the numeric code; the cause is
            // looked for separately in the rest of the text.
            EXPECT_TRUE(shown.startsWith(QString(language == 1 ? "Error sending mail (%1).\n"
                                                               : "Erreur à l'envoi du courriel (%1).\n")
                                             .arg(c.code)))
                << shown.toStdString();
            EXPECT_TRUE(shown.contains(QString::fromUtf8(language == 1 ? c.english : c.french)))
                << shown.toStdString();
            EXPECT_FALSE(shown.contains("secret-pw"));
            if (server) {
                server.reset(); // waits for the conversation's end
            }
        }
    }
    // Read after the loop, because the log gathers the entries of all the sends. The code and the
    // logged words are each searched for in the whole text, not within one entry.
    QFile log(folder.filePath("Errors.Log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    for (const Case& c : cases) {
        EXPECT_TRUE(logged.contains(QString("E-mail not sent (%1): ").arg(c.code))) << c.what;
        EXPECT_TRUE(logged.contains(c.logged)) << c.what;
    }
    EXPECT_FALSE(logged.contains("secret-pw"));
}

TEST(Mail, TheRecordingDoubleAndHeaderSafety) {
    auto recorder = std::make_unique<RecordingMailSender>();
    // Taken before the move, since install takes over ownership. The pointer may be used only
    // until install(nullptr) below.
    RecordingMailSender* rec = recorder.get();
    MailSender::install(std::move(recorder));
    TAFQuickMail mail;
    mail.FromEmail = "a@example.com";
    mail.Subject = "Statement";
    mail.ToBCCEmail = {"b@example.com"};
    mail.ReceiptRequested = true;
    EXPECT_TRUE(mail.SendMail());
    ASSERT_EQ(rec->sent.size(), 1u);
    EXPECT_EQ(rec->sent[0].bcc, QStringList{"b@example.com"});
    EXPECT_TRUE(rec->sent[0].receiptRequested);
    MailSender::install(nullptr);

    // A line break in an address could add headers: refused.
    MailMessage m;
    m.from = "a@example.com";
    m.to = {"x@example.com\r\nBcc: evil@example.com"};
    // FAIL returns from the test if no exception comes. An exception of another type is not caught
    // here and fails the test as well.
    try {
        buildMimeMessage(m);
        FAIL() << "accepted an address with a line break";
    } catch (const MailError& e) {
        EXPECT_EQ(e.code, MailInvalidRecipients);
    }
    m.to = {"x@example.com"};
    // Unlike an address, a subject with a line break does not stop the message from being built.
    // What counts is that its second half does not begin a header line of its own.
    m.subject = "Hi\r\nBcc: evil@example.com";
    m.receiptRequested = true;
    const QByteArray built = buildMimeMessage(m);
    EXPECT_FALSE(built.contains("\r\nBcc:"));
    // The receipt goes to the From address, which is the only address this message gives for the
    // sender.
    EXPECT_TRUE(built.contains("Disposition-Notification-To: a@example.com\r\n"));
}

TEST(Mail, DesktopMailProgramGetsTheMessage) {
    if (QStandardPaths::findExecutable("xdg-email").isEmpty())
        GTEST_SKIP() << "xdg-email is not installed";
    ScriptedMessagesGuard messages;
    QTemporaryDir dir;
    const QString file = dir.filePath("po.pdf");
    // Creates an empty file, enough for the attachment to be found. The temporary QFile closes it
    // at the end of the statement.
    QFile(file).open(QIODevice::WriteOnly);
    auto desktop = std::make_unique<DesktopMailSender>();
    QString program;
    QStringList args;
    // Stands in for starting the program: it records the command and reports success, so no mail
    // window opens during the test.
    desktop->launch = [&](const QString& p, const QStringList& a) {
        program = p;
        args = a;
        return true;
    };
    TAFQuickMail mail;
    mail.ShowDialog = true;
    mail.desktopSender = std::move(desktop);
    mail.Subject = "PO";
    mail.ToEmail = {"s@example.com"};
    mail.FileNames = {file};
    EXPECT_TRUE(mail.SendMail());
    // Compares only the end, because the program may be given with its full path.
    EXPECT_TRUE(program.endsWith("xdg-email"));
    EXPECT_TRUE(args.contains("--attach"));
    // The address has to come after the options and their values on the xdg-email command line.
    EXPECT_EQ(args.last(), "s@example.com");
}

TEST(Mail, PasswordFileIsPrivate) {
    QTemporaryDir dir;
    SmtpPasswordStore store(dir.filePath("config"));
    store.save("s3cret", "smtp.example.com:465");
    // The owner must be able to read the file, while group and others may neither read nor write
    // it.
    EXPECT_TRUE(QFile::permissions(store.path()) & QFile::ReadOwner);
    EXPECT_FALSE(QFile::permissions(store.path()) &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));
    // The server name is compared without regard to case or surrounding spaces, so retyping it
    // differently in the settings does not lose the password.
    EXPECT_EQ(store.load(" SMTP.example.com:465 "), "s3cret");
    // A second save for the same server replaces the first password instead of adding another.
    store.save("other", "smtp.example.com:465");
    EXPECT_EQ(store.load("smtp.example.com:465"), "other");
    store.clear();
    EXPECT_EQ(store.load("smtp.example.com:465"), "");
}

TEST(Mail, ThePasswordGoesOnlyToTheServerItWasSavedFor) {
    QTemporaryDir dir;
    SmtpPasswordStore store(dir.filePath("config"));
    store.save("s3cret", "smtp.example.com");
    // This server was saved without a port, so the same host with port 2525 counts as a different
    // server in the loop below.
    EXPECT_EQ(store.server(), "smtp.example.com");
    // A server changed in the settings (another host, another port) never receives it.
    for (const char* other : {"mail.attacker.example", "smtp.example.com:2525", ""})
        EXPECT_EQ(store.load(other), "") << other;
    // A file written before passwords were bound to a server belongs to none.
    QFile old(store.path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file now holds a bare password and no server. Asking for "s3cret" as the server checks
    // that this lone text is not taken for a server name either.
    old.write("s3cret");
    old.close();
    EXPECT_EQ(store.load("s3cret"), "");
    EXPECT_EQ(store.server(), "");
}

// The Date header is RFC 5322 ("+0100", "-0500", "+0530"): a mail reader reads back the time
// the message was made, whatever the workstation's time zone. A French attachment name is an
// RFC 2231 parameter that decodes to the name.
TEST(Mail, DateHeaderAndAttachmentNamesReadBack) {
    QTemporaryDir dir;
    // Accents, dashes, guillemets and spaces together exercise characters that a plain quoted
    // ASCII file name cannot carry.
    const QString name = QString::fromUtf8("Relevé de compte — décembre « 2026 ».pdf");
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    MailMessage m;
    m.from = "a@example.com";
    m.to = {"b@example.com"};
    m.attachments = {dir.filePath(name)};
    const QByteArray oldTz = qgetenv("TZ");
    const auto restore = qScopeGuard([&] {
        // A null value means that TZ was not set at all, which differs from being set to an empty
        // string; each state is put back as it was.
        if (oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldTz);
        tzset();
    });
    // POSIX zones: no time-zone database needed. December: no daylight time.
    const std::pair<const char*, const char*> zones[] = {
        {"CET-1", "+0100"}, {"EST5", "-0500"}, {"IST-5:30", "+0530"}, {"UTC0", "+0000"}};
    // In a POSIX zone the number is what must be added to local time to get UTC, so its sign is
    // the reverse of the header's: "CET-1" is one hour ahead and must print +0100, "EST5" five
    // hours behind, -0500.
    for (const auto& [zone, offset] : zones) {
        SCOPED_TRACE(zone);
        qputenv("TZ", zone);
        // Makes the C library read the new TZ value before the message is built.
        tzset();
        // The header holds whole seconds, so the time read back may lie up to a second before the
        // real one. With the second taken off again in the comparison below, a message built at
        // 12:00:05.7 and dated 12:00:05 is checked against about 12:00:03.7.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        const QByteArray built = buildMimeMessage(m);
        const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);
        const QRegularExpression dateLine("\r\nDate: ([^\r\n]*)\r\n");
        const auto match = dateLine.match(QString::fromLatin1(built));
        ASSERT_TRUE(match.hasMatch());
        const QString date = match.captured(1);
        EXPECT_TRUE(date.endsWith(QString(" ") + offset)) << date.toStdString();
        const QDateTime read = QDateTime::fromString(date, Qt::RFC2822Date);
        ASSERT_TRUE(read.isValid()) << date.toStdString();
        // Comparing in UTC tests clock time and offset together: a right local time with the wrong
        // offset would land hours outside the window.
        EXPECT_GE(read.toUTC(), before.addSecs(-1)) << date.toStdString();
        EXPECT_LE(read.toUTC(), after) << date.toStdString();
    }
    // Latin-1 turns each byte into one character, so a raw non-ASCII byte in the header would show
    // up and fail the pattern below.
    const QString message = QString::fromLatin1(buildMimeMessage(m));
    // The star belongs before the equals sign, as the pattern below requires; this rules out the
    // swapped spelling.
    EXPECT_FALSE(message.contains("filename=*"));
    // The class lists the characters allowed unescaped, plus the percent sign, and must reach the
    // line end. A raw space or quote, or a value folded over two lines, would therefore break the
    // match.
    const QRegularExpression disposition(
        "Content-Disposition: attachment; filename\\*=UTF-8''([A-Za-z0-9!#$&+\\-.^_`|~%]+)\r\n");
    const auto parameter = disposition.match(message);
    ASSERT_TRUE(parameter.hasMatch()) << message.toStdString();
    EXPECT_EQ(QUrl::fromPercentEncoding(parameter.captured(1).toLatin1()), name);
}

namespace {

// A server that speaks TLS from the start with a certificate it signed itself, on a thread of
// its own; it takes one connection and waits for the client to leave.
class SelfSignedTlsServer {
public:
    // The certificate and key are captured by copy because the thread runs on after the
    // constructor returns. The port promise is captured by reference, since it is used only before
    // get() returns.
    SelfSignedTlsServer(const QSslCertificate& certificate, const QSslKey& key) {
        std::promise<quint16> port;
        auto ready = port.get_future();
        // A QThread: the TLS socket needs its timers.
        m_thread.reset(QThread::create([&, certificate, key] {
            // Server and loop both live in this thread, so the signals connected below reach the
            // loop directly.
            QSslServer server;
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setLocalCertificate(certificate);
            tls.setPrivateKey(key);
            server.setSslConfiguration(tls);
            server.listen(QHostAddress::LocalHost, 0);
            port.set_value(server.serverPort());
            // The handshake runs in the event loop; it ends when the client gives up on it.
            QEventLoop loop;
            // Three things can end the loop: ten seconds passing, a failed handshake or a
            // completed one. Connecting after listen loses nothing, because connections are
            // handled only once exec() runs.
            QTimer::singleShot(10000, &loop, &QEventLoop::quit);
            QObject::connect(&server, &QSslServer::errorOccurred, &loop, &QEventLoop::quit);
            QObject::connect(&server, &QSslServer::pendingConnectionAvailable, &loop,
                             &QEventLoop::quit);
            loop.exec();
        }));
        m_thread->start();
        m_port = ready.get();
    }
    // A QThread must have finished before it is deleted, so this waits for the loop to end before
    // the unique_ptr destroys the thread.
    ~SelfSignedTlsServer() { m_thread->wait(); }
    quint16 port() const { return m_port; }

private:
    std::unique_ptr<QThread> m_thread;
    quint16 m_port = 0;
};

} // namespace

// A server whose certificate no authority signed gets nothing, and the user is told why.
TEST(Mail, AnUntrustedCertificateIsNamedAsTheCause) {
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "Qt has no TLS backend here";
    QTemporaryDir dir;
    QProcess openssl;
    // The name localhost matches the host the sender connects to, so the missing authority, not a
    // wrong name, is the reason for refusal. -nodes leaves the key without a passphrase, so
    // QSslKey can read it directly.
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                              "-subj", "/CN=localhost", "-keyout", dir.filePath("key.pem"),
                              "-out", dir.filePath("cert.pem")});
    // Covers a program that is absent, too slow or unsuccessful; the test is then skipped rather
    // than failed.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0)
        GTEST_SKIP() << "openssl cannot make a test certificate here";
    QFile certFile(dir.filePath("cert.pem")), keyFile(dir.filePath("key.pem"));
    ASSERT_TRUE(certFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    const QSslCertificate certificate(&certFile, QSsl::Pem);
    const QSslKey key(&keyFile, QSsl::Rsa, QSsl::Pem);
    ASSERT_FALSE(certificate.isNull());
    ASSERT_FALSE(key.isNull());

    QTemporaryDir folder;
    const QString programFolder = std::exchange(ModuleLink.pgmdrive, folder.path());
    const auto restore = qScopeGuard([&] {
        ModuleLink.pgmdrive = programFolder;
        MailSender::install(nullptr);
    });
    for (const int language : {1, 2}) {
        // A new server for each language, since each one ends after its first connection attempt.
        SelfSignedTlsServer server(certificate, key);
        SmtpSettings settings;
        settings.host = "localhost";
        settings.port = server.port();
        settings.security = SmtpSettings::Security::Tls;
        settings.timeoutSeconds = 10;
        MailSender::install(std::make_unique<SmtpMailSender>(settings, QString()));
        ScriptedMessagesGuard messages;
        TAFQuickMail mail;
        mail.language = language;
        mail.FromEmail = "me@example.com";
        mail.ToEmail = {"you@example.com"};
        EXPECT_FALSE(mail.SendMail());
        MailSender::install(nullptr);
        EXPECT_EQ(mail.lastResult(), MailCertificateNotTrusted);
        // section drops the first line, which holds the opening and the code, and leaves the
        // cause. value(0) gives an empty string if nothing was shown, so the comparison fails
        // instead of reading past the list.
        EXPECT_EQ(messages->texts().value(0).section('\n', 1),
                  mailFailureCause(MailCertificateNotTrusted, language));
    }
    QFile log(folder.filePath("Errors.Log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.contains("E-mail not sent (101): ")) << logged.constData();
}
