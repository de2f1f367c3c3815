#include "shell/remotethread.h"

#include "forms/exceptionlog.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace orvel {

namespace {
TRemoteUpd::Push& pushSlot() {
    static TRemoteUpd::Push push;
    return push;
}
} // namespace

void setRemotePush(TRemoteUpd::Push push) {
    pushSlot() = std::move(push);
}

const TRemoteUpd::Push& remotePush() {
    return pushSlot();
}

TRemoteUpd::TRemoteUpd(std::atomic<int>& busy, Push push, std::chrono::milliseconds pause,
                       QObject* parent)
    : QThread(parent), m_busy(busy), m_push(std::move(push)), m_pause(pause) {}

void TRemoteUpd::run() {
    while (!isInterruptionRequested()) {
        try {
            if (m_push)
                m_push(m_busy, *this);
        } catch (...) {
            // A failed pass is logged and the next pass tries again: nothing may leave the
            // thread (an exception there would end the program). The log is written by the
            // window's thread, which owns the session record it names.
            m_busy = 0;
            const QString message =
                QStringLiteral("Remote copy: ") + exceptionMessage(std::current_exception());
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [message] { appendErrorLogEntry(message); },
                Qt::QueuedConnection);
        }
        // A pause between passes: an idle queue must not keep a processor and the database
        // busy. Waking every 50 ms keeps a stop request quick.
        QDeadlineTimer next(m_pause.count());
        while (!isInterruptionRequested() && !next.hasExpired())
            msleep(qMin<qint64>(50, qMax<qint64>(1, next.remainingTime())));
    }
    m_busy = 0;
}

bool TRemoteUpd::stop(std::chrono::milliseconds limit) {
    requestInterruption();
    QDeadlineTimer deadline(limit.count());
    while (!isFinished() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        wait(QDeadlineTimer(20));
    }
    return isFinished() || !isRunning();
}

} // namespace orvel
