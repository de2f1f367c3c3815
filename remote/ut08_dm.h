#pragma once

#include "remote/remotecopy.h"
#include "remote/remoteserver.h"

#include <QString>
#include <functional>

namespace orvel::remote {

// The data module of the "Orvel Mobile" screen: the remote server of the installation (its
// settings and stored password), the upload of company 1 and the mobile login.
class Tut08_dm {
public:
    // passwordFolder: where the passwords are kept (empty: the user's configuration folder).
    explicit Tut08_dm(QString settingsPath, QString passwordFolder = {});

    // The server as the settings and the password store give it.
    RemoteServer server() const;
    // Writes the server settings; an empty password keeps the stored one.
    void saveServer(const RemoteServer& server, const QString& typedPassword) const;
    QString storedMobileUser() const;

    enum class UploadOutcome { Done, NotCompanyOne, NotConfigured };
    // Recreates the remote tables and uploads company 1 (companyConnection must name it).
    UploadOutcome upload(const QString& companyConnection, UploadResult& result,
                         const std::function<void(const QString&, int, int)>& progress) const;

    enum class LoginOutcome {
        Unchanged,
        Incomplete,
        NotConfigured,
        Unreachable,
        LoginTaken,
        NoCustomerRow,
        Saved
    };
    // Checks the login against the other customers and stores it with the password (an empty
    // password box keeps the stored password).
    LoginOutcome updateMobileLogin(const QString& login, const QString& typedPassword) const;

private:
    QString m_settings;
    QString m_passwords;
};

} // namespace orvel::remote
