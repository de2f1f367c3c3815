/*
 * Builds the choice rows of a screen from ChoiceSpec values and returns handles to the widgets.
 * layOutChoice creates the widgets in a grid and fills the part of a DeclaredChoice that fits the
 * kind; converting that result to a handle checks the kind, and using a handle checks that its
 * widget exists. Both checks throw std::logic_error, so a mistake in a screen's declarations does
 * not end in a null pointer access. ChoicePicks ties pick functions to code boxes and runs them
 * from the list button or F2.
 */
#include "forms/choicespec.h"

#include "forms/dateedit.h"
#include "forms/exceptionlog.h"
#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "forms/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <stdexcept>

namespace orvel {

namespace {

[[noreturn]] void undeclared(const char* kind) {
    throw std::logic_error(std::string("a ") + kind + " choice read before it was declared");
}

template <typename W> W* declaredOrThrow(W* w, const char* kind) {
    if (!w)
        undeclared(kind);
    return w;
}

// Null gives an empty string, so a spec may leave a caption out.
QString utf8(const char* text) {
    return QString::fromUtf8(text ? text : "");
}

QLabel* captionLabel(QWidget* parent, const char* name, const char* caption) {
    auto* label = new QLabel(utf8(caption), parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A code box's row: its caption, the box and, with a list, the list button right after the box
// (whatever the width of the other boxes).
CodeBox codeRow(QGridLayout* grid, QWidget* parent, int row, const ChoiceSpec& choice,
                const char* name, const char* captionName, const char* caption,
                const char* buttonName) {
    QLabel* label = captionLabel(parent, captionName, caption);
    auto* box = withObjectName(new TVeltranaMaskEdit(parent), name);
    box->setMaxLength(choice.length);
    box->setFixedWidth(choice.width);
    label->setBuddy(box);
    QToolButton* button = nullptr;
    // The button needs both a pick function and an object name. With either missing the handle
    // carries a null button, which CodeBox::setEnabled and ChoicePicks::add test for.
    if (choice.pick && buttonName) {
        button = withObjectName(new QToolButton(parent), buttonName);
        button->setIcon(searchIcon());
        if (choice.hint)
            button->setToolTip(utf8(choice.hint));
        // A click on the button leaves the keyboard focus in the box the user was in.
        button->setFocusPolicy(Qt::NoFocus);
        // A list button is looked at, not confirmed: leaving a box for it skips its checks.
        setSkipsExitChecks(button);
    }
    const int at = choice.column + 1;
    grid->addWidget(label, row, choice.column);
    // With column 0 and columns 1 the caption goes to column 0, the box to 1 and the button to 2,
    // so the buttons of several rows line up. Otherwise box and button share a nested line that
    // spans the box columns.
    if (choice.buttonColumn) {
        grid->addWidget(box, row, at, 1, choice.columns);
        if (button)
            grid->addWidget(button, row, at + choice.columns, Qt::AlignLeft);
        return {label, box, button};
    }
    auto* line = new QHBoxLayout;
    // A negative gap keeps the layout's default spacing.
    if (choice.buttonGap >= 0)
        line->setSpacing(choice.buttonGap);
    line->addWidget(box);
    if (button)
        line->addWidget(button);
    line->addStretch();
    grid->addLayout(line, row, at, 1, choice.columns);
    return {label, box, button};
}

// An empty alignment lets the widget fill its cells; AlignLeft keeps it at its preferred width.
Qt::Alignment alignment(const ChoiceSpec& choice) {
    return choice.fillColumn ? Qt::Alignment() : Qt::AlignLeft;
}

DateChoice dateRow(QGridLayout* grid, QWidget* parent, int row, const ChoiceSpec& choice,
                   const char* name, const char* captionName, const char* caption) {
    QLabel* label = captionLabel(parent, captionName, caption);
    auto* edit = withObjectName(new TDateEdit(parent), name);
    edit->setCalendarPopup(true);
    // The edit starts at today, so both ends of a range begin on the current day until the screen
    // sets others.
    edit->setDate(QDate::currentDate());
    label->setBuddy(edit);
    grid->addWidget(label, row, choice.column);
    grid->addWidget(edit, row, choice.column + 1, 1, choice.columns, alignment(choice));
    return {label, edit};
}

} // namespace

// Fields not named here keep the defaults of ChoiceSpec. The designators must stay in the order in
// which the struct declares its fields.
ChoiceSpec dateRangeChoice(const char* fromName, const char* fromCaptionName, const char* toName,
                           const char* toCaptionName, bool fillColumn) {
    return {.kind = ChoiceKind::DateRange,
            .name = fromName,
            .captionName = fromCaptionName,
            .caption = "From date",
            .toName = toName,
            .toCaptionName = toCaptionName,
            .toCaption = "To date",
            .fillColumn = fillColumn};
}

// A width of -1 makes layOutChoice set no minimum width. The index read from the handle follows
// the items: 0 active, 1 inactive, 2 all.
ChoiceSpec activityChoice(const char* captionName, const char* caption) {
    return {.kind = ChoiceKind::List,
            .name = "cbx_Active",
            .captionName = captionName,
            .caption = caption,
            .width = -1,
            .items = {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")}};
}

QString CodeBox::text() const {
    return box()->Text();
}

void CodeBox::setText(const QString& text) const {
    box()->SetText(text);
}

void CodeBox::setEnabled(bool on) const {
    box()->setEnabled(on);
    if (m_button)
        m_button->setEnabled(on);
}

TVeltranaMaskEdit* CodeBox::box() const {
    return declaredOrThrow(m_box, "code");
}

void CodeRange::clear() const {
    m_from.setText(QString());
    m_to.setText(QString());
}

void CodeRange::setEnabled(bool on) const {
    m_from.setEnabled(on);
    m_to.setEnabled(on);
}

QDate DateChoice::date() const {
    return edit()->date();
}

QDateEdit* DateChoice::edit() const {
    return declaredOrThrow(m_edit, "date");
}

// Qt gives -1 when no item is selected, as in a list without items.
int ListChoice::index() const {
    return list()->currentIndex();
}

QString ListChoice::text() const {
    return list()->currentText();
}

// layOutChoice adds plain texts without item data, so this is an invalid QVariant unless the
// screen stores data on the items itself.
QVariant ListChoice::data() const {
    return list()->currentData();
}

QComboBox* ListChoice::list() const {
    return declaredOrThrow(m_list, "list");
}

bool Tick::checked() const {
    return box()->isChecked();
}

QCheckBox* Tick::box() const {
    return declaredOrThrow(m_box, "tick");
}

int RadioChoice::index() const {
    return group()->itemIndex();
}

TRadioGroup* RadioChoice::group() const {
    return declaredOrThrow(m_group, "radio");
}

namespace {
// A DeclaredChoice has room for each kind, so without this test a wrong conversion would compile
// and return an empty handle, or just the from date of a range. The throw comes where the handle
// is taken, not at its first use.
void expectKind(ChoiceKind kind, ChoiceKind wanted) {
    if (kind != wanted)
        throw std::logic_error("a choice taken by the handle of another kind");
}
} // namespace

DeclaredChoice::operator CodeBox() const {
    expectKind(kind, ChoiceKind::Code);
    return from;
}
DeclaredChoice::operator CodeRange() const {
    expectKind(kind, ChoiceKind::CodeRange);
    return {from, to};
}
DeclaredChoice::operator DateChoice() const {
    expectKind(kind, ChoiceKind::Date);
    return fromDate;
}
DeclaredChoice::operator DateRange() const {
    expectKind(kind, ChoiceKind::DateRange);
    return {fromDate, toDate};
}
DeclaredChoice::operator ListChoice() const {
    expectKind(kind, ChoiceKind::List);
    return list;
}
DeclaredChoice::operator Tick() const {
    expectKind(kind, ChoiceKind::Tick);
    return tick;
}
DeclaredChoice::operator RadioChoice() const {
    expectKind(kind, ChoiceKind::Radio);
    return radio;
}

ChoicePicks::ChoicePicks(QWidget* owner, Connection& company, std::function<void()> beforePick)
    : m_owner(owner), m_company(&company), m_beforePick(std::move(beforePick)) {}

void ChoicePicks::add(const CodeBox& box, const ChoicePick& pick, bool onF2) {
    TVeltranaCustomMaskEdit* edit = box.box();
    m_picks.insert(edit, pick);
    if (!onF2)
        m_buttonOnly.insert(edit);
    // The owner is the connection's context, so the connection ends with it; the lambda also uses
    // this object, which must still exist when a click comes. The method is called through this
    // because the parameter pick hides its name.
    if (QToolButton* button = box.button())
        QObject::connect(button, &QToolButton::clicked, m_owner,
                         [this, edit] { runGuarded([&] { this->pick(edit); }); });
}

// F2 is taken only without modifiers and only when the owner's focus widget is a box registered
// for it. False leaves the key to the caller.
bool ChoicePicks::pickFocused(QKeyEvent* key) {
    if (key->key() != Qt::Key_F2 || key->modifiers() != Qt::NoModifier)
        return false;
    auto* box = qobject_cast<TVeltranaCustomMaskEdit*>(m_owner->focusWidget());
    if (!box || !m_picks.contains(box) || m_buttonOnly.contains(box))
        return false;
    pick(box);
    return true;
}

void ChoicePicks::pick(TVeltranaCustomMaskEdit* box) {
    // beforePick runs ahead of the lookup and the enabled test, so both see the state it leaves
    // behind.
    if (m_beforePick)
        m_beforePick();
    const auto pick = m_picks.constFind(box);
    if (pick == m_picks.constEnd() || !box->isEnabled())
        return;
    (*pick)(box, m_owner, *m_company);
}

// Lays one choice into the grid from row on and reports through rows how many it took, so the
// caller can place the next: a date range at row 3 fills rows 3 and 4 and reports 2, which puts
// the next choice at row 5. rows may be null.
DeclaredChoice layOutChoice(QGridLayout* grid, QWidget* parent, int row, const ChoiceSpec& choice,
                            int* rows) {
    DeclaredChoice d{choice.kind, {}, {}, {}, {}, {}, {}, {}};
    int taken = 1;
    switch (choice.kind) {
    case ChoiceKind::Code:
        d.from = codeRow(grid, parent, row, choice, choice.name, choice.captionName, choice.caption,
                         choice.button);
        break;
    case ChoiceKind::CodeRange:
        d.from = codeRow(grid, parent, row, choice, choice.name, choice.captionName, choice.caption,
                         choice.button);
        // Both rows come from one spec, so length, width, pick and hint are shared; only the
        // names, captions and button name differ.
        d.to = codeRow(grid, parent, row + 1, choice, choice.toName, choice.toCaptionName,
                       choice.toCaption, choice.toButton);
        taken = 2;
        break;
    case ChoiceKind::Date:
        d.fromDate =
            dateRow(grid, parent, row, choice, choice.name, choice.captionName, choice.caption);
        break;
    case ChoiceKind::DateRange:
        d.fromDate =
            dateRow(grid, parent, row, choice, choice.name, choice.captionName, choice.caption);
        d.toDate = dateRow(grid, parent, row + 1, choice, choice.toName, choice.toCaptionName,
                           choice.toCaption);
        taken = 2;
        break;
    case ChoiceKind::List: {
        QLabel* label = captionLabel(parent, choice.captionName, choice.caption);
        auto* list = withObjectName(new QComboBox(parent), choice.name);
        list->addItems(choice.items);
        // A negative width sets no minimum, 0 means 180, and a positive value is taken as given.
        if (choice.width >= 0)
            list->setMinimumWidth(choice.width > 0 ? choice.width : 180);
        label->setBuddy(list);
        grid->addWidget(label, row, choice.column);
        grid->addWidget(list, row, choice.column + 1, 1, choice.columns, alignment(choice));
        d.list = {label, list};
        break;
    }
    case ChoiceKind::Tick: {
        auto* box = withObjectName(new QCheckBox(utf8(choice.caption), parent), choice.name);
        box->setChecked(choice.ticked);
        // The caption is part of the check box, so this choice adds nothing to the caption column.
        grid->addWidget(box, row, choice.column + 1, 1, choice.columns);
        d.tick = Tick(box);
        break;
    }
    case ChoiceKind::Radio: {
        auto* group = withObjectName(new TRadioGroup(parent), choice.name);
        group->setTitle(utf8(choice.caption));
        group->setItems(choice.items);
        // The selection is set once the items exist, so the choice starts on the first item.
        group->setItemIndex(0);
        grid->addWidget(group, row, choice.column + 1, 1, choice.columns);
        d.radio = RadioChoice(group);
        break;
    }
    }
    if (rows)
        *rows = taken;
    return d;
}

} // namespace orvel
