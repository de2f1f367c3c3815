/*
 * Keeps the installation's server settings and passwords, and runs the two remote actions of the
 * screen, the upload and the change of mobile login. Nothing is cached: each call reads the
 * settings file and password folder anew, so a save takes effect at the next call. Both actions
 * test local conditions before connecting and report expected refusals as outcome values; other
 * errors leave as exceptions.
 */
#include "remote/ut08_dm.h"

#include "foundation/connection.h"
#include "foundation/defaultinfo.h"
#include "platform/error.h"

namespace orvel::remote {

Tut08_dm::Tut08_dm(QString settingsPath, QString passwordFolder)
    : m_settings(std::move(settingsPath)), m_passwords(std::move(passwordFolder)) {}

RemoteServer Tut08_dm::server() const {
    return RemoteServer::read(DefaultInfo(m_settings), m_passwords);
}

// Text settings are trimmed, the password is stored as typed. A customer id of 0 or less is
// written as an empty setting.
void Tut08_dm::saveServer(const RemoteServer& s, const QString& typedPassword) const {
    const DefaultInfo settings(m_settings);
    settings.writeSetting(QStringLiteral("remotehost"), s.host.trimmed());
    settings.writeSetting(QStringLiteral("remoteport"), QString::number(s.port));
    settings.writeSetting(QStringLiteral("remotedb"), s.mobileDatabase.trimmed());
    settings.writeSetting(QStringLiteral("customerdb"), s.customerDatabase.trimmed());
    settings.writeSetting(QStringLiteral("remoteuser"), s.user.trimmed());
    settings.writeSetting(QStringLiteral("remoteca"), s.caFile.trimmed());
    settings.writeSetting(QStringLiteral("customerid"),
                          s.customerId > 0 ? QString::number(s.customerId) : QString());
    // The password is kept with the host it was typed for: a changed host never receives it.
    if (!typedPassword.isEmpty())
        saveRemotePassword(typedPassword, s.host.trimmed(), m_passwords);
}

QString Tut08_dm::storedMobileUser() const {
    return DefaultInfo(m_settings).setting(QStringLiteral("mobileuser"));
}

Tut08_dm::UploadOutcome
Tut08_dm::upload(const QString& companyConnection, UploadResult& result,
                 const std::function<void(const QString&, int, int)>& progress) const {
    Connection company(companyConnection);
    // Checked before any remote work, since the upload recreates the remote tables. Case does not
    // matter: "VORN1" passes too.
    if (company.catalog().compare(QLatin1String("Vorn1"), Qt::CaseInsensitive) != 0)
        return UploadOutcome::NotCompanyOne;
    const RemoteServer s = server();
    if (!s.configured() || s.mobileDatabase.isEmpty())
        return UploadOutcome::NotConfigured;
    RemoteConnection mobile(s, s.mobileDatabase);
    mobile.open();
    MobileUpload upload(company, mobile, s.customerId);
    upload.progress = progress;
    // Assigned only once the upload returns, so the caller's result stays untouched on the early
    // returns and on an exception.
    result = upload.upload();
    return UploadOutcome::Done;
}

Tut08_dm::LoginOutcome Tut08_dm::updateMobileLogin(const QString& login,
                                                   const QString& typedPassword) const {
    const QString user = login.trimmed();
    const QString stored = storedMobileUser();
    const QString storedPassword =
        stored.isEmpty() ? QString() : mobilePassword(stored, m_passwords);
    // With "mine" and "pw" stored, typing "mine" with an empty box or with "pw" stops here. Typing
    // "other" with an empty box goes on and carries "pw" over to the new login.
    if (user == stored && (typedPassword.isEmpty() || typedPassword == storedPassword))
        return LoginOutcome::Unchanged;
    const QString password = typedPassword.isEmpty() ? storedPassword : typedPassword;
    if (user.isEmpty() || password.isEmpty())
        return LoginOutcome::Incomplete;
    const RemoteServer s = server();
    if (!s.configured() || s.customerDatabase.isEmpty())
        return LoginOutcome::NotConfigured;
    // Stays outside the try block: a refusal here must reach the caller as an exception and not be
    // reported as Unreachable.
    s.requireTls();
    RemoteConnection customers(s, s.customerDatabase);
    try {
        customers.open();
    } catch (const Error&) {
        return LoginOutcome::Unreachable;
    }
    switch (setMobileLogin(customers, s.customerId, user, password)) {
    case MobileLoginOutcome::LoginTaken:
        return LoginOutcome::LoginTaken;
    case MobileLoginOutcome::NoCustomerRow:
        return LoginOutcome::NoCustomerRow;
    case MobileLoginOutcome::Saved:
        break;
    }
    // Local storage follows the server: a taken login or a missing customer row has already
    // returned, leaving the stored login and password as they were.
    DefaultInfo(m_settings).writeSetting(QStringLiteral("mobileuser"), user);
    saveMobilePassword(password, user, m_passwords);
    return LoginOutcome::Saved;
}

} // namespace orvel::remote
