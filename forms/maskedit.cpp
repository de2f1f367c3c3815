/*
 * An edit control with an optional mask: literals stay in place and typing fills the input
 * positions between them. Without a mask, most work is left to QLineEdit after the character and
 * permission checks; with one, key, menu and paste edits build a whole new text and hand it to
 * applyEdit. Entering remembers the text for Reset, and leaving validates a changed masked text
 * and takes the focus back on failure. Three flags carry this: m_modified (changed by the user),
 * m_entered (still in the control, even while a popup or other window has the focus) and m_reentry
 * (focus being taken back by keepFocus).
 */
#include "forms/maskedit.h"

#include "forms/exceptionlog.h"
#include "forms/skin.h"
#include "platform/texts.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace orvel {

// The edit is the parent as well as the watched object, so the filter is destroyed with it.
SelectOnClick::SelectOnClick(QLineEdit* edit) : QObject(edit), m_edit(edit) {
    edit->installEventFilter(this);
}

bool SelectOnClick::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_edit && m_armed && event->type() == QEvent::MouseButtonRelease) {
        // Disarmed by the first release, so later clicks in the focused box place the caret as
        // usual. A selection already there comes from a drag and is kept.
        m_armed = false;
        if (m_edit->hasFocus() && !m_edit->hasSelectedText())
            m_edit->selectAll();
    } else if (watched == m_edit && event->type() == QEvent::FocusOut) {
        m_armed = false;
    }
    // The event is passed on in every case, because the edit still has to handle the release and
    // the focus change itself.
    return false;
}

EDBEditError::EDBEditError() : Error(msg("maskedit.invalidInputValueUseEscape")) {}

TVeltranaCustomMaskEdit::TVeltranaCustomMaskEdit(QWidget* parent)
    : QLineEdit(parent), m_click(new SelectOnClick(this)) {
    // QLineEdit emits textEdited for user edits but not for setText, so text set by the program
    // does not count as modified. Masked typing goes through setText and is marked in applyEdit
    // instead.
    connect(this, &QLineEdit::textEdited, this, [this] { m_modified = true; });
}

void TVeltranaCustomMaskEdit::SetEditMask(const QString& mask) {
    // Read before m_mask changes: the shown text has to be taken apart by the old mask and is then
    // laid out by the new one.
    const QString text = Text();
    m_mask = EditMask::parse(mask);
    const bool masked = isMasked();
    // Drops, drags and input methods would insert or remove characters without passing through the
    // mask and shift its literals.
    setDragEnabled(!masked);
    setAcceptDrops(!masked);
    setAttribute(Qt::WA_InputMethodEnabled, !masked);
    setMaxLength(masked ? std::max(1, m_mask.length()) : 32767);
    SetText(text);
}

QString TVeltranaCustomMaskEdit::Text() const {
    return isMasked() ? m_mask.textFromEdit(QLineEdit::text()) : QLineEdit::text();
}

void TVeltranaCustomMaskEdit::SetText(const QString& text) {
    if (!isMasked()) {
        QLineEdit::setText(text);
        return;
    }
    QLineEdit::setText(m_mask.editFromText(text));
    setCursorPosition(0); // typing starts at the first position, not after the blanks
}

void TVeltranaCustomMaskEdit::SetEditText(const QString& text) {
    // setText moves the caret to the end, so its position is saved and put back.
    const int cursor = cursorPosition();
    QLineEdit::setText(isMasked() ? m_mask.normalize(text) : text);
    setCursorPosition(cursor);
}

bool TVeltranaCustomMaskEdit::validate(QString& text, int& pos) {
    bool valid = m_mask.check(text, pos);
    const bool maskVerdict = valid;
    // The hook runs after the mask and can overturn its verdict either way, or replace the text.
    DoValidate(text, valid);
    if (!valid && maskVerdict)
        pos = 0; // the mask names no position when only the hook refuses
    return valid;
}

void TVeltranaCustomMaskEdit::DoValidate(QString& value, bool& valid) {
    if (OnValidate)
        OnValidate(this, value, valid);
}

void TVeltranaCustomMaskEdit::ValidateEdit() {
    QString text = EditText();
    bool valid = true;
    int pos = 0;
    // An unmasked or unmodified text skips both mask and hook. A successful validation leaves
    // m_modified set, so Enter followed by leaving the control validates twice.
    if (isMasked() && m_modified)
        valid = validate(text, pos);
    if (!valid) {
        // The text goes back even when refused, since the mask or the hook may have changed it.
        // The caret is placed after the focus is back, and the throw comes last so that the
        // control is ready for correction.
        SetEditText(text);
        keepFocus();
        setCursorPosition(pos);
        throw EDBEditError();
    }
    if (text != EditText())
        SetEditText(text);
}

void TVeltranaCustomMaskEdit::Reset() {
    if (!m_modified)
        return;
    QLineEdit::setText(m_entryText);
    m_modified = false;
}

