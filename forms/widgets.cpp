/*
 * Builds the small pieces that forms are assembled from: named labels and buttons, button rows, a
 * window page, a paneled status bar and a radio group. The free functions return plain Qt widgets
 * or layouts, with object names set through withObjectName where translation needs them.
 * TRadioGroup keeps its buttons in m_buttons with their list positions as ids in m_group, so
 * rebuild must refill both together. Language and date format are pushed onto a finished form by
 * walking its children, so pickers added later need another call.
 */
#include "forms/widgets.h"

#include "forms/maskedit.h"
#include "forms/screenhooks.h"
#include "foundation/linksection.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvel {

QPlainTextEdit* messageMemo(QWidget* parent, const QString& lines) {
    auto* memo = withObjectName(new QPlainTextEdit(parent), "IntlStrings1");
    memo->setPlainText(lines);
    memo->hide();
    return memo;
}

ButtonsBusy::ButtonsBusy(QList<QWidget*> buttons) {
    for (QWidget* b : buttons) {
        m_buttons << b;
        b->setEnabled(false);
    }
}

ButtonsBusy::~ButtonsBusy() {
    // A QPointer turns null when its widget is destroyed, so a button deleted during the run is
    // passed over here.
    for (const QPointer<QWidget>& b : m_buttons)
        if (b)
            b->setEnabled(true);
}

namespace {
// A panel of its design width that gives way in a narrow window, except the last one, which
// takes the rest and always shows its whole text (the version).
class PanelLabel : public QLabel {
public:
    PanelLabel(int width, bool last, QWidget* parent)
        : QLabel(parent), m_width(width), m_last(last) {}
    // With a design width of 80 and text needing 120, the last panel asks for 120 and any other
    // stays at 80.
    QSize sizeHint() const override {
        return {m_last ? std::max(m_width, QLabel::sizeHint().width()) : m_width,
                QLabel::sizeHint().height()};
    }
    // A panel other than the last may shrink to 60 pixels, or to its design width if that is
    // smaller: 200 gives 60, 40 stays 40.
    QSize minimumSizeHint() const override {
        return {m_last ? QLabel::sizeHint().width() : std::min(m_width, 60),
                QLabel::minimumSizeHint().height()};
    }

private:
    int m_width;
    bool m_last;
};
} // namespace

// The search for pickers is recursive, so those inside nested panels are reached too. The language
// is applied as well, which makes a separate call to SpeakUserLanguage unnecessary.
void InitDatePickers(QWidget* form, const QString& format) {
    const QString qtFormat = toQtDateTimeFormat(format);
    for (QDateTimeEdit* picker : form->findChildren<QDateTimeEdit*>())
        picker->setDisplayFormat(qtFormat);
    SpeakUserLanguage(form);
}

void SpeakUserLanguage(QWidget* form) {
    // Language 2 selects Canadian French; every other value falls back to Canadian English.
    const QLocale locale = MainLink.language == 2 ? QLocale(QLocale::French, QLocale::Canada)
                                                  : QLocale(QLocale::English, QLocale::Canada);
    for (QDateTimeEdit* picker : form->findChildren<QDateTimeEdit*>()) {
        picker->setLocale(locale);
        // calendarWidget() returns null for a picker without a calendar popup.
        if (QCalendarWidget* calendar = picker->calendarWidget())
            calendar->setLocale(locale);
    }
    // This pass reaches calendars that stand on the form by themselves, outside any picker.
    for (QCalendarWidget* calendar : form->findChildren<QCalendarWidget*>())
        calendar->setLocale(locale);
}

namespace {
constexpr int SkipsExitChecksTag = 13;
}

void setSkipsExitChecks(QWidget* control, bool skips) {
    control->setProperty("tag", skips ? SkipsExitChecksTag : 0);
}

bool focusSkipsExitChecks() {
    const QWidget* to = QApplication::focusWidget();
    // A control without the property yields an invalid variant, which converts to 0 and so does
    // not count as marked.
    return to && to->property("tag").toInt() == SkipsExitChecksTag;
}

WindowPage addWindowPage(QMainWindow* window) {
    auto* central = new QWidget(window);
    // The window takes ownership of the page and deletes any central widget it had before.
    window->setCentralWidget(central);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(12, 12, 12, 8);
    return {central, column};
}

QLabel* namedLabel(const char* name, const char* text) {
    return withObjectName(new QLabel(QString::fromLatin1(text)), name);
}

QPushButton* namedButton(const char* name, const char* text) {
    auto* b = withObjectName(new QPushButton(QString::fromUtf8(text)), name);
    b->setMinimumWidth(86);
    return b;
}

