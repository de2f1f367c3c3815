#pragma once

#include "forms/procedurescreen.h"

#include <QList>
#include <QString>
#include <initializer_list>
#include <optional>

class QGridLayout;
class QProgressBar;
class QLabel;
class QToolButton;
class QWidget;

namespace orvel {
class DatasetBinding;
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

// The procedure-screen kit of forms/procedurescreen.h, under the names this folder uses.
using orvel::addProcedureBar;
using orvel::barButton;
using orvel::formLabel;
using orvel::noticeFrame;
using orvel::ProcedureBar;

// A masked edit of `length` characters, `width` pixels wide.
TVeltranaMaskEdit* headerEdit(const char* name, int length, int width, QWidget* parent);

// Boxes side by side on one row of a grid (a box and its list button), left-aligned.
QWidget* boxRow(QWidget* parent, std::initializer_list<QWidget*> widgets);

// The store typed in a list's store box: none when empty; throws orvel::Error (in the
// session's language) when it is not a number.
std::optional<int> typedStore(const QString& text);

} // namespace orvel::inventory
