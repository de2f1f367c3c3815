#include "forms/dateedit.h"

#include "foundation/dates.h"
#include "foundation/linksection.h"
#include "platform/error.h"
#include "platform/messages.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

namespace orvel {

TDateEdit::TDateEdit(QWidget* parent) : QDateEdit(QDate::currentDate(), parent) {
    init();
}

TDateEdit::TDateEdit(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {
    init();
}

void TDateEdit::init() {
    setDisplayFormat(toQtDateTimeFormat(shortDateFormat()));
    // The date is taken when the user is done with it, not at every key.
    setKeyboardTracking(false);
    setCalendarPopup(true);
    // The caret is free in the text: a click or an arrow does not jump to a day, month or year.
    QObject::disconnect(lineEdit(), &QLineEdit::cursorPositionChanged, nullptr, nullptr);
    m_click = new SelectOnClick(lineEdit());
    m_entryDate = date();
    // A date picked from the calendar is the user's: its checks run as for a typed one. The
    // calendar sets the date after its own signal, so this follows in the next turn.
    if (QCalendarWidget* calendar = calendarWidget())
        for (auto signal : {&QCalendarWidget::clicked, &QCalendarWidget::activated})
            connect(calendar, signal, this, [this] { acceptByUser(); }, Qt::QueuedConnection);
}

QValidator::State TDateEdit::validate(QString& input, int&) const {
    if (input.isEmpty())
        return QValidator::Intermediate;
    const QString format = displayFormat();
    if (input.size() > std::max<qsizetype>(10, format.size()))
        return QValidator::Invalid;
    for (QChar c : input)
        if (!c.isDigit() && (c.isLetter() || c.isSpace() || !format.contains(c)) &&
            c != dateSeparator())
            return QValidator::Invalid;
    try {
        parseDate(input, format, MainLink.language);
        return QValidator::Acceptable;
    } catch (const Error&) {
        return QValidator::Intermediate;
    }
}

void TDateEdit::fixup(QString&) const {}

QDateTime TDateEdit::dateTimeFromText(const QString& text) const {
    try {
        return QDateTime(parseDate(text, displayFormat(), MainLink.language), QTime(0, 0));
    } catch (const Error&) {
        return dateTime();
    }
}

bool TDateEdit::typedTextChanged() const {
    return lineEdit()->text() != textFromDateTime(dateTime());
}

void TDateEdit::takeDate(const QDate& date) {
    setDate(date);
    if (typedTextChanged()) // the same date typed another way: shown in the format
        lineEdit()->setText(textFromDateTime(dateTime()));
}

void TDateEdit::acceptByUser() {
    if (date() == m_entryDate)
        return;
    m_entryDate = date();
    emit dateAccepted(m_entryDate);
}

bool TDateEdit::commitText() {
    if (!typedTextChanged())
        return true;
    const QString text = lineEdit()->text().trimmed();
    if (text.isEmpty()) { // a box emptied keeps its date
        takeDate(date());
        return true;
    }
    try {
        takeDate(parseDate(text, displayFormat(), MainLink.language));
        return true;
    } catch (const Error& e) {
        if (m_refusing)
            return false;
        m_refusing = true;
        showInformation(e.message(), this);
        m_refusing = false;
        setFocus(Qt::OtherFocusReason);
        lineEdit()->selectAll();
        return false;
    }
}

TDateEdit::KeyUse TDateEdit::previewKey(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    const int key = event->key();
    const bool plain = !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return KeyUse::Keeps;
    case Qt::Key_Escape:
        if (!typedTextChanged())
            return KeyUse::Passes;
        lineEdit()->setText(textFromDateTime(dateTime()));
        lineEdit()->selectAll();
        return KeyUse::Consumed;
    default:
        break;
    }
    if (plain && !event->text().isEmpty() && event->text().at(0).isPrint())
        return KeyUse::Keeps;
    if (mods == Qt::ControlModifier && (event->matches(QKeySequence::SelectAll) ||
                                        event->matches(QKeySequence::Copy) ||
                                        event->matches(QKeySequence::Paste) ||
                                        event->matches(QKeySequence::Cut) ||
                                        event->matches(QKeySequence::Undo)))
        return KeyUse::Keeps;
    // A key of the screen (Enter, Tab, F7, ...): the date typed is taken first.
    if (!commitText())
        return KeyUse::Consumed;
    acceptByUser();
    return KeyUse::Passes;
}

void TDateEdit::overwriteAtCaret(const QString& typed) {
    QLineEdit* edit = lineEdit();
    const QString text = edit->text();
    const qsizetype full = std::max<qsizetype>(10, displayFormat().size());
    if (typed.size() != 1 || edit->hasSelectedText() || text.size() < full)
        return;
    int at = edit->cursorPosition();
    // A digit typed before a separator goes over the separator, into the next number.
    if (at < text.size() && typed[0].isDigit() && !text[at].isDigit())
        ++at;
    if (at < text.size())
        edit->setSelection(at, 1);
}

void TDateEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && (key == Qt::Key_Up || key == Qt::Key_Down ||
                                   key == Qt::Key_PageUp || key == Qt::Key_PageDown)) {
        event->accept();
        if (!commitText())
            return;
        const int sign = key == Qt::Key_Up || key == Qt::Key_PageUp ? 1 : -1;
        takeDate(key == Qt::Key_Up || key == Qt::Key_Down ? date().addDays(sign)
                                                          : date().addMonths(sign));
        lineEdit()->selectAll();
        return;
    }
    switch (previewKey(event)) {
    case KeyUse::Keeps:
        // The text is edited as in a plain edit; the spin box only hands the key over.
        overwriteAtCaret(event->text());
        QAbstractSpinBox::keyPressEvent(event);
        return;
    case KeyUse::Consumed:
        event->accept();
        return;
    case KeyUse::Passes:
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            lineEdit()->selectAll();
            emit editingFinished();
        }
        event->ignore(); // the dialog or the window acts on it
        return;
    }
}

void TDateEdit::focusInEvent(QFocusEvent* event) {
    // Not the section selection of the date edit: the whole text, whatever brought the focus.
    QAbstractSpinBox::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        // The window opened on the box, or came back from a message or the calendar: a text
        // being typed stays as it is.
        if (!typedTextChanged())
            lineEdit()->selectAll();
        return;
    }
    if (!typedTextChanged())
        m_entryDate = date();
    lineEdit()->selectAll();
    if (reason == Qt::MouseFocusReason)
        m_click->arm();
}

void TDateEdit::focusOutEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        // A message or the calendar over the window: the text stays as typed.
        QCoreApplication::sendEvent(lineEdit(), event);
        QWidget::focusOutEvent(event);
        return;
    }
    if (!commitText())
        return;
    QAbstractSpinBox::focusOutEvent(event);
    acceptByUser();
}

bool TDateEdit::focusNextPrevChild(bool next) {
    return QWidget::focusNextPrevChild(next);
}

void TDateEdit::wheelEvent(QWheelEvent* event) {
    event->ignore(); // a date is not changed by scrolling past it
}

} // namespace orvel
