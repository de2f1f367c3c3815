#pragma once

#include "forms/editmask.h"
#include "platform/error.h"

#include <QColor>
#include <QLineEdit>
#include <QPointer>
#include <functional>

namespace orvel {

// The error of a text that does not fit its mask.
class EDBEditError : public Error {
public:
    EDBEditError();
};

// The click that gives a box the focus selects its whole text once the button is released
// (a drag that selects part of it is kept), so what is typed next replaces it.
class SelectOnClick : public QObject {
public:
    explicit SelectOnClick(QLineEdit* edit);
    // The focus arrived by a click: the release selects the text.
    void arm() { m_armed = true; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QLineEdit> m_edit;
    bool m_armed = false;
};

class TVeltranaCustomMaskEdit;
// The validation hook: sees the edit text and the mask's verdict, may change both.
using TValidateEvent =
    std::function<void(TVeltranaCustomMaskEdit* sender, QString& value, bool& valid)>;

// The edit of every entry screen: an edit mask of the program's own mask language (see
// EditMask), the fixed focus colours, and the validation hook OnValidate that runs once per
// validation and whose text is written back into the control.
//
// Read and write it through Text() and SetText(); EditText() is the text as shown. The
// QLineEdit text functions bypass the mask and are not for screens.
class TVeltranaCustomMaskEdit : public QLineEdit {
    Q_OBJECT
public:
    // The colour of the focused control and of the others, whatever the screen asks for.
    static QColor focusedColor() { return QColor(184, 208, 208); }

    explicit TVeltranaCustomMaskEdit(QWidget* parent = nullptr);

    void SetEditMask(const QString& mask);
    QString EditMaskText() const { return m_mask.source(); }
    const EditMask& mask() const { return m_mask; }
    bool isMasked() const { return !m_mask.isEmpty(); }

    QString Text() const;
    void SetText(const QString& text);
    QString EditText() const { return QLineEdit::text(); }
    void SetEditText(const QString& text);

    bool Modified() const { return m_modified; }
    void SetModified(bool modified) { m_modified = modified; }

    // Validates a modified masked text; throws EDBEditError (focus and caret back in the
    // control) when the verdict is false.
    void ValidateEdit();
    virtual void DoValidate(QString& value, bool& valid);
    virtual bool EditCanModify() { return true; }
    // Puts back the text of the moment the control was entered.
    virtual void Reset();

    TValidateEvent OnValidate;
    // Kept for the screens that set them; painting always uses the fixed colours.
    QColor OnEnterColor = QColor(0x00, 0x20, 0x20);
    QColor OnExitColor;

signals:
    void entered();
    void exited();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

    // Whether typed or pasted text may go in (an unmasked edit's character check).
    virtual bool acceptsInput(const QString&) const { return true; }
    // A number box (right-aligned): a click that enters it selects the number, so what is
    // typed replaces it ("0" clicked and 2500 typed is 2500). A text box keeps the caret
    // where the click put it.
    virtual bool selectsOnClick() const { return alignment() & Qt::AlignRight; }
    // Typed or pasted text the character check refused; nothing changed.
    virtual void inputRefused(const QString& text);
    // Called before the text is first changed by typing; false refuses the change.
    bool beginModify();
    // The work of leaving the control: false keeps the focus in it (the error is reported
    // once the focus has settled).
    virtual bool exitControl();
    void reportLater(std::exception_ptr error);
    // Gives the focus back after a failure while leaving, keeping the text of entry.
    void keepFocus();
    void paintFocusColor(bool focused);

private:
    bool validate(QString& text, int& pos);
    void applyEdit(const QString& text, int cursor);
    void typeChar(QChar c);
    void blankSelection(QString& text, int& cursor) const;
    void maskBackspace();
    void maskDelete();
    void maskErase(bool backwards);
    void maskPaste();
    void maskCut();

    EditMask m_mask;
    SelectOnClick* m_click;
    QString m_entryText;
    bool m_modified = false;
    bool m_reentry = false;
    bool m_entered = false;
};

class TVeltranaMaskEdit : public TVeltranaCustomMaskEdit {
    Q_OBJECT
public:
    using TVeltranaCustomMaskEdit::TVeltranaCustomMaskEdit;
};

// A code range typed backwards ("to" not empty and before "from") is emptied and the focus goes
// back to "from"; true when it was.
bool clearReversedRange(TVeltranaCustomMaskEdit* from, TVeltranaCustomMaskEdit* to);

} // namespace orvel
