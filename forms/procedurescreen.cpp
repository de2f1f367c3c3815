/*
 * Builds the common parts of a procedure's window: numbered labels, a notice panel, a page layout,
 * and a progress bar above the run, help and exit buttons. The bar comes back as a small struct of
 * pointers, through which a screen connects the buttons, disables them during a run and reports
 * progress.
 */
#include "forms/procedurescreen.h"

#include "forms/screenhooks.h"
#include "forms/veltmain.h"
#include "forms/widgets.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvel {

// Names each label by its position in the shared list: with two labels already there, the next is
// Label3. Page and notice must use the same list for the numbers to run on.
QLabel* formLabel(QList<QLabel*>& labels, QWidget* parent, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QStringLiteral("Label%1").arg(labels.size() + 1));
    labels << l;
    return l;
}

QPushButton* barButton(QWidget* parent, const char* name, const char* text, int tag) {
    auto* b = new QPushButton(QString::fromLatin1(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    // Tag 13 marks buttons that skip the exit checks, which here are Help and Exit; the run button
    // passes 0 and keeps them.
    setSkipsExitChecks(b, tag == 13);
    b->setMinimumWidth(80);
    return b;
}

QWidget* noticeFrame(QWidget* parent, QList<QLabel*>& labels,
                     std::initializer_list<const char*> lines) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("Shape1"));
    frame->setFrameShape(QFrame::Box);
    // The frame's rule is tied to its object name because QLabel is itself a QFrame, and a general
    // rule would box every line.
    frame->setStyleSheet(QStringLiteral("QFrame#Shape1 { background: rgb(255, 251, 230); "
                                        "border: 1px solid rgb(120, 120, 120); } QLabel { "
                                        "color: rgb(40, 40, 40); background: transparent; }"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(2);
    for (const char* line : lines)
        column->addWidget(formLabel(labels, frame, line));
    return frame;
}

void ProcedureBar::setBusy(bool busy) const {
    for (QPushButton* b : {run, help, exit})
        if (b)
            b->setEnabled(!busy);
}

// Captures the progress bar rather than the struct, so the function may outlive the struct but not
// the widget.
std::function<void(int, int)> ProcedureBar::reporter() const {
    return [bar = progress](int done, int total) {
        bar->setRange(0, total);
        bar->setValue(done);
        // Lets the bar repaint during a long run while holding back clicks and keys, so the user
        // can't start something else midway.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

void ProcedureBar::connectHelpAndExit(QWidget* window) const {
    const auto showHelp = [window] { showScreenHelp(window->objectName()); };
    // Other kinds of window get the two buttons but no help key.
    if (auto* screen = qobject_cast<TfrmVeltMain*>(window)) {
        registerHelpKey(screen->windowActions());
        screen->windowActions().connect(ScreenAction::Help, showHelp);
    }
    QObject::connect(help, &QPushButton::clicked, window, showHelp);
    QObject::connect(exit, &QPushButton::clicked, window, &QWidget::close);
}

QVBoxLayout* procedurePage(QMainWindow* window) {
    auto* central = new QWidget(window);
    window->setCentralWidget(central);
    auto* page = new QVBoxLayout(central);
    page->setContentsMargins(16, 16, 16, 10);
    page->setSpacing(10);
    return page;
}

ProcedureBar addProcedureBar(QWidget* parent, QBoxLayout* page, const char* runName,
                             const char* runText) {
    ProcedureBar b;
    b.progress = new QProgressBar(parent);
    b.progress->setObjectName(QStringLiteral("ProgressBar1"));
    b.progress->setTextVisible(false);
    page->addWidget(b.progress);
    // Pushes the buttons to the bottom of the page, so the screen's own content should be added
    // before this call.
    page->addStretch();
    auto* bar = new QHBoxLayout;
    b.run = barButton(parent, runName, runText, 0);
    b.help = barButton(parent, "HelpBtn", "Help", 13);
    b.exit = barButton(parent, "ExitBtn", "Exit", 13);
    bar->addWidget(b.run);
    bar->addStretch();
    bar->addWidget(b.help);
    bar->addWidget(b.exit);
    page->addLayout(bar);
    b.buttons = bar;
    return b;
}

} // namespace orvel
