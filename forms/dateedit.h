#pragma once

#include "forms/maskedit.h"

#include <QDate>
#include <QDateEdit>

namespace orvel {

// The date box of every screen. It reads what is typed as the user types a date in the
// company's format, not section by section:
// - entering it, by Tab, by a click or as the screen opens, selects the whole date;
// - the text is free while it is typed: a full date with or without separators, or a partial
//   one (day and month of the current year, a year of two digits), read by parseDate;
// - the date is taken when the user leaves the box, presses Enter or a key of the screen
//   (F7, Ctrl+S...), or picks from the calendar; never while typing, so dateChanged and the
//   screen's checks run once, on a whole date; dateAccepted follows a change made by the user;
// - a text that is no date is refused with a message and the focus stays, the text kept;
// - Escape puts back the date of entry; Up and Down move a day, Page Up and Page Down a month;
// - Tab leaves the box (it does not walk through day, month and year);
// - on a whole date with the caret in it and nothing selected (a click into the box the user
//   is already in), what is typed overwrites the date from the caret, over its separators,
//   as in the program's masked boxes: a date typed there is that date.
class TDateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);
    explicit TDateEdit(const QDate& date, QWidget* parent = nullptr);

    // The text box inside, where a click lands.
    using QAbstractSpinBox::lineEdit;

    // Takes the typed text as the date; false (after saying why) when it is no date.
    bool commitText();

    // What a key does in the box before the window sees it (the window previews the keys):
    // the box keeps the keys that edit its text, takes the date before any other key passes
    // on to the window, and consumes Escape on a changed text and a key after a refusal.
    enum class KeyUse { Keeps, Passes, Consumed };
    KeyUse previewKey(QKeyEvent* event);

signals:
    // The user made the date another one (left the box, Enter, a key of the screen, the
    // calendar): the screen's checks of a date run here.
    void dateAccepted(const QDate& date);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;
    QDateTime dateTimeFromText(const QString& text) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void init();
    bool typedTextChanged() const;
    void takeDate(const QDate& date);
    void acceptByUser();
    // Selects the character a typed `typed` overwrites on a whole date (see above).
    void overwriteAtCaret(const QString& typed);

    SelectOnClick* m_click = nullptr;
    QDate m_entryDate;
    bool m_refusing = false;
};

} // namespace orvel
