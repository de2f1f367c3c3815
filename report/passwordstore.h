#pragma once

#include <QString>

namespace orvel::report {

// The SMTP password, kept in a file only the user can read and write (0600) in the
// user's configuration folder; never in the settings file, a log or a screen. It is kept
// with the server it was typed for and given only for that server, so a changed server
// setting never receives it. Another secret of the installation (the remote copy's
// passwords) is kept the same way in a file of its own, named by `fileName`.
class SmtpPasswordStore {
public:
    explicit SmtpPasswordStore(QString folder = {},
                               const QString& fileName = QStringLiteral("smtp-password"));
    QString path() const { return m_path; }
    // The password for `server` (the mail server setting, "host" or "host:port"). Throws
    // orvel::Error when the file cannot be written.
    void save(const QString& password, const QString& server) const;
    // The saved password when it was saved for `server` (compared without blanks around it
    // and without regard to case); empty otherwise.
    QString load(const QString& server) const;
    // The server the saved password is for; empty when none is saved.
    QString server() const;
    void clear() const;

private:
    QString m_path;
};

} // namespace orvel::report
