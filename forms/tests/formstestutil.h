#pragma once

#include "foundation/linksection.h"
#include "testsupport/screenshots.h"

#include <QDialog>
#include <QStringList>
#include <QTemporaryDir>
#include <exception>
#include <functional>

namespace orvel::test {

// Calls inspect with the next modal dialog once it is showing, then closes it.
void onNextModal(std::function<void(QDialog*)> inspect);

// Shows a window and waits until it is the active one (focus events need that).
bool showActive(QWidget* window);

// A session record for one test: a program folder of its own (Errors.Log goes there), the
// language and the user; the records and the exception handler are put back afterwards.
class SessionFixture {
public:
    explicit SessionFixture(int language = 1);
    ~SessionFixture();
    QString folder() const { return m_dir.path(); }
    QStringList logLines() const;

private:
    QTemporaryDir m_dir;
    TLinkSection m_main;
    TLinkSection m_module;
};

// Records the exceptions that reach the application handler.
class CapturedExceptions {
public:
    CapturedExceptions();
    ~CapturedExceptions();
    QStringList messages;
    int count() const { return static_cast<int>(messages.size()); }
};

} // namespace orvel::test
