/*
 * Turns exceptions into text and decides how they are reported. Exceptions caught by runGuarded or
 * Application::notify go to handleException, which calls the one installed handler or, without
 * one, shows the message itself. LogException fits that handler slot: it writes the message to the
 * error log and may open TfrmErr to show it. The installed handler is the only state kept between
 * calls.
 */
#include "forms/exceptionlog.h"

#include "forms/skin.h"
#include "foundation/linksection.h"
#include "platform/error.h"
#include "platform/messages.h"
#include "platform/texts.h"

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvel {

namespace {
// An empty function stands for no handler installed.
ExceptionHandler& installedHandler() {
    static ExceptionHandler handler;
    return handler;
}
// Rethrowing is the way to test the type behind an exception_ptr; e must not be null.
bool isAbort(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const Abort&) {
        return true;
    } catch (...) {
        return false;
    }
}
} // namespace

// The catch order matters: the program's own types come before std::exception, so one derived from
// it still gets its own text. The text of what() is read as UTF-8.
QString exceptionMessage(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const Error& error) {
        return error.message();
    } catch (const Abort&) {
        return {};
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return {};
    }
}

void setApplicationExceptionHandler(ExceptionHandler handler) {
    installedHandler() = std::move(handler);
}
void clearApplicationExceptionHandler() {
    installedHandler() = nullptr;
}
bool hasApplicationExceptionHandler() {
    return static_cast<bool>(installedHandler());
}

void handleException(std::exception_ptr e) {
    // Copied, so a handler that replaces itself does not destroy the running function.
    ExceptionHandler handler = installedHandler();
    try {
        if (handler) {
            handler(e);
            // An installed handler replaces the default message entirely.
            return;
        }
        if (!isAbort(e))
            showError(exceptionMessage(e));
    } catch (...) {
        // A failing handler must not take the event loop down with it.
        qWarning("exception handler failed");
    }
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleException(std::current_exception());
        // Reports the event as handled, since the exception left no result to pass on.
        return true;
    }
}

void LogException(std::exception_ptr e) {
    const QString message = exceptionMessage(e);
    try {
        // A write that reports failure is turned into an exception, so it ends in the same catch
        // as one that throws. Its text is empty because that catch shows its own message.
        if (!appendErrorLogEntry(message))
            throw Error(QString());
        // Tested after the write, so an abort still leaves its entry in the log.
        if (isAbort(e))
            return;
        const auto answer = MessageService::instance().show(
            MessageKind::Error, QString(), msg("exceptionlog.errorHasOcurredWouldYou"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer == QMessageBox::Yes) {
            TfrmErr viewer;
            viewer.memErr->setPlainText(message);
            viewer.exec();
        }
    } catch (...) {
        showError(msg("exceptionlog.errorOccurredWritingErrorLog"));
    }
}

// The memo starts empty; the caller fills memErr before exec.
TfrmErr::TfrmErr(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmErr"));
    setWindowTitle(msg("exceptionlog.errorLog"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(585, 362);
    ImgBkg_01 = addSkinnedBody(this);
    auto* body = new QVBoxLayout(ImgBkg_01);
    memErr = new QPlainTextEdit(ImgBkg_01);
    memErr->setObjectName(QStringLiteral("memErr"));
    memErr->setReadOnly(true);
    body->addWidget(memErr);
    const SkinnedFooter footer = addSkinnedFooter(this);
    ImgBotFrm = footer.image;
    footer.buttons->addStretch();
    auto* close = new QPushButton(msg("common.close"), ImgBotFrm);
    close->setObjectName(QStringLiteral("Button1"));
    footer.buttons->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    applyDialogSkin(this, ImgBkg_01, ImgBotFrm);
}

} // namespace orvel
