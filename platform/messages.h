#pragma once

#include "platform/messagekind.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>

class QWidget;

namespace orvel {

// Every message box and confirmation of the program goes through this service, so that a
// test can answer it (ScriptedMessages) and no test ever blocks on a dialog.
class MessageService {
public:
    virtual ~MessageService() = default;
    virtual QMessageBox::StandardButton
    show(MessageKind kind, const QString& title, const QString& text,
         QMessageBox::StandardButtons buttons = QMessageBox::Ok,
         QMessageBox::StandardButton defaultButton = QMessageBox::NoButton,
         QWidget* parent = nullptr) = 0;

    static MessageService& instance();
    // Installs a service (the previous one is destroyed); nullptr restores the real one.
    static void install(std::unique_ptr<MessageService> service);
};

// The real service: a QMessageBox.
class WidgetMessages : public MessageService {
public:
    QMessageBox::StandardButton show(MessageKind kind, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton,
                                     QWidget* parent) override;
};

// The test double: records every message and answers from a queue of replies (or with the
// default button, or the first button offered, when the queue is empty).
class ScriptedMessages : public MessageService {
public:
    struct Shown {
        MessageKind kind;
        QString title;
        QString text;
    };
    QMessageBox::StandardButton show(MessageKind kind, const QString& title, const QString& text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton,
                                     QWidget* parent) override;
    void reply(QMessageBox::StandardButton button) { m_replies.push_back(button); }
    const std::vector<Shown>& shown() const { return m_shown; }
    QStringList texts() const;
    void clear() {
        m_shown.clear();
        m_replies.clear();
    }

private:
    std::deque<QMessageBox::StandardButton> m_replies;
    std::vector<Shown> m_shown;
};

// Installs a ScriptedMessages for the lifetime of the guard and gives access to it.
class ScriptedMessagesGuard {
public:
    ScriptedMessagesGuard();
    ~ScriptedMessagesGuard();
    ScriptedMessages& operator*() { return *m_scripted; }
    ScriptedMessages* operator->() { return m_scripted; }

private:
    ScriptedMessages* m_scripted;
};

// Short forms used throughout the program.
void showInformation(const QString& text, QWidget* parent = nullptr);
void showWarning(const QString& text, QWidget* parent = nullptr);
void showError(const QString& text, QWidget* parent = nullptr);
bool askYesNo(const QString& text, QWidget* parent = nullptr);
// A question answered by Ok or Cancel (Cancel the default): true on Ok.
bool askOkCancel(const QString& text, QWidget* parent = nullptr);

} // namespace orvel
