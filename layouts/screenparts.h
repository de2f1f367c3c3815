#pragma once

#include "forms/widgets.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace orvel::layouts {

// The parts every layout window shares: the banner over it, the Exit and Help buttons at the
// bottom right and the hidden list of its translated message lines.
inline QLabel* addBanner(QBoxLayout* page, QWidget* parent, const QString& text) {
    auto* banner = withObjectName(new QLabel(text, parent), "Banner");
    QFont font = banner->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    banner->setFont(font);
    page->addWidget(banner);
    return banner;
}

inline void addExitAndHelp(QBoxLayout* page, QPushButton*& exit, QPushButton*& help) {
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    exit = namedButton("ExitBtn", "Exit");
    help = namedButton("HelpBtn", "Help");
    bottom->addWidget(exit);
    bottom->addWidget(help);
    page->addLayout(bottom);
}

inline QPlainTextEdit* hiddenLines(QWidget* parent, const QString& lines) {
    auto* memo = withObjectName(new QPlainTextEdit(parent), "IntlStrings1");
    memo->setPlainText(lines);
    memo->setVisible(false);
    return memo;
}

} // namespace orvel::layouts
