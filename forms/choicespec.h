#pragma once

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QKeyEvent;
class QLabel;
class QToolButton;
class QWidget;

namespace orvel {

class Connection;
class TRadioGroup;
class TVeltranaCustomMaskEdit;
class TVeltranaMaskEdit;

// The choices of a report screen declared, not built by hand: the screen declares each choice
// once (`TReportScreen::declare`), the base lays it out in its choices grid (or a grid of the
// screen's own page) and keeps the handle the screen reads it through. A handle is typed by
// the kind of its choice, so a choice is read by a member the compiler knows, never by an
// object name that, misspelt, would read an empty text and widen the selection.

// What F2 and the list button of a code box put into it: the pick list shown over `owner`,
// reading `company`. `picklists/pick.h` gives the master files' lists (`choiceList(kind)`).
using ChoicePick =
    std::function<void(TVeltranaCustomMaskEdit* box, QWidget* owner, Connection& company)>;

enum class ChoiceKind {
    Code,      // a code box of `length` characters, with its list when `pick` is given
    CodeRange, // two code boxes, From then To, each on its row, each with its list
    Date,      // a date with its calendar, today's date
    DateRange, // two dates, From then To, each on its row
    List,      // a drop-down list of `items`, the first chosen
    Tick,      // a check box captioned by its own text
    Radio,     // a titled group of exclusive `items`, the first chosen
};

struct ChoiceSpec {
    ChoiceKind kind = ChoiceKind::Code;
    // The control and its caption under the object names of the screen's text table, and the
    // English caption (a tick's and a radio group's own text).
    const char* name = nullptr;
    const char* captionName = nullptr;
    const char* caption = "";
    // A code box's characters and width in pixels; a list's least width (0: 180; -1: the width
    // of its items).
    int length = 0;
    int width = 0;
    // The list of a code box (F2, or its button), and the button's object name and hint (no
    // button: F2 only).
    ChoicePick pick = {};
    const char* button = nullptr;
    const char* hint = nullptr;
    // The second row of a range: its control, caption, English caption and list button.
    const char* toName = nullptr;
    const char* toCaptionName = nullptr;
    const char* toCaption = "";
    const char* toButton = nullptr;
    // A list's or a radio group's items; whether a tick starts ticked.
    QStringList items = {};
    bool ticked = false;
    // The grid column of the caption (choices side by side: a later one at column 2), and the
    // columns the control's line spans after it.
    int column = 0;
    int columns = 1;
    // The list button in a grid column of its own right after the control's, so the buttons
    // of rows of boxes of several widths stand in one column.
    bool buttonColumn = false;
    // Otherwise the gap between the box and its button (-1: the gap of the grid it is in).
    int buttonGap = 4;
    // A date or a list as wide as its grid column (the line of a box and its button above it),
    // not as its own width.
    bool fillColumn = false;
    // F2 in a code box opens its list as its button does (false: only the button does).
    bool listOnF2 = true;
};

// "From date" and "To date" under the object names of the screen's text table; as wide as
// their grid column with `fillColumn`.
ChoiceSpec dateRangeChoice(const char* fromName, const char* fromCaptionName, const char* toName,
                           const char* toCaptionName, bool fillColumn = false);

// The list of which records a report takes (Active, Inactive, All), named "cbx_Active", as wide
// as its items; the screen sets its place (`fillColumn`, `columns`).
ChoiceSpec activityChoice(const char* captionName, const char* caption);

// A code box; reading one the screen did not declare is a programming error (thrown).
class CodeBox {
public:
    CodeBox() = default;
    CodeBox(QLabel* label, TVeltranaMaskEdit* box, QToolButton* button)
        : m_label(label), m_box(box), m_button(button) {}
    bool declared() const { return m_box != nullptr; }
    // The text as typed (the reports trim what they need).
    QString text() const;
    void setText(const QString& text) const;
    // The box and its list button together.
    void setEnabled(bool on) const;
    TVeltranaMaskEdit* box() const;
    QLabel* label() const { return m_label; }
    QToolButton* button() const { return m_button; }

private:
    QLabel* m_label = nullptr;
    TVeltranaMaskEdit* m_box = nullptr;
    QToolButton* m_button = nullptr;
};

class CodeRange {
public:
    CodeRange() = default;
    CodeRange(CodeBox from, CodeBox to) : m_from(from), m_to(to) {}
    bool declared() const { return m_from.declared(); }
    QString from() const { return m_from.text(); }
    QString to() const { return m_to.text(); }
    const CodeBox& fromBox() const { return m_from; }
    const CodeBox& toBox() const { return m_to; }
    void clear() const;
    void setEnabled(bool on) const;

private:
    CodeBox m_from, m_to;
};

class DateChoice {
public:
    DateChoice() = default;
    DateChoice(QLabel* label, QDateEdit* edit) : m_label(label), m_edit(edit) {}
    bool declared() const { return m_edit != nullptr; }
    QDate date() const;
    QDateEdit* edit() const;
    QLabel* label() const { return m_label; }

private:
    QLabel* m_label = nullptr;
    QDateEdit* m_edit = nullptr;
};

class DateRange {
public:
    DateRange() = default;
    DateRange(DateChoice from, DateChoice to) : m_from(from), m_to(to) {}
    bool declared() const { return m_from.declared(); }
    QDate from() const { return m_from.date(); }
    QDate to() const { return m_to.date(); }
    const DateChoice& fromDate() const { return m_from; }
    const DateChoice& toDate() const { return m_to; }

private:
    DateChoice m_from, m_to;
};

class ListChoice {
public:
    ListChoice() = default;
    ListChoice(QLabel* label, QComboBox* list) : m_label(label), m_list(list) {}
    bool declared() const { return m_list != nullptr; }
    int index() const;
    QString text() const;
    QVariant data() const;
    QComboBox* list() const;
    QLabel* label() const { return m_label; }

private:
    QLabel* m_label = nullptr;
    QComboBox* m_list = nullptr;
};

class Tick {
public:
    Tick() = default;
    explicit Tick(QCheckBox* box) : m_box(box) {}
    bool declared() const { return m_box != nullptr; }
    bool checked() const;
    QCheckBox* box() const;

private:
    QCheckBox* m_box = nullptr;
};

class RadioChoice {
public:
    RadioChoice() = default;
    explicit RadioChoice(TRadioGroup* group) : m_group(group) {}
    bool declared() const { return m_group != nullptr; }
    int index() const;
    TRadioGroup* group() const;

private:
    TRadioGroup* m_group = nullptr;
};

// What `declare` made: converted to the handle of its kind (to another kind: thrown).
struct DeclaredChoice {
    ChoiceKind kind;
    CodeBox from, to;
    DateChoice fromDate, toDate;
    ListChoice list;
    Tick tick;
    RadioChoice radio;