void TVeltranaCustomMaskEdit::paintFocusColor(bool focused) {
    // The open colours only: a closed box keeps the style's closed background, so that an
    // empty box that had the cursor does not look open while the record is only shown.
    QPalette p = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::Base,
                   focused ? focusedColor()
                           : QApplication::palette(this).color(group, QPalette::Base));
    setPalette(p);
}

void TVeltranaCustomMaskEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // A return after a failed exit is no new entry: the text for Reset stays that of the first
    // entry, and the caret set by ValidateEdit is not lost to a selection.
    if (m_reentry) {
        m_reentry = false;
    } else {
        if (!m_entered)
            m_entryText = QLineEdit::text();
        // Entered from the keyboard or by the program: the whole text is selected, so typing
        // starts at the first position.
        const bool back = m_entered && (event->reason() == Qt::PopupFocusReason ||
                                        event->reason() == Qt::ActiveWindowFocusReason);
        if (!back && event->reason() != Qt::MouseFocusReason)
            selectAll();
        else if (event->reason() == Qt::MouseFocusReason && selectsOnClick())
            m_click->arm();
    }
    const bool wasEntered = m_entered;
    m_entered = true;
    if (!wasEntered)
        emit entered();
    paintFocusColor(true);
}

void TVeltranaCustomMaskEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Focus lost to another window or a popup is not leaving the control.
    if (!m_entered || event->reason() == Qt::ActiveWindowFocusReason ||
        event->reason() == Qt::PopupFocusReason)
        return;
    // On failure m_entered stays true, so exited is not emitted, the focus colour stays and the
    // next focus-in does not emit entered again.
    if (!exitControl())
        return;
    m_entered = false;
    emit exited();
    paintFocusColor(false);
}

bool TVeltranaCustomMaskEdit::exitControl() {
    if (!isMasked())
        return true;
    // Every exception is stopped here, as none may pass through Qt's event delivery.
    try {
        ValidateEdit();
        return true;
    } catch (...) {
        reportLater(std::current_exception());
        return false;
    }
}

void TVeltranaCustomMaskEdit::reportLater(std::exception_ptr error) {
    // As any exception that reaches the event loop, once the focus has settled.
    QTimer::singleShot(0, qApp, [error] { handleException(error); });
}

void TVeltranaCustomMaskEdit::keepFocus() {
    // After Enter the focus is still here and no focus-in would follow to clear m_reentry, so the
    // flag must not be set.
    if (hasFocus())
        return;
    m_reentry = true;
    setFocus(Qt::OtherFocusReason);
}

void TVeltranaCustomMaskEdit::applyEdit(const QString& text, int cursor) {
    // Modified is set by a real change of text: stepping over a literal or having a character
    // refused leaves the flag alone.
    if (text != QLineEdit::text()) {
        QLineEdit::setText(text);
        m_modified = true;
    }
    setCursorPosition(cursor);
}

void TVeltranaCustomMaskEdit::inputRefused(const QString&) {
    QApplication::beep();
}

bool TVeltranaCustomMaskEdit::beginModify() {
    return !isReadOnly() && EditCanModify();
}

void TVeltranaCustomMaskEdit::blankSelection(QString& text, int& cursor) const {
    if (!hasSelectedText())
        return;
    const int start = selectionStart();
    const int end = start + static_cast<int>(selectedText().size());
    // Literals inside the selection stay, so the text keeps its length. With a literal slash at
    // position 2 of 12/34, selecting positions 1 to 3 blanks 1 and 3 and puts the caret at 1.
    for (int i = start; i < end && i < text.size(); ++i)
        if (m_mask.isInput(i))
            text[i] = m_mask.blank();
    cursor = start;
}

void TVeltranaCustomMaskEdit::typeChar(QChar c) {
    QString text = m_mask.normalize(QLineEdit::text());
    int cursor = cursorPosition();
    blankSelection(text, cursor);
    // Typing the literal under the caret steps over it.
    if (cursor < m_mask.length() && !m_mask.isInput(cursor) && m_mask.at(cursor).ch == c) {
        applyEdit(text, cursor + 1);
        return;
    }
    // A caret on a literal moves on to the next input position. In 12/34 with the slash a literal,
    // typing an accepted 5 at caret 2 fills position 3, giving 12/54 with the caret at 4.
    const int pos = m_mask.nextInput(cursor);
    if (pos >= m_mask.length()) {
        // With no input position left, or a character the mask refuses, the character is dropped
        // but a selection it was to replace is still blanked.
        applyEdit(text, cursor);
        return;
    }
    const auto accepted = m_mask.accept(pos, c);
    if (!accepted) {
        applyEdit(text, cursor);
        return;
    }
    text[pos] = *accepted;
    applyEdit(text, m_mask.nextInput(pos + 1));
}

void TVeltranaCustomMaskEdit::maskBackspace() {
    maskErase(true);
}

void TVeltranaCustomMaskEdit::maskDelete() {
    maskErase(false);
}

