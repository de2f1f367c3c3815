#pragma once

#include "foundation/connection.h"
#include "foundation/dataset.h"

#include <QString>
#include <memory>

namespace orvel {

// The Tools menu maintenance's data module: the entries of the accessories menu (table apps)
// on its own connection to the system database.
class Tmtools_dm {
public:
    explicit Tmtools_dm(const QString& systemConnection);
    Connection& connection() { return m_connection; }
    // Opened by open(); a save of an entry whose title is empty or begins with a blank, and a
    // delete of the Tools menu maintenance's own entry, are refused (orvel::Abort).
    Dataset& apps() { return *m_apps; }
    void open();

    // The rules the dataset applies, for the screen and the tests.
    static bool titleAccepted(const QString& title);
    static bool deletable(const QString& program);
    // A program name the Tools menu can run: letters, digits and "_", not beginning with a
    // digit, without extension.
    static bool programAccepted(const QString& program);

private:
    Connection m_connection;
    std::unique_ptr<Dataset> m_apps;
};

} // namespace orvel
