// Takes a session of the installation whose system connection string is the first argument,
// prints "session <n>" (or "none") and holds it until the process is killed.
#include "foundation/connection.h"
#include "foundation/sessionlock.h"
#include "platform/error.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    try {
        orvel::Connection system(QString::fromUtf8(argv[1]));
        auto hold = orvel::SessionHold::acquire(system);
        if (!hold) {
            std::puts("none");
            std::fflush(stdout);
            return 3;
        }
        std::printf("session %d\n", hold->sessionId());
        std::fflush(stdout);
        for (;;)
            QThread::sleep(60);
    } catch (const orvel::Error& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
}
