#pragma once

#include <QString>
#include <functional>

class QGridLayout;
class QKeyEvent;
class QLabel;
class QToolButton;
class QWidget;

namespace orvel {
class Connection;
class TVeltranaCustomMaskEdit;
class TVeltranaMaskEdit;
} // namespace orvel

namespace orvel::invoicing {

// The pick lists of the invoicing list screens, opened by a box's button or F2: the choice
// goes into the box (a client's code; the line code or the item code of a product, the item
// list starting at `lineCode` followed by the item typed; a store other than 0; a current
// document's number of `docType` "1" to "3"; a salesrep's code) and the focus returns to the
// box.
enum class ListPick { Client, Line, Item, Store, Document, Salesrep };
void pickIntoListBox(Connection& company, TVeltranaCustomMaskEdit* box, ListPick kind,
                     const QString& lineCode = {}, const QString& docType = {});

// One line of a list screen's grid at `row`: the label (the box's buddy), the box of
// `length` characters and its list button with its hint.
QLabel* addPickLine(QGridLayout* grid, QWidget* parent, int row, const char* labelName,
                    const char* text, TVeltranaMaskEdit*& box, const char* boxName, int length,
                    int width, QToolButton*& button, const char* buttonName, const char* hint);

// The keys of a list screen: F1 its help page, F2 the list of the box that has the focus,
// Ctrl+E export, Ctrl+P print, Ctrl+R preview. True when the key was one of them.
struct ListScreenKeys {
    QString helpPage;
    std::function<void(TVeltranaMaskEdit*)> pick;
    std::function<void()> exportReport, print, preview;
};
bool handleListScreenKey(QKeyEvent* key, QWidget* focus, const ListScreenKeys& keys);

} // namespace orvel::invoicing
