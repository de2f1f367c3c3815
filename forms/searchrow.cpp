/*
 * Builds the search row and the result list of inquiry screens. The shorter addSearchRow makes its
 * own parameter box and Refresh button and hands them to the longer one, which creates the other
 * controls, keeps them in the members and fills the layout from left to right. No signal is
 * connected here, so a click on Refresh does nothing until the caller connects it.
 */
#include "forms/searchrow.h"

#include "forms/widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace orvel {

QPushButton* SearchRowControls::addSearchRow(QHBoxLayout* layout, QWidget* parent,
                                             const std::vector<SearchField>& fields,
                                             const char* refreshName) {
    auto* refresh = withObjectName(new QPushButton(QStringLiteral("Refresh"), parent), refreshName);
    addSearchRow(layout, parent, fields, withObjectName(new QLineEdit(parent), "Edit1"), refresh);
    return refresh;
}

void SearchRowControls::addSearchRow(QHBoxLayout* layout, QWidget* parent,
                                     const std::vector<SearchField>& fields, QLineEdit* parameter,
                                     QPushButton* refresh) {
    Label1 = withObjectName(new QLabel(QStringLiteral("Select a field:"), parent), "Label1");
    ComboBox1 = withObjectName(new QComboBox(parent), "ComboBox1");
    // Captions go in the order of the fields, so the current index of ComboBox1 is also the index
    // into that vector.
    for (const SearchField& f : fields)
        ComboBox1->addItem(QString::fromLatin1(f.caption));
    Label2 = withObjectName(new QLabel(QStringLiteral("Operator:"), parent), "Label2");
    ComboBox2 = withObjectName(new QComboBox(parent), "ComboBox2");
    ComboBox2->addItems({QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"),
                         QStringLiteral("<>"), QStringLiteral("CONTAINING")});
    Label3 = withObjectName(new QLabel(QStringLiteral("Enter parameter:"), parent), "Label3");
    Edit1 = parameter;
    layout->addWidget(Label1);
    // The stretch factors 2, 1 and 2 share the width between the field list, the operator list and
    // the parameter; labels and button have factor 0 and stay near their own size.
    layout->addWidget(ComboBox1, 2);
    layout->addWidget(Label2);
    layout->addWidget(ComboBox2, 1);
    layout->addWidget(Label3);
    layout->addWidget(Edit1, 2);
    layout->addWidget(refresh);
}

QTableWidget* inquiryGrid(const char* name, const QStringList& titles, QWidget* parent) {
    // Starts without rows; the number of columns comes from the titles, so the two cannot
    // disagree.
    auto* grid = withObjectName(new QTableWidget(0, int(titles.size()), parent), name);
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

} // namespace orvel
