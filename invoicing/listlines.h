#pragma once

#include "forms/widgets.h"

#include <QString>
#include <functional>

class QGridLayout;
class QKeyEvent;
class QLabel;
class QToolButton;
class QWidget;

namespace orvel {
class TVeltranaMaskEdit;
} // namespace orvel

namespace orvel::invoicing {

// The keys of a list screen: F1 its help page, F2 the list of the box that has the focus,
// Ctrl+E export, Ctrl+P print, Ctrl+R preview. True when the key was one of them.
struct ListScreenKeys {
    QString helpPage;
    std::function<void(TVeltranaMaskEdit*)> pick;
    std::function<void()> exportReport, print, preview;
};
bool handleListScreenKey(QKeyEvent* key, QWidget* focus, const ListScreenKeys& keys);

} // namespace orvel::invoicing
