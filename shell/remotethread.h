#pragma once

#include <QThread>
#include <atomic>
#include <chrono>
#include <functional>

namespace orvel {

// The remote-copy thread: replays this workstation's queued changes again and again until it
// is asked to stop. The replay itself (PushRemoteChanges) belongs to the remote-copy
// subsystem, which installs it with setRemotePush; it must set the busy flag to 1 while it
// works on a batch and back to 0 after it, and open its own connections (a connection
// belongs to the thread that made it). A pass that throws is logged in Errors.Log and the
// thread goes on with the next pass.
class TRemoteUpd : public QThread {
    Q_OBJECT
public:
    using Push = std::function<void(std::atomic<int>& busy, const TRemoteUpd& thread)>;

    TRemoteUpd(std::atomic<int>& busy, Push push,
               std::chrono::milliseconds pause = std::chrono::seconds(1),
               QObject* parent = nullptr);

    // Asks the thread to stop and waits for it, at most `limit`, keeping the windows
    // painting. True when it has ended (a batch under way is finished first).
    bool stop(std::chrono::milliseconds limit = std::chrono::seconds(15));

protected:
    void run() override;

private:
    std::atomic<int>& m_busy;
    Push m_push;
    std::chrono::milliseconds m_pause;
};

// The replay the remote-copy subsystem provides; empty until it is installed.
void setRemotePush(TRemoteUpd::Push push);
const TRemoteUpd::Push& remotePush();

} // namespace orvel
