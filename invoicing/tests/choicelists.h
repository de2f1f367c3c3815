#pragma once

#include "forms/maskedit.h"
#include "foundation/linksection.h"
#include "shell/modal.h"

#include <QDialog>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>
#include <initializer_list>

namespace orvel::test {

// F2 in a choice box of a list screen: its list answers `chosen`, the box then holds `expected`.
struct ListCase {
    TVeltranaMaskEdit* box;
    QString chosen, expected;
};

// Runs the cases in order, the line-code box `line` holding `lineCode` before each (the item
// lists start at that line); gives the class names of the lists shown.
inline QStringList expectListsOfTheirBoxes(ScriptedDialogsGuard& dialogs, TVeltranaMaskEdit* line,
                                           const QString& lineCode,
                                           std::initializer_list<ListCase> cases) {
    QStringList lists;
    line->SetText(lineCode);
    for (const ListCase& c : cases) {
        dialogs.answer([&](QDialog& d) {
            lists << d.metaObject()->className();
            ModuleLink.field = c.chosen;
            return int(QDialog::Accepted);
        });
        c.box->setFocus();
        QTest::keyClick(c.box, Qt::Key_F2);
        EXPECT_EQ(c.box->Text(), c.expected);
        if (c.box == line)
            line->SetText(lineCode);
    }
    return lists;
}

} // namespace orvel::test
