#pragma once

#include <QString>
#include <functional>
#include <future>

namespace orvel::test {

// Runs work on the thread that drops test databases (dropTestDatabaseLater), before the drops
// waiting there. That thread keeps one connection to the test server for its statements
// (onTestServer, createTestDatabase) where other threads open one for each. Finished, like the
// drops, before the application object goes.
std::future<void> onServerThread(std::function<void()> work);

} // namespace orvel::test
