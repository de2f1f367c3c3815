#include "remote/remotecopythread.h"

#include "foundation/datamodules.h"
#include "foundation/defaultinfo.h"
#include "foundation/remotequeue.h"
#include "platform/error.h"
#include "remote/remotecopy.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <future>
#include <memory>
#include <mutex>

namespace orvel::remote {

namespace {

// What a pass needs of the session, copied on the window's thread, which owns it.
struct PassSetup {
    bool active = false;
    QString system;
    QString company;
    RemoteServer server;
};

PassSetup readSetup(const QString& settingsPath, const QString& passwordFolder) {
    PassSetup s;
    if (!remoteQueueActive())
        return s;
    s.active = true;
    s.system = Co_DataModule->Database2.connectionString();
    s.company = Co_DataModule->Database1.connectionString();
    s.server = RemoteServer::read(DefaultInfo(settingsPath), passwordFolder);
    return s;
}

// Asks the window's thread for the setup; waits at most 2 s (a busy window: the pass is
// simply skipped and the thread tries again after its pause).
PassSetup setupFromWindow(const QString& settingsPath, const QString& passwordFolder) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return readSetup(settingsPath, passwordFolder);
    auto promise = std::make_shared<std::promise<PassSetup>>();
    std::future<PassSetup> answer = promise->get_future();
    QMetaObject::invokeMethod(
        app,
        [promise, settingsPath, passwordFolder] {
            try {
                promise->set_value(readSetup(settingsPath, passwordFolder));
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        },
        Qt::QueuedConnection);
    if (answer.wait_for(std::chrono::seconds(2)) != std::future_status::ready)
        return {};
    return answer.get();
}

} // namespace

TRemoteUpd::Push remoteCopyPush(const QString& settingsPath, const QString& passwordFolder) {
    auto previous = std::make_shared<QString>();
    return
        [settingsPath, passwordFolder, previous](std::atomic<int>& busy, const TRemoteUpd& thread) {
            const PassSetup setup = setupFromWindow(settingsPath, passwordFolder);
            if (!setup.active || !setup.server.configured())
                return;
            RemoteReplay replay(setup.server, setup.system, setup.company, GetComputerNameString());
            replay.pass(busy, [&thread] { return thread.isInterruptionRequested(); });
            // The same failure pass after pass is logged once.
            if (replay.lastFailure.isEmpty() || replay.lastFailure == *previous)
                return;
            *previous = replay.lastFailure;
            throw Error(replay.lastFailure);
        };
}

void installRemoteCopy(const QString& settingsPath, const QString& passwordFolder) {
    setRemotePush(remoteCopyPush(settingsPath, passwordFolder));
}

} // namespace orvel::remote
