#pragma once

// The desktop's command tree as the scenario tests walk it.
#include <QList>
#include <QTreeWidget>
#include <functional>

namespace orvel::test {

// Every node of a tree, each before its children.
inline QList<QTreeWidgetItem*> treeItems(QTreeWidget* tree) {
    QList<QTreeWidgetItem*> out;
    std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
        out << item;
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i));
    return out;
}

} // namespace orvel::test
