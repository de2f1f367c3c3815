#pragma once

#include <QList>
#include <functional>
#include <initializer_list>

class QBoxLayout;
class QLabel;
class QMainWindow;
class QVBoxLayout;
class QProgressBar;
class QPushButton;
class QWidget;

namespace orvel {

// A caption of a screen's boxes, named Label1, Label2, ... in the order made.
QLabel* formLabel(QList<QLabel*>& labels, QWidget* parent, const char* text);

// A button of a screen's bottom bar; tag 13 marks the buttons that skip the exit checks of
// the box being left (Cancel, Exit).
QPushButton* barButton(QWidget* parent, const char* name, const char* text, int tag);

// The framed notice of a procedure screen (the skin's message colours): one caption per line,
// named as formLabel names them, so the screen's text table translates them.
QWidget* noticeFrame(QWidget* parent, QList<QLabel*>& labels,
                     std::initializer_list<const char*> lines);

// The foot of a procedure screen: its progress bar, then the button that runs it with Help and
// Exit on the right (tag 13, so leaving a box towards them skips its checks).
struct ProcedureBar {
    QProgressBar* progress = nullptr;
    QPushButton *run = nullptr, *help = nullptr, *exit = nullptr;
    QBoxLayout* buttons = nullptr; // the row of buttons, for a screen's further ones
    // The buttons disabled while the procedure runs, enabled again after.
    void setBusy(bool busy) const;
    // What a procedure reports its progress to (step done, number of steps): the bar moves and
    // the window repaints (user input waits).
    std::function<void(int, int)> reporter() const;
    // Help (and F1 on a module window) shows the window's help page, Exit closes the window.
    void connectHelpAndExit(QWidget* window) const;
};
// The column of a procedure screen, on a new central widget of `window`.
QVBoxLayout* procedurePage(QMainWindow* window);

ProcedureBar addProcedureBar(QWidget* parent, QBoxLayout* page, const char* runName,
                             const char* runText);

} // namespace orvel
