#pragma once

#include "picklists/pick.h"

#include <QList>
#include <QString>
#include <functional>

class QKeyEvent;
class QToolButton;
class QWidget;

namespace orvel {
class Connection;
class TVeltranaMaskEdit;
} // namespace orvel

namespace orvel::invoicing {

// The lists of a list screen's choice boxes: each box has its list on the screen's company,
// opened by the box's search button or by F2 in the box; the choice goes into the box.
class ChoiceLists {
public:
    struct Box {
        QToolButton* button;
        TVeltranaMaskEdit* box;
        PickKind kind;
        // An item box: the line-code box whose code (padded) starts the product list.
        const TVeltranaMaskEdit* lineBox = nullptr;
        // Otherwise what the list is given first (the type of the documents listed).
        std::function<QString()> preset = {};
    };

    // `beforeList` runs before any list opens (the screen's first activation).
    ChoiceLists(QWidget* screen, Connection& company, std::function<void()> beforeList = {});
    ChoiceLists(const ChoiceLists&) = delete;
    ChoiceLists& operator=(const ChoiceLists&) = delete;

    // The boxes, their search buttons connected.
    void add(const QList<Box>& boxes);
    // The list of one of the boxes.
    void pick(TVeltranaMaskEdit* box) const;
    // F2 while one of the boxes has the focus: its list. True when the key was that.
    bool pickOnKey(QKeyEvent* key, QWidget* focus) const;

private:
    QWidget* m_screen;
    Connection& m_company;
    std::function<void()> m_beforeList;
    QList<Box> m_boxes;
};

} // namespace orvel::invoicing
