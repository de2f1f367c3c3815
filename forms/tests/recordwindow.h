/*
 * Builds a small data-entry window for tests to drive. The constructor creates the controls and
 * stacks them in one column, still without data; bind() then attaches the four of them to a single
 * DataBinding.
 */
#pragma once

#include "forms/dbcontrols.h"
#include "forms/veltmain.h"

#include <QVBoxLayout>

namespace orvel::test {

// A maintenance screen of two fields: the navigator, an edit per field and the grid, all on
// one data binding.
class RecordWindow : public TfrmVeltMain {
public:
    explicit RecordWindow(const QString& formName) {
        setObjectName(formName);
        auto* central = new QWidget(this);
        auto* layout = new QVBoxLayout(central);
        DBNavigator1 = new TDBNavigator(central);
        DBNavigator1->setObjectName("DBNavigator1");
        first = new TVeltranaDBEdit(central);
        first->setObjectName("FirstEdit");
        second = new TVeltranaDBEdit(central);
        second->setObjectName("SecondEdit");
        grid = new TVeltranaDBGrid(central);
        grid->setObjectName("DBGrid1");
        for (QWidget* w : std::initializer_list<QWidget*>{DBNavigator1, first, second, grid})
            layout->addWidget(w);
        setCentralWidget(central);
        resize(420, 300);
    }
    // The caller keeps the binding: its address goes to the navigator, both edits and the grid. An
    // edit gets its source first and its field name second.
    void bind(DataBinding& data, const QString& firstField, const QString& secondField) {
        DBNavigator1->SetDataSource(&data);
        first->SetDataSource(&data);
        first->SetDataField(firstField);
        second->SetDataSource(&data);
        second->SetDataField(secondField);
        grid->SetDataSource(&data);
    }
    // Children of the central widget, so Qt deletes them with the window and a test must not.
    TDBNavigator* DBNavigator1;
    TVeltranaDBEdit* first;
    TVeltranaDBEdit* second;
    TVeltranaDBGrid* grid;
};

} // namespace orvel::test
