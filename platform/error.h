#pragma once

#include <QString>
#include <stdexcept>

namespace orvel {

// The one exception type of our own code. The message is already in the user's language
// where the thrower knows it; it never holds a password or other secret.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// The empty exception a data module throws after it has already reported a failure:
// the application handler logs it and shows nothing more.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return ""; }
};

} // namespace orvel