// The selection blanked, when there is one; otherwise the input position before the cursor
// (backwards, the cursor moving there) or from the cursor on (the cursor staying).
void TVeltranaCustomMaskEdit::maskErase(bool backwards) {
    QString text = m_mask.normalize(QLineEdit::text());
    int cursor = cursorPosition();
    if (hasSelectedText()) {
        blankSelection(text, cursor);
        applyEdit(text, cursor);
        return;
    }
    const int pos = backwards ? m_mask.previousInput(cursor) : m_mask.nextInput(cursor);
    // Nothing to erase in that direction: a backward search ends below zero, a forward one at the
    // mask's length.
    if (backwards ? pos < 0 : pos >= m_mask.length())
        return;
    text[pos] = m_mask.blank();
    applyEdit(text, backwards ? pos : cursor);
}

void TVeltranaCustomMaskEdit::maskPaste() {
    const QString clip = QApplication::clipboard()->text();
    // Characters go in one by one as if typed, up to the first line break. A refused one is
    // skipped and the rest continue, so a pasted separator is dropped where the caret has already
    // passed the literal.
    for (QChar c : clip) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            break;
        typeChar(c);
    }
}

void TVeltranaCustomMaskEdit::maskCut() {
    if (!hasSelectedText())
        return;
    QApplication::clipboard()->setText(selectedText());
    // The selection is still there, so this takes the selection branch of maskErase. The clipboard
    // gets the text as shown, literals and blanks included.
    maskDelete();
}

void TVeltranaCustomMaskEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        // The first Escape undoes the changes and is consumed; with nothing to undo, the key goes
        // on to QLineEdit.
        if (m_modified) {
            Reset();
            selectAll();
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (isMasked() && !isReadOnly() && EditCanModify())
            runGuarded([this] { ValidateEdit(); });
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (!isMasked()) {
        const bool edits = !event->text().isEmpty() && event->text()[0].isPrint();
        const bool paste = event->matches(QKeySequence::Paste);
        if (paste || (edits && !(event->modifiers() & Qt::ControlModifier))) {
            // Text the edit refuses changes nothing, not even the record's state.
            const QString typed = paste ? QApplication::clipboard()->text() : event->text();
            if (!acceptsInput(typed)) {
                event->accept();
                inputRefused(typed);
                return;
            }
        }
        // Keys that would change the text need permission first; caret movement and copying pass
        // without asking.
        if ((edits || key == Qt::Key_Backspace || key == Qt::Key_Delete ||
             event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Cut)) &&
            !beginModify()) {
            event->accept();
            return;
        }
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Other modifiers are left out, so Delete on the keypad counts as a plain Delete.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier);
    // The key is accepted even when the change is refused, so it does not travel on to the parent
    // widget.
    auto modify = [&](auto op) {
        event->accept();
        if (beginModify())
            op();
    };
    if (event->matches(QKeySequence::Paste))
        return modify([this] { maskPaste(); });
    if (event->matches(QKeySequence::Cut))
        return modify([this] { maskCut(); });
    if (key == Qt::Key_Delete) {
        if (mods == Qt::NoModifier)
            return modify([this] { maskDelete(); });
        event->accept(); // Ctrl+Delete is not a mask edit; nothing may break the layout
        return;
    }
    if (key == Qt::Key_Backspace)
        return modify([this] { maskBackspace(); });
    // setText clears QLineEdit's undo history, so masked edits have none to step through.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        event->accept();
        return;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed[0].isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        return modify([&] {
            for (QChar c : typed)
                typeChar(c);
        });
    }
    QLineEdit::keyPressEvent(event);
}

void TVeltranaCustomMaskEdit::contextMenuEvent(QContextMenuEvent* event) {
    if (!isMasked()) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    // QLineEdit's own menu would edit past the mask. Permission to modify is asked once cut or
    // paste is chosen, not when the menu opens; a dismissed menu returns null and does nothing.
    QMenu menu(this);
    const bool editable = !isReadOnly();
    QAction* cut = menu.addAction(msg("maskedit.cut"));
    QAction* copyAction = menu.addAction(msg("maskedit.copy"));
    QAction* paste = menu.addAction(msg("maskedit.paste"));
    cut->setEnabled(editable && hasSelectedText());
    copyAction->setEnabled(hasSelectedText());
    paste->setEnabled(editable);
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == copyAction)
        copy();
    else if (chosen == cut && beginModify())
        maskCut();
    else if (chosen == paste && beginModify())
        maskPaste();
}

void TVeltranaCustomMaskEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (isMasked()) {
        event->ignore();
        return;
    }
    QLineEdit::inputMethodEvent(event);
}

bool clearReversedRange(TVeltranaCustomMaskEdit* from, TVeltranaCustomMaskEdit* to) {
    const QString first = from->Text().trimmed();
    const QString last = to->Text().trimmed();
    // The order is that of text, compared character by character: 0200 to 0100 is cleared, while
    // equal codes, an empty start or an empty end are left alone.
    if (last.isEmpty() || QString::compare(first, last, Qt::CaseSensitive) <= 0)
        return false;
    from->SetText(QString());
    to->SetText(QString());
    from->setFocus();
    return true;
}

} // namespace orvel
