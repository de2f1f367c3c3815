#include "platform/messages.h"
#include "report/mail.h"

#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <future>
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
    TestSmtpServer() {
        std::promise<quint16> port;
        auto ready = port.get_future();
        m_thread = std::thread([this, &port] { run(port); });
        m_port = ready.get();
    }
    ~TestSmtpServer() { m_thread.join(); }
    quint16 port() const { return m_port; }
    QStringList envelopeTo;
    QString envelopeFrom;
    QByteArray data;

private:
    void run(std::promise<quint16>& port) {
        QTcpServer server;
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
        QByteArray buffer;
        bool inData = false;
        while (s->state() == QAbstractSocket::ConnectedState) {
            if (!s->waitForReadyRead(10000))
                break;
            buffer += s->readAll();
            while (true) {
                if (inData) {
                    const qsizetype end = buffer.indexOf("\r\n.\r\n");
                    if (end < 0)
                        break;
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
                    say("250 test");
                } else if (verb == "MAIL") {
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
                    s->disconnectFromHost();
                    return;
                } else {
                    say("250 ok");
                }
            }
        }
    }
    std::thread m_thread;
    quint16 m_port = 0;
};

QString headerBlock(const QByteArray& data) {
    return QString::fromUtf8(data.left(data.indexOf("\r\n\r\n")));
}

} // namespace

TEST(Mail, SendsBySmtpWithBccOnlyInTheEnvelope) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("Invoice 1042.pdf");
    {
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 test\n");
    }
    TestSmtpServer server;
    SmtpSettings settings;
    settings.host = "127.0.0.1";
    settings.port = server.port();
    settings.security = SmtpSettings::Security::None;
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
    EXPECT_EQ(server.envelopeTo, (QStringList{"<ann@example.com>", "<bob@example.com>",
                                              "<carol@example.com>", "<dave@example.com>"}));
    const QString headers = headerBlock(server.data);
    EXPECT_TRUE(headers.contains("To: ann@example.com, bob@example.com\r\n"));
    EXPECT_TRUE(headers.contains("Cc: carol@example.com\r\n"));
    EXPECT_FALSE(server.data.contains("dave@example.com")) << "no Bcc anywhere in the message";
    // No header field named Bcc (the boundary's random hex digits may spell "bcc").
    EXPECT_FALSE(headers.contains(
        QRegularExpression("(^|\r\n)Bcc:", QRegularExpression::CaseInsensitiveOption)));
    EXPECT_TRUE(headers.contains(
        "Subject: =?UTF-8?B?" +
        QString::fromLatin1(QString("Facture n° 1042").toUtf8().toBase64()) + "?="));
    EXPECT_TRUE(
        server.data.contains("Content-Type: application/pdf; name=\"Invoice 1042.pdf\"\r\n"));
    EXPECT_TRUE(
        server.data.contains("Content-Disposition: attachment; filename=\"Invoice 1042.pdf\""));
    EXPECT_TRUE(server.data.contains(QByteArray("%PDF-1.4 test\n").toBase64()));
    EXPECT_TRUE(server.data.contains(QByteArray("Hello,\r\nYour invoice is attached.").toBase64()));
}

TEST(Mail, FailuresGiveTheCodedMessage) {
    // A port nobody listens on: the connection is refused.
    quint16 closedPort;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    SmtpSettings settings;
    settings.host = "127.0.0.1";
    settings.port = closedPort;
    settings.security = SmtpSettings::Security::None;
    settings.timeoutSeconds = 5;
    MailSender::install(std::make_unique<SmtpMailSender>(settings, "secret-pw"));
    ScriptedMessagesGuard messages;
    TAFQuickMail mail;
    mail.FromEmail = "me@example.com";
    mail.ToEmail = {"you@example.com"};
    EXPECT_FALSE(mail.SendMail());
    EXPECT_EQ(mail.lastResult(), MailFailure);
    EXPECT_EQ(messages->texts(), QStringList{"Error sending mail (2)."});

    mail.language = 2;
    mail.SendMail();
    EXPECT_EQ(messages->texts().last(), "Erreur à l'envoi du courriel (2).");

    // A missing attachment is code 11; its event, when set, replaces the box.
    messages->clear();
    mail.FileNames = {"/nonexistent/report.pdf"};
    bool notFound = false;
    mail.OnAttachmentNotFound = [&] { notFound = true; };
    mail.language = 1;
    EXPECT_FALSE(mail.SendMail());
    EXPECT_TRUE(notFound);
    EXPECT_TRUE(messages->shown().empty());
    mail.OnAttachmentNotFound = nullptr;
    mail.ErrorMessage = "Mail failed";
    mail.SendMail();
    EXPECT_EQ(messages->texts(), QStringList{"Mail failed (11)."});
    MailSender::install(nullptr);
}

TEST(Mail, TheRecordingDoubleAndHeaderSafety) {
    auto recorder = std::make_unique<RecordingMailSender>();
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
    try {
        buildMimeMessage(m);
        FAIL() << "accepted an address with a line break";
    } catch (const MailError& e) {
        EXPECT_EQ(e.code, MailInvalidRecipients);
    }
    m.to = {"x@example.com"};
    m.subject = "Hi\r\nBcc: evil@example.com";
    m.receiptRequested = true;
    const QByteArray built = buildMimeMessage(m);
    EXPECT_FALSE(built.contains("\r\nBcc:"));
    EXPECT_TRUE(built.contains("Disposition-Notification-To: a@example.com\r\n"));
}

TEST(Mail, DesktopMailProgramGetsTheMessage) {
    if (QStandardPaths::findExecutable("xdg-email").isEmpty())
        GTEST_SKIP() << "xdg-email is not installed";
    ScriptedMessagesGuard messages;
    QTemporaryDir dir;
    const QString file = dir.filePath("po.pdf");
    QFile(file).open(QIODevice::WriteOnly);
    auto desktop = std::make_unique<DesktopMailSender>();
    QString program;
    QStringList args;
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
    EXPECT_TRUE(program.endsWith("xdg-email"));
    EXPECT_TRUE(args.contains("--attach"));
    EXPECT_EQ(args.last(), "s@example.com");
}

TEST(Mail, PasswordFileIsPrivate) {
    QTemporaryDir dir;
    SmtpPasswordStore store(dir.filePath("config"));
    store.save("s3cret", "smtp.example.com:465");
    EXPECT_TRUE(QFile::permissions(store.path()) & QFile::ReadOwner);
    EXPECT_FALSE(QFile::permissions(store.path()) &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther));
    EXPECT_EQ(store.load(" SMTP.example.com:465 "), "s3cret");
    store.save("other", "smtp.example.com:465");
    EXPECT_EQ(store.load("smtp.example.com:465"), "other");
    store.clear();
    EXPECT_EQ(store.load("smtp.example.com:465"), "");
}

TEST(Mail, ThePasswordGoesOnlyToTheServerItWasSavedFor) {
    QTemporaryDir dir;
    SmtpPasswordStore store(dir.filePath("config"));
    store.save("s3cret", "smtp.example.com");
    EXPECT_EQ(store.server(), "smtp.example.com");
    // A server changed in the settings (another host, another port) never receives it.
    for (const char* other : {"mail.attacker.example", "smtp.example.com:2525", ""})
        EXPECT_EQ(store.load(other), "") << other;
    // A file written before passwords were bound to a server belongs to none.
    QFile old(store.path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("s3cret");
    old.close();
    EXPECT_EQ(store.load("s3cret"), "");
    EXPECT_EQ(store.server(), "");
}
