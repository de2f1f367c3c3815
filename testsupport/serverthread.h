#pragma once

#include <QString>
#include <functional>
#include <future>

namespace orvel::test {

// Runs work on the thread that drops test databases (dropTestDatabaseLater), before the drops
// waiting there. That thread keeps the process's one connection to the test server's
// maintenance database: the statements of other threads (onTestServer, createTestDatabase)
// are run there too. Finished, like the drops, before the application object goes.
std::future<void> onServerThread(std::function<void()> work);

} // namespace orvel::test
