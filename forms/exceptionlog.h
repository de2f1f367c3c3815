#pragma once

#include "foundation/errorslog.h"

#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QString>
#include <exception>
#include <functional>

class QPlainTextEdit;

namespace orvel {

class SkinImage;

// The text an exception shows and logs: an orvel::Error's user message, a standard
// exception's what(), nothing for orvel::Abort or an unknown exception.
QString exceptionMessage(std::exception_ptr e);

// The application-wide exception handler. A module window installs LogException when it is
// created; the launcher clears it after a plug-in returns. Without a handler an exception's
// message is shown as an error and nothing is logged.
using ExceptionHandler = std::function<void(std::exception_ptr)>;
void setApplicationExceptionHandler(ExceptionHandler handler);
void clearApplicationExceptionHandler();
bool hasApplicationExceptionHandler();
// Reports an exception that reached the event loop through the installed handler.
void handleException(std::exception_ptr e);

// Runs an event handler's work; whatever it throws goes to the application handler, so no
// exception ever crosses Qt's event dispatch.
template <class F> void runGuarded(F&& work) {
    try {
        work();
    } catch (...) {
        handleException(std::current_exception());
    }
}

// A window's handler as a slot: run guarded, so a failure is reported like any event handler's.
template <class Window> auto guardedHandler(Window* window, void (Window::*handler)()) {
    return [window, handler] { runGuarded([&] { (window->*handler)(); }); };
}

// The program's QApplication: an exception thrown by any event handler that escaped its own
// guard is reported through the application handler instead of ending the program.
class Application : public QApplication {
public:
    Application(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};

// The handler module windows install: logs the exception and offers to view its message.
// The empty abort exception (its message was already shown by the error window) is logged
// and nothing is asked.
void LogException(std::exception_ptr e);

// The viewer of a logged message.
class TfrmErr : public QDialog {
    Q_OBJECT
public:
    explicit TfrmErr(QWidget* parent = nullptr);
    QPlainTextEdit* memErr;
    SkinImage* ImgBkg_01;
    SkinImage* ImgBotFrm;
};

} // namespace orvel
