#pragma once

#include "foundation/filterterm.h"

#include <QStringList>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace orvel {

// The search row of an inquiry, as the screens that have one name its controls: "Select a
// field:" (Label1) with the field list (ComboBox1), "Operator:" (Label2) with the operators of
// FilterOperator (ComboBox2), "Enter parameter:" (Label3) with the typed parameter (Edit1), then
// "Refresh".
struct SearchRowControls {
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr;
    QComboBox *ComboBox1 = nullptr, *ComboBox2 = nullptr;
    QLineEdit* Edit1 = nullptr;

    // Lays the row into `layout`, its controls children of `parent`, the field list filled with
    // the fields' captions; the field list and the parameter take the room the row has to
    // spare. Returns the Refresh button, named `refreshName`.
    QPushButton* addSearchRow(QHBoxLayout* layout, QWidget* parent,
                              const std::vector<SearchField>& fields,
                              const char* refreshName = "Button1");
    // The same row around the screen's own parameter box and refresh button.
    void addSearchRow(QHBoxLayout* layout, QWidget* parent, const std::vector<SearchField>& fields,
                      QLineEdit* parameter, QPushButton* refresh);
};

// A read-only list of an inquiry: whole rows selected, no edit, the last column stretched.
QTableWidget* inquiryGrid(const char* name, const QStringList& titles, QWidget* parent);

} // namespace orvel
