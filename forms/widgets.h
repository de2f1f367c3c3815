#pragma once

#include "foundation/currency.h"
#include "foundation/dates.h"
#include "foundation/money.h"

#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QStatusBar>
#include <QStringList>
#include <initializer_list>

class QBoxLayout;
class QButtonGroup;
class QGridLayout;
class QHBoxLayout;
class QMainWindow;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QVBoxLayout;

namespace orvel {

class TVeltranaMaskEdit;

// A control under the object name translation finds it by.
template <typename W> W* withObjectName(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}
// The screen's hidden memo of numbered message lines (IntlStrings1), holding `lines` before
// the screen's text table translates them.
QPlainTextEdit* messageMemo(QWidget* parent, const QString& lines = {});
// Gives every date picker of the form the display format (program-wide date letters).
void InitDatePickers(QWidget* form, const QString& format = shortDateFormat());
// Gives the date pickers and calendars of the form the user's language (month and day names).
void SpeakUserLanguage(QWidget* form);

// Cancel, Exit, Help and the list buttons: leaving a box towards one of them skips the box's
// exit checks, since the user is leaving or looking something up, not confirming what was
// typed. The mark is the control's tag 13, which a bar button given that tag carries too.
void setSkipsExitChecks(QWidget* control, bool skips = true);
// Whether the focus is going to such a control (asked as a box is left).
bool focusSkipsExitChecks();

// The page of a module window: its central widget and the column of its controls, with the
// margins of the screens (12 around, 8 below).
struct WindowPage {
    QWidget* central;
    QVBoxLayout* column;
};
WindowPage addWindowPage(QMainWindow* window);

// A label under its object name, with its text before translation.
QLabel* namedLabel(const char* name, const char* text);
// A push button of a screen's button row, named and at least 86 pixels wide.
QPushButton* namedButton(const char* name, const char* text);
// A row of controls: `left` from the left, `right` from the right, the room between them.
QHBoxLayout* rowOf(std::initializer_list<QWidget*> left,
                   std::initializer_list<QWidget*> right = {});

// The button row of a report screen: Print, Preview and Export at the left, Help and Exit at
// the right, under the object names their texts are translated by.
struct ReportButtonRow {
    QPushButton *print, *preview, *exportButton, *help, *exit;
};
ReportButtonRow addReportButtonRow(QWidget* parent, QBoxLayout* layout);

// Switches the given buttons off while a run goes on and on again however it ends.
class ButtonsBusy {
public:
    explicit ButtonsBusy(QList<QWidget*> buttons);
    ~ButtonsBusy();
    ButtonsBusy(const ButtonsBusy&) = delete;
    ButtonsBusy& operator=(const ButtonsBusy&) = delete;

private:
    QList<QPointer<QWidget>> m_buttons;
};

// A status bar of fixed panels; the last one takes the remaining width.
class TStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TStatusBar(const QList<int>& widths, QWidget* parent = nullptr);
    int panelCount() const { return static_cast<int>(m_panels.size()); }
    QString panelText(int index) const;
    void setPanelText(int index, const QString& text);
    QLabel* panel(int index) const { return m_panels.value(index); }

private:
    QList<QLabel*> m_panels;
};

// A titled group of exclusive choices; the items are texts and the chosen one is an index
// (-1 for none).
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);
    void setItems(const QStringList& items);
    QStringList items() const;
    int itemCount() const { return static_cast<int>(m_buttons.size()); }
    void setItemText(int index, const QString& text);
    int itemIndex() const;
    void setItemIndex(int index);
    void setColumns(int columns);

signals:
    void itemIndexChanged(int index);

private:
    void rebuild(const QStringList& items);
    QButtonGroup* m_group;
    QGridLayout* m_layout;
    QList<QRadioButton*> m_buttons;
    int m_columns = 1;
};
// The "Accounts" choice of a list: Active (chosen), Inactive, All, in `columns` columns.
TRadioGroup* accountsGroup(QWidget* parent, const char* name, int columns = 1);

} // namespace orvel
