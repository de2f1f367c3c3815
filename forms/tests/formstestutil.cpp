/*
 * Helpers for tests with windows and session records. A polling timer reaches into modal dialogs
 * that block the test's own code, and two fixture classes set up shared state in the constructor
 * and undo it in the destructor.
 */
#include "forms/tests/formstestutil.h"

#include "forms/exceptionlog.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <memory>

namespace orvel::test {

// Returns at once; the timer then polls every 5 ms from inside the dialog's own event loop, and
// goes on until a dialog shows.
void onNextModal(std::function<void(QDialog*)> inspect) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, inspect] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before inspect runs, so events handled there cannot start a second inspection.
        timer->stop();
        timer->deleteLater();
        inspect(dialog);
        dialog->reject();
    });
    timer->start();
}

bool showActive(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// The old records are copied in the initializer list, before the body overwrites both.
SessionFixture::SessionFixture(int language) : m_main(MainLink), m_module(ModuleLink) {
    TLinkSection link;
    link.user = QStringLiteral("ADM");
    link.username = QStringLiteral("Administrator");
    link.comp = QStringLiteral("1");
    link.comp_name = QStringLiteral("Demo Company");
    link.language = language;
    link.LangStr = language == 1 ? QStringLiteral("en") : QStringLiteral("fr");
    link.pgmdrive = m_dir.path();
    MainLink = link;
    ModuleLink = link;
}

SessionFixture::~SessionFixture() {
    MainLink = m_main;
    ModuleLink = m_module;
    clearApplicationExceptionHandler();
}

QStringList SessionFixture::logLines() const {
    // A log that cannot be opened gives an empty list.
    QFile f(errorsLogPath());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
}

CapturedExceptions::CapturedExceptions() {
    // The handler holds this object's address, so the destructor must remove it.
    setApplicationExceptionHandler(
        [this](std::exception_ptr e) { messages << exceptionMessage(e); });
}

CapturedExceptions::~CapturedExceptions() {
    clearApplicationExceptionHandler();
}

} // namespace orvel::test