    operator CodeBox() const;
    operator CodeRange() const;
    operator DateChoice() const;
    operator DateRange() const;
    operator ListChoice() const;
    operator Tick() const;
    operator RadioChoice() const;
};

// The lists of a screen's declared code boxes: F2 in a box, or its list button, shows its list
// over `owner` reading `company`, once `beforePick` has run (the screen's first activation); a
// disabled box shows none. The report base keeps one; a screen of another kind that lays its
// choices out with `layOutChoice` keeps its own and sends it its keys.
class ChoicePicks {
public:
    ChoicePicks(QWidget* owner, Connection& company, std::function<void()> beforePick = {});
    // The box's list, opened by its button too; by the button only without `onF2`.
    void add(const CodeBox& box, const ChoicePick& pick, bool onF2 = true);
    // F2 without a modifier in a box of the lists that has the focus: its list; true then.
    bool pickFocused(QKeyEvent* key);
    void pick(TVeltranaCustomMaskEdit* box);
    // The lists read on `company` from now on.
    void readOn(Connection& company) { m_company = &company; }

private:
    QWidget* m_owner;
    Connection* m_company;
    std::function<void()> m_beforePick;
    QHash<TVeltranaCustomMaskEdit*, ChoicePick> m_picks;
    QSet<TVeltranaCustomMaskEdit*> m_buttonOnly;
};

// Lays `choice` out in `grid` from `row` on (a caption in column 0, its control after it), its
// controls children of `parent`, and says how many rows it took.
DeclaredChoice layOutChoice(QGridLayout* grid, QWidget* parent, int row, const ChoiceSpec& choice,
                            int* rows);

} // namespace orvel
