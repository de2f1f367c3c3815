#pragma once

#include "report/passwordstore.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;

namespace orvel::report {

// Result codes of a send, numbered as the mail programs number them, then the causes of a
// failed SMTP send that they have no number for; the error box shows the code ("Error sending
// mail (2).") and, on a line of its own, the cause in the user's words.
enum MailResult : int {
    MailSuccess = 0,
    MailUserAbort = 1,
    MailFailure = 2,
    MailLoginFailure = 3,
    MailTooManyFiles = 9,
    MailTooManyRecipients = 10,
    MailAttachmentNotFound = 11,
    MailAttachmentOpenFailure = 12,
    MailUnknownRecipient = 14,
    MailTextTooLarge = 18,
    MailNetworkFailure = 23,
    MailInvalidRecipients = 25,
    MailSecureConnectionRefused = 100,
    MailCertificateNotTrusted = 101,
    MailNoServer = 102,
};

// The cause of a failed send in the user's words (empty for a code that has none).
QString mailFailureCause(int code, int language);

struct MailMessage {
    QString from;
    QString subject;
    QString body;
    QStringList to;
    QStringList cc;
    QStringList bcc;
    QStringList attachments; // paths; each is named by its file name in the message
    bool receiptRequested = false;
};

// The message as sent by SMTP: headers (no Bcc), a text part and the attachments in
// base64, subjects and names outside ASCII in RFC 2047 words. Throws MailError.
QByteArray buildMimeMessage(const MailMessage& message);

struct MailError {
    int code;
    QString detail; // for the log; never holds a password
};

// How a message leaves the program. The real one talks SMTP; tests install the recording
// double so that no test sends mail.
class MailSender {
public:
    virtual ~MailSender() = default;
    // Returns a MailResult code; `detail` receives the cause of a failure.
    virtual int send(const MailMessage& message, QString* detail) = 0;

    static MailSender& instance();
    // Installs a sender (the previous one is destroyed); nullptr restores the unconfigured
    // SMTP sender, which refuses to send until it is given a server.
    static void install(std::unique_ptr<MailSender> sender);
};

struct SmtpSettings {
    enum class Security { None, StartTls, Tls };
    QString host;
    int port = 587;
    Security security = Security::StartTls;
    QString user;
    QString senderAddress; // the configured sender, used when a message names none
    int timeoutSeconds = 60;
};

class SmtpMailSender : public MailSender {
public:
    SmtpMailSender(SmtpSettings settings, QString password)
        : m_settings(std::move(settings)), m_password(std::move(password)) {}
    int send(const MailMessage& message, QString* detail) override;
    const SmtpSettings& settings() const { return m_settings; }
    // Whether a password goes to the server (never what it is).
    bool hasPassword() const { return !m_password.isEmpty(); }

private:
    SmtpSettings m_settings;
    QString m_password;
};

// The test double: records every message and answers with a set result.
class RecordingMailSender : public MailSender {
public:
    int send(const MailMessage& message, QString* detail) override;
    std::vector<MailMessage> sent;
    int result = MailSuccess;
};

// Hands the message to the desktop's mail program (its compose window): xdg-email with the
// attachments, or a mailto address when that is missing.
class DesktopMailSender : public MailSender {
public:
    int send(const MailMessage& message, QString* detail) override;
    // The program run and its arguments (a test replaces it).
    std::function<bool(const QString&, const QStringList&)> launch;
};

// The e-mail component of the screens that e-mail documents: the message is made of its
// properties and SendMail sends it (through the desktop's mail program when ShowDialog).
class TAFQuickMail : public QObject {
    Q_OBJECT
public:
    explicit TAFQuickMail(QObject* parent = nullptr);

    QString Subject;
    QStringList TextToSend;
    QStringList FileNames;
    QStringList ToEmail;
    QStringList ToCCEmail;
    QStringList ToBCCEmail;
    QString FromEmail;
    bool ShowDialog = false;
    bool ReceiptRequested = false;
    QString ErrorMessage;
    int language = 1;

    std::function<void()> OnUserAbort;
    std::function<void()> OnTooManyFiles;
    std::function<void()> OnTooManyRecips;
    std::function<void()> OnAttachmentNotFound;
    std::function<void()> OnAttachmentOpenFailure;
    std::function<void()> OnTextTooLarge;

    // The sender accounts offered in a combo box (the configured sender), selected.
    void setComboAccounts(QComboBox* combo, const QStringList& accounts, const QString& current);

    bool SendMail();
    int lastResult() const { return m_lastResult; }
    // The program run for ShowDialog (a test replaces the desktop sender).
    std::unique_ptr<MailSender> desktopSender;

private:
    int m_lastResult = MailSuccess;
};

} // namespace orvel::report
