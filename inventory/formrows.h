#pragma once

#include <QList>
#include <QString>
#include <initializer_list>

class QBoxLayout;
class QGridLayout;
class QProgressBar;
class QPushButton;
class QLabel;
class QToolButton;
class QWidget;

namespace orvel {
class DatasetBinding;
class TDBNavigator;
class TVeltranaDBEdit;
class TVeltranaMaskEdit;
} // namespace orvel

namespace orvel::inventory {

// The labelled rows of a maintenance page: each row a caption (named Label1, Label2, ... in
// the order made) and its boxes, the edits bound to the screen's record.
class FormRows {
public:
    FormRows(QWidget* page, DatasetBinding* binding, QList<QLabel*>& labels);
    QGridLayout* grid() const { return m_grid; }
    int rowCount() const { return m_row; }
    TVeltranaDBEdit* edit(const char* name, const char* field, int length, int width);
    void line(const QString& caption, std::initializer_list<QWidget*> widgets);

private:
    QWidget* m_page;
    DatasetBinding* m_binding;
    QList<QLabel*>& m_labels;
    QGridLayout* m_grid;
    int m_row = 0;
};

// A search button beside a box: the search icon, no focus, tag 13 (leaving a box towards it
// skips the box's exit checks).
QToolButton* listButton(const char* name, QWidget* parent);

// A button of a maintenance screen's bottom bar; tag 13 marks the buttons that skip the exit
// checks of the box being left (Cancel, Exit).
QPushButton* barButton(QWidget* parent, const char* name, const char* text, int tag);

// The states of a maintenance screen's buttons: `browsing` only while no record is edited,
// `onRecord` also need a record, `whileEditing` only while one is edited.
void setMaintenanceButtons(const QList<QWidget*>& browsing, const QList<QWidget*>& onRecord,
                           const QList<QWidget*>& whileEditing, bool editing, bool rows);

// The bottom bar of a maintenance screen: the navigator (first, prior, next, last), Add, Edit,
// Delete, Save, Cancel, the screen's own buttons (`extras`), then Help and Exit on the right.
struct MaintenanceBar {
    TDBNavigator* navigator;
    QPushButton *add, *edit, *remove, *save, *cancel, *help, *exit;
};
MaintenanceBar addMaintenanceBar(QWidget* parent, QBoxLayout* page, DatasetBinding* binding,
                                 std::initializer_list<QPushButton*> extras = {});

// A caption of a screen's boxes, named Label1, Label2, ... in the order made.
QLabel* formLabel(QList<QLabel*>& labels, QWidget* parent, const char* text);
// A masked edit of `length` characters, `width` pixels wide.
TVeltranaMaskEdit* headerEdit(const char* name, int length, int width, QWidget* parent);

// The framed notice of a procedure screen (the skin's message colours): one caption per line,
// named as formLabel names them, so the screen's text table translates them.
QWidget* noticeFrame(QWidget* parent, QList<QLabel*>& labels,
                     std::initializer_list<const char*> lines);

// Boxes side by side on one row of a grid (a box and its list button), left-aligned.
QWidget* boxRow(QWidget* parent, std::initializer_list<QWidget*> widgets);

// The foot of a procedure screen: its progress bar, then the button that runs it with Help and
// Exit on the right (tag 13, so leaving a box towards them skips its checks).
struct ProcedureBar {
    QProgressBar* progress;
    QPushButton *run, *help, *exit;
    QBoxLayout* buttons; // the row of buttons, for a screen's further ones
};
ProcedureBar addProcedureBar(QWidget* parent, QBoxLayout* page, const char* runName,
                             const char* runText);

} // namespace orvel::inventory
