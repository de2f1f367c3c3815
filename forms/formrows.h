#pragma once

#include <QList>
#include <QString>
#include <initializer_list>

class QGridLayout;
class QLabel;
class QToolButton;
class QWidget;

namespace orvel {

class DatasetBinding;
class TVeltranaDBEdit;
class TVeltranaMaskEdit;

// The labelled rows of a page that shows a record without the maintenance life cycle (an
// inquiry): each row a caption (named Label1, Label2, ... in the order made) and its boxes,
// the edits bound to the screen's record.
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

// A masked edit of `length` characters, `width` pixels wide.
TVeltranaMaskEdit* headerEdit(const char* name, int length, int width, QWidget* parent);

// Boxes side by side on one row of a grid (a box and its list button), left-aligned.
QWidget* boxRow(QWidget* parent, std::initializer_list<QWidget*> widgets);

} // namespace orvel
