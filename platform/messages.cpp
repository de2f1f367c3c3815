/*
 * Routes message boxes through one process-wide service, held in a function-local static and built
 * on first use. The short helpers at the end fix the kind, buttons and default button, then ask
 * whichever service is current: one implementation runs a modal QMessageBox, the other records the
 * message and answers at once. A guard puts the recording service in place for a test, and its end
 * empties the holder, so the next call builds the widget service again.
 */
#include "platform/messages.h"

#include <QApplication>

namespace orvel {

namespace {
// Returned by reference so that install can replace the owner itself; an empty pointer tells
// instance to build the default service.
std::unique_ptr<MessageService>& current() {
    static std::unique_ptr<MessageService> service;
    return service;
}
} // namespace

MessageService& MessageService::instance() {
    auto& s = current();
    if (!s)
        s = std::make_unique<WidgetMessages>();
    return *s;
}

// Assigning the owner destroys the former service, so a reference obtained from instance before
// this call must not be used after it.
void MessageService::install(std::unique_ptr<MessageService> service) {
    current() = std::move(service);
}

QMessageBox::StandardButton WidgetMessages::show(MessageKind kind, const QString& title,
                                                 const QString& text,
                                                 QMessageBox::StandardButtons buttons,
                                                 QMessageBox::StandardButton defaultButton,
                                                 QWidget* parent) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
    case MessageKind::Information:
        icon = QMessageBox::Information;
        break;
    case MessageKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case MessageKind::Error:
        icon = QMessageBox::Critical;
        break;
    case MessageKind::Question:
        icon = QMessageBox::Question;
        break;
    }
    QMessageBox box(icon, title.isEmpty() ? QApplication::applicationDisplayName() : title, text,
                    buttons, parent);
    // With NoButton the choice of a default is left to QMessageBox.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton ScriptedMessages::show(MessageKind kind, const QString& title,
                                                   const QString& text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton,
                                                   QWidget*) {
    m_shown.push_back({kind, title, text});
    if (!m_replies.empty()) {
        auto r = m_replies.front();
        m_replies.pop_front();
        return r;
    }
    if (defaultButton != QMessageBox::NoButton)
        return defaultButton;
    // Each button is a single bit, so doubling visits them in ascending order, however the caller
    // combined them: Yes | No gives Yes, whose bit is the lower one.
    for (int b = QMessageBox::FirstButton; b <= QMessageBox::LastButton; b <<= 1)
        if (buttons.testFlag(static_cast<QMessageBox::StandardButton>(b)))
            return static_cast<QMessageBox::StandardButton>(b);
    return QMessageBox::Ok;
}

QStringList ScriptedMessages::texts() const {
    QStringList out;
    for (const auto& s : m_shown)
        out << s.text;
    return out;
}

ScriptedMessagesGuard::ScriptedMessagesGuard() {
    auto s = std::make_unique<ScriptedMessages>();
    // The raw pointer is taken before the move empties s. The holder owns the object, so the
    // pointer is good only while that service stays installed.
    m_scripted = s.get();
    MessageService::install(std::move(s));
}

ScriptedMessagesGuard::~ScriptedMessagesGuard() {
    MessageService::install(nullptr);
}

void showInformation(const QString& text, QWidget* parent) {
    MessageService::instance().show(MessageKind::Information, QString(), text, QMessageBox::Ok,
                                    QMessageBox::Ok, parent);
}
// Only Ok counts as consent: Cancel, which is also what a scripted service with no reply queued
// gives, returns false.
bool askOkCancel(const QString& text, QWidget* parent) {
    return MessageService::instance().show(MessageKind::Question, QString(), text,
                                           QMessageBox::Ok | QMessageBox::Cancel,
                                           QMessageBox::Cancel, parent) == QMessageBox::Ok;
}
void showWarning(const QString& text, QWidget* parent) {
    MessageService::instance().show(MessageKind::Warning, QString(), text, QMessageBox::Ok,
                                    QMessageBox::Ok, parent);
}
void showError(const QString& text, QWidget* parent) {
    MessageService::instance().show(MessageKind::Error, QString(), text, QMessageBox::Ok,
                                    QMessageBox::Ok, parent);
}
bool askYesNo(const QString& text, QWidget* parent) {
    return MessageService::instance().show(MessageKind::Question, QString(), text,
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
                                           parent) == QMessageBox::Yes;
}

} // namespace orvel
