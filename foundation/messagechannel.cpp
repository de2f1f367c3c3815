/*
 * Hands command texts to one registered receiver through Qt's event queue.
 */
#include "foundation/messagechannel.h"

#include <QCoreApplication>
#include <QPointer>

namespace orvel {

namespace {
// QPointer turns null when the receiver is destroyed, so posting then returns false.
QPointer<QObject>& receiverRef() {
    static QPointer<QObject> receiver;
    return receiver;
}
} // namespace

void setCommandMessageReceiver(QObject* receiver) {
    receiverRef() = receiver;
}

QObject* commandMessageReceiver() {
    return receiverRef().data();
}

bool PostCommandMessage(const QString& text) {
    QObject* receiver = receiverRef().data();
    if (!receiver)
        return false;
    // The queue owns and deletes the event; true means queued, not handled.
    QCoreApplication::postEvent(receiver, new CommandMessageEvent(text));
    return true;
}

} // namespace orvel
