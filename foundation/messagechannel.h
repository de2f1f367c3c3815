#pragma once

#include <QEvent>
#include <QString>

class QObject;

namespace orvel {

// The command message module screens post to the main window: the code of a closing screen,
// or "!" and a command code to run that command. It is
// posted, never sent, so it is handled after the poster's own handler has returned.
class CommandMessageEvent : public QEvent {
public:
    // The event type of command messages: the 26th user event type, kept for this message.
    static constexpr QEvent::Type EventType = static_cast<QEvent::Type>(QEvent::User + 25);

    explicit CommandMessageEvent(const QString& text) : QEvent(EventType), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// The object that handles command messages (the main window, or the launcher for it).
// Messages posted while there is none are dropped.
void setCommandMessageReceiver(QObject* receiver);
QObject* commandMessageReceiver();

// Posts text to the command message receiver; false when there is none.
bool PostCommandMessage(const QString& text);

} // namespace orvel