// The widgets get their parent once the row belongs to a layout installed on a widget; until then
// the caller holds them.
QHBoxLayout* rowOf(std::initializer_list<QWidget*> left, std::initializer_list<QWidget*> right) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : left)
        row->addWidget(w);
    row->addStretch();
    for (QWidget* w : right)
        row->addWidget(w);
    return row;
}

ReportButtonRow addReportButtonRow(QWidget* parent, QBoxLayout* layout) {
    auto button = [&](const char* name, const char* text) {
        auto* b = withObjectName(new QPushButton(QString::fromLatin1(text), parent), name);
        b->setMinimumWidth(86);
        return b;
    };
    // Braced initializers run left to right, so the buttons are created in this order, which is
    // also their default tab order.
    ReportButtonRow row{button("PrintBtn", "Print"), button("PreviewBtn", "Preview"),
                        button("ExportBtn", "Export"), button("HelpBtn", "Help"),
                        button("ExitBtn", "Exit")};
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {row.print, row.preview, row.exportButton})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(row.help);
    buttons->addWidget(row.exit);
    layout->addLayout(buttons);
    return row;
}

TStatusBar::TStatusBar(const QList<int>& widths, QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
    for (int i = 0; i < widths.size(); ++i) {
        const bool last = i == widths.size() - 1;
        auto* label = new PanelLabel(widths[i], last, this);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        // Stretch 1 hands the spare width to the last panel, while 0 leaves the others at their
        // size hints.
        addWidget(label, last ? 1 : 0);
        m_panels.append(label);
    }
}

QString TStatusBar::panelText(int index) const {
    return index >= 0 && index < m_panels.size() ? m_panels[index]->text() : QString();
}

void TStatusBar::setPanelText(int index, const QString& text) {
    if (index >= 0 && index < m_panels.size())
        m_panels[index]->setText(text);
}

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent) {
    m_group = new QButtonGroup(this);
    m_layout = new QGridLayout(this);
    // idClicked does not fire for setChecked, so a choice made through setItemIndex does not emit
    // itemIndexChanged.
    connect(m_group, &QButtonGroup::idClicked, this, &TRadioGroup::itemIndexChanged);
    // The focus given to the group goes to its chosen item, where the arrow keys choose.
    connect(m_group, &QButtonGroup::buttonToggled, this, [this](QAbstractButton* b, bool on) {
        if (on)
            setFocusProxy(b);
    });
}

void TRadioGroup::rebuild(const QStringList& items) {
    // Read before the buttons go, since the checked id is lost with them. The choice is kept by
    // position, not by text.
    const int chosen = itemIndex();
    for (auto* b : m_buttons) {
        m_group->removeButton(b);
        delete b;
    }
    m_buttons.clear();
    // Rounded up, and filled column by column: 5 items in 2 columns give (5 + 1) / 2 = 3 rows, so
    // item 3 lands in row 0, column 1.
    const int rows = (static_cast<int>(items.size()) + m_columns - 1) / m_columns;
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        m_group->addButton(b, i);
        m_layout->addWidget(b, rows ? i % rows : 0, rows ? i / rows : 0);
        m_buttons.append(b);
    }
    // If the new list is too short for the old position, no item ends up chosen.
    setItemIndex(chosen);
}

void TRadioGroup::setItems(const QStringList& items) {
    rebuild(items);
}

QStringList TRadioGroup::items() const {
    QStringList out;
    for (auto* b : m_buttons)
        out << b->text();
    return out;
}

void TRadioGroup::setItemText(int index, const QString& text) {
    if (index >= 0 && index < m_buttons.size())
        m_buttons[index]->setText(text);
}

int TRadioGroup::itemIndex() const {
    return m_group->checkedId();
}

// An index outside the list, such as -1, clears the choice.
void TRadioGroup::setItemIndex(int index) {
    if (index >= 0 && index < m_buttons.size()) {
        m_buttons[index]->setChecked(true);
        return;
    }
    if (auto* b = m_group->checkedButton()) {
        // An exclusive group refuses to uncheck its checked button, so exclusivity is lifted for
        // that one step.
        m_group->setExclusive(false);
        b->setChecked(false);
        m_group->setExclusive(true);
    }
}

void TRadioGroup::setColumns(int columns) {
    // At least 1, because rebuild divides by it.
    m_columns = std::max(1, columns);
    rebuild(items());
}

TRadioGroup* accountsGroup(QWidget* parent, const char* name, int columns) {
    auto* group = withObjectName(new TRadioGroup(parent), name);
    group->setTitle(QStringLiteral("Accounts"));
    group->setColumns(columns);
    group->setItems({QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")});
    // Must follow setItems, as an index without a button selects nothing.
    group->setItemIndex(0);
    return group;
}

} // namespace orvel
